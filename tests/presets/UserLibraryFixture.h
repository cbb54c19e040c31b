// A processor whose home, configuration and documents folders are a fresh temporary folder, so
// every user library test starts from an empty library and never sees the real one.
#pragma once

#include "TemporaryFolder.h"
#include "plugin/BrimlarkAudioProcessor.h"
#include "presets/DocumentCompare.h"
#include "presets/UserPresetFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace Brimlark::testing
{

// Points HOME, XDG_CONFIG_HOME and XDG_DOCUMENTS_DIR somewhere else while it lives.
class ScopedHome
{
public:
    explicit ScopedHome (const juce::File& home)
    {
        for (const auto* name : kNames)
        {
            const char* value = std::getenv (name);
            saved.push_back (value != nullptr ? std::optional<std::string> (value) : std::nullopt);
        }
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_DOCUMENTS_DIR");
    }

    ~ScopedHome()
    {
        for (std::size_t i = 0; i < saved.size(); ++i)
            if (saved[i].has_value())
                ::setenv (kNames[i], saved[i]->c_str(), 1);
            else
                ::unsetenv (kNames[i]);
    }

private:
    static constexpr const char* kNames[] = { "HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR" };
    std::vector<std::optional<std::string>> saved;
};

class UserLibraryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sandbox = makeTemporaryFolder ("brimlark-library-test");
        ASSERT_TRUE (sandbox.isDirectory());
        home = sandbox.getChildFile ("home");
        ASSERT_TRUE (home.createDirectory());
        scopedHome = std::make_unique<ScopedHome> (home);
        processor = std::make_unique<BrimlarkAudioProcessor>();
    }

    void TearDown() override
    {
        processor.reset();
        scopedHome.reset();
        sandbox.deleteRecursively();
    }

    juce::File documents() const { return home.getChildFile ("Documents"); }
    juce::File presetsRoot() const { return documents().getChildFile ("Brimlark Presets"); }
    juce::File packsRoot() const { return presetsRoot().getChildFile ("Packs"); }
    juce::File packFile (const juce::String& pack, const juce::String& name) const
    {
        return childOf (childOf (packsRoot(), pack), name + ".blpreset");
    }

    // A preset document of the given factory program carrying the given identity texts.
    std::unique_ptr<juce::XmlElement> documentOf (int program, const juce::String& name, const juce::String& pack = {})
    {
        processor->loadFactoryPreset (program);
        auto xml = processor->createPresetXml();
        xml->setAttribute ("presetName", name);
        if (pack.isNotEmpty())
            xml->setAttribute ("packName", pack);
        else
            xml->removeAttribute ("packName");
        return xml;
    }

    static void writeDocument (const juce::File& file, const juce::XmlElement& xml)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (xml.writeTo (file));
    }

    // Every file and folder below the sandbox outside the presets root, with its size: what a
    // library operation must never change.
    std::set<juce::String> outsideLibrary() const
    {
        std::set<juce::String> found;
        for (const auto& entry : juce::RangedDirectoryIterator (sandbox, true, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::no))
        {
            const auto f = entry.getFile();
            if (! f.isAChildOf (presetsRoot()) && f != presetsRoot())
                found.insert (f.getFullPathName() + ":" + juce::String (f.getSize()));
        }
        return found;
    }

    // Paths of the listed presets relative to the presets root, in list order.
    juce::StringArray listedPaths() const
    {
        juce::StringArray paths;
        for (const auto& entry : processor->userPresets)
            paths.add (entry.file.getRelativePathFrom (presetsRoot()));
        return paths;
    }

    // The current sound's document without the identity and program texts a load may change.
    juce::StringArray soundDifferences (const juce::XmlElement& expected)
    {
        juce::StringArray differences;
        const auto actual = processor->createPresetXml();
        compareAttributes (
            expected, *actual,
            [] (const juce::String& tag, const juce::String& name)
            {
                return tag == "BrimlarkS2State"
                       && (name == "presetName" || name == "packName" || name == "isUserPreset"
                           || name == "categoryName" || name == "authorName" || name == "description");
            },
            differences);
        return differences;
    }

    juce::File sandbox, home;
    std::unique_ptr<ScopedHome> scopedHome;
    std::unique_ptr<BrimlarkAudioProcessor> processor;
};

} // namespace Brimlark::testing
