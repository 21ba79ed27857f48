// Runs a program with standard input and output (and error) on files, timing it and taking
// its peak resident memory from wait4.
#pragma once

#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

struct Run {
    double seconds;
    long max_rss_kib;
    int status; // exit status, or -1 if killed by a signal
};

inline Run spawn(const std::string &prog, const std::string &in, const std::string &out,
                 const std::string &err = "/dev/null")
{
    timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid = fork();
    if (pid == 0) {
        int i = open(in.c_str(), O_RDONLY), o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
            e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (i < 0 || o < 0 || e < 0)
            _exit(126);
        dup2(i, 0);
        dup2(o, 1);
        dup2(e, 2);
        execl(prog.c_str(), prog.c_str(), (char *)nullptr);
        _exit(127);
    }
    int st;
    rusage ru;
    wait4(pid, &st, 0, &ru);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    return {double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) / 1e9, ru.ru_maxrss,
            WIFEXITED(st) ? WEXITSTATUS(st) : -1};
}
