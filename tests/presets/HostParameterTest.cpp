// The host parameters: the catalogue's spot values, the rules every parameter keeps whatever the
// engine holds, and the value, text and parsing rules of the layer.
#include "plugin/ProcessorFixture.h"
#include "presets/HostParameterCatalogue.h"
#include "robust/EngineFieldRandomiser.h"

#include <limits>
#include <regex>
#include <set>

namespace Brimlark::testing
{
namespace
{
// Fixture whose processor comes from ProcessorFixture; its helpers find parameters by host id in
// processor->hostParameters, the same list the host reads through getParameters().
class HostParameterTest : public ProcessorFixture
{
protected:
    // Searches hostParameters in order for the id. An unknown id records a non-fatal failure that
    // names it, then returns the first parameter so the caller still holds a reference. This needs
    // hostParameters to be non-empty.
    BrimlarkHostParameter& param (const juce::String& id)
    {
        for (auto* p : processor->hostParameters)
            if (p->getParameterID() == id)
                return *p;
        ADD_FAILURE() << "no parameter " << id;
        return *processor->hostParameters.front();
    }

    // Gives the position of the id in hostParameters, or -1 when no parameter has it.
    int indexOf (const juce::String& id)
    {
        for (size_t i = 0; i < processor->hostParameters.size(); ++i)
            if (processor->hostParameters[i]->getParameterID() == id)
                return (int) i;
        return -1;
    }
};

// One spot check: the host index, the id, the display name, the normalised default, and the text
// of that default.
struct SpotCase
{
    int index;
    const char* id;
    const char* name;
    float defaultValue;
    const char* defaultText;
};

// Labels each instantiated case in gtest output with just its index and id, so a failing spot is
// easy to find.
void PrintTo (const SpotCase& c, std::ostream* os)
{
    *os << c.index << " " << c.id;
}

class CatalogueSpots : public HostParameterTest, public ::testing::WithParamInterface<SpotCase>
{
};

// Indexes getParameters(), the host's own view, so the position is checked as the host sees it.
// The ASSERTs end the case before an out-of-range index or a failed cast is used. Both name and
// text get 100 characters, so nothing is cut short.
TEST_P (CatalogueSpots, SitAtTheirIndexWithTheirNameDefaultAndText)
{
    const auto& c = GetParam();
    const auto& params = processor->getParameters();
    ASSERT_LT (c.index, params.size());
    auto* p = dynamic_cast<BrimlarkHostParameter*> (params[c.index]);
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getParameterID(), c.id);
    EXPECT_EQ (p->getName (100), c.name);
    EXPECT_NEAR (p->getDefaultValue(), c.defaultValue, 1.0e-6f);
    EXPECT_EQ (p->getText (p->getDefaultValue(), 100), c.defaultText);
}

// The same normalised default can read differently per parameter: 3/7 reads "1/16" for
// arp_launch_quant but "3" for clip_launch_quant. Filter 1 cutoff and EQ band 1 freq read "632 Hz"
// at 0.5, which is the geometric middle of their 20 Hz to 20000 Hz ends (sqrt(20 × 20000) ≈
// 632.5). Index 914 must exist for the last case to pass.
INSTANTIATE_TEST_SUITE_P (
    Catalogue, CatalogueSpots,
    ::testing::Values (SpotCase { 0, "master_gain", "Master Gain", 0.82f, "82 %" },
                       SpotCase { 1, "master_tune", "Master Tuning", 0.5f, "440.00 Hz" },
                       SpotCase { 2, "oversampling", "Oversampling HQ", 0.0f, "1x" },
                       SpotCase { 7, "porta_time", "Portamento Time", 0.0f, "0 ms" },
                       SpotCase { 11, "transpose", "Global Transpose", 0.5f, "0 st" },
                       SpotCase { 12, "scale_root", "Scale Root Key", 0.0f, "C" },
                       SpotCase { 22, "macro_1", "Macro 1 (MORPH)", 0.0f, "0 %" },
                       SpotCase { 29, "macro_8", "Macro 8 (FX MIX)", 0.0f, "0 %" },
                       SpotCase { 31, "sub_dest", "Sub Route Dest", 0.5f, "Main FX Bus (M)" },
                       SpotCase { 32, "sub_octave", "Sub Octave", 0.375f, "-1 oct" },
                       SpotCase { 35, "sub_phase", "Sub Phase", 0.0f, "0 deg" },
                       SpotCase { 40, "noise_type", "Noise Type", 0.0f, "AC hum1" },
                       SpotCase { 49, "osc_a_enabled", "OSC A Enabled", 1.0f, "On" },
                       SpotCase { 51, "osc_a_dest", "OSC A Route Dest", 0.0f, "Filter 1 (F1)" },
                       SpotCase { 56, "osc_a_coarse", "OSC A Coarse", 0.5f, "0.00 st" },
                       SpotCase { 69, "osc_b_enabled", "OSC B Enabled", 0.0f, "Off" },
                       SpotCase { 71, "osc_b_dest", "OSC B Route Dest", 0.5f, "Main FX Bus (M)" },
                       SpotCase { 108, "osc_c_level", "OSC C Level", 0.75f, "75 %" },
                       SpotCase { 109, "filter1_enabled", "Filter 1 Enabled", 1.0f, "On" },
                       SpotCase { 112, "filter1_cutoff", "Filter 1 Cutoff", 0.5f, "632 Hz" },
                       SpotCase { 120, "filter2_enabled", "Filter 2 Enabled", 0.0f, "Off" },
                       SpotCase { 131, "env1_attack", "ENV 1 Attack", 0.05f, "0.011 s" },
                       SpotCase { 132, "env1_hold", "ENV 1 Hold", 0.0f, "0.00 s" },
                       SpotCase { 163, "lfo1_mode", "LFO 1 Mode", 0.0f, "Curve" },
                       SpotCase { 164, "lfo1_trig", "LFO 1 Trigger Mode", 0.0f, "Trig" },
                       SpotCase { 169, "lfo1_rate", "LFO 1 Rate", 0.5f, "1/4" },
                       SpotCase { 250, "lfo8_phase", "LFO 8 Phase", 0.5f, "50 %" },
                       SpotCase { 251, "mix_sub_gain", "Mix SUB CORE Gain", 0.64f, "64 %" },
                       SpotCase { 257, "mix_osc_a_gain", "Mix WAVE A Gain", 0.64f, "64 %" },
                       SpotCase { 297, "mix_bus1_dest", "Mix BUS 1 Route Dest", 0.5f, "Main FX Bus (M)" },
                       SpotCase { 303, "mix_main_gain", "Mix OUTPUT Gain", 0.64f, "64 %" },
                       SpotCase { 306, "mix_main_solo", "Mix OUTPUT Solo", 0.0f, "Off" },
                       SpotCase { 307, "fx_bus1_parallel", "FX Bus 1 Parallel Send", 0.0f, "0 %" },
                       SpotCase { 309, "fx_main_hyper_on", "FX Main Ensemble On", 0.0f, "Off" },
                       SpotCase { 459, "fx_main_imager_p5", "FX Main Imager Rotate", 0.5f, "50 %" },
                       SpotCase { 761, "fx_bus2_imager_p5", "FX Bus 2 Imager Rotate", 0.5f, "50 %" },
                       SpotCase { 762, "eq_master_on", "Master EQ On", 1.0f, "On" },
                       SpotCase { 765, "eq_b1_shape", "EQ Band 1 Shape", 0.125f, "Low Shelf" },
                       SpotCase { 768, "eq_b1_freq", "EQ Band 1 Freq", 0.5f, "632 Hz" },
                       SpotCase { 770, "eq_b1_q", "EQ Band 1 Q", 0.443f, "1.00" },
                       SpotCase { 805, "eq_b6_shape", "EQ Band 6 Shape", 0.375f, "High Shelf" },
                       SpotCase { 812, "arp_enabled", "Arp Enabled", 0.0f, "Off" },
                       SpotCase { 816, "arp_launch_quant", "Arp Launch Quant", 3.0f / 7.0f, "1/16" },
                       SpotCase { 817, "arp_shape", "Arp Shape", 0.0f, "Up" },
                       SpotCase { 819, "arp_rate", "Arp Rate", 0.6666667f, "66.7" },
                       SpotCase { 823, "arp_trans_shift", "Arp Transpose Shift", 0.5f, "50.0 st" },
                       SpotCase { 827, "arp_gate", "Arp Gate", 0.5f, "50 %" },
                       SpotCase { 834, "arp_vel_on", "Arp Velocity On", 1.0f, "On" },
                       SpotCase { 838, "clip_enabled", "Clip Player Enabled", 0.0f, "Off" },
                       SpotCase { 840, "clip_launch_quant", "Clip Launch Quant", 3.0f / 7.0f, "3" },
                       SpotCase { 841, "clip_length", "Clip Length Steps", 0.42857143f, "42.9 steps" },
                       SpotCase { 850, "clip_note_gate", "Clip Note Gate", 1.0f, "On" },
                       SpotCase { 851, "mod_slot_1_amt", "Mod Slot 1 Amount", 0.5f, "50 %" },
                       SpotCase { 914, "mod_slot_32_bip", "Mod Slot 32 Bipolar", 0.0f, "Off" }));

// Both lists must have kNumHostParameters entries and hold the same pointer at each index. Every
// id must fit [a-z0-9_]+ and be unique. The VST3 number derived from each id must also be unique
// and stay off the reserved numbers, because distinct ids can still give equal numbers.
TEST_F (HostParameterTest, TheHostSeesTheWholeCatalogueWithUniqueStableIds)
{
    ASSERT_EQ (processor->hostParameters.size(), (size_t) kNumHostParameters);
    ASSERT_EQ (processor->getParameters().size(), kNumHostParameters);
    const std::regex idShape ("[a-z0-9_]+");
    std::set<juce::String> ids;
    std::set<juce::uint32> numbers;
    for (int i = 0; i < kNumHostParameters; ++i)
    {
        auto* p = processor->hostParameters[(size_t) i];
        EXPECT_EQ (p, processor->getParameters()[i]) << "host index " << i;
        const auto id = p->getParameterID();
        EXPECT_TRUE (std::regex_match (id.toStdString(), idShape)) << id;
        EXPECT_TRUE (ids.insert (id).second) << "duplicate " << id;
        const auto number = vst3ParameterNumber (id);
        EXPECT_TRUE (numbers.insert (number).second) << "VST3 number of " << id << " collides";
        // Numbers the framework's wrapper keeps for its own bypass, program and MIDI controllers.
        EXPECT_NE (number, 0x62797073u) << id;
        EXPECT_NE (number, 0x70727374u) << id;
        // The reserved block starts at the base and is 16 × 130 = 2080 numbers long, so any number
        // from the base up to base + 2079 fails.
        EXPECT_FALSE (number >= 0x6d636d00u && number < 0x6d636d00u + 16u * 130u) << id;
    }
}

// Twelve seeds each fill the engine fields, pitch bend and mod wheel with randomiser values. Every
// parameter must then read inside [0, 1] and give non-empty text. A NaN reading fails both
// comparisons, so it is caught too. ASSERT stops at the first bad reading, so the message reports
// its seed.
TEST_F (HostParameterTest, ReadsStayInsideTheUnitRangeWhateverTheEngineHolds)
{
    for (juce::int64 seed = 1; seed <= 12; ++seed)
    {
        EngineFieldRandomiser randomiser (seed);
        randomiser.randomiseAll (*processor);
        processor->pitchBendValue = randomiser.hostileFloat();
        processor->modWheelValue = randomiser.hostileFloat();
        for (auto* p : processor->hostParameters)
        {
            const float v = p->getValue();
            ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << p->getParameterID() << " reads " << v << " (seed " << seed << ")";
            ASSERT_FALSE (p->getText (v, 100).isEmpty()) << p->getParameterID();
        }
    }
}

// Parameters whose mapping does not give back every written value: synced rates store one of a
// few positions, some times and the arpeggiator gate have a floor, and filter 2 and the buses
// cannot take every route destination.
bool readsBackWhatIsWritten (const BrimlarkHostParameter& p, float v)
{
    // Any id ending "_rate", filter2_dest, and any id starting "mix_bus" are never compared.
    // Floored ids (*_decay, *_release, arp_gate) are skipped only below 0.1. For example,
    // env1_decay written at 0 stores 0.005 s (see MappingsWriteTheirEngineUnits), so it reads back
    // above 0.
    const auto id = p.getParameterID();
    if (id.endsWith ("_rate") || id == "filter2_dest" || id.startsWith ("mix_bus"))
        return false;
    const bool hasFloor = id.endsWith ("_decay") || id.endsWith ("_release") || id == "arp_gate";
    return ! (hasFloor && v < 0.1f);
}

// Five values are written to every parameter in turn, and each write changes the processor. A
// discrete tolerance is one step, 1/(numSteps − 1): 2 steps give 1.0, and transpose's 49 steps
// give 1/48 ≈ 0.021. jmax keeps a step count of 0 or 1 from dividing by zero. Continuous
// parameters get 1e-4.
TEST_F (HostParameterTest, AWrittenValueReadsBackWithinAStep)
{
    for (auto* p : processor->hostParameters)
        for (const float v : { 0.0f, 0.13f, 0.5f, 0.77f, 1.0f })
        {
            p->setValue (v);
            const float back = p->getValue();
            // Discrete values land on their nearest position; clip lengths keep to even steps.
            const float step = p->isDiscrete() ? 1.0f / (float) juce::jmax (1, p->getNumSteps() - 1) : 1.0e-4f;
            const float tolerance = p->getParameterID() == "clip_length" ? 2.0f * step : step;
            if (readsBackWhatIsWritten (*p, v))
            {
                EXPECT_NEAR (back, v, tolerance) << p->getParameterID() << " at " << v;
            }
            // Writing back what was read changes nothing.
            p->setValue (back);
            EXPECT_NEAR (p->getValue(), back, 1.0e-5f) << p->getParameterID() << " at " << v;
            // The text is asked for the written value v, not the read-back, so every sample point
            // must format.
            EXPECT_FALSE (p->getText (v, 100).isEmpty()) << p->getParameterID();
        }
}

// Only texts that are exactly a whole number plus " %" are parsed back. The 0.005 tolerance is
// half of one percent, which covers rounding to whole percents: 0.62 gives "62 %", which parses
// back to 0.62. Requiring checked > 0 makes sure the filter did not skip every parameter.
TEST_F (HostParameterTest, PercentagesTypedBackGiveTheirValue)
{
    const std::regex plainPercent ("-?[0-9]+ %");
    int checked = 0;
    for (auto* p : processor->hostParameters)
        for (const float v : { 0.0f, 0.25f, 0.62f, 1.0f })
        {
            const auto text = p->getText (v, 100);
            if (! std::regex_match (text.toStdString(), plainPercent))
                continue;
            EXPECT_NEAR (p->getValueForText (text), v, 0.005f) << p->getParameterID() << " \"" << text << "\"";
            ++checked;
        }
    EXPECT_GT (checked, 0) << "the texts of \"%\" parameters are plain percentages";
}

// Out-of-range writes clamp: 1.7 and +inf store 1, while −3 and NaN store 0. The second half runs
// the other way. An engine value past the host range reads as the nearest end, but reading it
// never rewrites the engine field.
TEST_F (HostParameterTest, HostileWritesStoreTheNearestEnd)
{
    auto& gain = param ("master_gain");
    gain.setValue (1.7f);
    EXPECT_FLOAT_EQ (processor->global.masterGain, 1.0f);
    gain.setValue (-3.0f);
    EXPECT_FLOAT_EQ (processor->global.masterGain, 0.0f);
    gain.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (processor->global.masterGain, 0.0f);
    gain.setValue (std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ (processor->global.masterGain, 1.0f);

    processor->global.tuningHz = 900.0f; // outside the host range: reads the end, stays as it is
    EXPECT_FLOAT_EQ (param ("master_tune").getValue(), 1.0f);
    EXPECT_FLOAT_EQ (processor->global.tuningHz, 900.0f);
}

// Each block writes a normalised value and checks the engine unit stored. Portamento 0.5 stores
// 0.25 s, shown as "250 ms". Cutoff spans 20 Hz to 20000 Hz, and an engine value of 10 Hz, below
// that span, reads 0.
TEST_F (HostParameterTest, MappingsWriteTheirEngineUnits)
{
    param ("porta_time").setValue (0.5f);
    EXPECT_FLOAT_EQ (processor->global.portaTime, 0.25f);
    EXPECT_EQ (param ("porta_time").getText (0.5f, 100), "250 ms");

    param ("env1_attack").setValue (0.05f);
    EXPECT_NEAR (processor->envelopes[0].attackSec, 0.011f, 1.0e-6f);
    param ("env1_decay").setValue (0.0f);
    EXPECT_FLOAT_EQ (processor->envelopes[0].decaySec, 0.005f);
    EXPECT_EQ (param ("env1_release").getText (0.0f, 100), "0.001 s");

    param ("filter1_cutoff").setValue (0.0f);
    EXPECT_FLOAT_EQ (processor->filters[0].cutoffHz, 20.0f);
    param ("filter1_cutoff").setValue (1.0f);
    EXPECT_NEAR (processor->filters[0].cutoffHz, 20000.0f, 0.01f);
    processor->filters[0].cutoffHz = 10.0f;
    EXPECT_EQ (param ("filter1_cutoff").getValue(), 0.0f);

    // The lfo1 rate mapping is chosen by bpmSync at write time, so the flags are set before each
    // write. Synced at 0.5, it picks syncDiv 4 and stores 2 Hz, and with triplet on the same write
    // stores 3 Hz (×1.5). Free at 1.0, it stores 32 Hz.
    processor->lfos[0].bpmSync = true;
    param ("lfo1_rate").setValue (0.5f);
    EXPECT_EQ (processor->lfos[0].syncDiv, 4);
    EXPECT_FLOAT_EQ (processor->lfos[0].rateHz, 2.0f);
    processor->lfos[0].triplet = true;
    param ("lfo1_rate").setValue (0.5f);
    EXPECT_FLOAT_EQ (processor->lfos[0].rateHz, 3.0f);
    processor->lfos[0].bpmSync = false;
    param ("lfo1_rate").setValue (1.0f);
    EXPECT_FLOAT_EQ (processor->lfos[0].rateHz, 32.0f);
    EXPECT_EQ (param ("lfo1_rate").getText (1.0f, 100), "32.00 Hz");

    // Band 2's top ends: 1.0 gives 20000 Hz for freq and 18 for Q.
    param ("eq_b2_freq").setValue (1.0f);
    EXPECT_NEAR (processor->masterEQ.bands[1].freqHz, 20000.0f, 0.1f);
    param ("eq_b2_q").setValue (1.0f);
    EXPECT_NEAR (processor->masterEQ.bands[1].q, 18.0f, 0.001f);

    // 0.5 gives 18 steps. 0.52 would give 19, but the length is kept even, so it stores 18 again;
    // that is why the round-trip test allows two steps for clip_length.
    param ("clip_length").setValue (0.5f);
    EXPECT_EQ (processor->clip.activeSlotData().lengthSteps, 18);
    param ("clip_length").setValue (0.52f);
    EXPECT_EQ (processor->clip.activeSlotData().lengthSteps, 18) << "19 made even";

    // With 49 steps, one step is 1/48 ≈ 0.0208. 0.5104 is just below the halfway point 0.5 + 1/96
    // ≈ 0.51042, so it rounds to the centre position, transpose 0.
    param ("transpose").setValue (0.5104f);
    EXPECT_EQ (processor->global.transpose, 0);
    EXPECT_EQ (param ("transpose").getNumSteps(), 49);
}

// One destination write updates the channel's route and both filters' routeOscB flags, setting
// Filter 2's and clearing Filter 1's. It then reads back the same 1/6.
TEST_F (HostParameterTest, RouteParametersKeepTheRoutingConsistent)
{
    auto& dest = param ("osc_b_dest");
    dest.setValue (1.0f / 6.0f); // Filter 2
    EXPECT_EQ (processor->getChannelRouteDest (kChannelOscB), (int) RouteDest::Filter2);
    EXPECT_TRUE (processor->filters[1].routeOscB);
    EXPECT_FALSE (processor->filters[0].routeOscB);
    EXPECT_NEAR (dest.getValue(), 1.0f / 6.0f, 1.0e-6f);
}

// Slot fields write only arp.activeSlot, and legacyShape mirrors the result. With editAll on,
// every slot takes the write. Here 2/14 selects kArpUpDown in all slots.
TEST_F (HostParameterTest, SequencerSlotFieldsFollowTheActiveSlotAndEditAll)
{
    auto& arp = processor->arp;
    arp.activeSlot = 3;
    param ("arp_shape").setValue (1.0f);
    EXPECT_EQ (arp.slots[3].shape, kArpTranceGate);
    EXPECT_EQ (arp.slots[0].shape, kArpUp) << "only the active slot";
    EXPECT_EQ (arp.legacyShape, kArpTranceGate) << "the mirrors follow";

    arp.editAll = true;
    param ("arp_shape").setValue (2.0f / 14.0f);
    for (const auto& slot : arp.slots)
        EXPECT_EQ (slot.shape, kArpUpDown);

    // Dotted is written first; turning triplet on then clears dotted in each slot, and turning it
    // off clears triplet again.
    param ("arp_dotted").setValue (1.0f);
    param ("arp_triplet").setValue (1.0f);
    for (const auto& slot : arp.slots)
    {
        EXPECT_TRUE (slot.triplet);
        EXPECT_FALSE (slot.dotted) << "triplet on clears dotted";
    }
    param ("arp_triplet").setValue (0.0f);
    EXPECT_FALSE (arp.slots[5].triplet);

    // editAll is turned off before the rate writes, so only slots 3 and 4 change. Each slot's
    // bpmSync chooses the unit: 32 Hz for free slot 3 at 1.0, and division index 3 for synced slot
    // 4 at 0.5.
    arp.slots[3].bpmSync = false;
    arp.editAll = false;
    param ("arp_rate").setValue (1.0f);
    EXPECT_FLOAT_EQ (arp.slots[3].rateHz, 32.0f) << "a free slot takes Hz";
    arp.activeSlot = 4;
    param ("arp_rate").setValue (0.5f);
    EXPECT_EQ (arp.slots[4].rateSyncIndex, 3) << "a synced slot takes the division";

    // The clip player follows the same active-slot rule: transpose 1.0 gives slot 2 +24 semitones,
    // and slot 1 stays at 3.
    auto& clip = processor->clip;
    clip.activeSlot = 2;
    param ("clip_transpose").setValue (1.0f);
    EXPECT_EQ (clip.slots[2].transposeSemis, 24);
    EXPECT_EQ (clip.slots[1].transposeSemis, 3);
}

// The current value is written back unchanged, so the flag must be set by the write itself, not by
// a change of value.
TEST_F (HostParameterTest, EveryWriteMarksTheEditorZonesDirty)
{
    for (auto* p : processor->hostParameters)
    {
        processor->zonesDirty.store (false);
        p->setValue (p->getValue());
        ASSERT_TRUE (processor->zonesDirty.load()) << p->getParameterID();
    }
}

// The layer's own rules, on parameters built for the purpose.
TEST_F (HostParameterTest, TheLayerFollowsItsTextAndParsingRules)
{
    // The registry adds its parameters to processor->hostParameters, so back() is the one just
    // added. A range with equal ends (5 to 5) reads default 0, and a write of 1.0 keeps the field
    // within 1e-6 of 5.
    HostParameterRegistry registry (*processor);
    float fixed = 5.0f;
    registry.addFloatParam ("test_fixed", "Fixed", "Hz", fixed, 5.0f, 5.0f, 5.0f);
    auto& degenerate = *processor->hostParameters.back();
    EXPECT_FLOAT_EQ (degenerate.getDefaultValue(), 0.0f);
    degenerate.setValue (1.0f);
    EXPECT_NEAR (fixed, 5.000001f, 1.0e-6f);

    // With no reader, writer or formatter, the text is value × 100 with one decimal place plus the
    // unit, and the length limit of 3 is ignored. getValue gives the default, and the step count
    // is the largest int. Without a unit, the text is just the number.
    auto& generic = registry.addGenericParam ("test_plain", "Plain", "Hz", 0.0f, {}, {}, {}, 0, false);
    EXPECT_EQ (generic.getText (0.5f, 3), "50.0 Hz") << "the length limit is ignored";
    EXPECT_FLOAT_EQ (generic.getValue(), 0.0f) << "without a reader the default";
    EXPECT_EQ (generic.getNumSteps(), 0x7fffffff);
    auto& bare = registry.addGenericParam ("test_bare", "Bare", {}, 0.25f, {}, {}, {}, 0, false);
    EXPECT_EQ (bare.getText (0.5f, 100), "50.0");

    // A typed number is read as a percentage, and trailing text after it is ignored. So "75 ct"
    // gives 0.75, "2.5e1" is 25 and gives 0.25, "-1e1x" is −10 and clamps to 0, text with no
    // number gives 0, and "1e999" overflows and clamps to 1.
    auto& fine = param ("osc_a_fine");
    EXPECT_FLOAT_EQ (fine.getValueForText ("50"), 0.5f) << "typed numbers are percentages";
    EXPECT_FLOAT_EQ (fine.getValueForText ("75 ct"), 0.75f);
    EXPECT_FLOAT_EQ (fine.getValueForText ("-1e1x"), 0.0f);
    EXPECT_FLOAT_EQ (fine.getValueForText ("2.5e1"), 0.25f);
    EXPECT_FLOAT_EQ (fine.getValueForText ("cents"), 0.0f);
    EXPECT_FLOAT_EQ (fine.getValueForText ("1e999"), 1.0f);

    // Boolean parsing ignores case and trims spaces. "on", "true" and "1" give 1. Anything else
    // gives 0, including "yes" and "10".
    auto& mono = param ("mono_mode");
    struct BoolText
    {
        const char* text;
        float value;
    };
    for (const auto& c :
         { BoolText { "Off", 0.0f }, BoolText { "ON", 1.0f }, BoolText { "1", 1.0f }, BoolText { " 1 ", 1.0f },
           BoolText { "yes", 0.0f }, BoolText { "TRUE", 1.0f }, BoolText { "10", 0.0f } })
        EXPECT_FLOAT_EQ (mono.getValueForText (c.text), c.value) << c.text;
    EXPECT_EQ (mono.getNumSteps(), 2);
    EXPECT_TRUE (mono.isDiscrete());
    EXPECT_TRUE (mono.isBoolean());
}

} // namespace
} // namespace Brimlark::testing
