// The prompts and the results as bytes, and the result loop's stop after a failed write.
#include "uscita.h"

#include "counter_support.h"
#include "support.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::string written(const std::vector<char> &buf, const scrittore &w) { return {buf.data(), w.len}; }

TEST(Uscita, PromptsAndResults)
{
    std::vector<char> buf(4096);
    scrittore w = {.fd = -1, .err = 0, .buf = buf.data(), .cap = buf.size(), .len = 0, .in_riga = false};
    contatore i = indice_zero;
    scrivi_domanda(w);
    scrivi_richiesta(w, i);
    avanza(i);
    scrivi_richiesta(w, i);
    const float v[] = {2.5f, -1.0f};
    scrivi_risultati(w, v, 2);
    EXPECT_EQ(written(buf, w), first_prompt + element_prompt(0) + element_prompt(1) + result(0, "2.500000") +
                                   result(1, "-1.000000"));
}

// Numbered from around each new digit, the lines count up through the decades, and a
// buffer of the least room the results ask for fills and is written out many times on the way.
TEST(Uscita, ResultsAreNumberedFromAnyIndex)
{
    const float values[] = {0.5f, -3.0f, 1e30f, 8388608.0f, -0.0f, 123.456f, 1e-7f};
    std::vector<float> v(64);
    for (size_t k = 0; k < v.size(); k++)
        v[k] = values[k % (sizeof values / sizeof values[0])];
    for (uint32_t start : counter_starts) {
        SCOPED_TRACE("from " + std::to_string(start));
        std::string want;
        for (size_t k = 0; k < v.size(); k++) {
            char s[64];
            snprintf(s, sizeof s, "%f", double(v[k]));
            want += result(start + k, s);
        }
        FILE *f = tmpfile();
        ASSERT_NE(f, nullptr);
        std::vector<char> buf(risultati_cap);
        scrittore w = {
            .fd = fileno(f), .err = 0, .buf = buf.data(), .cap = buf.size(), .len = 0, .in_riga = false};
        scrivi_risultati(w, v.data(), int32_t(v.size()), counter_at(start));
        EXPECT_TRUE(svuota(w));
        std::string got(size_t(ftell(f)), '\0');
        rewind(f);
        EXPECT_EQ(fread(got.data(), 1, got.size(), f), got.size());
        fclose(f);
        EXPECT_EQ(got, want);
    }
}

TEST(Uscita, ResultsStopWithinABufferOfAFailedWrite)
{
    // The elements past the first few buffers' worth lie on pages that cannot be read: the
    // loop must stop before it reaches them, once a write has failed.
    const size_t page = size_t(sysconf(_SC_PAGESIZE)), pages = 64;
    char *v = static_cast<char *>(
        mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(v, MAP_FAILED);
    const size_t readable = 4 * page; // 4096 floats: results of some twenty bytes each
    memset(v, 0, readable);
    ASSERT_EQ(mprotect(v + readable, (pages - 4) * page, PROT_NONE), 0);
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    std::vector<char> buf(8192); // four buffers hold less than the readable elements
    scrittore w = {.fd = full, .err = 0, .buf = buf.data(), .cap = buf.size(), .len = 0, .in_riga = false};
    EXPECT_EXIT(
        {
            scrivi_risultati(w, reinterpret_cast<const float *>(v), int32_t(pages * page / sizeof(float)));
            _exit(w.err == ENOSPC ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    close(full);
    munmap(v, pages * page);
}

} // namespace
