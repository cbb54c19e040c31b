// The scanned list of the user's presets: every preset file below the presets root, with the names
// its document gives it, and the pack names the menus offer.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Brimlark
{

struct UserPresetEntry
{
    juce::File file;
    juce::String presetName;
    juce::String packName;
    juce::String categoryName;
    juce::String authorName;
    juce::String description;
};

struct UserPresetScan
{
    std::vector<UserPresetEntry> presets; // sorted by file path
    juce::StringArray packNames;          // pack folders first, then packs the documents name
};

// Lists the preset files below `presetsRoot` (following folder links, but never round a cycle)
// and the pack folders directly inside `packsRoot`. A file whose document cannot be read (over
// the document size cap, unreadable, not ours) is listed with the names its place gives it.
UserPresetScan scanUserPresetFolder (const juce::File& presetsRoot, const juce::File& packsRoot);

// Every regular file named "*.blpreset" at or below `folder`, sorted by full path. Each folder is
// visited once, however many links lead to it.
std::vector<juce::File> findPresetFiles (const juce::File& folder);

// The index of the entry called "pack/name": an exact match first, else one ignoring case; the
// earliest in list order. -1 when there is none.
int findUserPreset (const std::vector<UserPresetEntry>& presets, const juce::String& packSlashName);

} // namespace Brimlark
