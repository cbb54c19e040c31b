// The header, preset collection and knob modulation menus: their items, identifiers and effects.
#include "editor/EditorTestSupport.h"

#include "editor/menus/HeaderMenu.h"
#include "editor/menus/KnobModulationMenu.h"
#include "editor/menus/PresetCollectionMenu.h"
#include "presets/UserLibraryFixture.h"

#include <set>

namespace Brimlark::test
{
namespace
{
using snap::findMenuEntry;
using snap::MenuEntry;
using snap::recordMenu;

// Top-level texts in order, each separator written as "--" so expected lists show where the
// dividers fall; submenu contents are not included.
std::vector<juce::String> texts (const std::vector<MenuEntry>& entries)
{
    std::vector<juce::String> out;
    for (const auto& e : entries)
        out.push_back (e.separator ? juce::String ("--") : e.text);
    return out;
}

// Gathers ids depth first from every level, but only from choosable leaves: separators, section
// headers and entries that open a submenu add none of their own.
void collectIds (const std::vector<MenuEntry>& entries, std::vector<int>& ids)
{
    for (const auto& e : entries)
    {
        if (! e.separator && ! e.header && e.subMenu.empty())
            ids.push_back (e.id);
        collectIds (e.subMenu, ids);
    }
}

// The dash the menu titles use, spelled as UTF-8 bytes so expected strings match character for
// character.
const juce::String kDash (juce::CharPointer_UTF8 ("\xe2\x80\x94"));
} // namespace

// Built from two pack names, the header menu has thirteen top-level entries; ids 1 to 5 and 200 to
// 202 stay disabled, 6 to 8 enabled.
TEST (HeaderMenu, ListsItsItemsWithDialogItemsDisabledUntilTheDialogsExist)
{
    const auto menu = recordMenu (buildHeaderMenu ({ "Bass", "Leads" }));
    const std::vector<juce::String> expected { "PRESETS, PACKS & SYSTEM MENU",
                                               "Save Current Preset / Manage Packs...",
                                               "Create New Preset Pack...",
                                               "--",
                                               "Export Single Preset to Disk (.blpreset)...",
                                               "Load Single Preset from Disk (.blpreset)...",
                                               "--",
                                               "Export Preset Pack (.blpack)",
                                               "Import Preset Pack from Disk (.blpack)...",
                                               "Reveal User Presets & Packs Folder",
                                               "--",
                                               "Initialize Patch (- Init - Default)",
                                               "Open Master Equalizer (EQ)" };
    EXPECT_EQ (texts (menu), expected);
    for (int id : { 1, 2, 3, 4, 5, 200, 201, 202 })
    {
        // ASSERT stops this id's checks before a null entry would be dereferenced.
        const auto* item = findMenuEntry (menu, id);
        ASSERT_NE (item, nullptr) << id;
        EXPECT_FALSE (item->enabled) << id;
    }
    for (int id : { 6, 7, 8 })
        EXPECT_TRUE (findMenuEntry (menu, id)->enabled) << id;
    // 202's text is not among the top-level texts, so the lookup reaches into a submenu; it names
    // the second pack given, "Leads".
    EXPECT_EQ (findMenuEntry (menu, 202)->text, "Export Pack: Leads (.blpack)...");
}

TEST_F (EditorTest, HeaderMenuInitialisesThePatchOrOpensTheEqualizer)
{
    // Starting from factory program 9 makes the initialise choice visible as presetIndex going to
    // 0.
    processor().loadFactoryPreset (9);
    pointer().click (kMenuButton);
    ASSERT_NE (services().lastMenu(), nullptr);
    EXPECT_EQ (services().lastMenu()->minimumWidth, 240);
    EXPECT_EQ (services().lastMenu()->itemHeight, 22);
    EXPECT_TRUE (services().lastMenu()->hasParent) << "menus open inside the editor";
    // Only what the choice itself makes the host hear is left in the log.
    log.clear();
    // Choice 7 initialises the patch: program 0, announced as one full refresh rather than
    // per-parameter gestures.
    services().closeLastMenu (7);
    EXPECT_EQ (processor().presetIndex, 0);
    EXPECT_EQ (log.lines, std::vector<juce::String> { "display" }) << log.text();

    // Overlay 1 is put up first so choice 8 can be seen to clear it while switching to page 4.
    editor().setOverlay (1);
    // The hand-driven clock moves on so the next press on the button is not taken as one just
    // after a menu closed, which is swallowed.
    services().advance (1000.0);
    pointer().click (kMenuButton);
    services().closeLastMenu (8);
    EXPECT_EQ (processor().editorPage, 4);
    EXPECT_EQ (processor().editorOverlay, 0);

    // A disabled dialog item, should it be chosen, changes nothing.
    services().advance (1000.0);
    pointer().click (kMenuButton);
    // Every preset value is recorded before disabled item 1 is chosen.
    const auto before = processor().createPresetXml()->toString();
    services().closeLastMenu (1);
    EXPECT_EQ (processor().createPresetXml()->toString(), before);
}

TEST (PresetCollectionMenu, ShowsTheFactoryLibraryByCategoryAndSubBank)
{
    // State: not a user preset, factory program 37 active, no user index, pack "My Presets"; no
    // user listings at all.
    const auto menu = recordMenu (buildPresetCollectionMenu ({ false, 37, -1, "My Presets" }, {}, { "My Presets" }));
    EXPECT_EQ (menu.front().text, "USER PRESETS & PACKS MANAGEMENT");
    // Item 1 is the init program, left unticked while program 37 is active.
    EXPECT_FALSE (findMenuEntry (menu, 1)->ticked);
    EXPECT_EQ (findMenuEntry (menu, "My Presets by Category"), nullptr) << "no user presets, no category menu";
    EXPECT_NE (findMenuEntry (menu, "MY PRESETS & PACKS (USER LIBRARY " + kDash + " 0)"), nullptr);
    EXPECT_NE (findMenuEntry (menu, "CURATED FACTORY LIBRARY (256 INSTRUMENTS)"), nullptr);

    const auto* leads = findMenuEntry (menu, "Collection: Leads & Synths (32)");
    ASSERT_NE (leads, nullptr);
    EXPECT_EQ (leads->subMenu.front().text, "LEADS & SYNTHS " + kDash + " 32 INSTRUMENTS");
    // A sub-bank submenu is a header plus eight programs, here 09 to 16.
    const auto* analog = findMenuEntry (leads->subMenu, "Analog, Synthwave & Mono Leads (09-16)");
    ASSERT_NE (analog, nullptr);
    EXPECT_TRUE (analog->subMenu.front().header);
    EXPECT_EQ (analog->subMenu.size(), 9u);
    EXPECT_EQ (analog->subMenu[1].text, "09: Minimoog Glide Soloist");
    // Factory ids are 100 plus the program index: the ninth lead is program 41, so id 141.
    EXPECT_EQ (analog->subMenu[1].id, 100 + 41);
    const auto* fullList = findMenuEntry (leads->subMenu, "Full List 01-32 (Leads & Synths)");
    ASSERT_NE (fullList, nullptr);
    EXPECT_EQ (fullList->subMenu.size(), 32u);
    // Program 37 appears as id 137, ticked, in the collection's full list of 32.
    EXPECT_TRUE (findMenuEntry (fullList->subMenu, 137)->ticked) << "the active factory preset";

    // A set of ids in 101..356 with 256 members, lowest 101 and highest 356, means each of the 256
    // factory programs appears somewhere in the tree.
    std::vector<int> ids;
    collectIds (menu, ids);
    std::set<int> factory;
    for (int id : ids)
        if (id > 100 && id <= 356)
            factory.insert (id);
    EXPECT_EQ (factory.size(), 256u);
    EXPECT_EQ (*factory.begin(), 101);
    EXPECT_EQ (*factory.rbegin(), 356);
    // Items backed by dialogs stay disabled; id 17, revealing the folder, is the one that works.
    for (int id : { 2, 10, 11, 12, 13, 14, 15, 16 })
        EXPECT_FALSE (findMenuEntry (menu, id)->enabled) << id;
    EXPECT_TRUE (findMenuEntry (menu, 17)->enabled);
    EXPECT_EQ (findMenuEntry (menu, 17)->text, "Reveal User Presets & Packs Folder");
}

TEST (PresetCollectionMenu, ShowsUserPacksAndCategoriesWithTheActivePresetTicked)
{
    // Each listing gives name, pack, category, author and one more field; the state below marks
    // user preset 1, "Deep", as active.
    const std::vector<UserPresetListing> presets { { "Glass", "Keys Pack", "Keys & Organs", "Ada", "" },
                                                   { "Deep", "keys pack", "Bass & Reese", "", "" },
                                                   { "Stray", "Other", "Not A Category", "", "" } };
    const auto menu = recordMenu (
        buildPresetCollectionMenu ({ true, 0, 1, "Keys Pack" }, presets, { "Keys Pack", "Empty", "Other" }));
    EXPECT_FALSE (findMenuEntry (menu, 1)->ticked) << "a user preset is active";
    // "Deep" is filed under "keys pack", yet it counts toward "Keys Pack (2)".
    const auto* keys = findMenuEntry (menu, "User Pack: Keys Pack (2)");
    ASSERT_NE (keys, nullptr) << "pack names are matched ignoring case";
    EXPECT_EQ (keys->subMenu.front().text, "PACK: KEYS PACK");
    EXPECT_EQ (keys->subMenu[1].text, "Glass  [Keys & Organs]");
    // User preset ids are 5000 plus the listing index: Glass, index 0, is 5000; Deep keeps 5001 in
    // the category menu too.
    EXPECT_EQ (keys->subMenu[1].id, 5000);
    EXPECT_FALSE (keys->subMenu[1].ticked);
    // The second entry, Deep at user index 1, carries the tick.
    EXPECT_TRUE (keys->subMenu[2].ticked);
    // The pack's export item closes its submenu with id 8000.
    EXPECT_EQ (keys->subMenu.back().id, 8000);
    EXPECT_EQ (keys->subMenu.back().text, "Export this Pack (Keys Pack) as .blpack...");

    // A pack name with no listings still gets a submenu, whose placeholder under the header
    // carries id 2.
    const auto* empty = findMenuEntry (menu, "User Pack: Empty (0)");
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->subMenu[1].text, "(Empty Pack " + kDash + " Click to save current preset here)");
    EXPECT_EQ (empty->subMenu[1].id, 2);

