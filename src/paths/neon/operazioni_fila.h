// The NEON run's operations, for the generic run (generic/fila.h), which neon/fila.cpp includes
// after them, inside its unnamed namespace and the set's target region: a block's white space
// as a 64-bit mask, the four windows in four registers, their classes, the exponent's and the
// digits' sums, the float conversions and the test of the float grid, the floats stored.
// Includes nothing of its own: neon/fila.cpp includes what it names. No allocation.

// Bit i % 8 in byte i: the bit that byte i of a compare keeps, at its place in its mask byte.
constexpr uint64_t posti_bit = 0x8040201008040201;

inline uint8x16_t ogni_u8(uint8_t c) { return vdupq_n_u8(c); }

// The byte masks of four registers (0xff or 0 each byte), each byte's bit at its place and the
// bytes summed pairwise twice: four bytes a register, which a third pairwise sum makes one.
inline uint8x16_t somma_quattro(uint8x16_t a, uint8x16_t b, uint8x16_t c, uint8x16_t d)
{
    const uint8x16_t bit = vreinterpretq_u8_u64(vdupq_n_u64(posti_bit));
    return vpaddq_u8(vpaddq_u8(vandq_u8(a, bit), vandq_u8(b, bit)),
                     vpaddq_u8(vandq_u8(c, bit), vandq_u8(d, bit)));
}

// Two masks of 64 bits from two somma_quattro: one pairwise sum makes each 16 bytes 8, x's in the
// low word, y's in the high one; byte 0 lowest (simd.h builds NEON little-endian alone).
struct due_maschere {
    uint64_t x, y;
};
inline due_maschere maschere(uint8x16_t x, uint8x16_t y)
{
    const uint64x2_t m = vreinterpretq_u64_u8(vpaddq_u8(x, y));
    return {.x = vgetq_lane_u64(m, 0), .y = vgetq_lane_u64(m, 1)};
}

// 0xff in the bytes of x that are white space: a table lookup by the low four bits (tbl) gives
// the white space byte with those bits, which equals x only where x is that byte. The places
// without one hold 0, whose low bits are 0, and 0's own place holds ' '; a byte with the top
// bit set finds a byte without it.
inline uint8x16_t byte_spazi(uint8x16_t x)
{
    const uint8x16_t tavola = {' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0};
    return vceqq_u8(vqtbl1q_u8(tavola, vandq_u8(x, ogni_u8(0x0f))), x);
}

// The 16 bytes at q.
inline uint8x16_t carica(const char *q) { return vld1q_u8(reinterpret_cast<const uint8_t *>(q)); }

// --- Pass 1: where the tokens start -------------------------------------------------------

// Bit i set where byte i of the 64 at p is white space: ' ', or '\t' to '\r'.
inline uint64_t bit_spazi(const char *p)
{
    const uint8x16_t s = somma_quattro(byte_spazi(carica(p)), byte_spazi(carica(p + 16)),
                                       byte_spazi(carica(p + 32)), byte_spazi(carica(p + 48)));
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(s, s)), 0);
}

// Each start is stored from a general register: left to GCC 12, the starts take half an
// instruction a number more, whole program (bench/model arm64).
constexpr bool inizi_dai_generali = true;

// --- Pass 2: four tokens at once ----------------------------------------------------------

// The four windows, token k's in f[k].
struct finestre {
    uint8x16_t f[corsie];
};

