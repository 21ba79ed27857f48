// The built program end to end: real processes, real pipes, a real pseudo-terminal, and
// the bytes they produce.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support.h"

#include <gtest/gtest.h>

namespace {

const std::string &prompt = first_prompt;

// The words of a command line in s, split at spaces.
void append_words(std::vector<std::string> &argv, const std::string &s)
{
    for (size_t i = 0; i < s.size();) {
        size_t j = s.find(' ', i);
        if (j == std::string::npos)
            j = s.size();
        if (j > i)
            argv.push_back(s.substr(i, j - i));
        i = j + 1;
    }
}

// Cross-built, the programs run under the emulator that runs the tests.
#if defined(INC_VETT_EMULATOR)
constexpr const char *emulator = INC_VETT_EMULATOR;
#else
constexpr const char *emulator = nullptr;
#endif

// A program of the build, under a wrapper such as valgrind (INC_VETT_WRAPPER) and the
// emulator if there are any.
std::vector<std::string> command_for(const char *program)
{
    std::vector<std::string> argv;
    if (const char *w = getenv("INC_VETT_WRAPPER"))
        append_words(argv, w);
    if (emulator)
        append_words(argv, emulator);
    argv.push_back(program);
    return argv;
}

std::vector<std::string> command() { return command_for(INC_VETT_BIN); }

bool wrapped() { return getenv("INC_VETT_WRAPPER") != nullptr; }

// Built with AddressSanitizer, as the program then is too: it needs its own address space
// and memory, so limits are set through its options instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

struct Result {
    std::string out, err;
    int status = -1;                               // exit status, or -1 if killed by a signal
    long max_rss_kib = 0;                          // of the program itself
    double cpu_seconds = 0;                        // of the program itself
    int pipe_size_before = 0, pipe_size_after = 0; // of the standard output pipe
};

constexpr int closed = -2;

struct Options {
    const char *program = INC_VETT_BIN;
    int stdout_fd = -1; // instead of a pipe: /dev/full, say, or closed
    int stdin_fd = -1;  // instead of a pipe
    rlim_t address_space = 0;
    bool nonblocking = false;           // the program's ends of the pipes have O_NONBLOCK set
    int input_pause_ms = 0;             // before any input is sent
    size_t input_chunk = 0;             // a slow writer: this many bytes at a time, 1 ms apart
    int output_pause_ms = 0;            // a late reader: standard output is first read after this
    size_t output_limit = SIZE_MAX;     // the reader goes away after this many bytes
    bool ignore_sigpipe = false;        // as the program inherits it from its parent
    std::vector<std::string> argv = {}; // instead of the program: this command, as it is
};

void set_nonblock(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Limits the child's address space; under AddressSanitizer, its allocation size instead.
void limit_address_space(rlim_t bytes)
{
    if (sanitized) {
        const char *was = getenv("ASAN_OPTIONS");
        std::string opt =
            std::string(was ? was : "") +
            ":allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(bytes >> 20);
        setenv("ASAN_OPTIONS", opt.c_str(), 1);
    } else {
        rlimit r = {.rlim_cur = bytes, .rlim_max = bytes};
        setrlimit(RLIMIT_AS, &r);
    }
}

// Runs the program on input through pipes, feeding and draining at once so that neither
// side can stall the other.
Result run(const std::string &input, const Options &o = {})
{
    signal(SIGPIPE, SIG_IGN); // a program that stops reading is no reason for the test to die
    int in[2], out[2], err[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC) | pipe2(out, O_CLOEXEC) | pipe2(err, O_CLOEXEC), 0);
    if (o.nonblocking)
        for (int fd : {in[0], out[1], err[1]})
            set_nonblock(fd);
    Child child(spawn(o.argv.empty() ? command_for(o.program) : o.argv, o.stdin_fd >= 0 ? o.stdin_fd : in[0],
                      o.stdout_fd == closed ? -1
                      : o.stdout_fd >= 0    ? o.stdout_fd
                                            : out[1],
                      err[1], [&] {
                          if (o.address_space)
                              limit_address_space(o.address_space);
                          if (o.ignore_sigpipe)
                              signal(SIGPIPE, SIG_IGN);
                      }));
    close(in[0]);
    close(out[1]);
    close(err[1]);
    set_nonblock(in[1]);
    Result res;
    res.pipe_size_before = fcntl(out[0], F_GETPIPE_SZ);
    size_t sent = 0;
    struct pollfd p[3] = {{.fd = out[0], .events = POLLIN, .revents = 0},
                          {.fd = err[0], .events = POLLIN, .revents = 0},
                          {.fd = in[1], .events = POLLOUT, .revents = 0}};
    std::string *sink[2] = {&res.out, &res.err};
    if (input.empty() || o.stdin_fd >= 0)
        close(in[1]), p[2].fd = -1;
    auto start = std::chrono::steady_clock::now();
    auto since_start = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    };
    while (p[0].fd >= 0 || p[1].fd >= 0) {
        // Each side waits its turn: the reader of the output, the writer of the input.
        bool reading = since_start() >= o.output_pause_ms, writing = since_start() >= o.input_pause_ms;
        struct pollfd q[3] = {p[0], p[1], p[2]};
        if (!reading)
            q[0].fd = -1;
        if (!writing)
            q[2].fd = -1;
        int waited = poll(q, 3, reading && writing ? 60000 : 1);
        if (waited < 0 || (waited == 0 && reading && writing)) {
            ADD_FAILURE() << "the program stopped answering";
            kill(child.pid, SIGKILL);
            break;
        }
        for (int i = 0; i < 2; i++)
            if (q[i].fd >= 0 && q[i].revents) {
                char buf[65536];
                size_t room = i == 0 ? std::min(sizeof buf, o.output_limit - res.out.size()) : sizeof buf;
                ssize_t n = room ? read(p[i].fd, buf, room) : 0;
                if (n > 0) {
                    sink[i]->append(buf, size_t(n));
                } else {
                    if (i == 0) // the program's end of the pipe is closed, or this one given up
                        res.pipe_size_after = fcntl(p[i].fd, F_GETPIPE_SZ);
                    close(p[i].fd);
                    p[i].fd = -1;
                }
            }
        if (q[2].fd >= 0 && q[2].revents) {
            size_t len = input.size() - sent;
            if (o.input_chunk)
                len = std::min(len, o.input_chunk);
            ssize_t n = q[2].revents & POLLOUT ? write(in[1], input.data() + sent, len) : -1;
            if (n > 0)
                sent += size_t(n);
            if (n < 0 || sent == input.size()) // all sent, or the program stopped reading
                close(in[1]), p[2].fd = -1;
            else if (o.input_chunk)
                usleep(1000);
        }
    }
    if (p[2].fd >= 0)
        close(in[1]);
    Exit x = child.wait();
    res.status = x.status;
    res.max_rss_kib = x.max_rss_kib;
    res.cpu_seconds = x.cpu_seconds;
    return res;
}

// What a plain scanf/printf version of the dialogue prints for well-formed input: the
// C library's own strtof and "%f" are the reference.
std::string reference(const std::vector<std::string> &elems)
{
    std::string s = prompt;
    std::vector<float> v;
    for (size_t i = 0; i < elems.size(); i++) {
        s += element_prompt(i);
        v.push_back(strtof(elems[i].c_str(), nullptr) + 1.0f);
    }
    for (size_t i = 0; i < v.size(); i++) {
        char num[64];
        snprintf(num, sizeof num, "%f", double(v[i]));
        s += result(i, num);
    }
    return s;
}

const std::string worked_example = prompt + element_prompt(0) + element_prompt(1) + element_prompt(2) +
                                   result(0, "2.500000") + result(1, "-1.000000") + result(2, "11.000000");

TEST(Dialogo, Table)
{
    const std::string &oom = out_of_memory;
    const std::string long_a(70000, 'a'), long_digits(70000, '1');
    // The input buffer holds a token of 65535 bytes at the most, as the README says.
    const std::string longest_number = std::string(65534, '0') + "5", too_long = "0" + longest_number;
    struct Case {
        std::string in, out, err;
        int status;
    } cases[] = {
        {.in = "3\n1.5\n-2\n10\n", .out = worked_example, .err = "", .status = 0},
        {.in = "3 1.5 -2 10", .out = worked_example, .err = "", .status = 0},
        {.in = "\r\n\t3\v1.5\f-2 10 and the rest is never read",
         .out = worked_example,
         .err = "",
         .status = 0},
        {.in = "0\n", .out = prompt, .err = "", .status = 0},
        {.in = "-0", .out = prompt, .err = "", .status = 0},
        {.in = "1 +2", .out = prompt + element_prompt(0) + result(0, "3.000000"), .err = "", .status = 0},
        {.in = "-1\n1 2 3\n", .out = prompt, .err = oom, .status = 1},
        {.in = "-2147483648", .out = prompt, .err = oom, .status = 1},
        {.in = "2147483648", .out = prompt, .err = oom, .status = 1},
        {.in = "99999999999999999999999", .out = prompt, .err = oom, .status = 1},
        {.in = "", .out = prompt, .err = count_missing, .status = 1},
        {.in = " \n\n ", .out = prompt, .err = count_missing, .status = 1},
        {.in = "abc", .out = prompt, .err = not_a_count("abc"), .status = 1},
        {.in = "3.5 1 2 3", .out = prompt, .err = not_a_count("3.5"), .status = 1},
        {.in = "0x3 1 2 3", .out = prompt, .err = not_a_count("0x3"), .status = 1},
        {.in = "2 1",
         .out = prompt + element_prompt(0) + element_prompt(1),
         .err = element_missing(1),
         .status = 1},
        {.in = "2 1 x",
         .out = prompt + element_prompt(0) + element_prompt(1),
         .err = not_a_number(1, "x"),
         .status = 1},
        {.in = "1 1,5", .out = prompt + element_prompt(0), .err = not_a_number(0, "1,5"), .status = 1},
        {.in = "1 +-1", .out = prompt + element_prompt(0), .err = not_a_number(0, "+-1"), .status = 1},
        // No input byte reaches the terminal as it is.
        {.in = "1 \x1b]0;owned\x07\xff",
         .out = prompt + element_prompt(0),
         .err = not_a_number(0, "\\x1b]0;owned\\x07\\xff"),
         .status = 1},
        // Printable ASCII is ' ' to '~'; the bytes either side of it are escaped.
        {.in = "1 !\x1f~\x7f",
         .out = prompt + element_prompt(0),
         .err = not_a_number(0, "!\\x1f~\\x7f"),
         .status = 1},
        {.in = std::string("\0", 1), .out = prompt, .err = not_a_count("\\x00"), .status = 1},
        {.in = "1 " + long_a,
         .out = prompt + element_prompt(0),
         .err = not_a_number(0, std::string(40, 'a') + "..."),
         .status = 1},
        {.in = "1 " + long_digits,
         .out = prompt + element_prompt(0),
         .err = not_a_number(0, std::string(40, '1') + "..."),
         .status = 1},
        {.in = long_digits, .out = prompt, .err = not_a_count(std::string(40, '1') + "..."), .status = 1},
        {.in = "1 " + longest_number,
         .out = prompt + element_prompt(0) + result(0, "6.000000"),
         .err = "",
         .status = 0},
        {.in = "1 " + too_long,
         .out = prompt + element_prompt(0),
         .err = not_a_number(0, std::string(40, '0') + "..."),
         .status = 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in.substr(0, 60)));
        Result r = run(c.in);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

// The description's edge cases and the specials, as elements.
const std::vector<std::string> edge_elements = {
    "123456789", "16777216", "0.1",          "-1",        "-0.5",
    "0",         "-0",       "3.4028235e38", "1e39",      "-1e39",
    "1e-50",     "-1e-50",   "0x1.8p3",      "inf",       "-Infinity",
    "nan",       "-nan",     "nan(123)",     "0.0078125", "1.000000059604644775390625",
    "-16777217",
};

// 30000 elements as printf writes floats of every kind, and amounts of two decimals.
std::vector<std::string> generated_elements()
{
    std::mt19937_64 rng(4);
    const char *formats[] = {"%.0f", "%.2f", "%.6f", "%.9g", "%e", "%a", "%+.3g"};
    std::vector<std::string> elems;
    for (int i = 0; i < 30000; i++) {
        uint32_t b = uint32_t(rng());
        float x;
        memcpy(&x, &b, sizeof x);
        if (std::isnan(x))
            x = 1.0f;
        if (rng() % 2)
            x = float(int64_t(rng() % 2000001) - 1000000) / 100.0f;
        char s[128];
        snprintf(s, sizeof s, formats[rng() % std::size(formats)], double(x));
        elems.push_back(s);
    }
    return elems;
}

// The count and the elements, seven a line.
std::string input_of(const std::vector<std::string> &elems)
{
    std::string in = std::to_string(elems.size());
    for (size_t i = 0; i < elems.size(); i++)
        in += (i % 7 ? " " : "\n") + elems[i];
    return in + "\n";
}

TEST(Dialogo, ValuesAreSinglePrecisionAndPrintedAsPrintfDoes)
{
    // Output of well-formed input is what the C library prints, byte for byte.
    Result r = run(input_of(edge_elements));
    EXPECT_EQ(r.out, reference(edge_elements));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(result(0, "123456792.000000")), std::string::npos);
}

