// The writer over real descriptors: a full buffer goes out, errors stick, and a
// non-blocking descriptor that is full is waited on, not reported; on a pipe that a large run
// fills, full buffers go by reference from a mapping of the writer's own.
#include "output/scrittore.h"

#include "output/dono.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

scrittore writer(int fd, char *buf, size_t cap)
{
    return {.fd = fd, .err = 0, .buf = buf, .cap = cap, .len = 0, .in_riga = false};
}

TEST(Scrittore, FullBufferIsWrittenOutAndErrorsStick)
{
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    char ob[8];
    scrittore w = writer(p[1], ob, sizeof ob);
    scrivi(w, "abcdef", 6);
    scrivi(w, "ghij", 4); // no room: the first six go out
    char got[16] = {};
    ASSERT_EQ(read(p[0], got, sizeof got), 6);
    EXPECT_TRUE(svuota(w));
    ASSERT_EQ(read(p[0], got, sizeof got), 4);
    EXPECT_TRUE(w.in_riga) << "the screen's cursor follows the last byte, 'j'";
    scrivi(w, "\n", 1);
    EXPECT_TRUE(svuota(w));
    EXPECT_FALSE(w.in_riga);
    close(p[0]);
    close(p[1]);

    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    scrittore f = writer(full, ob, sizeof ob);
    scrivi(f, "x", 1);
    EXPECT_FALSE(svuota(f));
    EXPECT_EQ(f.err, ENOSPC);
    scrivi(f, "y", 1);
    EXPECT_FALSE(svuota(f));
    EXPECT_EQ(f.err, ENOSPC) << "the first error is the one kept";
    close(full);
}

TEST(Scrittore, APieceLongerThanTheBufferGoesStraightThrough)
{
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    // Guard bytes on both sides of a buffer of 4: a copy into it would reach them.
    char mem[12] = "GGGG....GGG";
    scrittore w = writer(p[1], mem + 4, 4);
    struct Case {
        std::string in, want; // what one call gives, and what the pipe has after it
    } cases[] = {
        {.in = "ab", .want = ""},                     // buffered
        {.in = "0123456789", .want = "ab0123456789"}, // the buffered bytes first, in order
        {.in = "cdef", .want = ""},                   // exactly the buffer
        {.in = "ghijk", .want = "cdefghijk"},         // one more than it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        scrivi(w, c.in.data(), c.in.size());
        char got[32];
        ssize_t n = 0;
        if (!c.want.empty())
            n = read(p[0], got, sizeof got);
        EXPECT_EQ(std::string(got, size_t(std::max<ssize_t>(n, 0))), c.want);
        EXPECT_EQ(std::string(mem, 4) + std::string(mem + 8, 4), std::string("GGGGGGG\0", 8));
    }
    EXPECT_TRUE(svuota(w));
    EXPECT_TRUE(w.in_riga);
    close(p[0]);
    close(p[1]);
}

TEST(Scrittore, FullNonBlockingPipeIsWaitedFor)
{
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
    // Four times what the pipe holds, read only after a pause: writes meet EAGAIN.
    std::string data(4 * size_t(fcntl(p[1], F_GETPIPE_SZ)), 'x');
    for (size_t i = 0; i < data.size(); i++)
        data[i] = char('a' + i % 26);
    std::string got;
    std::thread late([&] {
        usleep(50000);
        fcntl(p[0], F_SETFL, 0); // this side blocks
        char buf[65536];
        for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;)
            got.append(buf, size_t(n));
    });
    scrittore w = writer(p[1], data.data(), data.size());
    w.len = data.size();
    EXPECT_TRUE(svuota(w));
    EXPECT_EQ(w.err, 0);
    close(p[1]);
    late.join();
    close(p[0]);
    EXPECT_TRUE(got == data) << "got " << got.size() << " of " << data.size() << " bytes";
}

// --- a pipe that a large run fills: the buffers go by reference ---------------------------

