// The AVX2 writer's operations, for the generic writer (generic/risultati.h), which
// avx2/risultati.cpp includes after them, inside its unnamed namespace and the set's target
// region: a group's eight texts, four to a register of doubles (componi_x8), the k-th of them
// (testo<k>), and a long integer's text (intero_a). Includes nothing of its own. No allocation.

// A quartet's values as the steps in doubles leave them, each in a 64-bit lane: their bits, their
// units in the low 32 bits of unita, and ten times their decimals in the low 32 bits of dieci_f.
struct valori_x4 {
    __m256i b, unita, dieci_f;
};

[[gnu::always_inline]] inline valori_x4 milionesimi_x4(__m128 f)
{
    const __m256d x = _mm256_cvtps_pd(f); // exact
    // As scrivi_f: the millionths of |x|, rounded half to even, then its units by the exact
    // floor and the decimals that remain.
    const __m256d assoluto = _mm256_andnot_pd(ogni_pd(-0.0), x);
    const __m256d mil =
        _mm256_sub_pd(_mm256_fmadd_pd(assoluto, ogni_pd(milione), ogni_pd(due_52)), ogni_pd(due_52));
    const __m256d unita_b = quoziente(mil, milione, milionesimo);
    const __m256d unita = _mm256_sub_pd(unita_b, ogni_pd(due_52_e_mezzo));
    const __m256d frazione = _mm256_fnmadd_pd(unita, ogni_pd(milione), mil);
    return {.b = _mm256_castpd_si256(x),
            .unita = _mm256_castpd_si256(unita_b),
            .dieci_f = _mm256_castpd_si256(_mm256_fmadd_pd(frazione, ogni_pd(10), ogni_pd(due_52)))};
}

// Four values' texts: the lanes of pari hold those of the quartet's elements 0 and 2, of
// dispari 1 and 3.
struct testi_x4 {
    __m256i pari, dispari;
};

// The texts of quartet q, from davanti, 8 * (7 - n) for its n digits of units, in its 64-bit
// lanes, and the byte where each text starts in byte `primo` of each 64-bit lane of inizio.
[[gnu::always_inline]] inline testi_x4 testi_da(const valori_x4 &q, __m256i davanti, __m256i inizio,
                                                char primo)
{
    // The units' word: n digits in its top bytes, the byte before them '0', or '-' where the
    // value is negative (the units have seven digits at the most, so that byte exists).
    __m256i parte_u = _mm256_add_epi64(cifre_otto(q.unita), opaco(_mm256_set1_epi8('0')));
    const __m256i negativi = _mm256_cmpgt_epi64(_mm256_setzero_si256(), q.b);
    parte_u = _mm256_sub_epi64(
        parte_u,
        _mm256_and_si256(negativi, _mm256_sllv_epi64(opaco(_mm256_set1_epi64x('0' - '-')), davanti)));
    // The decimals' word, from the digits of ten times them: the point, six decimals, the end.
    const __m256i parte_f = _mm256_add_epi64(cifre_otto(q.dieci_f),
                                             opaco(_mm256_set1_epi64x(static_cast<long long>(punto_e_fine))));

    // A lane is the units' word then the decimals' word; its text starts at byte 8 - n, or one
    // earlier for the sign: each output byte j takes source byte j + 8 - n - sign.
    const __m256i passi = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3,
                                           4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i basse = _mm256_shuffle_epi8(inizio, opaco(_mm256_set1_epi8(primo))); // each pair's first
    const __m256i alte =
        _mm256_shuffle_epi8(inizio, opaco(_mm256_set1_epi8(char(primo + parola_n)))); // its second
    return {.pari =
                _mm256_shuffle_epi8(_mm256_unpacklo_epi64(parte_u, parte_f), _mm256_add_epi8(basse, passi)),
            .dispari =
                _mm256_shuffle_epi8(_mm256_unpackhi_epi64(parte_u, parte_f), _mm256_add_epi8(alte, passi))};
}

// Eight values' texts: pari and dispari of each quartet as testi_da has them; each value's
// length, end included, in a byte of lunghezze, element 0 the lowest; the elements that are not
// short values, whose lanes are void, as bits of grandi.
struct testi_x8 {
    testi_x4 q[2];
    uint64_t lunghezze;
    unsigned grandi;
};

