#include "vettore.h"

#include <cstdlib>
#include <sys/mman.h>

// The size of a transparent huge page on x86-64, and the smallest vector worth asking for
// them: below it, malloc's own heap serves, and a huge page would only inflate its memory.
constexpr size_t pagina_grande = size_t(2) << 20;
constexpr size_t soglia = 4 * pagina_grande;

float *alloca_vettore(int32_t n)
{
    // Where size_t has 32 bits, a count of 2^30 or more has more bytes than it holds: such a
    // request cannot be met, rather than wrap around to a small block.
    size_t byte;
    if (n < 0 || __builtin_mul_overflow(size_t(n), sizeof(float), &byte))
        return nullptr;
    auto *v = static_cast<float *>(malloc(byte));
    if (v && byte >= soglia) {
        // Only whole huge pages inside the block: its first and last pieces stay as they are.
        char *inizio = reinterpret_cast<char *>(v);
        size_t salto = (pagina_grande - uintptr_t(inizio) % pagina_grande) % pagina_grande;
        size_t intere = (byte - salto) / pagina_grande * pagina_grande;
        madvise(inizio + salto, intere, MADV_HUGEPAGE); // advice: a failure changes nothing
    }
    return v;
}
