// Where the user's preset library lives, and the one way a name becomes a file or folder in it.
#include "presets/UserPresetFolders.h"

#include "presets/SafeFileRead.h"

#include <climits>
#include <cstdlib>

namespace Brimlark
{
namespace
{
// Size cap handed to readFileBytes for user-dirs.dirs; any status other than ok makes
// folderFromUserDirs return an empty File, so findDocumentsFolder falls back to ~/Documents.
constexpr std::size_t kMaxUserDirsBytes = 64 * 1024;

// An unset variable yields an empty String, which folderFromSetting rejects because it does not
// start with '/'.
juce::String environment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

// Used for the "$HOME" expansion and for the ~/.config and ~/Documents fallbacks.
juce::File homeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// A folder setting in the form user-dirs.dirs uses: "$HOME/..." or an absolute path.
juce::File folderFromSetting (juce::String value)
{
    // Surrounding quotes are stripped, so the quoted form the file uses, "$HOME/Docs", is read the
    // same as $HOME/Docs.
    value = value.trim().unquoted();
    // With home /home/u, "$HOME/Docs" becomes "/home/u/Docs"; the 5 is the length of "$HOME".
    if (value.startsWith ("$HOME"))
        value = homeFolder().getFullPathName() + value.substring (5);
    // Relative and empty values give an empty File, which callers take as "no setting".
    if (! value.startsWithChar ('/'))
        return {};
    const juce::File folder (value);
    // A folder that does not exist counts as unset, so the caller moves on to the next source.
    return folder.isDirectory() ? folder : juce::File();
}

// The last XDG_DOCUMENTS_DIR line of user-dirs.dirs, as the shell that reads the file would take it.
juce::File folderFromUserDirs()
{
    auto config = environment ("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only when absolute; anything else, unset included, means ~/.config.
    const auto configFolder = config.startsWithChar ('/') ? juce::File (config) : homeFolder().getChildFile (".config");
    juce::MemoryBlock bytes;
    if (readFileBytes (childOf (configFolder, "user-dirs.dirs"), kMaxUserDirsBytes, bytes) != FileReadStatus::ok)
        return {};

    // Overwritten by each usable line, so the last usable one wins; a later line naming a missing
    // folder does not undo an earlier good one.
    juce::File found;
    for (const auto& line :
         juce::StringArray::fromLines (textFromUtf8 (static_cast<const char*> (bytes.getData()), bytes.getSize())))
    {
        const auto text = line.trim();
        if (! text.startsWith ("XDG_DOCUMENTS_DIR"))
            continue;
        // 17 is the length of "XDG_DOCUMENTS_DIR"; trimming allows spaces before '='. A longer
        // name such as XDG_DOCUMENTS_DIRS passes the prefix test but is skipped here, as its rest
        // does not start with '='.
        const auto rest = text.substring (17).trimStart();
        if (rest.startsWithChar ('='))
            if (const auto folder = folderFromSetting (rest.substring (1)); folder != juce::File())
                found = folder;
    }
    return found;
}

// The longest start of `text` that is at most `maxBytes` bytes of UTF-8, in whole characters.
juce::String cutToBytes (const juce::String& text, int maxBytes)
{
    if ((int) text.getNumBytesAsUTF8() <= maxBytes)
        return text;
    int bytes = 0, chars = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto n = (int) juce::CharPointer_UTF8::getBytesRequiredFor (*p);
        // Stops before a character that would overshoot; with maxBytes 3, "aéé" keeps "a" (1) and
        // "é" (3), and the next "é" would make 5, so the result is "aé".
        if (bytes + n > maxBytes)
            break;
        bytes += n;
        ++chars;
    }
    // substring counts characters, which is what `chars` counted.
    return text.substring (0, chars);
}

juce::String realPath (const juce::File& folder)
{
    char resolved[PATH_MAX];
    // Fails for a missing path; the empty result makes folderLiesWithin answer false.
    if (::realpath (folder.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    return textFromUtf8 (resolved);
}
} // namespace

juce::File findDocumentsFolder()
{
    if (const auto folder = folderFromSetting (environment ("XDG_DOCUMENTS_DIR")); folder != juce::File())
        return folder;
    if (const auto folder = folderFromUserDirs(); folder != juce::File())
        return folder;
    return homeFolder().getChildFile ("Documents");
}

juce::String libraryFileName (const juce::String& text, const juce::String& fallback)
{
    // The legal name is cut after being made legal, so the byte cap applies to what is actually
    // stored.
    const auto name = cutToBytes (juce::File::createLegalFileName (text), kMaxLibraryNameBytes);
    if (name.isEmpty() || name == "." || name == "..")
        return fallback;
    return name;
}

juce::File childOf (const juce::File& folder, const juce::String& name)
{
    // "~" and names with '\' are not rejected; they are joined literally as one component.
    if (folder.getFullPathName().isEmpty() || name.isEmpty() || name == "." || name == ".." || name.containsChar ('/'))
        return {};
    // The parent's path is absolute, so the joined text is taken as it stands.
    const auto parent = folder.getFullPathName();
    // Avoids a doubled slash when the parent is "/": "/" with "a" gives "/a".
    return juce::File (parent.endsWithChar ('/') ? parent + name : parent + "/" + name);
}

juce::File withExtension (const juce::File& file, const juce::String& extension)
{
    const auto name = file.getFileName();
    // The last dot decides: "a.b.blpreset" keeps "a.b"; ".x" has its dot at 0 and becomes just the
    // extension; a name with no dot gets the extension appended.
    const int dot = name.lastIndexOfChar ('.');
    return childOf (file.getParentDirectory(), (dot >= 0 ? name.substring (0, dot) : name) + extension);
}

bool makeFolder (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty())
        return false;
    // The result of createDirectory is not used; the isDirectory check after it decides.
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder.isDirectory();
}

bool folderLiesWithin (const juce::File& folder, const juce::File& root)
{
    const auto inner = realPath (folder), outer = realPath (root);
    if (inner.isEmpty() || outer.isEmpty())
        return false;
    // The added '/' keeps "/a/bc" from counting as inside "/a/b"; an outer path of "/" already
    // ends with one.
    return inner == outer || inner.startsWith (outer.endsWithChar ('/') ? outer : outer + "/");
}

} // namespace Brimlark
