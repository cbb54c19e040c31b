// The five engine modes of a main oscillator: how one copy turns position and phase into a sample.
#include "engine/EngineModes.h"

#include "engine/OscillatorMath.h"
#include "engine/FastMath.h"

#include <cmath>

namespace Brimlark
{

namespace
{
    // The source audio length is a power of two (16384 samples, per the header), so `&
    // kSourceAudioMask` wraps an index: 16383 + 1 becomes 0.
    constexpr int kSourceAudioMask = kSourceAudioLength - 1;

    // Raised-cosine grain window over 0 <= u <= 1, silent outside.
    float grainWindow (float g, float width) noexcept
    {
        const float u = g / width;
        // Written as a negation so that a NaN u, such as 0 / 0, is also silent. Inside the window,
        // u = 0.5 gives 0.5 * (1 - cos pi) = 1, and both edges give 0.
        if (! (u >= 0.0f && u <= 1.0f))
            return 0.0f;
        return 0.5f * (1.0f - fastCos (kTwoPi * u));
    }
} // namespace

float readSourceAudio (const TableData& table, float g) noexcept
{
    // g = 1.25 wraps to 0.25, so x = 4096; that reads samples 4096 and 4097 with f = 0.
    const float x = (float) kSourceAudioLength * wrapPhase (g);
    const float whole = std::floor (x);
    const float f = x - whole;
    const int i0 = (int) whole & kSourceAudioMask;
    // The second index wraps too, so the last sample (16383) blends toward sample 0.
    const int i1 = (i0 + 1) & kSourceAudioMask;
    const float a = table.sourceAudio[(size_t) i0];
    return a + (table.sourceAudio[(size_t) i1] - a) * f;
}

float multisampleModeSample (const MainOscState& osc, const WavetableBank& bank, float a, float p, float t,
                             float v, float pitch) noexcept
{
    const float gd = osc.grainDensity; // "VELO": how much velocity moves the zone
    const float gs = osc.grainSize;    // "BODY"
    // Velocity zone: gd = 0 gives 0.78 whatever the velocity, and gd = 1 follows v, held within
    // 0.15..1.
    const float vs = clampOr ((1.0f - gd) * 0.78f + gd * v, 0.15f, 1.0f, 0.15f);
    // The decay halves about every 0.073 s of note time, since ln 2 / 9.5 ≈ 0.073.
    const float e = std::exp (-9.5f * t);
    // Key tracking is centred on pitch 60, and ±36 semitones reach ±1, so pitch 96 gives k = 1.
    const float k = clampOr ((pitch - 60.0f) / 36.0f, -1.0f, 1.0f, 0.0f);

    // The position starts high and settles as e decays. With vs = 0.78, k = 0 and a = 0 it is
    // 0.553 + 0.140 = 0.693 at t = 0, and it falls toward 0.140.
    const float pos = clampUnit ((0.35f * vs + 0.28f) * e + a + 0.18f * vs + 0.1f * k);
    const float s = bank.sample (osc.bank, pos, p);

    const float w = kTwoPi * p;
    // A fixed three-partial waveform, blended with the table sample below; fastTanh then keeps the
    // sum within -1..1.
    const float body = 0.62f * (0.45f + 0.45f * gs)
                       * (((1.0f - 0.35f * k) * 0.28f * gs + 0.18f) * fastSin (3.0f * w + 0.55f)
                          + (0.32f + 0.35f * gs) * fastSin (2.0f * w + 0.25f) + fastSin (w));
    const float attack = (0.38f * fastSin (4.0f * w + 0.3f) + 0.24f * fastSin (7.0f * w)) * e * (0.45f + 0.55f * vs);
    return fastTanh (1.18f * (body + (1.0f - 0.55f * gs) * s + attack));
}

float sampleModeSample (const MainOscState& osc, const WavetableBank& bank, float a, float p, float t) noexcept
{
    const float gd = osc.grainDensity; // "SCAN"
    const float gs = osc.grainSize;    // "LOOP"
    const float ft = osc.spectralTilt; // "FORM"
    // An LFO at (2.4 gd + 0.2) Hz over note time, so gd = 0 gives 0.2 Hz. At t = 0, c = 1, so
    // depth starts at 0 and swings up to 0.92 gs + 0.08.
    const float c = fastCos ((2.4f * gd + 0.2f) * kTwoPi * t);
    const float depth = (0.92f * gs + 0.08f) * (1.0f - c) * 0.5f;
    // The push is smaller as a rises: at a = 1 and depth 1 the position is 1.4, which is clamped
    // to 1.
    const float pos = clampUnit ((1.0f - 0.6f * a) * depth + a);

    // The frame is read at (2.2 ft + 0.65) times the cycle rate, so ft = 0 covers 0.65 of the
    // frame per cycle.
    const float q = std::fmod ((2.2f * ft + 0.65f) * p, 1.0f);
    const float window = fastSin (kPi * p);
    const float s = bank.sample (osc.bank, pos, q);

    const TableData& table = bank.table (osc.bank);
    if (table.hasSourceAudio)
    {
        // One cycle of p moves 1/16 of the way through the source audio, which is 1024 samples.
        const float r = readSourceAudio (table, 0.25f * depth + a + p / 16.0f);
        return (0.35f * r + 0.65f * s) * (0.35f + 0.65f * window);
    }
    return (0.3f + 0.7f * window) * s;
}

float granularModeSample (const MainOscState& osc, const WavetableBank& bank, float a, float p, float t) noexcept
{
    const float gd = osc.grainDensity;          // "DENS"
    const float gs = osc.grainSize;             // "SIZE"
    const float j = 0.42f * osc.randPhase + 0.08f; // "JIT"

    // ratio runs from 1.25 to 6.5 as gd goes from 0 to 1, and drift grows with note time.
    const float ratio = 5.25f * gd + 1.25f;
    const float drift = (1.85f * gd + 0.35f) * t;
    // The part of each grain cycle beyond width is silent: with width 0.5, g = 0.6 gives u = 1.2
    // and a window of 0.
    const float width = 0.84f * gs + 0.16f;

    // fmod keeps the sign: a grain phase that drifts below 0 falls outside its window.
    const float g1 = std::fmod (ratio * p + drift, 1.0f);
    const float g2 = std::fmod (1.19f * ratio * p - 0.73f * drift + 0.333f, 1.0f);
    const float g3 = std::fmod (0.83f * ratio * p + 1.31f * drift + 0.667f, 1.0f);

    // The first grain's position wobbles with the drift; the other two sit j above and j below a.
    const float pos1 = clampUnit (a + 0.5f * j * fastSin (3.1f * drift));
    const float pos2 = clampUnit (a + j);
    const float pos3 = clampUnit (a - j);

    return 0.58f * (grainWindow (g1, width) * bank.sample (osc.bank, pos1, g1)
                    + grainWindow (g2, width) * bank.sample (osc.bank, pos2, g2)
                    + grainWindow (g3, width) * bank.sample (osc.bank, pos3, g3));
}

// Ratios are k^stretch: sm = 0 gives harmonics 1, 2, 3 and so on, while sm = 1 puts partial 2 at
// 2^2.45 ≈ 5.46. Amplitudes are 1 / k^tilt. The settings are stored so that
// evaluateEngineModeSample can tell whether the set is current.
SpectralPartials makeSpectralPartials (float sm, float st) noexcept
{
    SpectralPartials partials;
    partials.spectralMorph = sm;
    partials.spectralTilt = st;
    const float stretch = 1.0f + 1.45f * sm; // inharmonic stretch of the partial series
    const float tilt = 1.65f - 1.35f * st;   // spectral slope
    float amplitudes = 0.0f;
    for (size_t i = 0; i < (size_t) kSpectralPartials; ++i)
    {
        const float k = (float) (i + 1);
        partials.ratio[i] = std::pow (k, stretch);
        partials.amplitude[i] = 1.0f / std::pow (k, tilt);
        amplitudes += partials.amplitude[i];
    }
    // The floor of 0.8 keeps the divisor in spectralModeSample from getting small.
    partials.norm = std::fmax (0.68f * amplitudes, 0.8f);
    return partials;
}

float spectralModeSample (const MainOscState& osc, const WavetableBank& bank, float a, float p,
                          const SpectralPartials& partials) noexcept
{
    const float sm = osc.spectralMorph; // "MRPH"

    const float l = bank.sample (osc.bank, a, p);
    // The multiple is round(3 sm) + 1, which runs from 1 to 4. For example, sm = 0.5 rounds 1.5 to
    // 2, giving 3.
    const float n = bank.sample (osc.bank, clampUnit (a + 0.18f),
                                 std::fmod ((std::round (3.0f * sm) + 1.0f) * p, 1.0f));

    float sum = 0.0f;
    for (size_t i = 0; i < (size_t) kSpectralPartials; ++i)
    {
        const float k = (float) (i + 1);
        sum += partials.amplitude[i] * fastSin (partials.ratio[i] * kTwoPi * p + 0.35f * k * k * sm + k * a);
    }

    // sm = 0 gives 0.42 table and 0.58 partials; sm = 1 lowers the table's share to 0.231.
    const float mix = 0.42f * (1.0f - 0.45f * sm);
    return fastTanh (1.15f * (mix * l + 0.22f * n + (1.0f - mix) * sum / partials.norm));
}

namespace
{
// Resolves the two frames and their weight for a position, so the lane kernels blend them without
// looking up the position per copy.
EngineFramePair framesAt (const TableData& table, float position) noexcept
{
    const FrameChoice frames = framesForPosition (position);
    return { table.frame (frames.lower), table.frame (frames.upper), frames.weight };
}
} // namespace

EngineModeJob prepareEngineModeJob (const MainOscState& osc, const WavetableBank& bank, float a, float t, float v,
                                    float pitch, const SpectralPartials& partials) noexcept
{
    // As evaluateEngineModeSample: a NaN position reads as 0.
    if (a != a)
        a = 0.0f;
    // The job keeps pointers into this table's source audio and into `partials`, so both must
    // outlive it.
    const TableData& table = bank.table (osc.bank);
    EngineModeJob job;
    job.position = a;
    job.spectralMorph = osc.spectralMorph;
    job.grainSize = osc.grainSize;
    job.spectralTilt = osc.spectralTilt;
    // Each case fills only the fields its lane formula reads, using the expressions of the
    // matching one-copy function.
    const float gd = osc.grainDensity, gs = osc.grainSize;
    // The shared values below are worked out as the one-copy formulas above work them out.
    switch (osc.mode)
    {
        case 1:
        {
            job.mode = 1;
            const float vs = clampOr ((1.0f - gd) * 0.78f + gd * v, 0.15f, 1.0f, 0.15f);
            const float e = std::exp (-9.5f * t);
            const float k = clampOr ((pitch - 60.0f) / 36.0f, -1.0f, 1.0f, 0.0f);
            job.zone = vs;
            job.decay = e;
            job.key = k;
            // The same expression as in multisampleModeSample, so every lane reads the frames a
            // single copy would.
            job.frames[0] = framesAt (table, clampUnit ((0.35f * vs + 0.28f) * e + a + 0.18f * vs + 0.1f * k));
            break;
        }
        case 2:
        {
            job.mode = 2;
            const float c = fastCos ((2.4f * gd + 0.2f) * kTwoPi * t);
            const float depth = (0.92f * gs + 0.08f) * (1.0f - c) * 0.5f;
            job.depth = depth;
            job.frames[0] = framesAt (table, clampUnit ((1.0f - 0.6f * a) * depth + a));
            // A null pointer makes the lane formula take the no-source branch, as hasSourceAudio
            // does above.
            job.sourceAudio = table.hasSourceAudio ? table.sourceAudio.data() : nullptr;
            break;
        }
        case 3:
        {
            job.mode = 3;
            const float j = 0.42f * osc.randPhase + 0.08f;
            job.grainRatio = 5.25f * gd + 1.25f;
            job.grainDrift = (1.85f * gd + 0.35f) * t;
            job.grainWidth = 0.84f * gs + 0.16f;
            // job.grainDrift holds the same value as drift in granularModeSample, so the first
            // grain's wobble matches.
            job.frames[0] = framesAt (table, clampUnit (a + 0.5f * j * fastSin (3.1f * job.grainDrift)));
            job.frames[1] = framesAt (table, clampUnit (a + j));
            job.frames[2] = framesAt (table, clampUnit (a - j));
            break;
        }
        default:
        {
            job.mode = 4;
            const float sm = osc.spectralMorph;
            job.secondHarmonic = std::round (3.0f * sm) + 1.0f;
            job.partialRatio = partials.ratio.data();
            job.partialAmplitude = partials.amplitude.data();
            job.partialNorm = partials.norm;
            // The position is not clamped here, as in spectralModeSample.
            job.frames[0] = framesAt (table, a);
            job.frames[1] = framesAt (table, clampUnit (a + 0.18f));
            break;
        }
    }
    return job;
}

float evaluateEngineModeSample (const MainOscState& osc, const WavetableBank& bank, float position, float phase,
                                float time, float velocity, float pitch, const SpectralPartials& partials) noexcept
{
    // A NaN position or a non-finite phase reads as 0 rather than poisoning the voice.
    if (position != position)
        position = 0.0f;
    // Infinities are zeroed as well as NaN, because the phase feeds fmod and the sines.
    if (! std::isfinite (phase))
        phase = 0.0f;

    switch (osc.mode)
    {
        // Mode 0 reads the table directly, with no engine formula.
        case 0: return bank.sample (osc.bank, position, phase);
        case 1: return multisampleModeSample (osc, bank, position, phase, time, velocity, pitch);
        case 2: return sampleModeSample (osc, bank, position, phase, time);
        case 3: return granularModeSample (osc, bank, position, phase, time);
        default:
            // The NaN in a default set never compares equal, so a set not built yet, or one built
            // for other MRPH or TILT settings, is rebuilt for this call.
            if (partials.spectralMorph == osc.spectralMorph && partials.spectralTilt == osc.spectralTilt)
                return spectralModeSample (osc, bank, position, phase, partials);
            return spectralModeSample (osc, bank, position, phase, makeSpectralPartials (osc.spectralMorph, osc.spectralTilt));
    }
}

float evaluateEngineModeSample (const MainOscState& osc, const WavetableBank& bank, float position, float phase,
                                float time, float velocity, float pitch) noexcept
{
    // A default set is never current, so the spectral mode builds its partials for this call.
    return evaluateEngineModeSample (osc, bank, position, phase, time, velocity, pitch, SpectralPartials {});
}

} // namespace Brimlark
