// Whether the processor that runs the program, and the kernel that saves its registers, allow
// the AVX-512 routines, or the AVX2 ones: asked of CPUID and XGETBV, the AVX-512 ones once at
// start-up. False wherever the build has no such path. No allocation.
#pragma once

// The choice, made once before main from cpu_avx512(); the routines with an AVX-512 twin
// read it, and the tests set it to reach each path.
extern bool usa_avx512;

// What the processor and the kernel allow now, asked afresh.
bool cpu_avx512();

// The same for the AVX2 routines: AVX2, FMA, BMI1, BMI2, LZCNT and POPCNT, and the kernel's
// saving of the 256-bit registers.
bool cpu_avx2();
