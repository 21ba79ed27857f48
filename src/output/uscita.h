// The dialogue's output: the prompts and the numbered results, written into the buffered
// standard output. Once a write has failed, the rest is not even formatted. No allocation.
#pragma once

#include "output/indice.h"
#include "output/risultato.h"
#include "output/scrittore.h"
#include "output/testi.h"

#include <cstddef>
#include <cstdint>

// The first prompt, the one for the count.
void scrivi_domanda(scrittore &out);

// What a prompt touches at the most: its text with the digits of the largest index in place
// of %d, and the room of two words (see decina.h); uscita.cpp holds it to that.
constexpr size_t richiesta_max = sizeof richiesta - 1 - (sizeof "%d" - 1) + indice_max;

// The prompt before element i is read.
void scrivi_richiesta(scrittore &out, const contatore &i);

// The prompts of m elements from index i on, i moved past them, into a writer whose buffer
// has room for m * richiesta_max bytes.
void scrivi_richieste(scrittore &out, contatore &i, int32_t m);

// The fewest bytes that a run of n elements writes, a prompt and a result each, asked for as
// room in a pipe where they fill it many times over, and for the pipe to take the buffers by
// reference where they fill them (scrittore.h).
void prepara_uscita(scrittore &out, int32_t n);

// The result of each element, with indices from i on, a decade at a time, into a writer whose
// buffer holds risultati_cap bytes at least (risultato.h): all of them, or those that the
// chosen row's writer of groups leaves (risultati.h).
void scrivi_risultati_decine(scrittore &out, const float *v, int32_t n, contatore i);
