#include "dialogo.h"

#include "console.h"
#include "inc_vett.h"
#include "input/ingresso.h"
#include "lotto.h"
#include "messaggi.h"
#include "output/indice.h"
#include "output/uscita.h"
#include "risultati.h"
#include "vettore.h"

#include <cstdint>
#include <cstdlib>

constexpr int riuscito = 0, fallito = 1;
static_assert(out_cap >= risultati_cap, "standard output holds a decade of results");

// After a typo's message at a terminal, the rest of its line goes, and so does every line
// typed or pasted ahead of the message, which was not typed as the answer to the prompt
// that follows: the person is told how many, and types again from there.
static void scarta_dopo_msg(console &c)
{
    scarta_riga(c.in);
    msg_scartate(c, scarta_anticipo(c.in));
}

// What a person at a terminal is asked again for: a typo, or a number that the terminal may
// have cut with its line.
static bool da_richiedere(const console &c, esito r)
{
    return c.interattivo && (r == esito::non_valido || r == esito::troncata);
}

// Steps 1 and 2: the prompt, then the count. At a terminal a token that is no count is
// reported, what follows it dropped, and the count asked for again.
static esito chiedi_conteggio(console &c, int32_t *n)
{
    scrivi_domanda(c.out);
    esito r;
    while (da_richiedere(c, r = leggi_conteggio(c.in, n))) {
        msg_conteggio(c, r);
        scarta_dopo_msg(c);
        scrivi_domanda(c.out);
    }
    return r;
}

// Step 4, for one element: its prompt, then the number, asked for again as the count is.
static esito chiedi_elem(console &c, const contatore &i, float *x)
{
    scrivi_richiesta(c.out, i);
    esito r;
    while (da_richiedere(c, r = leggi_elem(c.in, x))) {
        msg_elem(c, r, i);
        scarta_dopo_msg(c);
        scrivi_richiesta(c.out, i);
    }
    return r;
}

// Steps 3 to 7 follow the count: allocate, read every element, increment, print, release.
static int elabora(console &c, int32_t n)
{
    // Not cleared: each element gets its value from its own read, so the pages of a huge
    // vector are touched only as its elements arrive (a small one's at once).
    float *v = prendi_vettore(n);
    if (!v && n > 0) {
        msg_memoria(c);
        return fallito;
    }
    prepara_uscita(c.out, n);
    // Step 4: most elements are taken many at a time; each one left, one at a time, as asked.
    contatore i = indice_zero;
    while (leggi_lotto(c.in, c.out, i, v + i.valore, n - int32_t(i.valore)) > 0) {
        esito r = chiedi_elem(c, i, &v[i.valore]);
        if (r != esito::ok) {
            msg_elem(c, r, i);
            free(v);
            return fallito;
        }
        avanza(i);
    }
    inc_vett(v, n);
    scrivi_risultati(c.out, v, n);
    free(v);
    return riuscito;
}

int dialogo(int fd_in, int fd_out, int fd_err)
{
    console c;
    apri_console(c, fd_in, fd_out, fd_err);
    int32_t n;
    esito r = chiedi_conteggio(c, &n);
    int stato = fallito;
    if (r == esito::fuori || (r == esito::ok && n < 0)) // no vector has that many elements
        msg_memoria(c);
    else if (r != esito::ok)
        msg_conteggio(c, r);
    else
        stato = elabora(c, n);
    if (!chiudi_console(c)) { // a failed write is the one line to report
        msg_scrittura(c);
        stato = fallito;
    }
    return stato;
}
