// The header bar as a person sees it: meters, the oscilloscope's limits, the tabs, the texts.
#include "editor/EditorTestSupport.h"

#include "editor/look/SynthTheme.h"
#include "editor/panels/HeaderBar.h"

namespace Brimlark::test
{
namespace
{
using namespace EditorColours;

// Compares red, green and blue within a tolerance, ignoring alpha.
bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// The middle pixel of meter segment c (1..16) of the meter at x.
juce::Colour segmentPixel (const juce::Image& image, int meterX, int c)
{
    // Segment c's rows start at 58 - 3c: segment 1 samples row 56, segment 16 row 11, two pixels
    // in from the meter's left.
    return image.getPixelAt (meterX + 2, 58 - 3 * c + 1);
}

class HeaderPicture : public EditorTest
{
protected:
    // Ticks first so the picture reflects the processor fields just set.
    juce::Image picture()
    {
        rig.tick();
        return rig.snapshot();
    }
};
} // namespace

TEST (HeaderMeters, SegmentsLightFromTheirLevelMinusAMargin)
{
    struct Case
    {
        float level;
        int lit; // segments 1..lit are lit
    };
    // The cases fit segment s lighting once the level reaches s/16 - 0.04: segment 1 at 0.0225, 8
    // at 0.5 (9 would need 0.5225), 15 at 0.9 (16 would need 0.96).
    for (const auto& c : { Case { 0.0f, 0 }, Case { 0.0224f, 0 }, Case { 0.0225f, 1 }, Case { 0.5f, 8 },
                           Case { 0.9f, 15 }, Case { 1.0f, 16 } })
        for (int s = 1; s <= kMeterSegments; ++s)
            EXPECT_EQ (meterSegmentLit (c.level, s), s <= c.lit) << "level " << c.level << " segment " << s;
    // Segments 7, 8, 12 and 15 sample the colour bands: teal, a new colour at 8, gold at 12 and
    // another at 15.
    EXPECT_EQ (meterSegmentColour (7), kSpecTeal);
    EXPECT_EQ (meterSegmentColour (8), juce::Colour (0xffa3e635));
    EXPECT_EQ (meterSegmentColour (12), kSpecGold);
    EXPECT_EQ (meterSegmentColour (15), juce::Colour (0xfff43f5e));
}

TEST_F (HeaderPicture, MetersAtZeroLightNoSegmentAndAtFullLightAll)
{
    processor().outputPeakLeft = 0.0f;
    processor().outputPeakRight = 1.0f;
    const auto image = picture();
    for (int c = 1; c <= kMeterSegments; ++c)
    {
        const auto colour = meterSegmentColour (c);
        // An unlit segment is its colour at 14% alpha over the header background; the left meter
        // at x 1168 shows that for peak 0, the right at 1175 the full colour for peak 1.
        EXPECT_TRUE (near (segmentPixel (image, 1168, c), kHeaderDarkBg.overlaidWith (colour.withAlpha (0.14f))))
            << "left segment " << c << " is unlit";
        EXPECT_TRUE (near (segmentPixel (image, 1175, c), colour)) << "right segment " << c << " is lit";
    }
}

TEST_F (HeaderPicture, ScopeSamplesBeyondFullScaleSitAtTheWellsEdges)
{
    struct Case
    {
        float sample;
        int row;
    };
    // The row is the pixel row holding the trace's y (10.1, 58.9, 22.3).
    for (const auto& c : { Case { 1.5f, 10 }, Case { -1.5f, 58 }, Case { 0.5f, 22 } })
    {
        // Filling the whole ring draws a flat trace at that sample's row.
        processor().scopeRing.fill (c.sample);
        const auto image = picture();
        // The trace is a gold line across the well; find the rows where it is drawn at x = 230.
        int first = -1, last = -1;
        // Column 230, rows 4 to 64, with a loose tolerance of 40 for antialiased edges; the trace
        // must cover the expected row and span at most four rows.
        for (int y = 4; y < 65; ++y)
            if (near (image.getPixelAt (230, y), kSpecGold, 40))
            {
                first = first < 0 ? y : first;
                last = y;
            }
        ASSERT_GE (first, 0) << "sample " << c.sample;
        EXPECT_LE (first, c.row) << "sample " << c.sample;
        EXPECT_GE (last, c.row) << "sample " << c.sample;
        EXPECT_LE (last - first, 3) << "sample " << c.sample;
    }
    // scopeTraceY is 34.5 minus 24.4 per unit, clamped to ±1: 1.5 gives 10.1, -7 gives 58.9, 0.5
    // gives 22.3, and NaN falls back to the centre, 34.5.
    EXPECT_FLOAT_EQ (scopeTraceY (1.5f), 10.1f);
    EXPECT_FLOAT_EQ (scopeTraceY (-7.0f), 58.9f);
    EXPECT_FLOAT_EQ (scopeTraceY (std::numeric_limits<float>::quiet_NaN()), 34.5f);
}

TEST_F (HeaderPicture, TheTraceStartsAtTheOldestSampleEveryFourthOne)
{
    for (int i = 0; i < kScopeSize; ++i)
        processor().scopeRing[(size_t) i] = (float) i / 1000.0f;
    // 300 wraps to 44, where the oldest sample sits, so point 0 reads sample 44.
    processor().scopeWritePos = 300; // taken modulo 256
    EXPECT_FLOAT_EQ (scopeTracePoint (processor(), 0).y, scopeTraceY (44.0f / 1000.0f));
    // Point 63 reads 63 × 4 = 252 samples on, 296 wrapped to 40, and is drawn at x 290.
    EXPECT_FLOAT_EQ (scopeTracePoint (processor(), 63).y, scopeTraceY ((float) ((44 + 252) % 256) / 1000.0f));
    EXPECT_FLOAT_EQ (scopeTracePoint (processor(), 63).x, 290.0f);
    // A negative write position wraps too: -5 becomes 251.
    processor().scopeWritePos = -5;
    EXPECT_FLOAT_EQ (scopeTracePoint (processor(), 0).y, scopeTraceY (251.0f / 1000.0f));
}

TEST_F (HeaderPicture, OverlaysOneAndTwoHideTheLowerPanelAndEveryTabWhileThreeKeepsThePanel)
{
    // Tab cell centres sit at 777.5 + 66 × cell + 31.5, so cell 0 is at x 809 and cell 2 at 941,
    // sampled on row 1.
    const auto tabLit = [] (const juce::Image& image, int cell)
    { return near (image.getPixelAt ((int) (777.5f + 66.0f * (float) cell + 31.5f), 1), kSpecGold); };
    // The ENV 1 tab of the ribbon is selected at first: its blue bar.
    const auto ribbonShown = [] (const juce::Image& image) { return near (image.getPixelAt (40, 388), kSpecBlue); };

    struct Case
    {
        int overlay;
        bool lowerPanel;
        int litCell; // -1: none
    };
    // Overlay 0 lights the first tab; 1 and 2 fill the lower area with the window colour and light
    // none; 3 keeps the ribbon but lights no tab.
    for (const auto& c : { Case { 0, true, 0 }, Case { 1, false, -1 }, Case { 2, false, -1 }, Case { 3, true, -1 } })
    {
        editor().setOverlay (c.overlay);
        const auto image = picture();
        EXPECT_EQ (ribbonShown (image), c.lowerPanel) << "overlay " << c.overlay;
        if (! c.lowerPanel)
        {
            EXPECT_TRUE (near (image.getPixelAt (500, 500), kWindowFill)) << "overlay " << c.overlay;
        }
        for (int cell = 0; cell < 5; ++cell)
            EXPECT_EQ (tabLit (image, cell), cell == c.litCell) << "overlay " << c.overlay << " cell " << cell;
    }
    editor().setOverlay (0);
    // Page 4 lights cell 2.
    editor().switchToPage (4);
    EXPECT_TRUE (tabLit (picture(), 2)) << "SPECTRUM is the third tab";
}

TEST_F (EditorTest, PackAndTimbreTextsFollowThePreset)
{
    // The init program gives fixed pack and timbre texts.
    EXPECT_EQ (headerPackText (processor()), "Init / Default");
    EXPECT_EQ (headerTimbreText (processor()), "Clean Sawtooth Init");
    processor().loadFactoryPreset (45); // n 44: category 1, sub-bank 1
    EXPECT_EQ (headerPackText (processor()), "Leads & Synths");
    EXPECT_EQ (headerTimbreText (processor()), "Analog, Synthwave & Mono Leads (09-16)");

    // For a user preset with no author the pack text is the pack name, and a description equal to
    // the pack name is left out of the timbre text.
    processor().isUserPreset = true;
    processor().authorName = "";
    processor().packName = "Night Pack";
    processor().categoryName = "Pads & Ambient";
    processor().description = "Night Pack";
    EXPECT_EQ (headerPackText (processor()), "Night Pack");
    EXPECT_EQ (headerTimbreText (processor()),
               juce::String (juce::CharPointer_UTF8 ("Night Pack \xc2\xb7 Pads & Ambient")));
    // An author replaces the pack name in the pack text; a different description is added in
    // parentheses after pack and category.
    processor().authorName = "Ada";
    processor().description = "slow swells";
    EXPECT_EQ (headerPackText (processor()), "Ada");
    EXPECT_EQ (headerTimbreText (processor()),
               juce::String (juce::CharPointer_UTF8 ("Night Pack \xc2\xb7 Pads & Ambient (slow swells)")));
    // The armed source's name is written in capitals inside the MOD text.
    EXPECT_EQ (armedSourceText (ModSource::Cycle3),
               juce::String (juce::CharPointer_UTF8 ("MOD: CYCLE 3 (Drag \xe2\x88\xa9)")));
}

TEST (HeaderLogo, IsFittedTo145Pixels)
{
    // The scale fits a measured width to 145 pixels, 145 / 100 = 1.45; a width of 0.5 counts as
    // unusable and falls back to 1.35.
    EXPECT_FLOAT_EQ (logoScale (100.0f), 1.45f);
    EXPECT_FLOAT_EQ (logoScale (0.5f), 1.35f) << "no usable measurement";
}

} // namespace Brimlark::test
