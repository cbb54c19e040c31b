// Runs one effect bus per stereo sample: the chain walk, meters, and the modulation of unit records.
#pragma once

#include "effects/FXBusState.h"
#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"
#include "engine/ModulationSlot.h"

#include <array>

namespace Brimlark
{

using EffectiveUnitParams = std::array<FXUnitParams, kMaxChainUnits>;

// Decay per sample of a meter whose unit is bypassed, and of one that ran.
constexpr float kBypassedMeterDecay = 0.9995f;
constexpr float kActiveMeterDecay = 0.9992f;
// A unit whose mix is at or below this passes the sample and advances nothing.
constexpr float kUnitMixGate = 0.001f;

// The positions' records are small; the delay lines come only with the units that use them.
class FXBusProcessor : public FXChainMemory
{
public:
    // The longest run a chain processes in one piece.
    static constexpr int kMaxFXRun = 16;

    // Runs the chain on one stereo sample in place. effective holds the record in effect at each
    // position (see buildEffectiveUnitParams); null reads the bus's records unmodulated.
    void processStereoSample (float& left, float& right, const FXBusState& bus, float sampleRate, float bpm,
                              const EffectiveUnitParams* effective) noexcept;

    // The same for a run of samples with the same records.
    void processStereoRun (float* left, float* right, int count, const FXBusState& bus, float sampleRate, float bpm,
                           const EffectiveUnitParams* effective) noexcept;

    void reset() noexcept;

    // Message thread: the lines a unit type needs at a position, kept until this processor goes.
    void takeUnitMemory (std::size_t position, FXUnitType type) noexcept override;

    // The bytes of delay lines the positions hold.
    std::size_t lineBytesHeld() const noexcept;

    std::array<SingleFXSlotProcessor, kMaxChainUnits> slots;

    // Read by the editor without locking.
    std::array<float, kMaxChainUnits> slotMeters {};
    std::array<float, kNumFXUnitTypes> typeMeters {};
    std::array<float, 4> compressorMeters { 1.0f, 1.0f, 1.0f, 0.0f }; // low, mid, high gain; reduction dB
    int scopeIndex = 0; // goniometer write index of the imager that ran last
    int scopeSlot = -1; // chain position of that imager, -1 before any
};

// The record with the mod-matrix sums of the type's destinations added, each control held to 0..1.
FXUnitParams getModulatedFXUnitParams (int type, const FXUnitParams& params, const ModulationSlot* slots,
                                       int numSlots) noexcept;

// Builds the record in effect at each of the first 16 positions of a bus: modulated when the
// unit is enabled, copied unchanged when it is not. Positions past the chain are left disabled:
// those below `previousLength` (what the last build of `out` returned) are disabled here, the
// ones past it already were. Returns the number of positions built.
std::size_t buildEffectiveUnitParams (const FXBusState& bus, const ModulationSlot* slots, int numSlots,
                                      EffectiveUnitParams& out, std::size_t previousLength = kMaxChainUnits) noexcept;

} // namespace Brimlark
