// The voice: note start and legato, glide, phase setup, envelopes, and the rendered sources
// (pitch measured from the output, unison stereo spread, cross-modulation wiring).
#include "engine/BrimlarkVoice.h"

#include "engine/OscillatorMath.h"
#include "engine/PhaseWarp.h"
#include "engine/WarpMode.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Brimlark
{
namespace
{

constexpr int kSineTable = 0;
// Every render and envelope call uses this sample rate, so sample counts follow from it: half a
// second is 0.5 × 48000 = 24000 samples, and a 0.01 s release is 480 samples.
constexpr float kRate = 48000.0f;



// The tests share one voice and one set of source settings. The bank comes from testBank() and is
// rewritten on every SetUp, so each test starts from the same sine table. A test changes the
// fields below and then renders.
class BrimlarkVoiceTest : public ::testing::Test
{
protected:
    // Runs before each test. CrossModulationComesFromTheWiredSource also calls it once per case,
    // to put the oscillator states back to this baseline between cases.
    void SetUp() override
    {
        // Every frame of the test table is one sine cycle.
        for (int f = 0; f < kFramesPerTable; ++f)
            for (int i = 0; i < kSamplesPerFrame; ++i)
                testBank().editableTable (kSineTable).frame (f)[i] = std::sin (6.2831853f * (float) i / (float) kSamplesPerFrame);
        testBank().editableTable (kSineTable).hasSourceAudio = false;

        // The defaults are taken first, and then every oscillator is pointed at the sine table
        // with start phase 0 and no random spread. That makes note starts deterministic: every
        // unison copy begins at phase 0, which RetriggerOfASoundingVoiceGlidesAndRestarts checks
        // as an exact 0.
        oscs = defaultMainOscStates();
        for (auto& osc : oscs)
        {
            osc.bank = kSineTable;
            osc.randPhase = 0.0f;
            osc.phase = 0.0f;
        }
    }

    // Renders exactly one sample. Because the sources are prepared again on every call, a change
    // to oscs, mod or the levels between two calls is heard on the very next sample.
    VoiceSources render (float voicePitch = 69.0f)
    {
        // layouts is read back after this call in EngineModeCopiesFollowTheOneCopyStages, so these
        // arrays act as storage that the preparation fills.
        const auto prepared = prepareSources (oscs, sub, noise, mod, testBank(), layouts, mixedFrames);
        // The frequency follows the voicePitch passed here, not the note given to triggerNote. In
        // the fifth pitch case, note 69 is triggered but 57 is rendered, and the expected
        // frequency is computed from 57.
        return voice.renderSources (oscs, sub, noise, mod, prepared, voicePitch, testBank(), kRate, tuningHz);
    }

    // Renders `seconds` of OSC A and returns its left, right or mono output.
    std::vector<float> renderOscA (float seconds, int channel, float voicePitch = 69.0f)
    {
        std::vector<float> out;
        // The count truncates seconds × kRate. For example, 0.5 s gives 24000 render calls, one
        // per sample.
        for (int n = 0; n < (int) (seconds * kRate); ++n)
        {
            const VoiceSources s = render (voicePitch);
            // Channel 0 selects left, 1 selects right, and any other value selects mono.
            out.push_back (channel == 0 ? s.oscA.left : channel == 1 ? s.oscA.right : s.oscA.mono);
        }
        return out;
    }

    std::array<MainOscState, kNumMainOscs> oscs;
    SubOscState sub;
    NoiseOscState noise;
    VoiceSourceModulation mod;
    // Value-initialised, so each envelope starts from its defaults. Some tests set only releaseSec
    // on the first two envelopes.
    std::array<EnvelopeState, kNumEnvelopes> envelopeSettings {};
    // The reference frequency for pitch 69. It is changed per case in the tuning test, and
    // pitchToFrequency is given it in the engine-mode reference.
    float tuningHz = 440.0f;
    mutable BrimlarkVoice voice;
    // Zero-initialised storage handed to prepareSources on every call.
    UnisonLayouts layouts {};
    MixedFrames mixedFrames {};
};

TEST_F (BrimlarkVoiceTest, RenderedPitchFollowsTheOscillatorTuning)
{
    // The expected frequency is the tuning times 2^((pitch − 69)/12). Here pitch is voicePitch +
    // 12·octave + semitone + fineCents/100 + coarseSemis + 24·pitchMod. For example, 57 plus 100
    // cents gives 58, so 440 × 2^(−11/12) ≈ 233.08 Hz, and coarse 0.5 gives 440 × 2^(0.5/12) ≈
    // 452.89 Hz.
    struct Case { float tuning, voicePitch; int octave, semitone; float fineCents, coarseSemis, pitchMod; double hz; };
    const Case cases[] = {
        { 440.0f, 69.0f, 0, 0, 0.0f, 0.0f, 0.0f, 440.0 },
        { 432.0f, 69.0f, 0, 0, 0.0f, 0.0f, 0.0f, 432.0 },
        { 440.0f, 69.0f, 1, 0, 0.0f, 0.0f, 0.0f, 880.0 },
        { 440.0f, 69.0f, 0, -12, 0.0f, 0.0f, 0.0f, 220.0 },
        { 440.0f, 57.0f, 0, 0, 100.0f, 0.0f, 0.0f, 233.0819 },
        { 440.0f, 69.0f, 0, 0, 0.0f, 0.5f, 0.0f, 452.8929 },
        { 440.0f, 69.0f, 0, 0, 0.0f, 0.0f, 0.5f, 880.0 }, // "Wave A: Pitch" moves 24 semitones per unit
    };
    for (const Case& c : cases)
    {
        // All of these fields are overwritten in every case, so nothing carries over from the case
        // before.
        tuningHz = c.tuning;
        oscs[0].octave = c.octave;
        oscs[0].semitone = c.semitone;
        oscs[0].fineCents = c.fineCents;
        oscs[0].coarseSemis = c.coarseSemis;
        mod.osc[0].pitch = c.pitchMod;
        // The reset clears the previous case's phases and envelopes before the note starts again.
        voice.reset();
        voice.triggerNote (69, 1.0f, false, 0.0f, oscs);
        // Channel 2 is the mono output. Half a second gives 24000 samples to measure over.
        const std::vector<float> out = renderOscA (0.5f, 2, c.voicePitch);
        EXPECT_NEAR (measureFrequency (out, kRate), c.hz, 0.02) << c.hz;
        // A single copy at the default level: 0.52 x 0.75 x the sine, centred.
        float peak = 0.0f;
        for (float x : out)
            peak = std::fmax (peak, std::fabs (x));
        // 0.52 × 0.75 × √0.5 ≈ 0.276. The tolerance of 2e-3 allows for the sampled peak falling a
        // little short of the sine's true crest.
        EXPECT_NEAR (peak, 0.52f * 0.75f * std::sqrt (0.5f), 2e-3f);
    }
}

TEST_F (BrimlarkVoiceTest, UnisonSpreadsDetunedAndStackedCopiesAcrossTheStereoField)
{
    struct Case { int unison; float detune; int stack; float width; double leftHz, rightHz; };
    // Detune 1 puts the two copies 0.85 semitones either side of 440 Hz: 440 × 2^(±0.85/12) ≈
    // 418.9 Hz and 462.1 Hz. In the second case, stack 1 without detune raises the right-hand copy
    // an octave, to 880 Hz.
    const Case cases[] = {
        // Two copies sit hard left (x = -1) and hard right (x = 1) at width 1.
        { 2, 1.0f, 0, 1.0f, 440.0 * std::pow (2.0, -0.85 / 12.0), 440.0 * std::pow (2.0, 0.85 / 12.0) },
        { 2, 0.0f, 1, 1.0f, 440.0, 880.0 },
        { 0, 1.0f, 1, 1.0f, 440.0, 440.0 }, // unison 0 plays one undetuned, unstacked copy
    };
    for (const Case& c : cases)
    {
        oscs[0].unison = c.unison;
        oscs[0].detune = c.detune;
        oscs[0].unisonStack = c.stack;
        oscs[0].width = c.width;
        // Unison, detune, stack and width are all set before the note starts. The reset makes each
        // case begin from fresh phases.
        voice.reset();
        voice.triggerNote (69, 1.0f, false, 0.0f, oscs);
        std::vector<float> left, right;
        for (int n = 0; n < (int) (0.5f * kRate); ++n)
        {
            const VoiceSources s = render();
            left.push_back (s.oscA.left);
            right.push_back (s.oscA.right);
        }
        // The left and right channels are measured separately; at width 1, each channel holds only
        // one copy.
        EXPECT_NEAR (measureFrequency (left, kRate), c.leftHz, 0.05) << c.unison << ", " << c.stack;
        EXPECT_NEAR (measureFrequency (right, kRate), c.rightHz, 0.05) << c.unison << ", " << c.stack;
    }

    // At width 0 both copies sit in the centre: the channels are equal.
    oscs[0].unison = 4;
    // Detune 1 and stack 1 from the last case are still set, so the four copies differ in pitch,
    // and yet at width 0 the two channels must still match exactly on each sample.
    oscs[0].width = 0.0f;
    voice.reset();
    voice.triggerNote (69, 1.0f, false, 0.0f, oscs);
    for (int n = 0; n < 1000; ++n)
    {
        const VoiceSources s = render();
        ASSERT_FLOAT_EQ (s.oscA.left, s.oscA.right);
    }
}

TEST_F (BrimlarkVoiceTest, ModulationTakesEffectOnTheNextSample)
{
    // The copy count is set before triggerNote, so the note starts with three copies.
    oscs[0].unison = 3;
    voice.triggerNote (69, 1.0f, false, 0.0f, oscs);
    // Pan modulation beyond the end holds the centre copy hard left, then hard right.
    mod.osc[0].pan = -1.5f;
    // Width is changed after the note starts but before the first render. Because render prepares
    // sources on every call, the change applies from the first sample.
    oscs[0].width = 0.0f;
    VoiceSources s;
    for (int n = 0; n < 10; ++n)
    {
        s = render();
        // An exact 0, not a near one: a pan of −1.5 lies past the hard-left end, and it must still
        // leave no trace on the right.
        EXPECT_EQ (s.oscA.right, 0.0f);
    }
    mod.osc[0].pan = 2.0f;
    s = render();
    // Left is checked within 1e-7 rather than exactly, so a hard-right gain need not come out as
    // an exact zero. The right channel must carry the signal.
    EXPECT_NEAR (s.oscA.left, 0.0f, 1e-7f);
    EXPECT_NE (s.oscA.right, 0.0f);

    // Level modulation below 0 silences the oscillator and its modulator output.
    mod.osc[0].level = -1.0f;
    // oscOutput[0] is the value OSC B reads, one sample later, when it hears OSC A. Silencing it
    // therefore also keeps a muted A from driving B's warps.
    s = render();
    EXPECT_EQ (s.oscA.right, 0.0f);
    // The check is on oscOutput[0], the value the cross-modulation test reads as OSC A's previous
    // output.
    EXPECT_EQ (voice.oscOutput[0], 0.0f);
}

// Pitch 200 asks for 440 × 2^(131/12) ≈ 850 kHz, which at 48 kHz is about 17.7 cycles per sample.
// The phase step must come out at 0.48 instead.
TEST_F (BrimlarkVoiceTest, PhaseStepIsLimitedToPointFourEightCycles)
{
    voice.triggerNote (69, 1.0f, false, 0.0f, oscs);
    // The first render steps from the note start. The step is measured between the first and
    // second renders.
    render (200.0f);
    const float before = voice.unisonPhase[0][0];
    render (200.0f);
    const float step = voice.unisonPhase[0][0] - before;
    // If the phase wrapped past 1 during the step, the difference comes out negative, and adding 1
    // restores the true step.
    EXPECT_NEAR (step < 0.0f ? step + 1.0f : step, 0.48f, 1e-5f);
}

TEST_F (BrimlarkVoiceTest, NoteStartSetsUpEveryUnisonPhase)
{
    struct Case { float phase, expected; };
    // Start phases are reduced to their fractional part in [0, 1): 2.5 becomes 0.5 and −0.25
    // becomes 0.75. An exact 1, NaN and infinity all become 0.
    const Case cases[] = { { 0.3f, 0.3f }, { 1.0f, 0.0f }, { 2.5f, 0.5f }, { -0.25f, 0.75f }, { std::nanf (""), 0.0f }, { INFINITY, 0.0f } };
    for (const Case& c : cases)
    {
        for (auto& osc : oscs)
            osc.phase = c.phase;
        // Each case restarts the voice, and the check covers every oscillator's full array of
        // copies, not only the copies that sound.
        voice.reset();
        voice.triggerNote (60, 1.0f, false, 0.0f, oscs);
        for (const auto& phases : voice.unisonPhase)
            for (const float p : phases)
                ASSERT_NEAR (p, c.expected, 1e-6f) << c.phase;
    }

    // With spread the sixteen copies start at different phases within [phase, phase + randPhase).
    for (auto& osc : oscs)
    {
        // With a start phase of 0.5 and a spread of 0.5, every copy must land in [0.5, 1.0). Since
        // 0.5 + 0.5 = 1.0, the range reaches the wrap point but must not cross it.
        osc.phase = 0.5f;
        osc.randPhase = 0.5f;
    }
    voice.reset();
    voice.triggerNote (60, 1.0f, false, 0.0f, oscs);
    for (const auto& phases : voice.unisonPhase)
    {
        // Starting lowest at 1 and highest at 0 means the first phase sets both bounds.
        float lowest = 1.0f, highest = 0.0f;
        for (const float p : phases)
        {
            EXPECT_GE (p, 0.5f);
            EXPECT_LT (p, 1.0f);
            lowest = std::fmin (lowest, p);
            highest = std::fmax (highest, p);
        }
        // Copies that differ by more than 0.05 show the spread is really applied, not collapsed to
        // one shared random value.
        EXPECT_GT (highest - lowest, 0.05f);
    }
}

TEST_F (BrimlarkVoiceTest, NoteStartOnASilentVoiceDoesNotGlide)
{
    // A glide start of 52 is given, but the voice is not sounding, so the pitch starts at the note
    // itself and both currentPitch and targetPitch read 64.
    voice.triggerNote (64, 0.7f, false, 52.0f, oscs);
    EXPECT_TRUE (voice.active);
    EXPECT_EQ (voice.note, 64);
    EXPECT_EQ (voice.velocity, 0.7f);
    EXPECT_EQ (voice.currentPitch, 64.0f);
    EXPECT_EQ (voice.targetPitch, 64.0f);
    for (const auto& env : voice.envelopes)
        EXPECT_EQ (env.stage, VoiceEnvelope::kAttack);
    // A fresh note also asks the noise source to restart.
    EXPECT_TRUE (voice.noiseRestart);
}

TEST_F (BrimlarkVoiceTest, RetriggerOfASoundingVoiceGlidesAndRestarts)
{
    voice.triggerNote (60, 1.0f, false, 0.0f, oscs);
    // Running envelopes and renders for 2000 samples leaves the voice sounding, with phases and
    // levels away from their start, so the retrigger has something to reset.
    for (int n = 0; n < 2000; ++n)
    {
        voice.processEnvelopes (envelopeSettings, kRate);
        render (60.0f);
    }
    const float level = voice.envelopes[0].level;

    // The voice is sounding, so a glide start of 60 makes the pitch begin at 60 and head for 67.
    voice.triggerNote (67, 1.0f, false, 60.0f, oscs);
    EXPECT_EQ (voice.currentPitch, 60.0f);
    EXPECT_EQ (voice.targetPitch, 67.0f);
    EXPECT_EQ (voice.envelopes[0].stage, VoiceEnvelope::kAttack);
    EXPECT_EQ (voice.envelopes[0].level, level); // kept until the next envelope step
    // The fixture's start phase is 0, so the phases reset to exactly 0. oscTime and the sub phase
    // restart from 0 too.
    EXPECT_EQ (voice.unisonPhase[0][0], 0.0f);
    EXPECT_EQ (voice.oscTime[0], 0.0f);
    EXPECT_EQ (voice.subPhase, 0.0f);
    EXPECT_TRUE (voice.noiseRestart);

    // Without a glide start the pitch jumps.
    voice.triggerNote (72, 1.0f, false, 0.0f, oscs);
    // The voice is sounding, but a glide start of 0 makes the pitch land on 72 at once rather than
    // starting from 0.
    EXPECT_EQ (voice.currentPitch, 72.0f);
}

TEST_F (BrimlarkVoiceTest, LegatoKeepsPhasesAndRunningEnvelopes)
{
    voice.triggerNote (60, 1.0f, false, 0.0f, oscs);
    for (int n = 0; n < 2000; ++n)
    {
        voice.processEnvelopes (envelopeSettings, kRate);
        render (60.0f);
    }
    // Resetting envelope 3 makes it idle, so the legato note can show that an idle envelope
    // restarts while running ones go on.
    voice.envelopes[3].reset(); // one envelope has finished
    // The state is copied before the legato note, so it can be compared exactly afterwards.
    const auto phases = voice.unisonPhase;
    const auto times = voice.oscTime;
    const VoiceEnvelope env1 = voice.envelopes[0];
    const float subPhase = voice.subPhase;

    // Legato is true here. The note, velocity and target change, while the pitch stays at the
    // glide start of 60 and heads for 64.
    voice.triggerNote (64, 0.5f, true, 60.0f, oscs);
    EXPECT_EQ (voice.note, 64);
    EXPECT_EQ (voice.velocity, 0.5f);
    EXPECT_EQ (voice.targetPitch, 64.0f);
    EXPECT_EQ (voice.currentPitch, 60.0f);
    // The unison phases, oscTime and sub phase must match bit for bit: a legato note does not
    // restart the oscillators.
    EXPECT_EQ (voice.unisonPhase, phases);
    EXPECT_EQ (voice.oscTime, times);
    EXPECT_EQ (voice.subPhase, subPhase);
    // Envelope 0 was still running, so its stage and time continue, unlike a plain retrigger,
    // which moves it back to attack.
    EXPECT_EQ (voice.envelopes[0].stage, env1.stage);
    EXPECT_EQ (voice.envelopes[0].time, env1.time);
    EXPECT_EQ (voice.envelopes[3].stage, VoiceEnvelope::kAttack); // the idle one restarts
}

TEST_F (BrimlarkVoiceTest, GlideApproachesTheTargetWithItsTimeConstant)
{
    // The case lists the glide time in seconds and the number of samples in one time constant at
    // 48 kHz. For example, 0.1 s is 4800 samples, and a 0 s glide acts as 0.5 ms, which is 24
    // samples.
    struct Case { float portaTime; int samples; };
    // After one time constant the pitch has covered 1 - 1/e of the distance; 0 s means 0.5 ms.
    // Long glides must still arrive exactly, although their last steps are below float spacing.
    for (const Case c : { Case { 0.1f, 4800 }, Case { 0.0f, 24 }, Case { 1.0f, 48000 } })
    {
        voice.reset();
        voice.triggerNote (60, 1.0f, false, 0.0f, oscs);
        // The first triggerNote makes the voice active, so the second one glides from 60 to 72, a
        // distance of 12 semitones.
        voice.triggerNote (72, 1.0f, false, 60.0f, oscs);
        for (int n = 0; n < c.samples; ++n)
            voice.advanceGlide (c.portaTime, kRate);
        // After one time constant the pitch should be at 72 − 12/e ≈ 67.585.
        EXPECT_NEAR (voice.currentPitch, 72.0f - 12.0f * std::exp (-1.0f), 0.01f) << c.portaTime;
        // Twenty more time constants leave about 12·e^−21 ≈ 9e-9 semitones, far below float
        // spacing near 72 (2^−17 ≈ 7.6e-6). Only an exact arrival at 72 passes the equality check.
        for (int n = 0; n < 20 * c.samples; ++n)
            voice.advanceGlide (c.portaTime, kRate);
        EXPECT_EQ (voice.currentPitch, 72.0f) << c.portaTime;
    }
}

TEST_F (BrimlarkVoiceTest, VoiceStopsWhenTheFirstEnvelopeFallsIdle)
{
    // A release of 0.01 s is 480 samples at 48 kHz. Envelope 1 releases over a whole second, and
    // the voice must stop without waiting for it.
    envelopeSettings[0].releaseSec = 0.01f;
    envelopeSettings[1].releaseSec = 1.0f; // a longer envelope does not keep the voice alive
    voice.triggerNote (60, 1.0f, false, 0.0f, oscs);
    // While the note is held, processEnvelopes reports true on every sample.
    for (int n = 0; n < 1000; ++n)
        ASSERT_TRUE (voice.processEnvelopes (envelopeSettings, kRate));
    // Releasing the note puts every envelope into release, not just the first.
    voice.releaseNote();
    for (const auto& env : voice.envelopes)
        EXPECT_EQ (env.stage, VoiceEnvelope::kRelease);
    int samples = 0;
    // The 100000 cap ends the loop even if the voice never reports that it has stopped.
    while (voice.processEnvelopes (envelopeSettings, kRate) && samples < 100000)
        ++samples;
    // The count should be close to 0.01 × 48000 = 480 samples; the tolerance of 2 allows for how
    // the final sample is counted.
    EXPECT_NEAR (samples, 480, 2);
    EXPECT_FALSE (voice.active);
    EXPECT_EQ (voice.envelopes[0].level, 0.0f);
}

TEST_F (BrimlarkVoiceTest, EnvelopeRunsSoundUntilTheSampleOnWhichTheFirstEnvelopeFallsIdle)
{
    // 0.0101 s is lround(484.8) = 485 release samples. Added to the 800 held samples this makes
    // 1285 = 160 × 8 + 5, so the voice ends partway through a run of 8 and the short-run path is
    // exercised.
    envelopeSettings[0].releaseSec = 0.0101f;
    envelopeSettings[1].releaseSec = 1.0f;
    // The copy is taken before either note starts, so both voices begin from identical state.
    BrimlarkVoice bySample = voice;
    voice.triggerNote (60, 1.0f, false, 0.0f, oscs);
    bySample.triggerNote (60, 1.0f, false, 0.0f, oscs);

    // runEnvelopes writes envelope 0's level for each sample it renders into this array.
    float levels[8] {};
    int sounding = 0, soundingBySample = 0;
    for (int step = 0; step < 200; ++step)
    {
        if (step == 100)
        {
            voice.releaseNote();
            bySample.releaseNote();
        }
        // The return value is how many of the 8 samples sounded. A value below 8 means the first
        // envelope fell idle within this run.
        const int rendered = voice.runEnvelopes (envelopeSettings, kRate, 8, levels);
        for (int i = 0; i < rendered; ++i)
        {
            ASSERT_TRUE (bySample.processEnvelopes (envelopeSettings, kRate)) << "step " << step << ", sample " << i;
            // Each level written must equal the level the one-sample path reaches on the same
            // sample, bit for bit.
            ASSERT_EQ (levels[i], bySample.envelopes[0].level);
        }
        sounding += rendered;
        // A short run is the last one. The voice has stopped, so no further runs are needed.
        if (rendered < 8)
        {
            // The sample the envelope ended on ran too, for every envelope.
            EXPECT_FALSE (bySample.processEnvelopes (envelopeSettings, kRate));
            EXPECT_FALSE (voice.active);
            // Matching envelope 1's level and time shows that every envelope advanced on the final
            // sample too, not only the envelope that ended.
            EXPECT_EQ (voice.envelopes[1].level, bySample.envelopes[1].level);
            EXPECT_EQ (voice.envelopes[1].time, bySample.envelopes[1].time);
            break;
        }
    }
    // The one-sample path sounds for 100 steps × 8 = 800 held samples plus about 485 release
    // samples.
    soundingBySample = 800 + (int) std::lround (0.0101f * kRate);
    EXPECT_NEAR (sounding, soundingBySample, 2);
}

// A run of samples rendered in one call must equal the same samples one call at a time, whether
// OSC B hears OSC A (sample-interleaved), A hears B, the warps hear only sub and noise, or nothing,
// with the pitch held or gliding; OSC C plays one copy without warps. Runs go up to the longest.
TEST_F (BrimlarkVoiceTest, AStepOfSourcesMatchesSampleBySampleRendering)
{
    // Each case lists a warp mode for OSC B's first slot and for OSC A's second slot, and whether
    // the pitch glides.
    struct Case { const char* name; int warpB, warpA; bool glide; };
    const Case cases[] = {
        { "no cross-modulation", (int) WarpMode::HardSync, (int) WarpMode::WaveFold, false },
        { "noise and sub modulators", (int) WarpMode::TexFm, (int) WarpMode::SubFm, false },
        { "B hears A", (int) WarpMode::CrossFmWave, (int) WarpMode::CrossRing, false },
        { "A hears B", (int) WarpMode::PulseWidth, (int) WarpMode::CrossAmp, false },
        { "gliding pitch", (int) WarpMode::SubFm, (int) WarpMode::Off, true },
    };
    for (const auto& c : cases)
    {
        // All three oscillators, the sub and the noise are enabled, so each of the five channels
        // carries signal.
        oscs[0].enabled = oscs[1].enabled = oscs[2].enabled = true;
        oscs[0].unison = 5;
        oscs[1].warp1Mode = c.warpB;
        oscs[1].warp1Amt = 0.4f;
        oscs[0].warp2Mode = c.warpA;
        oscs[0].warp2Amt = 0.5f;
        sub.enabled = true;
        noise.enabled = true;
        // Settings stay fixed within a case, so the sources are prepared once and shared by both
        // voices.
        const auto prepared = prepareSources (oscs, sub, noise, mod, testBank(), layouts, mixedFrames);

        BrimlarkVoice inSteps;
        // The seed is set before the copy, so both voices draw the same random phases and noise.
        inSteps.random.setSeed (7);
        inSteps.triggerNote (57, 1.0f, false, 0.0f, oscs);
        BrimlarkVoice bySample = inSteps;

        // step % 11 cycles through these lengths, so the 40 steps use every length at least three
        // times, including single samples and full runs.
        constexpr std::array<int, 11> counts { 1, 2, 3, 4, 5, 6, 7, 8, 13, 37, kMaxSourceRun };
        for (int step = 0; step < 40; ++step)
        {
            std::array<float, kMaxSourceRun> pitches;
            for (size_t j = 0; j < pitches.size(); ++j)
                pitches[j] = c.glide ? 57.0f + 0.01f * (float) (kMaxSourceRun * step + (int) j) : 57.0f;
            SourceRun block;
            const int count = counts[(size_t) step % counts.size()];
            inSteps.renderSourceStep (oscs, sub, noise, mod, prepared, pitches.data(), count, testBank(), kRate,
                                      tuningHz, block);
            for (int j = 0; j < count; ++j)
            {
                const auto one = bySample.renderSources (oscs, sub, noise, mod, prepared, pitches[(size_t) j],
                                                         testBank(), kRate, tuningHz);
                // All five channels are compared on left, right and mono with ASSERT_EQ, so even a
                // difference of one rounding step fails the test.
                for (int ch = 0; ch < 5; ++ch)
                {
                    const auto inBlock = block[(size_t) ch].at (j);
                    ASSERT_EQ (inBlock.left, one.channel (ch).left) << c.name << ", step " << step << ", channel " << ch;
                    ASSERT_EQ (inBlock.right, one.channel (ch).right) << c.name << ", step " << step << ", channel " << ch;
                    ASSERT_EQ (inBlock.mono, one.channel (ch).mono) << c.name << ", step " << step << ", channel " << ch;
                }
            }
        }
        // This rules out a pass where both paths were simply silent.
        EXPECT_NE (inSteps.oscOutput[0], 0.0f) << c.name;
    }
}

// The engine modes other than Wavetable run their unison copies as groups, in runs and sample by
// sample; each copy must still take its phase stages, the mode's formula and its output stages in
// that order, as the one-copy functions compute them.
TEST_F (BrimlarkVoiceTest, EngineModeCopiesFollowTheOneCopyStages)
{
    // The mode and amount for each of the oscillator's two warp slots.
    struct Warp
    {
        int mode1;
        float amount1;
        int mode2;
        float amount2;
        const char* name;
    };
    const Warp warps[] = {
        { (int) WarpMode::Off, 0.0f, (int) WarpMode::Off, 0.0f, "no warp" },
        { (int) WarpMode::HardSync, 0.6f, (int) WarpMode::Off, 0.0f, "phase stage" },
        { (int) WarpMode::Off, 0.0f, (int) WarpMode::WaveFold, 0.5f, "output stage" },
        { (int) WarpMode::WindowSync, 0.4f, (int) WarpMode::PinchPlus, 0.7f, "stages in both slots" },
    };
    // Every mode is tried against every copy count, warp pair and glide setting: 4 × 4 × 4 × 2 =
    // 128 combinations.
    for (const int mode : { 1, 2, 3, 4 })
        for (const int unison : { 1, 3, 8, 16 })
            for (const Warp& warp : warps)
                for (const bool glide : { false, true })
                {
                    MainOscState& osc = oscs[0];
                    osc.mode = mode;
                    osc.unison = unison;
                    osc.detune = 0.4f;
                    // A random phase of 1 spreads the copies over a whole cycle, so each copy's
                    // phase differs and a swapped or shared phase would show.
                    osc.randPhase = 1.0f;
                    osc.wtPos = 0.3f;
                    osc.warp1Mode = warp.mode1;
                    osc.warp1Amt = warp.amount1;
                    osc.warp2Mode = warp.mode2;
                    osc.warp2Amt = warp.amount2;
                    // p supplies the base pitch, coarse offset, pitch modulation, level and copy
                    // count, and layout supplies each copy's frequency ratio and gains. Together
                    // they build the reference.
                    const auto prepared = prepareSources (oscs, sub, noise, mod, testBank(), layouts, mixedFrames);
                    const PreparedOscillator& p = prepared.osc[0];
                    const UnisonLayout& layout = layouts[0];

                    voice.reset();
                    voice.random.setSeed (3);
                    voice.triggerNote (60, 0.8f, false, 0.0f, oscs);
                    // The reference takes its own copy of the phases and time right after the note
                    // starts, and then steps them alongside the voice.
                    auto phases = voice.unisonPhase[0];
                    float time = voice.oscTime[0];

                    // Runs of one and of many samples; a gliding pitch renders sample by sample.
                    int rendered = 0;
                    for (const int runLength : { 1, 13, 8, 1, 5, 21 })
                    {
                        std::array<float, kMaxSourceRun> pitches;
                        for (int j = 0; j < runLength; ++j)
                            pitches[(size_t) j] = glide ? 60.0f + 0.05f * (float) (rendered + j) : 60.0f;
                        SourceRun block;
                        voice.renderSourceStep (oscs, sub, noise, mod, prepared, pitches.data(), runLength, testBank(),
                                                kRate, tuningHz, block);
                        for (int j = 0; j < runLength; ++j)
                        {
                            // The reference pitch adds the prepared offsets to the voice pitch of
                            // this sample.
                            const float pitch = p.pitchBase + pitches[(size_t) j] + p.coarse + p.pitchMod;
                            const float frequency = pitchToFrequency (tuningHz, pitch);
                            // Time is advanced before the sample is evaluated, so the first sample
                            // of the note is evaluated at 1/kRate.
                            time += 1.0f / kRate;
                            float left = 0.0f, right = 0.0f;
                            for (int c = 0; c < p.count; ++c)
                            {
                                const auto i = (size_t) c;
                                // Each copy first advances by its own increment at frequency ×
                                // frequencyRatio. The warps then act on the advanced phase, with a
                                // modulator input of 0.
                                phases[i] = advancePhase (phases[i],
                                                          cycleIncrement (frequency * layout.frequencyRatio[i], kRate));
                                // Phase stages run slot 1 then slot 2. The formula sees the warped
                                // phase, and output stages follow in the same slot order.
                                float phase = warpPhaseStage (warp.mode1, warp.amount1, phases[i], 0.0f);
                                phase = warpPhaseStage (warp.mode2, warp.amount2, phase, 0.0f);
                                float sample = evaluateEngineModeSample (osc, testBank(), p.position, phase, time,
                                                                         voice.velocity, pitch);
                                sample = warpOutputStage (warp.mode1, warp.amount1, phase, sample, 0.0f);
                                sample = warpOutputStage (warp.mode2, warp.amount2, phase, sample, 0.0f);
                                left += sample * layout.gainLeft[i];
                                right += sample * layout.gainRight[i];
                            }
                            // The copies are summed into left and right through the layout gains
                            // and then scaled once. The comparison allows 1e-4 rather than
                            // requiring the same bits.
                            const float scale = BrimlarkVoice::kOscOutputScale * p.level;
                            const auto got = block[1].at (j);
                            ASSERT_NEAR (got.left, scale * left, 1e-4f)
                                << "mode " << mode << ", " << unison << " copies, " << warp.name << ", glide " << glide
                                << ", sample " << rendered + j;
                            ASSERT_NEAR (got.right, scale * right, 1e-4f)
                                << "mode " << mode << ", " << unison << " copies, " << warp.name << ", glide " << glide
                                << ", sample " << rendered + j;
                        }
                        rendered += runLength;
                    }
                    EXPECT_NE (voice.oscOutput[0], 0.0f);
                }
}

// A caller that plays only some channels gets those, and every channel a warp hears is still
// silenced when its source is off, so no warp hears what an earlier step left there.
TEST_F (BrimlarkVoiceTest, UnplayedChannelsAreSkippedButHeardOnesAreSilenced)
{
    oscs[0].enabled = true;
    // OSC A's first warp listens to the sub, which is disabled, so the sub channel is heard but
    // never played.
    oscs[0].warp1Mode = (int) WarpMode::SubFm;
    oscs[0].warp1Amt = 0.7f;
    oscs[1].enabled = oscs[2].enabled = false;
    sub.enabled = noise.enabled = false;
    const auto prepared = prepareSources (oscs, sub, noise, mod, testBank(), layouts, mixedFrames);

    BrimlarkVoice playedOnly;
    playedOnly.triggerNote (60, 1.0f, false, 0.0f, oscs);
    // Both voices start from the same note state, so OSC A's output can be compared bit for bit.
    BrimlarkVoice everything = playedOnly;
    const std::array<float, 8> pitches { 60, 60, 60, 60, 60, 60, 60, 60 };
    for (int step = 0; step < 20; ++step)
    {
        SourceRun left, all;
        // Both runs are filled with nonzero leftovers, so a channel the render leaves alone keeps
        // 0.25 in mono, while a channel it clears reads 0.
        for (auto* run : { &left, &all })
            for (auto& channel : *run)
                for (int j = 0; j < kMaxSourceRun; ++j)
                    channel.set (j, { 0.5f, -0.5f, 0.25f }); // what an earlier voice left behind
        playedOnly.renderSourceStep (oscs, sub, noise, mod, prepared, pitches.data(), 8, testBank(), kRate, tuningHz,
                                     left, 1u << kChannelOscA);
        everything.renderSourceStep (oscs, sub, noise, mod, prepared, pitches.data(), 8, testBank(), kRate, tuningHz,
                                     all);
        for (size_t j = 0; j < 8; ++j)
        {
            ASSERT_EQ (left[kChannelOscA].left[j], all[kChannelOscA].left[j]) << step;
            // The sub is disabled and not requested, yet it is zeroed because A's warp reads it.
            EXPECT_EQ (left[kChannelSub].mono[j], 0.0f); // heard by A's warp: silenced
            EXPECT_EQ (left[kChannelOscC].mono[j], 0.25f); // neither played nor heard: left alone
            // With no mask, even the disabled OSC C is written, with zeros.
            EXPECT_EQ (all[kChannelOscC].mono[j], 0.0f);
        }
    }
}

TEST_F (BrimlarkVoiceTest, ResetSilencesAndClearsTheVoice)
{
    voice.triggerNote (60, 1.0f, false, 0.0f, oscs);
    // A hundred samples of envelopes and renders leave the voice with levels and phases to clear.
    for (int n = 0; n < 100; ++n)
    {
        voice.processEnvelopes (envelopeSettings, kRate);
        render (60.0f);
    }
    // State that a render would not clear by itself is set by hand, so the reset has to clear it.
    voice.noiseRestart = false;
    voice.filter1.s1L = 0.5f;
    voice.filter2.t2R = -0.5f;

    voice.reset();
    EXPECT_FALSE (voice.active);
    // −1 is the note value of a voice that holds no note.
    EXPECT_EQ (voice.note, -1);
    for (const auto& env : voice.envelopes)
    {
        EXPECT_TRUE (env.isIdle());
        EXPECT_EQ (env.level, 0.0f);
    }
    EXPECT_EQ (voice.filter1.s1L, 0.0f);
    EXPECT_EQ (voice.filter2.t2R, 0.0f);
    // The reset also arms the noise restart that a new note would set.
    EXPECT_TRUE (voice.noiseRestart);
}

TEST_F (BrimlarkVoiceTest, DisabledSourcesAreSilentAndFrozen)
{
    oscs[0].enabled = false;
    // OSC A is disabled before the note starts. oscOutput[0] is then given a stale 0.3, which the
    // render must clear.
    voice.triggerNote (60, 1.0f, false, 0.0f, oscs);
    voice.oscOutput[0] = 0.3f;
    const float phase = voice.unisonPhase[0][0];
    const VoiceSources s = render();
    EXPECT_EQ (s.oscA.left, 0.0f);
    EXPECT_EQ (s.oscA.right, 0.0f);
    // The sub and noise keep their fixture defaults here, and those render as silence.
    EXPECT_EQ (s.sub.mono, 0.0f);
    EXPECT_EQ (s.noise.mono, 0.0f);
    EXPECT_EQ (voice.oscOutput[0], 0.0f);
    EXPECT_EQ (voice.oscTime[0], 0.0f);
    // The phase of a disabled oscillator does not move, and its time stays at 0.
    EXPECT_EQ (voice.unisonPhase[0][0], phase);
}

TEST_F (BrimlarkVoiceTest, CrossModulationComesFromTheWiredSource)
{
    // OSC B hears OSC A's previous output (or the noise or sub), OSC C and OSC A hear OSC B's
    // output of the same sample. Expected values are rebuilt from the linked warp stages.
    constexpr int kCrossFm = 18, kTexFm = 22, kSubFm = 23;
    struct Case { int osc, mode; };
    const Case cases[] = { { 1, kCrossFm }, { 1, kTexFm }, { 1, kSubFm }, { 2, kCrossFm }, { 0, kCrossFm }, { 0, kSubFm } };
    for (const Case& c : cases)
    {
        // SetUp restores the oscillator states changed by the previous case. mod, sub and noise
        // are set explicitly below.
        SetUp();
        for (auto& osc : oscs)
        {
            osc.enabled = true;
            osc.pan = 0.0f;
        }
        // OSC C runs an octave up, so a wrong source would give a different waveform and fail the
        // near-equality.
        oscs[2].octave = 1; // let the oscillators differ
        oscs[(size_t) c.osc].warp1Mode = c.mode;
        oscs[(size_t) c.osc].warp1Amt = 1.0f;
        sub.enabled = true;
        noise.enabled = true;
        noise.level = 1.0f;
        voice.reset();
        voice.triggerNote (57, 1.0f, false, 0.0f, oscs);
        for (int n = 0; n < 300; ++n)
        {
            // OSC B hears OSC A's output from the previous sample, so the value is read before
            // this render replaces it.
            const float previousA = voice.oscOutput[0];
            const VoiceSources s = render (57.0f);
            const float neighbour = c.osc == 1 ? previousA : s.oscB.mono;
            // TexFm listens to the noise and SubFm to the sub. CrossFm listens to the neighbour:
            // A's previous output for B, and B's output on this sample for A and C.
            const float m = c.mode == kTexFm ? s.noise.mono : c.mode == kSubFm ? s.sub.mono : neighbour;
            // The reference uses copy 0's phase as stored after the render, with the default
            // single copy, and rebuilds the sample with the same warp stages the voice uses.
            const float p = warpPhaseStage (c.mode, 1.0f, voice.unisonPhase[(size_t) c.osc][0], m);
            // Position 0 of the sine table at the warped phase, shaped by the output stage.
            const float sample = warpOutputStage (c.mode, 1.0f, p, testBank().sample (kSineTable, 0.0f, p), m);
            const SourceSample& out = c.osc == 0 ? s.oscA : c.osc == 1 ? s.oscB : s.oscC;
            // The same scale as the pitch test: 0.52 × 0.75 × √0.5 times the warped sample, within
            // 1e-5.
            ASSERT_NEAR (out.left, 0.52f * 0.75f * sample * std::sqrt (0.5f), 1e-5f) << "osc " << c.osc << " mode " << c.mode << " sample " << n;
        }
    }
}

TEST_F (BrimlarkVoiceTest, NonFiniteModulationNeverReachesTheOutput)
{
    const float nan = std::nanf ("");
    for (auto& osc : oscs)
    {
        osc.enabled = true;
        osc.unison = 5;
    }
    sub.enabled = true;
    noise.enabled = true;
    for (auto& m : mod.osc)
        m = { nan, 0.0f, nan, nan, nan, nan, nan };
    mod.subLevel = nan;
    mod.noiseLevel = nan;
    mod.noiseTune = nan;
    voice.triggerNote (60, 1.0f, false, 0.0f, oscs);
    // Five hundred samples, each with all five channels' left and right, must stay finite.
    for (int n = 0; n < 500; ++n)
    {
        const VoiceSources s = render (60.0f);
        for (int ch = 0; ch < 5; ++ch)
        {
            ASSERT_TRUE (std::isfinite (s.channel (ch).left)) << ch;
            ASSERT_TRUE (std::isfinite (s.channel (ch).right)) << ch;
        }
    }
}

TEST (VoicePitchTest, BendGlideAndPerformanceCurves)
{
    // The second argument is the range used for upward bends and the third the range used for
    // downward bends. −1 with a downward range of 12 gives −12.
    EXPECT_FLOAT_EQ (pitchBendSemis (-1.0f, 2, 12), -12.0f);
    EXPECT_FLOAT_EQ (pitchBendSemis (8191.0f / 8192.0f, 12, 2), 12.0f * 8191.0f / 8192.0f);
    EXPECT_EQ (pitchBendSemis (0.0f, 12, 12), 0.0f);
    // A 0 s glide acts as 0.5 ms, which is 24 samples at 48 kHz, so the coefficient is e^(−1/24).
    // NaN is treated the same way.
    EXPECT_FLOAT_EQ (glideCoefficient (0.0f, 48000.0f), std::exp (-1.0f / 24.0f));
    EXPECT_FLOAT_EQ (glideCoefficient (std::nanf (""), 48000.0f), std::exp (-1.0f / 24.0f));

    struct Case { float pitch, curve, startY, endY, expected; };
    const Case keyCases[] = {
        { 36.0f, 0.0f, 0.0f, 1.0f, 0.0f }, { 20.0f, 0.0f, 0.0f, 1.0f, 0.0f }, { 96.0f, 0.0f, 0.0f, 1.0f, 1.0f },
        { 120.0f, 0.0f, 0.0f, 1.0f, 1.0f }, { 66.0f, 0.0f, 0.2f, 0.6f, 0.4f }, { 66.0f, 0.0f, 1.0f, 0.0f, 0.5f },
        { 66.0f, 0.9f, 0.0f, 1.0f, VoiceEnvelope::applyCurve (0.5f, 0.9f) },
    };
    // The key value runs from 0 at pitch 36 to 1 at pitch 96, clamped outside that span. Pitch 66
    // is halfway, so 0.5 maps into startY..endY: 0.2 + 0.5 × 0.4 = 0.4. A reversed span from 1 to
    // 0 gives 0.5, and curve 0.9 bends 0.5 through applyCurve before the mapping.
    for (const Case& c : keyCases)
        EXPECT_NEAR (keySourceValue (c.pitch, c.curve, c.startY, c.endY), c.expected, 1e-6f) << c.pitch;
    // Linear velocity 0.5 maps to 0.2 + 0.5 × 0.6 = 0.5. Full and zero velocity give exactly the
    // top and bottom values, whatever the curve.
    EXPECT_NEAR (velocitySourceValue (0.5f, 0.0f, 0.2f, 0.8f), 0.5f, 1e-6f);
    EXPECT_EQ (velocitySourceValue (1.0f, -0.5f, 0.1f, 0.9f), 0.9f);
    EXPECT_EQ (velocitySourceValue (0.0f, 0.5f, 0.1f, 0.9f), 0.1f);
}

// The step loneCopyStep gives is the one the voice's run of a lone copy takes: phases worked out
// ahead with it are read (altered here to a still phase, so the output shows which were read), at a
// transposed, detuned and bent pitch.
TEST_F (BrimlarkVoiceTest, LonePhasesWorkedOutWithTheLoneCopyStepAreRead)
{
    // The semitone and coarse offsets move the oscillator's pitch, so the step must include them
    // and not only the voice pitch.
    oscs[0].semitone = 7;
    oscs[0].coarseSemis = -0.6f;
    const auto prepared = prepareSources (oscs, sub, noise, mod, testBank(), layouts, mixedFrames);
    // A single copy is the case in which the voice can read ahead-of-time phases.
    ASSERT_EQ (prepared.osc[0].count, 1);
    voice.triggerNote (57, 0.8f, false, 0.0f, oscs);
    constexpr int kLength = 32;
    std::array<float, kMaxSourceRun> pitches;
    pitches.fill (57.3f);

    LonePhaseRun ahead;
    ahead.start = voice.unisonPhase[0][0];
    // The step is taken for pitch 57.3, the same value that fills every slot of the run.
    ahead.step = voice.loneCopyStep (0, prepared.osc[0], pitches[0], kRate, tuningHz);
    ahead.count = kLength;
    LonePhaseRun* pointer = &ahead;
    // Advancing the run fills its phases and its end, and the count must come back unchanged.
    advanceLonePhaseRuns (&pointer, 1);
    ASSERT_EQ (ahead.count, kLength);
    // Overwriting every phase with 0.25 gives a sine's crest on every sample, but only if the
    // voice reads these phases instead of stepping its own.
    ahead.phases.fill (0.25f);
    voice.lonePhases[0] = &ahead;

    SourceRun block;
    voice.renderSourceStep (oscs, sub, noise, mod, prepared, pitches.data(), kLength, testBank(), kRate, tuningHz,
                            block);
    // The first sample must be the crest (above 0.1), and every later sample must equal it
    // exactly.
    EXPECT_GT (block[1].at (0).mono, 0.1f); // the sine's crest
    for (int k = 1; k < kLength; ++k)
        ASSERT_EQ (block[1].at (k).mono, block[1].at (0).mono) << "sample " << k;
    // After the run, the voice's own phase is set to the end worked out ahead.
    EXPECT_EQ (voice.unisonPhase[0][0], ahead.end);
}

// Noise rendered ahead in the lanes is the run's noise: its samples are played with the noise pan,
// the voice's own noise state is not moved again, and the hand-over is used once only.
TEST_F (BrimlarkVoiceTest, NoiseRenderedAheadIsPlayedOnceWithItsPan)
{
    noise.enabled = true;
    // Noise type 2 with a pan of −0.4. The pan must show up as unequal left and right values.
    noise.type = 2;
    noise.pan = -0.4f;
    const auto prepared = prepareSources (oscs, sub, noise, mod, testBank(), layouts, mixedFrames);
    voice.triggerNote (57, 0.8f, false, 0.0f, oscs);
    voice.noiseRestart = false;
    voice.noisePosition = 0.25f;
    constexpr int kLength = 24;
    std::array<float, kMaxSourceRun> pitches;
    pitches.fill (57.0f);

    auto lanes = std::make_unique<NoiseLanes>();
    lanes->count = kLength;
    for (int j = 0; j < kLength; ++j)
        lanes->mono[(size_t) (j * NoiseLanes::kMaxVoices + 3)] = 0.01f * (float) (j + 1);
    voice.noiseAhead = lanes.get();
    voice.noiseAheadLane = 3;
    // The seed is recorded so the test can show that no random numbers were drawn while the
    // ready-made noise played.
    const auto seed = voice.random.getSeed();

    SourceRun block;
    voice.renderSourceStep (oscs, sub, noise, mod, prepared, pitches.data(), kLength, testBank(), kRate, tuningHz,
                            block);
    const SourcePan pan = prepared.noisePan;
    for (int j = 0; j < kLength; ++j)
    {
        const float m = 0.01f * (float) (j + 1);
        // Mono carries the lane value unchanged, and left and right are that value times the
        // prepared noise pan gains.
        ASSERT_EQ (block[4].at (j).mono, m) << "sample " << j;
        ASSERT_EQ (block[4].at (j).left, m * pan.left) << "sample " << j;
        ASSERT_EQ (block[4].at (j).right, m * pan.right) << "sample " << j;
    }
    EXPECT_EQ (voice.noisePosition, 0.25f);
    EXPECT_EQ (voice.random.getSeed(), seed);
    // The hand-over is cleared after the run, so the same lane cannot be played twice.
    EXPECT_EQ (voice.noiseAhead, nullptr);

    // The next run renders its own noise.
    voice.renderSourceStep (oscs, sub, noise, mod, prepared, pitches.data(), kLength, testBank(), kRate, tuningHz,
                            block);
    // The next run renders its own noise, which moves the noise position away from 0.25 and
    // replaces the lane values.
    EXPECT_NE (voice.noisePosition, 0.25f);
    EXPECT_NE (block[4].at (0).mono, 0.01f);
}

} // namespace
} // namespace Brimlark
