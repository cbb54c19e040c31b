// The catalogue's picture: one small spectrogram per program in a grid, each labelled with number and name.
#pragma once

#include "catalogue/SoundFigures.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Brimlark
{

// Tile size of one spectrogram (the label sits above it).
constexpr int kSheetTileWidth = 200;
constexpr int kSheetTileHeight = 80;
constexpr int kSheetColumns = 16;

struct SheetEntry
{
    juce::String label; // "001 Submarine 808 Glide"
    int category = 0;
    Spectrogram spectrogram; // kSheetTileWidth columns, kSheetTileHeight rows
};

juce::Image drawCatalogueSheet (const std::vector<SheetEntry>& entries);

} // namespace Brimlark
