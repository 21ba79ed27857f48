#include "console.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>

// The end of the token that starts at i: eight bytes at a time, since white space and the
// other bytes below '!' are found in a word with one subtraction (the lowest flag is exact).
static size_t fine_token(const char *b, size_t i, size_t len)
{
    const uint64_t uno = 0x0101010101010101, alto = 0x8080808080808080;
    for (; i + 8 <= len;) {
        uint64_t x;
        memcpy(&x, b + i, 8);
        uint64_t bassi = (x - uno * '!') & ~x & alto;
        if (!bassi) {
            i += 8;
            continue;
        }
        i += size_t(__builtin_ctzll(bassi)) / 8;
        if (spazio(b[i]))
            return i;
        i++; // a control byte is part of the token
    }
    while (i < len && !spazio(b[i]))
        i++;
    return i;
}

// Appends what one read gives; false at the end of input or on an error.
static bool riempi(lettore &l)
{
    if (l.legato)
        svuota(*l.legato);
    for (;;) {
        ssize_t r = read(l.fd, l.buf + l.len, l.cap - l.len);
        if (r > 0) {
            l.len += size_t(r);
            l.buf[l.len] = '\0';
            return true;
        }
        l.buf[l.len] = '\0';
        if (r == 0) {
            l.fine = true;
            return false;
        }
        if (errno != EINTR) {
            l.err = errno;
            return false;
        }
    }
}

const char *prossimo_lento(lettore &l, const char **fine)
{
    for (;;) {
        while (l.pos < l.len && spazio(l.buf[l.pos]))
            l.pos++;
        if (l.pos < l.len)
            break;
        l.pos = l.len = 0;
        if (l.err || l.fine || !riempi(l))
            return nullptr;
    }
    *fine = l.buf + l.len;
    return l.buf + l.pos;
}

esito leggi_token(lettore &l, char **tok, size_t *n)
{
    const char *fine;
    if (!prossimo(l, &fine))
        return l.err ? esito::errore : esito::fine;
    size_t i = l.pos;
    for (;;) {
        i = fine_token(l.buf, i, l.len);
        if (i < l.len || l.fine)
            break;
        // The token reaches the end of what was read: move it to the front and read on.
        memmove(l.buf, l.buf + l.pos, l.len - l.pos);
        i -= l.pos;
        l.len -= l.pos;
        l.pos = 0;
        if (l.len == l.cap) {
            *tok = l.buf;
            *n = l.len;
            return esito::troppo_lungo;
        }
        if (!riempi(l) && l.err)
            return esito::errore;
    }
    *tok = l.buf + l.pos;
    *n = i - l.pos;
    l.buf[i] = '\0';
    l.pos = i < l.len ? i + 1 : i; // the white space byte just overwritten is consumed
    return esito::ok;
}

bool svuota(scrittore &w)
{
    for (size_t fatto = 0; fatto < w.len && !w.err;) {
        ssize_t r = write(w.fd, w.buf + fatto, w.len - fatto);
        if (r > 0)
            fatto += size_t(r);
        else if (r == 0)
            w.err = EIO;
        else if (errno != EINTR)
            w.err = errno;
    }
    w.len = 0;
    return !w.err;
}

void scrivi(scrittore &w, const char *s, size_t n)
{
    memcpy(riserva(w, n), s, n);
    w.len += n;
}
