// What the processor running the plug-in offers beyond the x86-64 baseline, asked once.
#pragma once

namespace Brimlark
{

// Whether eight-lane AVX2 code may run here.
bool processorHasAvx2() noexcept;

// Whether sixteen-lane AVX-512 code (F, DQ, BW and VL) may run here: the processor has it and the
// operating system saves the registers it uses.
bool processorHasAvx512() noexcept;

// Whether gathers of sample pairs outrun a load of each pair and the shuffles that sort them. They do
// on Intel processors with AVX512-FP16 (Sapphire Rapids on); on the AMD one measured (Zen 4) the
// loads won, and Intel's earlier AVX-512 processors slow gathers down under their Downfall microcode
// fix.
bool processorGathersFast() noexcept;

// The widest of 16, 8 and 4 float lanes, at most `wanted`, that may run here (4 always may).
inline int floatLanesHere (int wanted) noexcept
{
    return wanted >= 16 && processorHasAvx512() ? 16 : (wanted >= 8 && processorHasAvx2() ? 8 : 4);
}

} // namespace Brimlark
