// Mixer strips and routing: strip gain, solo groups, sends and the weighted filter routing.
#include "engine/MixerRouting.h"

#include "engine/OscillatorMath.h"

#include <cmath>

namespace Brimlark
{
namespace
{
// Sends at or below this level are skipped; addStripSends and planSourceChannel both use it, so
// the per-sample and the planned paths agree on which sends count.
constexpr float kSendThreshold = 0.0005f;

// A null flag array or a channel outside 0..kNumRoutedChannels-1 reads as unset, so such a channel
// falls through to direct out in the routing below.
bool flagSet (const std::array<bool, kNumRoutedChannels>* flags, int channel) noexcept
{
    return flags != nullptr && channel >= 0 && channel < kNumRoutedChannels && (*flags)[(size_t) channel];
}
} // namespace

// A group counts as soloed when any of its strips is; the source group spans channels 0 to
// kNumSourceChannels-1.
SoloState SoloState::from (const std::array<MixerStrip, kNumMixerChannels>& strips) noexcept
{
    SoloState s;
    for (int c = 0; c < kNumSourceChannels; ++c)
        s.sourceSolo = s.sourceSolo || strips[(size_t) c].solo;
    s.filterSolo = strips[kChannelFilter1].solo || strips[kChannelFilter2].solo;
    s.busSolo = strips[kChannelBus1].solo || strips[kChannelBus2].solo;
    return s;
}

bool SoloState::isAudible (const std::array<MixerStrip, kNumMixerChannels>& strips, int channel) const noexcept
{
    if (channel < 0 || channel >= kNumMixerChannels)
        return false;
    const bool soloed = strips[(size_t) channel].solo;
    // This relies on the channel order: sources first, then filters up to kChannelFilter2, then
    // buses up to kChannelBus2. With only filter 1 soloed, filter 2 is silent while every source
    // stays audible.
    if (channel < kNumSourceChannels)
        return ! sourceSolo || soloed;
    if (channel <= kChannelFilter2)
        return ! filterSolo || soloed;
    if (channel <= kChannelBus2)
        return ! busSolo || soloed;
    return true; // OUTPUT only answers to its mute
}

StripGainPlan planStripGain (const MixerStrip& strip, bool audible) noexcept
{
    StripGainPlan plan;
    // A muted or unheard strip keeps the default plan, whose `silent` is true and gain 0.
    if (strip.mute || ! audible)
        return plan;
    plan.silent = false;
    // Dividing by the unity gain maps the fader's 0.85 to 1 and its 1.25 top to about 1.47.
    plan.gain = clampOr (strip.gain, 0.0f, kMaxStripGain, 0.0f) / kUnityStripGain;
    const float p = std::isfinite (strip.pan) ? strip.pan : 0.0f;
    // Past either end the pan formulas would give a negative factor (pan -1.5 makes panRight
    // -0.5), so these flags make the plan play one side only.
    plan.leftOnly = p < -1.0f;
    plan.rightOnly = p > 1.0f;
    // Pan 0.5 gives panLeft 0.5 and panRight 1; centre gives 1 on both sides.
    plan.panLeft = std::fmin (1.0f, 1.0f - p);
    plan.panRight = std::fmin (1.0f, 1.0f + p);
    return plan;
}

void addStripSends (MixBuses& buses, StereoPair s, const MixerStrip& strip) noexcept
{
    // A send never exceeds the full signal, so a stored infinity cannot flood a bus.
    if (strip.sendBus1 > kSendThreshold)
        buses.bus1.addScaled (s, std::fmin (strip.sendBus1, 1.0f));
    if (strip.sendBus2 > kSendThreshold)
        buses.bus2.addScaled (s, std::fmin (strip.sendBus2, 1.0f));
}

// A signal is added in full to every flagged bus, so two flags double its share of the mix.
void routeByBusFlags (MixBuses& buses, StereoPair s, int channel, const BusSourceFlags& flags) noexcept
{
    const bool toBus1 = flagSet (flags.bus1, channel);
    const bool toBus2 = flagSet (flags.bus2, channel);
    const bool toMain = flagSet (flags.main, channel);
    if (toBus1)
        buses.bus1.add (s);
    if (toBus2)
        buses.bus2.add (s);
    if (toMain)
        buses.mainBus.add (s);
    if (! toBus1 && ! toBus2 && ! toMain)
        buses.directOut.add (s);
}

void addRouteWeight (RouteWeights& weights, StereoPair s, int channel, const BusSourceFlags& flags) noexcept
{
    // A pair of (0.3, -0.2) adds 0.5 plus the floor to each bucket it is routed to.
    const float w = std::fabs (s.left) + std::fabs (s.right) + kRouteWeightFloor;
    const bool toBus1 = flagSet (flags.bus1, channel);
    const bool toBus2 = flagSet (flags.bus2, channel);
    const bool toMain = flagSet (flags.main, channel);
    if (toBus1)
        weights.bus1 += w;
    if (toBus2)
        weights.bus2 += w;
    if (toMain)
        weights.main += w;
    if (! toBus1 && ! toBus2 && ! toMain)
        weights.none += w;
}

SourceChannelPlan planSourceChannel (const MixerStrip& strip, bool audible, bool on, int dest, int channel,
                                     const BusSourceFlags& flags, bool filterSolo) noexcept
{
    SourceChannelPlan plan;
    plan.on = on;
    // The strip law of applyStripGain as two factors.
    const StereoPair unit = applyStripGain ({ 1.0f, 1.0f }, strip, audible);
    plan.gainLeft = unit.left;
    plan.gainRight = unit.right;
    plan.send1 = strip.sendBus1 > kSendThreshold ? std::fmin (strip.sendBus1, 1.0f) : 0.0f;
    plan.send2 = strip.sendBus2 > kSendThreshold ? std::fmin (strip.sendBus2, 1.0f) : 0.0f;
    plan.dest = dest;
    plan.toBus1 = flagSet (flags.bus1, channel);
    plan.toBus2 = flagSet (flags.bus2, channel);
    plan.toMain = flagSet (flags.main, channel);
    plan.toDirect = ! plan.toBus1 && ! plan.toBus2 && ! plan.toMain;
    // Any soloed filter strip makes the signal that bypasses the filters inaudible.
    plan.bypassAudible = ! filterSolo;
    return plan;
}

} // namespace Brimlark
