#include "uscita.h"

#include "formato.h"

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

void scrivi_risultati(scrittore &out, const float *v, int32_t n)
{
    // The write position lives in a local: stores through char pointers would otherwise
    // make the compiler reload it from the writer after every byte.
    char *p = riserva(out, risultato_max), *lim = out.buf + out.cap - risultato_max;
    contatore i = indice_zero;
    for (int32_t k = 0; k < n; k++, avanza(i)) {
        if (p > lim) {
            conferma(out, p);
            if (!svuota(out))
                return; // nothing more can reach the output
            p = out.buf;
        }
        memcpy(p, risultato, testa_n);
        p = scrivi_indice(p + risultato_indice, i);
        memcpy(p, risultato + risultato_mezzo, risultato_mezzo_n);
        p = scrivi_f(p + risultato_mezzo_n, v[k]);
        memcpy(p, risultato + risultato_coda, risultato_coda_n);
        p += risultato_coda_n;
    }
    conferma(out, p);
}
