// The input loop's common case, many elements in one call: parsed in place while the next
// token is a number that white space ends, already buffered, and the output buffer has room
// for its prompt; then their prompts. Stops before anything else. No allocation.
#pragma once

#include "input/lettore.h"
#include "output/indice.h"
#include "output/scrittore.h"

#include <cstdint>

// Up to m elements, from index i on, into v[0], v[1]...: as many as are taken, each with its
// prompt, i moved past them. Returns how many of the m are left, the first of which then goes
// the one-at-a-time way, prompt and all.
int32_t leggi_lotto(lettore &in, scrittore &out, contatore &i, float *v, int32_t m);
