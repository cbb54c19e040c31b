// The plug-in window: for now a plain panel with the product name.
#include "editor/BrimlarkAudioProcessorEditor.h"

#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{

BrimlarkAudioProcessorEditor::BrimlarkAudioProcessorEditor (BrimlarkAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (kWidth, kHeight);
}

void BrimlarkAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF10131A));
    g.setColour (juce::Colours::white);
    g.setFont (28.0f);
    g.drawText ("Brimlark", getLocalBounds().removeFromTop (80), juce::Justification::centred);
    g.setFont (16.0f);
    g.drawText (processor.getProgramName (processor.getCurrentProgram()), getLocalBounds().withTrimmedTop (80).removeFromTop (30),
                juce::Justification::centred);
}

} // namespace Brimlark
