#include "input/decimale.h"

#include "base/parola.h"
#include "base/reale.h"
#include "base/simd.h"
#include "input/lettore.h"
#include "input/potenze.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The decimal fast path takes w * 10^q with at most 19 digits in w, since every 19-digit
// integer is below 2^64 (10^19 < 1.8 * 10^19), and |q| <= q_max (potenze.h).
constexpr int cifre_max = 19;

// The float nearest to a fast-path product (see below), given the sign, if no midpoint
// between floats separates the product from the exact value; false otherwise. Zero is exact.
static bool arrotonda(double prodotto, bool neg, float *v)
{
    uint64_t b;
    memcpy(&b, &prodotto, sizeof b);
    int64_t dal_medio = int64_t(b & (2 * medio - 1)) - medio;
    // The product, never negative, is zero, or lies in a binade of the normal floats, 2^-126 to 2^128: read
    // from its exponent bits, with no compare of doubles. Above the largest float and below 2^128, the
    // midpoint test sends the values near the one to infinity to strtof as it does any other.
    bool normale =
        b == 0 || (b >> doppio_frazione_bit) - esp_normale_min <= esp_normale_max - esp_normale_min;
    if ((dal_medio <= margine && dal_medio >= -margine) || !normale)
        return false;
    // The sign goes into the bits: a branch on it would be a coin toss on real data.
    float f = float(prodotto);
    uint32_t b32;
    memcpy(&b32, &f, sizeof b32);
    b32 |= uint32_t(neg) << segno_bit;
    memcpy(v, &b32, sizeof b32);
    return true;
}

// An exponent far outside the range already, where the digits stop adding to it.
constexpr int esp_fuori = 100000;

// The digit that byte b is, or a value above 9: unsigned and 64 bits wide, so that a digit loop
// spends no instruction widening it.
static inline uint64_t cifra(char b) { return uint64_t((unsigned char)b) - '0'; }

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

// The other numbers by loops: past the white space byte that ends the number's token, *v
// stored only then; nullptr otherwise, as where the '\0' after the data ends it. Out of line,
// off the short forms' way.
[[gnu::noinline]] static const char *lunga(const char *p, float *v)
{
    float y;
    const char *fine = analizza_decimale(p, &y);
    if (!fine || !spazio(*fine))
        return nullptr;
    *v = y;
    return fine + 1;
}

#if INC_VETT_SSE2

// The short forms in one pass over a window of 16 bytes, in five stages: 1 the bytes classified
// as bit masks (classifica), 2 the places of the number's parts found from them (trova_parti),
// 3 the exponent read, 4 the digits summed, 5 the product rounded (arrotonda); the rows of four
// tokens at a time (paths/generic/fila.h) name their stages alike, in the same order. No branch
// depends on how many digits each part has: such branches go one way and the other as the
// forms of real data alternate.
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

// Bytes of x in [lo, lo + ampiezza] as 0xff, the others 0.
static __m128i fra(__m128i x, char lo, char ampiezza)
{
    __m128i sopra = _mm_sub_epi8(x, _mm_set1_epi8(lo));
    return _mm_cmpeq_epi8(_mm_min_epu8(sopra, _mm_set1_epi8(ampiezza)), sopra);
}

// Bit i set where byte i of x is 0xff.
static unsigned bit(__m128i x) { return unsigned(_mm_movemask_epi8(x)); }

// The window's bytes by class.
namespace {
struct classi {
    __m128i x;           // the 16 bytes from p
    __m128i byte_cifre;  // 0xff where a digit stands
    unsigned bit_cifre;  // bit i set where byte i is a digit
    unsigned bit_punti;  // and where it is a '.'
    unsigned fine_token; // the first white space or control byte, or 16
};
} // namespace

// Stage 1. Where the token ends comes from the window alone: the next token's start then need
// not wait for this one's parse.
static classi classifica(const char *p)
{
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), byte_cifre = fra(x, '0', 9);
    return {.x = x,
            .byte_cifre = byte_cifre,
            .bit_cifre = bit(byte_cifre),
            .bit_punti = bit(_mm_cmpeq_epi8(x, _mm_set1_epi8(separatore))),
            .fine_token = unsigned(__builtin_ctz(bit(fra(x, '\0', ' ')) | 1u << finestra))};
}

// The places of a number's parts in the window: [segno, fine_interi) the integer digits, then
// the point if punto is 1, then the decimals up to fine_cifre.
namespace {
struct parti {
    unsigned neg, segno; // a '-', or either sign, in front: 1 or 0
    unsigned fine_interi, punto, fine_cifre;
};
} // namespace

// Stage 2: each run of digits ends at the first byte of its place that is no digit.
static parti trova_parti(const char *p, const classi &k)
{
    unsigned char primo = (unsigned char)p[0];
    unsigned neg = primo == '-', segno = neg | (primo == '+');
    unsigned fine_interi = segno + unsigned(__builtin_ctz(~(k.bit_cifre >> segno)));
    unsigned punto = k.bit_punti >> fine_interi & 1;
    unsigned fine_cifre =
        fine_interi + punto + unsigned(__builtin_ctz(~(k.bit_cifre >> (fine_interi + punto))));
    return {.neg = neg, .segno = segno, .fine_interi = fine_interi, .punto = punto, .fine_cifre = fine_cifre};
}

// The exponent after the digits, as printf writes it.
namespace {
struct esponente {
    int valore;   // signed; 0 when there is none
    bool finisce; // the digits end the token, or 'e', a sign and two digits do
};
} // namespace

