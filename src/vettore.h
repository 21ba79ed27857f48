// The element vector: n floats from the heap, not cleared, or nullptr when the heap will not
// grant them, as for a negative n or more bytes than size_t holds. A large vector is backed
// by huge pages where offered, a small one mapped at once, sparing most page faults. One
// heap block; release it with free.
#pragma once

#include <cstdint>

float *prendi_vettore(int32_t n);
