// Parsing the count, against the C library's strtoll; the elements' parse is decimale_test's.
#include "input/numero.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

namespace {

// --- the element count ---------------------------------------------------------------

TEST(Numero, CountTable)
{
    const esito ok = esito::ok, bad = esito::non_valido, range = esito::fuori;
    struct Case {
        const char *in;
        esito ec;
        int32_t want;
    } cases[] = {
        {"3", ok, 3},
        {"+5", ok, 5},
        {"-1", ok, -1},
        {"0", ok, 0},
        {"-0", ok, 0},
        {"0000000000000000000000012", ok, 12},
        {"2147483647", ok, 2147483647},
        {"-2147483648", ok, INT32_MIN},
        {"2147483648", range, 0},
        {"-2147483649", range, 0},
        {"4294967299", range, 0},
        {"99999999999999999999999999999999", range, 0},
        {"", bad, 0},
        {"+", bad, 0},
        {"-", bad, 0},
        {"+-1", bad, 0},
        {"--1", bad, 0},
        {"1.0", bad, 0},
        {"1e3", bad, 0},
        {"0x10", bad, 0},
        {"12a", bad, 0},
        {"1:", bad, 0}, // the bytes on either side of the digits
        {"/5", bad, 0},
        {"-21474836480", range, 0}, // a digit after the largest magnitude that fits
        {"\xd9\xa3", bad, 0},       // a digit in another script is no digit here
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        int32_t v = 77;
        EXPECT_EQ(analizza_conteggio(c.in, c.in + strlen(c.in), &v), c.ec);
        EXPECT_EQ(v, c.ec == ok ? c.want : 77);
    }
}

TEST(Numero, CountAgreesWithStrtollOnGeneratedIntegers)
{
    std::mt19937_64 rng(1);
    for (int i = 0; i < 200000; i++) {
        int64_t x = int64_t(rng()) >> (rng() % 64);
        char s[32];
        snprintf(s, sizeof s, rng() % 4 ? "%lld" : "%+lld", (long long)x);
        SCOPED_TRACE(s);
        int32_t v = 0;
        bool fits = x >= INT32_MIN && x <= INT32_MAX;
        ASSERT_EQ(analizza_conteggio(s, s + strlen(s), &v), fits ? esito::ok : esito::fuori);
        if (fits) {
            ASSERT_EQ(v, strtoll(s, nullptr, 10));
        }
    }
}

} // namespace
