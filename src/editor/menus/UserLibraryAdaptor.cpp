// The user preset library as the editor's menus and preset stepping see it.
#include "editor/menus/UserLibraryAdaptor.h"

#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{

// The processor does not keep a user preset list yet: until it does, the library reads as empty and
// nothing loads from it.
void UserLibraryAdaptor::rescan()
{
    listing.clear();
    packs.clear();
}

bool UserLibraryAdaptor::loadPreset (int index)
{
    juce::ignoreUnused (processor);
    return juce::isPositiveAndBelow (index, (int) listing.size()) && false;
}

juce::File UserLibraryAdaptor::presetsFolder() const
{
    auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Brimlark Presets");
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

} // namespace Brimlark
