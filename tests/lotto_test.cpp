// The input loop's batch through its own contract: it takes the buffered numbers that white
// space ends, as strtof reads them, each with its prompt, and hands back the rest untouched,
// wherever the reads were cut and from whatever index it starts.
#include "lotto.h"

#include "counter_support.h"
#include "output/uscita.h"
#include "reader_support.h"
#include "row_support.h"
#include "support.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// An output buffer of cap bytes that nothing writes out.
struct Out {
    std::vector<char> buf;
    scrittore w;
    explicit Out(size_t cap) : buf(cap)
    {
        w = {.fd = -1, .err = 0, .buf = buf.data(), .cap = buf.size(), .len = 0, .in_riga = false};
    }
    std::string text() const { return std::string(buf.data(), w.len); }
};

std::string prompts(uint32_t from, uint32_t count)
{
    std::string s;
    for (uint32_t k = 0; k < count; k++)
        s += element_prompt(from + k);
    return s;
}

const float untouched = 42.0f;

// Each test runs on each path of the row parse (row_support.h).
class Lotto : public OnPath {};
INSTANTIATE_PATHS(Lotto);

// Enough numbers for the AVX-512 row's 64-byte blocks and fours, of the forms it takes and
// of those it leaves to the one-token way or to the single steps, on lines of every length.
std::vector<std::string> many_numbers()
{
    const char *forms[] = {"1.5",
                           "-2",
                           "0.987817",
                           "-1.13549341e-15",
                           "7.6748e+09",
                           "+.5e-07",
                           "5.",
                           "1e5",
                           "0x1p-3",
                           "123456789012345678901",
                           "inf",
                           "-0.001",
                           "9.99999e+37",
                           "12",
                           "0.1234567890123456789",
                           "-7"};
    std::vector<std::string> v;
    for (size_t k = 0; k < 90; k++)
        v.push_back(forms[(k * 7 + k / 16) % std::size(forms)]);
    return v;
}

std::string lines_of(const std::vector<std::string> &numbers)
{
    std::string text;
    for (size_t k = 0; k < numbers.size(); k++)
        text += numbers[k] + (k % 5 == 4 ? "\n" : k % 3 ? " " : "\t ");
    return text;
}

