// The Arps & Sequences factory programs 193-224: the arpeggiator and clip player switched on over short voices.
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
// Arpeggiator shape for each slot s of retroArp, read as kShapes[s].
constexpr SlotTable<int> kShapes { 2, 0, 1, 0, 2, 5, 7, 4 };
} // namespace bank0

namespace bank1
{
// Shapes for tranceArp; entries equal to kArpChord or kArpTranceGate also get a transpose range of
// 0.
constexpr SlotTable<int> kShapes { 0, 2, 1, 14, 0, 2, 4, 12 };
} // namespace bank1

namespace bank2
{
// Slots 0-6 play a clip; slot 7 runs the arpeggiator instead.
constexpr std::array<int, 7> kClipPresets { 4, 0, 6, 9, 3, 7, 11 };
} // namespace bank2

namespace bank3
{
// The arpeggiator preset each generativeArp slot loads as it stands, unlike the s + 1 numbering
// the first two sub-banks use.
constexpr SlotTable<int> kGenPresets { 1, 12, 15, 13, 11, 14, 12, 11 };
} // namespace bank3

// Writes a pattern's slot fields into every arpeggiator slot when the editor edits all twelve,
// else into the active one only.
template <typename Write> void writeArpSlots (ArpState& arp, Write&& write)
{
    // The same writer runs on all slots or on the active one only, so both cases get identical
    // field values.
    if (arp.editAll)
        for (auto& slot : arp.slots)
            write (slot);
    else
        write (arp.activeSlotParams());
    // Runs after either branch, so it sees the slot values just written.
    arp.syncLegacyFields();
}

// Synthwave, Outrun & Retro Arps.
void retroArp (int s, FactoryPresetTarget& t)
{
    // Slot 0 loads preset 1, slot 7 preset 8; the slot fields written below then override what the
    // preset set for them.
    t.arp.loadPreset (s + 1);
    t.arp.enabled = true;
    writeArpSlots (t.arp,
                   [s] (ArpSlotParams& slot)
                   {
                       slot.shape = bank0::kShapes[(size_t) s];
                       // Slot 3 alone uses rate index 3 with dotted timing; every other slot uses
                       // index 4.
                       slot.rateSyncIndex = s == 3 ? 3 : 4;
                       if (s == 3)
                           slot.dotted = true;
                       // Even slots span 1, odd slots 2.
                       slot.transposeRange = isEven (s) ? 1 : 2;
                       slot.gatePct = 68.0f;
                   });

    // Slot 7 plays without the sub.
    if (s != 7)
    {
        t.sub.enabled = true;
        t.sub.shape = 4;
        t.sub.octave = -1;
        t.sub.level = 0.42f;
        t.route (kChannelSub, RouteDest::Filter1);
    }

    auto& a = t.oscs[0];
    a.enabled = true;
    // Slot 7 uses bank 16, other even slots bank 8, odd slots bank 1.
    a.bank = s == 7 ? 16 : (isEven (s) ? 8 : 1);
    a.unison = 3;
    a.detune = 0.18f;
    a.wtPos = 0.32f;
    a.level = 0.58f;

    auto& f = t.filters[0];
    setFilter (f, FM::LadderLp24, 480.0f, 0.24f, 0.16f);
    f.keytrack = true;

    // Units are added in this order: chorus, delay, reverb.
    addMainBusUnit (t, FXUnitType::Chorus, { .mix = 0.3f });
    addMainBusUnit (t, FXUnitType::Delay, { .mix = 0.32f });
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.28f });
}

// Trance, Melodic Techno & Gate Arps.
void tranceArp (int s, FactoryPresetTarget& t)
{
    t.arp.loadPreset (s + 1);
    t.arp.enabled = true;
    writeArpSlots (t.arp,
                   [s] (ArpSlotParams& slot)
                   {
                       const int shape = bank1::kShapes[(size_t) s];
                       slot.shape = shape;
                       slot.rateSyncIndex = 4;
                       if (s == 5)
                           slot.triplet = true;
                       // Chords and gates stay in the played octave.
                       slot.transposeRange = (shape == kArpChord || shape == kArpTranceGate) ? 0 : 2;
                       slot.gatePct = 62.0f;
                   });

    auto& a = t.oscs[0];
    a.enabled = true;
    // Slot 6 uses bank 15 and 2 unison voices, slot 2 bank 1, the rest bank 0 with 6 voices.
    a.bank = s == 6 ? 15 : (s == 2 ? 1 : 0);
    a.unison = s == 6 ? 2 : 6;
    a.detune = 0.26f;
    a.level = 0.56f;

    auto& f = t.filters[0];
    setFilter (f, FM::StateLp24, 720.0f, 0.22f, 0.14f);
    f.keytrack = true;

    // Only this sub-bank sets a delay mode (1).
    addMainBusUnit (t, FXUnitType::Delay, { .mix = 0.34f, .mode = 1 });
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.3f });
}

