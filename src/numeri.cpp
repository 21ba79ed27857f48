#include "numeri.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

std::from_chars_result leggi_conteggio(const char *p, const char *e, int32_t &v)
{
    const char *q = p;
    bool neg = false;
    if (q != e && (*q == '+' || *q == '-'))
        neg = *q++ == '-';
    if (q == e)
        return {p, std::errc::invalid_argument};
    int64_t a = 0;
    for (; q != e; q++) {
        unsigned d = unsigned((unsigned char)*q) - '0';
        if (d > 9)
            return {p, std::errc::invalid_argument};
        if (a <= INT64_C(1) << 31) // past that it only has to stay out of range
            a = a * 10 + d;
    }
    if (neg)
        a = -a;
    if (a < INT32_MIN || a > INT32_MAX)
        return {e, std::errc::result_out_of_range};
    v = int32_t(a);
    return {e, std::errc{}};
}

// Rounds the decimal [p, e) of the grammar below with the C library's own conversions:
// from_chars (correctly rounded) and, where it gives no value out of range, strtof, which
// reads exactly that far as the byte at e cannot continue the number.
static float decimale_generale(const char *p, const char *e)
{
    float x;
    auto r = std::from_chars(p + (*p == '+'), e, x); // from_chars takes no '+'
    return r.ec == std::errc{} && r.ptr == e ? x : std::strtof(p, nullptr);
}

// 10^q for |q| <= 44, each the double nearest to it.
static const double pot10[] = {
    1e-44, 1e-43, 1e-42, 1e-41, 1e-40, 1e-39, 1e-38, 1e-37, 1e-36, 1e-35, 1e-34, 1e-33, 1e-32, 1e-31, 1e-30,
    1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15,
    1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,
    1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,
    1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30,
    1e31,  1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,  1e40,  1e41,  1e42,  1e43,  1e44,
};

// A decimal: optional sign, digits with an optional point, optional exponent. Most of what
// people and programs write has at most 19 digits and an exponent q with |q| <= 44: with w
// the digits as an integer, w * 10^q then takes three roundings in double (w itself, the
// power of ten, the product), so the double d lies within 3 of its units in the last place
// from the exact value, 2^29 times finer than the float grid. Unless d lies that close to a
// midpoint between two floats, no midpoint separates it from the exact value, and rounding d
// to float gives the correctly rounded float. The rest (near-midpoints, more digits, larger
// exponents, results outside the normal float range) take the general routine.
const char *leggi_decimale(const char *p, float &v)
{
    const char *inizio = p;
    bool neg = *p == '-';
    p += neg || *p == '+';
    uint64_t w = 0;
    int q = 0;
    const char *cifre = p;
    for (; unsigned(*p - '0') <= 9; p++)
        w = w * 10 + unsigned(*p - '0');
    int n = int(p - cifre);
    if (*p == '.') {
        const char *f = ++p;
        for (; unsigned(*p - '0') <= 9; p++)
            w = w * 10 + unsigned(*p - '0');
        q = -int(p - f);
        n -= q;
    }
    if (n == 0)
        return nullptr;
    if ((*p | 0x20) == 'e') { // an exponent only if digits follow, as for strtof
        const char *r = p + 1;
        bool meno = *r == '-';
        r += meno || *r == '+';
        if (unsigned(*r - '0') <= 9) {
            int x = 0;
            for (; unsigned(*r - '0') <= 9; r++)
                x = std::min(x * 10 + (*r - '0'), 100000); // far out of range already
            q += meno ? -x : x;
            p = r;
        }
    }
    if (n <= 19 && q >= -44 && q <= 44) {
        double d = double(w) * pot10[q + 44];
        uint64_t b;
        memcpy(&b, &d, sizeof b);
        const int64_t meta = INT64_C(1) << 28; // a midpoint, in the double bits below a float's
        int64_t dal_medio = int64_t(b & (2 * meta - 1)) - meta;
        if ((dal_medio > 64 || dal_medio < -64) && (w == 0 || (d >= 0x1p-126 && d <= 0x1.fffffep127))) {
            float x = float(d);
            v = neg ? -x : x;
            return p;
        }
    }
    v = decimale_generale(inizio, p);
    return p;
}

std::from_chars_result leggi_elem(const char *p, const char *e, float &v)
{
    float x;
    if (leggi_decimale(p, x) != e) {
        // Hexadecimal, infinities and NaNs, or no number: strtof is the reference.
        char *fine;
        x = std::strtof(p, &fine);
        if (fine != e || p == e)
            return {p, std::errc::invalid_argument};
    }
    v = x;
    return {e, std::errc{}};
}

char *scrivi_u64(char *p, uint64_t v)
{
    if (v < 100000000)
        return scrivi_piccolo(p, uint32_t(v));
    p = scrivi_u64(p, v / 100000000); // twice at most: 2^64 has 20 digits
    uint64_t w = otto_cifre(uint32_t(v % 100000000));
    memcpy(p, &w, 8);
    return p + 8;
}

// Writes exactly nine digits of v < 10^9, zero-padded.
static char *scrivi_nove(char *p, uint32_t v)
{
    *p = char('0' + v / 100000000);
    uint64_t w = otto_cifre(v % 100000000);
    memcpy(p + 1, &w, 8);
    return p + 9;
}

// 2^e for e up to 104 (the largest float is below 2^128 = 2^24 * 2^104) in base 10^9,
// least significant limb first: five limbs hold any m * 2^e with m below 2^24.
constexpr int limbi = 5;
using potenze = std::array<std::array<uint32_t, limbi>, 105>;

static constexpr potenze doppi()
{
    potenze t{};
    t[0][0] = 1;
    for (size_t e = 1; e < t.size(); e++) {
        uint32_t riporto = 0;
        for (size_t i = 0; i < limbi; i++) {
            uint32_t x = t[e - 1][i] * 2 + riporto;
            riporto = x >= 1000000000;
            t[e][i] = x - riporto * 1000000000;
        }
    }
    return t;
}

constexpr potenze potenze_di_2 = doppi();

// m * 2^e written in decimal without a division wider than 64 bits.
static char *scrivi_grande(char *p, uint32_t m, int e)
{
    uint32_t l[limbi];
    uint64_t riporto = 0;
    for (int i = 0; i < limbi; i++) {
        uint64_t x = uint64_t(m) * potenze_di_2[size_t(e)][i] + riporto; // below 2^24 * 10^9 + 2^24
        riporto = x / 1000000000;
        l[i] = uint32_t(x % 1000000000);
    }
    int i = limbi - 1;
    while (i > 0 && l[i] == 0)
        i--;
    p = scrivi_u64(p, l[i]);
    while (i-- > 0)
        p = scrivi_nove(p, l[i]);
    return p;
}

char *scrivi_f_grande(char *p, uint32_t b)
{
    uint32_t esp = b >> 23 & 0xff, m = b & 0x7fffff;
    if (esp == 0xff) {
        memcpy(p, m ? "nan" : "inf", 3);
        return p + 3;
    }
    int e = int(esp) - 150;
    m |= UINT32_C(1) << 23;
    p = e < 40 ? scrivi_u64(p, uint64_t(m) << e) : scrivi_grande(p, m, e);
    memcpy(p, ".000000", 7);
    return p + 7;
}
