// The dialogue's output: the prompts and the numbered results, written into the buffered
// standard output. Once a write has failed, the rest is not even formatted. No allocation.
#pragma once

#include "indice.h"
#include "scrittore.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The texts of standard output, as printed: %d stands for the element's index, %f for its
// value as printf("%f") prints it.
inline constexpr char domanda[] = "Inserisci il numero di elementi: ";
inline constexpr char richiesta[] = "\nElem %d:  ";
inline constexpr char risultato[] = "\nElem %d: %f ";

// Where a conversion ("%d", "%f") stands in a text; a text without it fails to compile.
constexpr size_t posto(const char *testo, const char *conv)
{
    size_t i = 0;
    while (testo[i] != conv[0] || testo[i + 1] != conv[1])
        i++;
    return i;
}
constexpr size_t conv_n = sizeof "%d" - 1;

// A line starts with one word store of its text's first bytes, "\nElem " and what follows;
// the index is then written over what follows.
constexpr size_t testa_n = sizeof(uint64_t);

// "Inserisci il numero di elementi: ".
void scrivi_domanda(scrittore &out);

// The prompt: the word, the index, then the rest of the text stored with its '\0'.
constexpr size_t richiesta_indice = posto(richiesta, "%d");
constexpr size_t richiesta_coda = richiesta_indice + conv_n;
constexpr size_t richiesta_coda_n = sizeof richiesta - richiesta_coda;
constexpr size_t richiesta_max = richiesta_indice + indice_max + richiesta_coda_n;
static_assert(sizeof richiesta >= testa_n && testa_n <= richiesta_indice + indice_max,
              "the word lies within the text and the prompt's budget");
static_assert(richiesta_max == 20, "\\nElem, ten digits, \":  \" and its '\\0'");

// "\nElem N:  " at p, touching richiesta_max bytes at the most; returns its end.
inline char *richiesta_a(char *p, const contatore &i)
{
    memcpy(p, richiesta, testa_n);
    p = scrivi_indice(p + richiesta_indice, i);
    memcpy(p, richiesta + richiesta_coda, richiesta_coda_n);
    return p + richiesta_coda_n - 1;
}

// A line of text whose index lies in its first 16 bytes, for the loops that write many: those
// bytes as two words, and what to add to them for the next index's line while only the last
// digit changes (resto_decina), so that each line takes two word stores.
struct riga16 {
    uint64_t a, b, passo_a, passo_b;
    size_t n; // how many of the 16 bytes are the text's
};
constexpr size_t riga16_n = 2 * sizeof(uint64_t);

// The first n bytes of a text as a word, the first in its lowest byte, as carica_le64 reads.
constexpr uint64_t parola_di(const char *t, size_t n)
{
    uint64_t w = 0;
    for (size_t j = 0; j < n; j++)
        w |= uint64_t((unsigned char)t[j]) << 8 * j;
    return w;
}

// The riga16 of the text whose word is testa, up to the index's place, then the index of up
// to eight digits, then the coda_n bytes of coda. Built in registers: a text round trip
// through memory would wait on its stores.
constexpr size_t riga16_indice = richiesta_indice; // the place of the index, as in the results
inline riga16 riga_di(uint64_t testa, uint64_t coda, size_t coda_n, const contatore &i)
{
    constexpr unsigned bit_indice = 8 * riga16_indice, bit_parola = 64;
    uint64_t testo = testo_indice(i);
    unsigned n = unsigned(i.n_cifre), s = bit_indice + 8 * n; // where coda starts, in bits
    uint64_t a = testa | testo << bit_indice, b = testo >> (bit_parola - bit_indice);
    if (s < bit_parola) { // an index of one digit: coda straddles the words
        a |= coda << s;
        b |= coda >> (bit_parola - s);
    } else {
        b |= coda << (s - bit_parola);
    }
    unsigned u = riga16_indice + n - 1; // the last digit's byte
    uint64_t uno = UINT64_C(1) << 8 * (u % sizeof(uint64_t));
    return {.a = a,
            .b = b,
            .passo_a = u < sizeof(uint64_t) ? uno : 0,
            .passo_b = u < sizeof(uint64_t) ? 0 : uno,
            .n = riga16_indice + n + coda_n};
}

// The prompt as a riga16, for an index of richiesta16_cifre digits at the most.
constexpr int richiesta16_cifre = int(riga16_n - (richiesta_indice + richiesta_coda_n - 1));
static_assert(richiesta16_cifre == 7 && riga16_n <= richiesta_max, "\\nElem, seven digits, \":  \"");
inline riga16 riga_richiesta(const contatore &i)
{
    return riga_di(parola_di(richiesta, richiesta_indice),
                   parola_di(richiesta + richiesta_coda, richiesta_coda_n - 1), richiesta_coda_n - 1, i);
}

// The prompt before element N is read.
inline void scrivi_richiesta(scrittore &out, const contatore &i)
{
    conferma(out, richiesta_a(riserva(out, richiesta_max), i));
}

// The fewest bytes that a run of n elements writes, a prompt and a result each, asked for as
// room in a pipe where they fill it many times over.
void prepara_uscita(const scrittore &out, int32_t n);

// The room that the results ask of the writer's buffer: a decade of them at the most.
constexpr size_t risultati_cap = 1024;

// "\nElem N: %f " for each element, N from i, into a writer whose buffer holds
// risultati_cap bytes at least.
void scrivi_risultati(scrittore &out, const float *v, int32_t n, contatore i = indice_zero);
