/*
 * Builds an Excel workbook in memory and hands it to libxlsxwriter only when it is saved.
 * Worksheets keep a sparse map of cells, and each cell holds a value and the id of a format shared
 * through an interning table, where id 0 is the default format. Range operations copy a cell's
 * format, change the copy and intern it again. Saving replays sheets, cells, links and names into
 * a library workbook on a temporary file, closes it and commits the file last. Coordinates are
 * 1-based with the column first in calls, while the cell and link maps are keyed by row first.
 */
#include "framework/workbook.h"

#include "framework/delphi.h"
#include "framework/files.h"
#include "framework/kernel.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

// Each text holds both languages behind their tags. One argument list serves both, so the %s
// places must stand for the same things in the same order in each language.
const char* const MsgInvalidSheetName =
    "<PLK>Nieprawidłowa nazwa arkusza \"%s\".<ENU>Invalid sheet name \"%s\".";
const char* const MsgDuplicateSheetName =
    "<PLK>Arkusz o nazwie \"%s\" już istnieje.<ENU>A sheet named \"%s\" already exists.";
const char* const MsgInvalidName =
    "<PLK>Nieprawidłowa nazwa komórki \"%s\".<ENU>Invalid cell name \"%s\".";
const char* const MsgSheetError =
    "<PLK>Nie można zapisać arkusza \"%s\": %s<ENU>Cannot write sheet \"%s\": %s";
const char* const MsgCellError =
    "<PLK>Nie można zapisać komórki %s arkusza \"%s\": %s<ENU>Cannot write cell %s of sheet \"%s\": %s";
const char* const MsgWorkbookError =
    "<PLK>Nie można zapisać skoroszytu \"%s\": %s<ENU>Cannot write workbook \"%s\": %s";

// Counts characters instead of bytes by skipping UTF-8 continuation bytes, which have the form
// 10xxxxxx. "Środa" takes six bytes and gives 5.
int Utf8Length(const std::string& s)
{
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether the text reads as a cell address ("B12", "r1c1", "R", "C"), which a name may not be.
bool LooksLikeCellAddress(const std::string& s)
{
    std::string u = UpperCase(s);
    if (u == "R" || u == "C")
        return true;
    std::size_t i = 0;
    while (i < u.size() && IsAsciiLetter(u[i]))
        ++i;
    // One to three letters followed by digits only. "TAX20" is caught here, while "RATE20" has
    // four letters and passes.
    if (i >= 1 && i <= 3 && i < u.size() && u.find_first_not_of("0123456789", i) == std::string::npos)
        return true;
    // Row and column notation, where the digits of either part may be missing. "R1C1" gets past
    // the test above because of its second letter; here j stops at that "C" and the digits after
    // it decide.
    if (!u.empty() && (u[0] == 'R' || u[0] == 'C')) {
        std::size_t j = 1;
        while (j < u.size() && IsDigit(u[j]))
            ++j;
        // This return also guarantees that u[j] exists for the test below.
        if (j == u.size())
            return true;
        if (u[0] == 'R' && u[j] == 'C' && u.find_first_not_of("0123456789", j + 1) == std::string::npos)
            return true;
    }
    return false;
}

// A defined name as the spreadsheet accepts it: a letter (any non-ASCII character counts as
// one), "_" or "\\" first, then letters, digits, "_", "." or "\\"; no blanks; no cell address.
bool IsValidDefinedName(const std::string& name)
{
    // The limit counts bytes, so a name with non-ASCII letters reaches it with fewer than 255
    // characters.
    if (name.empty() || name.size() > 255 || LooksLikeCellAddress(name))
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        // In UTF-8 every byte of a non-ASCII character has its top bit set, so such a character
        // passes byte by byte without being decoded.
        bool letter = IsAsciiLetter(c) || (static_cast<unsigned char>(c) & 0x80) || c == '_' || c == '\\';
        if (!letter && (i == 0 || !(IsDigit(c) || c == '.')))
            return false;
    }
    return true;
}
// The digit places of a number mask. The mask conversion uses them to recognise a thousand
// separator, the width estimate to count decimals.
bool IsPlaceholder(char c) { return c == '0' || c == '#' || c == '?'; }

// The workbook's fixed 1-based limits as a rectangle check.
bool InLimits(int col, int row)
{
    return col >= 1 && col <= QORExcelMaxCols && row >= 1 && row <= QORExcelMaxRows;
}

// A pasted field read as the spreadsheet reads typed numbers: sign, digits (optionally grouped
// by the thousand separator in threes), decimals, exponent and a final "%".
struct TPastedNumber {
    // Already divided by 100 for a percent field: "8%" gives 0.08.
    double Value = 0;
    bool Percent = false;
    bool Grouped = false;
    // The digits typed after the decimal separator, trailing zeros included, so the mask can show
    // as many as were typed.
    int Decimals = 0;
};

// Takes the whole field or refuses it. Pass a fresh out for each field, because Percent and
// Decimals may already be changed when the result is false. With "," for thousands and "." for
// decimals, "1,234.5%" is rewritten as "1234.5" and gives Value 12.345, Grouped true and Decimals
// 1.
bool ParsePastedNumber(const std::string& field, const TFormatSettings& fs, TPastedNumber& out)
{
    std::size_t b = 0, e = field.size();
    while (b < e && field[b] == ' ')
        ++b;
    while (e > b && field[e - 1] == ' ')
        --e;
    std::string s = field.substr(b, e - b);
    if (!s.empty() && s.back() == '%') {
        out.Percent = true;
        s.pop_back();
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
    }
    std::string plain; // in the notation that from_chars reads
    std::size_t i = 0;
    // from_chars does not accept a leading plus, so that sign is consumed without being copied.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            plain += '-';
        ++i;
    }
    // Integer part, grouped or not.
    int groupLen = 0;
    // Counts integer and decimal digits together, so ".5" is a number while a lone sign or
    // separator is not.
    int digits = 0;
    bool grouped = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (IsDigit(c)) {
            plain += c;
            ++groupLen;
            ++digits;
        } else if (c == fs.ThousandSeparator && c != fs.DecimalSeparator && digits > 0) {
            // The first group has one to three digits and each later one exactly three: "12,345"
            // passes, "1234,567" and "1,23,456" do not.
            if ((grouped && groupLen != 3) || (!grouped && groupLen > 3))
                return false;
            grouped = true;
            groupLen = 0;
        } else {
            // Any other character ends the integer part; whether it may stand there is decided by
            // the steps below.
            break;
        }
    }
    // The loop checks a group only when another separator follows, so the last group is checked
    // here. It refuses "1,23".
    if (grouped && groupLen != 3)
        return false;
    if (i < s.size() && s[i] == fs.DecimalSeparator) {
        plain += '.';
        ++i;
        for (; i < s.size() && IsDigit(s[i]); ++i) {
            plain += s[i];
            ++digits;
            ++out.Decimals;
        }
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            plain += s[i++];
        // An exponent needs at least one digit, so "2e" and "2e+" stay text.
        if (i >= s.size() || !IsDigit(s[i]))
            return false;
        for (; i < s.size() && IsDigit(s[i]); ++i)
            plain += s[i];
    }
    // Something is left over, as in "12kg", so the field is text.
    if (i != s.size())
        return false;
    double v = 0;
    auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    // Also refuses numbers that do not fit a double, such as "1e999"; these are pasted as text.
    if (ec != std::errc() || ptr != plain.data() + plain.size() || !std::isfinite(v))
        return false;
    out.Value = out.Percent ? v / 100 : v;
    out.Grouped = grouped;
    return true;
}

