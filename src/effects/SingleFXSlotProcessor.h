// The run-time state of one rack position: every delay line, filter, LFO and envelope any unit needs.
#pragma once

#include "effects/units/FxDsp.h"
#include "engine/SynthEnums.h"

#include <array>

namespace Brimlark
{

constexpr std::array<int, 8> kReverbCombLengths { 1117, 1117, 1356, 1356, 1491, 1491, 1617, 1617 };
constexpr std::array<int, 4> kReverbAllpassLengths { 225, 225, 556, 556 };
constexpr int kGoniometerPoints = 64;

// The state stays with the position, not the unit: a unit moved here continues with it.
struct SingleFXSlotProcessor
{
    // Ensemble 3D and chorus share the short lines and their write index.
    ShortLine shortL {}, shortR {};
    int shortWrite = 0;
    ShortLine flangerL {}, flangerR {};
    int flangerWrite = 0;
    ShortLine prismL {}, prismR {};
    int prismWrite = 0;
    ShortLine preDelayL {}, preDelayR {};
    int preDelayWrite = 0;
    ShortLine haas {};
    int haasWrite = 0;
    std::array<float, kLongLineLength> longL {}, longR {};
    int longWrite = 0;

    std::array<std::array<float, 1617>, 8> reverbCombs {};
    std::array<int, 8> reverbCombIndex {};
    std::array<float, 8> reverbCombDamp {};
    std::array<std::array<float, 556>, 4> reverbAllpasses {};
    std::array<int, 4> reverbAllpassIndex {};
    std::array<float, 2> reverbLowCut {}; // per path
    float reverbSpinPhase = 0.0f;

    float ensemblePhase = 0.0f;
    float flangerPhase = 0.0f;
    float phaserPhase = 0.0f;
    float chorusPhase = 0.0f;

    std::array<std::array<float, 12>, 2> phaserStages {};
    std::array<float, 2> phaserFeedback {};
    std::array<float, 2> chorusLowPass {};
    std::array<float, 2> delayLowCut {}, delayHighCut {};

    // Distortion: pre/post filter and the sample-and-hold.
    std::array<SvfState, 2> distortionFilter {};
    float downsamplePhase = 0.0f;
    std::array<float, 2> downsampleHeld {};

    // Compressor: single-band envelope, multiband splits and band envelopes, and its meters
    // (low, mid, high band gains, gain reduction in dB).
    float compressorEnvelope = 0.0f;
    std::array<float, 2> compressorLow {}, compressorLowMid {};
    std::array<float, 3> compressorBandEnvelopes { 0.1f, 0.1f, 0.1f };
    std::array<float, 4> compressorMeters { 1.0f, 1.0f, 1.0f, 0.0f };

    std::array<SvfState, 2> eqLowBand {}, eqHighBand {};
    std::array<SvfState, 2> filterUnit {};

    // Prism shift: shifter phases, the two 90-degree chains (4 sections of x1, x2, y1, y2 per
    // channel), chain A's previous output and the blur all-passes.
    std::array<float, 2> prismPhase {};
    std::array<std::array<std::array<float, 4>, 4>, 2> prismChainA {}, prismChainB {};
    std::array<float, 2> prismPreviousA {};
    std::array<std::array<float, 4>, 2> prismBlur {};

    // Stereo imager: crossover states and the goniometer ring.
    std::array<float, 2> imagerCrossover {};
    std::array<float, kGoniometerPoints> goniometerL {}, goniometerR {};
    int goniometerIndex = 0;

    // Zeroes everything in place (the slot is far too large for a temporary copy).
    void reset() noexcept;

    // Clears only what one unit type uses, so a unit that went non-finite starts again from rest.
    void clearUnitState (int type) noexcept;
};

inline void SingleFXSlotProcessor::clearUnitState (int type) noexcept
{
    switch ((FXUnitType) type)
    {
        case FXUnitType::Ensemble3D:
            shortL.fill (0.0f); shortR.fill (0.0f); ensemblePhase = 0.0f;
            break;
        case FXUnitType::Chorus:
            shortL.fill (0.0f); shortR.fill (0.0f); chorusPhase = 0.0f; chorusLowPass = {};
            break;
        case FXUnitType::Flanger:
            flangerL.fill (0.0f); flangerR.fill (0.0f); flangerPhase = 0.0f;
            break;
        case FXUnitType::Phaser:
            for (auto& stages : phaserStages) stages.fill (0.0f);
            phaserFeedback = {}; phaserPhase = 0.0f;
            break;
        case FXUnitType::Delay:
            longL.fill (0.0f); longR.fill (0.0f); delayLowCut = {}; delayHighCut = {};
            break;
        case FXUnitType::Reverb:
            preDelayL.fill (0.0f); preDelayR.fill (0.0f);
            for (auto& comb : reverbCombs) comb.fill (0.0f);
            for (auto& ap : reverbAllpasses) ap.fill (0.0f);
            reverbCombDamp = {}; reverbLowCut = {}; reverbSpinPhase = 0.0f;
            break;
        case FXUnitType::Distortion:
            distortionFilter = {}; downsamplePhase = 0.0f; downsampleHeld = {};
            break;
        case FXUnitType::Compressor:
            compressorEnvelope = 0.0f; compressorLow = {}; compressorLowMid = {};
            compressorBandEnvelopes = { 0.1f, 0.1f, 0.1f };
            compressorMeters = { 1.0f, 1.0f, 1.0f, 0.0f };
            break;
        case FXUnitType::Equalizer:
            eqLowBand = {}; eqHighBand = {};
            break;
        case FXUnitType::Filter:
            filterUnit = {};
            break;
        case FXUnitType::PrismShift:
            prismL.fill (0.0f); prismR.fill (0.0f); prismPhase = {}; prismPreviousA = {};
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 4; ++i)
                {
                    prismChainA[(std::size_t) ch][(std::size_t) i].fill (0.0f);
                    prismChainB[(std::size_t) ch][(std::size_t) i].fill (0.0f);
                }
            for (auto& blur : prismBlur) blur.fill (0.0f);
            break;
        case FXUnitType::StereoImager:
            haas.fill (0.0f); imagerCrossover = {};
            break;
        default:
            break;
    }
}

inline void SingleFXSlotProcessor::reset() noexcept
{
    for (int t = 0; t < kNumFXUnitTypes; ++t)
        clearUnitState (t);
    shortWrite = flangerWrite = prismWrite = preDelayWrite = haasWrite = longWrite = 0;
    reverbCombIndex = {};
    reverbAllpassIndex = {};
    goniometerL.fill (0.0f);
    goniometerR.fill (0.0f);
    goniometerIndex = 0;
}

} // namespace Brimlark
