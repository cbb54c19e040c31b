// Renders the factory programs one after another into a folder: a WAV each, the table and the sheet.
#include "catalogue/CatalogueCommand.h"

#include "catalogue/CatalogueSheet.h"
#include "catalogue/ProgramChecks.h"
#include "catalogue/ProgramPhrases.h"
#include "catalogue/ProgramRender.h"
#include "presets/FactoryPresetBank.h"

#include <algorithm>
#include <cstdio>

namespace Brimlark
{
namespace
{
// One program's results, filled during the render loop and read again by the console line, the
// table row and the top-five lists.
struct CatalogueRow
{
    // The 1-based program number as the user gives it; the bank itself is addressed with program -
    // 1.
    int program = 0;
    juce::String name, category;
    SoundFigures figures;
    double realtimeFactor = 0.0;
    // Short fault texts from programFaults; an empty array means the program passed every check.
    juce::StringArray faults;
};

// Prints to stderr and returns 2, so callers can return it directly; 2 marks a run that could not
// finish, while 1 marks one that finished with failed checks.
int failWith (const juce::String& message)
{
    std::fprintf (stderr, "brimlark-catalogue: %s\n", message.toRawUTF8());
    return 2;
}

// Zero-padded to three digits so the files sort in program order, with the name made legal and
// spaces turned to underscores: program 7 named "Warm Pad" gives "007_Warm_Pad.wav".
juce::String wavFileName (int program, const juce::String& name)
{
    return juce::String (program).paddedLeft ('0', 3) + "_"
           + juce::File::createLegalFileName (name).replaceCharacter (' ', '_') + ".wav";
}

// Writes 24-bit stereo next to the target and moves it over only when complete.
bool writeWav (const juce::File& target, const ProgramRender& render)
{
    // The hidden temporary file sits in the target's folder, so an interrupted or failed write
    // never leaves a half-written WAV under the real name.
    const juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    auto stream = temp.getFile().createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), kProgramRenderRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    // createWriterFor takes the stream only when it succeeds, so the release comes after the null
    // check; on failure the unique_ptr still deletes the stream.
    stream.release(); // the writer owns it now
    const bool ok = writer->writeFromAudioSampleBuffer (render.audio, 0, render.numSamples);
    // Destroying the writer finishes the WAV and closes the stream; this must happen before the
    // temporary file replaces the target.
    writer.reset();
    return ok && temp.overwriteTargetFileWithTemporary();
}

juce::String fixed (double v, int places)
{
    return juce::String (v, places);
}

// One markdown row in the column order of the header in makeTable: peak, RMS and RT to one
// decimal, centroid in whole hertz, tail to two decimals, then the faults or "pass".
juce::String tableLine (const CatalogueRow& r)
{
    const auto& f = r.figures;
    return "| " + juce::String (r.program) + " | " + r.name + " | " + r.category + " | " + fixed (f.peakDb(), 1) + " | "
           + fixed (f.rmsDb(), 1) + " | " + juce::String (juce::roundToInt (f.centroidHz)) + " | "
           + fixed (f.tailSeconds, 2) + " | " + fixed (r.realtimeFactor, 1) + " | "
           + (r.faults.isEmpty() ? juce::String ("pass") : r.faults.joinIntoString (", ")) + " |";
}

// Five rows picked by `better`, as a short list.
template <typename Better>
juce::String topFive (std::vector<CatalogueRow> rows, Better better, const char* title, const char* unit,
                      double (*value) (const CatalogueRow&))
{
    // rows is a copy, so sorting leaves the caller's program order alone, and the stable sort
    // keeps ties in program order; with fewer than five rows all of them are listed.
    std::stable_sort (rows.begin(), rows.end(), better);
    juce::String out = juce::String ("**") + title + "**: ";
    for (size_t i = 0; i < std::min<size_t> (5, rows.size()); ++i)
        out << (i > 0 ? "; " : "") << rows[i].program << " " << rows[i].name << " (" << fixed (value (rows[i]), 1)
            << " " << unit << ")";
    return out + "\n\n";
}

juce::String makeTable (const std::vector<CatalogueRow>& rows)
{
    juce::String md;
    md << "# Brimlark factory programs\n\n"
       << "Each program plays its category's phrase at " << (int) kPhraseTempo << " BPM, rendered at "
       << (int) kProgramRenderRate << " Hz in " << kProgramRenderBlock << "-sample blocks with a fixed seed: "
       << "bass a bass line, leads a melody, pads, keys and brass a held chord, plucks staccato notes, "
       << "arps a held chord for their arpeggiator or clip, FX a long note. "
       << "Peak is over the whole render, RMS while the phrase plays, the centroid is the spectrum's "
       << "magnitude-weighted mean frequency while it plays, the tail runs from the last release until the level "
       << "stays below -80 dBFS, and RT is seconds of audio rendered per second of CPU. "
       << "A program passes when its audio is finite, louder than " << (int) kMinPlayedRmsDb << " dBFS RMS, "
       << "off the clip (at most " << (int) (100 * kMaxOnClipShare) << " % of samples), with DC under "
       << (int) (100 * kMaxDcOffset) << " % of full scale and a tail within the tail time the plug-in reports "
       << "to the host for the program.\n\n";

    // A row passes when programFaults found nothing for it.
    const auto passing =
        std::count_if (rows.begin(), rows.end(), [] (const CatalogueRow& r) { return r.faults.isEmpty(); });
    md << "**Pass every check**: " << (int) passing << " of " << (int) rows.size() << "\n\n";
    // Each list sorts its own copy: RMS descending for the loudest, RMS ascending for the
    // quietest, and realtime factor ascending so the programs slowest to render come first.
    md << topFive (
        rows, [] (const CatalogueRow& a, const CatalogueRow& b) { return a.figures.rmsDb() > b.figures.rmsDb(); },
        "Loudest (RMS)", "dBFS", [] (const CatalogueRow& r) { return r.figures.rmsDb(); });
    md << topFive (
        rows, [] (const CatalogueRow& a, const CatalogueRow& b) { return a.figures.rmsDb() < b.figures.rmsDb(); },
        "Quietest (RMS)", "dBFS", [] (const CatalogueRow& r) { return r.figures.rmsDb(); });
    md << topFive (
        rows, [] (const CatalogueRow& a, const CatalogueRow& b) { return a.realtimeFactor < b.realtimeFactor; },
        "Slowest (RT)", "x", [] (const CatalogueRow& r) { return r.realtimeFactor; });

    md << "| # | Name | Category | Peak dBFS | RMS dBFS | Centroid Hz | Tail s | RT | Checks |\n"
       << "|---:|---|---|---:|---:|---:|---:|---:|---|\n";
    for (const auto& r : rows)
        md << tableLine (r) << "\n";
    return md;
}

bool parseRange (const juce::String& text, int& first, int& last)
{
    // Splits on '-': "1-32" gives first 1 and last 32, and a single number such as "5" sets both
    // ends to 5.
    const auto parts = juce::StringArray::fromTokens (text, "-", "");
    if (parts.size() < 1 || parts.size() > 2 || ! parts[0].containsOnly ("0123456789")
        || ! parts[parts.size() - 1].containsOnly ("0123456789") || parts[0].isEmpty())
        return false;
    first = parts[0].getIntValue();
    last = parts[parts.size() - 1].getIntValue();
    // Rejects ranges that start below 1, end beyond the bank or run backwards such as "9-3"; first
    // and last may already be overwritten when this returns false, but the caller then exits.
    return first >= 1 && last <= FactoryPresetBank::kNumFactoryPresets && first <= last;
}
} // namespace

