// The reader over real descriptors: tokens cut across reads, the token limit, the line
// dropped after a typo and what was typed ahead of it, a read error, a non-blocking descriptor, and the flush
// of the tied writer before a read.
#include "input/lettore.h"

#include "reader_support.h"

#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <pty.h>
#include <sstream>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Every token that the reader gives, and how the last read ended.
std::vector<std::string> read_all(lettore &l, esito *last)
{
    std::vector<std::string> out;
    for (;;) {
        esito e = leggi_token(l);
        if (e != esito::ok) {
            *last = e;
            if (e == esito::non_valido)
                out.emplace_back(l.tok, l.tok_n);
            break;
        }
        EXPECT_EQ(l.tok[l.tok_n], '\0');
        out.emplace_back(l.tok, l.tok_n);
    }
    return out;
}

// Every token of the pieces, read through a buffer of cap bytes, and how the last read ended.
std::vector<std::string> tokens(const std::vector<std::string> &pieces, size_t cap, esito *last)
{
    Pieces in(pieces);
    Reader r(in.reader(), cap);
    return read_all(r.l, last);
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

// A pseudo-terminal that edits lines, as a terminal does, without echo: keys typed at it reach
// the reader on its other side alone. The keys are typed by a thread of their own, as the
// terminal takes them.
struct Terminal {
    int master = -1, slave = -1;
    std::thread typist;
    explicit Terminal(const std::string &keys)
    {
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios t;
        EXPECT_EQ(tcgetattr(slave, &t), 0);
        t.c_lflag &= ~tcflag_t(ECHO);
        EXPECT_EQ(tcsetattr(slave, TCSANOW, &t), 0);
        typist = std::thread([this, keys] {
            for (size_t at = 0; at < keys.size();) {
                ssize_t r = write(master, keys.data() + at, keys.size() - at);
                if (r <= 0)
                    break;
                at += size_t(r);
            }
        });
    }
    ~Terminal()
    {
        typist.join();
        close(slave);
        close(master);
    }
};

// Numbers of eight digits, each with a space after it, to n bytes: the last one cut where n
// falls.
std::string row_of(size_t n)
{
    std::string s;
    for (int k = 10000000; s.size() < n; k++)
        s += std::to_string(k) + " ";
    return s.substr(0, n);
}

TEST(Lettore, OnlyATerminalThatEditsLinesCutsThem)
{
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    EXPECT_EQ(riga_troncabile(p[0]), 0u);
    Terminal t("");
    EXPECT_EQ(riga_troncabile(t.slave), 4095u); // Linux's line discipline
    termios raw;
    ASSERT_EQ(tcgetattr(t.slave, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(t.slave, TCSANOW, &raw), 0);
    EXPECT_EQ(riga_troncabile(t.slave), 0u);
    close(p[0]);
    close(p[1]);
}

// A line as long as the terminal keeps may have lost its rest: its tokens that white space
// ends are whole, the one at its end may be any part of a number, and the reader stops there.
TEST(Lettore, ALineThatTheTerminalMayHaveCutStopsBeforeTheTokenAtTheCut)
{
    const std::string ctrl_d = "\x04";
    const std::string full = row_of(4095), short_of = row_of(4094), at_end = " " + short_of;
    ASSERT_EQ(full.back(), ' ');
    ASSERT_NE(short_of.back(), ' ');
    struct Case {
        const char *name;
        std::string keys, kept; // what is typed, and the bytes of it whose tokens are whole
        esito last;
    } cases[] = {
        {.name = "a byte short of the limit: whole",
         .keys = short_of + "\n" + ctrl_d,
         .kept = short_of + "\n",
         .last = esito::manca},
        {.name = "a number at the limit", .keys = at_end + "\n", .kept = at_end, .last = esito::troncata},
        {.name = "white space at the limit", .keys = full + "\n", .kept = full, .last = esito::troncata},
        {.name = "past the limit", .keys = at_end + "12 34\n", .kept = at_end, .last = esito::troncata},
        {.name = "Ctrl-D at the limit, with no newline",
         .keys = at_end + ctrl_d,
         .kept = at_end,
         .last = esito::troncata},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Terminal t(c.keys);
        Reader r(t.slave, 65536);
        r.l.riga_max = riga_troncabile(t.slave);
        std::istringstream kept(c.kept.substr(0, c.kept.find_last_of(" \n") + 1));
        const std::vector<std::string> whole{std::istream_iterator<std::string>(kept), {}};
        esito last = esito::ok;
        EXPECT_EQ(read_all(r.l, &last), whole);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(leggi_token(r.l), c.last) << "a cut stays until its line is dropped";
    }
}

// A typo on a line that the terminal cut: dropping the rest of its line ends at the cut, where
// the terminal ended it, and the next line is read.
TEST(Lettore, DropsTheRestOfALineThatTheTerminalCut)
{
    Terminal t("1 x " + row_of(4200) + "\n7\n\x04");
    Reader r(t.slave, 65536);
    r.l.riga_max = riga_troncabile(t.slave);
    ASSERT_EQ(leggi_token(r.l), esito::ok);
    ASSERT_EQ(leggi_token(r.l), esito::ok);
    scarta_riga(r.l);
    esito last = esito::ok;
    EXPECT_EQ(read_all(r.l, &last), std::vector<std::string>{"7"});
    EXPECT_EQ(last, esito::manca);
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
