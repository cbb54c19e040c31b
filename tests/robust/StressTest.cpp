// Random MIDI against engine records full of random, out-of-range and non-finite values: the
// output stays finite and inside the soft clip, and sane settings bring a sane sound back.
#include "TestAudio.h"
#include "engine/OutputStage.h"
#include "plugin/ProcessorFixture.h"
#include "robust/EngineFieldRandomiser.h"

#include <limits>

namespace Brimlark::testing
{
namespace
{
constexpr float kClipBound = kSoftClipKnee + kSoftClipRange; // 0.98
constexpr double kRate = 48000.0;
constexpr int kMaxBlock = 256;

// A patch whose signal passes every stage that keeps state: filter 1 into filter 2, all twelve
// effect units on the main bus, and master equaliser bands that boost and cut.
void loadSanePatch (BrimlarkAudioProcessor& p)
{
    p.loadFactoryPreset (0);
    auto& f1 = p.filters[0];
    f1.enabled = true;
    f1.model = (int) FilterModel::StateLp24;
    f1.cutoffHz = 2500.0f;
    f1.resonance = 0.3f;
    f1.drive = 0.2f;
    auto& f2 = p.filters[1];
    f2.enabled = true;
    f2.model = (int) FilterModel::StatePeak;
    f2.cutoffHz = 900.0f;
    f2.resonance = 0.4f;
    p.setChannelRouteDest (kChannelFilter1, (int) RouteDest::Filter2);
    p.fxBuses[0].mountAllEffects();
    p.masterEQ.bands[1].gainDb = 4.0f;
    p.masterEQ.bands[4].gainDb = -3.0f;
    p.masterEQ.bands[2].dynRange = 6.0f;
    // Free-running attractors and a sample-and-hold keep run-time state in their records.
    p.lfos[0].mode = kLfoModeLorenz;
    p.lfos[1].mode = kLfoModeRossler;
    p.lfos[2].mode = kLfoModeSampleHold;
    for (auto& lfo : p.lfos)
        lfo.trigMode = kLfoFree;
}

// The run-time values the audio thread keeps in the records for the editor and for its own next
// step: after sane settings they must all be finite again.
::testing::AssertionResult runTimeFieldsAreFinite (const BrimlarkAudioProcessor& p)
{
    const auto bad = [] (const char* what, int index) {
        return ::testing::AssertionFailure() << what << " " << index << " is not finite";
    };
    for (int i = 0; i < kNumLfos; ++i)
    {
        const auto& l = p.lfos[(size_t) i];
        if (! std::isfinite (l.phase + l.output + l.fade))
            return bad ("LFO phase, output or fade", i);
        if ((l.mode == kLfoModeLorenz || l.mode == kLfoModeRossler) && ! std::isfinite (l.chaosX + l.chaosY + l.chaosZ))
            return bad ("attractor of LFO", i);
    }
    for (int i = 0; i < kNumModSlots; ++i)
        if (! std::isfinite (p.modSlots[(size_t) i].currentOutput))
            return bad ("output of slot", i);
    for (int i = 0; i < kNumMixerChannels; ++i)
        if (! std::isfinite (p.mixerStrips[(size_t) i].peakLeft + p.mixerStrips[(size_t) i].peakRight))
            return bad ("meter of strip", i);
    for (int i = 0; i < kNumMasterEQBands; ++i)
    {
        const auto& b = p.masterEQ.bands[(size_t) i];
        if (! std::isfinite (b.dynEnvelope + b.freqMod + b.gainMod + b.qMod))
            return bad ("run-time values of equaliser band", i);
    }
    for (int i = 0; i < kMasterEQCurvePoints; ++i)
        if (! std::isfinite (p.masterEQ.preSpectrum[(size_t) i] + p.masterEQ.postSpectrum[(size_t) i]))
            return bad ("analyser curve point", i);
    if (! std::isfinite (p.outputPeakLeft.load() + p.outputPeakRight.load() + p.peakEnvelopeLevel.load()))
        return bad ("output meter", 0);
    return ::testing::AssertionSuccess();
}

juce::MidiMessage randomMessage (juce::Random& r)
{
    const int channel = r.nextInt ({ 1, 17 });
    switch (r.nextInt (8))
    {
        case 0:
        case 1:
        case 2: return juce::MidiMessage::noteOn (channel, r.nextInt (128), (juce::uint8) r.nextInt (128));
        case 3:
        case 4: return juce::MidiMessage::noteOff (channel, r.nextInt (128), (juce::uint8) r.nextInt (128));
        case 5:
        {
            // The wheel, sustain, the two all-off messages, or any other number.
            constexpr int kControllers[] = { 1, 64, 120, 123, 7, 74 };
            const int cc = r.nextBool() ? kControllers[r.nextInt (6)] : r.nextInt (128);
            return juce::MidiMessage::controllerEvent (channel, cc, r.nextInt (128));
        }
        case 6: return juce::MidiMessage::pitchWheel (channel, r.nextInt (16384));
        default: return juce::MidiMessage::allNotesOff (channel);
    }
}

juce::MidiBuffer randomMidi (juce::Random& r, int numSamples)
{
    juce::MidiBuffer midi;
    const int events = r.nextInt (7);
    for (int e = 0; e < events; ++e)
        midi.addEvent (randomMessage (r), r.nextInt (numSamples));
    return midi;
}

// The first sample outside the soft clip's range (or non-finite), or -1.
int firstBadSample (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! (std::abs (b.getSample (ch, i)) <= kClipBound))
                return i;
    return -1;
}

// Share of samples pinned at the clip's ceiling: an infinity or a blown-up state clips to 0.98.
double pinnedShare (const juce::AudioBuffer<float>& b)
{
    int pinned = 0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            pinned += std::abs (b.getSample (ch, i)) > 0.97f ? 1 : 0;
    return (double) pinned / (double) (b.getNumChannels() * b.getNumSamples());
}

class StressTest : public ProcessorFixture
{
protected:
    // The analyser curves are drawn as with an editor open, so hostile input reaches them too.
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        processor->analyserCurvesShown = true;
    }

