// Where the user's preset library lives, and the one way a name becomes a file or folder in it.
#pragma once

#include <juce_core/juce_core.h>

namespace Brimlark
{

constexpr const char* kPresetsRootName = "Brimlark Presets";
constexpr const char* kPacksFolderName = "Packs";
constexpr const char* kDefaultPackName = "My Presets";
constexpr const char* kPresetFileExtension = ".blpreset";
constexpr const char* kPackFileExtension = ".blpack";
// File and folder names are cut to this many bytes of UTF-8 (whole characters), which leaves room
// for an extension within the file system's 255-byte limit.
constexpr int kMaxLibraryNameBytes = 200;

// The desktop's documents folder: $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR line of
// user-dirs.dirs in $XDG_CONFIG_HOME (or ~/.config), else ~/Documents. A configured folder counts
// only when it exists; ~/Documents is returned whether or not it does.
juce::File findDocumentsFolder();

// What a text is as a file or folder name in the library: the framework's legal file name, cut to
// kMaxLibraryNameBytes; `fallback` when that leaves nothing, "." or "..".
juce::String libraryFileName (const juce::String& text, const juce::String& fallback);

// The entry `name` directly inside `folder`, built without interpreting the name (no "~", "..",
// or absolute forms); an empty File when `name` is not one plain path component.
juce::File childOf (const juce::File& folder, const juce::String& name);

// `file` with its extension replaced by (or given) `extension`, in the same folder.
juce::File withExtension (const juce::File& file, const juce::String& extension);

// Creates `folder` (and what is missing above it) unless it is already a folder; true when it is
// one afterwards.
bool makeFolder (const juce::File& folder);

// Whether the existing folder `folder` lies at or below the existing folder `root`, both taken
// with every symbolic link resolved.
bool folderLiesWithin (const juce::File& folder, const juce::File& root);

} // namespace Brimlark
