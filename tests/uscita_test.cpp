// The prompts and the results as bytes, and the result loop's stop after a failed write.
#include "uscita.h"

#include "support.h"

#include <cerrno>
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
