// The split of values below 10^8 into their eight decimal digits, written once for every
// instruction set and for the formatter (output/formato.h), which takes it on SSE2: each
// includes it inside its namespace (and its set's target region, if any),
// after its operations on its register, vettore: per32, the products of the low 32 bits of
// each 64-bit lane; alto16, the high halves of the 16-bit lanes' products; opaco, a constant
// hidden from the compiler, which would otherwise turn a multiplication by it into shifts and
// adds, several steps one after another where one multiply takes one. The rest is plain
// arithmetic on the lanes (GCC's vector types), the same instructions on every set. Includes
// nothing of its own. No allocation.

// The lanes of vettore as 64-, 32- and 16-bit integers.
using lanes64 = uint64_t __attribute__((vector_size(sizeof(vettore))));
using lanes32 = uint32_t __attribute__((vector_size(sizeof(vettore))));
using lanes16 = uint16_t __attribute__((vector_size(sizeof(vettore))));

// The eight digits of each 64-bit lane's value below 10^8, one a byte, the first the lowest and
// not yet ASCII: the halves by a 32-bit multiplication (x / 10^4 == x * 109951163 >> 40 for
// x < 10^8), then the quarters and the digits in 16-bit lanes by multiplying high (x / 100 ==
// (x * 5243 >> 16) >> 3 for x < 10^4, x / 10 == x * 6554 >> 16 for x < 100). Only the low 32
// bits of a lane are read.
inline vettore cifre_otto(vettore v)
{
    const lanes64 x = lanes64(v);
    const lanes64 alte = lanes64(per32(v, vettore(lanes64{} + 109951163))) >> 40;
    const lanes64 basse = x - lanes64(per32(vettore(alte), vettore(lanes64{} + 10000)));
    const lanes16 meta = lanes16(alte | basse << 32); // 32-bit lanes, below 10^4
    const lanes16 cento = lanes16(opaco(vettore(lanes16{} + 100))),
                  dieci = lanes16(opaco(vettore(lanes16{} + 10)));
    const lanes16 c = lanes16(alto16(vettore(meta), opaco(vettore(lanes16{} + 5243)))) >> 3;
    const lanes16 r = meta - c * cento;
    const lanes16 coppie = lanes16(lanes32(c) | lanes32(r) << 16); // 16-bit lanes, below 100
    const lanes16 d = lanes16(alto16(vettore(coppie), opaco(vettore(lanes16{} + 6554))));
    const lanes16 u = coppie - d * dieci;
    return vettore(d | u << 8);
}
