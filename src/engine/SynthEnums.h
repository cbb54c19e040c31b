// The shared vocabulary of the synth: enumerations stored as plain integers, and their texts.
#pragma once

#include "engine/WarpMode.h"

#include <juce_core/juce_core.h>

namespace juce
{
class Colour; // the accent colours need the graphics module only where they are used
}

namespace Brimlark
{

// The numeric values are stored in presets and host parameters: never renumber.
enum class ModSource : int
{
    None = 0,
    Env1, Env2, Env3, Env4,
    Cycle1, Cycle2, Cycle3, Cycle4, Cycle5, Cycle6, Cycle7, Cycle8,
    Macro1, Macro2, Macro3, Macro4, Macro5, Macro6, Macro7, Macro8,
    Velocity, KeyTrack, ModWheel, PitchBend, Flux1, Flux2, Texture
};
constexpr int kNumModSources = 28;

enum class ModDestination : int
{
    None = 0,
    WaveAMorph = 1, WaveAPitch, WaveATwist1, WaveATwist2, WaveALevel, WaveAPan, WaveASpread,
    WaveBMorph = 8, WaveBPitch, WaveBTwist1, WaveBTwist2, WaveBLevel, WaveBPan, WaveBSpread,
    WaveCMorph = 15, WaveCPitch, WaveCTwist1, WaveCTwist2, WaveCLevel, WaveCPan, WaveCSpread,
    SubLevel = 22,
    TextureLevel = 23, TextureTune,
    Filter1Cutoff = 25, Filter1Res, Filter1Pan, Filter1Drive, Filter1Contour, Filter1Blend, Filter1Gain,
    Filter2Cutoff = 32, Filter2Res, Filter2Pan, Filter2Drive, Filter2Contour, Filter2Blend, Filter2Gain,
    OutputGain = 39,
    Cycle1Rate = 40, Cycle2Rate,
    FxReverbMix = 42, FxDelayMix, FxDistortionDrive,
    FxEnsembleRate = 45,   // 45-50
    FxDistortionFreq = 51, // 51-54
    FxFlangerRate = 55,    // 55-59
    FxPhaserRate = 60,     // 60-65
    FxChorusRate = 66,     // 66-72
    FxDelayLeft = 73,      // 73-77
    FxCompressorThresh = 78, // 78-83
    FxReverbSize = 84,     // 84-89
    FxEqFreqL = 90,        // 90-96
    FxFilterCutoff = 97,   // 97-102
    FxPrismShift = 103,    // 103-111
    FxImagerLowWidth = 112, // 112-117
    MasterEqB1Freq = 118,  // 118-135: Freq, Gain, Q per band
    MasterEqB6Q = 135
};
constexpr int kNumModDestinations = 136;
// Per main oscillator: Morph, Pitch, Twist 1, Twist 2, Level, Pan, Spread.
constexpr int kOscDestinationsPerOsc = 7;
// Per filter: Cutoff, Res, Pan, Drive, Contour, Blend, Gain.
constexpr int kFilterDestinationsPerFilter = 7;

enum class RouteDest : int
{
    Filter1 = 0, Filter2, Filter1And2, MainBus, Bus1, Bus2, DirectOut
};
constexpr int kNumRouteDests = 7;

enum class FilterModel : int
{
    LadderLp6 = 0, LadderLp12, LadderLp18, LadderLp24, StateLp12, StateLp24, StateHp12, StateHp24,
    StateBp12, StateBp24, StatePeak, StateNotch, ResoCombPlus, ResoCombMinus, JetFlange, StagePhase,
    VowelI, VowelII, HowlLp, Diode303, Hornet, TiltIsolator, Ms35Lp, ZeroDelaySvf
};
constexpr int kNumFilterModels = 24;

enum class FXUnitType : int
{
    Ensemble3D = 0, Distortion, Flanger, Phaser, Chorus, Delay, Compressor, Reverb, Equalizer,
    Filter, PrismShift, StereoImager
};
constexpr int kNumFXUnitTypes = 12;

enum class OscEngineMode : int
{
    Wavetable = 0, Multisample, Sample, Granular, Spectral
};
constexpr int kNumOscEngineModes = 5;

// Mixer channels 0-9: sources 0-4, filters 5-6, buses 7-9.
enum MixerChannel : int
{
    kChannelSub = 0, kChannelOscA, kChannelOscB, kChannelOscC, kChannelNoise,
    kChannelFilter1, kChannelFilter2, kChannelBus1, kChannelBus2, kChannelOutput
};
constexpr int kNumMixerChannels = 10;
constexpr int kNumSourceChannels = 5;
constexpr int kNumRoutedChannels = 7; // channels that carry bus source flags

// Effect buses: 0 main, 1 bus 1, 2 bus 2.
constexpr int kNumFXBuses = 3;

juce::String getModSourceName (int source);
juce::String getModDestName (int destination);
juce::String getWarpModeName (int mode);
juce::String getFilterModelName (int model);
juce::String getFXUnitName (int type);
juce::Colour getFXUnitAccentColour (int type);

// Route texts: the host parameter's long text and the strip badge.
juce::String getRouteDestName (int dest);
juce::String getRouteDestBadge (int dest);
// The host text of a route parameter at normalised value v: member round(6 v), clamped to 0-6.
juce::String getRouteDestTextForNormalised (float v);
// The routing pop-up's text for a member, which differs by the strip (mixer channel) it serves.
juce::String getRouteMenuText (int dest, int channel);

juce::String getOscEngineModeName (int mode);
juce::String getOscEngineModeDescription (int mode);
// The host text of the engine-mode parameter at normalised value v.
juce::String getOscEngineModeTextForNormalised (float v);

juce::String getMixerChannelName (int channel);
juce::String getMixerChannelIdStem (int channel);
juce::String getFXBusIdStem (int bus);

// Overloads so callers holding an enumerator need no casts.
inline juce::String getModSourceName (ModSource s) { return getModSourceName ((int) s); }
inline juce::String getModDestName (ModDestination d) { return getModDestName ((int) d); }
inline juce::String getWarpModeName (WarpMode m) { return getWarpModeName ((int) m); }
inline juce::String getFilterModelName (FilterModel m) { return getFilterModelName ((int) m); }
inline juce::String getFXUnitName (FXUnitType t) { return getFXUnitName ((int) t); }

} // namespace Brimlark
