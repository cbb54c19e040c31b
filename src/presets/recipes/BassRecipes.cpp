// The Bass & Reese factory programs 1-32: mono voicing, subs, reeses, acid lines and growls.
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
// Portamento time per slot of subAnd808, in the same slot order as the tables below.
constexpr SlotTable<float> kGlide { 0.065f, 0.015f, 0.03f, 0.012f, 0.045f, 0.025f, 0.01f, 0.038f };
constexpr SlotTable<int> kSubSh { 0, 0, 2, 0, 1, 2, 0, 1 };
constexpr SlotTable<int> kWtA { 3, 3, 1, 12, 3, 0, 3, 8 };
constexpr SlotTable<float> kWtPos { 0.22f, 0.0f, 0.18f, 0.08f, 0.48f, 0.25f, 0.15f, 0.35f };
// Filter 1 cutoff in Hz per slot.
constexpr SlotTable<float> kCut { 155.0f, 120.0f, 210.0f, 340.0f, 190.0f, 165.0f, 290.0f, 240.0f };
// Decay and sustain per slot, passed as the third and fourth values of envelope 0.
constexpr SlotTable<float> kDec { 1.35f, 0.95f, 0.7f, 0.38f, 0.85f, 1.1f, 0.42f, 0.75f };
constexpr SlotTable<float> kSus { 0.25f, 0.82f, 0.58f, 0.15f, 0.1f, 0.72f, 0.2f, 0.65f };
// Bit s: legato for slot s; sub straight to the output for slot s.
constexpr unsigned kLegatoSlots = 0xA7;
// Slot 4: 0x13 >> 4 is 1, so its sub goes to DirectOut; slot 2: 0x13 >> 2 is 4, bit 0 is clear, so
// it goes through Filter1.
constexpr unsigned kDirectSubSlots = 0x13;
} // namespace bank0

namespace bank1
{
constexpr SlotTable<int> kWtA { 7, 1, 17, 13, 7, 8, 17, 2 };
constexpr SlotTable<int> kWtB { 2, 8, 7, 1, 6, 7, 2, 17 };
constexpr SlotTable<int> kFlt { 18, 3, 11, 2, 12, 22, 20, 15 };
constexpr SlotTable<float> kCut { 520.0f, 240.0f, 780.0f, 380.0f, 640.0f, 460.0f, 820.0f, 590.0f };
} // namespace bank1

namespace bank2
{
constexpr SlotTable<int> kWtA { 4, 8, 8, 6, 1, 4, 0, 1 };
constexpr SlotTable<int> kFlt { 19, 3, 5, 4, 3, 22, 2, 3 };
constexpr SlotTable<float> kCut { 260.0f, 320.0f, 380.0f, 520.0f, 340.0f, 290.0f, 270.0f, 360.0f };
constexpr SlotTable<float> kRes { 0.68f, 0.28f, 0.22f, 0.34f, 0.26f, 0.54f, 0.3f, 0.32f };
} // namespace bank2

namespace bank3
{
constexpr SlotTable<int> kWtA { 2, 17, 18, 7, 6, 0, 2, 17 };
constexpr SlotTable<int> kWrp { 13, 1, 5, 6, 18, 12, 14, 14 };
constexpr SlotTable<int> kFlt { 16, 12, 17, 3, 4, 18, 16, 20 };
} // namespace bank3

