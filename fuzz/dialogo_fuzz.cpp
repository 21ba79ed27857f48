// libFuzzer target: the whole dialogue on arbitrary input, on every row of the table of paths
// that runs here, checked against its promises and for the same bytes on every row.
#include "dialogue_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DialogueRun r;
    std::string broken = check_paths_agree(std::string(reinterpret_cast<const char *>(data), size), &r);
    if (broken.empty())
        broken = check_run(r);
    if (!broken.empty()) {
        fprintf(stderr, "broken promise: %s\n", broken.c_str());
        abort();
    }
    return 0;
}
