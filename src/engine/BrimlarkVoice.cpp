// One of the sixteen note slots: pitch and glide, four envelopes, two filters and the running
// state of the sub, noise and main oscillators, with the per-sample source renderer.
#include "engine/BrimlarkVoice.h"

#include "engine/NoiseOscillator.h"
#include "engine/OscillatorMath.h"
#include "engine/PhaseWarp.h"
#include "engine/SynthEnums.h"

#include <algorithm>
#include <cmath>

namespace Brimlark
{

namespace
{
    // WarpMode values whose modulator is not the neighbour oscillator.
    constexpr int kWarpTexFm = 22;
    constexpr int kWarpSubFm = 23;

    // The largest random start-phase draw, so r * randPhase + phase never reaches a full cycle more.
    constexpr float kMaxPhaseDraw = 0.9999999f;

    // From 2^23 up a float has no fractional part left.
    constexpr float kLargestFractionalPhase = 8388608.0f;

    // std::floor for |x| < 2^23 without the library call or a branch.
    inline float floorOf (float x) noexcept
    {
        const float whole = (float) (int) x;
        return whole > x ? whole - 1.0f : whole;
    }
} // namespace

const SourceSample& VoiceSources::channel (int mixerChannel) const noexcept
{
    switch (mixerChannel)
    {
        case 0: return sub;
        case 1: return oscA;
        case 2: return oscB;
        case 3: return oscC;
        default: return noise;
    }
}

float crossModSignal (int warpMode, float noiseMod, float subMod, float neighbourMod) noexcept
{
    if (warpMode == kWarpTexFm)
        return noiseMod;
    if (warpMode == kWarpSubFm)
        return subMod;
    return neighbourMod;
}

float glideCoefficient (float portaTime, float sampleRate) noexcept
{
    const float seconds = portaTime > BrimlarkVoice::kMinGlideSec ? portaTime : BrimlarkVoice::kMinGlideSec;
    return std::exp (-1.0f / (seconds * sampleRate));
}

float pitchBendSemis (float bendValue, int bendUp, int bendDown) noexcept
{
    return bendValue >= 0.0f ? bendValue * (float) bendUp : bendValue * (float) bendDown;
}

float velocitySourceValue (float velocity, float curve, float startY, float endY) noexcept
{
    return startY + (endY - startY) * VoiceEnvelope::applyCurve (velocity, curve);
}

float keySourceValue (float currentPitch, float curve, float startY, float endY) noexcept
{
    const float x = clampUnit ((currentPitch - 36.0f) / 60.0f);
    return startY + (endY - startY) * VoiceEnvelope::applyCurve (x, curve);
}

void BrimlarkVoice::triggerNote (int newNote, float newVelocity, bool legato, float glideFrom,
                                 const std::array<MainOscState, kNumMainOscs>& oscs) noexcept
{
    const bool wasActive = active;
    note = newNote;
    active = true;
    velocity = newVelocity;
    targetPitch = (float) newNote;

    if (wasActive)
    {
        currentPitch = glideFrom > 0.0f ? glideFrom : (float) newNote;
        if (legato)
        {
            // Running envelopes, phases and oscillator times carry on under the new pitch.
            for (auto& env : envelopes)
                if (env.isIdle())
                    env.noteOn();
            return;
        }
    }
    else
    {
        currentPitch = (float) newNote;
    }

    for (auto& env : envelopes)
        env.noteOn();

    for (size_t o = 0; o < kNumMainOscs; ++o)
    {
        const MainOscState& osc = oscs[o];
        for (auto& phase : unisonPhase[o])
        {
            const float r = std::fmin (random.nextFloat(), kMaxPhaseDraw);
            phase = wrapPhase (r * osc.randPhase + osc.phase);
        }
        oscTime[o] = 0.0f;
    }

    subPhase = 0.0f;
    noisePosition = 0.0f;
    noiseRestart = true;
}

void BrimlarkVoice::releaseNote() noexcept
{
    for (auto& env : envelopes)
        env.release();
}

void BrimlarkVoice::reset() noexcept
{
    active = false;
    note = -1;
    for (auto& env : envelopes)
        env.reset();
    filter1.reset();
    filter2.reset();
    noiseRestart = true;
}

bool BrimlarkVoice::processEnvelopes (const std::array<EnvelopeState, kNumEnvelopes>& settings,
                                      float sampleRate) noexcept
{
    for (size_t i = 0; i < kNumEnvelopes; ++i)
        envelopes[i].processSample (settings[i], sampleRate);
    if (envelopes[0].isIdle())
        active = false;
    return active;
}

float BrimlarkVoice::applyPhaseWarp (int warpMode, float amount, float phase, float crossMod) noexcept
{
    return warpPhaseStage (warpMode, amount, phase, crossMod);
}

float BrimlarkVoice::advanceGlide (float portaTime, float sampleRate) noexcept
{
    const float c = glideCoefficient (portaTime, sampleRate);
    const float next = currentPitch + (1.0f - c) * (targetPitch - currentPitch);
    // Near the target a long glide's step falls below the float spacing and would stall short
    // of the note (18 cents for a 1 s glide at 48 kHz); creep on by one spacing instead.
    currentPitch = next != currentPitch ? next : std::nextafter (currentPitch, targetPitch);
    return currentPitch;
}

VoiceSources BrimlarkVoice::renderSources (const std::array<MainOscState, kNumMainOscs>& oscs, const SubOscState& sub,
                                           const NoiseOscState& noise, const VoiceSourceModulation& mod,
                                           float voicePitch, const WavetableBank& bank, float sampleRate,
                                           float tuningHz) noexcept
{
    VoiceSources out;

    if (sub.enabled)
        out.sub = renderSubSample (sub, subPhase, voicePitch, mod.subLevel, tuningHz, sampleRate);

    if (noise.enabled)
        out.noise = renderNoiseSample (noise, bank,
                                       { noisePosition, noiseRestart, noiseFinished, pinkState, brownState, random },
                                       voicePitch, mod.noiseLevel, mod.noiseTune, sampleRate);
    out.noisePosition = noisePosition;

    // OSC B hears OSC A's output of the previous sample; OSC C and OSC A hear OSC B's of this one.
    const float noiseMod = out.noise.mono, subMod = out.sub.mono;
    out.oscB = renderMainOsc (1, oscs[1], mod.osc[1], noiseMod, subMod, oscOutput[0], voicePitch, bank, sampleRate, tuningHz);
    out.oscC = renderMainOsc (2, oscs[2], mod.osc[2], noiseMod, subMod, oscOutput[1], voicePitch, bank, sampleRate, tuningHz);
    out.oscA = renderMainOsc (0, oscs[0], mod.osc[0], noiseMod, subMod, oscOutput[1], voicePitch, bank, sampleRate, tuningHz);
    return out;
}

const BrimlarkVoice::UnisonLayout& BrimlarkVoice::unisonLayoutFor (int oscIndex, const MainOscState& osc, int count,
                                                                   float detune, float pan) noexcept
{
    UnisonLayout& layout = unisonLayouts[(size_t) oscIndex];
    if (layout.count == count && layout.detuneMode == osc.detuneMode && layout.stack == osc.unisonStack
        && layout.detune == detune && layout.blend == osc.blend && layout.width == osc.width && layout.pan == pan)
        return layout;

    layout.count = count;
    layout.detuneMode = osc.detuneMode;
    layout.stack = osc.unisonStack;
    layout.detune = detune;
    layout.blend = osc.blend;
    layout.width = osc.width;
    layout.pan = pan;
    for (int i = 0; i < count; ++i)
    {
        const auto c = (size_t) i;
        // A single copy has no detune, no stack, sits at the pan position and has gain 1.
        const float x = unisonSpreadPosition (i, count);
        const float offset = count > 1 ? unisonDetuneSemis (osc.detuneMode, x, detune)
                                             + unisonStackSemis (osc.unisonStack, i, count)
                                       : 0.0f;
        layout.frequencyRatio[c] = std::exp2 (offset / 12.0f);
        layout.gain[c] = unisonCopyGain (x, count, osc.blend);
        const PanGains pg = unisonPanGains (x * osc.width + pan);
        layout.panLeft[c] = pg.left;
        layout.panRight[c] = pg.right;
    }
    return layout;
}

SourceSample BrimlarkVoice::renderMainOsc (int oscIndex, const MainOscState& osc, const OscModulation& mod,
                                           float noiseMod, float subMod, float neighbourMod, float voicePitch,
                                           const WavetableBank& bank, float sampleRate, float tuningHz) noexcept
{
    const auto o = (size_t) oscIndex;
    if (o >= kNumMainOscs)
        return {};
    if (! osc.enabled)
    {
        oscOutput[o] = 0.0f;
        return {};
    }

    const float pitch = osc.fineCents * 0.01f + (float) osc.semitone + 12.0f * (float) osc.octave + voicePitch
                        + osc.coarseSemis + 24.0f * mod.pitch;
    const float position = clampUnit (osc.wtPos + mod.morph);
    const float amount1 = clampUnit (osc.warp1Amt + mod.twist1);
    const float amount2 = clampUnit (osc.warp2Amt + mod.twist2);
    const float detune = clampUnit (osc.detune + mod.spread);
    const float level = clampUnit (osc.level + mod.level);
    const float pan = clampOr (osc.pan + mod.pan, -1.0f, 1.0f, 0.0f);

    const int mode1 = osc.warp1Mode, mode2 = osc.warp2Mode;
    const bool warp1 = isWarpActive (mode1, amount1);
    const bool warp2 = isWarpActive (mode2, amount2);
    const float cross1 = crossModSignal (mode1, noiseMod, subMod, neighbourMod);
    const float cross2 = crossModSignal (mode2, noiseMod, subMod, neighbourMod);

    oscTime[o] += 1.0f / sampleRate;
    const float time = oscTime[o];

    const int count = unisonCount (osc.unison);
    const UnisonLayout& layout = unisonLayoutFor (oscIndex, osc, count, detune, pan);
    // One exponential per oscillator; each copy only scales it by its detune ratio.
    const float baseFrequency = pitchToFrequency (tuningHz, pitch);

    SpectralPartials& partials = spectralPartials[o];
    if (! (partials.spectralMorph == osc.spectralMorph && partials.spectralTilt == osc.spectralTilt))
        partials = makeSpectralPartials (osc.spectralMorph, osc.spectralTilt);

    // The copies run stage by stage over small arrays, so each stage's mode is chosen once.
    std::array<float, kMaxUnison> phases, samples;
    float* running = unisonPhase[o].data();
    bool phasesInRange = true;
    for (int i = 0; i < count; ++i)
        phasesInRange &= running[i] >= 0.0f && running[i] < 1.0f;
    if (phasesInRange)
    {
        // advancePhase for a phase in 0..1 and a step in 0..0.48, without branches so the copies vectorise.
        for (int i = 0; i < count; ++i)
        {
            const float step = cycleIncrement (baseFrequency * layout.frequencyRatio[i], sampleRate);
            const float next = running[i] + step;
            running[i] = next >= 1.0f ? next - 1.0f : next;
            phases[i] = running[i];
        }
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            running[i] = advancePhase (running[i], cycleIncrement (baseFrequency * layout.frequencyRatio[i], sampleRate));
            phases[i] = running[i];
        }
    }

