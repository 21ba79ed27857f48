// Buffered output on a descriptor. The first failed write sticks: its errno is kept, later
// output is dropped, and the owner reports it once, at the end (the fshut pattern). A
// descriptor that is not ready is waited on. The buffer is the caller's; on a pipe that a run
// fills, the writer maps one of its own instead (prepara_tubo), whose full buffers the pipe
// takes by reference, and gives it back in chiudi_tubo. Emptied, the buffer keeps its end
// (buf + cap) while no write has failed, so that a limit taken from it holds across svuota,
// and leaves cap bytes of room, at least dono_scorta in the mapping.
#pragma once

#include <cstddef>
#include <cstdint>

struct scrittore {
    int fd;
    int err; // errno of the first failed write, or 0
    char *buf;
    size_t cap, len;
    bool in_riga; // the last byte that reached the screen is no newline
    // Where the writer maps its own buffer (prepara_tubo): the mapping, or nullptr; whether
    // the pipe takes its pages by reference, until vmsplice is refused; and the caller's
    // buffer, which takes over again once a write has failed or the mapping is given back.
    char *regione = nullptr;
    bool dono = false;
    char *proprio = nullptr;
    size_t proprio_cap = 0;
};

// The least room of a mapped buffer once emptied: below it, the writer takes fresh pages.
constexpr size_t dono_scorta = size_t(64) << 10;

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
// one, which spares most of the waits for its reader, and, where n fills a mapping of the
// writer's own (output/dono.h) and the system gives huge pages, moves the buffer there; a
// refusal of either changes nothing. Called where no limit is taken from the buffer: it moves.
void prepara_tubo(scrittore &w, uint64_t n);

// Gives back the writer's own mapping, if it took one, once its bytes are out: the caller's
// buffer takes over again.
void chiudi_tubo(scrittore &w);

// Appends n bytes; what does not fit the whole buffer goes straight to the descriptor.
void scrivi(scrittore &w, const char *s, size_t n);
