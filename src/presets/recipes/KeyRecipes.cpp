// The Keys & Organs factory programs 129-160: pianos, electric pianos, FM keys and organs.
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
// Tables indexed by slot s: wavetable position, filter cutoff, and amp-envelope attack and decay.
constexpr SlotTable<float> kWtPos { 0.55f, 0.08f, 0.15f, 0.48f, 0.22f, 0.85f, 0.92f, 0.45f };
constexpr SlotTable<float> kCut { 1650.0f, 580.0f, 760.0f, 1450.0f, 920.0f, 2400.0f, 2800.0f, 1500.0f };
constexpr SlotTable<float> kAtk { 0.002f, 0.008f, 0.006f, 0.003f, 0.004f, 0.001f, 0.001f, 0.003f };
constexpr SlotTable<float> kDec { 1.65f, 1.25f, 1.4f, 2.1f, 1.15f, 1.35f, 0.68f, 1.85f };
} // namespace bank0

namespace bank1
{
constexpr SlotTable<float> kWtPos { 0.3f, 0.38f, 0.72f, 0.12f, 0.65f, 0.42f, 0.82f, 0.18f };
constexpr SlotTable<float> kCut { 1150.0f, 1280.0f, 1650.0f, 720.0f, 2100.0f, 1350.0f, 2400.0f, 840.0f };
} // namespace bank1

// Listed for the FM keys and the organs; only the organs read them, the FM keys give their own values.
namespace bank23
{
constexpr SlotTable<float> kWtPos { 0.78f, 0.12f, 0.92f, 1.0f, 0.65f, 0.85f, 0.05f, 0.55f };
constexpr SlotTable<float> kCut { 2800.0f, 1450.0f, 3400.0f, 4200.0f, 2600.0f, 3100.0f, 680.0f, 2200.0f };
} // namespace bank23

// Acoustic, Felt & Cinematic Pianos.
void piano (int s, FactoryPresetTarget& t)
{
    using namespace bank0;
    auto& a = t.oscs[0];
    a.enabled = true;
    a.mode = (int) OscEngineMode::Multisample;
    a.bank = 9;
    a.randPhase = 0.1f;
    a.level = 0.62f;
    // Slots 2 and 4 set unison, detune and position themselves. The rest use 2 voices at 0.06 with
    // the position from kWtPos, for example 0.85 for slot 5.
    if (s == 2)
    {
        a.unison = 1;
        a.detune = 0.06f;
        a.wtPos = 0.15f;
    }
    else if (s == 4)
    {
        a.unison = 2;
        a.detune = 0.14f;
        a.wtPos = 0.22f;
    }
    else
    {
        a.unison = 2;
        a.detune = 0.06f;
        a.wtPos = kWtPos[(size_t) s];
    }

    auto& b = t.oscs[1];
    b.enabled = true;
    b.mode = (int) OscEngineMode::Multisample;
    // Slot 7 moves B to bank 14 with 4 voices, detune 0.2 and level 0.42. Slot 3 lifts B an
    // octave, and slot 6 lifts it seven semitones.
    b.bank = s == 7 ? 14 : 9;
    b.octave = s == 3 ? 1 : 0;
    b.semitone = s == 6 ? 7 : 0;
    b.unison = s == 7 ? 4 : 2;
    b.detune = s == 7 ? 0.2f : 0.05f;
    b.level = s == 7 ? 0.42f : 0.34f;
    t.route (kChannelOscB, RouteDest::Filter1);

    // The felt's thump.
    if (isOneOf (s, { 1, 2 }))
    {
        // A short one-shot type-2 noise at 0.06 goes through filter 1, only for slots 1 and 2.
        t.noise.enabled = true;
        t.noise.type = 2;
        t.noise.oneShot = true;
        t.noise.level = 0.06f;
        t.route (kChannelNoise, RouteDest::Filter1);
    }

    auto& f = t.filters[0];
    setFilter (f, FM::LadderLp12, kCut[(size_t) s], 0.1f, 0.0f);
    f.keytrack = true;

    // For slot 6 this gives attack 0.001, decay 0.68 and sustain 0.12. Slot 7 holds at 0.38, so
    // its notes sustain noticeably longer.
    setEnvelope (t.envelopes[0],
                 { kAtk[(size_t) s], 0.02f, kDec[(size_t) s], s == 7 ? 0.38f : 0.12f, 0.38f, -0.35f, 0.45f, 0.4f });
    // A fixed fast envelope (decay 0.55, sustain 0.08) drives the cutoff at 0.4, so every note
    // opens and then settles.
    setEnvelope (t.envelopes[1], { 0.001f, 0.0f, 0.55f, 0.08f, 0.24f, -0.4f, 0.55f, 0.4f });

    // The tape's wow.
    if (s == 4)
        setFreeLfo (t.lfos[0], 1.8f, 4);

    t.modulate (MS::Env2, MD::Filter1Cutoff, 0.4f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.5f);
    // Only slot 4 configures LFO 1 and routes it: 1.8 Hz to oscillator A's pitch at 0.018.
    if (s == 4)
        t.modulate (MS::Cycle1, MD::WaveAPitch, 0.018f);

    // Slots 3 and 7 get a bigger reverb: mix 0.38 and param1 0.82, against 0.24 and 0.58.
    const bool hall = isOneOf (s, { 3, 7 });
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = hall ? 0.38f : 0.24f, .param1 = hall ? 0.82f : 0.58f });
}

