// The arpeggiator step view: bars from the arpeggiator's own rules, its pills, and its picture.
#include "editor/EditorTestSupport.h"

#include "editor/look/SynthTheme.h"
#include "editor/overlays/ArpStepView.h"

namespace Brimlark::test
{

TEST (ArpStepBars, ShowFullStepsUnlessTheVelocityEnvelopeOrTheTranceGateShapesThem)
{
    // A default ArpState draws every bar full and on.
    ArpState arp;
    for (const auto& bar : arpStepBars (arp))
    {
        EXPECT_FLOAT_EQ (bar.value, 1.0f);
        EXPECT_TRUE (bar.on);
    }

    arp.velocityEnabled = true;
    arp.velocityTarget = 0.25f;
    arp.velocityDecay = 1.0f; // the envelope keeps 1 - 0.49 per step
    auto bars = arpStepBars (arp);
    EXPECT_FLOAT_EQ (bars[0].value, 1.0f);
    // Bar j is the target plus the remaining 0.75 times 0.51 to the j: bar 1 is 0.6325, and by bar
    // 15 the factor 0.51^15 leaves it within 0.001 of the target.
    EXPECT_NEAR (bars[1].value, 0.25f + 0.75f * 0.51f, 1.0e-5f);
    EXPECT_NEAR (bars[2].value, 0.25f + 0.75f * 0.51f * 0.51f, 1.0e-5f);
    EXPECT_NEAR (bars[15].value, 0.25f, 1.0e-3f);

    arp.velocityTarget = 0.0f;
    // Without the floor, bar 15 would be 0.51^15, far below 0.05.
    EXPECT_FLOAT_EQ (arpStepBars (arp)[15].value, 0.05f) << "velocities stay at 0.05 or above";

    arp.activeSlotParams().shape = kArpTranceGate;
    bars = arpStepBars (arp);
    // The trance gate shape turns steps off in this fixed 16-step pattern.
    const std::array<bool, 16> gate { true, true,  false, true,  true, false, true,  true,
                                      true, false, true,  false, true, true,  false, true };
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ (bars[(size_t) j].on, gate[(size_t) j]) << j;
}

TEST_F (EditorTest, TheStepViewsPillsSwitchTheArpeggiatorAndLeave)
{
    // Overlay 3 is the step view; a tick before each snapshot makes the picture follow the
    // processor.
    editor().setOverlay (3);
    processor().arp.activeSlotParams().shape = kArpTranceGate;
    rig.tick();
    auto image = rig.snapshot();
    const auto bar = arpStepBarBounds (0, 1.0f).getCentre();
    EXPECT_EQ (image.getPixelAt ((int) bar.x, (int) bar.y), EditorColours::kDisabledGraphStroke) << "arpeggiator off";
    // Step 2, which the trance gate turns off, is drawn in its own fixed colour whether or not the
    // arpeggiator runs.
    const auto gated = arpStepBarBounds (2, 1.0f).getCentre();
    EXPECT_EQ (image.getPixelAt ((int) gated.x, (int) gated.y), juce::Colour (0xff383e44)) << "a gated step";

    pointer().click ({ 60.0f, 95.0f }); // ARP OFF
    // The pill turns the arpeggiator on, announced to the host as an arp_enabled gesture, and bar
    // 0 turns purple.
    EXPECT_TRUE (processor().arp.enabled);
    EXPECT_EQ (log.count ("begin arp_enabled"), 1) << log.text();
    rig.tick();
    image = rig.snapshot();
    EXPECT_EQ (image.getPixelAt ((int) bar.x, (int) bar.y), EditorColours::kPurpleArp);

    pointer().click ({ 1100.0f, 95.0f }); // BACK TO SYNTH
    EXPECT_EQ (processor().editorOverlay, 0);
}

} // namespace Brimlark::test
