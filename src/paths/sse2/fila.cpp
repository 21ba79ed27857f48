#include "input/decimale.h"

#include "base/parola.h"
#include "base/simd.h"
#include "input/lettore.h"
#include "input/passi.h"
#include "input/potenze.h"

#include <cstdint>

#if INC_VETT_SSE2

namespace {

// The short forms in one pass over a window of 16 bytes, in five stages: 1 the bytes classified
// as bit masks (classifica), 2 the places of the number's parts found from them (trova_parti),
// 3 the exponent read, 4 the digits summed, 5 the product rounded (arrotonda); the runs of four
// tokens at a time (paths/generic/fila.h) name their stages alike, in the same order. No branch
// depends on how many digits each part has: such branches go one way and the other as the
// forms of real data alternate.
constexpr int finestra = 16;
static_assert(finestra + 5 <= breve_max, "past a full window: the 'e', a sign and three exponent bytes");

// 0xff in the first 16 bytes: the 16 read from primi + 16 - n have n of them.
alignas(finestra) const unsigned char primi[2 * finestra] = {
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
};
static_assert(sizeof primi >= 2 * size_t(finestra), "primi_n(0) reads the 16 bytes after the 0xff ones");
__m128i primi_n(unsigned n)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(primi + finestra - n));
}

// Bytes of x in [lo, lo + ampiezza] as 0xff, the others 0.
__m128i fra(__m128i x, char lo, char ampiezza)
{
    __m128i sopra = _mm_sub_epi8(x, _mm_set1_epi8(lo));
    return _mm_cmpeq_epi8(_mm_min_epu8(sopra, _mm_set1_epi8(ampiezza)), sopra);
}

// Bit i set where byte i of x is 0xff.
unsigned bit(__m128i x) { return unsigned(_mm_movemask_epi8(x)); }

// The window's bytes by class.
struct classi {
    __m128i x;           // the 16 bytes from p
    __m128i byte_cifre;  // 0xff where a digit stands
    unsigned bit_cifre;  // bit i set where byte i is a digit
    unsigned bit_punti;  // and where it is a '.'
    unsigned fine_token; // the first white space or control byte, or 16
};

// Stage 1. Where the token ends comes from the window alone: the next token's start then need
// not wait for this one's parse.
classi classifica(const char *p)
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
struct parti {
    unsigned neg, segno; // a '-', or either sign, in front: 1 or 0
    unsigned fine_interi, punto, fine_cifre;
};

// Stage 2: each run of digits ends at the first byte of its place that is no digit.
parti trova_parti(const char *p, const classi &k)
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
struct esponente {
    int valore;   // signed; 0 when there is none
    bool finisce; // the digits end the token, or 'e', a sign and two digits do
};

// Stage 3. Such an exponent is the token's last four bytes, read from where the window says
// the token ends rather than after the digits, so that the reads need not wait for the
// places. They stay within the window: a token of fewer than five bytes has no exponent, and
// its first bytes are read instead.
esponente leggi_esponente(const char *p, const classi &k, unsigned fine_cifre)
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
int64_t somma_cifre(const classi &k, const parti &s)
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
    return int64_t(parola_bassa(otto)) * cento_milioni + int64_t(parola_alta(otto));
}

// Inline in both callers: the run's loop below gains a tenth of its time by it.
[[gnu::always_inline]] inline const char *breve(const char *p, const classi &k, float *v)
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
    return analizza_lunga(p, v);
}

} // namespace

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

#endif