    static constexpr int kNoteSamples = 14400; // 0.3 s
    static constexpr int kSettleSamples = 12000; // 0.25 s
    static constexpr int kHostileBlocks = 40;

    // Plays one held note of the sane patch; the level is measured over its second half.
    double heldNoteRms (juce::AudioBuffer<float>& out)
    {
        out = render (kNoteSamples, { { 0, on (60, 100) } });
        return rms (out, kNoteSamples / 2, kNoteSamples / 2);
    }
};

TEST_F (StressTest, HostileRecordsStayInsideTheClipAndSaneSettingsSoundAgain)
{
    loadSanePatch (*processor);
    const auto sane = captureSettings (*processor);

    // The reference is the second note: the first one meets a compressor at rest, every later
    // one a compressor still recovering from the note before.
    juce::AudioBuffer<float> out;
    heldNoteRms (out);
    render (kSettleSamples, { { 0, juce::MidiMessage::allNotesOff (1) } });
    const double referenceRms = heldNoteRms (out);
    ASSERT_GT (referenceRms, 0.01);
    render (kSettleSamples, { { 0, juce::MidiMessage::allNotesOff (1) } });

    const int numSeeds = juce::SystemStats::getEnvironmentVariable ("BRIMLARK_STRESS_SEEDS", "16").getIntValue();
    for (juce::int64 seed = 1; seed <= numSeeds; ++seed)
    {
        SCOPED_TRACE (seed);
        EngineFieldRandomiser randomiser (seed);
        auto& r = randomiser.random;

        for (int block = 0; block < kHostileBlocks; ++block)
        {
            // Some garbage is left in place for a few blocks, so states run on under it.
            if (r.nextInt (3) != 0)
                randomiser.randomiseAll (*processor);
            const int n = r.nextInt ({ 1, kMaxBlock + 1 });
            const auto b = renderBlock (n, randomMidi (r, n));
            ASSERT_EQ (firstBadSample (b), -1) << "block " << block;
        }

        restoreSettings (*processor, sane);
        render (kSettleSamples, { { 0, juce::MidiMessage::allNotesOff (1) }, { 0, juce::MidiMessage::pitchWheel (1, 8192) } });

        const double level = heldNoteRms (out);
        EXPECT_TRUE (runTimeFieldsAreFinite (*processor));
        EXPECT_EQ (firstBadSample (out), -1);
        EXPECT_LT (pinnedShare (out), 0.01);
        EXPECT_GT (level, referenceRms * 0.4) << "a state stayed poisoned";
        EXPECT_LT (level, referenceRms * 3.0) << "a state stayed blown up";
        render (kSettleSamples, { { 0, juce::MidiMessage::allNotesOff (1) } });
    }
}

