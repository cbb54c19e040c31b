// The preset box's menu: the user library and the factory library.
#include "editor/menus/PresetCollectionMenu.h"

#include "editor/BrimlarkAudioProcessorEditor.h"
#include "plugin/BrimlarkAudioProcessor.h"
#include "presets/FactoryPresetBank.h"

namespace Brimlark
{
namespace
{
const juce::String kEmDash (juce::CharPointer_UTF8 (" \xe2\x80\x94 "));
constexpr bool kDialogsBuilt = false;

// Pads to at least two characters with leading zeros, so 7 gives "07" and 12 stays "12"; a longer
// number keeps all its digits.
juce::String twoDigits (int n)
{
    return juce::String (n).paddedLeft ('0', 2);
}

// The tick for user entries follows the processor's state: it shows only while a user preset is
// loaded and its position in the listing is j.
bool isActiveUserPreset (const PresetMenuState& state, int j)
{
    return state.isUserPreset && state.userPresetIndex == j;
}

// `index` is a 1-based factory program, because program 0 is Init and has its own item. The label
// number is the position inside its category. With P presets per category, index P + 3 gives n = P
// + 2, and (P + 2) % P + 1 = 3, so the label starts "03".
void addFactoryItem (juce::PopupMenu& menu, const PresetMenuState& state, int index)
{
    const int n = index - 1;
    const auto text =
        twoDigits (n % FactoryPresetBank::kPresetsPerCategory + 1) + ": " + FactoryPresetBank::getRawPresetName (n);
    // The id is kFirstFactory + index so that factoryProgramOfItem can turn it back into the
    // program. The tick needs both no active user preset and a matching presetIndex.
    menu.addItem (PresetMenuIds::kFirstFactory + index, text, true, ! state.isUserPreset && state.presetIndex == index);
}

// A category's programs start at category * count + 1 because program 0 is Init: with P presets,
// category 2 starts at 2P + 1. Each program is added twice, once in its sub-bank and once in the
// full list. Both items carry the same id and the same tick, so either one loads the same program.
juce::PopupMenu buildFactoryCollection (const PresetMenuState& state, int category)
{
    const int count = FactoryPresetBank::kPresetsPerCategory;
    const auto title = FactoryPresetBank::getCategoryTitle (category);
    const int first = category * count + 1;
    juce::PopupMenu collection;
    collection.addSectionHeader (title.toUpperCase() + kEmDash + juce::String (count) + " INSTRUMENTS");
    for (int b = 0; b < FactoryPresetBank::kSubBanksPerCategory; ++b)
    {
        const auto subBankTitle = FactoryPresetBank::getSubBankTitle (category, b);
        juce::PopupMenu subBank;
        subBank.addSectionHeader (subBankTitle);
        // Sub-bank b holds programs first + 8b to first + 8b + 7. headerTimbreText finds a
        // program's sub-bank by dividing by the same 8, so the two must change together.
        for (int s = 0; s < 8; ++s)
            addFactoryItem (subBank, state, first + b * 8 + s);
        collection.addSubMenu (subBankTitle, subBank);
    }
    collection.addSeparator();
    juce::PopupMenu fullList;
    for (int i = 0; i < count; ++i)
        addFactoryItem (fullList, state, first + i);
    collection.addSubMenu ("Full List 01-" + twoDigits (count) + " (" + title + ")", fullList);
    return collection;
}

// Scans the whole listing and keeps the entries whose pack matches `pack`, ignoring case. Each
// item id comes from the entry's position j in the full listing, so a chosen id leads straight
// back to loadPreset(j). The loop stops at the first j for which userPresetItem yields 0, so later
// entries get no item.
juce::PopupMenu buildPackMenu (const PresetMenuState& state, const std::vector<UserPresetListing>& presets,
                               const juce::String& pack, int packIndex, int& count)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("PACK: " + pack.toUpperCase());
    // `count` is an out-parameter; whatever the caller passed is discarded, and on return it holds
    // how many presets were listed, for the submenu's title.
    count = 0;
    for (int j = 0; j < (int) presets.size() && PresetMenuIds::userPresetItem (j) != 0; ++j)
    {
        const auto& p = presets[(size_t) j];
        if (! p.packName.equalsIgnoreCase (pack))
            continue;
        ++count;
        menu.addItem (PresetMenuIds::userPresetItem (j), p.presetName + "  [" + p.categoryName + "]", true,
                      isActiveUserPreset (state, j));
    }
    // A pack with no matching presets still gets one item, so its submenu never opens empty.
    if (count == 0)
        menu.addItem (
            PresetCollectionItems::kSaveOrCreate,
            juce::String (juce::CharPointer_UTF8 ("(Empty Pack \xe2\x80\x94 Click to save current preset here)")),
            kDialogsBuilt);
    menu.addSeparator();
    // The id carries packIndex, so the pack can be told from the id alone.
    menu.addItem (PresetMenuIds::packExportItem (packIndex), "Export this Pack (" + pack + ") as .blpack...",
                  kDialogsBuilt);
    return menu;
}
} // namespace

