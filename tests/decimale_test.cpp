// The decimal parse in place, its short forms without a loop and a row of numbers, against
// the C library's strtof, and the whole-token parse of an element built on it.
#include "input/decimale.h"

#include "input/lettore.h"
#include "input/numero.h"
#include "paths/percorsi.h"

#include "row_support.h"
#include "support.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

// strtof, counted: the C library's own, in the C locale, as the program's is. The parse calls
// it where its fast path cannot decide; a test counts the calls.
namespace {
int strtof_calls = 0;
}
extern "C" float strtof(const char *s, char **end) noexcept
{
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    strtof_calls++;
    return strtof_l(s, end, c_locale);
}

namespace {

// The pieces one after the other. (Built as "literal" + string, GCC 12 at -O3 warns of a
// memcpy overlap that cannot happen, its bug 105329.)
std::string join(std::initializer_list<std::string_view> pieces)
{
    std::string s;
    for (std::string_view p : pieces)
        s += p;
    return s;
}

// Whether the batch of the chosen row is tried here: on a row above the usual one. (The
// usual row, the table's last, takes the tokens one by one, as analizza_breve does.)
bool row_batches() { return percorso_scelto != &percorsi[percorsi_n - 1]; }

// The tokens that the parse in place takes whole, laid into four rows for the input loop's
// batch: row k opens with k short numbers, so that each token stands at each of the four places
// that a token can have in a four of its row, and at ever different bytes of the 64-byte
// blocks, among the tokens that came before and after it. The rows go through the batch once
// they are long enough, and at the end of each test, on the row that the test runs on.
struct Rows {
    std::string text[4];
    std::vector<float> want[4];
};
Rows rows;

// Empties the rows, each with its opening short numbers.
void clear_rows()
{
    for (int k = 0; k < 4; k++) {
        rows.text[k].clear();
        rows.want[k].clear();
        for (int j = 0; j < k; j++) {
            rows.text[k] += "7 ";
            rows.want[k].push_back(7.0f);
        }
    }
}

// Each row through the batch, ended by short numbers, enough of them for two 64-byte blocks:
// taken whole, with every token's bits, the reader after the last byte. The rows are emptied
// first, so that a failure is reported once.
void check_rows()
{
    Rows r = std::move(rows);
    clear_rows();
    if (r.want[0].empty()) // row 0 opens with no short number: no token came
        return;
    for (int k = 0; k < 4; k++) {
        std::string &text = r.text[k];
        std::vector<float> &want = r.want[k];
        for (int j = 0; j < 4 || text.size() < 2 * 64; j++) {
            text += "-0.5 ";
            want.push_back(-0.5f);
        }
        const int32_t m = int32_t(want.size());
        Batch b = batch(text, m);
        ASSERT_EQ(b.taken, m) << "row " << k << " '" << text << "'";
        ASSERT_EQ(b.at, text.size()) << "row " << k << " '" << text << "'";
        for (size_t i = 0, at = 0; i < want.size(); i++, at = text.find(' ', at) + 1) {
            ASSERT_EQ(bits(b.v[i]), bits(want[i]))
                << "row " << k << ", element " << i << " (" << i % 4 << " in its four), at byte " << at
                << ": '" << text.substr(at, text.find(' ', at) - at) << "'";
        }
    }
}

// The batch is tried on rows of tokens this long, or about so.
constexpr size_t rows_len = 4096;

// Token tok, which the parse in place takes whole as want, into the four rows; through the
// batch once they are long.
void add_to_rows(const std::string &tok, float want)
{
    for (int k = 0; k < 4; k++) {
        rows.text[k].append(tok).push_back(' ');
        rows.want[k].push_back(want);
    }
    if (rows.text[0].size() >= rows_len)
        check_rows();
}

// The parse in place, without a loop, agrees with the parse by loops: the same bits where
// white space ends the number's token, past that byte, and no number otherwise. The token
// lies in a buffer as the reader leaves it, ended by white space or by the '\0' after the
// data, then stale bytes that would continue a number if they were read; or it runs on into
// a control byte or a byte whose low six bits are a space's.
void expect_short_parse_like_loops(const std::string &tok)
{
    float want = 42.0f;
    const char *end = analizza_decimale(tok.c_str(), &want);
    bool whole = end == tok.c_str() + tok.size();
    std::string buf = tok + ' ';
    while (buf.size() < tok.size() + breve_max)
        buf += "9.9e+99-";
    for (char stop : {' ', '\0', '\x01', '`', '\xa0'}) {
        buf[tok.size()] = stop;
        float v = 42.0f;
        const char *got = analizza_breve(buf.data(), &v);
        ASSERT_EQ(got ? got - buf.data() : -1, whole && stop == ' ' ? ptrdiff_t(tok.size()) + 1 : -1)
            << "stopped by " << int(stop);
        if (got) {
            ASSERT_EQ(bits(v), bits(want));
        }
    }
    // On a row above the usual one, in the input loop's batch too: a token taken whole joins
    // the rows above; at any other, the batch stops, wherever the token stands in a four of
    // its row among short numbers, and enough of them for its 64-byte blocks.
    if (!row_batches() || tok.empty() || tok.find_first_of(" \t\n\v\f\r") != std::string::npos)
        return;
    if (whole) {
        add_to_rows(tok, want);
        return;
    }
    for (size_t before = 0; before < 4; before++) {
        std::string text;
        for (size_t k = 0; k < before; k++)
            text += "7 ";
        text += tok + ' ';
        int32_t m = int32_t(before) + 1;
        for (; m < int32_t(before) + 5 || text.size() < 2 * 64; m++)
            text += "-0.5 ";
        Batch b = batch(text, m);
        SCOPED_TRACE("batch '" + text + "'");
        ASSERT_EQ(b.taken, int32_t(before));
        ASSERT_EQ(b.at, 2 * before);
        ASSERT_EQ(bits(b.v[before]), bits(42.0f));
    }
}

// Each test runs on each path of the row parse (row_support.h), and tries the batch on the
// rows of the tokens taken whole before the path is put back.
class Decimale : public OnPath {
  protected:
    void SetUp() override
    {
        clear_rows();
        OnPath::SetUp();
    }
    void TearDown() override
    {
        if (!HasFatalFailure())
            check_rows();
        OnPath::TearDown();
    }
};
INSTANTIATE_PATHS(Decimale);

// Checks one token against strtof: accepted exactly when strtof consumes all of it, with the
// same value (for a NaN, the same sign), and the target untouched when refused; and the
// parse in place against the parse by loops.
void expect_like_strtof(const std::string &tok)
{
    SCOPED_TRACE("token '" + tok + "'");
    expect_short_parse_like_loops(tok);
    char *end;
    float want = strtof(tok.c_str(), &end);
    bool accept = !tok.empty() && end == tok.c_str() + tok.size();
    float v = 42.0f;
    ASSERT_EQ(analizza_elem(tok.data(), tok.data() + tok.size(), &v) == esito::ok, accept);
    if (!accept) {
        ASSERT_EQ(bits(v), bits(42.0f));
    } else if (std::isnan(want)) {
        ASSERT_TRUE(std::isnan(v) && std::signbit(v) == std::signbit(want));
    } else {
        ASSERT_EQ(bits(v), bits(want));
    }
}

TEST_P(Decimale, AcceptedFormsAndNearMisses)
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
        "89379503398e-49", // subnormals within a double's few units of a midpoint between two
        "60697908599e-49", // floats, where a product rounded to a double rounds again wrongly
        "1e99999999999",
        "1e-99999999999",
        "0e99999999999",
        // a hair either side of a midpoint between floats, within the window: the product in
        // double lands on the midpoint or just past it, so that through a double they round
        // the wrong way
        "84012043051e-32",
        "10710690259e-26",
        "12527985921e-48",
        "18865658643e-44",
        "14748546526e-48",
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
        "1d5", // a letter beside 'e' and 'E' is no exponent's
        "2D-3",
        "1e5\xd3", // a byte of UTF-8 after the exponent, a digit's distance from '0' as a signed char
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

TEST_P(Decimale, LongDigitStrings)
{
    // A halfway case that needs every digit: 1 + 2^-24 lies between two floats.
    expect_like_strtof("1.000000059604644775390625");
    expect_like_strtof("1.0000000596046447753906250000000000000000000000000000001");
    expect_like_strtof("1.0000000596046447753906249999999999999999999999999999999");
    expect_like_strtof(std::string(5000, '9'));
    expect_like_strtof("0." + std::string(5000, '0') + "1");
    expect_like_strtof(std::string(3000, '0') + "1.5");
}

TEST_P(Decimale, AgreesWithStrtofOnGeneratedTokens)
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
            t = join({t.substr(0, size_t(point)), ".", t.substr(size_t(point))});
        if (rng() % 2)
            t = join({t, "e", std::to_string(int(rng() % 120) - 60)});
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

TEST_P(Decimale, DecimalsNearMidpointsBetweenFloats)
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

// How many cases the generated tests below take: a sample in the normal suite, millions on
// request (INC_VETT_EXHAUSTIVE=1).
int cases_for(int sample) { return getenv("INC_VETT_EXHAUSTIVE") ? sample * 50 : sample; }

// Decimals aimed at the edges of the fast path: midpoints between floats and one unit of
// their last digit either side, at every digit count from 1 to 21 (19 fit the fast path,
// 20 do not); exponents at and past the window of powers of ten; the normal range's ends and
// the subnormals below; long runs of zeros; and each of them cut at a buffer boundary by
// the reader as well, which the end-to-end tests cover.
TEST_P(Decimale, FastPathEdgesAgreeWithStrtof)
{
    std::mt19937_64 rng(11);
    char s[128];
    const int n = cases_for(40000);
    for (int i = 0; i < n; i++) {
        // A float anywhere, the subnormals and both ends of the normal range included.
        uint32_t b = uint32_t(rng());
        switch (rng() % 4) {
        case 0: b &= 0x807fffff; break;                   // subnormal
        case 1: b = (b & 0x80ffffff) | 0x00800000; break; // just above FLT_MIN
        case 2: b = (b & 0x807fffff) | 0x7f000000; break; // near FLT_MAX
        default: break;
        }
        float f = from_bits(b);
        if (!std::isfinite(f))
            continue;
        double mid = double(f) + double(std::nextafter(f, f < 0 ? -INFINITY : INFINITY) - f) / 2;
        int digits = 1 + int(rng() % 21);
        snprintf(s, sizeof s, "%.*e", digits - 1, mid);
        std::string t = s;
        expect_like_strtof(t);
        size_t e = t.find('e'), last = e - 1;
        if (t[last] != '.') {
            for (char d : {'0', '9'}) {
                std::string u = t;
                u[last] = d;
                expect_like_strtof(u);
            }
        }
        // The same digits as an integer with an exponent that moves q across the window.
        std::string mant = t.substr(0, e), exp = t.substr(e + 1);
        mant.erase(std::remove(mant.begin(), mant.end(), '.'), mant.end());
        int q = std::stoi(exp) - (digits - 1);
        expect_like_strtof(mant + "e" + std::to_string(q));
        // And with zeros in front and behind, which count as digits.
        expect_like_strtof(join({"0.000000000", mant, "e", std::to_string(q + 9 + int(mant.size()))}));
        expect_like_strtof(mant + "000000000000e" + std::to_string(q - 12));
    }
    for (int q = -80; q <= 80; q++)
        for (const char *m : {"1", "9", "17", "3402823", "34028235", "11754944", "1401298",
                              "9999999999999999999", "99999999999999999999", "1000000000000000000"}) {
            expect_like_strtof(std::string(m) + "e" + std::to_string(q));
            expect_like_strtof(join({"-", m, "e", std::to_string(q)}));
        }
}

// The forms the parse in place takes without a loop, aimed at its window: every length of
// sign, digits and point up to 16 places and past it, the point at every place, leading and
// trailing zeros, and exponents of two digits with and without a sign, of one and of three.
TEST_P(Decimale, ShortFormsAgreeWithStrtof)
{
    std::mt19937_64 rng(13);
    const int n = cases_for(100000);
    for (int i = 0; i < n; i++) {
        const char *signs[] = {"", "", "-", "-", "+"};
        std::string t = signs[rng() % std::size(signs)];
        int places = 1 + int(rng() % 17);
        for (int k = 0; k < places; k++)
            t += char('0' + (rng() % 4 ? rng() % 10 : 0));
        if (rng() % 4) {
            size_t point = t.size() - rng() % (size_t(places) + 1);
            t = join({t.substr(0, point), ".", t.substr(point)});
        }
        switch (rng() % 4) {
        case 0: break;
        case 1:
            t = join({t, "e", rng() % 2 ? "-" : "+", std::to_string(rng() % 10), std::to_string(rng() % 10)});
            break;
        case 2: t = join({t, "E", std::to_string(rng() % 100)}); break;
        default: t = join({t, "e-", std::to_string(rng() % 1000)}); break;
        }
        // And a near miss in one of four: one byte of it changed, often to what a number may
        // hold elsewhere, or to the bytes just outside the digits.
        if (rng() % 4 == 0)
            t[rng() % t.size()] = "+-.eE0123456789/:"[rng() % 17];
        expect_like_strtof(t);
    }
}

// The short forms with each byte changed in turn to each byte at the edge of a class that the
// parse in place tells apart, but white space: the control bytes beside it and the space, the
// signs, the point, the digits and the exponent's letter, and their neighbours. Mostly near
// misses, each at every place of a four of the batch: none may be taken as a number, nor a
// token start within it.
TEST_P(Decimale, ShortFormsWithOneByteChanged)
{
    const char *forms[] = {"-1.5e+05",        "+.5E-07",        "5.", "12.75", "7", "0.000001",
                           "123456789012345", "-1.17549435e-38"};
    const std::string edges("\0\x01\x08\x0e\x1f!*+,-./09:DEFdef\x7f\x80\xff", 24);
    for (const char *form : forms)
        for (size_t at = 0; form[at]; at++)
            for (char b : edges) {
                std::string t = form;
                t[at] = b;
                expect_like_strtof(t);
            }
}

// A row of tokens, through the input loop's batch: taken while each is a decimal number whose token white
// space ends, up to m of them, each as strtof reads it, and nothing stored past them; the row goes on from
// the next token, the white space before it skipped.
TEST_P(Decimale, RowTakesDecimalTokensThatWhiteSpaceEnds)
{
    const char *tokens[] = {"1.5", "-2", "0.987817", "-1.13549341e-15", "7.6748e+09", "+.5e-07", "5.",
                            "9.9999999e+37", "1e5", "123456789012345678901", "0.1234567890123456789",
                            // not taken: forms left to the one-at-a-time way, and no numbers
                            "0x1p-3", "inf", "nan", "1.2.3", "-", ".", "1e", "12abc"};
    const char *gaps[] = {" ", " ", " ", "\n", "\t", "\v", "\f", "\r", "  ", "\r\n", "\v\f "};
    auto taken = [](const std::string &tok) {
        char *end;
        strtof(tok.c_str(), &end);
        return tok.find_first_not_of("+-.0123456789eE") == std::string::npos && *end == '\0' &&
               end != tok.c_str();
    };
    std::mt19937_64 rng(17);
    for (int i = 0; i < 20000; i++) {
        std::string text = gaps[rng() % std::size(gaps)];
        std::vector<std::string> toks;
        std::vector<size_t> starts, ends;
        // Past the 64-byte blocks of the AVX-512 row; and one row in ten past its rounds of
        // them, of forms it takes but for one in a thousand.
        const bool long_row = i % 10 == 0;
        size_t count = 1 + rng() % (long_row ? 400 : 40);
        for (size_t k = 0; k < count; k++) {
            toks.push_back(tokens[rng() % (long_row && rng() % 1000 ? 11 : std::size(tokens))]);
            starts.push_back(text.size());
            text += toks.back();
            ends.push_back(text.size());
            if (k + 1 < count || rng() % 4) // or the last one ended by the end of the data
                text += gaps[rng() % std::size(gaps)];
        }
        const int32_t m = int32_t(rng() % (count + 2));
        SCOPED_TRACE("'" + text + "', m = " + std::to_string(m));
        size_t want_n = 0, want_at = 0;
        while (true) {
            if (want_n == size_t(m)) {
                want_at = m == 0 ? 0 : want_n < toks.size() ? starts[want_n] : text.size();
                break;
            }
            if (want_n == toks.size()) {
                want_at = text.size();
                break;
            }
            if (!taken(toks[want_n]) || ends[want_n] == text.size()) {
                want_at = starts[want_n];
                break;
            }
            want_n++;
        }
        Batch b = batch(text, m);
        ASSERT_EQ(b.taken, int32_t(want_n));
        EXPECT_EQ(b.at, want_at);
        for (size_t k = 0; k < b.v.size(); k++)
            EXPECT_EQ(bits(b.v[k]), bits(k < want_n ? strtof(toks[k].c_str(), nullptr) : 42.0f)) << k;
    }
}

// The numbers that the fast paths exist for, the common ones: decimals of up to 19 digits
// whose value is zero or a normal float, with exponents of one, two and three digits. Each
// path rounds them without strtof, as a whole token and in the input loop's batch, but for the
// one in 2^22 that lies too near a midpoint between floats. (None is a midpoint itself, as an
// integer above 2^24 with few digits can be: those are strtof's.)
TEST_P(Decimale, FastPathsTakeTheNumbersTheyExistFor)
{
    std::mt19937_64 rng(19);
    const char *up[] = {"e%d", "e+%d", "e%02d", "e0%02d"}, *down[] = {"e-%d", "e-%02d", "E-0%02d"};
    char s[64];
    std::vector<std::string> tokens = {"0", "-0", "0.00", "0e5"};
    for (int i = 0; i < 3000; i++) {
        float f = from_bits(uint32_t(rng() % (0x7f7fffff - 0x00800000) + 0x00800000)); // normal
        switch (i % 4) {
        case 0: snprintf(s, sizeof s, "%.9g", double(f)); break;
        case 1: snprintf(s, sizeof s, "%.18e", double(f)); break; // 19 digits
        case 2: snprintf(s, sizeof s, "%.2f", double(rng() % 10000000) / 100.0); break;
        default: {
            // 1 to 11 times 10^-29 to 10^6: below 2^24, where every integer is a float
            int n = snprintf(s, sizeof s, "%.5f", double(rng() % 1000000) / 100000.0 + 1.0);
            const bool neg = rng() % 2;
            snprintf(s + n, sizeof s - size_t(n),
                     neg ? down[rng() % std::size(down)] : up[rng() % std::size(up)],
                     int(rng() % (neg ? 30 : 7)));
        }
        }
        tokens.push_back(s);
    }
    std::string text;
    int whole = 0;
    for (const std::string &t : tokens) {
        float v;
        strtof_calls = 0;
        ASSERT_EQ(analizza_elem(t.data(), t.data() + t.size(), &v), esito::ok) << t;
        whole += strtof_calls;
        text += t + ' ';
    }
    EXPECT_LE(whole, 1) << "strtof calls for " << tokens.size() << " tokens";
    strtof_calls = 0;
    const Batch b = batch(text, int32_t(tokens.size()));
    EXPECT_EQ(b.taken, int32_t(tokens.size()));
    EXPECT_LE(strtof_calls, 1) << "strtof calls in the batch of " << tokens.size();
    for (size_t k = 0; k < tokens.size(); k++)
        ASSERT_EQ(bits(b.v[k]), bits(strtof(tokens[k].c_str(), nullptr))) << tokens[k];
}

} // namespace
