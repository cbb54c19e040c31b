// The values effect units keep from their settings follow every change of those settings at once.
#include "effects/FXBusProcessor.h"

#include "EffectTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Brimlark
{
namespace
{
using namespace test;

// Where a setting moves to: far enough to change whatever it drives.
float moved (float value)
{
    return value < 0.5f ? value + 0.3f : value - 0.3f;
}

// A low rate, so that the longest echo has been filled before anything changes and a change of
// a delay time is heard within a short render.
struct Surroundings
{
    float sampleRate = 8000.0f;
    float bpm = 120.0f;
};

struct Change
{
    const char* name;
    std::function<void (FXUnitParams&, Surroundings&)> apply;
};

// Every input a unit reads: each control, selector and flag of its record, the sample rate and
// the tempo.
const std::vector<Change>& everyInput()
{
    static const std::vector<Change> changes {
        { "param1", [] (FXUnitParams& p, Surroundings&) { p.param1 = moved (p.param1); } },
        { "param2", [] (FXUnitParams& p, Surroundings&) { p.param2 = moved (p.param2); } },
        { "param3", [] (FXUnitParams& p, Surroundings&) { p.param3 = moved (p.param3); } },
        { "param4", [] (FXUnitParams& p, Surroundings&) { p.param4 = moved (p.param4); } },
        { "param5", [] (FXUnitParams& p, Surroundings&) { p.param5 = moved (p.param5); } },
        { "param6", [] (FXUnitParams& p, Surroundings&) { p.param6 = moved (p.param6); } },
        { "param7", [] (FXUnitParams& p, Surroundings&) { p.param7 = moved (p.param7); } },
        { "param8", [] (FXUnitParams& p, Surroundings&) { p.param8 = moved (p.param8); } },
        { "mix", [] (FXUnitParams& p, Surroundings&) { p.mix = moved (p.mix); } },
        { "mode", [] (FXUnitParams& p, Surroundings&) { p.mode = (p.mode + 1) % 7; } },
        { "subMode1", [] (FXUnitParams& p, Surroundings&) { p.subMode1 = (p.subMode1 + 1) % 3; } },
        { "subMode2", [] (FXUnitParams& p, Surroundings&) { p.subMode2 = (p.subMode2 + 1) % 3; } },
        { "flag1", [] (FXUnitParams& p, Surroundings&) { p.flag1 = ! p.flag1; } },
        { "flag2", [] (FXUnitParams& p, Surroundings&) { p.flag2 = ! p.flag2; } },
        { "sample rate", [] (FXUnitParams&, Surroundings& s) { s.sampleRate = 6000.0f; } },
        { "tempo", [] (FXUnitParams&, Surroundings& s) { s.bpm = 97.0f; } },
    };
    return changes;
}

// Settings to start from: the type's defaults and the other branches its selectors and flags
// open (three-band compressor, post filter, bell and pass bands, free delay times...).
std::vector<FXUnitParams> startingPoints (int type)
{
    const auto defaults = makeFXUnitDefaults (type);
    std::vector<FXUnitParams> points (4, defaults);
    points[1].mode = (defaults.mode + 1) % 7;
    points[2].subMode1 = (defaults.subMode1 + 2) % 3;
    points[2].subMode2 = (defaults.subMode2 + 1) % 3;
    points[3].flag1 = ! defaults.flag1;
    points[3].flag2 = ! defaults.flag2;
    points[3].param8 = 0.6f; // past the prism shift's blur gate
    for (auto& p : points)
        p.enabled = true;
    return points;
}

// Two buses with the same unit: one keeps its derived values, the other forgets them before
// every sample, which is the same as working them out every time.
struct FXUnitCoefficientsTest : ::testing::TestWithParam<int>
{
    static constexpr std::size_t kBefore = 8192, kAfter = 512; // past the longest echo, 7040 samples

    std::unique_ptr<FXBusProcessor> kept = std::make_unique<FXBusProcessor>();
    std::unique_ptr<FXBusProcessor> fresh = std::make_unique<FXBusProcessor>();
    FXBusState bus;
    EffectiveUnitParams records {};
    ScopedFlushDenormals flush;

    void SetUp() override
    {
        bus.resetToDefaultChain (0);
        bus.addUnitToChain ((FXUnitType) GetParam(), true);
        kept->takeUnitMemory (0, (FXUnitType) GetParam());
        fresh->takeUnitMemory (0, (FXUnitType) GetParam());
    }

    // Renders `in` from `start` for `count` samples through both; false at the first sample
    // where they differ.
    bool renderBoth (const Stereo& in, std::size_t start, std::size_t count, const Surroundings& at, std::string& where)
    {
        std::vector<float> l (in.l.begin() + (long) start, in.l.begin() + (long) (start + count));
        std::vector<float> r (in.r.begin() + (long) start, in.r.begin() + (long) (start + count));
        kept->processStereoRun (l.data(), r.data(), (int) count, bus, at.sampleRate, at.bpm, &records);
        for (std::size_t i = 0; i < count; ++i)
        {
            float fl = in.l[start + i], fr = in.r[start + i];
            fresh->slots[0].coefficients = {};
            fresh->processStereoSample (fl, fr, bus, at.sampleRate, at.bpm, &records);
            if (fl != l[i] || fr != r[i])
            {
                where = "sample " + std::to_string (start + i) + ": " + std::to_string (l[i]) + " instead of "
                        + std::to_string (fl);
                return false;
            }
        }
        return true;
    }
};

std::string typeName (const ::testing::TestParamInfo<int>& info)
{
    static const char* names[] { "Ensemble3D", "Distortion", "Flanger",   "Phaser", "Chorus",     "Delay",
                                 "Compressor", "Reverb",     "Equalizer", "Filter", "PrismShift", "StereoImager" };
    return names[info.param];
}
} // namespace

TEST_P (FXUnitCoefficientsTest, AChangeBetweenRunsTakesEffectAtOnce)
{
    const Stereo in { makeNoise (0.5f, kBefore + kAfter, 21), makeNoise (0.5f, kBefore + kAfter, 22) };
    const auto points = startingPoints (GetParam());
    for (std::size_t point = 0; point < points.size(); ++point)
        for (const auto& change : everyInput())
        {
            kept->slots[0].reset();
            fresh->slots[0].reset();
            records[0] = points[point];
            Surroundings at;
            std::string where;
            ASSERT_TRUE (renderBoth (in, 0, kBefore, at, where)) << "before any change, " << where;
            change.apply (records[0], at);
            EXPECT_TRUE (renderBoth (in, kBefore, kAfter, at, where))
                << "after a change of " << change.name << " from starting point " << point << ", " << where;
        }
}

INSTANTIATE_TEST_SUITE_P (AllUnitTypes, FXUnitCoefficientsTest, ::testing::Range (0, kNumFXUnitTypes), typeName);

} // namespace Brimlark