// Stage 1: the bytes by class, a compare or two each, made masks two at a time, for the
// arithmetic of stage 2 (generic/corsie.h).
[[gnu::always_inline]] inline classi_corsie classifica(const finestre &x)
{
    uint8x16_t cifre[corsie], punti[corsie], spazi[corsie], meno[corsie], segni[corsie], e[corsie];
    for (int k = 0; k < corsie; k++) {
        const uint8x16_t b = x.f[k];
        cifre[k] = vcltq_u8(vsubq_u8(b, ogni_u8('0')), ogni_u8(10));
        punti[k] = vceqq_u8(b, ogni_u8(separatore));
        // The token ends at its first white space here, not at its first control byte or
        // white space: a compare fewer, and the same tokens taken. Where a control byte comes
        // first, the number ends there, before the white space, and the test of the token's end
        // fails as the test of white space would.
        spazi[k] = byte_spazi(b);
        meno[k] = vceqq_u8(b, ogni_u8('-'));
        segni[k] = vorrq_u8(meno[k], vceqq_u8(b, ogni_u8('+')));
        // 'E' | 0x20 is 'e': ASCII's letters differ from their capitals by that bit alone.
        e[k] = vceqq_u8(vorrq_u8(b, ogni_u8(0x20)), ogni_u8('e'));
    }
    auto quattro = [](const uint8x16_t *m) { return somma_quattro(m[0], m[1], m[2], m[3]); };
    const due_maschere cp = maschere(quattro(cifre), quattro(punti));
    const due_maschere sm = maschere(quattro(spazi), quattro(meno));
    const due_maschere se = maschere(quattro(segni), quattro(e));
    return {.cifre = cp.x,
            .punti = cp.y,
            .fini = sm.x,
            .spazi_veri = sm.x,
            .meno = sm.y,
            .segni = se.x,
            .e = se.y};
}

// A mask's bits as bytes again, 0xff where the bit is set, window k's in e[k]: doppi holds
// each of the mask's bytes twice over, byte i at 2i and 2i + 1 (zip1 or zip2 of the mask with
// itself). Two more rounds of zips with itself make each byte eight, bytes 2k and 2k + 1 of the
// mask the low and the high half of e[k]; the test keeps each byte's own bit. Seven zips and no
// constant, where a lookup a window (tbl) would take four and four sets of places from memory.
inline void espandi(uint8x16_t doppi, uint8x16_t *e)
{
    const uint8x16_t bit = vreinterpretq_u8_u64(vdupq_n_u64(posti_bit));
    const uint8x16_t basse = vzip1q_u8(doppi, doppi), alte = vzip2q_u8(doppi, doppi);
    e[0] = vtstq_u8(vzip1q_u8(basse, basse), bit);
    e[1] = vtstq_u8(vzip2q_u8(basse, basse), bit);
    e[2] = vtstq_u8(vzip1q_u8(alte, alte), bit);
    e[3] = vtstq_u8(vzip2q_u8(alte, alte), bit);
}

// Stage 3, the exponent: q = f - 16 + the exponent, f the place where the integer digits end.
// f comes from the one-hot bit at that place by a count of leading zeros in each 16-bit lane.
// The exponent's two digits are gathered by one lookup in the four windows' digits at once
// (tbl of four registers, 64 bytes), at the places that the count gives the bit two places
// past the 'e', then weighted and summed by pairs and given their sign.
// Stage 4, the digits: the decimals moved one place to the left, over the point, so that the
// number's digits are one run, each weighted by 10^(15 - i); the bytes that are no digit of the
// number are zeroed. Their sums by pairs (bytes, below 100), by quads (16 bits, below 10^4) and
// by eights (32 bits, below 10^8), each a multiply (widening where the sums outgrow the lanes)
// and a pairwise add of two windows' lanes; then w = the high eight times 10^8 plus the low
// one, exactly in 64 bits, converted once to a double: correctly rounded. The sum, w, is the
// number times 10^(16 - f); it is below 10^17.
struct somme {
    float64x2_t w[2]; // w for tokens 0 and 1, 2 and 3
    uint16x4_t iq;    // q + q_max within the table, or its last entry (arrotonda4)
};

