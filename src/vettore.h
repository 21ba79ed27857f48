// The element vector: n floats from the heap, not cleared, or nullptr when the heap will not
// grant them (a negative n, or more bytes than size_t holds, never is). A large vector is backed by huge pages where the system offers them, which
// spares most of its page faults. One heap block; release it with free.
#pragma once

#include <cstdint>

float *alloca_vettore(int32_t n);
