// The user preset library as the editor's menus and preset stepping see it. The library itself
// (scan, load, folders) belongs to the processor; this adaptor is the one place the editor reads it.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Brimlark
{

class BrimlarkAudioProcessor;

struct UserPresetListing
{
    juce::String presetName, packName, categoryName, authorName, description;
};

class UserLibraryAdaptor
{
public:
    explicit UserLibraryAdaptor (BrimlarkAudioProcessor& processor) : processor (processor) {}

    // Reads the folder tree again and takes a copy of the list.
    void rescan();
    const std::vector<UserPresetListing>& presets() const noexcept { return listing; }
    const juce::StringArray& packNames() const noexcept { return packs; }
    // Loads entry `index` of the list; false when it is out of range or fails to load.
    bool loadPreset (int index);
    juce::File presetsFolder() const;

private:
    BrimlarkAudioProcessor& processor;
    std::vector<UserPresetListing> listing;
    juce::StringArray packs;
};

} // namespace Brimlark
