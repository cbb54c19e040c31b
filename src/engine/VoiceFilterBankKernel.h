// The voice filter bank's sample loops, written once for any lane count: VoiceFilterBank.cpp builds
// them for four lanes (two voices), VoiceFilterBankAvx2.cpp for eight (four voices) and
// VoiceFilterBankAvx512.cpp for sixteen (eight voices). It includes nothing from the framework, so the
// wider builds share no inline code with the rest of the plug-in.
#pragma once

#include "engine/SimdFloat.h"
#include "engine/VoiceFilterFormulas.h"

namespace Brimlark
{

// A group of voices as the loops take them; lane 2 v is voice v's left channel, lane 2 v + 1 its
// right. Lanes past the real voices pad the group: they read the first voice's samples and line,
// and write nothing that lasts.
struct VoiceFilterLanes
{
    static constexpr int kMaxVoices = 8;
    static constexpr int kMaxLanes = 2 * kMaxVoices;

    int voices = 0, count = 0, model = 0;
    bool anyDrive = false;
    float* samples[kMaxVoices] {}; // interleaved left, right; in place

    // Per lane; left unset here (a short run cannot afford clearing them all for every group): the group's
    // maker sets every lane its loops read.
    alignas (64) float res[kMaxLanes], fm[kMaxLanes], wet[kMaxLanes];
    alignas (64) float driveGain[kMaxLanes], driveDivisor[kMaxLanes];
    alignas (64) int driveOn[kMaxLanes]; // all ones where the lane's drive is past the threshold
    // The state-variable models.
    alignas (64) float k[kMaxLanes], a1[kMaxLanes], a2[kMaxLanes], a3[kMaxLanes], makeup[kMaxLanes];
    alignas (64) float satQ[kMaxLanes], satNorm[kMaxLanes];
    alignas (64) float s1[kMaxLanes], s2[kMaxLanes], t1[kMaxLanes], t2[kMaxLanes]; // in and out
    bool saturate = false;
    // The comb models: each lane's line starts lineOffset floats past lineBase.
    float* lineBase = nullptr;
    int lineMask = 0;
    alignas (64) int lineOffset[kMaxLanes], writeIndex[kMaxLanes], delayWhole[kMaxLanes];
    alignas (64) float delayFraction[kMaxLanes], feedback[kMaxLanes], scale[kMaxLanes];
    float sign = 1.0f;
};

inline namespace BRIMLARK_SIMD_TARGET
{
namespace voice_filter
{

template <typename V> struct LaneInts;
template <> struct LaneInts<Float4>
{
    using Type = Int4;
};
#ifdef __AVX2__
template <> struct LaneInts<Float8>
{
    using Type = Int8;
};
#endif
#ifdef __AVX512F__
template <> struct LaneInts<Float16>
{
    using Type = Int16;
};
#endif

// Voices `first` and `first` + 1 at sample j, left and right of each side by side.
BRIMLARK_SIMD __m128 loadTwoVoices (const VoiceFilterLanes& g, int first, int j) noexcept
{
    __m128 v = _mm_setzero_ps();
    v = _mm_loadl_pi (v, (const __m64*) (g.samples[first] + 2 * j));
    return _mm_loadh_pi (v, (const __m64*) (g.samples[first + 1] + 2 * j));
}
// Stores the later voice first: a padding lane writes into the first voice's samples, which that
// voice's own store then overwrites.
BRIMLARK_SIMD void storeTwoVoices (const VoiceFilterLanes& g, int first, int j, __m128 pair) noexcept
{
    _mm_storeh_pi ((__m64*) (g.samples[first + 1] + 2 * j), pair);
    _mm_storel_pi ((__m64*) (g.samples[first] + 2 * j), pair);
}

// Voice v's left and right at sample j go in lanes 2 v and 2 v + 1; the wider stores also take the
// later voices first.
BRIMLARK_SIMD Float4 loadVoices (Float4, const VoiceFilterLanes& g, int j) noexcept
{
    return (Float4) loadTwoVoices (g, 0, j);
}
BRIMLARK_SIMD void storeVoices (const VoiceFilterLanes& g, int j, Float4 out) noexcept
{
    storeTwoVoices (g, 0, j, (__m128) out);
}
BRIMLARK_SIMD Float4 swapPairs (Float4 v) noexcept
{
    return __builtin_shufflevector (v, v, 1, 0, 3, 2);
}
BRIMLARK_SIMD Int4 swapPairs (Int4 v) noexcept
{
    return __builtin_shufflevector (v, v, 1, 0, 3, 2);
}
BRIMLARK_SIMD bool anyLane (Int4 mask) noexcept
{
    return _mm_movemask_ps ((__m128) mask) != 0;
}

#ifdef __AVX2__
// Voices `first` to `first` + 3.
BRIMLARK_SIMD Float8 loadFourVoices (const VoiceFilterLanes& g, int first, int j) noexcept
{
    return (Float8) _mm256_insertf128_ps (_mm256_castps128_ps256 (loadTwoVoices (g, first, j)),
                                          loadTwoVoices (g, first + 2, j), 1);
}
BRIMLARK_SIMD void storeFourVoices (const VoiceFilterLanes& g, int first, int j, Float8 four) noexcept
{
    storeTwoVoices (g, first + 2, j, _mm256_extractf128_ps ((__m256) four, 1));
    storeTwoVoices (g, first, j, _mm256_castps256_ps128 ((__m256) four));
}
BRIMLARK_SIMD Float8 loadVoices (Float8, const VoiceFilterLanes& g, int j) noexcept
{
    return loadFourVoices (g, 0, j);
}
BRIMLARK_SIMD void storeVoices (const VoiceFilterLanes& g, int j, Float8 out) noexcept
{
    storeFourVoices (g, 0, j, out);
}
BRIMLARK_SIMD Float8 swapPairs (Float8 v) noexcept
{
    return __builtin_shufflevector (v, v, 1, 0, 3, 2, 5, 4, 7, 6);
}
BRIMLARK_SIMD Int8 swapPairs (Int8 v) noexcept
{
    return __builtin_shufflevector (v, v, 1, 0, 3, 2, 5, 4, 7, 6);
}
BRIMLARK_SIMD bool anyLane (Int8 mask) noexcept
{
    return _mm256_movemask_ps ((__m256) mask) != 0;
}
#endif
#ifdef __AVX512F__
// Voices 0..3 in the lower half, 4..7 in the upper.
BRIMLARK_SIMD Float16 loadVoices (Float16, const VoiceFilterLanes& g, int j) noexcept
{
    return __builtin_shufflevector (loadFourVoices (g, 0, j), loadFourVoices (g, 4, j), 0, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                                    10, 11, 12, 13, 14, 15);
}
BRIMLARK_SIMD void storeVoices (const VoiceFilterLanes& g, int j, Float16 out) noexcept
{
    storeFourVoices (g, 4, j, __builtin_shufflevector (out, out, 8, 9, 10, 11, 12, 13, 14, 15));
    storeFourVoices (g, 0, j, __builtin_shufflevector (out, out, 0, 1, 2, 3, 4, 5, 6, 7));
}
BRIMLARK_SIMD Float16 swapPairs (Float16 v) noexcept
{
    return __builtin_shufflevector (v, v, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
}
BRIMLARK_SIMD Int16 swapPairs (Int16 v) noexcept
{
    return __builtin_shufflevector (v, v, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
}
BRIMLARK_SIMD bool anyLane (Int16 mask) noexcept
{
    return laneBits (mask) != 0;
}
#endif

template <typename V> BRIMLARK_SIMD V lanesOf (const float* p) noexcept
{
    return loadLanes<V> (p);
}
template <typename V> BRIMLARK_SIMD auto intLanesOf (const int* p) noexcept
{
    using I = typename LaneInts<V>::Type;
    I v;
    __builtin_memcpy (&v, p, sizeof v);
    return v;
}

template <typename V>
BRIMLARK_SIMD V driveLanes (const VoiceFilterLanes& g, V x, V gain, V divisor, typename LaneInts<V>::Type on) noexcept
{
    if (! g.anyDrive)
        return x;
    return select (on, fastTanh (x * gain) / divisor, x);
}

// The two state-variable stages of one model for a group, its states in and out of `g`.
template <typename V, int Model> void runStateVariableLanes (VoiceFilterLanes& g) noexcept
{
    const V k = lanesOf<V> (g.k), a1 = lanesOf<V> (g.a1), a2 = lanesOf<V> (g.a2), a3 = lanesOf<V> (g.a3);
    const V res = lanesOf<V> (g.res), fm = lanesOf<V> (g.fm), wet = lanesOf<V> (g.wet), makeup = lanesOf<V> (g.makeup);
    const V gain = lanesOf<V> (g.driveGain), divisor = lanesOf<V> (g.driveDivisor);
    const auto driveOn = intLanesOf<V> (g.driveOn);
    const V satQ = lanesOf<V> (g.satQ), satNorm = lanesOf<V> (g.satNorm);
    constexpr bool saturate = Model == HowlLp || Model == Diode303 || Model == Ms35Lp;
    V s1 = lanesOf<V> (g.s1), s2 = lanesOf<V> (g.s2), t1 = lanesOf<V> (g.t1), t2 = lanesOf<V> (g.t2);

    for (int j = 0; j < g.count; ++j)
    {
        const V x = finiteOrZero (loadVoices (V {}, g, j));
        const V u = driveLanes (g, x, gain, divisor, driveOn);

        const auto first = runSvfStage (k, a1, a2, a3, u, s1, s2);
        const auto second = runSvfStage (
            k, a1, a2, a3, saturate ? secondStageSaturation (first.low, satQ, satNorm) : first.low, t1, t2);
        V y = modelOutput (Model, u, first, second, res, fm);

        // Only overflow from enormous input or state poisoned from outside can get here; that voice
        // (both of its lanes) starts over from silence rather than let a NaN circulate.
        const auto bad = ~isFiniteMask ((s1 + s2) + (t1 + t2)) | ~isFiniteMask (y);
        if (anyLane (bad)) [[unlikely]]
        {
            const auto voiceBad = bad | swapPairs (bad);
            s1 = select (voiceBad, V {}, s1);
            s2 = select (voiceBad, V {}, s2);
            t1 = select (voiceBad, V {}, t1);
            t2 = select (voiceBad, V {}, t2);
            y = finiteOrZero (y);
        }

        storeVoices (g, j, dryWet (x, y / makeup, wet));
    }
    storeLanes (g.s1, s1);
    storeLanes (g.s2, s2);
    storeLanes (g.t1, t1);
    storeLanes (g.t2, t2);
}

// A comb model for a group: each lane reads its own line at its own delay.
template <typename V> void runCombLanes (VoiceFilterLanes& g) noexcept
{
    using I = typename LaneInts<V>::Type;
    constexpr int lanes = (int) (sizeof (V) / sizeof (float));
    const V wet = lanesOf<V> (g.wet), fraction = lanesOf<V> (g.delayFraction);
    const V feedback = lanesOf<V> (g.feedback), scale = lanesOf<V> (g.scale);
    const V gain = lanesOf<V> (g.driveGain), divisor = lanesOf<V> (g.driveDivisor);
    const auto driveOn = intLanesOf<V> (g.driveOn);
    const I offset = intLanesOf<V> (g.lineOffset), whole = intLanesOf<V> (g.delayWhole);
    const int mask = g.lineMask;
    I writeIndex = intLanesOf<V> (g.writeIndex) & mask;
    float* const base = g.lineBase;
    const int realLanes = 2 * g.voices;

    for (int j = 0; j < g.count; ++j)
    {
        // Non-finite input is silenced so it cannot reach the lines.
        const V x = finiteOrZero (loadVoices (V {}, g, j));
        const V u = driveLanes (g, x, gain, divisor, driveOn);

        // The older tap sits just before the newer one in each line, unless the newer is at its start.
        const I olderAt = (writeIndex - whole - 1) & mask;
        V newer, older;
        if (allLanes (olderAt != mask))
            gatherAdjacentPairs (base, olderAt + offset, older, newer);
        else
        {
            newer = gatherLanes (base, ((writeIndex - whole) & mask) + offset);
            older = gatherLanes (base, olderAt + offset);
        }
        // A poisoned line value is dropped rather than fed back forever.
        const V y = finiteOrZero (combTap (newer, older, fraction));
        const V written = combFeedback (y, u, feedback);
        const I at = writeIndex + offset;
#ifdef __AVX512F__
        // Sixteen lanes write with one scatter: every lane writes its own line, so the stores' order
        // cannot matter.
        if constexpr (lanes == 16)
            _mm512_mask_i32scatter_ps (base, (__mmask16) ((1u << realLanes) - 1u), (__m512i) at, (__m512) written, 4);
        else
#endif
            for (int l = 0; l < lanes; ++l)
                if (l < realLanes)
                    base[at[l]] = written[l];
        writeIndex = (writeIndex + 1) & mask;

        storeVoices (g, j, dryWet (x, combOutput (u, y, g.sign, scale), wet));
    }
    __builtin_memcpy (g.writeIndex, &writeIndex, sizeof writeIndex);
}

template <typename V> void runLanes (VoiceFilterLanes& g) noexcept
{
    switch (g.model)
    {
        case ResoCombPlus:
        case ResoCombMinus:
        case JetFlange:
            runCombLanes<V> (g);
            return;
        case LadderLp6:
            runStateVariableLanes<V, LadderLp6> (g);
            return;
        case LadderLp12:
        case StateLp12:
            runStateVariableLanes<V, LadderLp12> (g);
            return;
        case Ms35Lp:
            runStateVariableLanes<V, Ms35Lp> (g);
            return;
        case LadderLp18:
            runStateVariableLanes<V, LadderLp18> (g);
            return;
        case LadderLp24:
        case StateLp24:
            runStateVariableLanes<V, LadderLp24> (g);
            return;
        case Diode303:
            runStateVariableLanes<V, Diode303> (g);
            return;
        case StateHp12:
            runStateVariableLanes<V, StateHp12> (g);
            return;
        case StateHp24:
            runStateVariableLanes<V, StateHp24> (g);
            return;
        case StateBp12:
            runStateVariableLanes<V, StateBp12> (g);
            return;
        case StateBp24:
            runStateVariableLanes<V, StateBp24> (g);
            return;
        case StatePeak:
            runStateVariableLanes<V, StatePeak> (g);
            return;
        case StateNotch:
        case StagePhase:
            runStateVariableLanes<V, StateNotch> (g);
            return;
        case VowelI:
        case VowelII:
            runStateVariableLanes<V, VowelI> (g);
            return;
        case HowlLp:
            runStateVariableLanes<V, HowlLp> (g);
            return;
        default:
            runStateVariableLanes<V, ZeroDelaySvf> (g);
            return; // the morphing models, unknown values
    }
}

} // namespace voice_filter
} // namespace BRIMLARK_SIMD_TARGET
} // namespace Brimlark
