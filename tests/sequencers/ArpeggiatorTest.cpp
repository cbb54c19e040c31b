// The arpeggiator through the processor: what it plays, when, for how long, and how keys steer it.
#include "sequencers/Arpeggiator.h"
#include "SequencerFixture.h"
#include "TestAudio.h"

namespace Brimlark::testing
{
namespace
{
// MIDI note numbers for the middle C major triad.
constexpr int C4 = 60, E4 = 64, G4 = 67;

class ArpeggiatorTest : public SequencerFixture
{
protected:
    // An enabled arpeggiator on "Classic Up 2 Oct" (Up, one extra octave, 1/16, gate 80 %),
    // echoing its notes so they can be read back.
    void SetUp() override
    {
        // The base SetUp creates processor, so it has to run before the arpeggiator settings
        // below.
        SequencerFixture::SetUp();
        processor->arp.loadPreset (1);
        processor->arp.enabled = true;
        processor->arp.midiOut = true;
    }

    // Slot 0 is the slot the tests edit on top of the preset.
    ArpSlotParams& slot() { return processor->arp.slots[0]; }

    // Samples per step at the fixture's tempo for the slot's rate.
    double stepSamples (double bpm = 120.0) { return 48000.0 / arpStepRate (slot(), bpm); }

    // Presses every key at the same sample at, which defaults to the start of the run.
    static std::vector<TimedMidi> chord (std::vector<int> keys, int at = 0)
    {
        std::vector<TimedMidi> events;
        for (const int k : keys)
            events.push_back ({ at, on (k) });
        return events;
    }
};

TEST_F (ArpeggiatorTest, AHeldChordPlaysUpThroughTwoOctavesAndRepeats)
{
    play (48000, chord ({ C4, E4, G4 }));
    // The first three steps play the chord upwards, the next three play it an octave higher (72,
    // 76, 79), and then the pattern wraps back to 60.
    const std::vector<std::vector<int>> expected { { 60 }, { 64 }, { 67 }, { 72 }, { 76 }, { 79 }, { 60 }, { 64 } };
    const auto steps = stepsPlayed();
    ASSERT_GE (steps.size(), expected.size());
    EXPECT_EQ (std::vector<std::vector<int>> (steps.begin(), steps.begin() + 8), expected);
    // Steps follow one another on a single voice instead of stacking up.
    EXPECT_LE (soundingVoices(), 1) << "the arpeggio plays on one voice";
}

// A tempo and the block size the processor is run with.
struct GridCase
{
    double bpm;
    int block;
};

void PrintTo (const GridCase& c, std::ostream* os)
{
    *os << c.bpm << " bpm in blocks of " << c.block;
}

class ArpeggiatorGrid : public ArpeggiatorTest, public ::testing::WithParamInterface<GridCase>
{
};

// Steps start at the block start at or before the moment the clock reaches them: never late, and
// never a whole block early.
TEST_P (ArpeggiatorGrid, StepsFollowTheTempoWithinTheBlockGrid)
{
    const auto [bpm, block] = GetParam();
    playHead.bpm = bpm;
    const double perStep = stepSamples (bpm);
    // A length of 24.5 steps holds the onsets of steps 0 to 24 and stops half a step before step
    // 25, so exactly 25 note-ons are expected.
    play ((int) (perStep * 24.5), chord ({ C4, E4, G4 }), block);
    const auto ons = noteOns();
    ASSERT_EQ (ons.size(), 25u);
    for (size_t k = 0; k < ons.size(); ++k)
    {
        // The 0.0001-step margin keeps an onset that lands exactly on its ideal time from failing
        // over rounding. With a 6000-sample step and blocks of 1024, step 1's ideal is about 6000,
        // and the block starting at 5120 is the latest start at or before it, inside the one-block
        // window.
        const double ideal = ((double) k + 0.0001) * perStep;
        EXPECT_LE ((double) ons[k].sample, ideal) << "step " << k;
        EXPECT_GT ((double) ons[k].sample, ideal - block) << "step " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (TempiAndBlocks, ArpeggiatorGrid,
                          ::testing::Values (GridCase { 90.0, 32 }, GridCase { 90.0, 256 }, GridCase { 90.0, 1024 },
                                             GridCase { 120.0, 32 }, GridCase { 120.0, 256 }, GridCase { 120.0, 1024 },
                                             GridCase { 174.0, 32 }, GridCase { 174.0, 256 },
                                             GridCase { 174.0, 1024 }));

TEST_F (ArpeggiatorTest, WithoutAPlayHeadTempoTheClockRunsAt120)
{
    // With no position reported, the clock gets no tempo from the host and has to fall back to 120
    // bpm.
    playHead.reportPosition = false;
    play (48000, chord ({ C4, E4, G4 }), 64);
    const auto ons = noteOns();
    ASSERT_GE (ons.size(), 5u);
    // Four steps' time between the first and fifth onsets, give or take one 64-sample block.
    EXPECT_NEAR ((double) (ons[4].sample - ons[0].sample), 4 * stepSamples (120.0), 64.0);
}

// One named scenario: how to change the slot, the keys, and the notes expected at each step.
struct ShapeCase
{
    const char* name;
    std::function<void (ArpSlotParams&)> set;
    std::vector<int> keys; // pressed in this order
    std::vector<std::vector<int>> expected;
    // The RepeatsFallSilentAfterTwoPasses row sets this to 9, so that silent steps follow the six
    // expected notes.
    int stepsOfTime = 0; // how long to play, when not one step per expected step
};

void PrintTo (const ShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ArpeggiatorShapes : public ArpeggiatorTest, public ::testing::WithParamInterface<ShapeCase>
{
};

TEST_P (ArpeggiatorShapes, PlayTheirStepsInOrder)
{
    const auto& c = GetParam();
    c.set (slot());
    std::vector<TimedMidi> events;
    for (const int k : c.keys)
        events.push_back ({ 0, on (k) });
    // With no stepsOfTime, the run lasts exactly as many steps as are expected.
    const int steps = c.stepsOfTime > 0 ? c.stepsOfTime : (int) c.expected.size();
    play ((int) (stepSamples() * (double) steps), events, 64);
    EXPECT_EQ (stepsPlayed(), c.expected);
}

// Each case starts from the preset, so a case that sets no transposeRange keeps its extra octave.
// The name lambda below turns each case's name into the gtest test name.
INSTANTIATE_TEST_SUITE_P (
    HeldChords, ArpeggiatorShapes,
    ::testing::Values (ShapeCase { "UpDownOneOctave",
                                   [] (auto& s)
                                   {
                                       s.shape = kArpUpDown;
                                       s.transposeRange = 0;
                                   },
                                   { C4, E4, G4 },
                                   { { 60 }, { 64 }, { 67 }, { 67 }, { 64 }, { 60 }, { 60 }, { 64 } } },
                       ShapeCase { "OrderOfPressing",
                                   [] (auto& s)
                                   {
                                       s.shape = kArpOrder;
                                       s.transposeRange = 0;
                                   },
                                   { E4, C4, G4 },
                                   { { 64 }, { 60 }, { 67 }, { 64 } } },
                       ShapeCase { "DownOverOctavesDownwards",
                                   [] (auto& s)
                                   {
                                       s.shape = kArpDown;
                                       s.transposeMode = kArpTransposeDown;
                                       // In Down mode a range of -1 starts an octave below: 55,
                                       // 52, 48, then the played octave 67, 64, 60.
                                       s.transposeRange = -1;
                                   },
                                   { C4, E4, G4 },
                                   { { 55 }, { 52 }, { 48 }, { 67 }, { 64 }, { 60 }, { 55 } } },
                       ShapeCase { "ChordClimbsAnOctave",
                                   [] (auto& s) { s.shape = kArpChord; },
                                   { C4, E4, G4 },
                                   { { 60, 64, 67 }, { 72, 76, 79 }, { 60, 64, 67 } } },
                       ShapeCase { "AcidStepAddsItsMelody",
                                   [] (auto& s)
                                   {
                                       s.shape = kArpAcidStep;
                                       s.transposeRange = 0;
                                   },
                                   { C4, E4, G4 },
                                   { { 60 }, { 64 }, { 79 }, { 60 }, { 71 }, { 67 }, { 72 }, { 74 } } },
                       ShapeCase { "RandomOnceScramblesPositions",
                                   [] (auto& s) { s.shape = kArpRandomOnce; },
                                   { C4, E4, G4 },
                                   { { 72 }, { 76 }, { 79 }, { 60 }, { 64 }, { 67 }, { 72 } } },
                       ShapeCase { "StepOffsetRotatesTheStart",
                                   [] (auto& s)
                                   {
                                       s.stepOffset = 1;
                                       s.transposeRange = 0;
                                   },
                                   { C4, E4, G4 },
                                   { { 64 }, { 67 }, { 60 }, { 64 } } },
                       ShapeCase { "ShiftMovesEveryNote",
                                   [] (auto& s)
                                   {
                                       s.transposeShift = -12;
                                       s.transposeRange = 0;
                                   },
                                   { C4, E4, G4 },
                                   { { 48 }, { 52 }, { 55 } } },
                       ShapeCase { "RepeatsFallSilentAfterTwoPasses",
                                   [] (auto& s)
                                   {
                                       s.repeats = 2;
                                       s.transposeRange = 0;
                                   },
                                   { C4, E4, G4 },
                                   { { 60 }, { 64 }, { 67 }, { 60 }, { 64 }, { 67 } },
                                   9 },
                       ShapeCase { "NotesAreKeptInsideThePlayedRange",
                                   [] (auto& s)
                                   {
                                       // 60 + 60 would be 120. The expected 108 shows the note
                                       // being held inside the allowed range instead.
                                       s.transposeShift = 60;
                                       s.transposeRange = 0;
                                   },
                                   { C4 },
                                   { { 108 }, { 108 } } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ArpeggiatorTest, TranceGateSilencesItsOffSteps)
{
    slot().shape = kArpTranceGate;
    slot().transposeRange = 0;
    const double perStep = stepSamples();
    play ((int) (perStep * 16), chord ({ C4, E4, G4 }), 64);
    std::vector<int> heard (16, 0);
    for (const auto& n : noteOns())
        heard[(size_t) std::lround ((double) n.sample / perStep)] = 1;
    // The trance gate's on/off mask over sixteen steps.
    EXPECT_EQ (heard, (std::vector<int> { 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 0, 1, 1, 0, 1 }));
}

TEST_F (ArpeggiatorTest, GateSetsHowLongEachNoteSounds)
{
    slot().gatePct = 50.0f;
    const double perStep = stepSamples();
    // 6.2 steps lets the fifth note's off, due at 4.5 steps, fall inside the run.
    play ((int) (perStep * 6.2), chord ({ C4, E4, G4 }), 64);
    std::vector<double> ons, offs;
    for (const auto& n : notes)
        (n.on ? ons : offs).push_back ((double) n.sample);
    ASSERT_GE (offs.size(), 5u);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR (offs[k] - ons[k], 0.5 * perStep, 64.0) << "note " << k;
}

// At a 100 % gate each off lands on the same sample as the next step's on, so there is no gap and
// no overlap.
TEST_F (ArpeggiatorTest, AFullGateReleasesEachNoteAtTheNextStep)
{
    slot().gatePct = 100.0f;
    play ((int) (stepSamples() * 4.2), chord ({ C4, E4, G4 }), 64);
    // Every note-off shares its block with the following note-on.
    std::vector<juce::int64> ons, offs;
    for (const auto& n : notes)
        (n.on ? ons : offs).push_back (n.sample);
    ASSERT_GE (offs.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ (offs[k], ons[k + 1]);
}

// Gates over 100 % never send an off while the arpeggio runs. Steps 0 to 6 fit in 6.5 steps,
// giving 7 onsets on one voice.
TEST_F (ArpeggiatorTest, GatesAboveAFullStepTieNotesUntilTheArpeggioStops)
{
    slot().gatePct = 150.0f;
    const int length = (int) (stepSamples() * 6.5);
    play (length, { { 0, on (C4) }, { 0, on (E4) }, { 0, on (G4) } }, 64);
    int offs = 0;
    for (const auto& n : notes)
        offs += n.on ? 0 : 1;
    EXPECT_EQ (offs, 0);
    EXPECT_EQ (noteOns().size(), 7u);
    EXPECT_EQ (soundingVoices(), 1);
    // Tied notes move one running voice to the next pitch instead of starting it again: its
    // oscillator clock has run since the first step.
    EXPECT_GT (processor->voices[0].oscTime[0], 6.0f * (float) stepSamples() / 48000.0f);

    // Event times continue from where the last run ended, so length + 1 falls inside this second
    // run.
    play (512, { { length + 1, off (C4) }, { length + 1, off (E4) }, { length + 1, off (G4) } });
    EXPECT_GT (notes.size() - noteOns().size(), 0u) << "letting go ends the tied notes";
    EXPECT_EQ (processor->voices[0].envelopes[0].stage, VoiceEnvelope::kRelease);
}

// A swing of 0.5 stretches on-beat gaps to 1.25 steps and shrinks off-beat gaps to 0.75.
TEST_F (ArpeggiatorTest, SwingDelaysTheOffBeats)
{
    processor->arp.swing = 0.5f;
    const double perStep = stepSamples();
    play ((int) (perStep * 6.5), chord ({ C4, E4, G4 }), 32);
    const auto ons = noteOns();
    ASSERT_GE (ons.size(), 5u);
    // On-beat to off-beat takes 1 + s/2 of a step, off-beat to on-beat 1 - s/2.
    for (size_t k = 0; k + 1 < 5; ++k)
        EXPECT_NEAR ((double) (ons[k + 1].sample - ons[k].sample), perStep * (k % 2 == 0 ? 1.25 : 0.75), 64.0)
            << "step " << k;
}

// The keys are let go 100 samples in, yet steps 2 and 3 keep the latched C E. A single new key,
// 79, then becomes the whole chord.
TEST_F (ArpeggiatorTest, LatchKeepsPlayingAfterTheKeysAndANewChordReplacesIt)
{
    processor->arp.latch = true;
    slot().transposeRange = 0;
    const int step = (int) stepSamples();
    play (step * 4, { { 0, on (C4) }, { 0, on (E4) }, { 100, off (C4) }, { 100, off (E4) } }, 64);
    // Event times are absolute, so step * 4 is the start of this second run.
    play (step * 3, { { step * 4, on (G4 + 12) } }, 64);
    const auto steps = stepsPlayed();
    ASSERT_GE (steps.size(), 7u);
    EXPECT_EQ (steps[2], (std::vector<int> { 60 })) << "the latched chord goes on";
    EXPECT_EQ (steps[3], (std::vector<int> { 64 }));
    for (size_t k = 4; k < steps.size(); ++k)
        EXPECT_EQ (steps[k], (std::vector<int> { 79 })) << "the new key replaced the chord";
}

// Turning latch off while no key is down clears the held input within one 64-sample block, and no
// new onsets come after that.
TEST_F (ArpeggiatorTest, ReleasingLatchWithNoKeyDownEndsTheArpeggio)
{
    processor->arp.latch = true;
    play (12000, { { 0, on (C4) }, { 100, off (C4) } }, 64);
    processor->arp.latch = false;
    play (64, {}, 64);
    EXPECT_TRUE (processor->getSequencerRuntime().arpInputNotes.empty());
    const auto heard = noteOns().size();
    play (12000, {}, 64);
    EXPECT_EQ (noteOns().size(), heard);
}

TEST_F (ArpeggiatorTest, AKeyAddedWithNoteRetriggerRestartsThePattern)
{
    processor->arp.retrigNote = true;
    processor->arp.launchQuantIndex = 0;
    slot().transposeRange = 0;
    const int step = (int) stepSamples();
    // C E G plays C E; at the third step's time D joins and the pattern starts over from C.
    play (step * 5, { { 0, on (C4) }, { 0, on (E4) }, { 0, on (G4) }, { step * 2 + 100, on (62) } }, 64);
    const auto steps = stepsPlayed();
    ASSERT_GE (steps.size(), 5u);
    EXPECT_EQ (steps[0], (std::vector<int> { 60 }));
    EXPECT_EQ (steps[1], (std::vector<int> { 64 }));
    EXPECT_EQ (steps[2], (std::vector<int> { 67 }));
    EXPECT_EQ (steps[3], (std::vector<int> { 60 })) << "restarted at the next block";
    EXPECT_EQ (steps[4], (std::vector<int> { 62 }));
}

TEST_F (ArpeggiatorTest, AQuantisedRetriggerKeepsTheStepGrid)
{
    processor->arp.retrigNote = true;
    // Index 3 makes the restart wait for the step grid instead, so every onset stays within a
    // block of k steps even though D arrives at 2.3 steps.
    processor->arp.launchQuantIndex = 3;
    slot().transposeRange = 0;
    const double perStep = stepSamples();
    play ((int) (perStep * 5.5), { { 0, on (C4) }, { 0, on (E4) }, { (int) (perStep * 2.3), on (62) } }, 64);
    const auto ons = noteOns();
    ASSERT_GE (ons.size(), 5u);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR ((double) ons[k].sample, (double) k * perStep, 64.0) << "step " << k;
    EXPECT_EQ (ons[3].note, 60) << "the pattern restarted on the grid";
}

TEST_F (ArpeggiatorTest, ChanceGivesTheSamePatternForTheSameSeed)
{
    // A 50 % chance should drop some of the 32 steps but not all of them. The test bounds the
    // count loosely, between 7 and 25.
    slot().chancePct = 50.0f;
    // Each run clears the echoed notes, rewinds the position and reseeds with 99, so two runs must
    // give the same onsets.
    const auto pattern = [this]
    {
        notes.clear();
        position = 0;
        processor->seedRandomGenerators (99);
        play ((int) (stepSamples() * 32), chord ({ C4, E4, G4 }), 256);
        // Letting the keys go at the current position leaves nothing held when the next run
        // starts.
        play (256, { { (int) position, off (C4) }, { (int) position, off (E4) }, { (int) position, off (G4) } });
        std::vector<juce::int64> onsets;
        for (const auto& n : noteOns())
            onsets.push_back (n.sample);
        return onsets;
    };
    const auto first = pattern();
    EXPECT_EQ (pattern(), first);
    EXPECT_GT (first.size(), 6u);
    EXPECT_LT (first.size(), 26u);
}

TEST_F (ArpeggiatorTest, VelocityEnvelopeFallsTowardsItsTarget)
{
    auto& arp = processor->arp;
    arp.velocityEnabled = true;
    arp.velocityDecay = 0.5f;
    arp.velocityTarget = 0.2f;
    play ((int) (stepSamples() * 6), chord ({ C4 }), 64);
    const auto ons = noteOns();
    ASSERT_GE (ons.size(), 5u);
    // The first note keeps its played velocity of 100. Each later note must be lower, yet stay
    // above the target 0.2 × 127, which truncates to 25.
    EXPECT_EQ (ons[0].velocity, 100);
    for (size_t k = 1; k < ons.size(); ++k)
    {
        EXPECT_LT (ons[k].velocity, ons[k - 1].velocity);
        EXPECT_GT (ons[k].velocity, (int) (0.2f * 127));
    }
}

TEST_F (ArpeggiatorTest, ChordShapeStartsAtMostSixteenVoices)
{
    slot().shape = kArpChord;
    std::vector<TimedMidi> keys;
    // Twenty keys, 40 to 78 in whole tones, so there are more than sixteen to sound.
    for (int k = 0; k < 20; ++k)
        keys.push_back ({ 0, on (40 + 2 * k) });
    play (512, keys);
    EXPECT_EQ (noteOns().size(), 16u);
    EXPECT_EQ (soundingVoices(), 16);
}

TEST_F (ArpeggiatorTest, SwitchingItOffMidPhraseEndsItsNotes)
{
    // The note is tied, so only switching the arpeggiator off can end it.
    slot().gatePct = 150.0f; // tied: nothing else would end the note
    play (6000, chord ({ C4, E4 }), 64);
    processor->arp.enabled = false;
    play (512);
    // Switching off has to release voice 0 and clear the runtime's list of sounding arpeggio
    // notes.
    EXPECT_EQ (processor->voices[0].envelopes[0].stage, VoiceEnvelope::kRelease);
    EXPECT_TRUE (processor->getSequencerRuntime().soundingArpNotes.empty());
}

TEST_F (ArpeggiatorTest, ThruAlsoSoundsTheKeysThemselves)
{
    processor->arp.thru = true;
    play (1000, chord ({ C4, E4 }), 64);
    // The keys took voices 0 and 1; the arpeggio always plays on voice 0.
    EXPECT_TRUE (processor->voices[1].active);
    EXPECT_EQ (processor->voices[1].note, E4);
    // Only the arpeggio's first onset is echoed in 1000 samples. The keys sounded by thru are not
    // counted among its notes.
    EXPECT_EQ (noteOns().size(), 1u);
}

TEST_F (ArpeggiatorTest, RenderedStepsSoundAtTheirPitches)
{
    slot().gatePct = 90.0f;
    const int step = (int) stepSamples();
    const auto audio = play (step * 6, chord ({ C4, E4, G4 }), 128);
    // Equal-tempered frequencies for 60, 64, 67 and the same notes an octave up, the order the
    // preset plays them in.
    const double expected[] { 261.63, 329.63, 392.0, 523.25, 659.26, 783.99 };
    for (int k = 0; k < 6; ++k)
    {
        // The window starts 1200 samples into each step and is 3600 samples long. The estimate
        // must be within 1 % of the expected pitch.
        const double f = estimateFrequency (audio.getReadPointer (0), k * step + 1200, 3600, 48000.0);
        EXPECT_NEAR (f, expected[k], expected[k] * 0.01) << "step " << k;
    }
}

} // namespace
} // namespace Brimlark::testing
