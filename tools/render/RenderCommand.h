// The renderer's command, callable in-process so tests can drive it.
#pragma once

#include <juce_events/juce_events.h>

namespace Brimlark
{

// Exit status for bad arguments or unreadable or unwritable files.
constexpr int kRenderBadInput = 2;

// Runs one render; prints the summary line on stdout, or one error line on stderr.
int runRenderCommand (const juce::StringArray& args);

} // namespace Brimlark
