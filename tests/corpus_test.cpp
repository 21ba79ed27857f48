// The fuzzer's committed inputs, replayed in every run of the suite on every row of the table of
// paths that runs here, and the checker that judges them shown to catch broken runs.
#include "dialogue_check.h"

#include "support.h"

#include <filesystem>
#include <fstream>
#include <sstream>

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
