// Exact, locale-free parsing of one token [p, e) as the count or as an element. A token that
// is not wholly a number gets non_valido and leaves the target untouched. Nothing allocates.
#pragma once

#include "esito.h"

#include <cstdint>

// An optional sign and decimal digits; fuori for a value outside int32_t.
esito analizza_conteggio(const char *p, const char *e, int32_t *v);

// The decimal number at p (sign, digits with an optional point, optional exponent), rounded
// as strtof rounds: returns where it ends, with *v set, or nullptr, *v untouched, if no digit
// starts there. It reads up to the first byte that cannot continue such a number, which must
// come, as a '\0' or white space does; whether the token ends there is the caller's question.
const char *analizza_decimale(const char *p, float *v);

// The same as analizza_decimale, without a loop for the short forms: a token of at most 16
// bytes whose exponent, if any, has a sign and two digits. It may read any of the breve_max
// bytes from p, which must be readable; the bytes after the one that ends the number do not
// change the result.
constexpr int breve_max = 24;
const char *analizza_breve(const char *p, float *v);

// What strtof reads in the C locale (decimal, hexadecimal, inf, infinity, nan, nan(...)),
// rounded as strtof rounds, out-of-range values included. *e must be '\0'.
esito analizza_elem(const char *p, const char *e, float *v);
