// Throughput of the program against the stdio version, and against itself with its parse
// done by fast_float, on generated inputs of everyday numbers: wall time, ns per element,
// input MB/s and peak memory, with output discarded, to a file (where all outputs must be the
// same bytes) and through a pipe that another process drains.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "spawn.h"

namespace {

// Integers, two-decimal amounts, six-decimal fractions, nine significant digits across the
// whole float range, and scientific notation; one to eight numbers a line.
void generate(const std::string &path, long n)
{
    FILE *f = fopen(path.c_str(), "w");
    if (!f) {
        perror(path.c_str());
        exit(1);
    }
    std::mt19937_64 rng(20261222);
    fprintf(f, "%ld\n", n);
    for (long i = 0; i < n;) {
        int per_line = 1 + int(rng() % 8);
        for (int k = 0; k < per_line && i < n; k++, i++) {
            const char *sep = k ? " " : "";
            switch (rng() % 5) {
            case 0: fprintf(f, "%s%lld", sep, (long long)(rng() % 2000001) - 1000000); break;
            case 1: fprintf(f, "%s%.2f", sep, double(rng() % 10000000) / 100.0); break;
            case 2: fprintf(f, "%s%.6f", sep, double(int64_t(rng() % 2000001) - 1000000) / 1e6); break;
            case 3: {
                float x;
                do {
                    uint32_t b = uint32_t(rng());
                    memcpy(&x, &b, sizeof x);
                } while (!std::isfinite(x));
                fprintf(f, "%s%.9g", sep, double(x));
                break;
            }
            default:
                fprintf(f, "%s%.4e", sep, double(rng() % 100000) * std::pow(10.0, double(rng() % 40) - 20));
                break;
            }
        }
        fputc('\n', f);
    }
    fclose(f);
}

// A run that must succeed; to a pipe when out is empty.
Run run(const std::string &prog, const std::string &in, const std::string &out)
{
    Run r = out.empty() ? spawn_pipe(prog, in) : spawn_files(prog, in, out);
    if (r.status != 0) {
        fprintf(stderr, "%s failed on %s\n", prog.c_str(), in.c_str());
        exit(1);
    }
    return r;
}

bool same_file(const std::string &a, const std::string &b)
{
    std::string cmd = "cmp -s '" + a + "' '" + b + "'";
    return system(cmd.c_str()) == 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double fastest(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

// The chart's data: for each named program, ns a number at n, the fastest of its runs, to
// /dev/null, to a file and through a pipe; the programs run in turn, as in the table, each
// round starting one program further on, so that none always follows the same one.
int chart(const std::string &data, const std::string &dir, long n, const std::vector<std::string> &progs)
{
    std::string in = dir + "/input-" + std::to_string(n) + ".txt";
    generate(in, n);
    const size_t k = progs.size() / 2;
    std::vector<std::vector<double>> to_null(k), to_file(k), to_pipe(k);
    const int reps = n >= 10000000 ? 7 : 15;
    std::string first = dir + "/out-0.txt";
    for (size_t p = 0; p < k; p++) { // warm the page cache, and every output the same bytes
        std::string out = dir + "/out-" + std::to_string(p) + ".txt";
        run(progs[2 * p + 1], in, out);
        if (!same_file(first, out)) {
            fprintf(stderr, "%s: not the same output as %s\n", progs[2 * p].c_str(), progs[0].c_str());
            return 1;
        }
    }
    for (int r = 0; r < reps; r++)
        for (size_t q = 0; q < k; q++) { // each round starts with the next program
            const size_t p = (q + size_t(r)) % k;
            const std::string &prog = progs[2 * p + 1];
            to_null[p].push_back(run(prog, in, "/dev/null").seconds);
            to_file[p].push_back(run(prog, in, dir + "/out-" + std::to_string(p) + ".txt").seconds);
            to_pipe[p].push_back(run(prog, in, "").seconds);
        }
    FILE *f = fopen(data.c_str(), "w");
    if (!f) {
        perror(data.c_str());
        return 1;
    }
    fprintf(f, "# ns a number at N = %ld, fastest of %d runs in turn; written by bench/run --chart\n", n,
            reps);
    fprintf(f, "# build\t/dev/null\ta file\ta pipe\n");
    for (size_t p = 0; p < k; p++) {
        const double ns = 1e9 / double(n);
        fprintf(f, "\"%s\"\t%.1f\t%.1f\t%.1f\n", progs[2 * p].c_str(), fastest(to_null[p]) * ns,
                fastest(to_file[p]) * ns, fastest(to_pipe[p]) * ns);
        unlink((dir + "/out-" + std::to_string(p) + ".txt").c_str());
    }
    fclose(f);
    unlink(in.c_str());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // bench --input FILE N: the input of N numbers alone, for timing a program by hand.
    if (argc == 4 && strcmp(argv[1], "--input") == 0) {
        generate(argv[2], atol(argv[3]));
        return 0;
    }
    // bench --chart DATA WORKDIR N NAME PROGRAM [NAME PROGRAM...]
    if (argc >= 7 && argc % 2 == 1 && strcmp(argv[1], "--chart") == 0)
        return chart(argv[2], argv[3], atol(argv[4]), std::vector<std::string>(argv + 5, argv + argc));
    if (argc < 5) {
        fprintf(stderr, "usage: bench OURS FAST_FLOAT_VARIANT STDIO WORKDIR [N...]\n"
                        "       bench --chart DATA WORKDIR N NAME PROGRAM [NAME PROGRAM...]\n"
                        "       bench --input FILE N\n");
        return 2;
    }
    std::string ours = argv[1], ff = argv[2], ref = argv[3], dir = argv[4];
    std::vector<long> sizes;
    for (int i = 5; i < argc; i++)
        sizes.push_back(atol(argv[i]));
    if (sizes.empty())
        sizes = {100000, 1000000, 10000000};

    printf("| N | input MB | ours to /dev/null: min, median (s) | ns/element | input MB/s | with fast_float: "
           "min (s), ns/element | stdio min, median (s) | speed-up | to a file: ours, stdio (s) | speed-up | "
           "through a pipe: ours, stdio (s) | speed-up | same bytes | peak RSS ours, stdio (MiB) | 4N + 8 "
           "MiB |\n");
    printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (long n : sizes) {
        std::string in = dir + "/input-" + std::to_string(n) + ".txt";
        generate(in, n);
        struct stat sb;
        stat(in.c_str(), &sb);
        double mb = double(sb.st_size) / 1e6;
        std::vector<double> a, b, c, fa, fb, pa, pb;
        long rss_a = 0, rss_b = 0;
        std::string oa = dir + "/out-ours.txt", ob = dir + "/out-stdio.txt", oc = dir + "/out-ff.txt";
        run(ours, in, "/dev/null"); // warm the page cache
        // Runs in turn, so that a slow spell of the machine slows all of them; each figure is
        // the fastest of its runs, more of them where a run is short and the machine's noise
        // is a larger part of it.
        const int reps = n >= 10000000 ? 7 : 15;
        for (int r = 0; r < reps; r++) {
            Run x = run(ours, in, "/dev/null"), y = run(ref, in, "/dev/null"), z = run(ff, in, "/dev/null");
            a.push_back(x.seconds);
            b.push_back(y.seconds);
            c.push_back(z.seconds);
            fa.push_back(run(ours, in, oa).seconds);
            fb.push_back(run(ref, in, ob).seconds);
            // The peak to /dev/null and through the pipe, where the buffer is a mapping of its own.
            Run px = run(ours, in, ""), py = run(ref, in, "");
            pa.push_back(px.seconds);
            pb.push_back(py.seconds);
            rss_a = std::max({rss_a, x.max_rss_kib, px.max_rss_kib});
            rss_b = std::max({rss_b, y.max_rss_kib, py.max_rss_kib});
        }
        run(ff, in, oc);
        bool same = same_file(oa, ob) && same_file(oa, oc);
        unlink(oa.c_str());
        unlink(ob.c_str());
        unlink(oc.c_str());
        double amin = *std::min_element(a.begin(), a.end()), bmin = *std::min_element(b.begin(), b.end()),
               cmin = *std::min_element(c.begin(), c.end()), famin = *std::min_element(fa.begin(), fa.end()),
               fbmin = *std::min_element(fb.begin(), fb.end()),
               pamin = *std::min_element(pa.begin(), pa.end()),
               pbmin = *std::min_element(pb.begin(), pb.end());
        printf("| %ld | %.1f | %.3f, %.3f | %.1f | %.0f | %.3f, %.1f | %.3f, %.3f | %.1f | %.3f, %.3f | %.1f "
               "| %.3f, %.3f | %.1f | %s "
               "| %.1f, %.1f | %.1f |\n",
               n, mb, amin, median(a), amin * 1e9 / double(n), mb / amin, cmin, cmin * 1e9 / double(n), bmin,
               median(b), bmin / amin, famin, fbmin, fbmin / famin, pamin, pbmin, pbmin / pamin,
               same ? "yes" : "NO", double(rss_a) / 1024, double(rss_b) / 1024,
               (4.0 * double(n) + 8 * 1048576.0) / 1048576.0);
        fflush(stdout);
        unlink(in.c_str());
        if (!same)
            return 1;
    }
    return 0;
}
