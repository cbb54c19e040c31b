// The Brass & Strings factory programs 161-192: synth brass, cinematic horns, string sections and solo winds.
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
// Both tables are indexed by the slot s and list eight entries, one for each slot 0-7. kAtk is the
// amp-envelope attack, which synthBrass also scales by 1.3 for the filter envelope. kCut is the
// ladder cutoff passed to setFilter.
constexpr SlotTable<float> kAtk { 0.055f, 0.012f, 0.042f, 0.035f, 0.028f, 0.006f, 0.075f, 0.04f };
constexpr SlotTable<float> kCut { 720.0f, 1150.0f, 680.0f, 820.0f, 760.0f, 1280.0f, 520.0f, 880.0f };
} // namespace bank0

namespace bank1
{
// Octave of oscillator A for each slot. cinematicHorns puts oscillator B one octave above it, so
// slot 2 plays A at -2 and B at -1.
constexpr SlotTable<int> kOct { -1, 0, -2, -1, 0, 0, -1, 0 };
constexpr SlotTable<float> kAtk { 0.025f, 0.075f, 0.06f, 0.095f, 0.015f, 0.018f, 0.11f, 0.004f };
constexpr SlotTable<float> kCut { 540.0f, 680.0f, 380.0f, 620.0f, 920.0f, 1250.0f, 480.0f, 980.0f };
} // namespace bank1

namespace bank2
{
constexpr SlotTable<int> kOct { 0, 1, -1, -2, 0, 0, 0, 0 };
// One table of 24 entries as listed: sustain for slots 0-7, decay at kDec + s, attack at kAtk + s.
constexpr std::array<float, 24> kEnvelopeTable {
    0.86f, 0.88f, 0.84f, 0.82f, 0.0f,   0.48f,  0.85f, 0.8f, // sustain
    1.4f,  1.5f,  1.3f,  1.2f,  0.22f,  0.42f,  1.4f,  1.1f, // decay
    0.26f, 0.32f, 0.18f, 0.15f, 0.005f, 0.008f, 0.22f, 0.12f // attack
};
// Start offsets of the three eight-entry runs in kEnvelopeTable. The value for slot s is read at
// offset + s, so s must stay in 0-7. A larger s would read the next run, or past the end of the
// table.
constexpr std::size_t kSus = 0, kDec = 8, kAtk = 16;
} // namespace bank2

// Vintage Analog Synth Brass.
void synthBrass (int s, FactoryPresetTarget& t)
{
    using namespace bank0;
    const float attack = kAtk[(size_t) s];

    auto& a = t.oscs[0];
    a.enabled = true;
    // Slot 4 alone takes wavetable bank 8; every other slot uses bank 13.
    a.bank = s == 4 ? 8 : 13;
    a.unison = 4;
    a.detune = 0.16f;
    a.wtPos = 0.35f;
    a.level = 0.56f;

    auto& b = t.oscs[1];
    b.enabled = true;
    b.bank = 1;
    // Slot 2 drops B an octave and slot 7 raises it seven semitones. The other slots keep B at A's
    // octave, set apart only by the 10-cent fine offset.
    b.octave = s == 2 ? -1 : 0;
    b.semitone = s == 7 ? 7 : 0;
    b.fineCents = 10.0f;
    b.unison = 3;
    b.level = 0.46f;
    // Oscillator B's channel is sent to filter 1 explicitly.
    t.route (kChannelOscB, RouteDest::Filter1);

    auto& f = t.filters[0];
    setFilter (f, FM::LadderLp24, kCut[(size_t) s], 0.2f, 0.14f);
    f.keytrack = true;

    // Both envelopes share the slot's attack, and the filter envelope's is stretched by 1.3. For
    // slot 3 that gives 0.035 and 0.0455, so with Env2 routed to cutoff the filter peaks a little
    // after the level does.
    setEnvelope (t.envelopes[0], { attack, 0.0f, 0.85f, 0.78f, 0.36f, -0.15f, 0.3f, 0.3f });
    setEnvelope (t.envelopes[1], { 1.3f * attack, 0.0f, 0.58f, 0.36f, 0.3f, -0.1f, 0.3f, 0.3f });

    // Env2 and velocity both drive filter 1's cutoff with positive amounts, on top of the kCut
    // value.
    t.modulate (MS::Env2, MD::Filter1Cutoff, 0.54f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.42f);

    addMainBusUnit (t, FXUnitType::Chorus, { .mix = 0.32f });
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.3f });
}

