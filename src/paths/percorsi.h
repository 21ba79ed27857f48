// The vector paths of the routines that have twins, one row each, in priority order: the
// program runs on the first row that this build has (simd.h) and this processor allows (cpu.h),
// chosen once before main; its two call sites call through that row. No allocation.
#pragma once

#include "output/indice.h"
#include "output/scrittore.h"

#include <cstdint>

struct percorso {
    const char *nome;   // as the bench prints it
    bool costruito;     // this build has the row's routines
    bool (*permesso)(); // the processor and its kernel allow them, asked afresh
    // What permesso asks for, as the kernel's flags in /proc/cpuinfo name it, "" for nothing
    // beyond the build's baseline: the tests hold permesso to it.
    const char *requisiti;
    // The input loop's run parse, as analizza_fila_avx512 (avx512/fila.h).
    int32_t (*fila)(const char **t, const char *fine, float *v, int32_t m);
    // The results that go in groups, as scrivi_risultati_avx512 (avx512/risultati.h): returns how
    // many it wrote; scrivi_risultati (uscita.h) writes the rest a decade at a time.
    int32_t (*risultati)(scrittore &out, const float *v, int32_t n, contatore &i);
};

extern const percorso percorsi[];
extern const int percorsi_n;

// The row that the program runs on; the program never changes it.
extern const percorso *const &percorso_scelto;

// For the tests alone, which run each row in turn: the program never calls it.
void prova_percorso(const percorso &r);
