// The paths of the row parse: the build's usual one (SSE2, or portable) and, on x86-64, the
// AVX-512 one that the program chooses at start-up. A test on RowPath runs once on each, by the
// switch that the program reads; where the processor or the build lacks AVX-512, its run says
// Skipped with the reason. And the input loop's batch over text already buffered.
#pragma once

#include "cpu.h"
#include "lettore.h"
#include "lotto.h"
#include "simd.h"
#include "uscita.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

enum class Path { usual, avx512 };

class RowPath : public testing::TestWithParam<Path> {
    bool chosen = usa_avx512; // the program's own choice, put back after each test

  protected:
    void SetUp() override
    {
        const bool avx512 = GetParam() == Path::avx512;
        if (avx512 && !INC_VETT_AVX512)
            GTEST_SKIP() << "this build has no AVX-512 path";
        if (avx512 && !cpu_avx512())
            GTEST_SKIP() << "this processor or kernel lacks AVX-512 F, BW, VL, DQ, IFMA or VBMI";
        usa_avx512 = avx512;
    }
    void TearDown() override { usa_avx512 = chosen; }
};

inline std::string row_path_name(const testing::TestParamInfo<Path> &p)
{
    return p.param == Path::avx512 ? "Avx512" : "Usual";
}
inline void PrintTo(Path p, std::ostream *os) { *os << (p == Path::avx512 ? "AVX-512" : "usual"); }

// Each file that has RowPath tests names a fixture of its own on it and instantiates it here.
#define INSTANTIATE_ROW_PATHS(fixture)                                                                       \
    INSTANTIATE_TEST_SUITE_P(Paths, fixture, testing::Values(Path::usual, Path::avx512), row_path_name)

// What the batch did with buffered text: the elements it took, where the reader then stands,
// and the values, 42 wherever none was stored.
struct Batch {
    int32_t taken;
    size_t at;
    std::vector<float> v;
};

// The batch of up to m elements over text, all of it in the reader's buffer as a read leaves
// it: then the '\0' and stale bytes that would continue a number if they were read.
inline Batch batch(const std::string &text, int32_t m)
{
    std::string buf = text + '\0';
    while (buf.size() < text.size() + lettore_coda)
        buf += "9.9e+99-";
    lettore l = {.fd = -1,
                 .err = 0,
                 .esaurito = false,
                 .eco = false,
                 .buf = buf.data(),
                 .cap = text.size(),
                 .pos = 0,
                 .len = text.size(),
                 .legato = nullptr,
                 .tok = buf.data(),
                 .tok_n = 0,
                 .dopo = '\0'};
    std::vector<char> ob((size_t(m) + 1) * richiesta_max);
    scrittore out = {.fd = -1, .err = 0, .buf = ob.data(), .cap = ob.size(), .len = 0, .in_riga = false};
    Batch b = {.taken = 0, .at = 0, .v = std::vector<float>(size_t(m) + 1, 42.0f)};
    contatore i = indice_zero;
    b.taken = m - leggi_lotto(l, out, i, b.v.data(), m);
    b.at = l.pos;
    return b;
}
