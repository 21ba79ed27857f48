// Runs a program with standard input, output and error on files, or with its output through a
// pipe that another process drains, timing it.
#pragma once

#include "../tests/support.h"

#include <fcntl.h>
#include <time.h>

struct Run {
    double seconds;
    long max_rss_kib;
    int status; // exit status, or -1 if killed by a signal
};

inline Run spawn_files(const std::string &prog, const std::string &in, const std::string &out,
                       const std::string &err = "/dev/null")
{
    int i = open(in.c_str(), O_RDONLY | O_CLOEXEC),
        o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644),
        e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (i < 0 || o < 0 || e < 0)
        return {.seconds = 0, .max_rss_kib = 0, .status = 126};
    timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    Exit x = wait_exit(spawn({prog}, i, o, e));
    clock_gettime(CLOCK_MONOTONIC, &t1);
    close(i);
    close(o);
    close(e);
    return {.seconds = double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) / 1e9,
            .max_rss_kib = x.max_rss_kib,
            .status = x.status};
}

// The same with standard output a pipe that another process drains, as a script's reader
// would: the time runs until the reader has had the last byte.
inline Run spawn_pipe(const std::string &prog, const std::string &in)
{
    int i = open(in.c_str(), O_RDONLY | O_CLOEXEC), p[2];
    if (i < 0 || pipe2(p, O_CLOEXEC) != 0)
        return {.seconds = 0, .max_rss_kib = 0, .status = 126};
    timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t reader = fork();
    if (reader == 0) {
        static char buf[1 << 16];
        close(p[1]);
        while (read(p[0], buf, sizeof buf) > 0) {
        }
        _exit(0);
    }
    pid_t pid = spawn({prog}, i, p[1], -1);
    close(p[0]);
    close(p[1]);
    Exit x = wait_exit(pid);
    wait_exit(reader);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    close(i);
    return {.seconds = double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) / 1e9,
            .max_rss_kib = x.max_rss_kib,
            .status = x.status};
}
