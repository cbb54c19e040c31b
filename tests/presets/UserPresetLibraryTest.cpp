// The user's preset library through the processor: scanning, loading, saving, importing and
// exporting, with names and files that try to break out of it, in a temporary home folder.
#include "presets/UserPresetLibrary.h"
#include "presets/PresetPack.h"
#include "presets/UserLibraryFixture.h"

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Brimlark::testing
{
namespace
{
using UserPresetLibraryTest = UserLibraryFixture;

// Files may grow to `bytes` at most while it lives, as on a full disk: writes past it fail.
class ScopedFileSizeLimit
{
public:
    // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending the test
    // process. The hard limit is left as it was, because a process without privileges cannot raise
    // a lowered hard limit again and the destructor could not restore it.
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &old);
        oldHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit { bytes, old.rlim_max };
        ::setrlimit (RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the old handler comes back, so no write in between can raise the
    // signal under its default action.
    ~ScopedFileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &old);
        std::signal (SIGXFSZ, oldHandler);
    }

private:
    // The limits in force before the constructor, restored in full by the destructor.
    rlimit old {};
    void (*oldHandler) (int) = nullptr;
};

// Makes a folder read-only while it lives: by its permissions, or, for the superuser (whom
// permissions do not bind), by the file system's immutable flag where the file system has one.
class ScopedReadOnlyFolder
{
public:
    // Without root, 0555 removes write permission. Root ignores permissions, so the immutable flag
    // is tried instead; if neither takes hold, binds() reports false and the calling test skips.
    explicit ScopedReadOnlyFolder (const juce::File& f) : folder (f)
    {
        if (::geteuid() != 0)
            ::chmod (path(), 0555);
        else if (const int fd = ::open (path(), O_RDONLY | O_DIRECTORY); fd >= 0)
        {
            int flags = 0;
            // The current flags are read first so that adding the immutable bit keeps the others.
            if (::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0)
            {
                flags |= FS_IMMUTABLE_FL;
                immutable = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
            ::close (fd);
        }
    }
    // The immutable flag is cleared before the chmod because an immutable folder also refuses a
    // change of mode; 0755 is then set in either case.
    ~ScopedReadOnlyFolder()
    {
        if (immutable)
            if (const int fd = ::open (path(), O_RDONLY | O_DIRECTORY); fd >= 0)
            {
                int flags = 0;
                ::ioctl (fd, FS_IOC_GETFLAGS, &flags);
                // Only the immutable bit is cleared; the other flags read back are kept.
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl (fd, FS_IOC_SETFLAGS, &flags);
                ::close (fd);
            }
        ::chmod (path(), 0755);
    }
    // Whether creating a file inside is refused now.
    bool binds() const
    {
        // A probe that could be created is deleted again, so the check leaves the folder as it
        // found it.
        const auto probe = folder.getChildFile ("probe");
        if (! probe.create().wasOk())
            return true;
        probe.deleteFile();
        return false;
    }

private:
    const char* path() const { return folder.getFullPathName().toRawUTF8(); }
    juce::File folder;
    // True only when the constructor set the flag, so the destructor clears nothing it did not
    // set.
    bool immutable = false;
};

// fromUTF8 makes a multi-byte sequence such as "\xc3\xa9" one character per repetition.
juce::String repeated (const char* text, int times)
{
    return juce::String::repeatedString (juce::String::fromUTF8 (text), times);
}

// A pack document of bare preset documents with the given names (an absent name for none).
juce::String packText (const juce::String& packName, const std::vector<std::optional<juce::String>>& names)
{
    // Each child carries presetIndex 7. std::nullopt leaves presetName out entirely, while an
    // empty string gives a present but empty attribute; the import tests use both.
    juce::XmlElement pack (kPackRootTag);
    pack.setAttribute ("packName", packName);
    for (const auto& name : names)
    {
        auto* child = pack.createNewChildElement ("BrimlarkS2State");
        child->setAttribute ("presetIndex", 7);
        if (name.has_value())
            child->setAttribute ("presetName", *name);
    }
    return pack.toString();
}

TEST_F (UserPresetLibraryTest, AFreshInstallationGetsItsFoldersAndAnEmptyList)
{
    EXPECT_TRUE (packsRoot().getChildFile ("My Presets").isDirectory());
    EXPECT_TRUE (processor->userPresets.empty());
    EXPECT_EQ (processor->userPackNames, juce::StringArray ("My Presets"));
    // -1 means no entry of the user list is active.
    EXPECT_EQ (processor->userPresetIndex, -1);
    EXPECT_EQ (processor->getActivePresetDisplayName(), "- Init -");

    processor->isUserPreset = true;
    processor->presetName = {};
    // A user preset with an empty name shows the "User Preset" fallback behind the "USR: " prefix.
    EXPECT_EQ (processor->getActivePresetDisplayName(), "USR: User Preset");
}

// Here HOME lies below a plain file, so no folder of the library can be created. Construction must
// still give an empty list and the single default pack name, and a save must fail with a status.
TEST_F (UserPresetLibraryTest, ConstructionCopesWithALibraryThatCannotExist)
{
    // The documents folder would have to be made inside a plain file.
    const auto blocker = sandbox.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    // This ScopedHome is destroyed at the end of the test, before TearDown, so the fixture's
    // sandbox home is back in place when the fixture's own ScopedHome restores its saved values.
    ScopedHome elsewhere (blocker.getChildFile ("home"));
    BrimlarkAudioProcessor p;
    EXPECT_TRUE (p.userPresets.empty());
    EXPECT_EQ (p.userPackNames, juce::StringArray ("My Presets"));
    EXPECT_FALSE (p.savePresetToPack ("A", "B", {}, {}, {}));
    EXPECT_EQ (p.userLibraryStatus, "Error while saving preset.");
    EXPECT_EQ (p.presetName, "A") << "the identity is replaced even when the write fails";
}

TEST_F (UserPresetLibraryTest, TheScanListsByPathWithNamesFromPlaceAndDocument)
{
    writeDocument (presetsRoot().getChildFile ("Loose.blpreset"), *documentOf (1, "Loose"));
    writeDocument (packsRoot().getChildFile ("Direct.blpreset"), *documentOf (2, "Direct"));
    writeDocument (packsRoot().getChildFile ("Bass Pack/Sub.blpreset"), *documentOf (3, "Sub"));
    writeDocument (presetsRoot().getChildFile ("Other/Thing.blpreset"), *documentOf (4, "Thing"));
    auto named = documentOf (5, "Named", "Leads");
    named->setAttribute ("categoryName", "Leads & Synths");
    named->setAttribute ("authorName", "Ana");
    named->setAttribute ("description", "Bright");
    writeDocument (packsRoot().getChildFile ("Bass/Named.blpreset"), *named);
    auto emptyName = documentOf (6, "");
    writeDocument (packsRoot().getChildFile ("Bass/Empty name.blpreset"), *emptyName);
    // Files that do not parse, or have another root tag, are still listed below; only the
    // extension decides.
    ASSERT_TRUE (packsRoot().getChildFile ("Bass/Broken.blpreset").replaceWithText ("not a document"));
    ASSERT_TRUE (packsRoot().getChildFile ("Bass/Other root.blpreset").replaceWithText ("<Other presetName=\"x\"/>"));
    ASSERT_TRUE (packsRoot().getChildFile ("Bass/notes.txt").replaceWithText ("x"));
    // Not listed below, so the extension is matched in lower case only.
    ASSERT_TRUE (packsRoot().getChildFile ("Bass/LOUD.BLPRESET").replaceWithText ("x"));

    processor->scanUserPresets();
    // The list is sorted by path: "Packs/Bass Pack/..." comes before "Packs/Bass/..." because a
    // space sorts before "/".
    EXPECT_EQ (listedPaths(), juce::StringArray ({ "Loose.blpreset", "Other/Thing.blpreset",
                                                   "Packs/Bass Pack/Sub.blpreset", "Packs/Bass/Broken.blpreset",
                                                   "Packs/Bass/Empty name.blpreset", "Packs/Bass/Named.blpreset",
                                                   "Packs/Bass/Other root.blpreset", "Packs/Direct.blpreset" }));
    // Folder names come first in sorted order, "Other" included although it sits directly under
    // the presets root; "Leads", named only inside a document, is added after them.
    EXPECT_EQ (processor->userPackNames, juce::StringArray ({ "Bass", "Bass Pack", "My Presets", "Other", "Leads" }));

    struct Expected
    {
        const char* preset;
        const char* pack;
        const char* category;
        const char* author;
        const char* description;
    };
    // Rows follow the list order above. Loose, at the root, and Direct, directly under Packs, both
    // take "My Presets" from their place.
    const Expected expected[] {
        { "Loose", "My Presets", "Bass & Reese", "User", "My Presets" }, // no "packName": from its place
        { "Thing", "Other", "Bass & Reese", "User", "Other" },
        { "Sub", "Bass Pack", "Bass & Reese", "User", "Bass Pack" },
        { "Broken", "Bass", "Bass & Reese", "User", "Bass" },    // not XML: all from its place
        { "", "Bass", "Bass & Reese", "User", "Bass" },          // a present empty name stays empty
        { "Named", "Leads", "Leads & Synths", "Ana", "Bright" }, // the document decides
        { "Other root", "Bass", "Bass & Reese", "User", "Bass" },
        { "Direct", "My Presets", "Bass & Reese", "User", "My Presets" },
    };
    // Index i of the table matches entry i of the scanned list.
    for (std::size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& e = processor->userPresets[i];
        SCOPED_TRACE (e.file.getFileName());
        EXPECT_EQ (e.presetName, expected[i].preset);
        EXPECT_EQ (e.packName, expected[i].pack);
        // The factory documents carry their own category and description; the place gives the rest.
        if (i == 3 || i == 5 || i == 6)
        {
            // Only rows 3, 5 and 6 are checked here: Broken and Other root give no usable
            // document, and Named sets all three texts, so for these the place or the document
            // alone decides.
            EXPECT_EQ (e.categoryName, expected[i].category);
            EXPECT_EQ (e.authorName, expected[i].author);
            EXPECT_EQ (e.description, expected[i].description);
        }
    }
}

TEST_F (UserPresetLibraryTest, SaveScanAndLoadGiveBackTheSameSound)
{
    // The factory program is altered in an oscillator, a mod slot, an FX chain and the master EQ,
    // so the round trip compares more than a program number.
    processor->loadFactoryPreset (40);
    processor->oscs[1].detune = 0.27f;
    processor->modSlots[20] = { 3, 5, 0.5f };
    processor->fxBuses[1].addUnitToChain (FXUnitType::Delay, true);
    processor->masterEQ.applyPreset (3);
    const auto saved = processor->createPresetXml();

    ASSERT_TRUE (processor->savePresetToPack ("Night Lead", "Leads", "Leads & Synths", "Ana", "Bright and wide"));
    EXPECT_EQ (processor->userLibraryStatus, "Preset 'Night Lead' saved to Pack 'Leads'!");
    ASSERT_TRUE (packFile ("Leads", "Night Lead").existsAsFile());
    const int savedIndex = processor->userPresetIndex;
    ASSERT_GE (savedIndex, 0);
    EXPECT_EQ (processor->userPresets[(size_t) savedIndex].file, packFile ("Leads", "Night Lead"));

    processor->loadFactoryPreset (3);
    // Loading a factory program clears the active list entry.
    EXPECT_EQ (processor->userPresetIndex, -1);
    processor->scanUserPresets();
    // Presets are looked up by "pack/name". With one file in the library, the rescan puts it at
    // the index the save reported.
    const int index = findUserPreset (processor->userPresets, "Leads/Night Lead");
    ASSERT_EQ (index, savedIndex);
    ASSERT_TRUE (processor->loadUserPreset (index));

    // Identity texts may differ between save and load; every other attribute must come back the
    // same.
    EXPECT_EQ (soundDifferences (*saved), juce::StringArray()) << soundDifferences (*saved).joinIntoString ("\n");
    EXPECT_TRUE (processor->isUserPreset);
    EXPECT_EQ (processor->userPresetIndex, index);
    EXPECT_EQ (processor->presetName, "Night Lead");
    EXPECT_EQ (processor->packName, "Leads");
    EXPECT_EQ (processor->categoryName, "Leads & Synths");
    EXPECT_EQ (processor->authorName, "Ana");
    EXPECT_EQ (processor->description, "Bright and wide");
    EXPECT_EQ (processor->getActivePresetDisplayName(), "USR: Night Lead");
}

TEST_F (UserPresetLibraryTest, SavingWithEveryTextEmptyUsesTheDefaultsAndASecondSaveReplaces)
{
    // "  " trims to empty and every other text is empty, so each falls back: "My Custom Preset",
    // pack "My Presets", category "Bass & Reese", author "User", and the pack name as description.
    ASSERT_TRUE (processor->savePresetToPack ("  ", "", "", "", ""));
    EXPECT_EQ (processor->userLibraryStatus, "Preset 'My Custom Preset' saved to Pack 'My Presets'!");
    const auto file = packFile ("My Presets", "My Custom Preset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (processor->categoryName, "Bass & Reese");
    EXPECT_EQ (processor->authorName, "User");
    EXPECT_EQ (processor->description, "My Presets");
    const auto written = juce::XmlDocument::parse (file.loadFileAsString());
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("presetName"), "My Custom Preset");
    EXPECT_EQ (written->getStringAttribute ("description"), "My Presets");
    // The file starts with an XML declaration followed by CRLF.
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    processor->global.masterGain = 0.31f;
    // A save under the same names replaces the file: the list stays at one entry and the new
    // masterGain of 0.31 is read back.
    ASSERT_TRUE (processor->savePresetToPack ("My Custom Preset", "My Presets", "", "", ""));
    EXPECT_EQ (processor->userPresets.size(), 1u);
    EXPECT_NEAR (juce::XmlDocument::parse (file.loadFileAsString())->getDoubleAttribute ("masterGain"), 0.31, 1e-6);
    // Each write leaves no ".brimlark-write-*" file anywhere in the sandbox.
    EXPECT_EQ (sandbox.findChildFiles (juce::File::findFiles, true, ".brimlark-write-*").size(), 0);
}

// Typed names, pack names in documents and pack children: whatever they say, the file lands in
// the folder its pack names, under a name that is one plain path component.
struct HostileName
{
    juce::String text;
    juce::String fileName;   // what a preset of that name is saved or imported as
    juce::String folderName; // what a pack of that name is saved into
};

// Worked: "a:b*c?<d>|e\\f\"" loses ':', '*', '?', '<', '>', '|', the backslash and the quote,
// giving "abcdef". An empty result makes each caller use its own default: "My Custom Preset" in
// "My Presets" on save, "Preset 1" in "Imported Pack" on pack import, and the file's own name for
// a single preset.
std::vector<HostileName> hostileNames()
{
    return {
        { "../../x", "....x", "....x" },
        { "/etc/y", "etcy", "etcy" },
        { "..", "", "" }, // empty: each place's own default
        { ".", "", "" },
        { "///", "", "" },
        { "~", "~", "~" },
        { "~root", "~root", "~root" },
        { "a:b*c?<d>|e\\f\"", "abcdef", "abcdef" },
        { repeated ("a", 10000), repeated ("a", 128), repeated ("a", 128) },
        { repeated ("\xc3\xa9", 10000), repeated ("\xc3\xa9", 100), repeated ("\xc3\xa9", 100) },
        { "Lead", "Lead", "Lead" },
        { "lead", "lead", "lead" },
    };
}

TEST_F (UserPresetLibraryTest, HostileTypedNamesSaveInsideTheLibrary)
{
    const auto before = outsideLibrary();
    for (const auto& h : hostileNames())
    {
        SCOPED_TRACE (h.text.substring (0, 40));
        // The same text serves as both the preset name and the pack name.
        ASSERT_TRUE (processor->savePresetToPack (h.text, h.text, {}, {}, {}));
        const auto file = packFile (h.folderName.isEmpty() ? "My Presets" : h.folderName,
                                    h.fileName.isEmpty() ? "My Custom Preset" : h.fileName);
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
        // The status echoes the typed text, trimmed, not the name the file was stored under.
        EXPECT_EQ (processor->userLibraryStatus,
                   "Preset '" + h.text.trim() + "' saved to Pack '" + h.text.trim() + "'!");
    }
    // Nothing outside the presets root was added, removed or resized by any of the saves.
    EXPECT_EQ (outsideLibrary(), before);
    // "Lead" and "lead" are two presets in two packs.
    EXPECT_TRUE (packFile ("Lead", "Lead").existsAsFile());
    EXPECT_TRUE (packFile ("lead", "lead").existsAsFile());
}

TEST_F (UserPresetLibraryTest, HostileNamesInImportedPacksAndPresetsStayInsideTheLibrary)
{
    const auto inbox = sandbox.getChildFile ("inbox");
    ASSERT_TRUE (inbox.createDirectory());
    const auto before = outsideLibrary();
    // n gives each import its own inbox file.
    int n = 0;
    for (const auto& h : hostileNames())
    {
        SCOPED_TRACE (h.text.substring (0, 40));
        // As the pack's name and as its one preset's name.
        const auto pack = inbox.getChildFile ("in" + juce::String (++n) + ".blpack");
        ASSERT_TRUE (pack.replaceWithText (packText (h.text, { h.text })));
        juce::String importedPack;
        // The return value counts the presets written, and importedPack receives the folder name
        // actually used.
        EXPECT_EQ (processor->importUserPackFromFile (pack, &importedPack), 1);
        const auto folder = h.folderName.isEmpty() ? juce::String ("Imported Pack") : h.folderName;
        EXPECT_EQ (importedPack, folder);
        EXPECT_TRUE (packFile (folder, h.fileName.isEmpty() ? "Preset 1" : h.fileName).existsAsFile());
        EXPECT_EQ (processor->userLibraryStatus, "Imported 1 presets into Pack '" + folder + "'!");

        // A single preset document naming both.
        const auto single = inbox.getChildFile ("single" + juce::String (n) + ".blpreset");
        // A bare preset document whose packName and presetName are both the hostile text.
        auto xml = documentOf (0, h.text, h.text);
        ASSERT_TRUE (xml->writeTo (single));
        EXPECT_EQ (processor->importUserPackFromFile (single, &importedPack), 1);
        EXPECT_EQ (importedPack, folder);
        const auto ownName = "single" + juce::String (n); // the file's own name stands in for an unusable one
        EXPECT_TRUE (packFile (folder, h.fileName.isEmpty() ? ownName : h.fileName).existsAsFile());
    }
    const auto after = outsideLibrary();
    // Files in the inbox are new and lie outside the presets root, so they are allowed; anything
    // else new or changed would fail here.
    for (const auto& path : after)
        EXPECT_TRUE (before.count (path) > 0 || path.contains ("/inbox/")) << path;
}

TEST_F (UserPresetLibraryTest, ImportFollowsThePacksNamingRules)
{
    const auto inbox = sandbox.getChildFile ("inbox");
    ASSERT_TRUE (inbox.createDirectory());
    // Writes text into an inbox file, imports it, and returns the count of written presets with
    // the pack folder name.
    const auto import = [&] (const juce::String& fileName, const juce::String& text)
    {
        const auto file = inbox.getChildFile (fileName);
        file.replaceWithText (text);
        juce::String pack;
        const int n = processor->importUserPackFromFile (file, &pack);
        return std::make_pair (n, pack);
    };

    // Two children of one name write one file twice; both count.
    EXPECT_EQ (import ("twins.blpack", packText ("Twins", { "Same", "Same" })).first, 2);
    // Both children count although the second overwrote the first's file.
    EXPECT_EQ (processor->userLibraryStatus, "Imported 2 presets into Pack 'Twins'!");
    EXPECT_EQ (packsRoot().getChildFile ("Twins").getNumberOfChildFiles (juce::File::findFiles), 1);

    // Unnamed children are numbered by the presets written so far: a failed write leaves no gap.
    ASSERT_TRUE (packsRoot().getChildFile ("Numbered/Blocked.blpreset").createDirectory());
    // Worked: the unnamed child becomes "Preset 1"; "Blocked" fails because a folder stands where
    // its file would go; the empty name is numbered from the one preset written so far, giving
    // "Preset 2"; the count is 2.
    EXPECT_EQ (import ("numbered.blpack", packText ("Numbered", { std::nullopt, "Blocked", "" })).first, 2);
    EXPECT_TRUE (packFile ("Numbered", "Preset 1").existsAsFile());
    EXPECT_TRUE (packFile ("Numbered", "Preset 2").existsAsFile());
    // The folder that blocked the write is left as it was.
    EXPECT_TRUE (packsRoot().getChildFile ("Numbered/Blocked.blpreset").isDirectory());

    // A pack without a name takes its file's; other children are skipped.
    const auto mixed =
        import ("From File.blpack", "<BrimlarkPresetPack><Other/><BrimlarkS2State presetName=\"One\"/>"
                                    "<!-- note --><brimlarks2state presetName=\"Two\"/></BrimlarkPresetPack>");
    // <Other/> and the comment are skipped, and the lower-case tag still counts, so the tag is
    // matched ignoring case; the pack takes "From File" from its file name.
    EXPECT_EQ (mixed, std::make_pair (2, juce::String ("From File")));

    // No preset inside: nothing written, but the pack's folder is made and listed.
    EXPECT_EQ (import ("empty.blpack", "<BrimlarkPresetPack packName=\"Hollow\"><Other/></BrimlarkPresetPack>"),
               std::make_pair (0, juce::String ("Hollow")));
    EXPECT_EQ (processor->userLibraryStatus, "No valid presets found in the selected file.");
    EXPECT_TRUE (packsRoot().getChildFile ("Hollow").isDirectory());
    // The empty pack's folder is listed among the pack names even though it holds no preset.
    EXPECT_TRUE (processor->userPackNames.contains ("Hollow"));

    // A single preset without a pack goes to "Imported Pack".
    EXPECT_EQ (import ("lone.blpreset", "<BrimlarkS2State presetName=\"Lone\"/>"),
               std::make_pair (1, juce::String ("Imported Pack")));
    EXPECT_EQ (processor->userLibraryStatus, "Imported 1 presets into Pack 'Imported Pack'!");
    EXPECT_TRUE (packFile ("Imported Pack", "Lone").existsAsFile());
    // A single-preset import also loads that preset.
    EXPECT_EQ (processor->presetName, "Lone") << "the imported preset is loaded";
}

TEST_F (UserPresetLibraryTest, ImportOverExistingNamesReplacesOnlyThoseFiles)
{
    writeDocument (packFile ("Imp", "Lead"), *documentOf (5, "Lead", "Imp"));
    writeDocument (packFile ("Imp", "Keep"), *documentOf (6, "Keep", "Imp"));
    const auto keepBytes = packFile ("Imp", "Keep").loadFileAsString();

    const auto incoming = sandbox.getChildFile ("incoming.blpack");
    juce::XmlElement pack (kPackRootTag);
    pack.setAttribute ("packName", "Imp");
    // The incoming document claims pack "Elsewhere" and program 9.
    pack.addChildElement (documentOf (9, "Lead", "Elsewhere").release());
    ASSERT_TRUE (pack.writeTo (incoming));

    EXPECT_EQ (processor->importUserPackFromFile (incoming, nullptr), 1);
    const auto lead = juce::XmlDocument::parse (packFile ("Imp", "Lead").loadFileAsString());
    ASSERT_NE (lead, nullptr);
    // The file now holds the incoming sound, with its packName rewritten to the pack it was
    // imported into and isUserPreset set.
    EXPECT_EQ (lead->getIntAttribute ("presetIndex"), 9);
    EXPECT_EQ (lead->getStringAttribute ("packName"), "Imp");
    EXPECT_TRUE (lead->getBoolAttribute ("isUserPreset"));
    // The preset not named in the import keeps its exact bytes.
    EXPECT_EQ (packFile ("Imp", "Keep").loadFileAsString(), keepBytes);
    EXPECT_EQ (listedPaths(), juce::StringArray ({ "Packs/Imp/Keep.blpreset", "Packs/Imp/Lead.blpreset" }));
    // The first preset written is the active one.
    EXPECT_EQ (processor->userPresetIndex, 1);
    EXPECT_EQ (processor->presetIndex, 9);
}

TEST_F (UserPresetLibraryTest, APackExportedAndImportedIntoAnEmptyLibraryGivesTheSamePresets)
{
    std::map<juce::String, std::unique_ptr<juce::XmlElement>> originals;
    const std::tuple<const char*, const char*, int> presets[] { { "Bass", "Deep", 2 },
                                                                { "Bass", "Wide", 12 },
                                                                { "Leads", "Saw", 40 } };
    for (const auto& [pack, name, program] : presets)
    {
        processor->loadFactoryPreset (program);
        // The detune tracks the program, so the three presets differ: 2 gives 0.005, 12 gives 0.03
        // and 40 gives 0.1.
        processor->oscs[0].detune = 0.1f * (float) program / 40.0f;
        ASSERT_TRUE (processor->savePresetToPack (name, pack, "Bass & Reese", "Ana", "from " + juce::String (pack)));
        originals[name] = processor->createPresetXml();
    }
    const auto outbox = sandbox.getChildFile ("outbox");
    ASSERT_TRUE (outbox.createDirectory());

    // One pack, chosen ignoring case, under a name with the wrong extension.
    ASSERT_TRUE (processor->exportPackFile (outbox.getChildFile ("bass.txt"), "bass"));
    // "bass" selected the "Bass" pack, and ".txt" was replaced by ".blpack".
    EXPECT_EQ (processor->userLibraryStatus, "Pack exported successfully: bass.blpack");
    // Every pack.
    ASSERT_TRUE (processor->exportPackFile (outbox.getChildFile ("all.blpack"), {}));

    // Only packName may differ from the original, because import rewrites it to the pack imported
    // into.
    const auto compareWith = [&] (const juce::File& file, const juce::String& name, const juce::String& pack)
    {
        SCOPED_TRACE (file.getFullPathName());
        const auto xml = juce::XmlDocument::parse (file.loadFileAsString());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("presetName"), name);
        EXPECT_EQ (xml->getStringAttribute ("packName"), pack);
        EXPECT_TRUE (xml->getBoolAttribute ("isUserPreset"));
        juce::StringArray differences;
        compareAttributes (
            *originals[name], *xml,
            [] (const juce::String& tag, const juce::String& attribute)
            { return tag == "BrimlarkS2State" && attribute == "packName"; },
            differences);
        EXPECT_EQ (differences, juce::StringArray()) << differences.joinIntoString ("\n");
    };

