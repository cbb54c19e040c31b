// Draws the catalogue sheet with the framework's software renderer: spectrogram pixels, labels and category bands.
#include "catalogue/CatalogueSheet.h"

#include <array>

namespace Brimlark
{
namespace
{
// Height of the label strip above each tile; its bottom 2 pixels carry the category band.
constexpr int kLabelHeight = 15;
constexpr int kGap = 6;
constexpr int kTitleHeight = 34;
// Spectrogram levels map linearly from -96 dB to the first heat colour and -6 dB to the last;
// levels outside that range are clamped.
constexpr float kFloorDb = -96.0f, kTopDb = -6.0f;

// Dark blue through violet and orange to pale yellow, from the floor to the top.
std::array<juce::PixelARGB, 256> makeHeatColours()
{
    juce::ColourGradient g (juce::Colour (0xff05060f), 0.0f, 0.0f, juce::Colour (0xfffff3b0), 1.0f, 0.0f, false);
    g.addColour (0.3, juce::Colour (0xff2a1a6e));
    g.addColour (0.55, juce::Colour (0xff9b2a7a));
    g.addColour (0.8, juce::Colour (0xfff07a2a));
    std::array<juce::PixelARGB, 256> lut {};
    // 256 evenly spaced samples of the gradient, so each pixel's colour is a single table lookup.
    for (int i = 0; i < 256; ++i)
        lut[(size_t) i] = g.getColourAtPosition (i / 255.0).getPixelARGB();
    return lut;
}

// One accent per category, for the band under each label.
const std::array<juce::Colour, 8> kCategoryColours { juce::Colour (0xffe0604a), juce::Colour (0xfff0b040),
                                                     juce::Colour (0xff6ac0e0), juce::Colour (0xff70d090),
                                                     juce::Colour (0xffc090f0), juce::Colour (0xffe08ab0),
                                                     juce::Colour (0xff60e0d0), juce::Colour (0xffb0b0b0) };

// Nearest-neighbour scaling from the spectrogram's grid onto one tile; with a 200 by 80
// spectrogram each pixel reads exactly one cell.
void drawSpectrogram (juce::Image& image, const Spectrogram& s, int x0, int y0,
                      const std::array<juce::PixelARGB, 256>& lut)
{
    const juce::Image::BitmapData pixels (image, x0, y0, kSheetTileWidth, kSheetTileHeight,
                                          juce::Image::BitmapData::writeOnly);
    for (int x = 0; x < kSheetTileWidth; ++x)
        for (int y = 0; y < kSheetTileHeight; ++y)
        {
            const int column = x * s.columns / kSheetTileWidth;
            const int row = (kSheetTileHeight - 1 - y) * s.rows / kSheetTileHeight; // low notes at the bottom
            // Example: -51 dB gives t = 45 / 90 = 0.5, which picks table entry 128.
            const float t = juce::jlimit (0.0f, 1.0f, (s.at (column, row) - kFloorDb) / (kTopDb - kFloorDb));
            // Pixels go straight into the image's ARGB data rather than through Graphics, one cell
            // value per pixel.
            auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            *p = lut[(size_t) juce::roundToInt (t * 255.0f)];
        }
}
} // namespace

juce::Image drawCatalogueSheet (const std::vector<SheetEntry>& entries)
{
    // Rounded-up division: 17 entries in 16 columns need 2 rows of tiles.
    const int rows = ((int) entries.size() + kSheetColumns - 1) / kSheetColumns;
    const int cellW = kSheetTileWidth + kGap, cellH = kLabelHeight + kSheetTileHeight + kGap;
    // Width is 6 + 16 × 206 = 3302 pixels; each row of tiles adds 101 pixels of height below the
    // 40 pixels of title and gap.
    juce::Image image (juce::Image::ARGB, kGap + kSheetColumns * cellW, kTitleHeight + kGap + rows * cellH, true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff16171c));

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    g.drawText ("Brimlark factory programs: spectrograms of each program's phrase (30 Hz - 20 kHz, log scale)", kGap, 6,
                image.getWidth() - 2 * kGap, kTitleHeight - 8, juce::Justification::centredLeft);

    const auto lut = makeHeatColours();
    g.setFont (juce::Font (11.5f));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        const int x = kGap + (int) (i % kSheetColumns) * cellW;
        const int y = kTitleHeight + kGap + (int) (i / kSheetColumns) * cellH;
        // A category outside 0-7 takes the colour of the nearest end.
        g.setColour (kCategoryColours[(size_t) juce::jlimit (0, 7, e.category)]);
        g.fillRect (x, y + kLabelHeight - 2, kSheetTileWidth, 2);
        g.setColour (juce::Colour (0xffe8e8ec));
        // The label may be squeezed to 80 % of its width to fit on its single line.
        g.drawFittedText (e.label, x, y, kSheetTileWidth, kLabelHeight - 2, juce::Justification::centredLeft, 1, 0.8f);
        if (e.spectrogram.columns > 0)
            drawSpectrogram (image, e.spectrogram, x, y + kLabelHeight, lut);
    }
    return image;
}

} // namespace Brimlark
