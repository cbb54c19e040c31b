// What the host hears: announcements of actions, the parameters a probe finds, and those of the
// free-form drags.
#include "editor/EditorTestSupport.h"

#include "editor/HostGestures.h"

namespace Brimlark::test
{
namespace
{
// Turns the lookup or probe result into parameter IDs in the order given, so each check compares
// against a StringArray literal and also catches a wrong order.
juce::StringArray ids (const HostGestures::Parameters& params)
{
    juce::StringArray out;
    for (auto* p : params)
        out.add (p->getParameterID());
    return out;
}
} // namespace

// The cases run from one changed parameter to five: up to four each get a begin, value and end,
// five get nothing but one "display", and an action that changes nothing stays silent.
TEST_F (EditorTest, ActionsAnnounceUpToFourParametersAndRefreshTheHostForMore)
{
    auto& gestures = editor().getHostGestures();
    gestures.runWithNotification ([this] { processor().global.masterGain = 0.5f; });
    EXPECT_EQ (log.lines,
               (std::vector<juce::String> { "begin master_gain", "value master_gain 0.500", "end master_gain" }));

    // Clearing between actions keeps each count to the lines of one action.
    log.clear();
    gestures.runWithNotification (
        [this]
        {
            for (int s = 0; s < 4; ++s)
                processor().modSlots[(size_t) s].amount = 0.5f;
        });
    EXPECT_EQ (log.countStartingWith ("begin "), 4);
    EXPECT_EQ (log.count ("display"), 0);

    log.clear();
    gestures.runWithNotification (
        [this]
        {
            for (int s = 0; s < 5; ++s)
                processor().modSlots[(size_t) s].amount = -0.5f;
        });
    // Not even one "value" line: past four, the single refresh replaces every per-parameter
    // message.
    EXPECT_EQ (log.lines, std::vector<juce::String> { "display" });

    log.clear();
    gestures.runWithNotification ([] {});
    EXPECT_TRUE (log.lines.empty());
}

// beginOn opens the gain's gesture as a drag would; the announcement inside it must neither end
// that gesture nor open a second one, so only endActive closes it.
TEST_F (EditorTest, AnAnnouncementLeavesAGestureADragHoldsOpen)
{
    auto& gestures = editor().getHostGestures();
    auto* gain = gestures.findParameter ("master_gain");
    gestures.beginOn ({ gain });
    gestures.runWithNotification ([this] { processor().global.masterGain = 0.3f; });
    EXPECT_TRUE (gain->gestureActive);
    gestures.endActive();
    // One begin and one end in all: the announcement added no pair of its own.
    EXPECT_EQ (log.count ("begin master_gain"), 1) << log.text();
    EXPECT_EQ (log.count ("end master_gain"), 1) << log.text();
}

TEST_F (EditorTest, ProbesFindWhatAControlDrivesAndPutEverythingBack)
{
    auto& gestures = editor().getHostGestures();
    auto& f = processor().filters[0];
    f.cutoffHz = 987.6f;
    // The whole preset as XML text, taken before any probe, is the yardstick for every value being
    // put back.
    const auto before = processor().createPresetXml()->toString();
    // A knob that writes the cutoff on a log scale: the probe's round trip is not exact, the restore is.
    const auto cutoff = [&f] (float v) { f.cutoffHz = 20.0f * std::pow (1000.0f, v); };
    // Probing at 0.3 writes 20 * 1000^0.3, about 158.9 Hz; only the cutoff moves, so it is the one
    // ID reported.
    EXPECT_EQ (ids (gestures.probeKnob (cutoff, 0.3f)), juce::StringArray { "filter1_cutoff" });
    EXPECT_EQ (processor().createPresetXml()->toString(), before);

    // A field that moves an integer and a float: only the continuous one is reported.
    auto& osc = processor().oscs[0];
    const auto field = [&osc] (float v)
    {
        osc.semitone = juce::roundToInt (v);
        osc.fineCents = v;
    };
    // Probed from 0 within -24..24, the semitone is written as well, yet only the fine cents
    // parameter comes back.
    EXPECT_EQ (ids (gestures.probeValueField (field, 0.0f, -24.0f, 24.0f)), juce::StringArray { "osc_a_fine" });
    EXPECT_EQ (processor().createPresetXml()->toString(), before);
    const auto stepsOnly = [&osc] (float v) { osc.semitone = juce::roundToInt (v); };
    EXPECT_EQ (ids (gestures.probeValueField (stepsOnly, 20.0f, -24.0f, 24.0f)), juce::StringArray { "osc_a_semitone" })
        << "probed at the minimum, the end farther away";
    // None of the probes above produced a host line.
    EXPECT_TRUE (log.lines.empty()) << "a probe tells the host nothing";
}

TEST_F (EditorTest, FreeFormDragsNameTheirParametersFromTheSelectedTabs)
{
    auto& gestures = editor().getHostGestures();
    // Filter 1, envelope 2 and FX bus 2 show up as the "filter2_", "env3_" and "fx_bus2_" prefixes
    // in the cases below.
    processor().selectedFilter = 1;
    processor().selectedEnvelope = 2;
    processor().selectedFXBus = 2;
    struct Case
    {
        SpecialDragType type;
        int index;
        juce::StringArray expected;
    };
    // An index of -1 marks drags that have none; mod slot 31 is the last one named
    // ("mod_slot_32_amt"), while 32 names nothing, as do LFO node and keyboard drags.
    const std::vector<Case> cases {
        { SpecialDragType::WavetablePositionB, -1, { "osc_b_wt_pos" } },
        { SpecialDragType::FilterCutoffRes, -1, { "filter2_cutoff", "filter2_res" } },
        { SpecialDragType::FilterDriveMorph, -1, { "filter2_drive", "filter2_morph" } },
        { SpecialDragType::EnvDecaySustain, -1, { "env3_decay", "env3_sustain" } },
        { SpecialDragType::EnvReleaseCurve, -1, { "env3_rel_curve" } },
        { SpecialDragType::CurveEnd, -1, { "velo_end_y" } },
        { SpecialDragType::StripGain, 7, { "mix_bus1_gain" } },
        { SpecialDragType::ModSlotAmount, 31, { "mod_slot_32_amt" } },
        { SpecialDragType::ModSlotAmount, 32, {} },
        { SpecialDragType::RackEqBand, 1, { "fx_bus2_eq_p4", "fx_bus2_eq_p6" } },
        { SpecialDragType::MasterEqBand, 5, { "eq_b6_freq", "eq_b6_gain", "eq_b6_q" } },
        { SpecialDragType::PitchWheelDrag, -1, { "pitch_wheel" } },
        { SpecialDragType::LfoNodeDrag, 3, {} },
        { SpecialDragType::KeyboardNote, -1, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ids (gestures.parametersForSpecialDrag (c.type, c.index)), c.expected) << (int) c.type;
    // The curve shape drag names "note_curve" only once showNoteCurve is set.
    processor().showNoteCurve = true;
    EXPECT_EQ (ids (gestures.parametersForSpecialDrag (SpecialDragType::CurveShape, -1)),
               juce::StringArray { "note_curve" });
}

} // namespace Brimlark::test
