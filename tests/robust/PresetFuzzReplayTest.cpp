// Replays the committed state, preset and pack fuzz corpora, and seeded mutations of a real
// document and of a pack, through the input functions the libFuzzer targets use
// (tools/fuzz/FuzzPresetInput.h).
#include "TemporaryFolder.h"
#include "fuzz/FuzzPresetInput.h"
#include "plugin/ProcessorFixture.h"

#include <cstdlib>
#include <string>

namespace Brimlark::testing
{
namespace
{
// Each mutation goes through two input functions, so 300 mutations make 600 calls on the fixture's
// processor.
constexpr int kMutations = 300;
constexpr int kPackMutations = 40;

class PresetFuzzReplayTest : public ProcessorFixture
{
protected:
    // The sandbox that pack imports write into is deleted before the base teardown, so nothing a
    // replay or mutation imported outlives the test.
    void TearDown() override
    {
        sandbox.deleteRecursively();
        ProcessorFixture::TearDown();
    }

    template <typename Input> void replay (const char* folder, Input input)
    {
        // Only files directly in the folder are read. An empty or missing folder fails at once
        // rather than passing without replaying anything.
        const auto files = juce::File (folder).findChildFiles (juce::File::findFiles, false);
        ASSERT_FALSE (files.isEmpty()) << folder;
        for (const auto& file : files)
        {
            juce::MemoryBlock bytes;
            // ASSERT stops at the first unreadable file. EXPECT on the input keeps going, so every
            // failing corpus file is named in one run.
            ASSERT_TRUE (file.loadFileAsData (bytes));
            EXPECT_TRUE (input (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize(), *processor))
                << file.getFileName();
        }
    }

    // A folder of its own for the pack imports; the test home is restored afterwards.
    bool importPack (const uint8_t* data, size_t size, BrimlarkAudioProcessor& p)
    {
        // Both values are copied into strings before the import. The import may change the
        // environment, and a pointer returned by getenv can then refer to changed text.
        const std::string home = std::getenv ("HOME"), config = std::getenv ("XDG_CONFIG_HOME");
        // The sandbox is created on every import. TearDown removes it only once, at the end of the
        // test.
        sandbox.createDirectory();
        const bool ok = fuzzPackImport (data, size, p, sandbox);
        ::setenv ("HOME", home.c_str(), 1);
        ::setenv ("XDG_CONFIG_HOME", config.c_str(), 1);
        return ok;
    }

    // Each test gets its own fixture instance, and so its own temporary folder.
    juce::File sandbox = makeTemporaryFolder ("brimlark-pack-replay");
};

TEST_F (PresetFuzzReplayTest, CommittedStateCorpus)
{
    replay (BRIMLARK_STATE_FUZZ_CORPUS, fuzzStateInput);
}

TEST_F (PresetFuzzReplayTest, CommittedPresetCorpus)
{
    replay (BRIMLARK_PRESET_FUZZ_CORPUS, fuzzPresetDocument);
}

TEST_F (PresetFuzzReplayTest, CommittedPackCorpus)
{
    // The lambda wraps the member function importPack in the three-argument shape that replay
    // calls.
    replay (BRIMLARK_PACK_FUZZ_CORPUS, [this] (const uint8_t* data, size_t size, BrimlarkAudioProcessor& p)
            { return importPack (data, size, p); });
}

TEST_F (PresetFuzzReplayTest, SeededMutationsOfAPackWithHostileNames)
{
    juce::MemoryBlock pack;
    // The test needs this file in the pack corpus; without it the test fails here.
    ASSERT_TRUE (juce::File (BRIMLARK_PACK_FUZZ_CORPUS).getChildFile ("hostile-names.blpack").loadFileAsData (pack));
    juce::Random r (1234);
    for (int n = 0; n < kPackMutations; ++n)
    {
        // Each mutation starts from a fresh copy of the pack, so damage never accumulates from one
        // mutation to the next.
        std::string bytes (static_cast<const char*> (pack.getData()), pack.getSize());
        // Damage that tends to bend names: separators, dots, quotes, entities, cut tags.
        for (int k = r.nextInt ({ 1, 12 }); --k >= 0;)
        {
            const auto at = (std::size_t) r.nextInt ((int) bytes.size());
            // The literal has eight characters, so index 8 picks its terminating zero byte and a
            // zero can be inserted too. An erase longer than the rest of the string stops at its
            // end.
            if (r.nextBool())
                bytes.insert (at, 1, "/.\"<>&;~"[r.nextInt (9)]);
            else
                bytes.erase (at, (std::size_t) r.nextInt (8));
        }
        // The mutation number, together with seed 1234, is enough to reproduce a failing input.
        ASSERT_TRUE (importPack (reinterpret_cast<const uint8_t*> (bytes.data()), bytes.size(), *processor))
            << "mutation " << n;
    }
}

TEST_F (PresetFuzzReplayTest, SeededMutationsOfARealDocument)
{
    // A full rack on bus 0 puts effect-unit elements and attributes into the document, so the
    // mutations reach them as well.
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
                    // A byte is replaced by any value, including zero and bytes that are not valid
                    // UTF-8.
                    bytes[at] = (char) r.nextInt (256);
                    break;
                case 1:
                    // Inserted characters come from XML syntax and number text, so damage tends to
                    // produce broken tags and half-formed numbers such as "1e-".
                    bytes.insert (at, 1, "<>\"=/0-9.e"[r.nextInt (10)]);
                    break;
                default:
                    // Up to 19 bytes are cut; a count past the end is clamped to the end.
                    bytes.erase (at, (std::size_t) r.nextInt (20));
                    break;
            }
        }
        // The same damaged bytes are read both as a preset document and as host state.
        const auto* data = reinterpret_cast<const uint8_t*> (bytes.data());
        ASSERT_TRUE (fuzzPresetDocument (data, bytes.size(), *processor)) << "mutation " << n;
        ASSERT_TRUE (fuzzStateInput (data, bytes.size(), *processor)) << "mutation " << n;
    }
}

} // namespace
} // namespace Brimlark::testing