// Electric Pianos, Rhodes & Wurli.
void electricPiano (int s, FactoryPresetTarget& t)
{
    using namespace bank1;
    auto& a = t.oscs[0];
    a.enabled = true;
    a.mode = (int) OscEngineMode::Multisample;
    a.bank = 11;
    a.detune = 0.08f;
    a.level = 0.62f;
    // Every slot plays multisample bank 11. Slot 4 uses 3 voices at position 0.65; the others use
    // 2 voices with the position from kWtPos.
    a.unison = s == 4 ? 3 : 2;
    a.wtPos = s == 4 ? 0.65f : kWtPos[(size_t) s];
    // Slot 2 pairs SkewPlus at 0.28 with the higher filter drive of 0.22. The others use
    // ValveDrive at 0.14 with drive 0.08.
    if (s == 2)
        setWarp1 (a, WarpMode::SkewPlus, 0.28f);
    else
        setWarp1 (a, WarpMode::ValveDrive, 0.14f);

    // The tine: a quiet bell two octaves up (one for slot 6).
    auto& b = t.oscs[1];
    b.enabled = true;
    b.bank = 16;
    b.octave = s == 6 ? 1 : 2;
    // Slots 3 and 7 get a quieter tine: 0.16 against 0.26.
    b.level = isOneOf (s, { 3, 7 }) ? 0.16f : 0.26f;
    t.route (kChannelOscB, RouteDest::Filter1);

    auto& f = t.filters[0];
    setFilter (f, FM::LadderLp12, kCut[(size_t) s], 0.12f, s == 2 ? 0.22f : 0.08f);
    f.keytrack = true;

    setEnvelope (t.envelopes[0], { 0.002f, 0.0f, 1.35f, 0.22f, 0.3f, -0.3f, 0.45f, 0.4f });
    // Decay 0.32 to sustain 0 keeps the Env2 cutoff push to the start of each note.
    setEnvelope (t.envelopes[1], { 0.001f, 0.0f, 0.32f, 0.0f, 0.18f, -0.45f, 0.6f, 0.4f });

    // The rate is 5.6 for slot 2, 4.2 for slot 1 and 2.8 otherwise. Only slots 1 and 2 route the
    // LFO, to Filter1Pan below.
    setFreeLfo (t.lfos[0], s == 2 ? 5.6f : (s == 1 ? 4.2f : 2.8f), 4);

    t.modulate (MS::Env2, MD::Filter1Cutoff, 0.38f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.48f);
    // Velocity also raises oscillator B's level, so harder notes bring the tine forward.
    t.modulate (MS::Velocity, MD::WaveBLevel, 0.25f);
    if (isOneOf (s, { 1, 2 }))
        t.modulate (MS::Cycle1, MD::Filter1Pan, 0.38f);

    // Slot 0 gets a light chorus, slot 4 a heavier one and slot 5 a phaser. Every slot ends on a
    // mode-1 reverb.
    if (s == 0)
        addMainBusUnit (t, FXUnitType::Chorus, { .mix = 0.24f });
    if (s == 4)
        addMainBusUnit (t, FXUnitType::Chorus, { .mix = 0.42f });
    if (s == 5)
        addMainBusUnit (t, FXUnitType::Phaser, { .mix = 0.38f });
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.24f, .mode = 1 });
}

