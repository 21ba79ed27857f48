#include "uscita.h"

#include <cstring>

static const char domanda[] = "Inserisci il numero di elementi: ";

void scrivi_domanda(scrittore &out) { scrivi(out, domanda, sizeof domanda - 1); }

// A result: the line up to ": " (two bytes less than a prompt), the number and a space.
constexpr size_t risultato_max = elem_n + indice_max + 2 + f_max + 1;
static_assert(risultato_max >= richiesta_max, "the colon's four bytes stay within a result's budget");
static_assert(risultato_max == 66, "\\nElem, ten digits, \": \", the number and a space");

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
        p = scrivi_f(scrivi_elem(p, i) + 1, v[k]);
        *p++ = ' ';
    }
    conferma(out, p);
}
