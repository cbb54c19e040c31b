// The clip player: steps through the active clip on the shared clock, transposed by the held key,
// and records played keys into it.
#include "sequencers/ClipPlayer.h"

#include <cmath>
#include <cstdint>

namespace Brimlark
{
namespace
{
// As in the arpeggiator, the next block's advance crosses into the first step.
constexpr double kRestartPhase = 0.9999; // the first step plays at the next block's start
constexpr double kLaunchWindow = 0.85;
constexpr double kMinNoteSteps = 0.15;  // the shortest note a clip plays
constexpr double kMaxNoteSteps = 1.0e6; // a note longer than this never ends by itself anyway
constexpr int kMaxPolyNotes = 16;
// Recorded keys are stored as semitones 0-25 above this note. Audition also plays semitones from
// here.
constexpr int kRecordBaseKey = 48; // recorded keys are stored from this note up
constexpr int kMaxRecordedSemitone = 25;
constexpr int kNoKeyReference = 60;
// Semitones and transpositions past this move the note to the end of the played range anyway.
constexpr int kMaxOffset = 1000;

// The phase is left alone; each caller decides whether the clock restarts or stays on its grid.
void restartCounters (SequencerRuntime& rt) noexcept
{
    rt.stepCounter = 0;
    rt.cycleCounter = 0;
}

// Erasing shifts later notes down, so a caller looping forward must step its index back.
void endClipNote (const ClipPlayerState& clip, SequencerRuntime& rt, SequencerHost& host, std::size_t i) noexcept
{
    const int note = rt.activeClipNotes[i].note;
    host.releaseVoicesPlaying (note);
    if (clip.enabled && clip.clipMidiOut)
        sendSequencerNote (rt, false, note, 0.0f);
    rt.activeClipNotes.erase (i);
}

// Ending from the back means no element has to shift.
void releaseAllClipNotes (const ClipPlayerState& clip, SequencerRuntime& rt, SequencerHost& host) noexcept
{
    while (! rt.activeClipNotes.empty())
        endClipNote (clip, rt, host, rt.activeClipNotes.size() - 1);
}

// The first of voices 0-15 that is idle or already on this pitch is used. Otherwise the chord
// index `i` is used.
int chooseVoice (SequencerHost& host, int pitch, int candidate) noexcept
{
    for (int v = 0; v < 16; ++v)
        if (host.isVoiceIdle (v) || host.voiceNote (v) == pitch)
            return v;
    return candidate;
}

void takeClipStep (ClipPlayerState& clip, ArpState& arp, SequencerRuntime& rt, SequencerHost& host) noexcept
{
    const auto& slot = clip.activeSlotData();
    auto& random = host.sequencerRandom();
    const int c = rt.stepCounter;
    const int length = slot.effectiveLength();
    // The step is shown through the arpeggiator's display field.
    arp.displayStep = ((c % kNumArpSlots) + kNumArpSlots) % kNumArpSlots;

    // Position -1 only comes from a finished one-shot. The counter still moves on, so the clip
    // stays silent while keys are held.
    const int p = clipPosition (slot.playMode, c, length, random);
    if (p < 0)
    {
        rt.clipLaunched = false; // a one-shot has played through
        ++rt.stepCounter;
        return;
    }
    clip.currentStep = p;

    // addUnique appends, so the last held key is the newest.
    const int reference = rt.heldKeys.empty() ? -1 : rt.heldKeys[rt.heldKeys.size() - 1];
    const int base = clipRootNote (slot.kbSpanMode, reference);

    // Every note on this step draws its chance, in clip order; chords keep their first sixteen.
    std::array<ClipNote, kMaxPolyNotes> candidates {};
    int count = 0;
    // Every matching note uses up a random draw, even in mono mode, where each later passing note
    // overwrites slot 0.
    for (const auto& note : slot.notes)
        if (note.stepStart == p && random.nextFloat() <= note.chance)
        {
            if (! clip.polyTrigger)
            {
                candidates[0] = note; // only the last one plays
                count = 1;
            }
            else if (count < kMaxPolyNotes)
                candidates[(size_t) count++] = note;
        }

    if (count > 0)
    {
        host.restartTriggeredLfos();
        const int transpose = juce::jlimit (-kMaxOffset, kMaxOffset, slot.transposeSemis);
        for (int i = 0; i < count; ++i)
        {
            const auto& note = candidates[(size_t) i];
            // For example, with key 64 held in span mode 0 the root is 52. A semitone of 12 and a
            // transpose of -12 then give 52 before quantising.
            const int pitch = juce::jlimit (
                kMinSequencedNote, kMaxSequencedNote,
                host.quantizeNote (base + juce::jlimit (-kMaxOffset, kMaxOffset, note.semitone) + transpose));
            const float velocity =
                limitFinite (note.velocity * (clip.veloTrig ? rt.lastInputVelocity : 1.0f), 0.05f, 1.0f);
            const int voice = clip.polyTrigger ? chooseVoice (host, pitch, i) : 0;
            host.startVoice (voice, pitch, velocity, false, rt.lastSequencerNote);
            rt.lastSequencerNote = pitch;

            // Ending the oldest note first guarantees that push_back has room.
            if (rt.activeClipNotes.full())
                endClipNote (clip, rt, host, 0); // the oldest makes room
            // The note ends at stepLength times gate steps after the current step's start. For
            // example, phase 7.02 with length 2 and gate 0.9 ends it at 8.8. The check happens at
            // the start of a later block.
            const double steps =
                limitFinite ((double) note.stepLength * (double) note.gate, kMinNoteSteps, kMaxNoteSteps);
            rt.activeClipNotes.push_back ({ pitch, std::floor (rt.stepPhase) + steps });
            if (clip.clipMidiOut)
                sendSequencerNote (rt, true, pitch, velocity);
        }
    }
    ++rt.stepCounter;
}
} // namespace

// The current step is wrapped into the clip; for example, step -1 in 16 steps is 15. Recording on
// the last two steps grows the clip by four, up to the recorded maximum. A note at the same step
// and semitone is replaced. The new note is 2 steps long with gate 0.9 and chance 1.
void recordClipNote (ClipPlayerState& clip, int key, int velocity) noexcept
{
    auto& slot = clip.activeSlotData();
    const int length = slot.effectiveLength();
    // Any stored step and length: the arithmetic is wide enough for both at their limits.
    const auto wrapped = ((std::int64_t) clip.currentStep % length + length) % length;
    const int p = juce::jlimit (0, length - 1, (int) wrapped);
    if (clip.extendOn && p >= length - 2 && slot.lengthSteps <= kMaxRecordedClipLength - 1)
        slot.lengthSteps = juce::jmin (slot.lengthSteps + 4, kMaxRecordedClipLength);
    // For example, key 40 stores semitone 0 and key 80 stores semitone 25.
    const int semitone = juce::jlimit (0, kMaxRecordedSemitone, key - kRecordBaseKey);

    for (std::size_t i = 0; i < slot.notes.size(); ++i)
        if (slot.notes[i].stepStart == p && slot.notes[i].semitone == semitone)
            slot.notes.erase (i--);
    slot.notes.push_back ({ p, 2, semitone, (float) juce::jlimit (0, 127, velocity) / 127.0f, 0.9f, 1.0f });
    clip.syncLegacyFields();
}

// The first key always restarts at the next block. A key added with retrig on restarts the
// counters, moving the phase only when unquantised or near a step end, as the arpeggiator does.
void clipNoteOn (const ClipPlayerState& clip, SequencerRuntime& rt, const KeyDown& key) noexcept
{
    if (! key.keysWereHeld)
    {
        restartCounters (rt);
        rt.stepPhase = kRestartPhase;
    }
    else if (clip.retrig)
    {
        restartCounters (rt);
        if (clip.launchQuantIndex == 0 || rt.stepPhase - std::floor (rt.stepPhase) > kLaunchWindow)
            rt.stepPhase = kRestartPhase;
    }
}

void clipNoteOff (const ClipPlayerState& clip, SequencerRuntime& rt, SequencerHost& host) noexcept
{
    if (rt.heldKeys.empty() && ! rt.clipLaunched)
        releaseAllClipNotes (clip, rt, host);
}

void launchClip (ClipPlayerState& clip, SequencerRuntime& rt, int slot) noexcept
{
    slot = juce::jlimit (0, kNumClipSlots - 1, slot);
    if (rt.clipLaunched && slot == juce::jlimit (0, kNumClipSlots - 1, clip.activeSlot))
    {
        // Launching the playing clip stops it; its notes end at this block's start.
        rt.clipLaunched = false;
        return;
    }
    clip.activeSlot = slot;
    clip.syncLegacyFields();
    rt.clipLaunched = true;
    restartCounters (rt);
    rt.stepPhase = kRestartPhase;
}

// For example, reverse with length 4 plays 3, 2, 1, 0. Ping-pong with length 4 has a period of 6
// and plays 0, 1, 2, 3, 2, 1 without repeating the ends.
int clipPosition (int playMode, int c, int length, juce::Random& random) noexcept
{
    const int wrapped = c % length;
    switch (playMode)
    {
        case kClipReverse:
            return length - 1 - wrapped;
        case kClipRandom:
            return random.nextInt (length);
        case kClipPingPong:
        {
            const auto period = 2 * (std::int64_t) length - 2;
            const auto q = c % period;
            return (int) (q < length ? q : period - q);
        }
        case kClipOneShot:
            return c < length ? wrapped : -1;
        default:
            return wrapped;
    }
}

// For example, key 64 gives 52 in mode 1, 64 in mode 2 and 52 in mode 0. Key 40 in mode 1 gives
// 40. With no key held, modes 0 and 1 give 48 and mode 2 gives 60.
int clipRootNote (int kbSpanMode, int referenceKey) noexcept
{
    const int reference = referenceKey < 0 ? kNoKeyReference : referenceKey;
    const int base = referenceKey < 0 ? kRecordBaseKey : referenceKey - 12;
    // Remainders keep the sign of the dividend, so keys below 48 give roots below 48.
    if (kbSpanMode == 1)
        return kRecordBaseKey + (reference - kRecordBaseKey) % 12;
    if (kbSpanMode == 2)
        return kRecordBaseKey + (reference - kRecordBaseKey) % 24;
    return base;
}

void runClipPlayerBlock (ClipPlayerState& clip, ArpState& arp, SequencerRuntime& rt, SequencerHost& host, double bpm,
                         int numSamples, double sampleRate) noexcept
{
    if (! clip.enabled)
        rt.clipLaunched = false;
    // The player runs only while the arpeggiator is off and a key is held or a clip is launched.
    const bool running = clip.enabled && ! arp.enabled && (! rt.heldKeys.empty() || rt.clipLaunched);

    // Notes are ended before the clock moves, so a stopped player releases everything here and a
    // due note ends at the start of this block.
    for (std::size_t i = 0; i < rt.activeClipNotes.size(); ++i)
        if (! running || rt.stepPhase >= rt.activeClipNotes[i].endPosition)
            endClipNote (clip, rt, host, i--);
    if (! running)
        return;

    const auto& slot = clip.activeSlotData();
    const double rate = swungStepRate (slot.getEffectiveStepRateHz (bpm), arp.swing, rt.stepCounter);
    const double before = std::floor (rt.stepPhase);
    rt.stepPhase += rate * (double) numSamples / sampleRate;
    const double now = std::floor (rt.stepPhase);
    const int length = slot.effectiveLength();
    // The editor position is the fractional phase added to the current step and wrapped into the
    // clip.
    clip.displayPosition = (float) std::fmod (rt.stepPhase - now + clip.currentStep, (double) length);

    if (now > before)
        takeClipStep (clip, arp, rt, host);
}

// The previous preview note is released first and then used as the glide source. The preview lasts
// lengthSteps divided by the nominal rate, bounded to 0.1-4 seconds; for example, 2 steps at 8 Hz
// last 0.25 seconds.
void startClipAudition (const ClipPlayerState& clip, SequencerRuntime& rt, SequencerHost& host, int semitone,
                        float velocity, int lengthSteps) noexcept
{
    if (! clip.auditionOn)
        return;
    const int previous = rt.auditionNote;
    if (previous >= 0)
        host.releaseVoicesPlaying (previous);
    const auto& slot = clip.activeSlotData();
    const int pitch = juce::jlimit (kMinSequencedNote, kMaxSequencedNote,
                                    juce::jlimit (-kMaxOffset, kMaxOffset, semitone)
                                        + juce::jlimit (-kMaxOffset, kMaxOffset, slot.transposeSemis) + kRecordBaseKey);
    host.startVoice (0, pitch, limitFinite (velocity, 0.1f, 1.0f), false, previous);
    rt.auditionNote = pitch;
    const double rate = juce::jmax (1.0, slot.getNominalStepRateHz());
    rt.auditionRemaining = juce::jlimit (0.1, 4.0, (double) juce::jmax (lengthSteps, 1) / rate);
}

void stopClipAudition (SequencerRuntime& rt, SequencerHost& host) noexcept
{
    if (rt.auditionNote >= 0)
        host.releaseVoicesPlaying (rt.auditionNote);
    rt.auditionNote = -1;
}

void tickClipAudition (SequencerRuntime& rt, SequencerHost& host, double seconds) noexcept
{
    if (rt.auditionNote < 0)
        return;
    rt.auditionRemaining -= seconds;
    if (rt.auditionRemaining <= 0.0)
        stopClipAudition (rt, host);
}

} // namespace Brimlark
