// Prints which vector path the release build takes on this machine, as the program chooses it
// at start-up, so that a table of figures says what it measured.
#include "cpu.h"
#include "simd.h"

#include <cstdio>

int main()
{
    const char *path = INC_VETT_AVX512 && usa_avx512 ? "AVX-512 where a routine has it, SSE2 elsewhere"
                       : INC_VETT_SSE2               ? "SSE2"
                                                     : "portable";
    printf("path: %s\n", path);
}
