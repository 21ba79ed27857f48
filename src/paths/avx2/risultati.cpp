#include "paths/avx2/risultati.h"

#include "base/simd.h"

#if INC_VETT_AVX2
#include "base/reale.h"
#include "output/formato.h"
#include "output/risultato.h"
#include "output/scrittore.h"
#include "paths/generic/righe.h"
#include "paths/sse2/operazioni.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <immintrin.h>
#include <utility>

INC_VETT_REGIONE(INC_VETT_AVX2_ISTRUZIONI)
namespace {
#include "paths/avx2/operazioni_cifre.h"

#include "base/cifre.h"

#include "paths/avx2/operazioni_risultati.h"

#include "paths/generic/risultati.h"

} // namespace

int32_t scrivi_risultati_avx2(scrittore &out, const float *v, int32_t n, contatore &i)
{
    return scrivi_gruppi(out, v, n, i);
}
INC_VETT_FINE_REGIONE
#else

int32_t scrivi_risultati_avx2(scrittore &, const float *, int32_t, contatore &) { return 0; }

#endif