    const auto fresh = sandbox.getChildFile ("fresh");
    ASSERT_TRUE (fresh.createDirectory());
    // A second home with an empty library for a second processor, so the import is checked against
    // nothing already there.
    ScopedHome freshHome (fresh);
    BrimlarkAudioProcessor other;
    ASSERT_TRUE (other.userPresets.empty());

    juce::String pack;
    EXPECT_EQ (other.importUserPackFromFile (outbox.getChildFile ("bass.blpack"), &pack), 2);
    // The exported pack is named as export was asked, "bass", not after the "Bass" folder.
    EXPECT_EQ (pack, "bass");
    const auto packs = fresh.getChildFile ("Documents/Brimlark Presets/Packs");
    compareWith (packs.getChildFile ("bass/Deep.blpreset"), "Deep", "bass");
    compareWith (packs.getChildFile ("bass/Wide.blpreset"), "Wide", "bass");

    EXPECT_EQ (other.importUserPackFromFile (outbox.getChildFile ("all.blpack"), &pack), 3);
    // Exporting every pack uses "Brimlark User Pack" as the pack name.
    EXPECT_EQ (pack, "Brimlark User Pack");
    for (const auto* name : { "Deep", "Wide", "Saw" })
        compareWith (packs.getChildFile ("Brimlark User Pack").getChildFile (juce::String (name) + ".blpreset"), name,
                     "Brimlark User Pack");
    // Two presets from the bass import plus three from the full export.
    EXPECT_EQ (other.userPresets.size(), 5u);
    // The last import makes its first preset, Deep, active.
    EXPECT_EQ (other.presetName, "Deep") << "the first preset of the pack is active";
}

