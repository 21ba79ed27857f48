// Buffered console input and output on file descriptors, without stdio: the reader cuts
// tokens at white space, reports one longer than its buffer rather than grow, and flushes its
// tied writer before every read. Buffers are the caller's; nothing allocates.
#pragma once

#include <cstddef>

struct scrittore {
    int fd;
    int err; // errno of the first failed write; output after it is dropped
    char *buf;
    size_t cap, len;
};

struct lettore {
    int fd;
    int err;   // errno of a failed read
    bool fine; // end of input reached
    char *buf; // cap + 1 bytes: a token always gets a '\0' after it
    size_t cap, pos, len;
    scrittore *legato; // flushed before each read
};

enum class esito { ok, fine, troppo_lungo, errore };

// White space of the C locale: ' ', '\t', '\n', '\v', '\f', '\r'.
inline bool spazio(char c) { return c == ' ' || unsigned(c - '\t') <= '\r' - '\t'; }

const char *prossimo_lento(lettore &l, const char **fine);

// Where the next token starts, reading on if nothing but white space is buffered; the
// buffered data runs from there to *fine, where a '\0' follows it. nullptr at the end of the
// input or on an error, which leggi_token then reports. Lets a caller parse in place.
inline const char *prossimo(lettore &l, const char **fine)
{
    size_t i = l.pos;
    while (i < l.len && spazio(l.buf[i])) // usually one byte
        i++;
    if (i == l.len)
        return prossimo_lento(l, fine);
    l.pos = i;
    *fine = l.buf + l.len;
    return l.buf + i;
}

// Takes the bytes before q, within what prossimo gave, as read.
inline void consuma(lettore &l, const char *q) { l.pos = size_t(q - l.buf); }

// The next token at *tok, n bytes long, followed by '\0'; it stays valid until the next call.
// troppo_lungo leaves at *tok the first n == cap bytes of a token that does not fit.
esito leggi_token(lettore &l, char **tok, size_t *n);

// Writes out the buffered bytes; false once any write has failed.
bool svuota(scrittore &w);

// Room for n <= cap bytes at the returned address; conferma says where the writing ended.
inline char *riserva(scrittore &w, size_t n)
{
    if (w.cap - w.len < n)
        svuota(w);
    return w.buf + w.len;
}

inline void conferma(scrittore &w, const char *fine) { w.len = size_t(fine - w.buf); }

void scrivi(scrittore &w, const char *s, size_t n);
