// Decimal numbers parsed in place, locale-free and rounded as strtof rounds: a sign, digits
// with an optional point, an optional exponent. No digit: nullptr, the target untouched.
// Nothing allocates.
#pragma once

#include <cstdint>

// The decimal number at p, rounded to float in *v: returns where it ends, or nullptr if no
// digit starts there. It reads up to the first byte that cannot continue such a number, which
// must come, as the '\0' after the reader's data does (lettore_scorta in lettore.h); whether the
// token ends there is the caller's question.
const char *analizza_decimale(const char *p, float *v);

// A token at p that is a decimal number and that white space ends, the common case of the
// input, parsed in place: returns the byte after that white space, or nullptr when the token
// is anything else or runs to the end of the data, *v then untouched. Without a loop for
// the short forms: at most 15 bytes, so that a window of 16 holds the white space after them
// too, and an exponent if any of a sign and two digits. It may read
// any of the breve_max bytes from p, which the reader's spare bytes keep readable (lettore_scorta
// in lettore.h); the bytes after the white space do not change the result.
constexpr int breve_max = 24;
const char *analizza_breve(const char *p, float *v);

// Up to m such tokens in a run from *t, white space skipped before each, into v[0], v[1]...:
// returns how many were taken, with *t moved, if m > 0, to where the next token starts or
// the data end. One loop with the parse inline, for the input loop's common case; it reads as
// analizza_breve does, from each token and from the byte after each.
int32_t analizza_fila(const char **t, float *v, int32_t m);
