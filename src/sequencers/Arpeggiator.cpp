// The arpeggiator: held keys into a tempo-locked sequence of notes on the synthesizer's voices.
#include "sequencers/Arpeggiator.h"

#include "sequencers/ArpPattern.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Brimlark
{
namespace
{
// A phase just under one means the next block's advance crosses the whole-step boundary as soon as
// it exceeds 0.0001 of a step, so the first step sounds at the start of the next block instead of
// a full step later.
constexpr double kRestartPhase = 0.9999; // the first step plays at the next block's start
// This is a fraction of a step. A quantised restart whose phase has already passed 0.85 of the
// current step jumps to the restart phase; an earlier one keeps the running phase and only resets
// the counters.
constexpr double kLaunchWindow = 0.85;   // a quantised restart this close to a step takes that step
constexpr float kTieGate = 1.02f;        // longer gates tie notes into each other
constexpr float kGateEndLimit = 0.99f;   // shorter gates end inside their step
constexpr int kMaxChordVoices = 16;
// Shifts past this move every note to the end of the played range anyway; bounding them keeps the
// note arithmetic far from integer overflow.
constexpr int kMaxShift = 128;

// The linear scan keeps each pitch at most once and keeps first-arrival order. `played` in
// takeArpStep copies that order for the shapes that follow key order.
void addUnique (NoteList& list, int note) noexcept
{
    for (const int n : list)
        if (n == note)
            return;
    list.push_back (note);
}

// After an erase, `i--` steps back so that the element that slid into slot i is checked too. At i
// = 0 the unsigned index wraps, and the loop's `++i` brings it back to 0.
void removeAll (NoteList& list, int note) noexcept
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == note)
            list.erase (i--);
}

// The result always lies in 0 to divisor-1, even for negative values; for example, -3 with divisor
// 12 gives 9. It needs a divisor above zero.
int positiveModulo (std::int64_t value, int divisor) noexcept
{
    const auto r = value % divisor;
    return (int) (r < 0 ? r + divisor : r);
}

// The step and cycle counters always return to zero, so the next step taken is pattern step 0. The
// phase, however, is kept on a running quantised grid. For example, a phase of 2.5 stays, and
// pattern step 0 lands on the next grid line. A phase of 2.9 is past the launch window and becomes
// 0.9999.
void restartClock (const ArpState& arp, SequencerRuntime& rt, bool wasEmpty) noexcept
{
    rt.stepCounter = 0;
    rt.cycleCounter = 0;
    rt.retrigPhase = 0.0;
    // On a running grid a quantised restart waits for the next step, unless that step is upon us.
    const bool quantised = arp.launchQuantIndex != 0 && ! wasEmpty;
    if (! quantised || rt.stepPhase - std::floor (rt.stepPhase) > kLaunchWindow)
        rt.stepPhase = kRestartPhase;
}

// Starts one sequenced note: scaled, kept in range, remembered and echoed to the MIDI output.
void playArpNote (const ArpState& arp, SequencerRuntime& rt, SequencerHost& host, int voice, int note, float velocity,
                  bool legato, int glideFrom) noexcept
{
    // The host's scale quantiser runs first, and its result is then clamped to the sequenced note
    // range.
    const int q = juce::jlimit (kMinSequencedNote, kMaxSequencedNote, host.quantizeNote (note));
    host.startVoice (voice, q, velocity, legato, glideFrom);
    // Each pitch is listed once in soundingArpNotes, so releaseArpNotes sends at most one release
    // and one note-off per pitch.
    bool known = false;
    for (const int n : rt.soundingArpNotes)
        known = known || n == q;
    if (! known)
        rt.soundingArpNotes.push_back (q);
    rt.currentArpNote = q;
    rt.lastSequencerNote = q;
    if (arp.midiOut)
        sendSequencerNote (rt, true, q, velocity);
    rt.arpNotesOn = true;
}