// Whether this process gets huge pages of 2 MiB or a size that divides it, as on x86-64, arm64
// and riscv64: the writer maps its own buffer only then.
bool huge_pages()
{
    auto first_line = [](const char *name) {
        char s[128] = {};
        int fd = open(name, O_RDONLY | O_CLOEXEC);
        ssize_t r = fd >= 0 ? read(fd, s, sizeof s - 1) : -1;
        if (fd >= 0)
            close(fd);
        return std::string(s, size_t(std::max<ssize_t>(r, 0)));
    };
    std::string mode = first_line("/sys/kernel/mm/transparent_hugepage/enabled");
    unsigned long long size =
        strtoull(first_line("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size").c_str(), nullptr, 10);
    return prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 0 && !mode.empty() &&
           mode.find("[never]") == std::string::npos && size > 0 && (size_t(2) << 20) % size == 0;
}

// The least flush that is handed over rather than copied.
constexpr size_t least_gift = size_t(16) << 10;

// n bytes of a pattern that tells each run of them from another, ending as asked.
std::string pattern(size_t n, char seed, char last)
{
    std::string s(n, seed);
    for (size_t i = 0; i < n; i++)
        s[i] = char(seed + i % 23);
    s.back() = last;
    return s;
}

std::string read_exactly(int fd, size_t n)
{
    std::string got(n, '\0');
    size_t have = 0;
    for (ssize_t r; have < n && (r = read(fd, got.data() + have, n - have)) > 0;)
        have += size_t(r);
    got.resize(have);
    return got;
}

TEST(Scrittore, OnlyARunThatFillsAMappingOnAPipeMapsOne)
{
    if (!huge_pages())
        GTEST_SKIP() << "no huge pages here, or no saying whether they are on for this process";
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    FILE *file = tmpfile();
    ASSERT_TRUE(file);
    struct Case {
        const char *what;
        int fd;
        uint64_t n;   // the bytes that the run will write, at least
        bool thp_off; // huge pages switched off for this process
        bool maps;
    } cases[] = {
        {.what = "a pipe, a mapping's bytes", .fd = p[1], .n = dono_cap, .thp_off = false, .maps = true},
        {.what = "a pipe, one byte fewer", .fd = p[1], .n = dono_cap - 1, .thp_off = false, .maps = false},
        {.what = "a file", .fd = fileno(file), .n = uint64_t(1) << 32, .thp_off = false, .maps = false},
        {.what = "huge pages off for the process", .fd = p[1], .n = dono_cap, .thp_off = true, .maps = false},
    };
    char ob[64];
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.thp_off) {
            ASSERT_EQ(prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);
        }
        scrittore w = writer(c.fd, ob, sizeof ob);
        prepara_tubo(w, c.n);
        prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
        EXPECT_EQ(w.regione != nullptr, c.maps);
        EXPECT_EQ(w.dono, c.maps);
        if (c.maps) {
            EXPECT_EQ(uintptr_t(w.regione) % dono_cap, 0u) << "a huge page lies only at an aligned address";
            EXPECT_TRUE(w.buf == w.regione && w.cap == dono_cap);
        } else {
            EXPECT_TRUE(w.buf == ob && w.cap == sizeof ob);
        }
        chiudi_tubo(w);
        EXPECT_TRUE(w.buf == ob && w.cap == sizeof ob && !w.regione && !w.dono);
    }
    fclose(file);
    close(p[0]);
    close(p[1]);
}

