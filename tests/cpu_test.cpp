// The processor's report against the kernel's: /proc/cpuinfo lists the flags that the kernel
// both found and enabled.
#include "cpu.h"

#include "percorsi.h"
#include "simd.h"

#include <fstream>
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

TEST(Cpu, Avx512AsTheKernelReportsIt)
{
    if (!INC_VETT_AVX512) {
        EXPECT_FALSE(cpu_avx512());
        GTEST_SKIP() << "this build has no AVX-512 path";
    }
    const std::string flags = kernel_flags();
    if (flags.empty())
        GTEST_SKIP() << "no flags line in /proc/cpuinfo";
    bool all = true;
    for (const char *f : {"avx512f", "avx512bw", "avx512vl", "avx512dq", "avx512ifma", "avx512vbmi"}) {
        SCOPED_TRACE(f);
        all = all && flags.find(std::string(" ") + f + " ") != std::string::npos;
    }
    EXPECT_EQ(cpu_avx512(), all);
    EXPECT_EQ(std::string(percorso_scelto->nome) == "AVX-512", all); // the first row, where allowed
}

} // namespace
