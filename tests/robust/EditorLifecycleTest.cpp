// The editor opened and closed again and again while the audio thread plays: each window ticks,
// paints, is dragged on and closes with a menu open, whose late answer must find nothing to do.
#include "SnapRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Brimlark
{
namespace
{
constexpr int kCycles = 200;
const juce::Point<float> kOutputKnob { 1134.0f, 30.0f };
const juce::Point<float> kEnvTab { 112.0f, 401.0f };
const juce::Point<float> kPresetName { 560.0f, 18.0f };

// Plays a chord on and off, block after block, until stopped.
class AudioThread
{
public:
    explicit AudioThread (BrimlarkAudioProcessor& p) : processor (p)
    {
        processor.prepareToPlay (48000.0, 256);
        thread = std::thread ([this] { run(); });
    }
    ~AudioThread()
    {
        stop = true;
        thread.join();
    }
    int blocks() const { return rendered.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        for (int block = 0; ! stop; ++block)
        {
            juce::MidiBuffer midi;
            for (int note : { 48, 55, 64 })
            {
                if (block % 16 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), 0);
                if (block % 16 == 9)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            }
            buffer.clear();
            processor.processBlock (buffer, midi);
            rendered.fetch_add (1);
        }
    }

    BrimlarkAudioProcessor& processor;
    std::atomic<bool> stop { false };
    std::atomic<int> rendered { 0 };
    std::thread thread;
};

void paintInto (juce::Image& image, juce::Component& editor)
{
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
}
} // namespace

TEST (EditorLifecycle, OpenAndCloseWhileTheAudioThreadPlays)
{
    snap::useFixedFont();
    BrimlarkAudioProcessor processor;
    processor.loadFactoryPreset (5);
    AudioThread audio (processor);
    juce::Image image (juce::Image::ARGB, BrimlarkAudioProcessorEditor::kWidth, BrimlarkAudioProcessorEditor::kHeight,
                       false);

    for (int cycle = 0; cycle < kCycles; ++cycle)
    {
        auto services = std::make_unique<snap::RigServices>();
        auto* rigServices = services.get();
        auto editor = std::make_unique<BrimlarkAudioProcessorEditor> (processor, std::move (services));
        editor->stopTimer();
        snap::PointerDriver pointer (*editor);
        processor.editorPage = cycle % 5;

        editor->timerCallback();
        paintInto (image, *editor);
        pointer.press (kOutputKnob);
        pointer.dragTo (kOutputKnob.translated (0.0f, (float) (cycle % 60) - 30.0f));
        processor.zonesDirty = true; // automation arriving mid-drag
        editor->timerCallback();
        paintInto (image, *editor);
        pointer.release();
        pointer.press (kEnvTab);
        rigServices->advance (200.0);
        pointer.dragTo (kOutputKnob);
        paintInto (image, *editor);
        pointer.release();

        pointer.click (kPresetName);
        ASSERT_NE (rigServices->lastMenu(), nullptr);
        auto lateAnswer = rigServices->lastMenu()->onClose;
        editor.reset(); // closed with the menu open
        lateAnswer (100 + 9);
        ASSERT_EQ (processor.presetIndex, 5) << "cycle " << cycle;
    }
    EXPECT_GT (audio.blocks(), 0);
    for (auto* p : processor.hostParameters)
        EXPECT_FALSE (p->gestureActive) << p->getParameterID();
}

// The framework's own menus, which need a display: closing the window dismisses them, and their
// callbacks, delivered afterwards, do nothing.
TEST (EditorLifecycle, FrameworkMenusOutliveNoEditor)
{
    if (! snap::displayAvailable())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    snap::useFixedFont();
    BrimlarkAudioProcessor processor;
    processor.loadFactoryPreset (5);
    AudioThread audio (processor);
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        auto editor = std::make_unique<BrimlarkAudioProcessorEditor> (processor);
        editor->stopTimer();
        snap::PointerDriver pointer (*editor);
        pointer.click (cycle % 2 == 0 ? kPresetName : juce::Point<float> { 360.0f, 18.0f });
        pointer.click (kOutputKnob, snap::PointerDriver::kRight); // closes it, opens the knob's
        EXPECT_GT (editor->getNumChildComponents(), 0) << "the menu is a child of the editor";
        editor.reset();
    }
    // The dismissed menus' callbacks arrive through the message loop, after every window is gone.
    auto* messages = juce::MessageManager::getInstance();
    juce::MessageManager::callAsync ([messages] { messages->stopDispatchLoop(); });
    messages->runDispatchLoop();
    EXPECT_EQ (processor.presetIndex, 5);
}

} // namespace Brimlark
