// Tests of audio import: the four formats, the block, declared-frame and pitch paths, the trim and
// cycle detection, the name and store rules, and bad files that must leave the bank as it was.
#include "wavetables/WavetableImport.h"

#include "TestAudio.h"
#include "plugin/ProcessorFixture.h"
#include "wavetables/TestAudioFiles.h"
#include "wavetables/WavFrameSizeChunk.h"
#include "wavetables/WavetableExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>

namespace Brimlark::testing
{
namespace
{

// Angle in radians of sample i within one 2048-sample cycle: i = 512 gives pi/2 and i = 2048 would
// give 2 pi. Multiples of it give the harmonics the tests expect.
float theta (int i)
{
    return (float) (2.0 * kTestPi * i / 2048.0);
}

// Returns the largest absolute gap between a frame's kSamplesPerFrame samples and expected (i).
// The tests compare that single number against a tolerance.
float worstDifference (const float* frame, const std::function<float (int)>& expected)
{
    float worst = 0.0f;
    for (int i = 0; i < kSamplesPerFrame; ++i)
        worst = std::max (worst, std::abs (frame[i] - expected (i)));
    return worst;
}

// What an import failure must leave as it was.
struct BankSnapshot
{
    // Number of tables. A failed import that appended a table would change it.
    int tables = 0;
    int editTable = 0, editFrame = 0;
    // Harmonic magnitudes, which syncHarmonicsFromFrame writes. A failed import must not reanalyse
    // them.
    std::array<float, kHarmonicCount> mags {};
    // One sample (frame 40, index 333) of the last table. It catches a failed import that
    // overwrote the last table in place without changing the count.
    float lastTableSample = 0.0f;

    // Reads every field from the bank. The last table is always looked up, so the bank must hold
    // at least one table.
    static BankSnapshot of (const WavetableBank& bank)
    {
        return { bank.getNumTables(), bank.editTable, bank.editFrame, bank.harmonicMags,
                 bank.table (bank.getNumTables() - 1).frame (40)[333] };
    }
    // The defaulted comparison checks every member, including each element of mags.
    bool operator== (const BankSnapshot&) const = default;
};

// Each test gets a fresh bank and its own scratch folder, so tables imported in one test never
// meet another's.
class WavetableImportTest : public ::testing::Test
{
protected:
    // Passes the address of the caller's string so the bank can write a failure message into it.
    int import (const juce::File& file, juce::String& error) { return bank->importAudioFileAsWavetable (file, &error); }

    int importBytes (const juce::MemoryBlock& bytes, const juce::String& name, juce::String& error)
    {
        return bank->importAudioDataAsWavetable (bytes.getData(), bytes.getSize(), name, &error);
    }

