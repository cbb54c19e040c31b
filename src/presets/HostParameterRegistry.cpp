// The four ways a host parameter is bound to the engine: a generic mapping, a linear float, a
// switch and an integer. Each builds the parameter, hands it to the processor and lists it.
#include "presets/HostParameterRegistry.h"

#include "engine/SynthEnums.h"
#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{

// Rounds n times v to the nearest whole number and clamps it to 0..n, giving n + 1 positions. With
// n = 4, v = 0.6 gives roundToInt (2.4) = 2 and v = 0.7 gives 3. A v outside 0..1 still lands on
// an end position.
int normalisedIndex (float v, int n) noexcept
{
    return juce::jlimit (0, n, juce::roundToInt ((float) n * v));
}

HostParameterRegistry::HostParameterRegistry (BrimlarkAudioProcessor& owner) : processor (owner) {}

// Every other add method ends here. JUCE's addParameter takes ownership of the raw pointer, and
// hostParameters keeps a second, non-owning pointer to it. The order of calls therefore sets each
// parameter's host index.
BrimlarkHostParameter& HostParameterRegistry::addGenericParam (const juce::String& id, const juce::String& name,
                                                               const juce::String& label, float defaultNormalised,
                                                               BrimlarkHostParameter::Reader reader,
                                                               BrimlarkHostParameter::Writer writer,
                                                               BrimlarkHostParameter::Formatter formatter, int numSteps,
                                                               bool isBoolean)
{
    auto* parameter = new BrimlarkHostParameter (processor, id, name, label, defaultNormalised, std::move (reader),
                                                 std::move (writer), std::move (formatter), numSteps, isBoolean);
    processor.addParameter (parameter);
    processor.hostParameters.push_back (parameter);
    return *parameter;
}

void HostParameterRegistry::addFloatParam (const juce::String& id, const juce::String& name, const juce::String& label,
                                           float& field, float min, float max, float defaultValue)
{
    // Keeps the divisions below away from zero when max equals min.
    const float range = juce::jmax (max - min, 0.000001f);
    // The reader holds a pointer to the field and the writer holds a reference to it, so the field
    // must outlive the parameter.
    const auto* f = &field;
    auto text = [label, min, range] (float v)
    {
        const float actual = min + v * range;
        // Ranges of 2 or less show v as a percentage of travel, so with 0..1, v = 0.25 shows "25
        // %". Wider ranges show the actual value rounded, so with 0..100, v = 0.5 shows "50 %".
        if (label == "%")
            return juce::String (range <= 2.0f ? juce::roundToInt (v * 100.0f) : juce::roundToInt (actual)) + " %";
        // Any other label prints the actual value to two decimals, for example "-6.00 dB".
        const auto number = juce::String (actual, 2);
        return label.isEmpty() ? number : number + " " + label;
    };
    // The default is turned into a normalised value and clamped, so a default outside min..max
    // lands on the nearer end.
    addGenericParam (
        id, name, label, juce::jlimit (0.0f, 1.0f, (defaultValue - min) / range),
        [f, min, range] { return (*f - min) / range; }, [&field, min, range] (float v) { field = min + v * range; },
        std::move (text), 0, false);
}

void HostParameterRegistry::addBoolParam (const juce::String& id, const juce::String& name, bool& field,
                                          bool defaultValue)
{
    const auto* f = &field;
    // Any normalised value of 0.5 or more writes true.
    addGenericParam (
        id, name, {}, defaultValue ? 1.0f : 0.0f, [f] { return *f ? 1.0f : 0.0f; },
        [&field] (float v) { field = v >= 0.5f; }, [] (float v) { return juce::String (v < 0.5f ? "Off" : "On"); }, 2,
        true);
}

void HostParameterRegistry::addIntParam (const juce::String& id, const juce::String& name, const juce::String& label,
                                         int& field, int min, int max, int defaultValue, IntFormatter format)
{
    // A minimum range of 1 avoids dividing by zero when min equals max.
    const int range = juce::jmax (max - min, 1);
    const auto* f = &field;
    // For example, with min 0, max 7 and v 0.4, the result is 0 + roundToInt (2.8) = 3.
    const auto valueOf = [min, max, range] (float v)
    { return juce::jlimit (min, max, min + juce::roundToInt (v * (float) range)); };
    auto text = [valueOf, label, format] (float v)
    {
        const int i = valueOf (v);
        // A supplied formatter replaces the number and the label entirely.
        if (format)
            return format (i);
        return label.isEmpty() ? juce::String (i) : juce::String (i) + " " + label;
    };
    // Uses range + 1 steps, one for each integer in min..max.
    addGenericParam (
        id, name, label, juce::jlimit (0.0f, 1.0f, (float) (defaultValue - min) / (float) range),
        [f, min, range] { return (float) ((double) *f - min) / (float) range; },
        [&field, valueOf] (float v) { field = valueOf (v); }, std::move (text), range + 1, false);
}

void HostParameterRegistry::addIndexParam (const juce::String& id, const juce::String& name, int& field, int n,
                                           float defaultNormalised, std::function<juce::String (int)> nameOf)
{
    const auto* f = &field;
    // The reader gives field / n, and the writer snaps through normalisedIndex, so a field of 2
    // with n = 4 reads as 0.5.
    addGenericParam (
        id, name, {}, defaultNormalised, [f, n] { return (float) *f / (float) n; },
        [&field, n] (float v) { field = normalisedIndex (v, n); },
        [nameOf, n] (float v) { return nameOf (normalisedIndex (v, n)); }, n + 1, false);
}

void HostParameterRegistry::addRouteParam (const juce::String& id, const juce::String& name, int channel,
                                           float defaultNormalised)
{
    // Reads and writes go through the processor's route getter and setter rather than a field, so
    // the processor's routing logic runs on every host write.
    auto* p = &processor;
    // kNumRouteDests destinations map to positions 0..kNumRouteDests - 1.
    constexpr int n = kNumRouteDests - 1;
    addGenericParam (
        id, name, {}, defaultNormalised, [p, channel] { return (float) p->getChannelRouteDest (channel) / (float) n; },
        [p, channel] (float v) { p->setChannelRouteDest (channel, normalisedIndex (v, n)); },
        [] (float v) { return getRouteDestName (normalisedIndex (v, n)); }, n + 1, false);
}

void HostParameterRegistry::addSwitchParam (const juce::String& id, const juce::String& name, float defaultNormalised,
                                            BrimlarkHostParameter::Reader reader, BrimlarkHostParameter::Writer writer)
{
    // Passes an empty formatter and two steps.
    addGenericParam (id, name, {}, defaultNormalised, std::move (reader), std::move (writer), {}, 2, true);
}

} // namespace Brimlark

namespace Brimlark
{
// The number depends only on the ID text, so renaming an ID gives it a new number. Any automation
// stored under the old number no longer reaches it.
juce::uint32 vst3ParameterNumber (const juce::String& parameterId) noexcept
{
    // The wrapper's hash of the ID, with the top bit cleared as some hosts need.
    return (juce::uint32) parameterId.hashCode() & 0x7fffffffu;
}
} // namespace Brimlark
