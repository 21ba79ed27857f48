#include "fila_avx512.h"

#include "decimale.h"
#include "lettore.h"
#include "parola.h"
#include "reale.h"
#include "simd.h"

#include <algorithm>
#include <cstdint>

#if INC_VETT_AVX512
#include "avx512.h"

// The row in two passes over the buffered data, so that neither waits on the other: the first
// finds where the tokens start, 64 bytes at a time; the second parses them four at a time, in
// the four 16-byte lanes of one register, each lane one token's window. A token that the lanes
// cannot take (more than 15 bytes, an exponent other than a sign and two digits, a product near
// a midpoint, anything that is not a decimal) goes to analizza_breve, the one-token way.

// --- Pass 1: where the tokens start -------------------------------------------------------

constexpr int byte_blocco = 64; // the bytes of a block
// Blocks read ahead of the parse at a time, a round; the starts wait in a queue (coda_max).
constexpr int blocchi_giro = 32;
// A block holds at most 32 starts (every other byte), and its extraction writes up to 7 more;
// a block is read only while that much room is left.
constexpr int inizi_blocco_max = byte_blocco / 2 + 7;

// Bit i set where byte i of the 64 at p is white space: ' ', or '\t' to '\r'.
INC_VETT_AVX512_TARGET static inline uint64_t bit_spazi(const char *p)
{
    __m512i x = _mm512_loadu_si512(p);
    return _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8(' ')) |
           _mm512_cmple_epu8_mask(_mm512_sub_epi8(x, _mm512_set1_epi8('\t')), _mm512_set1_epi8('\r' - '\t'));
}

// Appends to coda, from its n-th place, the starts in the block at b: token bytes after white
// space, with pieno_prima the last byte before the block (1: a token byte). Returns the new n.
INC_VETT_AVX512_TARGET static inline int inizi_blocco(const char *b, uint64_t &pieno_prima, const char **coda,
                                                      int n)
{
    uint64_t pieni = ~bit_spazi(b);
    uint64_t inizi = pieni & ~(pieni << 1 | pieno_prima);
    pieno_prima = pieni >> (byte_blocco - 1);
    // Eight at a time, without a branch on each: most blocks take one round. Past the last
    // start a place is written but not counted (the top bit keeps the count of zeros defined).
    int k = __builtin_popcountll(inizi);
    for (const char **q = coda + n; q < coda + n + k; q += 8)
        for (int j = 0; j < 8; j++) {
            q[j] = b + __builtin_ctzll(inizi | uint64_t(1) << (byte_blocco - 1));
            inizi &= inizi - 1;
        }
    return n + k;
}

// --- Pass 2: four tokens at once ----------------------------------------------------------

// Each token's window is a 16-byte lane, so each 64-bit mask of the register's bytes holds the
// four tokens as four 16-bit lanes: uno has each lane's lowest bit, cima its top one.
constexpr int corsia = 16, corsie = 4;
constexpr uint64_t uno = 0x0001000100010001, cima = uno << (corsia - 1), sotto_cima = ~cima;
// The lanes where 'e', a sign and two digits still fit after the digits' end: places 0 to 11.
constexpr uint64_t spazio_esp = 0x0fff0fff0fff0fff;
constexpr int esp_n = 4; // 'e', the sign, two digits

// The lowest set bit of each lane, every lane non-zero: x - uno borrows within each lane alone.
static inline uint64_t minimo(uint64_t x) { return x & ~(x - uno); }

// cima set in each lane that is not zero: its low 15 bits plus 0x7fff carry into the top one,
// and no lane's sum carries out of it.
static inline uint64_t non_zero(uint64_t x) { return (((x & sotto_cima) + sotto_cima) | x) & cima; }

