// The editor window's lifetime as the audio side sees it.
#include "editor/BrimlarkAudioProcessorEditor.h"
#include "RigServices.h"
#include "plugin/BrimlarkAudioProcessor.h"

#include <gtest/gtest.h>

namespace Brimlark::test
{
namespace
{

// The equaliser's analyser curves move only while an editor is open: none before the first one
// opens, and they stay where they were once it closes; a second editor draws them again.
TEST (EditorLifetime, AnalyserCurvesMoveOnlyWhileAnEditorIsOpen)
{
    auto processor = std::make_unique<BrimlarkAudioProcessor>();
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;
    for (const int note : { 48, 55, 60, 64 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    const auto play = [&]
    {
        juce::AudioBuffer<float> block (2, 512);
        for (int b = 0; b < 8; ++b)
        {
            block.clear();
            processor->processBlock (block, midi);
            midi.clear();
        }
    };
    const auto openEditor = [&]
    {
        auto editor =
            std::make_unique<BrimlarkAudioProcessorEditor> (*processor, std::make_unique<snap::RigServices> (false));
        editor->stopTimer();
        return editor;
    };

    const auto resting = processor->masterEQ.preSpectrum;
    play();
    EXPECT_EQ (processor->masterEQ.preSpectrum, resting) << "drawn with no editor open";
    EXPECT_EQ (processor->masterEQ.postSpectrum, resting) << "drawn with no editor open";

    for (int opening = 0; opening < 2; ++opening)
    {
        const auto before = processor->masterEQ.preSpectrum;
        {
            const auto editor = openEditor();
            play();
            EXPECT_NE (processor->masterEQ.preSpectrum, before) << "not drawn in editor " << opening;
            EXPECT_NE (processor->masterEQ.postSpectrum, resting) << "not drawn in editor " << opening;
        }
        const auto closed = processor->masterEQ;
        play();
        EXPECT_EQ (processor->masterEQ.preSpectrum, closed.preSpectrum)
            << "drawn after editor " << opening << " closed";
        EXPECT_EQ (processor->masterEQ.postSpectrum, closed.postSpectrum)
            << "drawn after editor " << opening << " closed";
    }
}

} // namespace
} // namespace Brimlark::test