// Sub, 808 & Deep Bass.
void subAnd808 (int s, FactoryPresetTarget& t)
{
    using namespace bank0;
    // Only slots 3 and 6 add a second oscillator, which also changes the filter model and the Env2
    // depth below.
    const bool withOscB = isOneOf (s, { 3, 6 });

    // Slot 3: 0xA7 >> 3 is 0x14, bit 0 clear, so no legato; slot 1: 0xA7 >> 1 is 0x53, so legato.
    t.global.legato = ((kLegatoSlots >> s) & 1u) != 0;
    t.global.portaAlways = isOneOf (s, { 0, 4 });
    t.global.portaTime = kGlide[(size_t) s];

    t.sub.enabled = true;
    t.sub.shape = kSubSh[(size_t) s];
    t.sub.octave = -1;
    t.sub.level = 0.62f;
    t.route (kChannelSub, ((kDirectSubSlots >> s) & 1u) != 0 ? RouteDest::DirectOut : RouteDest::Filter1);

    auto& a = t.oscs[0];
    a.enabled = true;
    a.octave = -1;
    a.bank = kWtA[(size_t) s];
    a.wtPos = kWtPos[(size_t) s];
    // Slot 2 gets 2 unison voices, slot 7 gets 3, every other slot 1.
    a.unison = s == 2 ? 2 : (s == 7 ? 3 : 1);
    a.detune = 0.14f;
    a.warp1Mode = (int) (isOneOf (s, { 0, 4, 7 }) ? WarpMode::ValveDrive : WarpMode::Off);
    // The amount is set on every slot, including those whose warp mode is Off.
    a.warp1Amt = s == 4 ? 0.32f : 0.18f;
    a.randPhase = 0.0f;
    a.level = 0.64f;

    if (withOscB)
    {
        auto& b = t.oscs[1];
        b.enabled = true;
        b.bank = 12;
        b.octave = -1;
        // Tuned 7 semitones above oscillator A, one octave down like it.
        b.semitone = 7;
        b.level = 0.36f;
        t.route (kChannelOscB, RouteDest::Filter1);
    }

    auto& f = t.filters[0];
    // Resonance is 0.24 on slots 2 and 3, else 0.1; the last value is 0 on slots 1 and 5, else
    // 0.18.
    setFilter (f, withOscB ? FM::LadderLp18 : FM::LadderLp24, kCut[(size_t) s], isOneOf (s, { 2, 3 }) ? 0.24f : 0.1f,
               isOneOf (s, { 1, 5 }) ? 0.0f : 0.18f);
    f.keytrack = true;

    setEnvelope (t.envelopes[0], { 0.002f, 0.015f, kDec[(size_t) s], kSus[(size_t) s], 0.14f, -0.35f, 0.45f, 0.4f });
    setEnvelope (t.envelopes[1], { 0.001f, 0.0f, 0.22f, 0.0f, 0.1f, -0.45f, 0.6f, 0.45f });
    setEnvelope (t.envelopes[2], { 0.001f, 0.0f, 0.038f, 0.0f, 0.03f, -0.55f, 0.75f, 0.5f });

    t.modulate (MS::Env2, MD::Filter1Cutoff, withOscB ? 0.48f : 0.28f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.36f);
    // Only slots 0 and 4 route Env3, the short envelope set just above, to wave A pitch.
    if (isOneOf (s, { 0, 4 }))
        t.modulate (MS::Env3, MD::WaveAPitch, s == 0 ? 0.14f : 0.24f);
}

