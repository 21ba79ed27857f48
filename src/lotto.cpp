#include "lotto.h"

#include "decimale.h"
#include "uscita.h"

#include <algorithm>

static_assert(lettore_coda >= breve_max, "a parse from the last byte of data stays in the buffer");

// The prompts of m elements from index j on, j moved past them: a decade of them at a time,
// each from two words that count up, as long as its index has few digits.
static char *richieste(char *p, contatore &j, int32_t m)
{
    while (m > 0) {
        if (cifre_indice(j) > richiesta16_cifre) {
            p = richiesta_a(p, j);
            avanza(j);
            m--;
            continue;
        }
        int32_t t = std::min(resto_decina(j), m);
        riga16 r = riga_richiesta(j);
        for (int32_t f = 0; f < t; f++) {
            salva_le64(p, r.a);
            salva_le64(p + sizeof r.a, r.b);
            p += r.n;
            r.a += r.passo_a;
            r.b += r.passo_b;
        }
        avanza_di(j, uint32_t(t - 1));
        avanza(j);
        m -= t;
    }
    return p;
}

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
    contatore j = i;
    conferma(out, richieste(out.buf + out.len, j, presi));
    i = j;
    return k + presi;
}
