// libFuzzer target: the whole dialogue on arbitrary input, checked against its promises.
#include "dialogue_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DialogueRun r = run_dialogue(std::string(reinterpret_cast<const char *>(data), size));
    std::string broken = check_run(r);
    if (!broken.empty()) {
        fprintf(stderr, "broken promise: %s\n", broken.c_str());
        abort();
    }
    return 0;
}
