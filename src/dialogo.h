// One run of the console dialogue on the given descriptors; returns the exit status. Over
// pipes and files the first bad input ends the run with one line on fd_err; at a terminal a
// typo is reported and asked again. Allocates the vector alone, and frees it.
#pragma once

int dialogo(int fd_in, int fd_out, int fd_err);
