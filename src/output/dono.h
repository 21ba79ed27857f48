// The mappings that a writer on a pipe hands its buffers from by reference (vmsplice with
// SPLICE_F_GIFT): fresh memory, advised onto huge pages, that is given up to the pipe and
// never written again. Maps memory; a mapping refused is a null pointer or false, nothing
// more.
#pragma once

#include <cstddef>

// A mapping's size: one huge page of x86-64, arm64 and riscv64 (two of s390x's), and what
// the writer fills before it hands the mapping over and takes a fresh one. Bytes through a
// 1 MiB pipe read by cat, 440 MiB of them on one core, the reader on another: copied by
// write(2) from 256 KiB, 100 ms; handed over from fresh mappings of 2 MiB, 31 ms, and of
// 4 MiB, no faster; of 1 MiB (no huge page fits: pages of 4 KiB), 190 ms.
constexpr size_t dono_cap = size_t(2) << 20;

// A fresh mapping of dono_cap bytes aligned to dono_cap, advised onto huge pages; nullptr
// where the system gives no huge pages of a size that divides dono_cap, as on pages of 4 KiB
// the handing over costs more than the copy (above), or where there is no memory for it.
char *mappa_dono();

// Puts fresh pages in place of those of the mapping at r, whatever the pipe still holds of
// them; false, with errno, where the system refuses.
bool rinnova_dono(char *r);

// Unmaps the mapping at r; what the pipe holds of its pages stays the pipe's.
void libera_dono(char *r);
