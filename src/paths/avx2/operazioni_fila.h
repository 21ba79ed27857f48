// The AVX2 run's operations, for the generic run (generic/fila.h), which avx2/fila.cpp includes
// after them, inside its unnamed namespace and the set's target region: a block's white space
// as a 64-bit mask, the four windows in two registers, their classes, the exponent's and the
// digits' sums, the float conversions and the test of the float grid, the floats stored.
// Includes nothing of its own: avx2/fila.cpp includes what it names. No allocation.

// The mask of the bytes of a and b whose top bit is set, a's bytes as bits 0 to 31.
inline uint64_t unisci(__m256i a, __m256i b)
{
    return uint64_t(uint32_t(_mm256_movemask_epi8(a))) | uint64_t(uint32_t(_mm256_movemask_epi8(b))) << 32;
}

// 0xff in the bytes of x that are white space: a table lookup by the low four bits (pshufb)
// gives the white space byte with those bits, which equals x only where x is that byte. The
// places without one hold 0, whose low bits are 0, and 0's own place holds ' '; a byte with
// the top bit set looks up 0.
inline __m256i byte_spazi(__m256i x)
{
    const __m256i tavola =
        _mm256_setr_epi8(' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0, //
                         ' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0);
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(tavola, x), x);
}

// --- Pass 1: where the tokens start -------------------------------------------------------

// Bit i set where byte i of the 64 at p is white space: ' ', or '\t' to '\r'.
inline uint64_t bit_spazi(const char *p)
{
    return unisci(byte_spazi(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p))),
                  byte_spazi(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32))));
}

// Each start is stored from a general register: built four at a time in AVX2's vector
// registers, as GCC 12 would, they take half as many instructions again.
constexpr bool inizi_dai_generali = true;

// --- Pass 2: four tokens at once ----------------------------------------------------------

// The four windows: tokens 0 and 1 in a's two 128-bit lanes, 2 and 3 in b's.
struct finestre {
    __m256i a, b;
};

// 0xff in the bytes of x from lo to lo + ampiezza, unsigned: AVX2 compares bytes as signed
// alone, so x - lo is compared with its minimum with ampiezza.
inline __m256i fra(__m256i x, char lo, char ampiezza)
{
    __m256i sopra = _mm256_sub_epi8(x, _mm256_set1_epi8(lo));
    return _mm256_cmpeq_epi8(_mm256_min_epu8(sopra, _mm256_set1_epi8(ampiezza)), sopra);
}

// Stage 1: the bytes by class, a compare or two each and a movemask of both registers, for
// the arithmetic of stage 2 (generic/corsie.h).
[[gnu::always_inline]] inline classi_corsie classifica(finestre x)
{
    // 'E' | 0x20 is 'e': ASCII's letters differ from their capitals by that bit alone.
    const __m256i punto = _mm256_set1_epi8(separatore), meno = _mm256_set1_epi8('-'),
                  piu = _mm256_set1_epi8('+'), e = _mm256_set1_epi8('e'), minuscola = _mm256_set1_epi8(0x20);
    __m256i meno_a = _mm256_cmpeq_epi8(x.a, meno), meno_b = _mm256_cmpeq_epi8(x.b, meno);
    // The token ends at its first white space here, not at its first control byte or white
    // space: a compare fewer, and the same tokens taken. Where a control byte comes first, the
    // number ends there, before the white space, and the test of the token's end fails as the
    // test of white space would.
    uint64_t spazi = unisci(byte_spazi(x.a), byte_spazi(x.b));
    return {
        .cifre = unisci(fra(x.a, '0', 9), fra(x.b, '0', 9)),
        .punti = unisci(_mm256_cmpeq_epi8(x.a, punto), _mm256_cmpeq_epi8(x.b, punto)),
        .fini = spazi,
        .spazi_veri = spazi,
        .meno = unisci(meno_a, meno_b),
        .segni = unisci(_mm256_or_si256(meno_a, _mm256_cmpeq_epi8(x.a, piu)),
                        _mm256_or_si256(meno_b, _mm256_cmpeq_epi8(x.b, piu))),
        .e = unisci(_mm256_cmpeq_epi8(_mm256_or_si256(x.a, minuscola), e),
                    _mm256_cmpeq_epi8(_mm256_or_si256(x.b, minuscola), e)),
    };
}

