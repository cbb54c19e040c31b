// The Leads & Synths factory programs 33-64: supersaws, mono solos, sync leads and expressive voices.
#include "presets/recipes/RecipeKit.h"

namespace Brimlark::recipes
{
namespace
{
using FM = FilterModel;
using MS = ModSource;
using MD = ModDestination;

namespace bank1
{
// kWtA is oscillator A's bank for each slot. kWrp is cast to WarpMode for the slots that don't
// pick their warp directly, meaning every slot except 1 and 6.
constexpr SlotTable<int> kWtA { 1, 0, 13, 8, 13, 1, 0, 8 };
constexpr SlotTable<int> kWrp { 0, 1, 0, 6, 6, 2, 0, 5 };
} // namespace bank1

namespace bank2
{
constexpr SlotTable<int> kWtA { 7, 4, 13, 1, 6, 16, 17, 7 };
// kWtA is oscillator A's bank for each slot. kFlt is cast to FilterModel to choose filter 1's
// model.
constexpr SlotTable<int> kFlt { 18, 19, 3, 22, 12, 4, 20, 5 };
} // namespace bank2

// Hypersaw, EDM & Festival Leads.
void hypersaw (int s, FactoryPresetTarget& t)
{
    t.global.legato = true;
    t.global.polyphony = 10;
    // Slots 0 and 2 play mono legato; the rest are polyphonic with 10 voices.
    t.global.monoMode = isOneOf (s, { 0, 2 });

    auto& a = t.oscs[0];
    a.enabled = true;
    a.mode = (int) (s == 0 ? OscEngineMode::Spectral : OscEngineMode::Wavetable);
    a.bank = isOneOf (s, { 3, 5 }) ? 8 : (s == 7 ? 13 : 0);
    a.detuneMode = 1;
    // Slot 1 uses 12 unison voices, slots 3 and 5 use 6, and every other slot uses 8. Slot 3 also
    // narrows the detune to 0.24.
    a.unison = s == 1 ? 12 : (isOneOf (s, { 3, 5 }) ? 6 : 8);
    a.detune = s == 3 ? 0.24f : 0.36f;
    a.unisonStack = s == 4 ? 1 : (s == 2 ? 3 : 0);
    a.level = 0.58f;

    auto& b = t.oscs[1];
    b.enabled = true;
    // Slot 2 moves B to bank 1, seven semitones up. Slots 1 and 4 raise B an octave.
    b.bank = s == 2 ? 1 : 0;
    b.octave = isOneOf (s, { 1, 4 }) ? 1 : 0;
    b.semitone = s == 2 ? 7 : 0;
    b.unison = 6;
    b.detune = 0.28f;
    b.level = 0.48f;
    t.route (kChannelOscB, RouteDest::Filter1);

    auto& f = t.filters[0];
    // Slots 3 and 5, the bank-8 slots, get a ladder at 1800. The rest get a state-variable
    // low-pass at 4800.
    if (isOneOf (s, { 3, 5 }))
        setFilter (f, FM::LadderLp24, 1800.0f, 0.16f, 0.12f);
    else
        setFilter (f, FM::StateLp12, 4800.0f, 0.16f, 0.12f);
    f.keytrack = true;

    // Slots 3 and 7 soften the attack to 0.015.
    setEnvelope (t.envelopes[0],
                 { isOneOf (s, { 3, 7 }) ? 0.015f : 0.003f, 0.0f, 0.95f, 0.82f, 0.3f, -0.2f, 0.3f, 0.3f });
    setEnvelope (t.envelopes[1], { 0.003f, 0.0f, 0.45f, 0.25f, 0.25f, -0.3f, 0.45f, 0.35f });

    t.modulate (MS::Env2, MD::Filter1Cutoff, 0.42f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.38f);

    addMainBusUnit (t, FXUnitType::Ensemble3D, { .mix = 0.32f });
    addMainBusUnit (t, FXUnitType::Delay, { .mix = 0.26f });
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.28f });
}

