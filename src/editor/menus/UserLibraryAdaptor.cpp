// The user preset library as the editor's menus and preset stepping see it.
#include "editor/menus/UserLibraryAdaptor.h"

#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{

// The processor's scan, copied: the menus and stepping keep a list that the next rescan replaces.
void UserLibraryAdaptor::rescan()
{
    processor.scanUserPresets();
    listing.clear();
    listing.reserve (processor.userPresets.size());
    for (const auto& entry : processor.userPresets)
        listing.push_back (
            { entry.presetName, entry.packName, entry.categoryName, entry.authorName, entry.description });
    packs = processor.userPackNames;
}

bool UserLibraryAdaptor::loadPreset (int index)
{
    return processor.loadUserPreset (index);
}

juce::File UserLibraryAdaptor::presetsFolder() const
{
    return processor.getUserPresetsRootDir();
}

} // namespace Brimlark