TEST_F (UserPresetLibraryTest, APackExportWithNothingToExportCarriesTheCurrentSound)
{
    processor->loadFactoryPreset (17);
    // With no author, the pack's author attribute falls back to "User".
    processor->authorName = {};
    const auto target = sandbox.getChildFile ("solo.blpack");
    ASSERT_TRUE (processor->exportPackFile (target, {}));
    const auto xml = juce::XmlDocument::parse (target.loadFileAsString());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), kPackRootTag);
    EXPECT_EQ (xml->getStringAttribute ("packName"), "Brimlark User Pack");
    EXPECT_EQ (xml->getStringAttribute ("author"), "User");
    EXPECT_EQ (xml->getStringAttribute ("version"), "1.0.0");
    ASSERT_EQ (xml->getNumChildElements(), 1);
    // The single child is the current sound, filed under the default pack.
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("packName"), "My Presets");
    EXPECT_EQ (xml->getChildElement (0)->getIntAttribute ("presetIndex"), 17);
    EXPECT_TRUE (xml->getChildElement (0)->getBoolAttribute ("isUserPreset"));

    // A pack name that matches no folder still exports the current sound, now under that name.
    ASSERT_TRUE (processor->exportPackFile (target, "Nothing Here"));
    EXPECT_EQ (
        juce::XmlDocument::parse (target.loadFileAsString())->getChildElement (0)->getStringAttribute ("packName"),
        "Nothing Here");
    EXPECT_FALSE (processor->exportPackFile (juce::File(), {}));
    // A target whose folder does not exist fails with the status below.
    EXPECT_FALSE (processor->exportPackFile (sandbox.getChildFile ("no/such/folder/x.blpack"), {}));
    EXPECT_EQ (processor->userLibraryStatus, "Error exporting Pack.");
}

