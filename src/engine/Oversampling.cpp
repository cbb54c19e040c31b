// The half-band decimators of the HQ setting: their design (elliptic half-band filters made of two
// all-pass chains) and the stereo stages that run them.
#include "engine/Oversampling.h"

#include "engine/SimdFloat.h"

#include <cmath>
#include <complex>

namespace Brimlark
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// The elliptic modulus k and nome q of a half-band filter whose transition band is `transition`
// wide (a fraction of the input rate, centred on a quarter of it).
struct EllipticShape
{
    double k = 0.0, q = 0.0;
};

EllipticShape shapeFor (double transition)
{
    double k = std::tan ((1.0 - 2.0 * transition) * kPi / 4.0);
    k *= k;
    const double root = std::pow (1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - root) / (1.0 + root);
    const double e4 = e * e * e * e;
    return { k, e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4))) };
}

// The theta-function sums that place the all-pass poles.
double numeratorSum (double q, int order, int c)
{
    double sum = 0.0, term = 0.0;
    int sign = 1;
    for (int i = 0; i < 64; ++i, sign = -sign)
    {
        term = std::pow (q, (double) (i * (i + 1))) * std::sin ((2 * i + 1) * c * kPi / order) * sign;
        sum += term;
        if (std::abs (term) < 1.0e-100)
            break;
    }
    return sum;
}

double denominatorSum (double q, int order, int c)
{
    double sum = 0.0, term = 0.0;
    int sign = -1;
    for (int i = 1; i < 64; ++i, sign = -sign)
    {
        term = std::pow (q, (double) (i * i)) * std::cos (2.0 * i * c * kPi / order) * sign;
        sum += term;
        if (std::abs (term) < 1.0e-100)
            break;
    }
    return sum;
}

std::array<double, HalfbandDesign::kMaxCoefficients> coefficientsFor (int count, double transition)
{
    const auto [k, q] = shapeFor (transition);
    const int order = 2 * count + 1;
    std::array<double, HalfbandDesign::kMaxCoefficients> a {};
    for (int i = 0; i < count; ++i)
    {
        const int c = i + 1;
        const double w = numeratorSum (q, order, c) * std::pow (q, 0.25) / (denominatorSum (q, order, c) + 0.5);
        const double w2 = w * w;
        const double x = std::sqrt ((1.0 - w2 * k) * (1.0 - w2 / k)) / (1.0 + w2);
        a[(size_t) i] = (1.0 - x) / (1.0 + x);
    }
    return a;
}
} // namespace

double halfbandMagnitude (const HalfbandDesign& design, double frequency)
{
    using C = std::complex<double>;
    const C z = std::polar (1.0, 2.0 * kPi * frequency);
    const C z2inv = 1.0 / (z * z);
    C chain0 = 1.0, chain1 = 1.0;
    for (int i = 0; i < design.count; ++i)
    {
        const double a = design.coefficients[(size_t) i];
        const C section = (a + z2inv) / (1.0 + a * z2inv);
        (i % 2 == 0 ? chain0 : chain1) *= section;
    }
    return std::abs (0.5 * (chain0 + chain1 / z));
}

HalfbandDesign designHalfband (double inputRate, double attenuationDb)
{
    // Pass band up to 20 kHz (or 45 % of the output rate), stop band from its mirror image about
    // the output's Nyquist frequency, so nothing folds into the pass band.
    const double outputRate = inputRate / 2.0;
    const double pass = std::fmin (kHqPassBandHz, 0.45 * outputRate);
    const double transition = 0.5 - 2.0 * pass / inputRate;
    const double stop = outputRate - pass; // its fold lands on the pass band's edge

    HalfbandDesign design;
    for (int count = 2; count <= HalfbandDesign::kMaxCoefficients; count += 2)
    {
        const auto a = coefficientsFor (count, transition);
        design.count = count;
        for (int i = 0; i < count; ++i)
            design.coefficients[(size_t) i] = (float) a[(size_t) i];
        double worst = 0.0;
        constexpr int kProbes = 64;
        for (int p = 0; p <= kProbes; ++p)
            worst =
                std::fmax (worst, halfbandMagnitude (design, (stop + (outputRate - stop) * p / kProbes) / inputRate));
        if (20.0 * std::log10 (worst + 1.0e-300) <= -attenuationDb)
            break;
    }
    return design;
}

std::array<HalfbandDesign, 2> designHqDecimators (double hostRate)
{
    return { designHalfband (4.0 * hostRate), designHalfband (2.0 * hostRate) };
}

void HalfbandStage::process (const StereoPair* in, int inStride, StereoPair* out, int outStride, int outCount,
                             const HalfbandDesign& design) noexcept
{
    const int sections = design.count / 2;
    std::array<Lanes, kSections> coefficients {};
    for (int s = 0; s < sections; ++s)
    {
        const float a0 = design.coefficients[(size_t) (2 * s)], a1 = design.coefficients[(size_t) (2 * s + 1)];
        coefficients[(size_t) s] = Lanes { a0, a0, a1, a1 };
    }
    auto mem = memory; // in registers through the call
    StereoPair odd = lastOdd;
    for (int n = 0; n < outCount; ++n)
    {
        const StereoPair even = in[(2 * n) * inStride];
        Lanes u { even.left, even.right, odd.left, odd.right };
        odd = in[(2 * n + 1) * inStride];
        // Non-finite input is silenced; it would stay in the sections for ever.
        u = finiteOrZero (u);
        for (int s = 0; s < sections; ++s)
        {
            const Lanes y = coefficients[(size_t) s] * (u - mem[(size_t) s + 1]) + mem[(size_t) s];
            mem[(size_t) s] = u;
            u = y;
        }
        mem[(size_t) sections] = u;
        out[n * outStride] = { 0.5f * (u[0] + u[2]), 0.5f * (u[1] + u[3]) };
    }
    memory = mem;
    lastOdd = odd;
}

void HalfbandStage::reset() noexcept
{
    memory = {};
    lastOdd = {};
}

bool HalfbandStage::isClear() const noexcept
{
    for (const auto& m : memory)
        if (m[0] != 0.0f || m[1] != 0.0f || m[2] != 0.0f || m[3] != 0.0f)
            return false;
    return lastOdd.left == 0.0f && lastOdd.right == 0.0f;
}

void SumDecimator::process (const StereoPair* in, int inStride, StereoPair* out, int outStride, int outCount,
                            int factor, const std::array<HalfbandDesign, 2>& designs, StereoPair* scratch) noexcept
{
    if (factor == 4)
    {
        stages[0].process (in, inStride, scratch, 1, 2 * outCount, designs[0]);
        stages[1].process (scratch, 1, out, outStride, outCount, designs[1]);
        return;
    }
    stages[1].process (in, inStride, out, outStride, outCount, designs[1]);
}

} // namespace Brimlark