juce::PopupMenu buildPresetCollectionMenu (const PresetMenuState& state, const std::vector<UserPresetListing>& presets,
                                           const juce::StringArray& packNames)
{
    using namespace PresetCollectionItems;
    juce::PopupMenu menu;
    menu.addSectionHeader ("USER PRESETS & PACKS MANAGEMENT");
    // Init is ticked while no user preset is active and presetIndex is 0; its id leads to
    // loadFactoryPreset(0).
    menu.addItem (kInit, "- Init - (Default)", true, ! state.isUserPreset && state.presetIndex == 0);
    menu.addItem (kSaveOrCreate, "Save Current Preset / Create New Pack...", kDialogsBuilt);

    juce::PopupMenu actions;
    actions.addItem (kSaveToPack, "Save Preset to Pack...", kDialogsBuilt);
    actions.addItem (kCreatePack, "Create New Preset Pack...", kDialogsBuilt);
    actions.addSeparator();
    actions.addItem (kExportPreset, "Export Single Preset (.blpreset)...", kDialogsBuilt);
    actions.addItem (kLoadPreset, "Load Preset from File (.blpreset)...", kDialogsBuilt);
    actions.addSeparator();
    actions.addItem (kExportActivePack, "Export Active Pack (" + state.packName + ") as .blpack...", kDialogsBuilt);
    actions.addItem (kExportAll, "Export All User Presets as .blpack...", kDialogsBuilt);
    actions.addItem (kImportPack, "Import Preset Pack from File (.blpack)...", kDialogsBuilt);
    actions.addSeparator();
    actions.addItem (kRevealFolder, "Reveal User Presets & Packs Folder");
    menu.addSubMenu ("Preset & Pack Actions (Save / Export / Import)", actions);

    menu.addSeparator();
    // The count in this header is the full listing size, even when some entries fall past the id
    // range and get no item.
    menu.addSectionHeader (juce::String (juce::CharPointer_UTF8 ("MY PRESETS & PACKS (USER LIBRARY \xe2\x80\x94 "))
                           + juce::String ((int) presets.size()) + ")");
    // One submenu per pack, in packNames order. The loop stops at the first k whose export id
    // would be 0. Pack matching ignores case, so two names that differ only in case list the same
    // presets.
    for (int k = 0; k < packNames.size() && PresetMenuIds::packExportItem (k) != 0; ++k)
    {
        int count = 0;
        auto pack = buildPackMenu (state, presets, packNames[k], k, count);
        menu.addSubMenu ("User Pack: " + packNames[k] + " (" + juce::String (count) + ")", pack);
    }

    // Categories come from the factory category titles and are matched ignoring case. A user
    // preset whose category matches no title appears only under its pack. Titles with no matching
    // preset get no submenu.
    if (! presets.empty())
    {
        juce::PopupMenu byCategory;
        for (int c = 0; c < FactoryPresetBank::kNumCategories; ++c)
        {
            const auto title = FactoryPresetBank::getCategoryTitle (c);
            juce::PopupMenu category;
            int count = 0;
            for (int j = 0; j < (int) presets.size() && PresetMenuIds::userPresetItem (j) != 0; ++j)
            {
                const auto& p = presets[(size_t) j];
                if (! p.categoryName.equalsIgnoreCase (title))
                    continue;
                ++count;
                // This is the same id as in the pack submenu, so a preset shown in both places
                // loads the same entry and is ticked in both.
                category.addItem (PresetMenuIds::userPresetItem (j), p.presetName + " (" + p.packName + ")", true,
                                  isActiveUserPreset (state, j));
            }
            if (count > 0)
                byCategory.addSubMenu (title + " (" + juce::String (count) + ")", category);
        }
        menu.addSubMenu ("My Presets by Category", byCategory);
    }

    menu.addSeparator();
    menu.addSectionHeader ("CURATED FACTORY LIBRARY (" + juce::String (FactoryPresetBank::kNumFactoryPresets)
                           + " INSTRUMENTS)");
    for (int c = 0; c < FactoryPresetBank::kNumCategories; ++c)
        menu.addSubMenu ("Collection: " + FactoryPresetBank::getCategoryTitle (c) + " ("
                             + juce::String (FactoryPresetBank::kPresetsPerCategory) + ")",
                         buildFactoryCollection (state, c));
    return menu;
}

// The reveal item opens the folder and returns early, because nothing needs rebuilding. kInit is
// checked before the factory range and loads program 0. Other ids are decoded first as factory
// programs, then as listing positions. Any id that decodes to neither returns without a rebuild.
void applyPresetCollectionChoice (BrimlarkAudioProcessorEditor& editor, int id)
{
    using namespace PresetCollectionItems;
    auto& processor = editor.getProcessor();
    if (id == kRevealFolder)
    {
        editor.getUserLibrary().presetsFolder().revealToUser();
        return;
    }
    if (id == kInit)
        processor.loadFactoryPreset (0);
    else if (const int program = PresetMenuIds::factoryProgramOfItem (id); program >= 0)
        processor.loadFactoryPreset (program);
    else if (const int j = PresetMenuIds::userPresetOfItem (id); j >= 0)
        editor.getUserLibrary().loadPreset (j);
    else
        return; // dismissed, or a dialog that is not built yet
    // Runs after any load attempt, even if loadPreset returned false, so the zones and header
    // reflect whatever the processor now holds.
    editor.rebuildInteractiveZones();
    editor.repaint();
}

} // namespace Brimlark
