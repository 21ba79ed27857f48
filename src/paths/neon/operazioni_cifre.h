// The NEON writer's constants and the operations of its digit split (base/cifre.h), which
// neon/risultati.cpp includes after them, inside its unnamed namespace and the set's target
// region. Includes nothing of its own: neon/risultati.cpp includes what it names. No
// allocation.

// Two values a pair, four pairs a group.
constexpr int coppia = 2, coppie = 4;
static_assert(coppia * coppie == valori_gruppo);

// What a line touches at the most after its head: the value's lane, a long integer's text (its
// sign, the top limb's word, then two registers of limbs whose last word its end overwrites)
// or scrivi_f's budget and the end.
constexpr size_t lungo_n = std::max(1 + parola_n + 2 * sizeof(uint64x2_t), size_t(f_max) + 1);
static_assert(valore_n <= lungo_n);

// From 2^52 to 2^53 the doubles are the integers, one a unit: adding 2^52 to a value in
// [0, 2^52) rounds it to an integer, to nearest and half to even as printf rounds, and leaves
// that integer in the low bits of the sum's bits. 1.5 * 2^52 does the same for a value in
// (-2^51, 2^51), so that one just below 0 rounds to 0.
constexpr double due_52 = 0x1p52;
constexpr double due_52_e_mezzo = 0x1.8p52;
static_assert(std::bit_cast<uint64_t>(due_52) == uint64_t(doppio_esp_bias + doppio_frazione_bit)
                                                     << doppio_frazione_bit);

// The exact floor by FMA: for integers x in [0, x_max] and an even d, q = floor(x / d) is
// (x - (d - 1) / 2) / d rounded to nearest, whose fraction stays within 1/2 - 1/(2d) of 0.
// With inv, 1/d as a double, the product's error is below (x_max + d) * |inv - 1/d|; while that
// stays below 1/(2d), one FMA of (x - (d - 1) / 2) * inv + 1.5 * 2^52 rounds to 1.5 * 2^52 + q.
// x - (d - 1) / 2, a half-integer below 2^51, is exact. True where inv = c / 2^s, c of 53
// bits, has 2 (x_max + d) |c d - 2^s| < 2^s.
constexpr bool reciproco_esatto(double inv, uint64_t d, uint64_t x_max)
{
    const uint64_t bit = std::bit_cast<uint64_t>(inv);
    const int s = doppio_esp_bias + doppio_frazione_bit - int(bit >> doppio_frazione_bit);
    const u128 c = (bit & ((UINT64_C(1) << doppio_frazione_bit) - 1)) | UINT64_C(1) << doppio_frazione_bit;
    const u128 due_s = u128(1) << s, cd = c * d;
    const u128 scarto = cd > due_s ? cd - due_s : due_s - cd;
    return d % 2 == 0 && x_max < UINT64_C(1) << 51 && 2 * u128(x_max + d) * scarto < due_s;
}

// The millionths of a value below 2^23: at most 2^23 * 10^6 once rounded, below 2^52, so the
// FMA |x| * 10^6 + 2^52 rounds them once, as printf does, from the exact product.
constexpr uint64_t milionesimi_max = uint64_t(UINT32_C(1) << frazione_bit) * milione;
constexpr double milionesimo = 1e-6;
static_assert(milionesimi_max < UINT64_C(1) << 52 && reciproco_esatto(milionesimo, milione, milionesimi_max));

// A limb of a long integer, m * 2^e's limb of 2^e times m < 2^24, is below 10^8 * 2^24 < 2^51:
// exact in a double, and split at 10^8 by the same floor.
constexpr uint64_t limbo_max = uint64_t(cento_milioni - 1) * ((UINT64_C(1) << mantissa_bit) - 1);
constexpr double cento_milionesimo = 1e-8;
static_assert(reciproco_esatto(cento_milionesimo, cento_milioni, limbo_max));

// c in both lanes.
inline float64x2_t ogni_f64(double c) { return vdupq_n_f64(c); }

// floor(x / d), x and d as reciproco_esatto has them, as 1.5 * 2^52 + q.
inline float64x2_t quoziente(float64x2_t x, double d, double inv)
{
    return vfmaq_f64(ogni_f64(due_52_e_mezzo), vsubq_f64(x, ogni_f64((d - 1) / 2)), ogni_f64(inv));
}

// The digit split's operations (base/cifre.h), and the split itself. A double's bits above
// an integer added to 2^52 may stay in a lane: the split reads the low 32 bits alone. NEON
// multiplies 32 x 32 -> 64 bits from narrowed lanes (xtn, then umull). It has no unsigned
// multiply-high of 16-bit lanes; the split's multiplies all take a value below 2^14 and a
// constant below 2^15, whose product fits 31 bits, so the signed doubling multiply-high
// (sqdmulh, 2ab >> 16, which cannot saturate there) halved is the high half: two instructions
// where the widening multiplies of both halves and the pick of their high halves take three.
using vettore = uint64x2_t;
inline vettore per32(vettore a, vettore b) { return vmull_u32(vmovn_u64(a), vmovn_u64(b)); }
inline vettore alto16(vettore a, vettore b)
{
    const int16x8_t doppio = vqdmulhq_s16(vreinterpretq_s16_u64(a), vreinterpretq_s16_u64(b));
    return vreinterpretq_u64_u16(vshrq_n_u16(vreinterpretq_u16_s16(doppio), 1));
}
inline vettore opaco(vettore x) { return x; } // NEON's multiplies take no constant in place
