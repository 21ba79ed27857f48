// The AVX2 writer's constants and the operations of its digit split (base/cifre.h), which
// avx2/risultati.cpp includes after them, inside its unnamed namespace and the set's target
// region. Includes nothing of its own: avx2/risultati.cpp includes what it names. No
// allocation.

// Eight values a group, four to a register of doubles: a group is two quartets.
constexpr int quartetto = 4;
static_assert(2 * quartetto == valori_gruppo);

// What a line touches at the most after its head: the value's lane, a long integer's text (its
// sign, the top limb's word, then a register of limbs whose last word its end overwrites) or
// scrivi_f's budget and the end.
constexpr size_t lungo_n = std::max(1 + parola_n + sizeof(__m256i), size_t(f_max) + 1);
static_assert(valore_n <= lungo_n && intero_registri_n <= lungo_n);

// x, which GCC can no longer see as a constant. GCC builds a constant vector afresh at each use,
// up to three instructions from a general register where a memory operand takes none, and turns
// a multiplication by a constant into shifts and adds, four steps one after the other where
// vpmullw takes one; through this a constant is made once, before the loop, and kept aside.
__m256i opaco(__m256i x)
{
    __asm__("" : "+x"(x));
    return x;
}
__m256d opaco(__m256d x)
{
    __asm__("" : "+x"(x));
    return x;
}

// Bytes to bits: a shift by 3.
constexpr int bit_byte_log = 3;
static_assert(1 << bit_byte_log == CHAR_BIT);

// c in every lane, made once.
__m256d ogni_pd(double c) { return opaco(_mm256_set1_pd(c)); }

// floor(x / d), x and d as reciproco_esatto has them, as 1.5 * 2^52 + q.
__m256d quoziente(__m256d x, double d, double inv)
{
    return _mm256_fmadd_pd(_mm256_sub_pd(x, ogni_pd((d - 1) / 2)), ogni_pd(inv), ogni_pd(due_52_e_mezzo));
}

// The digit split's operations (base/cifre.h), and the split itself. A double's bits
// above an integer added to 2^52 may stay in a lane: the split reads the low 32 bits alone.
using vettore = __m256i;
inline vettore per32(vettore a, vettore b) { return _mm256_mul_epu32(a, b); }
inline vettore alto16(vettore a, vettore b) { return _mm256_mulhi_epu16(a, b); }
