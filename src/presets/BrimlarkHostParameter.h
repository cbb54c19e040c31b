// A host parameter that keeps no value of its own: it reads and writes an engine field through
// the functions it was built with, so the engine record stays the one source of truth.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace Brimlark
{

class BrimlarkAudioProcessor;

class BrimlarkHostParameter : public juce::AudioProcessorParameterWithID
{
public:
    using Reader = std::function<float()>;
    using Writer = std::function<void (float)>;
    using Formatter = std::function<juce::String (float)>;

    BrimlarkHostParameter (BrimlarkAudioProcessor& owner, const juce::String& id, const juce::String& name,
                           const juce::String& label, float defaultNormalised, Reader reader, Writer writer,
                           Formatter formatter, int steps, bool boolean);

    float getValue() const override;
    // Any thread, the audio thread included: a plain store into the engine, no allocation or lock.
    void setValue (float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override { return isBooleanParam; }
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;

    BrimlarkAudioProcessor* processor;
    float defaultValue;
    Reader getNormalised;
    Writer setNormalised;
    Formatter toText;
    int numSteps;
    bool isBooleanParam;
    bool gestureActive = false; // the editor holds an open change gesture on this parameter

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrimlarkHostParameter)
};

} // namespace Brimlark
