// The run-time state of one rack position: every delay line, filter, LFO and envelope any unit needs.
#pragma once

#include "effects/EffectLineMemory.h"
#include "effects/FXUnitCoefficients.h"
#include "effects/units/FxDsp.h"
#include "engine/SynthEnums.h"

#include <array>

namespace Brimlark
{

constexpr int kGoniometerPoints = 64;

// The state stays with the position, not the unit: a unit moved here continues with it.
struct SingleFXSlotProcessor
{
    // The lines live in the groups below, taken when a unit that needs them is first placed here;
    // these views name them for the units and are pointed at them by attachLines before a run.
    // Ensemble 3D and chorus share the short lines and their write index.
    LineView<ShortLine> shortL, shortR;
    int shortWrite = 0;
    LineView<ShortLine> flangerL, flangerR;
    int flangerWrite = 0;
    LineView<ShortLine> prismL, prismR;
    int prismWrite = 0;
    LineView<ShortLine> preDelayL, preDelayR;
    int preDelayWrite = 0;
    LineView<ShortLine> haas;
    int haasWrite = 0;
    LineView<LongLine> longL, longR;
    int longWrite = 0;

    LineView<ReverbCombLines> reverbCombs;
    std::array<int, 8> reverbCombIndex {};
    std::array<float, 8> reverbCombDamp {};
    LineView<ReverbAllpassLines> reverbAllpasses;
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

    // What the unit here worked out from its settings; kept with them, so it needs no clearing.
    FXUnitCoefficients coefficients;

    // Zeroes everything in place (the slot is far too large for a temporary copy).
    void reset() noexcept;

    // Clears only what one unit type uses, so a unit that went non-finite starts again from rest.
    void clearUnitState (int type) noexcept;

    // The memory of each line group, kept once taken: the position keeps it when its unit is
    // removed or moved, and the unit that comes next continues with it.
    OnDemandLines<ShortLinePair> modulationLines, flangerLines, prismLines;
    OnDemandLines<ReverbLines> reverbLines;
    OnDemandLines<ShortLine> haasLines;
    OnDemandLines<LongLinePair> echoLines;

    // Message thread: takes the lines a unit type needs here, before any chain can show it here.
    // False when they could not be had.
    bool takeLines (int type) noexcept;

    // Audio thread: points the views at the lines of a unit type; false when they were never
    // taken, and the unit must then pass its input.
    bool attachLines (int type) noexcept;

