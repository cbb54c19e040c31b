// The formula generators of the all-frames menu: each writes a 64-frame table from one formula.
#pragma once

namespace Brimlark
{

constexpr int kFirstFormulaGenerator = 10;
constexpr int kLastFormulaGenerator = 17;

// The value of generator 10..17 at morph position z (frame / 63) and cycle position x (i / 2048),
// before the frame is normalised. 0 for any other number.
float formulaGeneratorValue (int generator, float z, float x) noexcept;

// Fills frame `frameIndex` (0..63) with the generator's values and normalises it.
void generateFormulaFrame (int generator, int frameIndex, float* frame) noexcept;

} // namespace Brimlark
