#include "ProcessorFixture.h"
#include "TestAudio.h"

namespace Brimlark::testing
{
namespace
{
// Renders one held note with deterministic start phases, so two renders can be compared.
class OscillatorSound : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        for (auto& osc : processor->oscs)
            osc.randPhase = 0.0f;
    }

    juce::AudioBuffer<float> playNote (int note = 57, int samples = 9600)
    {
        render (2400, { { 0, juce::MidiMessage::allNotesOff (1) } });
        processor->prepareToPlay (48000.0, 512); // fresh voices, filters and effect state
        return render (samples, { { 0, on (note) } });
    }

    static double difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        double acc = 0.0;
        for (int i = 0; i < a.getNumSamples(); ++i)
            acc += std::pow (a.getSample (0, i) - b.getSample (0, i), 2.0);
        return std::sqrt (acc / a.getNumSamples());
    }
};

TEST_F (OscillatorSound, SubPlaysAtItsOctaveAndStaysSilentForUnknownShapes)
{
    processor->oscs[0].enabled = false;
    processor->sub.enabled = true;
    processor->sub.octave = -1;
    const auto audio = playNote (69);
    EXPECT_NEAR (semitonesBetween (estimateFrequency (audio.getReadPointer (0), 2400, 7200, 48000.0), 220.0), 0.0, 0.02);

    for (int shape : { 6, -1 })
    {
        processor->sub.shape = shape;
        EXPECT_LT (peakAbs (playNote (69), 0, 9600), 1e-7f) << shape;
    }
}

TEST_F (OscillatorSound, NoisePlaysAndAOneShotFinishes)
{
    processor->oscs[0].enabled = false;
    processor->noise.enabled = true;
    processor->noise.type = 1; // white
    EXPECT_GT (rms (playNote(), 2400, 7200), 0.01);

    processor->noise.type = 9; // "Kick Click", played once
    processor->noise.oneShot = true;
    const auto kick = playNote (60, 48000);
    EXPECT_GT (rms (kick, 0, 4800), 0.01);
    EXPECT_LT (peakAbs (kick, 40000, 8000), 1e-7f) << "the one-shot has ended and stays silent";
    EXPECT_GT (processor->noisePlayPosition, 0.99f);
}

TEST_F (OscillatorSound, EveryWarpModeChangesTheSoundExceptTheNeutralOnes)
{
    // Every cross-modulation source is present: OSC B (the neighbour), the sub and the noise,
    // all routed away from the output so only OSC A is heard.
    processor->oscs[1].enabled = true;
    processor->sub.enabled = true;
    processor->noise.enabled = true;
    processor->noise.type = 0; // a recording without random colouring, so renders repeat exactly
    for (int ch : { kChannelOscB, kChannelSub, kChannelNoise })
        processor->mixerStrips[(size_t) ch].mute = true;

    const auto plain = playNote();
    ASSERT_GT (rms (plain, 2400, 7200), 0.01);

    for (int mode = 1; mode < kNumWarpModes; ++mode)
    {
        for (int slot : { 1, 2 })
        {
            auto& osc = processor->oscs[0];
            (slot == 1 ? osc.warp1Mode : osc.warp2Mode) = mode;
            (slot == 1 ? osc.warp1Amt : osc.warp2Amt) = 0.7f;
            const auto warped = playNote();
            osc.warp1Mode = osc.warp2Mode = 0;
            osc.warp1Amt = osc.warp2Amt = 0.0f;

            EXPECT_TRUE (allFiniteAndNormal (warped));
            const double diff = difference (plain, warped);
            if (mode == (int) WarpMode::DampLp || mode == (int) WarpMode::EdgeHp)
                EXPECT_EQ (diff, 0.0) << getWarpModeName (mode);
            else
                EXPECT_GT (diff, 0.001) << getWarpModeName (mode) << " in slot " << slot;
        }
    }
}

// Warps that hold one value for part of the cycle give the raw wave an offset; the output is
// AC-coupled, so a held note settles around zero and its pitch and level are kept.
TEST_F (OscillatorSound, AHeldPulseWidthNoteCarriesNoOffset)
{
    // Tables whose cycle starts away from zero, so the held part of the cycle sits off centre.
    struct Case
    {
        int bank;
        float amount;
    };
    const Case kCases[] { { 13, 0.22f }, { 1, 0.22f }, { 13, 1.0f }, { 8, 0.6f } };
    for (const auto& c : kCases)
    {
        auto& osc = processor->oscs[0];
        osc.bank = c.bank;
        osc.wtPos = 0.28f;
        osc.warp1Mode = (int) WarpMode::PulseWidth;
        osc.warp1Amt = c.amount;
        const auto audio = playNote (45, 48000);

        // Whole cycles of 110 Hz (440 samples each) half a second in.
        double mean = 0.0;
        constexpr int kStart = 24000, kLength = 440 * 50;
        for (int i = kStart; i < kStart + kLength; ++i)
            mean += audio.getSample (0, i);
        mean /= kLength;
        const double level = rms (audio, kStart, kLength);
        ASSERT_GT (level, 0.01) << c.bank;
        EXPECT_LT (std::abs (mean), 0.01 * level) << "table " << c.bank << " warp " << c.amount;
        EXPECT_NEAR (semitonesBetween (estimateFrequency (audio.getReadPointer (0), kStart, 9600, 48000.0), 110.0), 0.0,
                     0.05)
            << c.bank;
    }
}

TEST_F (OscillatorSound, WarpBelowTheThresholdIsInaudible)
{
    const auto plain = playNote();
    processor->oscs[0].warp1Mode = (int) WarpMode::HardSync;
    processor->oscs[0].warp1Amt = 0.0005f;
    EXPECT_EQ (difference (plain, playNote()), 0.0);
    processor->oscs[0].warp1Amt = 0.0006f;
    EXPECT_GT (difference (plain, playNote()), 0.0);
}

TEST_F (OscillatorSound, EveryEngineModeSoundsFiniteAcrossTheMorph)
{
    for (int mode = 0; mode < kNumOscEngineModes; ++mode)
    {
        for (float pos : { 0.0f, 0.5f, 1.0f })
        {
            processor->oscs[0].mode = mode;
            processor->oscs[0].wtPos = pos;
            processor->oscs[0].unison = 4;
            const auto audio = playNote (57, 4800);
            EXPECT_TRUE (allFiniteAndNormal (audio)) << mode << " " << pos;
            EXPECT_GT (rms (audio, 1200, 3600), 0.005) << mode << " " << pos;
            EXPECT_LE (peakAbs (audio, 0, 4800), 0.98f);
        }
    }
}
} // namespace
} // namespace Brimlark::testing
