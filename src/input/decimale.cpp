#include "input/decimale.h"

#include "base/parola.h"
#include "base/reale.h"
#include "base/simd.h"
#include "input/lettore.h"
#include "input/passi.h"
#include "input/potenze.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The decimal fast path takes w * 10^q with at most 19 digits in w, since every 19-digit
// integer is below 2^64 (10^19 < 1.8 * 10^19), and |q| <= q_max (potenze.h).
constexpr int cifre_max = 19;

// An exponent far outside the range already, where the digits stop adding to it.
constexpr int esp_fuori = 100000;

// A number's digits as an integer w, so that its value is w * 10^q.
namespace {
struct cifre_lette {
    const char *dopo; // the byte after the last digit
    uint64_t w;       // exact while there are at most cifre_max digits
    int n;            // how many digits there are in all
    int q;            // minus the number of decimals
};
} // namespace

// Stage 1: the integer digits, then the point and the decimals, as one run of digits.
static cifre_lette leggi_cifre(const char *p)
{
    uint64_t w = 0;
    const char *prima = p;
    for (uint64_t cf; (cf = cifra(*p)) <= 9; p++)
        w = w * 10 + cf;
    int n = int(p - prima), q = 0;
    if (*p == separatore) {
        const char *decimali = ++p;
        for (uint64_t cf; (cf = cifra(*p)) <= 9; p++)
            w = w * 10 + cf;
        q = -int(p - decimali);
        n -= q;
    }
    return {.dopo = p, .w = w, .n = n, .q = q};
}

// Stage 2: the exponent at p, if any, added to *q: 'e' or 'E', an optional sign, and digits,
// as for strtof an exponent only if digits follow. Returns where the number ends. Each byte
// is read only after a digit, so never past the byte that ends the number.
static const char *leggi_esponente_lungo(const char *p, int *q)
{
    if ((*p | 0x20) != 'e')
        return p;
    const char *r = p + 1;
    bool meno = *r == '-';
    r += meno || *r == '+';
    unsigned cf0 = unsigned(r[0] - '0'), cf1;
    if (cf0 > 9)
        return p;
    int valore = 0;
    if ((cf1 = unsigned(r[1] - '0')) <= 9 && unsigned(r[2] - '0') > 9) {
        // Two digits, as printf writes every float's exponent: no loop to leave.
        valore = int(cf0 * 10 + cf1);
        r += 2;
    } else {
        for (; unsigned(*r - '0') <= 9; r++)
            valore = std::min(valore * 10 + (*r - '0'), esp_fuori);
    }
    *q += meno ? -valore : valore;
    return r;
}

// Clinger's fast path, widened: with w the digits as an integer, w * 10^q in double takes
// three roundings (w itself, the power of ten, the product), so it lies within 3 units in its
// last place of the exact value, 2^29 times finer than the float grid. Unless it lies that
// close to a midpoint between two floats, no midpoint separates it from the exact value, and
// rounding it to float gives the correctly rounded float. The rest (near-midpoints, more
// digits, larger exponents, results outside the normal range, where the float grid thins
// or ends) take strtof, which is correctly rounded and reads exactly this far, as the byte
// where this number stops cannot continue it.
const char *analizza_decimale(const char *p, float *v)
{
    const char *inizio = p;
    bool neg = *p == '-';
    p += neg || *p == '+';
    cifre_lette lette = leggi_cifre(p);
    if (lette.n == 0)
        return nullptr;
    int q = lette.q;
    const char *fine = leggi_esponente_lungo(lette.dopo, &q);
    // Stage 3: the rounding, by the fast path where it is sure, or else by strtof.
    bool sicuro = lette.n <= cifre_max && q >= -q_max && q <= q_max &&
                  arrotonda(double(lette.w) * pot10[q + q_max], neg, v);
    if (!sicuro)
        *v = strtof(inizio, nullptr);
    return fine;
}

[[gnu::noinline]] const char *analizza_lunga(const char *p, float *v)
{
    float y;
    const char *fine = analizza_decimale(p, &y);
    if (!fine || !spazio(*fine))
        return nullptr;
    *v = y;
    return fine + 1;
}

// Where the build has SSE2, the short forms and the run are its own (paths/sse2/fila.cpp);
// elsewhere, these.
#if !INC_VETT_SSE2

const char *analizza_breve(const char *p, float *v) { return analizza_lunga(p, v); }

int32_t analizza_fila(const char **t, float *v, int32_t m)
{
    if (m <= 0)
        return 0;
    const char *p = *t;
    while (spazio(*p)) // usually none; the '\0' after the data stops it
        p++;
    int32_t presi = 0;
    for (; presi < m; presi++) {
        const char *fine = analizza_lunga(p, &v[presi]); // stored only where the token is taken
        if (!fine)
            break;
        for (p = fine; spazio(*p);)
            p++;
    }
    *t = p;
    return presi;
}

#endif
