// A qemu-user plugin that says what a program costs where this machine cannot time it: it
// counts the guest instructions executed, and runs every conditional branch through a model
// branch predictor, a gshare of 16 bits of global history over 64K two-bit counters. At exit
// it prints, through qemu's log (with -d plugin; standard error unless -D names a file):
//     insns N branches B mispredicts M
// Build: cc -O2 -shared -fPIC -o model.so bench/model.c
// Use:   qemu-aarch64 -d plugin -plugin ./model.so -L /usr/aarch64-linux-gnu PROGRAM < IN > /dev/null
// The figures are counts, not a time: no caches, no pipeline, no cost of a miss.
#include <inttypes.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

// qemu 7.2's plugin interface (API version 1), declared here since Debian ships no header.
typedef uint64_t qemu_plugin_id_t;
struct qemu_plugin_tb;
struct qemu_plugin_insn;
typedef struct {
    const char *target_name;
    struct {
        int min, cur;
    } version;
    bool system_emulation;
    union {
        struct {
            int smp_vcpus, max_vcpus;
        } system;
    };
} qemu_info_t;
enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS };
enum qemu_plugin_op { QEMU_PLUGIN_INLINE_ADD_U64 };
typedef void (*qemu_plugin_udata_cb_t)(qemu_plugin_id_t id, void *data);
typedef void (*qemu_plugin_vcpu_udata_cb_t)(unsigned int vcpu, void *data);
typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t id, struct qemu_plugin_tb *tb);
void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
void qemu_plugin_register_vcpu_tb_exec_cb(struct qemu_plugin_tb *tb, qemu_plugin_vcpu_udata_cb_t cb,
                                          enum qemu_plugin_cb_flags flags, void *data);
void qemu_plugin_register_vcpu_tb_exec_inline(struct qemu_plugin_tb *tb, enum qemu_plugin_op op, void *ptr,
                                              uint64_t imm);
void qemu_plugin_register_vcpu_insn_exec_cb(struct qemu_plugin_insn *insn, qemu_plugin_vcpu_udata_cb_t cb,
                                            enum qemu_plugin_cb_flags flags, void *data);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb, void *data);
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb *tb);
uint64_t qemu_plugin_tb_vaddr(const struct qemu_plugin_tb *tb);
struct qemu_plugin_insn *qemu_plugin_tb_get_insn(const struct qemu_plugin_tb *tb, size_t i);
const void *qemu_plugin_insn_data(const struct qemu_plugin_insn *insn);
size_t qemu_plugin_insn_size(const struct qemu_plugin_insn *insn);
uint64_t qemu_plugin_insn_vaddr(const struct qemu_plugin_insn *insn);
void qemu_plugin_outs(const char *text);

__attribute__((visibility("default"))) int qemu_plugin_version = 1;

enum {
    history_bits = 16, // global history: the last 16 outcomes
    counter_bits = 16, // 2^16 = 64K two-bit counters
    counter_max = 3,   // saturating, all starting at 0
    taken_from = 2,    // 0 and 1 predict not taken, 2 and 3 taken
    pc_shift = 2,      // the index takes the address from its third bit up
    max_step = 15,     // longest branch, delay slot included: x86's 15 bytes
    step_bits = 4,     // bits of the tag that hold it
};

// The model: the counters, the history, the totals.
static unsigned char counter[1u << counter_bits];
static uint32_t history;
static uint64_t insns, branches, mispredicts;

// A branch that has executed and whose outcome the next block's address tells: its address,
// and the address that it falls through to.
static uint64_t pending_pc, pending_next;
static bool pending;

static void predict(uint64_t pc, bool taken)
{
    const uint32_t mask = (1u << counter_bits) - 1;
    unsigned char *c = &counter[((uint32_t)(pc >> pc_shift) ^ history) & mask];
    branches++;
    if ((*c >= taken_from) != taken)
        mispredicts++;
    if (taken && *c < counter_max)
        (*c)++;
    if (!taken && *c > 0)
        (*c)--;
    history = ((history << 1) | taken) & ((1u << history_bits) - 1);
}

// A conditional branch ends its block, so the next block to start tells whether it was taken.
static void on_block(unsigned int vcpu, void *data)
{
    (void)vcpu;
    if (!pending)
        return;
    pending = false;
    predict(pending_pc, (uint64_t)(uintptr_t)data != pending_next);
}

