// The AVX-512 intrinsics, for the files of the AVX-512 path alone: each of them includes this
// header, never <immintrin.h> itself. Declares nothing of the program's.
#pragma once

// GCC 12's AVX-512 intrinsics start their results from _mm512_undefined_*(), which its own
// -Wuninitialized and -Wmaybe-uninitialized then report wherever they are inlined (GCC bug
// 105593): the two are off for the rest of each file that includes this one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>
