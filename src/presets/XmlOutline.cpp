// A document's outline read from its bytes without building its tree: where the root's start tag
// lies and where each element directly inside the root begins and ends.
#include "presets/XmlOutline.h"

#include "presets/PresetDocument.h"

#include <cstring>
#include <string_view>

namespace Brimlark
{
namespace
{
// The head read first: our root start tags take a few hundred bytes.
constexpr std::size_t kHeadBytes = 16 * 1024;

bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool startsWith (const char* data, std::size_t size, std::size_t at, const char* prefix)
{
    const auto n = std::strlen (prefix);
    return at + n <= size && std::memcmp (data + at, prefix, n) == 0;
}

constexpr std::size_t kNotFound = std::string_view::npos;

// The position just after the next `terminator` from `at`; kNotFound when there is none.
std::size_t skipPast (const char* data, std::size_t size, std::size_t at, const char* terminator)
{
    const std::string_view text (data, size);
    const auto found = at <= size ? text.find (terminator, at) : kNotFound;
    return found == kNotFound ? kNotFound : found + std::strlen (terminator);
}

// From a '<' that opens a tag: the position after its '>', quotes respected; kNotFound when the
// bytes end first. Sets `selfClosing` for a tag ending in "/>".
std::size_t skipTag (const char* data, std::size_t size, std::size_t at, bool& selfClosing)
{
    selfClosing = false;
    char previous = 0;
    for (++at; at < size; ++at)
    {
        const char c = data[at];
        if (c == '"' || c == '\'')
        {
            const auto* close = static_cast<const char*> (std::memchr (data + at + 1, c, size - at - 1));
            if (close == nullptr)
                return kNotFound;
            at = (std::size_t) (close - data);
            previous = c;
            continue;
        }
        if (c == '>')
        {
            selfClosing = previous == '/';
            return at + 1;
        }
        previous = c;
    }
    return kNotFound;
}

// A comment, processing instruction or CDATA section at `at`: the position after it, `at` itself
// when there is none there, kNotFound when the bytes end inside it.
std::size_t skipMarkup (const char* data, std::size_t size, std::size_t at)
{
    if (startsWith (data, size, at, "<!--"))
        return skipPast (data, size, at + 4, "-->");
    if (startsWith (data, size, at, "<![CDATA["))
        return skipPast (data, size, at + 9, "]]>");
    if (startsWith (data, size, at, "<?"))
        return skipPast (data, size, at + 2, "?>");
    return at;
}
} // namespace

OutlineStatus findRootStartTag (const char* data, std::size_t size, RootStartTag& tag)
{
    std::size_t at = startsWith (data, size, 0, "\xEF\xBB\xBF") ? 3 : 0;
    for (;;)
    {
        while (at < size && isSpace (data[at]))
            ++at;
        if (at >= size)
            return OutlineStatus::incomplete;
        if (data[at] != '<')
            return OutlineStatus::malformed;
        if (startsWith (data, size, at, "<!--") || startsWith (data, size, at, "<?"))
        {
            at = skipMarkup (data, size, at);
            if (at == kNotFound)
                return OutlineStatus::incomplete;
            continue;
        }
        if (at + 1 >= size)
            return OutlineStatus::incomplete;
        if (data[at + 1] == '!' || data[at + 1] == '/')
            return OutlineStatus::malformed; // a type declaration, or an end tag before any start
        bool selfClosing = false;
        const auto end = skipTag (data, size, at, selfClosing);
        if (end == kNotFound)
            return OutlineStatus::incomplete;
        tag = { { at, end }, selfClosing };
        return OutlineStatus::ok;
    }
}

OutlineStatus listRootChildren (const char* data, std::size_t size, const RootStartTag& root,
                                std::vector<ByteSpan>& children)
{
    children.clear();
    if (root.selfClosing)
        return OutlineStatus::ok;

    // Depth 1 is inside the root; a child starts where depth 1 meets a start tag.
    int depth = 1;
    std::size_t childStart = 0;
    for (auto at = root.span.end; at < size;)
    {
        const auto* next = static_cast<const char*> (std::memchr (data + at, '<', size - at));
        if (next == nullptr)
            break;
        at = (std::size_t) (next - data);

        if (const auto after = skipMarkup (data, size, at); after != at)
        {
            if (after == kNotFound)
                return OutlineStatus::incomplete;
            at = after;
            continue;
        }
        if (startsWith (data, size, at, "<!"))
            return OutlineStatus::malformed;

        bool selfClosing = false;
        const auto end = skipTag (data, size, at, selfClosing);
        if (end == kNotFound)
            return OutlineStatus::incomplete;

        if (startsWith (data, size, at, "</"))
        {
            if (--depth == 0)
                return OutlineStatus::ok;
            if (depth == 1)
                children.push_back ({ childStart, end });
        }
        else if (selfClosing)
        {
            if (depth == 1)
                children.push_back ({ at, end });
        }
        else
        {
            if (depth == 1)
                childStart = at;
            // The root and a preset document's own nesting.
            if (++depth > kMaxPresetNesting + 1)
                return OutlineStatus::malformed;
        }
        at = end;
    }
    return OutlineStatus::incomplete;
}

bool isCompleteDocument (const char* data, std::size_t size)
{
    RootStartTag tag;
    std::vector<ByteSpan> children;
    return findRootStartTag (data, size, tag) == OutlineStatus::ok
           && listRootChildren (data, size, tag, children) == OutlineStatus::ok;
}

std::unique_ptr<juce::XmlElement> parseRootStartTag (const char* data, const RootStartTag& tag)
{
    // The tag closed on itself, so the framework reads its attributes and nothing more.
    auto end = tag.span.end - 1; // the '>'
    if (tag.selfClosing)
        --end;
    auto text = textFromUtf8 (data + tag.span.begin, end - tag.span.begin);
    return parsePresetText (text + "/>");
}

std::unique_ptr<juce::XmlElement> readRootElement (const juce::File& file, std::size_t maxBytes, FileReadStatus& status)
{
    juce::MemoryBlock bytes;
    juce::int64 fileSize = 0;
    status = readFileHead (file, kHeadBytes, maxBytes, bytes, fileSize);
    if (status != FileReadStatus::ok)
        return nullptr;

    RootStartTag tag;
    auto outline = findRootStartTag (static_cast<const char*> (bytes.getData()), bytes.getSize(), tag);
    if (outline == OutlineStatus::incomplete && (juce::int64) bytes.getSize() < fileSize)
    {
        status = readFileBytes (file, maxBytes, bytes);
        if (status != FileReadStatus::ok)
            return nullptr;
        outline = findRootStartTag (static_cast<const char*> (bytes.getData()), bytes.getSize(), tag);
    }
    auto root =
        outline == OutlineStatus::ok ? parseRootStartTag (static_cast<const char*> (bytes.getData()), tag) : nullptr;
    if (root == nullptr)
        status = FileReadStatus::notXml;
    return root;
}

} // namespace Brimlark
