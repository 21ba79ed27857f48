// The obvious version of the dialogue, on scanf and printf, for comparison only; its texts
// and formats are the program's own.
#include "output/testi.h"

#include <cstdio>
#include <cstdlib>

int main()
{
    int n;
    fputs(domanda, stdout);
    if (scanf("%d", &n) != 1)
        return 1;
    float *v = static_cast<float *>(malloc(size_t(n) * sizeof *v));
    if (!v) {
        fputs(memoria, stderr);
        return 1;
    }
    for (int i = 0; i < n; i++) {
        printf(richiesta, i);
        if (scanf("%f", &v[i]) != 1)
            return 1;
    }
    for (int i = 0; i < n; i++)
        v[i] += 1.0f;
    for (int i = 0; i < n; i++)
        printf(risultato, i, double(v[i]));
    free(v);
    return 0;
}
