// The prompts and the results as bytes, on each way of writing the results, against snprintf,
// and the result loop's stop after a failed write.
#include "output/uscita.h"

#include "output/decina.h"
#include "output/risultato.h"
#include "risultati.h"

#include "counter_support.h"
#include "path_support.h"
#include "results_support.h"
#include "support.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <random>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

class Uscita : public OnPath {};

std::string written(const std::vector<char> &buf, const scrittore &w) { return {buf.data(), w.len}; }

std::string printf_f(float x)
{
    char s[64];
    snprintf(s, sizeof s, "%f", double(x));
    return s;
}

// Bytes past a buffer's end, and what they hold: a write that overruns the buffer changes them.
constexpr size_t guard_n = 64;
constexpr char guard = '#';

// The results of v from start, written through a buffer of risultati_cap, the least room they
// ask for, to a file, by the chosen row or by the decade writer alone, as the portable row
// writes them; the bytes after the buffer are checked untouched.
std::string results_through_least_room(const std::vector<float> &v, uint32_t start, bool decades = false)
{
    FILE *f = tmpfile();
    if (!f)
        return ADD_FAILURE() << "no temporary file", "";
    std::vector<char> buf(risultati_cap + guard_n, guard);
    scrittore w = {
        .fd = fileno(f), .err = 0, .buf = buf.data(), .cap = risultati_cap, .len = 0, .in_riga = false};
    if (decades)
        scrivi_risultati_decine(w, v.data(), int32_t(v.size()), counter_at(start));
    else
        scrivi_risultati(w, v.data(), int32_t(v.size()), counter_at(start));
    EXPECT_TRUE(svuota(w));
    EXPECT_EQ(std::string(buf.data() + risultati_cap, guard_n), std::string(guard_n, guard))
        << "past the buffer";
    std::string got(size_t(ftell(f)), '\0');
    rewind(f);
    EXPECT_EQ(fread(got.data(), 1, got.size(), f), got.size());
    fclose(f);
    return got;
}

std::string printf_results(const std::vector<float> &v, uint32_t start)
{
    std::string want;
    for (size_t k = 0; k < v.size(); k++)
        want += result(start + k, printf_f(v[k]));
    return want;
}

TEST_P(Uscita, PromptsAndResults)
{
    std::vector<char> buf(4096);
    scrittore w = {.fd = -1, .err = 0, .buf = buf.data(), .cap = buf.size(), .len = 0, .in_riga = false};
    contatore i = indice_zero;
    scrivi_domanda(w);
    scrivi_richiesta(w, i);
    avanza(i);
    scrivi_richiesta(w, i);
    const float v[] = {2.5f, -1.0f};
    scrivi_risultati(w, v, 2);
    EXPECT_EQ(written(buf, w), first_prompt + element_prompt(0) + element_prompt(1) + result(0, "2.500000") +
                                   result(1, "-1.000000"));
}

// Numbered from around each new digit, the lines count up through the decades, and a
// buffer of the least room the results ask for fills and is written out many times on the way.
TEST_P(Uscita, ResultsAreNumberedFromAnyIndex)
{
    const float values[] = {0.5f, -3.0f, 1e30f, 8388608.0f, -0.0f, 123.456f, 1e-7f};
    std::vector<float> v(67); // blocks of eight, and a tail
    for (size_t k = 0; k < v.size(); k++)
        v[k] = values[k % (sizeof values / sizeof values[0])];
    for (uint32_t start : counter_starts) {
        SCOPED_TRACE("from " + std::to_string(start));
        EXPECT_EQ(results_through_least_room(v, start), printf_results(v, start));
    }
}

// Decades of the longest lines, from every place in the buffer that a first decade of lines
// of any length leaves: each decade stays within the room the results ask for.
TEST_P(Uscita, TheLongestResultsStayWithinTheirRoom)
{
    const float pool[] = {0.5f, 1e3f, 1e9f, 1e20f, -std::numeric_limits<float>::max()};
    std::mt19937 rng(7);
    // Whole decades of the widest indices that decade lines hold, and one a line past them.
    for (uint32_t start : {1000000u, 10000000u, 99999980u, 2147483000u}) {
        SCOPED_TRACE("from " + std::to_string(start));
        for (int trial = 0; trial < 40; trial++) {
            std::vector<float> v(40, -std::numeric_limits<float>::max());
            for (size_t k = 0; k < 10; k++)
                v[k] = pool[rng() % 5];
            const std::string want = printf_results(v, start);
            ASSERT_EQ(results_through_least_room(v, start), want);
            ASSERT_EQ(results_through_least_room(v, start, true), want) << "the decade writer alone";
        }
    }
}

