// Chorus: movement from the depth control, the wet low-pass, and the LFO rate.
#include "effects/units/Chorus.h"

#include "../EffectTestHelpers.h"

#include <gtest/gtest.h>

namespace Brimlark
{
namespace
{
    using namespace test;

    FXUnitParams chorus()
    {
        auto p = makeFXUnitDefaults ((int) FXUnitType::Chorus);
        p.enabled = true;
        p.mix = 1.0f;
        p.param5 = 0.0f; // no feedback
        return p;
    }
} // namespace

TEST (ChorusTest, DepthMakesASteadyToneWaver)
{
    const auto tone = makeSine (1000.0f, 0.3f, 48000);
    const Stereo in { tone, tone };
    auto p = chorus();
    p.param4 = 0.0f;
    const float still = levelVariation (renderUnit (processChorus, p, in).l, 4800, 43200);
    p.param4 = 0.55f;
    const float moving = levelVariation (renderUnit (processChorus, p, in).l, 4800, 43200);
    EXPECT_LT (still, 0.02f);
    EXPECT_GT (moving, 0.2f);
}

TEST (ChorusTest, LowPassShapesTheWetShare)
{
    const auto tone = makeSine (6000.0f, 0.3f, 24000);
    auto p = chorus();
    p.param4 = 0.0f;
    p.param2 = 0.5f;      // tap 1 at 10 ms
    p.param3 = 8.5f / 22; // tap 2 at 10 ms too: the wet is the tone, delayed, then filtered
    auto wetGain = [&] (float lowPassControl) {
        p.param6 = lowPassControl;
        auto out = renderUnit (processChorus, p, Stereo { tone, tone }).l;
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] -= 0.58f * tone[i]; // the dry share, 1 - 0.42
        return toneAmplitude (out, 6000.0f, 9600, kToneWindow) / (0.78f * 0.3f);
    };
    EXPECT_LT (wetGain (0.0f), 0.06f); // 250 Hz one-pole at 6 kHz: about -27 dB
    EXPECT_GT (wetGain (1.0f), 0.9f);  // 16.25 kHz
}

TEST (ChorusTest, LfoRunsAtTheSetRate)
{
    for (float rate : { 0.0f, 0.25f, 1.0f })
    {
        auto p = chorus();
        p.param1 = rate;
        auto state = makeSlotState();
        renderUnit (processChorus, p, impulse (1000), state.get());
        const double expected = std::fmod (1000.0 * (0.08 + 4.5 * rate) / kSampleRate, 1.0);
        EXPECT_NEAR (state->chorusPhase, expected, 1e-4) << "rate " << rate;
    }
}

} // namespace Brimlark
