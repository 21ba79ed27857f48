// The rows of the table of paths (percorsi.h), which the routines with twins run on: a test on
// OnPath runs once on each row, chosen through the tests' hook; where this build or this
// processor lacks the row, its run says Skipped with the reason, and fails where the kernel
// reports every flag that the row needs. A new row needs no line here.
#pragma once

#include "paths/percorsi.h"

#include "cpu_support.h"

#include <cctype>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

// Why row r cannot run here, or "" if it can.
inline std::string why_not_here(const percorso &r)
{
    if (!r.costruito)
        return std::string("this build has no ") + r.nome + " path";
    if (!r.permesso())
        return std::string("this processor or its kernel does not allow the ") + r.nome + " path";
    return "";
}

// Whether the kernel reports every flag that row r needs, so that its tests must run here.
inline bool runs_here(const percorso &r)
{
    const std::string flags = kernel_flags();
    return !flags.empty() && has_all(flags, r.requisiti);
}

class OnPath : public testing::TestWithParam<int> {
    const percorso &chosen = *percorso_scelto; // the program's own choice, put back after each test

  protected:
    void SetUp() override
    {
        const percorso &r = percorsi[GetParam()];
        if (const std::string why = why_not_here(r); !why.empty()) {
            // A row that the build has, refused where the kernel reports what it needs, would
            // have all its tests pass unrun.
            if (r.costruito && runs_here(r))
                FAIL() << why << ", but the kernel reports " << r.requisiti;
            GTEST_SKIP() << why;
        }
        prova_percorso(r);
    }
    void TearDown() override { prova_percorso(chosen); }
};

// The row's name with its letters and digits alone, as test names take it: "AVX512".
inline std::string path_name(const testing::TestParamInfo<int> &p)
{
    std::string s;
    for (const char *c = percorsi[p.param].nome; *c; c++)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            s += *c;
    return s;
}

// Each file that has OnPath tests names a fixture of its own on it and instantiates it here.
#define INSTANTIATE_PATHS(fixture)                                                                           \
    INSTANTIATE_TEST_SUITE_P(Paths, fixture, testing::Range(0, percorsi_n), path_name)
