// The run parse of four tokens at a time, written once for every instruction set. Each set's
// fila.cpp includes it inside its unnamed namespace and its target region (simd.h), after its
// layer of operations (operazioni.h), so that the whole run is compiled for that set and
// inlines them: bit_spazi, a block's white space as a 64-bit mask; carica_finestre, the four
// tokens' windows; then the stages as the SSE2 run names them, 1 classifica (the windows'
// classi_corsie), 2 trova_parti (corsie.h), 3 and 4 esponente_e_cifre (the exponent, then the
// digits' sum), 5 arrotonda4 (the quaterna), and salva4, its floats stored. inizi_dai_generali
// says how a block's starts are stored (aggiungi_inizi). Includes nothing of its own: what it
// names is included before it. No allocation.

// Appends to coda, from its n-th place, the starts in the block at b. Returns the new n.
[[gnu::always_inline]] inline int inizi_blocco(const char *b, uint64_t &pieno_prima, const char **coda, int n)
{
    return aggiungi_inizi<inizi_dai_generali>(b, ~bit_spazi(b), pieno_prima, coda, n);
}

// The five stages on the four tokens that start at p[0] to p[3].
[[gnu::always_inline]] inline quaterna analizza_quattro(const char *const *p)
{
    auto x = carica_finestre(p);
    parti_corsie s = trova_parti(classifica(x));
    return arrotonda4(esponente_e_cifre(x, s), s);
}

// A round of blocks from *b on, while altro_blocco: their starts appended to coda from its
// n-th place; returns the new n, *b moved past the blocks read.
[[gnu::noinline]] int giro(const char **b, const char *fine, uint64_t *pieno_prima, const char **coda, int n)
{
    for (int k = 0; altro_blocco(k, n, *b, fine); k++, *b += byte_blocco)
        n = inizi_blocco(*b, *pieno_prima, coda, n);
    return n;
}

// The fours from p[0] on, to p[fino] at the most, while each is taken whole: their floats into
// v, in order; returns how many tokens were taken. A loop without a call, so that its
// constants stay in registers.
[[gnu::noinline]] int quattro_a_quattro(const char *const *p, int fino, float *v)
{
    int i = 0;
    for (; i < fino; i += corsie) {
        quaterna r = analizza_quattro(p + i);
        if (r.ok != (1u << corsie) - 1)
            break;
        salva4(v + i, r);
    }
    return i;
}

// The four at p, not all taken, parsed again and taken in order: a lane's own float, or the
// token the one-token way. Returns how many were taken; the first one not taken ends the run.
[[gnu::noinline]] int uno_a_uno(const char *const *p, float *v)
{
    quaterna r = analizza_quattro(p);
    float f[corsie];
    salva4(f, r);
    for (int i = 0; i < corsie; i++) {
        if (r.ok >> i & 1)
            v[i] = f[i];
        else if (!analizza_breve(p[i], &v[i]))
            return i;
    }
    return corsie;
}

// The run of analizza_fila (decimale.h), with fine the '\0' after the buffered data
// (lettore.h): the tokens of the blocks that lie wholly before the data's end, four at a time,
// then the rest by the usual run (analizza_fila). A token's window, from a start before fine, stays within
// the reader's spare bytes, as does analizza_breve from there. The queue keeps one start beyond the fours it
// hands out, so that where the run goes on is always a start in it.
static_assert(corsia <= lettore_scorta, "a window from the last byte of data stays in the buffer");
static_assert(corsie + (blocchi_giro - 1) * byte_blocco / 2 <= coda_max - inizi_blocco_max,
              "the starts left from a round and a whole round of blocks fit the queue");
inline int32_t analizza_corsie(const char **t, const char *fine, float *v, int32_t m)
{
    if (m <= 0)
        return 0;
    const char *p = *t;
    while (spazio(*p))
        p++;
    const char *coda[coda_max];
    int n = 0;
    const char *b = p;
    uint64_t pieno_prima = 0;
    int32_t c = 0;
    while (c + corsie <= m) {
        n = giro(&b, fine, &pieno_prima, coda, n);
        // The fours that start before coda[n - corsie], and no more than m - c tokens.
        int fino = std::min(n - corsie, int(std::min<int32_t>(m - c - corsie + 1, coda_max)));
        if (fino <= 0)
            break;
        int i = 0;
        while (true) {
            int presi = quattro_a_quattro(coda + i, fino - i, v + c);
            i += presi;
            c += presi;
            if (i >= fino)
                break;
            // A four not all taken: each of its lanes in turn.
            presi = uno_a_uno(coda + i, v + c);
            if (presi < corsie) {
                *t = coda[i + presi];
                return c + presi;
            }
            i += corsie;
            c += corsie;
        }
        // The starts not yet parsed go to the front.
        for (int k = i; k < n; k++)
            coda[k - i] = coda[k];
        n -= i;
    }
    if (n > 0)
        p = coda[0];
    int32_t resto = analizza_fila(&p, v + c, m - c);
    *t = p;
    return c + resto;
}
