// inc_vett: adds 1 to each of the n elements of v, in place, in single precision
// (round to nearest, ties to even). A zero or negative n touches nothing.
// Allocates nothing and keeps no reference to v.
#pragma once

#include <cstdint>

void inc_vett(float *v, int32_t n);
