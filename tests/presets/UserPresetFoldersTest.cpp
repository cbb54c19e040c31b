// Where the library lives (the desktop's documents folder) and how a name becomes one path
// component inside it.
#include "presets/UserLibraryFixture.h"

namespace Brimlark::testing
{
namespace
{
// Each test gets a fresh home folder holding only an empty .config, and ScopedHome points HOME and
// XDG_CONFIG_HOME at it and unsets XDG_DOCUMENTS_DIR, so findDocumentsFolder starts with nothing
// configured.
class DocumentsFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = makeTemporaryFolder ("brimlark-home");
        // userDirs writes into this folder, so it must exist before any test body runs.
        ASSERT_TRUE (home.getChildFile (".config").createDirectory());
        scopedHome = std::make_unique<ScopedHome> (home);
    }
    void TearDown() override
    {
        // ScopedHome saved all three variables before SetUp changed them, so this also undoes the
        // setenv calls the tests make on XDG_CONFIG_HOME and XDG_DOCUMENTS_DIR.
        scopedHome.reset();
        home.deleteRecursively();
    }
    // Each call replaces the whole file, so a case sees only its own lines and none left over from
    // the one before.
    void userDirs (const juce::String& text) { home.getChildFile (".config/user-dirs.dirs").replaceWithText (text); }

    juce::File home;
    std::unique_ptr<ScopedHome> scopedHome;
};

TEST_F (DocumentsFolderTest, TheEnvironmentThenUserDirsThenTheHomeDocumentsFolder)
{
    const auto docs = home.getChildFile ("Docs"), papers = home.getChildFile ("Papers");
    ASSERT_TRUE (docs.createDirectory());
    ASSERT_TRUE (papers.createDirectory());

    // home/Documents is never created, so the fallback is used even though it does not exist; only
    // configured folders must exist.
    EXPECT_EQ (findDocumentsFolder(), home.getChildFile ("Documents")) << "nothing configured";

    // $HOME expands to the sandbox home, and the desktop line is ignored.
    userDirs (
        "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    EXPECT_EQ (findDocumentsFolder(), docs);
    userDirs ("XDG_DOCUMENTS_DIR=\"" + papers.getFullPathName() + "\"\n");
    EXPECT_EQ (findDocumentsFolder(), papers) << "an absolute path";
    userDirs ("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    EXPECT_EQ (findDocumentsFolder(), papers) << "the last line wins, as in the shell";
    userDirs ("XDG_DOCUMENTS_DIR=\"relative/Docs\"\n");
    EXPECT_EQ (findDocumentsFolder(), home.getChildFile ("Documents")) << "a relative path is not a setting";
    userDirs ("XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n");
    EXPECT_EQ (findDocumentsFolder(), home.getChildFile ("Documents")) << "a folder that does not exist";

    // XDG_CONFIG_HOME decides where user-dirs.dirs is read.
    const auto config = home.getChildFile ("elsewhere");
    ASSERT_TRUE (config.createDirectory());
    config.getChildFile ("user-dirs.dirs").replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    ::setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    // The .config file still names $HOME/Missing, so getting Docs shows that only the file under
    // the new XDG_CONFIG_HOME is read.
    EXPECT_EQ (findDocumentsFolder(), docs);

    // The environment comes first, when it names a folder.
    ::setenv ("XDG_DOCUMENTS_DIR", papers.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (findDocumentsFolder(), papers);
    ::setenv ("XDG_DOCUMENTS_DIR", "$HOME/Papers", 1);
    // $HOME is expanded in the environment value as well.
    EXPECT_EQ (findDocumentsFolder(), papers);
    ::setenv ("XDG_DOCUMENTS_DIR", home.getChildFile ("Missing").getFullPathName().toRawUTF8(), 1);
    // A missing folder in the environment falls through to user-dirs.dirs under the current
    // XDG_CONFIG_HOME, which gives Docs, not to home/Documents.
    EXPECT_EQ (findDocumentsFolder(), docs);
}

TEST_F (DocumentsFolderTest, TheProcessorsLibraryFollowsTheDocumentsFolder)
{
    const auto docs = home.getChildFile ("Docs");
    ASSERT_TRUE (docs.createDirectory());
    ::setenv ("XDG_DOCUMENTS_DIR", docs.getFullPathName().toRawUTF8(), 1);
    BrimlarkAudioProcessor p;
    EXPECT_EQ (p.getUserPresetsRootDir(), docs.getChildFile ("Brimlark Presets"));
    EXPECT_EQ (p.getUserPacksRootDir(), docs.getChildFile ("Brimlark Presets/Packs"));
    EXPECT_TRUE (docs.getChildFile ("Brimlark Presets/Packs/My Presets").isDirectory());
    // The fallback folder is not created when the environment decides.
    EXPECT_FALSE (home.getChildFile ("Documents").exists());
}

TEST (LibraryNames, ANameIsOnePlainComponentOrItsDefault)
{
    struct Case
    {
        juce::String text, expected;
    };
    // Worked cases: in "../../x" the slashes go and the dots stay, giving "....x"; "/.." leaves
    // "..", which is not usable, so the default is returned; "..." is kept because it is neither
    // "." nor ".."; the source "\\\\" is two backslashes, both removed.
    const Case cases[] {
        { "Bass", "Bass" },
        { "../../x", "....x" },
        { "/etc/y", "etcy" },
        { "", "Default" },
        { ".", "Default" },
        { "..", "Default" },
        { "/..", "Default" },
        { "\\\\", "Default" },
        { "...", "..." },
        { "~", "~" },
        { "a:b", "ab" },
        { juce::String::repeatedString ("a", 10000), juce::String::repeatedString ("a", 128) },
        // Two-byte characters: 128 of them would be 256 bytes, so 100 fit.
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 300),
          juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 100) },
    };
    for (const auto& c : cases)
    {
        // "Default" is what comes back when nothing usable is left.
        const auto name = libraryFileName (c.text, "Default");
        EXPECT_EQ (name, c.expected) << c.text.substring (0, 20);
        // The byte cap holds for every result, including the cut ones.
        EXPECT_LE ((int) name.getNumBytesAsUTF8(), kMaxLibraryNameBytes);
    }
}

TEST (LibraryNames, AChildIsBuiltWithoutInterpretingItsName)
{
    const juce::File folder ("/tmp/library");
    // A leading "~" stays literal and is not taken as a home folder.
    EXPECT_EQ (childOf (folder, "~root").getFullPathName(), "/tmp/library/~root");
    EXPECT_EQ (childOf (folder, "~").getParentDirectory(), folder);
    EXPECT_EQ (childOf (folder, "...x").getFullPathName(), "/tmp/library/...x");
    // An empty name, a dot name or any separator gives the invalid juce::File() rather than some
    // other path.
    for (const auto* bad : { "", ".", "..", "a/b", "/etc" })
        EXPECT_EQ (childOf (folder, bad), juce::File()) << bad;
    EXPECT_EQ (childOf (juce::File(), "a"), juce::File());

    // Only the last extension is replaced: "a.b.c" keeps "a.b".
    EXPECT_EQ (withExtension (juce::File ("/tmp/a.txt"), ".blpack").getFullPathName(), "/tmp/a.blpack");
    EXPECT_EQ (withExtension (juce::File ("/tmp/~a"), ".blpack").getFullPathName(), "/tmp/~a.blpack");
    EXPECT_EQ (withExtension (juce::File ("/tmp/a.b.c"), ".blpack").getFullPathName(), "/tmp/a.b.blpack");
}

} // namespace
} // namespace Brimlark::testing