    // "Stray" names a category outside the factory list and is left out; Bass comes before Keys
    // though the listings give Keys first.
    const auto* byCategory = findMenuEntry (menu, "My Presets by Category");
    ASSERT_NE (byCategory, nullptr);
    EXPECT_EQ (texts (byCategory->subMenu), (std::vector<juce::String> { "Bass & Reese (1)", "Keys & Organs (1)" }))
        << "only categories that hold presets, in factory order";
    // Inside a category, each preset is followed by its pack name as the listing spells it.
    EXPECT_EQ (byCategory->subMenu[0].subMenu[0].text, "Deep (keys pack)");
    EXPECT_EQ (byCategory->subMenu[0].subMenu[0].id, 5001);
}

TEST_F (EditorTest, PresetCollectionChoicesLoadFactoryPrograms)
{
    // A click on the preset name opens the collection menu 280 wide, anchored to the name box at
    // 456, 4, sized 262 by 30.
    pointer().click (kPresetName);
    ASSERT_NE (services().lastMenu(), nullptr);
    EXPECT_EQ (services().lastMenu()->minimumWidth, 280);
    EXPECT_EQ (services().lastMenu()->targetArea, (juce::Rectangle<int> { 456, 4, 262, 30 }));
    // Id 300 loads factory program 200 and leaves user mode.
    services().closeLastMenu (100 + 200);
    EXPECT_EQ (processor().presetIndex, 200);
    EXPECT_FALSE (processor().isUserPreset);
    services().advance (1000.0);
    pointer().click (kPresetName);
    // Id 1 loads the init program, index 0.
    services().closeLastMenu (1);
    EXPECT_EQ (processor().presetIndex, 0);
}