// FM Keys, Clavinet & Harpsichord.
void fmKeys (int s, FactoryPresetTarget& t)
{
    // Slots 1 and 2 take the clavinet branch: bank 8 with pulse-width warp at 0.28. The others use
    // cross-FM warp on bank 9 (slots 3 and 7) or bank 16.
    const bool clav = isOneOf (s, { 1, 2 });

    auto& a = t.oscs[0];
    a.enabled = true;
    a.detune = 0.12f;
    a.warp1Amt = 0.28f;
    a.level = 0.58f;
    if (clav)
    {
        a.bank = 8;
        a.unison = s == 1 ? 1 : 2;
        a.wtPos = 0.72f;
        a.warp1Mode = (int) WarpMode::PulseWidth;
    }
    else
    {
        a.bank = isOneOf (s, { 3, 7 }) ? 9 : 16;
        a.unison = 2;
        a.wtPos = 0.38f;
        a.warp1Mode = (int) WarpMode::CrossFmWave;
    }

    auto& b = t.oscs[1];
    b.enabled = true;
    b.level = 0.36f;
    // For the clavinet slots B plays bank 4 at pitch; otherwise it plays bank 6 an octave up.
    b.bank = clav ? 4 : 6;
    b.octave = clav ? 0 : 1;
    t.route (kChannelOscB, RouteDest::Filter1);

    auto& f = t.filters[0];
    // Slot 2 gets a resonant band-pass at 1100 and the deeper Env2 amount of 0.68 below. Slot 1
    // gets a low-pass at 1100, and every other slot a low-pass at 2400 with no drive.
    if (s == 2)
        setFilter (f, FM::StateBp12, 1100.0f, 0.48f, 0.18f);
    else if (s == 1)
        setFilter (f, FM::StateLp12, 1100.0f, 0.18f, 0.18f);
    else
        setFilter (f, FM::StateLp12, 2400.0f, 0.18f, 0.0f);
    f.keytrack = true;

    // Slots 3 and 7 decay in 0.52 to zero sustain; the others take 0.9 to fall to 0.18.
    const bool plucked = isOneOf (s, { 3, 7 });
    setEnvelope (t.envelopes[0],
                 { 0.001f, 0.0f, plucked ? 0.52f : 0.9f, plucked ? 0.0f : 0.18f, 0.22f, -0.35f, 0.5f, 0.45f });
    setEnvelope (t.envelopes[1], { 0.001f, 0.0f, 0.24f, 0.0f, 0.14f, -0.45f, 0.6f, 0.45f });

    t.modulate (MS::Env2, MD::Filter1Cutoff, s == 2 ? 0.68f : 0.45f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.45f);

    addMainBusUnit (t, FXUnitType::Chorus, { .mix = 0.28f });
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.25f });
}

// Tonewheel B3, Pipe & Vintage Organs.
void organ (int s, FactoryPresetTarget& t)
{
    using namespace bank23;
    // Every slot except 7 gets a sub one octave down, sent through filter 1.
    if (s != 7)
    {
        t.sub.enabled = true;
        t.sub.shape = 0;
        t.sub.octave = -1;
        t.sub.level = 0.46f;
        t.route (kChannelSub, RouteDest::Filter1);
    }

    auto& a = t.oscs[0];
    a.enabled = true;
    a.bank = isOneOf (s, { 4, 5, 7 }) ? 8 : 12;
    a.unison = isOneOf (s, { 3, 7 }) ? 4 : 2;
    a.detune = s == 7 ? 0.22f : 0.12f;
    // Position and cutoff come from bank23. For example, slot 6 is darkest at 680 and slot 3
    // brightest at 4200.
    a.wtPos = kWtPos[(size_t) s];
    a.level = 0.56f;

    auto& b = t.oscs[1];
    b.enabled = true;
    b.bank = 12;
    b.octave = s == 3 ? 1 : 0;
    b.semitone = isOneOf (s, { 1, 2 }) ? 7 : 0;
    b.level = 0.38f;
    t.route (kChannelOscB, RouteDest::Filter1);

    auto& f = t.filters[0];
    // Slots 0 and 2 drive the filter harder: 0.18 against 0.06.
    setFilter (f, FM::LadderLp12, kCut[(size_t) s], 0.14f, isOneOf (s, { 0, 2 }) ? 0.18f : 0.06f);
    f.keytrack = true;

    // Sustain 0.94 with a 0.08 release keeps a near-gated level. Slots 3 and 7 soften the attack
    // to 0.035, and slot 3 lengthens the release to 0.55.
    setEnvelope (t.envelopes[0], { isOneOf (s, { 3, 7 }) ? 0.035f : 0.003f, 0.0f, 0.15f, 0.94f, s == 3 ? 0.55f : 0.08f,
                                   -0.2f, 0.3f, 0.3f });
    // The key click.
    setEnvelope (t.envelopes[1], { 0.001f, 0.0f, 0.055f, 0.0f, 0.04f, -0.5f, 0.7f, 0.5f });

    // The rotary speaker: fast for slot 2, slow otherwise.
    setFreeLfo (t.lfos[0], s == 2 ? 6.4f : 1.6f, 4);

    t.modulate (MS::Env2, MD::Filter1Cutoff, 0.3f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.32f);
    // The LFO sweeps oscillator A's pan at 0.28 and nudges the cutoff at 0.14.
    t.modulate (MS::Cycle1, MD::WaveAPan, 0.28f);
    t.modulate (MS::Cycle1, MD::Filter1Cutoff, 0.14f);

    addMainBusUnit (t, FXUnitType::Chorus, { .mix = 0.36f });
    // Slot 3 gets a bigger reverb: mix 0.42 and param1 0.86.
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = s == 3 ? 0.42f : 0.28f, .param1 = s == 3 ? 0.86f : 0.65f });
}
} // namespace

void applyKeys (int subBank, int s, FactoryPresetTarget& t)
{
    t.global.monoMode = false;
    // These globals are written before applySubBank runs, so the chosen recipe can still override
    // them.
    t.global.polyphony = 14;
    t.global.masterGain = 0.74f;

    applySubBank (subBank, s, t, { piano, electricPiano, fmKeys, organ });
}

} // namespace Brimlark::recipes
