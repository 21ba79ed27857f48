// The operations of SSE2 that the generic code of the vector paths is written over: two words
// in one 16-byte register, stored whole, added lane by lane, which every x86-64 has, so the
// wider sets' writers take them from here. No allocation.
#pragma once

#include "base/simd.h"

#include <cstdint>

#if INC_VETT_SSE2
// Two 64-bit words in one register, a the low one.
using parole2 = __m128i;

inline parole2 parole2_di(uint64_t a, uint64_t b)
{
    return _mm_set_epi64x(static_cast<long long>(b), static_cast<long long>(a));
}

// x + y, word by word.
inline parole2 somma_parole(parole2 x, parole2 y) { return _mm_add_epi64(x, y); }

// The 16 bytes of x at p, the low word first.
inline void salva16(char *p, parole2 x) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), x); }
#endif