TEST_F (UserPresetLibraryTest, ExportingAPresetPutsItsExtensionRightAndChangesNoIdentity)
{
    processor->loadFactoryPreset (12);
    const auto identity = processor->getActivePresetDisplayName();
    // ".blpreset" is matched ignoring case and kept; any other last extension is replaced, and a
    // missing one is added.
    const std::pair<const char*, const char*> cases[] {
        { "plain", "plain.blpreset" },
        { "notes.txt", "notes.blpreset" },
        { "LOUD.BLPRESET", "LOUD.BLPRESET" },
        { "two.dots.xml", "two.dots.blpreset" },
    };
    for (const auto& [chosen, written] : cases)
    {
        ASSERT_TRUE (processor->exportPresetFile (sandbox.getChildFile (chosen)));
        EXPECT_TRUE (sandbox.getChildFile (written).existsAsFile()) << written;
        EXPECT_EQ (processor->userLibraryStatus, "Preset exported to: " + juce::String (written));
    }
    // Exporting changes neither the shown identity nor the active list entry.
    EXPECT_EQ (processor->getActivePresetDisplayName(), identity);
    EXPECT_EQ (processor->userPresetIndex, -1);

    // Exported into the presets root, it is a user preset at once.
    ASSERT_TRUE (processor->exportPresetFile (presetsRoot().getChildFile ("Kept")));
    // An export into the presets root appears in the list at once.
    EXPECT_EQ (listedPaths(), juce::StringArray ("Kept.blpreset"));

    // A marker status: an invalid target fails without touching it, while a missing folder sets an
    // error.
    processor->userLibraryStatus = "unchanged";
    EXPECT_FALSE (processor->exportPresetFile (juce::File()));
    EXPECT_EQ (processor->userLibraryStatus, "unchanged");
    EXPECT_FALSE (processor->exportPresetFile (sandbox.getChildFile ("missing/x.blpreset")));
    EXPECT_EQ (processor->userLibraryStatus, "Error exporting file.");
}

