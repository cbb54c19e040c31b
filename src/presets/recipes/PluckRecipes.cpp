// The Plucks & Mallets factory programs 97-128: short analog plucks, FM bells, plucked strings and mallets.
#include "presets/recipes/RecipeKit.h"

namespace Brimlark::recipes
{
namespace
{
using FM = FilterModel;
using MS = ModSource;
using MD = ModDestination;

namespace bank0
{
// OSC A's bank by slot in analogPluck; OSC B there stays on bank 0 for every slot.
constexpr SlotTable<int> kWtA { 0, 8, 0, 1, 8, 8, 13, 0 };
// Filter 1 cutoff in Hz by slot, from 220 at slot 3 to 480 at slot 7.
constexpr SlotTable<float> kCut { 260.0f, 380.0f, 440.0f, 220.0f, 340.0f, 310.0f, 290.0f, 480.0f };
// Envelope 1 decay in seconds; envelope 2 decays in 0.65 of it, so slot 0's 0.34 s gives 0.221 s.
constexpr SlotTable<float> kDec { 0.34f, 0.48f, 0.28f, 0.24f, 0.42f, 0.38f, 0.52f, 0.32f };
} // namespace bank0

namespace bank1
{
// OSC A's bank by slot in fmBell.
constexpr SlotTable<int> kWtA { 16, 6, 16, 11, 15, 6, 3, 16 };
// OSC B's semitones on top of its octave shift: slot 1 gets 12 semitones plus one octave.
constexpr SlotTable<int> kSemi { 7, 12, 12, 0, 12, 7, 0, 7 };
// Envelope 1 release in seconds by slot.
constexpr SlotTable<float> kRel { 0.45f, 0.95f, 0.55f, 0.48f, 0.35f, 0.65f, 0.4f, 0.85f };
} // namespace bank1

namespace bank2
{
// OSC A's multisample bank by slot in pluckedString.
constexpr SlotTable<int> kWtA { 10, 10, 9, 14, 10, 8, 9, 11 };
// Filter 1 cutoff in Hz for the ladder slots; slot 2 sets its own comb filter at 1850 Hz instead.
constexpr SlotTable<float> kCut { 1600.0f, 1250.0f, 1850.0f, 950.0f, 2100.0f, 520.0f, 1500.0f, 1750.0f };
// Envelope 1 decay in seconds, paired with kRel's release: slot 3 gives 0.22 s and 0.16 s, slot 7
// 1.35 s and 0.85 s.
constexpr SlotTable<float> kDec { 1.15f, 0.78f, 0.62f, 0.22f, 0.92f, 0.26f, 0.68f, 1.35f };
constexpr SlotTable<float> kRel { 0.65f, 0.35f, 0.3f, 0.16f, 0.45f, 0.14f, 0.32f, 0.85f };
} // namespace bank2

namespace bank3
{
// OSC A's table position by slot in mallet, where OSC A stays on bank 15.
constexpr SlotTable<float> kWtPos { 0.0f, 0.85f, 0.45f, 0.25f, 0.65f, 0.5f, 0.95f, 0.05f };
constexpr SlotTable<float> kCut { 980.0f, 1850.0f, 1600.0f, 2600.0f, 1950.0f, 1200.0f, 2200.0f, 680.0f };
// Envelope 1 decay in seconds; its release is 0.65 of it, so slot 2's 1.15 s gives 0.7475 s.
constexpr SlotTable<float> kDec { 0.32f, 0.55f, 1.15f, 0.2f, 0.48f, 0.95f, 0.85f, 0.26f };
} // namespace bank3

// Progressive, Trance & Analog Plucks.
void analogPluck (int s, FactoryPresetTarget& t)
{
    using namespace bank0;
    // Read once so both envelopes scale from the same slot decay.
    const float decay = kDec[(size_t) s];

    // A sub on shape 2, one octave down, goes into filter 1 for every slot.
    t.sub.enabled = true;
    t.sub.shape = 2;
    t.sub.octave = -1;
    t.sub.level = 0.42f;
    t.route (kChannelSub, RouteDest::Filter1);

    auto& a = t.oscs[0];
    a.enabled = true;
    a.bank = kWtA[(size_t) s];
    // Slots 3 and 5 thin OSC A to 2 unison voices instead of 5; slot 5 also moves its table
    // position to 0.65.
    a.unison = isOneOf (s, { 3, 5 }) ? 2 : 5;
    a.detune = 0.2f;
    a.wtPos = s == 5 ? 0.65f : 0.15f;
    a.level = 0.58f;

    auto& b = t.oscs[1];
    b.enabled = true;
    b.bank = 0;
    // OSC B goes an octave up on slots 2 and 7 and seven semitones up on slot 4.
    b.octave = isOneOf (s, { 2, 7 }) ? 1 : 0;
    b.semitone = s == 4 ? 7 : 0;
    b.unison = 3;
    b.level = 0.45f;
    t.route (kChannelOscB, RouteDest::Filter1);

    auto& f = t.filters[0];
    setFilter (f, FM::LadderLp24, kCut[(size_t) s], 0.18f, 0.14f);
    f.keytrack = true;

    // Both envelopes have zero sustain, so each falls to zero after its decay; envelope 2, which
    // sweeps the cutoff at depth 0.62, runs 0.65 times as long.
    setEnvelope (t.envelopes[0], { 0.001f, 0.0f, decay, 0.0f, 0.22f, -0.45f, 0.6f, 0.5f });
    setEnvelope (t.envelopes[1], { 0.001f, 0.0f, 0.65f * decay, 0.0f, 0.16f, -0.5f, 0.68f, 0.5f });

    t.modulate (MS::Env2, MD::Filter1Cutoff, 0.62f);

    // Delay in mode 1, followed by a light reverb.
    addMainBusUnit (t, FXUnitType::Delay, { .mix = 0.32f, .mode = 1 });
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.28f });
}