TEST(Dialogo, MatchesTheCLibraryOnGeneratedInput)
{
    const std::vector<std::string> elems = generated_elements();
    Result r = run(input_of(elems));
    EXPECT_TRUE(r.out == reference(elems)) << "output differs from the C library's";
    EXPECT_EQ(r.status, 0);
}

TEST(Dialogo, MatchesTheStdioVersionBuiltForThisMachine)
{
    // The plain scanf/printf dialogue, built by the same compiler for the same machine, on
    // the well-formed inputs above. glibc's scanf leaves the input after "nan(123)" unread.
    std::vector<std::string> edges = edge_elements;
    std::erase(edges, "nan(123)");
    const std::string inputs[] = {"3\n1.5\n-2\n10\n", "3 1.5 -2 10", "0", input_of(edges),
                                  input_of(generated_elements())};
    for (const std::string &in : inputs) {
        SCOPED_TRACE(testing::PrintToString(in.substr(0, 60)));
        Result ours = run(in), stdio = run(in, {.program = STDIO_DIALOGUE_BIN});
        EXPECT_EQ(stdio.status, 0);
        EXPECT_TRUE(ours.out == stdio.out) << "output differs from the stdio version's";
        EXPECT_EQ(ours.status, 0);
    }
}

TEST(Dialogo, ACountWhoseByteSizeExceedsSizeTIsRefused)
{
    if (sizeof(size_t) > sizeof(uint32_t))
        GTEST_SKIP() << "a 64-bit size_t holds the byte size of every count";
    // 2^30 elements are 2^32 bytes: one more than a 32-bit size_t holds, not a block of 0.
    std::string numbers;
    for (int i = 0; i < 300000; i++)
        numbers += "1 ";
    for (const char *count : {"1073741824", "1073741825", "2147483647"}) {
        SCOPED_TRACE(count);
        Result r = run(std::string(count) + "\n" + numbers);
        EXPECT_TRUE(r.out == prompt) << "the prompt and " << r.out.size() - prompt.size() << " bytes more";
        EXPECT_EQ(r.err, out_of_memory);
        EXPECT_EQ(r.status, 1);
    }
}

TEST(Dialogo, LostOutputIsAnError)
{
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    Result r = run("3 1.5 -2 10", {.stdout_fd = full});
    close(full);
    EXPECT_EQ(r.err, write_error("No space left on device"));
    EXPECT_EQ(r.status, 1);

    if (!wrapped()) { // a wrapper may need standard output itself
        r = run("3 1.5 -2 10", {.stdout_fd = closed});
        EXPECT_EQ(r.err, write_error("Bad file descriptor"));
        EXPECT_EQ(r.status, 1);
    }
}

TEST(Dialogo, ReadErrorIsReported)
{
    int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    Result r = run("", {.stdin_fd = dir});
    close(dir);
    EXPECT_EQ(r.out, prompt);
    EXPECT_EQ(r.err, read_error("Is a directory"));
    EXPECT_EQ(r.status, 1);
}

TEST(Dialogo, RefusedAllocation)
{
    if (wrapped() || emulator)
        GTEST_SKIP() << "a wrapper or an emulator needs more address space than the limit leaves";
    // 4 GB cannot be had within 256 MiB of address space.
    Result r = run("1000000000\n1 2 3\n", {.address_space = rlim_t(256) << 20});
    EXPECT_EQ(r.out, prompt);
    if (sanitized) // which warns of the refusal on a line of its own first
        r.err.erase(0, r.err.find('\n') + 1);
    EXPECT_EQ(r.err, out_of_memory);
    EXPECT_EQ(r.status, 1);
}

TEST(Dialogo, HugeVectorIsTouchedOnlyAsElementsArrive)
{
    if (wrapped() || sanitized || emulator)
        GTEST_SKIP() << "the wrapper's, sanitizer's or emulator's own memory would be measured";
    Result r = run("500000000\n1 2 3\n");
    EXPECT_EQ(r.err, element_missing(3));
    EXPECT_EQ(r.status, 1);
    EXPECT_LT(r.max_rss_kib, 16 * 1024) << "the 2 GB vector was touched";
}

// --- the settings that parent programs create ------------------------------------------

// n generated elements, as a script would pipe them.
std::string many_elements(int n)
{
    std::mt19937 rng(8);
    std::string in = std::to_string(n) + "\n";
    for (int i = 0; i < n; i++)
        in += std::to_string(int(rng() % 2000001) - 1000000) + "." + std::to_string(rng() % 100) +
              (i % 8 == 7 ? "\n" : " ");
    return in;
}

TEST(Dialogo, NonBlockingPipesLoseNothing)
{
    const std::string in = many_elements(100000); // about 4 MB of results, many pipefuls
    Result blocking = run(in);
    ASSERT_EQ(blocking.status, 0);
    struct Case {
        const char *name;
        Options options;
    } cases[] = {
        {.name = "a slow writer", .options = {.nonblocking = true, .input_chunk = 4096}},
        {.name = "input that starts late", .options = {.nonblocking = true, .input_pause_ms = 300}},
        {.name = "a late reader", .options = {.nonblocking = true, .output_pause_ms = 300}},
        {.name = "all three",
         .options =
             {.nonblocking = true, .input_pause_ms = 100, .input_chunk = 4096, .output_pause_ms = 300}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Result r = run(in, c.options);
        EXPECT_TRUE(r.out == blocking.out) << r.out.size() << " of " << blocking.out.size() << " bytes";
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Dialogo, ALargeRunThroughAPipeAsksForALargerOne)
{
    // 100000 elements write some 3 MB, many pipefuls of 64 KiB; two write some 60 bytes, and
    // 2000 about one pipeful, not worth a larger pipe.
    const std::string large = many_elements(100000), small = "2 1.5 -2";
    const int asked = 1 << 20;
    Result big = run(large), little = run(small), one_pipeful = run(many_elements(2000));
    EXPECT_EQ(little.pipe_size_after, little.pipe_size_before) << "a small run leaves the pipe alone";
    EXPECT_EQ(one_pipeful.pipe_size_after, one_pipeful.pipe_size_before) << "so does one of a pipeful";
    if (big.pipe_size_before < asked)
        EXPECT_EQ(big.pipe_size_after, asked);
    else
        EXPECT_EQ(big.pipe_size_after, big.pipe_size_before) << "the pipe is already large";
    // The same bytes either way: what the stdio version prints.
    EXPECT_EQ(little.out, prompt + element_prompt(0) + element_prompt(1) + result(0, "2.500000") +
                              result(1, "-1.000000"));
    EXPECT_EQ(big.status, 0);
    EXPECT_TRUE(big.out == run(large, {.program = STDIO_DIALOGUE_BIN}).out) << "output differs from stdio's";
}

TEST(Dialogo, WaitingForInputCostsNoProcessorTime)
{
    if (wrapped() || sanitized || emulator)
        GTEST_SKIP() << "the wrapper's, sanitizer's or emulator's own start-up would be measured";
    // Half a second with nothing to read on a non-blocking pipe: a busy loop would spend it.
    Result r = run("1 2", {.nonblocking = true, .input_pause_ms = 500});
    EXPECT_EQ(r.out, prompt + element_prompt(0) + result(0, "3.000000"));
    EXPECT_EQ(r.status, 0);
    EXPECT_LT(r.cpu_seconds, 0.1);
}

TEST(Dialogo, AFailedWriteOfTheResultsEndsTheRun)
{
    // The reader goes away during the first prompts, or among the results: SIGPIPE ends the
    // run, or, ignored, the write says EPIPE.
    struct Case {
        size_t limit;
        bool ignore_sigpipe;
        std::string err;
        int status;
    } cases[] = {
        {.limit = 100, .ignore_sigpipe = true, .err = write_error("Broken pipe"), .status = 1},
        {.limit = 100, .ignore_sigpipe = false, .err = "", .status = 128 + SIGPIPE},
        {.limit = 6000000, .ignore_sigpipe = true, .err = write_error("Broken pipe"), .status = 1},
        {.limit = 6000000, .ignore_sigpipe = false, .err = "", .status = 128 + SIGPIPE},
    };
    const std::string in = many_elements(200000); // about 7.6 MB: half of it prompts
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + (c.ignore_sigpipe ? " bytes, SIGPIPE ignored" : " bytes"));
        Result r = run(in, {.output_limit = c.limit, .ignore_sigpipe = c.ignore_sigpipe});
        EXPECT_EQ(r.out.size(), c.limit);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

// --- through a pipe, however its reader takes the bytes --------------------------------

// How the reader takes the program's output from its end of the pipe.
enum class Taker {
    cat,            // reads 64 KiB at a time as they come
    late_dd,        // waits 300 ms, then reads 512 bytes at a time
    tee_after_exit, // tee(2)s it into pipes of its own, read only once the program has exited
    splice_to_file, // splice(2)s it into a file
};

struct Piping {
    Taker taker = Taker::cat;
    int pipe_size = 0;        // the pipe's, if not left as it is made
    bool nonblocking = false; // the program's end of it has O_NONBLOCK set
    int vmsplice_refusal = 0; // the errno with which the kernel refuses vmsplice, if it does
};

// In the child, for itself and the program it becomes: the kernel refuses F_SETPIPE_SZ, as past
// the pipe budget, so that the pipe keeps its size, and vmsplice where refusal is set, as a
// filter or an old kernel does. Both run on this machine's system calls, so the filter need
// not check their architecture.
void refuse_in_child(int refusal)
{
    constexpr uint32_t nr = offsetof(seccomp_data, nr);
    constexpr uint32_t cmd =
        offsetof(seccomp_data, args[1]) + (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0);
    std::vector<sock_filter> f = {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, nr)};
    if (refusal) {
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_vmsplice, 0, 1));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | uint32_t(refusal)));
    }
