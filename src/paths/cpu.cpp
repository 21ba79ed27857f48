#include "paths/cpu.h"

#include "base/simd.h"

#include <cstdint>

#if INC_VETT_AVX512 || INC_VETT_AVX2
#include <cpuid.h>

// CPUID leaf 1, ECX: the kernel has enabled XGETBV and the saving of extended state.
constexpr uint32_t osxsave = 1u << 27;
// CPUID's leaf of the extended features.
constexpr uint32_t cpuid_esteso = 0x80000001;

// XCR0, read with XGETBV's encoding, as the build may not target XSAVE.
static uint64_t xcr0()
{
    uint32_t lo, hi;
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(lo), "=d"(hi) : "c"(0));
    return uint64_t(hi) << 32 | lo;
}

// The words that the processor reports now; XGETBV only where the kernel has enabled it, as it
// faults otherwise.
static cpu_registri leggi()
{
    cpu_registri r = {};
    uint32_t a, b, c, d;
    if (__get_cpuid(1, &a, &b, &c, &d))
        r.ecx_1 = c;
    if (r.ecx_1 & osxsave)
        r.xcr0 = xcr0();
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
        r.ebx_7 = b;
        r.ecx_7 = c;
    }
    if (__get_cpuid(cpuid_esteso, &a, &b, &c, &d))
        r.ecx_esteso = c;
    return r;
}
#endif

#if INC_VETT_AVX512
// CPUID leaf 7, subleaf 0, EBX: AVX512F, DQ, IFMA, BW and VL; ECX: AVX512_VBMI.
constexpr uint32_t avx512_ebx = 1u << 16 | 1u << 17 | 1u << 21 | 1u << 30 | 1u << 31;
constexpr uint32_t avx512_ecx = 1u << 1;
// XCR0: the kernel saves the SSE and AVX halves (bits 1, 2), the mask registers (5) and both
// upper parts of the 512-bit registers (6, 7); without them a context switch would lose them.
constexpr uint64_t stato_zmm = 1u << 1 | 1u << 2 | 1u << 5 | 1u << 6 | 1u << 7;

bool cpu_avx512(const cpu_registri &r)
{
    return (r.ecx_1 & osxsave) && (r.xcr0 & stato_zmm) == stato_zmm && (r.ebx_7 & avx512_ebx) == avx512_ebx &&
           (r.ecx_7 & avx512_ecx) == avx512_ecx;
}

bool cpu_avx512() { return cpu_avx512(leggi()); }
#else
bool cpu_avx512(const cpu_registri &) { return false; }
bool cpu_avx512() { return false; }
#endif

#if INC_VETT_AVX2
// CPUID leaf 1, ECX: FMA (12), POPCNT (23) and AVX (28), which AVX2 extends, and OSXSAVE.
constexpr uint32_t avx2_1_ecx = 1u << 12 | 1u << 23 | 1u << 28 | osxsave;
// CPUID leaf 7, subleaf 0, EBX: BMI1 (3), AVX2 (5) and BMI2 (8).
constexpr uint32_t avx2_7_ebx = 1u << 3 | 1u << 5 | 1u << 8;
// CPUID leaf 0x80000001, ECX: LZCNT (5, named ABM by AMD).
constexpr uint32_t lzcnt_ecx = 1u << 5;
// XCR0: the kernel saves the SSE and AVX halves of the 256-bit registers (bits 1, 2).
constexpr uint64_t stato_ymm = 1u << 1 | 1u << 2;

bool cpu_avx2(const cpu_registri &r)
{
    return (r.ecx_1 & avx2_1_ecx) == avx2_1_ecx && (r.xcr0 & stato_ymm) == stato_ymm &&
           (r.ebx_7 & avx2_7_ebx) == avx2_7_ebx && (r.ecx_esteso & lzcnt_ecx);
}

bool cpu_avx2() { return cpu_avx2(leggi()); }
#else
bool cpu_avx2(const cpu_registri &) { return false; }
bool cpu_avx2() { return false; }
#endif
