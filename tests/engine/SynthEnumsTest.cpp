/*
 * Checks the text lookups over the synth's enum values. Each lookup must give its label for values
 * in range and a fixed fallback for values outside it. One parameterised test runs a table of
 * cases through small wrappers. Separate tests cover four things: mod destination texts are unique
 * and grouped, FX accent colours fall back for unknown units, normalised host values map to the
 * nearest member, and route menu texts change with the mixer strip.
 */
#include "engine/SynthEnums.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <set>

namespace Brimlark
{
namespace
{
// One table row: a label for failure messages, the lookup to call, the value to pass and the exact
// text it must return.
struct NameCase
{
    const char* what;
    // Plain function pointer, so every getter is reached through a wrapper below that gives it
    // this same int-to-String type.
    juce::String (*lookup) (int);
    int value;
    const char* expected;
};

class EnumNames : public ::testing::TestWithParam<NameCase> {};

TEST_P (EnumNames, TextAndFallback)
{
    const auto& c = GetParam();
    // Streaming the label and value means a failing row names both the lookup and the input, since
    // rows share one test body.
    EXPECT_EQ (c.lookup (c.value), juce::String (c.expected)) << c.what << " " << c.value;
}

// Thin adapters: each one only forwards to its getter, so they can sit in the NameCase pointer
// field.
juce::String modSource (int v) { return getModSourceName (v); }
juce::String modDest (int v) { return getModDestName (v); }
juce::String warp (int v) { return getWarpModeName (v); }
juce::String filter (int v) { return getFilterModelName (v); }
juce::String fx (int v) { return getFXUnitName (v); }
juce::String badge (int v) { return getRouteDestBadge (v); }
juce::String route (int v) { return getRouteDestName (v); }
juce::String strip (int v) { return getMixerChannelName (v); }
juce::String stem (int v) { return getMixerChannelIdStem (v); }
juce::String engine (int v) { return getOscEngineModeName (v); }

// Beyond the labels, rows pin each fallback. Source gives "---" past both ends (28, -1), and dest
// gives it at 136. Warp gives "OFF" at 24 and -3, and filter gives "LADDER LP 18" (the text of
// value 2) at 24 and 99. FX gives "FX" and badge gives "M" at 7 and -1. Engine values past the
// ends read as the nearest end (7 as SPECTRAL, -2 as WAVETABLE).
INSTANTIATE_TEST_SUITE_P (
    All, EnumNames,
    ::testing::Values (
        NameCase { "source", modSource, 0, "---" }, NameCase { "source", modSource, 4, "ENV 4" },
        NameCase { "source", modSource, 12, "CYCLE 8" }, NameCase { "source", modSource, 13, "M1 MORPH" },
        NameCase { "source", modSource, 20, "M8 FX MIX" }, NameCase { "source", modSource, 27, "TEXTURE" },
        NameCase { "source", modSource, 28, "---" }, NameCase { "source", modSource, -1, "---" },
        NameCase { "dest", modDest, 0, "---" }, NameCase { "dest", modDest, 1, "Wave A: Morph" },
        NameCase { "dest", modDest, 14, "Wave B: Spread" }, NameCase { "dest", modDest, 22, "Sub Core: Level" },
        NameCase { "dest", modDest, 24, "Texture: Tune" }, NameCase { "dest", modDest, 29, "Filter 1: Contour" },
        NameCase { "dest", modDest, 38, "Filter 2: Gain" }, NameCase { "dest", modDest, 39, "Output: Gain" },
        NameCase { "dest", modDest, 41, "Cycle 2: Rate" }, NameCase { "dest", modDest, 42, "FX Reverb: Mix" },
        NameCase { "dest", modDest, 44, "FX Distortion: Drive" }, NameCase { "dest", modDest, 50, "FX Ensemble 3D: Mix" },
        NameCase { "dest", modDest, 54, "FX Distortion: Mix" }, NameCase { "dest", modDest, 72, "FX Chorus: Mix" },
        NameCase { "dest", modDest, 77, "FX Delay: Q" }, NameCase { "dest", modDest, 89, "FX Reverb: Spin" },
        NameCase { "dest", modDest, 111, "FX Prism Shift: Mix" }, NameCase { "dest", modDest, 117, "FX Imager: Mix" },
        NameCase { "dest", modDest, 118, "Master EQ B1: Freq" }, NameCase { "dest", modDest, 122, "Master EQ B2: Gain" },
        NameCase { "dest", modDest, 135, "Master EQ B6: Q" }, NameCase { "dest", modDest, 136, "---" },
        NameCase { "warp", warp, 0, "OFF" }, NameCase { "warp", warp, 5, "FLEX +/-" },
        NameCase { "warp", warp, 18, "X-FM (WAVE)" }, NameCase { "warp", warp, 23, "SUB-FM" },
        NameCase { "warp", warp, 24, "OFF" }, NameCase { "warp", warp, -3, "OFF" },
        NameCase { "filter", filter, 0, "LADDER LP 6" }, NameCase { "filter", filter, 2, "LADDER LP 18" },
        NameCase { "filter", filter, 22, "MS-35 LP" }, NameCase { "filter", filter, 23, "ZERO-DELAY SVF" },
        NameCase { "filter", filter, 24, "LADDER LP 18" }, NameCase { "filter", filter, 99, "LADDER LP 18" },
        NameCase { "fx", fx, 0, "ENSEMBLE 3D" }, NameCase { "fx", fx, 11, "STEREO IMAGER" },
        NameCase { "fx", fx, 12, "FX" }, NameCase { "badge", badge, 2, "F1+2" },
        NameCase { "badge", badge, 6, "DIR" }, NameCase { "badge", badge, 7, "M" }, NameCase { "badge", badge, -1, "M" },
        NameCase { "route", route, 6, "Direct Out (Bypass FX)" }, NameCase { "route", route, 3, "Main FX Bus (M)" },
        NameCase { "strip", strip, 0, "SUB CORE" }, NameCase { "strip", strip, 9, "OUTPUT" },
        NameCase { "stem", stem, 1, "osc_a" }, NameCase { "stem", stem, 4, "noise" }, NameCase { "stem", stem, 9, "main" },
        NameCase { "engine", engine, 0, "WAVETABLE" }, NameCase { "engine", engine, 4, "SPECTRAL" },
        NameCase { "engine", engine, 7, "SPECTRAL" }, NameCase { "engine", engine, -2, "WAVETABLE" }));

// Starts at 1 because value 0 is the "---" placeholder, which has no group prefix. If the set ends
// with one entry per tested value, no two destinations share a text.
TEST (ModDestinations, EveryValueHasItsOwnGroupedText)
{
    std::set<juce::String> seen;
    for (int d = 1; d < kNumModDestinations; ++d)
    {
        const auto name = getModDestName (d);
        EXPECT_TRUE (name.contains (": ")) << d;
        seen.insert (name);
    }
    // Reverb mix (42) and delay mix (43) are the only texts with no twin; every text is unique.
    EXPECT_EQ ((int) seen.size(), kNumModDestinations - 1);
}

// Values 12 and -1 expect the same colour, so any unit outside 0..11 shares one fallback colour.
TEST (FXAccentColours, KnownTypesAndFallback)
{
    EXPECT_EQ (getFXUnitAccentColour (0).getARGB(), 0xFFA874FFu);
    EXPECT_EQ (getFXUnitAccentColour (7).getARGB(), 0xFF818CF8u);
    EXPECT_EQ (getFXUnitAccentColour (11).getARGB(), 0xFF00E6A8u);
    EXPECT_EQ (getFXUnitAccentColour (12).getARGB(), 0xFF00B4FFu);
    EXPECT_EQ (getFXUnitAccentColour (-1).getARGB(), 0xFF00B4FFu);
}

// Route members run 0..6, so 0.5 scales to 3, which is the Main FX Bus text in the route row for
// 3. Inputs past 1 (7.0) give the last member, and NaN gives the first.
TEST (HostTexts, NormalisedValuesPickTheNearestMember)
{
    EXPECT_EQ (getRouteDestTextForNormalised (1.0f), "Direct Out (Bypass FX)");
    EXPECT_EQ (getRouteDestTextForNormalised (0.5f), "Main FX Bus (M)");
    EXPECT_EQ (getRouteDestTextForNormalised (0.0f), "Filter 1 (F1)");
    EXPECT_EQ (getRouteDestTextForNormalised (7.0f), "Direct Out (Bypass FX)");
    EXPECT_EQ (getRouteDestTextForNormalised (std::numeric_limits<float>::quiet_NaN()), "Filter 1 (F1)");
    EXPECT_EQ (getOscEngineModeTextForNormalised (0.0f), "WAVETABLE");
    EXPECT_EQ (getOscEngineModeTextForNormalised (0.5f), "SAMPLE");
    EXPECT_EQ (getOscEngineModeTextForNormalised (1.0f), "SPECTRAL");
}

// The same destination reads differently by source strip. DirectOut from a bus strip bypasses only
// the main FX. Filter2 from the Filter 1 strip, and Bus2 from Bus 1, are shown as series links.
TEST (RouteMenu, TextsDependOnTheStrip)
{
    EXPECT_EQ (getRouteMenuText ((int) RouteDest::Filter1And2, kChannelOscA), "Dual Filter 1 + 2 (F1+2)");
    EXPECT_EQ (getRouteMenuText ((int) RouteDest::DirectOut, kChannelOscA), "Direct Out (DIR - Bypass FX)");
    EXPECT_EQ (getRouteMenuText ((int) RouteDest::DirectOut, kChannelFilter2), "Direct Out (DIR - Bypass FX)");
    EXPECT_EQ (getRouteMenuText ((int) RouteDest::DirectOut, kChannelBus2), "Direct Out (DIR - Bypass Main FX)");
    EXPECT_EQ (getRouteMenuText ((int) RouteDest::Filter2, kChannelFilter1), "Series -> Filter 2 (F2)");
    EXPECT_EQ (getRouteMenuText ((int) RouteDest::Filter2, kChannelOscB), "Filter 2 (F2)");
    EXPECT_EQ (getRouteMenuText ((int) RouteDest::Bus2, kChannelBus1), "Series -> FX Bus 2 (B2)");
    EXPECT_EQ (getRouteMenuText ((int) RouteDest::MainBus, kChannelSub), "Main FX Bus (M)");
}

} // namespace
} // namespace Brimlark
