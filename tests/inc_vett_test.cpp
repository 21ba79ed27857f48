// The increment of the vector: values, rounding, specials, and the bounds it keeps to.
#include "inc_vett.h"

#include "support.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

const float inf = std::numeric_limits<float>::infinity();
const float big = std::numeric_limits<float>::max();

struct Case {
    float in, want;
};

// Expected values are written out, not computed with + 1.0f, so the test does not
// restate the routine.
const Case cases[] = {
    {.in = 1.5f, .want = 2.5f},
    {.in = -2.0f, .want = -1.0f},
    {.in = 10.0f, .want = 11.0f},
    {.in = -1.0f, .want = 0.0f}, // positive zero
    {.in = -0.5f, .want = 0.5f},
    {.in = 0.0f, .want = 1.0f},
    {.in = -0.0f, .want = 1.0f},
    {.in = 16777216.0f, .want = 16777216.0f}, // half way: ties to even
    {.in = 16777218.0f, .want = 16777220.0f}, // half way the other way: ties to even
    {.in = 123456792.0f, .want = 123456792.0f},
    {.in = 0.1f, .want = 1.10000002384185791015625f},
    {.in = big, .want = big},
    {.in = -big, .want = -big},
    {.in = inf, .want = inf},
    {.in = -inf, .want = -inf},
    {.in = 1e-45f, .want = 1.0f},
};

TEST(IncVett, TableOfValuesWithGuards)
{
    const size_t n = std::size(cases);
    const float guard = 12345.0f;
    float buf[std::size(cases) + 2];
    buf[0] = buf[n + 1] = guard;
    for (size_t i = 0; i < n; i++)
        buf[i + 1] = cases[i].in;
    inc_vett(buf + 1, int32_t(n));
    EXPECT_EQ(bits(buf[0]), bits(guard));
    EXPECT_EQ(bits(buf[n + 1]), bits(guard));
    for (size_t i = 0; i < n; i++) {
        SCOPED_TRACE(testing::Message() << "input " << cases[i].in);
        EXPECT_EQ(bits(buf[i + 1]), bits(cases[i].want));
    }
}

TEST(IncVett, NanStaysNan)
{
    // Whether a sum keeps a NaN's sign is the machine's affair (MIPS and RISC-V give their
    // positive default NaN): its own sum, not folded by the compiler, is the reference.
    volatile float nan = std::numeric_limits<float>::quiet_NaN(), negative = -nan;
    float v[2] = {nan, negative};
    inc_vett(v, 2);
    EXPECT_TRUE(std::isnan(v[0]) && !std::signbit(v[0]));
    EXPECT_TRUE(std::isnan(v[1]));
    EXPECT_EQ(std::signbit(v[1]), std::signbit(negative + 1.0f));
}

TEST(IncVett, ZeroOrNegativeCountTouchesNothing)
{
    for (int32_t n : {0, -1, std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE(n);
        float v[1] = {7.0f};
        inc_vett(v, n);
        EXPECT_EQ(v[0], 7.0f);
        inc_vett(nullptr, n); // not even the address is used
    }
}

} // namespace
