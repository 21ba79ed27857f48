#include "console.h"

#include "output/risultato.h"

#include <sys/stat.h>
#include <unistd.h>

// The input buffer is also the longest token, less one byte.
constexpr size_t in_cap = size_t(1) << 16;

static char in_buf[in_cap + lettore_scorta];
static char out_buf[out_cap];
static_assert(dono_scorta >= risultati_cap, "standard output's mapped buffer holds a decade of results too");
static char err_buf[err_cap];

// Whether two descriptors are the same terminal, so that what one writes moves the cursor
// of the other.
static bool stesso_terminale(int a, int b)
{
    struct stat sa, sb;
    return isatty(a) && isatty(b) && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

void apri_console(console &c, int fd_in, int fd_out, int fd_err)
{
    bool terminale = isatty(fd_in) != 0; // a person types, and the terminal echoes it
    c = console{
        .in = {.fd = fd_in,
               .err = 0,
               .esaurito = false,
               .eco = terminale,
               .buf = in_buf,
               .cap = in_cap,
               .pos = 0,
               .len = 0,
               .legato = &c.out,
               .tok = in_buf,
               .tok_n = 0,
               .dopo = '\0',
               .riga_max = riga_troncabile(fd_in),
               .riga_n = 0,
               .troncata = false},
        .out = {.fd = fd_out, .err = 0, .buf = out_buf, .cap = out_cap, .len = 0, .in_riga = false},
        .err = {.fd = fd_err, .err = 0, .buf = err_buf, .cap = err_cap, .len = 0, .in_riga = false},
        .interattivo = terminale,
        .schermo_comune = stesso_terminale(fd_out, fd_err),
    };
    in_buf[0] = '\0';
}

bool chiudi_console(console &c)
{
    bool ok = svuota(c.out);
    chiudi_tubo(c.out);
    svuota(c.err);
    return ok;
}
