// Each row of the table of paths does by its own way what it exists for: the short forms of the
// bench's input, ended by any white space, go neither the one-token way (analizza_breve) nor
// the long one (analizza_lunga), and a row above the usual one leaves to the usual run
// (analizza_fila) no more than the tokens past its last whole block; a writer of groups writes
// the long integers itself, not by scrivi_f (scrivi_f_grande). A row that silently did them
// another way would give the same bytes, slower: the bytes alone cannot tell. And a row's parse
// reads nothing before the data nor past the reader's spare bytes after them.
//
// The calls are counted where they cross from one file of the program to another: this test
// program is linked with --wrap for those four (tests/CMakeLists.txt), so that each such call
// goes through a counter below and then on to the routine itself.
#include "input/decimale.h"
#include "input/lettore.h"
#include "input/passi.h"
#include "output/formato.h"
#include "output/indice.h"
#include "output/scrittore.h"
#include "paths/generic/corsie.h"

#include "path_support.h"
#include "row_support.h"
#include "support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The token at p, up to the white space or control byte that ends it.
std::string token_at(const char *p)
{
    std::string t;
    for (; (unsigned char)*p > ' '; p++)
        t += *p;
    return t;
}

// The calls counted since the last reset.
struct Calls {
    std::vector<std::string> breve; // the tokens that analizza_breve was called on
    std::vector<std::string> lunga; // and analizza_lunga
    long fila;                      // how many tokens analizza_fila took
    long grandi;                    // calls of scrivi_f_grande
};
Calls calls;

} // namespace

// The routines themselves (--wrap's __real_ names), and the counters that the program's calls
// reach first (its __wrap_ ones).
const char *real_breve(const char *p, float *v) __asm__("__real__Z14analizza_brevePKcPf");
const char *real_lunga(const char *p, float *v) __asm__("__real__Z14analizza_lungaPKcPf");
int32_t real_fila(const char **t, float *v, int32_t m) __asm__("__real__Z13analizza_filaPPKcPfi");
char *real_grande(char *p, uint32_t b) __asm__("__real__Z15scrivi_f_grandePcj");
const char *wrap_breve(const char *p, float *v) __asm__("__wrap__Z14analizza_brevePKcPf");
const char *wrap_lunga(const char *p, float *v) __asm__("__wrap__Z14analizza_lungaPKcPf");
int32_t wrap_fila(const char **t, float *v, int32_t m) __asm__("__wrap__Z13analizza_filaPPKcPfi");
char *wrap_grande(char *p, uint32_t b) __asm__("__wrap__Z15scrivi_f_grandePcj");

const char *wrap_breve(const char *p, float *v)
{
    calls.breve.push_back(token_at(p));
    return real_breve(p, v);
}
const char *wrap_lunga(const char *p, float *v)
{
    calls.lunga.push_back(token_at(p));
    return real_lunga(p, v);
}
int32_t wrap_fila(const char **t, float *v, int32_t m)
{
    int32_t n = real_fila(t, v, m);
    calls.fila += n;
    return n;
}
char *wrap_grande(char *p, uint32_t b)
{
    calls.grandi++;
    return real_grande(p, b);
}

