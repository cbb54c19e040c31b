// A document's outline read from its bytes without building its tree: where the root's start tag
// lies and where each element directly inside the root begins and ends.
#pragma once

#include "presets/SafeFileRead.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace Brimlark
{

struct ByteSpan
{
    std::size_t begin = 0, end = 0; // end is one past the last byte
};

enum class OutlineStatus
{
    ok,
    incomplete, // the bytes end before the part looked for is complete
    malformed   // not a document of ours: no root element, a type declaration, nesting too deep...
};

struct RootStartTag
{
    ByteSpan span;
    bool selfClosing = false;
};

// Finds the root element's start tag after the byte-order mark, the XML declaration, comments and
// processing instructions. A document type declaration makes the text malformed: ours never carry
// one, and the framework would expand the entities it declares.
OutlineStatus findRootStartTag (const char* data, std::size_t size, RootStartTag& tag);

// The spans of the elements directly inside the root, in document order. Malformed when elements
// nest deeper than a preset document may; incomplete when the root is not closed.
OutlineStatus listRootChildren (const char* data, std::size_t size, const RootStartTag& root,
                                std::vector<ByteSpan>& children);

// Whether the bytes hold a whole root element after the prolog: its start tag and, unless that
// closes on itself, the end of everything it opens.
bool isCompleteDocument (const char* data, std::size_t size);

// The root start tag as an element with its attributes and no children, parsed by the framework.
std::unique_ptr<juce::XmlElement> parseRootStartTag (const char* data, const RootStartTag& tag);

// The root element of a file with its attributes alone, read from the file's head (the whole file
// only when the start tag runs past the head). Null, with the reason in `status`, when the file is
// missing, not a regular file, over `maxBytes`, unreadable, or its start does not parse.
std::unique_ptr<juce::XmlElement> readRootElement (const juce::File& file, std::size_t maxBytes,
                                                   FileReadStatus& status);

} // namespace Brimlark
