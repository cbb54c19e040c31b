// The editor's text styles: the framework's default sans-serif typeface, bold or regular, by pixel height.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Brimlark
{

inline juce::Font boldFont (float height)
{
    return juce::Font (height, juce::Font::bold);
}

inline juce::Font regularFont (float height)
{
    return juce::Font (height, juce::Font::plain);
}

} // namespace Brimlark
