// What the processor offers, asked once through cpuid and the operating system's register state.
#include "engine/CpuFeatures.h"

#include <cpuid.h>

namespace Brimlark
{

bool processorHasAvx2() noexcept
{
    static const bool hasAvx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
    return hasAvx2;
}

bool processorHasAvx512() noexcept
{
    static const bool hasAvx512 = []
    {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (__get_cpuid_max (0, nullptr) < 7 || ! __get_cpuid (1, &a, &b, &c, &d))
            return false;
        // XGETBV is there only with OSXSAVE; the state must include the SSE and AVX registers
        // (bits 1-2) and the mask and upper zmm registers (bits 5-7).
        if ((c & bit_OSXSAVE) == 0)
            return false;
        unsigned low = 0, high = 0;
        __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        if ((low & 0xe6) != 0xe6)
            return false;
        __cpuid_count (7, 0, a, b, c, d);
        const unsigned wanted = bit_AVX512F | bit_AVX512DQ | bit_AVX512BW | bit_AVX512VL;
        return (b & wanted) == wanted && processorHasAvx2();
    }();
    return hasAvx512;
}

bool processorGathersFast() noexcept
{
    static const bool gathersFast = []
    {
        unsigned maxLeaf = 0, vendor[3] {}, a = 0, b = 0, c = 0, d = 0;
        __cpuid (0, maxLeaf, vendor[0], vendor[2], vendor[1]);
        if (maxLeaf < 7 || __builtin_memcmp (vendor, "GenuineIntel", sizeof vendor) != 0 || ! processorHasAvx512())
            return false;
        __cpuid_count (7, 0, a, b, c, d);
        return (d & bit_AVX512FP16) != 0;
    }();
    return gathersFast;
}

} // namespace Brimlark