// The lanes' lowest bits as bits 0 to 3: lane i's, at 16 i, times 2^(15 (3 - i)) lands on
// 45 + i, and the multiply's other partial products land on bits apart from those, no two
// on one, so nothing carries.
constexpr int passo = corsia - 1;
constexpr uint64_t raccogli = UINT64_C(1) << 3 * passo | UINT64_C(1) << 2 * passo | UINT64_C(1) << passo | 1;
static inline unsigned per_corsia(uint64_t x) { return unsigned((x & uno) * raccogli >> 3 * passo) & 0xf; }

// x, held in a general register: GCC 12 would keep some masks in mask registers, whose
// operations are fewer and slower, moving them to and fro.
static inline uint64_t generale(uint64_t x)
{
    __asm__("" : "+r"(x));
    return x;
}

// Where each token's parts lie, as one bit a lane at the place of each, and what it is.
namespace {
struct parti {
    uint64_t cifre;    // the digits of the number, both sides of the point
    uint64_t decimali; // those after the point
    uint64_t interi;   // the places before the end of the integer digits (their count is
                       // the place of that end)
    uint64_t esp_piu;  // the 'e' of an exponent "e+DD", or "e-DD" below
    uint64_t esp_meno; //
    uint64_t neg;      // the lane's first bit, where the token starts with '-'
    uint64_t buone;    // cima in each lane whose token is such a number, all of it
};
} // namespace

// Stages 1 and 2, as decimale.cpp names them: the bytes by class, eight compares; then the
// places of the number's parts, from the masks with plain integer arithmetic on all four lanes
// at once.
INC_VETT_AVX512_TARGET static inline parti trova_parti(__m512i x)
{
    uint64_t cifre =
        generale(_mm512_cmple_epu8_mask(_mm512_sub_epi8(x, _mm512_set1_epi8('0')), _mm512_set1_epi8(9)));
    uint64_t punti = generale(_mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8(separatore))) & sotto_cima;
    uint64_t fini = generale(_mm512_cmple_epu8_mask(x, _mm512_set1_epi8(' '))); // white space or control
    uint64_t spazi_veri = generale(
        _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8(' ')) |
        _mm512_cmple_epu8_mask(_mm512_sub_epi8(x, _mm512_set1_epi8('\t')), _mm512_set1_epi8('\r' - '\t')));
    uint64_t meno = generale(_mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('-')));
    uint64_t segni = meno | generale(_mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('+')));
    uint64_t e =
        generale(_mm512_cmpeq_epi8_mask(_mm512_or_si512(x, _mm512_set1_epi8(0x20)), _mm512_set1_epi8('e')));

    // The token ends at its first white space or control byte; a lane without one ends at the
    // top, which then fails the test of white space below unless its byte is one.
    uint64_t fine = minimo(fini | cima);
    // The digits start after a sign in the first place. Adding a run's first bit to the digit
    // mask carries through the run and stops at the first byte that is not a digit: that is
    // where the run ends. The top place counts as no digit, so no carry leaves a lane; a
    // token that reaches it is longer than the window and fails anyway.
    uint64_t da = uno + (segni & uno);
    uint64_t d = cifre & sotto_cima;
    uint64_t fine_interi = (d + da) & ~d;
    uint64_t dopo_punto = fine_interi + (fine_interi & punti); // one place on, over a point
    uint64_t fine_cifre = (d + dopo_punto) & ~d;
    // An exponent of 'e', a sign and two digits right after the digits: its bits at the 'e',
    // the bytes after it read by shifting their masks down to it, within the lane (places up
    // to 11 read up to 14).
    uint64_t esp = fine_cifre & spazio_esp & e & segni >> 1 & cifre >> 2 & cifre >> 3;
    uint64_t esp_meno = esp & meno >> 1;
    // The number is the whole token: the token ends where its digits do, or four places on.
    uint64_t fine_numero = (fine_cifre & ~esp) | esp << esp_n;
    uint64_t numero = (fine_cifre - da) & cifre; // fine_cifre - da: the places from da up to it
    uint64_t buone = non_zero(fine & spazi_veri) & non_zero(numero) & ~non_zero(fine ^ fine_numero);
    return {.cifre = numero,
            .decimali = numero & ~(fine_interi - uno),
            .interi = fine_interi - uno,
            .esp_piu = esp & ~esp_meno,
            .esp_meno = esp_meno,
            .neg = meno & uno,
            .buone = buone};
}

