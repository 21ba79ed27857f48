// The results of a vector as scrivi_risultati writes them, gathered in memory on whichever path
// the chosen row of the table of paths takes (percorsi.h).
#pragma once

#include "output/indice.h"
#include "output/scrittore.h"
#include "output/uscita.h"
#include "risultati.h"

#include "counter_support.h"

#include <cstdint>
#include <string>
#include <vector>

// The longest result line: "\nElem ", ten digits, ": ", a sign and 39 digits, ".000000", " ".
constexpr size_t longest_result = 6 + 10 + 2 + 1 + 39 + 7 + 1;

// The results of v[0..n), numbered from start, as scrivi_risultati writes them into a buffer
// that holds them all: no write happens, so a flush would show as a short text.
inline std::string results_in_memory(const float *v, size_t n, uint32_t start)
{
    std::vector<char> buf(n * longest_result + risultati_cap);
    scrittore w = {.fd = -1, .err = 0, .buf = buf.data(), .cap = buf.size(), .len = 0, .in_riga = false};
    scrivi_risultati(w, v, int32_t(n), counter_at(start));
    return std::string(buf.data(), w.len);
}
