// The Pads & Ambient factory programs 65-96: slow poly pads, granular clouds, spectral choirs and drones.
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
// Indexed by slot s in warmPoly to pick OSC A's bank; OSC B there stays on bank 13 for every slot.
constexpr SlotTable<int> kWtA { 8, 13, 1, 8, 1, 13, 8, 3 };
} // namespace bank0

namespace bank1
{
// OSC A reads entry s, OSC B entry (s + 3) mod 8.
constexpr SlotTable<int> kWtA { 5, 16, 10, 18, 14, 9, 5, 10 };
} // namespace bank1

namespace bank2
{
// Indexed by slot s in spectralChoir for OSC A's bank; entries repeat, so slots 1 and 4 share a
// bank, as do 2 and 5, and 0 and 7.
constexpr SlotTable<int> kWtA { 5, 18, 16, 15, 18, 16, 12, 5 };
} // namespace bank2

// What every pad shares: slow envelopes that lengthen along the bank, and a slow free LFO.
void padCommon (int s, FactoryPresetTarget& t)
{
    t.global.monoMode = false;
    t.global.polyphony = 12;
    t.global.masterGain = 0.72f;

    // Attack and release grow linearly with the slot: slot 0 gives 0.28 s and 1.15 s, slot 7 gives
    // 0.91 s and 2.41 s.
    const float attack = 0.28f + 0.09f * (float) s;
    const float release = 1.15f + 0.18f * (float) s;
    setEnvelope (t.envelopes[0], { attack, 0.05f, 1.8f, 0.84f, release, -0.15f, 0.25f, 0.3f });
    // Envelope 2, which drives the filter 1 cutoff below, attacks 20% slower and releases 10%
    // sooner than envelope 1; slot 0 gives 0.336 s and 1.035 s.
    setEnvelope (t.envelopes[1], { 1.2f * attack, 0.08f, 2.1f, 0.68f, 0.9f * release, -0.15f, 0.25f, 0.3f });

    auto& lfo = t.lfos[0];
    // Rate runs from 0.2 Hz at slot 0 to 0.55 Hz at slot 7 on preset shape 4; setFreeLfo writes
    // sync, rate and shape, so the trigger mode is set on the next line.
    setFreeLfo (lfo, 0.2f + 0.05f * (float) s, 4);
    lfo.trigMode = kLfoFree;

    // These routes exist before the sub-bank recipe runs, so each recipe's own modulate calls are
    // added after them.
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.36f);
    t.modulate (MS::Env2, MD::Filter1Cutoff, 0.38f);
}

// Warm Analog & Lush Poly Pads.
void warmPoly (int s, FactoryPresetTarget& t)
{
    auto& a = t.oscs[0];
    a.enabled = true;
    // Slot 1, for example, takes bank 13, the same bank OSC B uses.
    a.bank = bank0::kWtA[(size_t) s];
    a.unison = 6;
    a.detune = 0.22f;
    a.wtPos = 0.28f;
    setWarp1 (a, WarpMode::PulseWidth, 0.22f);
    a.level = 0.54f;

    auto& b = t.oscs[1];
    b.enabled = true;
    b.bank = 13;
    // OSC B goes an octave up on slots 1 and 5 and seven semitones up on slot 3; the 8-cent fine
    // offset sets it slightly apart from OSC A.
    b.octave = isOneOf (s, { 1, 5 }) ? 1 : 0;
    b.semitone = s == 3 ? 7 : 0;
    b.fineCents = 8.0f;
    b.unison = 4;
    b.detune = 0.2f;
    b.level = 0.44f;
    // Slot 5 sends OSC B to filter 2, which is enabled below for that slot only; every other slot
    // keeps it on filter 1.
    t.route (kChannelOscB, s == 5 ? RouteDest::Filter2 : RouteDest::Filter1);

    // Only slot 7 adds the sub oscillator, one octave down into filter 1.
    if (s == 7)
    {
        t.sub.enabled = true;
        t.sub.shape = 0;
        t.sub.octave = -1;
        t.sub.level = 0.42f;
        t.route (kChannelSub, RouteDest::Filter1);
    }

    auto& f = t.filters[0];
    // Slot 4 takes LadderLp24 at a lower 620 Hz; the others take LadderLp12 at 1150 Hz, all with
    // resonance 0.16 and drive 0.08.
    if (s == 4)
        setFilter (f, FM::LadderLp24, 620.0f, 0.16f, 0.08f);
    else
        setFilter (f, FM::LadderLp12, 1150.0f, 0.16f, 0.08f);
    f.keytrack = true;
    if (s == 5)
    {
        // OSC A on the left through filter 1, OSC B on the right through filter 2.
        f.pan = -0.4f;
        // Filter 2 is written field by field rather than through setFilter, so its drive and
        // keytrack keep what the target already holds.
        auto& f2 = t.filters[1];
        f2.enabled = true;
        f2.model = (int) FM::StateLp12;
        f2.cutoffHz = 1450.0f;
        f2.resonance = 0.2f;
        f2.pan = 0.4f;
    }

    t.modulate (MS::Cycle1, MD::WaveAMorph, 0.3f);

    // Fields a unit is not given keep its type's defaults; the reverb sets only mix and param1.
    addMainBusUnit (t, FXUnitType::Chorus, { .mix = 0.4f });
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.42f, .param1 = 0.78f });
}

