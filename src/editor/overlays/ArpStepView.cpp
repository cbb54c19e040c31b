// The arpeggiator step view over the upper area.
#include "editor/overlays/ArpStepView.h"

#include "editor/BrimlarkAudioProcessorEditor.h"
#include "editor/look/EditorFonts.h"
#include "plugin/BrimlarkAudioProcessor.h"
#include "sequencers/ArpPattern.h"

namespace Brimlark
{
namespace
{
using namespace EditorColours;

// Both pills are shared by paint and addZones, so each click area matches its drawn pill exactly.
const juce::Rectangle<float> kOnOffPill { 18.0f, 82.0f, 95.0f, 26.0f };
const juce::Rectangle<float> kBackPill { 1060.0f, 82.0f, 110.0f, 26.0f };

void drawPill (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour fill, const juce::String& label)
{
    g.setColour (fill);
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (juce::Colours::white);
    g.setFont (boldFont (10.0f));
    g.drawText (label, r, juce::Justification::centred, false);
}
} // namespace

std::array<ArpStepBar, kArpViewSteps> arpStepBars (const ArpState& arp)
{
    const auto& slot = arp.activeSlotParams();
    std::array<ArpStepBar, kArpViewSteps> bars {};
    const float target = juce::jlimit (0.0f, 1.0f, arp.velocityTarget);
    const float decay = 1.0f - (0.04f + 0.45f * arp.velocityDecay);
    float envelope = 1.0f;
    for (int j = 0; j < kArpViewSteps; ++j)
    {
        auto& bar = bars[(size_t) j];
        float velocity = 1.0f;
        if (arp.velocityEnabled)
        {
            velocity = target + (1.0f - target) * envelope;
            envelope = std::max (0.0f, envelope * decay);
        }
        bar.value = std::isfinite (velocity) ? juce::jlimit (0.05f, 1.0f, velocity) : 1.0f;
        bar.on = slot.shape != kArpTranceGate || kTranceGateSteps[(size_t) j];
    }
    return bars;
}

// Bars stand on y = 352 and are 210 * value tall, so value 0.05 gives 10.5 px topping at 341.5. x
// is 28 + 72.125 * step with width 52.125, leaving 20 px between bars. Step 15 spans 1109.875 to
// 1162, inside the recessed box that ends at 1172.
juce::Rectangle<float> arpStepBarBounds (int step, float value)
{
    const float height = 210.0f * value;
    return { 18.0f + 4.0f + 6.0f + 72.125f * (float) step, 352.0f - height, 52.125f, height };
}

// The on/off pill is drawn in paint instead, since its colour and label follow arp.enabled.
void ArpStepView::paintStatic (juce::Graphics& g)
{
    g.setColour (kDisplayCavity);
    g.fillRect (0, 69, 1190, 318);
    drawPill (g, kBackPill, kLowerTabActive, "BACK TO SYNTH");
    g.setColour (kRecessedBox);
    g.fillRect (18.0f, 118.0f, 1154.0f, 258.0f);
}

void ArpStepView::paint (juce::Graphics& g)
{
    const auto& arp = editor.getProcessor().arp;
    drawPill (g, kOnOffPill, arp.enabled ? kLowerTabActive : kLowerTabIdle, arp.enabled ? "ARP ON" : "ARP OFF");
    const auto bars = arpStepBars (arp);
    for (int j = 0; j < kArpViewSteps; ++j)
    {
        const auto& bar = bars[(size_t) j];
        // Gated steps are grey whether or not the arp runs; sounding steps use the purple only
        // while it is enabled.
        if (! bar.on)
            g.setColour (juce::Colour (0xff383e44));
        else
            g.setColour (arp.enabled ? kPurpleArp : kDisabledGraphStroke);
        g.fillRoundedRectangle (arpStepBarBounds (j, bar.value), 3.0f);
    }
}

// The lambdas keep references to the editor and processor, so both must outlive these zones. The
// ON/OFF click flips arp.enabled, then rebuilds the zones. BACK sets the overlay to 0, which is
// also the condition for a header tab to show as active.
void ArpStepView::addZones (ZoneBuilder& zones)
{
    auto& ed = editor;
    auto& processor = zones.processor;
    zones.addClickZone (kOnOffPill,
                        [&ed, &processor]
                        {
                            processor.arp.enabled = ! processor.arp.enabled;
                            ed.rebuildInteractiveZones();
                        });
    zones.addClickZone (kBackPill, [&ed] { ed.setOverlay (0); });
}

} // namespace Brimlark
