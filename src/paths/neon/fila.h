// A run of decimal tokens parsed four at a time with NEON, the twin of analizza_fila
// (decimale.h) for every arm64 processor: the same contract and the same results; what the
// four lanes cannot take goes the one-token way. No allocation.
#pragma once

#include <cstdint>

// As analizza_fila, with fine the '\0' after the buffered data (lettore.h), so that its wide
// reads stay within the reader's spare bytes. Builds without NEON take analizza_fila itself.
int32_t analizza_fila_neon(const char **t, const char *fine, float *v, int32_t m);
