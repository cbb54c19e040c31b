// Reading and writing the "clm " chunk of a WAV wavetable: a short text, "<!>" followed by the frame
// size in digits and then flags and a free note, which other wavetable synths write and read.
#include "wavetables/WavFrameSizeChunk.h"

#include <algorithm>
#include <cstring>

namespace Brimlark
{

namespace
{
constexpr int kChunkHeaderBytes = 8;
// Enough of a chunk's text to hold the marker and any sensible number.
constexpr int kChunkTextBytes = 64;
// A file with more chunks than this before its end is not one we look through.
constexpr int kMaxChunksWalked = 4096;
constexpr int kMaxDigits = 12;

bool isChunk (const char* id, const char* name) noexcept
{
    return std::memcmp (id, name, 4) == 0;
}

std::optional<juce::int64> parseFrameSizeText (const char* text, int length)
{
    if (length < 4 || std::memcmp (text, "<!>", 3) != 0)
        return std::nullopt;

    juce::int64 size = 0;
    int digits = 0;
    for (int i = 3; i < length && digits < kMaxDigits && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        size = size * 10 + (text[i] - '0');
    if (digits == 0)
        return std::nullopt;
    return size;
}
} // namespace

std::optional<juce::int64> readDeclaredFrameSize (juce::InputStream& stream)
{
    char header[12];
    if (stream.read (header, 12) != 12 || ! (isChunk (header, "RIFF") || isChunk (header, "RF64"))
        || ! isChunk (header + 8, "WAVE"))
        return std::nullopt;

    for (int walked = 0; walked < kMaxChunksWalked; ++walked)
    {
        char id[4];
        if (stream.read (id, 4) != 4)
            return std::nullopt;
        const auto size = (juce::int64) (juce::uint32) stream.readInt();
        if (stream.isExhausted() && size > 0)
            return std::nullopt;

        if (isChunk (id, "clm "))
        {
            char text[kChunkTextBytes] {};
            const int wanted = (int) std::min<juce::int64> (size, kChunkTextBytes);
            const int got = stream.read (text, wanted);
            return parseFrameSizeText (text, std::max (got, 0));
        }

        // Chunks are padded to an even length.
        const juce::int64 next = stream.getPosition() + size + (size & 1);
        if (! stream.setPosition (next) || stream.getPosition() != next)
            return std::nullopt;
    }
    return std::nullopt;
}

bool insertFrameSizeChunk (juce::MemoryBlock& wav, int frameSize)
{
    const auto* bytes = static_cast<const char*> (wav.getData());
    const size_t total = wav.getSize();
    if (total < 12 || ! isChunk (bytes, "RIFF") || ! isChunk (bytes + 8, "WAVE"))
        return false;

    // Find the data chunk; the new chunk goes in front of it, where readers look first.
    size_t position = 12;
    while (position + kChunkHeaderBytes <= total && ! isChunk (bytes + position, "data"))
    {
        const auto size = (size_t) juce::ByteOrder::littleEndianInt (bytes + position + 4);
        position += kChunkHeaderBytes + size + (size & 1);
    }
    if (position + kChunkHeaderBytes > total)
        return false;

    juce::MemoryOutputStream chunk;
    const juce::String text = "<!>" + juce::String (frameSize) + " 00000000 wavetable Brimlark";
    chunk.write ("clm ", 4);
    chunk.writeInt ((int) text.getNumBytesAsUTF8());
    chunk.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    if ((text.getNumBytesAsUTF8() & 1) != 0)
        chunk.writeByte (0);

    wav.insert (chunk.getData(), chunk.getDataSize(), position);
    const auto riffSize = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (wav.getSize() - kChunkHeaderBytes));
    std::memcpy (static_cast<char*> (wav.getData()) + 4, &riffSize, 4);
    return true;
}

} // namespace Brimlark