// Takes one step. It ends the previous notes unless the gate ties, builds the pattern from the
// held notes, and picks the position from the step counter and offset. It then decides whether the
// step sounds, shapes the velocity, plays, and advances the counter by one in every case.
void takeArpStep (ArpState& arp, SequencerRuntime& rt, SequencerHost& host, float gate) noexcept
{
    const auto& slot = arp.activeSlotParams();
    auto& random = host.sequencerRandom();
    arp.displayStep = positiveModulo (rt.stepCounter, kNumArpSlots);
    // A gate up to 1.02 ends the previous step's notes here. Longer gates leave them sounding, and
    // the new note starts legato from them.
    if (gate <= kTieGate)
        releaseArpNotes (arp, rt, host);

    // `sorted` is ascending pitch. `played` keeps the order in which the keys entered
    // arpInputNotes.
    std::array<int, kMaxHeldNotes> sorted {}, played {};
    int count = 0;
    for (const int n : rt.arpInputNotes)
    {
        sorted[(size_t) count] = n;
        played[(size_t) count++] = n;
    }
    std::sort (sorted.begin(), sorted.begin() + count);

    const int shape = slot.shape;
    const auto pattern = buildArpPattern (shape, sorted.data(), played.data(), count);
    const auto octaves = buildArpOctaves (slot.transposeMode, slot.transposeRange);
    // One pass runs through every pattern note at every octave layer. For example, three notes in
    // an up pattern across two octave layers give six steps.
    const int length = pattern.length * octaves.length;
    const int shift = juce::jlimit (-kMaxShift, kMaxShift, slot.transposeShift);

    int idx = 0;
    if (length >= 2)
    {
        // For example, counter 7 with offset 1 and length 6 gives position 2.
        idx = positiveModulo ((std::int64_t) rt.stepCounter + slot.stepOffset, length);
        // The cycle counter grows by one each time the counter reaches a multiple of the length,
        // for example at 6, 12 and so on for length 6. With repeats = 2, steps from counter 12 on
        // fall silent. With fewer than two positions, every step counts as a pass.
        if (rt.stepCounter >= 1 && rt.stepCounter % length == 0)
            ++rt.cycleCounter;
    }
    else if (rt.stepCounter >= 1)
    {
        ++rt.cycleCounter;
    }

    // The chance draw happens only while repeats allow play. nextFloat lies below 1, so a chance
    // of 100 always plays.
    bool plays =
        ! (slot.repeats >= 1 && rt.cycleCounter >= slot.repeats) && random.nextFloat() * 100.0f <= slot.chancePct;
    if (shape == kArpTranceGate)
        plays = plays && kTranceGateSteps[(size_t) positiveModulo (rt.stepCounter, 16)];

    // As the envelope decays, the velocity slides from the key velocity towards the target. For
    // example, key 1.0, target 0.2 and envelope 0.5 give 0.6. Each step then multiplies the
    // envelope by 0.96 at decay 0, or by 0.51 at decay 1.
    float velocity = rt.lastInputVelocity;
    if (arp.velocityEnabled)
    {
        const float target = limitFinite (arp.velocityTarget, 0.0f, 1.0f);
        velocity = target + (velocity - target) * rt.velocityEnvelope;
        rt.velocityEnvelope = std::max (0.0f, rt.velocityEnvelope * (1.0f - (0.04f + 0.45f * arp.velocityDecay)));
    }
    velocity = limitFinite (velocity, 0.05f, 1.0f);

    if (plays)
    {
        host.restartTriggeredLfos();
        if (shape == kArpChord)
        {
            // Chord mode plays every held note, up to sixteen, on voices 0 and up. It moves one
            // octave layer per step, or picks a random layer in random transpose mode.
            const int octave = slot.transposeMode == kArpTransposeRandom
                                   ? octaves[random.nextInt (octaves.length)]
                                   : octaves[positiveModulo (rt.stepCounter, octaves.length)];
            for (int i = 0; i < std::min (count, kMaxChordVoices); ++i)
                playArpNote (arp, rt, host, i, sorted[(size_t) i] + 12 * octave + shift, velocity, false,
                             host.voiceNote (i));
        }
        else
        {
            int pos = idx;
            if (shape == kArpRandom)
                pos = random.nextInt (juce::jmax (1, length));
            else if (shape == kArpRandomOnce)
                pos = positiveModulo ((std::int64_t) idx * 7 + 3, juce::jmax (1, length));
            // The remainder picks the note and the quotient picks the octave layer. For example,
            // with a pattern of 3, position 4 plays note 1 in octave layer 1.
            int note = pattern[pos % pattern.length] + 12 * octaves[pos / pattern.length] + shift;
            if (shape == kArpAcidStep)
                note += kAcidStepOffsets[(size_t) positiveModulo (rt.stepCounter, 16)];
            // The note ties legato only when the gate is above 1.02. It glides from the last
            // sequenced note.
            playArpNote (arp, rt, host, 0, note, velocity, gate > kTieGate, rt.lastSequencerNote);
        }
    }
    ++rt.stepCounter;
}
} // namespace

