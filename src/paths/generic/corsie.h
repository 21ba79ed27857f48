// What the run parses of four tokens at a time share, whatever instruction set finds the
// bytes' classes: the queue of token starts and how it fills, the masks of four 16-bit lanes and
// the arithmetic on them in general registers, in plain scalar code. The run itself, its loop
// and its stages, is written once in generic/fila.h over each set's operations. No allocation.
#pragma once

#include <cstdint>

// Four tokens at a time, each in a window of 16 bytes.
constexpr int corsia = 16, corsie = 4;

// --- Pass 1: where the tokens start -------------------------------------------------------

constexpr int byte_blocco = 64; // the bytes of a block
// Blocks read ahead of the parse at a time, a round; the starts wait in a queue (coda_max).
constexpr int blocchi_giro = 32;
// A block holds at most 32 starts (every other byte), and its extraction writes up to 7 more;
// a block is read only while that much room is left.
constexpr int inizi_blocco_max = byte_blocco / 2 + 7;
// The queue holds what a round needs: the starts that the last round left (a four's at the
// most, as the fours end where fewer than a four and the one beyond are left), the starts of
// the round's blocks but its last, and room for the last one's extraction; rounded up to a
// whole number of 64 places, the size at which the run was measured.
constexpr int coda_min = corsie + (blocchi_giro - 1) * byte_blocco / 2 + inizi_blocco_max;
constexpr int coda_max = (coda_min + 63) / 64 * 64;

// Appends to coda, from its n-th place, the starts in the block at b whose token bytes (not
// white space) are the bits of pieni, bit i for byte i: token bytes after white space, with
// pieno_prima the last byte before the block (1: a token byte). Returns the new n.
// With dai_generali, each start is stored from a general register: built four at a time in
// AVX2's vector registers, as GCC 12 would, they take half as many instructions again. Built
// eight at a time in an AVX-512 register, stored by one write, they take fewer: the AVX-512 run
// leaves them to the compiler.
template <bool dai_generali>
[[gnu::always_inline]] inline int aggiungi_inizi(const char *b, uint64_t pieni, uint64_t &pieno_prima,
                                                 const char **coda, int n)
{
    uint64_t inizi = pieni & ~(pieni << 1 | pieno_prima);
    pieno_prima = pieni >> (byte_blocco - 1);
    // Eight at a time, without a branch on each: most blocks take one round. Past the last
    // start a place is written but not counted (the top bit keeps the count of zeros defined).
    int k = __builtin_popcountll(inizi);
    for (const char **q = coda + n; q < coda + n + k; q += 8)
        for (int j = 0; j < 8; j++) {
            const char *inizio = b + __builtin_ctzll(inizi | uint64_t(1) << (byte_blocco - 1));
            if constexpr (dai_generali)
                __asm__("" : "+r"(inizio));
            q[j] = inizio;
            inizi &= inizi - 1;
        }
    return n + k;
}

// Whether a round of blocks goes on to the block at b, its k-th, with n starts queued: up to
// blocchi_giro blocks, or more while the queue lacks a four and the start after it; only
// blocks that lie wholly before the data's end, and while a block's starts fit the queue.
inline bool altro_blocco(int k, int n, const char *b, const char *fine)
{
    return (k < blocchi_giro || n < corsie + 1) && fine - b >= byte_blocco &&
           n <= coda_max - inizi_blocco_max;
}

// --- Pass 2: four tokens at once ----------------------------------------------------------

// Each token's window is 16 bytes, so each 64-bit mask of the four windows' bytes, bit i for
// byte i, holds the four tokens as four 16-bit lanes: uno has each lane's lowest bit, cima its
// top one.
constexpr uint64_t uno = 0x0001000100010001, cima = uno << (corsia - 1), sotto_cima = ~cima;
// The lanes where 'e', a sign and two digits still fit after the digits' end: places 0 to 11.
constexpr uint64_t spazio_esp = 0x0fff0fff0fff0fff;
constexpr int esp_n = 4; // 'e', the sign, two digits

// The lowest set bit of each lane, every lane non-zero: x - uno borrows within each lane alone.
inline uint64_t minimo(uint64_t x) { return x & ~(x - uno); }