// The tag holds the branch's address above step_bits and its step to the fall-through below.
static void on_branch(unsigned int vcpu, void *data)
{
    (void)vcpu;
    const uint64_t tag = (uint64_t)(uintptr_t)data;
    pending_pc = tag >> step_bits;
    pending_next = pending_pc + (tag & ((1u << step_bits) - 1));
    pending = true;
}

// Each target's decoder: given an instruction's bytes, whether it is a conditional branch, and
// how far after it execution falls through when not taken (0: not a conditional branch).
typedef unsigned (*decoder)(const unsigned char *b, size_t n);

static uint32_t le32(const unsigned char *b) { return b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24; }
static uint32_t le16(const unsigned char *b) { return b[0] | b[1] << 8; }

// x86: Jcc short (70-7F) and near (0F 80-8F), LOOP/LOOPcc/JCXZ (E0-E3), after any prefixes,
// REX ones (40-4F) only in 64-bit mode.
static unsigned x86(const unsigned char *b, size_t n, bool rex)
{
    static const unsigned char prefixes[] = {0x26, 0x2e, 0x36, 0x3e, 0x64, 0x65,
                                             0x66, 0x67, 0xf0, 0xf2, 0xf3};
    size_t i = 0;
    while (i < n && (memchr(prefixes, b[i], sizeof prefixes) || (rex && (b[i] & 0xf0) == 0x40)))
        i++;
    if (i < n && ((b[i] >= 0x70 && b[i] <= 0x7f) || (b[i] >= 0xe0 && b[i] <= 0xe3)))
        return (unsigned)n;
    if (i + 1 < n && b[i] == 0x0f && (b[i + 1] & 0xf0) == 0x80)
        return (unsigned)n;
    return 0;
}
static unsigned x86_64(const unsigned char *b, size_t n) { return x86(b, n, true); }
static unsigned i386(const unsigned char *b, size_t n) { return x86(b, n, false); }

// AArch64: B.cond and BC.cond, CBZ/CBNZ, TBZ/TBNZ.
static unsigned aarch64(const unsigned char *b, size_t n)
{
    if (n != 4)
        return 0;
    const uint32_t w = le32(b);
    const bool cond = (w & 0xff000000) == 0x54000000, cbz = (w & 0x7e000000) == 0x34000000,
               tbz = (w & 0x7e000000) == 0x36000000;
    return cond || cbz || tbz ? 4 : 0;
}

// RISC-V: the BRANCH major opcode, and the compressed C.BEQZ and C.BNEZ.
static unsigned riscv(const unsigned char *b, size_t n)
{
    if (n == 4)
        return (le32(b) & 0x7f) == 0x63 ? 4 : 0;
    const uint32_t h = le16(b);
    return n == 2 && ((h & 0xe003) == 0xc001 || (h & 0xe003) == 0xe001) ? 2 : 0;
}

// POWER, little-endian: bc, and bclr/bcctr/bctar, unless BO says branch always.
static unsigned ppc64le(const unsigned char *b, size_t n)
{
    if (n != 4)
        return 0;
    const uint32_t w = le32(b), op = w >> 26, bo = (w >> 21) & 31, xo = (w >> 1) & 0x3ff;
    const bool always = (bo & 0x14) == 0x14;
    if (op == 16 || (op == 19 && (xo == 16 || xo == 528 || xo == 560)))
        return always ? 0 : 4;
    return 0;
}

// MIPS, little-endian: BEQ/BNE/BLEZ/BGTZ and their likely forms, REGIMM's BLTZ/BGEZ family,
// and BC1F/BC1T; the delay slot runs before the branch goes, so it falls through 8 bytes on.
// BEQ $0,$0 and BGEZAL $0 are the unconditional B and BAL.
static unsigned mips64el(const unsigned char *b, size_t n)
{
    if (n != 4)
        return 0;
    const uint32_t w = le32(b), op = w >> 26, rs = (w >> 21) & 31, rt = (w >> 16) & 31;
    if (op == 4 && rs == 0 && rt == 0)
        return 0;
    if ((op >= 4 && op <= 7) || (op >= 20 && op <= 23))
        return 8;
    if (op == 1 && (rt <= 3 || rt == 16 || rt == 18 || ((rt == 17 || rt == 19) && rs != 0)))
        return 8;
    if (op == 17 && rs == 8)
        return 8;
    return 0;
}

