#include "input/ingresso.h"

#include "input/numero.h"

esito leggi_conteggio(lettore &in, int32_t *n)
{
    esito r = leggi_token(in);
    return r == esito::ok ? analizza_conteggio(in.tok, in.tok + in.tok_n, n) : r;
}

esito leggi_elem(lettore &in, float *x)
{
    esito r = leggi_token(in);
    return r == esito::ok ? analizza_elem(in.tok, in.tok + in.tok_n, x) : r;
}
