// The processor's report against the kernel's: /proc/cpuinfo lists the flags that the kernel
// both found and enabled.
#include "paths/cpu.h"

#include "base/simd.h"
#include "paths/percorsi.h"

#include "cpu_support.h"
#include "support.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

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

// Built with AddressSanitizer, as the chosen row's printer then is too.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// qemu-user's emulator of an x86-64 processor, found on PATH, or "" where it is not installed.
std::string qemu_x86_64()
{
    const char *path = getenv("PATH");
    std::string folders = path ? path : "";
    for (size_t i = 0; i <= folders.size();) {
        size_t j = std::min(folders.find(':', i), folders.size());
        std::string program = folders.substr(i, j - i) + "/qemu-x86_64";
        if (j > i && access(program.c_str(), X_OK) == 0)
            return program;
        i = j + 1;
    }
    return "";
}

// What the chosen row's printer (bench/path.cpp) says under qemu-x86_64 with -cpu model, and
// how it ended.
std::string path_under(const std::string &qemu, const std::string &model, int *status)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "";
    Child child(spawn({qemu, "-cpu", model, INC_VETT_PATH_BIN}, -1, fds[1], fds[1]));
    close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t r; (r = read(fds[0], buf, sizeof buf)) != 0;) {
        if (r > 0)
            out.append(buf, size_t(r));
        else if (errno != EINTR)
            break;
    }
    close(fds[0]);
    *status = child.wait().status;
    return out;
}

// The row chosen on a processor that lacks each thing in turn that the AVX2 row needs: qemu
// 7.2's x86-64 has AVX2 with all that it asks for and no AVX-512, and takes a feature away on
// request (-cpu max,-fma), CPUID and XGETBV alike. Its /proc/cpuinfo is the host's, so the row
// is held here to the emulated processor by name, not to the kernel's flags. Without XSAVE,
// the kernel has enabled no YMM state.
TEST(Cpu, TheAvx2RowIsRefusedWithoutEachOfItsFeatures)
{
    if (!INC_VETT_AVX2)
        GTEST_SKIP() << "this build has no AVX2 path";
    if (sanitized)
        GTEST_SKIP()
            << "the printer is built with AddressSanitizer, whose shadow memory qemu-user cannot map";
    const std::string qemu = qemu_x86_64();
    if (qemu.empty())
        GTEST_SKIP() << "qemu-x86_64 is not installed (Debian's qemu-user)";
    // qemu's names of the features, the kernel's as well.
    const struct {
        const char *without;
        const char *row;
    } rows[] = {
        {"", "AVX2"},     {"avx", "SSE2"}, {"avx2", "SSE2"},   {"fma", "SSE2"},   {"bmi1", "SSE2"},
        {"bmi2", "SSE2"}, {"abm", "SSE2"}, {"popcnt", "SSE2"}, {"xsave", "SSE2"},
    };
    for (const auto &row : rows) {
        // Without AVX-512 always, should a later qemu emulate it.
        std::string model = std::string("max,-avx512f") + (*row.without ? ",-" : "") + row.without;
        SCOPED_TRACE(model);
        int status = -1;
        EXPECT_EQ(path_under(qemu, model, &status), std::string("path: ") + row.row + "\n");
        EXPECT_EQ(status, 0);
    }
}

} // namespace
