// The program's messages: one English line each on standard error, written out at once,
// and never on the same line of the screen as a prompt. Input is quoted with every byte
// outside printable ASCII escaped, so it cannot drive the terminal. No allocation.
#pragma once

#include "console.h"
#include "input/esito.h"
#include "output/indice.h"

#include <cstdint>

// Why the count could not be had: r is non_valido, troncata, manca or errore. After muto,
// nothing: the failed write is reported instead.
void msg_conteggio(console &c, esito r);

// Why element i could not be had, as for the count.
void msg_elem(console &c, esito r, contatore i);

// How many lines typed ahead were dropped after a typo's message; nothing for none.
void msg_scartate(console &c, uint64_t righe);

// That no vector of the count's size can be had.
void msg_memoria(console &c);

// The first failed write on standard output, with the system's reason: the one line that
// the run then leaves.
void msg_scrittura(console &c);
