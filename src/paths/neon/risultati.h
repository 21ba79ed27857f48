// The results eight at a time, with NEON, on every arm64 processor: the same bytes that
// scrivi_risultati writes, for the elements whose index stays below risultato_indice_fine
// (risultato.h); the caller writes the rest one decade at a time. Once a write has failed,
// nothing more is formatted. No allocation.
#pragma once

#include "output/indice.h"
#include "output/scrittore.h"

#include <cstdint>

// The results (risultato.h) of the first elements of v, indices from i, in groups of eight while
// the index stays below risultato_indice_fine, into a writer whose buffer holds risultati_cap
// bytes at least; moves i past them and returns how many it wrote, or n once a write has
// failed. Call it only on the NEON row (percorsi.h); builds without NEON write none.
int32_t scrivi_risultati_neon(scrittore &out, const float *v, int32_t n, contatore &i);