    if (warp1)
        warpPhaseStageCopies (mode1, amount1, phases.data(), count, cross1);
    if (warp2)
        warpPhaseStageCopies (mode2, amount2, phases.data(), count, cross2);

    if (osc.mode == (int) OscEngineMode::Wavetable)
        readWavetableCopies (bank, osc.bank, position, phases.data(), samples.data(), count);
    else
        for (int i = 0; i < count; ++i)
            samples[(size_t) i] = evaluateEngineModeSample (osc, bank, position, phases[(size_t) i], time, velocity,
                                                            pitch, partials);

    // Both output stages see the final phase.
    if (warp1)
        warpOutputStageCopies (mode1, amount1, phases.data(), samples.data(), count, cross1);
    if (warp2)
        warpOutputStageCopies (mode2, amount2, phases.data(), samples.data(), count, cross2);

    float sumLeft = 0.0f, sumRight = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const auto c = (size_t) i;
        const float g = samples[c] * layout.gain[c];
        sumLeft += g * layout.panLeft[c];
        sumRight += g * layout.panRight[c];
    }

    const float left = kOscOutputScale * level * sumLeft;
    const float right = kOscOutputScale * level * sumRight;
    const float mono = (left + right) * 0.5f;
    oscOutput[o] = mono;
    return { left, right, mono };
}

