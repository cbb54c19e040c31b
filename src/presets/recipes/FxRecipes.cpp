// The FX & Cinematic factory programs 225-256: risers, impacts, sci-fi effects and dark textures.
#include "presets/recipes/RecipeKit.h"

namespace Brimlark::recipes
{
namespace
{
using FM = FilterModel;
using MS = ModSource;
using MD = ModDestination;

// Enables the noise channel with the given type and level, and always routes it to filter 1. Every
// recipe in this file that adds noise goes through this helper.
void enableNoise (FactoryPresetTarget& t, int type, float level)
{
    t.noise.enabled = true;
    t.noise.type = type;
    t.noise.level = level;
    t.route (kChannelNoise, RouteDest::Filter1);
}

// Risers, Uplifters & Tension Sweeps.
void riser (int s, FactoryPresetTarget& t)
{
    auto& a = t.oscs[0];
    // Slot 1 silences oscillator A and is carried only by the noise that slots 1, 3 and 7 get
    // below.
    a.enabled = s != 1;
    a.mode = (int) (s == 4 ? OscEngineMode::Granular : OscEngineMode::Wavetable);
    // Slot 5 uses bank 13, the noise slots 1, 3 and 7 use bank 7, and the rest use bank 0. Slot 4
    // alone is granular.
    a.bank = s == 5 ? 13 : (isOneOf (s, { 1, 3, 7 }) ? 7 : 0);
    a.unison = 8;
    a.detune = 0.38f;
    a.level = 0.52f;

    if (isOneOf (s, { 1, 3, 7 }))
        enableNoise (t, 1, 0.35f);

    // The cutoff starts low at 280 and the LFO route lifts it. Slot 3 uses JetFlange, slot 6 uses
    // Diode303 with resonance raised to 0.65, and the rest use a StateBp12 band-pass.
    const FM model = s == 3 ? FM::JetFlange : (s == 6 ? FM::Diode303 : FM::StateBp12);
    setFilter (t.filters[0], model, 280.0f, s == 6 ? 0.65f : 0.42f, 0.14f);

    setEnvelope (t.envelopes[0], { 1.1f, 0.15f, 2.2f, 0.85f, 1.1f, 0.2f, 0.3f, 0.3f });

    // One slow ramp per note over four or two bars, lifting the pitch and the cutoff.
    auto& lfo = t.lfos[0];
    lfo.bpmSync = true;
    lfo.trigMode = kLfoOneShot;
    // Even slots take sync division 0 and odd slots take division 1.
    lfo.syncDiv = isEven (s) ? 0 : 1;
    lfo.setPresetShape (2);

    // The same one-shot LFO drives pitch (0.68) and cutoff (0.76), so both rise together.
    t.modulate (MS::Cycle1, MD::WaveAPitch, 0.68f);
    t.modulate (MS::Cycle1, MD::Filter1Cutoff, 0.76f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.35f);

    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.44f, .param1 = 0.86f });
}

// Downlifters, Sub Drops & Impacts.
void impact (int s, FactoryPresetTarget& t)
{
    // Every slot except 2 gets a sub two octaves down. It is routed to DirectOut, unlike the
    // noise, which goes to Filter1.
    if (s != 2)
    {
        t.sub.enabled = true;
        t.sub.shape = 0;
        t.sub.octave = -2;
        t.sub.level = 0.62f;
        t.route (kChannelSub, RouteDest::DirectOut);
    }

    auto& a = t.oscs[0];
    a.enabled = true;
    // Slots 2 and 7 use bank 16 at pitch. The others sit an octave down on bank 13 (slot 5) or
    // bank 3.
    if (isOneOf (s, { 2, 7 }))
    {
        a.bank = 16;
        a.octave = 0;
    }
    else
    {
        a.bank = s == 5 ? 13 : 3;
        a.octave = -1;
    }
    a.unison = 4;
    a.level = 0.56f;

    if (isOneOf (s, { 1, 3, 4, 6 }))
    {
        // Slot 3 gets sustained type-2 noise; slots 1, 4 and 6 get one-shot type-3 noise.
        enableNoise (t, s == 3 ? 2 : 3, 0.28f);
        t.noise.oneShot = s != 3;
    }

    setFilter (t.filters[0], FM::LadderLp24, 1100.0f, 0.28f, 0.24f);

    setEnvelope (t.envelopes[0], { 0.002f, 0.04f, 1.8f, 0.0f, 1.25f, -0.4f, 0.55f, 0.5f });

    // One fall per note over two bars, dropping the pitch and the cutoff.
    auto& lfo = t.lfos[0];
    lfo.bpmSync = true;
    lfo.trigMode = kLfoOneShot;
    lfo.syncDiv = 1;
    lfo.setPresetShape (1);

    // Slot 2 bends its pitch only slightly (0.12 against 0.58), so its fall is mostly in the
    // cutoff.
    t.modulate (MS::Cycle1, MD::WaveAPitch, s == 2 ? 0.12f : 0.58f);
    t.modulate (MS::Cycle1, MD::Filter1Cutoff, 0.64f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.4f);

    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.42f, .param1 = 0.88f });
}

