// The noise lanes against one voice's own looped noise run: every width, colouring and lane count,
// positions in and out of the usual case; samples and state must match to the bit.
#include "engine/NoiseLanes.h"
#include "engine/CpuFeatures.h"
#include "engine/NoiseOscillator.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Brimlark
{
namespace
{

constexpr float kRate = 48000.0f;

// One voice's noise fields, started at a given position and colouring state.
struct LaneVoice
{
    float position = 0.0f;
    bool restart = false, finished = false;
    std::array<float, 3> pink {};
    float brown = 0.0f;
    juce::Random random;
    float pitch = 60.0f;
    SemitoneRatioMemo memo;
};

// Sets of positions the voices start from: inside the loop and near its top; one lane a little below
// it among usual ones; every kind of position outside the usual case, on the ends, outside the loop
// and not a number.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
const std::array<std::array<float, NoiseLanes::kMaxVoices>, 3> kStartPositions { {
    { 0.3f, 0.99999994f, 0.5f, 0.123f, 0.999f, 1.0e-30f, 0.71f, 0.0001f, 0.86f, 0.42f, 0.9999f, 0.2f, 0.6f, 0.35f,
      0.05f, 0.77f },
    { 0.3f, 0.5f, -0.3f, 0.123f, 0.999f, 0.71f, 0.2f, 0.6f, 0.3f, 0.5f, 0.4f, 0.123f, 0.999f, 0.71f, 0.2f, 0.6f },
    { 0.0f, 1.0f, -0.3f, 3.75f, kNaN, kInf, -kInf, 0.5f, 2.0f, -1.0f, 0.99999994f, 0.25f, -0.0f, 1.5f, 0.75f, 0.1f },
} };

// A seed whose next value has every bit set: its white value rounds to 1 and is read just below it.
std::int64_t seedBeforeTheTop()
{
    // The generator's step seed' = (seed * a + 11) mod 2^48, undone with a's inverse (a is odd).
    constexpr std::uint64_t a = 0x5deece66dull, mask = (std::uint64_t (1) << 48) - 1;
    std::uint64_t inverse = a;
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - a * inverse;
    return (std::int64_t) (((mask - 11) * inverse) & mask);
}

TEST (NoiseLanesTest, EveryLaneMatchesItsVoicesOwnRun)
{
    for (int type = 0; type < kNoiseCount; ++type)
    {
        auto& samples = testBank().editableNoise (type).samples;
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::sin (0.37f * (float) i) * (0.5f + 0.04f * (float) type);
    }
    struct Case
    {
        int type, voices, count;
        float brownStart; // near the walk's limits, so it is held there
        int starts;       // which set of start positions
        int topVoice = -1; // a voice whose first white value is the generator's largest
    };
    // Types: none (0, 4), white mix (1), pink (2, 5), brown (3).
    const Case cases[] = {
        { 2, 16, 8, 0.0f, 0 },     { 2, 11, 67, 0.0f, 1 }, { 1, 5, 256, 0.0f, 2 },   { 3, 16, 64, 0.999f, 2 },
        { 3, 3, 200, -0.999f, 1 }, { 0, 9, 8, 0.0f, 2 },   { 4, 2, 33, 0.0f, 0 },    { 5, 16, 1, 0.0f, 1 },
        { 2, 1, 13, 0.0f, 2 },     { 7, 16, 40, 0.0f, 2 }, { 2, 16, 8, 0.0f, 0, 5 }, { 3, 11, 9, 0.0f, 1, 9 },
    };
    {
        juce::Random top;
        top.setSeed (seedBeforeTheTop());
        float first = 0.0f;
        nextFloats (top, &first, 1);
        ASSERT_EQ (first, 1.0f - std::numeric_limits<float>::epsilon());
    }
    for (const int width : laneWidthsHere())
        for (const Case& c : cases)
        {
            NoiseOscState noise;
            noise.enabled = true;
            noise.type = c.type;
            noise.keytrack = true;
            noise.level = 0.7f;
            std::vector<LaneVoice> own ((size_t) c.voices), laned ((size_t) c.voices);
            auto lanes = std::make_unique<NoiseLanes>();
            lanes->data = &testBank().noise (c.type);
            lanes->type = c.type;
            lanes->voices = c.voices;
            lanes->count = c.count;
            lanes->level = sourceLevel (noise.level, 0.0f);
            for (int v = 0; v < c.voices; ++v)
            {
                for (auto* voice : { &own[(size_t) v], &laned[(size_t) v] })
                {
                    voice->position = kStartPositions[(size_t) c.starts][(size_t) v];
                    voice->pink = { 0.1f * (float) v, -0.05f, 0.3f };
                    voice->brown = c.brownStart;
                    voice->random.setSeed (v == c.topVoice ? seedBeforeTheTop() : 1000 + 77 * v);
                    voice->pitch = 40.0f + 3.0f * (float) v;
                }
                auto& voice = laned[(size_t) v];
                const auto l = (size_t) v;
                lanes->position[l] = voice.position;
                lanes->step[l] = noiseStep (noiseTransposeSemis (noise, 0.0f, voice.pitch), kRate, voice.memo);
                lanes->pink0[l] = voice.pink[0];
                lanes->pink1[l] = voice.pink[1];
                lanes->pink2[l] = voice.pink[2];
                lanes->brown[l] = voice.brown;
                lanes->random[l] = &voice.random;
            }
            renderNoiseLanesWithWidth (*lanes, width);

            const SourcePan pan = sourcePanGains (0.0f);
            for (int v = 0; v < c.voices; ++v)
            {
                auto& voice = own[(size_t) v];
                const std::vector<float> pitches ((size_t) c.count, voice.pitch);
                std::vector<float> left ((size_t) c.count), right ((size_t) c.count), mono ((size_t) c.count);
                renderNoiseRun (
                    noise, testBank(),
                    { voice.position, voice.restart, voice.finished, voice.pink, voice.brown, voice.random },
                    pitches.data(), c.count, 0.0f, 0.0f, kRate, pan, voice.memo,
                    { left.data(), right.data(), mono.data() });
                const std::string where = "width " + std::to_string (width) + ", type " + std::to_string (c.type)
                                          + ", voice " + std::to_string (v) + " of " + std::to_string (c.voices);
                for (int j = 0; j < c.count; ++j)
                    ASSERT_EQ (lanes->sampleOf (v, j), mono[(size_t) j]) << where << ", sample " << j;
                const auto l = (size_t) v;
                EXPECT_EQ (lanes->position[l], voice.position) << where;
                EXPECT_EQ (lanes->pink0[l], voice.pink[0]) << where;
                EXPECT_EQ (lanes->pink1[l], voice.pink[1]) << where;
                EXPECT_EQ (lanes->pink2[l], voice.pink[2]) << where;
                EXPECT_EQ (lanes->brown[l], voice.brown) << where;
                EXPECT_EQ (laned[l].random.getSeed(), voice.random.getSeed()) << where;
            }
        }
}

} // namespace
} // namespace Brimlark