[[gnu::always_inline]] inline somme esponente_e_cifre(const finestre &x, const parti_corsie &s)
{
    // A digit's value in every byte: only the digits' are summed below.
    uint8x16x4_t c;
    for (int k = 0; k < corsie; k++)
        c.val[k] = vsubq_u8(x.f[k], ogni_u8('0'));

    // Stage 3: the exponent. Its tens at two places past the 'e', its units at three; a lane
    // without one looks up 0xff, beyond the table, which gives 0.
    const uint16x4_t decine = vcreate_u16((s.esp_piu | s.esp_meno) << 2);
    const uint16x4_t ultimi = {corsia - 1, 2 * corsia - 1, 3 * corsia - 1, 4 * corsia - 1};
    const uint16x4_t posto = vsub_u16(ultimi, vclz_u16(decine)); // 16 k + the tens' place
    const uint16x4_t indici =
        vorr_u16(vsli_n_u16(posto, vadd_u16(posto, vdup_n_u16(1)), 8), vceqz_u16(decine));
    const uint8x8_t esp_cifre = vqtbl4_u8(c, vreinterpret_u8_u16(indici)); // tens, units, lane by lane
    const uint8x8_t dieci_uno = vreinterpret_u8_u16(vdup_n_u16(1 << 8 | 10));
    const int16x4_t esp = vreinterpret_s16_u16(vpaddl_u8(vmul_u8(esp_cifre, dieci_uno)));
    const uint16x4_t meno = vtst_u16(vcreate_u16(s.esp_meno), vcreate_u16(s.esp_meno));
    const int16x4_t esp_segnato = vbsl_s16(meno, vneg_s16(esp), esp);
    // f = 15 - the leading zeros of the bit at the integer digits' end, so q + q_max is
    // q_max - 1 - those zeros + the exponent.
    const int16x4_t zeri = vreinterpret_s16_u16(vclz_u16(vcreate_u16(s.interi + uno)));
    const int16x4_t q = vadd_s16(vsub_s16(vdup_n_s16(q_max + (corsia - 1) - corsia), zeri), esp_segnato);
    // q + q_max unsigned within the table, or the last entry, 10^q_max, in its place: then the
    // product is 0, which is exact, or at least 10^q_max, above every float, and fails the
    // test of the binades, whether q is above q_max or below -q_max, which the unsigned index
    // reads as above. So no test of its own.
    const uint16x4_t iq = vmin_u16(vreinterpret_u16_s16(q), vdup_n_u16(2 * q_max));

    // Stage 4: the digits, the decimals one place down over the point (ext: the bytes from the
    // next one on), the rest of the window zeroed.
    const uint64_t sposta = s.decimali >> 1;
    const uint8x16_t maschere_cd = vreinterpretq_u8_u64(uint64x2_t{(s.cifre & ~s.decimali) | sposta, sposta});
    uint8x16_t tutte[corsie], spostate[corsie], d[corsie];
    espandi(vzip1q_u8(maschere_cd, maschere_cd), tutte);
    espandi(vzip2q_u8(maschere_cd, maschere_cd), spostate);
    for (int k = 0; k < corsie; k++) {
        const uint8x16_t dopo = vextq_u8(c.val[k], vdupq_n_u8(0), 1);
        d[k] = vbslq_u8(spostate[k], dopo, vandq_u8(c.val[k], tutte[k]));
        d[k] =
            vmulq_u8(d[k], vreinterpretq_u8_u16(vdupq_n_u16(1 << 8 | 10))); // ten times the first of a pair
    }
    // Pairs, two windows a register: below 100, a byte each.
    const uint8x16_t coppie[2] = {vpaddq_u8(d[0], d[1]), vpaddq_u8(d[2], d[3])};
    const uint8x8_t cento_uno = vreinterpret_u8_u16(vdup_n_u16(1 << 8 | 100));
    const uint16x4_t diecimila_uno = vreinterpret_u16_u32(vdup_n_u32(1 << 16 | 10000));
    uint32x4_t otto[2];
    for (int h = 0; h < 2; h++) {
        // Quads, below 10^4, 16 bits each; then eights, below 10^8, 32 bits each: windows 2h and
        // 2h + 1, the high eight of each first.
        const uint16x8_t quartine = vpaddq_u16(vmull_u8(vget_low_u8(coppie[h]), cento_uno),
                                               vmull_high_u8(coppie[h], vcombine_u8(cento_uno, cento_uno)));
        otto[h] = vpaddq_u32(vmull_u16(vget_low_u16(quartine), diecimila_uno),
                             vmull_high_u16(quartine, vcombine_u16(diecimila_uno, diecimila_uno)));
    }
    // The high eights of tokens 0 to 3, then the low ones; w exactly in 64 bits, then converted.
    const uint32x4_t alti = vuzp1q_u32(otto[0], otto[1]), bassi = vuzp2q_u32(otto[0], otto[1]);
    const uint32x2_t cento_milioni2 = vdup_n_u32(cento_milioni);
    const uint64x2_t w01 = vmlal_u32(vmovl_u32(vget_low_u32(bassi)), vget_low_u32(alti), cento_milioni2);
    const uint64x2_t w23 =
        vmlal_high_u32(vmovl_high_u32(bassi), alti, vcombine_u32(cento_milioni2, cento_milioni2));
    return {.w = {vcvtq_f64_u64(w01), vcvtq_f64_u64(w23)}, .iq = iq};
}

