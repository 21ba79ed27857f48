// The NEON writer's operations, for the generic writer (generic/risultati.h), which
// neon/risultati.cpp includes after them, inside its unnamed namespace and the set's target
// region: the two words of a line's head and of a value's text in one register (parole2), a
// group's eight texts, two to a register of doubles (componi_x8), the k-th of them (testo<k>),
// and a long integer's text (intero_a). Includes nothing of its own. No allocation.

// Two 64-bit words in one register, a the low one: a line's head and a value's text, as the
// generic writer takes them.
using parole2 = uint64x2_t;
inline parole2 parole2_di(uint64_t a, uint64_t b) { return parole2{a, b}; }
inline parole2 somma_parole(parole2 x, parole2 y) { return vaddq_u64(x, y); }
inline void salva16(char *p, parole2 x) { vst1q_u8(reinterpret_cast<uint8_t *>(p), vreinterpretq_u8_u64(x)); }

// A pair's values as the steps in doubles leave them, each in a 64-bit lane: their bits, their
// units in the low 32 bits of unita, and ten times their decimals in the low 32 bits of dieci_f.
struct valori_x2 {
    uint64x2_t b, unita, dieci_f;
};

[[gnu::always_inline]] inline valori_x2 milionesimi_x2(float64x2_t x)
{
    // As scrivi_f: the millionths of |x|, rounded half to even, then its units by the exact
    // floor and the decimals that remain.
    const float64x2_t mil =
        vsubq_f64(vfmaq_f64(ogni_f64(due_52), vabsq_f64(x), ogni_f64(milione)), ogni_f64(due_52));
    const float64x2_t unita_b = quoziente(mil, milione, milionesimo);
    const float64x2_t unita = vsubq_f64(unita_b, ogni_f64(due_52_e_mezzo));
    const float64x2_t frazione = vfmsq_f64(mil, unita, ogni_f64(milione));
    return {.b = vreinterpretq_u64_f64(x),
            .unita = vreinterpretq_u64_f64(unita_b),
            .dieci_f = vreinterpretq_u64_f64(vfmaq_f64(ogni_f64(due_52), frazione, ogni_f64(10)))};
}

// Eight values' texts, one 16-byte lane each; each value's length, end included, in a byte of
// lunghezze, element 0 the lowest; the elements that are not short values, whose lanes are
// void, as bits of grandi.
struct testi_x8 {
    uint8x16_t t[valori_gruppo];
    uint64_t lunghezze;
    unsigned grandi;
};

// Bit k in byte k: the weights that make eight byte masks one byte (and, then addv).
constexpr uint64_t posti_bit = 0x8040201008040201;

// The texts of pair c into t[2c] and t[2c + 1], from davanti, 8 * (7 - n) for its n digits of
// units, in its 64-bit lanes, and the byte where each text starts in bytes 0 and 4 of inizio.
[[gnu::always_inline]] inline void testi_da(const valori_x2 &q, uint64x2_t davanti, uint8x16_t inizio,
                                            uint8x16_t *t)
{
    // The units' word: n digits in its top bytes, the byte before them '0', or '-' where the
    // value is negative (the units have seven digits at the most, so that byte exists).
    uint64x2_t parte_u =
        vreinterpretq_u64_u8(vaddq_u8(vreinterpretq_u8_u64(cifre_otto(q.unita)), vdupq_n_u8('0')));
    const uint64x2_t negativi = vcltzq_s64(vreinterpretq_s64_u64(q.b));
    parte_u = vsubq_u64(
        parte_u, vandq_u64(negativi, vshlq_u64(vdupq_n_u64('0' - '-'), vreinterpretq_s64_u64(davanti))));
    // The decimals' word, from the digits of ten times them: the point, six decimals, the end.
    const uint64x2_t parte_f = vaddq_u64(cifre_otto(q.dieci_f), vdupq_n_u64(punto_e_fine));

    // A lane is the units' word then the decimals' word; its text starts at byte 8 - n, or one
    // earlier for the sign: each output byte j takes source byte j + 8 - n - sign, by a lookup
    // (tbl) at those places, broadcast from inizio (dup) and counted up.
    const uint8x16_t passi = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    t[0] = vqtbl1q_u8(vreinterpretq_u8_u64(vzip1q_u64(parte_u, parte_f)),
                      vaddq_u8(vdupq_laneq_u8(inizio, 0), passi));
    t[1] = vqtbl1q_u8(vreinterpretq_u8_u64(vzip2q_u64(parte_u, parte_f)),
                      vaddq_u8(vdupq_laneq_u8(inizio, 4), passi));
}

