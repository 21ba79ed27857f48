// The results of the vector, as the dialogue writes them: in groups of eight by the writer of
// the chosen row of the table of paths, where it has one, and the rest a decade at a time
// (uscita.h). Once a write has failed, the rest is not even formatted. No allocation.
#pragma once

#include "output/indice.h"
#include "output/scrittore.h"

#include <cstdint>

// The result of each element, with indices from i on, into a writer whose buffer holds
// risultati_cap bytes at least (output/risultato.h).
void scrivi_risultati(scrittore &out, const float *v, int32_t n, contatore i = indice_zero);
