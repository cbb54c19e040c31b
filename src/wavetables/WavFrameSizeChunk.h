// The "clm " chunk by which wavetable synths mark a WAV file as a table and declare its frame size.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Brimlark
{

// The frame size a RIFF WAVE stream declares in a "clm " chunk (text "<!>" and the size in digits),
// read from the stream's current position; empty when the stream is not a RIFF WAVE, has no such
// chunk, or the chunk carries no number. A declared size is returned as written, however absurd
// (at most 10^12), so the caller can name it. The stream's position is left anywhere.
std::optional<juce::int64> readDeclaredFrameSize (juce::InputStream& stream);

// Adds a "clm " chunk declaring `frameSize`-sample frames right before the "data" chunk of the WAV
// file held in `wav`, and corrects the RIFF size. False (and `wav` unchanged) when it is not a
// RIFF WAVE with a data chunk.
bool insertFrameSizeChunk (juce::MemoryBlock& wav, int frameSize);

} // namespace Brimlark