// Builds the key under which InternFormat looks for an equal format. Each optional writes 1 and
// its value, or 0, and then a bar, so an unset property differs from one set explicitly. A
// property added to TQORCellFormat must be added here too, or formats that differ only in it would
// share one id.
std::string FormatKey(const TQORCellFormat& f)
{
    std::string k;
    auto add = [&k](const auto& opt, auto&& write) {
        if (opt) {
            k += '1';
            write(*opt);
        } else {
            k += '0';
        }
        k += '|';
    };
    auto num = [&k](double v) {
        char buf[40];
        // Seventeen significant digits tell any two different doubles apart.
        std::snprintf(buf, sizeof buf, "%.17g", v);
        k += buf;
    };
    add(f.Bold, [&](bool v) { k += v ? 'b' : 'n'; });
    add(f.FontSize, num);
    add(f.FontColor, [&](TColor c) { k += std::to_string(c); });
    add(f.InteriorColor, [&](TColor c) { k += std::to_string(c); });
    add(f.HorizontalAlignment, [&](int v) { k += std::to_string(v); });
    add(f.VerticalAlignment, [&](int v) { k += std::to_string(v); });
    for (const auto& b : f.Borders)
        add(b, [&](const TQORBorder& v) {
            k += std::to_string(v.LineStyle) + "," + std::to_string(v.Weight) + "," + std::to_string(v.Color);
        });
    // The mask may itself contain a bar or digits; its length in front keeps the key unambiguous.
    add(f.NumberFormat, [&](const std::string& v) { k += std::to_string(v.size()) + ":" + v; });
    return k;
}

// ---- libxlsxwriter translation ----

std::uint8_t LxwHorizontal(int a)
{
    // A value with no counterpart in the library becomes "no alignment" and raises no error.
    switch (a) {
    case xlLeft: return LXW_ALIGN_LEFT;
    case xlCenter: return LXW_ALIGN_CENTER;
    case xlRight: return LXW_ALIGN_RIGHT;
    case xlFill: return LXW_ALIGN_FILL;
    case xlJustify: return LXW_ALIGN_JUSTIFY;
    case xlCenterAcrossSelection: return LXW_ALIGN_CENTER_ACROSS;
    case xlDistributed: return LXW_ALIGN_DISTRIBUTED;
    default: return LXW_ALIGN_NONE;
    }
}

// xlCenter, xlJustify and xlDistributed are used for both directions in the model, but the library
// has separate constants for each direction, so the two cannot share one function.
std::uint8_t LxwVertical(int a)
{
    switch (a) {
    case xlTop: return LXW_ALIGN_VERTICAL_TOP;
    case xlCenter: return LXW_ALIGN_VERTICAL_CENTER;
    case xlBottom: return LXW_ALIGN_VERTICAL_BOTTOM;
    case xlJustify: return LXW_ALIGN_VERTICAL_JUSTIFY;
    case xlDistributed: return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    default: return LXW_ALIGN_NONE;
    }
}

// The model describes a line by style and weight, the library by a single code, so some pairs fall
// together. A thick dashed line becomes the medium dashed one, a double line ignores its weight,
// and a style not listed is drawn as a continuous line of the given weight.
std::uint8_t LxwBorder(const TQORBorder& b)
{
    bool thick = b.Weight == xlThick;
    // Thick counts as medium as well, because the dashed styles have no heavier form than medium.
    bool medium = b.Weight == xlMedium || thick;
    switch (b.LineStyle) {
    case xlLineStyleNone: return LXW_BORDER_NONE;
    case xlDash: return medium ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_DASHED;
    case xlDot: return b.Weight == xlHairline ? LXW_BORDER_HAIR : LXW_BORDER_DOTTED;
    case xlDouble: return LXW_BORDER_DOUBLE;
    case xlDashDot: return medium ? LXW_BORDER_MEDIUM_DASH_DOT : LXW_BORDER_DASH_DOT;
    case xlDashDotDot: return medium ? LXW_BORDER_MEDIUM_DASH_DOT_DOT : LXW_BORDER_DASH_DOT_DOT;
    case xlSlantDashDot: return LXW_BORDER_SLANT_DASH_DOT;
    default:
        if (b.Weight == xlHairline)
            return LXW_BORDER_HAIR;
        return thick ? LXW_BORDER_THICK : medium ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
    }
}

// The workbook being written. The library frees a workbook only by closing it, so one left
// open by a failure is closed into the temporary file, which the safe writer then removes.
struct TLxwWorkbook {
    lxw_workbook* Wb = nullptr;
    ~TLxwWorkbook()
    {
        // Reached when an exception left the handle set. SaveAs clears it before its own close, so
        // the workbook is not closed twice.
        if (Wb)
            workbook_close(Wb);
    }
};

// Quotes a sheet name for use in a formula, doubling each apostrophe inside it: O'Neil becomes
// 'O''Neil'.
std::string QuotedSheetName(const std::string& name)
{
    std::string s = "'";
    for (char c : name) {
        s += c;
        if (c == '\'')
            s += '\'';
    }
    return s + "'";
}

// Splits the address at its first digit to place the second dollar sign: column 28, row 5 is "AB5"
// and becomes "$AB$5".
std::string AbsoluteCellName(int col, int row)
{
    std::string a = TQORExcel::CellName(col, row);
    std::size_t digits = a.find_first_of("0123456789");
    return "$" + a.substr(0, digits) + "$" + a.substr(digits);
}

