"""The sites of a C++ source file where one token can be changed, and each change.

A file is cut into tokens as the compiler cuts it, comments and preprocessor lines left out;
then each token that a change applies to gives one mutant per change. Passed over: comments,
string literals, preprocessor lines (#include, #if, #define: they choose what a build has, and a
change there is a change of build), a static_assert's operands (they compile no code), the angle
brackets of a template's arguments, and floating-point literals. Binary operators that share a
spelling with a unary one or a declarator (& * < > ...) are told apart by their spacing, which
clang-format makes uniform: a binary operator has white space on both sides.
"""

import re
from dataclasses import dataclass

# The punctuators, longest first, so that the cut takes the longest that matches.
PUNCT = sorted(
    """>>= <<= <=> ->* ... -> ++ -- << >> <= >= == != && || += -= *= /= %= &= |= ^= :: .* ##
    { } [ ] ( ) < > ; : , . ? + - * / % ^ & | ~ ! = #""".split(),
    key=len, reverse=True)

IDENT = re.compile(r"[A-Za-z_][A-Za-z_0-9]*")
PPNUM = re.compile(r"\.?[0-9](?:[eEpP][+-]|[0-9A-Za-z_.]|'(?=[0-9A-Za-z]))*")
INTEGER = re.compile(r"(0[xX][0-9a-fA-F']+|0[bB][01']+|[0-9][0-9']*)([uUlLzZ]*)$")


@dataclass
class Token:
    kind: str  # "id", "num", "char", "str", "op"
    text: str
    start: int  # offset in the file
    end: int
    line: int  # 1-based
    space_before: bool
    space_after: bool = False


def tokens(text):
    """The tokens of text, without comments and preprocessor lines."""
    out = []
    i, n, line = 0, len(text), 1
    at_line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
            at_line_start = True
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if at_line_start and c == "#":  # a directive, with its continuations
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    line += 1
                    i += 1
                i += 1
            continue
        at_line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            j = text.index("*/", i + 2) + 2
            line += text.count("\n", i, j)
            i = j
            continue
        space = i == 0 or text[i - 1] in " \t\n"
        m = IDENT.match(text, i)  # the program spells no literal with an encoding prefix
        if m:
            kind, j = "id", m.end()
        elif c.isdigit() or (c == "." and i + 1 < n and text[i + 1].isdigit()):
            kind, j = "num", PPNUM.match(text, i).end()
        elif c in "'\"":
            q, j = c, i + 1
            while text[j] != q:
                j += 2 if text[j] == "\\" else 1
            kind, j = ("char" if q == "'" else "str"), j + 1
        else:
            p = next(p for p in PUNCT if text.startswith(p, i))
            kind, j = "op", i + len(p)
        out.append(Token(kind, text[i:j], i, j, line, space))
        i = j
    for t in out:
        t.space_after = t.end >= n or text[t.end] in " \t\n"
    return out


def skipped(toks):
    """The indices of the tokens that no change touches: static_assert's operands, and the
    angle brackets of template arguments."""
    skip = set()
    for k, t in enumerate(toks):
        if t.text == "static_assert":
            depth, j = 0, k + 1
            while True:
                depth += {"(": 1, ")": -1}.get(toks[j].text, 0)
                skip.add(j)
                if depth == 0:
                    break
                j += 1
    return skip


def is_binary(t):
    return t.space_before and t.space_after


# Each operator and what it becomes; the binary ones only where spaced as binary.
SWAPS = {
    "<": ["<="], "<=": ["<"], ">": [">="], ">=": [">"],
    "==": ["!="], "!=": ["=="],
    "&&": ["||"], "||": ["&&"],
    "+": ["-"], "-": ["+"], "+=": ["-="], "-=": ["+="], "++": ["--"], "--": ["++"],
    "<<": [">>"], ">>": ["<<"], "<<=": [">>="], ">>=": ["<<="],
    "&": ["|"], "|": ["&"], "^": ["|"], "&=": ["|="], "|=": ["&="], "^=": ["|="],
    "*": ["/"], "/": ["*"], "*=": ["/="], "/=": ["*="],
}
SPACED = {"<", ">", "&", "|", "^", "*", "/", ">>", "<<"}
WORDS = {"true": "false", "false": "true", "min": "max", "max": "min"}


def char_value(lit):
    """The value of a plain char literal, or None."""
    body = lit[1:-1]
    simple = {"\\n": 10, "\\t": 9, "\\v": 11, "\\f": 12, "\\r": 13, "\\0": 0, "\\\\": 92,
              "\\'": 39, '\\"': 34, "\\a": 7, "\\b": 8}
    if len(body) == 1:
        return ord(body)
    if body in simple:
        return simple[body]
    if re.fullmatch(r"\\x[0-9a-fA-F]+", body):
        return int(body[2:], 16)
    if re.fullmatch(r"\\[0-7]{1,3}", body):
        return int(body[1:], 8)
    return None


def char_literal(v):
    named = {9: "\\t", 10: "\\n", 11: "\\v", 12: "\\f", 13: "\\r", 39: "\\'", 92: "\\\\"}
    if v in named:
        return "'" + named[v] + "'"
    if 32 <= v < 127:
        return "'" + chr(v) + "'"
    return "'\\x%02x'" % (v & 0xFF)


def integer_moves(lit):
    """The literal moved by one each way (not below 0), spelled as it is spelled."""
    m = INTEGER.match(lit)
    if not m:
        return []
    digits, suffix = m.group(1).replace("'", ""), m.group(2)
    if digits[:2] in ("0x", "0X"):
        v, spell = int(digits, 16), lambda x: digits[:2] + "%x" % x
    elif digits[:2] in ("0b", "0B"):
        v, spell = int(digits[2:], 2), lambda x: digits[:2] + bin(x)[2:]
    elif len(digits) > 1 and digits[0] == "0":
        v, spell = int(digits, 8), lambda x: "0%o" % x
    else:
        v, spell = int(digits), str
    return [spell(x) + suffix for x in (v + 1, v - 1) if x >= 0]


