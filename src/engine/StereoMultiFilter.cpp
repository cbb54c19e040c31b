// One voice's stereo filter: drive, the three feedback combs, two zero-delay SVF stages, dry/wet.
#include "engine/SynthEnums.h"
#include "engine/StereoMultiFilter.h"
#include "engine/FastMath.h"
#include "engine/SimdFloat.h"

#include <cmath>

namespace Brimlark
{

namespace
{

    constexpr float kPi = 3.14159265358979f;
    constexpr float kMinCutoffHz = 20.0f;
    constexpr float kMaxCutoffHz = 20000.0f;
    constexpr float kMaxCutoffPerRate = 0.46f;
    constexpr float kMaxResonance = 0.96f;
    constexpr float kDriveThreshold = 0.015f;
    constexpr int kMinCombDelay = 2;
    constexpr int kMaxCombDelay = 2044; // at the host rate; n + 1 samples back stay inside the line
    constexpr int kCombMask = StereoMultiFilter::kCombLength - 1;


    // Clamp that maps NaN to a safe value instead of passing it on into the filter state.
    float clampOr (float v, float lo, float hi, float ifNaN) noexcept
    {
        if (v != v)
            return ifNaN;
        return v < lo ? lo : (v > hi ? hi : v);
    }

    // Cutoff after modulation and keytracking: at least 20 Hz, at most 0.46 x rate and 20 kHz.
    // The ceiling also applies below 20 Hz, which only matters for absurd rates under 44 Hz, where
    // 20 Hz would put the tangent past its pole. NaN reads as the floor.
    float effectiveCutoffHz (const FilterUnitState& s, int note, float cutoffOctaves, float sampleRate) noexcept
    {
        float fc = s.cutoffHz * std::exp2 (cutoffOctaves);
        if (s.keytrack)
            fc *= std::exp2 ((float) (note - 60) / 12.0f);
        if (! (fc >= kMinCutoffHz))
            fc = kMinCutoffHz;
        const float ceiling = std::fmin (kMaxCutoffPerRate * sampleRate, kMaxCutoffHz);
        return fc < ceiling ? fc : ceiling;
    }

    // The per-sample formulas below take one channel per lane: left in lane 0, right in lane 1 (the
    // other lanes carry zeros). Lane by lane they compute what one float at a time would.
    using Lanes = Float4;

    [[gnu::always_inline]] inline Lanes stereoLanes (float left, float right) noexcept
    {
        return Lanes { left, right, 0.0f, 0.0f };
    }

    [[gnu::always_inline]] inline Lanes driveInput (Lanes x, float drv) noexcept
    {
        if (! (drv > kDriveThreshold))
            return x;
        return fastTanh (x * (2.8f * drv + 1.0f)) / (1.45f * drv + 1.0f);
    }

    struct SvfCoefficients
    {
        float k, a1, a2, a3;
    };

    SvfCoefficients makeSvfCoefficients (float fc, float sampleRate, float res) noexcept
    {
        const float g = std::tan (kPi * fc / sampleRate);
        const float k = 2.0f - 1.88f * res;
        const float a1 = 1.0f / (1.0f + g * (g + k));
        const float a2 = g * a1;
        return { k, a1, a2, g * a2 };
    }

    struct SvfOutputs
    {
        Lanes low, band, high;
    };

    // One trapezoidal state-variable stage; s1 and s2 are its two integrator states.
    [[gnu::always_inline]] inline SvfOutputs runSvfStage (const SvfCoefficients& c, Lanes x, Lanes& s1,
                                                           Lanes& s2) noexcept
    {
        const Lanes d = x - s2;
        const Lanes band = c.a1 * s1 + c.a2 * d;
        const Lanes low = s2 + c.a2 * s1 + c.a3 * d;
        const Lanes high = x - c.k * band - low;
        s1 = 2.0f * band - s1;
        s2 = 2.0f * low - s2;
        return { low, band, high };
    }

    bool saturatesIntoSecondStage (int model) noexcept
    {
        return model == (int) FilterModel::HowlLp || model == (int) FilterModel::Diode303
               || model == (int) FilterModel::Ms35Lp;
    }

    // Soft clip between the stages, normalised so full scale maps to 0.85.
    [[gnu::always_inline]] inline Lanes secondStageSaturation (Lanes low1, float fm) noexcept
    {
        const float q = 1.35f * fm + 1.15f;
        return 0.85f * fastTanh (q * low1) / fastTanh (q);
    }

