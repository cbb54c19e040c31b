// Tests of the factory noise samples: identity, levels, loop finishing and what each one sounds like.
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace Brimlark
{
namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr double kGenerationRate = 44100.0;
constexpr int kCrossfade = 512;

using NoiseBuffer = std::array<float, kNoiseLength>;

float peakOf (const NoiseBuffer& s, int from = 0, int to = kNoiseLength)
{
    float peak = 0.0f;
    for (int i = from; i < to; ++i)
        peak = std::max (peak, std::abs (s[(size_t) i]));
    return peak;
}

// Hann-windowed DFT magnitude at one frequency over [from, to); the analysing phasor is rotated
// rather than recomputed so a frequency scan stays quick.
double magnitudeAt (const NoiseBuffer& s, int from, int to, double hz)
{
    const int n = to - from;
    const double stepCos = std::cos (2.0 * kPi * hz / kGenerationRate);
    const double stepSin = std::sin (2.0 * kPi * hz / kGenerationRate);
    const double windowCos = std::cos (2.0 * kPi / (n - 1));
    const double windowSin = std::sin (2.0 * kPi / (n - 1));
    double c = 1.0, sn = 0.0, wc = 1.0, ws = 0.0;
    double re = 0.0, im = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double x = (0.5 - 0.5 * wc) * s[(size_t) (from + i)];
        re += x * c;
        im += x * sn;
        const double nextC = c * stepCos - sn * stepSin;
        sn = sn * stepCos + c * stepSin;
        c = nextC;
        const double nextWc = wc * windowCos - ws * windowSin;
        ws = ws * windowCos + wc * windowSin;
        wc = nextWc;
    }
    return std::sqrt (re * re + im * im);
}

// The seeded 48-bit generator every noise draws from, written out again so the finishing can be
// checked against raw draws that do not come from the code under test.
class ReferenceRandom
{
public:
    explicit ReferenceRandom (std::uint64_t seed) : state (seed) {}

    float bipolar()
    {
        state = (state * 25214903917ULL + 11ULL) & ((std::uint64_t { 1 } << 48) - 1);
        const double u = (double) (state >> 16) / 4294967296.0;
        return u > 0.9999999 ? 0.99999976f : 2.0f * (float) u - 1.0f;
    }

private:
    std::uint64_t state;
};

// Unfinished White and Brown, carried on 512 samples past the loop end.
std::vector<float> rawWhite()
{
    ReferenceRandom random (2002);
    std::vector<float> x (kNoiseLength + kCrossfade);
    for (auto& v : x)
        v = random.bipolar();
    return x;
}

std::vector<float> rawBrown()
{
    ReferenceRandom random (4004);
    float walk = 0.0f, smoothed = 0.0f;
    std::vector<float> x (kNoiseLength + kCrossfade);
    for (auto& v : x)
    {
        walk = std::clamp (0.992f * walk + 0.068f * random.bipolar(), -1.0f, 1.0f);
        smoothed += 0.26f * (walk - smoothed);
        v = smoothed;
    }
    return x;
}

double strongestFrequency (const NoiseBuffer& s, int from, int to, double lowHz, double highHz)
{
    double best = lowHz, bestMagnitude = -1.0;
    for (double hz = lowHz; hz <= highHz; hz += 0.5)
        if (const double m = magnitudeAt (s, from, to, hz); m > bestMagnitude)
        {
            bestMagnitude = m;
            best = hz;
        }
    return best;
}

double lagOneCorrelation (const NoiseBuffer& s)
{
    double mean = 0.0;
    for (float v : s)
        mean += v;
    mean /= kNoiseLength;

    double lagged = 0.0, energy = 0.0;
    for (int i = 0; i < kNoiseLength; ++i)
    {
        const double d = s[(size_t) i] - mean;
        energy += d * d;
        if (i + 1 < kNoiseLength)
            lagged += d * (s[(size_t) i + 1] - mean);
    }
    return lagged / energy;
}

// Power spectrum of the whole sample (radix-2 FFT), bin k at k x 44100 / 32768 Hz.
std::vector<double> powerSpectrum (const NoiseBuffer& s)
{
    const size_t n = s.size();
    std::vector<std::complex<double>> x (s.begin(), s.end());

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        const std::complex<double> step = std::polar (1.0, -2.0 * kPi / (double) length);
        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < length / 2; ++k, w *= step)
            {
                const auto even = x[start + k];
                const auto odd = x[start + k + length / 2] * w;
                x[start + k] = even + odd;
                x[start + k + length / 2] = even - odd;
            }
        }
    }

    std::vector<double> power (n / 2);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm (x[k]);
    return power;
}