#ifdef __NR_fcntl64 // where glibc's fcntl calls it
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fcntl64, 1, 0));
#endif
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fcntl, 0, 3));
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, cmd));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_SETPIPE_SZ, 0, 1));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog prog = {.len = uint16_t(f.size()), .filter = f.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0)
        _exit(126); // the case would test something else
}

// How long the late reader waits before it reads.
constexpr double late_dd_pause_s = 0.3;

// Everything that comes from fd, read n bytes at a time.
std::string read_all(int fd, size_t n)
{
    std::string got;
    std::vector<char> buf(n);
    for (ssize_t r; (r = read(fd, buf.data(), n)) != 0;)
        if (r > 0)
            got.append(buf.data(), size_t(r));
        else if (errno != EINTR)
            break;
    return got;
}

// Tees fd into pipes of 1 MiB of its own, a new one as each fills, and reads them once the
// child has exited: they hold the pages that the program handed over, after it has gone on.
std::string tee_after_exit(int fd, Child &child, Exit &x)
{
    std::vector<int> kept; // the read ends
    int p[2] = {-1, -1};
    char skip[65536];
    for (struct pollfd q = {.fd = fd, .events = POLLIN, .revents = 0}; poll(&q, 1, 60000) > 0;) {
        if (p[1] < 0) {
            EXPECT_EQ(pipe2(p, O_CLOEXEC), 0);
            fcntl(p[1], F_SETPIPE_SZ, 1 << 20);
            kept.push_back(p[0]);
        }
        ssize_t n = tee(fd, p[1], SIZE_MAX, SPLICE_F_NONBLOCK); // fd has bytes: EAGAIN is a full pipe
        if (n == 0)
            break; // the program's end is closed
        if (n < 0) {
            close(p[1]);
            p[1] = -1;
            continue;
        }
        for (ssize_t left = n, r; left > 0; left -= r) // the bytes teed are taken from fd
            if ((r = read(fd, skip, size_t(std::min<ssize_t>(left, sizeof skip)))) <= 0)
                return ADD_FAILURE() << "the teed bytes could not be read", "";
    }
    if (p[1] >= 0)
        close(p[1]);
    x = child.wait();
    std::string got;
    for (int k : kept) {
        got += read_all(k, 65536);
        close(k);
    }
    return got;
}

// Splices fd into a new file until its end, and returns the file's bytes.
std::string splice_to_file(int fd)
{
    FILE *f = tmpfile();
    if (!f)
        return ADD_FAILURE() << "no temporary file", "";
    for (ssize_t n; (n = splice(fd, nullptr, fileno(f), nullptr, 1 << 20, SPLICE_F_MOVE)) != 0;)
        if (n < 0 && errno != EINTR)
            return ADD_FAILURE() << "splice: " << strerror(errno), fclose(f), "";
    std::string got;
    for (off_t at = 0;;) {
        char buf[65536];
        ssize_t n = pread(fileno(f), buf, sizeof buf, at);
        if (n <= 0)
            break;
        got.append(buf, size_t(n));
        at += n;
    }
    fclose(f);
    return got;
}