// One call with the whole input buffered: what it takes, and where it hands back.
TEST_P(Lotto, TakesTheBufferedNumbersThatWhiteSpaceEnds)
{
    struct Case {
        std::string text;
        std::vector<std::string> elems; // the m elements asked for
        int32_t taken;
        size_t out_cap = 4096;
    } cases[] = {
        {.text = "1.5 -2 10\n", .elems = {"1.5", "-2", "10"}, .taken = 3},
        {.text = "-499094 54745.39\n\n -0.739047\t4.8120e-14 6.58385337e+34 0 -0 .5 5.\n",
         .elems = {"-499094", "54745.39", "-0.739047", "4.8120e-14", "6.58385337e+34", "0", "-0", ".5", "5."},
         .taken = 9},
        {.text = "1 2 3 4\n", .elems = {"1", "2"}, .taken = 2}, // no more than asked for
        // Forms it leaves to the one-at-a-time way.
        {.text = "1 0x1p-3 2\n", .elems = {"1", "0x1p-3", "2"}, .taken = 1},
        // Longer decimals too, by the loop.
        {.text = "1 2 123456789012345678901 3\n",
         .elems = {"1", "2", "123456789012345678901", "3"},
         .taken = 4},
        {.text = "inf 4\n", .elems = {"inf", "4"}, .taken = 0},
        {.text = "1 1,5 2\n", .elems = {"1", "1,5", "2"}, .taken = 1},
        {.text = "7 8", .elems = {"7", "8"}, .taken = 1}, // the end of the input, no white space, ends 8
        // No more than the output buffer has room for, a prompt each.
        {.text = "1 2 3 4\n", .elems = {"1", "2", "3", "4"}, .taken = 2, .out_cap = 3 * richiesta_max - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("'" + c.text + "', room " + std::to_string(c.out_cap));
        Pieces in({c.text});
        Reader r(in.reader(), 4096);
        ASSERT_NE(inizio_token(r.l), nullptr); // the whole text, in one read
        Out out(c.out_cap);
        const int32_t m = int32_t(c.elems.size());
        std::vector<float> v(c.elems.size(), untouched);
        contatore i = indice_zero;
        EXPECT_EQ(leggi_lotto(r.l, out.w, i, v.data(), m), m - c.taken);
        EXPECT_EQ(i.valore, uint32_t(c.taken));
        EXPECT_EQ(out.text(), prompts(0, uint32_t(c.taken)));
        for (size_t k = 0; k < c.elems.size(); k++)
            EXPECT_EQ(bits(v[k]),
                      bits(int32_t(k) < c.taken ? strtof(c.elems[k].c_str(), nullptr) : untouched))
                << c.elems[k];
        if (c.taken < m) { // the rest is unread: the next token is the first element left
            ASSERT_EQ(leggi_token(r.l), esito::ok);
            EXPECT_EQ(std::string(r.l.tok, r.l.tok_n), c.elems[size_t(c.taken)]);
        }
    }
}

// Over input cut at every byte between two reads, with stale bytes in the buffer that would
// continue a number, calls from wherever the last one stopped take every element that they
// take as strtof reads it, and prompt for those alone, in order. What a call leaves, the
// test takes as a token of its own.
TEST_P(Lotto, TakesWhatEachReadBuffersWhereverTheReadsAreCut)
{
    struct Case {
        std::string text;
        std::vector<std::string> elems;
        size_t cap; // the reader's buffer
    } cases[] = {
        {.text = "-499094 54745.39\n\n -0.739047\t4.8120e-14 0x1p-3 6.58385337e+34 0 -0 .5 5. 7 8",
         .elems = {"-499094", "54745.39", "-0.739047", "4.8120e-14", "0x1p-3", "6.58385337e+34", "0", "-0",
                   ".5", "5.", "7", "8"},
         .cap = 24},
        // Past the AVX-512 row's blocks, in one buffer and cut by full ones too.
        {.text = lines_of(many_numbers()), .elems = many_numbers(), .cap = 1024},
        {.text = lines_of(many_numbers()), .elems = many_numbers(), .cap = 200},
    };
    for (const Case &c : cases)
        for (size_t cut = 0; cut <= c.text.size(); cut++) {
            const std::string &text = c.text;
            const std::vector<std::string> &elems = c.elems;
            const size_t cap = c.cap;
            SCOPED_TRACE("cap " + std::to_string(cap) + ", cut at " + std::to_string(cut));
            Pieces in({text.substr(0, cut), text.substr(cut)});
            Reader r(in.reader(), cap);
            for (size_t b = 0; b < r.buf.size(); b++)
                r.buf[b] = "9.9e+99-"[b % 8];
            r.buf[0] = '\0';
            Out out(4096);
            const int32_t m = int32_t(elems.size());
            std::vector<float> v(elems.size(), untouched);
            std::string want;
            contatore i = indice_zero;
            for (int32_t k = 0; k < m;) {
                ASSERT_NE(inizio_token(r.l), nullptr);
                const int32_t left = leggi_lotto(r.l, out.w, i, v.data() + k, m - k);
                want += prompts(uint32_t(k), uint32_t(m - k - left));
                k = m - left;
                ASSERT_EQ(i.valore, uint32_t(k));
                if (k < m) {
                    ASSERT_EQ(leggi_token(r.l), esito::ok);
                    v[size_t(k)] = strtof(r.l.tok, nullptr);
                    EXPECT_EQ(std::string(r.l.tok, r.l.tok_n), elems[size_t(k)]);
                    avanza(i);
                    k++;
                }
            }
            EXPECT_EQ(out.text().substr(0, want.size()), want);
            for (size_t k = 0; k < elems.size(); k++)
                EXPECT_EQ(bits(v[k]), bits(strtof(elems[k].c_str(), nullptr))) << elems[k];
        }
}

// The prompts are numbered on from wherever it starts, through the decades and each new
// digit, and it hands the index back counted past them.
TEST_P(Lotto, PromptsAreNumberedFromAnyIndex)
{
    std::string text;
    const int32_t m = 64;
    for (int32_t k = 0; k < m; k++)
        text += std::to_string(k % 9) + (k % 7 ? " " : "\n");
    for (uint32_t start : counter_starts) {
        SCOPED_TRACE("from " + std::to_string(start));
        Pieces in({text});
        Reader r(in.reader(), 4096);
        ASSERT_NE(inizio_token(r.l), nullptr);
        Out out(4096);
        std::vector<float> v(static_cast<size_t>(m));
        contatore i = counter_at(start);
        ASSERT_EQ(leggi_lotto(r.l, out.w, i, v.data(), m), 0);
        EXPECT_EQ(out.text(), prompts(start, uint32_t(m)));
        const contatore past = counter_at(start + uint32_t(m));
        EXPECT_TRUE(i.valore == past.valore && i.n_cifre == past.n_cifre && i.parola == past.parola);
        for (int32_t k = 0; k < m; k++)
            EXPECT_EQ(v[size_t(k)], float(k % 9)) << k;
    }
}

// What a batch hands the row, seen by a row that passes it on to the chosen one.
const percorso *passed_on = nullptr;
std::string handed;
int32_t seen_row(const char **t, const char *fine, float *v, int32_t m)
{
    handed = fine >= *t ? std::string(*t, fine) : "an end before the start";
    return passed_on->fila(t, fine, v, m);
}

// The row is handed the buffered data from the next token to their end, the '\0' after them:
// its blocks stop at that end, and its one-token run takes the rest up to the '\0'. An end
// short of the data's would leave every number to that run, with the same values and some
// times slower; only here can a test tell.
TEST(LottoRow, IsHandedTheBufferedDataToTheirEnd)
{
    const std::string text = lines_of(many_numbers());
    Pieces in({"  " + text});
    Reader r(in.reader(), 4096);
    ASSERT_NE(inizio_token(r.l), nullptr);
    passed_on = percorso_scelto;
    percorso seen = *passed_on;
    seen.fila = seen_row;
    prova_percorso(seen);
    Out out(4096);
    std::vector<float> v(many_numbers().size());
    contatore i = indice_zero;
    leggi_lotto(r.l, out.w, i, v.data(), int32_t(v.size()));
    prova_percorso(*passed_on);
    EXPECT_EQ(handed, text);
}

} // namespace
