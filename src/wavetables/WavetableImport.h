// Turning decoded audio into a 64-frame table: limits on what a file may make us read, the
// silence trim, cycle detection and the frame cutting.
#pragma once

#include "wavetables/WavetableBank.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

namespace Brimlark
{

// What a file's header may make an import read: files beyond these are refused with a message.
constexpr int kMaxImportChannels = 64;
constexpr double kMaxImportSampleRate = 768000.0;
constexpr double kImportSeconds = 10.0;
// A file shaped like a whole table (2048 to 256 x 2048 samples, whole frames) is read to its end
// even past ten seconds; a file that declares its frame size is read for up to 256 frames.
constexpr int kMaxImportFrames = 256;
constexpr int kMinDeclaredFrameSize = 16;
constexpr int kMaxDeclaredFrameSize = 16384;
// Fewer samples than this cannot be analysed.
constexpr int kMinImportSamples = 32;
// Sample sizes a header may declare: the framework's uncompressed readers divide by the bytes of a
// sample frame and loop over it, so a size of nothing or thousands of bits is no audio to read.
constexpr unsigned int kMinImportBits = 8;
constexpr unsigned int kMaxImportBits = 64;

constexpr const char* kImportFileNotFound = "File not found.";
constexpr const char* kImportUnsupported = "Unsupported audio format or file too short.";

struct ImportedAudio
{
    std::unique_ptr<TableData> table; // empty when the import failed
    juce::String error;               // one line, set when it failed
};

// Builds the table the reader's audio makes. fileName is the file's name without its extension;
// sourcePath is kept in the table (empty for audio that comes from no file). declaredFrameSize is
// what the file's "clm " chunk declares, if it has one.
ImportedAudio importAudioAsTable (juce::AudioFormatReader& reader, std::optional<juce::int64> declaredFrameSize,
                                  const juce::String& fileName, const juce::String& sourcePath);

// "USR: " and the first 20 characters of the trimmed file name.
juce::String importedTableName (const juce::String& fileName);

// The sounding part of normalised audio x[0..n-1]: first and last samples of magnitude 0.015 or more
// (start at most n - 64, end at least start + 64 where the audio is long enough) and the length,
// at least 64.
struct SoundingRange
{
    int start = 0;
    int end = 0;
    int length = 64;
};
SoundingRange findSoundingRange (const float* x, int n) noexcept;

// The cycle length in samples (64..2048) of the sound in `range` by normalised autocorrelation
// around its centre; 512 (or the sound's length, if shorter) when nothing periodic stands out.
int detectCycleLength (const float* x, int n, SoundingRange range) noexcept;

} // namespace Brimlark