namespace {

class Percorsi : public OnPath {
  protected:
    // Whether the test runs on the usual row, the table's last.
    bool usual() const { return GetParam() == percorsi_n - 1; }
    void expect_taken_by_its_own_way(const std::string &text, const std::vector<std::string> &toks,
                                     const std::vector<size_t> &starts) const;
};
INSTANTIATE_PATHS(Percorsi);

// A short form of the bench's input: an integer, an amount, a fraction, nine significant
// digits of a normal float, scientific notation; and the others that the short way takes, a
// '+' or a point alone in front, a point at the end, a capital 'E'.
std::string short_form(std::mt19937_64 &rng)
{
    char s[64];
    switch (rng() % 8) {
    case 0: snprintf(s, sizeof s, "%lld", (long long)(rng() % 2000001) - 1000000); break;
    case 1: snprintf(s, sizeof s, "%.2f", double(rng() % 10000000) / 100.0); break;
    case 2: snprintf(s, sizeof s, "%.6f", double(int64_t(rng() % 2000001) - 1000000) / 1e6); break;
    case 3: {
        float x;
        do
            x = from_bits(uint32_t(rng()));
        while (!std::isnormal(x));
        snprintf(s, sizeof s, "%.9g", double(x));
        break;
    }
    case 4:
        snprintf(s, sizeof s, "%.4e", double(rng() % 100000) * std::pow(10.0, double(rng() % 40) - 20));
        break;
    case 5: snprintf(s, sizeof s, "+%.3f", double(rng() % 100000) / 1000.0); break;
    case 6:
        snprintf(s, sizeof s, "%s.%llu", rng() % 2 ? "-" : "", (unsigned long long)(rng() % 100000));
        break;
    default: snprintf(s, sizeof s, "%llu.E-%02d", (unsigned long long)(rng() % 1000), int(rng() % 30)); break;
    }
    return s;
}

// Whether the token's value lies on a midpoint between two floats, as some of the bench's
// scientific notation does (7.0174e+08, with floats 64 apart there): every short way leaves
// such a tie to strtof.
bool on_a_midpoint(const std::string &tok)
{
    double d = strtod(tok.c_str(), nullptr);
    float f = float(d);
    if (double(f) == d)
        return false;
    float g = std::nextafter(f, d > double(f) ? INFINITY : -INFINITY);
    return (double(f) + double(g)) / 2 == d;
}

// The tokens of a list, quoted, for a failure's message.
std::string quoted(const std::vector<std::string> &toks)
{
    std::string s;
    for (const std::string &t : toks)
        s += " '" + t + "'";
    return s;
}

// The tokens of text, which start at starts, through the input loop's batch on the row: each
// taken as strtof reads it, none by the one-token or the long way; above the usual row, the
// usual run takes what the blocks wholly before the data's end leave: the tokens that start in
// the last block's bytes, and at most a four before them.
void Percorsi::expect_taken_by_its_own_way(const std::string &text, const std::vector<std::string> &toks,
                                           const std::vector<size_t> &starts) const
{
    const int32_t m = int32_t(toks.size());
    calls = {};
    Batch b = batch(text, m);
    ASSERT_EQ(b.taken, m);
    for (size_t k = 0; k < toks.size(); k++)
        ASSERT_EQ(bits(b.v[k]), bits(strtof(toks[k].c_str(), nullptr))) << toks[k];
    EXPECT_TRUE(calls.breve.empty()) << "the one-token way took" << quoted(calls.breve);
    EXPECT_TRUE(calls.lunga.empty()) << "the long way took" << quoted(calls.lunga);
    if (!usual()) {
        long past = 0;
        for (size_t s : starts)
            past += s + byte_blocco > text.size();
        EXPECT_LE(calls.fila, corsie + past) << "the usual run took them";
    }
}

// Runs of the short forms, of a few 64-byte blocks and rounds of them, each ended by any white
// space, through the input loop's batch on the row: each taken as strtof reads it, and none of
// them another way.
TEST_P(Percorsi, TakesTheShortFormsByItsOwnWay)
{
    const char *gaps[] = {" ", "\n", "\t", "\v", "\f", "\r", "\r\n", "  "};
    std::mt19937_64 rng(29);
    for (int run = 0; run < 8; run++) {
        std::string text;
        std::vector<std::string> toks;
        std::vector<size_t> starts;
        for (size_t count = 200 + rng() % 300; toks.size() < count;) {
            std::string t = short_form(rng);
            if (on_a_midpoint(t))
                continue;
            toks.push_back(t);
            starts.push_back(text.size());
            text += t + gaps[rng() % std::size(gaps)];
        }
        SCOPED_TRACE("run " + std::to_string(run) + " of " + std::to_string(toks.size()) + " tokens");
        expect_taken_by_its_own_way(text, toks, starts);
    }
}

// Zeros of the short forms, a run of them in every order: a zero's product is 0, which no
// binade holds, so a row must take it as zero on purpose; each as strtof reads it, its sign
// kept, and none of them another way.
TEST_P(Percorsi, TakesZerosByItsOwnWay)
{
    const char *zeros[] = {"0",  "-0",       "+0",    "0.0",    "-0.000",  ".0",
                           "0.", "00000000", "0e+00", "-0E-05", "0.00e+12"};
    std::string text;
    std::vector<std::string> toks;
    std::vector<size_t> starts;
    for (size_t k = 0; k < 8 * std::size(zeros); k++) {
        toks.push_back(zeros[k * 5 % std::size(zeros)]);
        starts.push_back(text.size());
        text += toks.back() + (k % 3 ? " " : "\n");
    }
    expect_taken_by_its_own_way(text, toks, starts);
}

// Groups of long integers, finite floats of 2^23 and more across their exponents, at every
// place of the eight among short values, through the row's writer of groups: each line as
// printf writes it, and none of the integers by scrivi_f.
TEST_P(Percorsi, WritesTheLongIntegersByItsOwnWay)
{
    if (usual())
        GTEST_SKIP() << "the usual row writes no group: every result goes a decade at a time";
    std::mt19937 rng(31);
    std::vector<float> v(4096);
    for (float &x : v) {
        do {
            uint32_t b = uint32_t(rng());
            if (b % 4) // biased exponents 150 (2^23) to 254
                b = (b & 0x807fffff) | (150 + b % 105) << 23;
            x = from_bits(b);
        } while (!std::isfinite(x)); // an infinity or a NaN is scrivi_f's
    }
    std::vector<char> buf(v.size() * 80);
    scrittore w = {.fd = -1, .err = 0, .buf = buf.data(), .cap = buf.size(), .len = 0, .in_riga = false};
    contatore i = indice_zero;
    calls = {};
    ASSERT_EQ(percorso_scelto->risultati(w, v.data(), int32_t(v.size()), i), int32_t(v.size()));
    EXPECT_EQ(calls.grandi, 0) << "scrivi_f wrote the long integers";
    std::string want;
    char s[64];
    for (size_t k = 0; k < v.size(); k++) {
        snprintf(s, sizeof s, "%f", double(v[k]));
        want += result(k, s);
    }
    EXPECT_EQ(std::string(buf.data(), w.len), want);
}

// The row's parse over data that start right after a page that cannot be read, and whose spare
// bytes end right before another: the tokens before a last one of every length up to past
// the window and the one-token way, with and without white space after it, all taken as strtof
// reads them but for a last one that the end of the data ends, and no read outside, though the
// run has room for more.
TEST_P(Percorsi, ReadsWithinTheDataAndTheSpareBytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    char *map = static_cast<char *>(mmap(nullptr, 3 * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(map, MAP_FAILED);
    char *const area = map + page; // the readable page between the two
    ASSERT_EQ(mprotect(area, page, PROT_READ | PROT_WRITE), 0);
    std::string head;
    std::vector<float> want;
    for (int k = 0; head.size() < 3 * byte_blocco; k++) {
        head += k % 3 ? "-1.5 " : "27 ";
        want.push_back(k % 3 ? -1.5f : 27.0f);
    }
    for (size_t len = 1; len <= 2 * breve_max; len++)
        for (const char *after : {"", " "}) {
            std::string last;
            for (size_t k = 0; k < len; k++)
                last += char('1' + k % 9);
            const std::string text = head + last + after;
            for (bool at_end : {false, true}) {
                SCOPED_TRACE("a last token of " + std::to_string(len) + " bytes" +
                             (*after ? ", a space" : "") +
                             (at_end ? ", the spare bytes' end at the page's" : ", from the page's start"));
                char *data = at_end ? area + page - lettore_scorta - text.size() : area;
                memcpy(data, text.data(), text.size());
                for (size_t k = 0; k < lettore_scorta; k++)
                    data[text.size() + k] = k ? "9.9e+99-"[k % 8] : '\0';
                // Room for one more than the tokens, so that the run meets the data's end.
                const size_t n = want.size();
                std::vector<float> v(n + 2, 42.0f);
                const char *t = data;
                const int32_t taken =
                    percorso_scelto->fila(&t, data + text.size(), v.data(), int32_t(v.size()));
                ASSERT_EQ(taken, int32_t(n + (*after ? 1 : 0)));
                for (size_t k = 0; k < n; k++)
                    ASSERT_EQ(bits(v[k]), bits(want[k])) << k;
                EXPECT_EQ(bits(v[n]), bits(*after ? strtof(last.c_str(), nullptr) : 42.0f));
                EXPECT_EQ(bits(v[n + 1]), bits(42.0f));
            }
        }
    // Data that start, at the page's start, with a byte that ends a token at once: the data's
    // end, or a control byte that is not white space. Nothing taken, and nothing read before.
    for (const char *text : {"", "\x01", "\x1f 5 "}) {
        SCOPED_TRACE("data of " + std::to_string(strlen(text)) + " bytes from the page's start");
        memcpy(area, text, strlen(text) + 1);
        const char *t = area;
        float v[8] = {42.0f};
        EXPECT_EQ(percorso_scelto->fila(&t, area + strlen(text), v, int32_t(std::size(v))), 0);
        EXPECT_EQ(bits(v[0]), bits(42.0f));
    }
    munmap(map, 3 * page);
}

} // namespace
