#include "inc_vett.h"

void inc_vett(float *v, int32_t n)
{
    for (int32_t i = 0; i < n; i++)
        v[i] = v[i] + 1.0f;
}