// Width in characters of the default font that a text needs.
double EstimateWidth(const std::string& text, const TQORCellFormat& format)
{
    int longest = 0, len = 0;
    // Runs one step past the end so that the last line, which has no line break after it, is
    // measured as well.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            longest = std::max(longest, len);
            len = 0;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && text[i] != '\r') {
            ++len;
        }
    }
    // Widths are taken relative to 11 points, the size assumed when none is set. Bold adds a tenth
    // and one character is left as margin: "Total" in bold at 11 points gives 5 * 1.1 + 1 = 6.5.
    double scale = format.FontSize.value_or(11.0) / 11.0;
    if (format.Bold.value_or(false))
        scale *= 1.1;
    return longest * scale + 1.0;
}

// The text a number shows in its format, close enough for a width estimate.
std::string DisplayedNumber(double v, const TQORCellFormat& format)
{
    const std::string mask = format.NumberFormat.value_or("");
    // Without a mask the number is shown with at most ten significant digits.
    if (mask.empty()) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.10g", v);
        return buf;
    }
    // A percent mask shows the value times 100: 0.125 with "0.0%" is measured as "12.5%".
    bool percent = mask.find('%') != std::string::npos;
    double shown = percent ? v * 100 : v;
    int decimals = 0;
    std::size_t dot = mask.find('.');
    // The decimals are the placeholders directly after the first point, so "0.00" gives 2.
    if (dot != std::string::npos)
        while (dot + 1 + decimals < mask.size() && IsPlaceholder(mask[dot + 1 + decimals]))
            ++decimals;
    // Large enough for the largest double, which has 309 digits before the point; snprintf cuts
    // off anything longer.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, shown);
    std::string s = buf;
    if (mask.find(',') != std::string::npos) {
        std::size_t intEnd = s.find('.');
        if (intEnd == std::string::npos)
            intEnd = s.size();
        // Keeps a minus sign out of the grouping, so "-123" does not become "-,123".
        std::size_t start = (s[0] == '-') ? 1 : 0;
        // Works from the right, so an insertion does not shift the positions still to come:
        // "1234567" becomes "1234,567" and then "1,234,567".
        for (std::size_t p = intEnd; p > start + 3; p -= 3)
            s.insert(p - 3, ",");
    }
    // Literal text of the mask (escaped characters, quoted text, the percent sign).
    for (std::size_t i = 0; i < mask.size(); ++i) {
        // Literals are all appended at the end, even those the mask puts in front, because only
        // the length of the result matters here.
        if (mask[i] == '\\' && i + 1 < mask.size())
            s += mask[++i];
        else if (mask[i] == '%')
            s += '%';
        else if (mask[i] == '"') {
            std::size_t end = mask.find('"', i + 1);
            // An unclosed quote ends the search for literals; what was found so far is kept.
            if (end == std::string::npos)
                break;
            s += mask.substr(i + 1, end - i - 1);
            i = end;
        }
    }
    return s;
}

} // namespace

// ---- Formats -------------------------------------------------------------------------------

bool TQORCellFormat::IsDefault() const
{
    return *this == TQORCellFormat{};
}

// Rewrites a mask typed with the given separators into the notation with "." for decimals and ","
// for thousands. With "," as decimal and "." as thousand separator, "#.##0,00" becomes "#,##0.00".
// Text that is quoted, bracketed or escaped is copied as it stands, so separators inside it keep
// their meaning.
std::string ConvertNumberFormat(const std::string& mask, const TFormatSettings& settings)
{
    std::string out;
    out.reserve(mask.size());
    for (std::size_t i = 0; i < mask.size(); ++i) {
        char c = mask[i];
        if (c == '"') {
            std::size_t end = mask.find('"', i + 1);
            // An unclosed quote takes the rest of the mask as literal text; an unclosed bracket
            // below is treated the same way.
            if (end == std::string::npos)
                end = mask.size() - 1;
            out.append(mask, i, end - i + 1);
            i = end;
        } else if (c == '[') {
            std::size_t end = mask.find(']', i + 1);
            if (end == std::string::npos)
                end = mask.size() - 1;
            out.append(mask, i, end - i + 1);
            i = end;
        } else if (c == '\\' || c == '_' || c == '*') {
            // An escaped character, the width of a character, or a fill character.
            out += c;
            // The character after the sign is taken along unread, so an escaped separator is not
            // converted. A sign at the very end is copied alone.
            if (i + 1 < mask.size())
                out += mask[++i];
        } else if (c == settings.DecimalSeparator) {
            // Tested before the thousand separator, so the decimal meaning wins if both settings
            // hold the same character.
            out += '.';
        } else if (c == settings.ThousandSeparator && i > 0 && i + 1 < mask.size() &&
                   IsPlaceholder(mask[i - 1]) && IsPlaceholder(mask[i + 1])) {
            // Only a separator between two digit places groups thousands. With a blank as
            // separator, "# ##0 kg" gets a comma for its first blank and keeps the second.
            out += ',';
        } else {
            out += c;
        }
    }
    return out;
}

// ---- Sheets --------------------------------------------------------------------------------

const TQORWorksheet::TCell* TQORWorksheet::FindCell(int col, int row) const
{
    // Keys hold the row first, the reverse of the parameter order. Every lookup in the cell and
    // hyperlink maps has to swap them in this way.
    auto it = Cells_.find({row, col});
    return it == Cells_.end() ? nullptr : &it->second;
}

// ---- The workbook --------------------------------------------------------------------------

TQORExcel::TQORExcel(int templ)
{
    // The default format must be the first entry: the rest of the code reads id 0 as "no
    // formatting", both when it drops empty cells and when it writes the file.
    Formats_.emplace_back();
    FormatIds_[FormatKey(Formats_[0])] = 0;
    if (templ == xlWBATWorksheet)
        AddWorksheet();
    else if (templ == xlWBATChart)
        AddChartSheet();
}

TQORExcel::~TQORExcel() = default;

