// Whether the processor that runs the program, and the kernel that saves its registers, allow
// the AVX-512 routines, or the AVX2 ones: asked of CPUID and XGETBV, once before main by the
// table of paths (percorsi.h). False wherever the build has no such path. No allocation.
#pragma once

// What the processor and the kernel allow now, asked afresh: the AVX-512 row's test (percorsi.h).
bool cpu_avx512();

// The same for the AVX2 routines: AVX2, FMA, BMI1, BMI2, LZCNT and POPCNT, and the kernel's
// saving of the 256-bit registers.
bool cpu_avx2();
