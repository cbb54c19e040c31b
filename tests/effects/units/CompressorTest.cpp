// Compressor: gain reduction against threshold and ratio, make-up, envelope timing, multiband limits.
#include "effects/units/Compressor.h"

#include "../EffectTestHelpers.h"

#include <gtest/gtest.h>

namespace Brimlark
{
namespace
{
    using namespace test;

    // Builds an enabled, fully wet compressor with the fastest attack and unity make-up. A steady
    // input then settles within a short render, and the gain depends only on threshold and ratio.
    FXUnitParams compressor (float threshold, float ratio)
    {
        auto p = makeFXUnitDefaults ((int) FXUnitType::Compressor);
        p.enabled = true;
        p.param1 = threshold;
        p.param2 = ratio;
        p.param3 = 0.0f;        // 0.1 ms attack
        p.param5 = 1.0f / 3.0f; // 0 dB make-up
        p.mix = 1.0f;
        return p;
    }

    // Feeds the same constant to both channels, so the last output sample stands for the settled
    // gain.
    Stereo constant (float value, std::size_t n)
    {
        return { std::vector<float> (n, value), std::vector<float> (n, value) };
    }
} // namespace

TEST (CompressorTest, SingleBandReducesByRatioAboveThreshold)
{
    struct Case
    {
        float threshold, ratio, makeUp;
        float reductionDb; // for a steady level of 0.5 (-6.02 dB)
        float outputGainDb;
    };
    // The input level is about -6.02 dB. The cases fit a threshold of -60 + 60 × control dB and a
    // ratio of 1 + 19 × control, so 0.5/0.2 means -30 dB at 4.8:1 and a reduction of (1 - 1/4.8) ×
    // 23.98, about 18.98 dB.
    const float level = 20.0f * std::log10 (0.5f);
    // Make-up fits -12 + 36 × control dB, capped at 8, so 1/3 gives 0 dB and 0.5 gives 6 dB. The
    // expected output gain is make-up minus reduction.
    const Case cases[] {
        { 0.5f, 0.2f, 1.0f / 3.0f, (1.0f - 1.0f / 4.8f) * (level + 30.0f), -(1.0f - 1.0f / 4.8f) * (level + 30.0f) },
        { 0.8f, 1.0f, 1.0f / 3.0f, (1.0f - 1.0f / 20.0f) * (level + 12.0f), -(1.0f - 1.0f / 20.0f) * (level + 12.0f) },
        { 0.5f, 0.0f, 1.0f / 3.0f, 0.0f, 0.0f },       // ratio 1:1
        { 1.0f, 1.0f, 0.5f, 0.0f, 6.0f },              // threshold 0 dB: only make-up acts
        { 1.0f, 1.0f, 1.0f, 0.0f, 8.0f },              // make-up above 8 dB acts as 8 dB
        { 1.0f, 1.0f, 0.0f, 0.0f, -12.0f },
    };
    for (const auto& c : cases)
    {
        auto p = compressor (c.threshold, c.ratio);
        p.param5 = c.makeUp;
        auto state = std::make_unique<SingleFXSlotProcessor>();
        // 4800 samples (0.1 s at 48 kHz) give the 0.1 ms attack ample time to settle. Meter 3
        // holds the reduction in dB.
        const auto out = renderUnit (processCompressor, p, constant (0.5f, 4800), state.get());
        EXPECT_NEAR (state->compressorMeters[3], c.reductionDb, 0.01f) << c.threshold << "/" << c.ratio;
        EXPECT_NEAR (decibels (out.l.back() / 0.5f), c.outputGainDb, 0.01f) << c.threshold << "/" << c.ratio;
    }
}

TEST (CompressorTest, EnvelopeMovesByAttackAndReleaseTimes)
{
    struct Case
    {
        float control;
        bool attack;
        float ms; // 0.1 + 199.9 control, or 10 + 490 control
    };
    for (const auto c : { Case { 0.1f, true, 20.09f }, Case { 0.5f, true, 100.05f }, Case { 0.0f, false, 10.0f },
                          Case { 0.5f, false, 255.0f } })
    {
        auto p = compressor (0.5f, 0.5f);
        p.param3 = c.attack ? c.control : 0.0f;
        p.param4 = c.attack ? 0.0f : c.control;
        auto state = std::make_unique<SingleFXSlotProcessor>();
        // One time constant in samples at 48 kHz: 20.09 ms gives 964.
        const auto timeSamples = (std::size_t) std::lround (c.ms * 0.001f * kSampleRate);
        // A release is only seen from a raised envelope, so these cases hold 0.5 for 4800 samples
        // and then feed silence. Attack cases start from a new state and rise toward 0.5.
        if (! c.attack)
            renderUnit (processCompressor, p, constant (0.5f, 4800), state.get()); // settle at 0.5 first
        renderUnit (processCompressor, p, constant (c.attack ? 0.5f : 0.0f, timeSamples), state.get());
        // One time constant covers 1 - 1/e of the way.
        const float expected = c.attack ? 0.5f * (1.0f - std::exp (-1.0f)) : 0.5f * std::exp (-1.0f);
        EXPECT_NEAR (state->compressorEnvelope, expected, 0.005f) << (c.attack ? "attack " : "release ") << c.ms;
    }
    // Checks the coefficient helper on its own at one value, apart from the rendered envelope.
    EXPECT_FLOAT_EQ (compressorTimeCoefficient (0.001f, kSampleRate), 1.0f - std::exp (-1.0f));
}

TEST (CompressorTest, MultibandQuietSignalGetsTheUpperBandLimit)
{
    auto p = makeFXUnitDefaults ((int) FXUnitType::Compressor);
    p.enabled = true;
    // Mode 1 selects the multiband path. With a tone at 1e-4 the test expects each of the three
    // band meters at 1.55, and meter 3 at that gain in dB, about 3.81.
    p.mode = 1;
    auto state = std::make_unique<SingleFXSlotProcessor>();
    const auto tone = makeSine (1000.0f, 1.0e-4f, 48000);
    renderUnit (processCompressor, p, Stereo { tone, tone }, state.get());
    for (std::size_t b = 0; b < 3; ++b)
        EXPECT_FLOAT_EQ (state->compressorMeters[b], 1.55f) << "band " << b;
    EXPECT_NEAR (state->compressorMeters[3], 20.0f * std::log10 (1.55f), 1e-4f);
}

TEST (CompressorTest, MultibandLevelControlsTrimTheirBands)
{
    // A loud mix of a low and a high tone; lowering only the high band's level takes the high tone down.
    auto p = makeFXUnitDefaults ((int) FXUnitType::Compressor);
    p.enabled = true;
    p.mode = 1;
    p.mix = 1.0f;
    std::vector<float> x (48000);
    const auto lo = makeSine (60.0f, 0.4f, x.size());
    const auto hi = makeSine (8000.0f, 0.4f, x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = lo[i] + hi[i];
    // Measures both tones from sample 38400 on, once the bands have settled. Only param6, the high
    // band's level control, changes between calls.
    auto measure = [&] (float highLevel) {
        p.param6 = highLevel;
        const auto out = renderUnit (processCompressor, p, Stereo { x, x }).l;
        return std::pair { toneAmplitude (out, 60.0f, 38400, kToneWindow),
                           toneAmplitude (out, 8000.0f, 38400, kToneWindow) };
    };
    const auto [low0, high0] = measure (0.5f);
    const auto [low1, high1] = measure (0.0f);
    EXPECT_NEAR (low1 / low0, 1.0f, 0.02f);
    EXPECT_LT (high1 / high0, 0.8f);
}

} // namespace Brimlark
