// Replays the committed MIDI fuzz corpus and a batch of seeded random inputs through the same
// input function the libFuzzer target uses (tools/fuzz/FuzzMidiInput.h).
#include "fuzz/FuzzMidiInput.h"
#include "plugin/ProcessorFixture.h"

#include <vector>

namespace Brimlark::testing
{
namespace
{
constexpr int kRandomInputs = 2000;

class MidiFuzzReplayTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        prepareFuzzProcessor (*processor);
    }
};

TEST_F (MidiFuzzReplayTest, CommittedCorpus)
{
    const juce::File corpus (BRIMLARK_FUZZ_CORPUS);
    const auto files = corpus.findChildFiles (juce::File::findFiles, false);
    ASSERT_GE (files.size(), 24) << corpus.getFullPathName();

    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        EXPECT_TRUE (fuzzMidiInput (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize(), *processor))
            << file.getFileName();
    }
}

TEST_F (MidiFuzzReplayTest, SeededRandomInputs)
{
    juce::Random r (20240611);
    std::vector<uint8_t> bytes;
    for (int n = 0; n < kRandomInputs; ++n)
    {
        bytes.resize ((std::size_t) r.nextInt ({ 1, 200 }));
        for (auto& b : bytes)
            b = (uint8_t) r.nextInt (256);

        // A quarter start as a file header, so the reader gets past its first check.
        if (n % 4 == 1 && bytes.size() > 24)
        {
            bytes[0] |= 1;
            const char header[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96, 'M', 'T', 'r', 'k' };
            std::copy (std::begin (header), std::end (header), bytes.begin() + 1);
        }
        ASSERT_TRUE (fuzzMidiInput (bytes.data(), bytes.size(), *processor)) << "input " << n;
    }
}

} // namespace
} // namespace Brimlark::testing
