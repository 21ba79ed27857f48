#include "paths/neon/risultati.h"

#include "base/simd.h"

#if INC_VETT_NEON
#include "base/reale.h"
#include "output/formato.h"
#include "output/risultato.h"
#include "output/scrittore.h"
#include "paths/generic/righe.h"

#include <algorithm>
#include <arm_neon.h>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <utility>

// The writer's steps as the AVX2 writer takes them (avx2/risultati.cpp), on registers of two
// doubles: a group of eight values is four pairs, each a register through the steps in
// doubles and the digit split, where AVX2 has two quartets.

INC_VETT_REGIONE(INC_VETT_NEON_ISTRUZIONI)
namespace {
#include "paths/neon/operazioni_cifre.h"

#include "base/cifre.h"

#include "paths/neon/operazioni_risultati.h"

#include "paths/generic/risultati.h"

} // namespace

int32_t scrivi_risultati_neon(scrittore &out, const float *v, int32_t n, contatore &i)
{
    return scrivi_gruppi(out, v, n, i);
}
INC_VETT_FINE_REGIONE
#else

int32_t scrivi_risultati_neon(scrittore &, const float *, int32_t, contatore &) { return 0; }

#endif