    // Low/band/high blend of the morphing models: fm 0 low, 0.5 band, 1 high.
    [[gnu::always_inline]] inline Lanes morphOutput (const SvfOutputs& s1, float fm) noexcept
    {
        if (fm < 0.5f)
            return (1.0f - 2.0f * fm) * s1.low + 2.0f * fm * s1.band;
        const float m = 2.0f * (fm - 0.5f);
        return m * s1.high + (1.0f - m) * s1.band;
    }

    [[gnu::always_inline]] inline Lanes modelOutput (int model, Lanes u, const SvfOutputs& s1, const SvfOutputs& s2,
                                                     float res, float fm) noexcept
    {
        switch ((FilterModel) model)
        {
            case FilterModel::LadderLp6: return (s1.low + u) * 0.5f;
            case FilterModel::LadderLp12:
            case FilterModel::StateLp12:
            case FilterModel::Ms35Lp: return s1.low;
            case FilterModel::LadderLp18: return 0.35f * s1.low + 0.65f * s2.low;
            case FilterModel::LadderLp24:
            case FilterModel::StateLp24:
            case FilterModel::Diode303: return s2.low;
            case FilterModel::StateHp12: return s1.high;
            case FilterModel::StateHp24: return s2.high;
            case FilterModel::StateBp12: return s1.band;
            case FilterModel::StateBp24: return s2.band;
            case FilterModel::StatePeak: return 0.65f * (s1.low - s1.high + (1.1f * res + 0.8f) * s1.band);
            case FilterModel::StateNotch:
            case FilterModel::StagePhase: return 0.75f * (s1.low + s1.high);
            case FilterModel::VowelI:
            case FilterModel::VowelII: return 0.72f * (0.25f * s1.low + 1.1f * s1.band + 0.55f * s2.band);
            case FilterModel::HowlLp: return 0.78f * fastTanh (1.25f * ((1.6f * fm + 0.6f) * s1.band + s1.low));
            default: return morphOutput (s1, fm); // Hornet, TiltIsolator, ZeroDelaySvf, unknown values
        }
    }

    bool isCombModel (int model) noexcept
    {
        return model == (int) FilterModel::ResoCombPlus || model == (int) FilterModel::ResoCombMinus
               || model == (int) FilterModel::JetFlange;
    }

    struct CombDelay
    {
        int whole;
        float fraction; // weight of the older tap
    };

    // One period of the cutoff, in samples; the clamped ends carry no fraction.
    CombDelay combDelayFor (float fc, float sampleRate, int rateFactor) noexcept
    {
        const float d = sampleRate / fc;
        const int longest = kMaxCombDelay * rateFactor;
        if (d < (float) kMinCombDelay)
            return { kMinCombDelay, 0.0f };
        if (d > (float) longest)
            return { longest, 0.0f };
        const int n = (int) d;
        return { n, d - (float) n };
    }

    // Reads the delayed sample, writes the new line value at writeIndex and returns the delayed sample.
    // Reads the delayed sample of a line at writeIndex.
    [[gnu::always_inline]] inline float readCombLine (const std::array<float, StereoMultiFilter::kCombLength>& line,
                                                      int writeIndex, CombDelay delay) noexcept
    {
        const float newer = line[(size_t) ((writeIndex - delay.whole) & kCombMask)];
        const float older = line[(size_t) ((writeIndex - delay.whole - 1) & kCombMask)];
        return (1.0f - delay.fraction) * newer + delay.fraction * older;
    }