// The flags record the lists as they were before this key changed them; arpNoteOn and clipNoteOn
// read these flags. With latch on, the first key of a fresh chord clears the latched notes before
// it is added.
KeyDown sequencerKeyDown (const ArpState& arp, SequencerRuntime& rt, int key, int velocity) noexcept
{
    KeyDown down;
    down.key = key;
    down.keysWereHeld = ! rt.heldKeys.empty();
    down.wasEmpty = rt.arpInputNotes.empty();
    rt.lastInputVelocity = (float) juce::jlimit (0, 127, velocity) / 127.0f;
    addUnique (rt.heldKeys, key);
    // A new chord replaces the latched one.
    if (arp.enabled && arp.latch && ! down.keysWereHeld)
        rt.arpInputNotes.clear();
    addUnique (rt.arpInputNotes, key);
    return down;
}

void sequencerKeyUp (const ArpState& arp, SequencerRuntime& rt, int key) noexcept
{
    removeAll (rt.heldKeys, key);
    if (! (arp.enabled && arp.latch))
        removeAll (rt.arpInputNotes, key);
}

// There are three cases. A key joins a playing chord; a first key starts a restart; or an empty
// arpeggio refills. A latched chord with no key held goes down the middle branch with wasEmpty
// false, so its restart is quantised.
void arpNoteOn (const ArpState& arp, SequencerRuntime& rt, const KeyDown& key) noexcept
{
    if (key.keysWereHeld && ! key.wasEmpty)
    {
        // A key added to a playing chord.
        if (arp.retrigNote)
        {
            restartClock (arp, rt, key.wasEmpty);
            if (arp.velocityRetrig)
                rt.velocityEnvelope = 1.0f;
        }
    }
    else if (arp.retrigLaunch || arp.retrigFirst)
    {
        restartClock (arp, rt, key.wasEmpty);
        rt.velocityEnvelope = 1.0f;
    }
    else if (key.wasEmpty)
    {
        rt.velocityEnvelope = 1.0f; // the clock carries on from where it stopped
    }
}

// Under latch the input list is never emptied by key-ups, so the notes go on sounding.
void arpNoteOff (const ArpState& arp, SequencerRuntime& rt, SequencerHost& host) noexcept
{
    if (rt.arpInputNotes.empty())
        releaseArpNotes (arp, rt, host);
}

void releaseArpNotes (const ArpState& arp, SequencerRuntime& rt, SequencerHost& host) noexcept
{
    for (const int n : rt.soundingArpNotes)
    {
        host.releaseVoicesPlaying (n);
        if (arp.midiOut)
            sendSequencerNote (rt, false, n, 0.0f);
    }
    rt.soundingArpNotes.clear();
    rt.currentArpNote = -1;
    rt.arpNotesOn = false;
}

