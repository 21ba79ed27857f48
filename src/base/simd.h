// Which vector instructions this build uses, decided here alone: SSE2 where the target has it
// (every x86-64, and 32-bit x86 built with -msse2) unless INC_VETT_PORTABLE asks for the
// portable path; every SSE2 routine has its portable twin beside it. On x86-64, AVX-512 and AVX2
// routines too, each compiled in its set's target region alone (below) and run only where
// cpu.h says so; on arm64, NEON routines (below). The one header outside the instruction
// sets' folders (paths/) that names their intrinsics. No allocation.
#pragma once

#include <cstdint>

#if defined(__SSE2__) && !defined(INC_VETT_PORTABLE)
#define INC_VETT_SSE2 1
#include <emmintrin.h>
#else
#define INC_VETT_SSE2 0
#endif

// AVX-512 F, BW, VL, DQ, IFMA and VBMI, above x86-64's SSE2 baseline: each routine that uses it
// is compiled in the target region of these instructions alone, so the rest of the program
// never assumes them, and is called only through the AVX-512 row of the table of paths.
// INC_VETT_NO_AVX512 builds without them.
//
// Each path decided here is a row of that table (paths/percorsi.cpp: its rows in priority order, the
// choice among them made once before main). A routine's twins are always declared, and defined
// in every build: where the build lacks the path, as its fallback (the usual routine, or a
// writer that writes none). The table then names every row's routines without an #if, and a row
// that the build lacks is never chosen.
#if INC_VETT_SSE2 && defined(__x86_64__) && !defined(INC_VETT_NO_AVX512)
#define INC_VETT_AVX512 1
#define INC_VETT_AVX512_ISTRUZIONI "avx512f,avx512bw,avx512vl,avx512dq,avx512ifma,avx512vbmi"
#else
#define INC_VETT_AVX512 0
#endif

// AVX2 with FMA, BMI1, BMI2, LZCNT and POPCNT, above x86-64's SSE2 baseline: each routine that
// uses it is compiled in their target region alone, and is called only through the AVX2 row, which
// the program takes where the processor allows it and not AVX-512. INC_VETT_NO_AVX2 builds
// without them.
#if INC_VETT_SSE2 && defined(__x86_64__) && !defined(INC_VETT_NO_AVX2)
#define INC_VETT_AVX2 1
#define INC_VETT_AVX2_ISTRUZIONI "avx2,fma,bmi,bmi2,lzcnt,popcnt"
#else
#define INC_VETT_AVX2 0
#endif

// NEON (Advanced SIMD), which every arm64 processor has: the build's target says so, and no
// processor needs asking. Its routines are compiled in a target region of their own all the
// same, as every set's are, and called only through the NEON row. Little-endian only: its
// masks are read from the vector registers as words, byte 0 lowest. INC_VETT_NO_NEON builds
// without them, so that the portable path is built and tested there too.
#if defined(__ARM_NEON) && defined(__aarch64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ &&              \
    !defined(INC_VETT_PORTABLE) && !defined(INC_VETT_NO_NEON)
#define INC_VETT_NEON 1
#if defined(__clang__)
#define INC_VETT_NEON_ISTRUZIONI "neon"
#else
#define INC_VETT_NEON_ISTRUZIONI "+simd"
#endif
#else
#define INC_VETT_NEON 0
#endif

// A target region: every function defined from INC_VETT_REGIONE(ISTRUZIONI) to
// INC_VETT_FINE_REGIONE is compiled for those instructions, the generic code that a set's file
// includes there too, so that it inlines whole into that set's routines. Each set's files open
// one inside their unnamed namespace, so that the linker never merges one set's copy of a
// routine with another's.
#define INC_VETT_TESTO(x) #x
#if defined(__clang__)
#define INC_VETT_REGIONE(istruzioni)                                                                         \
    _Pragma(INC_VETT_TESTO(clang attribute push(__attribute__((target(istruzioni))), apply_to = function)))
#define INC_VETT_FINE_REGIONE _Pragma("clang attribute pop")
#else
#define INC_VETT_REGIONE(istruzioni)                                                                         \
    _Pragma("GCC push_options") _Pragma(INC_VETT_TESTO(GCC target(istruzioni)))
#define INC_VETT_FINE_REGIONE _Pragma("GCC pop_options")
#endif

#if INC_VETT_SSE2
// The low 64-bit lane of x: one move on x86-64; through memory on 32-bit x86, which has no
// 64-bit general register to move it to.
inline uint64_t parola_bassa(__m128i x)
{
#if defined(__x86_64__)
    return uint64_t(_mm_cvtsi128_si64(x));
#else
    uint64_t r;
    _mm_storel_epi64(reinterpret_cast<__m128i *>(&r), x);
    return r;
#endif
}

// The high 64-bit lane of x.
inline uint64_t parola_alta(__m128i x) { return parola_bassa(_mm_unpackhi_epi64(x, x)); }

// The digit split's operations (base/cifre.h) on one SSE2 register, for the formatter, in a
// namespace of their own, as each wider set has its own in its folder.
namespace sse2 {
using vettore = __m128i;
inline vettore per32(vettore a, vettore b) { return _mm_mul_epu32(a, b); }
inline vettore alto16(vettore a, vettore b) { return _mm_mulhi_epu16(a, b); }
inline vettore opaco(vettore x) { return x; } // SSE2's multiplies take their constants from memory
} // namespace sse2
#endif