// Analog, Synthwave & Mono Leads.
void analogMono (int s, FactoryPresetTarget& t)
{
    using namespace bank1;
    t.global.legato = true;
    // Every slot except 4 is mono. With portaAlways set, every note glides, for 0.075 on slots 0
    // and 6.
    t.global.monoMode = s != 4;
    t.global.portaAlways = true;
    t.global.portaTime = isOneOf (s, { 0, 6 }) ? 0.075f : 0.04f;

    auto& a = t.oscs[0];
    a.enabled = true;
    a.bank = kWtA[(size_t) s];
    a.detune = 0.16f;
    a.level = 0.62f;
    // Slot 6 runs on one oscillator: B is disabled and A uses 2 voices with warp Off. Slot 1 uses
    // HardSync at 0.38, and Env2 sweeps its twist at 0.48 below. Other slots take their warp from
    // kWrp at 0.24.
    if (s == 6)
    {
        a.unison = 2;
        a.wtPos = 0.25f;
        setWarp1 (a, WarpMode::Off, 0.24f);
    }
    else
    {
        a.unison = 3;
        a.wtPos = 0.15f;
        if (s == 1)
            setWarp1 (a, WarpMode::HardSync, 0.38f);
        else
            setWarp1 (a, (WarpMode) kWrp[(size_t) s], 0.24f);
    }

    auto& b = t.oscs[1];
    b.enabled = s != 6;
    b.bank = 1;
    b.octave = s == 0 ? -1 : 0;
    b.fineCents = 8.0f;
    b.level = 0.46f;
    t.route (kChannelOscB, RouteDest::Filter1);

    auto& f = t.filters[0];
    // Slot 2 uses the 12 dB ladder and slot 6 opens the cutoff to 2600. Slot 1 raises the
    // resonance to 0.35.
    setFilter (f, s == 2 ? FM::LadderLp12 : FM::LadderLp24, s == 6 ? 2600.0f : 1450.0f, s == 1 ? 0.35f : 0.22f, 0.16f);
    f.keytrack = true;

    setEnvelope (t.envelopes[0], { s == 2 ? 0.038f : 0.008f, 0.0f, 0.85f, 0.82f, 0.28f, -0.15f, 0.3f, 0.3f });
    setEnvelope (t.envelopes[1], { 0.01f, 0.0f, 0.52f, 0.3f, 0.25f, -0.25f, 0.4f, 0.3f });

    // A vibrato that fades in after the attack (none for slot 7).
    auto& lfo = t.lfos[0];
    // A 5.5 Hz vibrato waits 0.22 and rises over 0.3. Slot 7 runs at 2.4 Hz with no delay or rise.
    setFreeLfo (lfo, s == 7 ? 2.4f : 5.5f, 4);
    lfo.delay = s == 7 ? 0.0f : 0.22f;
    lfo.rise = s == 7 ? 0.0f : 0.3f;

    t.modulate (MS::Env2, MD::Filter1Cutoff, 0.45f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.38f);
    t.modulate (MS::Cycle1, MD::WaveAPitch, 0.025f);
    if (s == 1)
        t.modulate (MS::Env2, MD::WaveATwist1, 0.48f);

    addMainBusUnit (t, FXUnitType::Chorus, { .mix = 0.32f });
    addMainBusUnit (t, FXUnitType::Delay, { .mix = 0.28f });
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.24f });
}

// Cyberpunk, Acid & Sync Leads.
void cyberSync (int s, FactoryPresetTarget& t)
{
    using namespace bank2;
    auto& a = t.oscs[0];
    a.enabled = true;
    a.bank = kWtA[(size_t) s];
    a.unison = isOneOf (s, { 1, 3 }) ? 2 : 5;
    a.detune = 0.28f;
    a.wtPos = 0.32f;
    a.level = 0.6f;
    // Slot 5 uses CrossFmWave. Other even slots fold the wave and odd slots hard-sync, so slot 3
    // gets HardSync and slot 4 gets WaveFold.
    setWarp1 (a, s == 5 ? WarpMode::CrossFmWave : (isEven (s) ? WarpMode::WaveFold : WarpMode::HardSync), 0.32f);

    // Only slots 0, 2 and 5 add oscillator B, and slot 5 puts it an octave up.
    if (isOneOf (s, { 0, 2, 5 }))
    {
        auto& b = t.oscs[1];
        b.enabled = true;
        b.bank = 6;
        b.octave = s == 5 ? 1 : 0;
        b.level = 0.38f;
        t.route (kChannelOscB, RouteDest::Filter1);
    }

    auto& f = t.filters[0];
    // Slot 1 raises the resonance to 0.68; the model comes from kFlt.
    setFilter (f, (FM) kFlt[(size_t) s], 1150.0f, s == 1 ? 0.68f : 0.42f, 0.28f);
    f.keytrack = true;

    // Slot 2 drops the sustain to 0.2 for a shorter, plucked shape.
    setEnvelope (t.envelopes[0], { 0.002f, 0.0f, 0.55f, s == 2 ? 0.2f : 0.72f, 0.2f, -0.3f, 0.45f, 0.4f });
    setEnvelope (t.envelopes[1], { 0.002f, 0.0f, 0.28f, 0.1f, 0.16f, -0.4f, 0.55f, 0.4f });

    t.modulate (MS::Env2, MD::Filter1Cutoff, 0.54f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.4f);
    // Velocity also deepens oscillator A's warp, the same twist the warp mode above sets.
    t.modulate (MS::Velocity, MD::WaveATwist1, 0.3f);

    // Slot 7 alone adds PrismShift before the delay.
    if (s == 7)
        addMainBusUnit (t, FXUnitType::PrismShift, { .mix = 0.35f });
    addMainBusUnit (t, FXUnitType::Delay, { .mix = 0.26f });
}

