// brimlark-render: plays notes or a MIDI file through the synth without a host and writes a WAV.
#include "render/RenderCommand.h"

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return Brimlark::runRenderCommand (args);
}
