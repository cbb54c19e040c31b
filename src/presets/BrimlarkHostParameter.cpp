// A host parameter that keeps no value of its own: it reads and writes an engine field through
// the functions it was built with, so the engine record stays the one source of truth.
#include "presets/BrimlarkHostParameter.h"

#include "engine/OscillatorMath.h"
#include "plugin/BrimlarkAudioProcessor.h"

#include <cstdlib>

namespace Brimlark
{
namespace
{
// The framework's value for a parameter without steps.
constexpr int kContinuousSteps = 0x7fffffff;

// The leading decimal number of a text: optional sign, digits, decimal point, exponent; trailing
// text such as a unit is ignored, and a text without a number reads 0.
double leadingNumber (const juce::String& text)
{
    const auto s = text.trimStart().toStdString();
    std::size_t i = 0;
    const auto digitsFrom = [&s] (std::size_t at)
    {
        std::size_t end = at;
        while (end < s.size() && s[end] >= '0' && s[end] <= '9')
            ++end;
        return end;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const std::size_t intEnd = digitsFrom (i);
    std::size_t end = intEnd;
    bool anyDigit = intEnd > i;
    if (end < s.size() && s[end] == '.')
    {
        const std::size_t fracEnd = digitsFrom (end + 1);
        anyDigit = anyDigit || fracEnd > end + 1;
        end = fracEnd;
    }
    if (! anyDigit)
        return 0.0;
    if (end < s.size() && (s[end] == 'e' || s[end] == 'E'))
    {
        std::size_t e = end + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-'))
            ++e;
        const std::size_t expEnd = digitsFrom (e);
        if (expEnd > e)
            end = expEnd;
    }
    // An exponent past the double range gives an infinity, which the caller clamps.
    return std::strtod (s.substr (0, end).c_str(), nullptr);
}
} // namespace

BrimlarkHostParameter::BrimlarkHostParameter (BrimlarkAudioProcessor& owner, const juce::String& id,
                                              const juce::String& name, const juce::String& label,
                                              float defaultNormalised, Reader reader, Writer writer,
                                              Formatter formatter, int steps, bool boolean)
    : juce::AudioProcessorParameterWithID (juce::ParameterID { id, 1 }, name,
                                           juce::AudioProcessorParameterWithIDAttributes().withLabel (label)),
      processor (&owner), defaultValue (clampUnit (defaultNormalised)), getNormalised (std::move (reader)),
      setNormalised (std::move (writer)), toText (std::move (formatter)), numSteps (steps), isBooleanParam (boolean)
{
}

float BrimlarkHostParameter::getValue() const
{
    if (! getNormalised)
        return defaultValue;
    return clampUnit (getNormalised());
}

void BrimlarkHostParameter::setValue (float newValue)
{
    if (setNormalised)
        setNormalised (clampUnit (newValue));
    processor->zonesDirty.store (true);
}

int BrimlarkHostParameter::getNumSteps() const
{
    return numSteps > 1 ? numSteps : kContinuousSteps;
}

bool BrimlarkHostParameter::isDiscrete() const
{
    return numSteps > 1 || isBooleanParam;
}

juce::String BrimlarkHostParameter::getText (float normalisedValue, int) const
{
    const float v = clampUnit (normalisedValue);
    if (toText)
        return toText (v);
    if (isBooleanParam)
        return v < 0.5f ? "Off" : "On";
    if (label.equalsIgnoreCase ("%"))
        return juce::String (juce::roundToInt (v * 100.0f)) + " %";
    const auto number = juce::String (v * 100.0f, 1);
    return label.isEmpty() ? number : number + " " + label;
}

float BrimlarkHostParameter::getValueForText (const juce::String& text) const
{
    if (isBooleanParam)
        return (text.containsIgnoreCase ("on") || text.containsIgnoreCase ("true") || text.trim() == "1") ? 1.0f : 0.0f;
    // Every typed number is a percentage of the normalised range, whatever the unit.
    return clampUnit ((float) (leadingNumber (text) * 0.01));
}

} // namespace Brimlark
