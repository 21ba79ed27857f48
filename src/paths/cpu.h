// Whether the processor that runs the program, and the kernel that saves its registers, allow
// the AVX-512 routines, or the AVX2 ones: asked of CPUID and XGETBV, once before main by the
// table of paths (percorsi.h), and decided from the words read, which the tests give as well.
// False wherever the build has no such path. No allocation.
#pragma once

#include <cstdint>

// The words of CPUID and XGETBV that the decision reads: 0 where the processor has no such
// leaf, and XCR0 0 where the kernel has not enabled XGETBV (leaf 1's OSXSAVE clear).
struct cpu_registri {
    uint32_t ecx_1;      // CPUID leaf 1, ECX
    uint32_t ebx_7;      // CPUID leaf 7, subleaf 0, EBX
    uint32_t ecx_7;      // and its ECX
    uint32_t ecx_esteso; // CPUID leaf 0x80000001, ECX
    uint64_t xcr0;       // the state that the kernel saves on a context switch
};

// What the processor and the kernel allow now, asked afresh: the AVX-512 row's test (percorsi.h).
bool cpu_avx512();

// The same for the AVX2 routines: AVX2, FMA, BMI1, BMI2, LZCNT and POPCNT, and the kernel's
// saving of the 256-bit registers.
bool cpu_avx2();

// The same decided from the words r.
bool cpu_avx512(const cpu_registri &r);
bool cpu_avx2(const cpu_registri &r);
