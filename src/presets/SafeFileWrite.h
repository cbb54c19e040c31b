// Writing a file so that it is either wholly replaced or left as it was: the content goes to a
// hidden temporary sibling, which replaces the target only once written, flushed and closed.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Brimlark
{

// Writes `target` through a temporary sibling: `writeContent` fills the stream (and may return
// false to abandon the write); the sibling is flushed to disk, closed and then renamed over the
// target in one step. True only when all of that succeeded. On failure the sibling is removed and
// whatever was at `target` is untouched. An existing target keeps its permissions; a target that
// is a symbolic link is replaced by the new file, never written through.
bool writeFileSafely (const juce::File& target, const std::function<bool (juce::OutputStream&)>& writeContent);

// The framework's default text form of a document (declaration, CR LF lines, attributes wrapped
// past 60 columns), written as above.
bool writeXmlFileSafely (const juce::File& target, const juce::XmlElement& document);

} // namespace Brimlark
