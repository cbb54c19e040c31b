// Audio the wavetable tests make at run time: scratch folders, signals, and files written with the
// framework's WAV, AIFF, FLAC and Ogg Vorbis writers.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace Brimlark::testing
{

constexpr double kTestPi = 3.14159265358979323846;

// A fresh folder under the system's temporary folder, removed with everything in it afterwards. Its
// name is unique, not just unused when looked at: test processes run side by side, and two that
// picked the same unused name would share (and delete) one folder.
class ScratchFolder
{
public:
    ScratchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("brimlark-tables-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File& path() const { return folder; }

private:
    juce::File folder;
};

enum class AudioFileType
{
    wav,
    aiff,
    flac,
    ogg
};

inline std::unique_ptr<juce::AudioFormat> formatFor (AudioFileType type)
{
    switch (type)
    {
        case AudioFileType::aiff:
            return std::make_unique<juce::AiffAudioFormat>();
        case AudioFileType::flac:
            return std::make_unique<juce::FlacAudioFormat>();
        case AudioFileType::ogg:
            return std::make_unique<juce::OggVorbisAudioFormat>();
        default:
            return std::make_unique<juce::WavAudioFormat>();
    }
}

// Writes the channels (all of one length) to `file`; bits per sample as the format allows (32 means
// float for WAV); Ogg Vorbis at its highest quality.
inline bool writeAudioFile (const juce::File& file, AudioFileType type, const std::vector<std::vector<float>>& channels,
                            double rate = 44100.0, int bits = 24)
{
    file.deleteFile();
    auto format = formatFor (type);
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    const int quality = type == AudioFileType::ogg ? format->getQualityOptions().size() - 1 : 0;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), rate, (unsigned int) channels.size(), bits, {}, quality));
    if (writer == nullptr)
        return false;
    stream.release();

    juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels[0].size());
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.copyFrom (ch, 0, channels[(size_t) ch].data(), buffer.getNumSamples());
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

inline bool writeMonoFile (const juce::File& file, AudioFileType type, const std::vector<float>& samples,
                           double rate = 44100.0, int bits = 24)
{
    return writeAudioFile (file, type, { samples }, rate, bits);
}

// A mono WAV file in memory (no chunks but format and data beyond the writer's padding).
inline juce::MemoryBlock wavBytes (const std::vector<float>& samples, double rate = 44100.0, int bits = 24)
{
    juce::MemoryBlock bytes;
    auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, bits, {}, 0));
    stream.release();
    const float* data = samples.data();
    writer->writeFromFloatArrays (&data, 1, (int) samples.size());
    writer.reset();
    return bytes;
}

// A sine of `hz` at `rate`, `length` samples long.
inline std::vector<float> sineWave (double hz, double rate, int length, float level = 0.8f)
{
    std::vector<float> s ((size_t) length);
    for (int i = 0; i < length; ++i)
        s[(size_t) i] = level * (float) std::sin (2.0 * kTestPi * hz * i / rate);
    return s;
}

// `blocks` single cycles of 2048 samples, cycle b holding harmonic b + 1: sin ((b + 1) 2 pi i / 2048).
inline std::vector<float> harmonicBlocks (int blocks, int blockSize = 2048)
{
    std::vector<float> s ((size_t) (blocks * blockSize));
    for (int b = 0; b < blocks; ++b)
        for (int i = 0; i < blockSize; ++i)
            s[(size_t) (b * blockSize + i)] = (float) std::sin ((b + 1) * 2.0 * kTestPi * i / blockSize);
    return s;
}

// Byte offset of a chunk in a RIFF file's bytes, or -1.
inline int findChunk (const juce::MemoryBlock& riff, const char* id)
{
    const auto* b = static_cast<const char*> (riff.getData());
    size_t at = 12;
    while (at + 8 <= riff.getSize())
    {
        if (std::memcmp (b + at, id, 4) == 0)
            return (int) at;
        const auto size = (size_t) juce::ByteOrder::littleEndianInt (b + at + 4);
        at += 8 + size + (size & 1);
    }
    return -1;
}

inline void patchLittleEndian32 (juce::MemoryBlock& bytes, int offset, juce::uint32 value)
{
    auto* b = static_cast<unsigned char*> (bytes.getData()) + offset;
    for (int i = 0; i < 4; ++i)
        b[i] = (unsigned char) (value >> (8 * i));
}

inline void patchLittleEndian16 (juce::MemoryBlock& bytes, int offset, juce::uint16 value)
{
    auto* b = static_cast<unsigned char*> (bytes.getData()) + offset;
    b[0] = (unsigned char) value;
    b[1] = (unsigned char) (value >> 8);
}

} // namespace Brimlark::testing
