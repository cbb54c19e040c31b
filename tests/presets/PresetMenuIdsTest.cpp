// The preset collection menu's item numbers: every range its own, however large the library.
#include "presets/PresetMenuIds.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace Brimlark::testing
{
namespace
{
using namespace PresetMenuIds;

TEST (PresetMenuIds, TheListedNumbersStayAndLargeLibrariesNeverShareOne)
{
    // User presets 0 to 2999 fill 5000 to 7999 and packs 0 to 1999 fill 8000 to 9999; a negative
    // index or kRangeWidth gives 0, meaning no item.
    EXPECT_EQ (userPresetItem (0), 5000);
    EXPECT_EQ (userPresetItem (2999), 7999);
    EXPECT_EQ (packExportItem (0), 8000);
    EXPECT_EQ (packExportItem (1999), 9999);
    EXPECT_EQ (userPresetItem (-1), 0);
    EXPECT_EQ (packExportItem (-1), 0);
    EXPECT_EQ (userPresetItem (kRangeWidth), 0);
    EXPECT_EQ (packExportItem (kRangeWidth), 0);

    // The fixed items of the menu, the factory programs, then every user preset and pack.
    std::unordered_set<int> used { 1, 2, 10, 11, 12, 13, 14, 15, 16, 17 };
    // Factory items are reserved first so a collision with any later range fails the insert.
    for (int i = 0; i < kFactoryCount; ++i)
        ASSERT_TRUE (used.insert (kFirstFactory + i).second);
    // Every index up to kRangeWidth - 1, beyond the listed 3000 and 2000, must get a fresh item
    // that maps back to the same index and to nothing else.
    for (int j = 0; j < kRangeWidth; ++j)
    {
        const int item = userPresetItem (j);
        ASSERT_TRUE (used.insert (item).second) << "preset " << j;
        ASSERT_EQ (userPresetOfItem (item), j);
        ASSERT_EQ (packOfExportItem (item), -1);
        ASSERT_EQ (factoryProgramOfItem (item), -1);
    }
    for (int k = 0; k < kRangeWidth; ++k)
    {
        const int item = packExportItem (k);
        ASSERT_TRUE (used.insert (item).second) << "pack " << k;
        ASSERT_EQ (packOfExportItem (item), k);
        ASSERT_EQ (userPresetOfItem (item), -1);
    }
    // Numbers outside every range decode to -1 for both kinds.
    for (const int fixed : { 0, 1, 2, 10, 17, 99, 4999, 10000, 999999, 3000000 })
    {
        EXPECT_EQ (userPresetOfItem (fixed), -1) << fixed;
        EXPECT_EQ (packOfExportItem (fixed), -1) << fixed;
    }
    // Item 100 is program 0 and 356 is program 256.
    EXPECT_EQ (factoryProgramOfItem (100), 0);
    EXPECT_EQ (factoryProgramOfItem (356), 256);
}

} // namespace
} // namespace Brimlark::testing
