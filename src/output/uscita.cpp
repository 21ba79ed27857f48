#include "output/uscita.h"

#include "base/parola.h"
#include "output/decina.h"
#include "output/formato.h"
#include "output/risultato.h"

#include <algorithm>
#include <cstring>

void scrivi_domanda(scrittore &out) { scrivi(out, domanda, sizeof domanda - 1); }

// Writes the heads of indices i, i + 1, ... at p, as many of m as are left in i's decade, or
// the one head of i where its index is wider than cifre16 (decina.h); after the head of the
// decade's k-th line, seguito(q, k) writes the rest of it at q and returns its end. Moves p
// past the lines and i past their indices; returns how many lines it wrote.
template <class Seguito>
[[gnu::always_inline]] static inline int32_t scrivi_decina(char *&p, contatore &i, int32_t m,
                                                           const testa_riga &t, Seguito seguito)
{
    if (cifre_al_piu(i) > t.cifre16) {
        p = seguito(testa_a(p, t, i), 0);
        avanza(i);
        return 1;
    }
    int32_t n = std::min(resto_decina(i), m);
    riga16 r = riga_di(t, i);
    for (int32_t k = 0; k < n; k++) {
        salva_le64(p, r.a);
        salva_le64(p + parola_n, r.b);
        p = seguito(p + r.n, k);
        r.a += r.passo_a;
        r.b += r.passo_b;
    }
    avanza_entro_decina(i, uint32_t(n));
    return n;
}

// A prompt is the head alone.
constexpr testa_riga testa_richiesta = testa_di(richiesta);
static_assert(testa_richiesta.dopo + testa_richiesta.dopo_n == sizeof richiesta - 1, "richiesta: one %d");
static_assert(testa_regge(testa_richiesta, sizeof richiesta, richiesta_max),
              "richiesta: a prompt's head within its word and its budget");
// How wide an index the prompts' decade lines hold; a longer or shorter text moves it.
static_assert(testa_richiesta.cifre16 == 7, "richiesta: the decade lines of the prompts hold seven digits");

void scrivi_richiesta(scrittore &out, const contatore &i)
{
    conferma(out, testa_a(riserva(out, richiesta_max), testa_richiesta, i));
}

// Nothing follows a prompt's head.
static char *nulla_dopo(char *p, int32_t) { return p; }

void scrivi_richieste(scrittore &out, contatore &i, int32_t m)
{
    // The positions live in locals: the prompts' byte stores would otherwise make the
    // compiler reload them from the writer after each one.
    char *p = out.buf + out.len;
    contatore j = i;
    for (int32_t k = 0; k < m;)
        k += scrivi_decina(p, j, m - k, testa_richiesta, nulla_dopo);
    i = j;
    conferma(out, p);
}

// The shortest prompt and result: an index of one digit, a value of one digit, the point and
// the decimals.
constexpr size_t richiesta_min = sizeof richiesta - 1 - conv_n + 1;
constexpr size_t risultato_min = sizeof risultato - 1 - 2 * conv_n + 1 + (1 + 1 + decimali);

void prepara_uscita(scrittore &out, int32_t n)
{
    prepara_tubo(out, uint64_t(n) * (richiesta_min + risultato_min));
}

// The value and the rest of the text after it.
static char *valore_a(char *p, float x)
{
    p = scrivi_f(p, x);
    memcpy(p, risultato + risultato_dopo, risultato_dopo_n);
    return p + risultato_dopo_n;
}

void scrivi_risultati_decine(scrittore &out, const float *v, int32_t n, contatore i)
{
    // The write position lives in a local: stores through char pointers would otherwise
    // make the compiler reload it from the writer after every byte.
    char *p = riserva(out, decina_max), *lim = out.buf + out.cap - decina_max;
    if (out.err)
        return; // a write has failed, maybe the flush for this room: nothing more can reach the output
    for (int32_t k = 0; k < n;) {
        if (p > lim) {
            conferma(out, p);
            if (!svuota(out))
                return; // nothing more can reach the output
            p = out.buf;
        }
        const float *d = v + k;
        k += scrivi_decina(p, i, n - k, testa_risultato,
                           [d](char *q, int32_t f) { return valore_a(q, d[f]); });
    }
    conferma(out, p);
}
