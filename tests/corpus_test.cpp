// The fuzzer's committed inputs, replayed in every run of the suite on every row of the table of
// paths that runs here, one run after another in one process as the fuzzer runs them, and the
// checker that judges them shown to catch broken runs.
#include "dialogue_check.h"

#include "dialogo.h"
#include "support.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(DialogueCheck, EveryCommittedFuzzInputKeepsThePromises)
{
    int seen = 0;
    for (const char *dir : {FUZZ_DIR "/corpus", FUZZ_DIR "/regressions"})
        for (const auto &f : std::filesystem::directory_iterator(dir)) {
            SCOPED_TRACE(f.path().string());
            std::ifstream in(f.path(), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            DialogueRun r;
            EXPECT_EQ(check_paths_agree(s.str(), &r), "");
            EXPECT_EQ(check_run(r), "");
            seen++;
        }
    EXPECT_GT(seen, 0) << "no committed inputs found";
}

// Built with AddressSanitizer: its allocator keeps freed blocks a while, and its own leak
// check judges what a run keeps.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// This process's address space, in KiB.
long address_space_kib()
{
    std::ifstream f("/proc/self/status");
    for (std::string key; f >> key;)
        if (key == "VmSize:") {
            long kib = 0;
            f >> kib;
            return kib;
        }
    return 0;
}

// A run of the dialogue whose standard output is a pipe, drained as it fills.
void run_into_pipe(const std::string &input)
{
    int in = memfd_create("in", MFD_CLOEXEC), err = memfd_create("err", MFD_CLOEXEC), p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    ASSERT_EQ(write(in, input.data(), input.size()), ssize_t(input.size()));
    lseek(in, 0, SEEK_SET);
    std::thread drain([&] {
        char b[65536];
        while (read(p[0], b, sizeof b) > 0) {
        }
    });
    EXPECT_EQ(dialogo(in, p[1], err), 0);
    close(p[1]);
    drain.join();
    for (int fd : {p[0], in, err})
        close(fd);
}

// A caller may run the dialogue over and over in one process, as the fuzzer does: each run
// gives back the memory it takes, whether it ends in results or at an element's error, and
// the mapping it writes a pipe that it fills from.
TEST(DialogueCheck, EachRunGivesBackTheMemoryItTakes)
{
    if (sanitized)
        GTEST_SKIP() << "a sanitizer's allocator keeps freed blocks";
    for (const char *in : {"3 1.5 -2 10", "3 1.5 x"}) {
        SCOPED_TRACE(in);
        run_dialogue(in); // what a first run sets up for good
        const size_t before = mallinfo2().uordblks;
        run_dialogue(in);
        EXPECT_EQ(mallinfo2().uordblks, before);
    }
    std::string many = "100000";
    for (int k = 0; k < 100000; k++)
        many += " 1";
    for (int k = 0; k < 2; k++) // the heap's growth and the thread's stack, kept for good
        run_into_pipe(many);
    const long before = address_space_kib();
    for (int k = 0; k < 3; k++)
        run_into_pipe(many);
    EXPECT_LT(address_space_kib() - before, 2048) << "a run's mapping of 2 MiB kept";
}

TEST(DialogueCheck, CatchesBrokenRuns)
{
    const std::string &p = first_prompt;
    struct Case {
        DialogueRun run;
        bool kept;
    } cases[] = {
        {.run = {.status = 0,
                 .out = p + element_prompt(0) + element_prompt(1) + result(0, "2.500000") +
                        result(1, "-1.000000"),
                 .err = ""},
         .kept = true},
        {.run = {.status = 0, .out = p, .err = ""}, .kept = true},
        {.run = {.status = 1, .out = p + element_prompt(0), .err = not_a_number(0, "\\x1b")}, .kept = true},
        {.run = {.status = 0, .out = p + element_prompt(0) + result(0, "inf") + "\n", .err = ""},
         .kept = false}, // bytes after the last result
        {.run = {.status = 0,
                 .out = p + element_prompt(0) + element_prompt(1) + result(0, "1.000000"),
                 .err = ""},
         .kept = false}, // a result missing
        {.run = {.status = 0, .out = p + element_prompt(0) + result(0, "1.00000"), .err = ""},
         .kept = false}, // five decimals
        {.run = {.status = 0, .out = p + element_prompt(0) + result(0, "01.000000"), .err = ""},
         .kept = false}, // a leading zero
        {.run = {.status = 0, .out = p + element_prompt(1) + result(1, "1.000000"), .err = ""},
         .kept = false}, // counting from 1
        {.run = {.status = 0, .out = p + element_prompt(0) + result(0, "1.000000"), .err = "x\n"},
         .kept = false}, // noise on success
        {.run = {.status = 1, .out = p + element_prompt(0) + result(0, "1.000000"), .err = out_of_memory},
         .kept = false},                                                          // results on failure
        {.run = {.status = 1, .out = p, .err = "Out of memory!"}, .kept = false}, // no newline
        {.run = {.status = 1, .out = p, .err = "two\nlines\n"}, .kept = false},
        {.run = {.status = 1, .out = p, .err = "raw \x1b[2J\n"}, .kept = false}, // a control byte
        {.run = {.status = 2, .out = p, .err = ""}, .kept = false},
        {.run = {.status = 0, .out = "", .err = ""}, .kept = false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.run.out) + " / " + testing::PrintToString(c.run.err));
        EXPECT_EQ(check_run(c.run).empty(), c.kept) << check_run(c.run);
    }
}

} // namespace
