// Tests of the frames a voice reads band-limited: across a glide the harmonics a listener hears
// stay as they are in the table, with no step where the voice moves from one level to the next.
#include "engine/PreparedOscillator.h"
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Brimlark
{
namespace
{
// Energy of a cycle's harmonics 1..harmonics (and its DC).
double energyUpTo (const float* cycle, int harmonics)
{
    std::vector<float> kept (kSamplesPerFrame);
    bandLimitFrame (cycle, harmonics, kept.data());
    double sum = 0.0;
    for (const float v : kept)
        sum += (double) v * v;
    return sum;
}

TEST (BandFrames, AGlideKeepsEveryAudibleHarmonicWithoutSteps)
{
    // The init saw (table 0, position 0) and a frame between two (position 0.3), at a 48 kHz host.
    constexpr float hostRate = 48000.0f, audibleHz = 20000.0f;
    WavetableBank bank;
    waitForSharedFactoryBands();
    for (const float position : { 0.0f, 0.3f })
    {
        BandSource source;
        source.table = &bank.table (0);
        source.bands = bank.bandLimited (0);
        source.frames = framesForPosition (position);
        std::vector<float> plain (kSamplesPerFrame);
        const float* lower = source.table->frame (source.frames.lower);
        const float* upper = source.table->frame (source.frames.upper);
        for (int i = 0; i < kSamplesPerFrame; ++i)
            plain[(size_t) i] = lower[i] + (upper[i] - lower[i]) * source.frames.weight;

        BandMixedFrame cache;
        double previous = 0.0;
        // A tenth of a semitone at a time from 50 Hz to 6 kHz: every level change on the way.
        for (float hz = 50.0f; hz < 6000.0f; hz *= std::exp2 (0.1f / 12.0f))
        {
            const auto levels = chooseBandLevels (hz, hostRate);
            const float* frame = bandFrameFor (source, levels, bank.getContentGeneration(), cache);
            const int audible = (int) (audibleHz / hz);
            const double lossDb = 10.0 * std::log10 (energyUpTo (frame, audible) / energyUpTo (plain.data(), audible));
            EXPECT_NEAR (lossDb, 0.0, 0.01) << hz << " Hz at position " << position;
            if (hz > 50.0f)
            {
                EXPECT_NEAR (lossDb, previous, 0.005) << hz << " Hz at position " << position;
            }
            previous = lossDb;
        }
    }
}

} // namespace
} // namespace Brimlark
