// Parsing of the renderer's command line, note lists and MIDI files.
#include "render/RenderOptions.h"

namespace Brimlark
{
namespace
{
// Turns the renderer's argument list into RenderOptions, and turns note lists or MIDI files into
// MIDI sequences timed in seconds. parseRenderArguments reads the arguments in one pass and
// range-checks each value as it goes. It then checks how the options combine and parses any
// --notes text last. Every failure leaves the options empty and puts one line in the error, often
// with the usage text appended.
constexpr juce::int64 kMaxMidiFileBytes = 16 * 1024 * 1024;

// Only digits, dots, signs and exponent letters pass after trimming, and a result that overflows
// to infinity is refused before any range check sees it.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789.-+eE"))
        return std::nullopt;
    const double v = t.getDoubleValue();
    if (! std::isfinite (v))
        return std::nullopt;
    return v;
}

// Digits and signs only, so "1.5" fails here instead of being cut to 1.
std::optional<int> parseInteger (const juce::String& text)
{
    const auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789-+"))
        return std::nullopt;
    return t.getIntValue();
}
} // namespace

juce::String renderUsage()
{
    return "usage: brimlark-render (--midi FILE.mid | --notes LIST) -o OUT.wav [--rate HZ] [--block N] "
           "[--tempo BPM] [--seconds S] [--format float|24] [--preset FILE | --program N | --user-preset PACK/NAME] "
           "[--save-preset FILE] [--seed N] [--wavetable AUDIO]  |  brimlark-render [--wavetable AUDIO] --export-table N TABLE.wav";
}

std::optional<std::vector<RenderNote>> parseNoteList (const juce::String& text, juce::String& error)
{
    std::vector<RenderNote> notes;
    // Items are split at commas and fields at colons; "64:0.5:0.25:80" gives note 64 from 0.5 s
    // for 0.25 s at velocity 80.
    for (const auto& item : juce::StringArray::fromTokens (text, ",", ""))
    {
        const auto fields = juce::StringArray::fromTokens (item, ":", "");
        if (fields.size() < 3 || fields.size() > 4)
        {
            error = "bad note \"" + item + "\": expected note:start:length[:velocity]";
            return std::nullopt;
        }
        const auto note = parseInteger (fields[0]);
        const auto start = parseNumber (fields[1]);
        const auto length = parseNumber (fields[2]);
        // With three fields the velocity is 100, so "60:0:1" plays note 60 at 100 from 0 s for 1
        // s.
        const auto velocity = fields.size() == 4 ? parseInteger (fields[3]) : std::optional<int> (100);
        // Only the first bad field is reported; start may be 0 but length must be above 0, and
        // both stop at 3600 s.
        if (! note || *note < 0 || *note > 127)
            error = "bad note number in \"" + item + "\": expected 0-127";
        else if (! start || *start < 0.0 || *start > 3600.0)
            error = "bad start in \"" + item + "\": expected seconds from 0";
        else if (! length || *length <= 0.0 || *length > 3600.0)
            error = "bad length in \"" + item + "\": expected seconds above 0";
        else if (! velocity || *velocity < 1 || *velocity > 127)
            error = "bad velocity in \"" + item + "\": expected 1-127";
        if (error.isNotEmpty())
            return std::nullopt;
        notes.push_back ({ *note, *start, *length, *velocity });
    }
    // An empty --notes value yields no items and is refused rather than rendering silence.
    if (notes.empty())
    {
        error = "the note list is empty";
        return std::nullopt;
    }
    return notes;
}

juce::MidiMessageSequence notesToSequence (const std::vector<RenderNote>& notes)
{
    juce::MidiMessageSequence seq;
    for (const auto& n : notes)
    {
        // Every note goes on channel 1, with its note-off at start plus length, so "60:1:0.5" ends
        // at 1.5 s.
        seq.addEvent (juce::MidiMessage::noteOn (1, n.note, (juce::uint8) n.velocity), n.start);
        seq.addEvent (juce::MidiMessage::noteOff (1, n.note), n.start + n.length);
    }
    // Items may come in any order, so events are sorted by time before note-ons are linked to
    // their note-offs.
    seq.sort();
    seq.updateMatchedPairs();
    return seq;
}

std::optional<juce::MidiMessageSequence> readMidiFile (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "cannot read MIDI file " + file.getFullPathName() + ": no such file";
        return std::nullopt;
    }
    if (file.getSize() > kMaxMidiFileBytes)
    {
        error = "cannot read MIDI file " + file.getFullPathName() + ": larger than 16 MiB";
        return std::nullopt;
    }
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    // A time format of 0 is refused with unreadable data, as the tick-to-second conversion below
    // depends on it; readFrom's true asks for note-offs matching unclosed note-ons.
    if (! in.openedOk() || ! midi.readFrom (in, true) || midi.getTimeFormat() == 0)
    {
        error = "cannot read MIDI file " + file.getFullPathName() + ": not a standard MIDI file";
        return std::nullopt;
    }
    // Converted before merging, since the conversion reads the tempo events that the merge drops.
    midi.convertTimestampTicksToSeconds();

    juce::MidiMessageSequence merged;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        if (const auto* track = midi.getTrack (t))
            for (const auto* e : *track)
                if (! e->message.isMetaEvent() && std::isfinite (e->message.getTimeStamp()) && e->message.getTimeStamp() >= 0.0)
                    merged.addEvent (e->message);
    // Tracks are appended one after another, so the merged events must be re-sorted and their
    // pairs matched across tracks.
    merged.sort();
    merged.updateMatchedPairs();
    return merged;
}

