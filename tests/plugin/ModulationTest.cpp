/*
 * Exercises the modulation matrix through ProcessorFixture. Each test fills modSlots with a
 * source, a destination, an amount and optional shaping fields, then renders. It then checks one
 * of three things: the summed offset per destination from getModulatedOffsetForDestination, a
 * slot's currentOutput, or the rendered sound, measured with the TestAudio helpers. Every check on
 * a sum comes after a render or renderBlock call. playNote releases held notes and re-prepares the
 * processor, so each note is measured from fresh voice state.
 */
#include "ProcessorFixture.h"
#include "TestAudio.h"

namespace Brimlark::testing
{
namespace
{
class Modulation : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        // With no random start phase, repeated renders of a note start identically, so pitch and
        // level measurements repeat.
        processor->oscs[0].randPhase = 0.0f;
    }

    // Only source, destination and amount are written; any shaping fields set earlier stay in the
    // slot. The returned reference lets callers set them.
    ModulationSlot& slot (int index, ModSource source, ModDestination destination, float amount)
    {
        auto& s = processor->modSlots[(size_t) index];
        s.source = (int) source;
        s.destination = (int) destination;
        s.amount = amount;
        return s;
    }

    float sumFor (ModDestination d) { return processor->getModulatedOffsetForDestination ((int) d); }

    // The 2400-sample all-notes-off render releases anything still sounding before prepareToPlay
    // resets voices at 48 kHz. The returned buffer then holds only the new note.
    juce::AudioBuffer<float> playNote (int note, int samples)
    {
        render (2400, { { 0, juce::MidiMessage::allNotesOff (1) } });
        processor->prepareToPlay (48000.0, 512);
        return render (samples, { { 0, on (note) } });
    }
};

TEST_F (Modulation, KeySourceOnPitchCoversTwoOctavesOverTheKeyboard)
{
    // Amount 1 passes the key-track value straight into the sum, so each case reads the source
    // itself.
    slot (0, ModSource::KeyTrack, ModDestination::WaveAPitch, 1.0f);
    struct Case
    {
        int note;
        float expected;
    };
    // The cases trace the mapping: note 36 gives 0 and 96 gives 1. Note 66 gives (66 - 36) / 60 =
    // 0.5. Notes outside that range (20 and 110) stay at the ends.
    for (const auto& c : { Case { 96, 1.0f }, Case { 110, 1.0f }, Case { 36, 0.0f }, Case { 20, 0.0f }, Case { 66, 0.5f } })
    {
        playNote (c.note, 512);
        EXPECT_NEAR (sumFor (ModDestination::WaveAPitch), c.expected, 1e-5f) << c.note;
    }
    // The sum is x 24 semitones at the oscillator: note 57 with +0.5 plays 12 semitones higher.
    processor->modSlots[0] = {};
    // Slot 0 was just cleared, so only Macro1 at 1.0 × 0.5 reaches the pitch, giving a sum of 0.5.
    slot (0, ModSource::Macro1, ModDestination::WaveAPitch, 0.5f);
    processor->macroValues[0] = 1.0f;
    const auto audio = playNote (57, 9600);
    // Skipping the first 2400 samples avoids the attack. Note 57 is 220 Hz, so an octave up must
    // land within 0.02 semitones of 440 Hz.
    EXPECT_NEAR (semitonesBetween (estimateFrequency (audio.getReadPointer (0), 2400, 7200, 48000.0), 440.0), 0.0, 0.02);
}

TEST_F (Modulation, SlotShapingBipolarAuxInvertAndScale)
{
    struct Case
    {
        float macro, amount, curve;
        bool bipolar;
        int aux;
        float auxValue;
        bool invert;
        float outScale, expected;
    };
    // Worked cases. Bipolar maps macro 0.5 to 0 and macro 0 to -1 × 0.8. Unipolar 1 × 0.8 ×
    // outScale 0.5 gives 0.4. Aux Macro2 at 0.25 scales 1 to 0.25, or to 0.75 when inverted.
    // Amount -1 with outScale 2 gives -2.
    const Case cases[] {
        { 0.5f, 1.0f, 0.0f, true, 0, 0, false, 1.0f, 0.0f },
        { 0.0f, 0.8f, 0.0f, true, 0, 0, false, 1.0f, -0.8f },
        { 1.0f, 0.8f, 0.0f, false, 0, 0, false, 0.5f, 0.4f },
        { 0.5f, 1.0f, 1.0f, false, 0, 0, false, 1.0f, VoiceEnvelope::applyCurve (0.5f, 1.0f) },
        { 1.0f, 1.0f, 0.0f, false, (int) ModSource::Macro2, 0.25f, false, 1.0f, 0.25f },
        { 1.0f, 1.0f, 0.0f, false, (int) ModSource::Macro2, 0.25f, true, 1.0f, 0.75f },
        { 1.0f, -1.0f, 0.0f, false, 0, 0, false, 2.0f, -2.0f },
    };
    for (const auto& c : cases)
    {
        processor->macroValues[0] = c.macro;
        processor->macroValues[1] = c.auxValue;
        auto& s = slot (0, ModSource::Macro1, ModDestination::WaveAMorph, c.amount);
        s.curve = c.curve;
        s.bipolar = c.bipolar;
        s.auxSource = c.aux;
        s.auxInvert = c.invert;
        s.outScale = c.outScale;
        // A single 8-sample block is one control step, enough for the slot to be recomputed before
        // the sum is read.
        renderBlock (8);
        EXPECT_NEAR (sumFor (ModDestination::WaveAMorph), c.expected, 1e-6f) << c.macro << " " << c.amount;
    }
}

