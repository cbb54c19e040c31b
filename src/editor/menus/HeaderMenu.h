// The header's MENU: presets, packs and system actions.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brimlark
{

class BrimlarkAudioProcessorEditor;

namespace HeaderMenuIds
{
constexpr int kSavePreset = 1, kCreatePack = 2, kExportPreset = 3, kLoadPreset = 4, kImportPack = 5, kRevealFolder = 6,
              kInitPatch = 7, kOpenEqualizer = 8;
constexpr int kExportAllPacks = 200;
constexpr int kExportPackBase = 201; // + pack index
} // namespace HeaderMenuIds

// Items that open a save dialog or a file chooser are shown disabled: those dialogs are not built yet.
juce::PopupMenu buildHeaderMenu (const juce::StringArray& packNames);

// Applies a chosen item; identifiers of 0 or less are ignored.
void applyHeaderMenuChoice (BrimlarkAudioProcessorEditor& editor, int id);

} // namespace Brimlark