// Granular Clouds & Nebula Pads.
void granularCloud (int s, FactoryPresetTarget& t)
{
    using namespace bank1;
    auto& a = t.oscs[0];
    a.enabled = true;
    a.mode = (int) OscEngineMode::Granular;
    a.bank = kWtA[(size_t) s];
    a.unison = 6;
    a.detune = 0.26f;
    a.wtPos = 0.3f;
    // Grain density climbs 0.05 per slot, from 0.55 at slot 0 to 0.90 at slot 7, while grain size
    // stays at 0.52.
    a.grainDensity = 0.55f + 0.05f * (float) s;
    a.grainSize = 0.52f;
    a.level = 0.54f;

    auto& b = t.oscs[1];
    b.enabled = true;
    b.mode = (int) OscEngineMode::Spectral;
    // Slot 6, for instance, wraps to entry 1: OSC A gets bank 5 and OSC B bank 16.
    b.bank = kWtA[(size_t) ((s + 3) % 8)];
    // Even slots put OSC B an octave up; slot 5, being odd, stays at pitch and adds seven
    // semitones instead.
    b.octave = isEven (s) ? 1 : 0;
    b.semitone = s == 5 ? 7 : 0;
    b.spectralMorph = 0.42f;
    b.level = 0.42f;
    t.route (kChannelOscB, RouteDest::Filter1);

    auto& f = t.filters[0];
    // Only slot 6 swaps to StateBp12; cutoff 1900 Hz, resonance 0.18 and zero drive hold for every
    // slot.
    setFilter (f, s == 6 ? FM::StateBp12 : FM::StateLp12, 1900.0f, 0.18f, 0.0f);
    f.keytrack = true;

    t.modulate (MS::Cycle1, MD::WaveAMorph, 0.42f);

    addMainBusUnit (t, FXUnitType::Delay, { .mix = 0.3f });
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.45f, .mode = 2, .param1 = 0.84f });
}

