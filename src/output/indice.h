// The index of an element as decimal text, counted up from 0 instead of converted each
// time, so that writing it costs a few instructions. Any index in int32_t; no allocation.
#pragma once

#include "base/parola.h"
#include "output/formato.h"

#include <cstdint>

// The digits are held one a byte, the last in the lowest, each as digit + 0xf6: a 9 is then
// 0xff, so adding 1 to the word carries through the trailing nines by itself, leaving them
// 0x00. Eight digits fill the word; from 10^8 on, the index is converted instead.
constexpr uint64_t cifra_bias = 0xf6;             // 0xff - 9
constexpr uint64_t ascii_bias = cifra_bias - '0'; // 0xc6: taken away, digit + 0xf6 is ASCII

// Most bytes scrivi_indice touches: the ten digits of INT32_MAX, or the word of eight.
constexpr int indice_max = 10;

struct contatore {
    uint32_t valore;
    int n_cifre;
    uint64_t parola; // the digits, biased
};

constexpr contatore indice_zero = {.valore = 0, .n_cifre = 1, .parola = cifra_bias};

inline void avanza(contatore &c)
{
    if (++c.valore >= cento_milioni)
        return;
    if (++c.parola & 0xff) // the last digit was no 9: nine times in ten
        return;
    int nove = __builtin_ctzll(c.parola) / 8; // the nines that carried over, now 0x00
    c.parola |= (cifra_bias * ogni_byte) & ((UINT64_C(1) << 8 * nove) - 1); // are zeros
    if (nove == c.n_cifre) // and the carry made a new digit 1 in front of them
        c.parola += cifra_bias << 8 * c.n_cifre++;
}

// The index's digits at the most: their count while they are counted, below 10^8, and from
// then on indice_max, more than the word of digits holds.
inline int cifre_al_piu(const contatore &c) { return c.valore < cento_milioni ? c.n_cifre : indice_max; }

// How many indices from c on differ from it in the last digit alone: 10 less that digit.
inline int resto_decina(const contatore &c) { return int(cifra_bias + 10 - (c.parola & 0xff)); }

// Moves c on by t indices, 1 <= t <= resto_decina(c), below 10^8: the first t - 1 carry no
// digit, so the word of digits takes them in its lowest byte; the last may carry.
inline void avanza_entro_decina(contatore &c, uint32_t t)
{
    c.valore += t - 1;
    c.parola += t - 1;
    avanza(c);
}

// The index's digits below 10^8 as ASCII in one word, the first in its lowest byte, where
// salva_le64 stores it first, and zeros after the last.
inline uint64_t testo_indice(const contatore &c)
{
    int vuoti = 8 * (8 - c.n_cifre); // the bits of the unused bytes
    return __builtin_bswap64(c.parola - (ascii_bias * ogni_byte >> vuoti)) >> vuoti;
}

// Writes the index's digits, touching indice_max bytes at the most; returns the end.
inline char *scrivi_indice(char *p, const contatore &c)
{
    if (c.valore >= cento_milioni)
        return scrivi_u64(p, c.valore);
    salva_le64(p, testo_indice(c));
    return p + c.n_cifre;
}
