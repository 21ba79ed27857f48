// Helpers shared by the tests, the fuzzer's checker and the benchmarks: float bits, the
// program's texts, and starting a program on given descriptors, then waiting for its status
// and memory.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

inline uint32_t bits(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline float from_bits(uint32_t b)
{
    float x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// The program's texts, spelled here once for every test, as the program prints them.
inline const std::string first_prompt = "Inserisci il numero di elementi: ";
inline std::string element_prompt(size_t i) { return "\nElem " + std::to_string(i) + ":  "; }
inline std::string result_head(size_t i) { return "\nElem " + std::to_string(i) + ": "; }
inline std::string result(size_t i, const std::string &number) { return result_head(i) + number + " "; }
inline const std::string out_of_memory = "Out of memory!\n";
inline const std::string count_missing = "Invalid input: the number of elements is missing\n";
inline std::string not_a_count(const std::string &quoted)
{
    return "Invalid input: '" + quoted + "' is not a number of elements\n";
}
inline std::string element_missing(size_t i)
{
    return "Invalid input: element " + std::to_string(i) + " is missing\n";
}
inline std::string not_a_number(size_t i, const std::string &quoted)
{
    return "Invalid input: element " + std::to_string(i) + ": '" + quoted + "' is not a number\n";
}
inline std::string line_cut_at(size_t i)
{
    return "Line too long: the terminal cut it at element " + std::to_string(i) +
           "; send shorter lines, or use a file or a pipe\n";
}
inline const std::string count_line_cut = "Line too long: the terminal cut it at the number of elements; "
                                          "send shorter lines, or use a file or a pipe\n";
inline std::string dropped_ahead(size_t lines)
{
    return lines == 1 ? "Dropped 1 line typed ahead\n"
                      : "Dropped " + std::to_string(lines) + " lines typed ahead\n";
}
inline std::string read_error(const std::string &reason) { return "Read error: " + reason + "\n"; }
inline std::string write_error(const std::string &reason) { return "Write error: " + reason + "\n"; }

// Replaces this process with argv.
[[noreturn]] inline void exec_argv(const std::vector<std::string> &argv)
{
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

// Starts argv with standard input, output and error on the given descriptors (a negative
// one is left closed), SIGPIPE at its default as a shell leaves it, and setup run in the
// child just before the program replaces it.
inline pid_t spawn(const std::vector<std::string> &argv, int in, int out, int err,
                   const std::function<void()> &setup = {})
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    int fds[3] = {in, out, err};
    for (int i = 0; i < 3; i++) {
        if (fds[i] < 0)
            close(i);
        else if (fds[i] != i)
            dup2(fds[i], i);
    }
    signal(SIGPIPE, SIG_DFL);
    if (setup)
        setup();
    exec_argv(argv);
}

struct Exit {
    int status;         // the exit status as a shell reports it: 128 + the signal that ended it
    long max_rss_kib;   // its peak resident memory
    double cpu_seconds; // user and system time together
};

inline Exit wait_exit(pid_t pid)
{
    int st = 0;
    rusage ru{};
    while (wait4(pid, &st, 0, &ru) < 0 && errno == EINTR) {
    }
    auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st),
            .max_rss_kib = ru.ru_maxrss,
            .cpu_seconds = seconds(ru.ru_utime) + seconds(ru.ru_stime)};
}

// A spawned child that is killed and reaped on every way out of the scope that holds it,
// a failed ASSERT's early return included; wait() reaps it the normal way.
struct Child {
    pid_t pid;
    explicit Child(pid_t p) : pid(p) {}
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            wait_exit(pid);
        }
    }
    Exit wait()
    {
        Exit x = wait_exit(pid);
        pid = -1;
        return x;
    }
};
