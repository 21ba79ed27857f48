// The eight digits of each of two values below 10^8 in one pass over the two lanes of an SSE2
// register, as formato.h's writers take them: the generic split (generic/cifre.h) on SSE2's
// operations (operazioni.h). No allocation.
#pragma once

#include "base/simd.h"
#include "paths/sse2/operazioni.h"

#include <cstdint>

#if INC_VETT_SSE2
namespace sse2 {
#include "paths/generic/cifre.h"

} // namespace sse2

// The digits of a and of b as ASCII, one a byte, the first in the lowest, in *da and *db.
inline void otto_cifre_x2(uint32_t a, uint32_t b, uint64_t *da, uint64_t *db)
{
    const __m128i testo = _mm_add_epi8(sse2::cifre_otto(_mm_set_epi64x(b, a)), _mm_set1_epi8('0'));
    *da = parola_bassa(testo);
    *db = parola_alta(testo);
}
#endif
