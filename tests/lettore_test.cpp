// The reader over real descriptors: tokens cut across reads, the token limit, the line
// dropped after a typo and what was typed ahead of it, a read error, a non-blocking descriptor, and the flush
// of the tied writer before a read.
#include "input/lettore.h"

#include "reader_support.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <pthread.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Every token that the reader gives, and how the last read ended. Before each, where
// inizio_token says it starts: the token's first bytes, as far as the buffer holds them; after
// each, the byte that ended it: white space, or the '\0' at the end of the input.
std::vector<std::string> read_all(lettore &l, esito *last)
{
    std::vector<std::string> out;
    for (;;) {
        const char *at = inizio_token(l);
        if (at) {
            EXPECT_LT(size_t(at - l.buf), l.len) << "inizio_token gave a byte outside the data";
        }
        const std::string start = at ? std::string(at, strcspn(at, " \t\n\v\f\r")) : "";
        esito e = leggi_token(l);
        if (e != esito::ok) {
            *last = e;
            if (e == esito::non_valido)
                out.emplace_back(l.tok, l.tok_n);
            break;
        }
        EXPECT_EQ(l.tok[l.tok_n], '\0');
        out.emplace_back(l.tok, l.tok_n);
        EXPECT_TRUE(out.back().starts_with(start)) << "inizio_token gave '" << start << "'";
        EXPECT_TRUE(spazio(l.dopo) || (l.dopo == '\0' && l.esaurito)) << "ended by " << int(l.dopo);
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
        {.pieces = {"1 ", " \n2 "}, .want = {"1", "2"}}, // a read that starts with white space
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
        {.pieces = {"1 2 abc", "defghij 2"}, .want = {"1", "2", "abcdefgh"}, .last = esito::non_valido},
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
        // The buffers it is read through: one that holds the line, and one that each read fills
        // but the line's last, whose reads the line's length is counted across.
        std::vector<size_t> caps = {65536, 16};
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
        {.name = "a byte short of the limit, after a line",
         .keys = "5\n" + short_of + "\n" + ctrl_d,
         .kept = "5\n" + short_of + "\n",
         .last = esito::manca},
        {.name = "one number past the limit, alone on its line",
         .keys = std::string(5000, '7') + "\n8\n",
         .kept = "",
         .last = esito::troncata,
         .caps = {65536}},
    };
    for (const Case &c : cases)
        for (size_t cap : c.caps) {
            SCOPED_TRACE(std::string(c.name) + ", through a buffer of " + std::to_string(cap));
            Terminal t(c.keys);
            Reader r(t.slave, cap);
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
// the terminal ended it, and the next line is read. The cut falls after white space or inside
// a number that runs to the end of what the terminal kept; it comes with the typo's read, or,
// through a small buffer, with one that dropping the rest makes.
TEST(Lettore, DropsTheRestOfALineThatTheTerminalCut)
{
    for (const std::string &rest : {row_of(4200), std::string(5000, '7')})
        for (size_t cap : {size_t(65536), size_t(16)}) {
            SCOPED_TRACE(rest.substr(0, 20) + "..., through a buffer of " + std::to_string(cap));
            Terminal t("1 x " + rest + "\n7\n\x04");
            Reader r(t.slave, cap);
            r.l.riga_max = riga_troncabile(t.slave);
            ASSERT_EQ(leggi_token(r.l), esito::ok);
            ASSERT_EQ(leggi_token(r.l), esito::ok);
            scarta_riga(r.l);
            esito last = esito::ok;
            EXPECT_EQ(read_all(r.l, &last), std::vector<std::string>{"7"});
            EXPECT_EQ(last, esito::manca);
        }
}

// A line of one number longer than the terminal keeps, after a line that ended, gives no
// token; the drop after its message, as the dialogue makes it (the rest of the last token's
// line, already read, then what is typed ahead), reads on at the next line.
TEST(Lettore, ACutLineOfOneNumberGoesWithTheDropAfterIt)
{
    Terminal t("5\n" + std::string(5000, '7') + "\n8\n\x04");
    Reader r(t.slave, 65536);
    r.l.riga_max = riga_troncabile(t.slave);
    ASSERT_EQ(leggi_token(r.l), esito::ok);
    ASSERT_EQ(leggi_token(r.l), esito::troncata);
    scarta_riga(r.l);
    EXPECT_EQ(scarta_anticipo(r.l), 0u);
    esito last = esito::ok;
    EXPECT_EQ(read_all(r.l, &last), std::vector<std::string>{"8"});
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
        {.pieces = {"xabcdefghijk 2\n4"}, .want = {"xabcdefg", "4"}},         // the rest of a long token too
        {.pieces = {"1\nxabcdefghijk 2\n4"}, .want = {"1", "xabcdefg", "4"}}, // after a line that ended
        {.pieces = {"x\t\r\n5"}, .want = {"x", "5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pieces));
        Pieces in(c.pieces);
        Reader r(in.reader(), 8);
        // The bytes past the data are stale: newlines, which dropping the line must not meet.
        std::fill(r.buf.begin(), r.buf.end(), '\n');
        r.buf[0] = '\0';
        std::vector<std::string> got;
        for (esito e; got.size() <= c.want.size() &&
                      ((e = leggi_token(r.l)) == esito::ok || e == esito::non_valido);) {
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

// One end of a socket pair that gives text, then fails once with ECONNRESET, as its peer went
// with data unread, then gives the end.
int reset_socket(const std::string &text)
{
    int s[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s), 0);
    EXPECT_EQ(write(s[1], text.data(), text.size()), ssize_t(text.size()));
    EXPECT_EQ(write(s[0], "x", 1), 1); // left unread at the peer
    close(s[1]);
    return s[0];
}

// A read that fails: the first, as on a directory, or one after part of a token has come, as
// on a socket reset by its peer, which says so once. The error sticks, and the part read before
// it is no token.
TEST(Lettore, ReadErrorIsReported)
{
    struct Case {
        const char *name;
        int fd;
        std::vector<std::string> want;
        int err;
    } cases[] = {
        {.name = "a directory",
         .fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC),
         .want = {},
         .err = EISDIR},
        {.name = "a socket reset", .fd = reset_socket("1 12"), .want = {"1"}, .err = ECONNRESET},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.fd, 0);
        Reader r(c.fd, 8);
        esito last = esito::ok;
        EXPECT_EQ(read_all(r.l, &last), c.want);
        EXPECT_EQ(last, esito::errore);
        EXPECT_EQ(r.l.err, c.err);
        EXPECT_EQ(leggi_token(r.l), esito::errore) << "an error sticks";
        close(c.fd);
    }
}

// A thread's processor time, user and system, in microseconds.
long cpu_us(const rusage &u)
{
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000L + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

TEST(Lettore, NonBlockingInputIsWaitedFor)
{
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
    Reader r(p[0], 16);
    // The reader must wait in poll, not fail with EAGAIN, until the writer has written.
    const long pause_us = 50000;
    std::thread late([&] {
        usleep(pause_us);
        EXPECT_EQ(write(p[1], "12 ", 3), 3);
        close(p[1]);
    });
    rusage before, after;
    getrusage(RUSAGE_THREAD, &before);
    EXPECT_EQ(leggi_token(r.l), esito::ok);
    getrusage(RUSAGE_THREAD, &after);
    // A reader that spins burns the pause; one that polls with a timeout wakes again and again.
    // An emulator's own threads wake the thread that runs the test, so it counts wakes too.
    EXPECT_LT(cpu_us(after) - cpu_us(before), pause_us / 2) << "spun while it waited";
#if !INC_VETT_EMULATED
    EXPECT_LT(after.ru_nvcsw - before.ru_nvcsw, 10) << "woken again and again while it waited";
#endif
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

// Signals at the thread that makes it, every 2 ms while it lives, caught by a handler that
// asks for no restart: the waits and reads there fail with EINTR, as in a program that catches
// a signal.
struct Interrupts {
    struct sigaction old = {};
    std::atomic<bool> done{false};
    std::thread sender;
    Interrupts()
    {
        struct sigaction sa = {};
        sa.sa_handler = [](int) {};
        sigemptyset(&sa.sa_mask);
        EXPECT_EQ(sigaction(SIGUSR1, &sa, &old), 0);
        const pthread_t target = pthread_self();
        sender = std::thread([this, target] {
            for (; !done; usleep(2000))
                pthread_kill(target, SIGUSR1);
        });
    }
    ~Interrupts()
    {
        done = true;
        sender.join(); // the last signal has reached the target once this returns
        sigaction(SIGUSR1, &old, nullptr);
    }
};

// Keys typed at the terminal's other end, by a thread of their own, while this one reads.
std::thread type_later(int master, std::string keys, int after_ms)
{
    return std::thread([=] {
        usleep(useconds_t(after_ms) * 1000);
        for (size_t at = 0; at < keys.size();) {
            ssize_t r = write(master, keys.data() + at, keys.size() - at);
            if (r <= 0)
                break;
            at += size_t(r);
        }
    });
}

// At a terminal, the drop takes what is buffered and every line that the terminal gives until
// it has been quiet, signals that interrupt the wait notwithstanding, and counts them once
// across reads through a buffer smaller than a line: the rest of the line whose token was
// read, a line typed ahead, and, 30 ms in, another and an empty one. A line still being typed
// then is flushed; the next line is measured from its own start.
TEST(Lettore, ATerminalsLinesAreDroppedUntilItIsQuiet)
{
    Terminal t("x 1 2 3 4 5 6 7 8 9\n10 11 12 13 14 15\n");
    Reader r(t.slave, 16);
    r.l.eco = true;
    r.l.riga_max = riga_troncabile(t.slave);
    ASSERT_EQ(leggi_token(r.l), esito::ok);
    ASSERT_EQ(std::string(r.l.tok, r.l.tok_n), "x");
    std::thread late = type_later(t.master, "17\n\n16", 30);
    uint64_t lines = 0;
    {
        Interrupts signals;
        lines = scarta_anticipo(r.l);
    }
    late.join();
    EXPECT_EQ(lines, 4u);
    const std::string next = row_of(4094); // a byte short of the length that the terminal keeps
    std::thread typed = type_later(t.master, next + "\n\x04", 0);
    std::istringstream in(next);
    const std::vector<std::string> whole{std::istream_iterator<std::string>(in), {}};
    esito last = esito::ok;
    EXPECT_EQ(read_all(r.l, &last), whole);
    EXPECT_EQ(last, esito::manca);
    typed.join();
}

// The end of the input or an error ends the drop at once, and stays for the next read: a
// Ctrl-D at a line's start, after which the terminal's next line is neither read nor counted;
// a read that fails after a line, once, as on a socket reset by its peer; and one that fails at
// once, as on a directory. (The drop reads those as it reads a terminal.)
TEST(Lettore, TheEndOfTheInputOrAnErrorEndsTheDrop)
{
    Terminal t("1\n\x04"
               "2\n");
    struct Case {
        const char *name;
        int fd;
        uint64_t lines;
        int err;
        esito next;
    } cases[] = {
        {.name = "Ctrl-D", .fd = t.slave, .lines = 1, .err = 0, .next = esito::manca},
        {.name = "a socket reset",
         .fd = reset_socket("1\n2"),
         .lines = 2,
         .err = ECONNRESET,
         .next = esito::errore},
        {.name = "a directory",
         .fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC),
         .lines = 0,
         .err = EISDIR,
         .next = esito::errore},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reader r(c.fd, 16);
        r.l.eco = true;
        errno = EAGAIN; // as a read of a non-blocking terminal leaves it
        ASSERT_EQ(scarta_anticipo(r.l), c.lines);
        ASSERT_EQ(r.l.err, c.err);
        EXPECT_EQ(leggi_token(r.l), c.next);
        if (c.fd != t.slave)
            close(c.fd);
    }
}

} // namespace