TEST_F (Modulation, SourcesThatNeedAVoiceAreSilentWithoutOne)
{
    slot (0, ModSource::Env2, ModDestination::WaveAMorph, 1.0f);
    slot (1, ModSource::Cycle1, ModDestination::WaveBMorph, 1.0f);
    slot (2, ModSource::Texture, ModDestination::WaveCMorph, 1.0f);
    slot (3, ModSource::Cycle2, ModDestination::SubLevel, 1.0f);
    processor->lfos[1].trigMode = 2; // a free-running LFO keeps modulating
    processor->lfos[1].mode = 0;
    processor->lfos[1].bpmSync = false;
    processor->lfos[1].rateHz = 5.0f;

    // No note has played yet. The envelope, Cycle1 and Texture slots must give 0, while the
    // free-running lfos[1] set up for the Cycle2 slot must not.
    render (4800);
    EXPECT_EQ (sumFor (ModDestination::WaveAMorph), 0.0f);
    EXPECT_EQ (sumFor (ModDestination::WaveBMorph), 0.0f);
    EXPECT_EQ (sumFor (ModDestination::WaveCMorph), 0.0f);
    EXPECT_GT (std::abs (sumFor (ModDestination::SubLevel)), 0.0f);

    // After 2400 samples of a held note, ENV 2 of that voice has risen past 0.5.
    render (2400, { { 0, on (60) } });
    EXPECT_GT (sumFor (ModDestination::WaveAMorph), 0.5f) << "ENV 2 of the sounding voice";
    EXPECT_EQ (sumFor (ModDestination::WaveCMorph), 0.0f) << "TEXTURE always delivers 0";
}

TEST_F (Modulation, SlotsAddAndBadIndexesActAsNone)
{
    processor->macroValues[0] = 1.0f;
    // Macro1 is 1, so slots 0 and 1 add 0.25 + 0.5 = 0.75. Slot 2 would add 0.5 but is bypassed.
    slot (0, ModSource::Macro1, ModDestination::Filter1Res, 0.25f);
    slot (1, ModSource::Macro1, ModDestination::Filter1Res, 0.5f);
    slot (2, ModSource::Macro1, ModDestination::Filter1Res, 0.5f).bypassed = true;
    // Source 99 and, below, destination 500 are out of range. These slots must output 0 and add
    // nothing.
    processor->modSlots[3].source = 99;
    processor->modSlots[3].destination = (int) ModDestination::Filter1Res;
    processor->modSlots[3].amount = 1.0f;
    processor->modSlots[4].source = (int) ModSource::Macro1;
    processor->modSlots[4].destination = 500;
    processor->modSlots[4].amount = 1.0f;
    renderBlock (8);
    EXPECT_FLOAT_EQ (sumFor (ModDestination::Filter1Res), 0.75f);
    EXPECT_EQ (processor->modSlots[3].currentOutput, 0.0f);
    EXPECT_EQ (processor->modSlots[4].currentOutput, 0.0f);
}

