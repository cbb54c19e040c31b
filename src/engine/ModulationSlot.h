// One of the 32 modulation matrix slots.
#pragma once

namespace Brimlark
{

constexpr int kNumModSlots = 32;

struct ModulationSlot
{
    int source = 0;      // ModSource
    int destination = 0; // ModDestination
    float amount = 0.0f; // -1..1
    float curve = 0.0f;
    int auxSource = 0;
    float auxCurve = 0.0f; // stored and shown only
    bool bipolar = false;
    bool auxInvert = false;
    float outScale = 1.0f;
    bool bypassed = false;
    float currentOutput = 0.0f; // run-time, written every control step

    bool isActive() const noexcept { return ! bypassed && source != 0 && destination != 0; }
};

} // namespace Brimlark
