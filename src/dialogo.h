// One run of the console dialogue on the given descriptors: asks for the number of elements,
// reads them, adds 1 to each and prints them with their index. Bad input, a refused
// allocation and a failed write end the run with one line on fd_err; returns the exit status.
#pragma once

int dialogo(int fd_in, int fd_out, int fd_err);
