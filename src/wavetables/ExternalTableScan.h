// The folders the bank looks in for external tables when it is built.
#pragma once

#include <juce_core/juce_core.h>

namespace Brimlark
{

// At most this many external tables are added.
constexpr int kMaxExternalTables = 8;

// The fixed folder of the other platform's layout (absent here), then Brimlark/Tables in the
// user's data folder: $XDG_DATA_HOME when it is set to an absolute path, else ~/.local/share.
juce::Array<juce::File> externalTableFolders();

} // namespace Brimlark
