// The parameter record of one effect unit instance and the defaults of each unit type.
#pragma once

#include "engine/SynthEnums.h"

#include <array>

namespace Brimlark
{

// A rack holds at most this many units; every chain container has exactly this capacity.
constexpr int kMaxChainUnits = 16;

// A plain value record; each member default is the baseline that makeFXUnitDefaults starts from.
// The defaulted operator== compares all fifteen fields one by one, so two records are equal only
// when every selector, flag, parameter and the mix match.
struct FXUnitParams
{
    bool enabled = false;
    int mode = 0;     // main selector, per unit type
    int subMode1 = 0; // second selector, per unit type
    int subMode2 = 0; // third selector, per unit type
    bool flag1 = false;
    bool flag2 = false;
    float param1 = 0.5f;
    float param2 = 0.4f;
    float param3 = 0.35f;
    float param4 = 0.5f;
    float param5 = 0.5f;
    float param6 = 0.5f;
    float param7 = 0.5f;
    float param8 = 0.5f;
    float mix = 1.0f;

    // Floats compare with ==, so a record holding NaN never equals even itself, and a record with
    // -0.0 equals one with +0.0.
    bool operator== (const FXUnitParams&) const = default;
};

// The valid range is 0..kNumFXUnitTypes-1; anything outside it, negative or too large, gives
// false.
inline bool isValidFXUnitType (int type) noexcept { return type >= 0 && type < kNumFXUnitTypes; }

// The type defaults (enabled false). A type outside 0..11 gets the Filter values.
inline FXUnitParams makeFXUnitDefaults (int type) noexcept
{
    // Each case starts from the struct defaults and lists only the fields it changes. No case sets
    // enabled, so it stays false for every type.
    FXUnitParams p;
    switch (type)
    {
        case (int) FXUnitType::Ensemble3D:
            p.mode = 4;
            p.param1 = 0.35f; p.param2 = 0.38f; p.param3 = 0.38f; p.param4 = 0.45f; p.param5 = 0.28f;
            p.mix = 0.5f;
            break;
        case (int) FXUnitType::Distortion:
            p.subMode1 = 1; // PRE
            p.param1 = 0.35f; p.param2 = 0.72f; p.param3 = 0.3f;
            p.mix = 0.45f;
            break;
        case (int) FXUnitType::Flanger:
            p.flag1 = true;
            p.param1 = 0.3f; p.param2 = 0.65f; p.param3 = 0.75f;
            p.mix = 0.6f;
            break;
        case (int) FXUnitType::Phaser:
            p.mode = 1; // 6 poles
            p.flag1 = true;
            p.param1 = 0.28f; p.param2 = 0.7f; p.param3 = 0.45f; p.param4 = 0.65f;
            p.mix = 0.65f;
            break;
        case (int) FXUnitType::Chorus:
            p.param1 = 0.25f; p.param2 = 0.35f; p.param3 = 0.55f; p.param4 = 0.55f; p.param5 = 0.25f;
            p.param6 = 0.75f;
            p.mix = 0.55f;
            break;
        case (int) FXUnitType::Delay:
            p.mode = 1;     // PING
            p.flag2 = true; // BPM
            p.param2 = 0.625f; p.param3 = 0.45f; p.param4 = 0.55f; p.param5 = 0.45f;
            p.mix = 0.4f;
            break;
        case (int) FXUnitType::Compressor:
            p.param1 = 0.72f; p.param2 = 0.12f; p.param4 = 0.22f; p.param5 = 0.333f;
            p.mix = 0.75f;
            break;
        case (int) FXUnitType::Reverb:
            p.param1 = 0.6f; p.param2 = 0.15f; p.param3 = 0.25f; p.param4 = 0.4f; p.param5 = 0.85f;
            p.param6 = 0.35f;
            p.mix = 0.35f;
            break;
        case (int) FXUnitType::Equalizer:
            p.param1 = 0.34f; p.param2 = 0.5f; p.param3 = 0.52f; p.param4 = 0.68f; p.param6 = 0.52f;
            break;
        case (int) FXUnitType::PrismShift:
            p.param1 = 0.56f; p.param2 = 0.35f; p.param3 = 0.5f; p.param4 = 0.35f; p.param5 = 0.18f;
            p.param6 = 0.25f; p.param8 = 0.15f;
            p.mix = 0.65f;
            break;
        case (int) FXUnitType::StereoImager:
            p.flag1 = true; // MONO SUB
            p.param2 = 0.58f; p.param4 = 0.22f;
            break;
        // Filter shares its case with default, so an out-of-range type such as -1 or 12 gets
        // exactly the Filter record.
        case (int) FXUnitType::Filter:
        default:
            // param4 is set to 0 explicitly because the struct default is 0.5.
            p.param1 = 0.55f; p.param2 = 0.35f; p.param3 = 0.2f; p.param4 = 0.0f;
            break;
    }
    return p;
}

// Builds the table indexed by type value, so table[t] equals makeFXUnitDefaults (t) for every t
// from 0 to kNumFXUnitTypes-1.
inline std::array<FXUnitParams, kNumFXUnitTypes> makeFXUnitDefaultsTable() noexcept
{
    std::array<FXUnitParams, kNumFXUnitTypes> table;
    for (int t = 0; t < kNumFXUnitTypes; ++t)
        table[(std::size_t) t] = makeFXUnitDefaults (t);
    return table;
}

} // namespace Brimlark
