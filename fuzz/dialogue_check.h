// What every run of the dialogue promises, whatever its input, and a way to run it in this
// process on given bytes. Shared by the fuzzer and by the replay of its inputs in the suite.
#pragma once

#include <string>

struct DialogueRun {
    int status;
    std::string out, err;
};

// Runs the dialogue on input through memory files, as main would on its descriptors.
DialogueRun run_dialogue(const std::string &input);

// Runs the dialogue on input on every row of the table of paths that this build has and this
// processor allows, the first row's run into *first. Empty if every row gave the same status and
// the same bytes, otherwise the first row that differed.
std::string check_paths_agree(const std::string &input, DialogueRun *first);

// Empty if the run kept its promises, otherwise which one it broke: status 0 or 1; the
// prompt, element prompts for indices 0, 1, 2, ... and, on 0, one result per element and
// nothing on standard error; on 1 no result and one line of printable ASCII on standard error.
std::string check_run(const DialogueRun &r);
