// Index counters at any value, built as counting up from zero leaves them (the index test
// checks that they are), for tests that start numbering far from zero.
#pragma once

#include "output/indice.h"

#include <cstdint>

inline contatore counter_at(uint32_t i)
{
    if (i >= cento_milioni) // counting stops at eight nines, and the value alone counts on
        return {.valore = i, .n_cifre = 8, .parola = ~UINT64_C(0)};
    contatore c = {.valore = i, .n_cifre = 0, .parola = 0};
    do {
        c.parola |= (cifra_bias + i % 10) << 8 * c.n_cifre++;
        i /= 10;
    } while (i > 0);
    return c;
}

// The first values of a few lines' indices: around each new digit, and the largest.
inline const uint32_t counter_starts[] = {0,      5,       95,       995,       9995,      99995,
                                          999995, 9999985, 99999985, 999999985, 2147483600};
