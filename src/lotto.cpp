#include "lotto.h"

#include "decimale.h"
#include "uscita.h"

#include <algorithm>

static_assert(lettore_coda >= breve_max, "a parse from the last byte of data stays in the buffer");

int32_t leggi_lotto(lettore &in, scrittore &out, contatore &i, float *v, int32_t k, int32_t n)
{
    // The numbers first, in a loop of their own, then their prompts: as many as the output
    // buffer has room for. Parsed with the prompts between them, they take a tenth longer.
    size_t posti = (out.cap - out.len) / richiesta_max;
    const char *t = in.buf + in.pos;
    int32_t presi = analizza_fila(&t, v + k, int32_t(std::min(size_t(n - k), posti)));
    consuma(in, t);
    // The positions live in locals: the prompts' byte stores would otherwise make the
    // compiler reload them from the writer after each one.
    char *p = out.buf + out.len;
    contatore j = i;
    for (int32_t f = 0; f < presi; f++, avanza(j))
        p = richiesta_a(p, j);
    conferma(out, p);
    i = j;
    return k + presi;
}