// Stage 3, the exponent: q = f - 16 + the exponent, f the place where the integer digits end,
// counted from interi, and the exponent's digits summed in place, both by sums of absolute
// differences against zero, the negative exponents in a sum of their own.
// Stage 4, the digits: each decimal ten times over, as if it stood one place to its left, so
// that over the point the digits are one run; then the places weighted by 10^(15 - i) and
// summed by pairs, quads and eights (byte and word multiply-adds, then 32 x 32 -> 64 bits),
// and the two eights of each lane. The sum is w * 10^(16 - f); it is below 10^17, since a
// byte holds at most 90.
// Each stands in the low 64 bits of its lane; the high ones are left as they come, and nothing
// reads them.
constexpr int q_gamma = 64; // q + q_gamma indexes the powers of ten below
namespace {
struct somme {
    __m512i w, q; // w, and q + q_gamma
};
} // namespace
INC_VETT_AVX512_TARGET static inline somme esponente_e_cifre(__m512i x, const parti &s)
{
    const __m512i zero = _mm512_setzero_si512();
    // A digit's value, and ten times it, in every byte: only the digits' are kept below, so
    // the other bytes need no mask, and these need not wait for the places.
    __m512i c = _mm512_sub_epi8(x, _mm512_set1_epi8('0'));
    __m512i c2 = _mm512_add_epi8(c, c),
            c8 = _mm512_add_epi8(_mm512_add_epi8(c2, c2), _mm512_add_epi8(c2, c2));
    __m512i c10 = _mm512_add_epi8(c8, c2);

    // Stage 3: f ones and the exponent's digits, tens ten times over, in the bytes they stand in.
    __m512i piu = _mm512_mask_mov_epi8(_mm512_maskz_mov_epi8(s.esp_piu << 2, c10), s.esp_piu << 3, c);
    piu = _mm512_mask_mov_epi8(piu, s.interi, _mm512_set1_epi8(1));
    __m512i meno = _mm512_mask_mov_epi8(_mm512_maskz_mov_epi8(s.esp_meno << 2, c10), s.esp_meno << 3, c);
    __m512i q = _mm512_sub_epi64(_mm512_sad_epu8(piu, zero), _mm512_sad_epu8(meno, zero));
    q = _mm512_add_epi64(q, _mm512_bsrli_epi128(q, 8));
    q = _mm512_add_epi64(q, _mm512_set1_epi64(q_gamma - corsia));

    // Stage 4: the digits, the decimals ten times over.
    __m512i pesi = _mm512_mask_mov_epi8(_mm512_maskz_mov_epi8(s.cifre, c), s.decimali, c10);
    __m512i coppie = _mm512_maddubs_epi16(pesi, _mm512_set1_epi16(1 << 8 | 10));
    __m512i quartine = _mm512_madd_epi16(coppie, _mm512_set1_epi32(1 << 16 | 100));
    __m512i otto = _mm512_add_epi64(_mm512_mul_epu32(quartine, _mm512_set1_epi64(10000)),
                                    _mm512_srli_epi64(quartine, 32));
    __m512i w = _mm512_add_epi64(_mm512_mul_epu32(otto, _mm512_set1_epi64(cento_milioni)),
                                 _mm512_bsrli_epi128(otto, 8));
    return {.w = w, .q = q};
}

// 10^q for q + q_gamma from 0 to 128 as 10^(16 a - 64) * 10^b, a = (q + 64) / 16, b its
// remainder, each factor from a 16-entry permute of two registers: the powers 10^b are exact,
// 10^(16 a - 64) the doubles nearest. So w * 10^q takes four roundings (w, the power, the two
// products) and lies within 4 units of its last place of the exact value: far inside the
// margin that the test below keeps (decimale.cpp keeps the same, for its three).
constexpr int q_fuori = 2 * q_gamma; // the largest index
alignas(64) static const double pot16[16] = {1e-64, 1e-48, 1e-32, 1e-16, 1e0, 1e16, 1e32, 1e48, 1e64};
alignas(64) static const
    double pot1[16] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