[[gnu::always_inline]] inline testi_x8 componi_x8(const float *v)
{
    const float32x4_t f[2] = {vld1q_f32(v), vld1q_f32(v + 4)};
    uint32x4_t grandi[2], n[2], segno[2];
    valori_x2 c[coppie];
    for (int h = 0; h < 2; h++) {
        // From 2^23 on a float is an integer, and its bits without the sign are at least these.
        const uint32x4_t bit = vreinterpretq_u32_f32(f[h]);
        grandi[h] = vcgeq_u32(vbicq_u32(bit, vdupq_n_u32(UINT32_C(1) << segno_bit)),
                              vdupq_n_u32(esp_intero << frazione_bit));
        c[2 * h] = milionesimi_x2(vcvt_f64_f32(vget_low_f32(f[h])));
        c[2 * h + 1] = milionesimi_x2(vcvt_high_f64_f32(f[h]));
        // How many digits the units have, from compares, as scrivi_f counts them: a pair's
        // units side by side with the next pair's in 32-bit lanes.
        const uint32x4_t unita =
            vuzp1q_u32(vreinterpretq_u32_u64(c[2 * h].unita), vreinterpretq_u32_u64(c[2 * h + 1].unita));
        n[h] = vdupq_n_u32(1);
        for (uint64_t soglia : soglie_intere)
            n[h] = vsubq_u32(n[h], vcgeq_u32(unita, vdupq_n_u32(uint32_t(soglia / milione))));
        segno[h] = vshrq_n_u32(bit, segno_bit);
    }
    testi_x8 t;
    uint32x4_t lun[2];
    for (int h = 0; h < 2; h++) {
        // Where the units' word has the byte before its digits, in bits, and where a text starts.
        const uint32x4_t davanti = vshlq_n_u32(vsubq_u32(vdupq_n_u32(parola_n - 1), n[h]), 3);
        const uint8x16_t inizio =
            vreinterpretq_u8_u32(vsubq_u32(vsubq_u32(vdupq_n_u32(parola_n), n[h]), segno[h]));
        lun[h] = vaddq_u32(vaddq_u32(n[h], segno[h]), vdupq_n_u32(1 + 1 + decimali));
        testi_da(c[2 * h], vmovl_u32(vget_low_u32(davanti)), inizio, &t.t[4 * h]);
        testi_da(c[2 * h + 1], vmovl_high_u32(davanti), vextq_u8(inizio, inizio, 8), &t.t[4 * h + 2]);
    }
    // The lengths and the long ones, one a byte, narrowed twice (xtn); the long ones' bytes each
    // kept to its own bit and summed (addv).
    t.lunghezze =
        vget_lane_u64(vreinterpret_u64_u8(vmovn_u16(vcombine_u16(vmovn_u32(lun[0]), vmovn_u32(lun[1])))), 0);
    const uint8x8_t g = vmovn_u16(vcombine_u16(vmovn_u32(grandi[0]), vmovn_u32(grandi[1])));
    t.grandi = vaddv_u8(vand_u8(g, vcreate_u8(posti_bit)));
    return t;
}

// A long integer's four limbs below 10^32 (righe.h), in two registers.
static_assert(2 * coppia == limbi_registri);

// The order in which a long integer's limbs are stored, by its top limb t: limbs t - 1 to 0 in
// the first words, which follow the top limb's digits, and limb t, where the registers hold it,
// in the last word, whence it is taken; as the bytes that a lookup in both registers (tbl of
// two) takes, 0xff for a byte that no limb fills.
struct ordine_limbi {
    uint8_t indici[limbi_registri * parola_n];
};
constexpr std::array<ordine_limbi, limbi> ordini_per_limbo()
{
    std::array<ordine_limbi, limbi> o{};
    for (size_t t = 0; t < limbi; t++) {
        for (uint8_t &i : o[t].indici)
            i = 0xff;
        auto parola = [&](size_t k, size_t limbo) {
            for (size_t j = 0; j < parola_n; j++)
                o[t].indici[k * parola_n + j] = uint8_t(limbo * parola_n + j);
        };
        for (size_t k = 0; k < t; k++) // word k: limb t - 1 - k
            parola(k, t - 1 - k);
        if (t < limbi_registri) // the last word: limb t
            parola(limbi_registri - 1, t);
    }
    return o;
}
constexpr std::array<ordine_limbi, limbi> ordini = ordini_per_limbo();

