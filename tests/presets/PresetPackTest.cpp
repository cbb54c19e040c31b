// Pack files read one preset at a time from their outline, and written one preset at a time with
// the same bytes as the whole tree.
#include "presets/PresetPack.h"
#include "TemporaryFolder.h"
#include "presets/XmlOutline.h"

#include <gtest/gtest.h>

namespace Brimlark::testing
{
namespace
{
// One outline input: the expected status and, for ok cases, the exact source text of each direct
// child of the root.
struct OutlineCase
{
    const char* name;
    std::string text;
    OutlineStatus status;
    std::vector<std::string> children;
};

std::vector<OutlineCase> outlineCases()
{
    // Children are cut from the raw bytes, so quotes, CDATA and nested elements stay as written
    // and text between children is dropped; markup characters inside quotes, CDATA or comments
    // never end a tag. Cut input reads incomplete, while a document type, an entity declaration,
    // text before the root, an end tag first and 40 levels of nesting read malformed.
    return {
        { "plain",
          "<?xml version=\"1.0\"?>\r\n<P a=\"1\">\r\n  <C x=\"1\"/>\r\n  <C><D/></C>\r\n</P>\r\n",
          OutlineStatus::ok,
          { "<C x=\"1\"/>", "<C><D/></C>" } },
        { "byte-order mark, comments and instructions",
          "\xEF\xBB\xBF<!-- <P> --><?pi <x> ?><P><!-- <C/> --><C/></P>",
          OutlineStatus::ok,
          { "<C/>" } },
        { "markup characters inside quotes and CDATA",
          "<P note='a > b'><C t=\"</P>\" u='/>'/><C><![CDATA[</C></P>]]></C></P>",
          OutlineStatus::ok,
          { "<C t=\"</P>\" u='/>'/>", "<C><![CDATA[</C></P>]]></C>" } },
        { "text between children",
          "<P>text <C/> more <C>inner</C> end</P>",
          OutlineStatus::ok,
          { "<C/>", "<C>inner</C>" } },
        { "a root closed on itself", "<P a=\"1\"/>", OutlineStatus::ok, {} },
        { "trailing bytes after the root", "<P><C/></P><Q/>garbage", OutlineStatus::ok, { "<C/>" } },
        { "cut inside a child", "<P><C><D/>", OutlineStatus::incomplete, {} },
        { "cut inside an attribute", "<P><C a=\"1", OutlineStatus::incomplete, {} },
        { "cut inside the root's start tag", "<P a=\"", OutlineStatus::incomplete, {} },
        { "cut inside a comment", "<P><!-- ", OutlineStatus::incomplete, {} },
        { "the root never closes", "<P><C/>", OutlineStatus::incomplete, {} },
        { "nothing", "", OutlineStatus::incomplete, {} },
        { "a document type", "<!DOCTYPE P [<!ENTITY e \"x\">]><P><C a=\"&e;\"/></P>", OutlineStatus::malformed, {} },
        { "a declaration inside the root", "<P><!ENTITY e \"x\"><C/></P>", OutlineStatus::malformed, {} },
        { "text before the root", "hello <P/>", OutlineStatus::malformed, {} },
        { "an end tag first", "</P>", OutlineStatus::malformed, {} },
        { "nesting past a document's",
          "<P>" + juce::String::repeatedString ("<a>", 40).toStdString(),
          OutlineStatus::malformed,
          {} },
    };
}

// The root's start tag is found first and children are listed only when that succeeds, so the
// status from either step is compared. Spans are half-open byte ranges into the text.
TEST (PackOutline, FindsTheRootAndItsChildrenWithoutBuildingTheTree)
{
    for (const auto& c : outlineCases())
    {
        SCOPED_TRACE (c.name);
        RootStartTag tag;
        std::vector<ByteSpan> spans;
        auto status = findRootStartTag (c.text.data(), c.text.size(), tag);
        if (status == OutlineStatus::ok)
            status = listRootChildren (c.text.data(), c.text.size(), tag, spans);
        EXPECT_EQ (status, c.status);
        if (status != OutlineStatus::ok)
            continue;
        std::vector<std::string> children;
        for (const auto& s : spans)
            children.push_back (c.text.substr (s.begin, s.end - s.begin));
        EXPECT_EQ (children, c.children);
        // Only the start tag is parsed, giving an element named P with no children even where the
        // text has some.
        const auto root = parseRootStartTag (c.text.data(), tag);
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getTagName(), "P");
        EXPECT_EQ (root->getNumChildElements(), 0);
    }
}

TEST (PackOutline, TheRootsAttributesAreDecodedAsTheFrameworkDecodesThem)
{
    // Entity and character references, single quotes and a space before the closing bracket of the
    // root tag.
    const std::string text = "<P name=\"a &amp; b &#x263A;\" other='it&apos;s' >body</P>";
    RootStartTag tag;
    ASSERT_EQ (findRootStartTag (text.data(), text.size(), tag), OutlineStatus::ok);
    const auto root = parseRootStartTag (text.data(), tag);
    ASSERT_NE (root, nullptr);
    // The hex character reference decodes to that character's UTF-8 bytes and &amp; to a plain
    // ampersand.
    EXPECT_EQ (root->getStringAttribute ("name"), juce::String::fromUTF8 ("a & b \xe2\x98\xba"));
    EXPECT_EQ (root->getStringAttribute ("other"), "it's");
}

// A pack of three presets with attributes long enough to wrap, texts that need escaping and
// nested children.
std::unique_ptr<juce::XmlElement> samplePack()
{
    // The pack name holds an ampersand, quotes and a bracket, and each preset name a newline, all
    // of which need escaping when written.
    auto pack = std::make_unique<juce::XmlElement> (kPackRootTag);
    pack->setAttribute ("packName", "Mine & \"Yours\" <x>");
    pack->setAttribute ("author", juce::String::repeatedString ("long author ", 10));
    pack->setAttribute ("version", kPackVersion);
    for (int p = 0; p < 3; ++p)
    {
        auto* preset = pack->createNewChildElement ("BrimlarkS2State");
        preset->setAttribute ("presetName", "Preset\n" + juce::String (p));
        for (int a = 0; a < 12; ++a)
            preset->setAttribute ("attribute" + juce::String (a), a * 0.25 + p);
        auto* osc = preset->createNewChildElement ("Osc0");
        osc->setAttribute ("level", 0.5);
        osc->createNewChildElement ("Node")->setAttribute ("x", p);
    }
    return pack;
}

class PresetPackFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = makeTemporaryFolder ("brimlark-pack");
        ASSERT_TRUE (folder.isDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }
    juce::File folder;
};

