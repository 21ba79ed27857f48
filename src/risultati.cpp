#include "risultati.h"

#include "output/uscita.h"
#include "paths/percorsi.h"

void scrivi_risultati(scrittore &out, const float *v, int32_t n, contatore i)
{
    // Eight at a time where the chosen row has a writer for it; the rest a decade at a time.
    int32_t fatti = percorso_scelto->risultati(out, v, n, i);
    scrivi_risultati_decine(out, v + fatti, n - fatti, i);
}
