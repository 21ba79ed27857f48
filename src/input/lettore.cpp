#include "input/lettore.h"

#include "base/parola.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

// Where the token that starts at i ends. Eight bytes at a time, with the SWAR test for a
// byte below n ("has less than", Bit Twiddling Hacks): (x - n * 0x01..01) & ~x & 0x80..80
// flags bytes below '!', which are the white space and the other control bytes. A borrow
// can flag a byte above a flagged one, but the lowest flag is always exact.
static size_t fine_token(const char *b, size_t i, size_t len)
{
    const uint64_t alti = 0x80 * ogni_byte;
    while (i + sizeof(uint64_t) <= len) {
        uint64_t x = carica_le64(b + i);
        uint64_t sotto = (x - ogni_byte * '!') & ~x & alti;
        if (!sotto) {
            i += sizeof x;
            continue;
        }
        i += size_t(__builtin_ctzll(sotto)) / 8; // the lowest byte comes first
        if (spazio(b[i]))
            return i;
        i++; // a control byte that is no white space belongs to the token
    }
    while (i < len && !spazio(b[i]))
        i++;
    return i;
}

// Blocks until fd has input: a descriptor handed over non-blocking says EAGAIN.
static void attendi_ingresso(int fd)
{
    pollfd p = {.fd = fd, .events = POLLIN, .revents = 0};
    poll(&p, 1, -1); // an error or a hang-up shows in the read that follows
}

// Whether fd has input to give at once: on a terminal, a line already typed, whose echo is
// then on the screen already.
static bool in_attesa(int fd)
{
    pollfd p = {.fd = fd, .events = POLLIN, .revents = 0};
    return poll(&p, 1, 0) > 0;
}

// Linux's line discipline holds 4096 bytes of a line being typed, its newline included
// (N_TTY_BUF_SIZE); past them it keeps only the byte that ends the line. MAX_CANON, and
// fpathconf's _PC_MAX_CANON, say 255, which it does not enforce.
constexpr size_t riga_n_tty = 4095;

size_t riga_troncabile(int fd)
{
    termios t;
    return tcgetattr(fd, &t) == 0 && (t.c_lflag & ICANON) ? riga_n_tty : 0;
}

// Counts the n bytes just read into the line they belong to. A terminal that edits lines
// gives at most one line a read, and a read that ends a line ends with it: at its newline, or
// short of what was asked (Ctrl-D in mid-line). A line that reached riga_max bytes may have
// been cut, and the token at its end may be any part of a number: it is dropped with the
// line's end, so that the data end after white space, and troncata stops the reads there.
// False where that leaves none of the n bytes.
static bool misura_riga(lettore &l, size_t n, bool corta)
{
    bool a_capo = l.buf[l.len - 1] == '\n';
    l.riga_n += n - size_t(a_capo);
    if (!a_capo && !corta)
        return true; // the line goes on in the next read
    bool lunga = l.riga_n >= l.riga_max;
    l.riga_n = 0;
    if (!lunga)
        return true;
    size_t prima = l.len - n;
    l.len -= size_t(a_capo);
    while (l.len > l.pos && !spazio(l.buf[l.len - 1]))
        l.len--;
    l.buf[l.len] = '\0';
    l.troncata = true;
    return l.len > prima;
}

// Appends what one read gives; false at the end of the input, on an error, when the tied
// writer has failed, or where a line that the terminal cut leaves nothing to take. A terminal
// echoes a line as it is typed: where the line comes after the output, its echo moves the
// cursor past it, to a new line if it ends in a newline; typed ahead, it was echoed before the
// output, which then leaves the cursor where it stands. Asked before the output goes, so that
// a line typed once the output shows is never taken as typed ahead.
static bool riempi(lettore &l)
{
    bool eco_dopo = l.eco && l.legato && !in_attesa(l.fd);
    if (l.legato && !svuota(*l.legato))
        return false;
    for (;;) {
        size_t chiesti = l.cap - l.len;
        ssize_t r = read(l.fd, l.buf + l.len, chiesti);
        if (r > 0) {
            l.len += size_t(r);
            l.buf[l.len] = '\0';
            if (eco_dopo)
                l.legato->in_riga = l.buf[l.len - 1] != '\n';
            return !l.riga_max || misura_riga(l, size_t(r), size_t(r) < chiesti);
        }
        if (r == 0) {
            l.esaurito = true;
            return false;
        }
        if (errno == EAGAIN) // EWOULDBLOCK too, on Linux
            attendi_ingresso(l.fd);
        else if (errno != EINTR) {
            l.err = errno;
            return false;
        }
    }
}

// Drops what is buffered, keeping the '\0' that ends the data.
static void vuota(lettore &l)
{
    l.pos = l.len = 0;
    l.buf[0] = '\0';
}

// Whether input may still come: not after its end, an error, a failed tied writer, or a line
// that the terminal cut, until that line is dropped.
static bool vivo(const lettore &l)
{
    return !l.esaurito && !l.err && !(l.legato && l.legato->err) && !l.troncata;
}

const char *inizio_token_lento(lettore &l)
{
    for (;;) {
        while (l.pos < l.len && spazio(l.buf[l.pos]))
            l.pos++;
        if (l.pos < l.len)
            return l.buf + l.pos;
        vuota(l);
        if (!vivo(l) || !riempi(l))
            return nullptr;
    }
}

