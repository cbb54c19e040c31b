// An editor built without a host, with a rendered processor, a fixed clock and snapshots.
#include "SnapRig.h"

#include <cstdlib>

namespace Brimlark::snap
{

void useFixedFont()
{
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName ("DejaVu Sans");
    juce::Typeface::clearTypefaceCache();
}

bool displayAvailable()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

SnapRig::SnapRig (bool frameworkMenus, bool renderChord)
{
    useFixedFont();
    processor = std::make_unique<BrimlarkAudioProcessor>();
    processor->prepareToPlay (kRigSampleRate, kRigBlockSize);
    processor->seedRandomGenerators (kRigSeed);
    if (renderChord)
    {
        // The chord plays as if the editor had been open all along, so its pictures show drawn curves.
        processor->analyserCurvesShown = true;
        for (int note : { 48, 55, 60, 64 })
            pending.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        render (24);
    }
    auto rigServices = std::make_unique<RigServices> (frameworkMenus);
    services = rigServices.get();
    editor = std::make_unique<BrimlarkAudioProcessorEditor> (*processor, std::move (rigServices));
    // The rig drives the timer by hand: a running one would tick at moments no test chose.
    editor->stopTimer();
    pointer = std::make_unique<PointerDriver> (*editor);
    tick();
}

SnapRig::~SnapRig()
{
    pointer.reset();
    editor.reset();
    processor.reset();
}

void SnapRig::render (int blocks)
{
    juce::AudioBuffer<float> buffer (2, kRigBlockSize);
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        midi.swapWith (pending);
        processor->processBlock (buffer, midi);
    }
}

void SnapRig::tick()
{
    editor->timerCallback();
}

juce::Image SnapRig::snapshot()
{
    return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
}

} // namespace Brimlark::snap
