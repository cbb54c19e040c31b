// Replays the committed state and preset fuzz corpora, and seeded mutations of a real document,
// through the input functions the libFuzzer targets use (tools/fuzz/FuzzPresetInput.h).
#include "fuzz/FuzzPresetInput.h"
#include "plugin/ProcessorFixture.h"

namespace Brimlark::testing
{
namespace
{
constexpr int kMutations = 300;

class PresetFuzzReplayTest : public ProcessorFixture
{
protected:
    void replay (const char* folder, bool (*input) (const uint8_t*, size_t, BrimlarkAudioProcessor&))
    {
        const auto files = juce::File (folder).findChildFiles (juce::File::findFiles, false);
        ASSERT_FALSE (files.isEmpty()) << folder;
        for (const auto& file : files)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            EXPECT_TRUE (input (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize(), *processor))
                << file.getFileName();
        }
    }
};

TEST_F (PresetFuzzReplayTest, CommittedStateCorpus)
{
    replay (BRIMLARK_STATE_FUZZ_CORPUS, fuzzStateInput);
}

TEST_F (PresetFuzzReplayTest, CommittedPresetCorpus)
{
    replay (BRIMLARK_PRESET_FUZZ_CORPUS, fuzzPresetDocument);
}

TEST_F (PresetFuzzReplayTest, SeededMutationsOfARealDocument)
{
    processor->fxBuses[0].mountAllEffects();
    const auto text = processor->createPresetXml()->toString();
    juce::Random r (4711);
    for (int n = 0; n < kMutations; ++n)
    {
        std::string bytes = text.toStdString();
        // Flip, insert and cut bytes: damaged numbers, tags and attribute texts.
        for (int k = r.nextInt ({ 1, 40 }); --k >= 0;)
        {
            const auto at = (std::size_t) r.nextInt ((int) bytes.size());
            switch (r.nextInt (3))
            {
                case 0:
                    bytes[at] = (char) r.nextInt (256);
                    break;
                case 1:
                    bytes.insert (at, 1, "<>\"=/0-9.e"[r.nextInt (10)]);
                    break;
                default:
                    bytes.erase (at, (std::size_t) r.nextInt (20));
                    break;
            }
        }
        const auto* data = reinterpret_cast<const uint8_t*> (bytes.data());
        ASSERT_TRUE (fuzzPresetDocument (data, bytes.size(), *processor)) << "mutation " << n;
        ASSERT_TRUE (fuzzStateInput (data, bytes.size(), *processor)) << "mutation " << n;
    }
}

} // namespace
} // namespace Brimlark::testing
