#include "paths/avx512/risultati.h"

#include "base/simd.h"

#if INC_VETT_AVX512
#include "base/reale.h"
#include "output/formato.h"
#include "output/risultato.h"
#include "output/scrittore.h"
#include "paths/avx512/intrinseci.h"
#include "paths/generic/righe.h"
#include "paths/sse2/operazioni.h"

#include <cstring>
#include <utility>

INC_VETT_REGIONE(INC_VETT_AVX512_ISTRUZIONI)
namespace {
#include "paths/avx512/operazioni_cifre.h"

#include "base/cifre.h"

#include "paths/avx512/operazioni_risultati.h"

#include "paths/generic/risultati.h"

} // namespace

int32_t scrivi_risultati_avx512(scrittore &out, const float *v, int32_t n, contatore &i)
{
    return scrivi_gruppi(out, v, n, i);
}
INC_VETT_FINE_REGIONE
#else

int32_t scrivi_risultati_avx512(scrittore &, const float *, int32_t, contatore &) { return 0; }

#endif