TEST_F (PresetPackFiles, AStreamedPackHasTheBytesOfTheWholeTree)
{
    // The reference bytes come from the framework writing the whole tree at once.
    const auto pack = samplePack();
    juce::MemoryOutputStream whole;
    pack->writeTo (whole);

    const auto target = folder.getChildFile ("streamed.blpack");
    // The callback hands out the children in order and returns nullptr after the last one, ending
    // the pack.
    int next = 0;
    ASSERT_TRUE (writePresetPack (target, *pack,
                                  [&]() -> std::unique_ptr<juce::XmlElement>
                                  {
                                      if (next >= pack->getNumChildElements())
                                          return nullptr;
                                      // A copy is returned because the callback gives up ownership
                                      // while the pack keeps its children.
                                      return std::make_unique<juce::XmlElement> (*pack->getChildElement (next++));
                                  }));
    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    // Byte-for-byte equality covers the declaration, line breaks, wrapping and escaping.
    EXPECT_EQ (written, whole.getMemoryBlock());

    // Without presets the root closes on itself, as the framework writes it.
    ASSERT_TRUE (writePresetPack (target, juce::XmlElement (kPackRootTag), [] { return nullptr; }));
    EXPECT_EQ (target.loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<BrimlarkPresetPack/>\r\n");
}

TEST_F (PresetPackFiles, APackIsReadOnePresetAtATime)
{
    const auto pack = samplePack();
    const auto file = folder.getChildFile ("in.blpack");
    ASSERT_TRUE (pack->writeTo (file));

    FileReadStatus status;
    // The root comes back with its attributes but no children; presets are parsed one at a time
    // through element.
    const auto read = readPresetPack (file, status);
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (status, FileReadStatus::ok);
    EXPECT_EQ (read->root().getStringAttribute ("packName"), pack->getStringAttribute ("packName"));
    EXPECT_EQ (read->root().getNumChildElements(), 0);
    ASSERT_EQ (read->size(), 3);
    for (int p = 0; p < 3; ++p)
    {
        const auto preset = read->element (p);
        ASSERT_NE (preset, nullptr);
        EXPECT_TRUE (preset->isEquivalentTo (pack->getChildElement (p), false));
    }
    // Indexes past the end or below zero give nullptr.
    EXPECT_EQ (read->element (3), nullptr);
    EXPECT_EQ (read->element (-1), nullptr);

    // The same pack written as UTF-16 text.
    const auto utf16 = folder.getChildFile ("utf16.blpack");
    {
        juce::FileOutputStream out (utf16);
        // writeText with both flags true writes UTF-16 with a byte-order mark, which the reader
        // must detect.
        out.writeText (pack->toString(), true, true, nullptr);
    }
    const auto fromUtf16 = readPresetPack (utf16, status);
    ASSERT_NE (fromUtf16, nullptr);
    EXPECT_EQ (fromUtf16->size(), 3);

    // Another root, a cut pack, a damaged preset inside a sound outline.
    const std::pair<const char*, bool> others[] {
        { "<BrimlarkS2State/>", false },
        { "<BrimlarkPresetPack><BrimlarkS2State>", false },
        { "<BrimlarkPresetPack><BrimlarkS2State a=\"1\" %/><BrimlarkS2State/></BrimlarkPresetPack>", true },
    };
    // A root other than the pack and a pack cut before its end are refused with notXml; a preset
    // with a broken attribute leaves the pack readable, only that preset returns nullptr and the
    // next one still parses.
    for (const auto& [text, isPack] : others)
    {
        ASSERT_TRUE (file.replaceWithText (text));
        const auto other = readPresetPack (file, status);
        EXPECT_EQ (other != nullptr, isPack) << text;
        if (other != nullptr)
        {
            EXPECT_EQ (other->element (0), nullptr) << "the damaged preset";
            EXPECT_NE (other->element (1), nullptr);
        }
        else
        {
            EXPECT_EQ (status, FileReadStatus::notXml);
        }
    }
}

TEST_F (PresetPackFiles, TheRootOfAFileIsReadFromItsHead)
{
    const auto file = folder.getChildFile ("doc.blpreset");
    FileReadStatus status;

    // A start tag longer than the head is read from the whole file.
    const auto longName = juce::String::repeatedString ("n", 40000);
    ASSERT_TRUE (file.replaceWithText ("<BrimlarkS2State presetName=\"" + longName + "\"><Global/></BrimlarkS2State>"));
    // The second argument acts as a size limit: the 40,000-character name fits under 1 MiB, so the
    // whole start tag is read.
    auto root = readRootElement (file, 1 << 20, status);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("presetName"), longName);

    // An unclosed quote gives notXml under the 1 MiB limit, while a 10-byte limit refuses the same
    // file as tooLarge.
    ASSERT_TRUE (file.replaceWithText ("<BrimlarkS2State presetName=\"cut"));
    EXPECT_EQ (readRootElement (file, 1 << 20, status), nullptr);
    EXPECT_EQ (status, FileReadStatus::notXml);
    EXPECT_EQ (readRootElement (file, 10, status), nullptr);
    EXPECT_EQ (status, FileReadStatus::tooLarge);
}

} // namespace
} // namespace Brimlark::testing
