#include "console.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

// White space of the C locale: ' ', '\t', '\n', '\v', '\f', '\r'.
static bool spazio(char c) { return c == ' ' || unsigned(c - '\t') <= '\r' - '\t'; }

// Appends what one read gives; false at the end of input or on an error.
static bool riempi(lettore &l)
{
    if (l.legato)
        svuota(*l.legato);
    for (;;) {
        ssize_t r = read(l.fd, l.buf + l.len, l.cap - l.len);
        if (r > 0) {
            l.len += size_t(r);
            return true;
        }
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

esito leggi_token(lettore &l, char **tok, size_t *n)
{
    for (;;) {
        while (l.pos < l.len && spazio(l.buf[l.pos]))
            l.pos++;
        if (l.pos < l.len)
            break;
        l.pos = l.len = 0;
        if (l.err || l.fine || !riempi(l))
            return l.err ? esito::errore : esito::fine;
    }
    size_t i = l.pos;
    for (;;) {
        while (i < l.len && !spazio(l.buf[i]))
            i++;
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
