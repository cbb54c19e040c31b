// Command-line options of the headless renderer and the note events they describe.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace Brimlark
{

struct RenderNote
{
    int note = 60;
    double start = 0.0;  // seconds
    double length = 1.0; // seconds
    int velocity = 100;  // 1-127
};

struct RenderOptions
{
    juce::String midiPath;
    std::vector<RenderNote> notes;
    juce::String outputPath;
    double sampleRate = 48000.0;
    int blockSize = 512;
    double tempo = 120.0;
    std::optional<double> seconds;   // fixed length instead of "until the tail dies"
    bool floatFormat = true;         // 32-bit float, else 24-bit PCM
    juce::String presetPath;         // a preset document to load
    juce::String userPreset;         // "pack/name" of a preset in the user's library
    std::optional<int> program;      // a factory program to load
    juce::String savePresetPath;     // where to write the document of the rendered sound
    std::optional<juce::int64> seed; // seeds every random draw, so renders repeat
    juce::String wavetablePath;      // an audio file imported as a table and played on OSC A
    std::optional<int> exportTable;  // write this table as a WAV file and render nothing
    juce::String exportPath;
};

struct ParseResult
{
    std::optional<RenderOptions> options;
    juce::String error; // one line, set when options is empty
    bool helpRequested = false;
};

ParseResult parseRenderArguments (const juce::StringArray& args);

// "note:start:length[:velocity]" items, comma separated.
std::optional<std::vector<RenderNote>> parseNoteList (const juce::String& text, juce::String& error);

// Reads a standard MIDI file into one time-ordered sequence with time stamps in seconds.
std::optional<juce::MidiMessageSequence> readMidiFile (const juce::File& file, juce::String& error);

juce::MidiMessageSequence notesToSequence (const std::vector<RenderNote>& notes);

juce::String renderUsage();

} // namespace Brimlark