TEST_F (EditorTest, KnobModulationMenuListsSourcesAndOffersPolarityOnceModulated)
{
    // With no source armed and nothing routed to the output gain, neither item 100 nor item 99
    // exists.
    auto menu = recordMenu (buildKnobModulationMenu (processor(), (int) ModDestination::OutputGain, ModSource::None));
    EXPECT_EQ (menu.front().text, "MODULATE: Output: Gain");
    EXPECT_EQ (findMenuEntry (menu, 100), nullptr) << "nothing armed";
    EXPECT_EQ (findMenuEntry (menu, "Cycles (CYCLE 1-8)")->subMenu.size(), 8u) << "all eight LFOs";
    EXPECT_EQ (findMenuEntry (menu, 27)->text, "M8 FX MIX");
    EXPECT_EQ (findMenuEntry (menu, 99), nullptr);

    // Routing Macro2 to the output gain and arming Cycle4 brings in item 100, the pair 90/91 and
    // item 99.
    processor().assignModulation ((int) ModSource::Macro2, (int) ModDestination::OutputGain, 0.3f);
    menu = recordMenu (buildKnobModulationMenu (processor(), (int) ModDestination::OutputGain, ModSource::Cycle4));
    EXPECT_EQ (findMenuEntry (menu, 100)->text, "Assign armed source (CYCLE 4)");
    // While the slot is not bipolar, 90 is ticked; choosing 91 below makes it bipolar.
    EXPECT_TRUE (findMenuEntry (menu, 90)->ticked);
    EXPECT_FALSE (findMenuEntry (menu, 91)->ticked);
    EXPECT_NE (findMenuEntry (menu, 99), nullptr);

    struct Case
    {
        int id;
        ModSource source;
    };
    // Ids map to sources: 3 is Env3, 17 Cycle8, 20 Macro1, 41 KeyTrack, 42 ModWheel, 100 whatever
    // is armed, and 90 none at all.
    for (const auto& c : { Case { 3, ModSource::Env3 }, Case { 17, ModSource::Cycle8 }, Case { 20, ModSource::Macro1 },
                           Case { 41, ModSource::KeyTrack }, Case { 42, ModSource::ModWheel },
                           Case { 100, ModSource::Cycle4 }, Case { 90, ModSource::None } })
        EXPECT_EQ (knobMenuSource (c.id, ModSource::Cycle4), c.source) << c.id;

    const int out = (int) ModDestination::OutputGain;
    // Slot 0 holds the Macro2 route set up above; 91 switches it to bipolar.
    applyKnobModulationChoice (processor(), out, ModSource::None, 91);
    EXPECT_TRUE (processor().modSlots[0].bipolar);
    // Item 100 with Cycle4 armed fills the next slot, 1, at amount 0.5.
    applyKnobModulationChoice (processor(), out, ModSource::Cycle4, 100);
    EXPECT_EQ (processor().modSlots[1].source, (int) ModSource::Cycle4);
    EXPECT_FLOAT_EQ (processor().modSlots[1].amount, 0.5f);
    processor().modSlots[1].bypassed = true;
    // Slot 2 gets a route to another knob before 99 removes this knob's routes.
    processor().assignModulation ((int) ModSource::Env1, (int) ModDestination::Filter1Cutoff, 0.4f);
    applyKnobModulationChoice (processor(), out, ModSource::None, 99);
    EXPECT_EQ (processor().modSlots[0].destination, 0);
    // Clearing sets destination 0 and outScale back to 1 in each slot that pointed at the output
    // gain.
    EXPECT_EQ (processor().modSlots[1].destination, 0) << "bypassed slots go too";
    EXPECT_FLOAT_EQ (processor().modSlots[1].outScale, 1.0f);
    EXPECT_EQ (processor().modSlots[2].destination, (int) ModDestination::Filter1Cutoff) << "other knobs keep theirs";
}