// Why no more input comes.
static esito perche_no(const lettore &l)
{
    if (l.legato && l.legato->err)
        return esito::muto;
    if (l.troncata)
        return esito::troncata;
    return l.err ? esito::errore : esito::manca;
}

esito leggi_token(lettore &l)
{
    if (!inizio_token(l))
        return perche_no(l);
    size_t i = l.pos;
    for (;;) {
        i = fine_token(l.buf, i, l.len);
        if (i < l.len || l.esaurito)
            break;
        // The token reaches the end of what was read: move it to the front and read on.
        memmove(l.buf, l.buf + l.pos, l.len - l.pos);
        i -= l.pos;
        l.len -= l.pos;
        l.pos = 0;
        l.buf[l.len] = '\0'; // the data ends with a '\0' always, whether the read below happens or not
        if (l.len == l.cap) {
            l.tok = l.buf;
            l.tok_n = l.len;
            l.dopo = l.buf[l.len - 1]; // not the end of a line: the rest of the token follows
            return esito::non_valido;
        }
        if (!vivo(l) || (!riempi(l) && !l.esaurito)) // a read that failed once is not made again
            return perche_no(l);
    }
    l.tok = l.buf + l.pos;
    l.tok_n = i - l.pos;
    l.dopo = l.buf[i];
    l.buf[i] = '\0';
    l.pos = i < l.len ? i + 1 : i; // the white space byte just overwritten is read
    return esito::ok;
}

void scarta_riga(lettore &l)
{
    if (l.dopo == '\n')
        return;
    for (;;) {
        const char *nl = static_cast<const char *>(memchr(l.buf + l.pos, '\n', l.len - l.pos));
        if (nl) {
            consuma(l, nl + 1);
            return;
        }
        vuota(l);
        if (l.troncata) { // the line ended where the terminal cut it
            l.troncata = false;
            return;
        }
        // A read that meets the cut with nothing left before it fails, and the cut is met above.
        if (!vivo(l) || (!riempi(l) && !l.troncata))
            return;
    }
}

// The lines in n bytes that follow the byte *ultimo, as dropped input: the newlines, and
// the line that the last byte leaves open, where it is no newline, counted once. *ultimo
// becomes the last byte.
static uint64_t conta_righe(const char *b, size_t n, char *ultimo)
{
    if (n == 0)
        return 0;
    uint64_t righe = 0;
    for (const char *p = b, *e = b + n; (p = static_cast<const char *>(memchr(p, '\n', size_t(e - p)))); p++)
        righe++;
    bool aperta_prima = *ultimo != '\n', aperta_dopo = b[n - 1] != '\n';
    *ultimo = b[n - 1];
    return righe + uint64_t(aperta_dopo) - uint64_t(aperta_prima);
}

// The quiet that ends a drop. A paste reaches the terminal in pieces a few milliseconds
// apart, and over a network link or on a busy machine up to a hundred or so; a person reads
// the message before typing the answer, which takes a second or more. A pause this long thus
// lies after the paste's last piece and before the person's first key.
constexpr int64_t ns_per_s = 1000000000, ns_per_ms = 1000000;
constexpr int64_t quiete_ns = 400 * ns_per_ms;

// Nanoseconds of a monotonic clock: a change of the wall clock does not end a drop.
static int64_t adesso_ns()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * ns_per_s + t.tv_nsec;
}

// Whether fd has input before the clock reaches fine: a line, on a terminal, or its end. The
// wait is rounded up to poll's whole milliseconds, so that the quiet is never cut short.
static bool arriva_entro(int fd, int64_t fine)
{
    for (;;) {
        int64_t resto = fine - adesso_ns();
        pollfd p = {.fd = fd, .events = POLLIN, .revents = 0};
        int r = poll(&p, 1, resto > 0 ? int((resto + ns_per_ms - 1) / ns_per_ms) : 0);
        if (r >= 0 || errno != EINTR)
            return r > 0;
    }
}

uint64_t scarta_anticipo(lettore &l)
{
    char ultimo = '\n'; // no line is open before the first byte dropped
    uint64_t righe = conta_righe(l.buf + l.pos, l.len - l.pos, &ultimo);
    vuota(l);
    l.troncata = false; // what a cut line held is dropped with the rest
    if (!l.eco || !vivo(l))
        return righe;
    // A terminal gives one line a read, and poll says whether one is there. Each line
    // dropped starts the quiet again, so a paste that arrives in pieces goes whole. The end
    // of the input (a Ctrl-D, a hang-up) or an error ends the drop and stays, for the read
    // after the prompt to meet.
    for (int64_t fine = adesso_ns() + quiete_ns; arriva_entro(l.fd, fine); fine = adesso_ns() + quiete_ns) {
        ssize_t r = read(l.fd, l.buf, l.cap);
        if (r > 0) {
            righe += conta_righe(l.buf, size_t(r), &ultimo);
            continue;
        }
        if (r == 0) {
            l.esaurito = true;
            break;
        }
        if (errno != EINTR && errno != EAGAIN) {
            l.err = errno;
            break;
        }
    }
    tcflush(l.fd, TCIFLUSH); // a line still being typed or delivered, which no read can give yet
    vuota(l);
    l.riga_n = 0; // the next read starts a line
    return righe;
}
