// Hostile inputs of about 100 MB each: every one must end quickly, in bounded memory, with
// the right message and status. Prints one table row per input.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "spawn.h"

namespace {

const long big = 100000000;

struct Case {
    const char *name;
    void (*write)(FILE *);
};

void fill(FILE *f, char c, long n)
{
    std::string block(1 << 20, c);
    for (long done = 0; done < n; done += long(block.size()))
        fwrite(block.data(), 1, size_t(std::min(n - done, long(block.size()))), f);
}

const Case cases[] = {
    {.name = "one token of 100 MB", .write = [](FILE *f) { fill(f, '7', big); }},
    {.name = "100 MB of white space", .write = [](FILE *f) { fill(f, ' ', big); }},
    {.name = "100 MB of NUL bytes", .write = [](FILE *f) { fill(f, '\0', big); }},
    {.name = "count 1000000, then 1000000 malformed tokens",
     .write =
         [](FILE *f) {
             fputs("1000000\n", f);
             for (int i = 0; i < 1000000; i++)
                 fputs("1,5x ", f);
         }},
    {.name = "count 10000000, then 100 MB of white space",
     .write =
         [](FILE *f) {
             fputs("10000000\n", f);
             fill(f, '\n', big);
         }},
    {.name = "count 2147483647, then three numbers",
     .write = [](FILE *f) { fputs("2147483647\n1 2 3\n", f); }},
    {.name = "count 99999999999999999999",
     .write = [](FILE *f) { fputs("99999999999999999999 1 2 3\n", f); }},
};

std::string first_line(const std::string &path)
{
    std::ifstream in(path);
    std::string s;
    std::getline(in, s);
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: hostile PROGRAM WORKDIR\n");
        return 2;
    }
    std::string prog = argv[1], dir = argv[2], in = dir + "/hostile-input", err = dir + "/hostile-err";
    printf(
        "| input | MB | seconds | peak RSS (MiB) | status | standard error |\n|---|---|---|---|---|---|\n");
    for (const Case &c : cases) {
        FILE *f = fopen(in.c_str(), "w");
        if (!f)
            return 1;
        c.write(f);
        fclose(f);
        struct stat sb;
        stat(in.c_str(), &sb);
        Run r = spawn_files(prog, in, "/dev/null", err);
        printf("| %s | %.1f | %.3f | %.1f | %d | `%s` |\n", c.name, double(sb.st_size) / 1e6, r.seconds,
               double(r.max_rss_kib) / 1024, r.status, first_line(err).c_str());
        fflush(stdout);
    }
    unlink(in.c_str());
    unlink(err.c_str());
    return 0;
}
