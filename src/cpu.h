// Whether the processor that runs the program, and the kernel that saves its registers, allow
// the AVX-512 routines: asked of CPUID and XGETBV, once before main by the table of paths
// (percorsi.h). False wherever the build has no AVX-512 path. No allocation.
#pragma once

// What the processor and the kernel allow now, asked afresh: the AVX-512 row's test (percorsi.h).
bool cpu_avx512();
