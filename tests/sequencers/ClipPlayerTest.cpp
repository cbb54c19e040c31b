// The clip player: positions, roots, playback through the processor, recording and previews.
#include "sequencers/ClipPlayer.h"
#include "SequencerFixture.h"

namespace Brimlark::testing
{
namespace
{
struct PositionCase
{
    int playMode, length;
    std::vector<int> expected; // positions of steps 0, 1, 2, ...
};

void PrintTo (const PositionCase& c, std::ostream* os)
{
    *os << kClipPlayModeNames[(size_t) c.playMode] << ", " << c.length << " steps";
}

class ClipPositions : public ::testing::TestWithParam<PositionCase>
{
};

TEST_P (ClipPositions, FollowThePlayMode)
{
    const auto& c = GetParam();
    ClipSlotData slot;
    slot.lengthSteps = c.length;
    juce::Random random (1);
    std::vector<int> got;
    for (int step = 0; step < (int) c.expected.size(); ++step)
        got.push_back (clipPosition (c.playMode, step, slot.effectiveLength(), random));
    EXPECT_EQ (got, c.expected);
}

INSTANTIATE_TEST_SUITE_P (Modes, ClipPositions,
                          ::testing::Values (PositionCase { kClipNormal, 4, { 0, 1, 2, 3, 0, 1 } },
                                             PositionCase {
                                                 kClipNormal, 2, { 0, 1, 2, 3, 0 } }, // shorter clips play four steps
                                             PositionCase { kClipReverse, 5, { 4, 3, 2, 1, 0, 4 } },
                                             PositionCase { kClipPingPong, 4, { 0, 1, 2, 3, 2, 1, 0, 1, 2, 3 } },
                                             PositionCase { kClipOneShot, 4, { 0, 1, 2, 3, -1, -1 } }));

TEST (ClipPositionsRandom, StayInsideTheClip)
{
    juce::Random random (7);
    for (int step = 0; step < 500; ++step)
    {
        const int p = clipPosition (kClipRandom, step, 12, random);
        EXPECT_GE (p, 0);
        EXPECT_LT (p, 12);
    }
}

struct RootCase
{
    int kbSpanMode, key; // key -1: none held
    int root;
};

void PrintTo (const RootCase& c, std::ostream* os)
{
    *os << kClipKbSpanNames[(size_t) c.kbSpanMode] << ", key " << c.key;
}

class ClipRoots : public ::testing::TestWithParam<RootCase>
{
};

TEST_P (ClipRoots, FollowTheHeldKeyByTheSpanMode)
{
    EXPECT_EQ (clipRootNote (GetParam().kbSpanMode, GetParam().key), GetParam().root);
}

INSTANTIATE_TEST_SUITE_P (Keys, ClipRoots,
                          ::testing::Values (RootCase { 2, -1, 60 }, RootCase { 1, -1, 48 }, RootCase { 0, -1, 48 },
                                             RootCase { 0, 62, 50 }, RootCase { 1, 62, 50 }, RootCase { 1, 75, 51 },
                                             RootCase { 2, 75, 51 }, RootCase { 2, 85, 61 }, RootCase { 3, 85, 73 },
                                             RootCase { 1, 40, 40 }, // below 48 the root goes below 48
                                             RootCase { 0, 30, 18 }));

class ClipPlayerTest : public SequencerFixture
{
protected:
    void SetUp() override
    {
        SequencerFixture::SetUp();
        auto& clip = processor->clip;
        clip.loadPreset (0);
        clip.enabled = true;
        clip.clipMidiOut = true;
    }

    ClipSlotData& activeClip() { return processor->clip.slots[0]; }

    // Samples per step of the active clip at 120 bpm ("1x": a sixteenth note).
    double stepSamples() { return 48000.0 / activeClip().getEffectiveStepRateHz (120.0); }