// Spectral, Choir & Glass Pads.
void spectralChoir (int s, FactoryPresetTarget& t)
{
    auto& a = t.oscs[0];
    a.enabled = true;
    a.mode = (int) OscEngineMode::Spectral;
    a.bank = bank2::kWtA[(size_t) s];
    a.unison = 6;
    a.detune = 0.22f;
    // Spectral morph rises 0.05 per slot: 0.35 at slot 0, 0.70 at slot 7.
    a.spectralMorph = 0.35f + 0.05f * (float) s;
    a.spectralTilt = 0.55f;
    a.level = 0.54f;

    auto& b = t.oscs[1];
    b.enabled = true;
    // Slots 2 and 5 move OSC B to bank 16 and an octave up; the rest keep bank 18 at pitch.
    b.bank = isOneOf (s, { 2, 5 }) ? 16 : 18;
    b.octave = isOneOf (s, { 2, 5 }) ? 1 : 0;
    b.unison = 4;
    b.level = 0.42f;
    t.route (kChannelOscB, RouteDest::Filter1);

    auto& f = t.filters[0];
    // Slots 1 and 4 use VowelI with resonance 0.34, slot 4 at 1100 Hz and slot 1 at 2200 Hz; the
    // other six get StateLp12 at 2200 Hz.
    if (isOneOf (s, { 1, 4 }))
        setFilter (f, FM::VowelI, s == 4 ? 1100.0f : 2200.0f, 0.34f, 0.0f);
    else
        setFilter (f, FM::StateLp12, 2200.0f, 0.16f, 0.0f);

    // The same Cycle1 source drives both filter contour and OSC A morph, so the two move together.
    t.modulate (MS::Cycle1, MD::Filter1Contour, 0.35f);
    t.modulate (MS::Cycle1, MD::WaveAMorph, 0.38f);

    // Only slot 7 adds a phaser, requested before the reverb.
    if (s == 7)
        addMainBusUnit (t, FXUnitType::Phaser, { .mix = 0.28f });
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.46f, .mode = 2, .param1 = 0.82f });
}

// Dark Drones & Sci-Fi Soundscapes.
void darkDrone (int s, FactoryPresetTarget& t)
{
    t.sub.enabled = true;
    t.sub.shape = 0;
    // The sub sits two octaves down, where warmPoly's slot 7 sub sits one.
    t.sub.octave = -2;
    t.sub.level = 0.48f;
    t.route (kChannelSub, RouteDest::Filter1);

    auto& a = t.oscs[0];
    a.enabled = true;
    a.mode = (int) OscEngineMode::Granular;
    a.octave = -1;
    // Banks cycle 6, 7, 8, 9 over slots 0-3 and repeat for 4-7, so slot 5 takes bank 7.
    a.bank = 6 + s % 4;
    a.unison = 5;
    a.grainDensity = 0.65f;
    a.grainSize = 0.65f;
    a.level = 0.5f;

    auto& b = t.oscs[1];
    b.enabled = true;
    b.mode = (int) OscEngineMode::Spectral;
    b.bank = 17;
    b.octave = 0;
    b.semitone = isOneOf (s, { 2, 7 }) ? 7 : 0;
    b.level = 0.38f;
    t.route (kChannelOscB, RouteDest::Filter1);

    // Only slot 4 takes ResoCombMinus; the rest take LadderLp18, all at 720 Hz, resonance 0.32 and
    // drive 0.14.
    setFilter (t.filters[0], s == 4 ? FM::ResoCombMinus : FM::LadderLp18, 720.0f, 0.32f, 0.14f);

    // Two attractors drift the cutoff and the morph; LFO 2 keeps its tempo sync, so its rate
    // is stored but the division sets its speed.
    t.lfos[0].mode = kLfoModeLorenz;
    // These writes replace the slot-dependent rate padCommon gave LFO 1, so all eight drones share
    // 0.55 Hz.
    t.lfos[0].rateHz = 0.55f;
    t.lfos[1].mode = kLfoModeRossler;
    t.lfos[1].rateHz = 0.42f;

    // padCommon's velocity and Env2 routes onto the filter 1 cutoff remain alongside this one.
    t.modulate (MS::Cycle1, MD::Filter1Cutoff, 0.38f);
    t.modulate (MS::Cycle2, MD::WaveAMorph, 0.45f);

    // Slots 0 and 7 add PrismShift, requested ahead of the reverb.
    if (isOneOf (s, { 0, 7 }))
        addMainBusUnit (t, FXUnitType::PrismShift, { .mix = 0.35f });
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.48f, .param1 = 0.88f });
}
} // namespace

void applyPads (int subBank, int s, FactoryPresetTarget& t)
{
    // padCommon must run first: the recipes add to its routes and may overwrite its settings, as
    // darkDrone does with LFO 1's mode and rate.
    padCommon (s, t);

    // Sub-bank 0 picks warmPoly, 1 granularCloud, 2 spectralChoir, and any other value, 3 or
    // negative alike, darkDrone.
    applySubBank (subBank, s, t, { warmPoly, granularCloud, spectralChoir, darkDrone });
}

} // namespace Brimlark::recipes
