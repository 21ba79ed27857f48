// Buffered input on a descriptor, cut into tokens at white space. A token that does not fit
// the buffer is reported, not grown into; so is one that a terminal may have cut with its
// line, which is never taken. Before any read that can block, the tied writer is written
// out. The buffer is the caller's; nothing allocates.
#pragma once

#include "input/esito.h"
#include "output/scrittore.h"

#include <cstddef>
#include <cstdint>

struct lettore {
    int fd;
    int err;       // errno of a failed read, or 0
    bool esaurito; // the input has ended
    bool eco;      // a terminal echoes what is typed, moving the cursor of the screen
    char *buf;     // cap bytes of data, then lettore_scorta more: see lettore_scorta
    size_t cap, pos, len;
    scrittore *legato; // written out before each read
    const char *tok;   // the last token, tok_n bytes, '\0' after it: for a message
    size_t tok_n;
    char dopo;       // the byte that ended that token ('\0' at the end of the input)
    size_t riga_max; // a line this long may have been cut by the terminal (riga_troncabile)
    size_t riga_n;   // the bytes of the line being read, so far
    bool troncata;   // the data end where the terminal cut a line: its rest never comes
};

// The bytes of a line, its end aside, that the terminal on fd keeps: where a line reaches
// them, the terminal may have dropped the rest. 0 where nothing cuts lines: a pipe, a file, a
// terminal that does not edit lines.
size_t riga_troncabile(int fd);

// The rule that parsing in place relies on, stated here alone: the data in a reader's buffer
// are always followed by a '\0', which no number can continue, and then by more bytes up to
// lettore_scorta in all, which a parse may read but whose contents never change its result. A
// parse may thus read whole words from any byte of the data. A buffer is cap + lettore_scorta.
constexpr size_t lettore_scorta = 32;

// White space of the C locale: ' ', '\t', '\n', '\v', '\f', '\r', as bits of a mask indexed
// by the byte. Without a branch: spaces and newlines alternate in input as no predictor can
// foresee.
constexpr uint64_t spazi =
    1ull << ' ' | 1ull << '\t' | 1ull << '\n' | 1ull << '\v' | 1ull << '\f' | 1ull << '\r';
inline bool spazio(char c)
{
    unsigned b = (unsigned char)c;
    return (b <= ' ') & unsigned(spazi >> (b & 63));
}

const char *inizio_token_lento(lettore &l);

// Where the next token starts, reading on if nothing but white space is buffered; its bytes
// run at most to l.buf + l.len, where a '\0' follows them. nullptr at the end of the input,
// after an error, at a line that the terminal cut, or once the tied writer has failed:
// leggi_token then says which. Lets a caller parse in place and take what it used with
// consuma.
inline const char *inizio_token(lettore &l)
{
    size_t i = l.pos;
    while (spazio(l.buf[i])) // usually one byte; the '\0' after the data stops it
        i++;
    if (i == l.len)
        return inizio_token_lento(l);
    l.pos = i;
    return l.buf + i;
}

// Takes the bytes before q, within what inizio_token gave, as read.
inline void consuma(lettore &l, const char *q) { l.pos = size_t(q - l.buf); }

// Cuts out the next token as l.tok. non_valido when it does not fit the buffer: l.tok then
// holds its first cap bytes, and the rest stays unread. troncata where the line that the
// terminal gave stops, cut, before a token that white space ends: the tokens before it are
// whole, the one at the cut is dropped, and no more is read until the line is dropped.
esito leggi_token(lettore &l);

// Drops the input up to and including the newline that ends the last token's line, or up to
// where the terminal cut it.
void scarta_riga(lettore &l);

// Drops everything typed ahead: what is buffered and, on a terminal, every line that comes
// until the input has been quiet for a while, then a line still being typed. Returns how many
// lines were dropped, counting a last one without its newline; a line still being typed is
// not one the terminal has given, and goes uncounted. The end of the input or an error ends
// the drop and stays for the next read. Nothing is read from a pipe or a file, and nothing
// waits there.
uint64_t scarta_anticipo(lettore &l);
