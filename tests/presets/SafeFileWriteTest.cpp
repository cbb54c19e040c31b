// Writes that replace a file whole or leave it as it was, and reads that never block or run past
// their cap.
#include "presets/SafeFileWrite.h"
#include "TemporaryFolder.h"
#include "presets/SafeFileRead.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace Brimlark::testing
{
namespace
{
class SafeFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = makeTemporaryFolder ("brimlark-safe-file");
        ASSERT_TRUE (folder.isDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }

    bool write (const juce::File& target, const juce::String& text, bool finish = true)
    {
        return writeFileSafely (target,
                                [&] (juce::OutputStream& out)
                                {
                                    out << text;
                                    return finish;
                                });
    }

    int leftovers() const { return folder.findChildFiles (juce::File::findFiles, true, ".brimlark-write-*").size(); }

    juce::File folder;
};

TEST_F (SafeFileTest, AWriteReplacesTheFileWholeOrNotAtAll)
{
    const auto target = folder.getChildFile ("a.blpreset");
    ASSERT_TRUE (write (target, "first"));
    EXPECT_EQ (target.loadFileAsString(), "first");
    ASSERT_TRUE (write (target, juce::String::repeatedString ("x", 300000)));
    EXPECT_EQ (target.getSize(), 300000);

    // The writer gives up half way: the old content stays.
    ASSERT_TRUE (write (target, "first"));
    EXPECT_FALSE (write (target, "half", false));
    EXPECT_EQ (target.loadFileAsString(), "first");

    // A folder where the file should go, and a folder that does not exist.
    const auto dir = folder.getChildFile ("dir.blpreset");
    ASSERT_TRUE (dir.createDirectory());
    EXPECT_FALSE (write (dir, "x"));
    EXPECT_TRUE (dir.isDirectory());
    EXPECT_FALSE (write (folder.getChildFile ("missing/b.blpreset"), "x"));
    EXPECT_FALSE (write (juce::File(), "x"));
    EXPECT_EQ (leftovers(), 0);
}

TEST_F (SafeFileTest, ALinkIsReplacedNotWrittenThroughAndPermissionsStay)
{
    const auto elsewhere = folder.getChildFile ("elsewhere.txt");
    ASSERT_TRUE (elsewhere.replaceWithText ("outside"));
    const auto link = folder.getChildFile ("link.blpreset");
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (write (link, "inside"));
    EXPECT_EQ (elsewhere.loadFileAsString(), "outside");
    EXPECT_FALSE (link.isSymbolicLink());
    EXPECT_EQ (link.loadFileAsString(), "inside");

    const auto privateFile = folder.getChildFile ("private.blpreset");
    ASSERT_TRUE (write (privateFile, "one"));
    ASSERT_EQ (::chmod (privateFile.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (write (privateFile, "two"));
    struct stat info
    {
    };
    ASSERT_EQ (::stat (privateFile.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
}

TEST_F (SafeFileTest, ReadsTakeOnlyRegularFilesWithinTheirCap)
{
    juce::MemoryBlock bytes;
    const auto file = folder.getChildFile ("f.xml");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));
    EXPECT_EQ (readFileBytes (file, 10, bytes), FileReadStatus::ok);
    EXPECT_EQ (bytes.toString(), "0123456789");
    EXPECT_EQ (readFileBytes (file, 9, bytes), FileReadStatus::tooLarge);
    EXPECT_EQ (bytes.getSize(), 0u);

    juce::int64 size = 0;
    EXPECT_EQ (readFileHead (file, 4, 100, bytes, size), FileReadStatus::ok);
    EXPECT_EQ (bytes.toString(), "0123");
    EXPECT_EQ (size, 10);
    EXPECT_EQ (readFileHead (file, 4, 9, bytes, size), FileReadStatus::tooLarge);

    EXPECT_EQ (readFileBytes (folder.getChildFile ("none"), 100, bytes), FileReadStatus::missing);
    EXPECT_EQ (readFileBytes (file.getChildFile ("under a file"), 100, bytes), FileReadStatus::missing);
    EXPECT_EQ (readFileBytes (folder, 100, bytes), FileReadStatus::notAFile);
    const auto pipe = folder.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_EQ (readFileBytes (pipe, 100, bytes), FileReadStatus::notAFile) << "and it did not wait for a writer";
    EXPECT_EQ (readFileBytes (juce::File ("/dev/zero"), 100, bytes), FileReadStatus::notAFile);
}

} // namespace
} // namespace Brimlark::testing
