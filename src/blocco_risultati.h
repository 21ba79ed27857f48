// What the writers of the results eight at a time share: the result line cut at its value, the
// block and its lanes, the largest index they take, the room they ask, the digit counts of the
// long integers and the heads counted up a decade at a time. Constants and inline code alone.
#pragma once

#include "decina.h"
#include "formato.h"
#include "indice.h"
#include "reale.h"
#include "simd.h"
#include "testi.h"

#include <array>
#include <cstddef>
#include <cstdint>

#if INC_VETT_SSE2
// A result as uscita.cpp cuts it: the head up to the value, counted up a decade at a time
// (decina.h), the value, and the one byte after it, which ends the value's lane.
constexpr testa_riga testa_risultato = testa_di(risultato);
constexpr size_t ris_coda = posto(risultato, "%f") + conv_n;
static_assert(sizeof risultato - 1 == ris_coda + 1, "risultato: one byte follows the value");

// The indices whose head fits the two words of a decade's lines, and which the counter still
// counts in its word of digits: those below 10^cifre16, and 10^8 at the most. A longer text
// lowers the limit by itself.
constexpr uint32_t dieci_alla(int k) { return k > 0 ? 10 * dieci_alla(k - 1) : 1; }
static_assert(
    testa_risultato.cifre16 >= 1 && testa_risultato.cifre16 <= int(parola_n),
    "risultato: the head of a one-digit index fits two words, and no index of more than eight digits "
    "is counted");
constexpr uint32_t indice_limite = dieci_alla(testa_risultato.cifre16);
static_assert(indice_limite <= cento_milioni);

// Eight values a block. A value below 2^23 is composed whole in a 16-byte lane: a sign, up to
// seven digits of units, the point, six decimals and the byte after it. An integer of 2^23 and
// more is written on its own, from limbs; infinities and NaNs by scrivi_f.
constexpr int blocco = 8;
constexpr size_t corsia_n = 16;
static_assert(1 + 7 + 1 + decimali + 1 == corsia_n, "a short value's text and its end fill a lane");

// The room that the writers ask of the writer's buffer, a block of lines; uscita.h's
// risultati_cap, which its callers give, is to be this much at least.
constexpr size_t blocchi_cap = 1024;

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

// The lines of a block, each its head and then its value, the heads counted up a decade at a
// time as in scrivi_risultati.
struct righe {
    riga16 r;
    __m128i testa, passo;
    int resto; // lines left in the decade
};

inline void prendi_riga(righe &g, const contatore &i)
{
    g.r = riga_di(testa_risultato, i);
    g.testa = _mm_set_epi64x(static_cast<long long>(g.r.b), static_cast<long long>(g.r.a));
    g.passo = _mm_set_epi64x(static_cast<long long>(g.r.passo_b), static_cast<long long>(g.r.passo_a));
    g.resto = resto_decina(i);
}
#endif
