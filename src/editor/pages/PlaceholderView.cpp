// An area whose panel is not built yet.
#include "editor/pages/PlaceholderView.h"

#include "editor/look/EditorFonts.h"

namespace Brimlark
{

void PlaceholderView::paintStatic (juce::Graphics& g)
{
    g.setColour (fill);
    g.fillRect (area);
    g.setColour (SynthTheme::kBorderSubtle);
    g.drawRect (area, 1.0f);
    g.setColour (SynthTheme::kTextMuted);
    g.setFont (boldFont (11.0f));
    g.drawText (caption, area.reduced (10.0f, 6.0f).removeFromTop (20.0f), juce::Justification::centredLeft, false);
}

} // namespace Brimlark
