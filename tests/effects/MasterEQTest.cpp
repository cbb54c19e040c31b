// Tests of the master equaliser: band responses from rendered sines, routing, dynamics, auto gain, analyser.
#include "effects/MasterEQ.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace Brimlark;

namespace
{
constexpr float kSampleRate = 48000.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kTwoPi = 6.283185307179586;

// An equaliser with every band off, ready for a test to switch on the bands it needs.
MasterEQState allBandsOff()
{
    MasterEQState state;
    for (auto& band : state.bands)
        band.enabled = false;
    return state;
}

// Enables the band and sets every field the tests vary; it returns the band so a caller can set
// one more field, such as dynRange or enabled, on the same line.
MasterEQBand& setBand (MasterEQState& state, int index, int shape, float freqHz, float gainDb, float q = 0.707f,
                       int slope = kEQSlope12, int stereoMode = kEQStereo)
{
    auto& band = state.bands[(size_t) index];
    band.enabled = true;
    band.shape = shape;
    band.freqHz = freqHz;
    band.gainDb = gainDb;
    band.q = q;
    band.slope = slope;
    band.stereoMode = stereoMode;
    return band;
}

struct StereoBuffer
{
    std::vector<float> left, right;
};

// The same seed always gives the same buffer; both channels draw, one sample at a time, from one
// generator, uniform within plus and minus the amplitude.
StereoBuffer makeNoise (int samples, int seed = 7, float amplitude = 0.3f)
{
    juce::Random r (seed);
    StereoBuffer b;
    for (int i = 0; i < samples; ++i)
    {
        b.left.push_back (amplitude * (2.0f * r.nextFloat() - 1.0f));
        b.right.push_back (amplitude * (2.0f * r.nextFloat() - 1.0f));
    }
    return b;
}

// Left is a sine; right is the same sine scaled by `rightScale` (1 = pure mid, -1 = pure side).
StereoBuffer makeSine (double freqHz, float amplitude, int samples, float rightScale = 1.0f, float sampleRate = kSampleRate)
{
    StereoBuffer b;
    for (int i = 0; i < samples; ++i)
    {
        // The phase is worked out in double and only the result is cast, so the sine stays
        // accurate over long buffers.
        const float s = amplitude * (float) std::sin (kTwoPi * freqHz * i / sampleRate);
        b.left.push_back (s);
        b.right.push_back (rightScale * s);
    }
    return b;
}

// A fresh processor on each call, so filter states start at zero; the state is passed by reference
// because the processor writes analyser curves and envelopes back into it.
StereoBuffer render (MasterEQState& state, const StereoBuffer& input, float sampleRate = kSampleRate)
{
    MasterEQProcessor eq;
    StereoBuffer out = input;
    for (size_t i = 0; i < out.left.size(); ++i)
        eq.processStereoSample (out.left[i], out.right[i], state, sampleRate);
    return out;
}

// Amplitude of the component at `freqHz` in samples [from, end), by correlation with sin and cos.
double toneAmplitude (const std::vector<float>& x, double freqHz, size_t from, float sampleRate = kSampleRate)
{
    // For a sine of amplitude A the two sums together come to about A·n/2, so 2·sqrt(s²+c²)/n
    // gives back A: with A = 0.25 and n = 24000 the root is about 3000, and 2·3000/24000 = 0.25.
    double s = 0.0, c = 0.0;
    for (size_t i = from; i < x.size(); ++i)
    {
        const double ph = kTwoPi * freqHz * (double) i / sampleRate;
        s += x[i] * std::sin (ph);
        c += x[i] * std::cos (ph);
    }
    // Only the samples summed are counted, so the estimate does not depend on where the window
    // starts.
    const double n = (double) (x.size() - from);
    return 2.0 * std::sqrt (s * s + c * c) / n;
}

double toDb (double ratio)
{
    // The floor of 1e-12 turns a silent output into -240 dB instead of minus infinity, so range
    // checks still compare numbers.
    return 20.0 * std::log10 (std::max (ratio, 1e-12));
}

struct ChannelGains
{
    double leftDb, rightDb;
};

// Gain at `freqHz` measured from a rendered sine after the filters have settled.
ChannelGains measureGainDb (MasterEQState state, double freqHz, float amplitude = 0.25f, float rightScale = 1.0f)
{
    // One second is rendered and only its second half is measured, which leaves the filters half a
    // second to settle; input and output are measured over the same window, so any bias of the
    // estimator cancels in the ratio.
    const int samples = (int) kSampleRate;
    const auto in = makeSine (freqHz, amplitude, samples, rightScale);
    const auto out = render (state, in);
    const size_t settle = (size_t) (0.5f * kSampleRate);
    const double inL = toneAmplitude (in.left, freqHz, settle);
    const double inR = toneAmplitude (in.right, freqHz, settle);
    return { toDb (toneAmplitude (out.left, freqHz, settle) / inL), toDb (toneAmplitude (out.right, freqHz, settle) / inR) };
}

double maxDifference (const StereoBuffer& a, const StereoBuffer& b)
{
    double d = 0.0;
    for (size_t i = 0; i < a.left.size(); ++i)
        d = std::max ({ d, (double) std::fabs (a.left[i] - b.left[i]), (double) std::fabs (a.right[i] - b.right[i]) });
    return d;
}

bool allFinite (const StereoBuffer& b)
{
    for (size_t i = 0; i < b.left.size(); ++i)
        if (! std::isfinite (b.left[i]) || ! std::isfinite (b.right[i]))
            return false;
    return true;
}

bool curvesFinite (const MasterEQState& state)
{
    for (int k = 0; k < kMasterEQCurvePoints; ++k)
        if (! std::isfinite (state.preSpectrum[(size_t) k]) || ! std::isfinite (state.postSpectrum[(size_t) k]))
            return false;
    return true;
}

// Curve point nearest to a frequency (the points run from 20 Hz to 20 kHz on a log scale).
size_t curvePointFor (double freqHz)
{
    // log10(20000/20) is 3, so 20 Hz maps to point 0 and 20 kHz to point 63; for 1000 Hz,
    // 63·log10(50)/3 = 63·1.699/3 = 35.7, rounded to 36.
    return (size_t) std::lround (63.0 * std::log10 (freqHz / 20.0) / 3.0);
}

//==============================================================================
TEST (MasterEQ, FlatNeutralIsIdentity)
{
    // A default-constructed state must pass the signal bit for bit.
    MasterEQState state;
    const auto in = makeNoise (20000);
    const auto out = render (state, in);
    EXPECT_EQ (in.left, out.left);
    EXPECT_EQ (in.right, out.right);
}

TEST (MasterEQ, ZeroGainBellsAndShelvesAreIdentity)
{
    const int shapes[] = { kEQShapeBell, kEQShapeLowShelf, kEQShapeHighShelf, kEQShapeTiltShelf, kEQShapeFlatTop };
    const auto in = makeNoise (8000);
    for (int shape : shapes)
        for (int slope : { kEQSlope6, kEQSlope48 })
            for (int stereoMode : { kEQStereo, kEQLeft, kEQMid, kEQSide })
            {
                auto state = allBandsOff();
                // Six frequencies spanning the range and q rising from 0.1 to 17.6 across the
                // bands; at 0 dB gain every shape, slope and stereo mode must stay within 1e-6 of
                // the input.
                const float freqs[] = { 20.0f, 140.0f, 900.0f, 4000.0f, 12000.0f, 20000.0f };
                for (int b = 0; b < kNumMasterEQBands; ++b)
                    setBand (state, b, shape, freqs[b], 0.0f, 0.1f + 3.5f * (float) b, slope, stereoMode);
                EXPECT_LT (maxDifference (in, render (state, in)), 1e-6)
                    << getMasterEQShapeName (shape) << " " << slope << " " << stereoMode;
            }
}

TEST (MasterEQ, ZeroGainBandRingsOutWhatABoostLeftInItsStates)
{
    // +12 dB until the update at sample 64, then 0 dB: the band's coefficients become an identity,
    // but its states still ring, so the output must follow the biquad, not the input.
    auto state = allBandsOff();
    // The edit is made at sample 40, but the updates fall every 32 samples, so the processor must
    // keep the +12 dB coefficients until sample 64.
    auto& band = setBand (state, 0, kEQShapeBell, 1000.0f, 12.0f, 2.0f);
    const auto in = makeNoise (400);

    MasterEQProcessor eq;
    StereoBuffer out = in;
    std::array<BiquadCoefficients, 2> coefficients;
    coefficients[0] = masterEQCoefficients (masterEQBandTarget (band, 0.0f, kSampleRate), kSampleRate);
    // A transposed direct form II biquad per channel; it must match the processor exactly, so it
    // repeats the same float operations in the same order.
    std::array<BiquadState, 2> reference {};
    double ringing = 0.0;
    for (size_t i = 0; i < in.left.size(); ++i)
    {
        if (i == 40)
        {
            band.gainDb = 0.0f;
            coefficients[1] = masterEQCoefficients (masterEQBandTarget (band, 0.0f, kSampleRate), kSampleRate);
        }
        eq.processStereoSample (out.left[i], out.right[i], state, kSampleRate);

        // The reference states are kept across the switch of coefficients, as the processor's must
        // be.
        const auto& c = coefficients[i < 64 ? 0 : 1];
        for (size_t ch = 0; ch < 2; ++ch)
        {
            auto& st = reference[ch];
            const float x = ch == 0 ? in.left[i] : in.right[i];
            const float y = c.b0 * x + st.s1;
            st.s1 = c.b1 * x - c.a1 * y + st.s2;
            st.s2 = c.b2 * x - c.a2 * y;
            EXPECT_EQ (ch == 0 ? out.left[i] : out.right[i], y) << i;
            if (i >= 64)
                ringing = std::max (ringing, (double) std::fabs (y - x));
        }
    }
    EXPECT_GT (ringing, 1.0e-3);
}

TEST (MasterEQ, RunsGiveWhatOneCallPerSampleGives)
{
    // Every kind of band, settings changed between runs and updates falling inside runs.
    auto state = allBandsOff();
    setBand (state, 0, kEQShapeLowCut, 90.0f, 0.0f, 0.9f, kEQSlope48);
    setBand (state, 1, kEQShapeBell, 400.0f, 5.0f, 1.5f, kEQSlope12, kEQMid).dynRange = -6.0f;
    setBand (state, 2, kEQShapeHighShelf, 6000.0f, -4.0f, 0.8f, kEQSlope24, kEQSide);
    setBand (state, 3, kEQShapeNotch, 2500.0f, -10.0f, 4.0f, kEQSlope12, kEQLeft);
    setBand (state, 4, kEQShapeBandPass, 1200.0f, 0.0f, 1.0f, kEQSlope12, kEQRight);
    setBand (state, 5, kEQShapeBell, 3000.0f, 0.0f, 1.0f); // at 0 dB until a later run boosts it
    state.autoGain = true;
    auto perSample = state;

    const auto in = makeNoise (1200);
    MasterEQProcessor runEq, sampleEq;
    StereoBuffer byRun = in, bySample = in;
    const int lengths[] = { 1, 5, 13, 64, 100, 7, 250, 3 };
    size_t start = 0;
    for (int r = 0; start < in.left.size(); ++r)
    {
        const auto length = std::min ((size_t) lengths[(size_t) r % std::size (lengths)], in.left.size() - start);
        for (auto* st : { &state, &perSample })
        {
            // Band 5 is boosted on every run whose index leaves 1 after division by 3, and band
            // 1's frequency offset steps through 0, 0.02, 0.04 and 0.06, so settings change
            // between runs.
            st->bands[5].gainDb = r % 3 == 1 ? 6.0f : 0.0f;
            st->bands[1].freqMod = 0.02f * (float) (r % 4);
        }
        runEq.processStereoRun (byRun.left.data() + start, byRun.right.data() + start, (int) length, state, kSampleRate);
        for (size_t i = start; i < start + length; ++i)
            sampleEq.processStereoSample (bySample.left[i], bySample.right[i], perSample, kSampleRate);
        start += length;
    }
    EXPECT_EQ (byRun.left, bySample.left);
    EXPECT_EQ (byRun.right, bySample.right);
    // The analyser curves must also come out the same, not just the sound.
    EXPECT_EQ (state.preSpectrum, perSample.preSpectrum);
    EXPECT_EQ (state.postSpectrum, perSample.postSpectrum);
    // Proves the bands changed the sound, so the equalities above are not met by two untouched
    // copies.
    EXPECT_GT (maxDifference (in, byRun), 0.01);
}

//==============================================================================
struct ResponseCase
{
    const char* name;
    int shape;
    int slope;
    float freqHz, gainDb, q;
    // Where the gain is measured; minDb and maxDb bound the accepted gain on both channels.
    double probeHz;
    double minDb, maxDb;
};

class MasterEQResponseTest : public ::testing::TestWithParam<ResponseCase>
{
};

TEST_P (MasterEQResponseTest, RenderedSineHasExpectedGain)
{
    const auto& c = GetParam();
    auto state = allBandsOff();
    // One band alone, in slot 2, set from the case.
    setBand (state, 2, c.shape, c.freqHz, c.gainDb, c.q, c.slope);
    const auto g = measureGainDb (state, c.probeHz);
    EXPECT_TRUE (g.leftDb >= c.minDb && g.leftDb <= c.maxDb) << g.leftDb;
    EXPECT_TRUE (g.rightDb >= c.minDb && g.rightDb <= c.maxDb) << g.rightDb;
}

// Cut slopes: a two-pole Butterworth is -3 dB at the corner and -24 dB two octaves out;
// two sections double both.
INSTANTIATE_TEST_SUITE_P (
    Shapes, MasterEQResponseTest,
    ::testing::Values (ResponseCase { "bellBoostCentre", kEQShapeBell, kEQSlope12, 1000, 12, 1, 1000, 11.5, 12.5 },
                       ResponseCase { "bellIgnoresSlope", kEQShapeBell, kEQSlope48, 1000, 12, 1, 1000, 11.5, 12.5 },
                       ResponseCase { "bellCutCentre", kEQShapeBell, kEQSlope12, 1000, -12, 1, 1000, -12.5, -11.5 },
                       ResponseCase { "bellFarAway", kEQShapeBell, kEQSlope12, 1000, 12, 4, 8000, -0.3, 0.3 },
                       ResponseCase { "flatTopIsBell", kEQShapeFlatTop, kEQSlope12, 2000, 9, 1, 2000, 8.5, 9.5 },
                       ResponseCase { "lowCut12Corner", kEQShapeLowCut, kEQSlope12, 1000, 0, 0.707f, 1000, -3.21, -2.81 },
                       ResponseCase { "lowCut12TwoOctaves", kEQShapeLowCut, kEQSlope12, 1000, 0, 0.707f, 250, -24.6, -23.6 },
                       ResponseCase { "lowCut6IsLowCut12", kEQShapeLowCut, kEQSlope6, 1000, 0, 0.707f, 250, -24.6, -23.6 },
                       ResponseCase { "lowCut24Corner", kEQShapeLowCut, kEQSlope24, 1000, 0, 0.707f, 1000, -6.32, -5.72 },
                       ResponseCase { "lowCut48TwoOctaves", kEQShapeLowCut, kEQSlope48, 1000, 0, 0.707f, 250, -49.2, -47.2 },
                       ResponseCase { "lowCutPassband", kEQShapeLowCut, kEQSlope24, 100, 0, 0.707f, 5000, -0.1, 0.1 },
                       ResponseCase { "highCut12TwoOctaves", kEQShapeHighCut, kEQSlope12, 1000, 0, 0.707f, 4000, -24.9, -23.3 },
                       ResponseCase { "highShelfTop", kEQShapeHighShelf, kEQSlope12, 1000, 6, 0.707f, 15000, 5.7, 6.3 },
                       ResponseCase { "highShelfBottom", kEQShapeHighShelf, kEQSlope12, 1000, 6, 0.707f, 40, -0.2, 0.2 },
                       ResponseCase { "highShelf24Doubles", kEQShapeHighShelf, kEQSlope24, 1000, 6, 0.707f, 15000, 11.5, 12.5 },
                       ResponseCase { "lowShelfBottom", kEQShapeLowShelf, kEQSlope12, 1000, -8, 0.707f, 40, -8.3, -7.7 },
                       ResponseCase { "tiltIsLowShelf", kEQShapeTiltShelf, kEQSlope12, 1000, 6, 0.707f, 40, 5.7, 6.3 },
                       ResponseCase { "notchCentre", kEQShapeNotch, kEQSlope12, 1000, 0, 2, 1000, -200, -40 },
                       ResponseCase { "bandPassCentre", kEQShapeBandPass, kEQSlope12, 1000, 0, 2, 1000, -0.2, 0.2 },
                       ResponseCase { "bandPassOutside", kEQShapeBandPass, kEQSlope12, 1000, 0, 2, 8000, -28, -20 } ),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (MasterEQ, CutSlopesUseOneOrTwoSections)
{
    const auto in = makeNoise (6000);
    // Each slope renders the same noise through a single low cut at 800 Hz with q 0.9.
    auto renderCut = [&] (int slope) {
        auto state = allBandsOff();
        setBand (state, 0, kEQShapeLowCut, 800.0f, 0.0f, 0.9f, slope);
        return render (state, in);
    };
    // Bit-identical pairs show that 6 dB/oct renders as 12 and 48 as 24, so only two section
    // counts exist.
    EXPECT_EQ (maxDifference (renderCut (kEQSlope6), renderCut (kEQSlope12)), 0.0);
    EXPECT_EQ (maxDifference (renderCut (kEQSlope24), renderCut (kEQSlope48)), 0.0);

    auto gainAt = [] (int slope, double hz) {
        auto state = allBandsOff();
        setBand (state, 0, kEQShapeLowCut, 800.0f, 0.0f, 0.9f, slope);
        return measureGainDb (state, hz).leftDb;
    };
    // At 200, 400 and 800 Hz the 24 dB/oct gain in dB is twice the 12 dB/oct one within 0.1 dB, as
    // two identical cascaded sections give, since their responses in dB add.
    for (double hz : { 200.0, 400.0, 800.0 })
        EXPECT_NEAR (gainAt (kEQSlope24, hz), 2.0 * gainAt (kEQSlope12, hz), 0.1) << hz;
}

//==============================================================================
TEST (MasterEQ, SingleChannelBandLeavesTheOtherChannelUntouched)
{
    // For each single channel, a boost and a steep low cut both set to it; the other channel must
    // come out bit for bit as it went in.
    for (int mode : { kEQLeft, kEQRight })
    {
        auto state = allBandsOff();
        setBand (state, 0, kEQShapeBell, 1000.0f, 12.0f, 1.0f, kEQSlope48, mode);
        setBand (state, 1, kEQShapeLowCut, 300.0f, 0.0f, 1.0f, kEQSlope48, mode);
        const auto in = makeSine (1000.0, 0.2f, 48000);
        const auto out = render (state, in);
        const auto& untouchedIn = mode == kEQLeft ? in.right : in.left;
        const auto& untouchedOut = mode == kEQLeft ? out.right : out.left;
        EXPECT_EQ (untouchedIn, untouchedOut);

        const auto g = measureGainDb (state, 1000.0);
        // Measured on the targeted channel, the 12 dB bell at 1 kHz must show within 0.6 dB.
        EXPECT_NEAR (mode == kEQLeft ? g.leftDb : g.rightDb, 12.0, 0.6);
    }
}

TEST (MasterEQ, MidAndSideBandsFilterOnlyTheirPart)
{
    struct Case
    {
        const char* name;
        int mode;
        float rightScale; // 1: the signal is all mid; -1: all side
        double expectedDb;
    };
    const Case cases[] = {
        { "midBandOnMid", kEQMid, 1.0f, 12.0 },
        { "midBandOnSide", kEQMid, -1.0f, 0.0 },
        { "sideBandOnSide", kEQSide, -1.0f, 12.0 },
        { "sideBandOnMid", kEQSide, 1.0f, 0.0 },
    };
    for (const auto& c : cases)
    {
        auto state = allBandsOff();
        setBand (state, 3, kEQShapeBell, 1000.0f, 12.0f, 1.0f, kEQSlope12, c.mode);
        // With rightScale 1 the right channel equals the left, so the side is zero; with -1 it is
        // the left negated, so the mid is zero.
        const auto g = measureGainDb (state, 1000.0, 0.25f, c.rightScale);
        EXPECT_NEAR (g.leftDb, c.expectedDb, 0.5) << c.name;
        EXPECT_NEAR (g.rightDb, c.expectedDb, 0.5) << c.name;
    }

    // On a mixed signal the untouched part passes exactly: L - R for mid, L + R for side.
    const auto in = makeNoise (4000);
    for (int mode : { kEQMid, kEQSide })
    {
        auto state = allBandsOff();
        setBand (state, 0, kEQShapeHighShelf, 2000.0f, 9.0f, 1.0f, kEQSlope12, mode);
        const auto out = render (state, in);
        for (size_t i = 0; i < in.left.size(); ++i)
        {
            // A mid band leaves the side untouched, so L − R must pass within 1e-6; a side band
            // leaves the mid, so L + R must.
            const float sign = mode == kEQMid ? -1.0f : 1.0f;
            ASSERT_NEAR (out.left[i] + sign * out.right[i], in.left[i] + sign * in.right[i], 1e-6f) << mode;
        }
    }
}

//==============================================================================
TEST (MasterEQ, AutoGainCompensatesBoostingBands)
{
    struct Case
    {
        const char* name;
        std::function<void (MasterEQState&)> setup;
        // The whole output is expected scaled by this one factor from its first sample.
        double expectedFactor;
    };
    // The factors fit a compensation of -0.14 dB per dB of summed gain held within -8 and +6 dB:
    // the three 5 dB bands sum to 15 dB and give -2.1 dB, while plus or minus 60 dB would give 8.4
    // dB and is held at -8 dB (10^-0.4) or +6 dB (10^0.3).
    const Case cases[] = {
        { "fiveBellsAt12", [] (MasterEQState& s) { for (int b = 0; b < 5; ++b) setBand (s, b, kEQShapeBell, 100.0f * (b + 1), 12.0f); },
          std::pow (10.0, -0.4) },
        { "fiveBellsAtMinus12", [] (MasterEQState& s) { for (int b = 0; b < 5; ++b) setBand (s, b, kEQShapeBell, 100.0f * (b + 1), -12.0f); },
          std::pow (10.0, 0.3) },
        { "smallSumIgnored", [] (MasterEQState& s) { setBand (s, 0, kEQShapeBell, 500.0f, 0.15f / 0.14f); }, 1.0 },
        { "shelvesAndFlatTopCount", [] (MasterEQState& s) {
              setBand (s, 0, kEQShapeLowShelf, 100.0f, 5.0f);
              setBand (s, 1, kEQShapeHighShelf, 5000.0f, 5.0f);
              setBand (s, 2, kEQShapeFlatTop, 800.0f, 5.0f);
          },
          std::pow (10.0, -2.1 / 20.0) },
        { "otherShapesAndDisabledBandsDoNot", [] (MasterEQState& s) {
              setBand (s, 0, kEQShapeNotch, 500.0f, -18.0f);
              setBand (s, 1, kEQShapeLowCut, 50.0f, 20.0f);
              setBand (s, 2, kEQShapeTiltShelf, 900.0f, 10.0f);
              setBand (s, 3, kEQShapeBell, 900.0f, 10.0f).enabled = false;
          },
          1.0 },
    };

    const auto in = makeNoise (3000);
    for (const auto& c : cases)
    {
        auto plain = allBandsOff();
        c.setup (plain);
        auto compensated = plain;
        compensated.autoGain = true;
        const auto a = render (plain, in);
        const auto b = render (compensated, in);
        for (size_t i = 0; i < a.left.size(); ++i)
        {
            // The tolerance grows with the sample's size, 1e-5 relative plus 1e-5 absolute.
            ASSERT_NEAR (b.left[i], a.left[i] * c.expectedFactor, 1e-5 * (1.0 + std::fabs (a.left[i]))) << c.name;
            ASSERT_NEAR (b.right[i], a.right[i] * c.expectedFactor, 1e-5 * (1.0 + std::fabs (a.right[i]))) << c.name;
        }
    }
}

TEST (MasterEQ, BypassLeavesTheSampleButKeepsTheAnalyser)
{
    auto state = allBandsOff();
    for (int b = 0; b < 5; ++b)
        setBand (state, b, kEQShapeBell, 200.0f * (b + 1), 12.0f);
    state.autoGain = true;
    // Bypassed with boosting bands and auto gain on: the sound must pass untouched.
    state.enabled = false;
    const auto in = makeSine (1000.0, 0.5f, 20000);
    const auto out = render (state, in);
    EXPECT_EQ (in.left, out.left);
    EXPECT_EQ (in.right, out.right);
    // The analyser keeps measuring: the pre curve must show the 1 kHz tone above -40.
    EXPECT_GT (state.preSpectrum[curvePointFor (1000.0)], -40.0f);
    EXPECT_EQ (state.preSpectrum, state.postSpectrum); // no response is added while bypassed
}

//==============================================================================
TEST (MasterEQ, FrequencyIsLimitedBySampleRateAndRange)
{
    struct Case
    {
        float sampleRate, freqHz, freqMod;
        double expectedFc;
    };
    const Case cases[] = {
        { 44100.0f, 30000.0f, 0.0f, 20000.0 }, // 0.46 x 44100 = 20286, then 20000
        { 32000.0f, 20000.0f, 0.0f, 14720.0 },
        { 48000.0f, 1000.0f, 5.0f, 20000.0 },
        { 48000.0f, 5.0f, 0.0f, 20.0 },
        { 48000.0f, 1000.0f, -5.0f, 20.0 },
    };
    for (const auto& c : cases)
    {
        MasterEQBand band;
        band.freqHz = c.freqHz;
        band.freqMod = c.freqMod;
        EXPECT_NEAR (masterEQBandTarget (band, 0.0f, c.sampleRate).fcHz, c.expectedFc, 1e-6 * c.expectedFc);
    }

    // Audibly: a band set to 30 kHz at 44.1 kHz plays exactly like one at 20 kHz.
    const auto in = makeNoise (4000);
    auto high = allBandsOff();
    setBand (high, 0, kEQShapeHighShelf, 30000.0f, -12.0f);
    auto top = allBandsOff();
    setBand (top, 0, kEQShapeHighShelf, 20000.0f, -12.0f);
    // Both bands end at the same 20 kHz corner at 44.1 kHz, so the renders must match exactly.
    EXPECT_EQ (maxDifference (render (high, in, 44100.0f), render (top, in, 44100.0f)), 0.0);
}

TEST (MasterEQ, DynamicBandFollowsProgrammeLevel)
{
    struct Case
    {
        const char* name;
        float amplitude, dynRange;
        double minDb, maxDb;
    };
    // A 0 dB bell whose dynamic range alone moves it: at 0.6 it must move by most of the ±12 dB
    // range, at 0.001 by almost nothing.
    const Case cases[] = {
        { "loudBoosts", 0.6f, 12.0f, 9.0, 12.5 },
        { "loudCompresses", 0.6f, -12.0f, -12.5, -9.0 },
        { "quietStaysFlat", 0.001f, 12.0f, -0.05, 0.1 },
    };
    for (const auto& c : cases)
    {
        auto state = allBandsOff();
        setBand (state, 0, kEQShapeBell, 1000.0f, 0.0f, 1.0f).dynRange = c.dynRange;
        const auto g = measureGainDb (state, 1000.0, c.amplitude);
        EXPECT_GT (g.leftDb, c.minDb) << c.name;
        EXPECT_LT (g.leftDb, c.maxDb) << c.name;
    }

    // The envelope rises with a loud signal and falls back in silence.
    auto state = allBandsOff();
    MasterEQProcessor eq;
    const auto loud = makeSine (1000.0, 0.6f, 4800);
    for (size_t i = 0; i < loud.left.size(); ++i)
    {
        float l = loud.left[i], r = loud.right[i];
        eq.processStereoSample (l, r, state, kSampleRate);
    }
    // Within 4800 samples of the loud tone the envelope must pass 0.8, then fall below 0.01 within
    // 4800 samples of silence.
    EXPECT_GT (state.bands[0].dynEnvelope, 0.8f);
    for (int i = 0; i < 4800; ++i)
    {
        float l = 0.0f, r = 0.0f;
        eq.processStereoSample (l, r, state, kSampleRate);
    }
    EXPECT_LT (state.bands[0].dynEnvelope, 0.01f);
}

TEST (MasterEQ, ModulationOffsetsActLikeMovedSettings)
{
    struct Case
    {
        const char* name;
        float freqMod, gainMod, qMod;
        float freqHz, gainDb, q;           // the modulated band's settings
        float movedFreq, movedGain, movedQ; // the settings that sound the same
    };
    // The q offset works on a log scale where 1 multiplies q by 180, so log10(4)/log10(180)
    // multiplies it by 4.
    const float qTimes4 = (float) (std::log10 (4.0) / std::log10 (180.0));
    const Case cases[] = {
        { "freqUpADecade", 1.0f / 3.0f, 0.0f, 0.0f, 1000.0f, 9.0f, 1.0f, 10000.0f, 9.0f, 1.0f },
        { "freqDownADecade", -1.0f / 3.0f, 0.0f, 0.0f, 1000.0f, 9.0f, 1.0f, 100.0f, 9.0f, 1.0f },
        { "gainQuarter", 0.0f, 0.25f, 0.0f, 1000.0f, 0.0f, 1.0f, 1000.0f, 6.0f, 1.0f },
        { "gainLimitedTo24", 0.0f, 1.0f, 0.0f, 1000.0f, 12.0f, 1.0f, 1000.0f, 24.0f, 1.0f },
        { "qTimesFour", 0.0f, 0.0f, qTimes4, 1000.0f, 9.0f, 1.0f, 1000.0f, 9.0f, 4.0f },
        { "qBelowRange", 0.0f, 0.0f, -2.0f, 1000.0f, 9.0f, 1.0f, 1000.0f, 9.0f, 0.1f },
    };
    const auto in = makeNoise (6000);
    for (const auto& c : cases)
    {
        auto modulated = allBandsOff();
        auto& band = setBand (modulated, 1, kEQShapeBell, c.freqHz, c.gainDb, c.q);
        band.freqMod = c.freqMod;
        band.gainMod = c.gainMod;
        band.qMod = c.qMod;
        auto moved = allBandsOff();
        setBand (moved, 1, kEQShapeBell, c.movedFreq, c.movedGain, c.movedQ);

        const auto a = render (modulated, in);
        const auto b = render (moved, in);
        EXPECT_LT (maxDifference (a, b), 1e-4) << c.name;
        // The band must change the sound, so the match above is not met by two silent bands.
        EXPECT_GT (maxDifference (a, in), 1e-3) << c.name; // the band does act
    }
}

//==============================================================================
TEST (MasterEQ, ExtremeAndNonFiniteSettingsStayFinite)
{
    using Edit = std::function<void (MasterEQBand&)>;
    // Each edit is applied to every band with every shape, at 48 dB/oct, 18 dB and q 18 with auto
    // gain on; output and both curves must stay finite.
    const Edit edits[] = {
        [] (MasterEQBand& b) { b.freqHz = kNaN; },      [] (MasterEQBand& b) { b.freqHz = kInf; },
        [] (MasterEQBand& b) { b.freqHz = -kInf; },     [] (MasterEQBand& b) { b.freqHz = -5.0f; },
        [] (MasterEQBand& b) { b.gainDb = kNaN; },      [] (MasterEQBand& b) { b.gainDb = kInf; },
        [] (MasterEQBand& b) { b.gainDb = -1e9f; },     [] (MasterEQBand& b) { b.q = 0.0f; },
        [] (MasterEQBand& b) { b.q = kNaN; },           [] (MasterEQBand& b) { b.q = kInf; },
        [] (MasterEQBand& b) { b.shape = 99; },         [] (MasterEQBand& b) { b.shape = -3; },
        [] (MasterEQBand& b) { b.slope = 9; },          [] (MasterEQBand& b) { b.slope = -1; },
        [] (MasterEQBand& b) { b.stereoMode = 17; },    [] (MasterEQBand& b) { b.stereoMode = -2; },
        [] (MasterEQBand& b) { b.dynRange = kNaN; },    [] (MasterEQBand& b) { b.dynRange = kInf; },
        [] (MasterEQBand& b) { b.freqMod = kNaN; },     [] (MasterEQBand& b) { b.freqMod = kInf; },
        [] (MasterEQBand& b) { b.gainMod = -kInf; },    [] (MasterEQBand& b) { b.qMod = kNaN; },
        [] (MasterEQBand& b) { b.qMod = kInf; },
    };
    const auto in = makeNoise (3000, 3, 0.8f);
    for (size_t e = 0; e < std::size (edits); ++e)
        for (int shape = 0; shape < kNumEQShapes; ++shape)
        {
            MasterEQState state;
            state.autoGain = true;
            for (auto& band : state.bands)
            {
                band.shape = shape;
                band.slope = kEQSlope48;
                band.gainDb = 18.0f;
                band.q = 18.0f;
                edits[e] (band);
            }
            const auto out = render (state, in);
            ASSERT_TRUE (allFinite (out)) << "edit " << e << " shape " << shape;
            ASSERT_TRUE (curvesFinite (state)) << "edit " << e << " shape " << shape;
        }

    // Unusable rates (NaN, zero, negative) and the low and high ends are rendered with preset 1.
    for (float sampleRate : { kNaN, 0.0f, -44100.0f, 8000.0f, 192000.0f })
    {
        MasterEQState state;
        state.applyPreset (1);
        const auto out = render (state, in, sampleRate);
        EXPECT_TRUE (allFinite (out)) << sampleRate;
        EXPECT_TRUE (curvesFinite (state)) << sampleRate;
    }
}

TEST (MasterEQ, NaNModulationDoesNotPoisonTheFilter)
{
    // A NaN offset acts as no offset: the band keeps sounding as if unmodulated.
    auto reference = allBandsOff();
    setBand (reference, 0, kEQShapeBell, 700.0f, 10.0f, 2.0f);
    auto poisoned = reference;
    const auto in = makeNoise (6000);

    MasterEQProcessor a, b;
    for (size_t i = 0; i < in.left.size(); ++i)
    {
        auto& band = poisoned.bands[0];
        // Between samples 1000 and 3000 all three offsets are NaN; every sample, including those
        // after updates inside that window, must equal the unmodulated reference bit for bit.
        band.freqMod = band.gainMod = band.qMod = (i >= 1000 && i < 3000) ? kNaN : 0.0f;
        float l1 = in.left[i], r1 = in.right[i], l2 = in.left[i], r2 = in.right[i];
        a.processStereoSample (l1, r1, reference, kSampleRate);
        b.processStereoSample (l2, r2, poisoned, kSampleRate);
        ASSERT_TRUE (std::isfinite (l2) && std::isfinite (r2)) << i;
        ASSERT_EQ (l1, l2) << i;
        ASSERT_EQ (r1, r2) << i;
    }
}

TEST (MasterEQ, NonFiniteInputPassesAsSilence)
{
    MasterEQState state;
    state.applyPreset (2);
    auto in = makeNoise (4000);
    auto cleaned = in;
    for (size_t i : { 10u, 500u, 501u, 2000u })
    {
        // Odd index 501 gets NaN on the left, the even ones infinity; every right sample is minus
        // infinity.
        in.left[i] = i % 2 ? kNaN : kInf;
        in.right[i] = -kInf;
        cleaned.left[i] = cleaned.right[i] = 0.0f;
    }
    // The copy keeps the second render from starting with curves and envelopes the first render
    // wrote.
    auto stateCopy = state;
    const auto out = render (state, in);
    EXPECT_TRUE (allFinite (out));
    // An exact match with the zeroed input shows the bad samples touched neither the output nor
    // the filter states beyond counting as silence.
    EXPECT_EQ (maxDifference (out, render (stateCopy, cleaned)), 0.0);
}

//==============================================================================
// Settings edited while the sound runs are heard from the next update on (every 32 samples), and
// the band as it then stands is what is heard: checked bit for bit against one biquad worked out
// from the public coefficient functions, through edits made while the band is off, a change of
// rate, of shape and of modulation, and settings moved and put back between two updates.
TEST (MasterEQ, EditsAreHeardFromTheNextUpdate)
{
    struct Edit
    {
        // The sample at which the edit is made, before that sample is processed.
        int at;
        void (*apply) (MasterEQBand& band, float& sampleRate);
    };
    struct Case
    {
        const char* name;
        float gainDb;
        std::vector<Edit> edits;
    };
    const std::vector<Case> cases {
        { "a 0 dB band boosted", 0.0f, { { 100, [] (MasterEQBand& b, float&) { b.gainDb = 6.0f; } } } },
        { "edited while off",
          6.0f,
          { { 150, [] (MasterEQBand& b, float&) { b.enabled = false; } },
            { 170, [] (MasterEQBand& b, float&) { b.gainDb = -9.0f; } },
            { 230, [] (MasterEQBand& b, float&) { b.enabled = true; } } } },
        { "off and on again unedited",
          6.0f,
          { { 100, [] (MasterEQBand& b, float&) { b.enabled = false; } },
            { 140, [] (MasterEQBand& b, float&) { b.enabled = true; } } } },
        { "the rate changes", 6.0f, { { 300, [] (MasterEQBand&, float& sr) { sr = 96000.0f; } } } },
        { "the shape changes", 6.0f, { { 90, [] (MasterEQBand& b, float&) { b.shape = kEQShapeHighShelf; } } } },
        { "moved and put back between updates",
          6.0f,
          { { 100, [] (MasterEQBand& b, float&) { b.freqHz = 2000.0f; } },
            { 120, [] (MasterEQBand& b, float&) { b.freqHz = 1000.0f; } },
            { 200, [] (MasterEQBand& b, float&) { b.gainDb = 3.0f; } } } },
        { "modulation offsets",
          0.0f,
          { { 50, [] (MasterEQBand& b, float&) { b.gainMod = 0.25f; } },
            { 333, [] (MasterEQBand& b, float&) { b.freqMod = -0.1f; } } } },
    };
    const auto in = makeNoise (500);
    for (const auto& c : cases)
    {
        auto state = allBandsOff();
        auto& band = setBand (state, 0, kEQShapeBell, 1000.0f, c.gainDb, 2.0f);
        // A copy the edits may change, passed to the processor every sample.
        float sampleRate = kSampleRate;
        MasterEQProcessor eq;
        BiquadCoefficients coefficients;
        std::array<BiquadState, 2> reference {};
        bool changed = false;
        for (int i = 0; i < (int) in.left.size(); ++i)
        {
            for (const auto& edit : c.edits)
                if (edit.at == i)
                    edit.apply (band, sampleRate);
            float left = in.left[(size_t) i], right = in.right[(size_t) i];
            eq.processStereoSample (left, right, state, sampleRate);

            // The reference takes new coefficients only on update samples and only while the band
            // is on: an edit at 100 is heard from 128, and a frequency moved at 100 and put back
            // at 120 is never heard, since no update falls between.
            if (i % MasterEQProcessor::kUpdateInterval == 0 && band.enabled)
                coefficients = masterEQCoefficients (masterEQBandTarget (band, 0.0f, sampleRate), sampleRate);
            std::array<float, 2> expected { in.left[(size_t) i], in.right[(size_t) i] };
            // While the band is off the expected sample is the input and the reference states stay
            // frozen, to be used again unchanged when the band comes back on.
            for (size_t ch = 0; band.enabled && ch < 2; ++ch)
            {
                const auto& k = coefficients;
                auto& st = reference[ch];
                const float x = expected[ch];
                const float y = k.b0 * x + st.s1;
                st.s1 = k.b1 * x - k.a1 * y + st.s2;
                st.s2 = k.b2 * x - k.a2 * y;
                expected[ch] = y;
            }
            // Each case must alter the sound at some sample, so its check is not met by a silent
            // band.
            changed |= expected[0] != in.left[(size_t) i];
            ASSERT_EQ (left, expected[0]) << c.name << ", sample " << i;
            ASSERT_EQ (right, expected[1]) << c.name << ", sample " << i;
        }
        EXPECT_TRUE (changed) << c.name;
    }
}

// While nobody can see the analyser curves they stay as they are, and nothing else changes: the
// sound and the band followers come out to the bit as with the curves drawn, and the band filters
// keep listening, so once shown again the curves meet the ones drawn all along within a few updates.
TEST (MasterEQ, HiddenCurvesChangeNothingElseAndPickUpWhenShown)
{
    // One hidden period shorter than four updates, one of 24000 samples, each followed by 2000
    // more samples.
    for (const int hiddenSamples : { 3 * MasterEQProcessor::kUpdateInterval + 5, 24000 })
    {
        auto drawnState = allBandsOff();
        setBand (drawnState, 0, kEQShapeBell, 900.0f, 6.0f, 1.0f).dynRange = -4.0f;
        auto hiddenState = drawnState;
        auto in = makeSine (440.0, 0.4f, hiddenSamples + 2000);
        const auto noise = makeNoise ((int) in.left.size(), 3, 0.1f);
        for (size_t i = 0; i < in.left.size(); ++i)
            in.left[i] += noise.left[i];

        MasterEQProcessor drawn, hidden;
        // Hidden from the start; shown from the first 100-sample run that starts at or after the
        // hidden period, the run at 200 for the short period.
        hidden.setCurvesShown (false);
        auto drawnOut = in, hiddenOut = in;
        const auto resting = hiddenState.preSpectrum;
        for (int start = 0, n = (int) in.left.size(); start < n; start += 100)
        {
            const int length = std::min (100, n - start);
            if (start >= hiddenSamples)
                hidden.setCurvesShown (true);
            drawn.processStereoRun (drawnOut.left.data() + start, drawnOut.right.data() + start, length, drawnState,
                                    kSampleRate);
            hidden.processStereoRun (hiddenOut.left.data() + start, hiddenOut.right.data() + start, length, hiddenState,
                                     kSampleRate);
            // The band follower must match after every run, whether or not the curves are drawn.
            ASSERT_EQ (drawnState.bands[0].dynEnvelope, hiddenState.bands[0].dynEnvelope) << start;
            // Only runs lying wholly inside the hidden period must leave both curves as they
            // rested.
            if (start + length <= hiddenSamples)
            {
                ASSERT_EQ (hiddenState.preSpectrum, resting) << start;
                ASSERT_EQ (hiddenState.postSpectrum, resting) << start;
            }
        }
        EXPECT_EQ (drawnOut.left, hiddenOut.left) << hiddenSamples;
        EXPECT_EQ (drawnOut.right, hiddenOut.right) << hiddenSamples;
        EXPECT_NE (hiddenState.preSpectrum, resting) << hiddenSamples;
        for (int k = 0; k < kMasterEQCurvePoints; ++k)
        {
            // By the end every point of both curves must agree within 0.01 with those drawn all
            // along.
            EXPECT_NEAR (hiddenState.preSpectrum[(size_t) k], drawnState.preSpectrum[(size_t) k], 0.01f) << k;
            EXPECT_NEAR (hiddenState.postSpectrum[(size_t) k], drawnState.postSpectrum[(size_t) k], 0.01f) << k;
        }
    }
}

TEST (MasterEQ, AnalyserCurveFollowsTheTone)
{
    // The analyser's peak moves up the curve with the tone (its filters listen to every fourth
    // sample, so the curve places a tone above its true frequency).
    int previousPeak = -1;
    for (double hz : { 100.0, 250.0, 1000.0, 3000.0 })
    {
        auto state = allBandsOff();
        render (state, makeSine (hz, 0.5f, 24000));
        int peak = 0;
        for (int k = 0; k < kMasterEQCurvePoints; ++k)
        {
            // Every point must stay between -116 and -8, and the peak point must rise with each
            // higher tone and stand at least 10 above point 0.
            EXPECT_GE (state.preSpectrum[(size_t) k], -116.0f);
            EXPECT_LE (state.preSpectrum[(size_t) k], -8.0f);
            if (state.preSpectrum[(size_t) k] > state.preSpectrum[(size_t) peak])
                peak = k;
        }
        EXPECT_GT (peak, previousPeak) << hz;
        EXPECT_GT (state.preSpectrum[(size_t) peak], state.preSpectrum[0] + 10.0f) << hz;
        previousPeak = peak;
    }
}

TEST (MasterEQ, PostCurveAddsTheBandResponse)
{
    const size_t bandPoint = curvePointFor (1000.0);
    // In silence the post curve is the pre curve plus the bands' approximate response.
    auto shaped = allBandsOff();
    setBand (shaped, 0, kEQShapeBell, 1000.0f, 12.0f, 1.0f);
    render (shaped, StereoBuffer { std::vector<float> (24000, 0.0f), std::vector<float> (24000, 0.0f) });
    // The 12 dB bell at 1 kHz must raise the post curve more than 10 above the pre curve there,
    // while at the 20 Hz and 20 kHz ends they differ by at most 0.1.
    EXPECT_GT (shaped.postSpectrum[bandPoint] - shaped.preSpectrum[bandPoint], 10.0f);
    EXPECT_NEAR (shaped.postSpectrum[0] - shaped.preSpectrum[0], 0.0f, 0.1f);
    EXPECT_NEAR (shaped.postSpectrum[63] - shaped.preSpectrum[63], 0.0f, 0.1f);
}

TEST (MasterEQ, ApproximateResponseFollowsEachShape)
{
    struct Case
    {
        int shape;
        // The probe is at 1000·2^probeOctaves Hz: -4 is 62.5 Hz, +3 is 8 kHz.
        double probeOctaves; // distance from the band frequency
        double minDb, maxDb;
    };
    const Case cases[] = {
        { kEQShapeBell, 0.0, 11.99, 12.01 },      { kEQShapeBell, 4.0, 0.0, 0.1 },
        { kEQShapeLowShelf, -4.0, 11.5, 12.0 },   { kEQShapeLowShelf, 4.0, 0.0, 0.5 },
        { kEQShapeHighShelf, 4.0, 11.5, 12.0 },   { kEQShapeLowCut, -2.0, -30.0, -20.0 },
        { kEQShapeHighCut, 2.0, -30.0, -20.0 },   { kEQShapeNotch, 0.0, -32.01, -31.99 },
        { kEQShapeBandPass, 0.0, -0.01, 0.01 },   { kEQShapeTiltShelf, 3.0, 11.0, 12.0 },
        { kEQShapeTiltShelf, -3.0, -12.0, -11.0 }, { kEQShapeFlatTop, 0.0, 11.99, 12.01 },
    };
    for (const auto& c : cases)
    {
        MasterEQBandTarget t;
        t.shape = c.shape;
        t.fcHz = 1000.0;
        t.q = 1.0;
        t.gainDb = 12.0;
        // A bell at its centre gives its full 12 dB, a notch about -32 dB, and the tilt shelf
        // rises towards +12 above the corner and falls towards -12 below it.
        const double db = masterEQApproxResponseDb (t, 1000.0 * std::pow (2.0, c.probeOctaves));
        EXPECT_TRUE (db >= c.minDb && db <= c.maxDb) << getMasterEQShapeName (c.shape) << " " << c.probeOctaves << ": " << db;
    }
}

//==============================================================================
TEST (MasterEQPresets, ApplyResetsThenSetsTheListedBands)
{
    MasterEQState state;
    state.enabled = false;
    state.bands[0].freqMod = 0.4f;
    state.bands[5].displayColour = 0xFF000000;
    state.bands[4].enabled = false;

    // Applying a preset must undo the earlier edits: the equaliser on again, the offset cleared,
    // band 4 enabled and band 5's colour replaced.
    state.applyPreset (3);
    EXPECT_TRUE (state.enabled);
    EXPECT_EQ (state.presetIndex, 3);
    const auto& b1 = state.bands[0];
    EXPECT_EQ (b1.shape, kEQShapeLowCut);
    EXPECT_EQ (b1.slope, kEQSlope24);
    EXPECT_EQ (b1.freqHz, 38.0f);
    EXPECT_EQ (b1.q, 1.15f);
    EXPECT_EQ (b1.stereoMode, kEQMid);
    EXPECT_EQ (b1.freqMod, 0.0f);
    EXPECT_EQ (state.bands[4].dynRange, -1.8f);
    EXPECT_TRUE (state.bands[4].enabled);
    EXPECT_EQ (state.bands[5].stereoMode, kEQSide);
    EXPECT_EQ (state.bands[5].displayColour, 0xFF2DD4BFu);

    // Preset 0 must take the shapes and frequencies of kFlatNeutralBands with every other setting
    // neutral.
    state.applyPreset (0);
    for (int i = 0; i < kNumMasterEQBands; ++i)
    {
        const auto& b = state.bands[(size_t) i];
        const auto& flat = kFlatNeutralBands[(size_t) i];
        EXPECT_EQ (b.shape, flat.shape);
        EXPECT_EQ (b.freqHz, flat.freqHz);
        EXPECT_EQ (b.gainDb, 0.0f);
        EXPECT_EQ (b.q, 1.0f);
        EXPECT_EQ (b.dynRange, 0.0f);
        EXPECT_EQ (b.stereoMode, kEQStereo);
        EXPECT_EQ (b.slope, kEQSlope12);
    }

    // An index past the end must select preset 5.
    state.applyPreset (42);
    EXPECT_EQ (state.presetIndex, 5);
    EXPECT_EQ (state.bands[0].gainDb, 4.5f);
}

TEST (MasterEQPresets, EveryPresetRendersFinitely)
{
    const auto in = makeNoise (8000, 11, 0.9f);
    for (int p = 0; p < kNumMasterEQPresets; ++p)
    {
        MasterEQState state;
        state.applyPreset (p);
        state.autoGain = true;
        const auto out = render (state, in);
        EXPECT_TRUE (allFinite (out)) << p;
        // Preset 0 must pass the noise bit for bit even with auto gain on; every other preset must
        // change it by more than 1e-3.
        if (p == 0)
            EXPECT_EQ (out.left, in.left);
        else
            EXPECT_GT (maxDifference (out, in), 1e-3) << p;
    }
}

TEST (MasterEQNames, TextsAndOutOfRangeFallbacks)
{
    EXPECT_EQ (getMasterEQShapeName (0), "Bell");
    EXPECT_EQ (getMasterEQShapeName (8), "Flat-Top");
    // Out-of-range values must fall back to the nearest end: shape 99 to Flat-Top, slope -4 to 6
    // dB/oct, stereo mode 5 to Side, preset -1 to Flat Neutral.
    EXPECT_EQ (getMasterEQShapeName (99), "Flat-Top");
    EXPECT_EQ (getMasterEQSlopeName (0), "6 dB/oct");
    EXPECT_EQ (getMasterEQSlopeName (3), "48 dB/oct");
    EXPECT_EQ (getMasterEQSlopeName (-4), "6 dB/oct");
    EXPECT_EQ (getMasterEQStereoName (4), "Side");
    EXPECT_EQ (getMasterEQStereoName (5), "Side");
    EXPECT_EQ (MasterEQState::getPresetName (0), "Flat Neutral (0 dB)");
    EXPECT_EQ (MasterEQState::getPresetName (3), "Tight Sub & Punch");
    EXPECT_EQ (MasterEQState::getPresetName (5), "Modern Smile Curve");
    EXPECT_EQ (MasterEQState::getPresetName (-1), "Flat Neutral (0 dB)");
}

} // namespace
