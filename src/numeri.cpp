#include "numeri.h"

#include <cstdlib>
#include <cstring>

__extension__ typedef unsigned __int128 u128;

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

std::from_chars_result leggi_elem(const char *p, const char *e, float &v)
{
    float x;
    auto r = std::from_chars(p, e, x);
    if (r.ec == std::errc{} && r.ptr == e) {
        v = x;
        return r;
    }
    // from_chars refuses a leading '+', stops at the 'x' of hexadecimal and gives no value
    // out of range; strtof is the reference for all of these, and rarely needed.
    char *fine;
    x = std::strtof(p, &fine);
    if (fine != e || p == e)
        return {p, std::errc::invalid_argument};
    v = x;
    return {e, std::errc{}};
}

static const char coppie[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                             "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                             "8081828384858687888990919293949596979899";

// Writes v in decimal, most significant digit first; returns the end.
static char *scrivi_u64(char *p, uint64_t v)
{
    int n = 1;
    for (uint64_t t = v; t >= 10; t /= 10)
        n++;
    char *q = p + n;
    for (; v >= 100; v /= 100)
        memcpy(q -= 2, coppie + 2 * (v % 100), 2);
    if (v >= 10)
        memcpy(q - 2, coppie + 2 * v, 2);
    else
        q[-1] = char('0' + v);
    return p + n;
}

// Writes exactly 2*k decimal digits of v, zero-padded; returns the end.
static char *scrivi_fisso(char *p, uint64_t v, int k)
{
    char *q = p + 2 * k;
    for (char *r = q; r > p; v /= 100)
        memcpy(r -= 2, coppie + 2 * (v % 100), 2);
    return q;
}

// An integer below 2^128 (the largest float is below it), in pieces of 19 digits.
static char *scrivi_u128(char *p, u128 v)
{
    const uint64_t d19 = UINT64_C(10000000000000000000);
    if (v >> 64 == 0)
        return scrivi_u64(p, uint64_t(v));
    uint64_t basso = uint64_t(v % d19);
    v /= d19;
    if (v >> 64 == 0) {
        p = scrivi_u64(p, uint64_t(v));
    } else {
        p = scrivi_u64(p, uint64_t(v / d19));
        *p++ = char('0' + uint64_t(v % d19) / UINT64_C(1000000000000000000));
        p = scrivi_fisso(p, uint64_t(v % d19) % UINT64_C(1000000000000000000), 9);
    }
    *p++ = char('0' + basso / UINT64_C(1000000000000000000));
    return scrivi_fisso(p, basso % UINT64_C(1000000000000000000), 9);
}

// A float is m * 2^e with m below 2^24, so "%f" needs only integer arithmetic: an integer
// for e >= 0, and otherwise m * 10^6 / 2^-e (below 2^44) rounded half to even.
char *scrivi_f(char *p, float x)
{
    uint32_t b;
    memcpy(&b, &x, sizeof b);
    if (b >> 31)
        *p++ = '-';
    uint32_t esp = b >> 23 & 0xff, m = b & 0x7fffff;
    if (esp == 0xff) {
        memcpy(p, m ? "nan" : "inf", 3);
        return p + 3;
    }
    int e = esp ? int(esp) - 150 : -149;
    if (esp)
        m |= UINT32_C(1) << 23;
    if (e >= 0) {
        p = scrivi_u128(p, u128(m) << e);
        memcpy(p, ".000000", 7);
        return p + 7;
    }
    uint64_t milionesimi = 0; // x * 10^6, rounded
    int k = -e;
    if (k < 64) {
        uint64_t s = uint64_t(m) * 1000000, resto = s & ((UINT64_C(1) << k) - 1);
        uint64_t meta = UINT64_C(1) << (k - 1);
        milionesimi = s >> k;
        if (resto > meta || (resto == meta && (milionesimi & 1)))
            milionesimi++;
    }
    p = scrivi_u64(p, milionesimi / 1000000);
    *p++ = '.';
    return scrivi_fisso(p, milionesimi % 1000000, 3);
}