TEST_F (EditorTest, OnlyTheNewestMenuClearsTheAnchorButEveryMenuGetsItsAnswer)
{
    // Program 12 is loaded so the late initialise choice shows as presetIndex 0.
    processor().loadFactoryPreset (12);
    // Two menus open back to back; the newer one, the preset collection, owns the anchor.
    editor().showHeaderMenuPopup();
    editor().showPresetCollectionPopup();
    const juce::Rectangle<float> presetBox { 456.0f, 4.0f, 262.0f, 30.0f };
    EXPECT_EQ (editor().getOpenMenuAnchor(), presetBox);

    // The first argument picks the menu by opening order, 0 the header menu and 1 the collection;
    // the second is the chosen id.
    services().closeMenu (0, 7); // the older menu answers late: its choice still happens
    EXPECT_EQ (processor().presetIndex, 0);
    EXPECT_EQ (editor().getOpenMenuAnchor(), presetBox) << "the newer menu is still open";

    // Id 0, the newer menu dismissed, clears the anchor.
    services().closeMenu (1, 0);
    EXPECT_TRUE (editor().getOpenMenuAnchor().isEmpty());
    // Only 100 on the clock, not the 1000 used elsewhere, so the press falls just after the
    // dismissal and no third menu opens.
    services().advance (100.0);
    pointer().click (kPresetName);
    EXPECT_EQ (services().menus.size(), 2u) << "dismissed just now: the press on its box is swallowed";
}

