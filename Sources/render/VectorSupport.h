#pragma once

namespace orvel {

// Whether the pixel loops may take their AVX2 variants. Decided at run time by a plain test
// rather than by ifunc resolvers, which the loader runs before the sanitizer runtimes exist.
inline bool hostHasAVX2()
{
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

} // namespace orvel
