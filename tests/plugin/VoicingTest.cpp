/*
 * Plays notes through the processor and checks what comes out: pitch from tuning, transpose and
 * bend, the release to silence, voice reuse and stealing, mono and legato behaviour,
 * all-notes-off, and scale quantising. The Voicing fixture sets OSC A to a near-sine table
 * position so that a frequency estimate of channel 0 reads the played pitch. It also counts active
 * voices straight from processor->voices. Each test sends timed MIDI through render, then checks
 * both the audio and the voices' state.
 */
#include "ProcessorFixture.h"
#include "TestAudio.h"

namespace Brimlark::testing
{
namespace
{
// The init sound with a plain sine, so the measured pitch is the played pitch.
class Voicing : public ProcessorFixture
{
protected:
    // The fixture's own SetUp must run first, since it provides the processor whose OSC A is
    // changed here.
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        auto& osc = processor->oscs[0];
        osc.bank = 0;
        osc.wtPos = 0.5f; // table 0 is close to a sine half-way through its morph
    }

    // Only the left channel is measured, and 48000 Hz is passed in, so the estimate is right only
    // if the fixture renders at that rate.
    double pitchOf (const juce::AudioBuffer<float>& audio, int start, int length)
    {
        return estimateFrequency (audio.getReadPointer (0), start, length, 48000.0);
    }

