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

// Bytes from a file become text every character of which can be stepped over without leaving the
// text: broken sequences turn into U+FFFD, well-formed ones stay as they are.
TEST (TextFromBytes, BrokenUtf8BecomesReplacementCharactersAndWellFormedTextStays)
{
    const juce::String r = juce::String::charToString ((juce::juce_wchar) 0xfffd);
    const std::pair<std::string, juce::String> cases[] {
        { "plain", "plain" },
        { "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9",
          juce::String::fromUTF8 ("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9") },
        { "a\xff/>", "a" + r + "/>" },                         // a lead byte claiming three more
        { "a\xf0\x9f", "a" + r + r },                          // a sequence cut by the end
        { "\xe2\x82x", r + r + "x" },                          // a sequence cut by a plain byte
        { "\x80\xbf", r + r },                                 // continuations with no lead
        { "\xc0\xaf\xf5\x80\x80\x80", r + r + r + r + r + r }, // overlong and out-of-range leads
    };
    for (const auto& [bytes, expected] : cases)
    {
        const auto text = textFromUtf8 (bytes.data(), bytes.size());
        EXPECT_EQ (text, expected) << bytes;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8() + 1))
            << bytes;
    }

    // A file's bytes: UTF-8 after its byte-order mark, UTF-16 after its own.
    const auto fileText = [] (std::initializer_list<int> bytes)
    {
        juce::MemoryBlock block;
        for (const int b : bytes)
        {
            const auto c = (char) b;
            block.append (&c, 1);
        }
        return textFromFileBytes (block);
    };
    EXPECT_EQ (fileText ({ 0xef, 0xbb, 0xbf, 'o', 'k', 0xff }), "ok" + r);
    EXPECT_EQ (fileText ({ 0xff, 0xfe, 'o', 0, 'k', 0 }), "ok");
}

} // namespace
} // namespace Brimlark::testing
