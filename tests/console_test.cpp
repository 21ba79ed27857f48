// The console layer over real pipes: token cutting across reads, the token limit, and the
// flush of the tied writer before a read.
#include "console.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Pipe {
    int r = -1, w = -1;
    Pipe() { EXPECT_EQ(pipe2(&r, O_CLOEXEC), 0); }
    ~Pipe()
    {
        if (r >= 0)
            close(r);
        if (w >= 0)
            close(w);
    }
    void put(const std::string &s) { ASSERT_EQ(write(w, s.data(), s.size()), ssize_t(s.size())); }
    void shut()
    {
        close(w);
        w = -1;
    }
};

// All tokens of an input written in the given pieces, a little apart so that the reads
// mostly see them one by one, read through a buffer of cap bytes.
std::vector<std::string> tokens(const std::vector<std::string> &pieces, size_t cap, esito *last)
{
    Pipe p;
    std::thread feeder([&] {
        for (const std::string &s : pieces) {
            p.put(s);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        p.shut();
    });
    std::vector<char> buf(cap + 1);
    lettore l = {p.r, 0, false, buf.data(), cap, 0, 0, nullptr};
    std::vector<std::string> out;
    for (;;) {
        char *t;
        size_t n;
        esito r = leggi_token(l, &t, &n);
        if (r != esito::ok) {
            *last = r;
            if (r == esito::troppo_lungo)
                out.emplace_back(t, n);
            break;
        }
        EXPECT_EQ(t[n], '\0');
        out.emplace_back(t, n);
    }
    feeder.join();
    return out;
}

TEST(LeggiToken, CutsAtCLocaleWhiteSpaceAcrossReads)
{
    struct Case {
        std::vector<std::string> pieces;
        std::vector<std::string> want;
    } cases[] = {
        {{"3\n1.5\n-2\n10\n"}, {"3", "1.5", "-2", "10"}},
        {{"3 1.5 -2 10"}, {"3", "1.5", "-2", "10"}},
        {{" \t\n\v\f\r3\r\n4\f5\v6"}, {"3", "4", "5", "6"}},
        {{"12", "34 5", "6", "", "7"}, {"1234", "567"}},
        {{"ab", " ", "cd"}, {"ab", "cd"}},
        {{"\xa0x\x85y"}, {"\xa0x\x85y"}}, // no white space outside ASCII
        {{"", "  ", "\n"}, {}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pieces));
        esito last = esito::ok;
        EXPECT_EQ(tokens(c.pieces, 8, &last), c.want);
        EXPECT_EQ(last, esito::fine);
    }
}

TEST(LeggiToken, TokenFillingTheBufferIsTooLong)
{
    esito last = esito::ok;
    // Seven bytes fit a buffer of eight, eight do not, wherever the reads cut them.
    EXPECT_EQ(tokens({"1 abcdefg 2"}, 8, &last), (std::vector<std::string>{"1", "abcdefg", "2"}));
    EXPECT_EQ(last, esito::fine);
    EXPECT_EQ(tokens({"1  abc", "defgh", " 2"}, 8, &last), (std::vector<std::string>{"1", "abcdefgh"}));
    EXPECT_EQ(last, esito::troppo_lungo);
}

TEST(LeggiToken, ReadErrorIsReported)
{
    int fd = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    char buf[9];
    lettore l = {fd, 0, false, buf, 8, 0, 0, nullptr};
    char *t;
    size_t n;
    EXPECT_EQ(leggi_token(l, &t, &n), esito::errore);
    EXPECT_EQ(l.err, EISDIR);
    close(fd);
}

TEST(Scrittore, TiedWriterIsFlushedBeforeEachRead)
{
    Pipe in, out;
    char ob[64], ib[9];
    scrittore w = {out.w, 0, ob, sizeof ob, 0};
    lettore l = {in.r, 0, false, ib, 8, 0, 0, &w};
    scrivi(w, "prompt: ", 8);
    in.put("7\n");
    char *t;
    size_t n;
    ASSERT_EQ(leggi_token(l, &t, &n), esito::ok);
    char got[16] = {};
    ASSERT_EQ(read(out.r, got, sizeof got), 8);
    EXPECT_STREQ(got, "prompt: ");
    EXPECT_EQ(w.len, 0u);
}

TEST(Scrittore, FullBufferIsWrittenOutAndErrorsStick)
{
    Pipe out;
    char ob[8];
    scrittore w = {out.w, 0, ob, sizeof ob, 0};
    scrivi(w, "abcdef", 6);
    scrivi(w, "ghij", 4); // no room: the first six go out
    char got[16] = {};
    ASSERT_EQ(read(out.r, got, sizeof got), 6);
    EXPECT_TRUE(svuota(w));
    ASSERT_EQ(read(out.r, got, sizeof got), 4);

    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    scrittore f = {full, 0, ob, sizeof ob, 0};
    scrivi(f, "x", 1);
    EXPECT_FALSE(svuota(f));
    EXPECT_EQ(f.err, ENOSPC);
    scrivi(f, "y", 1);
    EXPECT_FALSE(svuota(f));
    close(full);
}

} // namespace
