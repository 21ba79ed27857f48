// The AVX-512 writer's operations, for the generic writer (generic/risultati.h), which
// avx512/risultati.cpp includes after them, inside its unnamed namespace and the set's target
// region: a group's eight texts in two registers (componi_x8), the k-th of them (testo<k>), and
// a long integer's text (intero_a). Includes nothing of its own. No allocation.

// x / 10^6 for x < 2^44, from IFMA's multiply-high: the top 52 of x * c's 104 bits, c =
// ceil(2^71 / 10^6) below 2^52, shifted by 19 more. Exact while x times c * 10^6 - 2^71 stays
// below 2^71: the error of x * c / 2^71 is then below 1 / 10^6.
constexpr long long milione_inv = 2361183241434823;
constexpr int milione_inv_shift = 71 - 52;
static_assert(milione_inv < (1LL << 52) && (u128(1) << 71) / milione + 1 == milione_inv &&
              (u128(1) << 44) * (milione_inv * u128(milione) - (u128(1) << 71)) < u128(1) << 71);

// Eight values as the steps in 64-bit lanes leave them: their bits, their millionths, their
// units and ten times their decimals; the elements that are not short values, as bits.
struct valori_x8 {
    __m512i b, mil, unita, dieci_f;
    unsigned grandi;
};

[[gnu::always_inline]] inline valori_x8 milionesimi_x8(const float *v)
{
    const __m512i uno = _mm512_set1_epi64(1);
    const __m512i b = _mm512_cvtepu32_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(v)));
    const __m512i esp = _mm512_and_si512(_mm512_srli_epi64(b, frazione_bit), _mm512_set1_epi64(esp_maschera));
    const __mmask8 grandi = _mm512_cmpge_epu64_mask(esp, _mm512_set1_epi64(esp_intero));
    const __mmask8 normali = _mm512_test_epi64_mask(esp, esp);
    // As scrivi_f: the value is m * 2^-k, and its millionths m * 10^6 / 2^k rounded half to even.
    __m512i m = _mm512_and_si512(b, _mm512_set1_epi64(frazione_maschera));
    m = _mm512_mask_or_epi64(m, normali, m, _mm512_set1_epi64(1 << frazione_bit));
    __m512i k =
        _mm512_mask_sub_epi64(_mm512_set1_epi64(k_subnormale), normali, _mm512_set1_epi64(esp_intero), esp);
    k = _mm512_min_epu64(k, _mm512_set1_epi64(k_max));
    const __m512i s = _mm512_mul_epu32(m, _mm512_set1_epi64(milione));
    const __m512i meta_meno_uno = _mm512_sub_epi64(_mm512_sllv_epi64(uno, _mm512_sub_epi64(k, uno)), uno);
    const __m512i dispari = _mm512_and_si512(_mm512_srlv_epi64(s, k), uno);
    const __m512i mil = _mm512_srlv_epi64(_mm512_add_epi64(_mm512_add_epi64(s, meta_meno_uno), dispari), k);
    const __m512i unita =
        _mm512_srli_epi64(_mm512_madd52hi_epu64(_mm512_setzero_si512(), mil, _mm512_set1_epi64(milione_inv)),
                          milione_inv_shift);
    const __m512i frazione = _mm512_sub_epi64(mil, _mm512_mul_epu32(unita, _mm512_set1_epi64(milione)));
    return {.b = b,
            .mil = mil,
            .unita = unita,
            .dieci_f = _mm512_add_epi64(_mm512_slli_epi64(frazione, 3), _mm512_slli_epi64(frazione, 1)),
            .grandi = grandi};
}

// Eight values' texts: the lanes of pari hold those of elements 0, 2, 4 and 6, of dispari 1, 3,
// 5 and 7.
struct testi_x4 {
    __m512i pari, dispari;
};

