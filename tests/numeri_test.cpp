// Number conversions against the C library, which is the reference: strtof for reading,
// snprintf("%f") for writing.
#include "numeri.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

uint32_t bits(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

float from_bits(uint32_t b)
{
    float x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// --- the element count ---------------------------------------------------------------

TEST(LeggiConteggio, Table)
{
    const std::errc ok{}, bad = std::errc::invalid_argument, range = std::errc::result_out_of_range;
    struct Case {
        const char *in;
        std::errc ec;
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
        {"\xd9\xa3", bad, 0}, // a digit in another script is no digit here
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        int32_t v = 77;
        auto r = leggi_conteggio(c.in, c.in + strlen(c.in), v);
        EXPECT_EQ(r.ec, c.ec);
        EXPECT_EQ(v, c.ec == ok ? c.want : 77);
    }
}

TEST(LeggiConteggio, AgreesWithStrtollOnGeneratedIntegers)
{
    std::mt19937_64 rng(1);
    for (int i = 0; i < 200000; i++) {
        int64_t x = int64_t(rng()) >> (rng() % 64);
        char s[32];
        snprintf(s, sizeof s, rng() % 4 ? "%lld" : "%+lld", (long long)x);
        SCOPED_TRACE(s);
        int32_t v = 0;
        auto r = leggi_conteggio(s, s + strlen(s), v);
        bool fits = x >= INT32_MIN && x <= INT32_MAX;
        ASSERT_EQ(r.ec, fits ? std::errc{} : std::errc::result_out_of_range);
        if (fits) {
            ASSERT_EQ(v, strtoll(s, nullptr, 10));
        }
    }
}

// --- elements ------------------------------------------------------------------------

// Checks one token against strtof: accepted exactly when strtof consumes all of it, with the
// same value (for a NaN, the same sign), and the target untouched when refused.
void expect_like_strtof(const std::string &tok)
{
    SCOPED_TRACE("token '" + tok + "'");
    char *end;
    float want = strtof(tok.c_str(), &end);
    bool accept = !tok.empty() && end == tok.c_str() + tok.size();
    float v = 42.0f;
    auto r = leggi_elem(tok.data(), tok.data() + tok.size(), v);
    ASSERT_EQ(r.ec == std::errc{}, accept);
    if (!accept) {
        ASSERT_EQ(bits(v), bits(42.0f));
    } else if (std::isnan(want)) {
        ASSERT_TRUE(std::isnan(v) && std::signbit(v) == std::signbit(want));
    } else {
        ASSERT_EQ(bits(v), bits(want));
    }
}

TEST(LeggiElem, AcceptedFormsAndNearMisses)
{
    const char *tokens[] = {
        // from the examples people type
        "1.5",
        "-2",
        "10",
        "0.1",
        "123456789",
        "16777216",
        ".5",
        "5.",
        "-.5e1",
        "1e3",
        "1E-3",
        "+1.5",
        "+0",
        "-0",
        "00012.50",
        "1e+5",
        // hexadecimal
        "0x1.8p3",
        "0X1P-3",
        "-0x1p3",
        "+0x10",
        "0x.8p1",
        "0x1.fffffep127",
        "0x1.ffffffp127",
        "0x1p-149",
        "0x1p-150",
        "0x1.000001p-149",
        "0x1p128",
        "0xABCp0",
        "0x10",
        // infinities and NaNs, any case
        "inf",
        "-inf",
        "+INF",
        "Infinity",
        "-iNfInItY",
        "nan",
        "-nan",
        "NaN",
        "+nan",
        "nan()",
        "nan(123)",
        "nan(abc_XYZ_09)",
        "-nan(0x7f)",
        // out of range: overflow, underflow to subnormals and to zero
        "3.4028235e38",
        "3.4028236e38",
        "3.40282357e38",
        "1e39",
        "-1e39",
        "1e-38",
        "1e-40",
        "1.4e-45",
        "7e-46",
        "7.1e-46",
        "1e-50",
        "-1e-50",
        "1e99999999999",
        "1e-99999999999",
        "0e99999999999",
        // near misses
        "",
        "+",
        "-",
        ".",
        "e5",
        "1e",
        "1e+",
        "1e-",
        "+-1",
        "-+1",
        "--1",
        "++1",
        "1.5.2",
        "1,5",
        "0x",
        "0xp1",
        "0x1p",
        "0x-1",
        "0x+1",
        "0x.p1",
        "0x1.8p3x",
        "1e5x",
        "infx",
        "infinit",
        "inff",
        "nan(",
        "nan(1",
        "nan(a-b)",
        "nanx",
        "in",
        "na",
        "1f",
        "1d",
        "0b101",
        "1_000",
        "١",
        "1e3.0",
        "$1",
    };
    for (const char *t : tokens)
        expect_like_strtof(t);
    expect_like_strtof(std::string("1\0"
                                   "5",
                                   3)); // a NUL byte inside a token
}

TEST(LeggiElem, LongDigitStrings)
{
    // A halfway case that needs every digit: 1 + 2^-24 lies between two floats.
    expect_like_strtof("1.000000059604644775390625");
    expect_like_strtof("1.0000000596046447753906250000000000000000000000000000001");
    expect_like_strtof("1.0000000596046447753906249999999999999999999999999999999");
    expect_like_strtof(std::string(5000, '9'));
    expect_like_strtof("0." + std::string(5000, '0') + "1");
    expect_like_strtof(std::string(3000, '0') + "1.5");
}

TEST(LeggiElem, AgreesWithStrtofOnGeneratedTokens)
{
    std::mt19937_64 rng(2);
    const char *formats[] = {"%.9g", "%.17g", "%a", "%A", "%e", "%.3E", "%f", "%.2f", "%+.6f", "%g"};
    char s[128];
    for (int i = 0; i < 300000; i++) {
        float x = from_bits(uint32_t(rng()));
        snprintf(s, sizeof s, formats[rng() % std::size(formats)], double(x));
        expect_like_strtof(s);
        // Random decimal mantissas and exponents, reaching past both ends of the range.
        int len = snprintf(s, sizeof s, "%s%llu", rng() % 2 ? "-" : "",
                           (unsigned long long)(rng() >> (rng() % 64)));
        int point = int(rng() % unsigned(len + 1));
        std::string t(s, size_t(len));
        if (rng() % 2)
            t.insert(size_t(point), ".");
        if (rng() % 2)
            t += "e" + std::to_string(int(rng() % 120) - 60);
        expect_like_strtof(t);
        // One byte changed, dropped or doubled: mostly malformed, sometimes still a number.
        std::string u = s;
        size_t at = rng() % u.size();
        switch (rng() % 3) {
        case 0: u[at] = "+-.eEpPxX0123456789aAfFnN(_)"[rng() % 28]; break;
        case 1: u.erase(at, 1); break;
        default: u.insert(at, 1, u[at]); break;
        }
        expect_like_strtof(u);
    }
}

TEST(LeggiElem, DecimalsNearMidpointsBetweenFloats)
{
    // A midpoint between two floats is exact in double; 17 to 19 significant digits of it,
    // nudged in the last place, come within a few double units of it, where rounding through
    // a double could go the wrong way.
    std::mt19937 rng(5);
    char s[64];
    for (int i = 0; i < 200000; i++) {
        float f = from_bits(rng() & 0x7f7fffff);
        if (!std::isfinite(f) || f < 0x1p-126f)
            continue;
        double mid = double(f) + double(std::nextafter(f, INFINITY) - f) / 2;
        int digits = 16 + int(rng() % 3);
        snprintf(s, sizeof s, "%.*e", digits, mid);
        std::string t = s;
        expect_like_strtof(t);
        size_t last = t.find('e') - 1;
        for (char d : {'0', '9'}) {
            t[last] = d;
            expect_like_strtof(t);
        }
    }
}

// --- writing -------------------------------------------------------------------------

std::string printf_f(float x)
{
    char s[64];
    snprintf(s, sizeof s, "%f", double(x));
    return s;
}

std::string ours(float x)
{
    char s[f_max + 1];
    char *e = scrivi_f(s, x);
    return std::string(s, size_t(e - s));
}

TEST(ScriviF, Table)
{
    struct Case {
        float in;
        const char *want;
    } cases[] = {
        {2.5f, "2.500000"},
        {-1.0f, "-1.000000"},
        {11.0f, "11.000000"},
        {0.0f, "0.000000"},
        {-0.0f, "-0.000000"},
        {1.1f, "1.100000"},
        {0.0078125f, "0.007812"}, // an exact tie goes to the even digit
        {0.0234375f, "0.023438"}, // and up when the even digit is above
        {123456792.0f, "123456792.000000"},
        {1e-45f, "0.000000"},
        {-1e-7f, "-0.000000"},
        {6e-7f, "0.000001"},
        {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440.000000"},
        {-std::numeric_limits<float>::max(), "-340282346638528859811704183484516925440.000000"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
        {-std::numeric_limits<float>::quiet_NaN(), "-nan"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(ours(c.in), c.want);
        EXPECT_EQ(printf_f(c.in), c.want); // the table itself is what printf says
    }
}

TEST(ScriviF, AgreesWithPrintfOnRandomBitPatterns)
{
    std::mt19937 rng(3);
    for (int i = 0; i < 2000000; i++) {
        float x = from_bits(uint32_t(rng()));
        ASSERT_EQ(ours(x), printf_f(x)) << "bits " << std::hex << bits(x);
    }
}

// Every one of the 2^32 floats; a few minutes on many cores, so only on request:
// INC_VETT_EXHAUSTIVE=1 ./numeri_test --gtest_filter='*AllFloats*'
TEST(ScriviF, AllFloatsAgreeWithPrintf)
{
    if (!getenv("INC_VETT_EXHAUSTIVE"))
        GTEST_SKIP() << "set INC_VETT_EXHAUSTIVE=1 to compare all 2^32 floats";
    unsigned n = std::max(1u, std::thread::hardware_concurrency());
    std::vector<uint64_t> mismatch(n, 0), first(n, 0);
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < n; w++)
        workers.emplace_back([&, w] {
            for (uint64_t b = w; b < (uint64_t(1) << 32); b += n) {
                float x = from_bits(uint32_t(b));
                if (ours(x) != printf_f(x) && mismatch[w]++ == 0)
                    first[w] = b;
            }
        });
    for (auto &t : workers)
        t.join();
    for (unsigned w = 0; w < n; w++)
        EXPECT_EQ(mismatch[w], 0u) << "first mismatch at bits " << std::hex << first[w];
}

} // namespace
