#include "output/scrittore.h"

#include "output/dono.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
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

// Hands n bytes from s to the pipe on fd by reference, as many calls as it takes, and returns
// how many it handed: fewer where vmsplice is refused (a filter, an old kernel) or fails, which
// the copy of the rest then reports as a write does (a reader gone: SIGPIPE, then EPIPE). The
// call never blocks, so that a full pipe waits in poll, as a write does.
static size_t dona(int fd, const char *s, size_t n)
{
    iovec v = {.iov_base = const_cast<char *>(s), .iov_len = n};
    while (v.iov_len > 0) {
        ssize_t r = vmsplice(fd, &v, 1, SPLICE_F_GIFT | SPLICE_F_NONBLOCK);
        if (r > 0) {
            v.iov_base = static_cast<char *>(v.iov_base) + r;
            v.iov_len -= size_t(r);
        } else if (r < 0 && errno == EAGAIN) {
            attendi_uscita(fd);
        } else if (r == 0 || errno != EINTR) {
            break;
        }
    }
    return n - v.iov_len;
}

// A flush of fewer bytes than this is copied: a prompt before a read, a message's flush. At
// 8 KiB a flush the two take as long, at 16 KiB the handing over half the copy's time.
constexpr size_t dono_min = size_t(16) << 10;

// Hands the buffer to the pipe, then moves past the pages that it lay in, which are the
// pipe's now: onto a fresh mapping where fewer than dono_scorta bytes are left, onto the
// caller's buffer once a write has failed. What vmsplice does not take goes by copy, and so
// does everything after it.
static void svuota_dono(scrittore &w)
{
    size_t dati = dona(w.fd, w.buf, w.len);
    if (dati < w.len) {
        w.dono = false;
        scrivi_tutto(w, w.buf + dati, w.len - dati);
    }
    if (w.len > 0 && !w.err)
        w.in_riga = w.buf[w.len - 1] != '\n';
    size_t pagina = size_t(sysconf(_SC_PAGESIZE));
    w.buf += (dati + pagina - 1) / pagina * pagina;
    w.cap = size_t(w.regione + dono_cap - w.buf);
    if (!w.err && w.cap < dono_scorta) {
        if (rinnova_dono(w.regione)) {
            w.buf = w.regione;
            w.cap = dono_cap;
        } else {
            w.err = errno;
        }
    }
    if (w.err) {
        w.buf = w.proprio;
        w.cap = w.proprio_cap;
        w.dono = false;
    }
}

// The pipe asked for: Linux's default pipe-max-size, which an unprivileged process may reach
// (a smaller limit is met by halving), and what a pipe must be filled at least this many times
// over to be worth it: an enlarged pipe spends its user's pipe budget.
constexpr int tubo_grande = 1 << 20;
constexpr uint64_t tubo_volte = 16;

static void allarga_tubo(int fd, uint64_t n)
{
    int ora = fcntl(fd, F_GETPIPE_SZ);
    for (int sz = tubo_grande; ora > 0 && sz > ora && n / tubo_volte >= uint64_t(ora); sz /= 2)
        if (fcntl(fd, F_SETPIPE_SZ, sz) >= 0) // EPERM above the limit, or past the budget
            return;
}

void prepara_tubo(scrittore &w, uint64_t n)
{
    struct stat st;
    if (fstat(w.fd, &st) != 0 || !S_ISFIFO(st.st_mode))
        return;
    allarga_tubo(w.fd, n);
    if (n < dono_cap || w.regione || !svuota(w)) // what is buffered goes first, by copy
        return;
    if (char *r = mappa_dono()) {
        w.proprio = w.buf;
        w.proprio_cap = w.cap;
        w.regione = w.buf = r;
        w.cap = dono_cap;
        w.dono = true;
    }
}

void chiudi_tubo(scrittore &w)
{
    if (!w.regione)
        return;
    svuota(w);
    libera_dono(w.regione);
    w.buf = w.proprio;
    w.cap = w.proprio_cap;
    w.regione = nullptr;
    w.dono = false;
}

bool svuota(scrittore &w)
{
    if (w.dono && w.len >= dono_min && !w.err)
        svuota_dono(w);
    else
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
