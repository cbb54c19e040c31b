// Tests of the "clm " chunk: reading what a file declares, and adding the chunk to a WAV file.
#include "wavetables/WavFrameSizeChunk.h"

#include "wavetables/TestAudioFiles.h"

#include <gtest/gtest.h>

namespace Brimlark::testing
{
namespace
{

// Builds a RIFF byte block from the given chunks under the given form type. JUCE's writeInt writes
// little-endian, so each chunk is its four-byte id, a 32-bit body size and the body. An odd body
// gets one pad byte, so the next chunk starts at an even offset. For one "clm " chunk holding
// "<!>256" (6 bytes) the block is 12 + 8 + 6 = 26 bytes long.
juce::MemoryBlock riff (std::initializer_list<std::pair<const char*, std::string>> chunks, const char* form = "WAVE")
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size is not known until every chunk is written, so it starts as 0 and is patched
    // afterwards.
    out.writeInt (0);
    out.write (form, 4);
    for (const auto& [id, body] : chunks)
    {
        out.write (id, 4);
        out.writeInt ((int) body.size());
        out.write (body.data(), body.size());
        if ((body.size() & 1) != 0)
            out.writeByte (0);
    }
    juce::MemoryBlock bytes (out.getData(), out.getDataSize());
    // The RIFF size excludes the "RIFF" id and the size field itself: a 26-byte block declares 18.
    patchLittleEndian32 (bytes, 4, (juce::uint32) bytes.getSize() - 8);
    return bytes;
}

// Reads the declaration through a stream that points at the block without copying it, which holds
// because the block outlives the call.
std::optional<juce::int64> declared (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    return readDeclaredFrameSize (in);
}

TEST (WavFrameSizeChunkTest, ReadsTheDeclaredSize)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        std::optional<juce::int64> expected;
    };
    // A PCM-sized, all-zero fmt body, so later chunks sit past a realistic first chunk.
    const std::string fmt (16, '\0');
    // The nine cases from "no number" down expect nullopt. The digits must follow the marker at
    // once, since a space before 2048 gives nothing. Twenty nines come back as twelve, so at most
    // twelve digits are read.
    const Case cases[] = {
        { "usual", riff ({ { "fmt ", fmt }, { "clm ", "<!>2048 10000000 wavetable" }, { "data", "abcd" } }), 2048 },
        { "after the data", riff ({ { "fmt ", fmt }, { "data", "abc" }, { "clm ", "<!>256" } }), 256 },
        { "odd chunk before it", riff ({ { "junk", "x" }, { "clm ", "<!>4096 0" } }), 4096 },
        { "zero", riff ({ { "clm ", "<!>0 wavetable" } }), 0 },
        { "huge", riff ({ { "clm ", "<!>1000000000" } }), 1000000000 },
        { "more digits than anyone writes", riff ({ { "clm ", "<!>99999999999999999999" } }), 999999999999 },
        { "no number", riff ({ { "clm ", "<!> 2048" } }), std::nullopt },
        { "no marker", riff ({ { "clm ", "2048" } }), std::nullopt },
        { "empty chunk", riff ({ { "clm ", "" } }), std::nullopt },
        { "no chunk", riff ({ { "fmt ", fmt }, { "data", "abcd" } }), std::nullopt },
        { "not a WAVE", riff ({ { "clm ", "<!>2048" } }, "AIFF"), std::nullopt },
        { "not RIFF", juce::MemoryBlock ("FORM....AIFF", 12), std::nullopt },
        { "empty", juce::MemoryBlock(), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (declared (c.bytes), c.expected) << c.what;

    // A chunk size that runs past the end stops the walk.
    auto cut = riff ({ { "fmt ", fmt }, { "data", "abcd" }, { "clm ", "<!>2048" } });
    // The data chunk's size field sits 4 bytes after its id. Pointing it far past the end means
    // the following "clm " chunk can never be reached.
    patchLittleEndian32 (cut, findChunk (cut, "data") + 4, 0xfffffff0u);
    EXPECT_EQ (declared (cut), std::nullopt);
    // A declaration cut off by the end of the file still counts for what it holds.
    auto truncated = riff ({ { "clm ", "<!>2048" } });
    // "<!>2048" is 7 bytes plus a pad byte. Dropping 2 bytes removes the pad and the '8', which
    // leaves "<!>204".
    truncated.setSize (truncated.getSize() - 2);
    EXPECT_EQ (declared (truncated), 204);
}

TEST (WavFrameSizeChunkTest, InsertsTheChunkBeforeTheData)
{
    // 300 samples of a constant 0.25, at 44100 Hz and 16 bits.
    auto bytes = wavBytes (std::vector<float> (300, 0.25f), 44100.0, 16);
    const auto originalSize = bytes.getSize();
    ASSERT_TRUE (insertFrameSizeChunk (bytes, 2048));
    EXPECT_EQ (declared (bytes), 2048);
    EXPECT_LT (findChunk (bytes, "clm "), findChunk (bytes, "data"));
    // After the insert, the RIFF size field still equals the whole block minus its first 8 bytes.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + 4), bytes.getSize() - 8);
    // The parity is unchanged, so the inserted chunk, with any pad byte, adds an even number of
    // bytes.
    EXPECT_EQ (bytes.getSize() % 2, originalSize % 2);

    // The framework still reads the samples.
    juce::WavAudioFormat wav;
    // The reader takes the stream. Because the second argument is true, the stream is deleted even
    // if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 300);

    // An AIFF header is refused, and the block is left at its 12 bytes.
    juce::MemoryBlock notWav ("FORM....AIFF", 12);
    EXPECT_FALSE (insertFrameSizeChunk (notWav, 2048));
    EXPECT_EQ (notWav.getSize(), 12u);
}

} // namespace
} // namespace Brimlark::testing
