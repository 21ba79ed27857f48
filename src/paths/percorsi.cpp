#include "paths/percorsi.h"

#include "base/simd.h"
#include "input/decimale.h"
#include "paths/avx2/fila.h"
#include "paths/avx2/risultati.h"
#include "paths/avx512/fila.h"
#include "paths/avx512/risultati.h"
#include "paths/cpu.h"

#include <algorithm>

namespace {

bool sempre() { return true; }

// The usual row, SSE2 or portable as simd.h decides, parses the tokens one by one: it reads no
// further than the '\0' after the data, so the end of the data is not its to know.
int32_t fila_una_a_una(const char **t, const char *, float *v, int32_t m) { return analizza_fila(t, v, m); }

// A row without a writer of blocks: every result goes a decade at a time.
int32_t nessun_blocco(scrittore &, const float *, int32_t, contatore &) { return 0; }

} // namespace

// Every row names its routines whether or not this build has them: the twins are always
// declared (simd.h), and a row that the build lacks is never chosen.
const percorso percorsi[] = {
    {.nome = "AVX-512",
     .costruito = INC_VETT_AVX512,
     .permesso = cpu_avx512,
     .fila = analizza_fila_avx512,
     .risultati = scrivi_risultati_avx512},
    {.nome = "AVX2",
     .costruito = INC_VETT_AVX2,
     .permesso = cpu_avx2,
     .fila = analizza_fila_avx2,
     .risultati = scrivi_risultati_avx2},
    {.nome = INC_VETT_SSE2 ? "SSE2" : "portable",
     .costruito = true,
     .permesso = sempre,
     .fila = fila_una_a_una,
     .risultati = nessun_blocco},
};
const int percorsi_n = sizeof percorsi / sizeof percorsi[0];

namespace {

const percorso *scegli()
{
    const percorso *fine = percorsi + percorsi_n;
    const percorso *r =
        std::find_if(percorsi, fine, [](const percorso &p) { return p.costruito && p.permesso(); });
    return r != fine ? r : fine - 1; // not reached: the last row, the usual one, runs anywhere
}

const percorso *scelto = scegli();

} // namespace

const percorso *const &percorso_scelto = scelto;

void prova_percorso(const percorso &r) { scelto = &r; }
