// Arbitrary bytes given to the processor as a host's state blob or as a preset document's text,
// then a few blocks played: the input path the state and preset fuzz targets and the corpus
// replay test share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Brimlark
{

class BrimlarkAudioProcessor;

// The bytes as a state blob: as they are, and behind a well-formed header. Returns false when the
// processor afterwards renders a sample that is not finite or escapes the soft clip.
bool fuzzStateInput (const uint8_t* data, size_t size, BrimlarkAudioProcessor& processor);

// The bytes as the text of a preset document, loaded when it parses. Returns false as above.
bool fuzzPresetDocument (const uint8_t* data, size_t size, BrimlarkAudioProcessor& processor);

} // namespace Brimlark