// Total power between two frequencies, in decibels.
double bandPowerDb (const std::vector<double>& power, double lowHz, double highHz)
{
    const double binHz = kGenerationRate / kNoiseLength;
    double sum = 0.0;
    for (auto k = (size_t) std::ceil (lowHz / binHz); k < power.size() && (double) k * binHz < highHz; ++k)
        sum += power[k];
    return 10.0 * std::log10 (sum);
}

class FactoryNoisesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { bank = new WavetableBank(); }
    static void TearDownTestSuite()
    {
        delete bank;
        bank = nullptr;
    }

    static const NoiseBuffer& noise (int n) { return bank->noise (n).samples; }

    static WavetableBank* bank;
};

WavetableBank* FactoryNoisesTest::bank = nullptr;

struct NoiseEntry
{
    const char* name;
    const char* collection;
    bool oneShot;
    int cycleLength;
    float peak;
    bool meanRemoved; // finished by the common normaliser
};

const NoiseEntry kExpectedNoises[kNoiseCount] = {
    { "AC hum1", "Analog & Warm", false, 1470, 0.92f, true },
    { "White Nse", "Bright & Air", false, 184, 0.94f, true },
    { "Pink Nse", "Bright & Air", false, 552, 0.94f, true },
    { "Brown Nse", "Analog & Warm", false, 552, 0.94f, true },
    { "Geiger", "Organic & Transient", false, 3680, 0.96f, false },
    { "Tape Hiss", "Analog & Warm", false, 1104, 0.92f, true },
    { "Vinyl Dust", "Analog & Warm", false, 2760, 0.95f, true },
    { "Air Breath", "Bright & Air", false, 1288, 0.94f, true },
    { "Bit Crunch", "Bright & Air", false, 736, 0.92f, true },
    { "Kick Click", "Organic & Transient", true, 4600, 0.96f, false },
    { "Snare Snap", "Organic & Transient", true, 9200, 0.96f, false },
    { "Rain Drops", "Organic & Transient", false, 3680, 0.95f, true },
};

TEST_F (FactoryNoisesTest, IdentityAndPeakLevel)
{
    for (int n = 0; n < kNoiseCount; ++n)
    {
        const auto& expected = kExpectedNoises[n];
        const NoiseSampleData& data = bank->noise (n);
        EXPECT_EQ (data.name, juce::String (expected.name)) << n;
        EXPECT_EQ (data.collection, juce::String (expected.collection)) << n;
        EXPECT_EQ (data.oneShot, expected.oneShot) << n;
        EXPECT_EQ (data.cycleLength, expected.cycleLength) << n;
        EXPECT_NEAR (peakOf (data.samples), expected.peak, 1.0e-6f) << expected.name;
    }
}

TEST_F (FactoryNoisesTest, SamplesAreFiniteWithoutDenormals)
{
    for (int n = 0; n < kNoiseCount; ++n)
        for (float v : noise (n))
            ASSERT_TRUE (std::isfinite (v) && (v == 0.0f || std::abs (v) >= FLT_MIN)) << kExpectedNoises[n].name << " has " << v;
}

TEST_F (FactoryNoisesTest, LoopingNoisesHaveNoOffsetBeforeTheSeamCrossfade)
{
    struct RawCase
    {
        int index;
        std::vector<float> (*raw)();
    };
    const RawCase cases[] = { { 1, rawWhite }, { 3, rawBrown } };

    for (const auto& c : cases)
    {
        const NoiseBuffer& s = noise (c.index);
        const std::vector<float> x = c.raw();
        const char* name = kExpectedNoises[c.index].name;

        // Past the opening the sample is gain x (raw - offset): recover both by a straight-line
        // fit and compare the offset with the mean of the 32768 kept raw samples. An offset
        // taken over the continuation too, or none at all, misses by far more than the tolerance.
        double sx = 0.0, ss = 0.0, sxx = 0.0, sxs = 0.0;
        const int count = kNoiseLength - kCrossfade;
        for (int i = kCrossfade; i < kNoiseLength; ++i)
        {
            sx += x[(size_t) i];
            ss += s[(size_t) i];
            sxx += (double) x[(size_t) i] * x[(size_t) i];
            sxs += (double) x[(size_t) i] * s[(size_t) i];
        }
        const double gain = (sxs - sx * ss / count) / (sxx - sx * sx / count);
        const double offset = (sx - ss / gain) / count;

        double keptMean = 0.0;
        for (int i = 0; i < kNoiseLength; ++i)
            keptMean += x[(size_t) i];
        keptMean /= kNoiseLength;

        EXPECT_NEAR (offset, keptMean, 1.0e-6) << name;

        // The opening fades from the continuation (which lost the same offset) into itself.
        double worstMiss = 0.0;
        for (int j = 0; j < kCrossfade; ++j)
        {
            const double w = j / (double) kCrossfade;
            const double expected = gain * (w * (x[(size_t) j] - keptMean) + (1.0 - w) * (x[(size_t) (kNoiseLength + j)] - keptMean));
            worstMiss = std::max (worstMiss, std::abs (s[(size_t) j] - expected));
        }
        EXPECT_LT (worstMiss, 1.0e-5) << name << " opening";
    }
}

