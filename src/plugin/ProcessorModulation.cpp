// The modulation matrix: source values, slot evaluation and assignment.
#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{

float BrimlarkAudioProcessor::getModSourceValue (int source, int) const noexcept
{
    switch (source)
    {
        case (int) ModSource::ModWheel: return modWheelValue;
        case (int) ModSource::PitchBend: return (1.0f + pitchBendValue) * 0.5f;
        default: break;
    }
    if (source >= (int) ModSource::Macro1 && source <= (int) ModSource::Macro8)
        return macroValues[(size_t) (source - (int) ModSource::Macro1)];
    return 0.0f;
}

void BrimlarkAudioProcessor::assignModulation (int source, int destination, float amount)
{
    if (source == 0 || destination == 0)
        return;
    amount = std::isfinite (amount) ? juce::jlimit (-1.0f, 1.0f, amount) : 0.0f;

    for (auto& slot : modSlots)
    {
        if (slot.source == source && slot.destination == destination)
        {
            slot.bypassed = false;
            slot.amount = amount;
            return;
        }
    }
    for (auto& slot : modSlots)
    {
        if (slot.source == 0 || slot.destination == 0)
        {
            slot.source = source;
            slot.destination = destination;
            slot.bypassed = false;
            slot.amount = amount;
            return;
        }
    }
}

float BrimlarkAudioProcessor::getModulatedOffsetForDestination (int destination) const noexcept
{
    float sum = 0.0f;
    for (const auto& slot : modSlots)
        if (slot.isActive() && slot.destination == destination)
            sum += slot.currentOutput;
    return sum;
}

} // namespace Brimlark
