/*
 * Loads a whole .xlsx or .xls workbook into memory during construction and then answers questions
 * about sheets and cells from that copy. The first bytes of the file choose the path. An .xlsx
 * package is walked from its relationships to the workbook part, the shared strings and the
 * worksheets, all parsed as XML. An .xls file is read by FreeXL in a forked child, whose tagged
 * records the parent turns into the same structures. Both paths fill Sheets_, with cells keyed by
 * row and column from 1, and the getters at the end read from it without changing it.
 */
#include "framework/workbook_reader.h"

#include "framework/codepage.h"
#include "framework/delphi.h"
#include "framework/files.h"
#include "framework/kernel.h"
#include "framework/workbook.h"

#include <freexl.h>
#include <pugixml.hpp>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// In these messages the Polish and the English text take their %s arguments in the same order,
// because a throw passes a single argument list. Reordering the placeholders in one language would
// put the file name where the part or the cell belongs.
const char* const MsgNotWorkbook =
    "<PLK>Plik \"%s\" nie jest skoroszytem (.xlsx ani .xls).<ENU>File \"%s\" is not a workbook (.xlsx or .xls).";
const char* const MsgBadPackage =
    "<PLK>Skoroszyt \"%s\" jest uszkodzony: nie można odczytać spisu plików archiwum.<ENU>Workbook \"%s\" is damaged: the directory of the package cannot be read.";
const char* const MsgMissingPart =
    "<PLK>Skoroszyt \"%s\" jest uszkodzony: brak części \"%s\".<ENU>Workbook \"%s\" is damaged: part \"%s\" is missing.";
const char* const MsgBadPart =
    "<PLK>Skoroszyt \"%s\" jest uszkodzony: nie można odczytać części \"%s\".<ENU>Workbook \"%s\" is damaged: part \"%s\" cannot be read.";
const char* const MsgPartTooLarge =
    "<PLK>Skoroszyt \"%s\": część \"%s\" jest zbyt duża (%s bajtów).<ENU>Workbook \"%s\": part \"%s\" is too large (%s bytes).";
const char* const MsgBadXml =
    "<PLK>Skoroszyt \"%s\" jest uszkodzony: część \"%s\" nie jest poprawnym XML (%s).<ENU>Workbook \"%s\" is damaged: part \"%s\" is not valid XML (%s).";
const char* const MsgBadCellRef =
    "<PLK>Skoroszyt \"%s\" jest uszkodzony: błędny adres komórki \"%s\" w arkuszu \"%s\".<ENU>Workbook \"%s\" is damaged: bad cell reference \"%s\" in sheet \"%s\".";
const char* const MsgBadStringIndex =
    "<PLK>Skoroszyt \"%s\" jest uszkodzony: numer tekstu %s poza zakresem w arkuszu \"%s\".<ENU>Workbook \"%s\" is damaged: string index %s out of range in sheet \"%s\".";
const char* const MsgBadNumber =
    "<PLK>Skoroszyt \"%s\" jest uszkodzony: błędna liczba \"%s\" w komórce %s arkusza \"%s\".<ENU>Workbook \"%s\" is damaged: bad number \"%s\" in cell %s of sheet \"%s\".";
const char* const MsgXlsError =
    "<PLK>Nie można odczytać skoroszytu \"%s\" (błąd %s).<ENU>Cannot read workbook \"%s\" (error %s).";
const char* const MsgXlsStopped =
    "<PLK>Skoroszyt \"%s\" jest uszkodzony: jego czytanie zostało przerwane.<ENU>Workbook \"%s\" is damaged: reading it stopped.";
const char* const MsgNoSheet =
    "<PLK>Skoroszyt \"%s\" nie ma arkusza numer %s.<ENU>Workbook \"%s\" has no sheet number %s.";
const char* const MsgNotANumber =
    "<PLK>Komórka %s arkusza \"%s\" nie zawiera liczby: \"%s\".<ENU>Cell %s of sheet \"%s\" holds no number: \"%s\".";
const char* const MsgNumberOutOfRange =
    "<PLK>Liczba %s w komórce %s arkusza \"%s\" jest poza zakresem.<ENU>The number %s in cell %s of sheet \"%s\" is out of range.";
const char* const MsgXlsFormulas =
    "<PLK>Arkusz \"%s\" skoroszytu \"%s\" zawiera formuły, których wyników nie można odczytać (komórka %s). "
    "Zapisz skoroszyt jako .xlsx i otwórz ten plik.<ENU>Sheet \"%s\" of workbook \"%s\" holds formulas whose "
    "results cannot be read (cell %s). Save the workbook as .xlsx and open that file.";

// The largest .xlsx sheet ends at cell XFD1048576. XFD is column 24*676 + 6*26 + 4 = 16384.
constexpr int XlsxMaxRows = 1048576;
constexpr int XlsxMaxCols = 16384;

// GetCell returns a reference, so a cell that is not stored needs an object that outlives the
// call; this one is shared by all such lookups.
const TQORCellValue EmptyValue;

// ---- XML helpers (element names compared without their namespace prefix) ----

