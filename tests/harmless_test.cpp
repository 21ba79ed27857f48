// The list of harmless changes (tests/mutants/harmless), which the mutation run reads: each
// entry must still name its change where it stands, the line holding the token that the entry
// changes, so that a list whose lines have moved fails here and not in silence.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// C++'s punctuators, longest first, as the mutation run cuts a line into tokens.
const char *const punctuators[] = {
    ">>=", "<<=", "<=>", "->*", "...", "->", "++", "--", "<<", ">>", "<=", ">=", "==",
    "!=",  "&&",  "||",  "+=",  "-=",  "*=", "/=", "%=", "&=", "|=", "^=", "::", ".*",
    "##",  "{",   "}",   "[",   "]",   "(",  ")",  "<",  ">",  ";",  ":",  ",",  ".",
    "?",   "+",   "-",   "*",   "/",   "%",  "^",  "&",  "|",  "~",  "!",  "=",  "#"};

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The length of the token that starts at s[i]: a name, a number (with its suffix, its digit
// separators and an exponent's sign), a quoted literal, or the longest punctuator.
size_t token_length(const std::string &s, size_t i)
{
    size_t j = i;
    if (std::isdigit(static_cast<unsigned char>(s[i]))) {
        for (j++; j < s.size(); j++) {
            bool sign = (s[j] == '+' || s[j] == '-') && std::strchr("eEpP", s[j - 1]);
            bool separator = s[j] == '\'' && j + 1 < s.size() && word_char(s[j + 1]);
            if (!word_char(s[j]) && s[j] != '.' && !sign && !separator)
                break;
        }
        return j - i;
    }
    if (word_char(s[i])) {
        while (j < s.size() && word_char(s[j]))
            j++;
        return j - i;
    }
    if (s[i] == '\'' || s[i] == '"') {
        for (j = i + 1; j < s.size() && s[j] != s[i]; j++)
            if (s[j] == '\\')
                j++;
        return j + 1 - i;
    }
    for (const char *p : punctuators)
        if (s.compare(i, std::char_traits<char>::length(p), p) == 0)
            return std::char_traits<char>::length(p);
    return 1;
}

// The tokens of one line of C++, its comment left out.
std::vector<std::string> tokens(const std::string &line)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < line.size();) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            i++;
            continue;
        }
        if (line.compare(i, 2, "//") == 0)
            break;
        size_t n = token_length(line, i);
        out.push_back(line.substr(i, n));
        i += n;
    }
    return out;
}

