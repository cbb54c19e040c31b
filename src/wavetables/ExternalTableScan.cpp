// The external table scan: WAV files found in the external folders become tables, up to eight.
#include "wavetables/ExternalTableScan.h"

#include "wavetables/WavetableBank.h"
#include "wavetables/WavetableImport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>

namespace Brimlark
{

namespace
{
constexpr int kLastFrame = kFramesPerTable - 1;
constexpr int kNameCharacters = 18;
constexpr juce::int64 kSmallestWavFile = 44;
constexpr const char* kFixedFolder = "/Library/Audio/Presets/Corvellan/Brimlark Presets/Tables";

// Reads one block of the first channel; false when a sample is not a finite number.
bool readBlock (juce::AudioFormatReader& reader, juce::int64 block, float* out)
{
    std::fill (out, out + kSamplesPerFrame, 0.0f);
    reader.read (&out, 1, block * kSamplesPerFrame, kSamplesPerFrame);
    return std::all_of (out, out + kSamplesPerFrame, [] (float v) { return std::isfinite (v); });
}

// The table a WAV file makes, read block by block (a frame needs only the two blocks it blends),
// so a header claiming any length costs no more than 128 block reads. Empty for files to skip.
std::unique_ptr<TableData> readExternalTable (const juce::File& file)
{
    // Anything shorter than a header is no table; this also passes over pipes, which would block.
    if (file.getSize() < kSmallestWavFile)
        return nullptr;
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return nullptr;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr || reader->numChannels > (unsigned int) kMaxImportChannels
        || reader->lengthInSamples < kSamplesPerFrame)
        return nullptr;

    auto table = std::make_unique<TableData>();
    table->name = "EXT: " + file.getFileNameWithoutExtension().substring (0, kNameCharacters);
    table->collection = "External Factory";

    const juce::int64 blocks = std::max<juce::int64> (reader->lengthInSamples / kSamplesPerFrame, 1);
    std::array<float, kSamplesPerFrame> lower {}, upper {};
    for (int j = 0; j < kFramesPerTable; ++j)
    {
        const juce::int64 scaled = (juce::int64) j * (blocks - 1);
        const juce::int64 first = scaled / kLastFrame;
        const juce::int64 second = std::min (first + 1, blocks - 1);
        const auto weight = (float) (scaled % kLastFrame) / (float) kLastFrame;
        if (! readBlock (*reader, first, lower.data()) || ! readBlock (*reader, second, upper.data()))
            return nullptr;

        float* frame = table->frame (j);
        for (int i = 0; i < kSamplesPerFrame; ++i)
            frame[i] = lower[(size_t) i] + (upper[(size_t) i] - lower[(size_t) i]) * weight;
        WavetableBank::normalizeFrame (frame);
    }
    return table;
}
} // namespace

juce::Array<juce::File> externalTableFolders()
{
    juce::Array<juce::File> folders;
    folders.add (juce::File (kFixedFolder));

    const char* dataHome = std::getenv ("XDG_DATA_HOME");
    const juce::File userData =
        dataHome != nullptr && juce::File::isAbsolutePath (dataHome)
            ? juce::File (dataHome)
            : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    folders.add (userData.getChildFile ("Brimlark").getChildFile ("Tables"));
    return folders;
}

void WavetableBank::scanInstalledExternalTables()
{
    scanExternalTableFolders (externalTableFolders());
}

int WavetableBank::scanExternalTableFolders (const juce::Array<juce::File>& folders)
{
    int added = 0;
    for (const auto& folder : folders)
    {
        if (! folder.isDirectory())
            continue;

        // Files come in the order the search finds them; a link back up the tree is not followed
        // twice. ".wav" in any case: on this platform a wildcard would tell ".WAV" apart.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                                juce::File::FollowSymlinks::noCycles))
        {
            if (! entry.getFile().hasFileExtension ("wav"))
                continue;
            if (added >= kMaxExternalTables)
                return added;
            if (const auto table = readExternalTable (entry.getFile()))
            {
                if (appendTable (table.get()) == nullptr)
                    return added;
                tableChanged (getNumTables() - 1);
                ++added;
            }
        }
    }
    return added;
}

} // namespace Brimlark
