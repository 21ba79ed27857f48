// Whether the processor that runs the program, and the kernel that saves its registers, allow
// the AVX-512 routines: asked once of CPUID and XGETBV, at start-up. False wherever the build
// has no AVX-512 path. No allocation.
#pragma once

// The choice, made once before main from cpu_avx512(); the routines with an AVX-512 twin
// read it, and the tests set it to reach each path.
extern bool usa_avx512;

// What the processor and the kernel allow now, asked afresh.
bool cpu_avx512();
