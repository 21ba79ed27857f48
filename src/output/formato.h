// Numbers as decimal text, locale-free and without a division instruction in the common
// case: integers, and floats exactly as printf("%f") prints them widened to double. Each
// writer may touch a few bytes past its text, within the room its budget names. No allocation.
#pragma once

#include "base/parola.h"
#include "base/reale.h"
#include "base/simd.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// What scrivi_u64 touches at the most: the 20 digits of 2^64 - 1. It stores whole words of
// eight digits, so a shorter number may touch up to eight bytes; never more than its text
// from eight digits on.
constexpr int u64_max = 20;

// What scrivi_f touches at the most: a sign, the 39 digits of the largest float's integer
// part (3.4 * 10^38), the point and six decimals. The short case, below 2^23, stores whole
// words (eight integer digits, then eight bytes after the point) and touches fewer.
constexpr int f_max = 1 + 39 + 1 + 6;
static_assert(1 + 8 + 1 + 8 <= f_max, "the word stores of the short case stay within the budget");

// "SWAR" digits: the eight decimal digits of v < 10^8 as ASCII in one word, the first digit
// in its lowest byte, where salva_le64 stores it first. v is split into halves, the halves
// into quarters and the quarters into digits, in all lanes at once, dividing by multiplying
// with a rounded reciprocal (Granlund and Montgomery): x / 100 == x * 10486 >> 20 for
// x < 10^4, x / 10 == x * 103 >> 10 for x < 100.
inline uint64_t otto_cifre(uint32_t v)
{
    const uint64_t centinaia_m = 0x0000007f0000007f, decine_m = 0x000f000f000f000f;
    uint64_t x = v / 10000 | uint64_t(v % 10000) << 32;
    uint64_t c = (x * 10486 >> 20) & centinaia_m; // the hundreds of each half
    uint64_t y = c | (x - c * 100) << 16;
    uint64_t d = (y * 103 >> 10) & decine_m; // the tens of each quarter
    return (d | (y - d * 10) << 8) + zeri_ascii;
}

#if INC_VETT_SSE2
namespace sse2 {
#include "base/cifre.h"
} // namespace sse2
#endif

// The eight digits of each of a, b < 10^8, as otto_cifre gives them: in one pass over the two
// lanes of an SSE2 register where the build has it (base/cifre.h, on simd.h's operations).
inline void due_volte_otto_cifre(uint32_t a, uint32_t b, uint64_t *da, uint64_t *db)
{
#if INC_VETT_SSE2
    const sse2::lanes64 x = {a, b};
    const sse2::lanes64 testo = sse2::lanes64(sse2::cifre_otto(sse2::vettore(x))) + zeri_ascii;
    *da = testo[0];
    *db = testo[1];
#else
    *da = otto_cifre(a);
    *db = otto_cifre(b);
#endif
}

// Writes the eight digits of w with no leading zeros, storing a whole word; returns the end.
inline char *scrivi_cifre(char *p, uint64_t w)
{
    const uint64_t ultima = UINT64_C(1) << 56;
    // The leading zero digits are the lowest bytes that equal '0': a trailing-zero count of
    // the word less '0' finds them, and the bit of the last digit keeps it even when zero.
    int zeri = __builtin_ctzll((w ^ zeri_ascii) | ultima) / 8;
    salva_le64(p, w >> 8 * zeri);
    return p + sizeof w - zeri;
}

// Writes v < 10^8 with no leading zeros, storing a whole word of eight bytes; returns the end.
inline char *scrivi_piccolo(char *p, uint32_t v) { return scrivi_cifre(p, otto_cifre(v)); }

// Writes v; returns the end of the text, touching u64_max bytes at the most.
char *scrivi_u64(char *p, uint64_t v);

// What scrivi_f leaves to a routine of its own: the bits b of an infinity, a NaN or a float
// of at least 2^23 (an integer), written after the sign.
char *scrivi_f_grande(char *p, uint32_t b);

// 2^e for e up to 104 (the largest float is below 2^128 = 2^24 * 2^104) in base 10^8, least
// significant limb first, so that a limb is one word of digits: five limbs hold any m * 2^e
// with m below 2^24 (below 10^39).
constexpr int limbi = 5;
constexpr size_t esp_grande_max = 104;
using tavola_pot2 = std::array<std::array<uint32_t, limbi>, esp_grande_max + 1>;
extern const tavola_pot2 pot2;

// From this biased exponent up, a float is at least 2^23: an integer, with no decimals.
constexpr uint32_t esp_intero = esp_bias + frazione_bit;
// A subnormal float is its fraction times 2^-149.
constexpr int k_subnormale = int(esp_bias) - 1 + frazione_bit;
// Shifts past 63 bits are undefined; from 2^44 / 2^63 on, the result is zero all the same.
constexpr int k_max = 63;
// "%f" prints six decimals: the value is counted in millionths.
constexpr int decimali = 6;
// An integer's point and six decimals.
constexpr char zero_decimali[] = ".000000";
static_assert(sizeof zero_decimali == 1 + decimali + 1);
constexpr uint32_t milione = 1000000;

// 10^1 to 10^6 units, in millionths: each one that a value reaches is one more digit. The
// units of the short case, 2^23 at the most once rounded, have seven digits at the most.
inline constexpr uint64_t soglie_intere[] = {10000000,    100000000,    1000000000,
                                             10000000000, 100000000000, 1000000000000};
static_assert(UINT64_C(1) << frazione_bit < 10000000, "seven digits hold the units of the short case");

// Writes x widened to double exactly as printf("%f") does, touching f_max bytes at the
// most; returns the end of the text. A float below 2^23 is m * 2^-k with m below 2^24 and
// k >= 1, and its "%f" is the millionths m * 10^6 / 2^k (below 2^44) rounded half to even,
// then cut into units and six decimals. Inline, for the output loop.
inline char *scrivi_f(char *p, float x)
{
    uint32_t b;
    memcpy(&b, &x, sizeof b);
    *p = '-';
    p += b >> segno_bit;
    uint32_t esp = b >> frazione_bit & esp_maschera;
    if (esp >= esp_intero)
        return scrivi_f_grande(p, b);
    uint32_t m = (b & frazione_maschera) | (esp ? UINT32_C(1) << frazione_bit : 0); // the implicit 1
    int k = esp ? int(esp_intero - esp) : k_subnormale;
    k = k < k_max ? k : k_max;
    uint64_t s = uint64_t(m) * milione;
    // Adding half less one, and one more if the result so far is odd, rounds half to even.
    uint64_t milionesimi = (s + (UINT64_C(1) << (k - 1)) - 1 + (s >> k & 1)) >> k;
    uint64_t intera, frazione; // the units below 2^23, so eight digits do
    due_volte_otto_cifre(uint32_t(milionesimi / milione), uint32_t(milionesimi % milione), &intera,
                         &frazione);
    // How many digits the units have, from six compares once unrolled, so that where the next
    // text starts does not wait for the digits themselves (std::count_if, which the checker
    // would have, becomes a loop with branches in GCC's hands).
    int n = 1;
    for (uint64_t soglia : soglie_intere)
        n += milionesimi >= soglia; // cppcheck-suppress useStlAlgorithm
    // The leading zeros are the lowest bytes.
    salva_le64(p, intera >> 8 * (8 - n));
    p += n;
    *p = '.';
    // The six decimals are the last six of eight digits: the two leading zeros shift out.
    salva_le64(p + 1, frazione >> 8 * (8 - decimali));
    return p + 1 + decimali;
}
