// WAV export of a table, written next to the target and moved over it only once complete.
#include "wavetables/WavetableExport.h"

#include "wavetables/WavFrameSizeChunk.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace Brimlark
{

bool encodeTableAsWav (const TableData& table, juce::MemoryBlock& wav)
{
    constexpr int length = kFramesPerTable * kSamplesPerFrame;
    juce::AudioBuffer<float> samples (1, length);
    float* out = samples.getWritePointer (0);
    for (int i = 0; i < length; ++i)
    {
        const float v = table.frames[(size_t) i];
        out[i] = std::isfinite (v) ? std::clamp (v, -1.0f, 1.0f) : 0.0f;
    }

    wav.reset();
    bool written = false;
    {
        auto stream = std::make_unique<juce::MemoryOutputStream> (wav, false);
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), kExportSampleRate, 1, kExportBitsPerSample, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release(); // the writer owns it now
        written = writer->writeFromAudioSampleBuffer (samples, 0, length);
    } // the writer completes the header and the stream hands its bytes to `wav`

    return written && insertFrameSizeChunk (wav, kSamplesPerFrame);
}

bool WavetableBank::exportTableToWavFile (int tableIndex, const juce::File& target) const
{
    if (getNumTables() == 0 || target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;

    juce::MemoryBlock wav;
    if (! encodeTableAsWav (table (tableIndex), wav))
        return false;

    // An existing file of the same name stays as it was until the new one is complete.
    const juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk() || ! out.write (wav.getData(), wav.getSize()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}

} // namespace Brimlark
