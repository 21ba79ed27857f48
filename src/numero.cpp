#include "numero.h"

#include "simd.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>

esito analizza_conteggio(const char *p, const char *e, int32_t *v)
{
    bool neg = false;
    if (p != e && (*p == '+' || *p == '-'))
        neg = *p++ == '-';
    if (p == e)
        return esito::non_valido;
    // Past 2^31 the value need only stay out of range, so the sum is capped there and
    // cannot overflow however many digits follow.
    const int64_t tetto = INT64_C(1) << 31;
    int64_t a = 0;
    for (; p != e; p++) {
        unsigned d = unsigned((unsigned char)*p) - '0';
        if (d > 9)
            return esito::non_valido;
        if (a <= tetto)
            a = a * 10 + d;
    }
    a = neg ? -a : a;
    if (a < INT32_MIN || a > INT32_MAX)
        return esito::fuori;
    *v = int32_t(a);
    return esito::ok;
}

// The decimal fast path takes w * 10^q with at most 19 digits in w, since every 19-digit
// integer is below 2^64 (10^19 < 1.8 * 10^19), and |q| <= 64: the normal floats lie between
// 1.2 * 10^-38 and 3.4 * 10^38, so that a normal float written with up to 19 digits needs
// no q below -38 - 18 = -56; every such 10^q is a normal double.
constexpr int cifre_max = 19;
constexpr int q_max = 64;

// 10^q for |q| <= q_max, each the double nearest to it.
static const double pot10[2 * q_max + 1] = {
    1e-64, 1e-63, 1e-62, 1e-61, 1e-60, 1e-59, 1e-58, 1e-57, 1e-56, 1e-55, 1e-54, 1e-53, 1e-52, 1e-51, 1e-50,
    1e-49, 1e-48, 1e-47, 1e-46, 1e-45, 1e-44, 1e-43, 1e-42, 1e-41, 1e-40, 1e-39, 1e-38, 1e-37, 1e-36, 1e-35,
    1e-34, 1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20,
    1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,
    1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,
    1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,
    1e26,  1e27,  1e28,  1e29,  1e30,  1e31,  1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,  1e40,
    1e41,  1e42,  1e43,  1e44,  1e45,  1e46,  1e47,  1e48,  1e49,  1e50,  1e51,  1e52,  1e53,  1e54,  1e55,
    1e56,  1e57,  1e58,  1e59,  1e60,  1e61,  1e62,  1e63,  1e64,
};

// A double has 52 fraction bits and a float 23: the 29 bits below a float's last one tell
// where the double lies between two floats, and the midpoint is at 2^28 of them.
constexpr int bit_sotto = 52 - 23;
constexpr int64_t medio = INT64_C(1) << (bit_sotto - 1);
// The product below is within 3 units of the double's last place of the exact value. The
// margin is far wider than 3, so that the argument need not follow the unit as it halves
// across a power of two; it sends one value in 2^22 to the general routine.
constexpr int64_t margine = 64;

// The float nearest to d, given the sign, if d is a fast-path product (see below) that no
// midpoint between floats separates from the exact value; false otherwise. Zero is exact.
static bool arrotonda(double d, bool neg, float *v)
{
    uint64_t b;
    memcpy(&b, &d, sizeof b);
    int64_t dal_medio = int64_t(b & (2 * medio - 1)) - medio;
    bool normale = d == 0 || (d >= FLT_MIN && d <= FLT_MAX);
    if ((dal_medio <= margine && dal_medio >= -margine) || !normale)
        return false;
    // The sign goes into the bits: a branch on it would be a coin toss on real data.
    float f = float(d);
    uint32_t b32;
    memcpy(&b32, &f, sizeof b32);
    b32 |= uint32_t(neg) << 31;
    memcpy(v, &b32, sizeof b32);
    return true;
}

// An exponent far outside the range already, where the digits stop adding to it.
constexpr int esp_tetto = 100000;