ParseResult parseRenderArguments (const juce::StringArray& args)
{
    ParseResult result;
    RenderOptions o;
    juce::String notesText;
    bool haveNotes = false;

    // Returns a copy with only the error set, leaving options empty.
    const auto fail = [&result] (const juce::String& message) {
        result.error = message;
        return result;
    };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        if (a == "-h" || a == "--help")
        {
            result.helpRequested = true;
            return result;
        }
        // Every other option takes a value, so any flag in last place fails here, --export-table
        // included.
        if (i + 1 >= args.size())
            return fail ("missing value after " + a + "; " + renderUsage());
        // Takes two values, the table number and the file, hence the step of 2.
        if (a == "--export-table")
        {
            if (i + 2 >= args.size())
                return fail ("--export-table needs a table number and a file; " + renderUsage());
            const auto number = parseInteger (args[i + 1]);
            if (! number || *number < 0)
                return fail ("bad --export-table number \"" + args[i + 1] + "\": expected a table number from 0");
            o.exportTable = *number;
            o.exportPath = args[i + 2];
            i += 2;
            continue;
        }
        // The value is taken as it stands, even if it looks like an option; a repeated option
        // keeps its last value.
        const auto value = args[++i];

        if (a == "--midi")
            o.midiPath = value;
        else if (a == "--notes")
        {
            notesText = value;
            haveNotes = true;
        }
        else if (a == "-o")
            o.outputPath = value;
        else if (a == "--wavetable")
            o.wavetablePath = value;
        else if (a == "--rate")
        {
            const auto v = parseNumber (value);
            if (! v || *v < 8000.0 || *v > 384000.0)
                return fail ("bad --rate \"" + value + "\": expected 8000-384000 Hz");
            o.sampleRate = *v;
        }
        else if (a == "--block")
        {
            const auto v = parseInteger (value);
            if (! v || *v < 1 || *v > 65536)
                return fail ("bad --block \"" + value + "\": expected 1-65536 samples");
            o.blockSize = *v;
        }
        else if (a == "--tempo")
        {
            const auto v = parseNumber (value);
            if (! v || *v <= 0.0 || *v > 999.0)
                return fail ("bad --tempo \"" + value + "\": expected BPM above 0");
            o.tempo = *v;
        }
        else if (a == "--seconds")
        {
            const auto v = parseNumber (value);
            if (! v || *v <= 0.0 || *v > 3600.0)
                return fail ("bad --seconds \"" + value + "\": expected seconds above 0");
            o.seconds = *v;
        }
        else if (a == "--format")
        {
            if (value == "float")
                o.floatFormat = true;
            else if (value == "24")
                o.floatFormat = false;
            else
                return fail ("bad --format \"" + value + "\": expected float or 24");
        }
        else if (a == "--preset")
            o.presetPath = value;
        else if (a == "--user-preset")
        {
            if (! value.containsChar ('/'))
                return fail ("bad --user-preset \"" + value + "\": expected PACK/NAME");
            o.userPreset = value;
        }
        else if (a == "--program")
        {
            const auto v = parseInteger (value);
            if (! v || *v < 0 || *v > 256)
                return fail ("bad --program \"" + value + "\": expected 0-256");
            o.program = *v;
        }
        else if (a == "--save-preset")
            o.savePresetPath = value;
        else if (a == "--seed")
        {
            const auto t = value.trim();
            // At most 18 characters keeps any accepted digit string inside a 64-bit integer: 18
            // nines is below 9.22e18.
            if (t.isEmpty() || ! t.containsOnly ("0123456789-") || t.length() > 18)
                return fail ("bad --seed \"" + value + "\": expected an integer");
            o.seed = t.getLargeIntValue();
        }
        else
            return fail ("unknown option " + a + "; " + renderUsage());
    }

    // Table export returns before the render checks, so it needs no -o and refuses the render
    // inputs.
    if (o.exportTable.has_value())
    {
        if (o.midiPath.isNotEmpty() || haveNotes || o.outputPath.isNotEmpty())
            return fail ("--export-table writes a table and renders nothing: give it without --midi, --notes and -o");
        result.options = std::move (o);
        return result;
    }
    // True when both or neither of --midi and --notes were given.
    if (o.midiPath.isNotEmpty() == haveNotes)
        return fail ("give exactly one of --midi or --notes; " + renderUsage());
    if (o.outputPath.isEmpty())
        return fail ("missing -o OUT.wav; " + renderUsage());
    if ((int) o.presetPath.isNotEmpty() + (int) o.program.has_value() + (int) o.userPreset.isNotEmpty() > 1)
        return fail ("give at most one of --preset, --program or --user-preset; " + renderUsage());
    // Notes are parsed after every option is read, so option errors come first and the note error
    // line is returned unchanged.
    if (haveNotes)
    {
        juce::String error;
        auto notes = parseNoteList (notesText, error);
        if (! notes)
            return fail (error);
        o.notes = std::move (*notes);
    }
    result.options = std::move (o);
    return result;
}

} // namespace Brimlark
