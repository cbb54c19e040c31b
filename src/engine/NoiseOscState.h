// Settings of the noise oscillator ("TEXTURE"), shared by every voice.
#pragma once

namespace Brimlark
{

struct NoiseOscState
{
    bool enabled = false;
    int type = 0;        // noise sample 0-11
    float pitch = 0.5f;  // 0.5 = untransposed, 0..1 spans -24..+24 semitones
    float fine = 0.0f;   // cents
    float phase = 0.0f;  // start position 0-1
    float randPhase = 0.0f;
    float pan = 0.0f;
    float level = 0.25f;
    bool oneShot = false;
    bool keytrack = false;
    int dest = 3; // RouteDest, MainBus
};

} // namespace Brimlark
