// The obvious version of the dialogue, on scanf and printf, for comparison only.
#include <cstdio>
#include <cstdlib>

int main()
{
    int n;
    printf("Inserisci il numero di elementi: ");
    if (scanf("%d", &n) != 1)
        return 1;
    float *v = static_cast<float *>(malloc(size_t(n) * sizeof *v));
    if (!v) {
        fwrite("Out of memory!\n", 1, 15, stderr);
        return 1;
    }
    for (int i = 0; i < n; i++) {
        printf("\nElem %d:  ", i);
        if (scanf("%f", &v[i]) != 1)
            return 1;
    }
    for (int i = 0; i < n; i++)
        v[i] += 1.0f;
    for (int i = 0; i < n; i++)
        printf("\nElem %d: %f ", i, double(v[i]));
    free(v);
    return 0;
}
