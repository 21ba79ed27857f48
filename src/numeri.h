// Exact, locale-free conversions between text and numbers. The token parsers take one whole
// token [p, e) and answer {ptr, ec} as std::from_chars does: ec is errc{} only if the whole
// token is a number, and the target is left untouched otherwise. Nothing allocates.
#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

// Room that scrivi_f may touch: a sign, 39 integer digits, the point and 6 decimals, and
// a few bytes past the end that it writes whole words into.
constexpr int f_max = 56;

// An optional sign and decimal digits. A value outside int32_t gives result_out_of_range.
std::from_chars_result leggi_conteggio(const char *p, const char *e, int32_t &v);

// The decimal number at p (sign, digits with a point, exponent), rounded as strtof rounds:
// returns where it ends, with v set, or nullptr (v untouched) if no digits start there. It
// reads up to the first byte that cannot continue such a number, which must come, as a '\0'
// or white space does; whether the token ends there too is the caller's question.
const char *leggi_decimale(const char *p, float &v);

// What strtof reads in the C locale (decimal, hexadecimal, inf, infinity, nan, nan(...)),
// rounded as strtof rounds, out-of-range values included. *e must be '\0'.
std::from_chars_result leggi_elem(const char *p, const char *e, float &v);

// Writes v in decimal into room for 24 bytes; returns the end of the text.
char *scrivi_u64(char *p, uint64_t v);

// Inline for the hot loops: whole words of digits, no division instruction.
static_assert(std::endian::native == std::endian::little, "digits are assembled first digit lowest");

// The eight decimal digits of v < 10^8 as ASCII in one word, the first digit in its lowest
// byte: the halves, quarters and digits are split in all lanes at once by multiplying with
// reciprocals (x / 100 == x * 10486 >> 20 for x < 10^4, x / 10 == x * 103 >> 10 for x < 100).
inline uint64_t otto_cifre(uint32_t v)
{
    uint64_t x = v / 10000 | uint64_t(v % 10000) << 32;
    uint64_t q = (x * 10486 >> 20) & 0x0000007f0000007f;
    uint64_t y = q | (x - q * 100) << 16;
    uint64_t t = (y * 103 >> 10) & 0x000f000f000f000f;
    return (t | (y - t * 10) << 8) + 0x3030303030303030;
}

// Writes v < 10^8 with no leading zeros, and may write up to eight bytes; returns the end.
inline char *scrivi_piccolo(char *p, uint32_t v)
{
    uint64_t w = otto_cifre(v);
    // The leading '0' bytes, found with a trailing-zero count; the last digit always stays.
    int zeri = __builtin_ctzll((w ^ 0x3030303030303030) | UINT64_C(1) << 56) / 8;
    w >>= 8 * zeri;
    memcpy(p, &w, 8);
    return p + 8 - zeri;
}

// What scrivi_f leaves to a routine of its own: the bits b of an infinity, a NaN or a float of
// at least 2^23 (an integer), written after the sign.
char *scrivi_f_grande(char *p, uint32_t b);

// Writes x widened to double exactly as printf("%f") does, into room for f_max bytes;
// returns the end of the text. A float is m * 2^-k with m below 2^24; below 2^23, k >= 1 and
// "%f" is x * 10^6 = m * 10^6 / 2^k (below 2^44) rounded half to even, cut after the
// millions. Inline, for the output loop.
inline char *scrivi_f(char *p, float x)
{
    uint32_t b;
    memcpy(&b, &x, sizeof b);
    *p = '-';
    p += b >> 31;
    uint32_t esp = b >> 23 & 0xff;
    if (esp >= 150)
        return scrivi_f_grande(p, b);
    uint32_t m = (b & 0x7fffff) | (esp ? UINT32_C(1) << 23 : 0);
    int k = esp ? 150 - int(esp) : 149;
    k = k < 63 ? k : 63; // no fewer millionths than 2^44 / 2^63 either way: zero
    uint64_t s = uint64_t(m) * 1000000;
    // Adding half less one, and one more if the result so far is odd, rounds half to even.
    uint64_t milionesimi = (s + (UINT64_C(1) << (k - 1)) - 1 + (s >> k & 1)) >> k;
    p = scrivi_piccolo(p, uint32_t(milionesimi / 1000000)); // below 2^24
    *p = '.';
    uint64_t f = otto_cifre(uint32_t(milionesimi % 1000000)) >> 16; // six of the eight
    memcpy(p + 1, &f, 8);
    return p + 7;
}