// The texts of q, from n, the digits of its units, and segno, 1 where negative, in its 64-bit
// lanes.
[[gnu::always_inline]] inline testi_x4 testi_da(const valori_x8 &q, __m512i n, __m512i segno)
{
    // The units' word: n digits in its top bytes, the byte before them '0', or '-' where the
    // value is negative (the units have seven digits at the most, so that byte exists).
    __m512i parte_u = _mm512_add_epi64(cifre_otto(q.unita), _mm512_set1_epi8('0'));
    const __m512i davanti = _mm512_slli_epi64(_mm512_sub_epi64(_mm512_set1_epi64(7), n), 3);
    const __mmask8 negativi = _mm512_test_epi64_mask(segno, segno);
    parte_u = _mm512_mask_sub_epi64(parte_u, negativi, parte_u,
                                    _mm512_sllv_epi64(_mm512_set1_epi64('0' - '-'), davanti));
    // The decimals' word, from the digits of ten times them: the point, six decimals, the end.
    const __m512i parte_f =
        _mm512_add_epi64(cifre_otto(q.dieci_f), _mm512_set1_epi64(static_cast<long long>(punto_e_fine)));

    // A lane is the units' word then the decimals' word; its text starts at byte 8 - n, or one
    // earlier for the sign: each output byte j takes source byte j + 8 - n - sign.
    const __m512i inizio = _mm512_sub_epi64(_mm512_sub_epi64(_mm512_set1_epi64(8), n), segno);
    const __m512i passi = _mm512_set4_epi32(0x0f0e0d0c, 0x0b0a0908, 0x07060504, 0x03020100);
    const __m512i basse = _mm512_shuffle_epi8(inizio, _mm512_setzero_si512()); // byte 0 of each pair's first
    const __m512i alte = _mm512_shuffle_epi8(inizio, _mm512_set1_epi8(8));     // and of its second
    return {.pari =
                _mm512_shuffle_epi8(_mm512_unpacklo_epi64(parte_u, parte_f), _mm512_add_epi8(basse, passi)),
            .dispari =
                _mm512_shuffle_epi8(_mm512_unpackhi_epi64(parte_u, parte_f), _mm512_add_epi8(alte, passi))};
}

// Eight values' texts, as testi_da has them; each one's length, end included, in a byte of
// lunghezze, element 0 the lowest; the elements that are not short values, whose lanes are
// void, as bits of grandi.
struct testi_x8 {
    testi_x4 t;
    uint64_t lunghezze;
    unsigned grandi;
};

testi_x8 componi_x8(const float *v)
{
    const valori_x8 q = milionesimi_x8(v);
    // How many digits the units have, from compares, as scrivi_f counts them.
    const __m512i uno = _mm512_set1_epi64(1);
    __m512i n = uno;
    for (uint64_t soglia : soglie_intere)
        n = _mm512_mask_add_epi64(
            n, _mm512_cmpge_epu64_mask(q.mil, _mm512_set1_epi64(static_cast<long long>(soglia))), n, uno);
    const __m512i segno = _mm512_srli_epi64(q.b, 31);
    const __m512i lun = _mm512_add_epi64(_mm512_add_epi64(n, segno), _mm512_set1_epi64(1 + 1 + decimali));
    return {.t = testi_da(q, n, segno),
            .lunghezze = uint64_t(_mm_cvtsi128_si64(_mm512_cvtepi64_epi8(lun))),
            .grandi = q.grandi};
}

// x / 10^8 for x < 2^51, as milione_inv divides: c = ceil(2^78 / 10^8) below 2^52, shifted by
// 26 more; exact while x times c * 10^8 - 2^78 stays below 2^78.
constexpr long long cento_milioni_inv = 3022314549036573;
constexpr int cento_milioni_inv_shift = 78 - 52;
static_assert((u128(1) << 78) / cento_milioni + 1 == cento_milioni_inv &&
              (u128(1) << 51) * (cento_milioni_inv * u128(cento_milioni) - (u128(1) << 78)) < u128(1) << 78);

