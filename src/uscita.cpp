#include "uscita.h"

#include "formato.h"

#include <algorithm>
#include <cstring>

void scrivi_domanda(scrittore &out) { scrivi(out, domanda, sizeof domanda - 1); }

// A result: the word, the index, the text between the conversions, the value, and the rest of
// the text.
constexpr size_t risultato_indice = posto(risultato, "%d");
constexpr size_t risultato_mezzo = risultato_indice + conv_n;
constexpr size_t risultato_valore = posto(risultato, "%f");
constexpr size_t risultato_mezzo_n = risultato_valore - risultato_mezzo;
constexpr size_t risultato_coda = risultato_valore + conv_n;
constexpr size_t risultato_coda_n = sizeof risultato - 1 - risultato_coda;
constexpr size_t risultato_max = risultato_indice + indice_max + risultato_mezzo_n + f_max + risultato_coda_n;
static_assert(sizeof risultato >= testa_n && testa_n <= risultato_indice + indice_max,
              "the word lies within the text and the result's budget");
static_assert(risultato_max == 66, "\\nElem, ten digits, \": \", the number and a space");

// The shortest prompt and result: an index of one digit, a value of "0.000000".
constexpr size_t richiesta_min = sizeof richiesta - 1 - conv_n + 1;
constexpr size_t risultato_min = sizeof risultato - 1 - 2 * conv_n + 1 + sizeof "0.000000" - 1;
static_assert(richiesta_min + risultato_min == sizeof "\nElem 0:  \nElem 0: 0.000000 " - 1);

void prepara_uscita(const scrittore &out, int32_t n)
{
    allarga_tubo(out, uint64_t(n) * (richiesta_min + risultato_min));
}

// The text before the value: the word, the index, the text between; returns its end.
static char *testa_a(char *p, const contatore &i)
{
    memcpy(p, risultato, testa_n);
    p = scrivi_indice(p + risultato_indice, i);
    memcpy(p, risultato + risultato_mezzo, risultato_mezzo_n);
    return p + risultato_mezzo_n;
}

// That text as a riga16, for an index of risultato16_cifre digits at the most.
constexpr int risultato16_cifre = int(riga16_n - (risultato_indice + risultato_mezzo_n));
static_assert(risultato16_cifre == 8 && riga16_n <= risultato_max, "\\nElem, eight digits, \": \"");
static_assert(risultato_indice == riga16_indice);
static riga16 riga_risultato(const contatore &i)
{
    return riga_di(parola_di(risultato, risultato_indice),
                   parola_di(risultato + risultato_mezzo, risultato_mezzo_n), risultato_mezzo_n, i);
}

// The value and the rest of the text after it.
static char *valore_a(char *p, float x)
{
    p = scrivi_f(p, x);
    memcpy(p, risultato + risultato_coda, risultato_coda_n);
    return p + risultato_coda_n;
}

// A decade of results fits the room that a flush leaves.
constexpr size_t decina_max = 10 * risultato_max;
static_assert(decina_max <= risultati_cap);

void scrivi_risultati(scrittore &out, const float *v, int32_t n, contatore i)
{
    // The write position lives in a local: stores through char pointers would otherwise
    // make the compiler reload it from the writer after every byte.
    char *p = riserva(out, decina_max), *lim = out.buf + out.cap - decina_max;
    for (int32_t k = 0; k < n;) {
        if (p > lim) {
            conferma(out, p);
            if (!svuota(out))
                return; // nothing more can reach the output
            p = out.buf;
        }
        if (cifre_indice(i) > risultato16_cifre) { // one at a time
            p = valore_a(testa_a(p, i), v[k++]);
            avanza(i);
            continue;
        }
        // A decade at a time, or what is left of it: the lines' heads count up.
        int32_t t = std::min(resto_decina(i), n - k);
        riga16 r = riga_risultato(i);
        for (int32_t f = 0; f < t; f++) {
            salva_le64(p, r.a);
            salva_le64(p + sizeof r.a, r.b);
            p = valore_a(p + r.n, v[k + f]);
            r.a += r.passo_a;
            r.b += r.passo_b;
        }
        k += t;
        avanza_di(i, uint32_t(t - 1));
        avanza(i);
    }
    conferma(out, p);
}
