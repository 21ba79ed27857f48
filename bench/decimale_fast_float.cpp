// The decimal parse done by fast_float instead, linked into the program in place of its own
// so that the benchmark can time the whole program both ways. Not part of the program.
#include "input/decimale.h"

#include "input/lettore.h"
#include "paths/avx2/fila.h"
#include "paths/avx512/fila.h"

#include <fast_float/fast_float.h>

// As the program's own: the number at p, up to the first byte that cannot continue it.
const char *analizza_decimale(const char *p, float *v)
{
    const char *e = p;
    while ((unsigned char)*e > ' ') // the token: the reader ends its data with a '\0'
        e++;
    const char *q = p + (*p == '+'); // from_chars takes no '+'
    if (q != p && (*q == '+' || *q == '-'))
        return nullptr;
    auto r = fast_float::from_chars(q, e, *v);
    return r.ec == std::errc{} ? r.ptr : nullptr;
}

// As the program's own: past the white space that ends the number's token, or nullptr.
const char *analizza_breve(const char *p, float *v)
{
    const char *q = analizza_decimale(p, v);
    return q && spazio(*q) ? q + 1 : nullptr;
}

// As the program's own: a row of such numbers, ending where the next token starts.
int32_t analizza_fila(const char **t, float *v, int32_t m)
{
    if (m <= 0)
        return 0;
    const char *p = *t;
    while (spazio(*p))
        p++;
    int32_t c = 0;
    for (float y; c < m; c++) {
        const char *q = analizza_breve(p, &y);
        if (!q)
            break;
        v[c] = y;
        for (p = q; spazio(*p);)
            p++;
    }
    *t = p;
    return c;
}

// The program's four-at-a-time rows stand aside too, these taking the place of theirs in the
// library: fast_float's row everywhere.
int32_t analizza_fila_avx512(const char **t, const char *, float *v, int32_t m)
{
    return analizza_fila(t, v, m);
}
int32_t analizza_fila_avx2(const char **t, const char *, float *v, int32_t m)
{
    return analizza_fila(t, v, m);
}
