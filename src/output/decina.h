// The heads of lines whose text holds an element's index, for the writers of many a decade at
// a time: within ten indices only the last digit changes, so a line's first 16 bytes are two
// words, built once a decade in registers and then counted up, two word stores a line. An
// index too wide for them takes the line one at a time (testa_a). No allocation.
#pragma once

#include "base/parola.h"
#include "output/indice.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Where a conversion ("%d", "%f") stands in a text; a text without it fails to compile.
constexpr size_t posto(const char *testo, const char *conv)
{
    size_t i = 0;
    while (testo[i] != conv[0] || testo[i + 1] != conv[1])
        i++;
    return i;
}
constexpr size_t conv_n = sizeof "%d" - 1;

// The bytes from p up to the next conversion or the end of the text.
constexpr size_t fino_a_conv(const char *p)
{
    size_t n = 0;
    while (p[n] != '\0' && p[n] != '%')
        n++;
    return n;
}

// The first n bytes of a text as a word, the first in its lowest byte, as carica_le64 reads.
constexpr uint64_t parola_di(const char *t, size_t n)
{
    uint64_t w = 0;
    for (size_t j = 0; j < n; j++)
        w |= uint64_t((unsigned char)t[j]) << 8 * j;
    return w;
}

// A line's head, from a text: its first bytes up to the index, the index, then the text up
// to the next conversion or the end; and that head as the words of a decade's lines.
struct testa_riga {
    const char *testo;
    size_t indice, dopo, dopo_n;        // where %d stands, and the text after it
    uint64_t parola_prima, parola_dopo; // the texts before and after the index, as words
    int cifre16;                        // the digits of the widest index whose head fits two words
};
constexpr size_t parola_n = sizeof(uint64_t), riga16_n = 2 * parola_n;

constexpr testa_riga testa_di(const char *testo)
{
    size_t indice = posto(testo, "%d"), dopo = indice + conv_n, dopo_n = fino_a_conv(testo + dopo);
    return {.testo = testo,
            .indice = indice,
            .dopo = dopo,
            .dopo_n = dopo_n,
            .parola_prima = parola_di(testo, indice),
            .parola_dopo = parola_di(testo + dopo, dopo_n),
            .cifre16 = int(riga16_n) - int(indice + dopo_n)};
}

// What a head touches at the most: a word of its text at the start, the index of indice_max
// digits in place of %d, then the text after it; two words for the decade's lines.
constexpr size_t testa_max(const testa_riga &t)
{
    return std::max({parola_n, t.indice + indice_max + t.dopo_n, riga16_n});
}

// The head at p, one line at a time: the text's first word, the index written over what
// follows it, then the text after the index; returns its end.
inline char *testa_a(char *p, const testa_riga &t, const contatore &i)
{
    memcpy(p, t.testo, parola_n);
    p = scrivi_indice(p + t.indice, i);
    memcpy(p, t.testo + t.dopo, t.dopo_n);
    return p + t.dopo_n;
}

// A decade's heads as two words, and what to add to them for the next index's line.
struct riga16 {
    uint64_t a, b, passo_a, passo_b;
    size_t n; // how many of the 16 bytes are the head's
};

// x shifted up or down by s bits, s up to 64: zero from 64 on, where the shift operators are
// undefined (a head of a whole word, or an index that fills the second word, shifts by 64).
constexpr uint64_t su(uint64_t x, unsigned s) { return s < 64 ? x << s : 0; }
constexpr uint64_t giu(uint64_t x, unsigned s) { return s < 64 ? x >> s : 0; }

// The riga16 of index i, of cifre16 digits at the most. Built in registers: a text round
// trip through memory would wait on its stores.
[[gnu::always_inline]] inline riga16 riga_di(const testa_riga &t, const contatore &i)
{
    constexpr unsigned bit_parola = 8 * parola_n;
    const unsigned bit_indice = 8 * unsigned(t.indice);
    uint64_t testo = testo_indice(i);
    unsigned n = unsigned(i.n_cifre), s = bit_indice + 8 * n; // where the text after starts, in bits
    uint64_t a = t.parola_prima | su(testo, bit_indice), b = giu(testo, bit_parola - bit_indice);
    if (s < bit_parola) { // a short index: the text after it straddles the words
        a |= t.parola_dopo << s;
        b |= giu(t.parola_dopo, bit_parola - s);
    } else {
        b |= su(t.parola_dopo, s - bit_parola);
    }
    unsigned u = unsigned(t.indice) + n - 1; // the last digit's byte
    uint64_t uno = UINT64_C(1) << 8 * (u % parola_n);
    return {.a = a,
            .b = b,
            .passo_a = u < parola_n ? uno : 0,
            .passo_b = u < parola_n ? 0 : uno,
            .n = t.indice + n + t.dopo_n};
}
