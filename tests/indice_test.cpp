// The index counted up as text, against std::to_chars.
#include "output/indice.h"

#include "counter_support.h"

#include <charconv>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string text(const contatore &c)
{
    char s[32];
    return std::string(s, size_t(scrivi_indice(s, c) - s));
}

std::string reference(uint32_t i)
{
    char s[16];
    return std::string(s, size_t(std::to_chars(s, s + sizeof s, i).ptr - s));
}

// Counts through every carry up to and past the switch to conversion at 10^8, comparing
// every index below 10^6, those near each power of ten and a sample of the rest.
TEST(Indice, CountsAsDecimalIntegers)
{
    contatore c = indice_zero;
    uint32_t power = 1;
    for (uint32_t i = 0; i <= 100001000; i++, avanza(c)) {
        if (i == power * 10)
            power = i;
        if (i < 1000000 || i - power < 1000 || power * 10 - i <= 1000 || i % 9973 == 0) {
            ASSERT_EQ(text(c), reference(i)) << i;
            const contatore built = counter_at(i);
            ASSERT_TRUE(built.valore == c.valore && built.n_cifre == c.n_cifre && built.parola == c.parola)
                << i;
        }
    }
}

} // namespace
