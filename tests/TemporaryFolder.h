// A fresh folder in the system's temporary folder for one test process: test processes run side
// by side, so a name merely unused when asked for could be handed to two of them.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace Brimlark::testing
{

// Creates the folder "<prefix>-XXXXXX" with a name no other process gets; an empty File when it
// cannot be created.
inline juce::File makeTemporaryFolder (const char* prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (juce::String (prefix) + "-XXXXXX")
                       .getFullPathName()
                       .toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
        return {};
    return juce::File (juce::String::fromUTF8 (pattern.c_str()));
}

} // namespace Brimlark::testing