// Cinematic Horns & Hybrid Braaams.
void cinematicHorns (int s, FactoryPresetTarget& t)
{
    using namespace bank1;
    const float attack = kAtk[(size_t) s];

    // A shape-3 sub two octaves down sits under every slot and goes through filter 1.
    t.sub.enabled = true;
    t.sub.shape = 3;
    t.sub.octave = -2;
    t.sub.level = 0.48f;
    t.route (kChannelSub, RouteDest::Filter1);

    auto& a = t.oscs[0];
    a.enabled = true;
    a.bank = 13;
    a.octave = kOct[(size_t) s];
    a.unison = s == 4 ? 2 : 6;
    a.detune = s == 4 ? 0.1f : 0.22f;
    // Slots 0 and 7 get heavier valve drive (0.28) than the rest (0.16).
    setWarp1 (a, WarpMode::ValveDrive, isOneOf (s, { 0, 7 }) ? 0.28f : 0.16f);
    a.level = 0.56f;

    // Slot 4 plays on oscillator A and the sub alone, with a tighter unison (2 voices at 0.1
    // instead of 6 at 0.22).
    if (s != 4)
    {
        auto& b = t.oscs[1];
        b.enabled = true;
        b.bank = 1;
        b.octave = kOct[(size_t) s] + 1;
        b.unison = 4;
        b.level = 0.42f;
        t.route (kChannelOscB, RouteDest::Filter1);
    }

    auto& f = t.filters[0];
    const float drive = s == 0 ? 0.26f : 0.14f;
    // Slot 4 takes a VowelI filter at 920 with resonance 0.46. The other slots read their ladder
    // cutoff from kCut, for example 380 for slot 2. Slot 0 also gets the higher drive of 0.26.
    if (s == 4)
        setFilter (f, FM::VowelI, 920.0f, 0.46f, drive);
    else
        setFilter (f, FM::LadderLp24, kCut[(size_t) s], 0.22f, drive);
    f.keytrack = true;

    // Fields follow the attack, -, decay, sustain, release order that strings spells out. Slot 7
    // shortens decay to 0.55 and drops sustain to 0.25, where the other slots use 1.35 and 0.82.
    setEnvelope (t.envelopes[0],
                 { attack, 0.0f, s == 7 ? 0.55f : 1.35f, s == 7 ? 0.25f : 0.82f, 0.52f, -0.2f, 0.3f, 0.35f });
    // The filter attack is 1.2 times the amp attack; for slot 6 that is 0.11 becoming 0.132.
    setEnvelope (t.envelopes[1], { 1.2f * attack, 0.0f, 0.65f, 0.35f, 0.4f, -0.15f, 0.35f, 0.35f });

    t.modulate (MS::Env2, MD::Filter1Cutoff, 0.56f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.45f);

    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.38f, .param1 = 0.82f });
}

// Symphonic & Chamber Strings.
void strings (int s, FactoryPresetTarget& t)
{
    using namespace bank2;
    // Both oscillators play multisample bank 14. Slot 7 thins A to 4 voices at detune 0.14,
    // against 7 voices at 0.22 for the other slots.
    auto& a = t.oscs[0];
    a.enabled = true;
    a.mode = (int) OscEngineMode::Multisample;
    a.bank = 14;
    a.octave = kOct[(size_t) s];
    a.unison = s == 7 ? 4 : 7;
    a.detune = s == 7 ? 0.14f : 0.22f;
    a.wtPos = 0.35f;
    a.level = 0.56f;

    auto& b = t.oscs[1];
    b.enabled = true;
    b.mode = (int) OscEngineMode::Multisample;
    b.bank = 14;
    // Slot 0 puts B an octave below A, which sits at 0 from kOct. Every other slot gives B the
    // same octave as A.
    b.octave = s == 0 ? -1 : kOct[(size_t) s];
    b.unison = 4;
    b.detune = 0.18f;
    b.level = 0.42f;
    t.route (kChannelOscB, RouteDest::Filter1);

    auto& f = t.filters[0];
    // Slot 3 closes the low-pass to 850; the rest use 1950.
    setFilter (f, FM::StateLp12, s == 3 ? 850.0f : 1950.0f, 0.12f, 0.0f);
    f.keytrack = true;

    // For slot 2 this reads attack at 16+2 (0.18), decay at 8+2 (1.3) and sustain at 2 (0.84).
    // Release is fixed at 0.65 unless a branch below changes it.
    float attack = kEnvelopeTable[kAtk + (size_t) s], decay = kEnvelopeTable[kDec + (size_t) s],
          sustain = kEnvelopeTable[kSus + (size_t) s], release = 0.65f;
    // Slots 3 and 4 assign envelope values after the table read. Slot 4 keeps its table sustain of
    // 0.0 and shortens release to 0.18, so its notes fall away instead of holding.
    if (s == 3)
    {
        attack = 0.15f;
        decay = 1.2f;
        sustain = 0.82f;
    }
    else if (s == 4)
    {
        attack = 0.005f;
        decay = 0.22f;
        release = 0.18f;
    }
    setEnvelope (t.envelopes[0], { attack, 0.0f, decay, sustain, release, -0.2f, 0.35f, 0.35f });
    // The filter envelope reuses the amp attack, so slow-attack slots also open the cutoff slowly.
    setEnvelope (t.envelopes[1], { attack, 0.0f, 0.65f, 0.5f, 0.45f, -0.2f, 0.35f, 0.35f });

    // Tremolo strings shake the level; the others get a gentle vibrato.
    auto& lfo = t.lfos[0];
    // Slot 6 runs faster (7.8 against 5.2) and reaches full depth almost at once (rise 0.05
    // against 0.32).
    setFreeLfo (lfo, s == 6 ? 7.8f : 5.2f, 4);
    lfo.rise = s == 6 ? 0.05f : 0.32f;

    t.modulate (MS::Env2, MD::Filter1Cutoff, 0.35f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.44f);
    if (s == 6)
        t.modulate (MS::Cycle1, MD::WaveALevel, 0.32f);
    else
        t.modulate (MS::Cycle1, MD::WaveAPitch, 0.022f);

    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.36f, .param1 = 0.78f });
}