void readWavetableCopies (const WavetableBank& bank, int tableIndex, float position, const float* phases,
                          float* samples, int count) noexcept
{
    if (bank.getNumTables() == 0)
    {
        std::fill (samples, samples + count, 0.0f);
        return;
    }

    // The frame pair depends only on the position, shared by every copy.
    const TableData& table = bank.table (tableIndex);
    int lowerFrame = 0, upperFrame = 1;
    float weight = 0.0f;
    if (! std::isfinite (position) || position < 0.0f)
    {
        // Garbage and negative positions read frame 0 alone.
    }
    else if (position > 1.0f)
    {
        lowerFrame = upperFrame = kFramesPerTable - 1;
    }
    else
    {
        const float f = position * (float) (kFramesPerTable - 1);
        lowerFrame = (int) f;
        upperFrame = std::min (lowerFrame + 1, kFramesPerTable - 1);
        weight = f - (float) lowerFrame;
    }
    const float* lower = table.frame (lowerFrame);
    const float* upper = table.frame (upperFrame);

    // First the index and fraction of every copy (vectorised), then the four table reads each.
    constexpr int mask = kSamplesPerFrame - 1;
    std::array<int, kMaxUnison> index;
    std::array<float, kMaxUnison> fractions;
    for (int i = 0; i < count; ++i)
    {
        // Fraction of the cycle; phases that are not finite numbers (or too large to have one) read 0.
        const float phase = phases[i];
        const float fraction = std::fabs (phase) < kLargestFractionalPhase ? phase - floorOf (phase) : 0.0f;
        const float x = fraction * (float) kSamplesPerFrame;
        index[(size_t) i] = (int) x & mask;
        fractions[(size_t) i] = x - floorOf (x);
    }
    for (int i = 0; i < count; ++i)
    {
        const int i0 = index[(size_t) i];
        const int i1 = (i0 + 1) & mask;
        const float t = fractions[(size_t) i];
        const float a = lower[i0] + (lower[i1] - lower[i0]) * t;
        const float b = upper[i0] + (upper[i1] - upper[i0]) * t;
        samples[i] = a + (b - a) * weight;
    }
}

} // namespace Brimlark
