// The elements read from the reader: parsed in place where the buffer holds them, whole
// tokens where it does not, against strtof on each token.
#include "input/ingresso.h"

#include "reader_support.h"
#include "support.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Numbers of the everyday forms, each token cut at every byte between two reads, through a
// buffer of 24 bytes whose unused part holds bytes that would continue a number: every
// value is strtof's, and what is not a number is refused as a whole token.
TEST(Ingresso, ElementsCutAtEveryByteAcrossReads)
{
    struct Case {
        std::string text;
        std::vector<std::string> want; // the tokens read as numbers
        std::string refused;           // the token refused after them, if any
    } cases[] = {
        {.text = "-499094 54745.39 -0.739047 4.8120e-14\n6.58385337e+34 0 -0 .5 5.\n",
         .want = {"-499094", "54745.39", "-0.739047", "4.8120e-14", "6.58385337e+34", "0", "-0", ".5", "5."},
         .refused = ""},
        {.text = "1e5 1E+300 0x1p-3 inf 123456789012345678901 1.5e-45\t+7\r\n",
         .want = {"1e5", "1E+300", "0x1p-3", "inf", "123456789012345678901", "1.5e-45", "+7"},
         .refused = ""},
        {.text = "2.5 3.25e+01x 4", .want = {"2.5"}, .refused = "3.25e+01x"},
        {.text = "2.5 1.5e+123 4", .want = {"2.5", "1.5e+123", "4"}, .refused = ""},
        {.text = "7 1e+0", .want = {"7", "1e+0"}, .refused = ""},
        {.text = "8 -", .want = {"8"}, .refused = "-"},
    };
    const size_t cap = 24;
    for (const Case &c : cases) {
        for (size_t cut = 0; cut <= c.text.size(); cut++) {
            SCOPED_TRACE("'" + c.text + "' cut at " + std::to_string(cut));
            Pieces in({c.text.substr(0, cut), c.text.substr(cut)});
            Reader r(in.reader(), cap);
            for (size_t i = 0; i < r.buf.size(); i++)
                r.buf[i] = "9.9e+99-"[i % 8];
            r.buf[0] = '\0';
            for (const std::string &tok : c.want) {
                float x = 42.0f;
                ASSERT_EQ(leggi_elem(r.l, &x), esito::ok) << tok;
                EXPECT_EQ(bits(x), bits(strtof(tok.c_str(), nullptr))) << tok;
            }
            float x = 42.0f;
            if (c.refused.empty()) {
                EXPECT_EQ(leggi_elem(r.l, &x), esito::manca);
            } else {
                EXPECT_EQ(leggi_elem(r.l, &x), esito::non_valido);
                EXPECT_EQ(std::string(r.l.tok, r.l.tok_n), c.refused);
                EXPECT_EQ(bits(x), bits(42.0f));
            }
        }
    }
}

} // namespace
