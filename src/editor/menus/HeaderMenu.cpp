// The header's MENU: presets, packs and system actions.
#include "editor/menus/HeaderMenu.h"

#include "editor/BrimlarkAudioProcessorEditor.h"
#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{

juce::PopupMenu buildHeaderMenu (const juce::StringArray& packNames)
{
    using namespace HeaderMenuIds;
    // Every item that opens a dialog passes this flag as its enabled state. Setting it to true
    // enables six fixed items at once, plus one export item per pack.
    constexpr bool kDialogsBuilt = false;
    juce::PopupMenu menu;
    menu.addSectionHeader ("PRESETS, PACKS & SYSTEM MENU");
    menu.addItem (kSavePreset, "Save Current Preset / Manage Packs...", kDialogsBuilt);
    menu.addItem (kCreatePack, "Create New Preset Pack...", kDialogsBuilt);
    menu.addSeparator();
    menu.addItem (kExportPreset, "Export Single Preset to Disk (.blpreset)...", kDialogsBuilt);
    menu.addItem (kLoadPreset, "Load Single Preset from Disk (.blpreset)...", kDialogsBuilt);
    menu.addSeparator();
    juce::PopupMenu packExports;
    packExports.addItem (kExportAllPacks, "Export All User Presets (.blpack)...", kDialogsBuilt);
    packExports.addSeparator();
    // Pack k gets the identifier kExportPackBase + k, so the first pack is 201. These identifiers
    // stay above the fixed ones from 1 to 8.
    for (int k = 0; k < packNames.size(); ++k)
        packExports.addItem (kExportPackBase + k, "Export Pack: " + packNames[k] + " (.blpack)...", kDialogsBuilt);
    // The submenu is added even when there are no packs; it then holds only the export-all item
    // and a separator.
    menu.addSubMenu ("Export Preset Pack (.blpack)", packExports);
    menu.addItem (kImportPack, "Import Preset Pack from Disk (.blpack)...", kDialogsBuilt);
    menu.addItem (kRevealFolder, "Reveal User Presets & Packs Folder");
    menu.addSeparator();
    menu.addItem (kInitPatch, "Initialize Patch (- Init - Default)");
    menu.addItem (kOpenEqualizer, "Open Master Equalizer (EQ)");
    return menu;
}

void applyHeaderMenuChoice (BrimlarkAudioProcessorEditor& editor, int id)
{
    using namespace HeaderMenuIds;
    auto& processor = editor.getProcessor();
    switch (id)
    {
        // Revealing the folder changes neither the patch nor the page, so it returns before the
        // zone rebuild.
        case kRevealFolder:
            editor.getUserLibrary().presetsFolder().revealToUser();
            return;
        case kInitPatch:
            // Loads factory program 0, which replaces the current patch. That is why the zones are
            // rebuilt and repainted below.
            processor.loadFactoryPreset (0);
            break;
        case kOpenEqualizer:
            // The page and overlay fields change before the rebuild below, so the zones are built
            // for the page now shown.
            processor.editorPage = 4;
            processor.editorOverlay = 0;
            break;
        default:
            return; // dismissed, or a dialog that is not built yet
    }
    editor.rebuildInteractiveZones();
    editor.repaint();
}

} // namespace Brimlark
