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

// The prompt before element N is read.
inline void scrivi_richiesta(scrittore &out, const contatore &i)
{
    conferma(out, richiesta_a(riserva(out, richiesta_max), i));
}

// The fewest bytes that a run of n elements writes, a prompt and a result each, asked for as
// room in a pipe where they fill it many times over.
void prepara_uscita(const scrittore &out, int32_t n);

// "\nElem N: %f " for each element, N from 0.
void scrivi_risultati(scrittore &out, const float *v, int32_t n);
