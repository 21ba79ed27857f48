// The processor's report against the kernel's: /proc/cpuinfo lists the flags that the kernel
// both found and enabled.
#include "paths/cpu.h"

#include "base/simd.h"
#include "paths/percorsi.h"

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// The words of the first "flags" line of /proc/cpuinfo, or "" where there is none.
std::string kernel_flags()
{
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("flags", 0) == 0) {
            // Appended in place: GCC 12 warns falsely of overlap (-Wrestrict) in " " + ... + " ".
            std::string words = " ";
            words.append(line, line.find(':') + 1);
            words += ' ';
            return words;
        }
    return "";
}

// Whether every one of names is a word of flags.
bool has_all(const std::string &flags, std::initializer_list<const char *> names)
{
    bool all = true;
    for (const char *f : names) {
        SCOPED_TRACE(f);
        all = all && flags.find(std::string(" ") + f + " ") != std::string::npos;
    }
    return all;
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
    bool all = has_all(flags, {"avx512f", "avx512bw", "avx512vl", "avx512dq", "avx512ifma", "avx512vbmi"});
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
    EXPECT_EQ(cpu_avx2(), has_all(flags, {"avx", "avx2", "fma", "bmi1", "bmi2", "abm", "popcnt"}));
}

} // namespace
