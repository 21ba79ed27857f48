#include "scrittore.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

// Blocks until fd takes more bytes: a descriptor handed over non-blocking says EAGAIN.
static void attendi_uscita(int fd)
{
    pollfd p = {.fd = fd, .events = POLLOUT, .revents = 0};
    poll(&p, 1, -1); // an error or a hang-up shows in the write that follows
}

bool svuota(scrittore &w)
{
    for (size_t fatto = 0; fatto < w.len && !w.err;) {
        ssize_t r = write(w.fd, w.buf + fatto, w.len - fatto);
        if (r > 0)
            fatto += size_t(r);
        else if (r == 0)
            w.err = EIO;
        else if (errno == EAGAIN) // EWOULDBLOCK too, on Linux
            attendi_uscita(w.fd);
        else if (errno != EINTR)
            w.err = errno;
    }
    if (w.len > 0 && !w.err)
        w.in_riga = w.buf[w.len - 1] != '\n';
    w.len = 0;
    return !w.err;
}

void scrivi(scrittore &w, const char *s, size_t n)
{
    memcpy(riserva(w, n), s, n);
    w.len += n;
}
