// Replays the committed audio-import fuzz corpus, and seeded mutations of it, through the same input
// function the libFuzzer target uses (tools/fuzz/FuzzTableImport.h).
#include "fuzz/FuzzTableImport.h"
#include "wavetables/WavetableBank.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <memory>

namespace Brimlark::testing
{
namespace
{
constexpr int kMutantsPerSeed = 40;

juce::Array<juce::File> corpusFiles()
{
    auto files = juce::File (BRIMLARK_TABLE_FUZZ_CORPUS).findChildFiles (juce::File::findFiles, false);
    files.sort();
    return files;
}

TEST (TableFuzzReplayTest, CommittedCorpus)
{
    const auto files = corpusFiles();
    ASSERT_GE (files.size(), 20) << BRIMLARK_TABLE_FUZZ_CORPUS;

    auto bank = std::make_unique<WavetableBank>();
    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        EXPECT_TRUE (fuzzTableImport (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize(), *bank))
            << file.getFileName();
    }
}

// Each seed with a few bytes overwritten, a run of bytes cut out, or its end cut off: headers that
// half parse, chunk sizes that lie, sample data that ends early.
TEST (TableFuzzReplayTest, SeededMutations)
{
    juce::Random r (20240918);
    auto bank = std::make_unique<WavetableBank>();
    for (const auto& file : corpusFiles())
    {
        juce::MemoryBlock seed;
        file.loadFileAsData (seed);
        if (seed.getSize() < 16)
            continue;
        for (int m = 0; m < kMutantsPerSeed; ++m)
        {
            juce::MemoryBlock bytes (seed);
            auto* b = static_cast<uint8_t*> (bytes.getData());
            switch (m % 4)
            {
                case 0:
                case 1:
                    // Header bytes are where the parsing happens: aim most changes at the first 64.
                    for (int k = 0; k < 1 + r.nextInt (4); ++k)
                        b[(size_t) r.nextInt ((int) std::min<size_t> (
                            bytes.getSize(), m % 2 == 0 ? 64 : bytes.getSize()))] = (uint8_t) r.nextInt (256);
                    break;
                case 2:
                    bytes.removeSection ((size_t) r.nextInt ((int) bytes.getSize()), (size_t) r.nextInt (64));
                    break;
                default:
                    bytes.setSize ((size_t) r.nextInt ((int) bytes.getSize()));
                    break;
            }
            ASSERT_TRUE (fuzzTableImport (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize(), *bank))
                << file.getFileName() << ", mutant " << m;
        }
    }
}

} // namespace
} // namespace Brimlark::testing
