#include "output/dono.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

// The system's settings of transparent huge pages.
constexpr const char *thp_modo = "/sys/kernel/mm/transparent_hugepage/enabled";
constexpr const char *thp_size = "/sys/kernel/mm/transparent_hugepage/hpage_pmd_size";

// The first bytes of a small file, as a string; false if it cannot be read.
static bool leggi_file(const char *nome, char *s, size_t n)
{
    int fd = open(nome, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t r = read(fd, s, n - 1);
    close(fd);
    s[r > 0 ? r : 0] = '\0';
    return r > 0;
}

// Whether a mapping advised MADV_HUGEPAGE gets huge pages that dono_cap holds whole: they are
// not switched off, for the system ("[never]") or for this process (prctl), and their size
// divides dono_cap (not the 16 MiB of ppc64el's hash table, nor the 512 MiB of 64 KiB pages).
static bool pagine_grandi()
{
    char s[128];
    if (prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) > 0 || !leggi_file(thp_modo, s, sizeof s) ||
        strstr(s, "[never]") || !leggi_file(thp_size, s, sizeof s))
        return false;
    unsigned long long n = strtoull(s, nullptr, 10);
    return n > 0 && dono_cap % n == 0;
}

static void *mappa(void *dove, size_t n, int flags)
{
    return mmap(dove, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
}

char *mappa_dono()
{
    if (!pagine_grandi())
        return nullptr;
    // Twice the size, of which the stretch aligned to it is kept: a huge page lies only there.
    void *m = mappa(nullptr, 2 * dono_cap, 0);
    if (m == MAP_FAILED)
        return nullptr;
    char *p = static_cast<char *>(m);
    size_t salto = (dono_cap - uintptr_t(p) % dono_cap) % dono_cap;
    if (salto > 0)
        munmap(p, salto);
    munmap(p + salto + dono_cap, dono_cap - salto);
    madvise(p + salto, dono_cap, MADV_HUGEPAGE); // a refusal leaves pages of the usual size
    return p + salto;
}

bool rinnova_dono(char *r)
{
    // A new mapping over the old one, rather than MADV_DONTNEED, which older qemu-user took
    // for a hint and ignored: there the pages that the pipe holds would be written again.
    if (mappa(r, dono_cap, MAP_FIXED) == MAP_FAILED)
        return false;
    madvise(r, dono_cap, MADV_HUGEPAGE);
    return true;
}

void libera_dono(char *r) { munmap(r, dono_cap); }
