#include "lotto.h"

#include "input/decimale.h"
#include "output/uscita.h"
#include "paths/percorsi.h"

#include <algorithm>

static_assert(lettore_scorta >= breve_max, "a parse from the last byte of data stays in the buffer");

int32_t leggi_lotto(lettore &in, scrittore &out, contatore &i, float *v, int32_t m)
{
    // The numbers first, in a loop of their own, then their prompts: as many as the output
    // buffer has room for. Parsed with the prompts between them, they take a tenth longer.
    size_t capienza = (out.cap - out.len) / richiesta_max;
    const char *dove = in.buf + in.pos;
    int32_t quanti = int32_t(std::min(size_t(m), capienza));
    // On the chosen row (percorsi.h): four at a time where the processor has AVX-512 or AVX2.
    int32_t presi = percorso_scelto->fila(&dove, in.buf + in.len, v, quanti);
    consuma(in, dove);
    scrivi_richieste(out, i, presi);
    return m - presi;
}
