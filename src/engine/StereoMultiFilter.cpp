// One voice's stereo filter: drive, the three feedback combs, two zero-delay SVF stages, dry/wet.
#include "engine/StereoMultiFilter.h"
#include "engine/FastMath.h"
#include "engine/SimdFloat.h"
#include "engine/SynthEnums.h"
#include "engine/VoiceFilterFormulas.h"

#include <cmath>

namespace Brimlark
{

namespace
{

    constexpr float kMinCutoffHz = 20.0f;
    constexpr float kMaxCutoffHz = 20000.0f;
    constexpr float kMaxCutoffPerRate = 0.46f;
    constexpr float kMaxResonance = 0.96f;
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

    // Cutoff after modulation (octavesScale, 2 to the octaves) and keytracking (noteScale, 2 to the
    // twelfths from note 60, when on): at least 20 Hz, at most 0.46 x rate and 20 kHz. The ceiling
    // also applies below 20 Hz, which only matters for absurd rates under 44 Hz, where 20 Hz would
    // put the tangent past its pole. NaN reads as the floor. The rate is positive and finite.
    template <typename NoteScale>
    float effectiveCutoffHz (const FilterUnitState& s, float octavesScale, NoteScale noteScale,
                             float sampleRate) noexcept
    {
        float fc = s.cutoffHz * octavesScale;
        if (s.keytrack)
            fc *= noteScale();
        if (! (fc >= kMinCutoffHz))
            fc = kMinCutoffHz;
        const float perRate = kMaxCutoffPerRate * sampleRate;
        const float ceiling = perRate < kMaxCutoffHz ? perRate : kMaxCutoffHz;
        return fc < ceiling ? fc : ceiling;
    }

    // The per-sample formulas take one channel per lane: left in lane 0, right in lane 1 (the
    // other lanes carry zeros). Lane by lane they compute what one float at a time would.
    using Lanes = Float4;

    [[gnu::always_inline]] inline Lanes stereoLanes (float left, float right) noexcept
    {
        return Lanes { left, right, 0.0f, 0.0f };
    }

    struct SvfCoefficients
    {
        float k, a1, a2, a3;
    };

    SvfCoefficients makeSvfCoefficients (float fc, float sampleRate, float res) noexcept
    {
        // fc / sampleRate lies within 0..0.46 (effectiveCutoffHz).
        const float g = fastTanOfHalfTurnsWithinHalf (fc / sampleRate);
        const float k = 2.0f - 1.88f * res;
        const float a1 = 1.0f / (1.0f + g * (g + k));
        const float a2 = g * a1;
        return { k, a1, a2, g * a2 };
    }

    static_assert (voice_filter::kNumModels == kNumFilterModels
                   && voice_filter::ZeroDelaySvf == (int) FilterModel::ZeroDelaySvf
                   && voice_filter::ResoCombPlus == (int) FilterModel::ResoCombPlus
                   && voice_filter::Ms35Lp == (int) FilterModel::Ms35Lp);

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