// The prompts of many elements from any index, in a buffer of the room they ask for and no
// more, the bytes after it watched.
TEST(Uscita, PromptsFromAnyIndexStayWithinTheirRoom)
{
    constexpr int32_t m = 30;
    for (uint32_t start : counter_starts) {
        SCOPED_TRACE("from " + std::to_string(start));
        std::string want;
        for (uint32_t k = 0; k < uint32_t(m); k++)
            want += element_prompt(start + k);
        std::vector<char> buf(m * richiesta_max + guard_n, guard);
        scrittore w = {
            .fd = -1, .err = 0, .buf = buf.data(), .cap = m * richiesta_max, .len = 0, .in_riga = false};
        contatore i = counter_at(start);
        scrivi_richieste(w, i, m);
        EXPECT_EQ(written(buf, w), want);
        EXPECT_EQ(i.valore, start + m);
        // One at a time, each into the room it asks for: one byte short of it, the writer
        // flushes first.
        w.len = w.cap - richiesta_max + 1;
        scrivi_richiesta(w, i);
        EXPECT_EQ(written(buf, w), element_prompt(start + m)) << "from the start of the buffer, flushed";
        EXPECT_EQ(std::string(buf.data() + w.cap, guard_n), std::string(guard_n, guard));
    }
}

TEST_P(Uscita, ResultsStopWithinABufferOfAFailedWrite)
{
    // The elements past the first few buffers' worth lie on pages that cannot be read: the
    // loop must stop before it reaches them, once a write has failed.
    const size_t page = size_t(sysconf(_SC_PAGESIZE)), pages = 64;
    char *v = static_cast<char *>(
        mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(v, MAP_FAILED);
    const size_t readable = 4 * page; // 4096 floats: results of some twenty bytes each
    memset(v, 0, readable);
    ASSERT_EQ(mprotect(v + readable, (pages - 4) * page, PROT_NONE), 0);
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    std::vector<char> buf(8192); // four buffers hold less than the readable elements
    scrittore w = {.fd = full, .err = 0, .buf = buf.data(), .cap = buf.size(), .len = 0, .in_riga = false};
    EXPECT_EXIT(
        {
            scrivi_risultati(w, reinterpret_cast<const float *>(v), int32_t(pages * page / sizeof(float)));
            _exit(w.err == ENOSPC ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    close(full);
    munmap(v, pages * page);
}

// A decade's heads, from texts with the index at every place of the first word and text of
// any length after it, up to an index that fills the second word: its two words, counted up
// through the decade, or the one head of an index too wide for them, hold snprintf's bytes.
TEST(Decina, HeadsWithTheIndexAtEveryPlace)
{
    const char *const texts[] = {"A%d: rest!", "AB%d: 8 more", "ABCD%d:  ",    "ABCDEFG%d",
                                 "ABCDEFGH%d", "ABCDEFGH%d!",  "ABCDEFGH%d: ", "HGFEDCBA%d"};
    const uint32_t starts[] = {0, 7, 95, 1234560, 12345670, 99999990, 99999997};
    for (const char *text : texts)
        for (uint32_t start : starts) {
            SCOPED_TRACE(std::string(text) + " from " + std::to_string(start));
            const testa_riga t = testa_di(text);
            ASSERT_TRUE(testa_regge(t, strlen(text) + 1, testa_max(t))); // what the writers hold texts to
            const contatore i = counter_at(start);
            std::string got;
            uint32_t lines = 1;
            if (cifre_al_piu(i) > t.cifre16) {
                char buf[64];
                got.assign(buf, size_t(testa_a(buf, t, i) - buf));
            } else {
                lines = uint32_t(resto_decina(i));
                riga16 r = riga_di(t, i);
                for (uint32_t k = 0; k < lines; k++, r.a += r.passo_a, r.b += r.passo_b) {
                    char words[riga16_n];
                    salva_le64(words, r.a);
                    salva_le64(words + parola_n, r.b);
                    got.append(words, r.n);
                }
            }
            std::string want;
            for (uint32_t k = 0; k < lines; k++) {
                std::string line = text;
                want += line.replace(line.find("%d"), 2, std::to_string(start + k));
            }
            EXPECT_EQ(got, want);
        }
}

// Once a write has failed, whether before the call or in the flush that makes room for its
// first results, no value is even read: the values lie on pages that cannot be read.
TEST_P(Uscita, ResultsAfterAFailedWriteReadNoValue)
{
    struct Case {
        const char *what;
        size_t buffered; // bytes in the buffer before the call
        int err;         // the writer's error before the call
    } cases[] = {
        {"the flush for the first results fails", 4095, 0},
        {"a write failed before", 0, ENOSPC},
        {"a write failed before, the buffer full", 4095, ENOSPC},
    };
    const size_t page = size_t(sysconf(_SC_PAGESIZE)), pages = 4;
    void *v = mmap(nullptr, pages * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(v, MAP_FAILED);
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> buf(4096);
        scrittore w = {.fd = full,
                       .err = c.err,
                       .buf = buf.data(),
                       .cap = buf.size(),
                       .len = c.buffered,
                       .in_riga = false};
        EXPECT_EXIT(
            {
                scrivi_risultati(w, static_cast<const float *>(v), int32_t(pages * page / sizeof(float)));
                _exit(w.err == ENOSPC && w.len <= c.buffered ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
    close(full);
    munmap(v, pages * page);
}

// The edges of the formatter's cases, each at every place of a block of eight.
TEST_P(Uscita, EdgeValuesInEveryLane)
{
    const float edges[] = {
        0.0f,
        -0.0f,
        1.5f,
        -2.25f,
        1e-45f,
        -1e-45f,
        1.1754942e-38f, // subnormals: all round to zero
        5e-7f,
        4.9999997e-7f,
        0.0078125f,
        0.0234375f, // near and at ties of the sixth decimal
        9.9999995f,
        99.999996f,
        999999.94f,
        9999999.0f,
        -9999999.0f, // one digit more once rounded
        8388607.5f,
        -8388607.5f,
        8388607.9f, // the largest short values
        8388608.0f,
        -8388608.0f,
        16777216.0f,
        1e19f,
        3.4e38f, // integers, written one at a time
        1.04962056e36f,
        2.09924112e36f, // limb 2 of eight nines and a carry into it: left to scrivi_f
        std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
        -std::numeric_limits<float>::quiet_NaN(),
    };
    for (size_t lane = 0; lane < 8; lane++) {
        SCOPED_TRACE("after " + std::to_string(lane));
        std::vector<float> v(lane, 1.0f);
        v.insert(v.end(), std::begin(edges), std::end(edges));
        EXPECT_EQ(results_in_memory(v.data(), v.size(), 0), printf_results(v, 0));
    }
}

// Random bit patterns in runs of random length from the counter's starts below the last: half
// of them across all floats, so random mixes of short and long values, half with exponents
// from 10^-6 to 2^23, where the short values have digits to get wrong.
TEST_P(Uscita, AgreesWithPrintfOnRandomBitPatterns)
{
    std::mt19937 rng(7);
    const size_t starts = sizeof counter_starts / sizeof counter_starts[0] - 1;
    for (int run = 0; run < 20000; run++) {
        uint32_t start = counter_starts[size_t(run) % starts];
        std::vector<float> v(1 + rng() % 200);
        for (float &x : v) {
            uint32_t b = uint32_t(rng());
            if (b & 1)
                b = (b & 0x807fffff) | (107 + b % 43) << 23; // biased exponents 107 to 149
            x = from_bits(b);
        }
        std::string got = results_in_memory(v.data(), v.size(), start), want = printf_results(v, start);
        ASSERT_EQ(got, want) << "run " << run << " from " << start;
    }
}

INSTANTIATE_PATHS(Uscita);

} // namespace
