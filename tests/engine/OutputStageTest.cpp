#include "engine/OutputStage.h"

#include <gtest/gtest.h>

#include <limits>

namespace Brimlark
{
namespace
{
TEST (SoftClip, PassesQuietSignalAndBendsLoudOneBelowItsBound)
{
    for (float x : { 0.0f, 0.3f, -0.5f, 0.85f, -0.85f })
        EXPECT_EQ (softClip (x), x);

    EXPECT_NEAR (softClip (2.0f), 0.98f, 1.0e-3f);
    EXPECT_NEAR (softClip (-2.0f), -0.98f, 1.0e-3f);

    float previous = 0.0f;
    for (float x = 0.0f; x < 100.0f; x += 0.01f)
    {
        const float y = softClip (x);
        EXPECT_LE (y, 0.98f);
        EXPECT_GE (y, previous) << "the curve never folds back, at " << x;
        EXPECT_EQ (softClip (-x), -y);
        previous = y;
    }
}

TEST (SoftClip, NonFiniteInputStaysBounded)
{
    EXPECT_EQ (softClip (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_NEAR (softClip (std::numeric_limits<float>::infinity()), 0.98f, 1.0e-6f);
    EXPECT_NEAR (softClip (-std::numeric_limits<float>::infinity()), -0.98f, 1.0e-6f);
}

TEST (MasterGain, ModulationIsClampedToZeroAndOnePointFive)
{
    EXPECT_FLOAT_EQ (effectiveMasterGain (0.82f, 0.0f), 0.82f);
    EXPECT_FLOAT_EQ (effectiveMasterGain (0.82f, 1.0f), 1.5f);
    EXPECT_FLOAT_EQ (effectiveMasterGain (0.2f, -0.5f), 0.0f);
    EXPECT_FLOAT_EQ (effectiveMasterGain (std::numeric_limits<float>::quiet_NaN(), 0.0f), 0.0f);
    EXPECT_FLOAT_EQ (effectiveMasterGain (std::numeric_limits<float>::infinity(), 0.0f), 1.5f);
}

TEST (VoiceGains, VelocityAndPolyphonyLaws)
{
    EXPECT_FLOAT_EQ (velocityGain (-0.5f), 0.12f);
    EXPECT_FLOAT_EQ (velocityGain (0.0f), 0.12f);
    EXPECT_FLOAT_EQ (velocityGain (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (velocityGain (2.0f), 1.0f);
    EXPECT_NEAR (velocityGain (0.5f), 0.12f + 0.88f * (0.7f * 0.25f + 0.15f), 1.0e-6f);

    EXPECT_FLOAT_EQ (polyphonyGain (0), 1.0f);
    EXPECT_FLOAT_EQ (polyphonyGain (1), 1.0f);
    EXPECT_NEAR (polyphonyGain (16), 1.0f / std::sqrt (1.0f + 0.24f * 15.0f), 1.0e-6f);
}
} // namespace
} // namespace Brimlark
