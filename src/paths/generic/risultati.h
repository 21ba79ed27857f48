// The results eight at a time, written once for every instruction set that has a writer of
// them. Each set's risultati.cpp includes it inside its unnamed namespace and its target region
// (simd.h), after its layer of operations, so that the whole writer is compiled for that set
// and inlines them: componi_x8, the texts of a group's short values (testi_x8), and testo<k>,
// the k-th of them as one 16-byte lane; intero_a, a long integer's text; lungo_n, what a line
// touches at the most after its head; and the two words of a head (sse2/operazioni.h).
// Includes nothing of its own: what it names is included before it. No allocation.

// The lines of a group, each its head and then its value, the heads counted up a decade at a
// time as in scrivi_risultati.
struct righe {
    riga16 r;
    parole2 testa, passo;
    int resto; // lines left in the decade
};

inline void prendi_riga(righe &g, const contatore &i)
{
    g.r = riga_di(testa_risultato, i);
    g.testa = parole2_di(g.r.a, g.r.b);
    g.passo = parole2_di(g.r.passo_a, g.r.passo_b);
    g.resto = resto_decina(i);
}

// One line: its head, then the value x, a short one's lane testo of lun bytes or, where grande,
// written on its own. Inlined in each of a group's eight places (GCC would call it instead):
// then its lane's length and kind are known where they were made, and the heads stay in
// registers.
[[gnu::always_inline]] inline char *riga_a(char *p, righe &g, contatore &i, parole2 testo, unsigned lun,
                                           bool grande, float x)
{
    salva16(p, g.testa);
    p += g.r.n;
    if (grande) {
        uint32_t b;
        memcpy(&b, &x, sizeof b);
        char *fine = (b >> frazione_bit & esp_maschera) != esp_maschera ? intero_a(p, b) : nullptr;
        if (fine) {
            p = fine;
        } else { // an infinity, a NaN, or a carry through eight nines
            p = scrivi_f(p, x);
            *p++ = risultato[risultato_dopo];
        }
    } else {
        salva16(p, testo);
        p += lun;
    }
    if (--g.resto > 0) {
        g.testa = somma_parole(g.testa, g.passo);
        return p;
    }
    avanza_entro_decina(i, uint32_t(resto_decina(i))); // the decade's last line: on to the next
    prendi_riga(g, i);
    return p;
}

// The lines k... of a group, from its texts t and its values v, in order.
template <int... k>
[[gnu::always_inline]] inline char *righe_a(char *p, righe &g, contatore &i, const testi_x8 &t,
                                            const float *v, std::integer_sequence<int, k...>)
{
    ((p = riga_a(p, g, i, testo<k>(t), unsigned(t.lunghezze >> 8 * k & 0xff), t.grandi >> k & 1, v[k])), ...);
    return p;
}

// The eight lines of the group of values v at p: their end.
char *gruppo_a(char *p, righe &g, contatore &i, const float *v)
{
    return righe_a(p, g, i, componi_x8(v), v, std::make_integer_sequence<int, valori_gruppo>());
}

// The writer's results eight at a time, as its header promises: inlined into the set's own
// function.
[[gnu::always_inline]] inline int32_t scrivi_gruppi(scrittore &out, const float *v, int32_t n, contatore &i)
{
    constexpr size_t riga_max = riga16_n + lungo_n;
    constexpr size_t gruppo_max = valori_gruppo * riga_max;
    static_assert(gruppo_max <= risultati_cap, "risultato: a group of eight results within risultati_cap");
    if (i.valore >= risultato_indice_fine)
        return 0;
    // The groups whose indices all stay below that of the first head too wide for two words.
    const int32_t fatti =
        std::min(n, int32_t(risultato_indice_fine - i.valore)) / valori_gruppo * valori_gruppo;
    char *p = riserva(out, gruppo_max), *lim = out.buf + out.cap - gruppo_max;
    if (out.err)
        return n; // a write has failed, maybe the flush for this room: nothing more can reach the output
    righe g;
    prendi_riga(g, i);
    for (int32_t k = 0; k < fatti; k += valori_gruppo) {
        if (p > lim) {
            conferma(out, p);
            if (!svuota(out))
                return n; // nothing more can reach the output
            p = out.buf;
        }
        p = gruppo_a(p, g, i, v + k);
    }
    // The lines written in the decade that is under way.
    int usate = resto_decina(i) - g.resto;
    if (usate > 0)
        avanza_entro_decina(i, uint32_t(usate));
    conferma(out, p);
    return fatti;
}