// s390x, big-endian: BRC/BRCL/BC/BCR on a mask that is neither never nor always, the
// branches on count and on index, and the compare-and-branch-relative family.
static unsigned s390x(const unsigned char *b, size_t n)
{
    const unsigned mask = b[1] >> 4, lo = b[1] & 15;
    const bool some = mask != 0 && mask != 15;
    switch (b[0]) {
    case 0xa7: // RI: BRC (4), BRCT (6), BRCTG (7)
        return (lo == 4 && some) || lo == 6 || lo == 7 ? (unsigned)n : 0;
    case 0xc0: // RIL: BRCL (4)
        return lo == 4 && some ? (unsigned)n : 0;
    case 0x47: // BC
    case 0x46: // BCT
        return b[0] == 0x46 || some ? (unsigned)n : 0;
    case 0x07: // BCR: the register 0 branches nowhere
        return some && lo != 0 ? (unsigned)n : 0;
    case 0x06: // BCTR
        return lo != 0 ? (unsigned)n : 0;
    case 0x84: // BRXH
    case 0x85: // BRXLE
        return (unsigned)n;
    case 0xb9: // BCTGR
        return n == 4 && b[1] == 0x46 && (b[3] & 15) != 0 ? (unsigned)n : 0;
    case 0xec: // BRXHG, BRXLG, CGRJ, CLGRJ, CRJ, CLRJ, CGIJ, CLGIJ, CIJ, CLIJ
        return n == 6 && memchr("\x44\x45\x64\x65\x76\x77\x7c\x7d\x7e\x7f", b[5], 10) ? 6 : 0;
    default: return 0;
    }
}

// qemu's name for each target, and its decoder.
static const struct {
    const char *name;
    decoder decode;
} targets[] = {
    {.name = "x86_64", .decode = x86_64},   {.name = "i386", .decode = i386},
    {.name = "aarch64", .decode = aarch64}, {.name = "riscv64", .decode = riscv},
    {.name = "ppc64le", .decode = ppc64le}, {.name = "mips64el", .decode = mips64el},
    {.name = "s390x", .decode = s390x},
};
static decoder decode;

static void on_translate(qemu_plugin_id_t id, struct qemu_plugin_tb *tb)
{
    (void)id;
    const size_t n = qemu_plugin_tb_n_insns(tb);
    qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &insns, n);
    qemu_plugin_register_vcpu_tb_exec_cb(tb, on_block, QEMU_PLUGIN_CB_NO_REGS,
                                         (void *)(uintptr_t)qemu_plugin_tb_vaddr(tb));
    for (size_t i = 0; i < n; i++) {
        struct qemu_plugin_insn *insn = qemu_plugin_tb_get_insn(tb, i);
        const unsigned step = decode(qemu_plugin_insn_data(insn), qemu_plugin_insn_size(insn));
        if (step == 0)
            continue;
        const uint64_t tag = qemu_plugin_insn_vaddr(insn) << step_bits | step;
        qemu_plugin_register_vcpu_insn_exec_cb(insn, on_branch, QEMU_PLUGIN_CB_NO_REGS,
                                               (void *)(uintptr_t)tag);
    }
}

static void on_exit(qemu_plugin_id_t id, void *data)
{
    (void)id;
    (void)data;
    char line[96];
    snprintf(line, sizeof line, "insns %" PRIu64 " branches %" PRIu64 " mispredicts %" PRIu64 "\n", insns,
             branches, mispredicts);
    qemu_plugin_outs(line);
}

__attribute__((visibility("default"))) int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t *info,
                                                               int argc, char **argv)
{
    (void)argc;
    (void)argv;
    _Static_assert(max_step < (1u << step_bits), "a branch's step fits its tag");
    _Static_assert(sizeof(uintptr_t) >= 8, "a tag holds a 60-bit address");
    for (size_t i = 0; i < sizeof targets / sizeof targets[0]; i++)
        if (strcmp(info->target_name, targets[i].name) == 0)
            decode = targets[i].decode;
    if (!decode) {
        fprintf(stderr, "model: no decoder of conditional branches for %s\n", info->target_name);
        return 1;
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, on_translate);
    qemu_plugin_register_atexit_cb(id, on_exit, NULL);
    return 0;
}