// A mask's bits as bytes again: s holds masks in each 128-bit lane, their bytes 0 to 15; byte
// j of each lane of the result is 0xff where bit j % 8 of s's byte indici[j] is set. The
// shuffle picks the byte, the and its bit, the compare makes it a whole byte.
inline __m256i espandi(__m256i s, __m256i indici)
{
    const __m256i bit =
        _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, char(128), 1, 2, 4, 8, 16, 32, 64, char(128), //
                         1, 2, 4, 8, 16, 32, 64, char(128), 1, 2, 4, 8, 16, 32, 64, char(128));
    return _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(s, indici), bit), bit);
}

// The indices for espandi of the 16-bit lanes 2 r and 2 r + 1 of the mask in bytes da to da + 7
// of s, into the low and the high 128-bit lane: the bytes of the windows of register r.
inline __m256i indici_corsie(int r, int da)
{
    char i0 = char(da + 4 * r), i1 = char(i0 + 1), i2 = char(i0 + 2), i3 = char(i0 + 3);
    return _mm256_setr_epi8(i0, i0, i0, i0, i0, i0, i0, i0, i1, i1, i1, i1, i1, i1, i1, i1, //
                            i2, i2, i2, i2, i2, i2, i2, i2, i3, i3, i3, i3, i3, i3, i3, i3);
}

// The exponents' digits in the bytes that d marks as tens, and the next as units, summed in
// each 8-byte half of each window, tens ten times over.
inline __m256i somma_esponenti(__m256i c, __m256i d)
{
    __m256i t = _mm256_and_si256(c, d);
    __m256i u = _mm256_and_si256(c, _mm256_bslli_epi128(d, 1));
    // Ten times the tens, as 8 + 2 times: shifted as words, as no digit's bits reach the next
    // byte.
    __m256i g = _mm256_add_epi8(_mm256_add_epi8(_mm256_slli_epi16(t, 3), _mm256_add_epi8(t, t)), u);
    return _mm256_sad_epu8(g, _mm256_setzero_si256());
}

// Stage 3, the exponent: q = f - 16 + the exponent, f the place where the integer digits end.
// f comes from the one-hot bit at that place, converted to a float: its exponent field is
// 127 + f. The exponent's two digits, tens ten times over, are summed in place by a sum of
// absolute differences against zero, then given their sign.
// Stage 4, the digits: the places weighted by 10^(15 - i) and summed by pairs, quads and
// eights (byte and word multiply-adds, then 32 x 32 -> 64 bits), and the two eights of each
// lane, the decimals' factor of ten in the factors of their places, as if each stood one
// place to its left, so that over the point the digits are one run. The bytes that are no
// digit of the number have the factor 0, so they need no mask of their own. The sum, w, is the
// number times 10^(16 - f); it is below 10^17, since a pair of decimals makes at most 990.
// Each eight is below 10^9 < 2^31, so it converts exactly from a 32-bit integer, and one
// fused multiply-add gives w correctly rounded, as converting it would.
struct somme {
    __m256d w;  // w for tokens 0 to 3
    __m128i iq; // q + q_max, 32 bits each
};
constexpr int float_esp_bias = int(esp_bias);

