// Routing: where each mixer channel sends its signal, kept equal in every record that mirrors it.
#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{
namespace
{
// Filter1And2 counts as a filter destination alongside the two single filters.
bool isFilterDest (int dest) noexcept
{
    return dest == (int) RouteDest::Filter1 || dest == (int) RouteDest::Filter2 || dest == (int) RouteDest::Filter1And2;
}
} // namespace

// Reads the route from the source's own record, not from its mixer strip. Unlisted channels report
// MainBus.
int BrimlarkAudioProcessor::sourceDest (int channel) const noexcept
{
    switch (channel)
    {
        case kChannelSub: return sub.dest;
        case kChannelOscA: return oscs[0].dest;
        case kChannelOscB: return oscs[1].dest;
        case kChannelOscC: return oscs[2].dest;
        case kChannelNoise: return noise.dest;
        case kChannelFilter1: return filters[0].dest;
        case kChannelFilter2: return filters[1].dest;
        default: return (int) RouteDest::MainBus;
    }
}

// Relies on the channel numbering: kChannelSub..kChannelFilter2 read their own records,
// kChannelBus1..kChannelOutput read their mixer strip, and anything else reads MainBus.
int BrimlarkAudioProcessor::getChannelRouteDest (int channel) const noexcept
{
    if (channel >= kChannelSub && channel <= kChannelFilter2)
        return sourceDest (channel);
    if (channel >= kChannelBus1 && channel <= kChannelOutput)
        return mixerStrips[(size_t) channel].dest;
    return (int) RouteDest::MainBus;
}

// An out-of-range channel is ignored, and an out-of-range destination becomes MainBus. One call
// updates the source record, the filters' input flags, the mixer strip and the per-bus source
// flags, so they always agree.
void BrimlarkAudioProcessor::setChannelRouteDest (int channel, int dest)
{
    if (channel < 0 || channel >= kNumMixerChannels)
        return;
    if (dest < 0 || dest >= kNumRouteDests)
        dest = (int) RouteDest::MainBus;

    // Source channels come first in the numbering. Any source channel not named in the switch is
    // written to the noise record.
    if (channel < kNumSourceChannels)
    {
        switch (channel)
        {
            case kChannelSub:
                sub.dest = dest;
                sub.directOut = dest == (int) RouteDest::DirectOut;
                break;
            case kChannelOscA: oscs[0].dest = dest; break;
            case kChannelOscB: oscs[1].dest = dest; break;
            case kChannelOscC: oscs[2].dest = dest; break;
            default: noise.dest = dest; break;
        }
        // Filter1And2 sets both flags. Any non-filter destination clears both, so moving a source
        // off the filters also takes it out of both filter inputs.
        const bool toFilter1 = dest == (int) RouteDest::Filter1 || dest == (int) RouteDest::Filter1And2;
        const bool toFilter2 = dest == (int) RouteDest::Filter2 || dest == (int) RouteDest::Filter1And2;
        for (int f = 0; f < kNumFilters; ++f)
        {
            auto& flt = filters[(size_t) f];
            const bool on = f == 0 ? toFilter1 : toFilter2;
            switch (channel)
            {
                case kChannelSub: flt.routeSub = on; break;
                case kChannelOscA: flt.routeOscA = on; break;
                case kChannelOscB: flt.routeOscB = on; break;
                case kChannelOscC: flt.routeOscC = on; break;
                default: flt.routeNoise = on; break;
            }
        }
    }
    else if (channel == kChannelFilter1)
    {
        // Filter 1 cannot feed itself: a filter destination means series into filter 2.
        if (dest == (int) RouteDest::Filter1 || dest == (int) RouteDest::Filter1And2)
            dest = (int) RouteDest::Filter2;
        filters[0].dest = dest;
        // Series mode is on exactly when filter 1 ends up routed to Filter2, including when
        // Filter1 or Filter1And2 were remapped above.
        filters[1].serialToFilter2 = dest == (int) RouteDest::Filter2;
    }
    else if (channel == kChannelFilter2)
    {
        // Filter 2 may not feed any filter, so every filter destination falls back to the main
        // bus.
        if (isFilterDest (dest))
            dest = (int) RouteDest::MainBus;
        filters[1].dest = dest;
    }
    else if (channel == kChannelBus1)
    {
        // Bus 1 may feed Bus2 or DirectOut. Everything else falls back to the main bus.
        if (dest != (int) RouteDest::Bus2 && dest != (int) RouteDest::DirectOut)
            dest = (int) RouteDest::MainBus;
    }
    else if (dest != (int) RouteDest::DirectOut)
    {
        // Remaining channels, such as bus 2 and the output, can only go to DirectOut or the main
        // bus.
        dest = (int) RouteDest::MainBus;
    }

    // The strip always stores the corrected destination, so getChannelRouteDest reports the route
    // actually in force.
    mixerStrips[(size_t) channel].dest = dest;

    // Only channels up to filter 2 have per-bus source flags. A channel routed to a filter or to
    // MainBus is flagged as a source of bus 0. Bus1 sets only bus 1's flag, Bus2 only bus 2's, and
    // DirectOut clears all three.
    if (channel <= kChannelFilter2)
    {
        auto& mainSrc = fxBuses[0].src[(size_t) channel];
        auto& bus1Src = fxBuses[1].src[(size_t) channel];
        auto& bus2Src = fxBuses[2].src[(size_t) channel];
        mainSrc = isFilterDest (dest) || dest == (int) RouteDest::MainBus;
        bus1Src = dest == (int) RouteDest::Bus1;
        bus2Src = dest == (int) RouteDest::Bus2;
    }
    zonesDirty.store (true);
}

BusSourceFlags BrimlarkAudioProcessor::busSourceFlags() const noexcept
{
    // The pointers refer to the processor's own bus records and stay valid as long as the
    // processor lives.
    return { &fxBuses[0].src, &fxBuses[1].src, &fxBuses[2].src };
}

} // namespace Brimlark