[[gnu::always_inline]] inline testi_x8 componi_x8(const float *v)
{
    const __m256 f = _mm256_loadu_ps(v);
    // From 2^23 on a float is an integer, and its bits without the sign are at least these.
    const __m256i senza_segno = _mm256_and_si256(_mm256_castps_si256(f), opaco(_mm256_set1_epi32(INT32_MAX)));
    const __m256i grandi =
        _mm256_cmpgt_epi32(senza_segno, opaco(_mm256_set1_epi32(int(esp_intero << frazione_bit) - 1)));
    const valori_x4 a = milionesimi_x4(_mm256_castps256_ps128(f)),
                    b = milionesimi_x4(_mm256_extractf128_ps(f, 1));

    // How many digits the units have, from compares, as scrivi_f counts them: the eight side by
    // side in 32-bit lanes, a's in the low half of each 64-bit lane and b's in the high one (a0 b0
    // a1 b1 | a2 b2 a3 b3), and their signs likewise.
    constexpr int dispari_32 = 0xaa; // the odd 32-bit lanes, from the second operand
    const __m256i unita = _mm256_blend_epi32(a.unita, _mm256_slli_epi64(b.unita, 32), dispari_32);
    __m256i n = opaco(_mm256_set1_epi32(1));
    for (uint64_t soglia : soglie_intere)
        n = _mm256_sub_epi32(n,
                             _mm256_cmpgt_epi32(unita, opaco(_mm256_set1_epi32(int(soglia / milione) - 1))));
    const __m256i segno = _mm256_srli_epi32(
        _mm256_permutevar8x32_epi32(_mm256_castps_si256(f), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)),
        segno_bit);
    // Where the units' word has the byte before its digits, in bits, and where a text starts.
    const __m256i davanti =
        _mm256_slli_epi32(_mm256_sub_epi32(opaco(_mm256_set1_epi32(parola_n - 1)), n), bit_byte_log);
    const __m256i inizio = _mm256_sub_epi32(_mm256_sub_epi32(opaco(_mm256_set1_epi32(parola_n)), n), segno);
    const __m256i lun =
        _mm256_add_epi32(_mm256_add_epi32(n, segno), opaco(_mm256_set1_epi32(1 + 1 + decimali)));

    const testi_x4 testi_a =
        testi_da(a, _mm256_and_si256(davanti, opaco(_mm256_set1_epi64x(UINT32_MAX))), inizio, 0);
    const testi_x4 testi_b = testi_da(b, _mm256_srli_epi64(davanti, 32), inizio, sizeof(uint32_t));
    // The lengths, one a byte: each 128-bit half's gathered into its place of the low word, then
    // the halves joined.
    const __m256i raccolte = _mm256_shuffle_epi8(
        lun, _mm256_setr_epi8(0, 8, -1, -1, 4, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, //
                              -1, -1, 0, 8, -1, -1, 4, 12, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m128i lunghezze =
        _mm_or_si128(_mm256_castsi256_si128(raccolte), _mm256_extracti128_si256(raccolte, 1));
    return {.q = {testi_a, testi_b},
            .lunghezze = uint64_t(_mm_cvtsi128_si64(lunghezze)),
            .grandi = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(grandi)))};
}

// A long integer's four limbs below 10^32 (righe.h), in one register.
static_assert(quartetto == limbi_registri);
// The lowest 64-bit lane, as _mm256_blend_pd takes it, and a permute of the lanes one up.
constexpr int parola_0 = 1;
constexpr int su_di_uno = _MM_SHUFFLE(2, 1, 0, 3);

