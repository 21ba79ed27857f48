// The reader over real descriptors: tokens cut across reads, the token limit, the line
// dropped after a typo and what was typed ahead of it, a read error, a non-blocking descriptor, and the flush
// of the tied writer before a read.
#include "input/lettore.h"

#include "reader_support.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Every token of the pieces, read through a buffer of cap bytes, and how the last read ended.
std::vector<std::string> tokens(const std::vector<std::string> &pieces, size_t cap, esito *last)
{
    Pieces in(pieces);
    Reader r(in.reader(), cap);
    std::vector<std::string> out;
    for (;;) {
        esito e = leggi_token(r.l);
        if (e != esito::ok) {
            *last = e;
            if (e == esito::non_valido)
                out.emplace_back(r.l.tok, r.l.tok_n);
            break;
        }
        EXPECT_EQ(r.l.tok[r.l.tok_n], '\0');
        out.emplace_back(r.l.tok, r.l.tok_n);
    }
    return out;
}

// A reader that stops early, in a piece many times the pipe's size and before a piece after
// it: the feeder gives up the rest, and the test ends at once rather than at its timeout.
TEST(Lettore, AReaderThatStopsEarlyLeavesTheRestOfAPieceUnwritten)
{
    std::string large;
    while (large.size() < (size_t(4) << 20))
        large += "1.5 ";
    Pieces in({large, "2.5 "});
    Reader r(in.reader(), 4096);
    ASSERT_EQ(leggi_token(r.l), esito::ok);
    EXPECT_EQ(std::string(r.l.tok, r.l.tok_n), "1.5");
}

TEST(Lettore, CutsAtCLocaleWhiteSpaceAcrossReads)
{
    struct Case {
        std::vector<std::string> pieces;
        std::vector<std::string> want;
    } cases[] = {
        {.pieces = {"3\n1.5\n-2\n10\n"}, .want = {"3", "1.5", "-2", "10"}},
        {.pieces = {"3 1.5 -2 10"}, .want = {"3", "1.5", "-2", "10"}},
        {.pieces = {" \t\n\v\f\r3\r\n4\f5\v6"}, .want = {"3", "4", "5", "6"}},
        {.pieces = {"12", "34 5", "6", "", "7"}, .want = {"1234", "567"}},
        {.pieces = {"ab", " ", "cd"}, .want = {"ab", "cd"}},
        {.pieces = {"abcdefghijk", "lmn opqrstuvwxyz"}, .want = {"abcdefghijklmn", "opqrstuvwxyz"}},
        {.pieces = {"\xa0x\x85y"}, .want = {"\xa0x\x85y"}}, // no white space outside ASCII
        {.pieces = {"a\x01"
                    "b\x1b"
                    "c"},
         .want = {"a\x01"
                  "b\x1b"
                  "c"}}, // control bytes stay in a token
        {.pieces = {"", "  ", "\n"}, .want = {}},
        {.pieces = {}, .want = {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pieces));
        esito last = esito::ok;
        EXPECT_EQ(tokens(c.pieces, 16, &last), c.want);
        EXPECT_EQ(last, esito::manca);
    }
}

TEST(Lettore, TokenFillingTheBufferIsTooLong)
{
    struct Case {
        std::vector<std::string> pieces;
        std::vector<std::string> want;
        esito last;
    } cases[] = {
        // Seven bytes fit a buffer of eight, eight do not, wherever the reads cut them.
        {.pieces = {"1 abcdefg 2"}, .want = {"1", "abcdefg", "2"}, .last = esito::manca},
        {.pieces = {"1  abc", "defg", " 2"}, .want = {"1", "abcdefg", "2"}, .last = esito::manca},
        {.pieces = {"1  abc", "defgh", " 2"}, .want = {"1", "abcdefgh"}, .last = esito::non_valido},
        {.pieces = {"abcdefghijkl"}, .want = {"abcdefgh"}, .last = esito::non_valido},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pieces));
        esito last = esito::ok;
        EXPECT_EQ(tokens(c.pieces, 8, &last), c.want);
        EXPECT_EQ(last, c.last);
    }
}

