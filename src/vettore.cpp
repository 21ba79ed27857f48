#include "vettore.h"

#include <cstdlib>
#include <sys/mman.h>

// The size of a page and of a transparent huge page on x86-64, and the smallest vector worth
// asking for huge pages: below it, malloc's own heap serves, and a huge page would only
// inflate its memory.
constexpr size_t pagina = size_t(4) << 10, pagina_grande = size_t(2) << 20;
constexpr size_t soglia = 4 * pagina_grande;

// Advice on the whole pages of the given size inside a block; its first and last pieces stay
// as they are. A kernel that refuses the advice changes nothing.
static void consiglia(char *inizio, size_t byte, size_t pagine, int consiglio)
{
    size_t salto = (pagine - uintptr_t(inizio) % pagine) % pagine;
    if (byte > salto)
        madvise(inizio + salto, (byte - salto) / pagine * pagine, consiglio);
}

float *prendi_vettore(int32_t n)
{
    // Where size_t has 32 bits, a count of 2^30 or more has more bytes than it holds: such a
    // request cannot be met, rather than wrap around to a small block.
    size_t byte;
    if (n < 0 || __builtin_mul_overflow(size_t(n), sizeof(float), &byte))
        return nullptr;
    auto *v = static_cast<float *>(malloc(byte));
    char *inizio = reinterpret_cast<char *>(v);
    if (v && byte >= soglia)
        consiglia(inizio, byte, pagina_grande, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE // Linux 5.14
    // A small vector's pages mapped in one call rather than a fault each as its elements
    // arrive: in a short run the faults are a part of the time, and so few pages keep memory
    // bounded whatever the count.
    else if (v)
        consiglia(inizio, byte, pagina, MADV_POPULATE_WRITE);
#endif
    return v;
}
