// The results eight at a time, with AVX2 and FMA, where cpu.h allows them: the same bytes that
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
// failed. Call it only on the AVX2 row (percorsi.h); builds without AVX2 write none.
int32_t scrivi_risultati_avx2(scrittore &out, const float *v, int32_t n, contatore &i);