std::string collapsed(const std::string &s)
{
    std::istringstream words(s);
    std::string out;
    for (std::string w; words >> w;)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// How many times the change's old text stands where an entry places it, from the start of
// the line's own text (a statement may run on over the lines after it).
size_t occurrences(const std::vector<std::string> &lines, size_t at, const std::string &old, bool statement)
{
    if (!statement) {
        size_t n = 0;
        for (const std::string &t : tokens(lines[at]))
            n += t == old;
        return n;
    }
    const size_t statement_lines = 10;
    std::string own = collapsed(lines[at]), text;
    for (size_t k = at; k < lines.size() && k < at + statement_lines; k++)
        text += " " + lines[k];
    text = collapsed(text);
    size_t n = 0;
    for (size_t p = text.find(old); p != std::string::npos && p < own.size(); p = text.find(old, p + 1))
        n++;
    return n;
}

// One entry's parts: FILE:LINE: `OLD` -> `NEW` #N: WHY, #N left out for the first.
struct entry_parts {
    std::string file, old, now;
    size_t line, nth;
};

bool all_digits(const std::string &s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(),
                                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Whether the rest after NEW's closing quote is ` #N: WHY` or `: WHY`, WHY not blank; sets nth.
bool parse_tail(const std::string &rest, size_t &nth)
{
    size_t at = 0;
    nth = 1;
    if (rest.compare(0, 2, " #") == 0) {
        size_t colon = rest.find(':', 2);
        if (colon == std::string::npos || !all_digits(rest.substr(2, colon - 2)))
            return false;
        nth = std::stoul(rest.substr(2, colon - 2));
        at = colon;
    }
    return rest.compare(at, 2, ": ") == 0 && at + 2 < rest.size() &&
           !std::isspace(static_cast<unsigned char>(rest[at + 2]));
}

bool parse(const std::string &entry, entry_parts &e)
{
    size_t colon = entry.find(':');
    if (colon == 0 || colon == std::string::npos ||
        entry.substr(0, colon).find_first_of(" \t") != std::string::npos)
        return false;
    size_t open = entry.find(": `", colon + 1);
    if (open == std::string::npos || !all_digits(entry.substr(colon + 1, open - colon - 1)))
        return false;
    size_t arrow = entry.find("` -> `", open + 3);
    if (arrow == std::string::npos)
        return false;
    e.file = entry.substr(0, colon);
    e.line = std::stoul(entry.substr(colon + 1, open - colon - 1));
    e.old = entry.substr(open + 3, arrow - open - 3);
    for (size_t close = entry.find('`', arrow + 6); close != std::string::npos;
         close = entry.find('`', close + 1))
        if (parse_tail(entry.substr(close + 1), e.nth)) {
            e.now = entry.substr(arrow + 6, close - arrow - 6);
            return true;
        }
    return false;
}

// What is wrong with one line of the list, given the source files' lines, or "" for nothing.
std::string check(const std::string &entry,
                  const std::function<std::vector<std::string>(const std::string &)> &read)
{
    entry_parts e;
    if (!parse(entry, e))
        return "not of the form FILE:LINE: `OLD` -> `NEW` #N: WHY";
    const std::vector<std::string> lines = read(e.file);
    if (lines.empty())
        return "no such file";
    if (e.line < 1 || e.line > lines.size())
        return "no such line";
    if (occurrences(lines, e.line - 1, e.old, e.now == "{}") < e.nth)
        return "the line does not hold that token: " + lines[e.line - 1];
    return "";
}

// The lines of a file, or none where it cannot be read.
std::vector<std::string> file_lines(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

TEST(Harmless, AnEntryNamesATokenOfItsLine)
{
    const std::vector<std::string> file = {
        "if (a < b && c <= d) // < in a comment",
        "    f(0, 10, 0, '0');",
        "    x =",
        "        y + 1;",
        "    p++; p++;",
        "    x = l.n + 1e+5;",
    };
    auto read = [&](const std::string &path) { return path == "a.cpp" ? file : std::vector<std::string>(); };
    const struct {
        std::string entry;
        bool ok;
    } rows[] = {
        {"a.cpp:1: `<` -> `<=`: why", true},
        {"a.cpp:1: `<` -> `<=` #2: the second is in <= and in the comment", false},
        {"a.cpp:1: `<=` -> `<`: why", true},
        {"a.cpp:1: `&&` -> `||`: why", true},
        {"a.cpp:2: `0` -> `1` #2: why", true},
        {"a.cpp:2: `0` -> `1` #3: 10 is no 0, nor '0'", false},
        {"a.cpp:2: `'0'` -> `'1'`: why", true},
        {"a.cpp:2: `1` -> `2`: no 1 on the line", false},
        {"a.cpp:3: `x = y + 1;` -> `{}`: a statement over two lines", true},
        {"a.cpp:4: `x = y + 1;` -> `{}`: it starts on the line before", false},
        {"a.cpp:5: `p++;` -> `{}` #2: why", true},
        {"a.cpp:5: `p++;` -> `{}` #3: why", false},
        {"a.cpp:6: `n` -> `m`: l.n is three tokens", true},
        {"a.cpp:6: `+` -> `-` #2: the second is 1e+5's", false},
        {"a.cpp:6: `1e+5` -> `1e+6`: one number", true},
        {"a.cpp:7: `p` -> `q`: past the end", false},
        {"b.cpp:1: `<` -> `<=`: no such file", false},
        {"a.cpp:1: `<` -> `<=`", false},              // no reason
        {"a.cpp:1: `<` -> `<=`:  ", false},           // an empty one
        {"a.cpp: `<` -> `<=`: why", false},           // no line
        {"a.cpp:1: < -> <=: why", false},             // unquoted
        {"a.cpp:1x: `<` -> `<=`: why", false},        // a line that is not a number
        {"a .cpp:1: `<` -> `<=`: why", false},        // white space in the file
        {"a.cpp:2: `0` -> `1` #x: why", false},       // a count that is not a number
        {"a.cpp:2: `0` -> `1` #3 why", false},        // no colon after the count
        {"a.cpp:2: `0` -> `1` #2: a `0` here", true}, // a quote in the reason
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.entry);
        EXPECT_EQ(check(row.entry, read).empty(), row.ok) << check(row.entry, read);
    }
}

TEST(Harmless, EveryEntryNamesItsChangeWhereItStands)
{
    const std::string root = INC_VETT_SOURCE_DIR;
    std::ifstream list(root + "/tests/mutants/harmless");
    ASSERT_TRUE(list) << "no tests/mutants/harmless";
    auto read = [&](const std::string &path) { return file_lines(root + "/" + path); };
    for (std::string entry; std::getline(list, entry);) {
        if (collapsed(entry).empty() || entry[0] == '#')
            continue;
        SCOPED_TRACE(entry);
        EXPECT_EQ(check(entry, read), "");
    }
}

} // namespace
