// Pointer input on the editor: knob drags and resets, modulation by dragging sources and badges, menus
// that close instead of reopening, and what the host hears of each.
#include "editor/EditorTestSupport.h"

#include "editor/panels/HeaderBar.h"

namespace Brimlark::test
{
namespace
{
// Counts the slots whose source and destination both match the pair; a count above one would mean
// a repeated assignment added a slot instead of reusing one.
int slotsFor (const BrimlarkAudioProcessor& p, ModSource source, ModDestination destination)
{
    int n = 0;
    for (const auto& slot : p.modSlots)
        n += slot.source == (int) source && slot.destination == (int) destination ? 1 : 0;
    return n;
}

// Returns the address of the first slot matching both source and destination, pointing into
// p.modSlots, or nullptr when no slot matches.
const ModulationSlot* slotFor (const BrimlarkAudioProcessor& p, ModSource source, ModDestination destination)
{
    for (const auto& slot : p.modSlots)
        if (slot.source == (int) source && slot.destination == (int) destination)
            return &slot;
    return nullptr;
}

// A slot counts as used when its source or its destination is non-zero, so an all-zero slot reads
// as empty.
int usedSlots (const BrimlarkAudioProcessor& p)
{
    int n = 0;
    for (const auto& slot : p.modSlots)
        n += slot.source != 0 || slot.destination != 0 ? 1 : 0;
    return n;
}

// Serialises the whole preset document, so comparing two of these strings catches a change in any
// record the preset carries.
juce::String documentOf (const BrimlarkAudioProcessor& p)
{
    return p.createPresetXml()->toString();
}
} // namespace

// Each test starts with the gain at 0.2 and an empty log. The zones are rebuilt after the gain is
// set so the knob's zone starts from 0.2, and the log is cleared afterwards so only the test's own
// host traffic is compared.
class KnobDrag : public EditorTest
{
protected:
    void SetUp() override
    {
        processor().global.masterGain = 0.2f;
        editor().rebuildInteractiveZones();
        log.clear();
    }
};

// 130 px is the full range, measured from the press point rather than the last step: -65 px gives
// 0.2 + 65/130 = 0.7, and returning to the press point reads 0.2 again.
TEST_F (KnobDrag, OutputFollowsThePointer130PixelsForTheFullRangeAndOneGestureCoversIt)
{
    pointer().press (kOutputKnob);
    pointer().dragTo (kOutputKnob.translated (0.0f, -65.0f));
    EXPECT_NEAR (processor().global.masterGain, 0.7f, 1.0e-5f);
    pointer().dragTo (kOutputKnob.translated (0.0f, -104.0f));
    EXPECT_NEAR (processor().global.masterGain, 1.0f, 1.0e-5f) << "0.2 + 104/130 = 1.0";
    pointer().dragTo (kOutputKnob.translated (0.0f, -200.0f));
    EXPECT_FLOAT_EQ (processor().global.masterGain, 1.0f) << "beyond the range stays at the top";
    pointer().dragTo (kOutputKnob);
    EXPECT_NEAR (processor().global.masterGain, 0.2f, 1.0e-5f) << "back at the press point reads the start value";
    pointer().release();

    // One gesture on the gain alone (the probe found nothing else): the value at the press, every
    // step, and the value at the release.
    const std::vector<juce::String> expected {
        "begin master_gain",       "value master_gain 0.200", "value master_gain 0.700", "value master_gain 1.000",
        "value master_gain 1.000", "value master_gain 0.200", "value master_gain 0.200", "end master_gain"
    };
    // There is one value line per drag step, including the clamped 1.000 repeated, plus the start
    // value at the press and the last value at the release, all inside a single begin/end pair.
    EXPECT_EQ (log.lines, expected) << log.text();
    // The loop would pass vacuously over an empty list, so this check makes sure there are
    // parameters to inspect. None of them may be left mid-gesture after the release.
    EXPECT_FALSE (processor().hostParameters.empty());
    for (auto* p : processor().hostParameters)
        EXPECT_FALSE (p->gestureActive) << p->getParameterID();
}

// 0.82 is the gain's default. The double click logs as two unmoved single clicks before the reset
// gesture, which carries only the new value.
TEST_F (KnobDrag, DoubleClickResetsToTheDefaultAndAnnouncesIt)
{
    pointer().doubleClick (kOutputKnob);
    EXPECT_FLOAT_EQ (processor().global.masterGain, 0.82f);
    EXPECT_FLOAT_EQ (knobLabelled ("OUTPUT").value, 0.82f);
    // Two plain clicks (each its own gesture, nothing moved), then the reset's own gesture.
    const std::vector<juce::String> expected {
        "begin master_gain", "value master_gain 0.200", "value master_gain 0.200", "end master_gain",
        "begin master_gain", "value master_gain 0.200", "value master_gain 0.200", "end master_gain",
        "begin master_gain", "value master_gain 0.820", "end master_gain"
    };
    EXPECT_EQ (log.lines, expected) << log.text();
}

// Setting editAll on both records and giving the first filter an odd cutoff widens what the
// document comparison covers.
TEST_F (KnobDrag, APressThatDoesNotMoveChangesNothing)
{
    // Every record a probe may touch, arpeggiator and clip slots edited as a whole included.
    processor().arp.editAll = true;
    processor().clip.editAll = true;
    processor().filters[0].cutoffHz = 1234.5f;
    const auto before = documentOf (processor());
    pointer().press (kOutputKnob);
    pointer().release();
    EXPECT_EQ (documentOf (processor()), before);
    EXPECT_FLOAT_EQ (processor().global.masterGain, 0.2f);
}

TEST_F (KnobDrag, AutomationDuringADragRebuildsNothingUntilRelease)
{
    pointer().press (kOutputKnob);
    // 26/130 = 0.2, so the gain is at 0.4 while the hand holds the knob.
    pointer().dragTo (kOutputKnob.translated (0.0f, -26.0f)); // 0.4
    auto* gain = editor().getHostGestures().findParameter ("master_gain");
    ASSERT_NE (gain, nullptr);
    gain->setValue (0.9f); // the host automates while the hand holds the knob
    // Host automation only marks the zones dirty. The tick takes that request but leaves the held
    // knob showing 0.4, and only the release rebuilds the zones from the engine's value of 0.9.
    ASSERT_TRUE (processor().zonesDirty.load());
    rig.tick();
    EXPECT_FALSE (processor().zonesDirty.load()) << "the tick takes the request";
    EXPECT_NEAR (knobLabelled ("OUTPUT").value, 0.4f, 1.0e-5f) << "the zones under the pointer stay";
    pointer().release();
    EXPECT_NEAR (knobLabelled ("OUTPUT").value, 0.9f, 1.0e-5f) << "the release rebuilds from the engine";
}

class SourceDrag : public EditorTest
{
};

// The curve needs the button held for 150 ms, so moving after 100 ms starts no drag. The release
// then counts as a click: it arms Env2 and selects envelope index 1 without assigning anything.
TEST_F (SourceDrag, AClickShorterThan150MsArmsTheSourceAndSelectsItsTabWithoutACurve)
{
    pointer().press (kEnvTab2);
    services().advance (100.0);
    pointer().dragTo (kEnvTab2.translated (30.0f, -40.0f));
    EXPECT_FALSE (editor().getPointerState().sourceDragActive) << "no curve before 150 ms";
    pointer().release();
    EXPECT_EQ (editor().getArmedModSource(), ModSource::Env2);
    EXPECT_EQ (processor().selectedEnvelope, 1);
    EXPECT_FALSE (editor().getPointerState().sourceDragActive);
    EXPECT_EQ (usedSlots (processor()), 0);

    // Released, the source stays armed.
    services().advance (500.0);
    rig.tick();
    EXPECT_EQ (editor().getArmedModSource(), ModSource::Env2);
}

// Holding alone turns the press into a drag, with no movement needed. The check happens on a tick,
// so after 149 ms there is none and one more millisecond plus a tick starts it.
TEST_F (SourceDrag, HeldFor150MsItBecomesADragEvenWithoutMoving)
{
    pointer().press (kEnvTab1);
    services().advance (149.0);
    rig.tick();
    EXPECT_FALSE (editor().getPointerState().sourceDragActive);
    services().advance (1.0);
    rig.tick();
    EXPECT_TRUE (editor().getPointerState().sourceDragActive);
    pointer().release();
}

// dropTargetKnob is -1 when no knob is under the pointer. An empty log shows that nothing reached
// the host.
TEST_F (SourceDrag, ADropOnEmptySpaceAssignsNothing)
{
    pointer().press (kEnvTab1);
    services().advance (200.0);
    pointer().dragTo (kEmptySpace);
    EXPECT_EQ (editor().getPointerState().dropTargetKnob, -1);
    pointer().release();
    EXPECT_EQ (usedSlots (processor()), 0);
    EXPECT_TRUE (log.lines.empty()) << log.text();
}

TEST_F (SourceDrag, ADropOnAKnobAssignsAtHalfAndADropOnTheSamePairResetsIt)
{
    // Passes over empty space on the way, then lands 26 px right of the knob's centre, which still
    // counts as a drop on knob 0.
    const auto dropOnOutput = [this]
    {
        pointer().press (kEnvTab1);
        services().advance (200.0);
        pointer().dragTo (kEmptySpace);
        pointer().dragTo (kOutputKnob.translated (26.0f, 0.0f)); // within 6 px of the bounds
        EXPECT_EQ (editor().getPointerState().dropTargetKnob, 0);
        pointer().release();
    };
    dropOnOutput();
    const auto* slot = slotFor (processor(), ModSource::Env1, ModDestination::OutputGain);
    ASSERT_NE (slot, nullptr);
    EXPECT_FLOAT_EQ (slot->amount, 0.5f);
    // The host value 0.750 fits the amount 0.5 placed on a 0..1 scale that runs from -1 to 1.
    const std::vector<juce::String> expected { "begin mod_slot_1_amt", "value mod_slot_1_amt 0.750",
                                               "end mod_slot_1_amt" };
    EXPECT_EQ (log.lines, expected) << log.text();

    slot = nullptr;
    // Editing slot 0 by hand shows that a repeated drop resets the same slot to 0.5 and clears its
    // bypass rather than taking a second slot.
    processor().modSlots[0].amount = -0.8f;
    processor().modSlots[0].bypassed = true;
    dropOnOutput();
    EXPECT_EQ (slotsFor (processor(), ModSource::Env1, ModDestination::OutputGain), 1) << "no second slot";
    EXPECT_FLOAT_EQ (processor().modSlots[0].amount, 0.5f);
    EXPECT_FALSE (processor().modSlots[0].bypassed);
    EXPECT_EQ (usedSlots (processor()), 1);
}

// slot() takes the assignment made in SetUp to be in slot 0, the first free one.
class Badge : public EditorTest
{
protected:
    void SetUp() override
    {
        processor().assignModulation ((int) ModSource::Env1, (int) ModDestination::OutputGain, 0.2f);
        editor().rebuildInteractiveZones();
        log.clear();
    }
    ModulationSlot& slot() { return processor().modSlots[0]; }
};

TEST_F (Badge, AClickTogglesPolarityBackAndForth)
{
    pointer().click (kOutputBadge);
    EXPECT_TRUE (slot().bipolar);
    EXPECT_EQ (log.count ("begin mod_slot_1_bip"), 1) << log.text();
    pointer().click (kOutputBadge);
    EXPECT_FALSE (slot().bipolar);
    EXPECT_FLOAT_EQ (slot().amount, 0.2f);
}

// 90 px per unit from the press point: -45 px gives 0.2 + 0.5 = 0.7, and +180 px gives 0.2 - 2 =
// -1.8, which is clamped to -1.
TEST_F (Badge, ADragMovesTheAmount90PixelsPerUnitWithoutTogglingPolarity)
{
    pointer().press (kOutputBadge);
    pointer().dragTo (kOutputBadge.translated (0.0f, -45.0f));
    EXPECT_NEAR (slot().amount, 0.7f, 1.0e-5f);
    pointer().dragTo (kOutputBadge.translated (0.0f, 180.0f));
    EXPECT_FLOAT_EQ (slot().amount, -1.0f);
    pointer().release();
    EXPECT_FALSE (slot().bipolar);
    EXPECT_EQ (log.count ("begin mod_slot_1_amt"), 1) << log.text();
    EXPECT_EQ (log.count ("end mod_slot_1_amt"), 1) << log.text();
}

TEST_F (Badge, ShiftClickOnTheKnobTogglesPolarity)
{
    // The fixture leaves the gain at its default of 0.82, so the unchanged value shows that the
    // shift-click left the knob alone.
    pointer().click (kOutputKnob, snap::PointerDriver::kLeft | snap::PointerDriver::kShift);
    EXPECT_TRUE (slot().bipolar);
    EXPECT_FLOAT_EQ (processor().global.masterGain, 0.82f) << "the knob itself does not move";
}

TEST_F (EditorTest, TheBadgeOfAnUnmodulatedKnobAssignsTheArmedSourceAtPoint45)
{
    // With no source armed, the badge behaves as part of the knob, so the click assigns nothing.
    pointer().click (kOutputBadge);
    EXPECT_EQ (usedSlots (processor()), 0) << "nothing armed: the badge is part of the knob";

    // This short click arms Env2 (see the source tab tests). The log is cleared so that only the
    // badge click follows.
    pointer().click (kEnvTab2);
    log.clear();
    pointer().click (kOutputBadge);
    const auto* slot = slotFor (processor(), ModSource::Env2, ModDestination::OutputGain);
    ASSERT_NE (slot, nullptr);
    EXPECT_FLOAT_EQ (slot->amount, 0.45f);
    EXPECT_FALSE (slot->bipolar) << "the release after an assignment does not toggle";
}

TEST_F (EditorTest, RightButtonOpensTheKnobsModulationMenu)
{
    pointer().click (kOutputKnob, snap::PointerDriver::kRight);
    auto* menu = services().lastMenu();
    ASSERT_NE (menu, nullptr);
    ASSERT_FALSE (menu->entries.empty());
    EXPECT_EQ (menu->entries.front().text, "MODULATE: Output: Gain");
    EXPECT_EQ (editor().getOpenMenuAnchor(), (juce::Rectangle<float> { 1110.0f, 4.0f, 48.0f, 60.0f }));
    // Closing with result 12 picks CYCLE 3, which is assigned at 0.5 through a host gesture and
    // clears the menu's anchor.
    services().closeLastMenu (12); // CYCLE 3
    const auto* slot = slotFor (processor(), ModSource::Cycle3, ModDestination::OutputGain);
    ASSERT_NE (slot, nullptr);
    EXPECT_FLOAT_EQ (slot->amount, 0.5f);
    EXPECT_EQ (log.count ("begin mod_slot_1_amt"), 1) << "a menu choice reaches the host: " << log.text();
    EXPECT_TRUE (editor().getOpenMenuAnchor().isEmpty());
}

TEST_F (EditorTest, MenuClickedAgainWithin250MsClosesAndLaterReopens)
{
    pointer().click (kMenuButton);
    ASSERT_EQ (services().menus.size(), 1u);
    EXPECT_FALSE (editor().getOpenMenuAnchor().isEmpty());

    // A press while the menu is open closes it and is taken.
    pointer().click (kMenuButton);
    EXPECT_EQ (services().menus.size(), 1u);
    EXPECT_TRUE (editor().getOpenMenuAnchor().isEmpty());
    // Closing from the second press leaves the menu's close callback pending. It is run here with
    // result 0 so that the editor sees the close as if it came afterwards.
    ASSERT_EQ (services().lateCallbacks.size(), 1u);
    services().lateCallbacks.front() (0);

    // The menu closes by itself (a click outside): a click on MENU right after is swallowed...
    pointer().click (kMenuButton);
    ASSERT_EQ (services().menus.size(), 2u);
    // Result 0 stands for the menu being dismissed by a click outside. MENU clicks are then
    // ignored for 250 ms: the one at 249 ms opens nothing, and the one at 250 ms opens a third
    // menu.
    services().closeLastMenu (0);
    services().advance (249.0);
    pointer().click (kMenuButton);
    EXPECT_EQ (services().menus.size(), 2u);
    // ...and one after 250 ms opens it again.
    services().advance (1.0);
    pointer().click (kMenuButton);
    EXPECT_EQ (services().menus.size(), 3u);
}

TEST_F (EditorTest, PresetArrowsWrapAndAnnounceOneDisplayUpdate)
{
    pointer().click (kPreviousPreset);
    // Stepping back from index 0 wraps to 256. Each arrow announces exactly one display update and
    // starts no parameter gesture.
    EXPECT_EQ (processor().presetIndex, 256) << "without user presets '<' on the init program wraps to the last";
    EXPECT_EQ (log.count ("display"), 1) << log.text();
    EXPECT_EQ (log.countStartingWith ("begin "), 0) << log.text();
    log.clear();
    pointer().click (kNextPreset);
    EXPECT_EQ (processor().presetIndex, 0);
    EXPECT_EQ (log.lines, std::vector<juce::String> { "display" }) << log.text();
}

TEST_F (EditorTest, HeaderTabsSwitchPagesAndCloseOverlays)
{
    editor().setOverlay (2);
    // Header tabs sit 66 px apart from x = 777, and each click lands 30 px into its tab. Tab 1
    // opens page 2 and closes the overlay, while tab 4 opens page 1.
    pointer().click ({ 777.0f + 66.0f * 1 + 30.0f, 30.0f }); // RACK FX
    EXPECT_EQ (processor().editorPage, 2);
    EXPECT_EQ (processor().editorOverlay, 0);
    pointer().click ({ 777.0f + 66.0f * 4 + 30.0f, 30.0f }); // CONSOLE
    EXPECT_EQ (processor().editorPage, 1);
}

TEST_F (EditorTest, AMenuCallbackAfterTheEditorClosedDoesNothing)
{
    pointer().click (kPresetName);
    auto* menu = services().lastMenu();
    ASSERT_NE (menu, nullptr);
    // A copy of the callback outlives both the pointer driver and the editor. Running it after
    // they are gone must not load the chosen program, so the index stays at 3.
    auto callback = menu->onClose; // kept by the framework beyond the window's life
    processor().loadFactoryPreset (3);
    rig.pointer.reset();
    rig.editor.reset();
    callback (100 + 7); // a factory program
    EXPECT_EQ (processor().presetIndex, 3);
}

} // namespace Brimlark::test
