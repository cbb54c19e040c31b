// Mixer strips and routing: the strip gain law, the solo groups and where each signal is summed.
#pragma once

#include "engine/MixerStrip.h"
#include "engine/SynthEnums.h"

#include <array>
#include <cmath>

namespace Brimlark
{

struct StereoPair
{
    float left = 0.0f, right = 0.0f;

    void clear() noexcept { left = right = 0.0f; }
    void add (StereoPair o) noexcept { left += o.left; right += o.right; }
    void addScaled (StereoPair o, float g) noexcept { left += o.left * g; right += o.right * g; }
    StereoPair scaled (float g) const noexcept { return { left * g, right * g }; }
};

// Keeps the larger magnitude of each side, for a meter's peak.
inline void trackPeak (StereoPair& peak, StereoPair s) noexcept
{
    const float left = std::fabs (s.left), right = std::fabs (s.right);
    peak.left = peak.left < left ? left : peak.left;
    peak.right = peak.right < right ? right : peak.right;
}

// Every routed source adds at least this to its filter's weights, so a silent one still counts.
constexpr float kRouteWeightFloor = 1.0e-7f;

// Share of a filter's output owed to each place its feeders were routed to.
struct RouteWeights
{
    float main = 0.0f, bus1 = 0.0f, bus2 = 0.0f, none = 0.0f;

    void add (const RouteWeights& o) noexcept { main += o.main; bus1 += o.bus1; bus2 += o.bus2; none += o.none; }
    float total() const noexcept { return main + bus1 + bus2 + none; }
};

// Which of the three buses take each routed channel (0-6): the buses' `src` flags.
struct BusSourceFlags
{
    const std::array<bool, kNumRoutedChannels>* main = nullptr;
    const std::array<bool, kNumRoutedChannels>* bus1 = nullptr;
    const std::array<bool, kNumRoutedChannels>* bus2 = nullptr;
};

// The sums one output sample is built from.
struct MixBuses
{
    StereoPair bus1, bus2, mainBus, directOut;
};

// Solo works in three independent groups: sources, filters, and the bus strips 1 and 2.
struct SoloState
{
    bool sourceSolo = false, filterSolo = false, busSolo = false;

