// The shape of a wavetable: 64 frames of 2048 samples, one cycle each.
#pragma once

namespace Brimlark
{

constexpr int kFramesPerTable = 64;
constexpr int kSamplesPerFrame = 2048; // a power of two: reads wrap with a mask
// A table's source audio (of an imported sample), also a power of two for wrapping reads.
constexpr int kSourceAudioLength = 16384;

} // namespace Brimlark
