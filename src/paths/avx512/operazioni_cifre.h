// The AVX-512 writer's constants and the operations of its digit split (base/cifre.h), which
// avx512/risultati.cpp includes after them, inside its unnamed namespace and the set's target
// region. Includes nothing of its own: avx512/risultati.cpp includes what it names. No
// allocation.

// What a line touches at the most after its head: the value's lane, an integer's whole
// register or scrivi_f's budget and the end.
constexpr size_t lungo_n = sizeof(__m512i);
static_assert(valore_n <= lungo_n && f_max + 1 <= lungo_n);

// x, which GCC can no longer see as a constant: it would turn a multiplication by it into shifts
// and adds, four steps one after the other where vpmullw takes one (5 % of the results' time).
__m512i opaco(__m512i x)
{
    __asm__("" : "+v"(x));
    return x;
}

// The digit split's operations (base/cifre.h), and the split itself.
using vettore = __m512i;
inline vettore per32(vettore a, vettore b) { return _mm512_mul_epu32(a, b); }
inline vettore alto16(vettore a, vettore b) { return _mm512_mulhi_epu16(a, b); }
