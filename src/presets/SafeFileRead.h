// Bounded reading of a library file: regular files only, never blocking, never past a size cap;
// and bytes from outside turned into text that is safe to walk.
#pragma once

#include <juce_core/juce_core.h>

namespace Brimlark
{

enum class FileReadStatus
{
    ok,
    missing,    // nothing at that path (or it vanished while being read)
    notAFile,   // a folder, a device, a pipe...
    tooLarge,   // over the cap the caller gave
    unreadable, // no permission, or a read error
    notXml      // read, but not a document of the expected kind
};

// Reads the whole of `file` into `bytes` when it is a regular file of at most `maxBytes` bytes.
// Pipes and devices are refused without being opened for reading, so nothing can block.
FileReadStatus readFileBytes (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& bytes);

// Reads at most `headBytes` from the start of a regular file of at most `maxBytes` bytes, and
// gives the file's whole size, so a caller can tell a short file from a cut head.
FileReadStatus readFileHead (const juce::File& file, std::size_t headBytes, std::size_t maxBytes,
                             juce::MemoryBlock& bytes, juce::int64& fileSize);

// UTF-8 bytes as text, every byte that does not belong to a well-formed sequence replaced by
// U+FFFD. The framework keeps such bytes in its strings as they are, and stepping over a broken
// lead byte near the end of a text walks past its terminator.
juce::String textFromUtf8 (const char* data, std::size_t size);
juce::String textFromUtf8 (const char* nullTerminated);

// A file's bytes as text: UTF-16 after its byte-order mark as the framework decodes it, anything
// else as UTF-8 (after a UTF-8 byte-order mark) as above.
juce::String textFromFileBytes (const juce::MemoryBlock& bytes);

} // namespace Brimlark
