#include "numero.h"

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
    if (n <= cifre_max && q >= -q_max && q <= q_max) {
        double d = double(w) * pot10[q + q_max];
        uint64_t b;
        memcpy(&b, &d, sizeof b);
        int64_t dal_medio = int64_t(b & (2 * medio - 1)) - medio;
        bool normale = w == 0 || (d >= FLT_MIN && d <= FLT_MAX);
        if ((dal_medio > margine || dal_medio < -margine) && normale) {
            // The sign goes into the bits: a branch on it would be a coin toss on real data.
            float f = float(d);
            uint32_t b32;
            memcpy(&b32, &f, sizeof b32);
            b32 |= uint32_t(neg) << 31;
            memcpy(v, &b32, sizeof b32);
            return p;
        }
    }
    *v = strtof(inizio, nullptr);
    return p;
}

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
