// One voice's stereo filter: drive, comb or two zero-delay state-variable stages, dry/wet mix.
#pragma once

#include "engine/FilterUnitState.h"

#include <array>
#include <limits>

namespace Brimlark
{

class StereoMultiFilter
{
public:
    // Power of two, indexed with a mask: room for the longest comb delay (2044 samples at the host
    // rate, 23.5 Hz at 48 kHz) at four times the rate (HQ 4x).
    static constexpr int kCombLength = 8192;

    // Processes one stereo sample in place. The modulation arguments are summed slot outputs:
    // cutoff in octaves (already scaled by 5), then resonance, drive, fat/morph and mix offsets.
    void processStereo (float& left, float& right, const FilterUnitState& settings, int note,
                        float cutoffOctaves, float resMod, float driveMod, float fatMorphMod,
                        float mixMod, float sampleRate) noexcept;

    // processStereo for `count` samples of left[] and right[] in place, the settings and
    // modulation holding for the run. `rateFactor` (1, 2 or 4) says how many times the host rate
    // `sampleRate` is, so a comb reaches as low a pitch as at the host rate.
    void processStereoRun (float* left, float* right, int count, const FilterUnitState& settings, int note,
                           float cutoffOctaves, float resMod, float driveMod, float fatMorphMod, float mixMod,
                           float sampleRate, int rateFactor = 1) noexcept;

    void reset() noexcept;

    // What a run of samples works with, worked out from the settings, the voice's note and the
    // modulation; the cutoff and stage coefficients come from this filter's caches.
    struct RunSetup
    {
        bool active = false; // enabled, with a usable rate
        int model = 0;
        float res = 0, drv = 0, fm = 0, wet = 1;
        // The comb models: delay in whole samples and the older tap's weight, feedback, output sign and scale.
        int delayWhole = 0;
        float delayFraction = 0, feedback = 0, sign = 1, scale = 1;
        // The others: stage coefficients, the level taken back after resonance, saturation between the stages.
        float k = 0, a1 = 0, a2 = 0, a3 = 0, makeup = 1;
        bool saturate = false;
    };
    RunSetup prepareRun (const FilterUnitState& settings, int note, float cutoffOctaves, float resMod, float driveMod,
                         float fatMorphMod, float mixMod, float sampleRate, int rateFactor) noexcept;
    // The same into `setup`, with std::exp2 (cutoffOctaves) worked out by the caller, who shares it
    // among voices. (Filled in place: a setup built in one place and copied to another makes the
    // copy's wide loads wait on the narrow stores that built it.)
    void prepareRun (RunSetup& setup, const FilterUnitState& settings, int note, float cutoffOctaves,
                     float octavesScale, float resMod, float driveMod, float fatMorphMod, float mixMod,
                     float sampleRate, int rateFactor) noexcept;
    // prepareRun for a voice whose settings and modulation are those `shared` was prepared with (by
    // any filter): only what follows the cutoff, its coefficients or comb delay, is its own.
    void prepareRunLike (RunSetup& setup, const RunSetup& shared, const FilterUnitState& settings, int note,
                         float cutoffOctaves, float octavesScale, float sampleRate, int rateFactor) noexcept;

    // A prepared run of `count` samples in place; sample i of a channel is at left[i * stride].
    void processRun (const RunSetup& setup, float* left, float* right, int stride, int count) noexcept;

    // State-variable stage 1 integrators (left s1, s2, right s1, s2), then stage 2.
    float s1L = 0, s2L = 0, s1R = 0, s2R = 0;
    float t1L = 0, t2L = 0, t1R = 0, t2R = 0;
    std::array<float, kCombLength> combL {};
    std::array<float, kCombLength> combR {};
    int writeIndex = 0;

private:
    // The cutoff and stage coefficients change only when their inputs do (at most once per control
    // step); each is kept with the inputs it was worked out from. NaN inputs never match.
    struct CutoffCache
    {
        float cutoffHz = -1.0f, octaves = 0.0f, sampleRate = -1.0f;
        int note = -1;
        bool keytrack = false;
        float fc = 0.0f;
        // The keytracking scale of noteScaled, which a voice keeps for its note.
        int noteScaled = std::numeric_limits<int>::min();
        float noteScale = 1.0f;
    };
    struct CoefficientCache
    {
        float fc = -1.0f, res = -1.0f, sampleRate = -1.0f;
        float k = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    };
    CutoffCache cutoffCache;
    CoefficientCache coefficientCache;

    void prepare (RunSetup& setup, const FilterUnitState& settings, int note, float cutoffOctaves,
                  const float* octavesScale, float resMod, float driveMod, float fatMorphMod, float mixMod,
                  float sampleRate, int rateFactor) noexcept;
    // The part of an active setup that follows the cutoff, from setup.model and setup.res.
    void prepareCutoff (RunSetup& setup, const FilterUnitState& settings, int note, float cutoffOctaves,
                        const float* octavesScale, float sampleRate, int rateFactor) noexcept;
};

} // namespace Brimlark
