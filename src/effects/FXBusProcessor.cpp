// The effect bus chain walk, its meters, and the modulation of unit records by the matrix.
#include "effects/FXBusProcessor.h"

#include "effects/units/Chorus.h"
#include "effects/units/Compressor.h"
#include "effects/units/Delay.h"
#include "effects/units/Distortion.h"
#include "effects/units/Ensemble3D.h"
#include "effects/units/Equalizer.h"
#include "effects/units/FilterUnit.h"
#include "effects/units/Flanger.h"
#include "effects/units/Phaser.h"
#include "effects/units/PrismShift.h"
#include "effects/units/Reverb.h"
#include "effects/units/StereoImager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Brimlark
{

namespace
{
    constexpr int kControlsPerUnit = 9; // param1..param8, mix

    constexpr int dest (ModDestination first, int offset = 0) { return (int) first + offset; }

    // The ModDestination each control of a unit type answers to, param1..param8 then mix; 0 = none.
    constexpr std::array<std::array<int, kControlsPerUnit>, kNumFXUnitTypes> kFXUnitModDestinations { {
        { 45, 46, 47, 48, 49, 0, 0, 0, 50 },                                   // Ensemble3D
        { dest (ModDestination::FxDistortionDrive), 51, 52, 53, 0, 0, 0, 0, 54 }, // Distortion
        { 55, 56, 57, 58, 0, 0, 0, 0, 59 },                                    // Flanger
        { 60, 61, 62, 63, 64, 0, 0, 0, 65 },                                   // Phaser
        { 66, 67, 68, 69, 70, 71, 0, 0, 72 },                                  // Chorus
        { 73, 74, 75, 76, 77, 0, 0, 0, dest (ModDestination::FxDelayMix) },    // Delay
        { 78, 79, 80, 81, 82, 0, 0, 0, 83 },                                   // Compressor
        { 84, 85, 86, 87, 88, 89, 0, 0, dest (ModDestination::FxReverbMix) },  // Reverb
        { 90, 91, 92, 93, 94, 95, 0, 0, 96 },                                  // Equalizer
        { 97, 98, 99, 100, 101, 0, 0, 0, 102 },                                // Filter
        { 103, 104, 105, 106, 107, 108, 109, 110, 111 },                       // PrismShift
        { 112, 113, 114, 115, 116, 0, 0, 0, 117 },                             // StereoImager
    } };
    static_assert (kFXUnitModDestinations[0][0] == dest (ModDestination::FxEnsembleRate));
    static_assert (kFXUnitModDestinations[1][1] == dest (ModDestination::FxDistortionFreq));
    static_assert (kFXUnitModDestinations[7][0] == dest (ModDestination::FxReverbSize));
    static_assert (kFXUnitModDestinations[11][8] == dest (ModDestination::FxImagerLowWidth, 5));
    constexpr int kFirstFXDestination = 42, kLastFXDestination = 117;

    std::array<float*, kControlsPerUnit> controlsOf (FXUnitParams& p) noexcept
    {
        return { &p.param1, &p.param2, &p.param3, &p.param4, &p.param5, &p.param6, &p.param7, &p.param8, &p.mix };
    }

    // A non-finite setting is read as 0, so it can neither stick in a state nor index memory.
    void sanitiseControls (FXUnitParams& p) noexcept
    {
        for (auto* control : controlsOf (p))
            if (! std::isfinite (*control))
                *control = 0.0f;
    }

    bool controlsAreFinite (const FXUnitParams& p) noexcept
    {
        return std::isfinite (p.param1 + p.param2 + p.param3 + p.param4 + p.param5 + p.param6 + p.param7
                              + p.param8 + p.mix);
    }

    // A non-finite input would poison every delay line of the chain: the pair becomes silence. Checked
    // on the bits first, which vectorises: almost always every sample is finite.
    void silenceNonFinite (float* left, float* right, int count) noexcept
    {
        constexpr std::uint32_t kExponent = 0x7f800000u;
        std::uint32_t nonFinite = 0;
        for (int i = 0; i < count; ++i)
        {
            const auto l = __builtin_bit_cast (std::uint32_t, left[i]), r = __builtin_bit_cast (std::uint32_t, right[i]);
            nonFinite |=
                (std::uint32_t) ((l & kExponent) == kExponent) | (std::uint32_t) ((r & kExponent) == kExponent);
        }
        if (nonFinite == 0)
            return;
        for (int i = 0; i < count; ++i)
            if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
                left[i] = right[i] = 0.0f;
    }

    float usableSampleRate (float sr) noexcept { return (sr >= 1000.0f && std::isfinite (sr)) ? sr : 44100.0f; }

    UnitRunFunction unitRunFunction (FXUnitType type) noexcept
    {
        switch (type)
        {
            case FXUnitType::Ensemble3D:
                return processEnsemble3DRun;
            case FXUnitType::Distortion:
                return processDistortionRun;
            case FXUnitType::Flanger:
                return processFlangerRun;
            case FXUnitType::Phaser:
                return processPhaserRun;
            case FXUnitType::Chorus:
                return processChorusRun;
            case FXUnitType::Delay:
                return processDelayRun;
            case FXUnitType::Compressor:
                return processCompressorRun;
            case FXUnitType::Reverb:
                return processReverbRun;
            case FXUnitType::Equalizer:
                return processEqualizerRun;
            case FXUnitType::Filter:
                return processFilterUnitRun;
            case FXUnitType::PrismShift:
                return processPrismShiftRun;
            case FXUnitType::StereoImager:
                return processStereoImagerRun;
        }
        return processFilterUnitRun; // not reached: the type was checked
    }
} // namespace

void FXBusProcessor::reset() noexcept
{
    for (auto& slot : slots)
        slot.reset();
    slotMeters.fill (0.0f);
    typeMeters.fill (0.0f);
    compressorMeters = { 1.0f, 1.0f, 1.0f, 0.0f };
    scopeIndex = 0;
    scopeSlot = -1;
}

void FXBusProcessor::takeUnitMemory (std::size_t position, FXUnitType type) noexcept
{
    if (position < slots.size())
        slots[position].takeLines ((int) type);
}

std::size_t FXBusProcessor::lineBytesHeld() const noexcept
{
    std::size_t bytes = 0;
    for (const auto& slot : slots)
        bytes += slot.lineBytesHeld();
    return bytes;
}

void FXBusProcessor::processStereoSample (float& left, float& right, const FXBusState& bus, float sampleRate,
                                          float bpm, const EffectiveUnitParams* effective) noexcept
{
    processStereoRun (&left, &right, 1, bus, sampleRate, bpm, effective);
}

void FXBusProcessor::processStereoRun (float* left, float* right, int count, const FXBusState& bus, float sampleRate,
                                       float bpm, const EffectiveUnitParams* effective) noexcept
{
    const auto n = std::min (bus.chainOrder.size(), slots.size());
    // An empty chain only silences what is not finite, the whole run at once.
    if (n == 0)
    {
        silenceNonFinite (left, right, count);
        return;
    }
    for (; count > kMaxFXRun; count -= kMaxFXRun, left += kMaxFXRun, right += kMaxFXRun)
        processStereoRun (left, right, kMaxFXRun, bus, sampleRate, bpm, effective);

    silenceNonFinite (left, right, count);
    const float sr = usableSampleRate (sampleRate);
    if (count <= 0)
        return;

    // Each unit runs over the whole run before the next one: a unit keeps only its own state, so
    // every sample comes out as in one call per sample. The meters follow afterwards in that order.
    std::array<std::array<float, kMaxFXRun>, kMaxChainUnits> unitPeaks;
    std::array<bool, kMaxChainUnits> ran {};
    std::array<int, kMaxChainUnits> types {};
    for (std::size_t j = 0; j < n; ++j)
    {
        const int typeIndex = (int) bus.chainOrder[j];
        types[j] = typeIndex;
        const FXUnitParams& stored = effective != nullptr ? (*effective)[j] : bus.getEffectiveSlotParams (j);
        if (! stored.enabled || ! isValidFXUnitType (typeIndex))
            continue;
        ran[j] = true;

        const auto type = (FXUnitType) typeIndex;
        // A unit placed by a path that never took its lines passes the signal rather than touch them.
        if (stored.mix > kUnitMixGate && slots[j].attachLines (typeIndex))
        {
            FXUnitParams sanitised;
            const FXUnitParams* params = &stored;
            if (! controlsAreFinite (stored))
            {
                sanitised = stored;
                sanitiseControls (sanitised);
                params = &sanitised;
            }

            // The bus shows the compressor's and the imager's meters as they stood after every finite
            // sample, so those two run a sample at a time.
            const bool watched = type == FXUnitType::Compressor || type == FXUnitType::StereoImager;
            const UnitRunFunction run = unitRunFunction (type);
            for (int i = 0; i < count;)
            {
                const int end = watched ? i + 1 : count;
                const int stop = run (left, right, i, end, *params, slots[j], sr, bpm);
                if (stop < end)
                {
                    // Start the unit again from rest rather than let it ring non-finite forever.
                    slots[j].clearUnitState (typeIndex);
                    i = stop + 1;
                    continue;
                }
                if (type == FXUnitType::Compressor)
                    compressorMeters = slots[j].compressorMeters;
                else if (type == FXUnitType::StereoImager)
                {
                    scopeIndex = slots[j].goniometerIndex;
                    scopeSlot = (int) j;
                }
                i = end;
            }
        }

        for (int i = 0; i < count; ++i)
            unitPeaks[j][(size_t) i] = std::max (std::abs (left[i]), std::abs (right[i]));
    }

    for (int i = 0; i < count; ++i)
        for (std::size_t j = 0; j < n; ++j)
        {
            const int typeIndex = types[j];
            const bool knownType = isValidFXUnitType (typeIndex);
            if (! ran[j])
            {
                slotMeters[j] *= kBypassedMeterDecay;
                if (knownType)
                    typeMeters[(std::size_t) typeIndex] *= kBypassedMeterDecay;
                continue;
            }
            const float peak = unitPeaks[j][(size_t) i];
            slotMeters[j] = std::max (slotMeters[j] * kActiveMeterDecay, peak);
            auto& typeMeter = typeMeters[(std::size_t) typeIndex];
            typeMeter = std::max (typeMeter * kActiveMeterDecay, peak);
        }
}

namespace
{
// A unit's controls moved by slots slotAt (0) .. slotAt (numSlots - 1).
template <typename SlotAt>
FXUnitParams modulatedUnitParams (int type, const FXUnitParams& params, int numSlots, SlotAt slotAt) noexcept
{
    FXUnitParams result = params;
    if (! isValidFXUnitType (type))
        return result;

    const auto& destinations = kFXUnitModDestinations[(std::size_t) type];
    std::array<float, kControlsPerUnit> sums {};
    for (int i = 0; i < numSlots; ++i)
    {
        const ModulationSlot& slot = slotAt (i);
        if (slot.source == 0 || slot.bypassed || ! std::isfinite (slot.currentOutput))
            continue;
        if (slot.destination < kFirstFXDestination || slot.destination > kLastFXDestination)
            continue;
        for (std::size_t c = 0; c < destinations.size(); ++c)
            if (destinations[c] == slot.destination)
                sums[c] += slot.currentOutput;
    }

    const auto controls = controlsOf (result);
    for (std::size_t c = 0; c < destinations.size(); ++c)
        if (destinations[c] != 0)
            *controls[c] = clampUnit (*controls[c] + sums[c]);
    return result;
}
} // namespace

FXUnitParams getModulatedFXUnitParams (int type, const FXUnitParams& params, const ModulationSlot* slots,
                                       int numSlots) noexcept
{
    return modulatedUnitParams (type, params, slots != nullptr ? numSlots : 0,
                                [slots] (int i) -> const ModulationSlot& { return slots[i]; });
}

std::size_t buildEffectiveUnitParams (const FXBusState& bus, const ModulationSlot* slots, int numSlots,
                                      EffectiveUnitParams& out, std::size_t previousLength) noexcept
{
    // Only the slots that reach an effect move a unit's controls: they are picked out once for all
    // the units, in their order, so each unit adds the same values in the same order.
    // (Picked when the first enabled unit needs them.)
    std::array<const ModulationSlot*, kNumModSlots> reaching;
    int numReaching = 0;
    const bool picked = slots != nullptr && numSlots <= kNumModSlots;
    bool pickedYet = false;
    const auto pick = [&]
    {
        for (int i = 0; i < numSlots; ++i)
        {
            const auto& slot = slots[i];
            if (slot.source != 0 && ! slot.bypassed && std::isfinite (slot.currentOutput)
                && slot.destination >= kFirstFXDestination && slot.destination <= kLastFXDestination)
                reaching[(std::size_t) numReaching++] = &slot;
        }
        pickedYet = true;
    };

    const auto n = std::min (bus.chainOrder.size(), out.size());
    for (std::size_t j = 0; j < n; ++j)
    {
        const auto& record = bus.getEffectiveSlotParams (j);
        const int type = (int) bus.chainOrder[j];
        if (picked && record.enabled && ! pickedYet)
            pick();
        if (! record.enabled)
            out[j] = record;
        else if (picked)
            out[j] = modulatedUnitParams (type, record, numReaching,
                                          [&reaching] (int i) -> const ModulationSlot&
                                          { return *reaching[(std::size_t) i]; });
        else
            out[j] = getModulatedFXUnitParams (type, record, slots, numSlots);
    }
    for (std::size_t j = n; j < std::min (previousLength, out.size()); ++j)
        out[j].enabled = false;
    return n;
}

} // namespace Brimlark