// Reese, Neuro & DnB Bass.
void reese (int s, FactoryPresetTarget& t)
{
    using namespace bank1;
    t.global.legato = true;
    t.global.portaAlways = true;
    // Slot 3 glides slowest, 0.11 against 0.042.
    t.global.portaTime = s == 3 ? 0.11f : 0.042f;

    t.sub.enabled = true;
    t.sub.shape = s == 1 ? 0 : 1;
    t.sub.octave = -2;
    t.sub.level = 0.56f;
    t.route (kChannelSub, RouteDest::DirectOut);

    auto& a = t.oscs[0];
    a.enabled = true;
    a.octave = -1;
    a.bank = kWtA[(size_t) s];
    a.detuneMode = 1;
    // Rises 0.08 per slot: slot 0 is 0.18, slot 7 is 0.74.
    a.wtPos = 0.18f + 0.08f * (float) s;
    a.level = 0.58f;
    // Slot 1 is the lighter reese: fewer voices, less warp, and lower filter and modulation
    // amounts below.
    if (s == 1)
    {
        a.unison = 5;
        a.detune = 0.3f;
        setWarp1 (a, WarpMode::SkewBipolar, 0.16f);
    }
    else
    {
        a.unison = 7;
        a.detune = s == 3 ? 0.44f : 0.3f;
        setWarp1 (a, s == 6 ? WarpMode::WaveFold : WarpMode::SkewBipolar, 0.34f);
    }

    auto& b = t.oscs[1];
    b.enabled = true;
    b.bank = kWtB[(size_t) s];
    b.octave = -1;
    b.unison = 4;
    b.detune = 0.26f;
    // 9 cents on slot 0 up to 23 on slot 7, two more per slot.
    b.fineCents = (float) (9 + 2 * s);
    b.level = 0.44f;
    // Slot 5 sends oscillator B to filter 2, which is set up only for that slot below, panned
    // opposite filter 1.
    t.route (kChannelOscB, s == 5 ? RouteDest::Filter2 : RouteDest::Filter1);

    auto& f = t.filters[0];
    setFilter (f, (FM) kFlt[(size_t) s], kCut[(size_t) s], s == 1 ? 0.18f : 0.36f, s == 1 ? 0.12f : 0.28f);
    if (s == 5)
    {
        f.pan = -0.35f;
        auto& f2 = t.filters[1];
        f2.enabled = true;
        f2.model = (int) FM::StateBp12;
        f2.cutoffHz = 920.0f;
        f2.resonance = 0.35f;
        f2.pan = 0.35f;
    }

    setEnvelope (t.envelopes[0], { s == 3 ? 0.035f : 0.008f, 0.0f, 1.1f, 0.85f, 0.22f, -0.2f, 0.3f, 0.3f });

    auto& lfo = t.lfos[0];
    lfo.setPresetShape (4);
    lfo.bpmSync = true;
    // Divisions cycle 2, 3, 4 over the slots: slot 0 gives 2, slot 4 gives 3, slot 5 gives 4.
    lfo.syncDiv = s % 3 + 2;

    t.modulate (MS::Cycle1, MD::Filter1Cutoff, s == 1 ? 0.22f : 0.42f);
    t.modulate (MS::Cycle1, MD::WaveAMorph, 0.32f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.35f);
    t.modulate (MS::Velocity, MD::WaveATwist1, 0.25f);

    addMainBusUnit (t, FXUnitType::Chorus, { .mix = 0.28f });
    // The prism shift sits between the chorus and the stereo imager, on slot 7 only.
    if (s == 7)
        addMainBusUnit (t, FXUnitType::PrismShift, { .mix = 0.32f, .param1 = 0.53f });
    addMainBusUnit (t, FXUnitType::StereoImager);
}

// Acid, Synthwave & Funk Bass.
void acidAndFunk (int s, FactoryPresetTarget& t)
{
    using namespace bank2;
    t.global.legato = isOneOf (s, { 0, 7 });
    // The glide time is set on every slot, but portaAlways is left as it was.
    t.global.portaTime = 0.024f;

    // Slot 0 has no sub; its routing is still set.
    t.sub.enabled = s != 0;
    t.sub.shape = isOneOf (s, { 2, 6 }) ? 4 : 0;
    t.sub.octave = -1;
    t.sub.level = 0.5f;
    t.route (kChannelSub, RouteDest::Filter1);

    auto& a = t.oscs[0];
    a.enabled = true;
    a.octave = -1;
    a.bank = kWtA[(size_t) s];
    a.unison = isOneOf (s, { 0, 3, 6 }) ? 1 : 3;
    a.detune = 0.16f;
    a.wtPos = s == 6 ? 0.65f : 0.22f;
    if (s == 3)
        setWarp1 (a, WarpMode::CrossFmWave, 0.36f);
    else
        setWarp1 (a, WarpMode::PulseWidth, 0.2f);
    a.randPhase = 0.0f;
    a.level = 0.64f;

    // Slots 3, 4 and 7 add oscillator B: slot 3 an octave up on bank 16 at a lower level, slot 7 a
    // fifth up.
    if (isOneOf (s, { 3, 4, 7 }))
    {
        auto& b = t.oscs[1];
        b.enabled = true;
        b.bank = s == 3 ? 16 : 1;
        b.octave = s == 3 ? 1 : 0;
        b.semitone = s == 7 ? 7 : 0;
        b.level = s == 3 ? 0.28f : 0.45f;
        t.route (kChannelOscB, RouteDest::Filter1);
    }

    auto& f = t.filters[0];
    // Filter model, cutoff and resonance all come from the tables; the last value is 0.32 on slots
    // 0 and 5, else 0.16.
    setFilter (f, (FM) kFlt[(size_t) s], kCut[(size_t) s], kRes[(size_t) s], isOneOf (s, { 0, 5 }) ? 0.32f : 0.16f);
    f.keytrack = true;

    // Slot 7 has a longer decay and higher sustain than the others.
    setEnvelope (t.envelopes[0],
                 { 0.001f, 0.0f, s == 7 ? 0.53f : 0.28f, s == 7 ? 0.45f : 0.12f, 0.12f, -0.4f, 0.55f, 0.4f });
    setEnvelope (t.envelopes[1], { 0.001f, 0.0f, 0.18f, 0.0f, 0.09f, -0.45f, 0.65f, 0.45f });

    t.modulate (MS::Env2, MD::Filter1Cutoff, 0.56f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.44f);
    if (s == 3)
        t.modulate (MS::Velocity, MD::WaveATwist1, 0.38f);

    // Only slots 1 and 2 get a chorus: 0.25 and 0.45.
    if (isOneOf (s, { 1, 2 }))
        addMainBusUnit (t, FXUnitType::Chorus, { .mix = s == 1 ? 0.25f : 0.45f });
}

