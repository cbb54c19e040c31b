// The plug-in window, bound to one processor.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Brimlark
{

class BrimlarkAudioProcessor;

class BrimlarkAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int kWidth = 1190;
    static constexpr int kHeight = 740;

    explicit BrimlarkAudioProcessorEditor (BrimlarkAudioProcessor&);
    void paint (juce::Graphics&) override;

private:
    BrimlarkAudioProcessor& processor;
};

} // namespace Brimlark