    static SoloState from (const std::array<MixerStrip, kNumMixerChannels>& strips) noexcept;
    bool isAudible (const std::array<MixerStrip, kNumMixerChannels>& strips, int channel) const noexcept;
};

// Gain (0.85 = unity), pan and mute of one strip, worked out for applying to many samples.
struct StripGainPlan
{
    bool silent = true; // muted or not audible
    float gain = 0.0f, panLeft = 1.0f, panRight = 1.0f;
    bool leftOnly = false, rightOnly = false; // a pan past either end
};

StripGainPlan planStripGain (const MixerStrip& strip, bool audible) noexcept;

// applyStripGain for a plan that is heard and panned within both ends.
inline StereoPair applyPannedStripGain (StereoPair s, const StripGainPlan& plan) noexcept
{
    return { s.left * plan.gain * plan.panLeft, s.right * plan.gain * plan.panRight };
}

inline StereoPair applyStripGain (StereoPair s, const StripGainPlan& plan) noexcept
{
    if (plan.silent)
        return {};
    if (plan.leftOnly)
        return { s.left * plan.gain, 0.0f };
    if (plan.rightOnly)
        return { 0.0f, s.right * plan.gain };
    return applyPannedStripGain (s, plan);
}

// applyStripGain over a run of pairs, the plan's case chosen once.
inline void applyStripGainRun (const StereoPair* in, StereoPair* out, int count, const StripGainPlan& plan) noexcept
{
    if (plan.silent)
    {
        for (int j = 0; j < count; ++j)
            out[j] = {};
        return;
    }
    if (plan.leftOnly)
    {
        for (int j = 0; j < count; ++j)
            out[j] = { in[j].left * plan.gain, 0.0f };
        return;
    }
    if (plan.rightOnly)
    {
        for (int j = 0; j < count; ++j)
            out[j] = { 0.0f, in[j].right * plan.gain };
        return;
    }
    for (int j = 0; j < count; ++j)
        out[j] = applyPannedStripGain (in[j], plan);
}

// Gain (0.85 = unity), pan and mute of one strip applied to a stereo pair.
inline StereoPair applyStripGain (StereoPair s, const MixerStrip& strip, bool audible) noexcept
{
    return applyStripGain (s, planStripGain (strip, audible));
}

// Sends of a strip's output into bus 1 and bus 2 (sends of 0.0005 or less are skipped).
void addStripSends (MixBuses& buses, StereoPair s, const MixerStrip& strip) noexcept;

// Routes a signal by a channel's bus source flags: to every bus whose flag is set, or to
// direct out when none is.
void routeByBusFlags (MixBuses& buses, StereoPair s, int channel, const BusSourceFlags& flags) noexcept;

// Adds a source's level to the weights of the filter it feeds, by the buses that take it.
void addRouteWeight (RouteWeights& weights, StereoPair s, int channel, const BusSourceFlags& flags) noexcept;

// One source channel's strip and route for one sample, worked out once for every voice: the same
// results as applyStripGain, addStripSends, routeByBusFlags and addRouteWeight on that channel.
struct SourceChannelPlan
{
    bool on = false;                        // the source renders; a silent one still counts its route
    float gainLeft = 0.0f, gainRight = 0.0f; // strip gain times pan; 0 when muted or not audible
    float send1 = 0.0f, send2 = 0.0f;       // 0 at or below the send threshold
    int dest = 3;                           // RouteDest
    bool toBus1 = false, toBus2 = false, toMain = false, toDirect = false; // by the bus flags
    bool bypassAudible = true;              // a soloed filter strip silences what bypasses the filters
};

SourceChannelPlan planSourceChannel (const MixerStrip& strip, bool audible, bool on, int dest, int channel,
                                     const BusSourceFlags& flags, bool filterSolo) noexcept;

inline StereoPair applyPlannedGain (StereoPair s, const SourceChannelPlan& plan) noexcept
{
    return { s.left * plan.gainLeft, s.right * plan.gainRight };
}

inline void addPlannedSends (MixBuses& buses, StereoPair s, const SourceChannelPlan& plan) noexcept
{
    if (plan.send1 > 0.0f)
        buses.bus1.addScaled (s, plan.send1);
    if (plan.send2 > 0.0f)
        buses.bus2.addScaled (s, plan.send2);
}

inline void routePlanned (MixBuses& buses, StereoPair s, const SourceChannelPlan& plan) noexcept
{
    if (plan.toBus1)
        buses.bus1.add (s);
    if (plan.toBus2)
        buses.bus2.add (s);
    if (plan.toMain)
        buses.mainBus.add (s);
    if (plan.toDirect)
        buses.directOut.add (s);
}

// routePlanned for a run of pairs, bus by bus: each bus sum still takes the same parts in order.
inline void routePlannedRun (MixBuses* __restrict buses, const StereoPair* __restrict pairs, int count,
                             const SourceChannelPlan& plan) noexcept
{
    const auto addTo = [&] (StereoPair MixBuses::*bus)
    {
        for (int j = 0; j < count; ++j)
            (buses[j].*bus).add (pairs[j]);
    };
    if (plan.toBus1)
        addTo (&MixBuses::bus1);
    if (plan.toBus2)
        addTo (&MixBuses::bus2);
    if (plan.toMain)
        addTo (&MixBuses::mainBus);
    if (plan.toDirect)
        addTo (&MixBuses::directOut);
}

// The shares of routePlannedFilterSum, without the sends.
inline void routeFilterShares (MixBuses& buses, StereoPair s, const SourceChannelPlan& plan,
                               const RouteWeights& weights) noexcept
{
    const float total = weights.total();
    if (total > 0.0f && std::isfinite (total))
    {
        buses.bus1.addScaled (s, weights.bus1 / total);
        buses.bus2.addScaled (s, weights.bus2 / total);
        buses.directOut.addScaled (s, weights.none / total);
        const float mainShare = weights.main / total;
        if (mainShare == 0.0f)
            return;
        s = s.scaled (mainShare);
    }
    routePlanned (buses, s, plan);
}

// Routes a filter strip's summed output by the weights of its feeders, then the remainder by the
// filter channel's own plan (its sends and bus flags; see planSourceChannel).
inline void routePlannedFilterSum (MixBuses& buses, StereoPair s, const SourceChannelPlan& plan,
                                   const RouteWeights& weights) noexcept
{
    addPlannedSends (buses, s, plan);
    routeFilterShares (buses, s, plan, weights);
}

inline void addPlannedWeight (RouteWeights& weights, StereoPair s, const SourceChannelPlan& plan) noexcept
{
    const float w = std::fabs (s.left) + std::fabs (s.right) + kRouteWeightFloor;
    if (plan.toBus1)
        weights.bus1 += w;
    if (plan.toBus2)
        weights.bus2 += w;
    if (plan.toMain)
        weights.main += w;
    if (plan.toDirect)
        weights.none += w;
}

} // namespace Brimlark