[[gnu::always_inline]] inline somme esponente_e_cifre(finestre x, const parti_corsie &s)
{
    // A digit's value in every byte: only the digits' are summed below.
    __m256i c_a = _mm256_sub_epi8(x.a, _mm256_set1_epi8('0')),
            c_b = _mm256_sub_epi8(x.b, _mm256_set1_epi8('0'));
    // The indices that spread the masks of the windows' bytes, for each register.
    const __m256i cifre_a = indici_corsie(0, 0), cifre_b = indici_corsie(1, 0);

    // Stage 3: the exponent. Its tens at two places past the 'e', its units at three.
    uint64_t decine = (s.esp_piu | s.esp_meno) << 2;
    __m256i dec = _mm256_set1_epi64x(static_cast<long long>(decine));
    __m256i decine_a = espandi(dec, cifre_a), decine_b = espandi(dec, cifre_b);
    __m256i s_a = somma_esponenti(c_a, decine_a), s_b = somma_esponenti(c_b, decine_b);
    // Each window's two 8-byte sums added, tokens 0, 2, 1 and 3; then in order, 32 bits each.
    __m256i sa = _mm256_add_epi64(_mm256_unpacklo_epi64(s_a, s_b), _mm256_unpackhi_epi64(s_a, s_b));
    __m128i esp =
        _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(sa, _mm256_setr_epi32(0, 4, 2, 6, 0, 4, 2, 6)));
    // The sign, as the exponent negated unless "e-DD": m - 1, with m the one-hot bit of the
    // 'e' of "e-DD", is -1 where there is none, and positive where there is one, since a digit
    // stands before the 'e' of a number (a lane without one is not taken whatever its q).
    __m128i m = _mm_cvtepu16_epi32(_mm_cvtsi64_si128(static_cast<long long>(s.esp_meno)));
    __m128i esp_negato = _mm_sign_epi32(esp, _mm_sub_epi32(m, _mm_set1_epi32(1)));
    // f from the one-hot bit at the integer digits' end.
    uint64_t fine_interi_bit = s.interi + uno;
    __m128i fine_interi = _mm_cvtepu16_epi32(_mm_cvtsi64_si128(static_cast<long long>(fine_interi_bit)));
    __m128i f = _mm_srli_epi32(_mm_castps_si128(_mm_cvtepi32_ps(fine_interi)), frazione_bit);
    __m128i iq = _mm_sub_epi32(_mm_add_epi32(f, _mm_set1_epi32(q_max - corsia - float_esp_bias)), esp_negato);

    // Stage 4: the digits. The digits' and decimals' masks of all four lanes, as bytes: bytes
    // 0 to 7 of each 128-bit lane hold the digits' mask, 8 to 15 the decimals'.
    __m256i cd = _mm256_broadcastsi128_si256(
        _mm_set_epi64x(static_cast<long long>(s.decimali), static_cast<long long>(s.cifre)));
    const __m256i decimali_a = indici_corsie(0, 8), decimali_b = indici_corsie(1, 8);
    // The factors of each pair's places: its first ten times its second, a decimal's ten times
    // over. Both fit a signed byte, as the multiply-add takes them.
    const __m256i fattore = _mm256_set1_epi16(1 << 8 | 10),
                  fattore_decimali = _mm256_set1_epi16(10 << 8 | 100);
    __m256i fattori_a = _mm256_and_si256(
        _mm256_blendv_epi8(fattore, fattore_decimali, espandi(cd, decimali_a)), espandi(cd, cifre_a));
    __m256i fattori_b = _mm256_and_si256(
        _mm256_blendv_epi8(fattore, fattore_decimali, espandi(cd, decimali_b)), espandi(cd, cifre_b));
    const __m256i cento = _mm256_set1_epi32(1 << 16 | 100), diecimila = _mm256_set1_epi64x(10000);
    __m256i quartine_a = _mm256_madd_epi16(_mm256_maddubs_epi16(c_a, fattori_a), cento);
    __m256i quartine_b = _mm256_madd_epi16(_mm256_maddubs_epi16(c_b, fattori_b), cento);
    __m256i otto_a =
        _mm256_add_epi64(_mm256_mul_epu32(quartine_a, diecimila), _mm256_srli_epi64(quartine_a, 32));
    __m256i otto_b =
        _mm256_add_epi64(_mm256_mul_epu32(quartine_b, diecimila), _mm256_srli_epi64(quartine_b, 32));
    // The eights, each in the low half of a 64-bit lane, as 32-bit integers: the high eights
    // of tokens 0 to 3, then the low ones (the shuffle takes tokens 0, 2, 1, 3 in their
    // order within 128-bit lanes, the permute puts them in order).
    __m256i otto = _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(otto_a), _mm256_castsi256_ps(otto_b), _MM_SHUFFLE(2, 0, 2, 0)));
    otto = _mm256_permutevar8x32_epi32(otto, _mm256_setr_epi32(0, 4, 2, 6, 1, 5, 3, 7));
    __m256d w =
        _mm256_fmadd_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(otto)), _mm256_set1_pd(cento_milioni),
                        _mm256_cvtepi32_pd(_mm256_extracti128_si256(otto, 1)));
    return {.w = w, .iq = iq};
}

