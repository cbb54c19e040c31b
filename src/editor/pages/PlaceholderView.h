// An area whose panel is not built yet: its fill and its caption, so the window keeps its layout.
#pragma once

#include "editor/EditorView.h"

namespace Brimlark
{

class PlaceholderView final : public EditorView
{
public:
    PlaceholderView (BrimlarkAudioProcessorEditor& owner, juce::Rectangle<float> area, juce::Colour fill,
                     juce::String caption)
        : EditorView (owner), area (area), fill (fill), caption (std::move (caption))
    {
    }

    void paintStatic (juce::Graphics& g) override;

private:
    juce::Rectangle<float> area;
    juce::Colour fill;
    juce::String caption;
};

} // namespace Brimlark
