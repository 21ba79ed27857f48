#include "lotto.h"

#include "decimale.h"
#include "uscita.h"

static_assert(lettore_coda >= breve_max, "a parse from the last byte of data stays in the buffer");

int32_t leggi_lotto(lettore &in, scrittore &out, contatore &i, float *v, int32_t k, int32_t n)
{
    // The positions live in locals: the prompts' byte stores would otherwise make the
    // compiler reload them from the reader and the writer after each one.
    const char *fine = in.buf + in.len, *t = in.buf + in.pos;
    char *p = out.buf + out.len, *lim = out.buf + out.cap - richiesta_max;
    contatore j = i;
    for (; k < n && p <= lim; k++, avanza(j)) {
        while (spazio(*t)) // usually one byte; the '\0' after the data stops it
            t++;
        float y;
        const char *q;
        if (t == fine || !(q = analizza_breve(t, &y)))
            break; // to be read first, or not such a number: its prompt is not kept
        p = richiesta_a(p, j);
        v[k] = y;
        t = q;
    }
    consuma(in, t);
    conferma(out, p);
    i = j;
    return k;
}