// Stage 3. Such an exponent is the token's last four bytes, read from where the window says
// the token ends rather than after the digits, so that the reads need not wait for the
// places. They stay within the window: a token of fewer than five bytes has no exponent, and
// its first bytes are read instead.
static esponente leggi_esponente(const char *p, const classi &k, unsigned fine_cifre)
{
    constexpr unsigned esp_n = 4; // 'e', the sign, two digits
    unsigned da = k.fine_token < esp_n ? 0 : k.fine_token - esp_n;
    const char *r = p + da;
    unsigned meno = r[1] == '-';
    bool ha_esp = ((r[0] | 0x20) == 'e') & (fine_cifre + esp_n == k.fine_token) & (meno | (r[1] == '+')) &
                  ((k.bit_cifre >> (da + 2) & 3) == 3);
    int valore = int(cifra(r[2]) * 10 + cifra(r[3]));
    // Masked, not a choice: with and without an exponent alternate in real data.
    return {.valore = (meno ? -valore : valore) & -int(ha_esp),
            .finisce = ha_esp || fine_cifre == k.fine_token};
}

// Stage 4: the digits up to fine_cifre, each decimal ten times over, as if it stood one place
// to its left, so that over the point the digits are one run; each is then weighted by
// 10^(15 - i) at its place i and all are summed as one integer below 10^17: pairs, quads and
// eights of places in 16-, 32- and 64-bit lanes, the first of each weighing 10, 100 and 10^4
// times the second (the SSE2 form of the SWAR sum of eight digits in fast_float and
// simdjson), then the two eights. A byte may hold up to 90. The units digit, at fine_interi
// - 1, weighs 10^(16 - fine_interi).
static int64_t somma_cifre(const classi &k, const parti &s)
{
    __m128i cifre = _mm_and_si128(_mm_and_si128(_mm_sub_epi8(k.x, _mm_set1_epi8('0')), k.byte_cifre),
                                  primi_n(s.fine_cifre));
    __m128i decimali = _mm_andnot_si128(primi_n(s.fine_interi), cifre);
    cifre = _mm_add_epi8(cifre, _mm_add_epi8(_mm_slli_epi16(decimali, 3), decimali)); // + 9 times
    __m128i coppie =
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(cifre, _mm_set1_epi16(0xff)), _mm_set1_epi16(10)),
                      _mm_srli_epi16(cifre, 8));
    __m128i quartine = _mm_madd_epi16(coppie, _mm_set1_epi32(1 << 16 | 100));
    __m128i otto =
        _mm_add_epi64(_mm_mul_epu32(quartine, _mm_set1_epi64x(10000)), _mm_srli_epi64(quartine, 32));
    return int64_t(corsia_bassa(otto)) * cento_milioni + int64_t(corsia_alta(otto));
}

// Inline in both callers: the row's loop below gains a tenth of its time by it.
[[gnu::always_inline]] static inline const char *breve(const char *p, const classi &k, float *v)
{
    parti s = trova_parti(p, k);
    esponente esp = leggi_esponente(p, k, s.fine_cifre);
    // The number is the whole token, and white space ends it: not the '\0' after the data.
    // Within the window, that byte is a control byte or a space, whose bit in the mask of
    // white space says which.
    unsigned byte_fine = (unsigned char)p[k.fine_token];
    bool forma = (s.fine_cifre != s.segno + s.punto) & (k.fine_token < finestra) & esp.finisce &
                 unsigned(spazi >> (byte_fine & 63));
    // The sum is w * 10^(16 - fine_interi): the value is w times 10 to this. Stage 5, the
    // rounding, where the form and the power allow it.
    int q = int(s.fine_interi) - finestra + esp.valore;
    if (forma && q >= -q_max && q <= q_max &&
        arrotonda(double(somma_cifre(k, s)) * pot10[q + q_max], s.neg, v))
        return p + k.fine_token + 1;
    return lunga(p, v);
}

const char *analizza_breve(const char *p, float *v) { return breve(p, classifica(p), v); }

// Software pipelining: the next token's window is read and classified before this token's
// parse, at the place where this one's white space ends it, which is where the next one
// starts but for runs of white space. Read from at most one byte past the '\0' after the
// data, it stays within the spare bytes.
static_assert(1 + finestra <= breve_max, "the next window, from past the '\\0', is within reach");
int32_t analizza_fila(const char **t, float *v, int32_t m)
{
    if (m <= 0)
        return 0;
    const char *p = *t;
    while (spazio(*p))
        p++;
    classi k = classifica(p);
    int32_t presi = 0;
    for (; presi < m; presi++) {
        const char *dopo = p + k.fine_token + 1;
        classi k_dopo = classifica(dopo);
        const char *fine = breve(p, k, &v[presi]); // stored only where the token is taken
        if (!fine)
            break;
        p = fine;
        if (p != dopo || k_dopo.fine_token == 0) { // a longer token, or more white space
            while (spazio(*p))
                p++;
            k_dopo = classifica(p);
        }
        k = k_dopo;
    }
    *t = p;
    return presi;
}

#else

const char *analizza_breve(const char *p, float *v) { return lunga(p, v); }

int32_t analizza_fila(const char **t, float *v, int32_t m)
{
    if (m <= 0)
        return 0;
    const char *p = *t;
    while (spazio(*p)) // usually none; the '\0' after the data stops it
        p++;
    int32_t presi = 0;
    for (; presi < m; presi++) {
        const char *fine = lunga(p, &v[presi]); // stored only where the token is taken
        if (!fine)
            break;
        for (p = fine; spazio(*p);)
            p++;
    }
    *t = p;
    return presi;
}

#endif
