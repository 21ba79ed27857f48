#include "formato.h"

#include <array>

char *scrivi_u64(char *p, uint64_t v)
{
    const uint32_t cento_milioni = 100000000; // 10^8, what one word of digits holds
    if (v < cento_milioni)
        return scrivi_piccolo(p, uint32_t(v));
    p = scrivi_u64(p, v / cento_milioni); // twice at most: 2^64 has 20 digits
    uint64_t w = otto_cifre(uint32_t(v % cento_milioni));
    memcpy(p, &w, sizeof w);
    return p + sizeof w;
}

// Limbs of nine decimal digits, the most a uint32_t holds.
constexpr uint32_t miliardo = 1000000000;

// Writes exactly nine digits of v < 10^9, zero-padded.
static char *scrivi_nove(char *p, uint32_t v)
{
    const uint32_t cento_milioni = 100000000;
    *p = char('0' + v / cento_milioni);
    uint64_t w = otto_cifre(v % cento_milioni);
    memcpy(p + 1, &w, sizeof w);
    return p + 9;
}

// 2^e for e up to 104 (the largest float is below 2^128 = 2^24 * 2^104) in base 10^9, least
// significant limb first: five limbs hold any m * 2^e with m below 2^24 (below 10^39).
constexpr int limbi = 5;
constexpr size_t esp_grande_max = 104;
using potenze = std::array<std::array<uint32_t, limbi>, esp_grande_max + 1>;

static constexpr potenze potenze_di_due()
{
    potenze t{};
    t[0][0] = 1;
    for (size_t e = 1; e < t.size(); e++) {
        uint32_t riporto = 0;
        for (size_t i = 0; i < limbi; i++) {
            uint32_t x = t[e - 1][i] * 2 + riporto;
            riporto = x >= miliardo;
            t[e][i] = x - riporto * miliardo;
        }
    }
    return t;
}

constexpr potenze pot2 = potenze_di_due();

// m * 2^e in decimal, long multiplication by the limbs of 2^e; no division wider than 64 bits.
static char *scrivi_grande(char *p, uint32_t m, int e)
{
    uint32_t l[limbi];
    uint64_t riporto = 0;
    for (int i = 0; i < limbi; i++) {
        uint64_t x = uint64_t(m) * pot2[size_t(e)][i] + riporto; // below 2^24 * 10^9 + 2^24
        riporto = x / miliardo;
        l[i] = uint32_t(x % miliardo);
    }
    int i = limbi - 1;
    while (i > 0 && l[i] == 0)
        i--;
    p = scrivi_u64(p, l[i]);
    while (i-- > 0)
        p = scrivi_nove(p, l[i]);
    return p;
}

// Below 2^64 an integer float is m * 2^e with m below 2^24 and e below 40, and fits a
// shift into 64 bits; only larger ones need the long multiplication.
constexpr int shift_max = 64 - 24;

char *scrivi_f_grande(char *p, uint32_t b)
{
    uint32_t esp = b >> frazione_bit & esp_maschera, m = b & frazione_maschera;
    if (esp == esp_maschera) { // all ones: an infinity, or a NaN if any fraction bit is set
        memcpy(p, m ? "nan" : "inf", 3);
        return p + 3;
    }
    int e = int(esp - esp_intero);
    m |= UINT32_C(1) << frazione_bit;
    p = e < shift_max ? scrivi_u64(p, uint64_t(m) << e) : scrivi_grande(p, m, e);
    memcpy(p, ".000000", 7);
    return p + 7;
}