INC_VETT_AVX512_TARGET static inline __m512d potenza(__m512i i)
{
    __m512d p16 =
        _mm512_permutex2var_pd(_mm512_load_pd(pot16), _mm512_srli_epi64(i, 4), _mm512_load_pd(pot16 + 8));
    __m512d p1 = _mm512_permutex2var_pd(_mm512_load_pd(pot1), i, _mm512_load_pd(pot1 + 8));
    return _mm512_mul_pd(p16, p1);
}

namespace {
struct quattro {
    __m128 f;    // the four floats
    unsigned ok; // bit i set where lane i's float is the token's, correctly rounded
};
} // namespace

// The low 64 bits of each lane, where a sum stands: the even ones of eight.
constexpr __mmask8 basse = 0x55;

// Bits 0, 2, 4 and 6 of k as bits 0 to 3.
static inline unsigned pari(unsigned k)
{
    k &= basse;
    k = (k | k >> 1) & 0x33;
    return (k | k >> 2) & 0x0f;
}

// Stage 5, the product and its test against the float grid, as arrotonda in decimale.cpp
// makes it, with its constants (decimale.h): far enough from a midpoint, and within the normal
// floats' binades, float(d) is the correctly rounded float. All in the low 64 bits of each lane:
// the sums need not be moved together first, which would make the power wait for the digits.
INC_VETT_AVX512_TARGET static inline quattro arrotonda4(somme z, const parti &s)
{
    __mmask8 in_tabella = _mm512_cmple_epu64_mask(z.q, _mm512_set1_epi64(q_fuori));
    __m512d d = _mm512_mul_pd(_mm512_cvtepi64_pd(z.w), potenza(z.q));
    __m512i b = _mm512_castpd_si512(d);
    // Outside [medio - margine, medio + margine]: off by margine, the interval starts at 0.
    __m512i basso = _mm512_and_si512(b, _mm512_set1_epi64(2 * medio - 1));
    __mmask8 lontano = _mm512_cmpgt_epu64_mask(_mm512_sub_epi64(basso, _mm512_set1_epi64(medio - margine)),
                                               _mm512_set1_epi64(2 * margine));
    __m512i esp =
        _mm512_sub_epi64(_mm512_srli_epi64(b, doppio_frazione_bit), _mm512_set1_epi64(esp_normale_min));
    __mmask8 normale = _mm512_cmple_epu64_mask(esp, _mm512_set1_epi64(esp_normale_max - esp_normale_min)) |
                       _mm512_cmpeq_epi64_mask(b, _mm512_setzero_si512());
    // The four floats together, then the sign into their bits, as one masked or.
    __m256 f8 = _mm512_cvtpd_ps(d);
    __m128i f = _mm_castps_si128(
        _mm256_castps256_ps128(_mm256_permutexvar_ps(_mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6), f8)));
    f = _mm_mask_or_epi32(f, __mmask8(per_corsia(s.neg)), f,
                          _mm_set1_epi32(int32_t(UINT32_C(1) << segno_bit)));
    return {.f = _mm_castsi128_ps(f),
            .ok = pari(in_tabella & lontano & normale) & per_corsia(s.buone >> (corsia - 1))};
}

// The four tokens whose windows start at p[0] to p[3].
INC_VETT_AVX512_TARGET static inline quattro analizza_quattro(const char *const *p)
{
    __m512i x = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p[0])));
    x = _mm512_inserti32x4(x, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p[1])), 1);
    x = _mm512_inserti32x4(x, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p[2])), 2);
    x = _mm512_inserti32x4(x, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p[3])), 3);
    parti s = trova_parti(x);
    return arrotonda4(esponente_e_cifre(x, s), s);
}