// The digit that c is, or a value above 9: unsigned and 64 bits wide, so that a digit loop
// spends no instruction widening it.
inline uint64_t cifra(char c) { return uint64_t((unsigned char)c) - '0'; }

// Clinger's fast path, widened: with w the digits as an integer, d = w * 10^q in double
// takes three roundings (w itself, the power of ten, the product), so it lies within 3 units
// in its last place of the exact value, 2^29 times finer than the float grid. Unless d lies
// that close to a midpoint between two floats, no midpoint separates it from the exact value,
// and rounding d to float gives the correctly rounded float. The rest (near-midpoints, more
// digits, larger exponents, results outside the normal range, where the float grid thins
// or ends) take strtof, which is correctly rounded and reads exactly this far, as the byte
// where this number stops cannot continue it.
const char *analizza_decimale(const char *p, float *v)
{
    const char *inizio = p;
    bool neg = *p == '-';
    p += neg || *p == '+';
    uint64_t w = 0;
    int q = 0;
    const char *cifre = p;
    for (uint64_t d; (d = cifra(*p)) <= 9; p++)
        w = w * 10 + d;
    int n = int(p - cifre);
    if (*p == '.') {
        const char *frazione = ++p;
        for (uint64_t d; (d = cifra(*p)) <= 9; p++)
            w = w * 10 + d;
        q = -int(p - frazione);
        n -= q;
    }
    if (n == 0)
        return nullptr;
    if ((*p | 0x20) == 'e') { // 'e' or 'E'; an exponent only if digits follow, as for strtof
        const char *r = p + 1;
        bool meno = *r == '-';
        r += meno || *r == '+';
        // Each byte is read only after a digit, so never past the byte that ends the number.
        unsigned d0 = unsigned(r[0] - '0'), d1;
        if (d0 <= 9 && (d1 = unsigned(r[1] - '0')) <= 9 && unsigned(r[2] - '0') > 9) {
            // Two digits, as printf writes every float's exponent: no loop to leave.
            int e = int(d0 * 10 + d1);
            q += meno ? -e : e;
            p = r + 2;
        } else if (d0 <= 9) {
            int e = 0;
            for (; unsigned(*r - '0') <= 9; r++)
                e = std::min(e * 10 + (*r - '0'), esp_tetto);
            q += meno ? -e : e;
            p = r;
        }
    }
    if (n <= cifre_max && q >= -q_max && q <= q_max && arrotonda(double(w) * pot10[q + q_max], neg, v))
        return p;
    *v = strtof(inizio, nullptr);
    return p;
}

#if INC_VETT_SSE2

// The short forms in one pass over a window of 16 bytes, each byte class a bit mask, so that
// no branch depends on how many digits each part of the number has: such branches go one way
// and the other as the forms of real data alternate.
constexpr int finestra = 16;
static_assert(finestra + 5 <= breve_max, "past a full window: the 'e', a sign and three exponent bytes");

// 0xff in the first 16 bytes: the 16 read from primi + 16 - n have n of them.
alignas(finestra) static const unsigned char primi[2 * finestra] = {
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
};
static __m128i primi_n(unsigned n)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(primi + finestra - n));
}

// Bytes of x in [lo, lo + n] as 0xff, the others 0.
static __m128i fra(__m128i x, char lo, char n)
{
    __m128i d = _mm_sub_epi8(x, _mm_set1_epi8(lo));
    return _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(n)), d);
}

// Bit i set where byte i of x is 0xff.
static unsigned bit(__m128i x) { return unsigned(_mm_movemask_epi8(x)); }

