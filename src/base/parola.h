// Words of eight bytes: loads and stores in a named byte order, the first byte in memory the
// word's lowest (little-endian) whatever the machine's own order, one plain access on a
// little-endian machine and a byte swap more on a big-endian one; a byte repeated through a
// word; and the eight decimal digits that a word holds. No allocation.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "a word's bytes are in one order or its reverse");

// The word whose bytes in memory are those of x, read in little-endian order.
inline uint64_t le64(uint64_t x)
{
    if constexpr (std::endian::native == std::endian::big)
        return __builtin_bswap64(x);
    return x;
}

// The eight bytes at p, the first the lowest.
inline uint64_t carica_le64(const char *p)
{
    uint64_t x;
    memcpy(&x, p, sizeof x);
    return le64(x);
}

// Stores x at p, its lowest byte first.
inline void salva_le64(char *p, uint64_t x)
{
    x = le64(x);
    memcpy(p, &x, sizeof x);
}

// A byte b in every byte of a word: b * ogni_byte. Eight '0' digits, as ASCII.
constexpr uint64_t ogni_byte = 0x0101010101010101;
constexpr uint64_t zeri_ascii = '0' * ogni_byte;

// 10^8: what eight decimal digits hold, one a byte of a word.
constexpr uint32_t cento_milioni = 100000000;
