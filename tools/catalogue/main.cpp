// brimlark-catalogue: renders every factory program's phrase and writes WAVs, programs.md and programs.png.
#include "catalogue/CatalogueCommand.h"

#include <juce_events/juce_events.h>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return Brimlark::runCatalogueCommand (args);
}
