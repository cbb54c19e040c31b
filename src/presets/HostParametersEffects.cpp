// Host parameters of the effects: the buses' parallel sends, every unit type on each bus, and the
// master equaliser.
#include "presets/HostParameterCatalogue.h"

#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{
namespace
{
// Describes one FX unit type. The length of the slider list sets how many numbered slider
// parameters the unit gets on each bus.
struct UnitParameterNames
{
    const char* key;
    const char* display;
    std::vector<const char*> sliders; // param1 first
};

// By FXUnitType.
const std::array<UnitParameterNames, kNumFXUnitTypes> kUnitParameterNames { {
    { "hyper", "Ensemble", { "Rate", "Detune", "Ensemble", "Space", "3D Mix" } },
    { "dist", "Dist", { "Drive", "Freq", "Q", "Asym" } },
    { "flanger", "Flanger", { "Rate", "Depth", "Feed", "Phase" } },
    { "phaser", "Phaser", { "Rate", "Depth", "Freq", "Feed", "Phase" } },
    { "chorus", "Chorus", { "Rate", "Delay 1", "Delay 2", "Depth", "Feed", "LPF" } },
    { "delay", "Delay", { "Left", "Right", "Feed", "Freq", "Q" } },
    { "comp", "OTT Comp", { "Thresh", "Ratio", "Attack", "Release", "Gain", "High Band", "Mid Band", "Low Band" } },
    { "reverb", "Reverb", { "Size", "Pre-Delay", "Low Cut", "Damp", "Width", "Spin" } },
    { "eq", "EQ", { "Low Freq", "Low Q", "Low Gain", "High Freq", "High Q", "High Gain" } },
    { "filter", "Filter", { "Cutoff", "Res", "Drive", "Var", "Pan" } },
    { "prism", "Prism", { "Shift", "Range", "Dir", "Width", "Delay", "Feed", "Balance", "Blur" } },
    { "imager", "Imager", { "Low Width", "High Width", "X-Over", "Haas", "Rotate" } },
} };

// Indexed by bus number, with bus 0 being the main bus.
constexpr std::array<const char*, kNumFXBuses> kBusDisplayNames { "FX Main", "FX Bus 1", "FX Bus 2" };

constexpr std::array<const char*, kNumEQShapes> kEQShapeNames { "Bell",       "Low Shelf",  "Low Cut",
                                                                "High Shelf", "High Cut",   "Notch",
                                                                "Band Pass",  "Tilt Shelf", "Flat-Top" };
constexpr std::array<const char*, kNumEQSlopes> kEQSlopeNames { "6 dB/oct", "12 dB/oct", "24 dB/oct", "48 dB/oct" };
constexpr std::array<const char*, kNumEQStereoModes> kEQStereoNames { "Stereo", "Left", "Right", "Mid", "Side" };
// Gives each master EQ band its default shape as an index into kEQShapeNames. Band 1 is Low Shelf,
// bands 2 to 5 are Bell, and band 6 is High Shelf.
constexpr std::array<int, kNumMasterEQBands> kEQDefaultShapes { 1, 0, 0, 0, 0, 3 };

// The lambda keeps a reference to the array, so the array must outlive the parameter, which these
// file-scope constants do. An out-of-range index shows the first or last name.
template <std::size_t N> HostParameterRegistry::IntFormatter namesOf (const std::array<const char*, N>& names)
{
    return [&names] (int i) { return juce::String (names[(size_t) juce::jlimit (0, (int) N - 1, i)]); };
}

// Maps slider index 0..7 to param1..param8. The index must be in 0..7.
float& unitSlider (FXUnitParams& u, int index)
{
    std::array<float*, 8> sliders { &u.param1, &u.param2, &u.param3, &u.param4,
                                    &u.param5, &u.param6, &u.param7, &u.param8 };
    return *sliders[(size_t) index];
}

void registerUnits (HostParameterRegistry& r, BrimlarkAudioProcessor& p)
{
    // Registers bus by bus, then unit type by unit type. Each unit gets seven fixed parameters
    // plus one per slider, so reordering these loops changes the host index of every later
    // parameter.
    for (int b = 0; b < kNumFXBuses; ++b)
        for (int t = 0; t < kNumFXUnitTypes; ++t)
        {
            auto& unit = p.fxBuses[(size_t) b].units[(size_t) t];
            const auto& names = kUnitParameterNames[(size_t) t];
            // For example, bus 1's delay gets an ID made of "fx_", the bus stem, then "_delay",
            // and the display name "FX Bus 1 Delay".
            const juce::String id ("fx_" + getFXBusIdStem (b) + "_" + names.key);
            const juce::String name (juce::String (kBusDisplayNames[(size_t) b]) + " " + names.display);
            r.addBoolParam (id + "_on", name + " On", unit.enabled, false);
            r.addFloatParam (id + "_mix", name + " Mix", "%", unit.mix, 0.0f, 1.0f, 1.0f);
            // The mode has eight positions (0..7), and each sub-mode has three (0..2).
            r.addIntParam (id + "_mode", name + " Mode", {}, unit.mode, 0, 7, 0);
            r.addIntParam (id + "_sub1", name + " SubMode 1", {}, unit.subMode1, 0, 2, 0);
            r.addIntParam (id + "_sub2", name + " SubMode 2", {}, unit.subMode2, 0, 2, 0);
            r.addBoolParam (id + "_flg1", name + " Sync / Flag 1", unit.flag1, false);
            r.addBoolParam (id + "_flg2", name + " Flag 2", unit.flag2, false);
            // A unit type with fewer than eight names leaves its remaining sliders without host
            // parameters.
            for (int k = 0; k < (int) names.sliders.size(); ++k)
            {
                // The host default is the slider's value in the bus's initial state.
                float& slider = unitSlider (unit, k);
                // The slider is read when this runs, so the buses' initial values must already be
                // set. The clamp keeps the default valid even if a stored value lies outside 0..1.
                r.addFloatParam (id + "_p" + juce::String (k + 1), name + " " + names.sliders[(size_t) k], "%", slider,
                                 0.0f, 1.0f, juce::jlimit (0.0f, 1.0f, slider));
            }
        }
}

void registerMasterEQ (HostParameterRegistry& r, BrimlarkAudioProcessor& p)
{
    auto& eq = p.masterEQ;
    r.addBoolParam ("eq_master_on", "Master EQ On", eq.enabled, true);
    r.addBoolParam ("eq_auto_gain", "Master EQ Auto Gain", eq.autoGain, false);
    for (int i = 0; i < kNumMasterEQBands; ++i)
    {
        auto& band = eq.bands[(size_t) i];
        const auto n = juce::String (i + 1);
        const juce::String id ("eq_b" + n), name ("EQ Band " + n);
        r.addBoolParam (id + "_on", name + " Enabled", band.enabled, true);
        r.addIntParam (id + "_shape", name + " Shape", {}, band.shape, 0, kNumEQShapes - 1,
                       kEQDefaultShapes[(size_t) i], namesOf (kEQShapeNames));
        r.addIntParam (id + "_slope", name + " Slope", {}, band.slope, 0, kNumEQSlopes - 1, 1, namesOf (kEQSlopeNames));
        r.addIntParam (id + "_stereo", name + " Stereo", {}, band.stereoMode, 0, kNumEQStereoModes - 1, 0,
                       namesOf (kEQStereoNames));
        // Frequency over three decades from 20 Hz, Q over 0.1..18.
        const auto* freq = &band.freqHz;
        // The scale is logarithmic: v = 0 gives 20 Hz, v = 0.5 gives 20 * 10^1.5 (about 632 Hz),
        // and v = 1 gives 20 kHz. The reader inverts this with log10 and clamps, so frequencies
        // outside 20 Hz..20 kHz read as the ends.
        r.addGenericParam (
            id + "_freq", name + " Freq", "Hz", 0.5f,
            [freq] { return juce::jlimit (0.0f, 1.0f, std::log10 (*freq / 20.0f) / 3.0f); },
            [&band] (float v) { band.freqHz = 20.0f * std::pow (10.0f, 3.0f * v); },
            [] (float v) { return juce::String (juce::roundToInt (20.0f * std::pow (10.0f, 3.0f * v))) + " Hz"; }, 0,
            false);
        // The gain is linear over -24..24 dB, so a 0 dB default sits at 0.5.
        r.addFloatParam (id + "_gain", name + " Gain", "dB", band.gainDb, -24.0f, 24.0f, 0.0f);
        const auto* q = &band.q;
        // Q is 0.1 * 180^v, running from 0.1 at v = 0 to 18 at v = 1. The default of 0.443 gives
        // about 0.1 * 99.8, which is a Q of roughly 1.0.
        r.addGenericParam (
            id + "_q", name + " Q", {}, 0.443f,
            [q] { return juce::jlimit (0.0f, 1.0f, std::log10 (*q / 0.1f) / std::log10 (180.0f)); },
            [&band] (float v) { band.q = 0.1f * std::pow (180.0f, v); },
            [] (float v) { return juce::String (0.1f * std::pow (180.0f, v), 2); }, 0, false);
        // The dynamic range is linear over -18..18 dB and defaults to 0.
        r.addFloatParam (id + "_dyn", name + " Dyn Range", "dB", band.dynRange, -18.0f, 18.0f, 0.0f);
    }
}
} // namespace

void registerEffectParameters (HostParameterRegistry& registry)
{
    auto& p = registry.processor;
    // Only buses 1 and 2 get a parallel send, and bus 0 has none. These two register before the
    // units and the EQ, so they take the first indices of this block.
    registry.addFloatParam ("fx_bus1_parallel", "FX Bus 1 Parallel Send", "%", p.fxBuses[1].parallelSend, 0.0f, 1.0f,
                            0.0f);
    registry.addFloatParam ("fx_bus2_parallel", "FX Bus 2 Parallel Send", "%", p.fxBuses[2].parallelSend, 0.0f, 1.0f,
                            0.0f);
    registerUnits (registry, p);
    registerMasterEQ (registry, p);
}

} // namespace Brimlark
