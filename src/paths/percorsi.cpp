#include "paths/percorsi.h"

#include "base/simd.h"
#include "input/decimale.h"
#include "paths/avx2/fila.h"
#include "paths/avx2/risultati.h"
#include "paths/avx512/fila.h"
#include "paths/avx512/risultati.h"
#include "paths/cpu.h"
#include "paths/neon/fila.h"
#include "paths/neon/risultati.h"

#include <algorithm>

namespace {

bool sempre() { return true; }

// The usual row, SSE2 or portable as simd.h decides, parses the tokens one by one: it reads no
// further than the '\0' after the data, so the end of the data is not its to know.
int32_t fila_una_a_una(const char **t, const char *, float *v, int32_t m) { return analizza_fila(t, v, m); }

// A row without a writer of groups: every result goes a decade at a time.
int32_t nessun_gruppo(scrittore &, const float *, int32_t, contatore &) { return 0; }

} // namespace

// Every row names its routines whether or not this build has them: the twins are always
// declared (simd.h), and a row that the build lacks is never chosen.
constinit const percorso percorsi[] = {
    {.nome = "AVX-512",
     .costruito = INC_VETT_AVX512,
     .permesso = cpu_avx512,
     .requisiti = "avx512f avx512bw avx512vl avx512dq avx512ifma avx512vbmi",
     .fila = analizza_fila_avx512,
     .risultati = scrivi_risultati_avx512},
    {.nome = "AVX2",
     .costruito = INC_VETT_AVX2,
     .permesso = cpu_avx2,
     .requisiti = "avx avx2 fma bmi1 bmi2 abm popcnt", // LZCNT is AMD's "abm"
     .fila = analizza_fila_avx2,
     .risultati = scrivi_risultati_avx2},
    {.nome = "NEON",
     .costruito = INC_VETT_NEON,
     .permesso = sempre, // every arm64 processor has it
     .requisiti = "",
     .fila = analizza_fila_neon,
     .risultati = scrivi_risultati_neon},
    {.nome = INC_VETT_SSE2 ? "SSE2" : "portable",
     .costruito = true,
     .permesso = sempre,
     .requisiti = "",
     .fila = fila_una_a_una,
     .risultati = nessun_gruppo},
};
constinit const int percorsi_n = sizeof percorsi / sizeof percorsi[0];

namespace {

// Constant-initialised to the usual row, which runs anywhere, so that no static initialiser can
// see it unset; then the first row that the build has and the processor allows, before the
// program's own static initialisers run (the lowest priority that is not the toolchain's).
constinit const percorso *scelto = &percorsi[percorsi_n - 1];

[[gnu::constructor(101)]] void scegli()
{
    const percorso *fine = percorsi + percorsi_n;
    const percorso *r =
        std::find_if(percorsi, fine, [](const percorso &p) { return p.costruito && p.permesso(); });
    if (r != fine) // always: the last row, the usual one, runs anywhere
        scelto = r;
}

} // namespace

constinit const percorso *const &percorso_scelto = scelto;

void prova_percorso(const percorso &r) { scelto = &r; }
