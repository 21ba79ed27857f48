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
static_assert(valore_n <= lungo_n && intero_registri_n <= lungo_n);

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