// A long integer's text, as righe.h has intero_a.
inline char *intero_a(char *p, uint32_t b)
{
    const intero_lungo g = intero_di(b);
    const uint32_t segno = g.segno, mantissa = g.mantissa, n = g.n;
    // The limbs of m * 2^e: each limb of 2^e times m, exact, split at 10^8, and each quotient
    // carried into the next limb; limbs 0 and 1 in the first register, 2 and 3 in the second.
    const float64x2_t dieci8 = ogni_f64(cento_milioni), zero = vdupq_n_f64(0);
    const uint32x4_t p2 = vld1q_u32(pot2[g.e].data());
    const float64x2_t m = ogni_f64(mantissa);
    const float64x2_t x[2] = {vmulq_f64(m, vcvtq_f64_u64(vmovl_u32(vget_low_u32(p2)))),
                              vmulq_f64(m, vcvtq_f64_u64(vmovl_high_u32(p2)))};
    float64x2_t q[2], l[2];
    for (int h = 0; h < 2; h++)
        q[h] = vsubq_f64(quoziente(x[h], cento_milioni, cento_milionesimo), ogni_f64(due_52_e_mezzo));
    // q one limb up (ext: the two registers' lanes moved up by one).
    l[0] = vaddq_f64(vfmsq_f64(x[0], q[0], dieci8), vextq_f64(zero, q[0], 1));
    l[1] = vaddq_f64(vfmsq_f64(x[1], q[1], dieci8), vextq_f64(q[0], q[1], 1));
    // Below 10^8 + 2^24: one carry of 1 at the most, then none unless it met 99999999.
    float64x2_t riporto[2];
    for (int h = 0; h < 2; h++) {
        riporto[h] =
            vreinterpretq_f64_u64(vandq_u64(vcgeq_f64(l[h], dieci8), vreinterpretq_u64_f64(ogni_f64(1))));
        l[h] = vfmsq_f64(l[h], riporto[h], dieci8);
    }
    l[0] = vaddq_f64(l[0], vextq_f64(zero, riporto[0], 1));
    l[1] = vaddq_f64(l[1], vextq_f64(riporto[0], riporto[1], 1));
    if (vmaxvq_u32(vreinterpretq_u32_u64(vorrq_u64(vcgeq_f64(l[0], dieci8), vcgeq_f64(l[1], dieci8)))))
        return nullptr;
    // The limbs' digits; the top limb's t digits first, with the sign in front, then the limbs
    // below it whole, then the decimals and the end over the word that follows them.
    uint8x16x2_t cifre;
    for (int h = 0; h < 2; h++)
        cifre.val[h] = vaddq_u8(
            vreinterpretq_u8_u64(cifre_otto(vreinterpretq_u64_f64(vaddq_f64(l[h], ogni_f64(due_52))))),
            vdupq_n_u8('0'));
    const uint32_t alto = (n - 1) / parola_n, t = n - alto * parola_n;
    const uint8_t *indici = ordini[alto].indici;
    const uint8x16_t ordinate[2] = {vqtbl2q_u8(cifre, vld1q_u8(indici)),
                                    vqtbl2q_u8(cifre, vld1q_u8(indici + 16))};
    uint64_t cima = vgetq_lane_u64(vreinterpretq_u64_u8(ordinate[1]), 1);
    if (alto == limbi_registri) // the fifth limb: what limb 3 carries
        cima = otto_cifre(uint32_t(vgetq_lane_f64(vaddq_f64(q[1], riporto[1]), 1)));
    *p = '-';
    p += segno;
    salva_le64(p, cima >> 8 * (parola_n - t));
    p += t;
    vst1q_u8(reinterpret_cast<uint8_t *>(p), ordinate[0]);
    vst1q_u8(reinterpret_cast<uint8_t *>(p + 16), ordinate[1]);
    p += alto * parola_n;
    salva_le64(p, zeri_e_fine);
    return p + parola_n;
}

// The text of element k of a group, as one 16-byte lane.
template <int k> inline parole2 testo(const testi_x8 &t) { return vreinterpretq_u64_u8(t.t[k]); }