// Glass, Bell & FM Plucks.
void fmBell (int s, FactoryPresetTarget& t)
{
    using namespace bank1;
    auto& a = t.oscs[0];
    a.enabled = true;
    a.bank = kWtA[(size_t) s];
    a.unison = 2;
    a.detune = 0.12f;
    a.wtPos = 0.35f;
    // Slot 6 turns warp 1 off and, below, leaves OSC B disabled; every other slot uses CrossFmWave
    // at 0.28.
    setWarp1 (a, s == 6 ? WarpMode::Off : WarpMode::CrossFmWave, 0.28f);
    a.level = 0.58f;

    if (s != 6)
    {
        auto& b = t.oscs[1];
        b.enabled = true;
        b.bank = 16;
        // OSC B is two octaves up on slots 2 and 4 and one octave up on the rest, plus kSemi's
        // offset.
        b.octave = isOneOf (s, { 2, 4 }) ? 2 : 1;
        b.semitone = kSemi[(size_t) s];
        b.level = 0.36f;
        t.route (kChannelOscB, RouteDest::Filter1);
    }

    auto& f = t.filters[0];
    setFilter (f, FM::StateLp12, 2200.0f, 0.18f, 0.0f);
    f.keytrack = true;

    // Envelope 1 has a fixed 0.65 s decay with a release that depends on the slot; envelope 2 is a
    // fixed 0.22 s decay that feeds the cutoff and twist routes.
    setEnvelope (t.envelopes[0], { 0.001f, 0.0f, 0.65f, 0.0f, kRel[(size_t) s], -0.45f, 0.6f, 0.5f });
    setEnvelope (t.envelopes[1], { 0.001f, 0.0f, 0.22f, 0.0f, 0.15f, -0.5f, 0.65f, 0.5f });

    t.modulate (MS::Env2, MD::Filter1Cutoff, 0.48f);
    t.modulate (MS::Env2, MD::WaveATwist1, 0.35f);
    t.modulate (MS::Velocity, MD::WaveATwist1, 0.32f);

    addMainBusUnit (t, FXUnitType::Chorus, { .mix = 0.26f });
    addMainBusUnit (t, FXUnitType::Delay, { .mix = 0.3f });
    // Slot 7 switches the reverb to mode 2; the others use mode 0.
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.34f, .mode = s == 7 ? 2 : 0 });
}