// Menus are children of the editor and must fit in its 1190 x 740, the longest list included.
TEST (MenusOnScreen, FitInsideTheWindow)
{
    if (! snap::displayAvailable())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    snap::SnapRig rig (true, false);
    auto& editor = *rig.editor;
    // Counts visible children named "menu"; each must lie inside the editor's bounds, and exactly
    // one may be showing.
    const auto check = [&editor] (const char* what)
    {
        int shown = 0;
        for (auto* child : editor.getChildren())
        {
            if (child->getName() != "menu" || ! child->isVisible())
                continue;
            ++shown;
            EXPECT_TRUE (editor.getLocalBounds().contains (child->getBounds()))
                << what << ": " << child->getBounds().toString();
        }
        EXPECT_EQ (shown, 1) << what;
    };
    // With exactly one menu expected each time, every opening must leave only itself showing.
    rig.pointer->click (kMenuButton);
    check ("header menu");
    rig.pointer->click (kPresetName);
    check ("preset collection menu");
    // A right click on the output knob opens its modulation menu.
    rig.pointer->click (kOutputKnob, snap::PointerDriver::kRight);
    check ("knob modulation menu");

    // The longest list of these menus: a category's full list of 32 presets under its header.
    juce::PopupMenu longest;
    longest.addSectionHeader ("FULL LIST");
    for (int i = 1; i <= 32; ++i)
        longest.addItem (100 + i, "Preset " + juce::String (i));
    rig.pointer->click ({ 5.0f, 700.0f }); // closes the open one
    // Shown with the box and width the preset collection menu opens with.
    editor.showDropdownMenu (longest, { 456.0f, 4.0f, 262.0f, 30.0f }, {}, 280);
    check ("32 items");
}

