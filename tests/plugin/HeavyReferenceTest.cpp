// The heavy benchmark patch must keep sounding as it did before the voice loop was optimised.
#include "BenchScenarios.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Brimlark::testing
{
namespace
{
constexpr float kTolerance = 1.0e-4f;
constexpr int kChunk = 256;

// The committed render (written by `brimlark-bench --write-heavy-reference`): left then right,
// little-endian floats.
std::vector<float> loadReference()
{
    juce::FileInputStream stream (juce::File (BRIMLARK_HEAVY_REFERENCE));
    std::vector<float> samples;
    while (stream.openedOk() && ! stream.isExhausted())
        samples.push_back (stream.readFloat());
    return samples;
}

TEST (HeavyReference, RenderStaysWithinToleranceOfTheReferenceInEveryChunk)
{
    const auto reference = loadReference();
    const auto rendered = bench::renderHeavyReference();
    const int n = rendered.getNumSamples();
    ASSERT_EQ (reference.size(), (size_t) (2 * n)) << BRIMLARK_HEAVY_REFERENCE;

    float largest = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* expected = reference.data() + ch * n;
        for (int start = 0; start < n; start += kChunk)
        {
            float chunkError = 0.0f;
            for (int i = start; i < start + kChunk; ++i)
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