// Acoustic Harp, Guitar & Zither.
void pluckedString (int s, FactoryPresetTarget& t)
{
    using namespace bank2;
    auto& a = t.oscs[0];
    a.enabled = true;
    a.mode = (int) OscEngineMode::Multisample;
    a.bank = kWtA[(size_t) s];
    // Slot 4 doubles unison to 4 and detune to 0.14, and it alone adds a second multisample layer
    // an octave up on bank 10.
    a.unison = s == 4 ? 4 : 2;
    a.detune = s == 4 ? 0.14f : 0.07f;
    // Slots 2 and 6 read further into the sample at position 0.65.
    a.wtPos = isOneOf (s, { 2, 6 }) ? 0.65f : 0.25f;
    a.level = 0.64f;

    if (s == 4)
    {
        auto& b = t.oscs[1];
        b.enabled = true;
        b.mode = (int) OscEngineMode::Multisample;
        b.bank = 10;
        b.octave = 1;
        b.level = 0.35f;
        t.route (kChannelOscB, RouteDest::Filter1);
    }

    // A breath of pink noise for the pick.
    t.noise.enabled = true;
    t.noise.type = 2;
    // One-shot noise at level 0.1, sharing filter 1 with the oscillators.
    t.noise.oneShot = true;
    t.noise.level = 0.1f;
    t.route (kChannelNoise, RouteDest::Filter1);

    auto& f = t.filters[0];
    // Slot 2 replaces the ladder with ResoCombPlus at 1850 Hz and resonance 0.36.
    if (s == 2)
        setFilter (f, FM::ResoCombPlus, 1850.0f, 0.36f, 0.0f);
    else
        setFilter (f, FM::LadderLp18, kCut[(size_t) s], 0.14f, 0.0f);
    f.keytrack = true;

    setEnvelope (t.envelopes[0], { 0.001f, 0.0f, kDec[(size_t) s], 0.0f, kRel[(size_t) s], -0.35f, 0.55f, 0.45f });
    setEnvelope (t.envelopes[1], { 0.001f, 0.0f, 0.2f, 0.0f, 0.15f, -0.45f, 0.6f, 0.45f });

    t.modulate (MS::Env2, MD::Filter1Cutoff, 0.46f);

    // Slots 4 and 7 get chorus; slot 7 also adds delay and a wetter 0.45 reverb, against 0.28 for
    // the others.
    if (isOneOf (s, { 4, 7 }))
        addMainBusUnit (t, FXUnitType::Chorus, { .mix = 0.3f });
    if (s == 7)
        addMainBusUnit (t, FXUnitType::Delay, { .mix = 0.36f });
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = s == 7 ? 0.45f : 0.28f });
}

// Marimba, Kalimba & Tuned Mallets.
void mallet (int s, FactoryPresetTarget& t)
{
    using namespace bank3;
    const float decay = kDec[(size_t) s];

    auto& a = t.oscs[0];
    a.enabled = true;
    a.mode = (int) OscEngineMode::Multisample;
    a.bank = 15;
    // Slots 4 and 5 use 2 unison voices and the rest one, all with random phase 0.
    a.unison = isOneOf (s, { 4, 5 }) ? 2 : 1;
    a.detune = 0.09f;
    a.wtPos = kWtPos[(size_t) s];
    a.randPhase = 0.0f;
    a.level = 0.65f;

    auto& b = t.oscs[1];
    b.enabled = true;
    // Slot 6 moves OSC B to bank 16, six semitones up; slots 0 and 3 lift it two octaves and the
    // others one.
    b.bank = s == 6 ? 16 : 3;
    b.semitone = s == 6 ? 6 : 0;
    b.octave = isOneOf (s, { 0, 3 }) ? 2 : 1;
    b.level = 0.28f;
    t.route (kChannelOscB, RouteDest::Filter1);

    auto& f = t.filters[0];
    // Slot 4 raises resonance to 0.28 from 0.14.
    setFilter (f, FM::LadderLp12, kCut[(size_t) s], s == 4 ? 0.28f : 0.14f, 0.0f);
    f.keytrack = true;

    setEnvelope (t.envelopes[0], { 0.001f, 0.0f, decay, 0.0f, 0.65f * decay, -0.45f, 0.6f, 0.5f });
    setEnvelope (t.envelopes[1], { 0.001f, 0.0f, 0.14f, 0.0f, 0.12f, -0.5f, 0.65f, 0.5f });

    // The vibraphone's motor: a tremolo that also sways the pan.
    if (s == 2)
        setFreeLfo (t.lfos[0], 5.2f, 4);

    t.modulate (MS::Env2, MD::Filter1Cutoff, 0.45f);
    // Only slot 2 adds these Cycle1 routes, to OSC A level at 0.22 and filter 1 pan at 0.3.
    if (s == 2)
    {
        t.modulate (MS::Cycle1, MD::WaveALevel, 0.22f);
        t.modulate (MS::Cycle1, MD::Filter1Pan, 0.3f);
    }

    // Reverb in mode 3 at mix 0.28 is the only effect.
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.28f, .mode = 3 });
}
} // namespace

void applyPlucks (int subBank, int s, FactoryPresetTarget& t)
{
    // Globals and the velocity-to-cutoff route are written before the recipe runs, so each
    // recipe's Env2 routes are added after this one.
    t.global.monoMode = false;
    t.global.polyphony = 12;
    t.global.masterGain = 0.76f;
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.46f);

    // Sub-bank 0 picks analogPluck, 1 fmBell, 2 pluckedString, and any other value mallet.
    applySubBank (subBank, s, t, { analogPluck, fmBell, pluckedString, mallet });
}

} // namespace Brimlark::recipes
