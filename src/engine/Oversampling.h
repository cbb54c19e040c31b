// The HQ setting's rendering factor and the decimators that bring the voices' sums from 2 or 4 times
// the host rate back to it.
#pragma once

#include "engine/MixerRouting.h"

#include <array>

namespace Brimlark
{

// The stored setting 0 "1x", 1 "2x", 2 "4x" as a factor; anything below reads as 1x, above as 4x.
inline int hqFactor (int oversampling) noexcept
{
    return oversampling <= 0 ? 1 : (oversampling == 1 ? 2 : 4);
}

// The highest factor, which sizes the buffers the voices render into.
constexpr int kMaxHqFactor = 4;

// Frequencies up to this pass the decimators unchanged (where the host rate allows).
constexpr double kHqPassBandHz = 20000.0;

// A half-band low-pass built from two chains of first-order all-pass sections (a minimum-phase IIR,
// so nothing needs reporting as latency): H(z) = (A0(z^2) + z^-1 A1(z^2)) / 2, the even
// coefficients in A0 and the odd ones in A1. Run at half the rate it filters, it decimates by two.
struct HalfbandDesign
{
    static constexpr int kMaxCoefficients = 12;
    std::array<float, kMaxCoefficients> coefficients {};
    int count = 0; // even: both chains have the same number of sections
};

// The design for decimating from `inputRate` to half of it so that everything that would fold into
// 0..kHqPassBandHz is at least `attenuationDb` down, while 0..kHqPassBandHz passes (the pass band
// shrinks to 45 % of the output rate where that is below 20 kHz).
HalfbandDesign designHalfband (double inputRate, double attenuationDb = 100.0);

// The response of a design at a frequency given as a fraction of its input rate (for tests).
double halfbandMagnitude (const HalfbandDesign& design, double frequency);

// One decimate-by-two stage for a stereo stream; state survives between calls.
class HalfbandStage
{
public:
    // Reads 2 * outCount pairs in[0], in[inStride], ... and writes outCount pairs out[0],
    // out[outStride], ... Non-finite input reads as silence so it cannot stick in the state.
    void process (const StereoPair* in, int inStride, StereoPair* out, int outStride, int outCount,
                  const HalfbandDesign& design) noexcept;
    void reset() noexcept;
    bool isClear() const noexcept;

private:
    static constexpr int kSections = HalfbandDesign::kMaxCoefficients / 2;
    // Lanes: left and right of chain 0, left and right of chain 1.
    using Lanes = float __attribute__ ((vector_size (16))); // the engine's Float4
    std::array<Lanes, kSections + 1> memory {};             // each section's last input; the last entry the last output
    StereoPair lastOdd {};
};

// Brings one stereo sum from factor x the host rate back to it: one stage for 2x, two for 4x.
class SumDecimator
{
public:
    // `in` holds factor * outCount pairs with the given stride; `scratch` room for 2 * outCount.
    void process (const StereoPair* in, int inStride, StereoPair* out, int outStride, int outCount, int factor,
                  const std::array<HalfbandDesign, 2>& designs, StereoPair* scratch) noexcept;
    void reset() noexcept
    {
        for (auto& stage : stages)
            stage.reset();
    }
    bool isClear() const noexcept { return stages[0].isClear() && stages[1].isClear(); }

private:
    std::array<HalfbandStage, 2> stages; // [0] from 4x to 2x, [1] from 2x to 1x
};

// The two designs a host rate needs: [0] from four times it to twice, [1] from twice it to it.
std::array<HalfbandDesign, 2> designHqDecimators (double hostRate);

} // namespace Brimlark
