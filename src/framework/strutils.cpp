/*
 * Builds most string routines on a few private finders that return a zero-based index or npos;
 * small helpers turn that result into a part of the text, a pair or a position from 1, so "not
 * found" is handled in one place. Wildcard matching decodes mask and text to code points, parses
 * the mask into units and then walks both together. Arguments are left unchanged, except that
 * RemoveDuplicateLines edits its vector in place.
 */
#include "framework/strutils.h"

#include "framework/codepage.h"

#include <filesystem>
#include <system_error>
#include <unordered_set>

namespace {

using std::string;

// Index of the n-th occurrence of c from the left, or npos.
size_t FindNthChar(const string& s, char c, int n)
{
    if (n < 1)
        return string::npos;
    // The count goes down only on a matching character, because && skips the decrement otherwise.
    // For the second "." in "a.b.c" it falls to 1 at index 1 and to 0 at index 3, which is
    // returned.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == c && --n == 0)
            return i;
    return string::npos;
}

// Index of the n-th occurrence of c from the right, or npos.
size_t FindNthLastChar(const string& s, char c, int n)
{
    if (n < 1)
        return string::npos;
    // The test comes before the decrement, so index 0 is still visited and the unsigned index does
    // not wrap inside the loop; an empty text never enters it.
    for (size_t i = s.size(); i-- > 0;)
        if (s[i] == c && --n == 0)
            return i;
    return string::npos;
}

string CopyBefore(const string& s, size_t i) { return i == string::npos ? string() : s.substr(0, i); }

string CopyAfter(const string& s, size_t i, size_t len)
{
    // A found index plus the length of what was found is at most the text's size, so substr does
    // not throw; a match at the very end gives an empty text.
    return i == string::npos ? string() : s.substr(i + len);
}

size_t FindPiece(const string& s, const string& piece)
{
    // std::string::find reports an empty piece at index 0, so it is sorted out here to count as
    // not found.
    return piece.empty() ? string::npos : s.find(piece);
}

size_t FindLastPiece(const string& s, const string& piece)
{
    return piece.empty() ? string::npos : s.rfind(piece);
}

std::pair<string, string> SplitAt(const string& s, size_t i, size_t len)
{
    // Unlike CopyBefore, a missing separator keeps the whole text, as the first part.
    if (i == string::npos)
        return {s, string()};
    return {s.substr(0, i), s.substr(i + len)};
}

// ---- wildcard matching ----

struct TMaskUnit {
    enum Kind { Literal, AnyChar, AnyRun, Set } kind = Literal;
    char32_t ch = 0;                                    // Literal
    bool negated = false;                               // Set
    // A single member is stored as a range with equal ends. A range written backwards, such as
    // "z-a", contains nothing.
    std::vector<std::pair<char32_t, char32_t>> ranges;  // Set, inclusive

