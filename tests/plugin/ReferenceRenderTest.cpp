// The benchmark's heavy patch and its note churn must keep sounding as they did before the voice loop
// was optimised.
#include "BenchScenarios.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Brimlark::testing
{
namespace
{
constexpr float kTolerance = 1.0e-4f;
constexpr int kChunk = 256;

// A committed render (written by `brimlark-bench --write-heavy-reference` or `--write-churn`): left
// then right, little-endian floats.
std::vector<float> loadReference (const char* path)
{
    juce::FileInputStream stream ((juce::File (path)));
    std::vector<float> samples;
    while (stream.openedOk() && ! stream.isExhausted())
        samples.push_back (stream.readFloat());
    return samples;
}

struct ReferenceCase
{
    const char* name;
    const char* path;
    juce::AudioBuffer<float> (*render)();
};

void PrintTo (const ReferenceCase& c, std::ostream* os) { *os << c.name; }

class ReferenceRender : public ::testing::TestWithParam<ReferenceCase>
{
};

// Held notes with everything on; notes that start, glide, take over voices and end mid-step.
INSTANTIATE_TEST_SUITE_P (Scenarios, ReferenceRender,
                          ::testing::Values (ReferenceCase { "Heavy", BRIMLARK_HEAVY_REFERENCE, bench::renderHeavyReference },
                                             ReferenceCase { "Churn", BRIMLARK_CHURN_REFERENCE, bench::renderChurn }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_P (ReferenceRender, StaysWithinToleranceOfTheReferenceInEveryChunk)
{
    const auto reference = loadReference (GetParam().path);
    const auto rendered = GetParam().render();
    const int n = rendered.getNumSamples();
    ASSERT_EQ (reference.size(), (size_t) (2 * n)) << GetParam().path;

    float largest = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* expected = reference.data() + ch * n;
        for (int start = 0; start < n; start += kChunk)
        {
            float chunkError = 0.0f;
            for (int i = start; i < std::min (n, start + kChunk); ++i)
            {
                const float error = std::abs (rendered.getSample (ch, i) - expected[i]);
                chunkError = std::isfinite (error) ? std::max (chunkError, error) : 1.0f;
            }
            EXPECT_LE (chunkError, kTolerance) << "channel " << ch << ", samples " << start << "-" << start + kChunk - 1;
            largest = std::max (largest, chunkError);
        }
    }
    // The reference is a sounding patch: a silent render would pass against a silent file.
    EXPECT_GT (*std::max_element (reference.begin(), reference.end()), 0.1f);
    RecordProperty ("largestError", std::to_string (largest));
}

} // namespace
} // namespace Brimlark::testing
