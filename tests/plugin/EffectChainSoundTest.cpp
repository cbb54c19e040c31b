/*
 * Checks three things on the same fixture: that each effect unit on the main bus audibly changes a
 * rendered note, that delay and reverb ring on after it, and that muting a bus strip silences what
 * is routed there. playNote first clears voices and effect state. It then renders one second at 48
 * kHz with note 57 held for 9600 samples (0.2 s). difference gives the RMS of the sample-wise gap
 * over both channels. Between renders only the bus chain, unit parameters or routing change, so
 * any change in the sound comes from them.
 */
#include "ProcessorFixture.h"
#include "TestAudio.h"

namespace Brimlark::testing
{
namespace
{
class EffectChainSound : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        // A fixed start phase makes two renders of the same note match sample for sample, so
        // difference measures only the effect.
        processor->oscs[0].randPhase = 0.0f;
    }

    // A short note and its tail, from freshly cleared voices and effect state.
    juce::AudioBuffer<float> playNote()
    {
        render (2400, { { 0, juce::MidiMessage::allNotesOff (1) } });
        // Re-preparing after the notes-off render drops any tail left by the previous call, so
        // each render starts from silence.
        processor->prepareToPlay (48000.0, 512);
        return render (48000, { { 0, on (57) }, { 9600, off (57) } });
    }

    // Reads as many samples from b as a has; a constant gap of 0.01 on both channels gives 0.01.
    static double difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        double acc = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                acc += std::pow (a.getSample (ch, i) - b.getSample (ch, i), 2.0);
        return std::sqrt (acc / (2.0 * a.getNumSamples()));
    }
};

TEST_F (EffectChainSound, EveryUnitOnTheMainBusChangesTheNote)
{
    const auto dry = playNote();
    for (int type = 0; type < kNumFXUnitTypes; ++type)
    {
        auto& bus = processor->fxBuses[0];
        // Resetting before each add lets every type be heard alone rather than stacked on the
        // previous ones.
        bus.resetToDefaultChain (0);
        bus.addUnitToChain ((FXUnitType) type, true);
        if (type == (int) FXUnitType::Equalizer)
            bus.units[(size_t) type].param3 = 0.9f; // the EQ's default gains are nearly flat
        if (type == (int) FXUnitType::Compressor)
            bus.units[(size_t) type].param1 = 0.4f; // a threshold the quiet note crosses
        if (type == (int) FXUnitType::StereoImager)
            bus.units[(size_t) type].param5 = 0.8f; // rotate, so a centred note changes too
        bus.syncUnitsToFirstInstances();

        const auto wet = playNote();
        EXPECT_TRUE (allFiniteAndNormal (wet)) << getFXUnitName (type);
        EXPECT_GT (difference (dry, wet), 1e-3) << getFXUnitName (type);
    }
}

TEST_F (EffectChainSound, DelayAndReverbLeaveATailAfterTheNote)
{
    const auto dry = playNote();
    // From 0.5 s on, long after the note-off at 0.2 s, the dry note has died away, so any sound
    // there later comes from the effect.
    EXPECT_LT (rms (dry, 24000, 24000), 1e-6);

    for (auto type : { FXUnitType::Delay, FXUnitType::Reverb })
    {
        auto& bus = processor->fxBuses[0];
        bus.resetToDefaultChain (0);
        bus.addUnitToChain (type, true);
        bus.syncUnitsToFirstInstances();
        // The window from 0.25 s to 0.5 s starts after the note-off and lies where the dry note is
        // already silent.
        EXPECT_GT (rms (playNote(), 12000, 12000), 1e-3) << getFXUnitName (type);
    }
}

TEST_F (EffectChainSound, MutedBusStripSkipsItsRackAndSendsStillReachBuses)
{
    auto& bus1 = processor->fxBuses[1];
    bus1.addUnitToChain (FXUnitType::Reverb, true);
    bus1.syncUnitsToFirstInstances();
    // Filter 1's output goes to bus 1, whose reverb alone makes the tail measured next.
    processor->setChannelRouteDest (kChannelFilter1, (int) RouteDest::Bus1);
    EXPECT_GT (rms (playNote(), 12000, 12000), 1e-3) << "the reverb on bus 1 rings on";

    processor->mixerStrips[kChannelBus1].mute = true;
    // Here the note reaches the output only through bus 1, so muting its strip keeps the whole
    // second below 1e-7 RMS.
    EXPECT_LT (rms (playNote(), 0, 48000), 1e-7);
}
} // namespace
} // namespace Brimlark::testing
