// The processor's report against the kernel's: /proc/cpuinfo lists the flags that the kernel
// both found and enabled.
#include "paths/cpu.h"

#include "base/simd.h"
#include "paths/percorsi.h"

#include "cpu_support.h"
#include "support.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <gtest/gtest.h>

namespace {

// The row as the program's first code sees it, before any constructor runs (the executable's
// .preinit_array, which runs before the sanitizers have set up their checks of memory).
const percorso *seen_first;
[[gnu::no_sanitize_address]] void look_first() { seen_first = percorso_scelto; }
[[gnu::section(".preinit_array"), gnu::used]] void (*look_first_entry)() = look_first;

// The row as a static initialiser of another file sees it, in whatever order they run: set,
// and the row that the program then runs on.
const percorso *const seen_by_a_static_initialiser = percorso_scelto;

// Before the choice, the usual row, which every build has and every processor allows.
TEST(Cpu, TheRowIsChosenBeforeAnyStaticInitialiserSeesIt)
{
    const percorso &usual = percorsi[percorsi_n - 1];
    EXPECT_EQ(seen_first, &usual);
    EXPECT_TRUE(usual.costruito);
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

#if defined(__x86_64__) || defined(__i386__)
// XCR0's state components: the SSE registers, the upper halves of the 256-bit ones, and the
// mask registers with both upper parts of the 512-bit ones.
constexpr uint64_t sse_state = 1u << 1, avx_state = 1u << 2, avx512_state = 7u << 5;

// A processor with every feature of both rows, each bit as <cpuid.h> names it, whose kernel
// saves the x87, SSE, AVX and AVX-512 state.
constexpr cpu_registri every_feature = {
    .ecx_1 = bit_FMA | bit_POPCNT | bit_XSAVE | bit_OSXSAVE | bit_AVX,
    .ebx_7 = bit_BMI | bit_AVX2 | bit_BMI2 | bit_AVX512F | bit_AVX512DQ | bit_AVX512IFMA | bit_AVX512BW |
             bit_AVX512VL,
    .ecx_7 = bit_AVX512VBMI,
    .ecx_esteso = bit_ABM,
    .xcr0 = 1u | sse_state | avx_state | avx512_state,
};
#endif

// Each row refused where the processor or its kernel lacks one thing that the row needs, and
// allowed where it lacks only what the other row needs: every feature in turn, by the kernel's
// name, and the bits of the words that go with it.
TEST(Cpu, EachRowIsRefusedWithoutEachOfItsFeatures)
{
#if defined(__x86_64__) || defined(__i386__)
    const struct {
        const char *without;
        cpu_registri bits; // leaf 1's ECX, leaf 7's EBX and ECX, leaf 0x80000001's ECX, XCR0
        bool avx512, avx2;
    } rows[] = {
        {"nothing", {0, 0, 0, 0, 0}, true, true},
        {"osxsave", {bit_OSXSAVE, 0, 0, 0, 0}, false, false}, // XSAVE that the kernel has not enabled
        {"fma", {bit_FMA, 0, 0, 0, 0}, true, false},
        {"popcnt", {bit_POPCNT, 0, 0, 0, 0}, true, false},
        {"avx", {bit_AVX, 0, 0, 0, 0}, true, false},
        {"bmi1", {0, bit_BMI, 0, 0, 0}, true, false},
        {"avx2", {0, bit_AVX2, 0, 0, 0}, true, false},
        {"bmi2", {0, bit_BMI2, 0, 0, 0}, true, false},
        {"avx512f", {0, bit_AVX512F, 0, 0, 0}, false, true},
        {"avx512dq", {0, bit_AVX512DQ, 0, 0, 0}, false, true},
        {"avx512ifma", {0, bit_AVX512IFMA, 0, 0, 0}, false, true},
        {"avx512bw", {0, bit_AVX512BW, 0, 0, 0}, false, true},
        {"avx512vl", {0, bit_AVX512VL, 0, 0, 0}, false, true},
        {"avx512vbmi", {0, 0, bit_AVX512VBMI, 0, 0}, false, true},
        {"abm", {0, 0, 0, bit_ABM, 0}, true, false},
        // A kernel that saves the 256-bit registers but not the 512-bit ones, and one that
        // saves the SSE registers alone.
        {"the AVX-512 state", {0, 0, 0, 0, avx512_state}, false, true},
        {"the AVX state", {0, 0, 0, 0, avx_state | avx512_state}, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.without);
        cpu_registri r = every_feature;
        r.ecx_1 &= ~row.bits.ecx_1;
        r.ebx_7 &= ~row.bits.ebx_7;
        r.ecx_7 &= ~row.bits.ecx_7;
        r.ecx_esteso &= ~row.bits.ecx_esteso;
        r.xcr0 &= ~row.bits.xcr0;
        EXPECT_EQ(cpu_avx512(r), INC_VETT_AVX512 && row.avx512); // false where the build lacks it
        EXPECT_EQ(cpu_avx2(r), INC_VETT_AVX2 && row.avx2);
    }
#else
    GTEST_SKIP() << "CPUID and XGETBV are x86's";
#endif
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
// how it ended. qemu's warnings of what it cannot emulate of a model go to /dev/null.
std::string path_under(const std::string &qemu, const std::string &model, int *status)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "";
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    Child child(spawn({qemu, "-cpu", model, INC_VETT_PATH_BIN}, -1, fds[1], null));
    close(fds[1]);
    if (null >= 0)
        close(null);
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

// The row chosen on a processor that lacks each thing in turn that the AVX2 row needs, and on
// some that qemu models: qemu 7.2's x86-64 has AVX2 with all that it asks for and no AVX-512,
// and takes a feature away on request (-cpu max,-fma), CPUID and XGETBV alike. Its
// /proc/cpuinfo is the host's, so the row is held here to the emulated processor by name, not
// to the kernel's flags. Without XSAVE, the kernel has enabled no YMM state.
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
    // Processors as qemu models them: POPCNT without AVX (Nehalem), AVX without AVX2 (Sandy
    // Bridge), and the first of each maker with AVX2 and all that it asks for (Haswell, EPYC).
    const struct {
        const char *model;
        const char *row;
    } models[] = {{"Nehalem", "SSE2"}, {"SandyBridge", "SSE2"}, {"Haswell", "AVX2"}, {"EPYC", "AVX2"}};
    auto takes = [&](const std::string &model, const char *row) {
        SCOPED_TRACE(model);
        int status = -1;
        EXPECT_EQ(path_under(qemu, model, &status), std::string("path: ") + row + "\n");
        EXPECT_EQ(status, 0);
    };
    // Without AVX-512 always, should a later qemu emulate it.
    for (const auto &row : rows)
        takes(std::string("max,-avx512f") + (*row.without ? ",-" : "") + row.without, row.row);
    for (const auto &m : models)
        takes(m.model, m.row);
}

} // namespace