    bool Matches(char32_t c) const
    {
        switch (kind) {
        case Literal:
            return c == ch;
        case AnyChar:
            return true;
        case Set: {
            bool in = false;
            for (const auto& r : ranges)
                if (c >= r.first && c <= r.second) {
                    in = true;
                    break;
                }
            return in != negated;
        }
        // MatchWildcard handles a run itself before it asks Matches, since a run does not stand
        // for exactly one character.
        case AnyRun:
            break;
        }
        return false;
    }
};

// Parses the set starting after "[" at index j; false when it has no closing "]".
bool ParseSet(const std::u32string& m, size_t& j, TMaskUnit& unit)
{
    // On success j is left just after the closing "]". A "]" straight after the opening closes the
    // set at once, so "[]" matches no character and "[!]" matches any one.
    unit.kind = TMaskUnit::Set;
    const size_t n = m.size();
    if (j < n && (m[j] == U'!' || m[j] == U'^')) {
        unit.negated = true;
        ++j;
    }
    // One member character, "\" taking the next one literally.
    auto takeChar = [&](char32_t& c) {
        // Reads m[j] unchecked, so both calls below are made only when j is inside the mask.
        if (m[j] == U'\\') {
            if (j + 1 >= n)
                return false;
            c = m[j + 1];
            j += 2;
        } else {
            c = m[j++];
        }
        return true;
    };
    for (;;) {
        if (j >= n)
            return false;
        if (m[j] == U']') {
            ++j;
            return true;
        }
        char32_t lo = 0;
        if (!takeChar(lo))
            return false;
        // Only an unescaped "-" makes a range: "[a-z]" stores one pair from a to z, while "[a\-z]"
        // stores the three members a, - and z.
        char32_t hi = lo;
        // "x-y" is a range; a "-" before the closing "]" is an ordinary member.
        if (j + 1 < n && m[j] == U'-' && m[j + 1] != U']') {
            ++j;
            if (!takeChar(hi))
                return false;
        }
        unit.ranges.emplace_back(lo, hi);
    }
}

// Splits the mask into units; false when it holds a set without its closing "]".
bool ParseMask(const std::u32string& m, bool wildcards, bool sets, std::vector<TMaskUnit>& units)
{
    // With both flags off "\" is an ordinary character too, and the whole mask becomes literals.
    const bool escapes = wildcards || sets;
    size_t i = 0;
    while (i < m.size()) {
        TMaskUnit u;
        char32_t c = m[i];
        if (escapes && c == U'\\' && i + 1 < m.size()) {
            u.ch = m[i + 1];
            i += 2;
        } else if (wildcards && c == U'*') {
            ++i;
            // Neighbouring stars are merged, as one already covers any run: "a**b" gives three
            // units.
            if (!units.empty() && units.back().kind == TMaskUnit::AnyRun)
                continue;
            u.kind = TMaskUnit::AnyRun;
        } else if (wildcards && c == U'?') {
            u.kind = TMaskUnit::AnyChar;
            ++i;
        } else if (sets && c == U'[') {
            ++i;
            if (!ParseSet(m, i, u))
                return false;
        } else {
            u.ch = c; // also a "\" that ends the mask
            ++i;
        }
        units.push_back(std::move(u));
    }
    return true;
}

} // namespace

std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string out;
    // Each code point takes at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        if (const std::size_t len = DecodeUtf8Char(text, i, cp)) {
            out.push_back(cp);
            i += len;
        } else {
            // Only this byte is consumed, so decoding resumes at the very next one. Byte 0xFF
            // becomes 0xDCFF.
            out.push_back(0xDC00 + static_cast<unsigned char>(text[i]));
            ++i;
        }
    }
    return out;
}

std::string TrimLeftChar(const std::string& s, char c)
{
    size_t i = s.find_first_not_of(c);
    return i == string::npos ? string() : s.substr(i);
}

std::string TrimRightChar(const std::string& s, char c)
{
    size_t i = s.find_last_not_of(c);
    return i == string::npos ? string() : s.substr(0, i + 1);
}

std::string TrimChar(const std::string& s, char c) { return TrimLeftChar(TrimRightChar(s, c), c); }

std::string TrimLeftStr(const std::string& s, const std::string& piece)
{
    if (piece.empty())
        return s;
    size_t i = 0;
    // The loop stops at the end of the text, where an empty rest differs from the non-empty piece.
    // For "ababc" and "ab", i goes 0, 2, 4 and "c" remains.
    while (s.compare(i, piece.size(), piece) == 0)
        i += piece.size();
    return s.substr(i);
}

std::string TrimRightStr(const std::string& s, const std::string& piece)
{
    if (piece.empty())
        return s;
    size_t end = s.size();
    // The size test must come first, or the subtraction would wrap when less than one piece is
    // left.
    while (end >= piece.size() && s.compare(end - piece.size(), piece.size(), piece) == 0)
        end -= piece.size();
    return s.substr(0, end);
}

std::string DeleteChar(const std::string& s, char c)
{
    string r;
    r.reserve(s.size());
    for (char x : s)
        if (x != c)
            r += x;
    return r;
}

std::string ReplaceChar(const std::string& s, char oldChar, char newChar)
{
    string r = s;
    for (char& x : r)
        if (x == oldChar)
            x = newChar;
    return r;
}

std::string ReplaceSubstr(const std::string& s, const std::string& piece, const std::string& replacement)
{
    if (piece.empty())
        return s;
    string r;
    size_t from = 0;
    // The search runs over s, not over the result, and resumes behind each match. Replacing "aa"
    // by "b" in "aaa" finds index 0, goes on from 2 and gives "ba".
    for (size_t i; (i = s.find(piece, from)) != string::npos; from = i + piece.size()) {
        r.append(s, from, i - from);
        r += replacement;
    }
    r.append(s, from, string::npos);
    return r;
}

