// Exact, locale-free conversions between text and numbers. Parsers take one whole token
// [p, e) and answer {ptr, ec} as std::from_chars does: ec is errc{} only if the whole token
// is a number, and the target is left untouched otherwise. Nothing allocates.
#pragma once

#include <charconv>
#include <cstdint>

// Room that scrivi_f may touch: a sign, 39 integer digits, the point and 6 decimals, and
// a few bytes past the end that it writes whole words into.
constexpr int f_max = 56;

// An optional sign and decimal digits. A value outside int32_t gives result_out_of_range.
std::from_chars_result leggi_conteggio(const char *p, const char *e, int32_t &v);

// What strtof reads in the C locale (decimal, hexadecimal, inf, infinity, nan, nan(...)),
// rounded as strtof rounds, out-of-range values included. *e must be '\0'.
std::from_chars_result leggi_elem(const char *p, const char *e, float &v);

// Writes x widened to double exactly as printf("%f") does, into room for f_max bytes;
// returns the end of the text.
char *scrivi_f(char *p, float x);