int runCatalogueCommand (const juce::StringArray& args)
{
    juce::String dirArg;
    // Without --programs the whole factory bank is rendered.
    int first = 1, last = FactoryPresetBank::kNumFactoryPresets;
    // The first argument not starting with '-' becomes the folder; a second such argument is
    // reported as unknown, and a trailing --programs without a value falls through to that error
    // too.
    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--programs" && i + 1 < args.size())
        {
            if (! parseRange (args[++i], first, last))
                return failWith ("--programs takes FIRST-LAST within 1-256");
        }
        else if (args[i] == "--help" || args[i] == "-h")
        {
            std::printf ("usage: brimlark-catalogue DIR [--programs FIRST-LAST]\n");
            return 0;
        }
        else if (dirArg.isEmpty() && ! args[i].startsWith ("-"))
            dirArg = args[i];
        else
            return failWith ("unknown argument " + args[i]
                             + " (usage: brimlark-catalogue DIR [--programs FIRST-LAST])");
    }
    if (dirArg.isEmpty())
        return failWith ("usage: brimlark-catalogue DIR [--programs FIRST-LAST]");

    // A relative folder is resolved against the working directory.
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (dirArg);
    if (! dir.createDirectory())
        return failWith ("cannot create " + dir.getFullPathName());

    // One processor serves every program in the range; each render loads its program and reseeds
    // the processor before playing.
    auto processor = std::make_unique<BrimlarkAudioProcessor>();
    std::vector<CatalogueRow> rows;
    std::vector<SheetEntry> sheet;

    for (int p = first; p <= last; ++p)
    {
        // n is the zero-based bank index; categories are consecutive blocks of kPresetsPerCategory
        // programs, so n / kPresetsPerCategory is the category number.
        const int n = p - 1;
        CatalogueRow row;
        row.program = p;
        row.name = FactoryPresetBank::getRawPresetName (n);
        row.category = FactoryPresetBank::getCategoryTitle (n / FactoryPresetBank::kPresetsPerCategory);

        const auto render = renderProgramPhrase (*processor, p);
        row.figures = measureSound (render.audio, render.numSamples, kProgramRenderRate, render.releaseSample);
        row.realtimeFactor = render.realtimeFactor();
        // Asked after the render, so the tail limit is the one the processor reports with this
        // program loaded.
        row.faults = programFaults (row.figures, processor->getTailLengthSeconds());

        // A failed write stops the run at once with code 2, leaving the WAVs already written but
        // no table or sheet.
        if (! writeWav (dir.getChildFile (wavFileName (p, row.name)), render))
            return failWith ("cannot write " + dir.getChildFile (wavFileName (p, row.name)).getFullPathName());

        // The sheet keeps only a tile-sized spectrogram per program, not its audio, so each
        // render's buffer can go once the loop moves on.
        sheet.push_back ({ juce::String (p).paddedLeft ('0', 3) + " " + row.name,
                           n / FactoryPresetBank::kPresetsPerCategory,
                           computeSpectrogram (render.audio, render.numSamples, kProgramRenderRate, kSheetTileWidth,
                                               kSheetTileHeight) });
        std::printf ("%3d %-34s peak %6.1f  RMS %6.1f dBFS  tail %5.2f s  %6.1fx  %s\n", p, row.name.toRawUTF8(),
                     row.figures.peakDb(), row.figures.rmsDb(), row.figures.tailSeconds, row.realtimeFactor,
                     row.faults.isEmpty() ? "pass" : row.faults.joinIntoString (", ").toRawUTF8());
        // Flushing makes each program's line appear at once even when stdout goes to a pipe or a
        // file.
        std::fflush (stdout);
        rows.push_back (std::move (row));
    }

    // The table and the sheet are written only after every program in the range has rendered.
    if (! dir.getChildFile ("programs.md").replaceWithText (makeTable (rows)))
        return failWith ("cannot write " + dir.getChildFile ("programs.md").getFullPathName());

    const auto pngFile = dir.getChildFile ("programs.png");
    const auto image = drawCatalogueSheet (sheet);
    juce::MemoryOutputStream png;
    // The PNG is encoded into memory first and then written to the file in one call.
    if (! juce::PNGImageFormat().writeImageToStream (image, png)
        || ! pngFile.replaceWithData (png.getData(), png.getDataSize()))
        return failWith ("cannot write " + pngFile.getFullPathName());

    const auto passing =
        std::count_if (rows.begin(), rows.end(), [] (const CatalogueRow& r) { return r.faults.isEmpty(); });
    std::printf ("%d of %d programs pass every check; wrote %s\n", (int) passing, (int) rows.size(),
                 dir.getFullPathName().toRawUTF8());
    // 0 when every program passes, 1 when any has a fault: 31 of 32 passing returns 1.
    return passing == (long) rows.size() ? 0 : 1;
}

} // namespace Brimlark