    // Dry/wet blend. Only a wet and dry of opposite sign near the float limit can overflow here;
    // such a sample comes out silent instead of infinite.
    [[gnu::always_inline]] inline Lanes dryWet (Lanes dry, Lanes wetSignal, float wet) noexcept
    {
        return finiteOrZero (dry + (wetSignal - dry) * wet);
    }
} // namespace

void StereoMultiFilter::processStereo (float& left, float& right, const FilterUnitState& settings, int note,
                                       float cutoffOctaves, float resMod, float driveMod, float fatMorphMod,
                                       float mixMod, float sampleRate) noexcept
{
    processStereoRun (&left, &right, 1, settings, note, cutoffOctaves, resMod, driveMod, fatMorphMod, mixMod,
                      sampleRate);
}

void StereoMultiFilter::processStereoRun (float* left, float* right, int count, const FilterUnitState& settings,
                                          int note, float cutoffOctaves, float resMod, float driveMod,
                                          float fatMorphMod, float mixMod, float sampleRate, int rateFactor) noexcept
{
    if (! settings.enabled)
        return;
    // Without a usable rate no coefficient means anything; leave the signal as it is.
    if (! (sampleRate > 0.0f) || ! std::isfinite (sampleRate))
        return;

    auto& cc = cutoffCache;
    if (! (cc.cutoffHz == settings.cutoffHz && cc.octaves == cutoffOctaves && cc.sampleRate == sampleRate
           && cc.note == note && cc.keytrack == settings.keytrack))
    {
        cc = { settings.cutoffHz, cutoffOctaves, sampleRate, note, settings.keytrack,
               effectiveCutoffHz (settings, note, cutoffOctaves, sampleRate) };
    }
    const float fc = cc.fc;
    const float res = clampOr (settings.resonance + resMod, 0.0f, kMaxResonance, 0.0f);
    const float drv = clampOr (settings.drive + driveMod, 0.0f, 1.0f, 0.0f);
    const float fm = clampOr (settings.fatMorph + fatMorphMod, 0.0f, 1.0f, 0.0f);
    const float wet = clampOr (settings.mix + mixMod, 0.0f, 1.0f, 1.0f);
    const int model = settings.model;

    if (isCombModel (model))
    {
        const auto delay =
            combDelayFor (fc, sampleRate, rateFactor >= 1 && rateFactor * kMaxCombDelay < kCombMask ? rateFactor : 1);
        const bool negative = model == (int) FilterModel::ResoCombMinus;
        const float feedback = negative ? -0.86f * res : 0.86f * res;
        const float sign = negative ? -1.0f : 1.0f;
        const float scale = 0.55f / (0.45f * res + 1.0f);

        for (int i = 0; i < count; ++i)
        {
            // Non-finite input is silenced so it cannot reach the integrators or the comb lines.
            const Lanes x = finiteOrZero (stereoLanes (left[i], right[i]));
            const Lanes u = driveInput (x, drv);

            writeIndex &= kCombMask;
            // A poisoned line value is dropped rather than fed back forever.
            const Lanes y = finiteOrZero (stereoLanes (readCombLine (combL, writeIndex, delay),
                                                       readCombLine (combR, writeIndex, delay)));
            const Lanes written = fastTanh (y * feedback + u);
            combL[(size_t) writeIndex] = written[0];
            combR[(size_t) writeIndex] = written[1];
            writeIndex = (writeIndex + 1) & kCombMask;

            const Lanes out = dryWet (x, (u + sign * y) * scale, wet);
            left[i] = out[0];
            right[i] = out[1];
        }
        return;
    }

    auto& k = coefficientCache;
    if (! (k.fc == fc && k.res == res && k.sampleRate == sampleRate))
    {
        const auto made = makeSvfCoefficients (fc, sampleRate, res);
        k = { fc, res, sampleRate, made.k, made.a1, made.a2, made.a3 };
    }
    const SvfCoefficients c { k.k, k.a1, k.a2, k.a3 };
    const bool saturate = saturatesIntoSecondStage (model);
    const float makeup = 0.62f * res + 1.0f; // resonance boosts the level; take it back

    Lanes s1 = stereoLanes (s1L, s1R), s2 = stereoLanes (s2L, s2R);
    Lanes t1 = stereoLanes (t1L, t1R), t2 = stereoLanes (t2L, t2R);
    for (int i = 0; i < count; ++i)
    {
        const Lanes x = finiteOrZero (stereoLanes (left[i], right[i]));
        const Lanes u = driveInput (x, drv);

        const auto first = runSvfStage (c, u, s1, s2);
        const auto second = runSvfStage (c, saturate ? secondStageSaturation (first.low, fm) : first.low, t1, t2);
        Lanes y = modelOutput (model, u, first, second, res, fm);

        // Only overflow from enormous input or state poisoned from outside can get here; start over
        // from silence rather than let a NaN circulate.
        if (! std::isfinite (s1[0] + s2[0] + s1[1] + s2[1] + t1[0] + t2[0] + t1[1] + t2[1])
            || ! std::isfinite (y[0] + y[1]))
        {
            s1 = s2 = t1 = t2 = Lanes {};
            y = finiteOrZero (y);
        }

        const Lanes out = dryWet (x, y / makeup, wet);
        left[i] = out[0];
        right[i] = out[1];
    }
    s1L = s1[0];
    s1R = s1[1];
    s2L = s2[0];
    s2R = s2[1];
    t1L = t1[0];
    t1R = t1[1];
    t2L = t2[0];
    t2R = t2[1];
}

void StereoMultiFilter::reset() noexcept
{
    s1L = s2L = s1R = s2R = 0.0f;
    t1L = t2L = t1R = t2R = 0.0f;
    combL.fill (0.0f);
    combR.fill (0.0f);
    writeIndex = 0;
}

} // namespace Brimlark