TEST_F (FactoryNoisesTest, LoopingNoisesWrapWithoutAClick)
{
    for (int n = 0; n < kNoiseCount; ++n)
    {
        if (kExpectedNoises[n].oneShot)
            continue;

        // Playback runs from the last sample straight into the first; that step must be one the
        // noise takes anyway.
        const NoiseBuffer& s = noise (n);
        float largestStep = 0.0f;
        for (int i = 1; i < kNoiseLength; ++i)
            largestStep = std::max (largestStep, std::abs (s[(size_t) i] - s[(size_t) i - 1]));

        EXPECT_LE (std::abs (s[0] - s[kNoiseLength - 1]), largestStep) << kExpectedNoises[n].name;
    }
}

TEST_F (FactoryNoisesTest, DrumHitsFallSilentAndEndInSilence)
{
    struct DrumCase
    {
        int index;
        int silentFrom;
    };
    const DrumCase cases[] = { { 9, 11500 }, { 10, 29440 } };

    for (const auto& c : cases)
    {
        const NoiseBuffer& s = noise (c.index);
        EXPECT_GT (peakOf (s, c.silentFrom - 500, c.silentFrom), 0.0f) << kExpectedNoises[c.index].name;
        EXPECT_EQ (peakOf (s, c.silentFrom, kNoiseLength), 0.0f) << kExpectedNoises[c.index].name;
        EXPECT_GT (peakOf (s, 0, 2000), 0.5f) << kExpectedNoises[c.index].name << " starts loud";
    }
}

TEST_F (FactoryNoisesTest, PitchedNoisesSoundAtTheirFrequency)
{
    // The kick's body has settled to 75 Hz after the first 4600 samples; the hum is 60 Hz.
    EXPECT_NEAR (strongestFrequency (noise (9), 4600, 11500, 40.0, 200.0), 75.0, 2.0);
    EXPECT_NEAR (strongestFrequency (noise (0), 0, 16384, 30.0, 200.0), 60.0, 1.0);
}

TEST_F (FactoryNoisesTest, NoiseColoursHaveTheirSpectralSlopes)
{
    // White noise has equal power per hertz, so each octave holds twice the one below (+3 dB);
    // pink noise has equal power per octave.
    const auto white = powerSpectrum (noise (1));
    const auto pink = powerSpectrum (noise (2));
    const double octaves[][2] = { { 250.0, 500.0 }, { 1000.0, 2000.0 }, { 4000.0, 8000.0 } };

    for (int band = 1; band < 3; ++band)
    {
        const double octavesApart = 2.0 * band;
        EXPECT_NEAR (bandPowerDb (white, octaves[band][0], octaves[band][1]) - bandPowerDb (white, octaves[0][0], octaves[0][1]),
                     3.01 * octavesApart, 1.0)
            << "white, band " << band;
        EXPECT_NEAR (bandPowerDb (pink, octaves[band][0], octaves[band][1]) - bandPowerDb (pink, octaves[0][0], octaves[0][1]), 0.0, 1.0)
            << "pink, band " << band;
    }

    // Brown noise is a smoothed random walk: neighbouring samples nearly agree.
    EXPECT_NEAR (lagOneCorrelation (noise (1)), 0.0, 0.03);
    EXPECT_GT (lagOneCorrelation (noise (3)), 0.99);
}

TEST_F (FactoryNoisesTest, BuildingAgainGivesIdenticalNoises)
{
    // The shared noises were built once; building from the recipes again gives the same samples.
    auto again = std::make_unique<std::array<NoiseSampleData, kNoiseCount>>();
    buildFactoryNoises (*again);

    for (int n = 0; n < kNoiseCount; ++n)
        EXPECT_TRUE ((*again)[(size_t) n].samples == noise (n)) << kExpectedNoises[n].name;
}

} // namespace
} // namespace Brimlark
