// Tests of the factory noise samples: identity, levels, loop finishing and what each one sounds like.
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace Brimlark
{
namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr double kGenerationRate = 44100.0;
constexpr int kCrossfade = 512;
constexpr int kTailStart = kNoiseLength - kCrossfade;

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

    static const NoiseBuffer& noise (int n) { return bank->noises[(size_t) n].samples; }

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
        const NoiseSampleData& data = bank->noises[(size_t) n];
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
    for (int n = 0; n < kNoiseCount; ++n)
    {
        if (! kExpectedNoises[n].meanRemoved)
            continue;

        // Undo the crossfade: tail[j] = w head[j] + (1 - w) original[j], with w = j / 512.
        const NoiseBuffer& s = noise (n);
        double sum = 0.0;
        for (int i = 0; i < kTailStart; ++i)
            sum += s[(size_t) i];
        for (int j = 0; j < kCrossfade; ++j)
        {
            const double w = j / (double) kCrossfade;
            sum += (s[(size_t) (kTailStart + j)] - w * s[(size_t) j]) / (1.0 - w);
        }

        EXPECT_NEAR (sum / kNoiseLength, 0.0, 2.0e-5) << kExpectedNoises[n].name;
    }
}

TEST_F (FactoryNoisesTest, LoopingNoisesFadeTheirTailIntoTheOpening)
{
    for (int n = 0; n < kNoiseCount; ++n)
    {
        if (kExpectedNoises[n].oneShot)
            continue;

        // The last sample is 511/512 of the way to sample 511, so they differ by at most the
        // remaining 1/512 of a full swing.
        const NoiseBuffer& s = noise (n);
        const float reach = 2.0f * kExpectedNoises[n].peak / kCrossfade;
        EXPECT_NEAR (s[kNoiseLength - 1], s[kCrossfade - 1], reach * 1.01f) << kExpectedNoises[n].name;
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
    std::vector<NoiseBuffer> first;
    for (int n = 0; n < kNoiseCount; ++n)
        first.push_back (noise (n));

    bank->buildFactoryNoises();

    for (int n = 0; n < kNoiseCount; ++n)
        EXPECT_TRUE (first[(size_t) n] == noise (n)) << kExpectedNoises[n].name;
}

} // namespace
} // namespace Brimlark
