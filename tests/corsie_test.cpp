// The rows that parse four tokens at a time take by their fours every number that the lanes
// can take: of the short forms, none goes the one-token way (analizza_breve), only those that
// the lanes cannot take; and the usual run (analizza_fila) gets no more than the tokens past
// the last whole block, and the few that the queue keeps back. Whatever way a token goes, its
// value is the same: only these counts tell a row that silently takes less, slower.
//
// The calls are counted where the row's file calls into the parse's: this program is linked
// with --wrap for both (tests/CMakeLists.txt), so that the row's calls reach a counter here
// first, which calls the routine itself.
#include "input/decimale.h"
#include "paths/generic/corsie.h"

#include "row_support.h"
#include "support.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Calls {
    long breve; // calls of analizza_breve
    long fila;  // the tokens that analizza_fila took
};
Calls calls;

} // namespace

// The routines themselves (--wrap's __real_ names), and the counters (its __wrap_ ones).
const char *real_breve(const char *p, float *v) __asm__("__real__Z14analizza_brevePKcPf");
int32_t real_fila(const char **t, float *v, int32_t m) __asm__("__real__Z13analizza_filaPPKcPfi");
const char *wrap_breve(const char *p, float *v) __asm__("__wrap__Z14analizza_brevePKcPf");
int32_t wrap_fila(const char **t, float *v, int32_t m) __asm__("__wrap__Z13analizza_filaPPKcPfi");

const char *wrap_breve(const char *p, float *v)
{
    calls.breve++;
    return real_breve(p, v);
}
int32_t wrap_fila(const char **t, float *v, int32_t m)
{
    int32_t n = real_fila(t, v, m);
    calls.fila += n;
    return n;
}

namespace {

class Corsie : public OnPath {};
INSTANTIATE_PATHS(Corsie);

// Whether the number t lies near a midpoint between two floats, within a 4096th of their
// distance: there every lane leaves it to strtof, as its product could round either way. An
// integer past 2^24 often is one: 90481916 lies halfway between floats 8 apart.
bool near_midpoint(const std::string &t)
{
    const double x = strtod(t.c_str(), nullptr);
    const float f = strtof(t.c_str(), nullptr);
    const float g = std::nextafter(f, x > double(f) ? INFINITY : -INFINITY);
    const double mid = (double(f) + double(g)) / 2;
    return std::fabs(x - mid) <= std::fabs(double(g) - double(f)) / 4096;
}

// A number that every lane takes: a sign or none, up to 14 digits with a point among them,
// before them or after them, and an exponent "e+DD" or "E-DD" or none, in 15 bytes at most,
// so that its window holds the white space after it.
std::string lane_form(std::mt19937_64 &rng)
{
    const char *signs[] = {"", "", "-", "+"};
    std::string t = signs[rng() % std::size(signs)];
    const bool exponent = rng() % 3 == 0;
    const size_t digits = 1 + rng() % (exponent ? 7 : 12);
    const size_t point = rng() % 4 ? rng() % (digits + 1) : digits + 1; // digits + 1: none
    for (size_t k = 0; k < digits; k++) {
        if (k == point)
            t += '.';
        t += char('0' + rng() % 10);
    }
    if (point == digits)
        t += '.';
    if (exponent)
        t += std::string(rng() % 2 ? "e" : "E") + (rng() % 2 ? "+" : "-") + char('0' + rng() % 2) +
             char('0' + rng() % 10);
    return near_midpoint(t) ? lane_form(rng) : t;
}

// Numbers that the lanes leave to the one-token way: an exponent without its sign, or of one
// digit, and tokens longer than a window.
const char *const one_by_one[] = {
    "1e5", "-2.5E3", "7e+5", "123456789012345678901", "0.1234567890123456789", "-1234567.8901234"};

// White space of every kind between the numbers.
const char spaces[] = " \t\n\v\f\r";

struct Shape {
    const char *name;
    size_t count;      // numbers
    size_t gap_max;    // the white space after each, 1 to gap_max bytes
    bool digits_alone; // one digit each: the queue at its fullest, a start every other byte
    bool whole_blocks; // the data, from the first number, ending at a block's end
};

TEST_P(Corsie, EachRowTakesByItsFoursTheNumbersItsLanesTake)
{
    if (&percorsi[GetParam()] == &percorsi[percorsi_n - 1])
        GTEST_SKIP() << "the usual row takes each token the one-token way";
    const Shape shapes[] = {
        {.name = "short numbers, rounds of blocks",
         .count = 1200,
         .gap_max = 3,
         .digits_alone = false,
         .whole_blocks = false},
        {.name = "one digit every other byte",
         .count = 3000,
         .gap_max = 1,
         .digits_alone = true,
         .whole_blocks = false},
        {.name = "gaps longer than a block, some than a round",
         .count = 60,
         .gap_max = 1500,
         .digits_alone = false,
         .whole_blocks = false},
        {.name = "the data ending at a block's end",
         .count = 500,
         .gap_max = 3,
         .digits_alone = false,
         .whole_blocks = true},
    };
    std::mt19937_64 rng(41);
    for (const Shape &s : shapes)
        for (int run = 0; run < 4; run++) {
            std::string text(rng() % 3, ' ');
            std::vector<std::string> toks;
            std::vector<size_t> starts;
            std::vector<bool> lane;
            for (size_t k = 0; k < s.count; k++) {
                const bool by_lane = s.digits_alone || rng() % 8;
                toks.push_back(s.digits_alone ? std::string(1, char('0' + rng() % 10))
                               : by_lane      ? lane_form(rng)
                                              : one_by_one[rng() % std::size(one_by_one)]);
                lane.push_back(by_lane);
                starts.push_back(text.size());
                text += toks.back();
                for (size_t g = 1 + rng() % s.gap_max; g > 0; g--)
                    text += spaces[rng() % (std::size(spaces) - 1)];
            }
            const size_t first = starts[0];
            if (s.whole_blocks)
                text.append((byte_blocco - (text.size() - first) % byte_blocco) % byte_blocco, ' ');
            // The numbers that start in the blocks that lie wholly before the data's end.
            const size_t blocks_end = first + (text.size() - first) / byte_blocco * byte_blocco;
            size_t whole = 0;
            while (whole < starts.size() && starts[whole] < blocks_end)
                whole++;
            // All of them, or fewer than there are in the whole blocks: a multiple of four, so
            // that the last four ends m, or any number.
            const size_t fewer = run == 0 ? rng() % whole / corsie * corsie : rng() % whole;
            const size_t m = run % 2 ? toks.size() : fewer;
            SCOPED_TRACE(std::string(s.name) + ", run " + std::to_string(run) + ", m " + std::to_string(m));

            calls = {};
            Batch b = batch(text, int32_t(m));
            ASSERT_EQ(b.taken, int32_t(m));
            EXPECT_EQ(b.at, m == toks.size() ? text.size() : starts[m]);
            for (size_t k = 0; k < m; k++)
                ASSERT_EQ(bits(b.v[k]), bits(strtof(toks[k].c_str(), nullptr))) << k << ": " << toks[k];
            // The usual run takes what the fours leave at the end: fewer than a four where m
            // ends them, else the starts that the queue keeps back and those past the blocks.
            const size_t left = m < whole ? corsie - 1 : corsie + m - whole;
            EXPECT_LE(size_t(calls.fila), left);
            // Before those, the one-token way takes the numbers that the lanes cannot.
            long refused = 0;
            for (size_t k = 0; k + size_t(calls.fila) < m; k++)
                refused += !lane[k];
            EXPECT_EQ(calls.breve, refused);
        }
}

} // namespace
