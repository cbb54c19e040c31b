// An editor built without a host: a processor that has rendered a few blocks of a held chord, an
// editor on a fixed clock, and a way to take its picture.
#pragma once

#include "PointerDriver.h"
#include "RigServices.h"
#include "editor/BrimlarkAudioProcessorEditor.h"
#include "plugin/BrimlarkAudioProcessor.h"

#include <memory>

namespace Brimlark::snap
{

constexpr juce::int64 kRigSeed = 0x5eed2026;
constexpr double kRigSampleRate = 48000.0;
constexpr int kRigBlockSize = 512;

// Pins the default sans-serif face to DejaVu Sans, so pictures do not depend on which fonts are installed.
void useFixedFont();

struct SnapRig
{
    // With `frameworkMenus`, menus are the framework's own (a display is needed).
    explicit SnapRig (bool frameworkMenus = false, bool renderChord = true);
    ~SnapRig();

    // Renders `blocks` blocks; the chord, when the rig plays one, keeps sounding.
    void render (int blocks);
    // One timer tick, as the 16 ms timer would run it.
    void tick();
    juce::Image snapshot();

    std::unique_ptr<BrimlarkAudioProcessor> processor;
    RigServices* services = nullptr; // owned by the editor
    std::unique_ptr<BrimlarkAudioProcessorEditor> editor;
    std::unique_ptr<PointerDriver> pointer;

private:
    juce::MidiBuffer pending;
};

// Whether the framework can reach a display (menus need one).
bool displayAvailable();

} // namespace Brimlark::snap