std::string PadLeft(const std::string& s, char c, int width)
{
    // A negative width must be caught before the cast, which would turn it into a huge size. A
    // longer text is returned uncut.
    if (width <= 0 || s.size() >= static_cast<size_t>(width))
        return s;
    return string(static_cast<size_t>(width) - s.size(), c) + s;
}

std::string CommonPrefix(const std::string& a, const std::string& b)
{
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return a.substr(0, n);
}

std::string CopyHead(const std::string& s, int n) { return n <= 0 ? string() : s.substr(0, static_cast<size_t>(n)); }

std::string CopyTail(const std::string& s, int n)
{
    if (n <= 0)
        return string();
    // Testing the length first keeps the subtraction below from wrapping.
    if (static_cast<size_t>(n) >= s.size())
        return s;
    return s.substr(s.size() - static_cast<size_t>(n));
}

std::pair<std::string, std::string> SplitAtFirst(const std::string& s, const std::string& separator)
{
    return SplitAt(s, FindPiece(s, separator), separator.size());
}

std::pair<std::string, std::string> SplitAtFirst(const std::string& s, char separator)
{
    return SplitAt(s, s.find(separator), 1);
}

std::pair<std::string, std::string> SplitAtLast(const std::string& s, const std::string& separator)
{
    return SplitAt(s, FindLastPiece(s, separator), separator.size());
}

std::pair<std::string, std::string> SplitAtLast(const std::string& s, char separator)
{
    return SplitAt(s, s.rfind(separator), 1);
}

// Index 0 becomes position 1, which leaves 0 free to mean "not found".
static int ToPos(size_t i) { return i == string::npos ? 0 : static_cast<int>(i) + 1; }

int PosNthChar(const std::string& s, char c, int n) { return ToPos(FindNthChar(s, c, n)); }
int PosNthLastChar(const std::string& s, char c, int n) { return ToPos(FindNthLastChar(s, c, n)); }
int PosStr(const std::string& s, const std::string& piece) { return ToPos(FindPiece(s, piece)); }
int LastPosStr(const std::string& s, const std::string& piece) { return ToPos(FindLastPiece(s, piece)); }

std::string CopyBeforeNthChar(const std::string& s, char c, int n) { return CopyBefore(s, FindNthChar(s, c, n)); }
std::string CopyAfterNthChar(const std::string& s, char c, int n) { return CopyAfter(s, FindNthChar(s, c, n), 1); }

std::string CopyBeforeNthLastChar(const std::string& s, char c, int n)
{
    // For "a/b/c" and n = 1 the slash at index 3 is found and "a/b" returned; CopyAfterNthLastChar
    // with n = 2 finds index 1 and returns "b/c".
    return CopyBefore(s, FindNthLastChar(s, c, n));
}

std::string CopyAfterNthLastChar(const std::string& s, char c, int n)
{
    return CopyAfter(s, FindNthLastChar(s, c, n), 1);
}

std::string CopyBeforeStr(const std::string& s, const std::string& piece) { return CopyBefore(s, FindPiece(s, piece)); }

std::string CopyAfterStr(const std::string& s, const std::string& piece)
{
    return CopyAfter(s, FindPiece(s, piece), piece.size());
}

std::string CopyBeforeLastStr(const std::string& s, const std::string& piece)
{
    return CopyBefore(s, FindLastPiece(s, piece));
}

int CountChar(const std::string& s, char c)
{
    int n = 0;
    for (char x : s)
        if (x == c)
            ++n;
    return n;
}

int CountSubstr(const std::string& s, const std::string& piece)
{
    if (piece.empty())
        return 0;
    int n = 0;
    // Searching again one byte after the start of a match, not after its end, is what counts
    // overlapping occurrences.
    for (size_t i = s.find(piece); i != string::npos; i = s.find(piece, i + 1))
        ++n;
    return n;
}