TEST_F (Modulation, AssignModulationClampsReusesAndRespectsAFullMatrix)
{
    // An amount of 1.7 is clamped to 1. The new pair takes the first free slot.
    processor->assignModulation ((int) ModSource::Macro1, (int) ModDestination::WaveAMorph, 1.7f);
    EXPECT_EQ (processor->modSlots[0].amount, 1.0f);
    // A different pair goes to the next free slot, with -3 clamped to -1.
    processor->assignModulation ((int) ModSource::Macro2, (int) ModDestination::WaveAMorph, -3.0f);
    EXPECT_EQ (processor->modSlots[1].amount, -1.0f);

    processor->modSlots[0].bypassed = true;
    processor->modSlots[0].curve = 0.4f;
    // Assigning an existing pair reuses its slot, clears the bypass and overwrites the amount.
    processor->assignModulation ((int) ModSource::Macro1, (int) ModDestination::WaveAMorph, 0.3f);
    EXPECT_FALSE (processor->modSlots[0].bypassed);
    EXPECT_EQ (processor->modSlots[0].amount, 0.3f);

    // A source or destination of 0 is refused, so slot 2 stays empty.
    processor->assignModulation (0, (int) ModDestination::WaveAMorph, 1.0f);
    processor->assignModulation ((int) ModSource::Macro1, 0, 1.0f);
    EXPECT_EQ (processor->modSlots[2].source, 0);

    // Fills slots 2 to the last with Macro3 on distinct destinations 3 and up, leaving no free
    // slot.
    for (int i = 2; i < kNumModSlots; ++i)
        processor->assignModulation ((int) ModSource::Macro3, 1 + i, 0.1f);
    processor->assignModulation ((int) ModSource::Macro4, (int) ModDestination::OutputGain, 1.0f);
    for (const auto& s : processor->modSlots)
        EXPECT_NE (s.source, (int) ModSource::Macro4) << "a full matrix takes no new pair";
    processor->assignModulation ((int) ModSource::Macro2, (int) ModDestination::WaveAMorph, 0.9f);
    EXPECT_EQ (processor->modSlots[1].amount, 0.9f) << "but still updates an existing one";
}

TEST_F (Modulation, LfoOnCutoffAndMacroOnMorphBothMoveTheSound)
{
    auto& f = processor->filters[0];
    f.enabled = true;
    f.model = (int) FilterModel::StateLp12;
    f.cutoffHz = 600.0f;
    auto& lfo = processor->lfos[0];
    lfo.bpmSync = false;
    lfo.rateHz = 4.0f;
    slot (0, ModSource::Cycle1, ModDestination::Filter1Cutoff, 0.6f); // up to 3 octaves
    slot (1, ModSource::Macro1, ModDestination::WaveAMorph, 1.0f);

    // The cutoff sweeps with the LFO: the brightness of successive 1/16 s windows differs widely.
    const auto audio = playNote (45, 48000);
    // The starting extremes assume window levels below 0 dB, so the first window replaces both.
    double brightest = -200.0, darkest = 0.0;
    // Each 3000-sample window is 1/16 s at 48 kHz. The first window is skipped. 2640 Hz is the
    // 24th harmonic of note 45 (110 Hz).
    for (int start = 3000; start + 3000 <= 48000; start += 3000)
    {
        const double level = toDb (toneMagnitude (audio.getReadPointer (0), start, 3000, 2640.0, 48000.0));
        brightest = std::max (brightest, level);
        darkest = std::min (darkest, level);
    }
    EXPECT_GT (brightest - darkest, 10.0);

    // The macro moves the wavetable from its saw frame towards its pulse frame.
    slot (0, ModSource::Cycle1, ModDestination::Filter1Cutoff, 0.0f);
    // With the filter off, the saw and pulse renders differ only through the morph.
    f.enabled = false;
    processor->macroValues[0] = 0.0f;
    const auto saw = playNote (45, 9600);
    processor->macroValues[0] = 1.0f;
    const auto pulse = playNote (45, 9600);
    // The 220 Hz second harmonic of the 110 Hz note must differ by more than 2 dB between macro 0
    // and macro 1.
    const double sawSecond = toneMagnitude (saw.getReadPointer (0), 2400, 7200, 220.0, 48000.0);
    const double pulseSecond = toneMagnitude (pulse.getReadPointer (0), 2400, 7200, 220.0, 48000.0);
    EXPECT_GT (std::abs (toDb (sawSecond) - toDb (pulseSecond)), 2.0);
}

TEST_F (Modulation, OutputGainAndMasterEqBandsFollowTheirSlots)
{
    // The low oscillator level leaves headroom for the boosted render.
    processor->oscs[0].level = 0.2f;
    processor->macroValues[0] = 1.0f;
    const double base = rms (playNote (57, 9600), 2400, 7200);

    slot (0, ModSource::Macro1, ModDestination::OutputGain, 1.0f);
    const double boosted = rms (playNote (57, 9600), 2400, 7200);
    // The expected RMS ratio takes the unmodulated gain as 0.82 and the fully modulated one as
    // 1.5, about 1.83.
    EXPECT_NEAR (boosted / base, 1.5 / 0.82, 0.02) << "the gain stops at 1.5";

    slot (0, ModSource::Macro1, ModDestination::OutputGain, -1.0f);
    // Amount -1 with the macro at 1 takes the gain down to silence.
    EXPECT_LT (rms (playNote (57, 9600), 2400, 7200), 1e-7);

    // Band 4 is a bell at 1350 Hz: its gain slot (x 24 dB) lifts that region.
    processor->modSlots[0] = {};
    const auto flat = playNote (45, 24000);
    // Each band has three destinations, so band index 3 times 3 plus 1 selects its gain. 0.5 × 24
    // dB gives 12 dB, checked as more than 8 dB at 1320 Hz, the 12th harmonic near the 1350 Hz
    // bell.
    slot (0, ModSource::Macro1, ModDestination ((int) ModDestination::MasterEqB1Freq + 3 * 3 + 1), 0.5f); // B4 gain
    const auto lifted = playNote (45, 24000);
    const double gain = toDb (toneMagnitude (lifted.getReadPointer (0), 4800, 19200, 1320.0, 48000.0))
                        - toDb (toneMagnitude (flat.getReadPointer (0), 4800, 19200, 1320.0, 48000.0));
    EXPECT_GT (gain, 8.0);
}

