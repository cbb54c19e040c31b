// The order "<" and ">" browse presets in.
#include "editor/PresetStepping.h"

#include <algorithm>

namespace Brimlark
{

int presetStepTarget (const PresetBrowseState& state, int direction) noexcept
{
    const int factory = std::max (state.factoryCount, 0);
    const int user = std::max (state.userCount, 0);
    const int total = factory + user;
    if (total == 0)
        return -1;
    // A user preset active without a list entry (loaded from a file) counts as the first one.
    int current;
    if (state.isUserPreset && user > 0)
        current = factory + std::clamp (state.userPresetIndex, 0, user - 1);
    else
        current = std::clamp (state.presetIndex, 0, std::max (factory - 1, 0));
    const int next = (current + direction) % total;
    return next < 0 ? next + total : next;
}

} // namespace Brimlark
