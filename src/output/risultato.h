// The result line, risultato (testi.h), as its writers cut it: the head up to the value,
// the value, the text after it; its budget, and the widest index whose head fits the decade's
// two words, derived from the text. Both writers take it from here. Data alone.
#pragma once

#include "base/parola.h"
#include "output/decina.h"
#include "output/formato.h"
#include "output/testi.h"

#include <cstddef>
#include <cstdint>

// A line's head as the decade's writer takes it: its first word lies within the text and the
// line's budget, the text before the index within that word, the text after it within one.
constexpr bool testa_regge(const testa_riga &t, size_t testo_n, size_t max)
{
    return testo_n >= parola_n && t.indice > 0 && t.indice <= parola_n && t.dopo_n <= parola_n &&
           testa_max(t) <= max;
}

// A result: the head, the value, and the rest of the text after it.
constexpr testa_riga testa_risultato = testa_di(risultato);
constexpr size_t risultato_dopo = posto(risultato, "%f") + conv_n;
constexpr size_t risultato_dopo_n = sizeof risultato - 1 - risultato_dopo;
static_assert(testa_risultato.dopo + testa_risultato.dopo_n + conv_n == risultato_dopo,
              "risultato: a %d, then a %f");
constexpr size_t risultato_max = testa_max(testa_risultato) + f_max + risultato_dopo_n;
static_assert(testa_regge(testa_risultato, sizeof risultato, risultato_max),
              "risultato: a result's head within its word and its budget");

// The room that the results ask of the writer's buffer: a decade of them at the most.
constexpr size_t risultati_cap = 1024;
constexpr size_t decina_max = 10 * risultato_max;
static_assert(decina_max <= risultati_cap, "risultato: a decade of results within risultati_cap");

// The indices whose head fits the decade's two words: below 10^cifre16, and below 10^8, where
// the counter stops holding digits (indice.h). The writers of eight at a time stop there.
constexpr uint32_t dieci_alla(int n) { return n <= 0 ? 1 : 10 * dieci_alla(n - 1); }
constexpr uint32_t risultato_indice_fine =
    testa_risultato.cifre16 >= 8 ? cento_milioni : dieci_alla(testa_risultato.cifre16);
static_assert(testa_risultato.cifre16 >= 1, "risultato: the head of a one-digit index fits two words");
