// Display texts of the shared enumerations; every lookup falls back to a fixed text.
#include "engine/SynthEnums.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>

namespace Brimlark
{
namespace
{
// Gives the table's entry as a juce::String, or the fallback text when the index is negative or at
// least N. For a 28-entry table, 27 is the last entry and 28 gives the fallback.
template <std::size_t N>
juce::String lookup (const std::array<const char*, N>& table, int index, const char* fallback)
{
    if (index < 0 || index >= (int) N)
        return fallback;
    return table[(std::size_t) index];
}

const std::array<const char*, kNumModSources> kModSourceNames {
    "---", "ENV 1", "ENV 2", "ENV 3", "ENV 4",
    "CYCLE 1", "CYCLE 2", "CYCLE 3", "CYCLE 4", "CYCLE 5", "CYCLE 6", "CYCLE 7", "CYCLE 8",
    "M1 MORPH", "M2 TONE", "M3 SPACE", "M4 GRIT", "M5 STACK", "M6 SUB", "M7 FLUX", "M8 FX MIX",
    "VELO", "KEY", "MOD WHEEL", "PITCH BEND", "FLUX 1", "FLUX 2", "TEXTURE"
};

// One group of destinations: the prefix of each name and the labels that follow it, in value
// order.
struct DestGroup
{
    const char* group;
    std::initializer_list<const char*> params;
};

// Destinations are built group by group in value order, starting at 1.
std::vector<juce::String> buildModDestNames()
{
    // The wave and filter label lists each hold seven labels, matching kOscDestinationsPerOsc and
    // kFilterDestinationsPerFilter; band holds Freq, Gain and Q for each master EQ band.
    const std::initializer_list<const char*> wave { "Morph", "Pitch", "Twist 1", "Twist 2", "Level", "Pan", "Spread" };
    const std::initializer_list<const char*> filter { "Cutoff", "Res", "Pan", "Drive", "Contour", "Blend", "Gain" };
    const std::initializer_list<const char*> band { "Freq", "Gain", "Q" };

    // The order here fixes every destination's value, because a name's index in the finished list
    // is its value. Wave A takes 1-7, Wave B starts at 8 (WaveBMorph), Sub Core is 22, Texture is
    // 23-24, and Filter 1 starts at 25 (Filter1Cutoff).
    const DestGroup groups[] {
        { "Wave A", wave }, { "Wave B", wave }, { "Wave C", wave },
        { "Sub Core", { "Level" } },
        { "Texture", { "Level", "Tune" } },
        { "Filter 1", filter }, { "Filter 2", filter },
        { "Output", { "Gain" } },
        { "Cycle 1", { "Rate" } }, { "Cycle 2", { "Rate" } },
        { "FX Reverb", { "Mix" } }, { "FX Delay", { "Mix" } }, { "FX Distortion", { "Drive" } },
        { "FX Ensemble 3D", { "Rate", "Detune", "Ensemble", "Space", "3D Mix", "Mix" } },
        { "FX Distortion", { "Freq", "Q", "Asym", "Mix" } },
        { "FX Flanger", { "Rate", "Depth", "Feed", "Phase", "Mix" } },
        { "FX Phaser", { "Rate", "Depth", "Freq", "Feed", "Phase", "Mix" } },
        { "FX Chorus", { "Rate", "Delay 1", "Delay 2", "Depth", "Feed", "LPF", "Mix" } },
        { "FX Delay", { "Left", "Right", "Feed", "Freq", "Q" } },
        { "FX Compressor", { "Thresh", "Ratio", "Attack", "Release", "Gain", "Mix" } },
        { "FX Reverb", { "Size", "Pre-Dly", "Low Cut", "Damp", "Width", "Spin" } },
        { "FX EQ", { "Freq L", "Q L", "Gain L", "Freq H", "Q H", "Gain H", "Mix" } },
        { "FX Filter", { "Cutoff", "Res", "Drive", "Var", "Pan", "Mix" } },
        { "FX Prism Shift", { "Shift", "Range", "Dir", "Width", "Delay", "Feed", "Balance", "Blur", "Mix" } },
        { "FX Imager", { "Low Wid", "Hi Wid", "X-Over", "Haas", "Rotate", "Mix" } },
        { "Master EQ B1", band }, { "Master EQ B2", band }, { "Master EQ B3", band },
        { "Master EQ B4", band }, { "Master EQ B5", band }, { "Master EQ B6", band },
    };

    // Entry 0 stands for ModDestination::None. Each later entry reads "Group: Label", so value 33
    // reads "Filter 2: Res".
    std::vector<juce::String> names { "---" };
    for (const auto& g : groups)
        for (const auto* p : g.params)
            names.push_back (juce::String (g.group) + ": " + p);

    // Adding up the groups gives 1 + 135 = 136 names, one per destination; the check runs only in
    // debug builds.
    jassert ((int) names.size() == kNumModDestinations);
    return names;
}

const std::array<const char*, kNumWarpModes> kWarpModeNames {
    "OFF", "HARD SYNC", "WINDOW SYNC", "PINCH +", "STRETCH -", "FLEX +/-", "PULSE WIDTH", "SKEW +",
    "SKEW -", "SKEW +/-", "INVERT", "REFLECT", "BIT STEP", "CURVE MAP", "WAVE FOLD", "VALVE DRIVE",
    "DAMP LP", "EDGE HP", "X-FM (WAVE)", "X-PHASE", "X-AMP", "X-RING", "TEX-FM", "SUB-FM"
};

const std::array<const char*, kNumFilterModels> kFilterModelNames {
    "LADDER LP 6", "LADDER LP 12", "LADDER LP 18", "LADDER LP 24", "STATE LP 12", "STATE LP 24",
    "STATE HP 12", "STATE HP 24", "STATE BP 12", "STATE BP 24", "STATE PEAK", "STATE NOTCH",
    "RESO COMB +", "RESO COMB -", "JET FLANGE", "STAGE PHASE", "VOWEL I", "VOWEL II", "HOWL LP",
    "DIODE 303", "HORNET", "TILT ISOLATOR", "MS-35 LP", "ZERO-DELAY SVF"
};

const std::array<const char*, kNumFXUnitTypes> kFXUnitNames {
    "ENSEMBLE 3D", "DISTORTION", "FLANGER", "PHASER", "CHORUS", "DELAY", "COMPRESSOR", "REVERB",
    "EQUALIZER", "FILTER", "PRISM SHIFT", "STEREO IMAGER"
};

// Indexed by FXUnitType like kFXUnitNames; each value is an ARGB word for juce::Colour.
const std::array<juce::uint32, kNumFXUnitTypes> kFXUnitAccentColours {
    0xFFA874FF, 0xFFFF6238, 0xFF4AA3FF, 0xFF4ADE80, 0xFF2DD4BF, 0xFFF59E0B,
    0xFFE09B6B, 0xFF818CF8, 0xFF63C5DA, 0xFF38BDF8, 0xFFFF4D6A, 0xFF00E6A8
};

// In RouteDest order; kRouteDestBadges below holds the short strip texts in the same order.
const std::array<const char*, kNumRouteDests> kRouteDestNames {
    "Filter 1 (F1)", "Filter 2 (F2)", "Dual Filter 1+2 (F1+2)", "Main FX Bus (M)", "FX Bus 1 (B1)",
    "FX Bus 2 (B2)", "Direct Out (Bypass FX)"
};

const std::array<const char*, kNumRouteDests> kRouteDestBadges { "F1", "F2", "F1+2", "M", "B1", "B2", "DIR" };

const std::array<const char*, kNumOscEngineModes> kOscEngineModeNames {
    "WAVETABLE", "MULTISAMPLE", "SAMPLE", "GRANULAR", "SPECTRAL"
};

const std::array<const char*, kNumOscEngineModes> kOscEngineModeDescriptions {
    "WAVETABLE  -  64-Frame 3D Synthesis (Classic WT POS Morphing)",
    "MULTISAMPLE  -  Dynamic Multi-Zone Instrument (Attack, Velocity & Acoustic Body)",
    "SAMPLE  -  Cyclic Audio Sampler (Start, Loop Scan & Formants)",
    "GRANULAR  -  Asynchronous Micro-Grain Clouds (Density, Size & Jitter)",
    "SPECTRAL  -  FFT Harmonic Resynthesis (Inharmonic Stretch & Spectral Tilt)"
};

// The names and ID stems are both in MixerChannel order, channel 0 (sub) to 9 (output).
const std::array<const char*, kNumMixerChannels> kMixerChannelNames {
    "SUB CORE", "WAVE A", "WAVE B", "WAVE C", "TEXTURE", "FILTER 1", "FILTER 2", "BUS 1", "BUS 2", "OUTPUT"
};

const std::array<const char*, kNumMixerChannels> kMixerChannelIdStems {
    "sub", "osc_a", "osc_b", "osc_c", "noise", "flt1", "flt2", "bus1", "bus2", "main"
};

const std::array<const char*, kNumFXBuses> kFXBusIdStems { "main", "bus1", "bus2" };

// Nearest member for a normalised host value; NaN reads as the first member.
int memberForNormalised (float v, int maxMember)
{
    // Positive infinity reads as 1, while negative infinity and NaN read as 0, because the
    // comparison is false for NaN.
    if (! std::isfinite (v))
        v = v > 0.0f ? 1.0f : 0.0f;
    // Scales the value to 0..maxMember and rounds to the nearest member. With maxMember 6, v =
    // 0.58 gives 3.48, which rounds to 3 (MainBus); v = 0.59 gives 3.54, which rounds to 4.
    return (int) std::lround (juce::jlimit (0.0f, 1.0f, v) * (float) maxMember);
}
} // namespace

juce::String getModSourceName (int source) { return lookup (kModSourceNames, source, "---"); }

juce::String getModDestName (int destination)
{
    // Built on the first call only and kept for the program's life; C++ makes that first
    // initialisation run once even if several threads call at once.
    static const auto names = buildModDestNames();
    if (destination < 0 || destination >= (int) names.size())
        return "---";
    return names[(std::size_t) destination];
}

juce::String getWarpModeName (int mode) { return lookup (kWarpModeNames, mode, "OFF"); }
juce::String getFilterModelName (int model) { return lookup (kFilterModelNames, model, "LADDER LP 18"); }
juce::String getFXUnitName (int type) { return lookup (kFXUnitNames, type, "FX"); }

// Out-of-range types get a fixed colour instead of indexing past the table.
juce::Colour getFXUnitAccentColour (int type)
{
    if (type < 0 || type >= kNumFXUnitTypes)
        return juce::Colour (0xFF00B4FFu);
    return juce::Colour (kFXUnitAccentColours[(std::size_t) type]);
}

juce::String getRouteDestName (int dest) { return lookup (kRouteDestNames, dest, "Main FX Bus (M)"); }
juce::String getRouteDestBadge (int dest) { return lookup (kRouteDestBadges, dest, "M"); }
// 6 is the last RouteDest member (DirectOut), so every finite value maps to a route.
juce::String getRouteDestTextForNormalised (float v) { return getRouteDestName (memberForNormalised (v, 6)); }

juce::String getRouteMenuText (int dest, int channel)
{
    switch (dest)
    {
        case (int) RouteDest::Filter1And2: return "Dual Filter 1 + 2 (F1+2)";
        case (int) RouteDest::DirectOut:
            // Bus 1, bus 2 and the output strip are at or after kChannelBus1, so their direct
            // route is described as bypassing only the main effects.
            return channel >= kChannelBus1 ? "Direct Out (DIR - Bypass Main FX)" : "Direct Out (DIR - Bypass FX)";
        case (int) RouteDest::Filter2:
            // From the Filter 1 strip, sending to Filter 2 is shown as a series chain; other
            // strips fall through to the plain name.
            if (channel == kChannelFilter1)
                return "Series -> Filter 2 (F2)";
            break;
        case (int) RouteDest::Bus2:
            // In the same way, Bus 1 sending to Bus 2 is shown as a series chain.
            if (channel == kChannelBus1)
                return "Series -> FX Bus 2 (B2)";
            break;
        default: break;
    }
    // Every case not given its own text above, including out-of-range values, uses the host
    // parameter's long name.
    return getRouteDestName (dest);
}

juce::String getOscEngineModeName (int mode)
{
    // Out-of-range values play the spectral engine, so they read as it too.
    if (mode < 0)
        mode = 0;
    // Clamped to 0-4 first, so the fallback is never reached here: mode 9 becomes 4 and reads
    // "SPECTRAL", and -3 becomes 0, "WAVETABLE".
    return lookup (kOscEngineModeNames, juce::jmin (mode, 4), "SPECTRAL");
}

juce::String getOscEngineModeDescription (int mode)
{
    // Unlike the name, the description is not clamped: an out-of-range mode falls back to entry
    // 0's text.
    return lookup (kOscEngineModeDescriptions, mode, kOscEngineModeDescriptions[0]);
}

juce::String getOscEngineModeTextForNormalised (float v)
{
    // 4 is the last engine mode, so normalised values map to 0-4.
    return getOscEngineModeName (memberForNormalised (v, 4));
}

juce::String getMixerChannelName (int channel) { return lookup (kMixerChannelNames, channel, "---"); }
// Unknown channels and buses fall back to the "main" stem.
juce::String getMixerChannelIdStem (int channel) { return lookup (kMixerChannelIdStems, channel, "main"); }
juce::String getFXBusIdStem (int bus) { return lookup (kFXBusIdStems, bus, "main"); }

} // namespace Brimlark
