// The four ways a host parameter is bound to the engine: a generic mapping, a linear float, a
// switch and an integer. Each builds the parameter, hands it to the processor and lists it.
#pragma once

#include "presets/BrimlarkHostParameter.h"

#include <vector>

namespace Brimlark
{

// idx(v, n): a normalised value as one of n + 1 positions.
int normalisedIndex (float v, int n) noexcept;

class HostParameterRegistry
{
public:
    using IntFormatter = std::function<juce::String (int)>;

    explicit HostParameterRegistry (BrimlarkAudioProcessor& owner);

    BrimlarkHostParameter& addGenericParam (const juce::String& id, const juce::String& name, const juce::String& label,
                                            float defaultNormalised, BrimlarkHostParameter::Reader reader,
                                            BrimlarkHostParameter::Writer writer,
                                            BrimlarkHostParameter::Formatter formatter, int numSteps, bool isBoolean);
    // field = min + v (max - min); a range below 0.000001 counts as 0.000001.
    void addFloatParam (const juce::String& id, const juce::String& name, const juce::String& label, float& field,
                        float min, float max, float defaultValue);
    void addBoolParam (const juce::String& id, const juce::String& name, bool& field, bool defaultValue);
    // field = min + roundToInt(v (max - min)), limited to min..max.
    void addIntParam (const juce::String& id, const juce::String& name, const juce::String& label, int& field, int min,
                      int max, int defaultValue, IntFormatter format = {});

    // The catalogue's shorthands for its generic families.
    // An index field read as field / n and written as idx(v, n), its text from `names`.
    void addIndexParam (const juce::String& id, const juce::String& name, int& field, int n, float defaultNormalised,
                        std::function<juce::String (int)> nameOf);
    // A mixer channel's route destination, kept consistent through the processor's routing.
    void addRouteParam (const juce::String& id, const juce::String& name, int channel, float defaultNormalised);
    // An on/off switch with its own reader and writer.
    void addSwitchParam (const juce::String& id, const juce::String& name, float defaultNormalised,
                         BrimlarkHostParameter::Reader reader, BrimlarkHostParameter::Writer writer);

    BrimlarkAudioProcessor& processor;
};

} // namespace Brimlark

namespace Brimlark
{
// The VST3 parameter number a host stores automation under: derived from the ID string alone, so
// it never changes between builds, instances or hosts (the framework's wrapper computes it so).
juce::uint32 vst3ParameterNumber (const juce::String& parameterId) noexcept;
} // namespace Brimlark
