#include "messaggi.h"

#include "output/formato.h"
#include "output/testi.h"

#include <cstring>

// A token is quoted up to this many bytes, then taglio. Every other byte as \xNN, it is the
// longest part of the longest message, which the error buffer holds whole.
constexpr size_t citato_max = 40;
constexpr size_t citato_byte = sizeof "\\xNN" - 1;
static_assert(sizeof elem_non_valido + indice_max + citato_max * citato_byte + sizeof taglio <= err_cap,
              "the longest message goes out in one write");
static_assert(sizeof scartate_righe + u64_max <= err_cap, "so does the count of lines dropped");
static_assert(sizeof elem_troncato + indice_max <= err_cap && sizeof conteggio_troncato <= err_cap,
              "and the message of a cut line");

// What a text's conversions stand for.
namespace {
struct argomenti {
    contatore indice;
    const lettore *tok;
    int errore;
    uint64_t quanti;
};
} // namespace

static void scrivi_s(scrittore &w, const char *s) { scrivi(w, s, strlen(s)); }

// The token, printable ASCII as it is, any other byte as \xNN, then "..." if it was cut.
static void scrivi_token(scrittore &w, const lettore &in)
{
    static const char esa[] = "0123456789abcdef";
    for (size_t i = 0; i < in.tok_n && i < citato_max; i++) {
        unsigned char b = (unsigned char)in.tok[i];
        if (b >= ' ' && b <= '~') {
            scrivi(w, in.tok + i, 1);
        } else {
            char s[citato_byte] = {'\\', 'x', esa[b >> 4], esa[b & 15]};
            scrivi(w, s, sizeof s);
        }
    }
    if (in.tok_n > citato_max)
        scrivi_s(w, taglio);
}

// The text t with its conversions filled in.
static void scrivi_testo(scrittore &w, const char *t, const argomenti &a)
{
    for (const char *conv; (conv = strchr(t, '%'));) {
        scrivi(w, t, size_t(conv - t));
        if (conv[1] == 'd') {
            char n[indice_max];
            scrivi(w, n, size_t(scrivi_indice(n, a.indice) - n));
        } else if (conv[1] == 's') {
            scrivi_token(w, *a.tok);
        } else if (conv[1] == 'u') {
            char n[u64_max];
            scrivi(w, n, size_t(scrivi_u64(n, a.quanti) - n));
        } else {
            scrivi_s(w, strerror(a.errore));
        }
        t = conv + 2;
    }
    scrivi_s(w, t);
}

// Writes a message once the output so far is out, so that a terminal shows it after the
// prompts, and on a new line if the cursor stands after one; then the message goes out
// whole, and the cursor stands at the start of a line. Nothing if the output has failed:
// that failure is then the one line to report.
static void scrivi_msg(console &c, const char *t, const argomenti &a = {})
{
    if (!svuota(c.out))
        return;
    if (c.schermo_comune && c.out.in_riga)
        scrivi(c.err, "\n", 1);
    scrivi_testo(c.err, t, a);
    svuota(c.err);
    if (c.schermo_comune)
        c.out.in_riga = false;
}

// The texts of why a token could not be had, for the count and for an element.
namespace {
struct mancanze {
    const char *manca, *non_valido, *troncata;
};
} // namespace
constexpr mancanze del_conteggio = {
    .manca = conteggio_manca, .non_valido = conteggio_non_valido, .troncata = conteggio_troncato};
constexpr mancanze dell_elem = {
    .manca = elem_manca, .non_valido = elem_non_valido, .troncata = elem_troncato};

// Why a token could not be had: after muto nothing, as the failed write is reported instead.
static void msg_mancato(console &c, esito r, const mancanze &t, contatore i)
{
    const argomenti a = {.indice = i, .tok = &c.in, .errore = c.in.err, .quanti = 0};
    if (r == esito::errore)
        scrivi_msg(c, errore_lettura, a);
    else if (r == esito::manca)
        scrivi_msg(c, t.manca, a);
    else if (r == esito::non_valido)
        scrivi_msg(c, t.non_valido, a);
    else if (r == esito::troncata)
        scrivi_msg(c, t.troncata, a);
}

void msg_conteggio(console &c, esito r) { msg_mancato(c, r, del_conteggio, indice_zero); }

void msg_elem(console &c, esito r, contatore i) { msg_mancato(c, r, dell_elem, i); }

void msg_scartate(console &c, uint64_t righe)
{
    if (righe == 1)
        scrivi_msg(c, scartata_riga);
    else if (righe > 1)
        scrivi_msg(c, scartate_righe, {.indice = indice_zero, .tok = nullptr, .errore = 0, .quanti = righe});
}

void msg_memoria(console &c) { scrivi_msg(c, memoria); }

void msg_scrittura(console &c)
{
    // Standard output has failed: the line goes to standard error straight away.
    scrivi_testo(c.err, errore_scrittura,
                 {.indice = indice_zero, .tok = nullptr, .errore = c.out.err, .quanti = 0});
    svuota(c.err);
}
