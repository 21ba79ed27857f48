// A reader over a pipe whose reads the test cuts: shared by the tests of the reader and of
// the input built on it.
#pragma once

#include "input/lettore.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

// A pipe fed by a thread that writes the next piece only once the reader has taken every
// byte of the one before, so that no read sees more than one piece larger than the pipe: the
// test decides where the reads are cut, whatever the timing. Then the writing end closes: the
// input ends. A reader that stops early leaves the rest unwritten, even in the middle of a
// piece larger than the pipe: the writing end is non-blocking, and the feeder waits for room
// in short polls that look at done between them.
struct Pieces {
    int fd[2] = {-1, -1};
    std::atomic<bool> done{false};
    std::thread feeder;
    explicit Pieces(const std::vector<std::string> &pieces)
    {
        EXPECT_EQ(pipe2(fd, O_CLOEXEC), 0);
        EXPECT_EQ(fcntl(fd[1], F_SETFL, O_NONBLOCK), 0);
        feeder = std::thread([this, pieces] {
            for (const std::string &s : pieces) {
                for (size_t at = 0; !done && at < s.size();) {
                    ssize_t r = write(fd[1], s.data() + at, s.size() - at);
                    if (r > 0) {
                        at += size_t(r);
                    } else if (errno == EAGAIN) {
                        pollfd p = {.fd = fd[1], .events = POLLOUT, .revents = 0};
                        poll(&p, 1, 10);
                    } else {
                        ADD_FAILURE() << "write: " << strerror(errno);
                        break;
                    }
                }
                for (int unread; !done && ioctl(fd[1], FIONREAD, &unread) == 0 && unread > 0;)
                    usleep(100);
                if (done)
                    break;
            }
            close(fd[1]);
        });
    }
    ~Pieces()
    {
        done = true;
        feeder.join();
        close(fd[0]);
    }
    int reader() const { return fd[0]; }
};

struct Reader {
    std::vector<char> buf;
    lettore l;
    Reader(int fd, size_t cap, scrittore *tied = nullptr) : buf(cap + lettore_scorta)
    {
        l = {.fd = fd,
             .err = 0,
             .esaurito = false,
             .eco = false,
             .buf = buf.data(),
             .cap = cap,
             .pos = 0,
             .len = 0,
             .legato = tied,
             .tok = buf.data(),
             .tok_n = 0,
             .dopo = '\0',
             .riga_max = 0,
             .riga_n = 0,
             .troncata = false};
    }
};