// Four tokens' floats, and which of them are right.
struct quaterna {
    float32x4_t f; // the four floats
    unsigned ok;   // bit i set where lane i's float is the token's, correctly rounded
};

// Stage 5, the product and its test against the float grid, as arrotonda in input/passi.h
// makes it, with its constants (passi.h) and its powers of ten (potenze.h), so that the
// product takes the same three roundings and lies as close: far enough from a midpoint, and
// within the normal floats' binades, float(d) is the correctly rounded float. 10^q by four
// scalar loads.
[[gnu::always_inline]] inline quaterna arrotonda4(const somme &z, const parti_corsie &s)
{
    const float64x2_t pot[2] = {{pot10[vget_lane_u16(z.iq, 0)], pot10[vget_lane_u16(z.iq, 1)]},
                                {pot10[vget_lane_u16(z.iq, 2)], pot10[vget_lane_u16(z.iq, 3)]}};
    uint64x2_t sicuri[2];
    float64x2_t d[2];
    for (int h = 0; h < 2; h++) {
        d[h] = vmulq_f64(z.w[h], pot[h]);
        const uint64x2_t b = vreinterpretq_u64_f64(d[h]);
        // Outside [medio - margine, medio + margine], far from a midpoint: one unsigned compare
        // of the distance from its start, which wraps below it.
        const uint64x2_t basso = vandq_u64(b, vdupq_n_u64(2 * medio - 1));
        const uint64x2_t lontano =
            vcgtq_u64(vsubq_u64(basso, vdupq_n_u64(medio - margine)), vdupq_n_u64(2 * margine));
        // A normal float's binade, read as the double's bits, never negative: from the first
        // double of 2^-126's binade up to the last below 2^128, by one unsigned compare of the
        // distance from the first. Or zero.
        const uint64x2_t primo = vdupq_n_u64(esp_normale_min << doppio_frazione_bit);
        const uint64x2_t ampiezza =
            vdupq_n_u64(((esp_normale_max + 1 - esp_normale_min) << doppio_frazione_bit) - 1);
        const uint64x2_t normale = vorrq_u64(vcleq_u64(vsubq_u64(b, primo), ampiezza), vceqzq_u64(b));
        sicuri[h] = vandq_u64(normale, lontano);
    }
    // The tests' 64-bit lanes narrowed to 16 bits, as a lane mask: the lowest bit of each lane,
    // with that of the lane's top one, whether the token is such a number, gathered.
    const uint64_t sicure =
        vget_lane_u64(vreinterpret_u64_u16(vmovn_u32(
                          vuzp1q_u32(vreinterpretq_u32_u64(sicuri[0]), vreinterpretq_u32_u64(sicuri[1])))),
                      0);
    // Each lane's first bit, the sign, moved to the top of a 32-bit lane; the floats together,
    // then the signs into their bits.
    const uint32x4_t segni = vshlq_n_u32(vshll_n_u16(vcreate_u16(s.neg), 16), segno_bit - 16);
    const float32x4_t f = vcvt_high_f32_f64(vcvt_f32_f64(d[0]), d[1]);
    return {.f = vreinterpretq_f32_u32(vorrq_u32(vreinterpretq_u32_f32(f), segni)),
            .ok = per_corsia(sicure & s.buone >> (corsia - 1))};
}

// The windows of the four tokens that start at p[0] to p[3].
[[gnu::always_inline]] inline finestre carica_finestre(const char *const *p)
{
    return {.f = {carica(p[0]), carica(p[1]), carica(p[2]), carica(p[3])}};
}

// The four floats of a quaterna into v.
inline void salva4(float *v, const quaterna &r) { vst1q_f32(v, r.f); }
