// Settings of filter 1 and filter 2, shared by every voice.
#pragma once

namespace Brimlark
{

struct FilterUnitState
{
    bool enabled = false;
    int model = 1; // FilterModel, LadderLp12
    float cutoffHz = 632.45f;
    float resonance = 0.0f; // 0..0.96
    float drive = 0.0f;
    float fatMorph = 0.0f;
    float mix = 1.0f;
    float pan = 0.0f;
    float level = 0.5f; // 0.5 = unity
    bool keytrack = false;
    // Mirrors of the sources' routes, kept by setChannelRouteDest; audio routes by the sources' dest.
    bool routeOscA = false, routeOscB = false, routeOscC = false, routeNoise = false, routeSub = false;
    bool serialToFilter2 = false;
    int dest = 3; // RouteDest, MainBus
};

} // namespace Brimlark
