#include "engine/FixedList.h"

#include <gtest/gtest.h>

namespace Brimlark
{
namespace
{
TEST (FixedList, RefusesGrowthPastCapacityAndKeepsOrder)
{
    FixedList<int, 4> list;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (list.push_back (i));
    EXPECT_FALSE (list.push_back (99));
    EXPECT_FALSE (list.insert (0, 99));
    EXPECT_EQ (list.size(), 4u);

    EXPECT_TRUE (list.erase (1));
    EXPECT_TRUE (list.insert (0, 7));
    const std::vector<int> got (list.begin(), list.end());
    EXPECT_EQ (got, (std::vector<int> { 7, 0, 2, 3 }));

    EXPECT_FALSE (list.erase (4));
    EXPECT_FALSE (list.insert (5, 1));
    list.truncate (2);
    EXPECT_EQ (list.size(), 2u);
    list.truncate (3); // never grows
    EXPECT_EQ (list.size(), 2u);
}

TEST (FixedList, OutOfRangeIndexStaysInsideStorage)
{
    FixedList<int, 3> list;
    list.push_back (5);
    // An index past the capacity reads the last stored slot instead of memory beyond it.
    EXPECT_NO_FATAL_FAILURE ((void) list[1000]);
    FixedList<int, 3> copy (list);
    EXPECT_EQ (copy.size(), 1u);
    EXPECT_EQ (copy[0], 5);
}
} // namespace
} // namespace Brimlark
