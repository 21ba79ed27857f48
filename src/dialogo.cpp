#include "dialogo.h"

#include "console.h"
#include "inc_vett.h"
#include "numeri.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

static const char domanda[] = "Inserisci il numero di elementi: ";
static const char senza_memoria[] = "Out of memory!\n";

constexpr size_t in_cap = size_t(1) << 16; // also the longest token, less one byte
constexpr size_t out_cap = size_t(1) << 18;
constexpr size_t err_cap = 256;

// The element prompt "\nElem N:  " kept as text, its index counted up digit by digit rather
// than converted each time. A result starts with the same text less its last space.
struct riga {
    char c[32];
    size_t n;
};

constexpr size_t inizio_cifre = 6; // after "\nElem "
constexpr riga riga_zero = {"\nElem 0:  ", 10};

static void avanza(riga &r)
{
    size_t i = r.n - 3; // just past the digits
    while (i > inizio_cifre && r.c[i - 1] == '9')
        r.c[--i] = '0';
    if (i > inizio_cifre) {
        r.c[i - 1]++;
        return;
    }
    memmove(r.c + inizio_cifre + 1, r.c + inizio_cifre, r.n++ - inizio_cifre);
    r.c[inizio_cifre] = '1';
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

// The line for a token that could not be had, whatever the reason.
static void scrivi_mancato(scrittore &err, esito r, const lettore &in, const char *t, size_t n,
                           const riga *elem)
{
    if (r == esito::errore)
        return scrivi_errno(err, "Read error: ", in.err);
    scrivi_s(err, "Invalid input: ");
    if (r == esito::fine) {
        if (!elem)
            return scrivi_s(err, "the number of elements is missing\n");
        scrivi_s(err, "element ");
        scrivi(err, elem->c + inizio_cifre, elem->n - inizio_cifre - 3);
        return scrivi_s(err, " is missing\n");
    }
    if (elem) {
        scrivi_s(err, "element ");
        scrivi(err, elem->c + inizio_cifre, elem->n - inizio_cifre - 3);
        scrivi_s(err, ": ");
    }
    scrivi_token(err, t, n);
    scrivi_s(err, elem ? " is not a number\n" : " is not a number of elements\n");
}

// The prompt goes out with one fixed-size copy, cheaper than an exact one.
static int leggi_elementi(lettore &in, scrittore &out, scrittore &err, float *v, int32_t n)
{
    riga x = riga_zero;
    for (int32_t i = 0; i < n; i++, avanza(x)) {
        char *p = riserva(out, sizeof x.c);
        memcpy(p, x.c, sizeof x.c);
        conferma(out, p + x.n);
        char *t;
        size_t len;
        esito r = leggi_token(in, &t, &len);
        if (out.err)
            return 1;
        if (r != esito::ok || leggi_elem(t, t + len, v[i]).ec != std::errc{}) {
            scrivi_mancato(err, r, in, t, len, &x);
            return 1;
        }
    }
    return 0;
}

static void scrivi_risultati(scrittore &out, const float *v, int32_t n)
{
    const size_t max = sizeof(riga::c) + f_max + 1;
    riga x = riga_zero;
    // The write position lives in a local: stores through char pointers would otherwise
    // make the compiler reload it from the writer after every byte.
    char *p = riserva(out, max), *lim = out.buf + out.cap - max;
    for (int32_t i = 0; i < n; i++, avanza(x)) {
        if (p > lim) {
            conferma(out, p);
            p = riserva(out, max);
        }
        memcpy(p, x.c, sizeof x.c);
        p = scrivi_f(p + x.n - 1, v[i]);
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
        scrivi_mancato(err, r, in, t, len, nullptr);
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
