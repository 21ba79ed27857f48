// The input loop's batch against the one-at-a-time way: over input cut at every byte between
// two reads, the batch and the single steps that take over where it stops give every value
// as strtof does and every prompt once, in order.
#include "lotto.h"

#include "counter_support.h"
#include "ingresso.h"
#include "reader_support.h"
#include "support.h"
#include "uscita.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(Lotto, TakesOverFromAndHandsBackToSingleSteps)
{
    struct Case {
        std::string text;
        std::vector<std::string> want; // the elements, in order
    } cases[] = {
        {.text = "1.5 -2 10\n", .want = {"1.5", "-2", "10"}},
        {.text = "-499094 54745.39\n\n -0.739047\t4.8120e-14 6.58385337e+34 0 -0 .5 5.\n",
         .want = {"-499094", "54745.39", "-0.739047", "4.8120e-14", "6.58385337e+34", "0", "-0", ".5", "5."}},
        // Forms the batch leaves to the single steps, between ones it takes.
        {.text = "1 0x1p-3 2 123456789012345678901 3 inf 4 1e5 5\n",
         .want = {"1", "0x1p-3", "2", "123456789012345678901", "3", "inf", "4", "1e5", "5"}},
        {.text = "7 8", .want = {"7", "8"}}, // the last one ended by the end of the input
    };
    const size_t cap = 24;
    for (const Case &c : cases) {
        std::string prompts;
        for (size_t k = 0; k < c.want.size(); k++)
            prompts += element_prompt(k);
        for (size_t cut = 0; cut <= c.text.size(); cut++) {
            SCOPED_TRACE("'" + c.text + "' cut at " + std::to_string(cut));
            Pieces in({c.text.substr(0, cut), c.text.substr(cut)});
            Reader r(in.reader(), cap);
            for (size_t i = 0; i < r.buf.size(); i++) // stale bytes that would continue a number
                r.buf[i] = "9.9e+99-"[i % 8];
            r.buf[0] = '\0';
            std::vector<char> ob(4096);
            scrittore out = {
                .fd = -1, .err = 0, .buf = ob.data(), .cap = ob.size(), .len = 0, .in_riga = false};
            const int32_t n = int32_t(c.want.size());
            std::vector<float> v(c.want.size(), 42.0f);
            contatore i = indice_zero;
            for (int32_t k = 0; k < n; k++, avanza(i)) {
                if ((k = leggi_lotto(r.l, out, i, v.data(), k, n)) == n)
                    break;
                scrivi_richiesta(out, i);
                ASSERT_EQ(leggi_elem(r.l, &v[size_t(k)]), esito::ok) << c.want[size_t(k)];
            }
            EXPECT_EQ(std::string(ob.data(), out.len), prompts);
            for (size_t k = 0; k < c.want.size(); k++)
                EXPECT_EQ(bits(v[k]), bits(strtof(c.want[k].c_str(), nullptr))) << c.want[k];
        }
    }
}

// The batch's prompts are numbered on from wherever it starts, through the decades and
// each new digit, and it hands the index back counted past them.
TEST(Lotto, PromptsAreNumberedFromAnyIndex)
{
    std::string text;
    const int32_t n = 64;
    for (int32_t k = 0; k < n; k++)
        text += std::to_string(k % 9) + (k % 7 ? " " : "\n");
    for (uint32_t start : counter_starts) {
        SCOPED_TRACE("from " + std::to_string(start));
        Pieces in({text});
        Reader r(in.reader(), 4096);
        std::vector<char> ob(4096);
        scrittore out = {.fd = -1, .err = 0, .buf = ob.data(), .cap = ob.size(), .len = 0, .in_riga = false};
        std::vector<float> v(static_cast<size_t>(n));
        contatore i = counter_at(start);
        scrivi_richiesta(out, i); // the first, one at a time, fills the reader's buffer
        ASSERT_EQ(leggi_elem(r.l, &v[0]), esito::ok);
        avanza(i);
        ASSERT_EQ(leggi_lotto(r.l, out, i, v.data(), 1, n), n);
        std::string want;
        for (int32_t k = 0; k < n; k++)
            want += element_prompt(start + uint32_t(k));
        EXPECT_EQ(std::string(ob.data(), out.len), want);
        const contatore past = counter_at(start + uint32_t(n));
        EXPECT_TRUE(i.valore == past.valore && i.n_cifre == past.n_cifre && i.parola == past.parola);
        for (int32_t k = 0; k < n; k++)
            EXPECT_EQ(v[size_t(k)], float(k % 9)) << k;
    }
}

} // namespace