// The order in which a long integer's limbs are stored, by its top limb t: limbs t - 1 to 0 in
// the first words, which follow the top limb's digits, and limb t, where the register holds it,
// in the last word, whence it is taken; as the 32-bit lanes that _mm256_permutevar8x32_epi32
// takes.
struct ordine_limbi {
    alignas(32) int32_t indici[2 * limbi_registri];
};
constexpr std::array<ordine_limbi, limbi> ordini_per_limbo()
{
    std::array<ordine_limbi, limbi> o{};
    for (size_t t = 0; t < limbi; t++) {
        for (size_t k = 0; k < t; k++) { // word k, lanes 2k and 2k + 1: limb t - 1 - k
            o[t].indici[2 * k] = int32_t(2 * (t - 1 - k));
            o[t].indici[2 * k + 1] = int32_t(2 * (t - 1 - k) + 1);
        }
        if (t < limbi_registri) { // the last word: limb t
            o[t].indici[2 * (limbi_registri - 1)] = int32_t(2 * t);
            o[t].indici[2 * (limbi_registri - 1) + 1] = int32_t(2 * t + 1);
        }
    }
    return o;
}
constexpr std::array<ordine_limbi, limbi> ordini = ordini_per_limbo();

// A long integer's text, as righe.h has intero_a. Not always_inline: the shared riga_a that
// calls it has no target of its own, and GCC refuses to force a function of a wider target into
// it. Inlined all the same at -O3; called at -O2, as fast (measured on the whole program).
inline char *intero_a(char *p, uint32_t b)
{
    const intero_lungo g = intero_di(b);
    const uint32_t segno = g.segno, mantissa = g.mantissa, n = g.n;
    // The limbs of m * 2^e: each limb of 2^e times m, exact, split at 10^8, and each quotient
    // carried into the next limb.
    const __m256d dieci8 = ogni_pd(cento_milioni);
    const __m256d p2 =
        _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pot2[g.e].data())));
    const __m256d x = _mm256_mul_pd(_mm256_set1_pd(mantissa), p2);
    const __m256d q = _mm256_sub_pd(quoziente(x, cento_milioni, cento_milionesimo), ogni_pd(due_52_e_mezzo));
    __m256d l = _mm256_add_pd(_mm256_fnmadd_pd(q, dieci8, x),
                              _mm256_blend_pd(_mm256_permute4x64_pd(q, su_di_uno), _mm256_setzero_pd(),
                                              parola_0)); // q one limb up
    // Below 10^8 + 2^24: one carry of 1 at the most, then none unless it met 99999999.
    const __m256d riporto = _mm256_and_pd(_mm256_cmp_pd(l, dieci8, _CMP_GE_OQ), ogni_pd(1));
    l = _mm256_fnmadd_pd(riporto, dieci8, l);
    l = _mm256_add_pd(
        l, _mm256_blend_pd(_mm256_permute4x64_pd(riporto, su_di_uno), _mm256_setzero_pd(), parola_0));
    if (_mm256_movemask_pd(_mm256_cmp_pd(l, dieci8, _CMP_GE_OQ)))
        return nullptr;
    // The limbs' digits; the top limb's t digits first, with the sign in front, then the limbs
    // below it whole, then the decimals and the end over the word that follows them.
    const __m256i cifre = _mm256_add_epi64(cifre_otto(_mm256_castpd_si256(_mm256_add_pd(l, ogni_pd(due_52)))),
                                           opaco(_mm256_set1_epi8('0')));
    const uint32_t alto = (n - 1) / parola_n, t = n - alto * parola_n;
    const __m256i ordinate = _mm256_permutevar8x32_epi32(
        cifre, _mm256_load_si256(reinterpret_cast<const __m256i *>(ordini[alto].indici)));
    uint64_t cima = uint64_t(_mm256_extract_epi64(ordinate, limbi_registri - 1));
    if (alto == limbi_registri) // the fifth limb: what limb 3 carries
        cima = otto_cifre(uint32_t(
            _mm256_cvtsd_f64(_mm256_permute4x64_pd(_mm256_add_pd(q, riporto), _MM_SHUFFLE(0, 0, 0, 3)))));
    *p = '-';
    p += segno;
    salva_le64(p, cima >> 8 * (parola_n - t));
    p += t;
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), ordinate);
    p += alto * parola_n;
    salva_le64(p, zeri_e_fine);
    return p + parola_n;
}

// The text of element k of a group, as one 16-byte lane.
template <int k> inline parole2 testo(const testi_x8 &t)
{
    const testi_x4 &q = t.q[k / quartetto];
    const __m256i &z = k % 2 ? q.dispari : q.pari;
    if constexpr (k % quartetto / 2 == 0)
        return _mm256_castsi256_si128(z);
    else
        return _mm256_extracti128_si256(z, 1);
}