std::string DoubleSubstr(const std::string& s, const std::string& piece)
{
    if (piece.empty() || piece.size() > s.size())
        return s;
    string r = s;
    // Signed, because pos has to fall below 0 to end the loop.
    const long len = static_cast<long>(piece.size());
    // Going backwards, an insertion moves only text already scanned, so the lower positions stay
    // valid. For "aaa" and "aa", pos starts at 1, the insertion gives "aaaaa", and pos becomes -1.
    for (long pos = static_cast<long>(s.size()) - len; pos >= 0;) {
        if (r.compare(static_cast<size_t>(pos), piece.size(), piece) == 0) {
            r.insert(static_cast<size_t>(pos), piece);
            pos -= len;
        } else {
            --pos;
        }
    }
    return r;
}

std::string UndoubleSubstr(const std::string& s, const std::string& piece)
{
    if (piece.empty())
        return s;
    string r = s;
    const size_t len = piece.size();
    // The limit is read from r each time because r shrinks. After a pair is made single the scan
    // steps over the copy that stays, so it cannot pair with what follows: "aaaa" with "a" gives
    // "aa", not "a".
    for (size_t pos = 0; pos + 2 * len <= r.size();) {
        if (r.compare(pos, len, piece) == 0 && r.compare(pos + len, len, piece) == 0) {
            r.erase(pos, len);
            pos += len;
        } else {
            ++pos;
        }
    }
    return r;
}

bool MatchWildcard(const std::string& text, const std::string& mask, bool wildcards, bool sets)
{
    std::vector<TMaskUnit> units;
    if (!ParseMask(DecodeUtf8(mask), wildcards, sets, units))
        return false;
    const std::u32string t = DecodeUtf8(text);

    // Greedy matching with backtracking to the last "*" only: since every other unit takes
    // exactly one character, this finds a match whenever one exists, in O(text x mask).
    size_t ti = 0, ui = 0;
    // starUnit is the last "*" passed, and starText the text index from which the units after it
    // are currently being tried.
    size_t starUnit = string::npos, starText = 0;
    while (ti < t.size()) {
        if (ui < units.size() && units[ui].kind == TMaskUnit::AnyRun) {
            // The star first takes no characters; it grows only when a later unit fails.
            starUnit = ui++;
            starText = ti;
        } else if (ui < units.size() && units[ui].Matches(t[ti])) {
            ++ui;
            ++ti;
        } else if (starUnit != string::npos) {
            // The star takes one more character and the units after it start afresh. With "*ab" on
            // "aab", "b" fails at index 1, so matching restarts there and succeeds.
            ui = starUnit + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    // The text is used up, and only stars can match nothing. An empty text therefore matches "*"
    // but not "?".
    while (ui < units.size() && units[ui].kind == TMaskUnit::AnyRun)
        ++ui;
    return ui == units.size();
}

std::string FormatDot(const std::string& format, const std::vector<TFormatArg>& args, const TFormatSettings& settings)
{
    return ReplaceChar(Format(format, args, settings), settings.DecimalSeparator, '.');
}

std::string FormatDot(const std::string& format, const std::vector<TFormatArg>& args)
{
    return FormatDot(format, args, GetLangManager().FormatSettings());
}

void RemoveDuplicateLines(std::vector<std::string>& lines)
{
    std::unordered_set<string> seen;
    // Both the number of lines kept and the next free slot. It never passes i, so no unread line
    // is overwritten: "A", "a", "B" keeps slot 0, skips "a" and moves "B" to slot 1.
    size_t kept = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (seen.insert(AnsiLowerCase(lines[i])).second) {
            // Avoids moving a line onto itself, which need not preserve its text.
            if (kept != i)
                lines[kept] = std::move(lines[i]);
            ++kept;
        }
    lines.resize(kept);
}

// Calling back() on an empty string is undefined, hence the test.
char GetLastChar(const std::string& s) { return s.empty() ? '\0' : s.back(); }

std::string MakeSpaces(int n) { return n <= 0 ? string() : string(static_cast<size_t>(n), ' '); }

std::string GetProgramDir()
{
    // Found once: the program does not move while it runs.
    static const string dir = [] {
        // With an error code, read_symlink reports failure without throwing. The empty result is
        // then kept for later calls as well.
        std::error_code ec;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec || exe.empty())
            return string();
        string d = exe.parent_path().string();
        // A program directly in the root folder has the parent "/", which must not get a second
        // slash.
        if (d.empty() || d.back() != '/')
            d += '/';
        return d;
    }();
    return dir;
}