const char* LocalName(const char* name)
{
    // The last colon counts: "x:sheet" gives "sheet", and a name without a prefix comes back
    // unchanged. The result points into the caller's string.
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// The node type is checked first, so comments and text between elements do not match.
bool Is(const pugi::xml_node& n, const char* local)
{
    return n.type() == pugi::node_element && std::strcmp(LocalName(n.name()), local) == 0;
}

// Gives the first match in document order. Without one it returns a null node, which has no
// children and an empty value, so calls can be nested, as in Child(Child(doc, "worksheet"),
// "sheetData"), without a test at each level.
pugi::xml_node Child(const pugi::xml_node& parent, const char* local)
{
    for (pugi::xml_node c : parent.children())
        if (Is(c, local))
            return c;
    return {};
}

// The attribute by its local name ("r:id" is found as "id" when asked with a prefix wanted).
pugi::xml_attribute Attr(const pugi::xml_node& n, const char* local, bool prefixed = false)
{
    for (pugi::xml_attribute a : n.attributes()) {
        // The prefix must be present or absent exactly as asked, so a plain "id" and a prefixed
        // "r:id" on the same element cannot be taken for one another. A missing attribute gives a
        // null one whose value is the empty string.
        const char* name = a.name();
        bool hasPrefix = std::strchr(name, ':') != nullptr;
        if (hasPrefix == prefixed && std::strcmp(LocalName(name), local) == 0)
            return a;
    }
    return {};
}

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Texts in the package escape characters that XML cannot hold as "_xHHHH_".
std::string DecodeEscapes(const char* text)
{
    std::string s = text;
    // Most texts hold no escape, and they are returned here without the character-by-character
    // copy.
    if (s.find("_x") == std::string::npos)
        return s;
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The escape takes seven characters, so the last one, at i + 6, must still lie inside the
        // text. Anything that only resembles an escape, such as "_x00G1_", is copied as it stands.
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && IsHex(s[i + 2]) && IsHex(s[i + 3]) &&
            IsHex(s[i + 4]) && IsHex(s[i + 5]) && s[i + 6] == '_') {
            AppendUtf8Char(out, static_cast<char32_t>(std::stoul(s.substr(i + 2, 4), nullptr, 16)));
            // Together with the loop's own step this passes all seven characters, and the decoded
            // character is not scanned again. So "_x005F_x0041_" gives "_x0041_": the first escape
            // becomes "_" and the rest is plain text.
            i += 6;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The text of a string item: its own "t" or the "t" of each rich-text run ("r"); phonetic
// runs are left out.
std::string StringItemText(const pugi::xml_node& si)
{
    // Runs are joined in document order with nothing between them. Each piece is decoded by itself
    // before joining, so characters from two neighbouring runs cannot form an escape.
    std::string text;
    for (pugi::xml_node c : si.children()) {
        if (Is(c, "t"))
            text += DecodeEscapes(c.child_value());
        else if (Is(c, "r"))
            text += DecodeEscapes(Child(c, "t").child_value());
    }
    return text;
}

// A part's path with "." and ".." resolved, without a leading "/".
std::string NormalizePath(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t pos = 0;
    // The comparison admits pos == size so that the segment after the last slash is handled too;
    // for the final segment slash is set to the size, which moves pos past the end and stops the
    // loop.
    while (pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        std::string seg = path.substr(pos, slash - pos);
        if (seg == "..") {
            // A ".." at the root has nothing to remove and is dropped, so the result cannot climb
            // out of the package. "xl/worksheets/../sharedStrings.xml" becomes
            // "xl/sharedStrings.xml".
            if (!parts.empty())
                parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        pos = slash + 1;
    }
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

// The target of a relationship of the part at sourcePath: absolute targets start at the root
// of the package, others are relative to the source part's folder.
std::string ResolveTarget(const std::string& sourcePath, const std::string& target)
{
    if (!target.empty() && target[0] == '/')
        return NormalizePath(target);
    // The folder keeps its trailing slash. For source "xl/workbook.xml" and target
    // "worksheets/sheet1.xml" the joined path is "xl/worksheets/sheet1.xml"; an empty source,
    // meaning the package itself, leaves the target relative to the root.
    std::size_t slash = sourcePath.rfind('/');
    std::string folder = slash == std::string::npos ? "" : sourcePath.substr(0, slash + 1);
    return NormalizePath(folder + target);
}

// The relationships part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string RelsPathOf(const std::string& partPath)
{
    // An empty part path stands for the package itself and gives "_rels/.rels", which is how
    // ReadXlsx asks for the top-level relationships.
    std::size_t slash = partPath.rfind('/');
    if (slash == std::string::npos)
        return "_rels/" + partPath + ".rels";
    return partPath.substr(0, slash + 1) + "_rels/" + partPath.substr(slash + 1) + ".rels";
}

// Used on relationship types, which are long URIs. Comparing only the last segment accepts both
// the transitional and the strict form of the format, whose URIs differ in the part before it.
bool EndsWith(const std::string& s, const char* tail)
{
    std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// ---- the package ----

class TPackage {
public:
    explicit TPackage(const std::string& fileName) : FileName_(fileName)
    {
        Zip_ = unzOpen64(fileName.c_str());
        if (!Zip_)
            throw EQORException(MsgBadPackage, {fileName});
    }
    ~TPackage()
    {
        if (Zip_)
            unzClose(Zip_);
    }
    // A copy would hold the same handle, and the two destructors would close it twice.
    TPackage(const TPackage&) = delete;
    TPackage& operator=(const TPackage&) = delete;

    // The argument 2 asks minizip for a comparison that ignores case, so a part is found even when
    // a relationship spells its name with other capitals. Read must use the same mode to agree
    // with this test.
    bool Has(const std::string& part) { return unzLocateFile(Zip_, part.c_str(), 2) == UNZ_OK; }

    // The part's bytes; raises when it is missing, too large or damaged.
    std::string Read(const std::string& part)
    {
        if (unzLocateFile(Zip_, part.c_str(), 2) != UNZ_OK)
            throw EQORException(MsgMissingPart, {FileName_, part});
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(Zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw EQORException(MsgBadPart, {FileName_, part});
        // The size declared in the archive is tested before the reserve below, so a huge declared
        // size is refused before memory is requested for it.
        if (info.uncompressed_size > TQORWorkbookReader::MaxPartSize)
            throw EQORException(MsgPartTooLarge, {FileName_, part, std::to_string(info.uncompressed_size)});
        if (unzOpenCurrentFile(Zip_) != UNZ_OK)
            throw EQORException(MsgBadPart, {FileName_, part});
        std::string data;
        data.reserve(static_cast<std::size_t>(info.uncompressed_size));
        char buf[65536];
        bool ok = true;
        for (;;) {
            int n = unzReadCurrentFile(Zip_, buf, sizeof buf);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            data.append(buf, static_cast<std::size_t>(n));
            // The unpacked data may turn out longer than declared. Stopping at the first excess
            // keeps the buffer near the declared size, which has already passed the limit.
            if (data.size() > info.uncompressed_size) {
                ok = false;
                break;
            }
        }
        // Closing checks the CRC of a part read to its end.
        if (unzCloseCurrentFile(Zip_) != UNZ_OK)
            ok = false;
        // The length is compared as well, so a part that ends early is refused instead of being
        // returned short.
        if (!ok || data.size() != info.uncompressed_size)
            throw EQORException(MsgBadPart, {FileName_, part});
        return data;
    }

    // The part parsed as XML, whitespace in texts kept.
    void Parse(const std::string& part, pugi::xml_document& doc)
    {
        // The buffer can go out of scope after parsing, since load_buffer makes the document keep
        // its own copy.
        std::string data = Read(part);
        // By default pugixml drops text made of nothing but whitespace. The extra flag keeps it
        // when it is the sole child of its element, so a cell text of one space survives while
        // indentation between elements is still dropped.
        pugi::xml_parse_result r =
            doc.load_buffer(data.data(), data.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
        if (!r)
            throw EQORException(MsgBadXml, {FileName_, part, r.description()});
    }

    // The relationships of a part: id -> (type, resolved target). None when it has no file.
    struct TRel {
        std::string Type, Target;
    };
    std::map<std::string, TRel> Rels(const std::string& partPath)
    {
        std::map<std::string, TRel> rels;
        std::string relsPath = RelsPathOf(partPath);
        // A part without relationships has no such file, which is normal and not damage. Asking
        // first avoids the missing-part error that Read would raise.
        if (!Has(relsPath))
            return rels;
        pugi::xml_document doc;
        Parse(relsPath, doc);
        for (pugi::xml_node r : Child(doc, "Relationships").children()) {
            // External targets lie outside the package and have no part to open, so their ids are
            // left out of the map.
            if (!Is(r, "Relationship") || Attr(r, "TargetMode").value() == std::string("External"))
                continue;
            // Targets are resolved here, so callers can pass them straight to Read or Parse. If an
            // id occurs twice, the later entry replaces the earlier one.
            rels[Attr(r, "Id").value()] = {Attr(r, "Type").value(), ResolveTarget(partPath, Attr(r, "Target").value())};
        }
        return rels;
    }

private:
    std::string FileName_;
    unzFile Zip_ = nullptr;
};

// "B12" -> column 2, row 12. False for anything else or beyond the largest sheet.
bool ParseCellRef(const char* ref, int& col, int& row)
{
    const char* p = ref;
    long c = 0, r = 0;
    int letters = 0;
    for (; *p && ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')); ++p) {
        // At most three letters and seven digits are taken, which keeps both sums far inside the
        // range of long before the limits are compared.
        if (++letters > 3)
            return false;
        // Letters are digits in base 26 running from 1 to 26, and 0x20 folds capitals to small
        // letters. "AB" gives 1, then 1*26 + 2 = 28.
        c = c * 26 + ((*p | 0x20) - 'a' + 1);
    }
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (++digits > 7)
            return false;
        r = r * 10 + (*p - '0');
    }
    // The outputs are written only after every test has passed, so on false the caller's col and
    // row keep their values. "$B$2", "B", "12" and "B0" all fail here.
    if (*p || letters == 0 || digits == 0 || c > XlsxMaxCols || r < 1 || r > XlsxMaxRows)
        return false;
    col = static_cast<int>(c);
    row = static_cast<int>(r);
    return true;
}

// Parses the whole trimmed text and does not depend on the locale, so "1.5" reads the same under
// Polish settings. Trailing characters or a value too large for a double give false.
bool ParseXmlNumber(const char* text, double& v)
{
    std::string s = Trim(text);
    if (s.empty())
        return false;
    const char* b = s.data();
    // std::from_chars does not accept a leading plus sign, so it is stepped over.
    if (*b == '+')
        ++b;
    auto [ptr, ec] = std::from_chars(b, s.data() + s.size(), v);
    // std::from_chars also accepts "inf" and "nan", which are not cell numbers; the finite test
    // rejects them.
    return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(v);
}

std::string GeneralNumberText(double v)
{
    char buf[40];
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 shows as 0.3, and
    // 5.0 shows as 5 because %g drops trailing zeros. Larger magnitudes switch to an exponent, so
    // 1e15 shows as 1e+15.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// The texts of FreeXL's error codes that a damaged or unsupported file produces.
std::string FreeXLErrorText(int code)
{
    switch (code) {
    case FREEXL_INVALID_CFBF_HEADER: return "invalid compound document header";
    case FREEXL_CFBF_READ_ERROR: return "read error";
    case FREEXL_CFBF_SEEK_ERROR: return "seek error";
    case FREEXL_CFBF_INVALID_SIGNATURE: return "invalid signature";
    case FREEXL_CFBF_INVALID_SECTOR_SIZE: return "invalid sector size";
    case FREEXL_CFBF_EMPTY_FAT_CHAIN: return "empty sector chain";
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY: return "illegal sector chain entry";
    case FREEXL_BIFF_INVALID_BOF: return "invalid BOF record";
    case FREEXL_BIFF_INVALID_SST: return "invalid shared strings";
    case FREEXL_BIFF_ILLEGAL_SST_INDEX: return "string index out of range";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return "no workbook stream";
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX: return "illegal sheet index";
    case FREEXL_INVALID_CHARACTER: return "invalid character";
    case FREEXL_UNSUPPORTED_CHARSET: return "unsupported code page";
    case FREEXL_ILLEGAL_CELL_ROW_COL: return "cell outside the sheet";
    case FREEXL_ILLEGAL_RK_VALUE: return "illegal RK value";
    case FREEXL_INVALID_MINI_STREAM: return "invalid mini stream";
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY: return "illegal mini stream entry";
    case FREEXL_CRAFTED_FILE: return "severely damaged file";
    case FREEXL_INSUFFICIENT_MEMORY: return "not enough memory";
    // A code without a text of its own is shown as its number, so the message still tells errors
    // apart.
    default: return std::to_string(code);
    }
}

// Closes the workbook on every way out of XlsMessage, including the early returns for errors and
// an exception.
struct TFreeXLHandle {
    const void* H = nullptr;
    ~TFreeXLHandle()
    {
        if (H)
            freexl_close(H);
    }
};

} // namespace

// ---- The reader ----------------------------------------------------------------------------

TQORWorkbookReader::TQORWorkbookReader(const std::string& fileName) : FileName_(fileName)
{
    unsigned char magic[8] = {};
    {
        // Opening a stream is not bound to set errno. Clearing it first prevents reporting an
        // older error, and ENOENT stands in when nothing was set.
        errno = 0;
        std::ifstream in(fileName, std::ios::binary);
        if (!in)
            throw EInOutError::FromErrno(errno ? errno : ENOENT, fileName);
        // A file shorter than eight bytes leaves the rest of the array zero, so it matches neither
        // signature unless its first four bytes are those of a zip entry.
        in.read(reinterpret_cast<char*>(magic), sizeof magic);
    }
    static const unsigned char zipMagic[4] = {'P', 'K', 3, 4};
    static const unsigned char oleMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // The content decides, not the extension, so an .xlsx renamed to .xls still opens. If the
    // chosen reader throws, construction fails and no half-filled object is left behind.
    if (std::memcmp(magic, zipMagic, 4) == 0) {
        Format_ = TFormat::Xlsx;
        ReadXlsx();
    } else if (std::memcmp(magic, oleMagic, 8) == 0) {
        Format_ = TFormat::Xls;
        ReadXls();
    } else {
        throw EQORException(MsgNotWorkbook, {fileName});
    }
}

void TQORWorkbookReader::ReadXlsx()
{
    TPackage pkg(FileName_);

    // The workbook part: named by the package's office-document relationship, or at its
    // usual place.
    std::string workbookPath;
    // The loop does not stop at a match, so among several such relationships the one with the
    // greatest id wins.
    for (const auto& [id, rel] : pkg.Rels(""))
        if (EndsWith(rel.Type, "/officeDocument"))
            workbookPath = rel.Target;
    if (workbookPath.empty())
        workbookPath = "xl/workbook.xml";
    pugi::xml_document wbDoc;
    pkg.Parse(workbookPath, wbDoc);
    auto rels = pkg.Rels(workbookPath);

    // Shared strings are loaded before the sheets because cells refer to them by position. A
    // workbook without this part is valid as long as no cell uses an index.
    std::vector<std::string> strings;
    for (const auto& [id, rel] : rels) {
        if (!EndsWith(rel.Type, "/sharedStrings"))
            continue;
        pugi::xml_document ssDoc;
        pkg.Parse(rel.Target, ssDoc);
        // An empty item still adds an empty string. Skipping it would shift the index of every
        // string after it.
        for (pugi::xml_node si : Child(ssDoc, "sst").children())
            if (Is(si, "si"))
                strings.push_back(StringItemText(si));
    }

    pugi::xml_node sheets = Child(Child(wbDoc, "workbook"), "sheets");
    for (pugi::xml_node s : sheets.children()) {
        if (!Is(s, "sheet"))
            continue;
        // The sheet element names its part through a prefixed id, which is looked up among the
        // workbook's relationships; sheets are therefore listed in the order of the workbook part,
        // not of the ids.
        auto rel = rels.find(Attr(s, "id", true).value());
        if (rel == rels.end())
            throw EQORException(MsgMissingPart, {FileName_, std::string("sheet ") + Attr(s, "name").value()});
        if (!EndsWith(rel->second.Type, "/worksheet"))
            continue; // chart sheets and other kinds are not listed
        TSheet sheet;
        sheet.Name = Attr(s, "name").value();
        pugi::xml_document doc;
        pkg.Parse(rel->second.Target, doc);

        int row = 0;
        for (pugi::xml_node r : Child(Child(doc, "worksheet"), "sheetData").children()) {
            if (!Is(r, "row"))
                continue;
            // A row without its number follows the one before.
            if (pugi::xml_attribute ra = Attr(r, "r")) {
                // strtol accepts signs and trailing characters, so the digits are checked
                // separately below. A number too long for a long comes back as its largest value
                // and fails the row limit.
                long n = std::strtol(ra.value(), nullptr, 10);
                std::string digits = Trim(ra.value());
                if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || n < 1 ||
                    n > XlsxMaxRows)
                    throw EQORException(MsgBadCellRef, {FileName_, ra.value(), sheet.Name});
                row = static_cast<int>(n);
            } else {
                ++row;
            }
            // Needed for rows without a number, where counting on from row 1048576 would leave the
            // sheet.
            if (row > XlsxMaxRows)
                throw EQORException(MsgBadCellRef, {FileName_, std::to_string(row), sheet.Name});
            // Holds the column of the cell before, so a cell without a reference follows it: after
            // "C5" such a cell is in column 4. The column moves on even when a cell has no value
            // and is not stored.
            int col = 0;
            for (pugi::xml_node c : r.children()) {
                if (!Is(c, "c"))
                    continue;
                // A cell's own reference overrides the number of its row element for that cell
                // only; cells without one use the row.
                int cellRow = row;
                if (pugi::xml_attribute ref = Attr(c, "r")) {
                    if (!ParseCellRef(ref.value(), col, cellRow))
                        throw EQORException(MsgBadCellRef, {FileName_, ref.value(), sheet.Name});
                } else {
                    ++col;
                    if (col > XlsxMaxCols)
                        throw EQORException(MsgBadCellRef, {FileName_, TQORExcel::CellName(col, row), sheet.Name});
                }
                std::string type = Attr(c, "t").value();
                pugi::xml_node v = Child(c, "v");
                TQORCellValue value;
                // Inline strings keep their text in "is" and have no "v", so this case has to come
                // before the test for a missing value.
                if (type == "inlineStr") {
                    value.Kind = TQORCellValue::TKind::Text;
                    value.Text = StringItemText(Child(c, "is"));
                } else if (!v) {
                    continue; // no value (a formatted empty cell, or a formula never computed)
                } else if (type == "s") {
                    std::string idx = Trim(v.child_value());
                    char* end = nullptr;
                    errno = 0;
                    unsigned long long i = std::strtoull(idx.c_str(), &end, 10);
                    // strtoull turns "-1" into a huge number instead of failing, hence the
                    // explicit test for a minus sign. Indexes count from 0, so with three strings
                    // the last valid one is 2.
                    if (idx.empty() || *end || errno || idx[0] == '-' || i >= strings.size())
                        throw EQORException(MsgBadStringIndex, {FileName_, idx, sheet.Name});
                    value.Kind = TQORCellValue::TKind::Text;
                    value.Text = strings[static_cast<std::size_t>(i)];
                } else if (type == "str" || type == "d") {
                    value.Kind = TQORCellValue::TKind::Text;
                    value.Text = DecodeEscapes(v.child_value());
                } else if (type == "b") {
                    value.Kind = TQORCellValue::TKind::Boolean;
                    value.Number = Trim(v.child_value()) == "1" ? 1 : 0;
                } else if (type == "e") {
                    value.Kind = TQORCellValue::TKind::Error;
                    value.Text = v.child_value();
                } else {
                    // A cell without a type attribute is a number by default, and any type not
                    // handled above is treated the same way, so unknown content has to parse as a
                    // number or the workbook is refused.
                    value.Kind = TQORCellValue::TKind::Number;
                    if (!ParseXmlNumber(v.child_value(), value.Number))
                        throw EQORException(MsgBadNumber, {FileName_, v.child_value(),
                                                           TQORExcel::CellName(col, cellRow), sheet.Name});
                }
                // With the row first in the key, going through the map visits cells row by row. A
                // cell given twice keeps the later value.
                sheet.Cells[{cellRow, col}] = std::move(value);
            }
        }
        Sheets_.push_back(std::move(sheet));
    }
}

namespace {

// The cells of an .xls workbook as the child process sends them: per sheet 'S' and its name,
// per cell 'C', row, column, kind, number and text; 'Z' at the end, or 'E' and FreeXL's error.
void PutU32(std::string& out, std::uint32_t v)
{
    // The bytes go out in the machine's own order, which is enough because the reader is the
    // parent process on the same machine.
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void PutText(std::string& out, const std::string& text)
{
    // The length goes first, so a text may hold any byte, including the tag letters, without
    // confusing the reader.
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

// Reads two bytes, the low one first: the bytes 34 12 give 0x1234. The position is not checked
// here, so the caller must know that at and at + 1 lie inside the data.
std::uint32_t Get16(const std::string& d, std::size_t at)
{
    return static_cast<unsigned char>(d[at]) | (static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 8);
}

std::uint32_t Get32(const std::string& d, std::size_t at) { return Get16(d, at) | (Get16(d, at + 2) << 16); }

// The workbook stream of an .xls compound document, or empty when it cannot be found. Every
// offset and chain is checked: a damaged file gives an empty stream, never a read outside it.
std::string XlsWorkbookStream(const std::string& file)
{
    static const char Signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (file.size() < 512 || file.compare(0, 8, Signature, 8) != 0)
        return {};
    const std::uint32_t shift = Get16(file, 0x1E), miniShift = Get16(file, 0x20);
    // These limits keep the shifts below within range and make a sector at least 128 bytes. A
    // shift of 9 gives sectors of 512 bytes.
    if (shift < 7 || shift > 16 || miniShift < 2 || miniShift >= shift)
        return {};
    const std::size_t sectorSize = std::size_t{1} << shift, miniSize = std::size_t{1} << miniShift;
    const std::size_t sectors = file.size() / sectorSize; // those that may follow the header
    // Sector 0 starts one sector into the file, after the header. In a 2048-byte file with
    // 512-byte sectors, sector 2 starts at 1536 and just fits, while sector 3 gives 0. Offset 0
    // belongs to the header, so it can serve as the failure value.
    auto sectorAt = [&](std::uint32_t s) -> std::size_t {
        return s + 1 < sectors ? (std::size_t{s} + 1) * sectorSize : 0;
    };
    // The FAT, from the sectors that the header and the DIFAT chain list.
    std::vector<std::uint32_t> fatSectors;
    for (std::size_t i = 0; i < 109; ++i)
        if (std::uint32_t s = Get32(file, 0x4C + 4 * i); s < 0xFFFFFFFA)
            fatSectors.push_back(s);
    // Each sector of this list ends with the number of the next one, so one entry less is read
    // from it as data. The counter n ends the walk when the numbers form a loop.
    for (std::uint32_t s = Get32(file, 0x44), n = 0; s < 0xFFFFFFFA && n < sectors; ++n) {
        const std::size_t at = sectorAt(s);
        if (!at)
            return {};
        for (std::size_t i = 0; i + 1 < sectorSize / 4; ++i)
            if (std::uint32_t f = Get32(file, at + 4 * i); f < 0xFFFFFFFA)
                fatSectors.push_back(f);
        s = Get32(file, at + sectorSize - 4);
    }
    std::vector<std::uint32_t> fat;
    for (std::uint32_t s : fatSectors) {
        const std::size_t at = sectorAt(s);
        // Once the table has more entries than the file has sectors, a further table sector is
        // refused. This bounds the memory used when a damaged list names the same sector
        // repeatedly.
        if (!at || fat.size() > sectors)
            return {};
        for (std::size_t i = 0; i < sectorSize / 4; ++i)
            fat.push_back(Get32(file, at + 4 * i));
    }
    // A chain of sectors in a table, each unit of the given size read by readUnit.
    auto chain = [](const std::vector<std::uint32_t>& table, std::uint32_t start, std::size_t limit, auto&& readUnit) {
        std::string out;
        // Each table entry gives the number of the next unit, and values from 0xFFFFFFFA up end
        // the chain. A chain that loops is caught by the counter or the size limit, and any
        // failure gives an empty string, the same as an empty chain.
        for (std::uint32_t s = start, n = 0; s < 0xFFFFFFFA; ++n) {
            if (s >= table.size() || n > table.size() || out.size() >= limit || !readUnit(s, out))
                return std::string();
            s = table[s];
        }
        return out;
    };
    auto readSector = [&](std::uint32_t s, std::string& out) {
        const std::size_t at = sectorAt(s);
        if (!at)
            return false;
        out.append(file, at, sectorSize);
        return true;
    };
    const std::string dir = chain(fat, Get32(file, 0x30), file.size(), readSector);
    if (dir.size() < 128)
        return {};
    std::uint32_t start = 0, size = 0;
    bool found = false;
    for (std::size_t e = 0; e + 128 <= dir.size() && !found; e += 128) {
        // The name field has 64 bytes, so a larger stored length is cut to that and the loop stays
        // inside the entry.
        const std::uint32_t nameBytes = std::min<std::uint32_t>(Get16(dir, e + 0x40), 64);
        std::string name;
        for (std::size_t i = 0; i + 1 < nameBytes; i += 2)
            if (std::uint32_t ch = Get16(dir, e + i); ch)
                name += static_cast<char>(ch < 0x80 ? ch : '?');
        if (dir[e + 0x42] == 2 && (name == "Workbook" || name == "Book")) {
            start = Get32(dir, e + 0x74);
            size = Get32(dir, e + 0x78);
            found = true;
        }
    }
    if (!found || size > file.size())
        return {};
    std::string stream;
    // The header gives the size below which a stream is stored in small units. Its start number
    // then counts mini sectors, so following it through the main table would read unrelated data.
    if (size < Get32(file, 0x38)) {
        // A small stream lives in the mini stream, kept in the root entry's sectors.
        const std::string mini = chain(fat, Get32(dir, 0x74), file.size(), readSector);
        std::vector<std::uint32_t> miniFat;
        const std::string miniFatBytes = chain(fat, Get32(file, 0x3C), file.size(), readSector);
        for (std::size_t i = 0; i + 4 <= miniFatBytes.size(); i += 4)
            miniFat.push_back(Get32(miniFatBytes, i));
        stream = chain(miniFat, start, size, [&](std::uint32_t s, std::string& out) {
            // The unit must lie wholly inside the mini stream. With 64-byte units, unit 3 covers
            // bytes 192 to 255 and needs a mini stream of at least 256 bytes.
            if ((std::size_t{s} + 1) * miniSize > mini.size())
                return false;
            out.append(mini, std::size_t{s} * miniSize, miniSize);
            return true;
        });
    } else {
        stream = chain(fat, start, size, readSector);
    }
    if (stream.size() < size)
        return {};
    // Chains yield whole units, so the tail is cut: a stream of 5000 bytes in 512-byte sectors
    // arrives as 5120 bytes.
    stream.resize(size);
    return stream;
}

// The first formula cell (0-based row and column) of each worksheet of an .xls workbook
// stream, in the order of the sheets' records; (-1, -1) for a sheet without one.
std::vector<std::pair<long, long>> XlsFirstFormulaCells(const std::string& stream)
{
    std::vector<std::pair<long, long>> first;
    std::vector<std::uint32_t> offsets;
    // A record is a 2-byte type and a 2-byte length followed by the data. Each step moves on by at
    // least four bytes, so the loop ends even when lengths are zero, and a record that reaches
    // past the end stops it.
    for (std::size_t p = 0; p + 4 <= stream.size();) {
        const std::uint32_t type = Get16(stream, p), len = Get16(stream, p + 2);
        if (p + 4 + len > stream.size())
            break;
        // Each of these records begins with the position in the stream where its sheet's own
        // records start; the second loop goes there.
        if (type == 0x0085 && len >= 4)
            offsets.push_back(Get32(stream, p + 4));
        if (type == 0x000A)
            break; // the end of the workbook globals
        p += 4 + len;
    }
    for (std::uint32_t offset : offsets) {
        std::pair<long, long> cell{-1, -1};
        for (std::size_t p = offset; p + 4 <= stream.size();) {
            const std::uint32_t type = Get16(stream, p), len = Get16(stream, p + 2);
            if (p + 4 + len > stream.size() || type == 0x000A)
                break;
            if (type == 0x0006 && len >= 4) {
                const std::pair<long, long> at{Get16(stream, p + 4), Get16(stream, p + 6)};
                // Takes the smallest position by row and then by column, not the first one met: of
                // (4, 1) and (2, 7) it keeps (2, 7).
                if (cell.first < 0 || at < cell)
                    cell = at;
            }
            p += 4 + len;
        }
        // A sheet without formulas adds its (-1, -1) too, so that positions in the result stay
        // equal to sheet indexes.
        first.push_back(cell);
    }
    return first;
}

// Runs in the child: reads the workbook with FreeXL into the message.
std::string XlsMessage(const std::string& fileName)
{
    std::string out;
    auto fail = [&out](int code) {
        // The error replaces everything gathered so far, so the parent sees the error as the first
        // record and not a partial workbook.
        out = "E";
        PutU32(out, static_cast<std::uint32_t>(code));
        return out;
    };
    TFreeXLHandle h;
    int err = freexl_open(fileName.c_str(), &h.H);
    if (err != FREEXL_OK)
        return fail(err);
    unsigned int count = 0;
    if ((err = freexl_get_info(h.H, FREEXL_BIFF_SHEET_COUNT, &count)) != FREEXL_OK)
        return fail(err);
    // FreeXL takes the sheet index as an unsigned short; the second limit keeps the cast from
    // wrapping round to sheet 0.
    for (unsigned int i = 0; i < count && i < 65536; ++i) {
        const char* name = nullptr;
        if ((err = freexl_get_worksheet_name(h.H, static_cast<unsigned short>(i), &name)) != FREEXL_OK)
            return fail(err);
        out += 'S';
        PutText(out, name ? name : "");
        unsigned int rows = 0;
        unsigned short cols = 0;
        err = freexl_select_active_worksheet(h.H, static_cast<unsigned short>(i));
        if (err == FREEXL_OK)
            err = freexl_worksheet_dimensions(h.H, &rows, &cols);
        if (err != FREEXL_OK)
            return fail(err);
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue cell{};
                if ((err = freexl_get_cell_value(h.H, r, c, &cell)) != FREEXL_OK)
                    return fail(err);
                TQORCellValue value;
                switch (cell.type) {
                case FREEXL_CELL_INT:
                    value.Kind = TQORCellValue::TKind::Number;
                    value.Number = cell.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    value.Kind = TQORCellValue::TKind::Number;
                    value.Number = cell.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                // FreeXL hands dates and times over as ready text, so they are stored as text and
                // not as numbers.
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    value.Kind = TQORCellValue::TKind::Text;
                    value.Text = cell.value.text_value ? cell.value.text_value : "";
                    break;
                default:
                    // Cells of other kinds, such as empty ones, are not sent. The parent then
                    // finds no entry and reports the cell as empty.
                    continue;
                }
                out += 'C';
                // FreeXL counts rows and columns from 0 and the reader from 1. Number and text
                // both follow whatever the kind, so a cell record has a single layout.
                PutU32(out, r + 1);
                PutU32(out, static_cast<std::uint32_t>(c) + 1);
                out += static_cast<char>(value.Kind);
                out.append(reinterpret_cast<const char*>(&value.Number), sizeof value.Number);
                PutText(out, value.Text);
            }
    }
    // FreeXL reads formula cells as empty: each sheet with formulas is marked with its first
    // formula cell, so that it is refused instead.
    std::string file;
    {
        std::ifstream in(fileName, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::vector<std::pair<long, long>> formulas = XlsFirstFormulaCells(XlsWorkbookStream(file));
    // The marks go after the sheets because the parent accepts an index only for a sheet it has
    // already received.
    for (std::size_t i = 0; i < formulas.size() && i < count; ++i)
        if (formulas[i].first >= 0) {
            out += 'F';
            PutU32(out, static_cast<std::uint32_t>(i));
            PutU32(out, static_cast<std::uint32_t>(formulas[i].first) + 1);
            PutU32(out, static_cast<std::uint32_t>(formulas[i].second) + 1);
        }
    out += 'Z';
    return out;
}

bool WriteAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        // A pipe may take just part of the data, so writing continues from where it stopped. An
        // interrupted call is repeated, and a result of zero counts as failure so that the loop
        // cannot spin.
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads the message of the child; false when it is cut or malformed.
class TXlsMessageReader {
public:
    explicit TXlsMessageReader(const std::string& data) : D_(data) {}
    bool Byte(char& c)
    {
        if (P_ >= D_.size())
            return false;
        c = D_[P_++];
        return true;
    }
    bool U32(std::uint32_t& v)
    {
        if (D_.size() - P_ < sizeof v)
            return false;
        std::memcpy(&v, D_.data() + P_, sizeof v);
        P_ += sizeof v;
        return true;
    }
    bool Double(double& v)
    {
        if (D_.size() - P_ < sizeof v)
            return false;
        std::memcpy(&v, D_.data() + P_, sizeof v);
        P_ += sizeof v;
        return true;
    }
    bool Text(std::string& s)
    {
        std::uint32_t n = 0;
        // The length is checked against what is left before the text is copied. After a failure
        // the position may already be past the length, so the caller has to give up, as ReadXls
        // does.
        if (!U32(n) || D_.size() - P_ < n)
            return false;
        s.assign(D_, P_, n);
        P_ += n;
        return true;
    }

private:
    const std::string& D_;
    std::size_t P_ = 0;
};

} // namespace

// FreeXL trusts the lengths written inside a file, and a damaged .xls can make it read past
// its buffers. It therefore runs in a child process that sends the cells back through a pipe:
// whatever becomes of the child, this process gets the whole workbook or an error.
void TQORWorkbookReader::ReadXls()
{
    int fds[2];
    // Close-on-exec keeps both ends out of programs that this process may start elsewhere; an
    // inherited write end would delay the end of the data.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw EInOutError::FromErrno(errno, FileName_);
    pid_t pid = ::fork();
    if (pid < 0) {
        // close may change errno, so the cause of the failed fork is saved first.
        int err = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        throw EInOutError::FromErrno(err, FileName_);
    }
    if (pid == 0) {
        ::close(fds[0]);
        // The library's complaints about a damaged file are not this program's output.
        int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (devnull >= 0)
            ::dup2(devnull, STDERR_FILENO);
        // The exit code tells whether the message was delivered, not whether the workbook was
        // good. A FreeXL error travels as an "E" record with code 0, while an exception leaves 2
        // and a failed write gives 3.
        int code = 2;
        try {
            code = WriteAll(fds[1], XlsMessage(FileName_)) ? 0 : 3;
        } catch (...) {
        }
        ::_exit(code);
    }
    ::close(fds[1]);
    // The parent's copy of the write end is closed just above; while it stayed open, read would
    // not report the end of the data and the loop below would wait forever.
    std::string data;
    char buf[65536];
    // The pipe is emptied before waitpid. A pipe holds a limited amount, so with a large workbook
    // the child would block in write while the parent waited for it to exit.
    for (;;) {
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // A read error ends the loop like the end of the data; a message cut that way lacks its
        // closing "Z" and is refused below.
        if (n <= 0)
            break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal has not exited normally, so its data is dropped even if some
    // cells arrived.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw EQORException(MsgXlsStopped, {FileName_});

    TXlsMessageReader in(data);
    auto cut = [this]() { return EQORException(MsgXlsStopped, {FileName_}); };
    for (;;) {
        char tag = 0;
        if (!in.Byte(tag))
            throw cut();
        if (tag == 'Z')
            break;
        if (tag == 'E') {
            std::uint32_t code = 0;
            if (!in.U32(code))
                throw cut();
            throw EQORException(MsgXlsError, {FileName_, FreeXLErrorText(static_cast<int>(code))});
        }
        if (tag == 'S') {
            TSheet sheet;
            if (!in.Text(sheet.Name))
                throw cut();
            Sheets_.push_back(std::move(sheet));
        } else if (tag == 'F') {
            std::uint32_t index = 0, row = 0, col = 0;
            if (!in.U32(index) || !in.U32(row) || !in.U32(col) || index >= Sheets_.size())
                throw cut();
            Sheets_[index].FormulaCell = {static_cast<int>(row), static_cast<int>(col)};
        } else if (tag == 'C' && !Sheets_.empty()) {
            std::uint32_t row = 0, col = 0;
            char kind = 0;
            TQORCellValue value;
            if (!in.U32(row) || !in.U32(col) || !in.Byte(kind) || !in.Double(value.Number) || !in.Text(value.Text))
                throw cut();
            value.Kind = static_cast<TQORCellValue::TKind>(kind);
            Sheets_.back().Cells[{static_cast<int>(row), static_cast<int>(col)}] = std::move(value);
        } else {
            throw cut();
        }
    }
}

const TQORWorkbookReader::TSheet& TQORWorkbookReader::SheetAt(int sheet) const
{
    // Sheet numbers start at 1 and count the sheets kept in Sheets_, so skipped chart sheets do
    // not use up a number.
    if (sheet < 1 || sheet > SheetCount())
        throw EQORException(MsgNoSheet, {FileName_, std::to_string(sheet)});
    return Sheets_[static_cast<std::size_t>(sheet - 1)];
}

const std::string& TQORWorkbookReader::SheetName(int sheet) const
{
    return SheetAt(sheet).Name;
}

const TQORWorkbookReader::TSheet& TQORWorkbookReader::ReadableSheet(int sheet) const
{
    const TSheet& s = SheetAt(sheet);
    // ReadXls stores the row of a formula cell from 1, so a positive row marks the sheet. Refusing
    // it here affects its cells alone: its name and the other sheets stay available.
    if (s.FormulaCell.first > 0)
        throw EQORException(MsgXlsFormulas,
                            {s.Name, FileName_, TQORExcel::CellName(s.FormulaCell.second, s.FormulaCell.first)});
    return s;
}

const std::map<std::pair<int, int>, TQORCellValue>& TQORWorkbookReader::Cells(int sheet) const
{
    return ReadableSheet(sheet).Cells;
}

const TQORCellValue& TQORWorkbookReader::GetCell(int sheet, int col, int row) const
{
    const auto& cells = ReadableSheet(sheet).Cells;
    // The parameters come as column and row while the key is row and column, so swapping them here
    // would silently read the mirrored cell.
    auto it = cells.find({row, col});
    return it == cells.end() ? EmptyValue : it->second;
}

std::int32_t TQORWorkbookReader::GetInteger(int sheet, int col, int row) const
{
    const TQORCellValue& v = GetCell(sheet, col, row);
    auto fail = [&](const std::string& shown) -> std::int32_t {
        throw EQORException(MsgNotANumber, {TQORExcel::CellName(col, row), SheetName(sheet), shown});
    };
    double number = 0;
    switch (v.Kind) {
    case TQORCellValue::TKind::Empty: return 0;
    case TQORCellValue::TKind::Number:
    case TQORCellValue::TKind::Boolean: number = v.Number; break;
    case TQORCellValue::TKind::Error: return fail(v.Text);
    // The text is tried twice: "1,5" can pass under the program's own settings and "1.5" on the
    // second try with a point. Minus infinity marks failure because no ordinary number equals it.
    case TQORCellValue::TKind::Text: {
        // A number typed as text, in the program's notation or with a decimal point.
        const double none = -HUGE_VAL;
        number = StrToFloatDef(v.Text, none);
        if (number == none)
            number = StrToFloatDef(v.Text, none, '.');
        if (number == none)
            return fail(v.Text);
        break;
    }
    }
    // Comparisons with NaN are false, so without this test a NaN would pass the range check below
    // and reach the conversion.
    if (!std::isfinite(number))
        return fail(GeneralNumberText(number));
    // The range is tested before rounding and before the narrowing cast. The upper bound is half a
    // unit above the largest value, so 2147483647.4 passes and 2147483647.5 is refused.
    if (number >= 2147483647.5 || number < -2147483648.5)
        throw EQORException(MsgNumberOutOfRange,
                            {GeneralNumberText(number), TQORExcel::CellName(col, row), SheetName(sheet)});
    return static_cast<std::int32_t>(Round(number));
}

std::string TQORWorkbookReader::GetText(int sheet, int col, int row) const
{
    const TQORCellValue& v = GetCell(sheet, col, row);
    switch (v.Kind) {
    case TQORCellValue::TKind::Empty: return "";
    case TQORCellValue::TKind::Number: return GeneralNumberText(v.Number);
    case TQORCellValue::TKind::Boolean: return v.Number != 0 ? "TRUE" : "FALSE";
    // Covers texts and error values, so a failed formula shows its own text, such as "#DIV/0!",
    // where GetInteger would throw.
    default: return v.Text;
    }
}