    bool holdsLinesFor (int type) const noexcept;
    std::size_t lineBytesHeld() const noexcept;
};

inline bool SingleFXSlotProcessor::takeLines (int type) noexcept
{
    switch (lineGroupOf (type))
    {
        case LineGroup::Modulation:
            return modulationLines.take();
        case LineGroup::Flanger:
            return flangerLines.take();
        case LineGroup::Prism:
            return prismLines.take();
        case LineGroup::Reverb:
            return reverbLines.take();
        case LineGroup::Haas:
            return haasLines.take();
        case LineGroup::Echo:
            return echoLines.take();
        case LineGroup::None:
            break;
    }
    return true;
}

inline bool SingleFXSlotProcessor::attachLines (int type) noexcept
{
    const auto pair = [] (const OnDemandLines<ShortLinePair>& group, LineView<ShortLine>& l, LineView<ShortLine>& r)
    {
        auto* lines = group.get();
        l.lines = lines != nullptr ? &lines->left : nullptr;
        r.lines = lines != nullptr ? &lines->right : nullptr;
        return lines != nullptr;
    };
    switch (lineGroupOf (type))
    {
        case LineGroup::Modulation:
            return pair (modulationLines, shortL, shortR);
        case LineGroup::Flanger:
            return pair (flangerLines, flangerL, flangerR);
        case LineGroup::Prism:
            return pair (prismLines, prismL, prismR);
        case LineGroup::Reverb:
        {
            auto* lines = reverbLines.get();
            preDelayL.lines = lines != nullptr ? &lines->preDelayL : nullptr;
            preDelayR.lines = lines != nullptr ? &lines->preDelayR : nullptr;
            reverbCombs.lines = lines != nullptr ? &lines->combs : nullptr;
            reverbAllpasses.lines = lines != nullptr ? &lines->allpasses : nullptr;
            return lines != nullptr;
        }
        case LineGroup::Haas:
            return (haas.lines = haasLines.get()) != nullptr;
        case LineGroup::Echo:
        {
            auto* lines = echoLines.get();
            longL.lines = lines != nullptr ? &lines->left : nullptr;
            longR.lines = lines != nullptr ? &lines->right : nullptr;
            return lines != nullptr;
        }
        case LineGroup::None:
            break;
    }
    return true;
}

inline bool SingleFXSlotProcessor::holdsLinesFor (int type) const noexcept
{
    switch (lineGroupOf (type))
    {
        case LineGroup::Modulation:
            return modulationLines.get() != nullptr;
        case LineGroup::Flanger:
            return flangerLines.get() != nullptr;
        case LineGroup::Prism:
            return prismLines.get() != nullptr;
        case LineGroup::Reverb:
            return reverbLines.get() != nullptr;
        case LineGroup::Haas:
            return haasLines.get() != nullptr;
        case LineGroup::Echo:
            return echoLines.get() != nullptr;
        case LineGroup::None:
            break;
    }
    return true;
}

inline std::size_t SingleFXSlotProcessor::lineBytesHeld() const noexcept
{
    return modulationLines.bytesHeld() + flangerLines.bytesHeld() + prismLines.bytesHeld() + reverbLines.bytesHeld()
           + haasLines.bytesHeld() + echoLines.bytesHeld();
}

inline void SingleFXSlotProcessor::clearUnitState (int type) noexcept
{
    switch ((FXUnitType) type)
    {
        case FXUnitType::Ensemble3D:
            shortL.clear();
            shortR.clear();
            ensemblePhase = 0.0f;
            break;
        case FXUnitType::Chorus:
            shortL.clear();
            shortR.clear();
            chorusPhase = 0.0f;
            chorusLowPass = {};
            break;
        case FXUnitType::Flanger:
            flangerL.clear();
            flangerR.clear();
            flangerPhase = 0.0f;
            break;
        case FXUnitType::Phaser:
            for (auto& stages : phaserStages) stages.fill (0.0f);
            phaserFeedback = {}; phaserPhase = 0.0f;
            break;
        case FXUnitType::Delay:
            longL.clear();
            longR.clear();
            delayLowCut = {};
            delayHighCut = {};
            break;
        case FXUnitType::Reverb:
            preDelayL.clear();
            preDelayR.clear();
            reverbCombs.clear();
            reverbAllpasses.clear();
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
            prismL.clear();
            prismR.clear();
            prismPhase = {};
            prismPreviousA = {};
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 4; ++i)
                {
                    prismChainA[(std::size_t) ch][(std::size_t) i].fill (0.0f);
                    prismChainB[(std::size_t) ch][(std::size_t) i].fill (0.0f);
                }
            for (auto& blur : prismBlur) blur.fill (0.0f);
            break;
        case FXUnitType::StereoImager:
            haas.clear();
            imagerCrossover = {};
            break;
        default:
            break;
    }
}

inline void SingleFXSlotProcessor::reset() noexcept
{
    for (int t = 0; t < kNumFXUnitTypes; ++t)
    {
        attachLines (t);
        clearUnitState (t);
    }
    shortWrite = flangerWrite = prismWrite = preDelayWrite = haasWrite = longWrite = 0;
    reverbCombIndex = {};
    reverbAllpassIndex = {};
    goniometerL.fill (0.0f);
    goniometerR.fill (0.0f);
    goniometerIndex = 0;
}

} // namespace Brimlark
