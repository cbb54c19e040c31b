// Settings of the six-band master equaliser, its presets' names and the analyser curves.
#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace Brimlark
{

constexpr int kNumMasterEQBands = 6;
constexpr int kNumMasterEQPresets = 6;
constexpr int kMasterEQCurvePoints = 64;

// Band shapes, in the order of their stored integers.
constexpr int kEQShapeBell = 0;
constexpr int kEQShapeLowShelf = 1;
constexpr int kEQShapeLowCut = 2;
constexpr int kEQShapeHighShelf = 3;
constexpr int kEQShapeHighCut = 4;
constexpr int kEQShapeNotch = 5;
constexpr int kEQShapeBandPass = 6;
constexpr int kEQShapeTiltShelf = 7;
constexpr int kEQShapeFlatTop = 8;
constexpr int kNumEQShapes = 9;

// Slopes "6 dB/oct" to "48 dB/oct".
constexpr int kEQSlope6 = 0;
constexpr int kEQSlope12 = 1;
constexpr int kEQSlope24 = 2;
constexpr int kEQSlope48 = 3;
constexpr int kNumEQSlopes = 4;

// Which part of the stereo signal a band filters.
constexpr int kEQStereo = 0;
constexpr int kEQLeft = 1;
constexpr int kEQRight = 2;
constexpr int kEQMid = 3;
constexpr int kEQSide = 4;
constexpr int kNumEQStereoModes = 5;

// Where the analyser curves rest before any sound has been measured (dB).
constexpr float kEQCurveRestDb = -112.0f;

struct MasterEQBand
{
    bool enabled = true;
    int shape = kEQShapeBell;
    int slope = kEQSlope12;
    float freqHz = 1000.0f; // 20..20000
    float gainDb = 0.0f;    // -24..24
    float q = 1.0f;         // 0.1..18
    float dynRange = 0.0f;  // dB added at full programme level
    int stereoMode = kEQStereo;
    float dynEnvelope = 0.0f; // run-time, 0..1
    juce::uint32 displayColour = 0xFFA3E635;
    // Summed matrix contributions, written by the block loop every 16 samples.
    float freqMod = 0.0f;
    float gainMod = 0.0f;
    float qMod = 0.0f;
};

constexpr MasterEQBand makeFlatNeutralBand (int shape, float freqHz, juce::uint32 colour) noexcept
{
    MasterEQBand band;
    band.shape = shape;
    band.freqHz = freqHz;
    band.displayColour = colour;
    return band;
}

// The bands of "Flat Neutral (0 dB)": the start of every preset and of a new equaliser.
constexpr std::array<MasterEQBand, kNumMasterEQBands> kFlatNeutralBands {
    makeFlatNeutralBand (kEQShapeLowShelf, 54.0f, 0xFFA3E635), makeFlatNeutralBand (kEQShapeBell, 165.0f, 0xFFFF4D5E),
    makeFlatNeutralBand (kEQShapeBell, 360.0f, 0xFF38BDF8),    makeFlatNeutralBand (kEQShapeBell, 1350.0f, 0xFFD946EF),
    makeFlatNeutralBand (kEQShapeBell, 3600.0f, 0xFF7C5CFF),   makeFlatNeutralBand (kEQShapeHighShelf, 7800.0f, 0xFF2DD4BF),
};

constexpr std::array<float, kMasterEQCurvePoints> makeRestingEQCurve() noexcept
{
    std::array<float, kMasterEQCurvePoints> curve {};
    for (auto& v : curve)
        v = kEQCurveRestDb;
    return curve;
}

struct MasterEQState
{
    bool enabled = true;
    bool autoGain = false;
    int analyserMode = 0; // editor: the analyser display choice
    int selectedBand = 0; // editor: the band being edited
    int presetIndex = 0;
    std::array<MasterEQBand, kNumMasterEQBands> bands = kFlatNeutralBands;
    std::array<float, kMasterEQCurvePoints> preSpectrum = makeRestingEQCurve();
    std::array<float, kMasterEQCurvePoints> postSpectrum = makeRestingEQCurve();

    // Resets the bands to "Flat Neutral (0 dB)", sets preset clamp(index, 0, 5) and switches
    // the equaliser on. Defined with the preset table in MasterEQ.cpp.
    void applyPreset (int index) noexcept;

    static juce::String getPresetName (int index);
};

// Display names; an out-of-range value names the setting it is played as.
juce::String getMasterEQShapeName (int shape);
juce::String getMasterEQSlopeName (int slope);
juce::String getMasterEQStereoName (int stereoMode);

} // namespace Brimlark