TEST_F (StressTest, SequencersUnderHostileSettingsTempiAndBlockLengths)
{
    loadSanePatch (*processor);
    const auto sane = captureSettings (*processor);
    const double tempi[] { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN(), 10000.0, 1.0e300, 20.0, 133.0 };

    const int numSeeds = juce::SystemStats::getEnvironmentVariable ("BRIMLARK_STRESS_SEEDS", "16").getIntValue();
    for (juce::int64 seed = 1; seed <= numSeeds; ++seed)
    {
        SCOPED_TRACE (seed);
        EngineFieldRandomiser randomiser (seed);
        auto& r = randomiser.random;
        for (int block = 0; block < kHostileBlocks; ++block)
        {
            // Only the sequencers' records go bad; the synth behind them stays playable.
            if (r.nextInt (3) != 0)
            {
                randomiser.randomise (processor->arp);
                randomiser.randomise (processor->clip);
            }
            if (r.nextInt (4) == 0)
                processor->launchClip (randomiser.hostileInt());
            if (r.nextInt (4) == 0)
                processor->auditionClipNote (randomiser.hostileInt(), randomiser.hostileFloat(),
                                             randomiser.hostileInt());
            playHead.bpm = tempi[r.nextInt ((int)std::size (tempi))];
            const int n = r.nextInt ({ 1, 4097 });
            const auto b = renderBlock (n, randomMidi (r, n));
            ASSERT_EQ (firstBadSample (b), -1) << "block " << block;
            const auto& rt = processor->getSequencerRuntime();
            ASSERT_LE (rt.activeClipNotes.size(), kMaxActiveClipNotes);
            ASSERT_TRUE (std::isfinite (rt.stepPhase));
        }

        restoreSettings (*processor, sane);
        playHead.bpm = 120.0;
        render (kSettleSamples, { { 0, juce::MidiMessage::allNotesOff (1) } });
        juce::AudioBuffer<float> out;
        EXPECT_GT (heldNoteRms (out), 0.01) << "a plain note sounds again";
        EXPECT_EQ (firstBadSample (out), -1);
        render (kSettleSamples, { { 0, juce::MidiMessage::allNotesOff (1) } });
    }
}

TEST_F (StressTest, HostileHostWritesBetweenBlocksStayInsideTheClip)
{
    loadSanePatch (*processor);
    const auto sane = captureSettings (*processor);
    constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float hostile[] { nan, inf, -inf, 1.0e30f, -1.0e30f, 1.5f, -0.5f };
    auto& params = processor->hostParameters;

    const int numSeeds = juce::SystemStats::getEnvironmentVariable ("BRIMLARK_STRESS_SEEDS", "16").getIntValue();
    for (juce::int64 seed = 1; seed <= numSeeds; ++seed)
    {
        SCOPED_TRACE (seed);
        juce::Random r (seed);
        for (int block = 0; block < kHostileBlocks; ++block)
        {
            for (int w = r.nextInt (200); --w >= 0;)
            {
                auto* p = params[(size_t) r.nextInt ((int) params.size())];
                p->setValue (r.nextBool() ? hostile[r.nextInt ((int) std::size (hostile))] : r.nextFloat());
            }
            const int n = r.nextInt ({ 1, kMaxBlock + 1 });
            const auto b = renderBlock (n, randomMidi (r, n));
            ASSERT_EQ (firstBadSample (b), -1) << "block " << block;
        }
        restoreSettings (*processor, sane);
        render (kSettleSamples, { { 0, juce::MidiMessage::allNotesOff (1) } });
        juce::AudioBuffer<float> out;
        EXPECT_GT (heldNoteRms (out), 0.01) << "a plain note sounds again";
        EXPECT_TRUE (runTimeFieldsAreFinite (*processor));
        render (kSettleSamples, { { 0, juce::MidiMessage::allNotesOff (1) } });
    }
}

