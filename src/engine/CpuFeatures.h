// What the processor running the plug-in offers beyond the x86-64 baseline, asked once.
#pragma once

namespace Brimlark
{

// Whether eight-lane AVX2 code may run here.
bool processorHasAvx2() noexcept;

} // namespace Brimlark
