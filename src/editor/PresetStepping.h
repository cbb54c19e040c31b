// The order "<" and ">" browse presets in: every factory program, then the user presets.
#pragma once

namespace Brimlark
{

struct PresetBrowseState
{
    int factoryCount = 0;
    int userCount = 0;
    bool isUserPreset = false;
    int userPresetIndex = -1;
    int presetIndex = 0;
};

// The browse position one step in `direction` (-1 or +1) from the active preset, wrapping around;
// positions below factoryCount are factory programs, the rest user presets. -1 when there is
// nothing to browse.
int presetStepTarget (const PresetBrowseState& state, int direction) noexcept;

} // namespace Brimlark
