// The catalogue command: `brimlark-catalogue DIR [--programs FIRST-LAST]`.
#pragma once

#include <juce_core/juce_core.h>

namespace Brimlark
{

int runCatalogueCommand (const juce::StringArray& args);

} // namespace Brimlark
