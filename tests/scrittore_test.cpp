// The writer over real descriptors: a full buffer goes out, errors stick, and a
// non-blocking descriptor that is full is waited on, not reported.
#include "output/scrittore.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

scrittore writer(int fd, char *buf, size_t cap)
{
    return {.fd = fd, .err = 0, .buf = buf, .cap = cap, .len = 0, .in_riga = false};
}

TEST(Scrittore, FullBufferIsWrittenOutAndErrorsStick)
{
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    char ob[8];
    scrittore w = writer(p[1], ob, sizeof ob);
    scrivi(w, "abcdef", 6);
    scrivi(w, "ghij", 4); // no room: the first six go out
    char got[16] = {};
    ASSERT_EQ(read(p[0], got, sizeof got), 6);
    EXPECT_TRUE(svuota(w));
    ASSERT_EQ(read(p[0], got, sizeof got), 4);
    EXPECT_TRUE(w.in_riga) << "the screen's cursor follows the last byte, 'j'";
    scrivi(w, "\n", 1);
    EXPECT_TRUE(svuota(w));
    EXPECT_FALSE(w.in_riga);
    close(p[0]);
    close(p[1]);

    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    scrittore f = writer(full, ob, sizeof ob);
    scrivi(f, "x", 1);
    EXPECT_FALSE(svuota(f));
    EXPECT_EQ(f.err, ENOSPC);
    scrivi(f, "y", 1);
    EXPECT_FALSE(svuota(f));
    EXPECT_EQ(f.err, ENOSPC) << "the first error is the one kept";
    close(full);
}

TEST(Scrittore, APieceLongerThanTheBufferGoesStraightThrough)
{
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    // Guard bytes on both sides of a buffer of 4: a copy into it would reach them.
    char mem[12] = "GGGG....GGG";
    scrittore w = writer(p[1], mem + 4, 4);
    struct Case {
        std::string in, want; // what one call gives, and what the pipe has after it
    } cases[] = {
        {.in = "ab", .want = ""},                     // buffered
        {.in = "0123456789", .want = "ab0123456789"}, // the buffered bytes first, in order
        {.in = "cdef", .want = ""},                   // exactly the buffer
        {.in = "ghijk", .want = "cdefghijk"},         // one more than it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        scrivi(w, c.in.data(), c.in.size());
        char got[32];
        ssize_t n = 0;
        if (!c.want.empty())
            n = read(p[0], got, sizeof got);
        EXPECT_EQ(std::string(got, size_t(std::max<ssize_t>(n, 0))), c.want);
        EXPECT_EQ(std::string(mem, 4) + std::string(mem + 8, 4), std::string("GGGGGGG\0", 8));
    }
    EXPECT_TRUE(svuota(w));
    EXPECT_TRUE(w.in_riga);
    close(p[0]);
    close(p[1]);
}

TEST(Scrittore, FullNonBlockingPipeIsWaitedFor)
{
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
    // Four times what the pipe holds, read only after a pause: writes meet EAGAIN.
    std::string data(4 * size_t(fcntl(p[1], F_GETPIPE_SZ)), 'x');
    for (size_t i = 0; i < data.size(); i++)
        data[i] = char('a' + i % 26);
    std::string got;
    std::thread late([&] {
        usleep(50000);
        fcntl(p[0], F_SETFL, 0); // this side blocks
        char buf[65536];
        for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;)
            got.append(buf, size_t(n));
    });
    scrittore w = writer(p[1], data.data(), data.size());
    w.len = data.size();
    EXPECT_TRUE(svuota(w));
    EXPECT_EQ(w.err, 0);
    close(p[1]);
    late.join();
    close(p[0]);
    EXPECT_TRUE(got == data) << "got " << got.size() << " of " << data.size() << " bytes";
}

} // namespace
