// Tests of the external table scan: which files become tables, how, how many, and where the bank looks.
#include "wavetables/ExternalTableScan.h"

#include "wavetables/TestAudioFiles.h"
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace Brimlark::testing
{
namespace
{

float theta (int i)
{
    return (float) (2.0 * kTestPi * i / 2048.0);
}

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameIn, const juce::String& value) : name (nameIn)
    {
        if (const char* old = std::getenv (name))
            previous = juce::String (old);
        setenv (name, value.toRawUTF8(), 1);
    }
    ~ScopedEnvironment()
    {
        if (previous.has_value())
            setenv (name, previous->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<juce::String> previous;
};

TEST (ExternalTableScanTest, UsableWavFilesBecomeTablesUpToEight)
{
    ScratchFolder folder;
    const auto tables = folder.path().getChildFile ("nested").getChildFile ("deeper");
    tables.createDirectory();
    for (int k = 0; k < 10; ++k)
        ASSERT_TRUE (
            writeMonoFile ((k % 2 == 0 ? folder.path() : tables).getChildFile ("table " + juce::String (k) + ".wav"),
                           AudioFileType::wav, harmonicBlocks (4)));
    // Too short, not audio, and not WAV: skipped whatever the order of the search.
    ASSERT_TRUE (writeMonoFile (folder.file ("short.wav"), AudioFileType::wav, std::vector<float> (2047, 0.5f)));
    ASSERT_TRUE (folder.file ("text.wav").replaceWithText ("not a sound"));
    ASSERT_TRUE (writeMonoFile (folder.file ("table.flac"), AudioFileType::flac, harmonicBlocks (4)));
    // A pipe named like a table would block whoever opened it, here the processor's constructor.
    ASSERT_EQ (mkfifo (folder.file ("pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
    // A link back up the tree is not followed round and round.
    std::filesystem::create_directory_symlink (folder.path().getFullPathName().toStdString(),
                                               tables.getChildFile ("loop").getFullPathName().toStdString());

    WavetableBank bank;
    const int before = bank.getNumTables();
    EXPECT_EQ (bank.scanExternalTableFolders ({ folder.path() }), 8);
    ASSERT_EQ (bank.getNumTables(), before + 8);
    for (int t = before; t < before + 8; ++t)
    {
        const TableData& table = bank.table (t);
        EXPECT_TRUE (table.name.startsWith ("EXT: table ")) << table.name;
        EXPECT_EQ (table.collection, "External Factory");
        EXPECT_FALSE (table.hasSourceAudio);
        EXPECT_TRUE (table.sourcePath.isEmpty());
        // Four blocks of 2048: frame 21 lies on block 1, frame 63 on block 3.
        for (int i : { 100, 700, 1500 })
        {
            EXPECT_NEAR (table.frame (21)[i], std::sin (2.0f * theta (i)), 1.0e-5f);
            EXPECT_NEAR (table.frame (63)[i], std::sin (4.0f * theta (i)), 1.0e-5f);
        }
    }
}

TEST (ExternalTableScanTest, BlocksNamesAndShortFiles)
{
    ScratchFolder folder;
    // 3000 samples are one whole block; the rest is ignored. The extension counts in any case.
    std::vector<float> oneAndABit (3000);
    for (size_t i = 0; i < oneAndABit.size(); ++i)
        oneAndABit[i] = i < 2048 ? 0.25f * std::sin (theta ((int) i)) : 0.9f;
    ASSERT_TRUE (
        writeMonoFile (folder.file ("a very long table file name.WAV"), AudioFileType::wav, oneAndABit, 48000.0, 32));

    WavetableBank bank;
    const int before = bank.getNumTables();
    ASSERT_EQ (bank.scanExternalTableFolders ({ folder.path(), folder.file ("missing") }), 1);
    const TableData& table = bank.table (before);
    EXPECT_EQ (table.name, "EXT: a very long table ") << "the first 18 characters, as they are";
    for (int f : { 0, 40, 63 })
        EXPECT_NEAR (table.frame (f)[512], 1.0f, 1.0e-6f) << "every frame is block 0, normalised";
}

TEST (ExternalTableScanTest, TheBankScansTheUserDataFolderWhenBuilt)
{
    ScratchFolder folder;
    const auto tables = folder.path().getChildFile ("Brimlark").getChildFile ("Tables");
    tables.createDirectory();
    ASSERT_TRUE (writeMonoFile (tables.getChildFile ("mine.wav"), AudioFileType::wav, harmonicBlocks (2)));

    const int plain = std::make_unique<WavetableBank>()->getNumTables();
    {
        const ScopedEnvironment dataHome ("XDG_DATA_HOME", folder.path().getFullPathName());
        const auto folders = externalTableFolders();
        ASSERT_EQ (folders.size(), 2);
        EXPECT_EQ (folders[0].getFullPathName(), "/Library/Audio/Presets/Corvellan/Brimlark Presets/Tables");
        EXPECT_EQ (folders[1], tables);

        const auto bank = std::make_unique<WavetableBank>();
        ASSERT_EQ (bank->getNumTables(), plain + 1);
        EXPECT_EQ (bank->table (plain).name, "EXT: mine");
    }
    {
        // A relative data folder is not a valid setting: the home folder's applies.
        const ScopedEnvironment dataHome ("XDG_DATA_HOME", "relative/path");
        EXPECT_EQ (externalTableFolders()[1], juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                                  .getChildFile (".local/share/Brimlark/Tables"));
    }
}

} // namespace
} // namespace Brimlark::testing