TEST(Lettore, DropsTheRestOfTheLine)
{
    // After each token that starts with 'x', the rest of its line goes.
    struct Case {
        std::vector<std::string> pieces;
        std::vector<std::string> want;
    } cases[] = {
        {.pieces = {"1 x 2 3\n4\n"}, .want = {"1", "x", "4"}},
        {.pieces = {"x\n4 5\n"}, .want = {"x", "4", "5"}}, // the newline ended the token and its line
        {.pieces = {"x 2", " 3", "\n4"}, .want = {"x", "4"}},
        {.pieces = {"x 2 3"}, .want = {"x"}},
        {.pieces = {"xabcdefghijk 2\n4"}, .want = {"xabcdefg", "4"}}, // the rest of a long token too
        {.pieces = {"x\t\r\n5"}, .want = {"x", "5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pieces));
        Pieces in(c.pieces);
        Reader r(in.reader(), 8);
        std::vector<std::string> got;
        for (esito e; (e = leggi_token(r.l)) == esito::ok || e == esito::non_valido;) {
            got.emplace_back(r.l.tok, r.l.tok_n);
            if (r.l.tok[0] == 'x')
                scarta_riga(r.l);
        }
        EXPECT_EQ(got, c.want);
    }
}

TEST(Lettore, DropsWhatIsTypedAheadAndCountsItsLines)
{
    // After the token x and the rest of its line: the lines still buffered, a last one without
    // its newline counted too, and nothing read from a pipe for it; then the next token.
    struct Case {
        std::vector<std::string> pieces;
        uint64_t lines;
        std::string next;
    } cases[] = {
        {.pieces = {"x\n", "4\n"}, .lines = 0, .next = "4"},
        {.pieces = {"x 5 6\n", "4\n"}, .lines = 0, .next = "4"}, // the rest of its own line is no line ahead
        {.pieces = {"x\n1\n2\n", "9\n"}, .lines = 2, .next = "9"},
        {.pieces = {"x\n1\n2\n3", " 9\n"}, .lines = 3, .next = "9"},
        {.pieces = {"x\n\n\n7 8\n", "9"}, .lines = 3, .next = "9"}, // empty lines are lines typed too
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pieces));
        Pieces in(c.pieces);
        Reader r(in.reader(), 64);
        ASSERT_EQ(leggi_token(r.l), esito::ok);
        scarta_riga(r.l);
        EXPECT_EQ(scarta_anticipo(r.l), c.lines);
        ASSERT_EQ(leggi_token(r.l), esito::ok);
        EXPECT_EQ(std::string(r.l.tok, r.l.tok_n), c.next);
    }
}

TEST(Lettore, ReadErrorIsReported)
{
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    Reader r(fd, 8);
    EXPECT_EQ(leggi_token(r.l), esito::errore);
    EXPECT_EQ(r.l.err, EISDIR);
    EXPECT_EQ(leggi_token(r.l), esito::errore) << "an error sticks";
    close(fd);
}

TEST(Lettore, NonBlockingInputIsWaitedFor)
{
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
    Reader r(p[0], 16);
    // The reader must wait in poll, not fail with EAGAIN, until the writer has written.
    std::thread late([&] {
        usleep(50000);
        EXPECT_EQ(write(p[1], "12 ", 3), 3);
        close(p[1]);
    });
    EXPECT_EQ(leggi_token(r.l), esito::ok);
    EXPECT_EQ(std::string(r.l.tok, r.l.tok_n), "12");
    EXPECT_EQ(leggi_token(r.l), esito::manca);
    late.join();
    close(p[0]);
}

TEST(Lettore, TiedWriterIsWrittenOutBeforeEachRead)
{
    int in[2], out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC) | pipe2(out, O_CLOEXEC), 0);
    char ob[64];
    scrittore w = {.fd = out[1], .err = 0, .buf = ob, .cap = sizeof ob, .len = 0, .in_riga = false};
    Reader r(in[0], 8, &w);
    scrivi(w, "prompt: ", 8);
    ASSERT_EQ(write(in[1], "7\n", 2), 2);
    ASSERT_EQ(leggi_token(r.l), esito::ok);
    char got[16] = {};
    ASSERT_EQ(read(out[0], got, sizeof got), 8);
    EXPECT_STREQ(got, "prompt: ");
    EXPECT_EQ(w.len, 0u);

    // Once the writer has failed, nothing more is read: the failure is what gets reported,
    // however often the reader is asked, and whatever the buffer held before.
    ASSERT_EQ(write(in[1], " 9 ", 3), 3);
    ASSERT_EQ(leggi_token(r.l), esito::ok);
    w.err = EPIPE;
    ASSERT_EQ(write(in[1], "8\n", 2), 2);
    EXPECT_EQ(leggi_token(r.l), esito::muto);
    EXPECT_EQ(leggi_token(r.l), esito::muto);
    EXPECT_EQ(inizio_token(r.l), nullptr);
    for (int fd : {in[0], in[1], out[0], out[1]})
        close(fd);
}

} // namespace