// The menus and "<" / ">" read the user's own library: presets on disk when the window opens.
class EditorLibraryTest : public ::testing::Test
{
protected:
    // A home of its own holding "Leads" with two presets, written before the editor opens.
    struct Library
    {
        // A separate processor writes the presets, so the rig's processor meets them only through
        // the library; Night Lead starts from program 40 with the second oscillator's detune at
        // 0.61, Zinc Lead from program 9.
        Library()
        {
            auto writer = std::make_unique<BrimlarkAudioProcessor>();
            writer->loadFactoryPreset (40);
            writer->oscs[1].detune = 0.61f;
            EXPECT_TRUE (writer->savePresetToPack ("Night Lead", "Leads", "Leads & Synths", "Ada", ""));
            writer->loadFactoryPreset (9);
            EXPECT_TRUE (writer->savePresetToPack ("Zinc Lead", "Leads", "Leads & Synths", "Ada", ""));
        }
        // The temporary home goes with everything saved into it.
        ~Library() { folder.deleteRecursively(); }

        // Declared before home, so the folder exists when ScopedHome takes it; both are set before
        // the constructor body saves.
        juce::File folder = testing::makeTemporaryFolder ("brimlark-editor-library");
        testing::ScopedHome home { folder };
    };

    // Members build in declaration order: library first, so the presets exist when the rig opens
    // the editor, and log after rig, whose processor it listens to.
    EditorLibraryTest() : rig (false, false), log (*rig.processor) {}

    BrimlarkAudioProcessor& processor() { return *rig.processor; }

    Library library;
    snap::SnapRig rig;
    HostLog log;
};

TEST_F (EditorLibraryTest, PresetMenuListsTheLibraryAndLoadsItsEntries)
{
    auto& p = processor();
    // The editor's library and the processor share one presets folder, inside the temporary home.
    EXPECT_EQ (rig.editor->getUserLibrary().presetsFolder(), p.getUserPresetsRootDir());
    EXPECT_TRUE (p.getUserPresetsRootDir().isAChildOf (library.folder)) << "never the real library";

    rig.pointer->click (kPresetName);
    ASSERT_NE (rig.services->lastMenu(), nullptr);
    // The same menu is rebuilt from the processor's state and the editor's library so its entries
    // can be inspected.
    const auto menu = recordMenu (
        buildPresetCollectionMenu ({ p.isUserPreset, p.presetIndex, p.userPresetIndex, p.packName },
                                   rig.editor->getUserLibrary().presets(), rig.editor->getUserLibrary().packNames()));
    const auto* leads = findMenuEntry (menu, "User Pack: Leads (2)");
    ASSERT_NE (leads, nullptr) << "the rescan on opening found the saved presets";
    // Night Lead was saved first and takes 5000, Zinc Lead 5001.
    ASSERT_NE (findMenuEntry (leads->subMenu, 5000), nullptr);
    const auto* zinc = findMenuEntry (leads->subMenu, 5001);
    ASSERT_NE (zinc, nullptr);
    EXPECT_TRUE (zinc->text.startsWith ("Zinc Lead")) << zinc->text;

    // Choosing 5000 loads Night Lead as user preset 0.
    rig.services->closeLastMenu (5000);
    EXPECT_TRUE (p.isUserPreset);
    EXPECT_EQ (p.userPresetIndex, 0);
    EXPECT_EQ (p.presetName, "Night Lead");
    EXPECT_FLOAT_EQ (p.oscs[1].detune, 0.61f) << "the saved sound, not the factory program it started from";
}

TEST_F (EditorLibraryTest, StepsFromTheInitProgramBackToTheLastUserPreset)
{
    auto& p = processor();
    // From the init program, "<" reaches the last user preset, Zinc Lead at index 1, with one full
    // refresh for the host.
    p.loadFactoryPreset (0);
    log.clear();
    rig.pointer->click (kPreviousPreset);
    EXPECT_TRUE (p.isUserPreset);
    EXPECT_EQ (p.userPresetIndex, 1);
    EXPECT_EQ (p.presetName, "Zinc Lead");
    EXPECT_EQ (log.count ("display"), 1) << log.text();

    // The clock moves on so the second press is not swallowed.
    rig.services->advance (1000.0);
    rig.pointer->click (kNextPreset);
    EXPECT_FALSE (p.isUserPreset) << "past the last user preset: the first factory program";
    EXPECT_EQ (p.presetIndex, 0);
}

} // namespace Brimlark::test
