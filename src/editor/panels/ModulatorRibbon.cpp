// The modulator ribbon: envelope, LFO and curve tabs that arm or drag their modulation sources.
#include "editor/panels/ModulatorRibbon.h"

#include "editor/BrimlarkAudioProcessorEditor.h"
#include "editor/look/EditorFonts.h"
#include "editor/widgets/Glyphs.h"
#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{
namespace
{
using namespace EditorColours;

// Cells span y 388 to 415.5, and the ring centre at 401 sits near their middle.
constexpr float kCellTop = 388.0f;
constexpr float kCellHeight = 27.5f;
constexpr float kRingCentreY = 401.0f;
// Only Cycle1 to Cycle1 + 5 get tabs. selectTabForSource and isRibbonTabSelected use the same
// bound, so a later cycle source is neither selected nor shown.
constexpr int kRibbonLfoTabs = 6;
} // namespace

// The layout is rebuilt on each call and used by both paint and addZones, so drawn cells and
// source zones coincide. The casts rely on the envelope and cycle sources being consecutive in
// ModSource. Envelope cells step 82.5 px with a 3 px gap; cycle cells start at 331.5 and step
// 71.67 px, so the sixth ends at 758.5. The two curve cells sit at 761.5 and 846.5, ending at
// 928.5, inside the 930 px strip.
std::vector<RibbonCell> ribbonCells()
{
    std::vector<RibbonCell> cells;
    for (int i = 0; i < kNumEnvelopes; ++i)
    {
        const float x = 1.5f + 82.5f * (float) i;
        cells.push_back ({ { x, kCellTop, 79.5f, kCellHeight },
                           (ModSource) ((int) ModSource::Env1 + i),
                           "ENV " + juce::String (i + 1),
                           { x + 6.0f, 387.0f, 52.0f, 28.0f },
                           10.5f,
                           14.0f,
                           kSpecBlue });
    }
    for (int i = 0; i < kRibbonLfoTabs; ++i)
    {
        const float x = 331.5f + 71.666664f * (float) i;
        cells.push_back ({ { x, kCellTop, 68.666664f, kCellHeight },
                           (ModSource) ((int) ModSource::Cycle1 + i),
                           "CYCLE " + juce::String (i + 1),
                           { x + 4.0f, 387.0f, 50.0f, 28.0f },
                           9.5f,
                           12.0f,
                           kSpecTeal });
    }
    const std::array<const char*, 2> curveLabels { "VELO", "KEY" };
    for (int i = 0; i < 2; ++i)
    {
        const float x = 761.5f + 85.0f * (float) i;
        cells.push_back ({ { x, kCellTop, 82.0f, kCellHeight },
                           i == 0 ? ModSource::Velocity : ModSource::KeyTrack,
                           curveLabels[(size_t) i],
                           { x + 7.0f, 387.0f, 48.0f, 28.0f },
                           10.5f,
                           14.0f,
                           kSpecViolet });
    }
    return cells;
}

// Velocity and KeyTrack share one flag, showNoteCurve: choosing one deselects the other. A source
// without a tab changes nothing.
void selectTabForSource (BrimlarkAudioProcessor& processor, ModSource source)
{
    const int s = (int) source;
    if (s >= (int) ModSource::Env1 && s <= (int) ModSource::Env4)
        processor.selectedEnvelope = s - (int) ModSource::Env1;
    else if (s >= (int) ModSource::Cycle1 && s < (int) ModSource::Cycle1 + kRibbonLfoTabs)
        processor.selectedLfo = s - (int) ModSource::Cycle1;
    else if (source == ModSource::Velocity)
        processor.showNoteCurve = false;
    else if (source == ModSource::KeyTrack)
        processor.showNoteCurve = true;
}

// This mirrors selectTabForSource case by case, and returns false for any source without a tab.
bool isRibbonTabSelected (const BrimlarkAudioProcessor& processor, ModSource source)
{
    const int s = (int) source;
    if (s >= (int) ModSource::Env1 && s <= (int) ModSource::Env4)
        return processor.selectedEnvelope == s - (int) ModSource::Env1;
    if (s >= (int) ModSource::Cycle1 && s < (int) ModSource::Cycle1 + kRibbonLfoTabs)
        return processor.selectedLfo == s - (int) ModSource::Cycle1;
    if (source == ModSource::Velocity)
        return ! processor.showNoteCurve;
    if (source == ModSource::KeyTrack)
        return processor.showNoteCurve;
    return false;
}

// A slot counts only when it is not bypassed, has a destination other than 0 and uses `source`.
// Several slots using one source each count.
int countSlotsUsingSource (const BrimlarkAudioProcessor& processor, ModSource source)
{
    int count = 0;
    for (const auto& slot : processor.modSlots)
        if (! slot.bypassed && slot.destination != 0 && slot.source == (int) source)
            ++count;
    return count;
}

void ModulatorRibbon::paintStatic (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff06040a));
    g.fillRect (0, 387, 930, 30);
}

// The ring is grey only when its source is not armed, not used and not selected. It is cream while
// armed, and the cell's colour otherwise. It is drawn filled when armed or used, and the used
// count is centred on it.
void ModulatorRibbon::paint (juce::Graphics& g)
{
    const auto& processor = editor.getProcessor();
    const auto armed = editor.getArmedModSource();
    for (const auto& cell : ribbonCells())
    {
        const bool selected = isRibbonTabSelected (processor, cell.source);
        g.setColour (selected ? kLowerTabActive : kLowerTabIdle);
        g.fillRect (cell.bounds);
        g.setColour (selected ? juce::Colour (0xff463f58) : juce::Colour (0xff2c2838));
        g.drawRect (cell.bounds, 1.0f);
        if (selected)
        {
            g.setColour (cell.colour);
            g.fillRect (cell.bounds.withHeight (2.5f));
        }
        g.setColour (selected ? kCreamText : juce::Colour (0xff9e97b0));
        g.setFont (boldFont (cell.labelSize));
        g.drawText (cell.label, cell.labelBounds, juce::Justification::centredLeft, false);

        const bool isArmed = armed == cell.source;
        const int used = countSlotsUsingSource (processor, cell.source);
        // The ring sits ringInset from the cell's right edge: ENV 1 ends at 81, so its ring is at
        // 70.5.
        const float ringX = cell.bounds.getRight() - cell.ringInset;
        const auto ringColour =
            (! isArmed && used == 0 && ! selected) ? juce::Colour (0xff7e7890) : (isArmed ? kCreamText : cell.colour);
        drawModRingIcon (g, ringX, kRingCentreY, 6.0f, ringColour, isArmed || used > 0);
        if (used > 0)
        {
            g.setColour (kCreamText);
            g.setFont (boldFont (8.2f));
            g.drawText (juce::String (used), juce::Rectangle<float> (ringX - 6.0f, 396.0f, 12.0f, 11.0f),
                        juce::Justification::centred, false);
        }
    }
}

// Each whole cell becomes a source zone for its modulation source, using the same rectangles that
// paint draws.
void ModulatorRibbon::addZones (ZoneBuilder& zones)
{
    for (const auto& cell : ribbonCells())
        zones.addSourceZone (cell.bounds, cell.source);
}

} // namespace Brimlark