// For example, at 120 bpm a "1/16" division gives 2 beats per second times 4, which is 8 steps per
// second. Triplet makes that 12, and dotted makes it about 5.33. Free rates are bounded to 0.5-48
// and synced rates to 0.2-64.
double arpStepRate (const ArpSlotParams& slot, double bpm) noexcept
{
    if (! slot.bpmSync)
        return limitFinite ((double) slot.rateHz, 0.5, 48.0);
    double rate = sequencerTempo (bpm) / 60.0
                  * kArpStepsPerBeat[(size_t) juce::jlimit (0, kNumArpRateDivisions - 1, slot.rateSyncIndex)];
    if (slot.triplet)
        rate *= 1.5;
    else if (slot.dotted)
        rate *= 2.0 / 3.0;
    return juce::jlimit (0.2, 64.0, rate);
}

double swungStepRate (double rate, float swing, int stepCounter) noexcept
{
    // The clock slows on its way to an off-beat and catches up on the way to the next beat, so
    // off-beats land late: the lilt of a shuffle.
    const bool towardsOffBeat = (stepCounter & 1) != 0;
    if (swing > 0.75f)
        return rate * (towardsOffBeat ? 8.0 / 11.0 : 1.6);
    if (swing > 0.001f)
        return rate / (towardsOffBeat ? 1.0 + swing / 2.0 : 1.0 - swing / 2.0);
    return rate;
}

// This must run before runArpeggiatorBlock. When it returns false, no step is taken in this block.
bool arpRunsThisBlock (const ArpState& arp, SequencerRuntime& rt, SequencerHost& host) noexcept
{
    if (! arp.enabled)
        return false;
    // Latch switched off with no key down: the latched chord ends.
    if (! arp.latch && rt.heldKeys.empty() && ! rt.arpInputNotes.empty())
    {
        rt.arpInputNotes.clear();
        releaseArpNotes (arp, rt, host);
        return false;
    }
    return ! rt.arpInputNotes.empty();
}

void runArpeggiatorBlock (ArpState& arp, SequencerRuntime& rt, SequencerHost& host, double bpm, int numSamples,
                          double sampleRate) noexcept
{
    const auto& slot = arp.activeSlotParams();
    const double seconds = (double) numSamples / sampleRate;
    const double rate = swungStepRate (arpStepRate (slot, bpm), arp.swing, rt.stepCounter);

    if (arp.retrigRateOn)
    {
        const double beats = kArpRetrigBeats[(size_t) juce::jlimit (0, kNumArpRetrigRates - 1, arp.retrigRateIndex)];
        const double before = std::floor (rt.retrigPhase);
        // The retrig phase counts whole retrig periods. For example, at 120 bpm with 4 beats, it
        // grows by 0.5 per second, so a restart comes every two seconds. A restart resets only the
        // counters, not the step phase.
        rt.retrigPhase += bpm / 60.0 / beats * seconds;
        if (std::floor (rt.retrigPhase) > before)
        {
            rt.stepCounter = 0;
            rt.cycleCounter = 0;
            if (arp.velocityRetrig)
                rt.velocityEnvelope = 1.0f;
        }
    }

    const double before = std::floor (rt.stepPhase);
    rt.stepPhase += rate * seconds;
    const double now = std::floor (rt.stepPhase);
    const float gate = limitFinite (slot.gatePct / 100.0f, 0.05f, 2.0f);

    // An early gate end is checked only in blocks without a new step, once the phase passes the
    // gate fraction. Gates of 0.99 and above never end here.
    if (rt.arpNotesOn && gate < kGateEndLimit && now == before && rt.stepPhase - now >= gate)
        releaseArpNotes (arp, rt, host);
    // At most one step is taken per block, even if the phase crossed several step boundaries.
    if (now > before)
        takeArpStep (arp, rt, host, gate);
}

// The event uses channel-1 note-on and note-off status bytes. The note is clamped to 0-127. An on
// velocity of 0.5 becomes 64; an off velocity is always 0.
void sendSequencerNote (SequencerRuntime& rt, bool on, int note, float velocity) noexcept
{
    SequencerMidiEvent e;
    e.status = on ? 0x90 : 0x80;
    e.note = (std::uint8_t) juce::jlimit (0, 127, note);
    e.velocity = on ? (std::uint8_t) juce::jlimit (0, 127, (int) std::lround (127.0f * velocity)) : 0;
    rt.midiOut.push_back (e);
}

} // namespace Brimlark
