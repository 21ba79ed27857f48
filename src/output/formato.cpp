#include "output/formato.h"

#include <array>
#include <cmath>

// Stores the eight digits of a word w; returns the end.
static char *metti(char *p, uint64_t w)
{
    salva_le64(p, w);
    return p + sizeof w;
}

char *scrivi_u64(char *p, uint64_t v)
{
    if (v < cento_milioni)
        return scrivi_piccolo(p, uint32_t(v));
    uint64_t alto = v / cento_milioni, a, b;
    uint32_t basso = uint32_t(v % cento_milioni);
    if (alto < cento_milioni) { // 9 to 16 digits: two words, converted side by side
        due_volte_otto_cifre(uint32_t(alto), basso, &a, &b);
        p = scrivi_cifre(p, a);
    } else { // 17 to 20 digits: up to four in front of them
        p = scrivi_piccolo(p, uint32_t(alto / cento_milioni));
        due_volte_otto_cifre(uint32_t(alto % cento_milioni), basso, &a, &b);
        p = metti(p, a);
    }
    return metti(p, b);
}

static constexpr tavola_pot2 potenze_di_due()
{
    tavola_pot2 t{};
    t[0][0] = 1;
    for (size_t e = 1; e < t.size(); e++) {
        uint32_t riporto = 0;
        for (size_t i = 0; i < limbi; i++) {
            uint32_t x = t[e - 1][i] * 2 + riporto;
            riporto = x >= cento_milioni;
            t[e][i] = x - riporto * cento_milioni;
        }
    }
    return t;
}

constexpr tavola_pot2 pot2 = potenze_di_due();

// m * 2^e in decimal, long multiplication by the limbs of 2^e; no division wider than 64
// bits. The limbs below the first are written whole, two words at a time.
static char *scrivi_grande(char *p, uint32_t m, int e)
{
    uint32_t l[limbi];
    uint64_t riporto = 0;
    for (int i = 0; i < limbi; i++) {
        uint64_t x = uint64_t(m) * pot2[size_t(e)][i] + riporto; // below 2^24 * 10^8 + 2^24
        riporto = x / cento_milioni;
        l[i] = uint32_t(x % cento_milioni);
    }
    int i = limbi - 1;
    while (i > 0 && l[i] == 0)
        i--;
    p = scrivi_piccolo(p, l[i]);
    for (i--; i >= 1; i -= 2) {
        uint64_t a, b;
        due_volte_otto_cifre(l[i], l[i - 1], &a, &b);
        p = metti(metti(p, a), b);
    }
    return i == 0 ? metti(p, otto_cifre(l[0])) : p;
}

// Below 2^64 an integer float is m * 2^e with m below 2^24 and e below 40, and fits a
// shift into 64 bits; only larger ones need the long multiplication.
constexpr int shift_max = 64 - mantissa_bit;

// Whether the NaN of bits b is still negative once widened to double, as printf sees it: the
// machine decides, and RISC-V's widening gives the positive NaN whatever the sign was.
static uint32_t segno_nan_esteso(uint32_t b)
{
    float x;
    memcpy(&x, &b, sizeof x);
    return std::signbit(double(x));
}

char *scrivi_f_grande(char *p, uint32_t b)
{
    uint32_t esp = b >> frazione_bit & esp_maschera, m = b & frazione_maschera;
    if (esp == esp_maschera) { // all ones: an infinity, or a NaN if any fraction bit is set
        if (m)
            p -= (b >> segno_bit) - segno_nan_esteso(b); // takes back the sign that widening drops
        memcpy(p, m ? "nan" : "inf", 3);
        return p + 3;
    }
    int e = int(esp - esp_intero);
    m |= UINT32_C(1) << frazione_bit;
    p = e < shift_max ? scrivi_u64(p, uint64_t(m) << e) : scrivi_grande(p, m, e);
    memcpy(p, zero_decimali, sizeof zero_decimali - 1);
    return p + sizeof zero_decimali - 1;
}