// Dubstep, Growl & Formant Bass.
void growl (int s, FactoryPresetTarget& t)
{
    using namespace bank3;
    t.sub.enabled = true;
    t.sub.shape = 0;
    t.sub.octave = -2;
    t.sub.level = 0.58f;
    t.route (kChannelSub, RouteDest::DirectOut);

    auto& a = t.oscs[0];
    a.enabled = true;
    a.octave = -1;
    a.bank = kWtA[(size_t) s];
    a.unison = isOneOf (s, { 4, 5 }) ? 2 : 4;
    a.detune = 0.2f;
    a.wtPos = 0.22f;
    // The table entry is cast to WarpMode; every slot uses the same amount.
    setWarp1 (a, (WarpMode) kWrp[(size_t) s], 0.34f);
    a.level = 0.6f;

    if (s == 4)
    {
        auto& b = t.oscs[1];
        b.enabled = true;
        b.bank = 16;
        b.octave = 0;
        b.semitone = 7;
        b.level = 0.32f;
        t.route (kChannelOscB, RouteDest::Filter1);
    }

    auto& f = t.filters[0];
    // Only the model varies by slot; cutoff, resonance and the last value are shared.
    setFilter (f, (FM) kFlt[(size_t) s], 620.0f, 0.46f, 0.26f);
    f.fatMorph = 0.3f;

    // A rise and fall once per cycle, in step with the tempo.
    auto& lfo = t.lfos[0];
    lfo.bpmSync = true;
    // Slot 1 cycles at division 4, the rest at 3; slot 3 alone is triplet.
    lfo.syncDiv = s == 1 ? 4 : 3;
    lfo.triplet = s == 3;
    // Cleared first so the three nodes below are the whole shape.
    lfo.nodes.clear();
    lfo.nodes.push_back ({ 0.0f, 0.0f, 0.0f });
    lfo.nodes.push_back ({ 0.5f, 1.0f, 0.0f });
    lfo.nodes.push_back ({ 1.0f, 0.0f, 0.0f });

    // One cycle drives wave A morph, filter 1 cutoff and contour together.
    t.modulate (MS::Cycle1, MD::WaveAMorph, 0.58f);
    t.modulate (MS::Cycle1, MD::Filter1Cutoff, 0.46f);
    t.modulate (MS::Cycle1, MD::Filter1Contour, 0.52f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.35f);

    addMainBusUnit (t, FXUnitType::Ensemble3D, { .mix = 0.24f });
    // The compressor comes after the ensemble, last in the chain.
    addMainBusUnit (t, FXUnitType::Compressor, { .mode = 0 });
}
} // namespace

// Every bass program is mono with one voice; these run before applySubBank, so the recipe's own
// settings follow them.
void applyBass (int subBank, int s, FactoryPresetTarget& t)
{
    t.global.monoMode = true;
    t.global.polyphony = 1;
    t.global.masterGain = 0.76f;

    applySubBank (subBank, s, t, { subAnd808, reese, acidAndFunk, growl });
}

} // namespace Brimlark::recipes
