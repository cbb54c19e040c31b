// The named scenes of the snapshot tool: each sets a rig up to show one view of the editor. Every
// editor area adds its own scenes here.
#pragma once

#include "SnapRig.h"

#include <functional>
#include <vector>

namespace Brimlark::snap
{

struct SnapScene
{
    const char* name;
    const char* description;
    bool needsDisplay; // shows a framework menu
    std::function<void (SnapRig&)> setUp;
};

const std::vector<SnapScene>& snapScenes();
const SnapScene* findSnapScene (const juce::String& name);

// A picture of `scene`: a fresh rig, the scene's set-up, one tick, the snapshot.
juce::Image renderSnapScene (const SnapScene& scene);

} // namespace Brimlark::snap
