// The named scenes of the snapshot tool.
#include "SnapScenes.h"

namespace Brimlark::snap
{
namespace
{
// Lists the snapshot tool's scenes, each with a name, a description, whether it needs framework
// menus and a set-up step. renderSnapScene builds a fresh rig per scene, runs the set-up, ticks
// the editor once and takes its picture, so scenes share no state. The points below are
// editor-local positions shared by several scenes.
const juce::Point<float> kOutputKnob { 1134.0f, 28.0f };
const juce::Point<float> kEnv1Tab { 30.0f, 401.0f };
const juce::Point<float> kEnv2Tab { 112.0f, 401.0f };

void showPage (SnapRig& rig, int page)
{
    rig.editor->switchToPage (page);
}

// A bipolar slot on the OUTPUT knob, so its rings and badge show.
void modulateOutput (SnapRig& rig)
{
    rig.processor->assignModulation ((int) ModSource::Env1, (int) ModDestination::OutputGain, 0.3f);
    // Every slot aimed at the output gain becomes bipolar, the one just assigned included.
    for (auto& slot : rig.processor->modSlots)
        if (slot.destination == (int) ModDestination::OutputGain)
            slot.bipolar = true;
    // Lets the editor's hit zones take in the new slot.
    rig.editor->rebuildInteractiveZones();
}
} // namespace

const std::vector<SnapScene>& snapScenes()
{
    // Built once on first call; listing order differs from page order, as the page numbers show.
    static const std::vector<SnapScene> scenes {
        { "synth", "the SYNTH tab", false, [] (SnapRig& rig) { showPage (rig, 0); } },
        { "rack", "the RACK FX tab", false, [] (SnapRig& rig) { showPage (rig, 2); } },
        { "spectrum", "the SPECTRUM tab", false, [] (SnapRig& rig) { showPage (rig, 4); } },
        { "patchbay", "the PATCHBAY tab", false, [] (SnapRig& rig) { showPage (rig, 3); } },
        { "console", "the CONSOLE tab", false, [] (SnapRig& rig) { showPage (rig, 1); } },
        { "arp-steps", "the arpeggiator step view over the synth page, arpeggiator on", false,
          [] (SnapRig& rig)
          {
              rig.processor->arp.enabled = true;
              rig.processor->arp.velocityEnabled = true;
              rig.processor->arp.velocityDecay = 0.3f;
              rig.processor->arp.velocityTarget = 0.2f;
              rig.processor->arp.activeSlotParams().shape = kArpTranceGate;
              rig.editor->setOverlay (3);
          } },
        { "wavetable-overlay", "the wavetable editor overlay (no lower panel, no tab lit)", false,
          [] (SnapRig& rig) { rig.editor->setOverlay (1); } },
        { "modulated-knob", "OUTPUT modulated by ENV 1, bipolar", false, modulateOutput },
        { "armed-source", "ENV 2 clicked: armed, the header shows MOD: ENV 2", false,
          [] (SnapRig& rig) { rig.pointer->click (kEnv2Tab); } },
        { "source-drag", "ENV 1 dragged onto the OUTPUT knob, not yet dropped", false,
          [] (SnapRig& rig)
          {
              rig.pointer->press (kEnv1Tab);
              // The rig clock moves only when told, so 200 ms are added between the press and the
              // first drag.
              rig.services->advance (200.0);
              // Drags to a point away from both, then onto the knob, with no release, so the
              // picture shows the drag in progress.
              rig.pointer->dragTo ({ 600.0f, 200.0f });
              rig.pointer->dragTo (kOutputKnob);
          } },
        { "knob-drag", "the OUTPUT knob held and turned up", false,
          [] (SnapRig& rig)
          {
              rig.pointer->press (kOutputKnob);
              rig.pointer->dragTo (kOutputKnob.translated (0.0f, -20.0f));
          } },
        { "header-menu", "the MENU pop-up", true,
          [] (SnapRig& rig) {
              // Pressed and not released; this scene asks for a display, so the framework shows
              // the menu.
              rig.pointer->press ({ 360.0f, 18.0f });
          } },
        { "preset-menu", "the preset collection pop-up", true,
          [] (SnapRig& rig) {
              rig.pointer->press ({ 560.0f, 18.0f });
          } },
        { "knob-menu", "the OUTPUT knob's modulation pop-up, ENV 1 assigned and ENV 2 armed", true,
          [] (SnapRig& rig)
          {
              modulateOutput (rig);
              rig.pointer->click (kEnv2Tab);
              // A right-button press on the knob, after a click armed ENV 2.
              rig.pointer->press (kOutputKnob, PointerDriver::kRight);
          } },
    };
    return scenes;
}

const SnapScene* findSnapScene (const juce::String& name)
{
    for (const auto& scene : snapScenes())
        if (name == scene.name)
            return &scene;
    return nullptr;
}

juce::Image renderSnapScene (const SnapScene& scene)
{
    SnapRig rig (scene.needsDisplay);
    scene.setUp (rig);
    // One tick after set-up lets the editor's timer work see the scene's changes before the
    // picture.
    rig.tick();
    return rig.snapshot();
}

} // namespace Brimlark::snap