// The bytes of c, each weighted by 10^(15 - i) at its place i, summed as one integer below
// 10^17: pairs, quads and eights of places in 16-, 32- and 64-bit lanes, the first of each
// weighing 10, 100 and 10^4 times the second (the SSE2 form of the SWAR sum of eight digits
// in fast_float and simdjson), then the two eights. A byte may hold up to 90.
static int64_t somma_cifre(__m128i c)
{
    __m128i coppie = _mm_add_epi16(
        _mm_mullo_epi16(_mm_and_si128(c, _mm_set1_epi16(0xff)), _mm_set1_epi16(10)), _mm_srli_epi16(c, 8));
    __m128i quattro = _mm_madd_epi16(coppie, _mm_set1_epi32(1 << 16 | 100));
    __m128i otto = _mm_add_epi64(_mm_mul_epu32(quattro, _mm_set1_epi64x(10000)), _mm_srli_epi64(quattro, 32));
    int64_t alti = int64_t(corsia_bassa(otto)), bassi = int64_t(corsia_alta(otto));
    return alti * 100000000 + bassi;
}

const char *analizza_breve(const char *p, float *v)
{
    unsigned char c0 = (unsigned char)p[0];
    unsigned neg = c0 == '-', segno = neg | (c0 == '+');
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), sono_cifre = fra(x, '0', 9);
    unsigned cifre = bit(sono_cifre), punti = bit(_mm_cmpeq_epi8(x, _mm_set1_epi8('.')));
    // Where the token ends, from the window alone: the next token's start then need not wait
    // for this one's parse.
    unsigned fine = unsigned(__builtin_ctz(bit(fra(x, '\0', ' ')) | 1u << finestra));
    // The places: the sign, the integer digits up to i, the point if any, the decimals up to m.
    unsigned i = segno + unsigned(__builtin_ctz(~(cifre >> segno)));
    unsigned punto = punti >> i & 1;
    unsigned m = i + punto + unsigned(__builtin_ctz(~(cifre >> (i + punto))));
    // The exponent as printf writes it: 'e', a sign, two digits. Its bytes are read whatever
    // the number is, but each counts only if the byte before it belongs to the number, which
    // keeps the reads before the '\0' that ends the data and within breve_max of p.
    unsigned esp = (p[m] | 0x20) == 'e';
    unsigned char s = (unsigned char)p[m + 1];
    unsigned meno = s == '-';
    const char *r = p + m + 1 + (meno | (s == '+'));
    uint64_t e0 = cifra(r[0]), e1 = cifra(r[1]), e2 = cifra(r[2]);
    int e = int(e0 * 10 + e1);
    unsigned dove = esp ? unsigned(r + 2 - p) : m; // where the number ends
    bool due_cifre = (e0 <= 9) & (e1 <= 9) & (e2 > 9);
    bool breve = (m != segno + punto) & (m < finestra) & (dove == fine) & (due_cifre | (esp == 0));
    // The digits up to m, each decimal ten times over, as if it stood one place to its left:
    // over the point the digits are one run, and their sum is w * 10^k for some k. The units
    // digit, at i - 1, weighs 10^(16 - i), so the value is the sum times 10^(i - 16 + exponent).
    __m128i c = _mm_and_si128(_mm_and_si128(_mm_sub_epi8(x, _mm_set1_epi8('0')), sono_cifre), primi_n(m));
    __m128i decimali = _mm_andnot_si128(primi_n(i), c);
    c = _mm_add_epi8(c, _mm_add_epi8(_mm_slli_epi16(decimali, 3), decimali)); // + 9 times
    // Masked, not a choice: with and without an exponent alternate in real data.
    int q = int(i) - finestra + ((meno ? -e : e) & -int(esp));
    if (breve && q >= -q_max && q <= q_max) {
        int64_t w = somma_cifre(c);
        if (arrotonda(double(w) * pot10[q + q_max], neg, v))
            return p + fine;
    }
    return analizza_decimale(p, v);
}

#else

const char *analizza_breve(const char *p, float *v) { return analizza_decimale(p, v); }

#endif

esito analizza_elem(const char *p, const char *e, float *v)
{
    float x;
    if (p == e)
        return esito::non_valido;
    if (analizza_decimale(p, &x) != e) {
        // Hexadecimal, infinities and NaNs, or no number: strtof is the reference.
        char *dove;
        x = strtof(p, &dove);
        if (dove != e)
            return esito::non_valido;
    }
    *v = x;
    return esito::ok;
}
