// What the writers of the results eight at a time share beyond the result line (risultato.h),
// in plain scalar code: the group and its lanes, the words after a value, the digit counts of
// the long integers, what each set's writer of them promises and the limbs that the AVX2 and
// NEON ones hold, and the constants of the exact floor that splits a double's digits. The
// line and the group loop are written once in generic/risultati.h over each set's operations.
// Constants alone.
#pragma once

#include "base/reale.h"
#include "output/decina.h"
#include "output/formato.h"
#include "output/risultato.h"
#include "output/testi.h"

#include <array>
#include <bit>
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

// Each writer's intero_a(p, b): a finite integer float m * 2^e of bits b, below 2^128 and so of
// 39 digits at the most, as its text, zero_decimali and the end, at p; touches lungo_n bytes;
// returns the end, or nullptr in the rare case that a carry runs on through a limb of eight
// nines, left to scrivi_f.
//
// The AVX2 and NEON writers hold four limbs of eight digits in registers, below 10^32, and the
// fifth on its own, which is no more than what limb 3 carries (2^e itself, 2^104 at the most, is
// below 10^32) and has the seven digits at the most that the largest float has above 10^32. They
// store the sign, the fifth limb's digits, the four limbs and the end: intero_registri_n bytes.
constexpr size_t limbi_registri = 4;
constexpr u128 dieci_32 = u128(cento_milioni) * cento_milioni * cento_milioni * cento_milioni;
constexpr size_t quinto_cifre = cifre_grandi[esp_grande_max].n - limbi_registri * parola_n;
static_assert(limbi_registri + 1 == limbi && (u128(1) << esp_grande_max) < dieci_32 && quinto_cifre == 7 &&
              (u128((1 << mantissa_bit) - 1) << esp_grande_max) / dieci_32 < dieci_alla(quinto_cifre));
constexpr size_t intero_registri_n = 1 + quinto_cifre + limbi_registri * parola_n + parola_n;

// --- Doubles as integers: the digit split's exact floor, whatever set computes it --------

// From 2^52 to 2^53 the doubles are the integers, one a unit: adding 2^52 to a value in
// [0, 2^52) rounds it to an integer, to nearest and half to even as printf rounds, and leaves
// that integer in the low bits of the sum's bits. 1.5 * 2^52 does the same for a value in
// (-2^51, 2^51), so that one just below 0 rounds to 0.
constexpr double due_52 = 0x1p52;
constexpr double due_52_e_mezzo = 0x1.8p52;
static_assert(std::bit_cast<uint64_t>(due_52) == uint64_t(doppio_esp_bias + doppio_frazione_bit)
                                                     << doppio_frazione_bit);

// The exact floor by FMA: for integers x in [0, x_max] and an even d, q = floor(x / d) is
// (x - (d - 1) / 2) / d rounded to nearest, whose fraction stays within 1/2 - 1/(2d) of 0.
// With inv, 1/d as a double, the product's error is below (x_max + d) * |inv - 1/d|; while that
// stays below 1/(2d), one FMA of (x - (d - 1) / 2) * inv + 1.5 * 2^52 rounds to 1.5 * 2^52 + q.
// x - (d - 1) / 2, a half-integer below 2^51, is exact. True where inv = c / 2^s, c of 53
// bits, has 2 (x_max + d) |c d - 2^s| < 2^s.
constexpr bool reciproco_esatto(double inv, uint64_t d, uint64_t x_max)
{
    const uint64_t bit = std::bit_cast<uint64_t>(inv);
    const int s = doppio_esp_bias + doppio_frazione_bit - int(bit >> doppio_frazione_bit);
    const u128 c = (bit & ((UINT64_C(1) << doppio_frazione_bit) - 1)) | UINT64_C(1) << doppio_frazione_bit;
    const u128 due_s = u128(1) << s, cd = c * d;
    const u128 scarto = cd > due_s ? cd - due_s : due_s - cd;
    return d % 2 == 0 && x_max < UINT64_C(1) << 51 && 2 * u128(x_max + d) * scarto < due_s;
}

// The millionths of a value below 2^23: at most 2^23 * 10^6 once rounded, below 2^52, so the
// FMA |x| * 10^6 + 2^52 rounds them once, as printf does, from the exact product.
constexpr uint64_t milionesimi_max = uint64_t(UINT32_C(1) << frazione_bit) * milione;
constexpr double milionesimo = 1e-6;
static_assert(milionesimi_max < UINT64_C(1) << 52 && reciproco_esatto(milionesimo, milione, milionesimi_max));

// A limb of a long integer, m * 2^e's limb of 2^e times m < 2^24, is below 10^8 * 2^24 < 2^51:
// exact in a double, and split at 10^8 by the same floor.
constexpr uint64_t limbo_max = uint64_t(cento_milioni - 1) * ((UINT64_C(1) << mantissa_bit) - 1);
constexpr double cento_milionesimo = 1e-8;
static_assert(reciproco_esatto(cento_milionesimo, cento_milioni, limbo_max));
