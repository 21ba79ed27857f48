// What the writers of the results eight at a time share beyond the result line (risultato.h):
// the block and its lanes, the words after a value, the digit counts of the long integers, and
// the line and block loop, counted up a decade at a time. Constants and inline code alone.
#pragma once

#include "base/reale.h"
#include "base/simd.h"
#include "output/decina.h"
#include "output/formato.h"
#include "output/indice.h"
#include "output/risultato.h"
#include "output/scrittore.h"
#include "output/testi.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if INC_VETT_SSE2
// A result as risultato.h cuts it: the head up to the value, counted up a decade at a time
// (decina.h), the value, and the one byte after it, which ends the value's lane.
static_assert(risultato_coda_n == 1, "risultato: one byte follows the value");

// Eight values a block. A value below 2^23 is composed whole in a 16-byte lane: a sign, up to
// seven digits of units, the point, six decimals and the byte after it. An integer of 2^23 and
// more is written on its own, from limbs (each writer's intero_a); infinities and NaNs by
// scrivi_f.
constexpr int valori_blocco = 8;
constexpr size_t corsia_n = 16;
static_assert(1 + 7 + 1 + decimali + 1 == corsia_n, "a short value's text and its end fill a lane");

// The words that follow the digits, the end in the top byte: a short value's point and decimals,
// to which the decimals' digits are added, and a long integer's zero_decimali.
constexpr uint64_t punto_e_fine = uint64_t(risultato[risultato_coda]) << 8 * (parola_n - 1) |
                                  (zeri_ascii >> 16) << 8 | uint64_t(zero_decimali[0]);
constexpr uint64_t zeri_e_fine =
    uint64_t(risultato[risultato_coda]) << 8 * (parola_n - 1) | parola_di(zero_decimali, 1 + decimali);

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

// A long integer's text at p, as a writer makes it from the float's bits: its end, or nullptr
// where scrivi_f is to write it.
using scrivi_intero = char *(*)(char *p, uint32_t b);

// One line: its head, then the value x, a short one's lane testo of lun bytes or, where grande,
// written on its own. Inlined in each of a block's eight places (GCC would call it instead):
// then its lane's length and kind are known where they were made, and the heads stay in
// registers. It has no target attribute of its own, so that it can be inlined into either
// writer's; lungo, compiled for the writer's target, is inlined where it then stands.
template <scrivi_intero lungo>
[[gnu::always_inline]] inline char *riga_a(char *p, righe &g, contatore &i, __m128i testo, unsigned lun,
                                           bool grande, float x)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), g.testa);
    p += g.r.n;
    if (grande) {
        uint32_t b;
        memcpy(&b, &x, sizeof b);
        char *fine = (b >> frazione_bit & esp_maschera) != esp_maschera ? lungo(p, b) : nullptr;
        if (fine) {
            p = fine;
        } else { // an infinity, a NaN, or a carry through eight nines
            p = scrivi_f(p, x);
            *p++ = risultato[risultato_coda];
        }
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), testo);
        p += lun;
    }
    if (--g.resto > 0) {
        g.testa = _mm_add_epi64(g.testa, g.passo);
        return p;
    }
    avanza_entro_decina(i, uint32_t(resto_decina(i))); // the decade's last line: on to the next
    prendi_riga(g, i);
    return p;
}

// The eight lines of the block of values v at p, as a writer composes them: their end.
using scrivi_blocco = char *(*)(char *p, righe &g, contatore &i, const float *v);

// A writer's results eight at a time, as its header promises, each line touching lungo_n bytes
// at the most after its head; componi writes a block. Inlined into the writer's own function,
// which has its target, so that componi is called, or inlined, from there.
template <size_t lungo_n, scrivi_blocco componi>
[[gnu::always_inline]] inline int32_t scrivi_blocchi(scrittore &out, const float *v, int32_t n, contatore &i)
{
    constexpr size_t riga_max = riga16_n + lungo_n;
    constexpr size_t blocco_max = valori_blocco * riga_max;
    static_assert(blocco_max <= risultati_cap, "risultato: a block of eight results within risultati_cap");
    if (i.valore >= risultato_indice_fine)
        return 0;
    // The blocks whose indices all stay below that of the first head too wide for two words.
    const int32_t fatti =
        std::min(n, int32_t(risultato_indice_fine - i.valore)) / valori_blocco * valori_blocco;
    char *p = riserva(out, blocco_max), *lim = out.buf + out.cap - blocco_max;
    if (out.err)
        return n; // a write has failed, maybe the flush for this room: nothing more can reach the output
    righe g;
    prendi_riga(g, i);
    for (int32_t k = 0; k < fatti; k += valori_blocco) {
        if (p > lim) {
            conferma(out, p);
            if (!svuota(out))
                return n; // nothing more can reach the output
            p = out.buf;
        }
        p = componi(p, g, i, v + k);
    }
    // The lines written in the decade that is under way.
    int usate = resto_decina(i) - g.resto;
    if (usate > 0)
        avanza_entro_decina(i, uint32_t(usate));
    conferma(out, p);
    return fatti;
}
#endif
