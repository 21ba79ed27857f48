#include "vettore.h"

#include <cstdlib>
#include <sys/mman.h>

// The size of a transparent huge page on x86-64, and the smallest vector worth asking for
// them: below it, malloc's own heap serves, and a huge page would only inflate its memory.
constexpr uintptr_t pagina_grande = uintptr_t(2) << 20;
constexpr size_t soglia = 4 * pagina_grande;

float *alloca_vettore(int32_t n)
{
    size_t byte = size_t(n) * sizeof(float);
    auto *v = static_cast<float *>(malloc(byte));
    if (v && byte >= soglia) {
        // Only whole huge pages inside the block: its first and last pieces stay as they are.
        uintptr_t a = (uintptr_t(v) + pagina_grande - 1) & ~(pagina_grande - 1);
        uintptr_t b = (uintptr_t(v) + byte) & ~(pagina_grande - 1);
        madvise(reinterpret_cast<void *>(a), b - a, MADV_HUGEPAGE); // advice: failure changes nothing
    }
    return v;
}