    // The notes started, with the step each started at.
    std::vector<std::pair<int, int>> notesByStep()
    {
        std::vector<std::pair<int, int>> result;
        for (const auto& n : noteOns())
            result.push_back ({ (int) std::lround ((double) n.sample / stepSamples()), n.note });
        return result;
    }
};

TEST_F (ClipPlayerTest, ALaunchedClipPlaysItsNotesAtItsStepsFromRoot48)
{
    processor->launchClip (0);
    play ((int) (stepSamples() * 16), {}, 64);
    const std::vector<std::pair<int, int>> expected { { 0, 60 }, { 2, 67 },  { 3, 72 },  { 6, 63 },
                                                      { 8, 60 }, { 10, 70 }, { 12, 67 }, { 14, 65 } };
    EXPECT_EQ (notesByStep(), expected);
}

TEST_F (ClipPlayerTest, AHeldKeyTransposesTheClipAndLettingGoStopsIt)
{
    const int step = (int) stepSamples();
    play (step * 4, { { 0, on (62) } }, 64); // root 62 - 12 = 50
    play (step * 4, { { step * 4, off (62) } }, 64);
    const auto ons = notesByStep();
    ASSERT_EQ (ons.size(), 3u);
    EXPECT_EQ (ons[0], (std::pair<int, int> { 0, 62 }));
    EXPECT_EQ (ons[1], (std::pair<int, int> { 2, 69 }));
    EXPECT_EQ (ons[2], (std::pair<int, int> { 3, 74 }));
    EXPECT_EQ (soundingVoices(), 0) << "the key itself does not sound, and the clip's notes ended";
}

TEST_F (ClipPlayerTest, NotesEndAfterTheirLengthTimesGateButNeverBefore015Steps)
{
    activeClip().notes.clear();
    activeClip().notes.push_back ({ 0, 4, 0, 1.0f, 0.5f, 1.0f });  // 2 steps
    activeClip().notes.push_back ({ 8, 1, 7, 1.0f, 0.01f, 1.0f }); // 0.15 steps
    const double perStep = stepSamples();
    processor->launchClip (0);
    play ((int) (perStep * 12), {}, 32);
    std::vector<double> ons, offs;
    for (const auto& n : notes)
        (n.on ? ons : offs).push_back ((double) n.sample);
    ASSERT_EQ (ons.size(), 2u);
    ASSERT_EQ (offs.size(), 2u);
    // The clock counts from the step's start, a hair before the block that played it.
    EXPECT_NEAR (offs[0] - ons[0], 2.0 * perStep, 64.0);
    EXPECT_NEAR (offs[1] - ons[1], 0.15 * perStep, 64.0);
}

TEST_F (ClipPlayerTest, PingPongPlaysItsWayBack)
{
    activeClip().lengthSteps = 4;
    activeClip().playMode = kClipPingPong;
    activeClip().notes.clear();
    for (int s = 0; s < 4; ++s)
        activeClip().notes.push_back ({ s, 1, s, 1.0f, 0.5f, 1.0f });
    processor->launchClip (0);
    play ((int) (stepSamples() * 10), {}, 64);
    std::vector<int> heard;
    for (const auto& n : noteOns())
        heard.push_back (n.note - 48);
    EXPECT_EQ (heard, (std::vector<int> { 0, 1, 2, 3, 2, 1, 0, 1, 2, 3 }));
}

TEST_F (ClipPlayerTest, OneShotPlaysOnceThenWaitsForANewFirstKey)
{
    activeClip().lengthSteps = 4;
    activeClip().playMode = kClipOneShot;
    activeClip().notes.clear();
    for (int s = 0; s < 4; ++s)
        activeClip().notes.push_back ({ s, 1, s, 1.0f, 0.5f, 1.0f });
    const int step = (int) stepSamples();
    play (step * 8, { { 0, on (60) } }, 64);
    EXPECT_EQ (noteOns().size(), 4u) << "once through while the key stays down";
    play (step * 3, { { step * 8, off (60) }, { step * 8 + 64, on (60) } }, 64);
    EXPECT_EQ (noteOns().size(), 7u) << "a new first key starts it again";
}

TEST_F (ClipPlayerTest, PolyTriggerPlaysChordsAndMonoOnlyTheLastNote)
{
    processor->clip.loadPreset (3); // "Minor Seventh Chords"
    processor->clip.enabled = true;
    processor->launchClip (0);
    play (256, {}, 256);
    EXPECT_EQ (noteOns().size(), 4u);
    EXPECT_EQ (soundingVoices(), 4);

    notes.clear();
    processor->clip.polyTrigger = false;
    processor->launchClip (0); // stops it
    play (256, {}, 256);
    processor->launchClip (0);
    play (256, {}, 256);
    ASSERT_EQ (noteOns().size(), 1u);
    EXPECT_EQ (noteOns()[0].note, 48 + 22) << "the last note of the step";
}

TEST_F (ClipPlayerTest, RecordedKeysPlayBackAtTheirSteps)
{
    auto& clip = processor->clip;
    clip.loadPreset (1); // an empty clip
    clip.enabled = true;
    clip.recordOn = true;
    const int step = (int) stepSamples();
    processor->launchClip (0);
    // Keys pressed a little after steps 1, 4 and 9 land on those steps.
    play (step * 12,
          { { step + 500, on (55) },
            { step + 3000, off (55) },
            { step * 4 + 500, on (67) },
            { step * 4 + 3000, off (67) },
            { step * 9 + 500, on (40) },
            { step * 9 + 3000, off (40) } },
          64);
    const auto& recorded = clip.slots[0].notes;
    ASSERT_EQ (recorded.size(), 3u);
    EXPECT_EQ (recorded[0], (ClipNote { 1, 2, 7, 100.0f / 127.0f, 0.9f, 1.0f }));
    EXPECT_EQ (recorded[1].stepStart, 4);
    EXPECT_EQ (recorded[1].semitone, 19);
    EXPECT_EQ (recorded[2].semitone, 0) << "keys below 48 record at the root";
    EXPECT_EQ (clip.legacyNotes.size(), 3u);

    clip.recordOn = false;
    notes.clear();
    processor->launchClip (0); // stop
    play (64, {}, 64);
    const auto restart = position;
    processor->launchClip (0);
    play (step * 16, {}, 64);
    std::vector<std::pair<int, int>> heard;
    for (const auto& n : noteOns())
        heard.push_back ({ (int) std::lround ((double) (n.sample - restart) / stepSamples()), n.note });
    EXPECT_EQ (heard, (std::vector<std::pair<int, int>> { { 1, 55 }, { 4, 67 }, { 9, 48 } }));
}

TEST_F (ClipPlayerTest, RecordingNearTheEndExtendsTheClipUpTo32Steps)
{
    auto& clip = processor->clip;
    clip.loadPreset (1);
    clip.enabled = true;
    clip.recordOn = true;
    clip.extendOn = true;
    struct Case
    {
        int length, position, lengthAfter;
    };
    for (const auto& c :
         { Case { 16, 14, 20 }, Case { 16, 13, 16 }, Case { 30, 28, 32 }, Case { 32, 30, 32 }, Case { 2, 2, 6 } })
    {
        clip.slots[0].lengthSteps = c.length;
        clip.currentStep = c.position;
        processor->handleMidiEvent (on (60));
        processor->handleMidiEvent (off (60));
        EXPECT_EQ (clip.slots[0].lengthSteps, c.lengthAfter) << c.length << " at " << c.position;
    }
}

TEST_F (ClipPlayerTest, RecordingReplacesANoteOfTheSameStepAndPitch)
{
    auto& clip = processor->clip;
    clip.loadPreset (1);
    clip.enabled = true;
    clip.recordOn = true;
    clip.currentStep = 5;
    processor->handleMidiEvent (on (80, 40));
    processor->handleMidiEvent (on (80, 90));
    ASSERT_EQ (clip.slots[0].notes.size(), 1u);
    EXPECT_EQ (clip.slots[0].notes[0].semitone, 25) << "keys above 73 record at the top";
    EXPECT_FLOAT_EQ (clip.slots[0].notes[0].velocity, 90.0f / 127.0f);
}

TEST_F (ClipPlayerTest, TheArpeggiatorKeepsThePlayerQuiet)
{
    processor->arp.enabled = true;
    processor->launchClip (0);
    play (48000, {}, 512);
    EXPECT_TRUE (noteOns().empty());
}

TEST_F (ClipPlayerTest, APreviewPlaysForItsLengthOnlyWhileAuditionIsOn)
{
    processor->auditionClipNote (12, 0.8f, 2);
    play (512);
    EXPECT_EQ (soundingVoices(), 0) << "audition off: no preview";

    processor->clip.auditionOn = true;
    processor->auditionClipNote (12, 0.8f, 2); // 2 steps at 8 a second: 0.25 s
    play (512);
    EXPECT_TRUE (processor->voices[0].active);
    EXPECT_EQ (processor->voices[0].note, 60);
    play (10240); // to 0.224 s
    EXPECT_NE (processor->voices[0].envelopes[0].stage, VoiceEnvelope::kRelease);
    play (2048); // past 0.25 s
    const int stage = processor->voices[0].envelopes[0].stage;
    EXPECT_TRUE (stage == VoiceEnvelope::kRelease || stage == VoiceEnvelope::kIdle);
    EXPECT_EQ (processor->getSequencerRuntime().auditionNote, -1);
}

} // namespace
} // namespace Brimlark::testing
