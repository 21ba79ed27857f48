#include "output/scrittore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// Blocks until fd takes more bytes: a descriptor handed over non-blocking says EAGAIN.
static void attendi_uscita(int fd)
{
    pollfd p = {.fd = fd, .events = POLLOUT, .revents = 0};
    poll(&p, 1, -1); // an error or a hang-up shows in the write that follows
}

// Writes n bytes from s, as many calls as it takes; once a write has failed, nothing.
static void scrivi_tutto(scrittore &w, const char *s, size_t n)
{
    for (size_t fatto = 0; fatto < n && !w.err;) {
        ssize_t r = write(w.fd, s + fatto, n - fatto);
        if (r > 0)
            fatto += size_t(r);
        else if (r == 0)
            w.err = EIO;
        else if (errno == EAGAIN) // EWOULDBLOCK too, on Linux
            attendi_uscita(w.fd);
        else if (errno != EINTR)
            w.err = errno;
    }
    if (n > 0 && !w.err)
        w.in_riga = s[n - 1] != '\n';
}

// The pipe asked for: Linux's default pipe-max-size, which an unprivileged process may reach
// (a smaller limit is met by halving), and what a pipe must be filled at least this many times
// over to be worth it: an enlarged pipe spends its user's pipe budget.
constexpr int tubo_grande = 1 << 20;
constexpr uint64_t tubo_volte = 16;

void allarga_tubo(const scrittore &w, uint64_t n)
{
    struct stat st;
    if (fstat(w.fd, &st) != 0 || !S_ISFIFO(st.st_mode))
        return;
    int ora = fcntl(w.fd, F_GETPIPE_SZ);
    for (int sz = tubo_grande; ora > 0 && sz > ora && n / tubo_volte >= uint64_t(ora); sz /= 2)
        if (fcntl(w.fd, F_SETPIPE_SZ, sz) >= 0) // EPERM above the limit, or past the budget
            return;
}

bool svuota(scrittore &w)
{
    scrivi_tutto(w, w.buf, w.len);
    w.len = 0;
    return !w.err;
}

void scrivi(scrittore &w, const char *s, size_t n)
{
    if (w.cap - w.len < n) {
        svuota(w);
        if (n > w.cap) // more than the whole buffer holds: straight through, as fwrite does
            return scrivi_tutto(w, s, n);
    }
    memcpy(w.buf + w.len, s, n);
    w.len += n;
}