TEST(Scrittore, OnAPipeFullBuffersGoByReferenceAndAreNeverWrittenAgain)
{
    if (!huge_pages())
        GTEST_SKIP() << "no huge pages here, or no saying whether they are on for this process";
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    ASSERT_GE(fcntl(p[1], F_SETPIPE_SZ, 1 << 20), 1 << 20) << "room for what the cases hand over unread";
    char ob[64] = "ab";
    scrittore w = writer(p[1], ob, sizeof ob);
    w.len = 2;
    prepara_tubo(w, 64 * dono_cap);
    ASSERT_TRUE(w.regione && w.dono);
    EXPECT_EQ(read_exactly(p[0], 2), "ab") << "what was buffered goes first";
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // Each flush, what the pipe holds of it is read only after the next one: by reference, a
    // page written again would show there.
    struct Case {
        size_t n;
        bool by_reference, in_riga;
    } cases[] = {
        {.n = least_gift - 1, .by_reference = false, .in_riga = true}, // copied
        {.n = least_gift, .by_reference = true, .in_riga = false},
        {.n = least_gift + 1, .by_reference = true, .in_riga = true}, // a page partly filled
        {.n = 3 * page - 1, .by_reference = false, .in_riga = false},
        {.n = 5 * least_gift + 7, .by_reference = true, .in_riga = false},
        {.n = least_gift, .by_reference = true, .in_riga = true},
    };
    std::string held;
    char seed = 'A';
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        char *at = w.buf;
        std::string s = pattern(c.n, seed++, c.in_riga ? 'x' : '\n');
        scrivi(w, s.data(), s.size());
        EXPECT_TRUE(svuota(w));
        EXPECT_EQ(w.in_riga, c.in_riga);
        EXPECT_EQ(read_exactly(p[0], held.size()), held) << "the flush before";
        EXPECT_TRUE(w.dono) << "the pipe took every byte";
        if (c.by_reference) {
            EXPECT_EQ(w.buf, at + (c.n + page - 1) / page * page)
                << "past the pages handed over, and no more";
            held = s;
            held[0] = '*'; // the test's own write to a page the pipe holds shows where it reads it
            at[0] = '*';
        } else {
            EXPECT_EQ(w.buf, at);
            held = s;
        }
    }
    EXPECT_EQ(read_exactly(p[0], held.size()), held);
    // The caller's buffer again, copied: a write to it after the flush is not what the pipe has.
    chiudi_tubo(w);
    std::string after = pattern(sizeof ob, 'a', '\n');
    scrivi(w, after.data(), after.size());
    EXPECT_TRUE(svuota(w));
    memset(ob, '*', sizeof ob);
    EXPECT_EQ(read_exactly(p[0], after.size()), after);
    close(p[0]);
    close(p[1]);
}

TEST(Scrittore, AMappingNearlyFullIsRenewedInPlace)
{
    if (!huge_pages())
        GTEST_SKIP() << "no huge pages here, or no saying whether they are on for this process";
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    char ob[64];
    scrittore w = writer(p[1], ob, sizeof ob);
    prepara_tubo(w, 64 * dono_cap);
    ASSERT_TRUE(w.regione && w.dono);
    std::string got;
    std::thread reader([&] {
        char buf[65536];
        for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;)
            got.append(buf, size_t(n));
    });
    // Flushes that leave exactly the least room, then less: only then fresh pages, in place.
    std::string want, a = pattern(dono_cap - dono_scorta, 'a', 'x'), b = pattern(least_gift, 'B', '\n');
    scrivi(w, a.data(), a.size());
    EXPECT_TRUE(svuota(w));
    EXPECT_TRUE(w.buf == w.regione + a.size() && w.cap == dono_scorta) << "room enough yet";
    scrivi(w, b.data(), b.size());
    EXPECT_TRUE(svuota(w));
    EXPECT_TRUE(w.buf == w.regione && w.cap == dono_cap) << "the mapping renewed";
    scrivi(w, b.data(), b.size());
    chiudi_tubo(w);
    close(p[1]);
    reader.join();
    close(p[0]);
    EXPECT_TRUE(got == a + b + b) << got.size() << " bytes, or others";
    EXPECT_TRUE(w.buf == ob && w.cap == sizeof ob);
}