def expression_statements(toks, skip):
    """(first, last) token indices of the statements that a removal takes out: expression
    statements (an assignment, a call, an increment) and break and continue, inside a
    function's body, never inside parentheses (a for's header, a lambda's call)."""
    out = []
    braces = []  # for each open brace: whether it opens a body, and the parentheses open there
    parens = 0
    for k, t in enumerate(toks):
        prev = toks[k - 1].text if k else ""
        if t.text in ("(", "["):
            parens += 1
        elif t.text in (")", "]"):
            parens -= 1
        elif t.text == "{":
            inside = bool(braces) and braces[-1][0]
            body = prev in (")", "else", "do", "const", "noexcept") or (
                inside and prev not in ("=", ",", "(", "return"))
            braces.append((body, parens))
        elif t.text == "}":
            if braces:
                braces.pop()
        if not braces or not braces[-1][0] or parens != braces[-1][1] or k in skip:
            continue
        if prev not in ("{", "}", ";", "else") and not (prev == ")" and closes_condition(toks, k - 1)):
            continue
        end = statement_end(toks, k)
        if end is None:
            continue
        if t.text in ("break", "continue") and end == k + 1 or is_expression_start(toks, k):
            out.append((k, end))
    return out


def closes_condition(toks, k):
    """Whether the ")" at k closes an if's, a for's or a while's condition."""
    depth = 0
    for j in range(k, -1, -1):
        depth += {")": 1, "(": -1}.get(toks[j].text, 0)
        if depth == 0:
            return j > 0 and toks[j - 1].text in ("if", "for", "while")
    return False


def statement_end(toks, k):
    """The ";" that ends the statement at k, at its own nesting depth, or None."""
    depth = 0
    for j in range(k, len(toks)):
        x = toks[j].text
        if x in ("(", "[", "{"):
            depth += 1
        elif x in (")", "]", "}"):
            depth -= 1
            if depth < 0:
                return None
        elif x == ";" and depth == 0:
            return j
    return None


KEYWORDS = set("""return if for while do switch case default goto else break continue const
constexpr constinit static auto bool char int unsigned signed long short float double void
struct class enum using namespace typedef template typename inline extern sizeof new delete
static_assert volatile register""".split())


def is_expression_start(toks, k):
    t, nxt = toks[k], toks[k + 1].text
    if t.text in ("*", "++", "--"):
        return True
    if t.kind != "id" or t.text in KEYWORDS or t.text.endswith("_t"):
        return False
    return nxt in ("=", "+=", "-=", "*=", "/=", "|=", "&=", "^=", "<<=", ">>=", "(", ".", "->", "[",
                   "++", "--")


@dataclass
class Change:
    path: str
    line: int  # 1-based
    start: int  # offset of the text replaced
    end: int
    old: str  # as the list of harmless changes names it
    new: str
    nth: int  # which of the line's tokens spelled old (statements: which statement), from 1
    kind: str

    def replaced(self, text):
        return text[:self.start] + self.new_text(text) + text[self.end:]

    def new_text(self, text):
        if self.kind != "statement":
            return self.new
        # The statement goes, its lines stay, so that nothing after it moves.
        return "{}" + "\n" * text.count("\n", self.start, self.end)


def collapse(s):
    return " ".join(s.split())


def changes(path, text):
    """Every one-token change of the file at path, whose text is text, in order."""
    toks = tokens(text)
    skip = skipped(toks)
    out = []
    for k, t in enumerate(toks):
        if k in skip:
            continue
        if t.kind == "op" and t.text in SWAPS:
            if t.text in SPACED and not is_binary(t):
                continue
            for new in SWAPS[t.text]:
                out.append(Change(path, t.line, t.start, t.end, t.text, new, 0, "operator"))
        elif t.kind == "op" and t.text in ("!", "~"):
            out.append(Change(path, t.line, t.start, t.end, t.text, "", 0, "removed"))
        elif t.kind == "id" and t.text in WORDS:
            out.append(Change(path, t.line, t.start, t.end, t.text, WORDS[t.text], 0, "word"))
        elif t.kind == "num":
            for new in integer_moves(t.text):
                out.append(Change(path, t.line, t.start, t.end, t.text, new, 0, "constant"))
        elif t.kind == "char":
            v = char_value(t.text)
            if v is not None:
                for x in (v + 1, v - 1):
                    if 0 <= x < 256:
                        out.append(Change(path, t.line, t.start, t.end, t.text, char_literal(x), 0,
                                          "constant"))
    for first, last in expression_statements(toks, skip):
        a, b = toks[first], toks[last]
        out.append(Change(path, a.line, a.start, b.end, collapse(text[a.start:b.end]), "{}", 0,
                          "statement"))
    number(out, toks)
    return out


def number(out, toks):
    """Each change's nth: which of its line's tokens spelled as its old text it changes (for
    a statement, which of the line's statements spelled so), as the list names it."""
    line_tokens = {}
    for t in toks:
        line_tokens.setdefault(t.line, []).append(t)
    for c in sorted(out, key=lambda c: (c.line, c.start)):
        if c.kind == "statement":
            key = (c.line, c.old)
            starts = sorted({x.start for x in out if x.kind == "statement" and (x.line, x.old) == key})
            c.nth = starts.index(c.start) + 1
            continue
        same = [t.start for t in line_tokens[c.line] if t.text == c.old]
        c.nth = same.index(c.start) + 1
