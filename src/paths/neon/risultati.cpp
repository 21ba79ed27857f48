#include "paths/neon/risultati.h"

#include "base/simd.h"

int32_t scrivi_risultati_neon(scrittore &, const float *, int32_t, contatore &) { return 0; }
