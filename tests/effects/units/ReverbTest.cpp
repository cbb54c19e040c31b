// Reverb: pre-delay onset, tail length against size, identical characters, spin and width.
#include "effects/units/Reverb.h"

#include "../EffectTestHelpers.h"

#include <gtest/gtest.h>

namespace Brimlark
{
namespace
{
    using namespace test;

    // Enabled reverb with mix 1. The first output sample still holds a 0.72 dry share, as the
    // pre-delay test shows.
    FXUnitParams reverb()
    {
        auto p = makeFXUnitDefaults ((int) FXUnitType::Reverb);
        p.enabled = true;
        p.mix = 1.0f;
        return p;
    }

    Stereo renderReverb (const FXUnitParams& p, const Stereo& in) { return renderUnit (processReverb, p, in); }
} // namespace

TEST (ReverbTest, WetSignalStartsAfterPreDelayAndTheShortestComb)
{
    struct Case
    {
        float preDelayControl;
        std::size_t onset; // trunc(0.12 x control x 48000), at least 1, plus 1117
    };
    // The pre-delay is 0.12 x control x 48000 samples: 0.15 gives 864 and 0.5 gives 2880. A
    // control of 0 gives 0, which is raised to 1. The 1117 samples added to each are the shortest
    // comb.
    for (const auto c : { Case { 0.0f, 1 + 1117 }, Case { 0.15f, 864 + 1117 }, Case { 0.5f, 2880 + 1117 } })
    {
        auto p = reverb();
        p.param2 = c.preDelayControl;
        p.param3 = 0.0f; // no low cut, so nothing smears the onset
        // An impulse on the left channel only, followed by silence.
        const auto out = renderReverb (p, impulse (6000, 1.0f, 0.0f));
        EXPECT_FLOAT_EQ (out.l[0], 0.72f); // only the dry share
        // From sample 1 up to the sample before the onset the output must be exactly zero; the
        // first nonzero wet sample is expected at the onset.
        EXPECT_EQ (peakAbs (out.l, 1, c.onset - 1), 0.0f) << c.preDelayControl;
        EXPECT_GT (std::abs (out.l[c.onset]), 0.01f) << c.preDelayControl;
    }
}

TEST (ReverbTest, TailGrowsWithSize)
{
    float previous = 0.0f;
    // Each larger size must leave more than 1.5 times the late level of the size before.
    for (float size : { 0.0f, 0.4f, 0.8f, 1.0f })
    {
        auto p = reverb();
        p.param1 = size;
        const auto out = renderReverb (p, impulse (48000));
        const float late = rms (out.l, 24000, 24000); // 0.5 to 1 s after the impulse
        EXPECT_GT (late, previous * 1.5f) << "size " << size;
        previous = late;
    }
}

TEST (ReverbTest, CharactersShareOneAlgorithm)
{
    const auto in = Stereo { makeNoise (0.3f, 20000, 3), makeNoise (0.3f, 20000, 4) };
    auto p = reverb();
    // Mode 0 is the reference. Modes 1 to 3 must match it sample for sample on both channels.
    const auto hall = renderReverb (p, in);
    for (int mode : { 1, 2, 3 })
    {
        p.mode = mode;
        const auto other = renderReverb (p, in);
        EXPECT_EQ (other.l, hall.l) << "mode " << mode;
        EXPECT_EQ (other.r, hall.r) << "mode " << mode;
    }
}

TEST (ReverbTest, WidthNeedsSpinToSpreadTheTwinPaths)
{
    const auto in = impulse (48000, 1.0f, 1.0f);
    auto p = reverb();
    // Full width without spin: an impulse on both channels must give exactly no side signal.
    p.param5 = 1.0f;
    p.param6 = 0.0f;
    EXPECT_EQ (rms (sideSignal (renderReverb (p, in)).l, 1, 47999), 0.0f);

    p.param6 = 1.0f;
    const float wide = rms (sideSignal (renderReverb (p, in)).l, 1, 47999);
    EXPECT_GT (wide, 1.0e-4f);
    p.param5 = 0.3f;
    const float narrow = rms (sideSignal (renderReverb (p, in)).l, 1, 47999);
    // With spin on, the side level follows the width in proportion, so 0.3 of the width gives 0.3
    // of the side.
    EXPECT_NEAR (narrow / wide, 0.3f, 1e-3f);
}

TEST (ReverbTest, LowCutRemovesTheLowestTones)
{
    const auto tone = makeSine (40.0f, 0.2f, 96000);
    const Stereo in { tone, tone };
    auto p = reverb();
    p.param3 = 0.0f;
    // The 40 Hz level is measured after the first second, once the tail has built up, over four
    // tone windows.
    const float open = toneAmplitude (renderReverb (p, in).l, 40.0f, 48000, kToneWindow * 4);
    p.param3 = 1.0f; // 680 Hz cut
    const float cut = toneAmplitude (renderReverb (p, in).l, 40.0f, 48000, kToneWindow * 4);
    // The dry share (0.72 x 0.2) stays; the wet 40 Hz content mostly goes.
    EXPECT_GT (open - 0.144f, 5.0f * std::abs (cut - 0.144f));
}

} // namespace Brimlark