// The lanes of a four not all taken, in order: a lane's own float, or the token the one-token
// way. Returns how many were taken; the first one not taken ends the row.
[[gnu::noinline]] INC_VETT_AVX512_TARGET static int uno_a_uno(const char *const *p, quattro r, float *v)
{
    alignas(16) float f[corsie];
    _mm_store_ps(f, r.f);
    for (int i = 0; i < corsie; i++) {
        if (r.ok >> i & 1)
            v[i] = f[i];
        else if (!analizza_breve(p[i], &v[i]))
            return i;
    }
    return corsie;
}

// The fours from p[0] on, to p[fino] at the most, while each is taken whole: their floats
// into v, in order; returns how many tokens were taken. A loop without a call, so that its
// constants stay in registers.
[[gnu::noinline]] INC_VETT_AVX512_TARGET static int quattro_a_quattro(const char *const *p, int fino,
                                                                      float *v)
{
    int i = 0;
    for (; i < fino; i += corsie) {
        quattro r = analizza_quattro(p + i);
        if (r.ok != (1u << corsie) - 1)
            break;
        _mm_storeu_ps(v + i, r.f);
    }
    return i;
}

// The tokens of the blocks that lie wholly before the data's end, then the rest by the SSE2
// row. A token's window, from a start before fine, stays within the reader's spare bytes, as
// does analizza_breve from there. The queue keeps one start beyond the fours it hands out, so
// that where the row goes on is always a start in it.
static_assert(corsia <= lettore_coda, "a window from the last byte of data stays in the buffer");
// The queue holds what a round needs: the starts that the last round left (a four's at the
// most, as the fours end where fewer than a four and the one beyond are left), the starts of
// the round's blocks but its last, and room for the last one's extraction; rounded up to a
// whole number of 64 places, the size at which the row was measured.
constexpr int coda_min = corsie + (blocchi_giro - 1) * byte_blocco / 2 + inizi_blocco_max;
constexpr int coda_max = (coda_min + 63) / 64 * 64;
INC_VETT_AVX512_TARGET int32_t analizza_fila_avx512(const char **t, const char *fine, float *v, int32_t m)
{
    if (m <= 0)
        return 0;
    const char *p = *t;
    while (spazio(*p))
        p++;
    const char *coda[coda_max];
    int n = 0;
    const char *b = p;
    uint64_t pieno_prima = 0;
    int32_t c = 0;
    while (c + corsie <= m) {
        for (int k = 0; (k < blocchi_giro || n < corsie + 1) && fine - b >= byte_blocco &&
                        n <= coda_max - inizi_blocco_max;
             k++, b += byte_blocco)
            n = inizi_blocco(b, pieno_prima, coda, n);
        // The fours that start before coda[n - corsie], and no more than m - c tokens.
        int fino = std::min(n - corsie, int(std::min<int32_t>(m - c - corsie + 1, coda_max)));
        if (fino <= 0)
            break;
        int i = 0;
        while (true) {
            int presi = quattro_a_quattro(coda + i, fino - i, v + c);
            i += presi;
            c += presi;
            if (i >= fino)
                break;
            // A four not all taken: each of its lanes in turn.
            presi = uno_a_uno(coda + i, analizza_quattro(coda + i), v + c);
            if (presi < corsie) {
                *t = coda[i + presi];
                return c + presi;
            }
            i += corsie;
            c += corsie;
        }
        // The starts not yet parsed go to the front.
        for (int k = i; k < n; k++)
            coda[k - i] = coda[k];
        n -= i;
    }
    if (n > 0)
        p = coda[0];
    int32_t resto = analizza_fila(&p, v + c, m - c);
    *t = p;
    return c + resto;
}

#else

int32_t analizza_fila_avx512(const char **t, const char *, float *v, int32_t m)
{
    return analizza_fila(t, v, m);
}

#endif
