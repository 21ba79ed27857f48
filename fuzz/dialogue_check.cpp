#include "dialogue_check.h"

#include "../tests/support.h"
#include "dialogo.h"
#include "paths/percorsi.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int memory_file(const char *name)
{
    static int in = memfd_create("in", MFD_CLOEXEC), out = memfd_create("out", MFD_CLOEXEC),
               err = memfd_create("err", MFD_CLOEXEC);
    int fd = name[0] == 'i' ? in : name[0] == 'o' ? out : err;
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
        abort();
    return fd;
}

std::string contents(int fd)
{
    std::string s;
    char buf[65536];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        s.append(buf, size_t(n));
    return s;
}

// Consumes text at position p if it is there.
bool take(const std::string &s, size_t &p, const std::string &text)
{
    if (s.compare(p, text.size(), text) != 0)
        return false;
    p += text.size();
    return true;
}

// A result as "%f" prints one: -?(inf|nan|digits.dddddd), no needless leading zero.
bool take_number(const std::string &s, size_t &p)
{
    take(s, p, "-");
    if (take(s, p, "inf") || take(s, p, "nan"))
        return true;
    size_t d = p;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9')
        p++;
    if (p == d || (s[d] == '0' && p - d > 1) || !take(s, p, "."))
        return false;
    for (int i = 0; i < 6; i++, p++)
        if (p >= s.size() || s[p] < '0' || s[p] > '9')
            return false;
    return true;
}

} // namespace

DialogueRun run_dialogue(const std::string &input)
{
    int in = memory_file("in"), out = memory_file("out"), err = memory_file("err");
    if (write(in, input.data(), input.size()) != ssize_t(input.size()) || lseek(in, 0, SEEK_SET) != 0)
        abort();
    int status = dialogo(in, out, err);
    return {.status = status, .out = contents(out), .err = contents(err)};
}

std::string check_paths_agree(const std::string &input, DialogueRun *first)
{
    const percorso *chosen = percorso_scelto;
    std::string differs;
    bool any = false;
    for (int k = 0; k < percorsi_n && differs.empty(); k++) {
        const percorso &row = percorsi[k];
        if (!row.costruito || !row.permesso())
            continue;
        prova_percorso(row);
        DialogueRun r = run_dialogue(input);
        if (!any)
            *first = r;
        else if (r.status != first->status || r.out != first->out || r.err != first->err)
            differs = std::string("the ") + row.nome + " row differs from the rows above it";
        any = true;
    }
    prova_percorso(*chosen);
    return differs;
}

std::string check_run(const DialogueRun &r)
{
    if (r.status != 0 && r.status != 1)
        return "exit status " + std::to_string(r.status);
    size_t p = 0;
    if (!take(r.out, p, first_prompt))
        return "no first prompt";
    long prompts = 0, results = 0;
    while (take(r.out, p, element_prompt(size_t(prompts))))
        prompts++;
    while (p < r.out.size()) {
        if (!take(r.out, p, result_head(size_t(results))) || !take_number(r.out, p) || !take(r.out, p, " "))
            return "malformed output at byte " + std::to_string(p);
        results++;
    }
    if (r.status == 0) {
        if (!r.err.empty())
            return "standard error written on success";
        if (results != prompts)
            return std::to_string(prompts) + " elements but " + std::to_string(results) + " results";
        return "";
    }
    if (results != 0)
        return "results printed on failure";
    if (r.err.size() < 2 || r.err.back() != '\n')
        return "no single line on standard error";
    for (size_t i = 0; i + 1 < r.err.size(); i++)
        if (r.err[i] < 0x20 || r.err[i] > 0x7e)
            return "byte " + std::to_string((unsigned char)r.err[i]) + " on standard error";
    return "";
}