TEST_F (UserPresetLibraryTest, LoadingAFileLoadsADocumentOrImportsAPack)
{
    writeDocument (packFile ("Bass", "First"), *documentOf (2, "First", "Bass"));
    // Built first: making a document loads its factory program, which clears the active entry.
    auto unnamed = documentOf (30, "");
    const auto file = sandbox.getChildFile ("From Disk.blpreset");
    ASSERT_TRUE (unnamed->writeTo (file));
    processor->scanUserPresets();
    // Entry 0 is made active so that the file load below can be seen to keep it.
    ASSERT_TRUE (processor->loadUserPreset (0));

    // A document without a name is named after its file; the active list entry stays.
    ASSERT_TRUE (processor->loadPresetFromFile (file));
    EXPECT_TRUE (processor->isUserPreset);
    // The empty presetName falls back to the file's name without its extension.
    EXPECT_EQ (processor->presetName, "From Disk");
    EXPECT_EQ (processor->presetIndex, 30);
    EXPECT_EQ (processor->userPresetIndex, 0);

    // A pack given to the loader is imported, and its first preset becomes active.
    const auto pack = sandbox.getChildFile ("loaded.blpack");
    ASSERT_TRUE (pack.replaceWithText (packText ("Loaded", { "One", "Two" })));
    // Given a pack, loadPresetFromFile imports it into the library rather than loading one
    // document.
    ASSERT_TRUE (processor->loadPresetFromFile (pack));
    EXPECT_EQ (processor->presetName, "One");
    EXPECT_EQ (processor->packName, "Loaded");
    EXPECT_EQ (processor->userPresets[(size_t) processor->userPresetIndex].file, packFile ("Loaded", "One"));
}

