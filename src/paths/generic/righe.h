// What the writers of the results eight at a time share beyond the result line (risultato.h),
// in plain scalar code: the group and its lanes, the words after a value, the digit counts of
// the long integers. The line and the group loop are written once in generic/risultati.h over
// each set's operations. Constants alone.
#pragma once

#include "base/reale.h"
#include "output/decina.h"
#include "output/formato.h"
#include "output/risultato.h"
#include "output/testi.h"

#include <array>
#include <cstddef>
#include <cstdint>

// A result as risultato.h cuts it: the head up to the value, counted up a decade at a time
// (decina.h), the value, and the one byte after it, which ends the value's lane.
static_assert(risultato_dopo_n == 1, "risultato: one byte follows the value");

// Eight values a group. A value below 2^23 is composed whole in a 16-byte lane: a sign, up to
// seven digits of units, the point, six decimals and the byte after it. An integer of 2^23 and
// more is written on its own, from limbs (each writer's intero_a); infinities and NaNs by
// scrivi_f.
constexpr int valori_gruppo = 8;
constexpr size_t valore_n = 16;
static_assert(1 + 7 + 1 + decimali + 1 == valore_n, "a short value's text and its end fill a lane");

// The words that follow the digits, the end in the top byte: a short value's point and decimals,
// to which the decimals' digits are added, and a long integer's zero_decimali.
constexpr uint64_t punto_e_fine = uint64_t(risultato[risultato_dopo]) << 8 * (parola_n - 1) |
                                  (zeri_ascii >> 16) << 8 | uint64_t(zero_decimali[0]);
constexpr uint64_t zeri_e_fine =
    uint64_t(risultato[risultato_dopo]) << 8 * (parola_n - 1) | parola_di(zero_decimali, 1 + decimali);

// Wide enough to check the reciprocals and the digit counts.
__extension__ typedef unsigned __int128 u128;

// How many digits m * 2^e has, for 2^23 <= m < 2^24, from e alone: those of 2^(e + 23), and one
// more from m = soglia on, where m * 2^e reaches the one power of ten that can lie below
// 2^(e + 24). Known at once, the count lets the next line start before these digits are made.
struct cifre_intere {
    uint32_t soglia, n;
};
using tavola_cifre = std::array<cifre_intere, esp_grande_max + 1>;
constexpr uint32_t esp10_max = 38;                          // 10^38 < 2^128 < 10^39
constexpr uint32_t mai = UINT32_C(1) << (frazione_bit + 1); // a soglia that no m reaches
constexpr tavola_cifre cifre_per_esponente()
{
    tavola_cifre t{};
    for (size_t e = 0; e < t.size(); e++) {
        uint32_t n = 0;
        u128 dieci_n = 1; // the least power of ten above 2^(e + 23)
        for (u128 x = u128(1) << (e + frazione_bit); x > 0; x /= 10, n++)
            dieci_n = n < esp10_max ? dieci_n * 10 : 0;   // 0: above 2^128, beyond any float
        const u128 tetto = u128(1) << (e + frazione_bit); // half of 2^(e + 24), which may overflow
        const bool dentro = dieci_n != 0 && dieci_n / 2 < tetto;
        t[e] = {.soglia = dentro ? uint32_t((dieci_n + (u128(1) << e) - 1) >> e) : mai, .n = n};
    }
    return t;
}
inline constexpr tavola_cifre cifre_grandi = cifre_per_esponente();
static_assert(cifre_grandi[0].n == 7 && cifre_grandi[0].soglia == 10000000 && cifre_grandi[104].n == 39);

// A long integer, a finite float m * 2^e of at least 2^23 with bits b, as both writers start
// it: its sign, e (the index of pot2 and of cifre_grandi), m with its implicit bit, and its digits.
struct intero_lungo {
    uint32_t e, segno, mantissa, n;
};
inline intero_lungo intero_di(uint32_t b)
{
    const uint32_t e = (b >> frazione_bit & esp_maschera) - esp_intero;
    const uint32_t mantissa = (b & frazione_maschera) | 1 << frazione_bit;
    const cifre_intere c = cifre_grandi[e];
    return {.e = e, .segno = b >> segno_bit, .mantissa = mantissa, .n = c.n + (mantissa >= c.soglia)};
}
