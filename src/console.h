// Standard input, output and error of one run: a reader tied to the buffered output, and
// messages. They live in static storage, so opening them cannot fail. Closing writes out
// what is buffered and turns a failed write into the exit status, as fshut does. No
// allocation; one console at a time.
#pragma once

#include "lettore.h"
#include "scrittore.h"

struct console {
    lettore in;
    scrittore out, err;
    bool interattivo;    // a person types at a terminal: a typo is asked again
    bool schermo_comune; // standard error shows on the terminal of standard output
};

// Opens c on the descriptors; c must stay where it is while open, as its reader is tied to
// its output.
void apri_console(console &c, int fd_in, int fd_out, int fd_err);

// Writes out standard output and then standard error; a write that failed on standard
// output gets its one line and makes the status 1. Returns the exit status.
int chiudi_console(console &c, int stato);
