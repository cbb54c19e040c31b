// The sub lanes against one voice's own sub run at a held pitch: every width, both sine shapes and
// lane counts from two to sixteen, phases near the ends of the cycle; samples and phase must match to
// the bit.
#include "engine/SubLanes.h"
#include "engine/CpuFeatures.h"
#include "engine/SubOscillator.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Brimlark
{
namespace
{

constexpr float kRate = 48000.0f, kTuning = 440.0f;

TEST (SubLanesTest, EveryLaneMatchesItsVoicesOwnRun)
{
    // Phases at the bottom and top of the cycle, and voices from low to the highest step (0.48).
    constexpr std::array<float, SubLanes::kMaxVoices> startPhases { 0.0f,   0.99999994f, 0.5f,    0.123f,
                                                                    0.999f, 1.0e-30f,    0.71f,   0.0001f,
                                                                    0.86f,  0.42f,       0.9999f, 0.2f,
                                                                    0.6f,   0.35f,       0.05f,   0.77f };
    struct Case
    {
        int shape, voices, count;
        float levelMod;
    };
    const Case cases[] = { { 0, 2, 1, 0.0f },  { 1, 3, 7, -0.3f },    { 1, 5, 8, 0.0f },  { 0, 8, 33, 0.2f },
                           { 1, 9, 16, 0.0f }, { 1, 16, 256, 0.05f }, { 0, 16, 3, -2.0f } };
    for (const int width : laneWidthsHere())
        for (const Case& c : cases)
        {
            SubOscState sub;
            sub.enabled = true;
            sub.shape = c.shape;
            sub.level = 0.8f;
            sub.pan = 0.3f;
            sub.octave = -1;
            const auto pitchOf = [] (int v) { return v == 0 ? 150.0f : 20.0f + 7.3f * (float) v; };

            auto lanes = std::make_unique<SubLanes>();
            lanes->voices = c.voices;
            lanes->count = c.count;
            lanes->saturated = c.shape == 1;
            lanes->level = sourceLevel (sub.level, c.levelMod);
            for (int v = 0; v < c.voices; ++v)
            {
                lanes->phase[(size_t) v] = startPhases[(size_t) v];
                lanes->step[(size_t) v] = subIncrement (sub, pitchOf (v), kTuning, kRate);
            }
            ASSERT_EQ (lanes->step[0], 0.48f); // the highest step there is
            renderSubLanesWithWidth (*lanes, width);

            for (int v = 0; v < c.voices; ++v)
            {
                float phase = startPhases[(size_t) v];
                SemitoneRatioMemo memo;
                const std::vector<float> pitches ((size_t) c.count, pitchOf (v));
                std::vector<float> left ((size_t) c.count), right ((size_t) c.count), mono ((size_t) c.count);
                renderSubRun (sub, phase, pitches.data(), c.count, c.levelMod, kTuning, kRate, sourcePanGains (sub.pan),
                              memo, { left.data(), right.data(), mono.data() }, true);
                const std::string where = "width " + std::to_string (width) + ", shape " + std::to_string (c.shape)
                                          + ", " + std::to_string (c.voices) + " voices, lane " + std::to_string (v);
                for (int j = 0; j < c.count; ++j)
                    ASSERT_EQ (lanes->sampleOf (v, j), mono[(size_t) j]) << where << ", sample " << j;
                EXPECT_EQ (lanes->phase[(size_t) v], phase) << where;
            }
        }
}

} // namespace
} // namespace Brimlark
