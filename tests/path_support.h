// The two paths of the routines that have an AVX-512 twin (the row parse, the results): the
// build's usual one (SSE2, or portable) and AVX-512, which the program chooses at start-up by
// usa_avx512. A test on OnPath runs once on each, by that switch; where the build or the
// processor lacks AVX-512, its run says Skipped with the reason.
#pragma once

#include "cpu.h"
#include "simd.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

enum class Path { usual, avx512 };

// Why the path cannot run here, or nullptr if it can.
inline const char *why_not_here(Path p)
{
    if (p == Path::usual)
        return nullptr;
    if (!INC_VETT_AVX512)
        return "this build has no AVX-512 path";
    if (!cpu_avx512())
        return "this processor or its kernel lacks AVX-512 F, BW, VL, DQ, IFMA or VBMI";
    return nullptr;
}

class OnPath : public testing::TestWithParam<Path> {
    bool chosen = usa_avx512; // the program's own choice, put back after each test

  protected:
    void SetUp() override
    {
        if (const char *why = why_not_here(GetParam()))
            GTEST_SKIP() << why;
        usa_avx512 = GetParam() == Path::avx512;
    }
    void TearDown() override { usa_avx512 = chosen; }
};

inline std::string path_name(const testing::TestParamInfo<Path> &p)
{
    return p.param == Path::avx512 ? "Avx512" : "Usual";
}
inline void PrintTo(Path p, std::ostream *os) { *os << (p == Path::avx512 ? "AVX-512" : "usual"); }

// Each file that has OnPath tests names a fixture of its own on it and instantiates it here.
#define INSTANTIATE_PATHS(fixture)                                                                           \
    INSTANTIATE_TEST_SUITE_P(Paths, fixture, testing::Values(Path::usual, Path::avx512), path_name)
