// The dialogue's input: the count and the elements, one token each, read from the reader
// and parsed exactly. A bad token gets non_valido, with the token kept for the message, and
// leaves the target untouched. No allocation.
#pragma once

#include "decimale.h"
#include "esito.h"
#include "lettore.h"

#include <cstdint>

esito leggi_conteggio(lettore &in, int32_t *n);

// The element as a token of its own: the route for what the fast path below leaves.
esito leggi_elem_token(lettore &in, float *x);

static_assert(lettore_coda >= breve_max, "a parse from the last byte of data stays in the buffer");

// Inline, for the input loop. Most numbers are parsed where they lie in the buffer, without
// cutting out the token: a decimal that a white space byte ends is the whole token.
inline esito leggi_elem(lettore &in, float *x)
{
    const char *p = inizio_token(in), *q;
    float y;
    if (p && (q = analizza_breve(p, &y))) {
        consuma(in, q);
        *x = y;
        return esito::ok;
    }
    return leggi_elem_token(in, x);
}