// Columns count in base 26 without a zero digit, which is why 1 is subtracted at each step. For
// 28, 27 % 26 gives "B" and 27 / 26 leaves 1, which gives "A", so the result is "AB"; 26 gives "Z"
// and stops. A column below 1 yields no letters.
std::string TQORExcel::CellName(int col, int row)
{
    std::string letters;
    for (int c = col; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

std::string TQORExcel::DefaultSheetName(const char* stem) const
{
    // Tries 1, 2, 3 and so on until a name is free, so the number need not match the sheet's
    // position. The search ends because only finitely many names are taken.
    for (int n = 1;; ++n) {
        std::string name = stem + std::to_string(n);
        if (!FindSheet(name))
            return name;
    }
}

// Throws for a name the workbook cannot take. The sheet passed as except may already bear the
// name, so that a rename can keep it or change only its case.
void TQORExcel::CheckNewSheetName(const std::string& name, const TQORSheet* except) const
{
    // The test for an empty name stands first because front() and back() need at least one
    // character. The limit of 31 counts characters, not bytes.
    bool valid = !name.empty() && Utf8Length(name) <= 31 && name.front() != '\'' && name.back() != '\'' &&
                 name.find_first_of(":\\/?*[]") == std::string::npos;
    if (!valid)
        throw EQORException(MsgInvalidSheetName, {name});
    TQORSheet* found = FindSheet(name);
    if (found && found != except)
        throw EQORException(MsgDuplicateSheetName, {name});
}

TQORWorksheet* TQORExcel::AddWorksheet(const std::string& name)
{
    std::string n = name.empty() ? DefaultSheetName("Sheet") : name;
    // Checked before the sheet is created, so a refused name leaves the workbook unchanged.
    CheckNewSheetName(n, nullptr);
    auto sheet = std::make_unique<TQORWorksheet>();
    sheet->Name_ = n;
    // The workbook owns the sheet. The returned pointer stays valid when further sheets are added,
    // since the list then moves only its smart pointers.
    TQORWorksheet* p = sheet.get();
    Sheets_.push_back(std::move(sheet));
    return p;
}

TQORChartSheet* TQORExcel::AddChartSheet(const std::string& name)
{
    std::string n = name.empty() ? DefaultSheetName("Chart") : name;
    // Worksheets and chart sheets share one set of names, so "Chart1" is refused here if a
    // worksheet already has it.
    CheckNewSheetName(n, nullptr);
    auto sheet = std::make_unique<TQORChartSheet>();
    sheet->Name_ = n;
    TQORChartSheet* p = sheet.get();
    Sheets_.push_back(std::move(sheet));
    return p;
}

void TQORExcel::RenameSheet(TQORSheet* sheet, const std::string& name)
{
    // A null sheet, or one that is not in this workbook, is ignored without an error.
    if (!sheet || IndexOf(sheet) == 0)
        return;
    CheckNewSheetName(name, sheet);
    sheet->Name_ = name;
}

// Indexes start at 1; any index outside the list gives null.
TQORSheet* TQORExcel::GetSheet(int index) const
{
    if (index < 1 || index > SheetCount())
        return nullptr;
    return Sheets_[static_cast<std::size_t>(index - 1)].get();
}

TQORSheet* TQORExcel::GetLastSheet() const
{
    // With no sheets this asks for index 0 and so returns null.
    return GetSheet(SheetCount());
}

TQORWorksheet* TQORExcel::GetWorksheet(int index) const
{
    // Null both for a bad index and for a chart sheet at that index.
    return dynamic_cast<TQORWorksheet*>(GetSheet(index));
}

// The 1-based position, or 0 when the sheet does not belong to this workbook.
int TQORExcel::IndexOf(const TQORSheet* sheet) const
{
    for (std::size_t i = 0; i < Sheets_.size(); ++i)
        if (Sheets_[i].get() == sheet)
            return static_cast<int>(i) + 1;
    return 0;
}

TQORSheet* TQORExcel::FindSheet(const std::string& name) const
{
    // Compares with AnsiSameText, so a name that differs only in case counts as taken.
    for (const auto& s : Sheets_)
        if (AnsiSameText(s->Name(), name))
            return s.get();
    return nullptr;
}

// Gives no range for a null sheet, a start outside the limits or an empty size. The range setters
// accept such a missing range and do nothing, so a caller can pass the result straight on.
TQOROptRange TQORExcel::GetRange(TQORWorksheet* sheet, int col, int row, int colCount, int rowCount) const
{
    if (!sheet || !InLimits(col, row) || colCount < 1 || rowCount < 1)
        return std::nullopt;
    TQORRange r;
    r.Sheet = sheet;
    r.Col = col;
    r.Row = row;
    // The size is cut at the last column instead of being refused: starting one column before the
    // limit with a count of 5 leaves 2 columns. Rows are cut the same way below.
    r.ColCount = static_cast<int>(std::min<long long>(colCount, QORExcelMaxCols - col + 1));
    r.RowCount = static_cast<int>(std::min<long long>(rowCount, QORExcelMaxRows - row + 1));
    return r;
}

// ---- Values --------------------------------------------------------------------------------

void TQORExcel::SetNumber(TQORWorksheet* sheet, int col, int row, double value)
{
    // Positions outside the limits are ignored. Only the value is replaced; the cell keeps its
    // format.
    if (sheet && InLimits(col, row))
        sheet->CellAt(col, row).Value = value;
}

void TQORExcel::SetText(TQORWorksheet* sheet, int col, int row, const std::string& text)
{
    if (sheet && InLimits(col, row))
        sheet->CellAt(col, row).Value = text;
}

void TQORExcel::ClearValue(TQORWorksheet* sheet, int col, int row)
{
    if (!sheet)
        return;
    auto it = sheet->Cells_.find({row, col});
    if (it == sheet->Cells_.end())
        return;
    // A cell without formatting loses its entry, which keeps the map sparse. A formatted one has
    // to stay, or its borders and colours would vanish with the value.
    if (it->second.FormatId == 0)
        sheet->Cells_.erase(it);
    else
        it->second.Value = std::monostate{};
}

const TQORWorksheet::TValue& TQORExcel::GetValue(const TQORWorksheet* sheet, int col, int row) const
{
    // Static because the function returns a reference, which must outlive the call when there is
    // no such cell.
    static const TQORWorksheet::TValue empty;
    const TQORWorksheet::TCell* cell = sheet ? sheet->FindCell(col, row) : nullptr;
    return cell ? cell->Value : empty;
}

void TQORExcel::PasteTextAt(TQORWorksheet* sheet, int col, int row, const std::string& text)
{
    PasteTextAt(sheet, col, row, text, GetLangManager().FormatSettings());
}

void TQORExcel::PasteTextAt(TQORWorksheet* sheet, int col, int row, const std::string& text,
                            const TFormatSettings& settings)
{
    // Lines become rows and tabs separate columns. Pasting "7", two tabs, "x", a line break and
    // "8%" at column 2, row 3 sets column 2 to 7, clears column 3 and puts "x" in column 4; in row
    // 4 column 2 gets 0.08 with the mask "0%".
    if (!sheet || !InLimits(col, row))
        return;
    std::size_t pos = 0;
    // A line break at the very end of the text starts no further row, because pos has then reached
    // the size.
    for (int r = row; pos < text.size() && r <= QORExcelMaxRows; ++r) {
        std::size_t eol = text.find('\n', pos);
        std::size_t lineEnd = eol == std::string::npos ? text.size() : eol;
        std::size_t next = eol == std::string::npos ? text.size() : eol + 1;
        // Drops the carriage return of a Windows line ending; next was computed beforehand and
        // still points past the line break.
        if (lineEnd > pos && text[lineEnd - 1] == '\r')
            --lineEnd;
        std::size_t fpos = pos;
        for (int c = col; c <= QORExcelMaxCols; ++c) {
            std::size_t tab = text.find('\t', fpos);
            // The search for a tab may run into a later line, so a hit beyond this line's end
            // counts as none.
            std::size_t fend = (tab == std::string::npos || tab > lineEnd) ? lineEnd : tab;
            std::string field = text.substr(fpos, fend - fpos);
            TPastedNumber num;
            // An empty field clears the value at its position, so a blank line clears the first
            // column of its row. Columns beyond the last field are not touched.
            if (field.empty()) {
                ClearValue(sheet, c, r);
            } else if (ParsePastedNumber(field, settings, num)) {
                TQORWorksheet::TCell& cell = sheet->CellAt(c, r);
                cell.Value = num.Value;
                // Only a percent sign or grouping sets a mask. A plain number keeps the format the
                // cell already has, whatever its decimals.
                if (num.Percent || num.Grouped) {
                    // The mask uses "," and "." whatever separators the field was typed with.
                    // "1,234.5%" gives "#,##0.0%".
                    std::string mask = num.Grouped ? "#,##0" : "0";
                    if (num.Decimals > 0)
                        mask += "." + std::string(static_cast<std::size_t>(num.Decimals), '0');
                    if (num.Percent)
                        mask += "%";
                    ComposeFormat(cell, [&](TQORCellFormat& f) { f.NumberFormat = mask; });
                }
            } else {
                sheet->CellAt(c, r).Value = field;
            }
            // Also ends a line that closes with a tab: the field after the tab is empty, and its
            // end is the end of the line.
            if (fend == lineEnd)
                break;
            fpos = fend + 1;
        }
        pos = next;
    }
}

// ---- Formats over ranges -------------------------------------------------------------------

std::uint32_t TQORExcel::InternFormat(const TQORCellFormat& format)
{
    // An equal format returns the id it already has, so cells that look alike share one entry and
    // the file gets one format for them. An id is the index into the list; new formats are only
    // appended, so ids held by cells stay correct.
    std::string key = FormatKey(format);
    auto it = FormatIds_.find(key);
    if (it != FormatIds_.end())
        return it->second;
    std::uint32_t id = static_cast<std::uint32_t>(Formats_.size());
    Formats_.push_back(format);
    FormatIds_.emplace(std::move(key), id);
    return id;
}

void TQORExcel::ComposeFormat(TQORWorksheet::TCell& cell, const std::function<void(TQORCellFormat&)>& change)
{
    // Works on a copy because other cells may share the entry; changing it in place would alter
    // them too and leave its key outdated.
    TQORCellFormat f = Formats_[cell.FormatId];
    change(f);
    cell.FormatId = InternFormat(f);
}

template <class F> void TQORExcel::ForEachCell(const TQOROptRange& range, F&& f)
{
    // A missing range or sheet makes every setter built on this a no-op.
    if (!range || !range->Sheet)
        return;
    // CellAt gives each position an entry even where none existed, so the cost grows with the area
    // of the range and not with the cells in use.
    for (int r = range->Row; r <= range->LastRow(); ++r)
        for (int c = range->Col; c <= range->LastCol(); ++c)
            f(range->Sheet->CellAt(c, r), c, r);
}

void TQORExcel::SetAlignment(const TQOROptRange& range, std::optional<int> horizontal, std::optional<int> vertical)
{
    // With nothing to change, returning here avoids creating entries for the whole range.
    if (!horizontal && !vertical)
        return;
    ForEachCell(range, [&](TQORWorksheet::TCell& cell, int, int) {
        ComposeFormat(cell, [&](TQORCellFormat& f) {
            if (horizontal)
                f.HorizontalAlignment = *horizontal;
            if (vertical)
                f.VerticalAlignment = *vertical;
        });
    });
}

// Draws one kind of line over the range, choosing for each cell whether it has that edge. Inside
// lines are stored on one side only: over columns 2 to 4, xlInsideVertical sets the right edge of
// columns 2 and 3. An unknown index changes no format.
void TQORExcel::SetBorder(const TQOROptRange& range, int borderIndex, int lineStyle, int weight, TColor color)
{
    if (!range)
        return;
    // The colour is converted before it is stored, so formats and their keys hold the converted
    // value.
    TQORBorder border{lineStyle, weight, ColorToRGB(color)};
    // The outer bounds are read only after the check above, since a missing range has none.
    const int firstCol = range->Col, lastCol = range->LastCol();
    const int firstRow = range->Row, lastRow = range->LastRow();
    ForEachCell(range, [&](TQORWorksheet::TCell& cell, int c, int r) {
        std::optional<TQORBorderEdge> edge;
        switch (borderIndex) {
        case xlEdgeLeft: if (c == firstCol) edge = TQORBorderEdge::Left; break;
        case xlEdgeTop: if (r == firstRow) edge = TQORBorderEdge::Top; break;
        case xlEdgeBottom: if (r == lastRow) edge = TQORBorderEdge::Bottom; break;
        case xlEdgeRight: if (c == lastCol) edge = TQORBorderEdge::Right; break;
        case xlInsideVertical: if (c < lastCol) edge = TQORBorderEdge::Right; break;
        case xlInsideHorizontal: if (r < lastRow) edge = TQORBorderEdge::Bottom; break;
        default: break;
        }
        if (edge)
            ComposeFormat(cell, [&](TQORCellFormat& f) { f.Borders[static_cast<int>(*edge)] = border; });
    });
    // Cells that were only visited stay sparse.
    if (range->Sheet)
        for (int r = firstRow; r <= lastRow; ++r)
            for (int c = firstCol; c <= lastCol; ++c) {
                // ForEachCell created an entry for every position, though an edge touches only
                // some of them. Entries with neither value nor formatting mean the same as no
                // entry and are removed.
                auto it = range->Sheet->Cells_.find({r, c});
                if (it != range->Sheet->Cells_.end() && it->second.FormatId == 0 &&
                    std::holds_alternative<std::monostate>(it->second.Value))
                    range->Sheet->Cells_.erase(it);
            }
}

void TQORExcel::SetInteriorColor(const TQOROptRange& range, TColor color)
{
    TColor rgb = ColorToRGB(color);
    ForEachCell(range, [&](TQORWorksheet::TCell& cell, int, int) {
        ComposeFormat(cell, [&](TQORCellFormat& f) { f.InteriorColor = rgb; });
    });
}

void TQORExcel::SetFontColor(const TQOROptRange& range, TColor color)
{
    TColor rgb = ColorToRGB(color);
    ForEachCell(range, [&](TQORWorksheet::TCell& cell, int, int) {
        ComposeFormat(cell, [&](TQORCellFormat& f) { f.FontColor = rgb; });
    });
}

void TQORExcel::SetBold(const TQOROptRange& range, bool bold)
{
    ForEachCell(range, [&](TQORWorksheet::TCell& cell, int, int) {
        ComposeFormat(cell, [&](TQORCellFormat& f) { f.Bold = bold; });
    });
}

void TQORExcel::SetFontSize(const TQOROptRange& range, double size)
{
    ForEachCell(range, [&](TQORWorksheet::TCell& cell, int, int) {
        ComposeFormat(cell, [&](TQORCellFormat& f) { f.FontSize = size; });
    });
}

void TQORExcel::SetNumberFormat(const TQOROptRange& range, const std::string& mask)
{
    ForEachCell(range, [&](TQORWorksheet::TCell& cell, int, int) {
        // The mask is stored as given, so it should already use "." and ","; ConvertNumberFormat
        // produces that notation.
        ComposeFormat(cell, [&](TQORCellFormat& f) { f.NumberFormat = mask; });
    });
}

const TQORCellFormat& TQORExcel::GetCellFormat(const TQORWorksheet* sheet, int col, int row) const
{
    const TQORWorksheet::TCell* cell = sheet ? sheet->FindCell(col, row) : nullptr;
    // A position without a cell reads as the default format, entry 0.
    return Formats_[cell ? cell->FormatId : 0];
}

std::string TQORExcel::GetNumberFormat(const TQORWorksheet* sheet, int col, int row) const
{
    return GetCellFormat(sheet, col, row).NumberFormat.value_or("");
}

// ---- Merges, widths, names, links, views ---------------------------------------------------

void TQORExcel::MergeRange(const TQOROptRange& range)
{
    // A single cell is not a merge, and a missing range is ignored.
    if (!range || !range->Sheet || (range->ColCount < 2 && range->RowCount < 2))
        return;
    TQORWorksheet* sheet = range->Sheet;
    TQORCellRect rect = range->Rect();
    // Join every earlier merge that the new one overlaps; the grown rectangle may reach
    // further merges, so look again until none overlaps.
    for (bool joined = true; joined;) {
        joined = false;
        for (auto it = sheet->Merges_.begin(); it != sheet->Merges_.end(); ++it) {
            if (it->Overlaps(rect)) {
                // With merges over columns 1-2 and 3-4 of a row, a new one over 2-3 first grows to
                // 1-3 and then, in the next round, to 1-4.
                rect = {std::min(rect.Col1, it->Col1), std::min(rect.Row1, it->Row1),
                        std::max(rect.Col2, it->Col2), std::max(rect.Row2, it->Row2)};
                sheet->Merges_.erase(it);
                joined = true;
                // The erase invalidates the iterator and the rectangle has grown, so the search
                // restarts from the beginning.
                break;
            }
        }
    }
    sheet->Merges_.push_back(rect);
    // Only the top left cell of the final rectangle keeps its value, and after a join that may be
    // a cell of an earlier merge. The others lose just their values; their formats remain and draw
    // the borders of the merged area.
    for (auto& [key, cell] : sheet->Cells_)
        if (rect.Contains(key.second, key.first) && !(key.second == rect.Col1 && key.first == rect.Row1))
            cell.Value = std::monostate{};
    // Links of the covered cells go too, except at the top left corner.
    for (auto it = sheet->Hyperlinks_.begin(); it != sheet->Hyperlinks_.end();) {
        const auto& key = it->first;
        if (rect.Contains(key.second, key.first) && !(key.second == rect.Col1 && key.first == rect.Row1))
            it = sheet->Hyperlinks_.erase(it);
        else
            ++it;
    }
}

void TQORExcel::SetColumnWidth(TQORWorksheet* sheet, int col, double width)
{
    // Widths outside 0 to 255 characters are brought to the nearest limit instead of being
    // refused.
    if (sheet && col >= 1 && col <= QORExcelMaxCols)
        sheet->ColumnWidths_[col] = std::clamp(width, 0.0, 255.0);
}

// Returns 0 for a cell without a value. Numbers are measured as their mask shows them, texts as
// they are stored.
double TQORExcel::EstimateCellWidth(const TQORWorksheet* sheet, int col, int row) const
{
    const TQORWorksheet::TCell* cell = sheet ? sheet->FindCell(col, row) : nullptr;
    if (!cell || std::holds_alternative<std::monostate>(cell->Value))
        return 0;
    const TQORCellFormat& f = Formats_[cell->FormatId];
    const std::string shown = std::holds_alternative<double>(cell->Value)
                                  ? DisplayedNumber(std::get<double>(cell->Value), f)
                                  : std::get<std::string>(cell->Value);
    return EstimateWidth(shown, f);
}

void TQORExcel::FitColumns(TQORWorksheet* sheet, int col, int count, int firstRow, int lastRow)
{
    if (!sheet || count < 1 || col < 1 || col > QORExcelMaxCols)
        return;
    // Columns beyond the sheet's limit are left out.
    int last = std::min(col + count - 1, QORExcelMaxCols);
    std::map<int, double> widths;
    for (const auto& [key, cell] : sheet->Cells_) {
        int c = key.second;
        int r = key.first;
        if (c < col || c > last || r < firstRow || r > lastRow ||
            std::holds_alternative<std::monostate>(cell.Value))
            continue;
        // A merge across columns does not widen any one of them.
        bool spans = std::any_of(sheet->Merges_.begin(), sheet->Merges_.end(), [&](const TQORCellRect& m) {
            return m.Col1 != m.Col2 && m.Contains(c, r);
        });
        if (spans)
            continue;
        // A column's first access creates the value 0, so the maximum needs no special first case.
        widths[c] = std::max(widths[c], EstimateCellWidth(sheet, c, r));
    }
    // Columns in which no cell was measured keep the width they had.
    for (const auto& [c, w] : widths)
        SetColumnWidth(sheet, c, w);
}

void TQORExcel::AddName(const std::string& name, const TQORWorksheet* sheet, int col, int row)
{
    if (!sheet || !InLimits(col, row))
        return;
    // The position is checked first and ignored when bad, whereas a bad name throws.
    if (!IsValidDefinedName(name))
        throw EQORException(MsgInvalidName, {name});
    for (auto& n : Names_)
        if (AnsiSameText(n.Name, name)) {
            // A name already defined, compared with AnsiSameText, is pointed at the new cell
            // instead of being added twice.
            n = {name, sheet, col, row};
            return;
        }
    // Stores the sheet itself and not its name; the reference is built when saving, so a later
    // RenameSheet is followed.
    Names_.push_back({name, sheet, col, row});
}

void TQORExcel::AddHyperlink(TQORWorksheet* sheet, int col, int row, const std::string& address,
                             const std::string& subAddress, const std::string& screenTip, const std::string& text)
{
    if (!sheet || !InLimits(col, row))
        return;
    sheet->Hyperlinks_[{row, col}] = {address, subAddress, screenTip};
    // The text is the cell's own value. The entry is needed for the link as well, because the
    // writer walks the cells and looks up a link for each.
    sheet->CellAt(col, row).Value = text;
}

void TQORExcel::Select(const TQOROptRange& range)
{
    if (range && range->Sheet)
        range->Sheet->Selection_ = range->Rect();
}

void TQORExcel::FreezePanes(TQORWorksheet* sheet, int col, int row)
{
    // The cell is the first one that still scrolls: column 1, row 2 keeps only the first row in
    // place. The pair holds the column first, unlike the cell keys.
    if (sheet && InLimits(col, row))
        sheet->FrozenAt_ = std::make_pair(col, row);
}

// ---- Saving --------------------------------------------------------------------------------

namespace {

// Replays one workbook model into a library workbook. It owns neither of them, is used for a
// single save, and reports the first library error as an exception, which ends the save.
class TWorkbookWriter {
public:
    TWorkbookWriter(const TQORExcel& excel, lxw_workbook* wb) : Excel_(excel), Wb_(wb) {}

    void Write()
    {
        // Holds both worksheet and chart sheet handles as void pointers; the kind of the sheet
        // decides the cast when one is used.
        std::vector<void*> handles;
        // Sheets are added in list order, which becomes their order in the file.
        for (int i = 1; i <= Excel_.SheetCount(); ++i) {
            const TQORSheet* sheet = Excel_.GetSheet(i);
            if (auto* ws = dynamic_cast<const TQORWorksheet*>(sheet)) {
                lxw_worksheet* h = workbook_add_worksheet(Wb_, ws->Name().c_str());
                if (!h)
                    SheetFailed(*sheet, "<PLK>nazwa odrzucona<ENU>name refused");
                WriteWorksheet(*ws, h);
                if (ws->Hidden())
                    worksheet_hide(h);
                handles.push_back(h);
            } else {
                // Any sheet that is not a worksheet is taken to be a chart sheet, so a third kind
                // of sheet would need its own branch before this one.
                auto* cs = static_cast<const TQORChartSheet*>(sheet);
                lxw_chartsheet* h = workbook_add_chartsheet(Wb_, cs->Name().c_str());
                if (!h)
                    SheetFailed(*sheet, "<PLK>nazwa odrzucona<ENU>name refused");
                // The content draws at its sheet's turn: it can read the whole model, but sheets
                // later in the list have not been added to the library workbook yet.
                if (cs->Content())
                    cs->Content()->WriteTo(Wb_, h, Excel_);
                if (cs->Hidden())
                    chartsheet_hide(h);
                handles.push_back(h);
            }
        }
        // Opens the file on its first sheet; a workbook without sheets has nothing to activate.
        if (!handles.empty()) {
            if (Excel_.GetSheet(1)->Kind() == TQORSheet::TKind::Worksheet)
                worksheet_activate(static_cast<lxw_worksheet*>(handles[0]));
            else
                chartsheet_activate(static_cast<lxw_chartsheet*>(handles[0]));
        }
        // Names come last, when every sheet has been added.
        for (const auto& n : Excel_.Names()) {
            // For cell B3 of sheet O'Neil the formula is ='O''Neil'!$B$3.
            std::string formula = "=" + QuotedSheetName(n.Sheet->Name()) + "!" + AbsoluteCellName(n.Col, n.Row);
            lxw_error err = workbook_define_name(Wb_, n.Name.c_str(), formula.c_str());
            if (err != LXW_NO_ERROR)
                SheetFailed(*n.Sheet, n.Name + ": " + lxw_strerror(err));
        }
    }

private:
    [[noreturn]] void SheetFailed(const TQORSheet& sheet, const std::string& detail)
    {
        throw EQORException(MsgSheetError, {sheet.Name(), detail});
    }
    void Check(lxw_error err, const TQORSheet& sheet, int col, int row)
    {
        if (err != LXW_NO_ERROR)
            throw EQORException(MsgCellError, {TQORExcel::CellName(col, row), sheet.Name(), lxw_strerror(err)});
    }

    // Creates a library format on first use and returns the same handle afterwards, so each id in
    // use is written once. The library workbook owns the handles and frees them when it closes.
    lxw_format* Format(std::uint32_t id)
    {
        // The default format is passed as null, which the library takes as no format.
        if (id == 0)
            return nullptr;
        auto it = LxwFormats_.find(id);
        if (it != LxwFormats_.end())
            return it->second;
        const TQORCellFormat& f = Excel_.FormatById(id);
        lxw_format* h = workbook_add_format(Wb_);
        if (f.Bold.value_or(false))
            format_set_bold(h);
        if (f.FontSize)
            format_set_font_size(h, *f.FontSize);
        if (f.FontColor)
            format_set_font_color(h, ColorToRRGGBB(*f.FontColor));
        if (f.InteriorColor) {
            // The background colour is meant as a plain fill, hence the solid pattern with it.
            format_set_pattern(h, LXW_PATTERN_SOLID);
            format_set_bg_color(h, ColorToRRGGBB(*f.InteriorColor));
        }
        if (f.HorizontalAlignment)
            format_set_align(h, LxwHorizontal(*f.HorizontalAlignment));
        // The same library call serves both directions; the constant tells which one is meant, so
        // this does not undo the horizontal setting.
        if (f.VerticalAlignment)
            format_set_align(h, LxwVertical(*f.VerticalAlignment));
        if (const auto& b = f.Border(TQORBorderEdge::Left)) {
            format_set_left(h, LxwBorder(*b));
            format_set_left_color(h, ColorToRRGGBB(b->Color));
        }
        if (const auto& b = f.Border(TQORBorderEdge::Top)) {
            format_set_top(h, LxwBorder(*b));
            format_set_top_color(h, ColorToRRGGBB(b->Color));
        }
        if (const auto& b = f.Border(TQORBorderEdge::Bottom)) {
            format_set_bottom(h, LxwBorder(*b));
            format_set_bottom_color(h, ColorToRRGGBB(b->Color));
        }
        if (const auto& b = f.Border(TQORBorderEdge::Right)) {
            format_set_right(h, LxwBorder(*b));
            format_set_right_color(h, ColorToRRGGBB(b->Color));
        }
        // An empty mask is treated like none and leaves the library's general format.
        if (f.NumberFormat && !f.NumberFormat->empty())
            format_set_num_format(h, f.NumberFormat->c_str());
        LxwFormats_[id] = h;
        return h;
    }

    void WriteWorksheet(const TQORWorksheet& ws, lxw_worksheet* h)
    {
        for (const auto& [col, width] : ws.ColumnWidths()) {
            // The library counts rows and columns from 0, the model from 1; the same shift is
            // applied to every coordinate in this method.
            auto c = static_cast<lxw_col_t>(col - 1);
            Check(worksheet_set_column(h, c, c, width, nullptr), ws, col, 1);
        }
        // Merged cells keep their own formats (each draws its own borders) and the first one
        // its value: the merge itself is written without a format, the cells after it.
        for (const auto& m : ws.Merges())
            Check(worksheet_merge_range(h, static_cast<lxw_row_t>(m.Row1 - 1), static_cast<lxw_col_t>(m.Col1 - 1),
                                        static_cast<lxw_row_t>(m.Row2 - 1), static_cast<lxw_col_t>(m.Col2 - 1), "",
                                        nullptr),
                  ws, m.Col1, m.Row1);
        for (const auto& [key, cell] : ws.Cells()) {
            const int row = key.first, col = key.second;
            auto r = static_cast<lxw_row_t>(row - 1);
            auto c = static_cast<lxw_col_t>(col - 1);
            lxw_format* fmt = Format(cell.FormatId);
            auto link = ws.Hyperlinks().find(key);
            if (link != ws.Hyperlinks().end()) {
                const TQORHyperlink& l = link->second;
                std::string address = Trim(l.Address);
                // A link inside the workbook needs the library's "internal:" prefix, as in
                // "internal:Sheet2!A1". An address with a place inside it is joined by "#".
                std::string url = address.empty() ? "internal:" + l.SubAddress
                                  : l.SubAddress.empty() ? address
                                                         : address + "#" + l.SubAddress;
                // Only a text value can be the link's caption; otherwise null is passed and the
                // library shows the link itself.
                const std::string* text = std::get_if<std::string>(&cell.Value);
                Check(worksheet_write_url_opt(h, r, c, url.c_str(), fmt, text ? text->c_str() : nullptr,
                                              l.ScreenTip.empty() ? nullptr : l.ScreenTip.c_str()),
                      ws, col, row);
                // The link call has already written the text and the format, so the cell must not
                // be written a second time below.
                continue;
            }
            if (const double* v = std::get_if<double>(&cell.Value))
                Check(worksheet_write_number(h, r, c, *v, fmt), ws, col, row);
            else if (const std::string* s = std::get_if<std::string>(&cell.Value))
                Check(worksheet_write_string(h, r, c, s->c_str(), fmt), ws, col, row);
            else if (fmt)
                Check(worksheet_write_blank(h, r, c, fmt), ws, col, row);
        }
        if (const auto& sel = ws.Selection())
            worksheet_set_selection(h, static_cast<lxw_row_t>(sel->Row1 - 1), static_cast<lxw_col_t>(sel->Col1 - 1),
                                    static_cast<lxw_row_t>(sel->Row2 - 1), static_cast<lxw_col_t>(sel->Col2 - 1));
        if (const auto& fz = ws.FrozenAt())
            worksheet_freeze_panes(h, static_cast<lxw_row_t>(fz->second - 1), static_cast<lxw_col_t>(fz->first - 1));
    }

    const TQORExcel& Excel_;
    lxw_workbook* Wb_;
    std::map<std::uint32_t, lxw_format*> LxwFormats_;
};

} // namespace

void TQORExcel::SaveAs(const std::string& fileName, bool backup) const
{
    // The safe writer owns the temporary file beside the target; libxlsxwriter writes the
    // whole package into it by name, and the writer then syncs it and renames it over the
    // target (or removes it when anything failed).
    TQORSafeFileWriter writer(fileName, backup);
    // Declared after the file writer and so destroyed before it: when an exception passes, the
    // library closes its file first and the writer can then clean up.
    TLxwWorkbook wb;
    wb.Wb = workbook_new(writer.TempFileName().c_str());
    if (!wb.Wb)
        throw EQORException(MsgWorkbookError, {fileName, lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED)});
    TWorkbookWriter(*this, wb.Wb).Write();
    lxw_workbook* handle = wb.Wb;
    wb.Wb = nullptr; // workbook_close frees it, whatever its result
    // The library assembles the package during the close, so a full disk or an unwritable file
    // usually shows only in this result.
    lxw_error err = workbook_close(handle);
    if (err != LXW_NO_ERROR)
        throw EQORException(MsgWorkbookError, {fileName, lxw_strerror(err)});
    // Reached only when every step has succeeded; until then the target file has not been
    // replaced.
    writer.Commit();
}
