// The two ways the results are written: one decade at a time (SSE2, or the portable path), and
// eight at a time with AVX-512, reached by setting usa_avx512. A test on the AVX-512 way is
// skipped, with the reason, where this build or this processor cannot run it.
#pragma once

#include "cpu.h"
#include "indice.h"
#include "scrittore.h"
#include "simd.h"
#include "uscita.h"

#include "counter_support.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Why the given way cannot run here, or nullptr if it can.
inline const char *why_not_here(bool avx512)
{
    if (!avx512)
        return nullptr;
    if (!INC_VETT_AVX512)
        return "this build has no AVX-512 path";
    if (!cpu_avx512())
        return "this processor or its kernel lacks AVX-512 F, BW, VL, DQ, IFMA or VBMI";
    return nullptr;
}

// Runs each test on one way, named by the parameter, and puts the start-up choice back after it.
class WriterPath : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override
    {
        if (const char *why = why_not_here(GetParam()))
            GTEST_SKIP() << why;
        usa_avx512 = GetParam();
    }
    void TearDown() override { usa_avx512 = chosen_at_start; }

  private:
    bool chosen_at_start = usa_avx512;
};

inline std::string writer_path_name(const testing::TestParamInfo<bool> &p)
{
    return p.param ? "Avx512" : "Baseline";
}

// The longest result line: "\nElem ", ten digits, ": ", a sign and 39 digits, ".000000", " ".
constexpr size_t longest_result = 6 + 10 + 2 + 1 + 39 + 7 + 1;

// The results of v[0..n), numbered from start, as scrivi_risultati writes them into a buffer
// that holds them all: no write happens, so a flush would show as a short text.
inline std::string results_in_memory(const float *v, size_t n, uint32_t start)
{
    std::vector<char> buf(n * longest_result + risultati_cap);
    scrittore w = {.fd = -1, .err = 0, .buf = buf.data(), .cap = buf.size(), .len = 0, .in_riga = false};
    scrivi_risultati(w, v, int32_t(n), counter_at(start));
    return std::string(buf.data(), w.len);
}
