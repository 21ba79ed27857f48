// The processor's report against the kernel's: /proc/cpuinfo lists the flags that the kernel
// both found and enabled.
#include "paths/cpu.h"

#include "base/simd.h"
#include "paths/percorsi.h"

#include "cpu_support.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The row as a static initialiser of another file sees it, in whatever order they run: set,
// and the row that the program then runs on.
const percorso *const seen_by_a_static_initialiser = percorso_scelto;

TEST(Cpu, TheRowIsChosenBeforeAnyStaticInitialiserSeesIt)
{
    ASSERT_NE(seen_by_a_static_initialiser, nullptr);
    EXPECT_STREQ(seen_by_a_static_initialiser->nome, percorso_scelto->nome);
}

TEST(Cpu, Avx512AsTheKernelReportsIt)
{
    if (!INC_VETT_AVX512) {
        EXPECT_FALSE(cpu_avx512());
        GTEST_SKIP() << "this build has no AVX-512 path";
    }
    const std::string flags = kernel_flags();
    if (flags.empty())
        GTEST_SKIP() << "no flags line in /proc/cpuinfo";
    bool all = has_all(flags, "avx512f avx512bw avx512vl avx512dq avx512ifma avx512vbmi");
    EXPECT_EQ(cpu_avx512(), all);
    EXPECT_EQ(std::string(percorso_scelto->nome) == "AVX-512", all); // the first row, where allowed
}

// LZCNT is the kernel's "abm", as AMD named it; AVX2 needs AVX.
TEST(Cpu, Avx2AsTheKernelReportsIt)
{
    if (!INC_VETT_AVX2) {
        EXPECT_FALSE(cpu_avx2());
        GTEST_SKIP() << "this build has no AVX2 path";
    }
    const std::string flags = kernel_flags();
    if (flags.empty())
        GTEST_SKIP() << "no flags line in /proc/cpuinfo";
    EXPECT_EQ(cpu_avx2(), has_all(flags, "avx avx2 fma bmi1 bmi2 abm popcnt"));
}

// Each row that the build has is allowed exactly where the kernel reports what it needs: a
// row refused where it could run would have every test of it say Skipped.
TEST(Cpu, EachRowIsAllowedWhereTheKernelReportsItsFlags)
{
    const std::string flags = kernel_flags();
    if (flags.empty())
        GTEST_SKIP() << "no flags line in /proc/cpuinfo";
    for (int k = 0; k < percorsi_n; k++) {
        const percorso &r = percorsi[k];
        SCOPED_TRACE(r.nome);
        if (r.costruito) {
            EXPECT_EQ(r.permesso(), has_all(flags, r.requisiti)) << r.requisiti;
        }
    }
    EXPECT_STREQ(percorsi[percorsi_n - 1].requisiti, ""); // the usual row runs anywhere
}

} // namespace
