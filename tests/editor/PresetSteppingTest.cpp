// "<" and ">" browse every factory program, then the user presets, wrapping at both ends.
#include "editor/PresetStepping.h"

#include <gtest/gtest.h>

namespace Brimlark
{

TEST (PresetStepping, BrowsesFactoryThenUserPresetsAndWraps)
{
    struct Case
    {
        PresetBrowseState state;
        int direction;
        int target;
    };
    const std::vector<Case> cases {
        { { 257, 3, false, -1, 0 }, -1, 259 },  // "<" on the init program: the last user preset
        { { 257, 0, false, -1, 0 }, -1, 256 },  // ... or the last factory program
        { { 257, 3, true, 2, 40 }, 1, 0 },      // ">" on the last user preset: factory 0
        { { 257, 3, false, -1, 256 }, 1, 257 }, // the last factory program steps into the user list
        { { 257, 3, true, 0, 5 }, -1, 256 },    // the first user preset steps back to the factory list
        { { 257, 3, true, 9, 0 }, -1, 258 },    // a stale user index is clamped to the list
        { { 257, 3, true, -1, 12 }, 1, 258 },   // a user preset loaded from a file counts as the first
        { { 257, 0, true, -1, 12 }, 1, 13 },    // ... unless there is no list at all
        { { 257, 0, false, -1, 999 }, 1, 0 },   // an index past the list is clamped to the last
        { { 0, 0, false, -1, 0 }, 1, -1 },      // nothing to browse
    };
    for (const auto& c : cases)
        EXPECT_EQ (presetStepTarget (c.state, c.direction), c.target)
            << c.state.userCount << " users, user " << c.state.isUserPreset << " " << c.state.userPresetIndex
            << ", factory " << c.state.presetIndex << ", step " << c.direction;
}

} // namespace Brimlark
