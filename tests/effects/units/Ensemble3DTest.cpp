// Ensemble 3D: voice count, stereo widening, movement, and the identity setting.
#include "effects/units/Ensemble3D.h"

#include "../EffectTestHelpers.h"

#include <gtest/gtest.h>

namespace Brimlark
{
namespace
{
    using namespace test;

    // Enabled Ensemble3D defaults with mix 1, so only the unit's wet path reaches the output.
    FXUnitParams ensemble()
    {
        auto p = makeFXUnitDefaults ((int) FXUnitType::Ensemble3D);
        p.enabled = true;
        p.mix = 1.0f;
        return p;
    }

    // Both channels get the same noise (0.3 amplitude, seed 7), so any side signal in the output
    // comes from the unit.
    Stereo monoNoise (std::size_t n)
    {
        const auto x = makeNoise (0.3f, n, 7);
        return { x, x };
    }
} // namespace

TEST (Ensemble3DTest, VoiceCountFromTheMode)
{
    // Each pair is a mode and its expected voice count: -5, 0 and 1 give 4, modes 2, 4 and 7 keep
    // their value, and 9 gives 7.
    const std::pair<int, int> cases[] { { -5, 4 }, { 0, 4 }, { 1, 4 }, { 2, 2 }, { 4, 4 }, { 7, 7 }, { 9, 7 } };
    for (auto [mode, voices] : cases)
        EXPECT_EQ (ensembleVoiceCount (mode), voices) << "mode " << mode;

    const auto in = monoNoise (8000);
    auto p = ensemble();
    // The lambda writes the mode into the shared p before each render and returns only the left
    // channel.
    auto render = [&] (int mode) {
        p.mode = mode;
        return renderUnit (processEnsemble3D, p, in).l;
    };
    // Modes that give the same voice count must render identical samples, while 4 and 7 voices
    // must differ.
    EXPECT_EQ (render (0), render (1));
    EXPECT_EQ (render (9), render (7));
    EXPECT_NE (render (4), render (7));
}

TEST (Ensemble3DTest, WidensAMonoSignal)
{
    const auto in = monoNoise (48000);
    auto p = ensemble();
    const auto out = renderUnit (processEnsemble3D, p, in);
    // Both levels skip the first 4800 samples, so start-up does not count.
    const float side = rms (sideSignal (out).l, 4800, 43200);
    const float level = rms (out.l, 4800, 43200);
    EXPECT_GT (side, 0.3f * level);

    // The mono input has no side, so the side comes only from the wet part and should halve when
    // the mix halves.
    p.mix = 0.5f;
    const float halfSide = rms (sideSignal (renderUnit (processEnsemble3D, p, in)).l, 4800, 43200);
    EXPECT_NEAR (halfSide / side, 0.5f, 0.01f);
}

TEST (Ensemble3DTest, VoicesMoveOverTime)
{
    const auto tone = makeSine (1000.0f, 0.3f, 48000);
    auto p = ensemble();
    // Full ensemble and no space; the identity test below shows that 0 for both returns the input.
    p.param3 = 1.0f;
    p.param5 = 0.0f;
    const auto out = renderUnit (processEnsemble3D, p, Stereo { tone, tone });
    // A steady 1 kHz tone should show a level that changes over the window as the voices move.
    EXPECT_GT (levelVariation (out.l, 4800, 43200), 0.2f);
}

TEST (Ensemble3DTest, NoEnsembleAndNoSpaceReturnTheInput)
{
    // The channels get different noise, so the pass-through is checked on real stereo and not only
    // on mono.
    const auto in = Stereo { makeNoise (0.3f, 4000, 1), makeNoise (0.3f, 4000, 2) };
    auto p = ensemble();
    p.param3 = 0.0f;
    p.param5 = 0.0f;
    const auto out = renderUnit (processEnsemble3D, p, in);
    for (std::size_t i = 0; i < in.l.size(); ++i)
    {
        ASSERT_FLOAT_EQ (out.l[i], in.l[i]);
        ASSERT_FLOAT_EQ (out.r[i], in.r[i]);
    }
}

} // namespace Brimlark