TEST_F (UserPresetLibraryTest, BadFilesAreListedOrSkippedAndNeverLoad)
{
    const auto bass = packsRoot().getChildFile ("Bass");
    ASSERT_TRUE (bass.createDirectory());
    const auto fullText = documentOf (8, "Cut Body", "Bass")->toString();
    // Cut at 2000 characters, the start tag with its name is whole; at 120 below, the start tag
    // itself is cut.
    ASSERT_TRUE (bass.getChildFile ("Cut body.blpreset").replaceWithText (fullText.substring (0, 2000)));
    ASSERT_TRUE (bass.getChildFile ("Cut head.blpreset").replaceWithText (fullText.substring (0, 120)));
    ASSERT_TRUE (bass.getChildFile ("Empty.blpreset").create());
    {
        juce::FileOutputStream noise (bass.getChildFile ("Noise.blpreset"));
        // A fixed seed gives the same noise bytes on every run.
        juce::Random r (5);
        for (int i = 0; i < 5000; ++i)
            noise.writeByte ((char) r.nextInt (256));
    }
    // Over the document size cap: a sparse file that is never read.
    {
        const auto huge = bass.getChildFile ("Huge.blpreset");
        ASSERT_TRUE (huge.replaceWithText ("<BrimlarkS2State presetName=\"Huge\">"));
        // 17 * 1024 * 1024 = 17825792 bytes; truncate extends the file without writing data, so it
        // takes little disk space.
        ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), 17 * 1024 * 1024), 0);
    }
    // A pipe named like a preset must be skipped by the scan without blocking on it.
    ASSERT_EQ (::mkfifo (bass.getChildFile ("Pipe.blpreset").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (bass.getChildFile ("Folder.blpreset").createDirectory());
    // A folder with the preset extension is walked into, not listed itself.
    writeDocument (bass.getChildFile ("Folder.blpreset/Inside.blpreset"), *documentOf (9, "Inside", "Bass"));

    processor->loadFactoryPreset (3);
    const auto before = processor->createPresetXml();
    processor->scanUserPresets();
    // The pipe and the folder are left out; Inside and every regular file with the extension are
    // in.
    EXPECT_EQ (listedPaths(),
               juce::StringArray ({ "Packs/Bass/Cut body.blpreset", "Packs/Bass/Cut head.blpreset",
                                    "Packs/Bass/Empty.blpreset", "Packs/Bass/Folder.blpreset/Inside.blpreset",
                                    "Packs/Bass/Huge.blpreset", "Packs/Bass/Noise.blpreset" }));
    // The start of a cut document still names it; a cut start tag, or a file over the cap, does not.
    EXPECT_EQ (processor->userPresets[0].presetName, "Cut Body");
    EXPECT_EQ (processor->userPresets[1].presetName, "Cut head");
    EXPECT_EQ (processor->userPresets[4].presetName, "Huge");
    // Category and the other texts come from the place, as the document is not read.
    EXPECT_EQ (processor->userPresets[4].categoryName, "Bass & Reese");

    // Entry 3, Inside, is valid and loads, so it is left out of this list.
    const std::pair<int, const char*> failures[] {
        { 0, "Preset load error: Cut body.blpreset is not a Brimlark preset." },
        { 1, "Preset load error: Cut head.blpreset is not a Brimlark preset." },
        { 2, "Preset load error: Empty.blpreset is not a Brimlark preset." },
        { 4, "Preset load error: Huge.blpreset is too large to be a preset." },
        { 5, "Preset load error: Noise.blpreset is not a Brimlark preset." },
    };
    for (const auto& [index, status] : failures)
    {
        EXPECT_FALSE (processor->loadUserPreset (index));
        EXPECT_EQ (processor->userLibraryStatus, status);
    }
    // -1 and 6, one past the last entry, are both refused.
    EXPECT_FALSE (processor->loadUserPreset (-1));
    EXPECT_FALSE (processor->loadUserPreset (6));
    EXPECT_FALSE (processor->isUserPreset);
    EXPECT_EQ (processor->userPresetIndex, -1);
    // After all these failures the sound is exactly as before and no entry is active.
    EXPECT_EQ (soundDifferences (*before), juce::StringArray());

    // Loading the pipe directly is refused as not a file, again without blocking.
    EXPECT_FALSE (processor->loadPresetFromFile (bass.getChildFile ("Pipe.blpreset")));
    EXPECT_EQ (processor->userLibraryStatus, "Preset load error: Pipe.blpreset is not a file.");
    EXPECT_EQ (processor->importUserPackFromFile (bass.getChildFile ("Huge.blpreset"), nullptr), 0);
    EXPECT_EQ (processor->userLibraryStatus, "The selected file is too large to import.");
    EXPECT_EQ (soundDifferences (*before), juce::StringArray());
}

TEST_F (UserPresetLibraryTest, APresetThatVanishesAfterTheScanLoadsNothing)
{
    // The scan lists the file; it is then deleted before the load, so the load finds it gone.
    writeDocument (packFile ("Bass", "Gone"), *documentOf (8, "Gone", "Bass"));
    processor->scanUserPresets();
    processor->loadFactoryPreset (3);
    const auto before = processor->createPresetXml();
    ASSERT_TRUE (packFile ("Bass", "Gone").deleteFile());

    EXPECT_FALSE (processor->loadUserPreset (0));
    EXPECT_EQ (processor->userLibraryStatus, "Preset load error: Gone.blpreset no longer exists.");
    EXPECT_EQ (processor->userPresetIndex, -1);
    EXPECT_EQ (soundDifferences (*before), juce::StringArray());
    // Import of the same vanished path fails with its own status.
    EXPECT_EQ (processor->importUserPackFromFile (packFile ("Bass", "Gone"), nullptr), 0);
    EXPECT_EQ (processor->userLibraryStatus, "The selected file no longer exists.");
}

TEST_F (UserPresetLibraryTest, ALinkCycleIsWalkedOnceAndLinksOutOfTheLibraryAreNeverWrittenThrough)
{
    writeDocument (packFile ("Loop", "Once"), *documentOf (2, "Once", "Loop"));
    const auto link = [] (const juce::File& target, const juce::File& at)
    { ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()), 0); };
    // Both links point back up the library and so form cycles; the scan must still end and list
    // Once a single time.
    link (packsRoot(), packsRoot().getChildFile ("Loop/back to packs"));
    link (presetsRoot(), packsRoot().getChildFile ("Loop/Again"));

    // A pack folder that is a link to a folder outside the library.
    const auto outside = sandbox.getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory());
    writeDocument (outside.getChildFile ("Shared.blpreset"), *documentOf (4, "Shared", "Shared"));
    // Packs/Shared links to a folder outside the library.
    link (outside, packsRoot().getChildFile ("Shared"));

    const auto pack = sandbox.getChildFile ("shared.blpack");
    ASSERT_TRUE (pack.replaceWithText (packText ("Shared", { "Pushed" })));

    processor->scanUserPresets();
    // The preset outside is listed and loadable through the link.
    EXPECT_EQ (listedPaths(), juce::StringArray ({ "Packs/Loop/Once.blpreset", "Packs/Shared/Shared.blpreset" }));
    EXPECT_TRUE (processor->userPackNames.contains ("Shared"));
    ASSERT_TRUE (processor->loadUserPreset (1)) << "reading through the link is fine";

    const auto before = outsideLibrary();
    // Saving into the linked pack and importing into it both fail, so no file outside the library
    // is written.
    EXPECT_FALSE (processor->savePresetToPack ("New", "Shared", {}, {}, {}));
    EXPECT_EQ (processor->userLibraryStatus, "Error while saving preset.");
    EXPECT_EQ (processor->importUserPackFromFile (pack, nullptr), 0);
    EXPECT_EQ (processor->userLibraryStatus, "Error while writing the presets into Pack 'Shared'.");
    EXPECT_EQ (outsideLibrary(), before);
}