// Expressive, Vocal & Chiptune Leads.
void expressive (int s, FactoryPresetTarget& t)
{
    t.global.legato = true;
    // Slots 1, 2 and 7 play mono. Slot 2 alone glides on every note, for 0.14, and also gets the
    // deeper vibrato of 0.045 below.
    t.global.monoMode = isOneOf (s, { 1, 2, 7 });
    t.global.portaAlways = s == 2;
    t.global.portaTime = s == 2 ? 0.14f : 0.025f;

    auto& a = t.oscs[0];
    a.enabled = true;
    // Slot 0 is spectral on bank 18 with the vowel filter, and slot 6 is granular. Slots 3 and 5
    // use bank 16.
    a.mode = (int) (s == 0 ? OscEngineMode::Spectral : (s == 6 ? OscEngineMode::Granular : OscEngineMode::Wavetable));
    a.bank = s == 0 ? 18 : (isOneOf (s, { 3, 5 }) ? 16 : 0);
    a.level = 0.62f;
    a.detune = 0.16f;
    // Slots 1 and 4 play a single voice with BitStep at 0.35. The others have warp Off, with 2
    // voices at 0.48 for slots 2 and 7, or 4 voices at 0.3.
    if (isOneOf (s, { 1, 4 }))
    {
        a.unison = 1;
        a.wtPos = 0.78f;
        setWarp1 (a, WarpMode::BitStep, 0.35f);
    }
    else
    {
        a.unison = isOneOf (s, { 2, 7 }) ? 2 : 4;
        a.wtPos = isOneOf (s, { 2, 7 }) ? 0.48f : 0.3f;
        setWarp1 (a, WarpMode::Off, 0.0f);
    }

    // Breath noise is added only for slots 3 and 7.
    if (isOneOf (s, { 3, 7 }))
    {
        t.noise.enabled = true;
        t.noise.type = 2;
        t.noise.level = 0.12f;
        t.route (kChannelNoise, RouteDest::Filter1);
    }

    auto& f = t.filters[0];
    if (s == 0)
        setFilter (f, FM::VowelI, 1400.0f, 0.48f, 0.0f);
    else
        setFilter (f, FM::StateLp12, 3400.0f, 0.18f, 0.0f);
    f.keytrack = true;

    // Slots 5 and 6 soften the attack to 0.045.
    setEnvelope (t.envelopes[0],
                 { isOneOf (s, { 5, 6 }) ? 0.045f : 0.005f, 0.0f, 0.9f, 0.85f, 0.32f, -0.2f, 0.3f, 0.3f });

    auto& lfo = t.lfos[0];
    setFreeLfo (lfo, 5.6f, 4);
    lfo.rise = 0.2f;

    t.modulate (MS::Cycle1, MD::WaveAPitch, s == 2 ? 0.045f : 0.02f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.4f);

    addMainBusUnit (t, FXUnitType::Delay, { .mix = 0.28f });
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.32f });
}
} // namespace

void applyLeads (int subBank, int s, FactoryPresetTarget& t)
{
    // Only the gain is set here; among these recipes only hypersaw sets polyphony (10).
    t.global.masterGain = 0.75f;

    applySubBank (subBank, s, t, { hypersaw, analogMono, cyberSync, expressive });
}

} // namespace Brimlark::recipes
