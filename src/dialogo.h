// One run of the console dialogue on the given descriptors; returns the exit status. Bad
// input, a refused allocation and a failed write end it with one line on fd_err. Allocates
// the vector and two buffers, all freed before it returns.
#pragma once

int dialogo(int fd_in, int fd_out, int fd_err);