TEST_F (UserPresetLibraryTest, AFailedWriteLeavesTheOldFileIntact)
{
    ASSERT_TRUE (processor->savePresetToPack ("Keep", "Safe", {}, {}, {}));
    const auto file = packFile ("Safe", "Keep");
    const auto old = file.loadFileAsString();
    const auto pack = sandbox.getChildFile ("over.blpack");
    juce::XmlElement packXml (kPackRootTag);
    packXml.setAttribute ("packName", "Safe");
    // The incoming preset has the same name, Keep, in the same pack, with program 50.
    packXml.addChildElement (documentOf (50, "Keep", "Safe").release());
    ASSERT_TRUE (packXml.writeTo (pack));

    {
        // As on a full disk: no file may grow past 4 KiB.
        ScopedFileSizeLimit full (4096);
        // Under the limit the save, the import and an export over the same file all fail, and the
        // old file survives each.
        EXPECT_FALSE (processor->savePresetToPack ("Keep", "Safe", {}, {}, {}));
        EXPECT_EQ (processor->userLibraryStatus, "Error while saving preset.");
        EXPECT_EQ (processor->importUserPackFromFile (pack, nullptr), 0);
        EXPECT_FALSE (processor->exportPresetFile (file));
        EXPECT_EQ (processor->userLibraryStatus, "Error exporting file.");
    }
    EXPECT_EQ (file.loadFileAsString(), old);
    EXPECT_EQ (sandbox.findChildFiles (juce::File::findFiles, true, ".brimlark-write-*").size(), 0)
        << "no temporary file is left behind";
    EXPECT_EQ (processor->presetName, "Keep") << "the identity stays replaced, as after any failed save";
    EXPECT_EQ (processor->packName, "Safe");
}