// cima set in each lane that is not zero: its low 15 bits plus 0x7fff carry into the top one,
// and no lane's sum carries out of it.
inline uint64_t non_zero(uint64_t x) { return (((x & sotto_cima) + sotto_cima) | x) & cima; }

// The lanes' lowest bits as bits 0 to 3: lane i's, at 16 i, times 2^(15 (3 - i)) lands on
// 45 + i, and the multiply's other partial products land on bits apart from those, no two
// on one, so nothing carries.
constexpr int passo = corsia - 1;
constexpr uint64_t raccogli = UINT64_C(1) << 3 * passo | UINT64_C(1) << 2 * passo | UINT64_C(1) << passo | 1;
inline unsigned per_corsia(uint64_t x) { return unsigned((x & uno) * raccogli >> 3 * passo) & 0xf; }

// Stage 1's result, as the SSE2 run names the stages (sse2/fila.cpp): the bytes of the four windows by class,
// one bit a byte, from each path's compares.
struct classi_corsie {
    uint64_t cifre;      // '0' to '9'
    uint64_t punti;      // the decimal point
    uint64_t fini;       // white space or a control byte: at most ' '
    uint64_t spazi_veri; // white space: ' ', or '\t' to '\r'
    uint64_t meno;       // '-'
    uint64_t segni;      // '-' or '+'
    uint64_t e;          // 'e' or 'E'
};

// Where each token's parts lie, as one bit a lane at the place of each, and what it is.
struct parti_corsie {
    uint64_t cifre;    // the digits of the number, both sides of the point
    uint64_t decimali; // those after the point
    uint64_t interi;   // the places before the end of the integer digits (their count is
                       // the place of that end)
    uint64_t esp_piu;  // the 'e' of an exponent "e+DD", or "e-DD" below
    uint64_t esp_meno; //
    uint64_t neg;      // the lane's first bit, where the token starts with '-'
    uint64_t buone;    // cima in each lane whose token is such a number, all of it
};

// Stage 2: the places of the number's parts, from the classes with plain integer arithmetic on
// all four lanes at once.
[[gnu::always_inline]] inline parti_corsie trova_parti(const classi_corsie &k)
{
    uint64_t punti = k.punti & sotto_cima;
    // The token ends at its first white space or control byte; a lane without one ends at the
    // top, which then fails the test of white space below unless its byte is one.
    uint64_t fine = minimo(k.fini | cima);
    // The digits start after a sign in the first place. Adding a run's first bit to the digit
    // mask carries through the run and stops at the first byte that is not a digit: that is
    // where the run ends. The top place counts as no digit, so no carry leaves a lane; a
    // token that reaches it is longer than the window and fails anyway.
    uint64_t da = uno + (k.segni & uno);
    uint64_t d = k.cifre & sotto_cima;
    uint64_t fine_interi = (d + da) & ~d;
    uint64_t dopo_punto = fine_interi + (fine_interi & punti); // one place on, over a point
    uint64_t fine_cifre = (d + dopo_punto) & ~d;
    // An exponent of 'e', a sign and two digits right after the digits: its bits at the 'e',
    // the bytes after it read by shifting their masks down to it, within the lane (places up
    // to 11 read up to 14).
    uint64_t esp = fine_cifre & spazio_esp & k.e & k.segni >> 1 & k.cifre >> 2 & k.cifre >> 3;
    uint64_t esp_meno = esp & k.meno >> 1;
    // The number is the whole token: the token ends where its digits do, or four places on.
    uint64_t fine_numero = (fine_cifre & ~esp) | esp << esp_n;
    uint64_t numero = (fine_cifre - da) & k.cifre; // fine_cifre - da: the places from da up to it
    uint64_t buone = non_zero(fine & k.spazi_veri) & non_zero(numero) & ~non_zero(fine ^ fine_numero);
    return {.cifre = numero,
            .decimali = numero & ~(fine_interi - uno),
            .interi = fine_interi - uno,
            .esp_piu = esp & ~esp_meno,
            .esp_meno = esp_meno,
            .neg = k.meno & uno,
            .buone = buone};
}
