#include "input/numero.h"

#include "input/decimale.h"

#include <cstdlib>

esito analizza_conteggio(const char *p, const char *e, int32_t *v)
{
    bool neg = false;
    if (p != e && (*p == '+' || *p == '-'))
        neg = *p++ == '-';
    if (p == e)
        return esito::non_valido;
    // Past 2^31 the value need only stay out of range, so the sum stops growing there and
    // cannot overflow however many digits follow.
    const int64_t fuori_int32 = INT64_C(1) << 31;
    int64_t a = 0;
    for (; p != e; p++) {
        unsigned d = unsigned((unsigned char)*p) - '0';
        if (d > 9)
            return esito::non_valido;
        if (a <= fuori_int32)
            a = a * 10 + d;
    }
    a = neg ? -a : a;
    if (a < INT32_MIN || a > INT32_MAX)
        return esito::fuori;
    *v = int32_t(a);
    return esito::ok;
}

esito analizza_elem(const char *p, const char *e, float *v)
{
    float x;
    if (p == e)
        return esito::non_valido;
    if (analizza_decimale(p, &x) != e) {
        // Hexadecimal, infinities and NaNs, or no number: strtof is the reference.
        char *dove;
        x = strtof(p, &dove);
        if (dove != e)
            return esito::non_valido;
    }
    *v = x;
    return esito::ok;
}
