// Exact, locale-free parsing of one token [p, e) as the count or as an element. A token that
// is not wholly a number gets non_valido and leaves the target untouched. Nothing allocates.
#pragma once

#include "input/esito.h"

#include <cstdint>

// An optional sign and decimal digits; fuori for a value outside int32_t.
esito analizza_conteggio(const char *p, const char *e, int32_t *v);

// What strtof reads in the C locale (decimal, hexadecimal, inf, infinity, nan, nan(...)),
// rounded as strtof rounds, out-of-range values included. *e must be '\0'.
esito analizza_elem(const char *p, const char *e, float *v);
