// Arbitrary bytes given to the processor as a host's state blob, as a preset document's text or
// as a file imported into the user's library, then a few blocks played: the input path the state,
// preset and pack fuzz targets and the corpus replay test share.
#pragma once

#include <juce_core/juce_core.h>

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

// The bytes as a file imported into an empty user library whose home folder lies a few folders
// deep inside `sandbox`, a folder nothing else uses: HOME and XDG_CONFIG_HOME are pointed there.
// Returns false when the import wrote anything in `sandbox` outside the presets root, counted
// more presets than it left files, gave no status text, or the processor then plays unsafely.
// The library is emptied again before returning.
bool fuzzPackImport (const uint8_t* data, size_t size, BrimlarkAudioProcessor& processor, const juce::File& sandbox);

} // namespace Brimlark
