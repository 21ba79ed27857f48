#include "dialogo.h"

#include "console.h"
#include "inc_vett.h"
#include "indice.h"
#include "numeri.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

static const char domanda[] = "Inserisci il numero di elementi: ";
static const char senza_memoria[] = "Out of memory!\n";

constexpr size_t in_cap = size_t(1) << 16; // also the longest token, less one byte
constexpr size_t out_cap = size_t(1) << 18;
constexpr size_t err_cap = 256;

// "\nElem N:  " before an element is read, "\nElem N: " before its result, written with
// fixed-size copies.
constexpr size_t elem_max = 24; // what scrivi_elem may touch

static char *scrivi_elem(char *p, const contatore &c)
{
    memcpy(p, "\nElem \0", 8); // one word; the bytes past the text are overwritten next
    p = scrivi_indice(p + 6, c);
    memcpy(p, ":  ", 4);
    return p;
}

static void scrivi_s(scrittore &w, const char *s) { scrivi(w, s, strlen(s)); }

// At most 40 bytes of a token, quoted, with every byte outside printable ASCII as \xNN so
// that no input can reach the terminal as a control sequence.
static void scrivi_token(scrittore &w, const char *t, size_t n)
{
    static const char esa[] = "0123456789abcdef";
    scrivi(w, "'", 1);
    for (size_t i = 0; i < n && i < 40; i++) {
        unsigned char c = (unsigned char)t[i];
        if (c >= 0x20 && c < 0x7f) {
            scrivi(w, (const char *)&c, 1);
        } else {
            char s[4] = {'\\', 'x', esa[c >> 4], esa[c & 15]};
            scrivi(w, s, 4);
        }
    }
    scrivi_s(w, n > 40 ? "...'" : "'");
}

static void scrivi_errno(scrittore &w, const char *cosa, int e)
{
    scrivi_s(w, cosa);
    scrivi_s(w, strerror(e));
    scrivi(w, "\n", 1);
}

// An element's index, in a message.
static void scrivi_numero(scrittore &w, int32_t i)
{
    char s[24];
    scrivi(w, s, size_t(scrivi_u64(s, uint32_t(i)) - s));
}

// The line for a token that could not be had, whatever the reason; elem < 0 for the count.
static void scrivi_mancato(scrittore &err, esito r, const lettore &in, const char *t, size_t n, int32_t elem)
{
    if (r == esito::errore)
        return scrivi_errno(err, "Read error: ", in.err);
    scrivi_s(err, "Invalid input: ");
    if (r == esito::fine) {
        if (elem < 0)
            return scrivi_s(err, "the number of elements is missing\n");
        scrivi_s(err, "element ");
        scrivi_numero(err, elem);
        return scrivi_s(err, " is missing\n");
    }
    if (elem >= 0) {
        scrivi_s(err, "element ");
        scrivi_numero(err, elem);
        scrivi_s(err, ": ");
    }
    scrivi_token(err, t, n);
    scrivi_s(err, elem >= 0 ? " is not a number\n" : " is not a number of elements\n");
}

static int leggi_elementi(lettore &in, scrittore &out, scrittore &err, float *v, int32_t n)
{
    contatore c = contatore_zero;
    for (int32_t i = 0; i < n; i++, avanza(c)) {
        char *p = riserva(out, elem_max);
        conferma(out, scrivi_elem(p, c) + 3);
        // Most numbers are read where they lie in the buffer, without cutting out the token.
        const char *fine, *q, *t0 = prossimo(in, &fine);
        if (out.err)
            return 1;
        float x;
        if (t0 && (q = leggi_decimale(t0, x)) && q != fine && spazio(*q)) {
            v[i] = x;
            consuma(in, q);
            continue;
        }
        char *t;
        size_t len;
        esito r = leggi_token(in, &t, &len);
        if (out.err)
            return 1;
        if (r != esito::ok || leggi_elem(t, t + len, v[i]).ec != std::errc{}) {
            scrivi_mancato(err, r, in, t, len, i);
            return 1;
        }
    }
    return 0;
}

static void scrivi_risultati(scrittore &out, const float *v, int32_t n)
{
    const size_t max = elem_max + f_max + 1;
    // The write position lives in a local: stores through char pointers would otherwise
    // make the compiler reload it from the writer after every byte.
    char *p = riserva(out, max), *lim = out.buf + out.cap - max;
    contatore c = contatore_zero;
    for (int32_t i = 0; i < n; i++, avanza(c)) {
        if (p > lim) {
            conferma(out, p);
            p = riserva(out, max);
        }
        p = scrivi_f(scrivi_elem(p, c) + 2, v[i]);
        *p++ = ' ';
    }
    conferma(out, p);
}

static int esegui(lettore &in, scrittore &out, scrittore &err)
{
    scrivi(out, domanda, sizeof domanda - 1);
    char *t;
    size_t len;
    esito r = leggi_token(in, &t, &len);
    if (out.err)
        return 1;
    int32_t n = 0;
    std::from_chars_result c{};
    if (r != esito::ok || (c = leggi_conteggio(t, t + len, n)).ec == std::errc::invalid_argument) {
        scrivi_mancato(err, r, in, t, len, -1);
        return 1;
    }
    if (c.ec != std::errc{} || n < 0) { // no vector has that many elements
        scrivi_s(err, senza_memoria);
        return 1;
    }
    // Never cleared: each element gets its value from its own read, so the pages of a
    // huge vector are touched only as its elements arrive.
    float *v = n > 0 ? static_cast<float *>(malloc(size_t(n) * sizeof(float))) : nullptr;
    if (n > 0 && !v) {
        scrivi_s(err, senza_memoria);
        return 1;
    }
    int st = leggi_elementi(in, out, err, v, n);
    if (st == 0) {
        inc_vett(v, n);
        scrivi_risultati(out, v, n);
    }
    free(v);
    return st;
}

int dialogo(int fd_in, int fd_out, int fd_err)
{
    char ebuf[err_cap];
    scrittore err = {fd_err, 0, ebuf, sizeof ebuf, 0};
    char *obuf = static_cast<char *>(malloc(out_cap));
    char *ibuf = static_cast<char *>(malloc(in_cap + 1));
    int st = 1;
    if (obuf && ibuf) {
        scrittore out = {fd_out, 0, obuf, out_cap, 0};
        lettore in = {fd_in, 0, false, ibuf, in_cap, 0, 0, &out};
        st = esegui(in, out, err);
        // Standard output first, so that on a terminal the message follows the prompts.
        if (!svuota(out)) {
            err.len = 0;
            scrivi_errno(err, "Write error: ", out.err);
            st = 1;
        }
    } else {
        scrivi_s(err, senza_memoria);
    }
    free(obuf);
    free(ibuf);
    svuota(err);
    return st;
}