// Acid 303 & Cyberpunk Clip Sequences.
void clipSequence (int s, FactoryPresetTarget& t)
{
    // kClipPresets has 7 entries, so only slots 0-6 may index it; slot 7 takes the arpeggiator
    // branch.
    if (s < 7)
    {
        t.clip.loadPreset (bank2::kClipPresets[(size_t) s]);
        t.clip.enabled = true;
    }
    else
    {
        t.arp.loadPreset (10);
        t.arp.enabled = true;
    }

    auto& a = t.oscs[0];
    a.enabled = true;
    // Slot 7 gives bank 7, slot 6 bank 16, other even slots 4, odd slots 7; slot 3, for example,
    // gets 7.
    a.bank = s == 7 ? 7 : (s == 6 ? 16 : (isEven (s) ? 4 : 7));
    a.unison = isOneOf (s, { 0, 7 }) ? 1 : 4;
    a.detune = 0.2f;
    a.wtPos = 0.32f;
    a.level = 0.58f;

    auto& f = t.filters[0];
    // Slots 0 and 7 get the diode filter at 420 Hz with high resonance; slots 4 and 5 a ladder at
    // 950 Hz; the rest a ladder at 420 Hz.
    if (isOneOf (s, { 0, 7 }))
        setFilter (f, FM::Diode303, 420.0f, 0.62f, 0.28f);
    else if (isOneOf (s, { 4, 5 }))
        setFilter (f, FM::LadderLp24, 950.0f, 0.28f, 0.14f);
    else
        setFilter (f, FM::LadderLp24, 420.0f, 0.28f, 0.14f);
    f.keytrack = true;

    addMainBusUnit (t, FXUnitType::Delay, { .mix = 0.3f });
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.26f });
}

// Generative, Chaos & Chiptune Arps.
void generativeArp (int s, FactoryPresetTarget& t)
{
    t.arp.loadPreset (bank3::kGenPresets[(size_t) s]);
    t.arp.enabled = true;

    auto& a = t.oscs[0];
    a.enabled = true;
    // Slot 2 stands apart: bank 0, one voice and position 0.78; slot 5 uses bank 15; the others
    // bank 16.
    a.bank = s == 2 ? 0 : (s == 5 ? 15 : 16);
    a.unison = s == 2 ? 1 : 2;
    a.wtPos = s == 2 ? 0.78f : 0.35f;
    a.level = 0.58f;

    auto& f = t.filters[0];
    setFilter (f, FM::StateLp12, 1250.0f, 0.24f, 0.0f);
    f.keytrack = true;

    // The attractor keeps LFO 1's tempo sync; the stored rate shows once sync is switched off.
    t.lfos[0].mode = kLfoModeLorenz;
    t.lfos[0].rateHz = 2.2f;

    // Depth 0.42 on filter 1 cutoff, in addition to the Env2 and velocity routes applyArps already
    // added.
    t.modulate (MS::Cycle1, MD::Filter1Cutoff, 0.42f);

    addMainBusUnit (t, FXUnitType::Delay, { .mix = 0.34f });
    addMainBusUnit (t, FXUnitType::Reverb, { .mix = 0.34f });
}
} // namespace

// Settings shared by all four arp sub-banks; they are set before applySubBank runs a recipe, so a
// recipe can build on them or overwrite them.
void applyArps (int subBank, int s, FactoryPresetTarget& t)
{
    t.global.monoMode = false;
    t.global.polyphony = 10;
    t.global.masterGain = 0.75f;
    // Envelopes 0 and 1 are set here for every sub-bank; none of the four recipes sets them again.
    setEnvelope (t.envelopes[0], { 0.002f, 0.0f, 0.34f, 0.14f, 0.18f, -0.4f, 0.55f, 0.45f });
    setEnvelope (t.envelopes[1], { 0.001f, 0.0f, 0.2f, 0.0f, 0.14f, -0.45f, 0.65f, 0.45f });
    // These two routes come first in every arp program, before any route a recipe adds.
    t.modulate (MS::Env2, MD::Filter1Cutoff, 0.56f);
    t.modulate (MS::Velocity, MD::Filter1Cutoff, 0.42f);

    // The four recipes are handed over in the order of their bank tables, bank0 to bank3.
    applySubBank (subBank, s, t, { retroArp, tranceArp, clipSequence, generativeArp });
}

} // namespace Brimlark::recipes