    // The delayed sample of a line at writeIndex.
    [[gnu::always_inline]] inline float readCombLine (const float* line, int writeIndex, CombDelay delay) noexcept
    {
        const float newer = line[(writeIndex - delay.whole) & kCombMask];
        const float older = line[(writeIndex - delay.whole - 1) & kCombMask];
        return voice_filter::combTap (newer, older, delay.fraction);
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
    const auto setup =
        prepareRun (settings, note, cutoffOctaves, resMod, driveMod, fatMorphMod, mixMod, sampleRate, rateFactor);
    processRun (setup, left, right, 1, count);
}

StereoMultiFilter::RunSetup StereoMultiFilter::prepareRun (const FilterUnitState& settings, int note,
                                                           float cutoffOctaves, float resMod, float driveMod,
                                                           float fatMorphMod, float mixMod, float sampleRate,
                                                           int rateFactor) noexcept
{
    RunSetup setup;
    prepare (setup, settings, note, cutoffOctaves, nullptr, resMod, driveMod, fatMorphMod, mixMod, sampleRate,
             rateFactor);
    return setup;
}

void StereoMultiFilter::prepareRun (RunSetup& setup, const FilterUnitState& settings, int note, float cutoffOctaves,
                                    float octavesScale, float resMod, float driveMod, float fatMorphMod, float mixMod,
                                    float sampleRate, int rateFactor) noexcept
{
    prepare (setup, settings, note, cutoffOctaves, &octavesScale, resMod, driveMod, fatMorphMod, mixMod, sampleRate,
             rateFactor);
}

void StereoMultiFilter::prepareRunLike (RunSetup& setup, const RunSetup& shared, const FilterUnitState& settings,
                                        int note, float cutoffOctaves, float octavesScale, float sampleRate,
                                        int rateFactor) noexcept
{
    setup = shared;
    if (setup.active)
        prepareCutoff (setup, settings, note, cutoffOctaves, &octavesScale, sampleRate, rateFactor);
}

void StereoMultiFilter::prepare (RunSetup& setup, const FilterUnitState& settings, int note, float cutoffOctaves,
                                 const float* octavesScale, float resMod, float driveMod, float fatMorphMod,
                                 float mixMod, float sampleRate, int rateFactor) noexcept
{
    setup = RunSetup {};
    if (! settings.enabled)
        return;
    // Without a usable rate no coefficient means anything; leave the signal as it is.
    if (! (sampleRate > 0.0f) || ! std::isfinite (sampleRate))
        return;
    setup.active = true;

    const float res = clampOr (settings.resonance + resMod, 0.0f, kMaxResonance, 0.0f);
    setup.model = settings.model;
    setup.res = res;
    setup.drv = clampOr (settings.drive + driveMod, 0.0f, 1.0f, 0.0f);
    setup.fm = clampOr (settings.fatMorph + fatMorphMod, 0.0f, 1.0f, 0.0f);
    setup.wet = clampOr (settings.mix + mixMod, 0.0f, 1.0f, 1.0f);
    if (voice_filter::isCombModel (setup.model))
    {
        const bool negative = setup.model == (int) FilterModel::ResoCombMinus;
        setup.feedback = negative ? -0.86f * res : 0.86f * res;
        setup.sign = negative ? -1.0f : 1.0f;
        setup.scale = 0.55f / (0.45f * res + 1.0f);
    }
    else
    {
        setup.makeup = 0.62f * res + 1.0f; // resonance boosts the level; take it back
        setup.saturate = voice_filter::saturatesIntoSecondStage (setup.model);
    }
    prepareCutoff (setup, settings, note, cutoffOctaves, octavesScale, sampleRate, rateFactor);
}

void StereoMultiFilter::prepareCutoff (RunSetup& setup, const FilterUnitState& settings, int note, float cutoffOctaves,
                                       const float* octavesScale, float sampleRate, int rateFactor) noexcept
{
    auto& cc = cutoffCache;
    if (! (cc.cutoffHz == settings.cutoffHz && cc.octaves == cutoffOctaves && cc.sampleRate == sampleRate
           && cc.note == note && cc.keytrack == settings.keytrack))
    {
        const auto noteScale = [&cc, note]
        {
            if (cc.noteScaled != note)
            {
                cc.noteScaled = note;
                cc.noteScale = std::exp2 ((float) (note - 60) / 12.0f);
            }
            return cc.noteScale;
        };
        const float scale = octavesScale != nullptr ? *octavesScale : std::exp2 (cutoffOctaves);
        const float fc = effectiveCutoffHz (settings, scale, noteScale, sampleRate);
        cc.cutoffHz = settings.cutoffHz;
        cc.octaves = cutoffOctaves;
        cc.sampleRate = sampleRate;
        cc.note = note;
        cc.keytrack = settings.keytrack;
        cc.fc = fc;
    }
    const float fc = cc.fc;

    if (voice_filter::isCombModel (setup.model))
    {
        const auto delay =
            combDelayFor (fc, sampleRate, rateFactor >= 1 && rateFactor * kMaxCombDelay < kCombMask ? rateFactor : 1);
        setup.delayWhole = delay.whole;
        setup.delayFraction = delay.fraction;
        return;
    }

    const float res = setup.res;
    auto& k = coefficientCache;
    if (! (k.fc == fc && k.res == res && k.sampleRate == sampleRate))
    {
        const auto made = makeSvfCoefficients (fc, sampleRate, res);
        k = { fc, res, sampleRate, made.k, made.a1, made.a2, made.a3 };
    }
    setup.k = k.k;
    setup.a1 = k.a1;
    setup.a2 = k.a2;
    setup.a3 = k.a3;
}

void StereoMultiFilter::processRun (const RunSetup& setup, float* left, float* right, int stride, int count) noexcept
{
    using namespace voice_filter;
    if (! setup.active)
        return;
    const float drv = setup.drv, fm = setup.fm, wet = setup.wet, res = setup.res;

    if (isCombModel (setup.model))
    {
        const CombDelay delay { setup.delayWhole, setup.delayFraction };
        for (int i = 0; i < count; ++i)
        {
            float& l = left[i * stride];
            float& r = right[i * stride];
            // Non-finite input is silenced so it cannot reach the integrators or the comb lines.
            const Lanes x = finiteOrZero (stereoLanes (l, r));
            const Lanes u = drivenInput (x, drv);

            writeIndex &= kCombMask;
            // A poisoned line value is dropped rather than fed back forever.
            const Lanes y = finiteOrZero (stereoLanes (readCombLine (combL.data(), writeIndex, delay),
                                                       readCombLine (combR.data(), writeIndex, delay)));
            const Lanes written = combFeedback (y, u, setup.feedback);
            combL[(size_t) writeIndex] = written[0];
            combR[(size_t) writeIndex] = written[1];
            writeIndex = (writeIndex + 1) & kCombMask;

            const Lanes out = dryWet (x, combOutput (u, y, setup.sign, setup.scale), wet);
            l = out[0];
            r = out[1];
        }
        return;
    }

    const bool saturate = setup.saturate;
    const float satQ = saturationSlope (fm), satNorm = fastTanh (satQ);
    const int model = setup.model;

    Lanes s1 = stereoLanes (s1L, s1R), s2 = stereoLanes (s2L, s2R);
    Lanes t1 = stereoLanes (t1L, t1R), t2 = stereoLanes (t2L, t2R);
    for (int i = 0; i < count; ++i)
    {
        float& l = left[i * stride];
        float& r = right[i * stride];
        const Lanes x = finiteOrZero (stereoLanes (l, r));
        const Lanes u = drivenInput (x, drv);

        const auto first = runSvfStage (setup.k, setup.a1, setup.a2, setup.a3, u, s1, s2);
        const auto second =
            runSvfStage (setup.k, setup.a1, setup.a2, setup.a3,
                         saturate ? secondStageSaturation (first.low, satQ, satNorm) : first.low, t1, t2);
        Lanes y = modelOutput (model, u, first, second, res, fm);

        // Only overflow from enormous input or state poisoned from outside can get here; start over
        // from silence rather than let a NaN circulate.
        if (! std::isfinite (s1[0] + s2[0] + s1[1] + s2[1] + t1[0] + t2[0] + t1[1] + t2[1])
            || ! std::isfinite (y[0] + y[1]))
        {
            s1 = s2 = t1 = t2 = Lanes {};
            y = finiteOrZero (y);
        }

        const Lanes out = dryWet (x, y / setup.makeup, wet);
        l = out[0];
        r = out[1];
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