TEST_F (UserPresetLibraryTest, APacksFolderThatIsAFileFailsEveryWriteWithAStatus)
{
    ASSERT_TRUE (packsRoot().deleteRecursively());
    // The Packs folder is replaced by a plain file.
    ASSERT_TRUE (packsRoot().replaceWithText ("not a folder"));
    processor->scanUserPresets();
    EXPECT_TRUE (processor->userPresets.empty());
    // The scan yields no presets and only the default pack name.
    EXPECT_EQ (processor->userPackNames, juce::StringArray ("My Presets"));
    EXPECT_FALSE (processor->savePresetToPack ("A", "B", {}, {}, {}));
    EXPECT_EQ (processor->userLibraryStatus, "Error while saving preset.");
    const auto pack = sandbox.getChildFile ("p.blpack");
    ASSERT_TRUE (pack.replaceWithText (packText ("P", { "One" })));
    EXPECT_EQ (processor->importUserPackFromFile (pack, nullptr), 0);
    EXPECT_EQ (processor->userLibraryStatus, "Error while writing the presets into Pack 'P'.");
    // The file that stands in the way of the folder is not touched.
    EXPECT_EQ (packsRoot().loadFileAsString(), "not a folder");
}

TEST_F (UserPresetLibraryTest, AReadOnlyPackFolderFailsTheSaveWithAStatus)
{
    ASSERT_TRUE (processor->savePresetToPack ("Keep", "Locked", {}, {}, {}));
    const auto folder = packsRoot().getChildFile ("Locked");
    const auto old = packFile ("Locked", "Keep").loadFileAsString();
    {
        ScopedReadOnlyFolder locked (folder);
        // Without a read-only folder the rest cannot be tested, so the test skips.
        if (! locked.binds())
            GTEST_SKIP() << "this file system cannot make a folder read-only for this user";
        // A different sound, so a save that got through would change the file's bytes.
        processor->loadFactoryPreset (20);
        EXPECT_FALSE (processor->savePresetToPack ("Keep", "Locked", {}, {}, {}));
        EXPECT_EQ (processor->userLibraryStatus, "Error while saving preset.");
        const auto pack = sandbox.getChildFile ("locked.blpack");
        ASSERT_TRUE (pack.replaceWithText (packText ("Locked", { "Keep", "New" })));
        // Neither the existing Keep nor the new preset is written, so the count is 0.
        EXPECT_EQ (processor->importUserPackFromFile (pack, nullptr), 0);
        EXPECT_EQ (processor->userLibraryStatus, "Error while writing the presets into Pack 'Locked'.");
    }
    EXPECT_EQ (packFile ("Locked", "Keep").loadFileAsString(), old);
    // Nothing new appeared in the folder once it was writable again.
    EXPECT_FALSE (packFile ("Locked", "New").exists());
}

} // namespace
} // namespace Brimlark::testing
