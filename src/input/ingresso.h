// The dialogue's input: the count and the elements, one token each, read from the reader
// and parsed exactly. A bad token gets non_valido, with the token kept for the message, and
// leaves the target untouched. No allocation.
#pragma once

#include "input/esito.h"
#include "input/lettore.h"

#include <cstdint>

esito leggi_conteggio(lettore &in, int32_t *n);

// The element as a token of its own. The input loop takes most elements in place, many at a
// time (lotto.h); this is the way for the rest.
esito leggi_elem(lettore &in, float *x);
