#include "engine/CpuFeatures.h"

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

} // namespace Brimlark
