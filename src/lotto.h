// The input loop's common case, many elements in one call: parsed in place while the next
// token is a number that white space ends, already buffered, and the output buffer has room
// for its prompt; then their prompts. Stops before anything else. No allocation.
#pragma once

#include "indice.h"
#include "lettore.h"
#include "scrittore.h"

#include <cstdint>

// Elements k to n - 1 into v, with i the index of element k, both moved on past those taken;
// returns the first element not taken, which then goes the one-at-a-time way, prompt and all.
int32_t leggi_lotto(lettore &in, scrittore &out, contatore &i, float *v, int32_t k, int32_t n);
