// A wavetable's band-limited versions: each frame's spectrum cut above a harmonic count, and the
// choice of versions for a pitch.
#include "wavetables/BandLimitedTable.h"

#include "wavetables/WavetableBank.h"

#include <cmath>
#include <complex>
#include <vector>

namespace Brimlark
{
namespace
{
using Complex = std::complex<float>;
constexpr int kSize = kSamplesPerFrame;
constexpr int kSizeBits = 11;
static_assert (1 << kSizeBits == kSize);

// Octaves over which a richer level fades in once it fits.
constexpr float kFadeOctaves = 0.25f;

// An in-place radix-2 transform of one cycle, its twiddles and bit reversal worked out once.
class CycleTransform
{
public:
    CycleTransform()
    {
        for (int k = 0; k < kSize / 2; ++k)
        {
            const double angle = -2.0 * 3.14159265358979323846 * k / kSize;
            twiddles[(size_t) k] = Complex ((float) std::cos (angle), (float) std::sin (angle));
        }
        for (int i = 0; i < kSize; ++i)
        {
            int r = 0;
            for (int b = 0; b < kSizeBits; ++b)
                r |= ((i >> b) & 1) << (kSizeBits - 1 - b);
            reversed[(size_t) i] = r;
        }
    }

    // Forward with inverse false; the inverse is left unscaled.
    void run (Complex* data, bool inverse) const noexcept
    {
        for (int i = 0; i < kSize; ++i)
            if (reversed[(size_t) i] > i)
                std::swap (data[i], data[reversed[(size_t) i]]);
        for (int half = 1; half < kSize; half *= 2)
        {
            const int stride = kSize / (2 * half);
            for (int start = 0; start < kSize; start += 2 * half)
                for (int k = 0; k < half; ++k)
                {
                    // Written out: std::complex's product guards against infinities at some cost.
                    const Complex w = twiddles[(size_t) (k * stride)];
                    const float wr = w.real(), wi = inverse ? -w.imag() : w.imag();
                    const Complex x = data[start + k + half];
                    const Complex b (x.real() * wr - x.imag() * wi, x.real() * wi + x.imag() * wr);
                    const Complex a = data[start + k];
                    data[start + k] = a + b;
                    data[start + k + half] = a - b;
                }
        }
    }

private:
    std::array<Complex, kSize / 2> twiddles {};
    std::array<int, kSize> reversed {};
};

const CycleTransform& cycleTransform()
{
    static const CycleTransform transform;
    return transform;
}

// The spectra of two real cycles at once: bins 0..1024 of each.
void spectraOf (const float* a, const float* b, Complex* spectrumA, Complex* spectrumB)
{
    std::array<Complex, kSize> z;
    for (int i = 0; i < kSize; ++i)
        z[(size_t) i] = Complex (a[i], b != nullptr ? b[i] : 0.0f);
    cycleTransform().run (z.data(), false);
    for (int k = 0; k <= kSize / 2; ++k)
    {
        const Complex x = z[(size_t) k];
        const Complex y = std::conj (z[(size_t) ((kSize - k) % kSize)]);
        spectrumA[k] = 0.5f * (x + y);
        const Complex d = x - y;
        spectrumB[k] = Complex (0.5f * d.imag(), -0.5f * d.real()); // (x - y) / 2i
    }
}

// Two real cycles at once from their spectra (bins 0..1024), each kept up to its harmonic count.
void cyclesOf (const Complex* spectrumA, int harmonicsA, float* a, const Complex* spectrumB, int harmonicsB, float* b)
{
    std::array<Complex, kSize> z {};
    // The second cycle goes into the imaginary part: i times its spectrum.
    const auto place = [&z] (const Complex* spectrum, int harmonics, bool imaginary)
    {
        const auto times = [imaginary] (Complex c) { return imaginary ? Complex (-c.imag(), c.real()) : c; };
        z[0] += times (spectrum[0]);
        for (int k = 1; k <= harmonics && k < kSize / 2; ++k)
        {
            z[(size_t) k] += times (spectrum[k]);
            z[(size_t) (kSize - k)] += times (std::conj (spectrum[k]));
        }
        if (harmonics >= kSize / 2)
            z[kSize / 2] += times (spectrum[kSize / 2]);
    };
    place (spectrumA, harmonicsA, false);
    if (b != nullptr)
        place (spectrumB, harmonicsB, true);
    cycleTransform().run (z.data(), true);
    constexpr float scale = 1.0f / (float) kSize;
    for (int i = 0; i < kSize; ++i)
    {
        a[i] = z[(size_t) i].real() * scale;
        if (b != nullptr)
            b[i] = z[(size_t) i].imag() * scale;
    }
}
} // namespace

void bandLimitFrame (const float* frame, int harmonics, float* out)
{
    std::vector<Complex> spectrum ((size_t) kSize / 2 + 1), unused ((size_t) kSize / 2 + 1);
    spectraOf (frame, nullptr, spectrum.data(), unused.data());
    cyclesOf (spectrum.data(), harmonics, out, nullptr, 0, nullptr);
}

std::unique_ptr<BandLimitedTable> buildBandLimitedTable (const TableData& table)
{
    auto bands = std::make_unique<BandLimitedTable>();
    constexpr size_t bins = kSize / 2 + 1;
    std::vector<Complex> spectra (2 * bins);
    Complex* first = spectra.data();
    Complex* second = spectra.data() + bins;

    // Two frames to a forward transform and two levels to an inverse one.
    for (int f = 0; f < kFramesPerTable; f += 2)
    {
        spectraOf (table.frame (f), table.frame (f + 1), first, second);
        for (int pair = 0; pair < 2; ++pair)
        {
            const Complex* spectrum = pair == 0 ? first : second;
            const int frame = f + pair;
            for (int level = 1; level < kBandLimitLevels; level += 2)
            {
                const int next = level + 1;
                float* out = bands->levels[(size_t) (level - 1)].data() + frame * kSize;
                float* nextOut =
                    next < kBandLimitLevels ? bands->levels[(size_t) (next - 1)].data() + frame * kSize : nullptr;
                cyclesOf (spectrum, harmonicsAtLevel (level), out, spectrum,
                          next < kBandLimitLevels ? harmonicsAtLevel (next) : 0, nextOut);
            }
        }
    }
    return bands;
}

BandLevelChoice chooseBandLevels (float highestHz, float limitHz) noexcept
{
    constexpr int poorest = kBandLimitLevels - 1;
    if (! (highestHz > 0.0f) || ! (limitHz > 0.0f))
        return { 0, 0, 1.0f }; // no pitch to speak of: the table itself
    // x octaves of room: every level with at most 2^x harmonics fits. The table itself (1024)
    // fades in from x = 10 like every other level; NaN ends up there too.
    const float x = std::log2 (limitHz / highestHz);
    if (! (x < (float) kBandLimitLevels))
        return { 0, 0, 1.0f };
    if (x < 1.0f)
        return { poorest, poorest, 1.0f }; // the fundamental alone, even above the limit
    const float octave = std::floor (x);
    const int richer = poorest - (int) octave;
    const float weight = std::fmin ((x - octave) / kFadeOctaves, 1.0f);
    if (weight >= 1.0f)
        return { richer, richer, 1.0f };
    return { richer, richer + 1, weight };
}

} // namespace Brimlark
