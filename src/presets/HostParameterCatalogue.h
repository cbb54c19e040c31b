// The host parameter catalogue in its fixed order: every block registers its parameters through
// the registry, and the order of registration is the host's parameter index.
#pragma once

#include "presets/HostParameterRegistry.h"

namespace Brimlark
{

constexpr int kNumHostParameters = 915;

// Global, macros, sub and noise, OSC A-C, filters, envelopes, LFOs and mixer strips (0-306).
void registerSynthParameters (HostParameterRegistry& registry);
// Bus parallel sends, the effect units of the three buses and the master equaliser (307-811).
void registerEffectParameters (HostParameterRegistry& registry);
// Arpeggiator and clip player (812-850).
void registerSequencerParameters (HostParameterRegistry& registry);
// The 32 matrix slots' amount and bipolar switch (851-914).
void registerModulationSlotParameters (HostParameterRegistry& registry);

} // namespace Brimlark