// Faults the stress run found, one hostile value each: before the fix, the value pushed an
// enormous but finite signal into the effect buses, whose delay lines and reverb then held it
// pinned at the clip long after the setting was sane again.
struct PoisonCase
{
    const char* name;
    void (*poison) (BrimlarkAudioProcessor&);
};

const PoisonCase kPoisonCases[] {
    { "strip gain", [] (BrimlarkAudioProcessor& p) { p.mixerStrips[kChannelFilter2].gain = 1.0e30f; } },
    { "strip send", [] (BrimlarkAudioProcessor& p) { p.mixerStrips[kChannelOscA].sendBus1 = 1.0e30f; } },
    { "parallel send", [] (BrimlarkAudioProcessor& p) { p.fxBuses[1].parallelSend = 1.0e30f; } },
    { "sustain level", [] (BrimlarkAudioProcessor& p) { p.envelopes[0].sustainLevel = 1.0e30f; } },
};

TEST_F (StressTest, OneHostileValueLeavesNoTraceOnceItIsSane)
{
    loadSanePatch (*processor);
    // Bus 1 gets a long reverb and returns to the main bus, so anything sent there is heard.
    processor->fxBuses[1].applyChainPreset (4);
    const auto sane = captureSettings (*processor);

    juce::AudioBuffer<float> out;
    heldNoteRms (out);
    render (kSettleSamples, { { 0, juce::MidiMessage::allNotesOff (1) } });
    const double referenceRms = heldNoteRms (out);
    render (kSettleSamples, { { 0, juce::MidiMessage::allNotesOff (1) } });

    for (const auto& c : kPoisonCases)
    {
        SCOPED_TRACE (c.name);
        c.poison (*processor);
        render (kNoteSamples, { { 0, on (60, 127) } });
        restoreSettings (*processor, sane);
        render (kSettleSamples, { { 0, juce::MidiMessage::allNotesOff (1) } });

        const double level = heldNoteRms (out);
        EXPECT_LT (pinnedShare (out), 0.01);
        EXPECT_LT (level, referenceRms * 3.0);
        EXPECT_GT (level, referenceRms * 0.4);
        render (kSettleSamples, { { 0, juce::MidiMessage::allNotesOff (1) } });
    }
}

TEST_F (StressTest, AMeterThatIsNotFiniteStartsAgainFromTheNextBlock)
{
    processor->mixerStrips[kChannelOscA].peakLeft = std::numeric_limits<float>::quiet_NaN();
    processor->mixerStrips[kChannelOutput].peakRight = std::numeric_limits<float>::infinity();
    render (256, { { 0, on (60) } });
    EXPECT_TRUE (std::isfinite (processor->mixerStrips[kChannelOscA].peakLeft));
    EXPECT_TRUE (std::isfinite (processor->mixerStrips[kChannelOutput].peakRight));
    EXPECT_GT (processor->mixerStrips[kChannelOscA].peakLeft, 0.0f);
}

TEST_F (StressTest, AnyStoredScaleRootQuantisesLikeItsPlaceInTheOctave)
{
    // The lowest int lies 4 semitones above a C, counted in octaves; subtracting it from a note
    // once overflowed.
    processor->global.scaleMode = 2; // major
    for (int note = 0; note < 128; ++note)
    {
        processor->global.scaleRoot = 4;
        const int expected = processor->quantizeMidiNote (note);
        processor->global.scaleRoot = std::numeric_limits<int>::min();
        EXPECT_EQ (processor->quantizeMidiNote (note), expected) << note;
    }
}

TEST_F (StressTest, MalformedPitchWheelBytesStayWithinTheWheel)
{
    // Data bytes with the top bit set read as a wheel value of up to 32767.
    const juce::uint8 bytes[] = { 0xe0, 0xff, 0xff };
    juce::MidiBuffer midi;
    midi.addEvent (bytes, 3, 0);
    renderBlock (64, midi);
    EXPECT_LE (processor->pitchBendValue, 1.0f);
    EXPECT_LE (processor->getModSourceValue ((int) ModSource::PitchBend, 0), 1.0f);
}

} // namespace
} // namespace Brimlark::testing
