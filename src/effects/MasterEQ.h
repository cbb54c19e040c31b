// The master equaliser at the end of the signal path: six biquad bands, dynamics, auto gain, analyser.
#pragma once

#include "effects/MasterEQState.h"

#include <array>
#include <cstring>

namespace Brimlark
{

// Normalised biquad coefficients (a0 divided out).
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

// The two states of one biquad section on one channel (transposed direct form II).
struct BiquadState
{
    float s1 = 0.0f, s2 = 0.0f;
};

// A band as it is played: its settings after modulation, dynamics and limits.
struct MasterEQBandTarget
{
    int shape = kEQShapeBell;
    int slope = kEQSlope12;
    double fcHz = 1000.0;
    double q = 1.0;
    double gainDb = 0.0; // -30..30

    bool operator== (const MasterEQBandTarget&) const = default;
};

// Frequency, quality and gain of a band with its modulation offsets and programme envelope
// (0..1); non-finite settings fall back to safe values so they never reach a filter state.
MasterEQBandTarget masterEQBandTarget (const MasterEQBand& band, float dynEnvelope, float sampleRate) noexcept;

// The audio-equaliser cookbook biquad for the band's shape.
BiquadCoefficients masterEQCoefficients (const MasterEQBandTarget& target, float sampleRate) noexcept;

// The approximate response in dB that the analyser draws for one band at `freqHz`.
double masterEQApproxResponseDb (const MasterEQBandTarget& target, double freqHz) noexcept;

// Level correction for a compensation sum of 0.14 x gain over the boosting bands.
float masterEQAutoGainFactor (float compensationSum) noexcept;

class MasterEQProcessor
{
public:
    static constexpr int kNumAnalyserBands = 16;
    static constexpr int kUpdateInterval = 32;  // samples between coefficient and curve updates
    static constexpr int kAnalyserInterval = 4; // the analyser listens to every fourth sample

    MasterEQProcessor() noexcept;

    // Processes one output sample in place; also updates the band envelopes, the coefficients
    // and the analyser curves in `state`.
    void processStereoSample (float& left, float& right, MasterEQState& state, float sampleRate) noexcept;

    // The same for a run of samples, band by band; every sample comes out as one call per sample
    // would give it.
    void processStereoRun (float* left, float* right, int count, MasterEQState& state, float sampleRate) noexcept;

    // Clears filter states, followers and the analyser (with the processor's reset only).
    void reset() noexcept;

    // Whether anyone can see the analyser curves (on by default). While nobody can, the curves are
    // left as they are and the band filters alone keep listening; once shown again the curves pick
    // up, smoothing towards the levels within a few updates.
    void setCurvesShown (bool shown) noexcept { curvesShown = shown; }

private:
    // The longest run filtered in one piece.
    static constexpr int kMaxEQRun = 64;

    // What a band's target is worked out from; the target is kept while these hold.
    struct BandInputs
    {
        int shape = 0, slope = 0;
        float freqHz = 0.0f, freqMod = 0.0f, q = 0.0f, qMod = 0.0f, gainDb = 0.0f, gainMod = 0.0f, dynRange = 0.0f;
        float envelope = 0.0f, sampleRate = 0.0f;

        // Compared bit for bit: the target follows from these alone, so equal bits give an equal target.
        bool sameAs (const BandInputs& other) const noexcept { return std::memcmp (this, &other, sizeof other) == 0; }
    };
    static_assert (sizeof (BandInputs) == 11 * sizeof (float)); // no padding to compare

    struct BandRuntime
    {
        BandInputs targetInputs {};
        bool targetValid = false;
        BiquadCoefficients coefficients;
        bool twoSections = false;
        // b0 1 with the feedback terms equal to the feed-forward ones: a band at 0 dB. With zero
        // states it gives its input back to the bit, so it is skipped until a state moves.
        bool identity = false;
        // [section][channel]; mid and side modes use channel 0.
        std::array<std::array<BiquadState, 2>, 2> sections {};
        float follower = 0.0f;
        // The target and rate the coefficients were worked out for; they are kept while both hold.
        MasterEQBandTarget coefficientTarget {};
        float coefficientRate = 0.0f;
        // The coefficients belong to the target as it stands (it has not been worked out again since).
        bool coefficientsCurrent = false;
    };

    // Whether every biquad state of a band is zero (an identity band then gives its input back).
    static bool statesAtRest (const BandRuntime& band) noexcept
    {
        for (const auto& section : band.sections)
            for (const auto& channel : section)
                if (channel.s1 != 0.0f || channel.s2 != 0.0f)
                    return false;
        return true;
    }

    // The analyser's band-pass filters, four bands to a vector.
    struct AnalyserBands
    {
        alignas (32) std::array<float, kNumAnalyserBands> lp {}, bp {}, peak {};
    };

    // The analyser samples waiting since the last run of the band filters.
    void runAnalyser (const float* monos, int count, float sampleRate) noexcept;
    void updateBands (MasterEQState& state, float mono, float sampleRate) noexcept;
    void updateCurves (MasterEQState& state) noexcept;
    void updateResponseCurve (const MasterEQState& state) noexcept;
    // Filters the samples between two coefficient updates.
    void filterRun (float* left, float* right, int count, const MasterEQState& state) noexcept;

    std::array<BandRuntime, kNumMasterEQBands> bandRuntime {};
    std::array<MasterEQBandTarget, kNumMasterEQBands> targets {};
    // The drawn response of the bands, recomputed only when a band as played has changed.
    alignas (16) std::array<float, kMasterEQCurvePoints> responseCurve {};
    std::array<MasterEQBandTarget, kNumMasterEQBands> responseTargets {};
    std::array<bool, kNumMasterEQBands> responseBandsOn {};
    bool responseEqOn = false;
    bool responseValid = false;
    bool curvesShown = true;
    AnalyserBands analyser {};
    std::array<float, kNumAnalyserBands> analyserCoefficient {};
    float analyserSampleRate = 0.0f;
    int updateCountdown = 0;
    int analyserCounter = 0;
    float lastCompensationSum = 0.0f;
    float lastCompensationFactor = 1.0f;

    // Per curve point: frequency, noise floor, the fixed parts of the jitter and of its sine's argument.
    std::array<double, kMasterEQCurvePoints> curveFreqHz {};
    alignas (16) std::array<float, kMasterEQCurvePoints> curveFloorDb {}, curveJitterBase {}, curveSinePhase {};
    // Each point's place on the 0..1 scale, and the two analyser bands it lies between.
    alignas (16) std::array<float, kMasterEQCurvePoints> curveX {}, curveBandFraction {};
    std::array<int, kMasterEQCurvePoints> curveLowerBand {}, curveUpperBand {};
};

} // namespace Brimlark
