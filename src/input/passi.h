// What the decimal parse shares with the runs of the vector paths: the decimal point, the test
// of a fast path's product against the float grid and its constants, a byte's digit, and the
// long way for a whole token. No allocation.
#pragma once

#include "base/reale.h"

#include <cstdint>
#include <cstring>

// The decimal point, as every path here looks for it; strtof, for the rest, takes the C
// locale's.
constexpr char separatore = '.';

// The test of a fast-path product against the float grid, which every path here makes.
// The 29 fraction bits of a double below a float's last one tell where the double lies
// between two floats, and the midpoint is at 2^28 of them.
constexpr int bit_sotto = doppio_frazione_bit - frazione_bit;
constexpr int64_t medio = INT64_C(1) << (bit_sotto - 1);
// analizza_decimale's product is within 3 units of the double's last place of the exact
// value. The margin is far wider than 3, so that the argument need not follow the unit as it
// halves across a power of two; it sends one value in 2^22 to the general routine.
constexpr int64_t margine = 64;

// The binades of the normal floats as a double's exponent field.
constexpr uint64_t esp_normale_min = doppio_esp_bias + esp_min, esp_normale_max = doppio_esp_bias + esp_max;

// The float nearest to a fast-path product (see below), given the sign, if no midpoint
// between floats separates the product from the exact value; false otherwise. Zero is exact.
inline bool arrotonda(double prodotto, bool neg, float *v)
{
    uint64_t b;
    memcpy(&b, &prodotto, sizeof b);
    int64_t dal_medio = int64_t(b & (2 * medio - 1)) - medio;
    // The product, never negative, is zero, or lies in a binade of the normal floats, 2^-126 to 2^128: read
    // from its exponent bits, with no compare of doubles. Above the largest float and below 2^128, the
    // midpoint test sends the values near the one to infinity to strtof as it does any other.
    bool normale =
        b == 0 || (b >> doppio_frazione_bit) - esp_normale_min <= esp_normale_max - esp_normale_min;
    if ((dal_medio <= margine && dal_medio >= -margine) || !normale)
        return false;
    // The sign goes into the bits: a branch on it would be a coin toss on real data.
    float f = float(prodotto);
    uint32_t b32;
    memcpy(&b32, &f, sizeof b32);
    b32 |= uint32_t(neg) << segno_bit;
    memcpy(v, &b32, sizeof b32);
    return true;
}

// The digit that byte b is, or a value above 9: unsigned and 64 bits wide, so that a digit loop
// spends no instruction widening it.
inline uint64_t cifra(char b) { return uint64_t((unsigned char)b) - '0'; }

// The other numbers by loops: past the white space byte that ends the number's token, *v
// stored only then; nullptr otherwise, as where the '\0' after the data ends it. Out of line,
// off the short forms' way.
const char *analizza_lunga(const char *p, float *v);
