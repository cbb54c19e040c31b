// The scanned list of the user's presets: every preset file below the presets root, with the names
// its document gives it, and the pack names the menus offer.
#include "presets/UserPresetLibrary.h"

#include "presets/PresetDocument.h"
#include "presets/UserPresetFolders.h"
#include "presets/XmlOutline.h"

#include <algorithm>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace Brimlark
{
namespace
{
using FolderIdentity = std::pair<dev_t, ino_t>;

bool endsWithPresetExtension (const char* name)
{
    const std::string_view n (name), extension (kPresetFileExtension);
    return n.size() >= extension.size() && n.substr (n.size() - extension.size()) == extension;
}

void sortByPath (std::vector<juce::File>& files)
{
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFullPathName() < b.getFullPathName(); });
}

// The folders directly inside `folder`, links to folders included, sorted by path.
std::vector<juce::File> subFolders (const juce::File& folder)
{
    std::vector<juce::File> found;
    const auto path = folder.getFullPathName().toStdString();
    if (DIR* dir = ::opendir (path.c_str()))
    {
        while (const dirent* entry = ::readdir (dir))
        {
            const std::string_view name (entry->d_name);
            if (name == "." || name == "..")
                continue;
            const auto child = path + "/" + entry->d_name;
            struct stat info
            {
            };
            if (::stat (child.c_str(), &info) == 0 && S_ISDIR (info.st_mode))
                found.emplace_back (textFromUtf8 (child.c_str()));
        }
        ::closedir (dir);
    }
    sortByPath (found);
    return found;
}

// The values a file's place gives it, before its document has its say.
UserPresetEntry entryFromPlace (const juce::File& file)
{
    UserPresetEntry entry;
    entry.file = file;
    entry.presetName = file.getFileNameWithoutExtension();
    const auto folder = file.getParentDirectory().getFileName();
    entry.packName = (folder.isEmpty() || folder == kPresetsRootName || folder == kPacksFolderName)
                         ? juce::String (kDefaultPackName)
                         : folder;
    entry.categoryName = "Bass & Reese";
    entry.authorName = "User";
    entry.description = entry.packName;
    return entry;
}
} // namespace

std::vector<juce::File> findPresetFiles (const juce::File& folder)
{
    std::vector<juce::File> files;
    std::set<FolderIdentity> visited;
    std::vector<std::string> pending;

    const auto rootPath = folder.getFullPathName().toStdString();
    struct stat rootInfo
    {
    };
    if (rootPath.empty() || ::stat (rootPath.c_str(), &rootInfo) != 0 || ! S_ISDIR (rootInfo.st_mode))
        return files;
    visited.insert ({ rootInfo.st_dev, rootInfo.st_ino });
    pending.push_back (rootPath);

    while (! pending.empty())
    {
        const auto path = std::move (pending.back());
        pending.pop_back();
        DIR* dir = ::opendir (path.c_str());
        if (dir == nullptr)
            continue; // unreadable, or gone since it was listed
        while (const dirent* entry = ::readdir (dir))
        {
            const std::string_view name (entry->d_name);
            if (name == "." || name == "..")
                continue;
            // Plain files of other names need no closer look.
            const bool wanted = endsWithPresetExtension (entry->d_name);
            if (entry->d_type == DT_REG && ! wanted)
                continue;
            auto child = path + "/" + entry->d_name;
            struct stat info
            {
            };
            if (::stat (child.c_str(), &info) != 0)
                continue; // a dangling link, or gone meanwhile
            if (S_ISDIR (info.st_mode))
            {
                // A folder reached again (through a link, or a link cycle) is not walked twice.
                if (visited.insert ({ info.st_dev, info.st_ino }).second)
                    pending.push_back (std::move (child));
            }
            else if (S_ISREG (info.st_mode) && wanted)
            {
                files.emplace_back (textFromUtf8 (child.c_str()));
            }
        }
        ::closedir (dir);
    }
    sortByPath (files);
    return files;
}

UserPresetScan scanUserPresetFolder (const juce::File& presetsRoot, const juce::File& packsRoot)
{
    UserPresetScan scan;
    for (const auto& folder : subFolders (packsRoot))
        scan.packNames.addIfNotAlreadyThere (folder.getFileName());
    if (scan.packNames.isEmpty())
        scan.packNames.add (kDefaultPackName);

    const auto files = findPresetFiles (presetsRoot);
    scan.presets.reserve (files.size());
    for (const auto& file : files)
    {
        auto entry = entryFromPlace (file);
        // Only the root's start tag is read: the names are there, and the rest of a document is
        // read when it is loaded.
        FileReadStatus status;
        if (const auto root = readRootElement (file, kMaxPresetDocumentBytes, status);
            root != nullptr && root->hasTagName (kPresetRootTag))
        {
            entry.presetName = readText (*root, "presetName", entry.presetName);
            entry.packName = readText (*root, "packName", entry.packName);
            entry.categoryName = readText (*root, "categoryName", entry.categoryName);
            entry.authorName = readText (*root, "authorName", entry.authorName);
            entry.description = readText (*root, "description", entry.description);
        }
        scan.packNames.addIfNotAlreadyThere (entry.packName);
        scan.presets.push_back (std::move (entry));
    }
    return scan;
}

int findUserPreset (const std::vector<UserPresetEntry>& presets, const juce::String& packSlashName)
{
    for (const bool ignoreCase : { false, true })
        for (std::size_t i = 0; i < presets.size(); ++i)
        {
            const auto name = presets[i].packName + "/" + presets[i].presetName;
            if (ignoreCase ? name.equalsIgnoreCase (packSlashName) : name == packSlashName)
                return (int) i;
        }
    return -1;
}

} // namespace Brimlark
