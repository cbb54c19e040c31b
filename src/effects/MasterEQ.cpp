// The master equaliser at the end of the signal path: six biquad bands, dynamics, auto gain, analyser.
#include "effects/MasterEQ.h"

#include "effects/AnalyserCurves.h"

#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace Brimlark
{

// The curve drawing code and this processor share array lengths, the resting level and the band
// count. A mismatch stops the build here instead of letting the drawing read or write past the
// curve arrays.
static_assert (kAnalyserCurvePoints == kMasterEQCurvePoints && kAnalyserCurveRestDb == kEQCurveRestDb
               && kAnalyserBandCount == MasterEQProcessor::kNumAnalyserBands);

namespace
{
    constexpr double kPi = 3.14159265358979323846;

    // nameFrom indexes these tables directly with the shape, slope and stereo constants, so each
    // table's order must follow those constants' values.
    constexpr std::array<const char*, kNumEQShapes> kEQShapeNames {
        "Bell", "Low Shelf", "Low Cut", "High Shelf", "High Cut", "Notch", "Band Pass", "Tilt Shelf", "Flat-Top"
    };
    constexpr std::array<const char*, kNumEQSlopes> kEQSlopeNames { "6 dB/oct", "12 dB/oct", "24 dB/oct", "48 dB/oct" };
    constexpr std::array<const char*, kNumEQStereoModes> kEQStereoNames { "Stereo", "Left", "Right", "Mid", "Side" };
    constexpr std::array<const char*, kNumMasterEQPresets> kMasterEQPresetNames {
        "Flat Neutral (0 dB)", "Pro-Q Sculpt", "Warm Analog Master", "Tight Sub & Punch", "Vocal & Lead Presence",
        "Modern Smile Curve"
    };

    // Analyser curve: slope factor and order of the cut shapes' approximation, by slope.
    constexpr std::array<double, kNumEQSlopes> kCurveSlopeFactor { 2.08, 3.2, 5.92, 10.24 };
    // This is the power p in -10·log10((fc/f)^p + 1). Far past the cutoff it falls by about 3.01·p
    // dB per octave: 2 gives about 6, 4 about 12, 8 about 24 and 16 about 48, matching the slope
    // names.
    constexpr std::array<double, kNumEQSlopes> kCurveCutOrder { 2.0, 4.0, 8.0, 16.0 };

    // Holds only the settings a preset sets; applyPreset takes every other band field from
    // kFlatNeutralBands.
    struct PresetBand
    {
        int shape;
        int slope;
        float freqHz, gainDb, q, dynRange;
        int stereoMode;
    };

    // Short names keep the preset table readable, one band per line.
    constexpr int LS = kEQShapeLowShelf, HS = kEQShapeHighShelf, LC = kEQShapeLowCut, BL = kEQShapeBell,
                  FT = kEQShapeFlatTop, NT = kEQShapeNotch;
    constexpr int S12 = kEQSlope12, S24 = kEQSlope24, S48 = kEQSlope48;

    // The rows follow kMasterEQPresetNames, one row per preset and one entry per band. Row 0 sets
    // every gain and dynamic range to zero.
    constexpr std::array<std::array<PresetBand, kNumMasterEQBands>, kNumMasterEQPresets> kMasterEQPresets { {
        { { { LS, S12, 54.0f, 0.0f, 1.0f, 0.0f, kEQStereo },
            { BL, S12, 165.0f, 0.0f, 1.0f, 0.0f, kEQStereo },
            { BL, S12, 360.0f, 0.0f, 1.0f, 0.0f, kEQStereo },
            { BL, S12, 1350.0f, 0.0f, 1.0f, 0.0f, kEQStereo },
            { BL, S12, 3600.0f, 0.0f, 1.0f, 0.0f, kEQStereo },
            { HS, S12, 7800.0f, 0.0f, 1.0f, 0.0f, kEQStereo } } },
        { { { LS, S48, 54.0f, -10.5f, 1.35f, 0.0f, kEQStereo },
            { FT, S12, 165.0f, 3.9f, 3.8f, 0.0f, kEQStereo },
            { BL, S12, 360.0f, -6.8f, 1.45f, 0.0f, kEQStereo },
            { BL, S12, 1350.0f, 10.2f, 0.85f, -4.6f, kEQStereo },
            { NT, S24, 3600.0f, -18.0f, 5.2f, 0.0f, kEQStereo },
            { HS, S12, 7800.0f, 3.4f, 0.65f, 1.8f, kEQStereo } } },
        { { { LC, S12, 32.0f, 0.0f, 0.85f, 0.0f, kEQStereo },
            { BL, S12, 110.0f, 2.8f, 0.9f, -1.5f, kEQStereo },
            { BL, S12, 380.0f, -1.8f, 1.2f, 0.0f, kEQStereo },
            { BL, S12, 1800.0f, 1.4f, 0.8f, 0.0f, kEQMid },
            { BL, S12, 4500.0f, -1.2f, 2.0f, 0.0f, kEQStereo },
            { HS, S12, 9500.0f, 2.5f, 0.7f, 1.2f, kEQSide } } },
        { { { LC, S24, 38.0f, 0.0f, 1.15f, 0.0f, kEQMid },
            { BL, S12, 85.0f, 4.2f, 1.4f, -2.5f, kEQMid },
            { BL, S12, 250.0f, -4.5f, 1.6f, 0.0f, kEQStereo },
            { BL, S12, 1200.0f, 2.2f, 1.1f, 0.0f, kEQStereo },
            { BL, S12, 3200.0f, 3.0f, 1.3f, -1.8f, kEQStereo },
            { HS, S12, 8800.0f, 2.8f, 0.75f, 0.0f, kEQSide } } },
        { { { LC, S24, 75.0f, 0.0f, 0.75f, 0.0f, kEQStereo },
            { BL, S12, 220.0f, -2.5f, 1.4f, -2.0f, kEQStereo },
            { BL, S12, 650.0f, -1.5f, 1.5f, 0.0f, kEQStereo },
            { BL, S12, 2400.0f, 4.5f, 0.95f, -2.2f, kEQMid },
            { NT, S12, 5800.0f, -8.0f, 4.5f, 0.0f, kEQStereo },
            { HS, S12, 11000.0f, 4.8f, 0.7f, 2.0f, kEQSide } } },
        { { { LS, S12, 70.0f, 4.5f, 0.9f, -2.0f, kEQStereo },
            { BL, S12, 180.0f, 1.5f, 1.2f, 0.0f, kEQStereo },
            { BL, S12, 520.0f, -4.8f, 1.1f, 0.0f, kEQStereo },
            { BL, S12, 1400.0f, -2.2f, 1.3f, 0.0f, kEQStereo },
            { BL, S12, 4200.0f, 3.2f, 1.1f, 0.0f, kEQStereo },
            { HS, S12, 9200.0f, 5.2f, 0.8f, 2.2f, kEQStereo } } },
    } };

    template <typename Table>
    juce::String nameFrom (const Table& table, int index)
    {
        // An out-of-range index is clamped to the nearest end: -3 gives the first name and 99
        // gives the last.
        return table[(size_t) std::clamp (index, 0, (int) table.size() - 1)];
    }

    // Like std::clamp, but NaN gives `fallback` instead of passing through.
    double clampOr (double v, double lo, double hi, double fallback) noexcept
    {
        // NaN has to be checked first, because every comparison with NaN is false and the ternary
        // below would return it unchanged. Infinities are clamped to lo or hi.
        if (std::isnan (v))
            return fallback;
        return v < lo ? lo : (v > hi ? hi : v);
    }

    float validSampleRate (float sampleRate) noexcept
    {
        // NaN, infinity, zero and negative rates all fall back to 44100, so no later division by
        // the rate meets zero.
        return std::isfinite (sampleRate) && sampleRate > 0.0f ? sampleRate : 44100.0f;
    }

    // True for every shape whose value lies from LowShelf to HighCut, which covers both shelves
    // and both cuts.
    bool isShelfOrCut (int shape) noexcept { return shape >= kEQShapeLowShelf && shape <= kEQShapeHighCut; }

    // Shapes whose gain counts towards the automatic gain compensation.
    bool countsForAutoGain (int shape) noexcept
    {
        return shape == kEQShapeBell || shape == kEQShapeLowShelf || shape == kEQShapeHighShelf || shape == kEQShapeFlatTop;
    }

    // Transposed direct form II.
    float processBiquad (const BiquadCoefficients& c, float& s1, float& s2, float x) noexcept
    {
        // The coefficients arrive already divided by a0, so a0 does not appear here. s1 and s2
        // carry the filter's memory from one sample to the next.
        const float y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    float finiteSample (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

    void biquadRun (const BiquadCoefficients& c, BiquadState& state, float* x, int count) noexcept
    {
        // The state is copied into locals for the loop and stored back once at the end.
        float s1 = state.s1, s2 = state.s2;
        for (int j = 0; j < count; ++j)
            x[j] = processBiquad (c, s1, s2, x[j]);
        state.s1 = s1;
        state.s2 = s2;
    }
} // namespace

//==============================================================================
juce::String getMasterEQShapeName (int shape) { return nameFrom (kEQShapeNames, shape); }
juce::String getMasterEQSlopeName (int slope) { return nameFrom (kEQSlopeNames, slope); }
juce::String getMasterEQStereoName (int stereoMode) { return nameFrom (kEQStereoNames, stereoMode); }
juce::String MasterEQState::getPresetName (int index) { return nameFrom (kMasterEQPresetNames, index); }

void MasterEQState::applyPreset (int index) noexcept
{
    // An out-of-range index is clamped, so any value loads one of the presets.
    const int preset = std::clamp (index, 0, kNumMasterEQPresets - 1);
    for (size_t i = 0; i < bands.size(); ++i)
    {
        const float envelope = bands[i].dynEnvelope; // the programme level is not a setting
        const auto& p = kMasterEQPresets[(size_t) preset][i];
        auto& band = bands[i];
        // Every band first takes its flat-neutral values. Any band field the preset table does not
        // hold therefore gets a known value, rather than keeping whatever the previous setting
        // left.
        band = kFlatNeutralBands[i];
        band.shape = p.shape;
        band.slope = p.slope;
        band.freqHz = p.freqHz;
        band.gainDb = p.gainDb;
        band.q = p.q;
        band.dynRange = p.dynRange;
        band.stereoMode = p.stereoMode;
        band.dynEnvelope = envelope;
    }
    presetIndex = preset;
    // Loading a preset also switches the whole equaliser on.
    enabled = true;
}

//==============================================================================
MasterEQBandTarget masterEQBandTarget (const MasterEQBand& band, float dynEnvelope, float sampleRate) noexcept
{
    const double sr = validSampleRate (sampleRate);
    MasterEQBandTarget t;
    t.shape = std::clamp (band.shape, 0, kNumEQShapes - 1);
    t.slope = std::clamp (band.slope, 0, kNumEQSlopes - 1);

    // Frequency on a 0..1 scale over 20 Hz..20 kHz, where the modulation adds.
    const double freq = clampOr (band.freqHz, 20.0, 20000.0, 1000.0);
    // x maps 20 Hz..20 kHz onto 0..1 over three decades; for example 1000 Hz gives log10(50)/3 ≈
    // 0.566. A freqMod of 0.1 adds a tenth of three decades, which is a factor of 10^0.3 ≈ 2,
    // about one octave.
    const double x = std::log10 (freq / 20.0) / 3.0 + finiteOrZero (band.freqMod);
    // The top frequency is 0.46 times the rate, at most 20 kHz. At 44100 Hz that is 20286, so the
    // 20 kHz limit applies; at 22050 Hz it is about 10143 Hz.
    const double fcMax = std::max (20.0, std::min (0.46 * sr, 20000.0));
    t.fcHz = clampOr (20.0 * std::pow (10.0, 3.0 * x), 20.0, fcMax, 20.0);

    // Quality on a 0..1 scale over 0.1..18.
    const double q = clampOr (band.q, 0.1, 18.0, 1.0);
    // y is log base 180 of q/0.1, so q = 1 gives 1/log10(180) ≈ 0.443. The result's lower limit is
    // 0.15, not 0.1, so modulation cannot push Q below 0.15.
    const double y = std::log10 (q / 0.1) / std::log10 (180.0) + finiteOrZero (band.qMod);
    t.q = clampOr (0.1 * std::pow (180.0, y), 0.15, 18.0, 0.15);

    // gainMod is scaled by 24 dB, so a modulation of 0.5 adds 12 dB before the sum is clamped to
    // ±24.
    const double gain = clampOr ((double) band.gainDb + 24.0 * finiteOrZero (band.gainMod), -24.0, 24.0, 0.0);
    // The dynamic part is envelope × dynRange; an envelope of 0.5 with a range of -4.6 gives -2.3
    // dB. The total may reach ±30 dB, beyond the static ±24 dB.
    const double dynamic = clampOr (dynEnvelope, 0.0, 1.0, 0.0) * finiteOrZero (band.dynRange);
    t.gainDb = clampOr (gain + dynamic, -30.0, 30.0, 0.0);
    return t;
}

BiquadCoefficients masterEQCoefficients (const MasterEQBandTarget& target, float sampleRate) noexcept
{
    const double sr = validSampleRate (sampleRate);
    const double w = 2.0 * kPi * target.fcHz / sr;
    const double s = std::sin (w);
    const double c = std::cos (w);
    const double alpha = s / (2.0 * target.q);
    // A is the square root of the linear gain: 6 dB gives 10^0.15 ≈ 1.413. The shelf and bell
    // formulas below use it in that form.
    const double A = std::pow (10.0, target.gainDb / 40.0);
    const double shelfTerm = 2.0 * std::sqrt (A) * alpha;

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
    switch (target.shape)
    {
        case kEQShapeLowShelf:
        // The tilt shelf is filtered as a low shelf; only its drawn curve (tanh) differs.
        case kEQShapeTiltShelf:
            b0 = A * ((A + 1.0) - (A - 1.0) * c + shelfTerm);
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
            b2 = A * ((A + 1.0) - (A - 1.0) * c - shelfTerm);
            a0 = (A + 1.0) + (A - 1.0) * c + shelfTerm;
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
            a2 = (A + 1.0) + (A - 1.0) * c - shelfTerm;
            break;
        case kEQShapeHighShelf:
            b0 = A * ((A + 1.0) + (A - 1.0) * c + shelfTerm);
            b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
            b2 = A * ((A + 1.0) + (A - 1.0) * c - shelfTerm);
            a0 = (A + 1.0) - (A - 1.0) * c + shelfTerm;
            a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
            a2 = (A + 1.0) - (A - 1.0) * c - shelfTerm;
            break;
        // Neither cut uses A, so gainDb has no effect on a low or high cut.
        case kEQShapeLowCut:
            b0 = (1.0 + c) / 2.0;
            b1 = -(1.0 + c);
            b2 = (1.0 + c) / 2.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha;
            break;
        case kEQShapeHighCut:
            b0 = (1.0 - c) / 2.0;
            b1 = 1.0 - c;
            b2 = (1.0 - c) / 2.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha;
            break;
        // The notch and band pass ignore the gain as well; only frequency and Q shape them.
        case kEQShapeNotch:
            b0 = 1.0;
            b1 = -2.0 * c;
            b2 = 1.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha;
            break;
        case kEQShapeBandPass:
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
            a0 = 1.0 + alpha;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha;
            break;
        default: // Bell, Flat-Top
            b0 = 1.0 + alpha * A;
            b1 = -2.0 * c;
            b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A;
            a1 = -2.0 * c;
            a2 = 1.0 - alpha / A;
            break;
    }

    // All five coefficients are divided by a0 so that the biquad can leave a0 out. When a0 is 1e-6
    // or less, the code multiplies by 1e6 instead of dividing.
    const double norm = a0 > 0.000001 ? 1.0 / a0 : 1000000.0;
    return { (float) (b0 * norm), (float) (b1 * norm), (float) (b2 * norm), (float) (a1 * norm), (float) (a2 * norm) };
}

// Gives a closed-form shape per band for the drawn response curve, not the biquad's exact
// response. r is the distance from the centre in octaves: 2000 Hz against a 1000 Hz centre gives r
// = 1.
double masterEQApproxResponseDb (const MasterEQBandTarget& t, double freqHz) noexcept
{
    const double r = std::log2 (freqHz / t.fcHz);
    const double Q = t.q;
    const double G = t.gainDb;
    const int slope = std::clamp (t.slope, 0, kNumEQSlopes - 1);
    const double u = kCurveSlopeFactor[(size_t) slope];
    const double p = kCurveCutOrder[(size_t) slope];

    // Only cuts with Q above 0.75 get this bump. At r = 0 with Q = 1.414 it adds 6·log10(2) ≈ 1.8
    // dB, and exp(-6r²) fades it within about an octave.
    const auto resonanceBump = [&] { return Q > 0.75 ? 6.0 * std::log10 (Q / 0.707) * std::exp (-6.0 * r * r) : 0.0; };

    switch (t.shape)
    {
        case kEQShapeBell:
        {
            const double F = 1.65 * Q * r;
            // This returns G at the centre and narrows as Q grows. For Q = 1 and r = 0.5, F =
            // 0.825, the denominator is about 1.797, and the result is about 0.56·G.
            return G / (1.0 + F * F + 0.25 * F * F * F * F);
        }
        case kEQShapeLowShelf:
        {
            // A logistic step: full G far below the corner, G/2 at it, 0 far above. A larger Q or
            // a steeper slope factor makes the step sharper.
            double v = G / (1.0 + std::exp (std::sqrt (Q) * u * r));
            // A Q above 1.05 adds an overshoot bump centred 0.18 octave above the corner (below it
            // for the high shelf).
            if (Q > 1.05)
                v += 0.18 * (Q - 1.0) * G * std::exp (-8.0 * (r - 0.18) * (r - 0.18));
            return v;
        }
        case kEQShapeHighShelf:
        {
            double v = G / (1.0 + std::exp (-std::sqrt (Q) * u * r));
            if (Q > 1.05)
                v += 0.18 * (Q - 1.0) * G * std::exp (-8.0 * (r + 0.18) * (r + 0.18));
            return v;
        }
        case kEQShapeLowCut:
            // The value is clamped to -48..18 dB. A NaN, such as from a zero frequency, is drawn
            // at the -48 floor.
            return clampOr (-10.0 * std::log10 (std::pow (t.fcHz / freqHz, p) + 1.0) + resonanceBump(), -48.0, 18.0, -48.0);
        case kEQShapeHighCut:
            return clampOr (-10.0 * std::log10 (std::pow (freqHz / t.fcHz, p) + 1.0) + resonanceBump(), -48.0, 18.0, -48.0);
        case kEQShapeNotch:
        {
            const double n = 2.8 * Q * r;
            // The drawn notch is always 32 dB deep at its centre, whatever the band's gain.
            return -32.0 / std::pow (1.0 + n * n, 1.8);
        }
        case kEQShapeBandPass:
        {
            const double n = 1.8 * Q * r;
            return clampOr (-12.0 * std::log10 (1.0 + n * n), -36.0, 12.0, -36.0);
        }
        case kEQShapeTiltShelf:
            // The tilt approaches -G far below the centre and +G far above it, crossing 0 dB at
            // the centre.
            return G * std::tanh (1.8 * std::sqrt (Q) * r);
        case kEQShapeFlatTop:
            // The sixth power gives a flat plateau: for Q = 1 and r = 0.3, (0.63)^6 ≈ 0.0625, so
            // the curve is still about 0.94·G.
            return G * std::exp (-std::pow (2.1 * Q * r, 6.0));
        default:
            return 0.0;
    }
}

float masterEQAutoGainFactor (float sum) noexcept
{
    // Written as a negated comparison so that a NaN sum also gives unity gain, along with any sum
    // within ±0.2.
    if (! (std::fabs (sum) > 0.2f))
        return 1.0f;
    // Fixed ends keep a heavily boosted or cut setting from swinging the level too far.
    const float exponent = sum > 8.0f ? -0.4f : (sum < -6.0f ? 0.3f : -sum / 20.0f);
    return std::pow (10.0f, exponent);
}

//==============================================================================
MasterEQProcessor::MasterEQProcessor() noexcept
{
    // Fills every per-point table once, so drawing never calls pow or sin. The frequency is
    // logarithmic over 20 Hz..20 kHz, so x = 0.5 gives about 632 Hz.
    for (int k = 0; k < kMasterEQCurvePoints; ++k)
    {
        const double x = k / (double) (kMasterEQCurvePoints - 1);
        curveFreqHz[(size_t) k] = 20.0 * std::pow (1000.0, x);
        double floorDb = -52.0 - 26.0 * std::pow (x, 1.2) + 4.5 * std::sin (14.0 * x) + 2.5 * std::cos (29.0 * x);
        if (x < 0.08)
            floorDb -= (0.08 - x) * 240.0;
        curveFloorDb[(size_t) k] = (float) floorDb;
        curveJitterBase[(size_t) k] = (float) (1.1 * std::cos (3.7 * k));
        curveSinePhase[(size_t) k] = (float) (1.9 * k);

        // The position 15·x is split into a lower band index and the fraction towards the next
        // band. At x = 1 both indices are clamped to the last band, so the lookups stay in range.
        const double position = 15.0 * x;
        const int lower = std::min ((int) position, kNumAnalyserBands - 1);
        curveX[(size_t) k] = (float) x;
        curveLowerBand[(size_t) k] = lower;
        curveUpperBand[(size_t) k] = std::min (lower + 1, kNumAnalyserBands - 1);
        curveBandFraction[(size_t) k] = (float) (position - lower);
    }
}

void MasterEQProcessor::reset() noexcept
{
    // Clearing the caches forces new targets and coefficients at the next update. A countdown of 0
    // makes the first sample of the next run an update.
    responseValid = false;
    for (auto& band : bandRuntime)
    {
        band.sections = {};
        band.targetValid = false;
        band.coefficientsCurrent = false;
        band.follower = 0.0f;
    }
    analyser = {};
    updateCountdown = 0;
    analyserCounter = 0;
}

void MasterEQProcessor::runAnalyser (const float* monos, int count, float sampleRate) noexcept
{
    if (count <= 0)
        return;
    // The band coefficients depend only on the rate, so they are recomputed only when it changes.
    // The centres run from 25 Hz at j = 0 to 18750 Hz at j = 15. Each coefficient is capped at
    // 0.75; 1 kHz at 48 kHz gives about 0.131.
    if (sampleRate != analyserSampleRate)
    {
        analyserSampleRate = sampleRate;
        for (int j = 0; j < kNumAnalyserBands; ++j)
        {
            const double centre = 25.0 * std::pow (750.0, j / 15.0);
            analyserCoefficient[(size_t) j] = (float) std::min (0.75, 2.0 * kPi * centre / sampleRate);
        }
    }

    runAnalyserBands (monos, count, analyserCoefficient.data(), analyser.lp.data(), analyser.bp.data(),
                      analyser.peak.data());
}

void MasterEQProcessor::updateBands (MasterEQState& state, float mono, float sampleRate) noexcept
{
    // The programme level is twice the mono magnitude plus 10%, capped at 1.5, so the follower can
    // exceed 1 before the clamp below.
    const float programme = std::min (2.2f * std::fabs (mono), 1.5f);
    for (size_t i = 0; i < bandRuntime.size(); ++i)
    {
        auto& runtime = bandRuntime[i];
        auto& band = state.bands[i];

        // The attack moves 35% of the way up per update, and the release loses 8% per update.
        if (programme > runtime.follower)
            runtime.follower += 0.35f * (programme - runtime.follower);
        else
            runtime.follower *= 0.92f;
        const float envelope = std::clamp (runtime.follower, 0.0f, 1.0f);
        band.dynEnvelope = envelope;

        // Every band keeps a target; only enabled bands are filtered, so only they get coefficients.
        // Without a dynamic range the programme level adds nothing.
        const float heardEnvelope = band.dynRange != 0.0f ? envelope : 0.0f;
        const BandInputs inputs { band.shape,  band.slope,   band.freqHz,   band.freqMod, band.q,    band.qMod,
                                  band.gainDb, band.gainMod, band.dynRange, heardEnvelope, sampleRate };
        if (! (runtime.targetValid && runtime.targetInputs.sameAs (inputs)))
        {
            targets[i] = masterEQBandTarget (band, envelope, sampleRate);
            runtime.targetInputs = inputs;
            runtime.targetValid = true;
            runtime.coefficientsCurrent = false;
        }
        if (! band.enabled || runtime.coefficientsCurrent)
            continue; // the inputs include the rate, so a static band keeps its coefficients
        runtime.coefficientsCurrent = true;
        if (runtime.coefficientRate == sampleRate && runtime.coefficientTarget == targets[i])
            continue; // a new target the same as the one the coefficients were worked out for
        runtime.coefficients = masterEQCoefficients (targets[i], sampleRate);
        // Shelves and cuts at 24 dB/oct or steeper run the same biquad twice in series.
        runtime.twoSections = targets[i].slope >= kEQSlope24 && isShelfOrCut (targets[i].shape);
        const auto& c = runtime.coefficients;
        // The numerator matches the denominator, so the filter passes its input unchanged; a 0 dB
        // bell (A = 1) is one such case.
        runtime.identity = c.b0 == 1.0f && c.b1 == c.a1 && c.b2 == c.a2;
        runtime.coefficientTarget = targets[i];
        runtime.coefficientRate = sampleRate;
    }
}

// Rebuilds the curve only when the EQ switch, a band switch or a target changed since the last
// build. With the EQ off every point is 0 dB.
void MasterEQProcessor::updateResponseCurve (const MasterEQState& state) noexcept
{
    std::array<bool, kNumMasterEQBands> bandsOn {};
    for (size_t i = 0; i < bandsOn.size(); ++i)
        bandsOn[i] = state.bands[i].enabled;
    if (responseValid && responseEqOn == state.enabled && responseBandsOn == bandsOn && responseTargets == targets)
        return;

    for (int k = 0; k < kMasterEQCurvePoints; ++k)
    {
        double response = 0.0;
        if (state.enabled)
            for (size_t i = 0; i < targets.size(); ++i)
                if (bandsOn[i])
                    response += masterEQApproxResponseDb (targets[i], curveFreqHz[(size_t) k]);
        responseCurve[(size_t) k] = (float) response;
    }
    responseTargets = targets;
    responseBandsOn = bandsOn;
    responseEqOn = state.enabled;
    responseValid = true;
}

void MasterEQProcessor::updateCurves (MasterEQState& state) noexcept
{
    updateResponseCurve (state);

    // Writes the pre and post spectrum arrays in the state from the analyser peaks, the
    // precomputed tables and the response curve.
    drawAnalyserCurves ({ .peaks = analyser.peak.data(), .lowerBand = curveLowerBand.data(),
                          .upperBand = curveUpperBand.data(), .bandFraction = curveBandFraction.data(),
                          .sinePhase = curveSinePhase.data(),
                          .jitterBase = curveJitterBase.data(), .position = curveX.data(),
                          .floorDb = curveFloorDb.data(), .responseDb = responseCurve.data(),
                          .pre = state.preSpectrum.data(), .post = state.postSpectrum.data() });
}

void MasterEQProcessor::filterRun (float* left, float* right, int count, const MasterEQState& state) noexcept
{
    if (! state.enabled || count <= 0)
        return;

    // The compensation uses each enabled band's set gain, not its modulated or dynamic target
    // gain. A single +6 dB bell sums to 0.84, which gives a factor of about 0.908.
    float compensationSum = 0.0f;
    for (size_t i = 0; i < bandRuntime.size(); ++i)
    {
        const auto& band = state.bands[i];
        if (! band.enabled)
            continue;
        if (countsForAutoGain (std::clamp (band.shape, 0, kNumEQShapes - 1)) && ! std::isnan (band.gainDb))
            compensationSum += 0.14f * band.gainDb;

        auto& runtime = bandRuntime[i];
        // A band that passes its input unchanged is skipped only once its states have settled, so
        // one just switched to identity still lets its stored state ring out first.
        if (runtime.identity && statesAtRest (runtime))
            continue;
        const auto& c = runtime.coefficients;
        auto& first = runtime.sections[0];
        // Left, Right, Mid and Side run only the first section; the second section runs only in
        // the default stereo case.
        switch (std::clamp (band.stereoMode, 0, kNumEQStereoModes - 1))
        {
            case kEQLeft:
                biquadRun (c, first[0], left, count);
                break;
            case kEQRight:
                biquadRun (c, first[1], right, count);
                break;
            case kEQMid:
            case kEQSide:
            {
                const bool mid = band.stereoMode == kEQMid;
                // The scratch arrays hold kMaxEQRun samples; processStereoRun splits longer runs
                // so that count never exceeds that length. With m = (L+R)/2 and s = (L−R)/2, m+s
                // and m−s rebuild L and R exactly.
                std::array<float, kMaxEQRun> filtered, kept;
                for (int j = 0; j < count; ++j)
                {
                    const float m = 0.5f * (left[j] + right[j]), sd = 0.5f * (left[j] - right[j]);
                    filtered[(size_t) j] = mid ? m : sd;
                    kept[(size_t) j] = mid ? sd : m;
                }
                biquadRun (c, first[0], filtered.data(), count);
                for (int j = 0; j < count; ++j)
                {
                    const float m = mid ? filtered[(size_t) j] : kept[(size_t) j];
                    const float sd = mid ? kept[(size_t) j] : filtered[(size_t) j];
                    left[j] = m + sd;
                    right[j] = m - sd;
                }
                break;
            }
            default:
                biquadRun (c, first[0], left, count);
                biquadRun (c, first[1], right, count);
                if (runtime.twoSections)
                {
                    biquadRun (c, runtime.sections[1][0], left, count);
                    biquadRun (c, runtime.sections[1][1], right, count);
                }
                break;
        }
    }

    if (state.autoGain)
    {
        // pow is called again only when the sum changes between runs.
        if (compensationSum != lastCompensationSum)
        {
            lastCompensationSum = compensationSum;
            lastCompensationFactor = masterEQAutoGainFactor (compensationSum);
        }
        for (int j = 0; j < count; ++j)
        {
            left[j] *= lastCompensationFactor;
            right[j] *= lastCompensationFactor;
        }
    }
}

void MasterEQProcessor::processStereoSample (float& left, float& right, MasterEQState& state, float sampleRate) noexcept
{
    // A single sample goes through the run path as a run of length one.
    processStereoRun (&left, &right, 1, state, sampleRate);
}

void MasterEQProcessor::processStereoRun (float* left, float* right, int count, MasterEQState& state,
                                          float sampleRate) noexcept
{
    // The rate is checked once here and passed on already valid to the recursive calls.
    const float sr = validSampleRate (sampleRate);
    // Runs longer than the scratch space go in pieces.
    for (; count > kMaxEQRun; count -= kMaxEQRun, left += kMaxEQRun, right += kMaxEQRun)
        processStereoRun (left, right, kMaxEQRun, state, sr);

    // A non-finite input would stick in every filter state; it passes as silence.
    for (int j = 0; j < count; ++j)
    {
        left[j] = finiteSample (left[j]);
        right[j] = finiteSample (right[j]);
    }

    // The analyser hears every fourth sample and the updates come every 32nd; both hear the input,
    // so they run ahead of the filters, and the samples before an update are filtered with the
    // coefficients they had. At a sample with both, the analyser goes first.
    // The analyser's samples are gathered and its band filters take them together, before the
    // curves read its peaks and at the end.
    int filtered = 0;
    // The counter records where the last run stopped in the four-sample cycle. A counter of 1 puts
    // the next analyser sample at index 3; a counter of 0 puts it at index 0.
    int nextAnalyser = (kAnalyserInterval - analyserCounter) % kAnalyserInterval;
    // The countdown is stored one above the offset, so the 0 set by reset means "update at the
    // first sample". If the next update is at 40 in a 16-sample run, 25 is stored and the next run
    // updates at 24.
    int nextUpdate = std::max (updateCountdown - 1, 0);
    std::array<float, kMaxEQRun / kAnalyserInterval + 1> analyserMonos;
    int pendingAnalyser = 0;
    // The loop visits only the indices where an analyser sample or an update falls, always jumping
    // to the nearer one.
    for (int j = std::min (nextAnalyser, nextUpdate); j < count; j = std::min (nextAnalyser, nextUpdate))
    {
        const float mono = 0.5f * (left[j] + right[j]);
        if (j == nextAnalyser)
        {
            analyserMonos[(size_t) pendingAnalyser++] = mono;
            nextAnalyser += kAnalyserInterval;
        }
        if (j == nextUpdate)
        {
            // The samples before j are filtered with the old coefficients. Sample j itself stays
            // unfiltered until after the update, so the new coefficients start with it.
            filterRun (left + filtered, right + filtered, j - filtered, state);
            filtered = j;
            updateBands (state, mono, sr);
            if (curvesShown)
            {
                runAnalyser (analyserMonos.data(), pendingAnalyser, sr);
                pendingAnalyser = 0;
                updateCurves (state);
            }
            nextUpdate += kUpdateInterval;
        }
    }
    runAnalyser (analyserMonos.data(), pendingAnalyser, sr);
    analyserCounter = (analyserCounter + count) % kAnalyserInterval;
    updateCountdown = nextUpdate - count + 1;
    // Filters the samples after the last update, or the whole run when no update fell in it.
    filterRun (left + filtered, right + filtered, count - filtered, state);
}

} // namespace Brimlark
