// The user's preset library: scanning it, loading from it, saving and importing into it, and
// exporting presets and packs out of it.
#include "plugin/BrimlarkAudioProcessor.h"

#include "presets/PresetDocument.h"
#include "presets/PresetPack.h"
#include "presets/SafeFileWrite.h"
#include "presets/UserPresetFolders.h"
#include "presets/XmlOutline.h"

namespace Brimlark
{
namespace
{
// Fallback texts that savePresetToPack and exportPackFile use through orDefault when the trimmed
// input is empty.
constexpr const char* kDefaultPresetName = "My Custom Preset";
constexpr const char* kDefaultCategory = "Bass & Reese";
constexpr const char* kDefaultAuthor = "User";
constexpr const char* kImportedPackName = "Imported Pack";
// The pack name written into an exported pack when no filter is given, so that the export covers
// every listed preset whatever its pack.
constexpr const char* kAllPacksName = "Brimlark User Pack";
constexpr const char* kNoValidPresets = "No valid presets found in the selected file.";

// Gives a status message that names the file; ok and notXml both fall through to the generic text,
// which callers use for a file that was read but not accepted as a preset.
juce::String loadFailure (const juce::File& file, FileReadStatus status)
{
    const auto name = file.getFileName();
    switch (status)
    {
        case FileReadStatus::missing:
            return "Preset load error: " + name + " no longer exists.";
        case FileReadStatus::notAFile:
            return "Preset load error: " + name + " is not a file.";
        case FileReadStatus::tooLarge:
            return "Preset load error: " + name + " is too large to be a preset.";
        case FileReadStatus::unreadable:
            return "Preset load error: " + name + " cannot be read.";
        case FileReadStatus::ok:
        case FileReadStatus::notXml:
            break;
    }
    return "Preset load error: " + name + " is not a Brimlark preset.";
}

// The same mapping as loadFailure but without the file name; a file that was read but holds
// nothing usable ends as kNoValidPresets.
juce::String importFailure (FileReadStatus status)
{
    switch (status)
    {
        case FileReadStatus::missing:
            return "The selected file no longer exists.";
        case FileReadStatus::notAFile:
            return "The selected item is not a file.";
        case FileReadStatus::tooLarge:
            return "The selected file is too large to import.";
        case FileReadStatus::unreadable:
            return "The selected file cannot be read.";
        case FileReadStatus::ok:
        case FileReadStatus::notXml:
            break;
    }
    return kNoValidPresets;
}

// For example, importSuccess (3, "Leads") gives "Imported 3 presets into Pack 'Leads'!"; a count
// of 1 still reads "presets".
juce::String importSuccess (int count, const juce::String& pack)
{
    return "Imported " + juce::String (count) + " presets into Pack '" + pack + "'!";
}

// Only an empty string takes the fallback; whitespace is not trimmed here, so every caller trims
// first.
juce::String orDefault (const juce::String& text, const char* fallback)
{
    return text.isNotEmpty() ? text : juce::String (fallback);
}
} // namespace

// The folder is made on each call and the result of makeFolder is ignored, so a missing or
// unwritable root only shows up when a later write fails.
juce::File BrimlarkAudioProcessor::getUserPresetsRootDir() const
{
    const auto root = childOf (findDocumentsFolder(), kPresetsRootName);
    makeFolder (root); // a failure shows when something is written there
    return root;
}

juce::File BrimlarkAudioProcessor::getUserPacksRootDir() const
{
    const auto packs = childOf (getUserPresetsRootDir(), kPacksFolderName);
    // The default pack folder is only made when the packs folder itself could be made.
    if (makeFolder (packs))
        makeFolder (childOf (packs, kDefaultPackName));
    return packs;
}

// Makes the pack folder on demand and returns a default-constructed File when it cannot be made or
// lies outside the library; callers test their target against juce::File() before writing.
juce::File BrimlarkAudioProcessor::packFolder (const juce::String& name) const
{
    const auto folder = childOf (getUserPacksRootDir(), name);
    // A link inside the library may point elsewhere; nothing is written through one that does.
    if (! makeFolder (folder) || ! folderLiesWithin (folder, getUserPresetsRootDir()))
        return {};
    return folder;
}

void BrimlarkAudioProcessor::scanUserPresets()
{
    const auto packs = getUserPacksRootDir();
    // The scan gets the library root (the parent of the packs folder) as well as the packs folder,
    // and its results replace both lists wholesale; userPresetIndex is not adjusted here.
    auto scan = scanUserPresetFolder (packs.getParentDirectory(), packs);
    userPresets = std::move (scan.presets);
    userPackNames = std::move (scan.packNames);
}

int BrimlarkAudioProcessor::userPresetIndexOf (const juce::File& file) const noexcept
{
    // A linear search that compares full path strings exactly; a file that is not listed gives -1.
    for (std::size_t i = 0; i < userPresets.size(); ++i)
        if (userPresets[i].file.getFullPathName() == file.getFullPathName())
            return (int) i;
    return -1;
}

bool BrimlarkAudioProcessor::loadPresetDocumentFile (const juce::File& file)
{
    FileReadStatus status;
    const auto xml = readPresetFile (file, status);
    // The document's reset to its factory program would forget the active list entry.
    const int activeEntry = userPresetIndex;
    // A file that reads as XML but that loadPresetFromXml rejects is reported as notXml, so its
    // message says it is not a Brimlark preset.
    if (xml == nullptr || ! loadPresetFromXml (*xml))
    {
        userLibraryStatus = loadFailure (file, xml == nullptr ? status : FileReadStatus::notXml);
        return false;
    }
    userPresetIndex = activeEntry;
    isUserPreset = true;
    // When the document carries no name of its own, the file's base name is used instead.
    if (presetName.isEmpty())
        presetName = file.getFileNameWithoutExtension();
    userLibraryStatus = "Preset loaded: " + file.getFileNameWithoutExtension();
    return true;
}

bool BrimlarkAudioProcessor::loadUserPreset (int index)
{
    // An out-of-range index fails without touching the status text.
    if (! juce::isPositiveAndBelow (index, (int) userPresets.size()))
        return false;
    // A copy: the entry's texts are applied after the load, whatever happens to the list.
    const auto entry = userPresets[(std::size_t) index];
    if (! loadPresetDocumentFile (entry.file))
        return false;
    // The texts from the scanned entry override those the document set during the load, so the
    // list and the panel agree.
    userPresetIndex = index;
    isUserPreset = true;
    presetName = entry.presetName;
    packName = entry.packName;
    categoryName = entry.categoryName;
    authorName = entry.authorName;
    description = entry.description;
    return true;
}

bool BrimlarkAudioProcessor::loadPresetFromFile (const juce::File& file)
{
    FileReadStatus status;
    // The root is read with the pack size limit so that a pack file is not refused as too large
    // before its tag can be checked.
    const auto root = readRootElement (file, kMaxPackFileBytes, status);
    if (root == nullptr)
    {
        userLibraryStatus = loadFailure (file, status);
        return false;
    }
    if (root->hasTagName (kPackRootTag))
        return importUserPackFromFile (file, nullptr) > 0;
    return loadPresetDocumentFile (file);
}

int BrimlarkAudioProcessor::importUserPackFromFile (const juce::File& file, juce::String* importedPackName)
{
    FileReadStatus status;
    const auto root = readRootElement (file, kMaxPackFileBytes, status);
    // The file is read here only to look at its root tag; each import path reads it again in full.
    // Any other tag ends as notXml and so as kNoValidPresets.
    if (root != nullptr && root->hasTagName (kPresetRootTag))
        return importSinglePreset (file, importedPackName);
    if (root != nullptr && root->hasTagName (kPackRootTag))
        return importPack (file, importedPackName);
    userLibraryStatus = importFailure (root == nullptr ? status : FileReadStatus::notXml);
    return 0;
}

int BrimlarkAudioProcessor::importSinglePreset (const juce::File& file, juce::String* importedPackName)
{
    FileReadStatus status;
    const auto xml = readPresetFile (file, status);
    if (xml == nullptr || ! xml->hasTagName (kPresetRootTag))
    {
        userLibraryStatus = importFailure (xml == nullptr ? status : FileReadStatus::notXml);
        return 0;
    }

    // The name comes from the presetName attribute, then from the file's base name, then from
    // "Preset 1"; each choice goes through libraryFileName.
    const auto ownName = libraryFileName (file.getFileNameWithoutExtension(), "Preset 1");
    const auto name =
        xml->hasAttribute ("presetName") ? libraryFileName (xml->getStringAttribute ("presetName"), ownName) : ownName;
    // A preset with no packName attribute goes into "Imported Pack".
    const auto pack = libraryFileName (xml->getStringAttribute ("packName", kImportedPackName), kImportedPackName);
    const auto folder = packFolder (pack);
    const auto target = childOf (folder, name + kPresetFileExtension);
    if (target == juce::File() || ! writeXmlFileSafely (target, *xml))
    {
        userLibraryStatus = "Error while writing the preset into Pack '" + pack + "'.";
        return 0;
    }

    if (importedPackName != nullptr)
        *importedPackName = pack;
    // The rescan comes before the load so that the new copy is already listed.
    scanUserPresets();
    loadPresetDocumentFile (target); // the count stands even if the copy cannot be read back
    userLibraryStatus = importSuccess (1, pack);
    return 1;
}

int BrimlarkAudioProcessor::importPack (const juce::File& file, juce::String* importedPackName)
{
    FileReadStatus status;
    const auto packFile = readPresetPack (file, status);
    if (packFile == nullptr)
    {
        userLibraryStatus = importFailure (status);
        return 0;
    }

    const auto& root = packFile->root();
    // The pack's own packName attribute wins; otherwise the pack file's base name is used, and
    // then "Imported Pack".
    const auto pack =
        libraryFileName (root.getStringAttribute ("packName", file.getFileNameWithoutExtension()), kImportedPackName);
    const auto folder = packFolder (pack);

    // count holds the presets written and presetsFound the elements that were presets, so the
    // status can tell a write failure apart from a pack with no presets.
    int count = 0, presetsFound = 0;
    juce::File firstWritten;
    for (int i = 0; i < packFile->size(); ++i)
    {
        const auto xml = packFile->element (i);
        if (xml == nullptr || ! xml->hasTagName (kPresetRootTag))
            continue;
        ++presetsFound;
        // Numbered by the presets written so far, so a failed write leaves no gap.
        const auto name =
            libraryFileName (xml->getStringAttribute ("presetName"), "Preset " + juce::String (count + 1));
        // Each copy is marked as a user preset and stamped with the pack it now lives in, whatever
        // its element said before.
        xml->setAttribute ("isUserPreset", 1);
        xml->setAttribute ("packName", pack);
        const auto target = childOf (folder, name + kPresetFileExtension);
        if (target != juce::File() && writeXmlFileSafely (target, *xml))
        {
            // Only the first successful write is kept, so that it can be loaded once the pack is
            // in.
            if (count++ == 0)
                firstWritten = target;
        }
    }

    if (importedPackName != nullptr)
        *importedPackName = pack;
    scanUserPresets(); // also when nothing was written, so an empty pack folder is listed
    if (firstWritten.existsAsFile())
        if (const int index = userPresetIndexOf (firstWritten); index >= 0)
            loadUserPreset (index);

    if (count > 0)
        userLibraryStatus = importSuccess (count, pack);
    else if (presetsFound > 0)
        userLibraryStatus = "Error while writing the presets into Pack '" + pack + "'.";
    else
        userLibraryStatus = kNoValidPresets;
    return count;
}

bool BrimlarkAudioProcessor::savePresetToPack (const juce::String& name, const juce::String& pack,
                                               const juce::String& category, const juce::String& author,
                                               const juce::String& descriptionText)
{
    // Trimmed input, then the default, then libraryFileName: for example, "  " as a name becomes
    // "My Custom Preset".
    const auto cleanName = orDefault (name.trim(), kDefaultPresetName);
    const auto cleanPack = orDefault (pack.trim(), kDefaultPackName);
    const auto fileName = libraryFileName (cleanName, kDefaultPresetName);
    const auto folderName = libraryFileName (cleanPack, kDefaultPackName);

    // These fields are set before createPresetXml so that the written document carries them; they
    // stay set even when the write then fails.
    isUserPreset = true;
    presetName = fileName;
    packName = folderName;
    categoryName = orDefault (category.trim(), kDefaultCategory);
    authorName = orDefault (author.trim(), kDefaultAuthor);
    // An empty description falls back to the pack's folder name.
    description = descriptionText.trim().isNotEmpty() ? descriptionText.trim() : folderName;

    const auto target = childOf (packFolder (folderName), fileName + kPresetFileExtension);
    const auto xml = createPresetXml();
    if (target == juce::File() || xml == nullptr || ! writeXmlFileSafely (target, *xml))
    {
        userLibraryStatus = "Error while saving preset.";
        return false;
    }
    scanUserPresets();
    // The new entry is selected only if the rescan actually lists it.
    if (const int index = userPresetIndexOf (target); index >= 0)
        userPresetIndex = index;
    // The message quotes the trimmed names rather than the file-safe ones.
    userLibraryStatus = "Preset '" + cleanName + "' saved to Pack '" + cleanPack + "'!";
    return true;
}

bool BrimlarkAudioProcessor::exportPresetFile (juce::File file)
{
    // An empty path returns false and leaves the status text as it was.
    if (file.getFullPathName().isEmpty())
        return false;
    // The extension is compared without regard to case and is added or replaced when it does not
    // match.
    if (! file.getFileExtension().equalsIgnoreCase (kPresetFileExtension))
        file = withExtension (file, kPresetFileExtension);

    const auto xml = createPresetXml();
    const bool ok = file != juce::File() && xml != nullptr && writeXmlFileSafely (file, *xml);
    userLibraryStatus = ok ? "Preset exported to: " + file.getFileName() : juce::String ("Error exporting file.");
    // The list is rescanned even after a failure, since the target may lie inside the library.
    scanUserPresets();
    return ok;
}

bool BrimlarkAudioProcessor::exportPackFile (juce::File file, const juce::String& packFilter)
{
    if (file.getFullPathName().isEmpty())
        return false;
    if (! file.getFileExtension().equalsIgnoreCase (kPackFileExtension))
        file = withExtension (file, kPackFileExtension);
    // The list is rescanned first so that the export follows what is on disk.
    scanUserPresets();

    juce::XmlElement root (kPackRootTag);
    root.setAttribute ("packName", packFilter.isNotEmpty() ? packFilter : juce::String (kAllPacksName));
    root.setAttribute ("author", orDefault (authorName, kDefaultAuthor));
    root.setAttribute ("version", kPackVersion);

    // The presets go out one at a time; the current sound stands in when none qualifies.
    std::size_t next = 0;
    bool anyWritten = false;
    // writePresetPack keeps calling this generator until it returns nullptr. For example, with the
    // filter "Leads" and no matching entries, the first call yields the current sound stamped
    // "Leads" and the second call ends the pack.
    const auto nextPreset = [&]() -> std::unique_ptr<juce::XmlElement>
    {
        while (next < userPresets.size())
        {
            const auto& entry = userPresets[next++];
            // The pack filter is matched without regard to case.
            if (packFilter.isNotEmpty() && ! entry.packName.equalsIgnoreCase (packFilter))
                continue;
            auto xml = readPresetFile (entry.file);
            // Entries that cannot be read or are not preset documents are skipped without a
            // message.
            if (xml == nullptr || ! xml->hasTagName (kPresetRootTag))
                continue;
            xml->setAttribute ("packName", packFilter.isNotEmpty() ? packFilter : entry.packName);
            anyWritten = true;
            return xml;
        }
        if (anyWritten)
            return nullptr;
        anyWritten = true;
        auto xml = createPresetXml();
        xml->setAttribute ("isUserPreset", 1);
        xml->setAttribute ("packName", packFilter.isNotEmpty() ? packFilter : juce::String (kDefaultPackName));
        return xml;
    };

    // The returned ok reflects writePresetPack as a whole, not how many presets it took.
    const bool ok = file != juce::File() && writePresetPack (file, root, nextPreset);
    userLibraryStatus =
        ok ? "Pack exported successfully: " + file.getFileName() : juce::String ("Error exporting Pack.");
    return ok;
}

} // namespace Brimlark
