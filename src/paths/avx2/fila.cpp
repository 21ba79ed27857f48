#include "paths/avx2/fila.h"

#include "base/parola.h"
#include "base/reale.h"
#include "base/simd.h"
#include "input/decimale.h"
#include "input/lettore.h"
#include "input/passi.h"
#include "input/potenze.h"
#include "paths/generic/corsie.h"

#include <algorithm>
#include <cstdint>

#if INC_VETT_AVX2
#include <immintrin.h>

// The run in two passes over the buffered data, as the AVX-512 run makes it (generic/corsie.h
// holds what they share): the first finds where the tokens start, 64 bytes at a time; the
// second parses them four at a time, in two registers of two 16-byte windows each. AVX2 has
// no mask registers: each byte class is a compare, a movemask of each register and a join of
// the two into one 64-bit mask, bit i for byte i, 16 bits a token, on which the AVX-512 run's
// arithmetic in general registers then runs unchanged. Where a stage needs the masks as bytes
// again, it spreads them by a shuffle. A token that the lanes cannot take (more than 15 bytes,
// an exponent other than a sign and two digits, a product near a midpoint, anything that is
// not a decimal) goes to analizza_breve, the one-token way.

INC_VETT_REGIONE(INC_VETT_AVX2_ISTRUZIONI)
namespace {
#include "paths/avx2/operazioni_fila.h"

#include "paths/generic/fila.h"

} // namespace

int32_t analizza_fila_avx2(const char **t, const char *fine, float *v, int32_t m)
{
    return analizza_corsie(t, fine, v, m);
}
INC_VETT_FINE_REGIONE

#else

int32_t analizza_fila_avx2(const char **t, const char *, float *v, int32_t m)
{
    return analizza_fila(t, v, m);
}

#endif