TEST(Scrittore, AByteLeftAloneByAFullPipeIsHandedOverToo)
{
    if (!huge_pages())
        GTEST_SKIP() << "no huge pages here, or no saying whether they are on for this process";
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    char ob[64];
    scrittore w = writer(p[1], ob, sizeof ob);
    prepara_tubo(w, 64 * dono_cap);
    ASSERT_TRUE(w.regione && w.dono);
    // A pipe of four pages, empty: it takes the flush's four whole pages, then, once read, the
    // one byte after them on its own.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    ASSERT_EQ(fcntl(p[1], F_SETPIPE_SZ, int(4 * page)), int(4 * page));
    std::string got;
    std::thread reader([&] {
        char buf[65536];
        for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;)
            got.append(buf, size_t(n));
    });
    std::string s = pattern(4 * page + 1, 'a', 'x');
    scrivi(w, s.data(), s.size());
    EXPECT_TRUE(svuota(w));
    EXPECT_TRUE(w.dono) << "the pipe took every byte";
    chiudi_tubo(w);
    close(p[1]);
    reader.join();
    close(p[0]);
    EXPECT_TRUE(got == s) << got.size() << " of " << s.size() << " bytes, or others";
}

// The exit of a child whose system refused the filter below.
constexpr int refused_filter = 2;

// In a child of the test: the system refuses every mapping at a fixed address, as where
// memory has run out, so that the writer cannot renew its mapping.
void refuse_fixed_mappings()
{
    constexpr uint32_t flags =
        offsetof(seccomp_data, args[3]) + (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0);
#ifdef __NR_mmap2
    constexpr uint32_t nr_mmap = __NR_mmap2;
#else
    constexpr uint32_t nr_mmap = __NR_mmap;
#endif
    sock_filter f[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr_mmap, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flags),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, MAP_FIXED, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOMEM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog prog = {.len = uint16_t(sizeof f / sizeof f[0]), .filter = f};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0)
        _exit(refused_filter);
}

// A mapping renewed where the system refuses it: 0 where what the pipe holds stays as handed
// over, and what follows goes to the caller's buffer, within it, and out no more.
int renewal_refused()
{
    int p[2];
    struct {
        char ob[64];
        char after[4096];
    } mem;
    memset(mem.after, '#', sizeof mem.after);
    if (pipe2(p, O_CLOEXEC) != 0 || fcntl(p[1], F_SETPIPE_SZ, 1 << 20) < (1 << 20))
        return 3;
    scrittore w = writer(p[1], mem.ob, sizeof mem.ob);
    prepara_tubo(w, 64 * dono_cap);
    if (!w.regione)
        return 4;
    std::string sent;
    const size_t pieces[] = {640 << 10, 640 << 10, 640 << 10, 96 << 10}; // the last leaves 32 KiB
    for (size_t k = 0; k < 4; k++) {
        std::string s = pattern(pieces[k], char('A' + k), '\n');
        if (k == 3)
            refuse_fixed_mappings();
        scrivi(w, s.data(), s.size());
        svuota(w);
        if (k < 3 && read_exactly(p[0], s.size()) != s)
            return 5;
        sent = s;
    }
    if (w.err != ENOMEM || w.buf != mem.ob || w.cap != sizeof mem.ob)
        return 6;
    std::string more(1000, 'z');
    scrivi(w, more.data(), more.size());
    svuota(w);
    if (memchr(mem.after, 'z', sizeof mem.after))
        return 7; // past the caller's buffer
    close(p[1]);
    int left = 0;
    ioctl(p[0], FIONREAD, &left);
    return read_exactly(p[0], size_t(left)) == sent ? 0 : 8;
}

TEST(Scrittore, AMappingThatCannotBeRenewedIsAFailedWrite)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator maps at fixed addresses, which the filter refuses";
#endif
    if (!huge_pages())
        GTEST_SKIP() << "no huge pages here, or no saying whether they are on for this process";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        _exit(renewal_refused());
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == refused_filter)
        GTEST_SKIP() << "the system refuses a filter of system calls, as an emulator does";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "which check failed: see renewal_refused";
}

} // namespace
