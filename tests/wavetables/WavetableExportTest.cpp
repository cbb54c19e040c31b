// Tests of WAV export: the file's layout and frame-size chunk, the round trip back through import
// with and without the chunk, and that a failed export leaves an existing file alone.
#include "wavetables/WavetableExport.h"

#include "wavetables/TestAudioFiles.h"
#include "wavetables/WavFrameSizeChunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace Brimlark::testing
{
namespace
{

class WavetableExportTest : public ::testing::Test
{
protected:
    std::unique_ptr<WavetableBank> bank = std::make_unique<WavetableBank>();
    ScratchFolder folder;
};

TEST_F (WavetableExportTest, WritesAMono24BitFileOf64FramesThatDeclaresItsFrames)
{
    const auto file = folder.file ("table.wav");
    ASSERT_TRUE (bank->exportTableToWavFile (0, file));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->lengthInSamples, 131072);

    juce::FileInputStream in (file);
    EXPECT_EQ (readDeclaredFrameSize (in), 2048);

    juce::AudioBuffer<float> samples (1, 131072);
    reader->read (&samples, 0, 131072, 0, true, false);
    const float* table = bank->table (0).frames.data();
    float worst = 0.0f;
    for (int i = 0; i < 131072; ++i)
        worst = std::max (worst, std::abs (samples.getSample (0, i) - table[i]));
    EXPECT_LT (worst, 1.0f / 8388607.0f) << "frame 0 first, every sample to 24 bits";
}

// Export and import again: every factory table comes back frame for frame, to 24-bit precision.
TEST_F (WavetableExportTest, RoundTripKeepsEveryFrame)
{
    float largest = 0.0f;
    for (int t = 0; t < 19; ++t)
    {
        const auto file = folder.file ("table " + juce::String (t) + ".wav");
        ASSERT_TRUE (bank->exportTableToWavFile (t, file));
        juce::String error;
        const int index = bank->importAudioFileAsWavetable (file, &error);
        ASSERT_GE (index, 19) << error;
        EXPECT_EQ (bank->table (index).name, "USR: table " + juce::String (t));

        const auto& original = sharedFactoryContent().tables[(size_t) t].frames;
        const auto& back = bank->table (index).frames;
        float worst = 0.0f;
        for (size_t i = 0; i < original.size(); ++i)
            worst = std::max (worst, std::abs (back[i] - original[i]));
        EXPECT_LT (worst, 3.0f / 8388608.0f) << "table " << t;
        largest = std::max (largest, worst);
    }
    std::printf ("[ round    ] export and import of the 19 factory tables: largest sample difference %.3g (%.2f LSB of "
                 "24 bits)\n",
                 (double) largest, (double) largest * 8388608.0);
}

// Without the chunk (as plain WAV writers leave it) the file goes through the block path, which
// removes the whole file's mean before normalising each frame.
TEST_F (WavetableExportTest, RoundTripWithoutTheChunkRemovesTheFilesOffset)
{
    for (const int t : { 12, 4 }) // "Drawbar Organ B3" has no offset, "Acid 303 Morph" has
    {
        SCOPED_TRACE (t);
        const auto& original = sharedFactoryContent().tables[(size_t) t].frames;
        std::vector<float> samples (original.begin(), original.end());
        const auto bytes = wavBytes (samples, 44100.0, 24);
        ASSERT_LT (findChunk (bytes, "clm "), 0);

        juce::String error;
        const int index = bank->importAudioDataAsWavetable (bytes.getData(), bytes.getSize(), "plain", &error);
        ASSERT_GE (index, 0) << error;

        double sum = 0.0;
        for (float v : original)
            sum += v;
        const auto mean = (float) (sum / (double) original.size());
        float worst = 0.0f;
        for (int f = 0; f < kFramesPerTable; ++f)
        {
            std::array<float, kSamplesPerFrame> expected;
            for (int i = 0; i < kSamplesPerFrame; ++i)
                expected[(size_t) i] = original[(size_t) (f * kSamplesPerFrame + i)] - mean;
            WavetableBank::normalizeFrame (expected.data());
            for (int i = 0; i < kSamplesPerFrame; ++i)
                worst = std::max (worst, std::abs (bank->table (index).frame (f)[i] - expected[(size_t) i]));
        }
        EXPECT_LT (worst, 1.0e-5f);
        if (t == 12)
            EXPECT_LT (std::abs (mean), 1.0e-4f) << "no offset: the frames come back as they were";
        else
            EXPECT_GT (std::abs (mean), 0.01f) << "the case the chunk exists for";
    }
}

TEST_F (WavetableExportTest, TheIndexRuleAppliesAndSamplesAreClampedOnTheWay)
{
    TableData& table = *bank->appendTable();
    table.frame (0)[0] = 3.0f;
    table.frame (0)[1] = -3.0f;
    table.frame (0)[2] = std::numeric_limits<float>::quiet_NaN();
    table.frame (0)[3] = 0.5f;
    const auto file = folder.file ("last.wav");
    ASSERT_TRUE (bank->exportTableToWavFile (9999, file)) << "past the end is the last table";

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> samples (1, 4);
    reader->read (&samples, 0, 4, 0, true, false);
    EXPECT_NEAR (samples.getSample (0, 0), 1.0f, 1.0e-6f);
    EXPECT_NEAR (samples.getSample (0, 1), -1.0f, 1.0e-6f);
    EXPECT_EQ (samples.getSample (0, 2), 0.0f);
    EXPECT_NEAR (samples.getSample (0, 3), 0.5f, 1.0e-6f);
}

TEST_F (WavetableExportTest, AFailedExportLeavesTheExistingFileAlone)
{
    // The target's name leaves no room for the temporary sibling's, so writing fails after the
    // target was found to exist: it must still hold what it held.
    const auto target = folder.file (juce::String::repeatedString ("n", 246) + ".wav");
    {
        juce::FileOutputStream out (target);
        ASSERT_TRUE (out.openedOk());
        out << "an older table";
    }
    EXPECT_FALSE (bank->exportTableToWavFile (0, target));
    EXPECT_EQ (target.loadFileAsString(), "an older table");

    EXPECT_FALSE (bank->exportTableToWavFile (0, folder.file ("no folder").getChildFile ("x.wav")));
    EXPECT_FALSE (bank->exportTableToWavFile (0, folder.path())) << "a folder is not replaced";
    EXPECT_TRUE (folder.path().isDirectory());

    // A successful export replaces an existing file and leaves no temporary file behind.
    const auto replaced = folder.file ("replaced.wav");
    ASSERT_TRUE (replaced.replaceWithText ("old"));
    EXPECT_TRUE (bank->exportTableToWavFile (3, replaced));
    EXPECT_GT (replaced.getSize(), 131072 * 3);
    EXPECT_EQ (
        folder.path().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
        2);
    EXPECT_EQ (folder.path().findChildFiles (juce::File::findFiles, false, ".*").size(), 0)
        << "no hidden temporary left";
}

} // namespace
} // namespace Brimlark::testing