    // Counts the active flag, so a voice still in its release stage counts as sounding.
    // AllNotesOff relies on this when it expects two voices right after CC 123.
    int soundingVoices() const
    {
        int n = 0;
        for (const auto& v : processor->voices)
            n += v.active ? 1 : 0;
        return n;
    }
};

// At 48 kHz the note is held for the first half second. Pitch is read from samples 4800 to 14400,
// and silence is checked from 30000 to the end.
TEST_F (Voicing, AnA4PlaysAt440HzAndFallsSilentAfterRelease)
{
    const auto audio = render (48000, { { 0, on (69) }, { 24000, off (69) } });
    const double f = pitchOf (audio, 4800, 9600);
    EXPECT_NEAR (semitonesBetween (f, 440.0), 0.0, 0.01) << f << " Hz";
    EXPECT_GT (rms (audio, 4800, 4800), 0.01);
    // The 15 ms release has long finished half a second later.
    EXPECT_LT (peakAbs (audio, 30000, 18000), 1.0e-6f);
    EXPECT_EQ (soundingVoices(), 0);
    EXPECT_TRUE (allFiniteAndNormal (audio));
}

TEST_F (Voicing, TuningTransposeAndBendMoveThePitch)
{
    struct Case
    {
        float tuning;
        int transpose;
        int bendValue; // 14-bit wheel position
        int bendUp, bendDown;
        double expectedSemis; // relative to A4 = 440 Hz
    };
    // Worked rows: with a 432 Hz tuning, 12 × log2(432/440) is about -0.32 semitones. A wheel at 0
    // with bendDown 12 gives -8192/8192 × 12 = -12. A wheel at 16383 with bendUp 12 gives
    // 8191/8192 × 12.
    const Case cases[] {
        { 432.0f, 0, 8192, 2, 2, 12.0 * std::log2 (432.0 / 440.0) },
        { 440.0f, 7, 8192, 2, 2, 7.0 },
        { 440.0f, 0, 0, 2, 12, -12.0 },
        { 440.0f, 0, 16383, 12, 2, 12.0 * 8191.0 / 8192.0 },
        { 440.0f, -12, 16383, 2, 2, -12.0 + 2.0 * 8191.0 / 8192.0 },
    };
    for (const auto& c : cases)
    {
        processor->global.tuningHz = c.tuning;
        processor->global.transpose = c.transpose;
        processor->global.bendUp = c.bendUp;
        processor->global.bendDown = c.bendDown;
        const auto audio = render (19200, { { 0, juce::MidiMessage::pitchWheel (1, c.bendValue) }, { 0, on (69) }, { 19199, off (69) } });
        EXPECT_NEAR (semitonesBetween (pitchOf (audio, 4800, 9600), 440.0), c.expectedSemis, 0.02)
            << c.tuning << " " << c.transpose << " " << c.bendValue;
        // Releases the case's note so the next case starts with no sounding voice to reuse or
        // glide from.
        render (4800, { { 0, juce::MidiMessage::allNotesOff (1) } });
    }
}

// Notes 40 to 55 all start on sample 0 and fill 16 voices. Note 45 is the sixth of them, so it
// sits in voice 5, which must be reused rather than given a second voice.
TEST_F (Voicing, PolyModeReusesTheSameNoteAndStealsVoiceZeroWhenFull)
{
    std::vector<TimedMidi> events;
    for (int n = 0; n < 16; ++n)
        events.push_back ({ 0, on (40 + n) });
    render (512, events);
    EXPECT_EQ (soundingVoices(), 16);

    render (512, { { 0, on (100) } });
    EXPECT_EQ (processor->voices[0].note, 100) << "the seventeenth note steals voice 0";

    render (512, { { 0, on (45) } });
    int voicesOn45 = 0;
    for (const auto& v : processor->voices)
        voicesOn45 += (v.active && v.note == 45) ? 1 : 0;
    EXPECT_EQ (voicesOn45, 1) << "a sounding voice with the same note is reused";
    EXPECT_EQ (processor->voices[5].note, 45);
}

TEST_F (Voicing, ReusedVoiceGlidesFromTheLastNote)
{
    processor->global.portaTime = 0.2f;
    // Both notes start on sample 0: 57 takes voice 0, and 69 is the last note played.
    render (4800, { { 0, on (57) }, { 0, on (69) } });
    // The second note-on for 57 reuses its voice and glides from 69 (the last note) towards 57.
    const auto audio = render (9600, { { 0, on (57) } });
    const auto& voice = processor->voices[0];
    EXPECT_EQ (voice.note, 57);
    EXPECT_GT (voice.currentPitch, 57.0f + 1.0f) << "still on its way down after 0.2 s";
    EXPECT_LT (voice.currentPitch, 69.0f);
    EXPECT_TRUE (allFiniteAndNormal (audio));
}

TEST_F (Voicing, MonoModeReleasesWithoutResumingTheHeldNote)
{
    processor->global.monoMode = true;
    render (4800, { { 0, on (60) } });
    render (4800, { { 0, on (64) } });
    EXPECT_EQ (soundingVoices(), 1);
    EXPECT_EQ (processor->voices[0].note, 64);

    const auto audio = render (24000, { { 0, off (64) } });
    EXPECT_EQ (soundingVoices(), 0) << "key 60 is still held but does not sound again";
    EXPECT_LT (peakAbs (audio, 4800, 19200), 1.0e-6f);
}

// The 0.5 s attack is still rising after 4800 samples (0.1 s). The 32-sample render is far shorter
// than the 0.05 s glide, so the pitch cannot have arrived yet.
TEST_F (Voicing, MonoLegatoKeepsRunningEnvelopesAndGlides)
{
    processor->global.monoMode = true;
    processor->global.legato = true;
    processor->global.portaTime = 0.05f;
    processor->envelopes[0].attackSec = 0.5f;

    render (4800, { { 0, on (60) } });
    const float levelBefore = processor->voices[0].envelopes[0].level;
    render (32, { { 0, on (67) } });
    const auto& v = processor->voices[0];
    EXPECT_EQ (v.envelopes[0].stage, VoiceEnvelope::kAttack);
    EXPECT_GT (v.envelopes[0].level, levelBefore) << "the attack went on instead of restarting";
    EXPECT_EQ (v.targetPitch, 67.0f);
    EXPECT_LT (v.currentPitch, 67.0f) << "gliding towards the new note";
}

TEST_F (Voicing, AllNotesOffReleasesEveryVoiceWithoutCuttingIt)
{
    // With a 0.2 s release, 64 samples after CC 123 both voices are still active in release. 24000
    // samples later they are all done.
    processor->envelopes[0].releaseSec = 0.2f;
    render (2400, { { 0, on (60) }, { 0, on (64) } });
    render (64, { { 0, juce::MidiMessage::controllerEvent (1, 123, 0) } });
    EXPECT_EQ (soundingVoices(), 2);
    for (const auto& v : processor->voices)
    {
        if (v.active)
        {
            EXPECT_EQ (v.envelopes[0].stage, VoiceEnvelope::kRelease);
        }
    }
    EXPECT_TRUE (processor->getSequencerRuntime().heldKeys.empty());

    render (24000);
    EXPECT_EQ (soundingVoices(), 0);
}

TEST_F (Voicing, ScaleQuantisingLowersNotesOutsideTheScale)
{
    processor->global.scaleMode = 2; // Major
    processor->global.scaleRoot = 0;
    EXPECT_EQ (processor->quantizeMidiNote (61), 60);
    EXPECT_EQ (processor->quantizeMidiNote (62), 62);

    processor->global.scaleMode = 4; // Minor Pent: one step only
    EXPECT_EQ (processor->quantizeMidiNote (62), 61);

    // With a negative root, the loop checks that no note is lowered by more than one semitone.
    processor->global.scaleRoot = -7; // any stored root gives a valid degree
    for (int note = 0; note < 128; ++note)
        EXPECT_GE (processor->quantizeMidiNote (note), note - 1);

    processor->global.scaleMode = 2;
    processor->global.scaleRoot = 0;
    // The note-off carries the raw note 61, yet it must release the voice that plays 60.
    render (512, { { 0, on (61) } });
    EXPECT_EQ (processor->voices[0].note, 60);
    render (512, { { 0, off (61) } });
    EXPECT_EQ (processor->voices[0].envelopes[0].stage, VoiceEnvelope::kRelease) << "the raw note releases too";
}

TEST_F (Voicing, ChordRendersEachNoteAtItsPitch)
{
    // Three notes an octave apart share the octave's period; the lowest sets the measured pitch.
    const auto audio = render (24000, { { 0, on (45) }, { 0, on (57) }, { 0, on (69) } });
    EXPECT_NEAR (semitonesBetween (pitchOf (audio, 4800, 9600), 110.0), 0.0, 0.02);
    EXPECT_EQ (processor->activeVoiceCount.load(), 3);
    EXPECT_GT (processor->peakEnvelopeLevel.load(), 0.99f);
}
} // namespace
} // namespace Brimlark::testing
