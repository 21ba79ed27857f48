// How a read ended: the one status of every read path, from the descriptor up to the
// dialogue. Plain data; nothing allocates.
#pragma once

enum class esito {
    ok,
    fuori,      // a count outside int32_t: no vector has that many elements
    non_valido, // a token that is no number of the kind asked for, or longer than the buffer
    manca,      // the input ended before the token
    troncata,   // the token stood where a terminal cut the line: it may have lost its end
    errore,     // the read failed: the reader keeps its errno
    muto,       // not read, as standard output has failed: that failure is what is reported
};
