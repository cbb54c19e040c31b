// The preset box's menu: the user library by pack and by category, and the factory library by
// category and sub-bank.
#pragma once

#include "editor/menus/UserLibraryAdaptor.h"
#include "presets/PresetMenuIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brimlark
{

class BrimlarkAudioProcessorEditor;

// The fixed items; factory programs, user presets and pack exports use the ranges of PresetMenuIds.
namespace PresetCollectionItems
{
constexpr int kInit = 1, kSaveOrCreate = 2;
constexpr int kSaveToPack = 10, kCreatePack = 11, kExportPreset = 12, kLoadPreset = 13, kExportActivePack = 14,
              kExportAll = 15, kImportPack = 16, kRevealFolder = 17;
} // namespace PresetCollectionItems

struct PresetMenuState
{
    bool isUserPreset = false;
    int presetIndex = 0;
    int userPresetIndex = -1;
    juce::String packName;
};

// Items that open a save dialog or a file chooser are shown disabled: those dialogs are not built yet.
juce::PopupMenu buildPresetCollectionMenu (const PresetMenuState& state, const std::vector<UserPresetListing>& presets,
                                           const juce::StringArray& packNames);

// Applies a chosen item; identifiers of 0 or less are ignored.
void applyPresetCollectionChoice (BrimlarkAudioProcessorEditor& editor, int id);

} // namespace Brimlark
