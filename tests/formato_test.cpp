// Writing numbers as printf("%f") does, against the C library's own snprintf.
#include "output/formato.h"

#include "base/parola.h"
#include "output/uscita.h"

#include "path_support.h"
#include "results_support.h"
#include "support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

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

TEST(Formato, Table)
{
    struct Case {
        float in;
        const char *want; // nullptr: as this machine's printf, which decides a NaN's sign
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
        // Widening a NaN to double keeps its sign on x86 and ARM, not on MIPS and RISC-V.
        {-std::numeric_limits<float>::quiet_NaN(), nullptr},
    };
    for (const Case &c : cases) {
        std::string want = c.want ? c.want : printf_f(c.in);
        SCOPED_TRACE(want);
        EXPECT_EQ(ours(c.in), want);
        EXPECT_EQ(printf_f(c.in), want); // the table itself is what printf says
    }
}

TEST(Formato, AtEachPowerOfTenAndTwoAgreesWithPrintf)
{
    // Where a digit is added (10^k: the units' count of digits, the words of a long integer)
    // and where the conversion changes course (2^k: the short case, the shift, the limbs), each
    // with its neighbours, both signs.
    std::vector<float> at;
    for (int k = -7; k <= 38; k++)
        at.push_back(std::stof("1e" + std::to_string(k)));
    for (int k = -149; k <= 127; k++)
        at.push_back(std::ldexp(1.0f, k));
    for (float x : at)
        for (float y : {std::nextafter(x, 0.0f), x, std::nextafter(x, INFINITY)})
            for (float z : {y, -y}) {
                ASSERT_EQ(ours(z), printf_f(z)) << "bits " << std::hex << bits(z);
            }
}

TEST(Formato, BothLanesGiveTheDigitsOfEveryValueBelow1e8)
{
    // The two-lane conversion against the one-word one, each lane over all its inputs.
    for (uint32_t v = 0; v < 100000000; v++) {
        uint64_t a, b;
        due_volte_otto_cifre(v, 99999999 - v, &a, &b);
        if (a != otto_cifre(v) || b != otto_cifre(99999999 - v)) {
            FAIL() << "differs at " << v;
        }
    }
    char s[8];
    salva_le64(s, otto_cifre(1234567));
    EXPECT_EQ(std::string(s, 8), "01234567"); // and the scalar one is the reference for text
}

TEST(Formato, AgreesWithPrintfOnRandomBitPatterns)
{
    std::mt19937 rng(3);
    for (int i = 0; i < 2000000; i++) {
        float x = from_bits(uint32_t(rng()));
        ASSERT_EQ(ours(x), printf_f(x)) << "bits " << std::hex << bits(x);
    }
}

// Every one of the 2^32 floats; a few minutes on many cores, so only on request:
// INC_VETT_EXHAUSTIVE=1 ./formato_test --gtest_filter='*AllFloats*'
TEST(Formato, AllFloatsAgreeWithPrintf)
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

// The same for the results as whole lines on each row of the table of paths (eight at a time
// where the row has a writer of blocks), each run of them numbered from 0:
// INC_VETT_EXHAUSTIVE=1 ./formato_test --gtest_filter='*AllFloats*'
class FormatoRows : public OnPath {};
INSTANTIATE_PATHS(FormatoRows);

TEST_P(FormatoRows, AllFloatsAgreeWithPrintfAsResultLines)
{
    if (!getenv("INC_VETT_EXHAUSTIVE"))
        GTEST_SKIP() << "set INC_VETT_EXHAUSTIVE=1 to compare all 2^32 floats";
    constexpr uint64_t run = 1 << 16;
    unsigned n = std::max(1u, std::thread::hardware_concurrency());
    std::vector<uint64_t> mismatch(n, 0), first(n, 0);
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < n; w++)
        workers.emplace_back([&, w] {
            std::vector<float> v(run);
            for (uint64_t b = w * run; b < (uint64_t(1) << 32); b += n * run) {
                for (uint64_t k = 0; k < run; k++)
                    v[k] = from_bits(uint32_t(b + k));
                const std::string got = results_in_memory(v.data(), run, 0);
                size_t at = 0;
                for (uint64_t k = 0; k < run; k++) {
                    const std::string want = result(k, printf_f(v[k]));
                    if (got.compare(at, want.size(), want) != 0) {
                        if (mismatch[w]++ == 0)
                            first[w] = b + k;
                        break; // the rest of this run is out of step
                    }
                    at += want.size();
                }
                if (at < got.size() && mismatch[w]++ == 0) // more than the lines
                    first[w] = b;
            }
        });
    for (auto &t : workers)
        t.join();
    for (unsigned w = 0; w < n; w++)
        EXPECT_EQ(mismatch[w], 0u) << "first mismatch at bits " << std::hex << first[w];
}

} // namespace
