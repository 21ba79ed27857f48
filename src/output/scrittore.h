// Buffered output on a descriptor. The first failed write sticks: its errno is kept, later
// output is dropped, and the owner reports it once, at the end (the fshut pattern). A
// descriptor that is not ready is waited on. The buffer is the caller's; nothing allocates.
#pragma once

#include <cstddef>
#include <cstdint>

struct scrittore {
    int fd;
    int err; // errno of the first failed write, or 0
    char *buf;
    size_t cap, len;
    bool in_riga; // the last byte that reached the screen is no newline
};

// Writes out the buffered bytes; false once any write has failed.
bool svuota(scrittore &w);

// Room for n <= cap bytes, at the returned address; conferma takes the bytes up to end.
inline char *riserva(scrittore &w, size_t n)
{
    if (w.cap - w.len < n)
        svuota(w);
    return w.buf + w.len;
}

inline void conferma(scrittore &w, const char *end) { w.len = size_t(end - w.buf); }

// Where the descriptor is a pipe that n bytes would fill many times over, asks for a larger
// one, which spares most of the waits for its reader; a refusal changes nothing.
void allarga_tubo(const scrittore &w, uint64_t n);

// Appends n bytes; what does not fit the whole buffer goes straight to the descriptor.
void scrivi(scrittore &w, const char *s, size_t n);
