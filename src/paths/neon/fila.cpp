#include "paths/neon/fila.h"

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

#if INC_VETT_NEON
#include <arm_neon.h>

// The run in two passes over the buffered data, as the AVX-512 and AVX2 runs make it
// (generic/corsie.h holds what they share): the first finds where the tokens start, 64 bytes
// at a time; the second parses them four at a time, one 16-byte register a window. NEON has no
// movemask: a compare's bytes become a 64-bit mask, bit i for byte i, by keeping bit i % 8 of
// each byte and summing the bytes pairwise three times over (and, then addp), four registers
// to one mask, the last sum shared by two masks; the AVX-512 run's arithmetic in general
// registers then runs on them unchanged. Where a stage needs a mask as bytes again, zips of
// it with itself spread it. A token that the lanes cannot take (more than 15 bytes, an exponent
// other than a sign and two digits, a product near a midpoint, anything that is not a decimal)
// goes to analizza_breve, the one-token way.

INC_VETT_REGIONE(INC_VETT_NEON_ISTRUZIONI)
namespace {
#include "paths/neon/operazioni_fila.h"

#include "paths/generic/fila.h"

} // namespace

int32_t analizza_fila_neon(const char **t, const char *fine, float *v, int32_t m)
{
    return analizza_corsie(t, fine, v, m);
}
INC_VETT_FINE_REGIONE

#else

int32_t analizza_fila_neon(const char **t, const char *, float *v, int32_t m)
{
    return analizza_fila(t, v, m);
}

#endif