    // Held through a pointer so a test can swap in a new bank part way through, as the format loop
    // does.
    std::unique_ptr<WavetableBank> bank = std::make_unique<WavetableBank>();
    ScratchFolder folder;
};

TEST_F (WavetableImportTest, EveryFormatImportsThroughTheBlockPath)
{
    struct Case
    {
        AudioFileType type;
        const char* fileName;
        float tolerance; // Ogg Vorbis is lossy
    };
    // The lossless formats must return the written cycles almost exactly. Ogg is only held to
    // 0.02.
    const Case cases[] = { { AudioFileType::wav, "blocks.wav", 2.0e-6f },
                           { AudioFileType::aiff, "blocks.aiff", 2.0e-6f },
                           { AudioFileType::flac, "blocks.flac", 2.0e-6f },
                           { AudioFileType::ogg, "blocks.ogg", 0.02f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto file = folder.file (c.fileName);
        // Four blocks map onto frames 0 to 63 at frames 21·b (0, 21, 42, 63). So block b, the (b +
        // 1)th harmonic, lands exactly on frame 21·b.
        ASSERT_TRUE (writeMonoFile (file, c.type, harmonicBlocks (4)));

        juce::String error;
        const int index = import (file, error);
        ASSERT_GE (index, 0) << error;
        const TableData& table = bank->table (index);
        EXPECT_EQ (table.name, "USR: blocks");
        EXPECT_EQ (table.collection, "User Audio (Dropped)");
        EXPECT_TRUE (table.hasSourceAudio);
        EXPECT_EQ (table.sourcePath, file.getFullPathName());

        // Four blocks: frame 0 is the first, frame 21 lies on the second and frame 63 on the last.
        const float worst0 = worstDifference (table.frame (0), [] (int i) { return std::sin (theta (i)); });
        const float worst21 = worstDifference (table.frame (21), [] (int i) { return std::sin (2.0f * theta (i)); });
        const float worst63 = worstDifference (table.frame (63), [] (int i) { return std::sin (4.0f * theta (i)); });
        EXPECT_LT (worst0, c.tolerance);
        EXPECT_LT (worst21, c.tolerance);
        EXPECT_LT (worst63, c.tolerance);
        std::printf (
            "[ import   ] %s -> table %d \"%s\" (%s), 64 frames; largest difference from the written cycles %.3g\n",
            file.getFileName().toRawUTF8(), index, table.name.toRawUTF8(), table.collection.toRawUTF8(),
            (double) std::max ({ worst0, worst21, worst63 }));
        bank = std::make_unique<WavetableBank>(); // the same name would replace the table in place
    }
}

// Four blocks of 2048 samples make 8192 samples, written here as 32-bit floats so that
// quantisation does not blur the check.
TEST_F (WavetableImportTest, EightThousandSamplesSliceIntoFourBlocks)
{
    juce::String error;
    const auto file = folder.file ("four.wav");
    ASSERT_TRUE (writeMonoFile (file, AudioFileType::wav, harmonicBlocks (4), 44100.0, 32));
    const int index = import (file, error);
    ASSERT_GE (index, 0) << error;
    const TableData& table = bank->table (index);

    // Frame 10 lies 30/63 of the way from block 0 to block 1.
    const float w = 30.0f / 63.0f;
    // The blend of the two sines peaks below 1, and the import normalises each frame. The expected
    // curve is therefore divided by its own peak, with w = 30/63 ≈ 0.476.
    float peak = 0.0f;
    for (int i = 0; i < kSamplesPerFrame; ++i)
        peak = std::max (peak, std::abs ((1.0f - w) * std::sin (theta (i)) + w * std::sin (2.0f * theta (i))));
    EXPECT_LT (
        worstDifference (table.frame (10), [&] (int i)
                         { return ((1.0f - w) * std::sin (theta (i)) + w * std::sin (2.0f * theta (i))) / peak; }),
        1.0e-5f);
    // Frames 21 and 42 fall exactly on blocks 1 and 2. They hold one pure harmonic with nothing
    // blended in.
    EXPECT_LT (worstDifference (table.frame (21), [] (int i) { return std::sin (2.0f * theta (i)); }), 2.0e-6f);
    EXPECT_LT (worstDifference (table.frame (42), [] (int i) { return std::sin (3.0f * theta (i)); }), 2.0e-6f);
}

// A whole table of 256 frames runs past ten seconds at 44.1 kHz; it is still read to its end.
TEST_F (WavetableImportTest, AWholeTableIsReadPastTenSeconds)
{
    // 256 blocks of 2048 samples are 524288 samples, about 11.9 seconds at 44.1 kHz. The last
    // block still has to reach frame 63.
    const auto file = folder.file ("long table.wav");
    ASSERT_TRUE (writeMonoFile (file, AudioFileType::wav, harmonicBlocks (256), 44100.0, 32));
    juce::String error;
    const int index = import (file, error);
    ASSERT_GE (index, 0) << error;
    // Frame 63 must hold the 256th harmonic, which only the final block contains.
    EXPECT_LT (worstDifference (bank->table (index).frame (63),
                                [] (int i) { return (float) std::sin (256.0 * 2.0 * kTestPi * i / 2048.0); }),
               1.0e-5f);
    EXPECT_LT (worstDifference (bank->table (index).frame (0), [] (int i) { return std::sin (theta (i)); }), 1.0e-5f);
}

TEST_F (WavetableImportTest, A441HzSineImportsWholeCyclesThroughThePitchPath)
{
    // One second at 44.1 kHz. 441 Hz gives a period of exactly 100 samples.
    const auto sine = sineWave (441.0, 44100.0, 44100);

    // The detected cycle is a whole number of the sine's 100-sample periods.
    std::vector<float> x (sine);
    for (auto& v : x)
        v /= 0.8f;
    // Runs the same trim and cycle search the import uses, so the test knows how many cycles each
    // imported frame should contain.
    const SoundingRange range = findSoundingRange (x.data(), (int) x.size());
    const int period = detectCycleLength (x.data(), (int) x.size(), range);
    EXPECT_EQ (period % 100, 0) << period;

    const auto file = folder.file ("sine441.wav");
    ASSERT_TRUE (writeMonoFile (file, AudioFileType::wav, sine));
    juce::String error;
    const int index = import (file, error);
    ASSERT_GE (index, 0) << error;

    // Every frame holds period / 100 whole cycles: one harmonic stands out, tapered at the ends.
    const int cycles = period / 100;
    for (int f : { 0, 17, 40, 63 })
    {
        bank->syncHarmonicsFromFrame (index, f);
        // harmonicMags is indexed from 0 for harmonic 1, hence cycles - 1.
        EXPECT_GT (bank->harmonicMags[(size_t) (cycles - 1)], 0.9f) << "frame " << f;
        for (int k = 1; k <= 128; ++k)
        {
            if (k != cycles)
            {
                EXPECT_LT (bank->harmonicMags[(size_t) (k - 1)], 0.05f) << "frame " << f << " harmonic " << k;
            }
        }
        const float* frame = bank->table (index).frame (f);
        // The first and last samples of each frame must be near zero, showing the cycle is tapered
        // at its ends.
        EXPECT_LT (std::abs (frame[0]), 0.02f);
        EXPECT_LT (std::abs (frame[2047]), 0.02f);
    }
}

TEST (CycleDetectionTest, FallsBackWhenNothingRepeats)
{
    // Seeded, so the noise, and the fallback it must trigger, are the same on every run.
    juce::Random r (5);
    std::vector<float> noise (20000);
    for (auto& v : noise)
        v = r.nextFloat() * 2.0f - 1.0f;
    const SoundingRange range = findSoundingRange (noise.data(), (int) noise.size());
    // Noise has no repeating cycle, so the search gives up and returns the fixed fallback of 512.
    EXPECT_EQ (detectCycleLength (noise.data(), (int) noise.size(), range), 512);

    // Too short to analyse: the sound's length, at least 64.
    std::vector<float> blip (90, 0.5f);
    // Ninety constant samples sound over their whole length. The result is the sound's length, 90.
    EXPECT_EQ (detectCycleLength (blip.data(), 90, findSoundingRange (blip.data(), 90)), 90);
    std::vector<float> click (500, 0.0f);
    click[200] = 1.0f;
    // A single click at sample 200 is stretched to a range of 200..264 (length 65), the same way
    // as the short blip in the trim test. That length becomes the cycle.
    EXPECT_EQ (detectCycleLength (click.data(), 500, findSoundingRange (click.data(), 500)), 65);
    std::vector<float> shortSine (400);
    for (size_t i = 0; i < shortSine.size(); ++i)
        shortSine[i] = std::sin (0.05f * (float) i);
    const auto shortRange = findSoundingRange (shortSine.data(), 400);
    EXPECT_EQ (detectCycleLength (shortSine.data(), 400, shortRange), 126) << "2 pi / 0.05, to the even lag";
}

TEST (SoundingRangeTest, TrimsSilenceAroundTheSound)
{
    struct Case
    {
        const char* what;
        // The expected values follow a rule. A sound shorter than 64 samples is widened after its
        // start: 100..110 becomes 100..164. A silent buffer gives its last 64 samples: 500 - 64 =
        // 436.
        int n, soundFrom, soundTo; // samples soundFrom..soundTo are 0.5, the rest silent
        int start, end, length;
    };
    const Case cases[] = {
        { "padded sound", 5000, 1000, 3999, 1000, 3999, 3000 },
        { "sound to the ends", 3000, 0, 2999, 0, 2999, 3000 },
        { "all silent", 500, -1, -1, 436, 499, 64 },
        { "sound only in the last 64", 500, 470, 480, 436, 499, 64 },
        { "short blip", 3000, 100, 110, 100, 164, 65 },
        { "fewer than 64 samples", 40, 0, 39, 0, 39, 64 },
    };
    for (const auto& c : cases)
    {
        std::vector<float> x ((size_t) c.n, 0.0f);
        // A soundFrom of -1 marks a case with no sound, and the condition then writes nothing.
        for (int i = std::max (c.soundFrom, 0); c.soundFrom >= 0 && i <= c.soundTo; ++i)
            x[(size_t) i] = 0.5f;
        const SoundingRange r = findSoundingRange (x.data(), c.n);
        EXPECT_EQ (r.start, c.start) << c.what;
        EXPECT_EQ (r.end, c.end) << c.what;
        EXPECT_EQ (r.length, c.length) << c.what;
    }
}

TEST (ImportNameTest, NamesAreTrimmedAndCutToTwentyCharacters)
{
    // The cut keeps 20 characters after trimming, not 20 bytes. In the UTF-8 case, "Über wavetable
    // äöü l" is 20 characters although it is longer in bytes.
    const std::pair<const char*, const char*> cases[] = {
        { "short", "USR: short" },
        { "abcdefghijklmnopqrstuvwxy", "USR: abcdefghijklmnopqrst" },
        { "  spaced out  ", "USR: spaced out" },
        { "", "USR: " },
        { "\xc3\x9c"
          "ber wavetable \xc3\xa4\xc3\xb6\xc3\xbc long name",
          "USR: \xc3\x9c"
          "ber wavetable \xc3\xa4\xc3\xb6\xc3\xbc l" },
    };
    for (const auto& [fileName, expected] : cases)
        EXPECT_EQ (importedTableName (juce::String::fromUTF8 (fileName)), juce::String::fromUTF8 (expected))
            << fileName;
}

TEST_F (WavetableImportTest, OnlyTheFirstTenSecondsAreRead)
{
    // Thirty seconds at 8 kHz: a sine, a louder different sine after ten seconds.
    std::vector<float> thirty ((size_t) 240000);
    for (size_t i = 0; i < thirty.size(); ++i)
        thirty[i] = i < 80000 ? 0.5f * (float) std::sin (2.0 * kTestPi * 200.0 * (double) i / 8000.0)
                              : 0.9f * (float) std::sin (2.0 * kTestPi * 310.0 * (double) i / 8000.0);
    const std::vector<float> ten (thirty.begin(), thirty.begin() + 80000);
    ASSERT_TRUE (writeMonoFile (folder.file ("thirty.wav"), AudioFileType::wav, thirty, 8000.0, 32));
    ASSERT_TRUE (writeMonoFile (folder.file ("ten.wav"), AudioFileType::wav, ten, 8000.0, 32));

    juce::String error;
    const int a = import (folder.file ("thirty.wav"), error);
    const int b = import (folder.file ("ten.wav"), error);
    ASSERT_GE (a, 0);
    ASSERT_GE (b, 0);
    // Equal frames and source audio show that nothing after sample 80000 reached the analysis or
    // the stored audio.
    EXPECT_EQ (bank->table (a).frames, bank->table (b).frames);
    EXPECT_EQ (bank->table (a).sourceAudio, bank->table (b).sourceAudio);
}

// A file of a gigabyte (sparse on disk): its first ten seconds are read, nothing more.
TEST_F (WavetableImportTest, AGigabyteFileIsReadForTenSeconds)
{
    // Twelve seconds of stereo. The right channel is the same sine for the first 441000 samples
    // (ten seconds) and silent afterwards.
    std::vector<float> left ((size_t) (12 * 44100)), right (left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 0.6f * (float) std::sin (2.0 * kTestPi * 330.0 * (double) i / 44100.0);
        right[i] = i < 441000 ? left[i] : 0.0f;
    }
    const std::vector<float> tenLeft (left.begin(), left.begin() + 441000),
        tenRight (right.begin(), right.begin() + 441000);
    const auto big = folder.file ("big.wav");
    ASSERT_TRUE (writeAudioFile (big, AudioFileType::wav, { left, right }, 44100.0, 16));
    // Written at 16 bits, so the ten-second reference file decodes to exactly the same samples as
    // the start of the big file.
    ASSERT_TRUE (writeAudioFile (folder.file ("ten.wav"), AudioFileType::wav, { tenLeft, tenRight }, 44100.0, 16));

    // The header claims a gigabyte of samples and the file is grown to that size.
    constexpr juce::uint32 gigabyte = 1u << 30;
    juce::MemoryBlock header;
    ASSERT_TRUE (big.loadFileAsData (header));
    const int data = findChunk (header, "data");
    ASSERT_GT (data, 0);
    // Keeps only the bytes up to the start of the data chunk's payload. The RIFF size at offset 4
    // and the data chunk's size are then rewritten so the data runs to the end of a gigabyte.
    juce::MemoryBlock patched (header.getData(), (size_t) data + 8);
    patchLittleEndian32 (patched, 4, gigabyte - 8);
    patchLittleEndian32 (patched, data + 4, gigabyte - (juce::uint32) data - 8);
    {
        juce::FileOutputStream out (big);
        ASSERT_TRUE (out.openedOk());
        // A JUCE FileOutputStream opens an existing file at its end, so the position is moved to 0
        // to overwrite the header in place.
        out.setPosition (0);
        out.write (patched.getData(), patched.getSize());
    }
    // Growing the file fills everything past the written audio with zero bytes. These read as
    // silence if anything past ten seconds were read.
    std::filesystem::resize_file (big.getFullPathName().toStdString(), gigabyte);
    ASSERT_EQ (big.getSize(), (juce::int64) gigabyte);

    juce::String error;
    const int a = import (big, error);
    ASSERT_GE (a, 0) << error;
    const int b = import (folder.file ("ten.wav"), error);
    ASSERT_GE (b, 0) << error;
    EXPECT_EQ (bank->table (a).frames, bank->table (b).frames);
    EXPECT_EQ (bank->table (a).sourceAudio, bank->table (b).sourceAudio);
}

TEST_F (WavetableImportTest, TheSamePathOrNameReplacesItsTableInPlace)
{
    const auto file = folder.file ("again.wav");
    ASSERT_TRUE (writeMonoFile (file, AudioFileType::wav, harmonicBlocks (2)));
    juce::String error;
    const int first = import (file, error);
    ASSERT_GE (first, 0) << error;
    const int count = bank->getNumTables();
    // The table's address is kept to show that the replacement rewrites the same object rather
    // than reallocating or moving it.
    const TableData* storage = &bank->table (first);

    // The file changes; importing it again rewrites the same table, which stays where it was.
    std::vector<float> square (4096);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i % 2048) < 1024 ? 0.5f : -0.5f;
    ASSERT_TRUE (writeMonoFile (file, AudioFileType::wav, square));
    // Moved off frame 0 before the reimport, so the test can see that replacing a table keeps the
    // edited frame.
    bank->editFrame = 30;
    EXPECT_EQ (import (file, error), first);
    EXPECT_EQ (bank->getNumTables(), count);
    EXPECT_EQ (&bank->table (first), storage);
    EXPECT_FLOAT_EQ (bank->table (first).frame (0)[100], 1.0f);
    EXPECT_EQ (bank->editTable, first);
    EXPECT_EQ (bank->editFrame, 30) << "a replaced table is analysed at the edited frame";

    // Another file of the same name, in another folder, takes the same place.
    const juce::File other = folder.file ("sub").getChildFile ("again.flac");
    other.getParentDirectory().createDirectory();
    ASSERT_TRUE (writeMonoFile (other, AudioFileType::flac, harmonicBlocks (2)));
    EXPECT_EQ (import (other, error), first);
    EXPECT_EQ (bank->table (first).sourcePath, other.getFullPathName());
    EXPECT_EQ (bank->getNumTables(), count);

    // A new table is analysed at frame 0.
    ASSERT_TRUE (writeMonoFile (folder.file ("fresh.wav"), AudioFileType::wav, harmonicBlocks (2)));
    bank->editFrame = 30;
    const int fresh = import (folder.file ("fresh.wav"), error);
    // A name not yet in the bank is appended at the end, so its index is the previous count.
    EXPECT_EQ (fresh, count);
    EXPECT_EQ (bank->editTable, fresh);
    EXPECT_EQ (bank->editFrame, 0);
}

TEST_F (WavetableImportTest, DeclaredFrameSizesSliceTheFile)
{
    struct Case
    {
        const char* what;
        int frameSize;
        std::vector<float> samples;
        std::function<float (int f, int i)> expected; // before normalising, which these frames need not
        float tolerance;
    };
    // shifted holds 64 frames of 1024 samples, each 0.1 rad later in phase. withTail holds three
    // 2048-sample frames of harmonics 1 to 3 plus 100 extra samples. offset is a sine lifted by
    // 0.5.
    std::vector<float> shifted (64 * 1024), withTail (2048 * 3 + 100), offset (2048 * 2);
    for (int b = 0; b < 64; ++b)
        for (int i = 0; i < 1024; ++i)
            shifted[(size_t) (b * 1024 + i)] = std::sin ((float) (2.0 * kTestPi * i / 1024.0) + 0.1f * (float) b);
    for (size_t i = 0; i < withTail.size(); ++i)
        withTail[i] = std::sin ((float) (1 + i / 2048) * theta ((int) (i % 2048)));
    for (size_t i = 0; i < offset.size(); ++i)
        offset[i] = 0.5f + 0.5f * std::sin (theta ((int) (i % 2048)));
    const Case cases[] = {
        { "1024-sample frames resampled", 1024, shifted,
          [] (int f, int i) { return std::sin (theta (i) + 0.1f * (float) f); }, 1.0e-4f },
        { "a tail shorter than a frame is left out", 2048, withTail,
          [] (int f, int i) { return f == 0    ? std::sin (theta (i))
                                     : f == 63 ? std::sin (3.0f * theta (i))
                                               : 0.0f; },
          1.0e-5f },
        { "an offset stays part of the frame", 2048, offset,
          [] (int, int i) { return 0.5f + 0.5f * std::sin (theta (i)); }, 1.0e-5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto bytes = wavBytes (c.samples, 44100.0, 32);
        // Adds the frame-size chunk, which sends the import down the declared-size path instead of
        // the block path.
        ASSERT_TRUE (insertFrameSizeChunk (bytes, c.frameSize));
        juce::String error;
        const int index = importBytes (bytes, c.what, error);
        ASSERT_GE (index, 0) << error;
        for (int f : { 0, 31, 63 })
        {
            // An expected value of 0 at sample 512, a quarter cycle where every real expectation
            // here is nonzero, marks a frame that is not checked. Frame 31 of withTail falls
            // between its frames.
            if (c.expected (f, 512) == 0.0f)
                continue;
            EXPECT_LT (worstDifference (bank->table (index).frame (f), [&] (int i) { return c.expected (f, i); }),
                       c.tolerance)
                << "frame " << f;
        }
    }
}

// A reader whose header claims whatever the test wants; its audio is a 441 Hz sine.
class ClaimingReader : public juce::AudioFormatReader
{
public:
    // No input stream is given. All samples come from readSamples, and the header fields are set
    // to whatever the case claims.
    ClaimingReader (double rate, unsigned int channels, juce::int64 length)
        : juce::AudioFormatReader (nullptr, "claims")
    {
        sampleRate = rate;
        numChannels = channels;
        lengthInSamples = length;
        bitsPerSample = 32;
        usesFloatingPointData = true;
    }

    // Writes the 100-sample-period sine as floats into every requested channel, skips null
    // destinations, and always reports success, even for lengths the header claims but could never
    // hold.
    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int count) override
    {
        for (int ch = 0; ch < numDest; ++ch)
            if (dest[ch] != nullptr)
                for (int i = 0; i < count; ++i)
                    reinterpret_cast<float*> (dest[ch])[offset + i] =
                        (float) std::sin (2.0 * kTestPi * (double) (start + i) / 100.0);
        return true;
    }
};

TEST (ImportHeaderClaimsTest, AbsurdHeadersAreRefusedBeforeAnythingIsRead)
{
    struct Case
    {
        double rate;
        unsigned int channels;
        juce::int64 length;
        const char* mentions; // empty: the import succeeds
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { 0.0, 1, 44100, "sample rate" },
        { nan, 1, 44100, "sample rate" },
        { 1.0e12, 1, 44100, "sample rate" },
        { -44100.0, 1, 44100, "sample rate" },
        { std::numeric_limits<double>::infinity(), 2, 44100, "sample rate" },
        { 44100.0, 1u << 31, 44100, "channels" },
        { 44100.0, 65, 44100, "channels" },
        { 44100.0, 0, 44100, kImportUnsupported },
        { 44100.0, 1, 31, kImportUnsupported },
        { 44100.0, 1, -5, kImportUnsupported },
        { 2.0, 1, 44100, kImportUnsupported },     // ten seconds at 2 Hz are 20 samples
        { 44100.0, 2, (juce::int64) 1 << 31, "" }, // ten seconds are read, no more
        { 44100.0, 64, 50000, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message()
                      << c.rate << " Hz, " << c.channels << " channels, " << c.length << " samples");
        ClaimingReader reader (c.rate, c.channels, c.length);
        const auto imported = importAudioAsTable (reader, std::nullopt, "claims", {});
        if (juce::String (c.mentions).isEmpty())
        {
            EXPECT_NE (imported.table, nullptr) << imported.error;
            continue;
        }
        EXPECT_EQ (imported.table, nullptr);
        EXPECT_TRUE (imported.error.contains (c.mentions)) << imported.error;
        // Every refusal message stays on a single line.
        EXPECT_FALSE (imported.error.containsChar ('\n'));
    }
}

struct BadFileCase
{
    const char* what;
    std::function<juce::MemoryBlock()> bytes;
    const char* mentions;
};

// Builds a valid 16-bit WAV file with a frame-size chunk inserted before the data chunk. The chunk
// size is written little-endian, and odd text lengths get a pad byte so the following chunk starts
// on an even offset, as RIFF requires.
juce::MemoryBlock withFrameSize (const char* text)
{
    auto bytes = wavBytes (harmonicBlocks (2), 44100.0, 16);
    juce::MemoryOutputStream chunk;
    chunk.write ("clm ", 4);
    chunk.writeInt ((int) std::strlen (text));
    chunk.write (text, std::strlen (text));
    if ((std::strlen (text) & 1) != 0)
        chunk.writeByte (0);
    const int data = findChunk (bytes, "data");
    bytes.insert (chunk.getData(), chunk.getDataSize(), (size_t) data);
    // The RIFF size at offset 4 must grow by the inserted chunk, or a reader would stop before the
    // data chunk.
    patchLittleEndian32 (bytes, 4, (juce::uint32) bytes.getSize() - 8);
    return bytes;
}

TEST_F (WavetableImportTest, BadFilesLeaveTheBankAsItWas)
{
    // offset is counted inside the fmt chunk's payload (fmt + 8 skips its id and size). wide
    // chooses a 32-bit field, otherwise the field is 16-bit.
    const auto fmtField = [] (juce::MemoryBlock bytes, int offset, juce::uint32 value, bool wide)
    {
        const int fmt = findChunk (bytes, "fmt ");
        if (wide)
            patchLittleEndian32 (bytes, fmt + 8 + offset, value);
        else
            patchLittleEndian16 (bytes, fmt + 8 + offset, (juce::uint16) value);
        return bytes;
    };
    const auto block = [] { return wavBytes (harmonicBlocks (2), 44100.0, 16); };
    // One non-finite sample at index 777 in a 32-bit float file. It is refused as "not finite"
    // rather than imported.
    const auto floats = [] (float bad)
    {
        auto samples = harmonicBlocks (2);
        samples[777] = bad;
        return wavBytes (samples, 44100.0, 32);
    };

    const BadFileCase cases[] = {
        { "empty", [] { return juce::MemoryBlock(); }, kImportUnsupported },
        { "a single byte", [] { return juce::MemoryBlock (1, true); }, kImportUnsupported },
        { "not audio", [] { return juce::MemoryBlock ("just some text, not a sound at all", 34); },
          kImportUnsupported },
        { "header cut short",
          [&]
          {
              auto b = block();
              // Thirty bytes end inside the header, before any sample.
              b.setSize (30);
              return b;
          },
          kImportUnsupported },
        { "20 samples", [] { return wavBytes (std::vector<float> (20, 0.5f)); }, kImportUnsupported },
        { "sample rate 0", [&] { return fmtField (block(), 4, 0, true); }, kImportUnsupported },
        { "65535 channels", [&] { return fmtField (block(), 2, 0xffff, false); }, kImportUnsupported },
        { "65 channels", [&] { return fmtField (fmtField (block(), 2, 65, false), 12, 130, false); }, "65 channels" },
        { "not a number", [&] { return floats (std::numeric_limits<float>::quiet_NaN()); }, "not finite" },
        { "infinity", [&] { return floats (-std::numeric_limits<float>::infinity()); }, "not finite" },
        { "frame size 0", [] { return withFrameSize ("<!>0 00000000 wavetable"); }, "frames of 0 samples" },
        { "frame size 1", [] { return withFrameSize ("<!>1 00000000 wavetable"); }, "frames of 1 samples" },
        { "frame size 10^9", [] { return withFrameSize ("<!>1000000000 00000000"); }, "frames of 1000000000 samples" },
        { "frame size past the audio", [] { return withFrameSize ("<!>8192"); }, "shorter than" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto bytes = c.bytes();
        const auto file = folder.file (juce::String (c.what) + ".wav");
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            // An empty case leaves an empty file on disk.
            if (! bytes.isEmpty())
                out.write (bytes.getData(), bytes.getSize());
        }

        // Each bad file is tried twice, from disk and from memory. Both attempts must return -1,
        // name the cause, and leave the snapshot unchanged.
        const BankSnapshot before = BankSnapshot::of (*bank);
        juce::String error;
        EXPECT_EQ (import (file, error), -1);
        EXPECT_TRUE (error.contains (c.mentions)) << error;
        EXPECT_FALSE (error.containsChar ('\n'));
        EXPECT_TRUE (BankSnapshot::of (*bank) == before);

        // Cleared so the second check sees only the message from the in-memory import.
        error.clear();
        EXPECT_EQ (importBytes (bytes, c.what, error), -1);
        EXPECT_TRUE (error.contains (c.mentions)) << error;
        EXPECT_TRUE (BankSnapshot::of (*bank) == before);
    }

    juce::String error;
    EXPECT_EQ (import (folder.file ("missing.wav"), error), -1);
    EXPECT_EQ (error, kImportFileNotFound);
    // A null error pointer is accepted, and a folder path fails like a missing file.
    EXPECT_EQ (bank->importAudioFileAsWavetable (folder.path(), nullptr), -1) << "a folder is no file";
}

// The framework's AIFF reader takes any sample size and channel count a header states, and divides
// and loops by the bytes they make: such headers must be refused before a sample is read.
TEST_F (WavetableImportTest, AiffHeadersThatNoReaderCouldReadAreRefused)
{
    juce::MemoryBlock aiff;
    {
        // The writer takes ownership of the stream once it is created, so the unique_ptr gives it
        // up. The closing brace destroys the writer, which finishes the AIFF before any patching.
        auto stream = std::make_unique<juce::MemoryOutputStream> (aiff, false);
        juce::AiffAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
        stream.release();
        const auto samples = harmonicBlocks (2);
        const float* data = samples.data();
        writer->writeFromFloatArrays (&data, 1, (int) samples.size());
    }
    const auto* bytes = static_cast<const char*> (aiff.getData());
    // Offset of the COMM chunk id. Within it, offset 8 holds the channel count, 10 the frame count
    // and 14 the bits per sample, all big-endian.
    const int comm = (int) (std::search (bytes, bytes + aiff.getSize(), "COMM", "COMM" + 4) - bytes);
    ASSERT_LT (comm, (int) aiff.getSize());
    // Takes the block by value, so each patch works on a copy and patches can be nested, as the
    // 32000-bit case does.
    const auto bigEndian16 = [&] (int offset, int value, juce::MemoryBlock patched)
    {
        auto* b = static_cast<unsigned char*> (patched.getData()) + comm + offset;
        b[0] = (unsigned char) (value >> 8);
        b[1] = (unsigned char) value;
        return patched;
    };
    // The sample data's chunk and the frame count claim two gigabytes, so a huge sample size
    // still leaves the reader thousands of frames to read.
    const auto claimingMore = [&] (juce::MemoryBlock patched)
    {
        auto* b = static_cast<unsigned char*> (patched.getData());
        const auto ssnd = std::search (b, b + patched.getSize(), "SSND", "SSND" + 4) - b;
        // The SSND chunk size becomes 0x7ffffff0 and the frame count becomes 0x00100000 (1048576
        // frames), both written most significant byte first.
        const std::pair<long, juce::uint32> fields[] = { { ssnd + 4, 0x7ffffff0u }, { comm + 10, 0x00100000u } };
        for (const auto& [at, value] : fields)
            for (int k = 0; k < 4; ++k)
                b[at + k] = (unsigned char) (value >> (24 - 8 * k));
        return patched;
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* mentions;
    };
    const Case cases[] = {
        { "no bits per sample", bigEndian16 (14, 0, aiff), kImportUnsupported },
        { "4 bits per sample", bigEndian16 (14, 4, aiff), kImportUnsupported },
        // 8000 bytes a frame: more than the reader's buffer holds, so it would read none, forever.
        { "two channels of 32000 bits", claimingMore (bigEndian16 (8, 2, bigEndian16 (14, 32000, aiff))),
          kImportUnsupported },
        { "65535 channels", bigEndian16 (8, 0xffff, aiff), kImportUnsupported },
        { "100 channels", bigEndian16 (8, 100, aiff), "100 channels" },
    };
    juce::String error;
    // The unpatched bytes must import, which shows that each refusal below comes from the patched
    // field alone. The resulting table is also part of the snapshot.
    ASSERT_GE (importBytes (aiff, "plain aiff", error), 0) << error;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const BankSnapshot before = BankSnapshot::of (*bank);
        EXPECT_EQ (importBytes (c.bytes, c.what, error), -1);
        EXPECT_TRUE (error.contains (c.mentions)) << error;
        const auto file = folder.file (juce::String (c.what) + ".aiff");
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        EXPECT_EQ (import (file, error), -1);
        EXPECT_TRUE (error.contains (c.mentions)) << error;
        EXPECT_TRUE (BankSnapshot::of (*bank) == before);
    }
}

TEST_F (WavetableImportTest, ATruncatedFileImportsWhatItHolds)
{
    // The header promises four blocks; the file ends inside the third. The missing audio reads as
    // silence, so the first frames are intact.
    auto bytes = wavBytes (harmonicBlocks (4), 44100.0, 16);
    // 8192 samples of 16 bits are 16384 bytes. Removing 8192 - 100 bytes keeps 4146 samples: two
    // whole blocks and 50 samples of the third.
    bytes.setSize (bytes.getSize() - 2 * 2048 * 2 + 100);
    juce::String error;
    const int index = importBytes (bytes, "cut", error);
    ASSERT_GE (index, 0) << error;
    EXPECT_LT (worstDifference (bank->table (index).frame (0), [] (int i) { return std::sin (theta (i)); }), 0.01f);
    const float* last = bank->table (index).frame (63);
    // The missing audio decodes as zeros. Removing the mean turns them into a constant, so every
    // sample of frame 63 equals its first.
    EXPECT_TRUE (std::all_of (last, last + kSamplesPerFrame, [last] (float v) { return v == last[0]; }))
        << "the last block is the silence, offset by the removed mean";
}

TEST_F (WavetableImportTest, TheTwoHundredFiftySeventhTableIsRefused)
{
    const auto bytes = wavBytes (harmonicBlocks (2), 44100.0, 16);
    const int factory = bank->getNumTables();
    juce::String error;
    int accepted = 0;
    // 257 distinct names: every import past the list's limit must fail with the fixed message, not
    // replace anything.
    for (int k = 0; k < 257; ++k)
    {
        const int index = importBytes (bytes, "table " + juce::String (k), error);
        if (index >= 0)
            ++accepted;
        else
            EXPECT_EQ (error, "The wavetable list is full (256 tables).");
    }
    // Only the room left after the factory tables is filled, and the bank ends exactly at
    // kMaxTables.
    EXPECT_EQ (accepted, kMaxTables - factory);
    EXPECT_EQ (bank->getNumTables(), kMaxTables);

    // A table already there can still be replaced.
    EXPECT_EQ (importBytes (bytes, "table 3", error), factory + 3);
}

// An imported table plays at the pitch of the note: a cycle per frame, whatever the file's rate.
class ImportedTableSoundTest : public ProcessorFixture
{
};

// The file is written at 96 kHz while the render is analysed at 48 kHz. A pitch that followed the
// file's rate would come out an octave off.
TEST_F (ImportedTableSoundTest, PlaysAtThePitchOfTheNote)
{
    ScratchFolder folder;
    const auto file = folder.file ("played.wav");
    ASSERT_TRUE (writeMonoFile (file, AudioFileType::wav, harmonicBlocks (4), 96000.0, 24));
    juce::String error;
    const int index = processor->bank.importAudioFileAsWavetable (file, &error);
    ASSERT_GE (index, 0) << error;

    processor->oscs[0].bank = index;
    // With no random start phase, the rendered waveform is the same on every run.
    processor->oscs[0].wtPos = 0.0f; // frame 0: a sine
    processor->oscs[0].randPhase = 0.0f;
    // Note 69 is A at 440 Hz. 24000 samples are half a second at 48 kHz.
    const auto audio = render (24000, { { 0, on (69) } });
    ASSERT_TRUE (allFiniteAndNormal (audio));
    // Samples 4800 to 19200 skip the note's onset, so the level and pitch are measured on steady
    // sound.
    EXPECT_GT (rms (audio, 4800, 19200), 0.01);
    EXPECT_NEAR (semitonesBetween (estimateFrequency (audio.getReadPointer (0), 4800, 19200, 48000.0), 440.0), 0.0,
                 0.02);
}

} // namespace
} // namespace Brimlark::testing