TEST_F (Modulation, AllSlotsAtExtremesOnRandomDestinationsStayBounded)
{
    // A fixed seed makes the random matrix the same on every run.
    juce::Random rng (1234);
    for (auto& s : processor->modSlots)
    {
        // 1 + nextInt (n - 1) picks indexes 1 to n - 1, never the empty index 0.
        s.source = 1 + rng.nextInt (kNumModSources - 1);
        s.destination = 1 + rng.nextInt (kNumModDestinations - 1);
        s.amount = rng.nextBool() ? 1.0f : -1.0f;
        // An outScale of ±50 pushes every slot far beyond the usual range, so only the processor's
        // own limits keep the output bounded.
        s.outScale = rng.nextBool() ? 50.0f : -50.0f;
        s.curve = rng.nextFloat() * 2.0f - 1.0f;
        s.bipolar = rng.nextBool();
    }
    // Each of the three buses gets one unit of every type.
    for (int b = 0; b < 3; ++b)
        for (int t = 0; t < kNumFXUnitTypes; ++t)
            processor->fxBuses[(size_t) b].addUnitToChain ((FXUnitType) t, true);
    processor->oscs[1].enabled = processor->oscs[2].enabled = true;
    processor->sub.enabled = processor->noise.enabled = true;
    processor->filters[0].enabled = processor->filters[1].enabled = true;
    for (auto& l : processor->lfos)
        l.bpmSync = false;

    std::vector<TimedMidi> events;
    // Eight notes start 1000 samples apart, from note 40 up to 75.
    for (int n = 0; n < 8; ++n)
        events.push_back ({ n * 1000, on (40 + n * 5) });
    const auto audio = render (48000, events);
    EXPECT_TRUE (allFiniteAndNormal (audio));
    EXPECT_LE (peakAbs (audio, 0, 48000), 0.98f);
}

// LFOs no slot reads only move their phase; a slot that starts reading one still gets, from its
// first step, the value of an LFO whose output was worked out every step.
TEST_F (Modulation, ASlotStartingToReadAnLfoGetsItsCurrentValue)
{
    // The reference instance has a slot reading Cycle3 from the start, so its LFO output is
    // computed on every step.
    auto reference = std::make_unique<BrimlarkAudioProcessor>();
    reference->setRateAndBufferSizeDetails (48000.0, 512);
    reference->prepareToPlay (48000.0, 512);
    // Both instances get the same free-running LFO at 3.7 Hz with the same shape.
    for (auto* p : { processor.get(), reference.get() })
    {
        auto& lfo = p->lfos[2];
        lfo.trigMode = kLfoFree;
        lfo.bpmSync = false;
        lfo.rateHz = 3.7f;
        lfo.setPresetShape (1);
    }
    auto& referenceSlot = reference->modSlots[0];
    referenceSlot.source = (int) ModSource::Cycle3;
    referenceSlot.destination = (int) ModDestination::WaveAMorph;
    referenceSlot.amount = 0.5f;

    const auto renderBoth = [&] (int samples)
    {
        for (auto* p : { processor.get(), reference.get() })
        {
            juce::AudioBuffer<float> buffer (2, samples);
            juce::MidiBuffer midi;
            p->processBlock (buffer, midi);
        }
    };
    // Thirty blocks of 100 samples move both LFOs 3000 samples on. Only the reference has a slot
    // reading its LFO.
    for (int b = 0; b < 30; ++b)
        renderBoth (100);
    EXPECT_EQ (processor->lfos[2].output, reference->lfos[2].output); // brought up to date at block end

    // The processor's slot now starts reading the same LFO as the reference slot.
    slot (0, ModSource::Cycle3, ModDestination::WaveAMorph, 0.5f);
    for (int b = 0; b < 20; ++b)
    {
        renderBoth (8); // one control step: the first one reads an LFO the step before left alone
        // The assert stops at the first step that differs, and the index b shows which step.
        ASSERT_EQ (processor->modSlots[0].currentOutput, referenceSlot.currentOutput) << b;
        // A nonzero output keeps the comparison from passing as 0 equals 0.
        ASSERT_NE (referenceSlot.currentOutput, 0.0f);
    }
}
} // namespace
} // namespace Brimlark::testing
