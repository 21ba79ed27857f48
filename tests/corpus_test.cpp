// The fuzzer's committed inputs, replayed in every run of the suite, and the checker that
// judges them shown to catch broken runs.
#include "dialogue_check.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

TEST(FuzzInputs, EveryCommittedInputKeepsThePromises)
{
    int seen = 0;
    for (const char *dir : {FUZZ_DIR "/corpus", FUZZ_DIR "/regressions"})
        for (const auto &f : std::filesystem::directory_iterator(dir)) {
            SCOPED_TRACE(f.path().string());
            std::ifstream in(f.path(), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            EXPECT_EQ(check_run(run_dialogue(s.str())), "");
            seen++;
        }
    EXPECT_GT(seen, 0) << "no committed inputs found";
}

TEST(CheckRun, CatchesBrokenRuns)
{
    const std::string p = "Inserisci il numero di elementi: ";
    struct Case {
        DialogueRun run;
        bool kept;
    } cases[] = {
        {{0, p + "\nElem 0:  \nElem 1:  \nElem 0: 2.500000 \nElem 1: -1.000000 ", ""}, true},
        {{0, p, ""}, true},
        {{1, p + "\nElem 0:  ", "Invalid input: element 0: '\\x1b' is not a number\n"}, true},
        {{0, p + "\nElem 0:  \nElem 0: inf \n", ""}, false},                    // bytes after the last result
        {{0, p + "\nElem 0:  \nElem 1:  \nElem 0: 1.000000 ", ""}, false},      // a result missing
        {{0, p + "\nElem 0:  \nElem 0: 1.00000 ", ""}, false},                  // five decimals
        {{0, p + "\nElem 0:  \nElem 0: 01.000000 ", ""}, false},                // a leading zero
        {{0, p + "\nElem 1:  \nElem 1: 1.000000 ", ""}, false},                 // counting from 1
        {{0, p + "\nElem 0:  \nElem 0: 1.000000 ", "x\n"}, false},              // noise on success
        {{1, p + "\nElem 0:  \nElem 0: 1.000000 ", "Out of memory!\n"}, false}, // results on failure
        {{1, p, "Out of memory!"}, false},                                      // no newline
        {{1, p, "two\nlines\n"}, false},
        {{1, p, "raw \x1b[2J\n"}, false}, // a control byte
        {{2, p, ""}, false},
        {{0, "", ""}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.run.out) + " / " + testing::PrintToString(c.run.err));
        EXPECT_EQ(check_run(c.run).empty(), c.kept) << check_run(c.run);
    }
}

} // namespace
