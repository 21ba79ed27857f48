// The input loop's batch over text already buffered, run on the path that OnPath
// (path_support.h) chooses.
#pragma once

#include "input/lettore.h"
#include "lotto.h"
#include "output/uscita.h"

#include "path_support.h"

#include <cstdint>
#include <string>
#include <vector>

// What the batch did with buffered text: the elements it took, where the reader then stands,
// and the values, 42 wherever none was stored.
struct Batch {
    int32_t taken;
    size_t at;
    std::vector<float> v;
};

// The batch of up to m elements over text, all of it in the reader's buffer as a read leaves
// it: then the '\0' and stale bytes that would continue a number if they were read.
inline Batch batch(const std::string &text, int32_t m)
{
    std::string buf = text + '\0';
    while (buf.size() < text.size() + lettore_scorta)
        buf += "9.9e+99-";
    lettore l = {.fd = -1,
                 .err = 0,
                 .esaurito = false,
                 .eco = false,
                 .buf = buf.data(),
                 .cap = text.size(),
                 .pos = 0,
                 .len = text.size(),
                 .legato = nullptr,
                 .tok = buf.data(),
                 .tok_n = 0,
                 .dopo = '\0',
                 .riga_max = 0,
                 .riga_n = 0,
                 .troncata = false};
    std::vector<char> ob((size_t(m) + 1) * richiesta_max);
    scrittore out = {.fd = -1, .err = 0, .buf = ob.data(), .cap = ob.size(), .len = 0, .in_riga = false};
    Batch b = {.taken = 0, .at = 0, .v = std::vector<float>(size_t(m) + 1, 42.0f)};
    contatore i = indice_zero;
    b.taken = m - leggi_lotto(l, out, i, b.v.data(), m);
    b.at = l.pos;
    return b;
}
