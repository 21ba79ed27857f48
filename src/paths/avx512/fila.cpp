#include "paths/avx512/fila.h"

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

#if INC_VETT_AVX512
#include "paths/avx512/intrinseci.h"

// The run in two passes over the buffered data, so that neither waits on the other (generic/corsie.h
// holds what it shares with the AVX2 run): the first finds where the tokens start, 64 bytes at a
// time; the second parses them four at a time, in the four 16-byte lanes of one register, each
// lane one token's window. A token that the lanes cannot take (more than 15 bytes, an exponent
// other than a sign and two digits, a product near a midpoint, anything that is not a decimal)
// goes to analizza_breve, the one-token way.

INC_VETT_REGIONE(INC_VETT_AVX512_ISTRUZIONI)
namespace {
#include "paths/avx512/operazioni_fila.h"

#include "paths/generic/fila.h"

} // namespace

int32_t analizza_fila_avx512(const char **t, const char *fine, float *v, int32_t m)
{
    return analizza_corsie(t, fine, v, m);
}
INC_VETT_FINE_REGIONE

#else

int32_t analizza_fila_avx512(const char **t, const char *, float *v, int32_t m)
{
    return analizza_fila(t, v, m);
}

#endif
