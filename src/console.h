// Standard input, output and error of one run: a reader tied to the buffered output, and
// the buffer of messages. They live in static storage, so opening them cannot fail. Closing
// writes out what is buffered and says whether standard output took it all, as fshut does.
// No allocation, but for standard output's own buffer on a pipe (output/scrittore.h); one
// console at a time.
#pragma once

#include "input/lettore.h"
#include "output/scrittore.h"

#include <cstddef>

// Standard output's buffer, what one write(2) carries; standard error's: a message goes out
// in one write if it fits.
constexpr size_t out_cap = size_t(1) << 18;
constexpr size_t err_cap = 256;

struct console {
    lettore in;
    scrittore out, err;
    bool interattivo;    // a person types at a terminal: a typo is asked again
    bool schermo_comune; // standard error shows on the terminal of standard output
};

// Opens c on the descriptors; c must stay where it is while open, as its reader is tied to
// its output.
void apri_console(console &c, int fd_in, int fd_out, int fd_err);

// Writes out standard output and then standard error; false if any write to standard
// output failed, with its errno in c.out.err.
bool chiudi_console(console &c);
