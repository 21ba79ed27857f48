#include "messaggi.h"

#include <cstring>

// A token is quoted up to this many bytes, then "...".
constexpr size_t citato_max = 40;

static void scrivi_s(scrittore &w, const char *s) { scrivi(w, s, strlen(s)); }

// Starts a message once the output so far is out, so that a terminal shows it after the
// prompts, and on a new line if the cursor stands after one. false if the output has failed:
// that failure is then the one line to report.
static bool inizia(console &c)
{
    if (!svuota(c.out))
        return false;
    if (c.schermo_comune && c.out.in_riga)
        scrivi(c.err, "\n", 1);
    return true;
}

// Ends a message: its line goes out whole, and the cursor stands at the start of a line.
static void finisci(console &c, const char *coda)
{
    scrivi_s(c.err, coda);
    svuota(c.err);
    if (c.schermo_comune)
        c.out.in_riga = false;
}

// The last token, quoted: printable ASCII as it is, any other byte as \xNN.
static void scrivi_token(scrittore &w, const lettore &in)
{
    static const char esa[] = "0123456789abcdef";
    scrivi(w, "'", 1);
    for (size_t i = 0; i < in.tok_n && i < citato_max; i++) {
        unsigned char b = (unsigned char)in.tok[i];
        if (b >= ' ' && b <= '~') {
            scrivi(w, in.tok + i, 1);
        } else {
            char s[4] = {'\\', 'x', esa[b >> 4], esa[b & 15]};
            scrivi(w, s, sizeof s);
        }
    }
    scrivi_s(w, in.tok_n > citato_max ? "...'" : "'");
}

// A failed call: what failed, then the system's reason.
static void msg_errno(console &c, const char *cosa, int e)
{
    scrivi_s(c.err, cosa);
    scrivi_s(c.err, strerror(e));
    finisci(c, "\n");
}

// Starts the line for a token that could not be had, after "Invalid input: ". false when
// nothing more is to be written: after muto, or once a read error has had its own line.
static bool inizia_mancato(console &c, esito r)
{
    if (r == esito::muto || !inizia(c))
        return false;
    if (r == esito::errore) {
        msg_errno(c, "Read error: ", c.in.err);
        return false;
    }
    scrivi_s(c.err, "Invalid input: ");
    return true;
}

void msg_conteggio(console &c, esito r)
{
    if (!inizia_mancato(c, r))
        return;
    if (r == esito::manca)
        return finisci(c, "the number of elements is missing\n");
    scrivi_token(c.err, c.in);
    finisci(c, " is not a number of elements\n");
}

void msg_elem(console &c, esito r, contatore i)
{
    if (!inizia_mancato(c, r))
        return;
    char n[indice_max];
    scrivi_s(c.err, "element ");
    scrivi(c.err, n, size_t(scrivi_indice(n, i) - n));
    if (r == esito::manca)
        return finisci(c, " is missing\n");
    scrivi_s(c.err, ": ");
    scrivi_token(c.err, c.in);
    finisci(c, " is not a number\n");
}

void msg_memoria(console &c)
{
    if (inizia(c))
        finisci(c, "Out of memory!\n");
}

void msg_scrittura(console &c) { msg_errno(c, "Write error: ", c.out.err); }
