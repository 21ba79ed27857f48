// The AVX-512 run's operations, for the generic run (generic/fila.h), which avx512/fila.cpp
// includes after them, inside its unnamed namespace and the set's target region: a block's
// white space as a 64-bit mask, the four windows in one register, their classes, the exponent's
// and the digits' sums, the float conversions and the test of the float grid, the floats
// stored. Includes nothing of its own: avx512/fila.cpp includes what it names. No allocation.

// --- Pass 1: where the tokens start -------------------------------------------------------

// Bit i set where byte i of the 64 at p is white space: ' ', or '\t' to '\r'.
inline uint64_t bit_spazi(const char *p)
{
    __m512i x = _mm512_loadu_si512(p);
    return _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8(' ')) |
           _mm512_cmple_epu8_mask(_mm512_sub_epi8(x, _mm512_set1_epi8('\t')), _mm512_set1_epi8('\r' - '\t'));
}

// The starts are left to the compiler: built eight at a time in an AVX-512 register and stored
// by one write, they take fewer instructions than through general registers.
constexpr bool inizi_dai_generali = false;

// --- Pass 2: four tokens at once ----------------------------------------------------------

// x, held in a general register: GCC 12 would keep some masks in mask registers, whose
// operations are fewer and slower, moving them to and fro.
inline uint64_t generale(uint64_t x)
{
    __asm__("" : "+r"(x));
    return x;
}

// Stage 1: the bytes by class, eight compares, each mask then moved to a general register for
// the arithmetic of stage 2 (generic/corsie.h).
[[gnu::always_inline]] inline classi_corsie classifica(__m512i x)
{
    uint64_t meno = generale(_mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('-')));
    return {
        .cifre =
            generale(_mm512_cmple_epu8_mask(_mm512_sub_epi8(x, _mm512_set1_epi8('0')), _mm512_set1_epi8(9))),
        .punti = generale(_mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8(separatore))),
        .fini = generale(_mm512_cmple_epu8_mask(x, _mm512_set1_epi8(' '))),
        .spazi_veri = generale(_mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8(' ')) |
                               _mm512_cmple_epu8_mask(_mm512_sub_epi8(x, _mm512_set1_epi8('\t')),
                                                      _mm512_set1_epi8('\r' - '\t'))),
        .meno = meno,
        .segni = meno | generale(_mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('+'))),
        // 'E' | 0x20 is 'e': ASCII's letters differ from their capitals by that bit alone.
        .e = generale(
            _mm512_cmpeq_epi8_mask(_mm512_or_si512(x, _mm512_set1_epi8(0x20)), _mm512_set1_epi8('e'))),
    };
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
// Four tokens' floats, and which of them are right.
struct quaterna {
    __m128 f;    // the four floats
    unsigned ok; // bit i set where lane i's float is the token's, correctly rounded
};

constexpr int q_gamma = 64; // q + q_gamma indexes the powers of ten below
struct somme {
    __m512i w, q; // w, and q + q_gamma
};
[[gnu::always_inline]] inline somme esponente_e_cifre(__m512i x, const parti_corsie &s)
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
// margin that the test below keeps (input/passi.h keeps the same, for its three). Both factors'
// tables are taken from potenze.h's.
constexpr int q_fuori = 2 * q_gamma; // the largest index
static_assert(q_gamma <= q_max, "10^-q_gamma is in potenze.h's table");
struct sedici_potenze {
    alignas(64) double d[16];
};
// 10^(primo + passo k) for k below n, the rest zeros.
constexpr sedici_potenze potenze_da(int primo, int passo, int n)
{
    sedici_potenze t{};
    for (int k = 0; k < n; k++)
        t.d[k] = pot10[q_max + primo + passo * k];
    return t;
}
constexpr sedici_potenze pot16 = potenze_da(-q_gamma, 16, q_fuori / 16 + 1), pot1 = potenze_da(0, 1, 16);

// Each table in two registers: its doubles from 0, and from doppi_reg on.
constexpr int doppi_reg = int(sizeof(__m512d) / sizeof(double));
inline __m512d potenza(__m512i i)
{
    __m512d p16 = _mm512_permutex2var_pd(_mm512_load_pd(pot16.d), _mm512_srli_epi64(i, 4),
                                         _mm512_load_pd(pot16.d + doppi_reg));
    __m512d p1 = _mm512_permutex2var_pd(_mm512_load_pd(pot1.d), i, _mm512_load_pd(pot1.d + doppi_reg));
    return _mm512_mul_pd(p16, p1);
}

// The low 64 bits of each lane, where a sum stands: the even ones of eight.
constexpr __mmask8 basse = 0x55;

// Bits 0, 2, 4 and 6 of k as bits 0 to 3.
inline unsigned pari(unsigned k)
{
    k &= basse;
    k = (k | k >> 1) & 0x33;
    return (k | k >> 2) & 0x0f;
}

// Stage 5, the product and its test against the float grid, as arrotonda in input/passi.h
// makes it, with its constants (passi.h): far enough from a midpoint, and within the normal
// floats' binades, float(d) is the correctly rounded float. All in the low 64 bits of each lane:
// the sums need not be moved together first, which would make the power wait for the digits.
[[gnu::always_inline]] inline quaterna arrotonda4(somme z, const parti_corsie &s)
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

// The windows of the four tokens that start at p[0] to p[3], a 128-bit lane each.
[[gnu::always_inline]] inline __m512i carica_finestre(const char *const *p)
{
    __m512i x = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p[0])));
    x = _mm512_inserti32x4(x, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p[1])), 1);
    x = _mm512_inserti32x4(x, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p[2])), 2);
    return _mm512_inserti32x4(x, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p[3])), 3);
}

// The four floats of a quaterna into v.
inline void salva4(float *v, const quaterna &r) { _mm_storeu_ps(v, r.f); }