__m512i per_cento_milioni(__m512i x)
{
    return _mm512_srli_epi64(
        _mm512_madd52hi_epu64(_mm512_setzero_si512(), x, _mm512_set1_epi64(cento_milioni_inv)),
        cento_milioni_inv_shift);
}

// A long integer's text, as righe.h has intero_a, from its five limbs in one register.
constexpr size_t lungo_cifre = limbi * sizeof(uint64_t);
static_assert(lungo_cifre + 1 + decimali + 1 <= lungo_n && lungo_n <= f_max + 1 + riga16_n);
char *intero_a(char *p, uint32_t b)
{
    const intero_lungo g = intero_di(b);
    const uint32_t segno = g.segno, mantissa = g.mantissa;
    const unsigned zeri = unsigned(lungo_cifre) - g.n;
    const __m512i m = _mm512_set1_epi64(mantissa);
    // The limbs of m * 2^e: each limb of 2^e times m, below 2^24 * 10^8 < 2^51, split at 10^8,
    // and each quotient carried into the next limb.
    // The entry's limbs alone, as the load's lanes: past the last entry, the table ends.
    constexpr __mmask8 corsie_pot2 = (1 << limbi) - 1;
    static_assert(corsie_pot2 >> limbi == 0, "no lane past the entry's limbs");
    const __m512i p2 = _mm512_cvtepu32_epi64(_mm256_maskz_loadu_epi32(corsie_pot2, &pot2[g.e]));
    const __m512i x = _mm512_madd52lo_epu64(_mm512_setzero_si512(), m, p2);
    const __m512i q = per_cento_milioni(x);
    const __m512i dieci8 = _mm512_set1_epi64(cento_milioni);
    __m512i l = _mm512_add_epi64(_mm512_sub_epi64(x, _mm512_mul_epu32(q, dieci8)),
                                 _mm512_alignr_epi64(q, _mm512_setzero_si512(), 7)); // q one limb up
    // Below 10^8 + 2^24: one carry of 1 at the most, then none unless it met 99999999.
    const __mmask8 riporto = _mm512_cmpge_epu64_mask(l, dieci8);
    l = _mm512_mask_sub_epi64(l, riporto, l, dieci8);
    l = _mm512_mask_add_epi64(l, __mmask8(riporto << 1), l, _mm512_set1_epi64(1));
    if (_mm512_cmpge_epu64_mask(l, dieci8))
        return nullptr;
    // The limbs' digits, the most significant first, then the decimals and the end; the
    // leading zeros are dropped by one byte permute, with the sign in front.
    const __m512i cifre = _mm512_add_epi64(cifre_otto(l), _mm512_set1_epi8('0'));
    const __m512i testo = _mm512_permutex2var_epi64(cifre, _mm512_set_epi64(15, 15, 8, 0, 1, 2, 3, 4),
                                                    _mm512_set1_epi64(static_cast<long long>(zeri_e_fine)));
    const __m512i passi =
        _mm512_set_epi64(0x3f3e3d3c3b3a3938, 0x3736353433323130, 0x2f2e2d2c2b2a2928, 0x2726252423222120,
                         0x1f1e1d1c1b1a1918, 0x1716151413121110, 0x0f0e0d0c0b0a0908, 0x0706050403020100);
    __m512i riga =
        _mm512_permutexvar_epi8(_mm512_add_epi8(passi, _mm512_set1_epi8(char(zeri - segno))), testo);
    riga = _mm512_mask_mov_epi8(riga, segno, _mm512_set1_epi8('-'));
    _mm512_storeu_si512(p, riga);
    return p + segno + lungo_cifre - zeri + 1 + decimali + 1;
}

// The text of element k of a group, as one 16-byte lane.
template <int k> inline parole2 testo(const testi_x8 &t)
{
    const __m512i &z = k % 2 ? t.t.dispari : t.t.pari;
    if constexpr (k / 2 == 0)
        return _mm512_castsi512_si128(z);
    else
        return _mm512_extracti32x4_epi32(z, k / 2);
}
