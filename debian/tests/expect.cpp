// The cases of the package's tests: for each, the input, and the exit status and the bytes of
// standard output and error that the installed program must give, from the tests' own copy
// of the program's texts.
//   expect CASE in|status|out|err   prints that part of CASE
#include "../../tests/support.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Case {
    std::string in;
    int status;
    std::string out, err;
};

std::string prompts(size_t n)
{
    std::string s = first_prompt;
    for (size_t i = 0; i < n; i++)
        s += element_prompt(i);
    return s;
}

// Quarters, fixed and scientific, one to five a line: each one and its sum with 1 are exact in
// single precision, so snprintf's %f of the double sum is the text the program must print.
Case many_numbers()
{
    constexpr size_t n = 100000;
    Case c = {.in = std::to_string(n) + "\n", .status = 0, .out = prompts(n), .err = ""};
    char s[64];
    for (size_t i = 0; i < n; i++) {
        const double v = double(int64_t(i * 7919 % 200001) - 100000) / 4;
        snprintf(s, sizeof s, i % 3 ? "%.2f" : "%e", v);
        c.in += s;
        c.in += i % 5 == 4 ? "\n" : " ";
    }
    for (size_t i = 0; i < n; i++) {
        const double v = double(int64_t(i * 7919 % 200001) - 100000) / 4;
        snprintf(s, sizeof s, "%f", v + 1);
        c.out += result(i, s);
    }
    return c;
}

Case worked_example()
{
    return {.in = "3\n1.5\n-2\n10\n",
            .status = 0,
            .out = prompts(3) + result(0, "2.500000") + result(1, "-1.000000") + result(2, "11.000000"),
            .err = ""};
}

Case bad_token()
{
    return {.in = "2\n1.5\n1,5\n3\n", .status = 1, .out = prompts(2), .err = not_a_number(1, "1,5")};
}

Case negative_count() { return {.in = "-1\n1.5\n", .status = 1, .out = first_prompt, .err = out_of_memory}; }

const struct {
    const char *name;
    Case (*make)();
} cases[] = {
    {"worked-example", worked_example},
    {"bad-token", bad_token},
    {"negative-count", negative_count},
    {"many-numbers", many_numbers},
};

} // namespace

int main(int argc, char **argv)
{
    const std::string part = argc == 3 ? argv[2] : "";
    for (const auto &k : cases) {
        if (argc != 3 || strcmp(argv[1], k.name) ||
            (part != "in" && part != "status" && part != "out" && part != "err"))
            continue;
        const Case c = k.make();
        const std::string text = part == "in"       ? c.in
                                 : part == "status" ? std::to_string(c.status) + "\n"
                                 : part == "out"    ? c.out
                                                    : c.err;
        return fwrite(text.data(), 1, text.size(), stdout) == text.size() && fflush(stdout) == 0 ? 0 : 1;
    }
    fprintf(stderr, "usage: expect CASE in|status|out|err\n");
    return 2;
}
