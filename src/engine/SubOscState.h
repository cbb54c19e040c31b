// Settings of the sub oscillator ("SUB CORE"), shared by every voice.
#pragma once

namespace Brimlark
{

struct SubOscState
{
    bool enabled = false;
    int shape = 0; // 0 Sine, 1 Fat Sine, 2 Triangle, 3 Saw, 4 Square, 5 Pulse
    int octave = 0;
    float fine = 0.0f;  // cents
    float phase = 0.0f; // shown and saved; every note starts the sub at phase 0
    float pan = 0.0f;
    float level = 0.75f;
    bool directOut = false; // mirrors dest == DirectOut
    int dest = 3;           // RouteDest, MainBus
};

} // namespace Brimlark
