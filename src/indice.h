// The index of an element as decimal text, kept up to date as it counts up from 0 instead of
// converted each time, so that writing it costs a few instructions. Any int32_t index;
// allocates nothing.
#pragma once

#include "numeri.h"

#include <cstdint>
#include <cstring>

// Its digits in r, the last one in the lowest byte, each held as digit + 0xf6 so that adding
// 1 carries through the nines by itself. Past 8 digits the index is converted instead.
struct contatore {
    uint32_t i;
    int n; // digits
    uint64_t r;
};

constexpr contatore contatore_zero = {0, 1, 0xf6};

inline void avanza(contatore &c)
{
    if (++c.i >= 100000000)
        return;
    if (++c.r & 0xff) // the last digit was no 9: nine times in ten
        return;
    int k = __builtin_ctzll(c.r) / 8;                         // the nines that turned to 0x00
    c.r |= 0xf6f6f6f6f6f6f6f6 & ((UINT64_C(1) << 8 * k) - 1); // are zeros
    if (k == c.n)                                             // and the carry made a new digit 1
        c.r += UINT64_C(0xf6) << 8 * c.n++;
}

// Writes the index's digits, touching up to 24 bytes; returns the end of the text.
inline char *scrivi_indice(char *p, const contatore &c)
{
    if (c.i >= 100000000)
        return scrivi_u64(p, c.i);
    int fuori = 8 * (8 - c.n);
    uint64_t a = __builtin_bswap64(c.r - (0xc6c6c6c6c6c6c6c6 >> fuori)) >> fuori; // ASCII
    memcpy(p, &a, 8);
    return p + c.n;
}
