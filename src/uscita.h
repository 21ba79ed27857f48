// The dialogue's output: the prompts and the numbered results, written into the buffered
// standard output. Once a write has failed, the rest is not even formatted. No allocation.
#pragma once

#include "indice.h"
#include "scrittore.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// "Inserisci il numero di elementi: ".
void scrivi_domanda(scrittore &out);

// "\nElem ", stored as one word whose last two bytes the index then overwrites.
inline constexpr char elem[8] = "\nElem ";
constexpr size_t elem_n = sizeof "\nElem " - 1;
// ":  ", stored as four bytes with the '\0'; a result keeps only ": " of it.
constexpr size_t due_punti_n = 4;
constexpr size_t richiesta_max = elem_n + indice_max + due_punti_n;
static_assert(richiesta_max == 20, "\\nElem, ten digits, \":  \" and its '\\0'");
static_assert(sizeof elem <= elem_n + indice_max, "the word of \\nElem stays within the budget");

// The line up to ": " at p, touching richiesta_max bytes at the most; returns the end of
// the colon, which the two spaces of a prompt follow.
inline char *scrivi_elem(char *p, const contatore &i)
{
    memcpy(p, elem, sizeof elem);
    p = scrivi_indice(p + elem_n, i);
    memcpy(p, ":  ", due_punti_n);
    return p + 1;
}

// "\nElem N:  ", before element N is read. Inline, for the input loop.
inline void scrivi_richiesta(scrittore &out, const contatore &i)
{
    conferma(out, scrivi_elem(riserva(out, richiesta_max), i) + 2);
}

// "\nElem N: %f " for each element, N from 0.
void scrivi_risultati(scrittore &out, const float *v, int32_t n);