// String Machines, Solo & Woodwinds.
void soloAndWinds (int s, FactoryPresetTarget& t)
{
    // Slots 0 and 1 stay polyphonic and every other slot plays mono. This replaces the monoMode
    // false that applyBrass writes before dispatching.
    t.global.legato = true;
    t.global.monoMode = ! isOneOf (s, { 0, 1 });
    // Slots 3 and 4 glide longer: 0.045 against 0.025.
    t.global.portaTime = isOneOf (s, { 3, 4 }) ? 0.045f : 0.025f;

    auto& a = t.oscs[0];
    a.enabled = true;
    // Slots 3 and 4 use multisample bank 14, slot 3 an octave down and slot 4 an octave up. The
    // other slots use wavetable bank 8 (slots 0 and 1) or bank 0, with slot 2 an octave up.
    if (isOneOf (s, { 3, 4 }))
    {
        a.mode = (int) OscEngineMode::Multisample;
        a.bank = 14;
        a.octave = s == 3 ? -1 : 1;
    }
    else
    {
        a.mode = (int) OscEngineMode::Wavetable;
        a.bank = isOneOf (s, { 0, 1 }) ? 8 : 0;
        a.octave = s == 2 ? 1 : 0;
    }
    // Slots 0 and 1 get a wide 6-voice unison at 0.24; the others get 2 voices at 0.09.
    a.unison = isOneOf (s, { 0, 1 }) ? 6 : 2;
    a.detune = isOneOf (s, { 0, 1 }) ? 0.24f : 0.09f;
    // Slots 0, 1, 3 and 4 give 0.25, slots 2 and 5 give 0.32, and slots 6 and 7 fall through to
    // 0.72.
    a.wtPos = isOneOf (s, { 0, 1, 3, 4 }) ? 0.25f : (isOneOf (s, { 2, 5 }) ? 0.32f : 0.72f);
    a.level = 0.6f;

    // Breath for the winds.
    if (isOneOf (s, { 2, 5, 6, 7 }))
    {
        t.noise.enabled = true;
        t.noise.type = 2;
        // Slot 5 gets twice the breath noise of the other wind slots: 0.16 against 0.08.
        t.noise.level = s == 5 ? 0.16f : 0.08f;
        t.route (kChannelNoise, RouteDest::Filter1);
    }

    auto& f = t.filters[0];
    // Slot 1 is darker at 1150. Slot 7 swaps the ladder for a vowel filter with resonance 0.36.
    const float cutoff = s == 1 ? 1150.0f : 1850.0f;
    if (s == 7)
        setFilter (f, FM::VowelI, cutoff, 0.36f, 0.0f);
    else
        setFilter (f, FM::LadderLp12, cutoff, 0.16f, 0.0f);
    f.keytrack = true;

    setEnvelope (t.envelopes[0], { 0.065f, 0.0f, 1.1f, 0.84f, 0.42f, -0.15f, 0.3f, 0.3f });

    auto& lfo = t.lfos[0];
    setFreeLfo (lfo, 5.2f, 4);
    lfo.rise = 0.25f;

    t.modulate (MS::Cycle1, MD::WaveAPitch, 0.024f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.42f);

    // Only slot 0 gets a phaser and a chorus, added ahead of the reverb that every slot gets.
    if (s == 0)
    {
        addMainBusUnit (t, FXUnitType::Phaser, { .mix = 0.32f });
        addMainBusUnit (t, FXUnitType::Chorus, { .mix = 0.38f });
    }
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.32f });
}
} // namespace

// These globals are written before applySubBank runs, so a recipe that assigns the same field
// later, as soloAndWinds does with monoMode, has the final say.
void applyBrass (int subBank, int s, FactoryPresetTarget& t)
{
    t.global.monoMode = false;
    t.global.polyphony = 12;
    t.global.masterGain = 0.74f;

    // subBank chooses which of the four listed recipes builds the program for slot s.
    applySubBank (subBank, s, t, { synthBrass, cinematicHorns, strings, soloAndWinds });
}

} // namespace Brimlark::recipes