// Four tokens' floats, and which of them are right.
struct quaterna {
    __m128 f;    // the four floats
    unsigned ok; // bit i set where lane i's float is the token's, correctly rounded
};

// 10^q for the four q + q_max of iq, each within the table: four scalar loads, which every
// processor makes fast, where a gather is slow on some.
inline __m256d potenza(__m128i iq)
{
    alignas(16) uint32_t i[corsie];
    _mm_store_si128(reinterpret_cast<__m128i *>(i), iq);
    return _mm256_setr_pd(pot10[i[0]], pot10[i[1]], pot10[i[2]], pot10[i[3]]);
}

// Stage 5, the product and its test against the float grid, as arrotonda in input/passi.h
// makes it, with its constants (passi.h) and its powers of ten (potenze.h), so that the
// product takes the same three roundings and lies as close: far enough from a midpoint, and
// within the normal floats' binades, float(d) is the correctly rounded float.
[[gnu::always_inline]] inline quaterna arrotonda4(somme z, const parti_corsie &s)
{
    // q + q_max unsigned within the table, or the last entry, 10^q_max, in its place: then
    // the product is 0, which is exact, or at least 10^q_max, above every float, and fails
    // the test of the binades, whether q is above q_max or below -q_max, which the unsigned
    // index reads as above. So no test of its own.
    __m256d d = _mm256_mul_pd(z.w, potenza(_mm_min_epu32(z.iq, _mm_set1_epi32(2 * q_max))));
    __m256i b = _mm256_castpd_si256(d);
    // Within [medio - margine, medio + margine]: near a midpoint. The bits compared are all
    // below the top one, so signed compares serve.
    __m256i basso = _mm256_and_si256(b, _mm256_set1_epi64x(2 * medio - 1));
    __m256i vicino = _mm256_andnot_si256(_mm256_cmpgt_epi64(basso, _mm256_set1_epi64x(medio + margine)),
                                         _mm256_cmpgt_epi64(basso, _mm256_set1_epi64x(medio - margine - 1)));
    // A normal float's binade, read as the double's bits, never negative, against those of
    // the binades' ends: above the last double below 2^-126, and not above the last below
    // 2^128. Or zero.
    const __m256i sotto = _mm256_set1_epi64x(
                      static_cast<long long>((esp_normale_min << doppio_frazione_bit) - 1)),
                  ultimo = _mm256_set1_epi64x(
                      static_cast<long long>(((esp_normale_max + 1) << doppio_frazione_bit) - 1));
    __m256i normale = _mm256_andnot_si256(_mm256_cmpgt_epi64(b, ultimo), _mm256_cmpgt_epi64(b, sotto));
    normale = _mm256_or_si256(normale, _mm256_cmpeq_epi64(b, _mm256_setzero_si256()));
    unsigned sicuri = unsigned(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_andnot_si256(vicino, normale))));
    // Each lane's first bit, the sign, and its top one, whether the token is such a number,
    // as 32-bit lanes: one moved to the top of a float, the other to where movmskps reads.
    __m128i corsie32 = _mm_cvtepu16_epi32(_mm_cvtsi64_si128(static_cast<long long>(s.neg | s.buone)));
    __m128i segni = _mm_slli_epi32(corsie32, segno_bit);
    unsigned buone = unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_slli_epi32(corsie32, corsia))));
    // The four floats together, then the signs into their bits.
    __m128 f = _mm256_cvtpd_ps(d);
    return {.f = _mm_or_ps(f, _mm_castsi128_ps(segni)), .ok = sicuri & buone};
}

// The 16 bytes at q.
inline __m128i carica(const char *q) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(q)); }

// The windows of the four tokens that start at p[0] to p[3].
[[gnu::always_inline]] inline finestre carica_finestre(const char *const *p)
{
    return {.a = _mm256_inserti128_si256(_mm256_castsi128_si256(carica(p[0])), carica(p[1]), 1),
            .b = _mm256_inserti128_si256(_mm256_castsi128_si256(carica(p[2])), carica(p[3]), 1)};
}

// The four floats of a quaterna into v.
inline void salva4(float *v, const quaterna &r) { _mm_storeu_ps(v, r.f); }