// Runs the program on input from a file, its output through a pipe as o makes it and taken
// as o says.
Result run_piped(const std::string &input, const Piping &o)
{
    FILE *in = tmpfile();
    int out[2], err[2];
    if (!in || fwrite(input.data(), 1, input.size(), in) != input.size() || fflush(in) != 0 ||
        pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return ADD_FAILURE() << "no file or pipes for the run", Result{};
    rewind(in);
    if (o.pipe_size)
        fcntl(out[1], F_SETPIPE_SZ, o.pipe_size);
    if (o.nonblocking)
        set_nonblock(out[1]);
    Child child(spawn(command(), fileno(in), out[1], err[1], [&] {
        if (!emulator) // which refuses a filter
            refuse_in_child(o.vmsplice_refusal);
    }));
    close(out[1]);
    close(err[1]);
    Result res;
    Exit x{};
    switch (o.taker) {
    case Taker::cat: res.out = read_all(out[0], 65536); break;
    case Taker::late_dd:
        usleep(useconds_t(late_dd_pause_s * 1e6));
        res.out = read_all(out[0], 512);
        break;
    case Taker::tee_after_exit: res.out = tee_after_exit(out[0], child, x); break;
    case Taker::splice_to_file: res.out = splice_to_file(out[0]); break;
    }
    res.pipe_size_after = fcntl(out[0], F_GETPIPE_SZ);
    close(out[0]);
    if (child.pid > 0)
        x = child.wait();
    res.err = read_all(err[0], 4096);
    close(err[0]);
    fclose(in);
    res.status = x.status;
    res.cpu_seconds = x.cpu_seconds;
    return res;
}

TEST(Dialogo, ThroughAPipeEveryReaderGetsTheBytesWritten)
{
    // Some 5.6 MB of output, the buffers of several mappings handed to the pipe.
    const std::string in = many_elements(150000);
    const std::string want = run(in, {.program = STDIO_DIALOGUE_BIN}).out;
    const int sizes[] = {4096, 65536, 1 << 20};
    const Taker takers[] = {Taker::cat, Taker::late_dd, Taker::tee_after_exit, Taker::splice_to_file};
    const char *names[] = {"cat", "dd bs=512 after a pause", "tee, read after the exit", "splice to a file"};
    std::vector<Piping> cases;
    for (int size : sizes)
        for (Taker t : takers)
            cases.push_back({.taker = t, .pipe_size = size});
    for (Taker t : {Taker::late_dd, Taker::tee_after_exit})
        cases.push_back({.taker = t, .pipe_size = 65536, .nonblocking = true});
    for (const Piping &c : cases) {
        SCOPED_TRACE(std::string(names[int(c.taker)]) + ", a pipe of " + std::to_string(c.pipe_size) +
                     (c.nonblocking ? ", non-blocking" : ""));
        Result r = run_piped(in, c);
        EXPECT_TRUE(r.out == want) << r.out.size() << " of " << want.size() << " bytes, or others";
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
        if (!emulator) { // where the pipe keeps its size; under the emulator it grows, as asked
            EXPECT_EQ(r.pipe_size_after, c.pipe_size);
        }
        // A full pipe is waited on, not tried again and again: the reader's pause costs no time.
        if (c.taker == Taker::late_dd && !emulator && !sanitized && !wrapped()) {
            EXPECT_LT(r.cpu_seconds, late_dd_pause_s / 3) << "the program spun while the reader paused";
        }
    }
}

TEST(Dialogo, WhereVmspliceIsRefusedTheCopyLosesNothing)
{
    if (emulator)
        GTEST_SKIP() << "the emulator refuses the filter that refuses vmsplice";
    const std::string in = many_elements(150000);
    const std::string want = run(in, {.program = STDIO_DIALOGUE_BIN}).out;
    for (int refusal : {ENOSYS, EPERM, EINVAL}) {
        SCOPED_TRACE(strerror(refusal));
        Result r =
            run_piped(in, {.taker = Taker::tee_after_exit, .pipe_size = 65536, .vmsplice_refusal = refusal});
        EXPECT_TRUE(r.out == want) << r.out.size() << " of " << want.size() << " bytes, or others";
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

// How finely the address space is measured.
constexpr rlim_t address_space_step = rlim_t(64) << 10;

// The smallest address space, to address_space_step, in which a program runs "3 1 2 3" to the end.
rlim_t smallest_address_space(const std::vector<std::string> &argv)
{
    signal(SIGPIPE, SIG_IGN); // a program that could not start is no reason for the test to die
    auto completes = [&](rlim_t limit) {
        int in[2], out[2];
        EXPECT_EQ(pipe2(in, O_CLOEXEC) | pipe2(out, O_CLOEXEC), 0);
        Child child(spawn(argv, in[0], out[1], -1, [&] {
            rlimit r = {.rlim_cur = limit, .rlim_max = limit};
            setrlimit(RLIMIT_AS, &r);
        }));
        close(in[0]);
        close(out[1]);
        if (write(in[1], "3 1 2 3", 7) != 7) {
            // Under too tight a limit the program may not have started: nobody reads.
        }
        close(in[1]);
        std::string got;
        char buf[4096];
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
            got.append(buf, size_t(n));
        close(out[0]);
        return child.wait().status == 0 && got.ends_with(result(2, "4.000000"));
    };
    rlim_t lo = 0, hi = rlim_t(256) << 20;
    while (hi - lo > address_space_step) {
        rlim_t mid = (lo + hi) / 2 / address_space_step * address_space_step;
        (completes(mid) ? hi : lo) = mid;
    }
    return hi;
}

TEST(Dialogo, RunsInTheAddressSpaceOfAPlainStdioVersion)
{
    if (wrapped() || sanitized || emulator)
        GTEST_SKIP() << "a wrapper, a sanitizer or an emulator needs address space of its own";
    rlim_t stdio = smallest_address_space({STDIO_DIALOGUE_BIN}), ours = smallest_address_space(command());
    RecordProperty("stdio_kib", int(stdio >> 10));
    RecordProperty("ours_kib", int(ours >> 10));
    printf("smallest RLIMIT_AS: stdio version %.2f MiB, this program %.2f MiB\n", double(stdio) / 1048576,
           double(ours) / 1048576);
    EXPECT_LE(ours, stdio + (rlim_t(1) << 20));
    // A step below it, the program starts but its heap cannot grow (malloc's first growth is
    // some 132 KiB): even a vector of one element is refused, and a count of 0 needs none.
    struct Case {
        std::string in, out, err;
        int status;
    } tight[] = {
        {.in = "0", .out = prompt, .err = "", .status = 0},
        {.in = "1 5", .out = prompt, .err = out_of_memory, .status = 1},
    };
    for (const Case &c : tight) {
        SCOPED_TRACE(c.in);
        Result r = run(c.in, {.address_space = ours - address_space_step});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
    // Within that and 1 MiB more, a large run's vector fits, but not the mapping that its
    // results would be handed to the pipe from: the copy takes them, as on a system without it.
    const std::string in = many_elements(150000);
    Result r = run(in, {.address_space = ours + (rlim_t(1) << 20)});
    EXPECT_TRUE(r.out == run(in, {.program = STDIO_DIALOGUE_BIN}).out) << "output differs from stdio's";
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(Dialogo, NeedsLibcAlone)
{
    if (sanitized)
        GTEST_SKIP() << "the sanitizers' runtimes are libraries of their own";
    FILE *f = popen("readelf -d '" INC_VETT_BIN "'", "r");
    ASSERT_TRUE(f);
    std::vector<std::string> needed;
    char line[512];
    while (fgets(line, sizeof line, f)) {
        std::string s = line;
        size_t a = s.find("(NEEDED)"), b = s.find('['), e = s.find(']');
        if (a != std::string::npos && b != std::string::npos && e > b)
            needed.push_back(s.substr(b + 1, e - b - 1));
    }
    ASSERT_EQ(pclose(f), 0) << "readelf failed";
    EXPECT_EQ(needed, std::vector<std::string>{"libc.so.6"});
}

// --- a person, or a program, answering each prompt as it appears -----------------------

// Reads from fd until the text seen so far ends with want; false after ten quiet seconds.
bool wait_for(int fd, std::string &seen, const std::string &want)
{
    while (seen.size() < want.size() || seen.compare(seen.size() - want.size(), want.size(), want) != 0) {
        struct pollfd p = {.fd = fd, .events = POLLIN, .revents = 0};
        char buf[4096];
        ssize_t n;
        if (poll(&p, 1, 10000) <= 0 || (n = read(fd, buf, sizeof buf)) <= 0)
            return false;
        seen.append(buf, size_t(n));
    }
    return true;
}

// The worked example, each answer sent only once its prompt is there to be seen.
void converse(int to, int from, std::string &seen)
{
    const std::string answers[] = {"3", "1.5", "-2", "10"};
    const std::string prompts[] = {prompt, element_prompt(0), element_prompt(1), element_prompt(2)};
    for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(wait_for(from, seen, prompts[i])) << "no prompt " << prompts[i] << " in: " << seen;
        std::string line = answers[i] + "\n";
        ASSERT_EQ(write(to, line.data(), line.size()), ssize_t(line.size()));
    }
    ASSERT_TRUE(wait_for(from, seen, result(2, "11.000000"))) << seen;
}

TEST(Dialogo, OverPipesEachPromptArrivesBeforeTheProgramWaits)
{
    int in[2], out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC) | pipe2(out, O_CLOEXEC), 0);
    Child child(spawn(command(), in[0], out[1], 2));
    close(in[0]);
    close(out[1]);
    std::string seen;
    converse(in[1], out[0], seen);
    if (HasFatalFailure())
        return; // the child is killed and reaped on the way out
    close(in[1]);
    char c;
    EXPECT_EQ(read(out[0], &c, 1), 0) << "nothing follows the last result";
    close(out[0]);
    EXPECT_EQ(seen, worked_example);
    EXPECT_EQ(child.wait().status, 0);
}

// Writes n bytes from s to fd, as many calls as it takes, until done or refused.
void write_all(int fd, const char *s, size_t n)
{
    while (n > 0) {
        ssize_t r = write(fd, s, n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return; // the program has gone
        s += r;
        n -= size_t(r);
    }
}

TEST(Dialogo, ThroughAPipeALargeRunShowsEachPromptBeforeItWaits)
{
    // The first 40000 of 150000 elements, and only then the rest: the pipe takes the output's
    // pages by reference, the prompt for element 40000 among them, before the program waits.
    signal(SIGPIPE, SIG_IGN); // a program that stops reading is no reason for the test to die
    const std::string in = many_elements(150000), want = run(in, {.program = STDIO_DIALOGUE_BIN}).out;
    size_t cut = 0;
    for (int lines = 0; lines < 1 + 40000 / 8; lines++) // the count's line, then eight elements a line
        cut = in.find('\n', cut) + 1;
    int to[2], from[2];
    ASSERT_EQ(pipe2(to, O_CLOEXEC) | pipe2(from, O_CLOEXEC), 0);
    Child child(spawn(command(), to[0], from[1], 2));
    close(to[0]);
    close(from[1]);
    std::string seen;
    std::thread first([&] { write_all(to[1], in.data(), cut); });
    bool shown = wait_for(from[0], seen, element_prompt(40000));
    first.join();
    EXPECT_TRUE(shown) << "the prompt for element 40000 never came";
    EXPECT_TRUE(seen.size() == want.find(element_prompt(40000)) + element_prompt(40000).size() &&
                want.starts_with(seen))
        << seen.size() << " bytes, or others";
    std::thread rest([&] {
        write_all(to[1], in.data() + cut, in.size() - cut);
        close(to[1]);
    });
    seen += read_all(from[0], 65536);
    rest.join();
    close(from[0]);
    EXPECT_TRUE(seen == want) << seen.size() << " of " << want.size() << " bytes, or others";
    EXPECT_EQ(child.wait().status, 0);
}

// Starts the program on a new pseudo-terminal of 24 by 80; its descriptors are set
// non-blocking first if asked, as a parent may leave a terminal.
pid_t start_on_terminal(int *master, bool nonblocking = false)
{
    struct winsize ws = {.ws_row = 24, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
    pid_t pid = forkpty(master, nullptr, nullptr, &ws);
    if (pid == 0) {
        if (nonblocking)
            set_nonblock(0); // one open terminal: 1 and 2 share the flag
        signal(SIGPIPE, SIG_DFL);
        exec_argv(command());
    }
    return pid;
}

// What the terminal showed, its echo of the typed lines included, with "\r\n" as "\n".
std::string screen(const std::string &seen)
{
    std::string s;
    for (size_t i = 0; i < seen.size(); i++)
        if (!(seen[i] == '\r' && i + 1 < seen.size() && seen[i + 1] == '\n'))
            s += seen[i];
    return s;
}

TEST(Dialogo, OnATerminalTheScreenReadsAsADialogue)
{
    for (bool nonblocking : {false, true}) {
        SCOPED_TRACE(nonblocking ? "non-blocking terminal" : "terminal");
        int master;
        Child child(start_on_terminal(&master, nonblocking));
        ASSERT_GE(child.pid, 0);
        std::string seen;
        converse(master, master, seen);
        if (HasFatalFailure())
            return; // the child is killed and reaped on the way out
        EXPECT_EQ(child.wait().status, 0);
        // Each typed line is echoed, so an empty line comes before each element prompt.
        EXPECT_EQ(screen(seen), prompt + "3\n" + element_prompt(0) + "1.5\n" + element_prompt(1) + "-2\n" +
                                    element_prompt(2) + "10\n" + result(0, "2.500000") +
                                    result(1, "-1.000000") + result(2, "11.000000"));
        close(master);
    }
}

// A person at the terminal: each step waits until the screen ends with its text, then
// types its keys: at once, or one line at a time, gap_ms apart, as a paste that a terminal
// emulator delivers in pieces over a network link. A step that waits for a prompt below the
// Enter that the screen echoed waits for '\n' + element_prompt(i): the newline as a char, since
// GCC 12 at -O3 warns of an overlap that cannot be (-Wrestrict, GCC bug 105329) where a string
// of one character is put before a temporary std::string.
struct Step {
    std::string until, keys;
    int gap_ms = 0;
};

// The keys of a step as they reach the terminal: whole, or in pieces of one line.
std::vector<std::string> pieces_of(const Step &s)
{
    if (s.gap_ms == 0)
        return {s.keys};
    std::vector<std::string> pieces;
    for (size_t i = 0; i < s.keys.size();) {
        size_t nl = s.keys.find('\n', i);
        size_t end = nl == std::string::npos ? s.keys.size() : nl + 1;
        pieces.push_back(s.keys.substr(i, end - i));
        i = end;
    }
    return pieces;
}

// Reads the terminal into seen until its screen ends with until; false, with a failure, if it
// does not within 10 s of quiet or the program goes.
bool shown_until(int master, std::string &seen, const std::string &until)
{
    while (!screen(seen).ends_with(until)) {
        struct pollfd p = {.fd = master, .events = POLLIN, .revents = 0};
        char buf[4096];
        ssize_t n;
        if (poll(&p, 1, 10000) <= 0 || (n = read(master, buf, sizeof buf)) <= 0) {
            ADD_FAILURE() << "never on screen: " << testing::PrintToString(until) << " in "
                          << testing::PrintToString(screen(seen));
            return false;
        }
        seen.append(buf, size_t(n));
    }
    return true;
}

// Types keys at the terminal as it takes them, reading its screen into seen meanwhile, so that
// neither side waits on the other however many keys there are; false, with a failure, if the
// terminal takes nothing for 10 s.
bool typed(int master, std::string &seen, const std::string &keys)
{
    int flags = fcntl(master, F_GETFL);
    fcntl(master, F_SETFL, flags | O_NONBLOCK);
    size_t sent = 0;
    while (sent < keys.size()) {
        struct pollfd p = {.fd = master, .events = POLLIN | POLLOUT, .revents = 0};
        if (poll(&p, 1, 10000) <= 0 || (p.revents & (POLLHUP | POLLERR))) {
            ADD_FAILURE() << "the terminal took " << sent << " of " << keys.size() << " bytes";
            break;
        }
        char buf[65536];
        ssize_t n;
        if ((p.revents & POLLIN) && (n = read(master, buf, sizeof buf)) > 0)
            seen.append(buf, size_t(n));
        if ((p.revents & POLLOUT) && (n = write(master, keys.data() + sent, keys.size() - sent)) > 0)
            sent += size_t(n);
    }
    fcntl(master, F_SETFL, flags);
    return sent == keys.size();
}

// Whether keys are a paste of several lines that the terminal's queue holds whole, echoed as
// typed: printable bytes and newlines.
bool arrives_whole(const std::string &keys)
{
    constexpr size_t queue_part = 1024; // well within the line discipline's 4096 bytes
    size_t nl = keys.find('\n');
    return keys.size() <= queue_part && nl != std::string::npos && nl + 1 < keys.size() &&
           std::all_of(keys.begin(), keys.end(), [](char c) { return c == '\n' || (c >= ' ' && c <= '~'); });
}

// A paste delivered whole before the program reads on: the terminal takes a write in one piece,
// but wakes a reader at the first newline, and on a loaded machine the program may then print
// before the terminal has echoed the rest. So the program is stopped while the paste goes in and
// its whole echo shows, as when a paste arrives while the program is busy; false, with a
// failure, where that fails.
bool pasted_whole(int master, pid_t pid, std::string &seen, const std::string &keys)
{
    int st = 0;
    if (kill(pid, SIGSTOP) != 0 || waitpid(pid, &st, WUNTRACED) != pid || !WIFSTOPPED(st)) {
        ADD_FAILURE() << "the program could not be stopped for a paste";
        return false;
    }
    bool ok = typed(master, seen, keys) && shown_until(master, seen, keys);
    kill(pid, SIGCONT);
    return ok;
}

// Runs the steps on a new terminal; returns the exit status, with the whole screen in shown.
int type_at_terminal(const std::vector<Step> &steps, std::string *shown)
{
    int master;
    Child child(start_on_terminal(&master));
    EXPECT_GE(child.pid, 0);
    std::string seen;
    for (const Step &s : steps) {
        if (!shown_until(master, seen, s.until))
            kill(child.pid, SIGKILL);
        const std::vector<std::string> pieces = pieces_of(s);
        for (size_t j = 0; j < pieces.size(); j++) {
            if (j > 0)
                usleep(useconds_t(s.gap_ms) * 1000);
            if (!(arrives_whole(pieces[j]) ? pasted_whole(master, child.pid, seen, pieces[j])
                                           : typed(master, seen, pieces[j])))
                kill(child.pid, SIGKILL);
        }
    }
    // The rest of the screen, read as it comes, so that the program never waits to write it: a
    // terminal's master reads EIO once the program has gone.
    char buf[65536];
    for (ssize_t n;;) {
        struct pollfd p = {.fd = master, .events = POLLIN, .revents = 0};
        if (poll(&p, 1, 10000) <= 0) {
            ADD_FAILURE() << "the program neither wrote nor ended for 10 s";
            kill(child.pid, SIGKILL);
            break;
        }
        if ((n = read(master, buf, sizeof buf)) <= 0)
            break;
        seen.append(buf, size_t(n));
    }
    int status = child.wait().status;
    close(master);
    *shown = screen(seen);
    return status;
}

TEST(Dialogo, AtATerminalATypoIsAskedAgain)
{
    const std::string ctrl_d = "\x04";
    struct Case {
        const char *name;
        std::vector<Step> steps;
        std::string screen;
        int status;
    } cases[] = {
        {.name = "a typo in an element, then the good value",
         .steps = {{.until = prompt, .keys = "2\n"},
                   {.until = '\n' + element_prompt(0), .keys = "1,5\n"},
                   {.until = not_a_number(0, "1,5") + element_prompt(0), .keys = "1.5\n"},
                   {.until = '\n' + element_prompt(1), .keys = "2\n"}},
         .screen = prompt + "2\n" + element_prompt(0) + "1,5\n" + not_a_number(0, "1,5") + element_prompt(0) +
                   "1.5\n" + element_prompt(1) + "2\n" + result(0, "2.500000") + result(1, "3.000000"),
         .status = 0},
        {.name = "a typo in the count",
         .steps = {{.until = prompt, .keys = "x\n"},
                   {.until = not_a_count("x") + prompt, .keys = "1\n"},
                   {.until = '\n' + element_prompt(0), .keys = "5\n"}},
         .screen = prompt + "x\n" + not_a_count("x") + prompt + "1\n" + element_prompt(0) + "5\n" +
                   result(0, "6.000000"),
         .status = 0},
        {.name = "a bad token in the middle of a line drops the rest of it",
         .steps = {{.until = prompt, .keys = "3\n"},
                   {.until = '\n' + element_prompt(0), .keys = "1 x 2\n"},
                   {.until = not_a_number(1, "x") + element_prompt(1), .keys = "2\n"},
                   {.until = '\n' + element_prompt(2), .keys = "3\n"}},
         // The prompt for element 1 stands before x is refused: the message takes a new line.
         .screen = prompt + "3\n" + element_prompt(0) + "1 x 2\n" + element_prompt(1) + "\n" +
                   not_a_number(1, "x") + element_prompt(1) + "2\n" + element_prompt(2) + "3\n" +
                   result(0, "2.000000") + result(1, "3.000000") + result(2, "4.000000"),
         .status = 0},
        {.name = "Ctrl-D at an element prompt ends the run on a line of its own",
         .steps = {{.until = prompt, .keys = "2\n"}, {.until = '\n' + element_prompt(0), .keys = ctrl_d}},
         .screen = prompt + "2\n" + element_prompt(0) + "\n" + element_missing(0),
         .status = 1},
        {.name = "a negative count is no typo",
         .steps = {{.until = prompt, .keys = "-1\n"}},
         .screen = prompt + "-1\n" + out_of_memory,
         .status = 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string shown;
        EXPECT_EQ(type_at_terminal(c.steps, &shown), c.status);
        EXPECT_EQ(shown, c.screen);
    }
}

// A person answering element prompts one at a time from index first on, the first once the
// screen ends with after and that prompt; with what those answers put on the screen.
std::vector<Step> answer_each(const std::string &after, size_t first, const std::vector<std::string> &answers)
{
    std::vector<Step> steps;
    for (size_t j = 0; j < answers.size(); j++)
        steps.push_back({.until = (j == 0 ? after : answers[j - 1] + "\n") + element_prompt(first + j),
                         .keys = answers[j] + "\n"});
    return steps;
}

std::string answered(size_t first, const std::vector<std::string> &answers)
{
    std::string s;
    for (size_t j = 0; j < answers.size(); j++)
        s += element_prompt(first + j) + answers[j] + "\n";
    return s;
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Typed ahead or pasted, the lines arrive in one write: the terminal echoes them all at once,
// after the prompt that stands but before the ones that follow, so each of those leaves the
// cursor after it when the line it waits for is read, and a message then takes a new line.
// After a typo's message, no line typed ahead of it is an answer: they are dropped, counted,
// and the answers are typed after it.
TEST(Dialogo, AtATerminalLinesTypedAheadOfAMessageAreDropped)
{
    const std::vector<std::string> one_two_three = {"1", "2", "3"};
    const std::string two_three_four = result(0, "2.000000") + result(1, "3.000000") + result(2, "4.000000");
    struct Case {
        const char *name;
        std::vector<Step> steps;
        std::string screen;
    } cases[] = {
        {.name = "typed ahead without a typo",
         .steps = {{.until = prompt, .keys = "3\n1\n2\n3\n"}},
         .screen = prompt + "3\n1\n2\n3\n" + element_prompt(0) + element_prompt(1) + element_prompt(2) +
                   two_three_four},
        {.name = "a typo in the count, then two lines",
         .steps = std::vector<Step>{{.until = prompt, .keys = "x\n1\n5\n"},
                                    {.until = not_a_count("x") + dropped_ahead(2) + prompt, .keys = "1\n"}} +
                  answer_each("1\n", 0, {"5"}),
         .screen = prompt + "x\n1\n5\n" + not_a_count("x") + dropped_ahead(2) + prompt + "1\n" +
                   answered(0, {"5"}) + result(0, "6.000000")},
        {.name = "a typo in the first element, then one line",
         .steps = std::vector<Step>{{.until = prompt, .keys = "1\nx\n5\n"}} +
                  answer_each(not_a_number(0, "x") + dropped_ahead(1), 0, {"5"}),
         .screen = prompt + "1\nx\n5\n" + element_prompt(0) + "\n" + not_a_number(0, "x") + dropped_ahead(1) +
                   answered(0, {"5"}) + result(0, "6.000000")},
        {.name = "a typo at the first place of a paste",
         .steps = std::vector<Step>{{.until = prompt, .keys = "3\n"},
                                    {.until = '\n' + element_prompt(0), .keys = "x\n2\n3\n"}} +
                  answer_each(not_a_number(0, "x") + dropped_ahead(2), 0, one_two_three),
         .screen = prompt + "3\n" + element_prompt(0) + "x\n2\n3\n" + not_a_number(0, "x") +
                   dropped_ahead(2) + answered(0, one_two_three) + two_three_four},
        {.name = "a typo in the middle of a paste",
         .steps = std::vector<Step>{{.until = prompt, .keys = "5\n"},
                                    {.until = '\n' + element_prompt(0), .keys = "1\n2,5\n3\n4\n5\n6\n"}} +
                  answer_each(not_a_number(1, "2,5") + dropped_ahead(4), 1, {"2.5", "3", "4", "5"}),
         .screen = prompt + "5\n" + element_prompt(0) + "1\n2,5\n3\n4\n5\n6\n" + element_prompt(1) + "\n" +
                   not_a_number(1, "2,5") + dropped_ahead(4) + answered(1, {"2.5", "3", "4", "5"}) +
                   result(0, "2.000000") + result(1, "3.500000") + result(2, "4.000000") +
                   result(3, "5.000000") + result(4, "6.000000")},
        {.name = "a typo at the last place of a paste: nothing was typed ahead of it",
         .steps = std::vector<Step>{{.until = prompt, .keys = "3\n"},
                                    {.until = '\n' + element_prompt(0), .keys = "1\n2\nx\n"}} +
                  answer_each(not_a_number(2, "x"), 2, {"3"}),
         .screen = prompt + "3\n" + element_prompt(0) + "1\n2\nx\n" + element_prompt(1) + element_prompt(2) +
                   "\n" + not_a_number(2, "x") + answered(2, {"3"}) + two_three_four},
        {.name = "two typos in a paste: the second goes with the lines after the first",
         .steps = std::vector<Step>{{.until = prompt, .keys = "3\n"},
                                    {.until = '\n' + element_prompt(0), .keys = "1\nx\n2\ny\n3\n"}} +
                  answer_each(not_a_number(1, "x") + dropped_ahead(3), 1, {"2", "3"}),
         .screen = prompt + "3\n" + element_prompt(0) + "1\nx\n2\ny\n3\n" + element_prompt(1) + "\n" +
                   not_a_number(1, "x") + dropped_ahead(3) + answered(1, {"2", "3"}) + two_three_four},
        {.name = "two typos on one line, then an empty line and a line of two",
         .steps = std::vector<Step>{{.until = prompt, .keys = "2\n"},
                                    {.until = '\n' + element_prompt(0), .keys = "1 x y\n\n7 8\n"}} +
                  answer_each(not_a_number(1, "x") + dropped_ahead(2), 1, {"2"}),
         .screen = prompt + "2\n" + element_prompt(0) + "1 x y\n\n7 8\n" + element_prompt(1) + "\n" +
                   not_a_number(1, "x") + dropped_ahead(2) + answered(1, {"2"}) + result(0, "2.000000") +
                   result(1, "3.000000")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string shown;
        EXPECT_EQ(type_at_terminal(c.steps, &shown), 0);
        EXPECT_EQ(shown, c.screen);
    }
}

// A paste reaches the terminal as it arrives: whole, or a line at a time, a few milliseconds
// apart or a hundred. However it comes, every line of it after the typo is dropped and
// counted, and the person's answers after the message land where they were meant to.
TEST(Dialogo, AtATerminalAPasteInPiecesIsDroppedWhole)
{
    const std::string large = many_elements(100000);
    struct Paste {
        const char *name;
        std::string count, paste;
        size_t typo, dropped;
        std::vector<std::string> answers;
        std::string results;
    } pastes[] = {
        {.name = "a typo in the middle",
         .count = "5",
         .paste = "1\n2,5\n3\n4\n5\n6\n",
         .typo = 1,
         .dropped = 4,
         .answers = {"2.5", "3", "4", "5"},
         .results = result(0, "2.000000") + result(1, "3.500000") + result(2, "4.000000") +
                    result(3, "5.000000") + result(4, "6.000000")},
        {.name = "two typos",
         .count = "3",
         .paste = "1\nx\n2\ny\n3\n",
         .typo = 1,
         .dropped = 3,
         .answers = {"2", "3"},
         .results = result(0, "2.000000") + result(1, "3.000000") + result(2, "4.000000")},
        // Far larger than the terminal's queue: the terminal delivers its tail as the program
        // drops its head, and every line of it after the typo goes.
        {.name = "a large paste",
         .count = "3",
         .paste = "1\nx\n" + large.substr(large.find('\n') + 1),
         .typo = 1,
         .dropped = size_t(std::count(large.begin(), large.end(), '\n')) - 1,
         .answers = {"2", "3"},
         .results = result(0, "2.000000") + result(1, "3.000000") + result(2, "4.000000")},
    };
    for (const Paste &p : pastes) {
        for (int gap_ms : p.paste.size() > 4096 ? std::vector<int>{0} : std::vector<int>{0, 1, 5, 20, 100}) {
            SCOPED_TRACE(std::string(p.name) + ", pieces " + std::to_string(gap_ms) + " ms apart");
            std::vector<Step> steps =
                std::vector<Step>{{.until = prompt, .keys = p.count + "\n"},
                                  {.until = '\n' + element_prompt(0), .keys = p.paste, .gap_ms = gap_ms}} +
                answer_each(dropped_ahead(p.dropped), p.typo, p.answers);
            std::string shown;
            EXPECT_EQ(type_at_terminal(steps, &shown), 0);
            // Where the paste's echo falls among the prompts depends on when its pieces come;
            // from the count line on, the screen is the person's.
            EXPECT_TRUE(shown.ends_with(dropped_ahead(p.dropped) + answered(p.typo, p.answers) + p.results))
                << testing::PrintToString(shown.substr(shown.size() - std::min<size_t>(shown.size(), 2000)));
        }
    }
}

// The drop ends where the input does: a Ctrl-D during it is met by the read after the prompt,
// and a Ctrl-C ends the run at once, as anywhere else.
TEST(Dialogo, AtATerminalCtrlDAndCtrlCEndTheDrop)
{
    struct Case {
        const char *name;
        std::string keys;
        std::string ending; // of the screen
        int status;
    } cases[] = {
        {.name = "Ctrl-D",
         .keys = "x\n\x04",
         .ending = not_a_number(0, "x") + element_prompt(0) + "\n" + element_missing(0),
         .status = 1},
        {.name = "Ctrl-D after a line",
         .keys = "x\n1\n\x04",
         .ending = dropped_ahead(1) + element_prompt(0) + "\n" + element_missing(0),
         .status = 1},
        {.name = "Ctrl-C", .keys = "x\n\x03", .ending = "", .status = 128 + SIGINT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string shown;
        EXPECT_EQ(type_at_terminal({{.until = prompt, .keys = "2\n"},
                                    {.until = '\n' + element_prompt(0), .keys = c.keys, .gap_ms = 20}},
                                   &shown),
                  c.status);
        EXPECT_TRUE(shown.ends_with(c.ending)) << testing::PrintToString(shown);
    }
}

// A paste far larger than the terminal's queue, with no typo: the program reads it as the
// terminal delivers it, while what the screen shows is read at once, and every value lands in
// its place, as through a pipe.
TEST(Dialogo, AtATerminalALargePasteWithoutATypoCompletes)
{
    const std::string paste = many_elements(100000); // lines of 8 numbers, far below a line's limit
    const std::string piped = run(paste).out;
    std::string shown;
    EXPECT_EQ(type_at_terminal({{.until = prompt, .keys = paste}}, &shown), 0);
    // The prompts come with the echo between them, then the results alone, as piped.
    std::string prompts = prompt;
    for (size_t i = 0; i < 100000; i++)
        prompts += element_prompt(i);
    const std::string results = piped.substr(prompts.size());
    EXPECT_TRUE(shown.ends_with(element_prompt(99999) + results)) << shown.size() << " bytes on screen";
}

// A line typed or pasted at a terminal keeps its first 4095 bytes: the terminal drops the
// rest, and a number at the cut may have lost its end. Wherever the cut falls, no value comes
// from a number that it may have split: the tokens that white space ends before it are taken,
// the element at the cut gets its message and is asked again, and the rest pasted from there
// lands in place. The same holds for the count.
TEST(Dialogo, AtATerminalALineThatTheTerminalCutGivesNoValueFromTheCut)
{
    constexpr size_t kept = 4095; // the bytes of a line that Linux's terminal keeps
    constexpr size_t count = 1500;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    struct Cut {
        const char *name;
        const char *gap; // between the numbers
        bool last_kept_digit, first_dropped_digit;
    } cuts[] = {
        {.name = "inside a number", .gap = " ", .last_kept_digit = true, .first_dropped_digit = true},
        {.name = "just after a number", .gap = " ", .last_kept_digit = true, .first_dropped_digit = false},
        {.name = "just before a number", .gap = " ", .last_kept_digit = false, .first_dropped_digit = true},
        {.name = "inside white space", .gap = "\t ", .last_kept_digit = false, .first_dropped_digit = false},
    };
    for (const Cut &c : cuts) {
        SCOPED_TRACE(c.name);
        // Element k is k: a line of them, its start padded until the cut falls as the row says.
        std::vector<std::string> numbers;
        for (size_t k = 0; k < count; k++)
            numbers.push_back(std::to_string(k));
        auto joined = [&](size_t from) {
            std::string s;
            for (size_t k = from; k < count; k++)
                s += (k > from ? c.gap : "") + numbers[k];
            return s;
        };
        std::string line;
        for (size_t pad = 0; line.empty() && pad < 8; pad++) {
            std::string l = std::string(pad, ' ') + joined(0);
            if (digit(l[kept - 1]) == c.last_kept_digit && digit(l[kept]) == c.first_dropped_digit)
                line = l;
        }
        ASSERT_FALSE(line.empty());
        ASSERT_LT(line.size(), 2 * kept) << "the rest after the cut is a line that the terminal keeps whole";
        // The element at the cut: the first whose number white space does not end before it.
        std::istringstream whole(line.substr(0, line.find_last_of(" \t", kept - 1)));
        size_t at = size_t(std::distance(std::istream_iterator<std::string>(whole), {}));
        std::string ending =
            element_prompt(at) + "\n" + line_cut_at(at) + element_prompt(at) + joined(at) + "\n";
        for (size_t k = at + 1; k < count; k++)
            ending += element_prompt(k);
        for (size_t k = 0; k < count; k++)
            ending += result(k, std::to_string(k + 1) + ".000000");
        std::string shown;
        EXPECT_EQ(
            type_at_terminal({{.until = prompt, .keys = std::to_string(count) + "\n"},
                              {.until = "\n" + element_prompt(0), .keys = line + "\n"},
                              {.until = line_cut_at(at) + element_prompt(at), .keys = joined(at) + "\n"}},
                             &shown),
            0);
        EXPECT_TRUE(shown.ends_with(ending))
            << testing::PrintToString(shown.substr(shown.size() - std::min<size_t>(shown.size(), 300)));
    }
    // The count's line is the run's first, measured from its first byte: a byte short of the
    // cut, it is whole.
    const std::string count_end = "1\n" + element_prompt(0) + "5\n" + result(0, "6.000000");
    struct AtCount {
        const char *name;
        std::vector<Step> steps;
        std::string ending;
    } at_count[] = {
        {.name = "the count a byte short of the cut",
         .steps = {{.until = prompt, .keys = std::string(kept - 2, ' ') + "1\n"},
                   {.until = "\n" + element_prompt(0), .keys = "5\n"}},
         .ending = std::string(kept - 2, ' ') + count_end},
        {.name = "the count at the cut",
         .steps = {{.until = prompt, .keys = std::string(kept - 2, ' ') + "15" + "99\n"},
                   {.until = count_line_cut + prompt, .keys = "1\n"},
                   {.until = "\n" + element_prompt(0), .keys = "5\n"}},
         .ending = count_line_cut + prompt + count_end},
    };
    for (const AtCount &c : at_count) {
        SCOPED_TRACE(c.name);
        std::string shown;
        EXPECT_EQ(type_at_terminal(c.steps, &shown), 0);
        EXPECT_TRUE(shown.ends_with(c.ending))
            << testing::PrintToString(shown.substr(shown.size() - std::min<size_t>(shown.size(), 300)));
    }
}

// --- the documents against the program -----------------------------------------------
// The README and the manual page, read from the source tree, show sessions and messages; the
// program must print them as shown, so that a stale document fails here.

std::string read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_FALSE(s.str().empty()) << "cannot read " << path;
    return s.str();
}

std::string read_source_file(const std::string &name) { return read_file(INC_VETT_SOURCE_DIR "/" + name); }

// The text between the first line that is exactly open after from, and the next line that
// is exactly close; empty if there is none.
std::string block_after(const std::string &doc, const std::string &from, const std::string &open,
                        const std::string &close)
{
    size_t at = doc.find(from);
    if (at == std::string::npos)
        return "";
    size_t start = doc.find("\n" + open + "\n", at);
    if (start == std::string::npos)
        return "";
    start += open.size() + 2;
    size_t end = doc.find("\n" + close + "\n", start - 1);
    return end == std::string::npos ? "" : doc.substr(start, end + 1 - start);
}

// The lines of a text that ends each with a newline.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    for (size_t i = 0, j; (j = text.find('\n', i)) != std::string::npos; i = j + 1)
        lines.push_back(text.substr(i, j - i));
    return lines;
}

// What the user types on a line of a session: what follows a prompt at its start, where the
// next line is what the Enter that ended it leaves, an empty line or a message; nothing
// otherwise. (A result's line shaped like a prompt is followed by the next result.)
std::optional<std::string> typed_on(const std::string &line, const std::string &next)
{
    const std::string message =
        count_missing.substr(0, count_missing.find(':') + 2); // the messages' common start
    if (!(next.empty() || next.starts_with(message) || next + "\n" == out_of_memory))
        return std::nullopt;
    if (line.starts_with(prompt))
        return line.substr(prompt.size());
    for (size_t k = 0; k < 100; k++) {
        std::string p = element_prompt(k).substr(1); // the line starts after its newline
        if (line.starts_with(p))
            return line.substr(p.size());
    }
    return std::nullopt;
}

// A session as a document shows it: a shell's "$ command" line, then the screen, whose last
// line the shell's next "$" ends. Typed at a terminal, each line after a prompt once the
// screen shows all that comes before it, the program must put that very screen up.
void expect_session(const std::string &where, const std::string &session, const std::string &command)
{
    SCOPED_TRACE(where);
    std::vector<std::string> lines = lines_of(session);
    ASSERT_GE(lines.size(), 2u) << session;
    ASSERT_EQ(lines[0], "$ " + command);
    ASSERT_TRUE(lines.back().ends_with("$"));
    lines.back().pop_back();
    std::vector<Step> steps;
    std::string want;
    for (size_t i = 1; i < lines.size(); i++) {
        std::optional<std::string> keys;
        if (i + 1 < lines.size())
            keys = typed_on(lines[i], lines[i + 1]);
        if (keys) {
            want += lines[i].substr(0, lines[i].size() - keys->size());
            steps.push_back({.until = want, .keys = *keys + "\n"});
            want += *keys;
        } else {
            want += lines[i];
        }
        if (i + 1 < lines.size())
            want += "\n";
    }
    ASSERT_FALSE(steps.empty()) << "nothing is typed in " << session;
    std::string shown;
    EXPECT_EQ(type_at_terminal(steps, &shown), 0);
    EXPECT_EQ(shown, want);
}

// The command on the README's first screen is the one its install section gives (which CI runs
// in a fresh root), and its session starts the program as that command does.
TEST(Documents, TheReadmeStartsTheProgramAsItsInstallSectionDoes)
{
    std::string readme = read_source_file("README.md");
    auto command_after = [&](const std::string &from) {
        size_t at = readme.find(from);
        at = at == std::string::npos ? at : readme.find("\n    ", at);
        return at == std::string::npos ? "" : readme.substr(at + 5, readme.find('\n', at + 1) - at - 5);
    };
    std::string first = command_after("# inc_vett\n");
    EXPECT_LT(readme.find(first), readme.find("\n## A session\n"));
    EXPECT_EQ(first, command_after("\n<!-- readme-install: run -->\n"));
    EXPECT_TRUE(first.ends_with(" && build/release/inc_vett")) << first;
}

// A shell's line from a document with the built program, as command() runs it, in place of the
// first name of it there.
std::string with_program(std::string line, const std::string &name)
{
    std::string program;
    for (const std::string &word : command())
        program += (program.empty() ? "" : " ") + word;
    const size_t at = line.find(name);
    EXPECT_NE(at, std::string::npos) << line;
    return at == std::string::npos ? line : line.replace(at, name.size(), program);
}

// A README session from a script: its shell's line, run with the built program in place of the
// one that the README builds, prints what the README shows after it; a last line that ends in
// "$" ends with no newline, the shell's prompt standing there.
void expect_piped(const std::string &session)
{
    std::vector<std::string> lines = lines_of(session);
    ASSERT_GE(lines.size(), 2u);
    ASSERT_TRUE(lines[0].starts_with("$ ")) << lines[0];
    const std::string line = with_program(lines[0].substr(2), "build/release/inc_vett");
    std::string want;
    for (size_t i = 1; i < lines.size(); i++)
        want += lines[i] + "\n";
    ASSERT_TRUE(want.ends_with("$\n")) << want;
    want.resize(want.size() - 2);
    Result r = run("", {.argv = {"/bin/sh", "-c", line}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, want) << line;
    EXPECT_EQ(r.err, "");
}

TEST(Documents, TheReadmePipeExampleIsWhatTheProgramPrints)
{
    expect_piped(block_after(read_source_file("README.md"), "\n## Input\n", "```", "```"));
}

// The values that the program prints for these numbers, one a line: C's strtof of each, plus 1,
// as "%f" prints it.
std::string values_of(const std::string &numbers)
{
    std::istringstream in(numbers);
    std::string values;
    for (std::string number; in >> number;) {
        char value[64];
        // Stored as a float: on x87, the sum held in a register keeps more than single precision.
        volatile float sum = strtof(number.c_str(), nullptr) + 1.0f;
        snprintf(value, sizeof value, "%f\n", double(sum));
        values += value;
    }
    return values;
}

// The README's lines for a script take the values alone, one a line, the last one whole: its
// session, on the worked example, and its line for a file, on 10^5 numbers laid out as a script
// writes them.
TEST(Documents, TheReadmeScriptLinesGiveTheValuesOneALine)
{
    const std::string readme = read_source_file("README.md");
    const std::string session = block_after(readme, "\n## In a script\n", "```", "```");
    EXPECT_EQ(session.substr(session.find('\n') + 1), values_of("1.5 -2 10") + "$\n");
    expect_piped(session);

    const std::string mark = "\n<!-- readme-install: script-file -->\n\n    ";
    const size_t at = readme.find(mark);
    ASSERT_NE(at, std::string::npos);
    const size_t start = at + mark.size();
    const std::string line =
        with_program(readme.substr(start, readme.find('\n', start) - start), "build/release/inc_vett");
    const std::string many = many_elements(100000), numbers = many.substr(many.find('\n') + 1);
    char dir[] = "/tmp/inc_vett_script.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string in = std::string(dir) + "/numbers", out = std::string(dir) + "/values";
    std::ofstream(in, std::ios::binary) << numbers;
    Result r = run("", {.argv = {"/bin/sh", "-c", "cd " + std::string(dir) + " && " + line}});
    EXPECT_EQ(r.status, 0) << line;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(read_file(out) == values_of(numbers)) << line; // 10^5 lines: no dump of them
    unlink(in.c_str());
    unlink(out.c_str());
    rmdir(dir);
}

// The README's table of speed is the chart's data, row for row and figure for figure, as
// bench/run --chart wrote it to bench/speed.dat.
TEST(Documents, TheReadmeSpeedTableIsTheChartsData)
{
    std::string readme = read_source_file("README.md");
    size_t at = readme.find("\n<!-- speed.dat -->\n");
    ASSERT_NE(at, std::string::npos);
    std::vector<std::string> rows, want;
    bool table = false;
    for (const std::string &line : lines_of(readme.substr(at + 1))) {
        if (line.starts_with("| ")) {
            table = true;
            if (!line.starts_with("| build |"))
                rows.push_back(line);
        } else if (table && !line.starts_with("|---")) {
            break;
        }
    }
    for (std::string line : lines_of(read_source_file("bench/speed.dat"))) {
        if (line.starts_with("#"))
            continue;
        std::erase(line, '"');
        for (size_t tab; (tab = line.find('\t')) != std::string::npos;)
            line.replace(tab, 1, " | ");
        want.push_back("| " + line + " |");
    }
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(rows, want);
}

// Where a text says how many tests there are or how many skip, the words that say it: a number,
// in digits or in words, before "test" or "tests" with at most one word between, or digits
// after "skip", "skips" or "skipped". A path or a setting (build/test/..., X=1) is one word.
std::string test_count_in(const std::string &text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
        if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_/=", c)) {
            word += char(std::tolower(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    auto digits = [](const std::string &w) {
        return std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    auto number = [&](const std::string &w) {
        for (const char *n : {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"})
            if (w == n)
                return true;
        return digits(w);
    };
    for (size_t i = 0; i < words.size(); i++) {
        if (words[i] == "test" || words[i] == "tests") {
            if (i >= 1 && number(words[i - 1]))
                return words[i - 1] + " " + words[i];
            if (i >= 2 && number(words[i - 2]))
                return words[i - 2] + " " + words[i - 1] + " " + words[i];
        }
        if ((words[i] == "skip" || words[i] == "skips" || words[i] == "skipped") && i + 1 < words.size() &&
            digits(words[i + 1]))
            return words[i] + " " + words[i + 1];
    }
    return "";
}

// No document says how many tests there are or how many skip: such a count goes stale unseen.
TEST(Documents, NoDocumentCountsTheTests)
{
    for (const char *name : {"README.md", "HACKING.md", "NEWS.md", "inc_vett.1"})
        EXPECT_EQ(test_count_in(read_source_file(name)), "") << name;
    // The check itself, on counts as the documents once stated them.
    for (const char *count : {"Two tests say `Skipped`", "49 tests each then, 52 now",
                              "Four end-to-end tests measure", "one more test skips", "skipped 3"})
        EXPECT_NE(test_count_in(count), "") << count;
}

// The README says that a skipped test gives its reason, which ctest's log holds and the README's
// command shows: every skip in the tests' sources streams one.
TEST(Documents, EverySkipSaysWhy)
{
    const std::string skip = std::string("GTEST_") + "SKIP()";
    bool seen = false;
    for (const auto &entry : std::filesystem::directory_iterator(INC_VETT_SOURCE_DIR "/tests")) {
        std::string name = entry.path().filename().string();
        if (!name.ends_with(".cpp") && !name.ends_with(".h"))
            continue;
        std::string text = read_file(entry.path().string());
        for (size_t at = 0; (at = text.find(skip, at)) != std::string::npos; at += skip.size()) {
            size_t next = text.find_first_not_of(" \n", at + skip.size());
            EXPECT_TRUE(next != std::string::npos && text.compare(next, 2, "<<") == 0)
                << name << ": " << text.substr(at, 60);
            seen = true;
        }
    }
    EXPECT_TRUE(seen);
}

// The README and the developer's guide keep to lines of at most 100 characters.
TEST(Documents, NoLineIsOver100Characters)
{
    for (const char *name : {"README.md", "HACKING.md"}) {
        std::vector<std::string> lines = lines_of(read_source_file(name));
        for (size_t i = 0; i < lines.size(); i++) {
            size_t chars = 0;
            for (char c : lines[i])
                chars += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
            EXPECT_LE(chars, 100u) << name << ":" << i + 1;
        }
    }
}

// The text of a manual page's no-fill block as it reads, for the escapes it uses.
std::string unroff(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s.compare(i, 4, "\\(rs") == 0) {
            out += '\\';
            i += 3;
        } else if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '-' || s[i + 1] == ' ')) {
            out += s[++i];
        } else if (s.compare(i, 2, "\\&") == 0) {
            i++;
        } else {
            out += s[i];
        }
    }
    return out;
}

TEST(Documents, TheReadmeSessionIsWhatTheProgramShows)
{
    std::string readme = read_source_file("README.md");
    expect_session("README.md, A session", block_after(readme, "\n## A session\n", "```", "```"),
                   "build/release/inc_vett");
}

// The README's paste: the count typed, then the lines shown after the first element prompt
// pasted in one go, then the rest typed one at a time; the screen must be the one shown.
TEST(Documents, TheReadmePasteIsWhatTheProgramShows)
{
    std::string readme = read_source_file("README.md");
    std::vector<std::string> lines =
        lines_of(block_after(readme, "\nLines pasted, or typed ahead", "```", "```"));
    ASSERT_GE(lines.size(), 2u);
    ASSERT_EQ(lines[0], "$ build/release/inc_vett");
    std::string want;
    for (size_t i = 1; i < lines.size(); i++)
        want += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    ASSERT_TRUE(want.ends_with("$"));
    want.pop_back();
    const std::vector<Step> steps =
        std::vector<Step>{{.until = prompt, .keys = "3\n"},
                          {.until = '\n' + element_prompt(0), .keys = "1.5\n1,5\n-2\n10\n"}} +
        answer_each(not_a_number(1, "1,5") + dropped_ahead(2), 1, {"-2", "10"});
    std::string shown;
    EXPECT_EQ(type_at_terminal(steps, &shown), 0);
    EXPECT_EQ(shown, want);
}

// The quiet that ends the drop after a message, in seconds, as a document states it: the
// figure in "quiet for N seconds", the same wherever it stands; -1 where none is stated.
double quiet_stated_in(const std::string &text)
{
    std::string flat = text;
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    double seconds = -1;
    for (size_t at = flat.find("quiet for "); at != std::string::npos; at = flat.find("quiet for ", at + 1)) {
        char *end;
        double s = strtod(flat.c_str() + at + sizeof "quiet for " - 1, &end);
        EXPECT_TRUE(std::string(end).starts_with(" seconds")) << flat.substr(at, 40);
        EXPECT_TRUE(seconds < 0 || s == seconds) << "two figures: " << seconds << " and " << s;
        seconds = s;
    }
    return seconds;
}

// After a typo's message with nothing typed ahead, the prompt comes once the input has been
// quiet for the time the documents state, and not much later.
TEST(Documents, TheQuietAfterAMessageIsTheOneStated)
{
    const double stated = quiet_stated_in(read_source_file("README.md"));
    ASSERT_GT(stated, 0) << "the README states the quiet";
    EXPECT_EQ(quiet_stated_in(read_source_file("inc_vett.1")), stated);
    int master;
    Child child(start_on_terminal(&master));
    ASSERT_GE(child.pid, 0);
    std::string seen;
    ASSERT_TRUE(shown_until(master, seen, prompt));
    ASSERT_EQ(write(master, "1\n", 2), 2);
    ASSERT_TRUE(shown_until(master, seen, '\n' + element_prompt(0)));
    // From the typo typed, which the program reads before its message, to the prompt again.
    auto typo = std::chrono::steady_clock::now();
    ASSERT_EQ(write(master, "x\n", 2), 2);
    ASSERT_TRUE(shown_until(master, seen, not_a_number(0, "x") + element_prompt(0)));
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - typo).count();
    EXPECT_GE(waited, stated);
    if (!wrapped() && !emulator) { // elsewhere the program's own pace is not the machine's
        EXPECT_LT(waited, stated + 1);
    }
    ASSERT_EQ(write(master, "1\n", 2), 2);
    EXPECT_EQ(child.wait().status, 0);
    close(master);
}

TEST(Documents, TheManualPageExamplesAreWhatTheProgramShows)
{
    std::string page = read_source_file("inc_vett.1");
    size_t examples = page.find("\n.SH EXAMPLES\n");
    ASSERT_NE(examples, std::string::npos);
    std::string terminal = unroff(block_after(page, "\n.SH EXAMPLES\n", ".nf", ".fi"));
    expect_session("inc_vett.1, EXAMPLES, at a terminal", terminal, "inc_vett");

    // From a script: the shell's line, run with the program in place of its name, in an empty
    // directory, prints what the page shows after it.
    size_t second = page.find("\n.fi\n", examples);
    ASSERT_NE(second, std::string::npos);
    std::vector<std::string> lines =
        lines_of(unroff(block_after(page.substr(second), "\n.fi\n", ".nf", ".fi")));
    ASSERT_GE(lines.size(), 1u);
    ASSERT_TRUE(lines[0].starts_with("$ "));
    const std::string line = with_program(lines[0].substr(2), "inc_vett");
    char dir[] = "/tmp/inc_vett_example.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    Result r = run("", {.argv = {"/bin/sh", "-c", "cd " + std::string(dir) + " && " + line}});
    std::string want;
    for (size_t i = 1; i < lines.size(); i++)
        want += lines[i] + "\n";
    EXPECT_EQ(r.out, want) << line;
    EXPECT_EQ(r.err, "");
    std::string results = std::string(dir) + "/results";
    EXPECT_EQ(read_file(results), reference({"1.5", "-2", "10"}));
    unlink(results.c_str());
    rmdir(dir);
}

// The words of a manual page's macro line after the macro, as one text: the arguments of a
// macro of one font (.B) spaced as words, those of one that alternates fonts (.BI, .RB) run
// together; fonts and the quotation marks around the quoted texts dropped.
std::string macro_text(const std::string &line)
{
    std::string text, arg;
    const bool spaced = line.starts_with(".B ");
    bool quoted = false;
    auto end_arg = [&] {
        if (!arg.starts_with("\\(dq"))
            text += (spaced && !text.empty() ? " " : "") + arg;
        arg.clear();
    };
    for (size_t i = line.find(' ') + 1; i < line.size(); i++) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ' ' && !quoted)
            end_arg();
        else
            arg += line[i];
    }
    end_arg();
    for (const char *font : {"\\fI", "\\fP", "\\fB", "\\fR"})
        for (size_t at; (at = text.find(font)) != std::string::npos;)
            text.erase(at, 3);
    return unroff(text);
}

// A text with the index 7 in it, as the manual page writes any index: N.
std::string with_n(std::string s)
{
    s.at(s.find('7')) = 'N'; // one byte for one: GCC 12 warns falsely of overlap in replace()
    return s;
}

// The manual page quotes the prompts where it tells the dialogue, and every message where it
// lists them, as the program prints them.
TEST(Documents, TheManualPageQuotesEveryTextAsPrinted)
{
    std::vector<std::string> lines = lines_of(read_source_file("inc_vett.1"));
    std::vector<std::string> prompts, messages;
    bool diagnostics = false;
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i].starts_with(".SH "))
            diagnostics = lines[i] == ".SH DIAGNOSTICS";
        if (lines[i].starts_with(".RB \\(dq "))
            prompts.push_back(macro_text(lines[i]));
        else if (diagnostics && lines[i] == ".TP" && i + 1 < lines.size())
            messages.push_back(macro_text(lines[i + 1]) + "\n");
    }
    const std::vector<std::string> want_prompts = {prompt, with_n(element_prompt(7)).substr(1),
                                                   with_n(result_head(7)).substr(1)};
    const std::vector<std::string> want_messages = {
        out_of_memory,
        count_missing,
        not_a_count("token"),
        with_n(element_missing(7)),
        with_n(not_a_number(7, "token")),
        with_n(line_cut_at(7)),
        count_line_cut,
        dropped_ahead(7).replace(sizeof "Dropped " - 1, 1, "count"),
        read_error("reason"),
        write_error("reason")};
    EXPECT_EQ(prompts, want_prompts);
    EXPECT_EQ(messages, want_messages);
    // The one line dropped, where the page says what the message is then.
    std::string one = dropped_ahead(1);
    one.pop_back();
    EXPECT_NE(std::find(lines.begin(), lines.end(), ".BR \"" + one + "\" ."), lines.end());
}

// The README quotes the message of a cut line as the program prints it, and says what stands
// in the place of the element's index where the count is at the cut.
TEST(Documents, TheReadmeQuotesTheMessageOfACutLine)
{
    std::string readme = read_source_file("README.md");
    std::string message = with_n(line_cut_at(7));
    EXPECT_NE(readme.find("\n      " + message), std::string::npos) << message;
    const std::string element = "element N", instead = "the number of elements";
    EXPECT_NE(readme.find("`" + instead + "` in its place"), std::string::npos);
    EXPECT_EQ(message.replace(message.find(element), element.size(), instead), count_line_cut);
}

// The README's table of errors: each row's message is what the program says for an input of
// that row, with N the index shown; a message of the system's reason is its start.
TEST(Documents, TheReadmeErrorsAreWhatTheProgramSays)
{
    std::string readme = read_source_file("README.md");
    size_t at = readme.find("\n## Errors\n");
    ASSERT_NE(at, std::string::npos);
    int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC), full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_TRUE(dir >= 0 && full >= 0);
    const bool limits = !wrapped() && !emulator; // a wrapper or an emulator needs the space
    const bool size_t_32 = sizeof(size_t) == sizeof(uint32_t);
    struct Row {
        std::string input_cell; // how the row starts
        std::vector<std::string> inputs;
        std::string n = {}; // what N stands for in its message
        Options options = {};
        bool here = true; // whether this machine and build can show it
        // At a terminal instead: each input typed at the first prompt, then, once the screen
        // shows the row's message of the same place and the prompt for that element again,
        // its answer; the run goes on to status 0.
        std::vector<std::string> answers = {};
        std::vector<size_t> asked = {};
    } rows[] = {
        {.input_cell = "a negative count, or one beyond 2147483647", .inputs = {"-1", "2147483648"}},
        {.input_cell = "a count of 1073741824 (2^30) or more where `size_t` has 32 bits",
         .inputs = {"1073741824 1"},
         .here = size_t_32},
        {.input_cell = "a vector the system will not allocate",
         .inputs = {"1000000000 1"},
         .options = {.address_space = rlim_t(256) << 20},
         .here = limits && !sanitized},
        {.input_cell = "no count at all", .inputs = {"", " \n"}},
        {.input_cell = "a count that is not an integer", .inputs = {"abc"}},
        {.input_cell = "fewer elements than the count", .inputs = {"3 1 2"}, .n = "2"},
        {.input_cell = "an element that is not a number", .inputs = {"3 1 1,5 2"}, .n = "1"},
        {.input_cell = "standard input unreadable", .inputs = {""}, .options = {.stdin_fd = dir}},
        {.input_cell = "standard output unwritable", .inputs = {"1 1"}, .options = {.stdout_fd = full}},
        {.input_cell = "typed ahead at a terminal",
         .inputs = {"2\n1 x\n3\n4\n", "1\nx\n5\n"},
         .n = "2",
         .answers = {"3", "5"},
         .asked = {1, 0}},
    };
    size_t seen = 0;
    for (const std::string &line : lines_of(readme.substr(at + 1, readme.find("\n## ", at + 1) - at))) {
        if (!line.starts_with("| ") || line.starts_with("| input") || line.starts_with("|---"))
            continue;
        SCOPED_TRACE(line);
        std::vector<std::string> cells;
        for (size_t i = 2, j; (j = line.find(" | ", i)) != std::string::npos; i = j + 3)
            cells.push_back(line.substr(i, j - i));
        ASSERT_EQ(cells.size(), 2u);
        std::vector<std::string> quoted; // the texts between backquotes
        for (size_t open_quote = cells[1].find('`'), close_quote;
             open_quote != std::string::npos &&
             (close_quote = cells[1].find('`', open_quote + 1)) != std::string::npos;
             open_quote = cells[1].find('`', close_quote + 1))
            quoted.push_back(cells[1].substr(open_quote + 1, close_quote - open_quote - 1));
        ASSERT_FALSE(quoted.empty());
        std::string message = quoted[0];
        bool reason_follows = cells[1].find("the system's reason") != std::string::npos;
        const Row *row = nullptr;
        for (const Row &r : rows)
            if (cells[0].starts_with(r.input_cell))
                row = &r;
        ASSERT_NE(row, nullptr) << "a row the test has no input for";
        seen++;
        if (size_t n = message.find("element N"); n != std::string::npos)
            message.replace(n + sizeof "element " - 1, 1, row->n);
        if (!row->answers.empty()) {
            ASSERT_EQ(quoted.size(), row->inputs.size());
            for (size_t i = 0; i < row->inputs.size(); i++) {
                SCOPED_TRACE("typed " + testing::PrintToString(row->inputs[i]));
                std::string line = quoted[i];
                if (size_t n = line.find(" N "); n != std::string::npos)
                    line.replace(n + 1, 1, row->n);
                std::string shown;
                EXPECT_EQ(type_at_terminal({{.until = prompt, .keys = row->inputs[i]},
                                            {.until = line + "\n" + element_prompt(row->asked[i]),
                                             .keys = row->answers[i] + "\n"}},
                                           &shown),
                          0);
                EXPECT_NE(shown.find("\n" + line + "\n"), std::string::npos) << shown;
            }
            continue;
        }
        for (const std::string &input : row->inputs) {
            if (!row->here)
                break;
            SCOPED_TRACE("input '" + input + "'");
            Result r = run(input, row->options);
            EXPECT_EQ(r.status, 1);
            if (reason_follows)
                EXPECT_TRUE(r.err.starts_with(message) && r.err.size() > message.size() + 1) << r.err;
            else
                EXPECT_EQ(r.err, message + "\n");
        }
    }
    EXPECT_EQ(seen, std::size(rows)) << "rows of the table";
    close(dir);
    close(full);
}

} // namespace
