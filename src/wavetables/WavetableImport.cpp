// Audio import: decoded audio mixed to mono, normalised and trimmed, kept as the table's source
// audio and cut into 64 frames, by whole frames for a file that is a table already and by
// detected cycles for any other sound; and the bank's import entry points.
#include "wavetables/WavetableImport.h"

#include "wavetables/FrameProcesses.h"
#include "wavetables/WavFrameSizeChunk.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Brimlark
{

namespace
{
constexpr int kLastFrame = kFramesPerTable - 1;
constexpr int kReadChunk = 4096;
constexpr float kPeakFloor = 0.0001f;
// Samples quieter than this (after normalising) count as the silence around a sound.
constexpr float kSoundingLevel = 0.015f;
// The shortest sound the trim keeps.
constexpr int kMinSoundingLength = 64;
// Cycle detection: sounds this short (end - start) are not analysed; lags from 32 in steps of 2,
// up to 1024 for sounds longer than 3070 samples and a third of the sound otherwise; 256
// correlation points around the centre; a best correlation at or below 0.35 means no cycle.
constexpr int kShortestAnalysedSound = 97;
constexpr int kLongSound = 3070;
constexpr int kShortestLag = 32;
constexpr int kLongestLag = 1024;
constexpr int kCorrelationPoints = 256;
constexpr double kCorrelationFloor = 0.0001;
constexpr double kPeriodicCorrelation = 0.35;
constexpr int kFallbackCycle = 512;
constexpr int kShortestCycle = 64;
constexpr int kLongestCycle = 2048;
// The last eighth of a cut cycle fades into the samples before its start; its ends are tapered.
constexpr double kCycleFadeStart = 0.875;
constexpr int kCycleEdgeTaper = 16;
constexpr int kNameCharacters = 20;

// Linear interpolation in x[0..n-1] at `position`, both neighbours kept inside the audio.
float readAt (const float* x, int n, double position) noexcept
{
    const double p = std::clamp (position, 0.0, (double) (n - 1));
    const int i0 = (int) p;
    const int i1 = std::min (i0 + 1, n - 1);
    const auto t = (float) (p - i0);
    return x[i0] + (x[i1] - x[i0]) * t;
}

// Reads `n` samples of every channel, averaged to mono. False when a sample is not a finite number.
bool readMono (juce::AudioFormatReader& reader, int channels, int n, std::vector<float>& mono)
{
    juce::AudioBuffer<float> chunk (channels, kReadChunk);
    mono.assign ((size_t) n, 0.0f);
    for (int start = 0; start < n; start += kReadChunk)
    {
        const int count = std::min (kReadChunk, n - start);
        chunk.clear();
        reader.read (chunk.getArrayOfWritePointers(), channels, start, count);
        for (int i = 0; i < count; ++i)
        {
            double sum = 0.0;
            for (int ch = 0; ch < channels; ++ch)
            {
                const float v = chunk.getSample (ch, i);
                if (! std::isfinite (v))
                    return false;
                sum += v;
            }
            mono[(size_t) (start + i)] = (float) (sum / channels);
        }
    }
    return true;
}

// Subtracts the mean and scales to a peak of 1 (floor 0.0001), in double precision, so even samples
// near the float limit cannot overflow.
void normaliseAudio (std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += v;
    const double mean = sum / (double) x.size();
    double peak = kPeakFloor;
    for (float v : x)
        peak = std::max (peak, std::abs ((double) v - mean));
    for (float& v : x)
        v = (float) (((double) v - mean) / peak);
}

// Frame j of a table made of B blocks: block j (B - 1) / 63, blended with the next block by the
// fraction. A block is `blockSize` samples of `audio` read as one cycle and resampled to the frame length.
void sliceBlocks (const std::vector<float>& audio, int blockSize, TableData& table)
{
    const auto blocks = (juce::int64) audio.size() / blockSize;
    const auto cycleSample = [&] (juce::int64 block, int i)
    {
        const float* b = audio.data() + block * blockSize;
        if (blockSize == kSamplesPerFrame)
            return b[i];
        const double p = (double) i * blockSize / kSamplesPerFrame;
        const int i0 = (int) p;
        const int i1 = (i0 + 1) % blockSize; // a cycle runs into its own start
        return b[i0] + (b[i1] - b[i0]) * (float) (p - i0);
    };

    for (int j = 0; j < kFramesPerTable; ++j)
    {
        // Whole numbers first, so a frame that falls on a block reads it exactly.
        const juce::int64 scaled = (juce::int64) j * (blocks - 1);
        const juce::int64 lower = scaled / kLastFrame;
        const juce::int64 upper = std::min (lower + 1, blocks - 1);
        const auto weight = (float) (scaled % kLastFrame) / (float) kLastFrame;
        float* frame = table.frame (j);
        for (int i = 0; i < kSamplesPerFrame; ++i)
        {
            const float a = cycleSample (lower, i);
            frame[i] = a + (cycleSample (upper, i) - a) * weight;
        }
        WavetableBank::normalizeFrame (frame);
    }
}

// 64 cycles of `period` samples from evenly spread places in the sound, each started at the rising
// zero crossing nearest its place and faded into its own start.
void cutCycles (const std::vector<float>& x, SoundingRange range, int period, TableData& table)
{
    const int n = (int) x.size();
    const float* audio = x.data();
    const juce::int64 span = std::max (range.length - 2 * period, 1);

    for (int f = 0; f < kFramesPerTable; ++f)
    {
        int m = range.start + (int) ((juce::int64) f * span / kLastFrame);
        const int from = std::max (m - period / 2, range.start + 1);
        const int to = std::min (m + period / 2, range.end - period - 1);
        int nearest = m, distance = -1;
        for (int k = from; k <= to; ++k)
            if (audio[k - 1] <= 0.0f && audio[k] > 0.0f && (distance < 0 || std::abs (k - m) < distance))
            {
                nearest = k;
                distance = std::abs (k - m);
            }
        m = nearest;

        float* frame = table.frame (f);
        for (int i = 0; i < kSamplesPerFrame; ++i)
        {
            const double q = (double) i / kSamplesPerFrame;
            float v = readAt (audio, n, m + q * period);
            if (q > kCycleFadeStart)
            {
                const auto w = (float) (8.0 * (q - kCycleFadeStart));
                v += (readAt (audio, n, m + (q - 1.0) * period) - v) * w;
            }
            frame[i] = v;
        }

        double sum = 0.0;
        for (int i = 0; i < kSamplesPerFrame; ++i)
            sum += frame[i];
        const auto mean = (float) (sum / kSamplesPerFrame);
        for (int i = 0; i < kSamplesPerFrame; ++i)
            frame[i] -= mean;
        taperFrameEdges (frame, kCycleEdgeTaper);
        WavetableBank::normalizeFrame (frame);
    }
}

ImportedAudio failure (const juce::String& message)
{
    return { nullptr, message };
}
} // namespace

juce::String importedTableName (const juce::String& fileName)
{
    return "USR: " + fileName.trim().substring (0, kNameCharacters);
}

SoundingRange findSoundingRange (const float* x, int n) noexcept
{
    const auto sounding = [x] (int i) { return std::abs (x[i]) >= kSoundingLevel; };

    SoundingRange r;
    if (n > kMinSoundingLength)
    {
        r.start = n - kMinSoundingLength;
        for (int i = 0; i < n - kMinSoundingLength; ++i)
            if (sounding (i))
            {
                r.start = i;
                break;
            }
    }

    const int lowest = r.start + kMinSoundingLength;
    r.end = std::min (lowest, n - 1);
    for (int i = n - 1; i >= lowest; --i)
        if (sounding (i))
        {
            r.end = i;
            break;
        }
    r.length = std::max (r.end - r.start + 1, kMinSoundingLength);
    return r;
}

int detectCycleLength (const float* x, int n, SoundingRange range) noexcept
{
    const int fallback = std::clamp (std::min (range.length, kFallbackCycle), kShortestCycle, kLongestCycle);
    const int extent = range.end - range.start;
    if (extent <= kShortestAnalysedSound)
        return fallback;

    const int longestLag = extent > kLongSound ? kLongestLag : range.length / 3;
    const int centre = range.start + range.length / 2;
    const int last = std::min (range.end, n - 1);
    const auto at = [&] (int i) { return (double) x[std::clamp (i, range.start, last)]; };

    double best = 0.0;
    int bestLag = 0;
    for (int lag = kShortestLag; lag == kShortestLag || lag <= longestLag; lag += 2)
    {
        double cross = 0.0, own = 0.0, shifted = 0.0;
        for (int i = centre - kCorrelationPoints / 2; i < centre + kCorrelationPoints / 2; ++i)
        {
            const double a = at (i), b = at (i + lag);
            cross += a * b;
            own += a * a;
            shifted += b * b;
        }
        const double r = cross / std::sqrt ((kCorrelationFloor + shifted) * (kCorrelationFloor + own));
        if (bestLag == 0 || r > best)
        {
            best = r;
            bestLag = lag;
        }
    }

    if (! (best > kPeriodicCorrelation))
        return fallback;
    return std::clamp (bestLag, kShortestCycle, kLongestCycle);
}

ImportedAudio importAudioAsTable (juce::AudioFormatReader& reader, std::optional<juce::int64> declaredFrameSize,
                                  const juce::String& fileName, const juce::String& sourcePath)
{
    const juce::int64 length = reader.lengthInSamples;
    const double rate = reader.sampleRate;
    if (length < kMinImportSamples || reader.numChannels == 0 || reader.bitsPerSample < kMinImportBits
        || reader.bitsPerSample > kMaxImportBits)
        return failure (kImportUnsupported);
    if (! std::isfinite (rate) || rate < 1.0 || rate > kMaxImportSampleRate)
        return failure ("The audio file's sample rate (" + juce::String (rate) + " Hz) is not usable.");
    if (reader.numChannels > (unsigned int) kMaxImportChannels)
        return failure ("The audio file has " + juce::String (reader.numChannels) + " channels; at most "
                        + juce::String (kMaxImportChannels) + " can be read.");

    // How much to read: ten seconds, a whole table, or up to 256 frames of the declared size.
    juce::int64 n = 0;
    if (declaredFrameSize.has_value())
    {
        const juce::int64 frameSize = *declaredFrameSize;
        if (frameSize < kMinDeclaredFrameSize || frameSize > kMaxDeclaredFrameSize)
            return failure ("The file declares wavetable frames of " + juce::String (frameSize) + " samples; "
                            + juce::String (kMinDeclaredFrameSize) + " to " + juce::String (kMaxDeclaredFrameSize)
                            + " can be read.");
        n = std::min (length, kMaxImportFrames * frameSize);
        if (n < frameSize)
            return failure ("The file is shorter than the one wavetable frame of " + juce::String (frameSize)
                            + " samples it declares.");
    }
    else if (length % kSamplesPerFrame == 0 && length <= (juce::int64) kMaxImportFrames * kSamplesPerFrame)
        n = length;
    else
        n = std::min (length, (juce::int64) (kImportSeconds * rate));
    if (n < kMinImportSamples)
        return failure (kImportUnsupported);

    std::vector<float> x;
    if (! readMono (reader, (int) reader.numChannels, (int) n, x))
        return failure ("The audio file holds samples that are not finite numbers.");

    auto table = std::make_unique<TableData>();
    table->name = importedTableName (fileName);
    table->collection = "User Audio (Dropped)";
    table->hasSourceAudio = true;
    table->sourcePath = sourcePath;

    // A declared table keeps its frames as they are, offset and all: only each frame's level changes.
    if (declaredFrameSize.has_value())
        sliceBlocks (x, (int) *declaredFrameSize, *table);

    normaliseAudio (x);
    const int count = (int) n;
    const SoundingRange range = findSoundingRange (x.data(), count);

    // The sounding part stretched or squeezed to exactly the source audio's length.
    for (int i = 0; i < kSourceAudioLength; ++i)
        table->sourceAudio[(size_t) i] =
            readAt (x.data(), count, (double) i * (range.length - 1) / (kSourceAudioLength - 1) + range.start);

    if (! declaredFrameSize.has_value())
    {
        if (count % kSamplesPerFrame == 0 && count <= kMaxImportFrames * kSamplesPerFrame)
            sliceBlocks (x, kSamplesPerFrame, *table);
        else
            cutCycles (x, range, detectCycleLength (x.data(), count, range), *table);
    }
    return { std::move (table), {} };
}

int WavetableBank::storeImportedTable (const TableData& imported, juce::String* error)
{
    // The same file, or another of the same name, replaces its table in place: the samples are
    // copied into the table the audio thread already reads, which never moves.
    for (int t = 0; t < getNumTables(); ++t)
    {
        const TableData& existing = table (t);
        if ((imported.sourcePath.isNotEmpty() && existing.sourcePath == imported.sourcePath)
            || existing.name == imported.name)
        {
            editableTable (t) = imported;
            tableChanged (t);
            syncHarmonicsFromFrame (t, editFrame);
            return t;
        }
    }

    if (appendTable (&imported) == nullptr)
    {
        if (error != nullptr)
            *error = "The wavetable list is full (" + juce::String (kMaxTables) + " tables).";
        return -1;
    }
    const int added = getNumTables() - 1;
    tableChanged (added);
    syncHarmonicsFromFrame (added, 0);
    return added;
}

namespace
{
int reportImportFailure (juce::String* error, const juce::String& message)
{
    if (error != nullptr)
        *error = message;
    return -1;
}
} // namespace

int WavetableBank::importAudioFileAsWavetable (const juce::File& file, juce::String* error)
{
    if (! file.existsAsFile())
        return reportImportFailure (error, kImportFileNotFound);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return reportImportFailure (error, kImportUnsupported);

    std::optional<juce::int64> declared;
    if (auto stream = file.createInputStream())
        declared = readDeclaredFrameSize (*stream);

    const auto imported =
        importAudioAsTable (*reader, declared, file.getFileNameWithoutExtension(), file.getFullPathName());
    if (imported.table == nullptr)
        return reportImportFailure (error, imported.error);
    return storeImportedTable (*imported.table, error);
}

int WavetableBank::importAudioDataAsWavetable (const void* data, size_t numBytes, const juce::String& fileName,
                                               juce::String* error)
{
    if (data == nullptr || numBytes == 0)
        return reportImportFailure (error, kImportUnsupported);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, numBytes, false)));
    if (reader == nullptr)
        return reportImportFailure (error, kImportUnsupported);

    juce::MemoryInputStream chunks (data, numBytes, false);
    const auto declared = readDeclaredFrameSize (chunks);

    const auto imported = importAudioAsTable (*reader, declared, fileName, {});
    if (imported.table == nullptr)
        return reportImportFailure (error, imported.error);
    return storeImportedTable (*imported.table, error);
}

} // namespace Brimlark