// Sci-Fi Lasers, Glitch & Robot FX.
void sciFi (int s, FactoryPresetTarget& t)
{
    auto& a = t.oscs[0];
    // Slot 2 has no oscillator and runs on type-4 noise at 0.55.
    a.enabled = s != 2;
    a.bank = s == 3 ? 18 : (isOneOf (s, { 5, 6 }) ? 0 : 6);
    a.wtPos = s == 5 ? 0.48f : (s == 6 ? 0.78f : 0.35f);
    a.warp1Mode = (int) (s == 7 ? WarpMode::CrossRing : WarpMode::CrossFmWave);
    // Slots 5 and 6 set the warp amount to 0; they differ only by wavetable position, 0.48 against
    // 0.78.
    a.warp1Amt = isOneOf (s, { 5, 6 }) ? 0.0f : 0.38f;
    a.level = 0.56f;

    if (s == 2)
        enableNoise (t, 4, 0.55f);

    setFilter (t.filters[0], s == 3 ? FM::VowelII : FM::StateLp12, 1450.0f, 0.45f, 0.12f);

    auto& lfo = t.lfos[0];
    lfo.mode = s == 1 ? kLfoModeSampleHold : kLfoModeCurve;
    // With sync off, rateHz sets the speed: 11 Hz, or 6.5 Hz for slot 4. Slot 1 steps through
    // sample-and-hold values instead of following a curve.
    lfo.bpmSync = false;
    lfo.rateHz = s == 4 ? 6.5f : 11.0f;
    if (s == 0)
    {
        lfo.trigMode = kLfoOneShot;
        lfo.setPresetShape (1);
    }

    t.modulate (MS::Cycle1, MD::WaveAPitch, 0.48f);
    t.modulate (MS::Cycle1, MD::Filter1Cutoff, 0.52f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.38f);

    addMainBusUnit (t, FXUnitType::Delay, { .mix = 0.34f });
}

// Horror, Metallic & Portal Textures.
void darkTexture (int s, FactoryPresetTarget& t)
{
    auto& a = t.oscs[0];
    // Slot 2 mutes the grain oscillator and relies on noise at 0.48. Slot 4 layers quieter noise
    // (0.2) over the grains.
    a.enabled = s != 2;
    a.mode = (int) OscEngineMode::Granular;
    a.bank = s == 5 ? 5 : 16;
    a.unison = 6;
    a.detune = 0.36f;
    a.grainDensity = 0.72f;
    a.grainSize = 0.68f;
    a.level = 0.5f;

    if (isOneOf (s, { 2, 4 }))
        enableNoise (t, 2, s == 2 ? 0.48f : 0.2f);

    // Slot 2 uses a band-pass filter; every other slot uses the negative resonant comb.
    setFilter (t.filters[0], s == 2 ? FM::StateBp12 : FM::ResoCombMinus, 820.0f, 0.54f, 0.12f);

    setEnvelope (t.envelopes[0], { 0.55f, 0.1f, 2.2f, 0.82f, 1.65f, -0.15f, 0.3f, 0.35f });

    // The attractor keeps LFO 1's tempo sync; the stored rate shows once sync is switched off.
    t.lfos[0].mode = kLfoModeRossler;
    t.lfos[0].rateHz = 0.75f;

    t.modulate (MS::Cycle1, MD::Filter1Cutoff, 0.45f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.38f);

    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.48f, .mode = 2, .param1 = 0.9f });
}
} // namespace

void applyFx (int subBank, int s, FactoryPresetTarget& t)
{
    // Only the gain is set here; polyphony and monoMode are left as the target already holds them.
    t.global.masterGain = 0.72f;

    applySubBank (subBank, s, t, { riser, impact, sciFi, darkTexture });
}

} // namespace Brimlark::recipes
