// The arpeggiator's shapes and octave orders.
#include "sequencers/ArpPattern.h"

#include <gtest/gtest.h>

#include <vector>

namespace Brimlark
{
namespace
{
// Sorts a copy of the held notes ascending and passes both orders to buildArpPattern, since some
// shapes read the sorted chord and others the pressing order. Only the first length entries of the
// fixed storage are kept, so {E, C, G} is handed over as sorted {60, 64, 67} and played {64, 60,
// 67}.
std::vector<int> patternOf (int shape, std::vector<int> played)
{
    auto sorted = played;
    std::sort (sorted.begin(), sorted.end());
    const auto p = buildArpPattern (shape, sorted.data(), played.data(), (int) played.size());
    return { p.values.begin(), p.values.begin() + p.length };
}

// Trims buildArpOctaves' fixed storage to its length, giving the octave offsets in the order they
// are visited.
std::vector<int> octavesOf (int mode, int range)
{
    const auto o = buildArpOctaves (mode, range);
    return { o.values.begin(), o.values.begin() + o.length };
}

constexpr int C = 60, D = 62, E = 64, G = 67;

// One table row: a shape, the keys in pressing order and the pattern expected from them.
struct ShapeCase
{
    int shape;
    std::vector<int> played; // in order of pressing
    std::vector<int> expected;
};

// Lets gtest name a failing row by shape name and keys instead of dumping the struct's bytes.
void PrintTo (const ShapeCase& c, std::ostream* os)
{
    *os << getArpShapeName (c.shape) << " over " << ::testing::PrintToString (c.played);
}

class ArpShapes : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P (ArpShapes, BuildTheirOrderFromTheHeldChord)
{
    const auto& c = GetParam();
    EXPECT_EQ (patternOf (c.shape, c.played), c.expected) << getArpShapeName (c.shape);
}

// The pair shapes pair the top or bottom note with every other note: PinkyUp over C D E G gives C
// G, D G, E G. An empty chord yields the single note 60, and the random, chord, acid and gate
// shapes leave their notes in ascending order here.
INSTANTIATE_TEST_SUITE_P (
    HeldChords, ArpShapes,
    ::testing::Values (ShapeCase { kArpUp, { E, C, G }, { C, E, G } }, ShapeCase { kArpDown, { E, C, G }, { G, E, C } },
                       ShapeCase { kArpUpDown, { E, C, G }, { C, E, G, G, E, C } },
                       ShapeCase { kArpDownUp, { E, C, G }, { G, E, C, C, E, G } },
                       ShapeCase { kArpUpAndDown, { E, C, G, D }, { C, D, E, G, E, D } },
                       ShapeCase { kArpUpAndDown, { E, C }, { C, E } }, // two notes: no way back to add
                       ShapeCase { kArpPinkyUp, { E, C, G, D }, { C, G, D, G, E, G } },
                       ShapeCase { kArpPinkyUpDown, { E, C, G, D }, { C, G, D, G, E, G, E, G, D, G } },
                       ShapeCase { kArpThumbUp, { E, C, G, D }, { C, D, C, E, C, G } },
                       ShapeCase { kArpThumbUpDown, { E, C, G, D }, { C, D, C, E, C, G, C, E, C, D } },
                       ShapeCase { kArpPinkyUp, { E }, { E } }, // pairs need two notes
                       ShapeCase { kArpThumbUpDown, { E }, { E } }, ShapeCase { kArpRandom, { E, C, G }, { C, E, G } },
                       ShapeCase { kArpRandomOnce, { E, C, G }, { C, E, G } },
                       ShapeCase { kArpOrder, { E, C, G }, { E, C, G } },
                       ShapeCase { kArpChord, { E, C, G }, { C, E, G } },
                       ShapeCase { kArpAcidStep, { E, C, G }, { C, E, G } },
                       ShapeCase { kArpTranceGate, { E, C, G }, { C, E, G } }, ShapeCase { kArpUp, {}, { 60 } },
                       ShapeCase { 99, { E, C, G }, { C, E, G } })); // an unknown shape reads "Up"

// One row: an octave mode, a range in octaves and the offsets expected.
struct OctaveCase
{
    int mode, range;
    std::vector<int> expected;
};

void PrintTo (const OctaveCase& c, std::ostream* os)
{
    *os << getArpTransposeModeName (c.mode) << " range " << c.range;
}

class ArpOctaves : public ::testing::TestWithParam<OctaveCase>
{
};

TEST_P (ArpOctaves, VisitTheRangeInTheModesOrder)
{
    const auto& c = GetParam();
    EXPECT_EQ (octavesOf (c.mode, c.range), c.expected);
}

// A range of n visits n + 1 octaves, 0 through n. UpDown and DownUp skip the repeated ends, so
// range 3 gives six offsets. Ranges are clamped to ±4, so 40 acts as 4 and -100 as -4.
INSTANTIATE_TEST_SUITE_P (
    Ranges, ArpOctaves,
    ::testing::Values (OctaveCase { kArpTransposeUp, 0, { 0 } }, OctaveCase { kArpTransposeUp, 2, { 0, 1, 2 } },
                       OctaveCase { kArpTransposeDown, 2, { 2, 1, 0 } },
                       OctaveCase { kArpTransposeUpDown, 3, { 0, 1, 2, 3, 2, 1 } },
                       OctaveCase { kArpTransposeDownUp, 3, { 3, 2, 1, 0, 1, 2 } },
                       OctaveCase { kArpTransposeRandom, 1, { 0, 1 } }, OctaveCase { kArpTransposeOrder, 1, { 0, 1 } },
                       OctaveCase { kArpTransposeUp, -2, { 0, -1, -2 } },     // negative ranges go down
                       OctaveCase { kArpTransposeUp, 40, { 0, 1, 2, 3, 4 } }, // limited to 4
                       OctaveCase { kArpTransposeDownUp, -100, { -4, -3, -2, -1, 0, -1, -2, -3 } }));

// Holds all 128 MIDI notes so every shape builds its longest pattern, which must fit
// kMaxArpPatternLength and still reach each note at least once.
TEST (ArpPatternLimits, TheLongestShapesOverEveryNoteStayInTheirStorage)
{
    std::vector<int> all;
    for (int n = 0; n < 128; ++n)
        all.push_back (n);
    for (int shape = 0; shape < kNumArpShapes; ++shape)
    {
        const auto p = patternOf (shape, all);
        EXPECT_LE (p.size(), kMaxArpPatternLength);
        EXPECT_GE (p.size(), 128u) << getArpShapeName (shape);
    }
}

} // namespace
} // namespace Brimlark
