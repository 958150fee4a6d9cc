/*
 * Builds a small BIFF8 workbook in memory and wraps it in a compound file that can be returned as
 * bytes or saved to disk. AddSheet opens a sheet and the setters fill the one added last, so it
 * must come before them. Nothing is encoded until Build, which asks BuildWorkbookStream for the
 * record stream, pads it to whole sectors and surrounds it with a header, directory and sector
 * table. Save writes that result out. The helpers append little-endian fields to a growing string,
 * so the order of calls is the file layout.
 */
#include "support/biff8_writer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

// Keeps only the low 16 bits; anything wider is dropped silently, so callers must pass values that
// fit.
void Put16(std::string& s, std::uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, std::uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// Overwrites four bytes in place instead of appending, for fields whose value is known only later.
// The bytes must already exist in the string.
void Set32(std::string& s, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Copies the host's own byte order, unlike Put16 and Put32, so the output is little-endian only on
// a little-endian machine.
void PutDouble(std::string& s, double v)
{
    char b[8];
    std::memcpy(b, &v, 8);
    s.append(b, 8);
}

// UTF-8 to UTF-16 code units (the texts of the tests stay in the basic plane).
std::u16string Utf16(const std::string& u8)
{
    std::u16string out;
    for (std::size_t i = 0; i < u8.size();) {
        unsigned char c = static_cast<unsigned char>(u8[i]);
        unsigned cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else {
            cp = c & 0x0F;
            extra = 2;
        }
        // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9. The size
        // check stops a sequence cut off at the end of the text from reading past it.
        for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < u8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(u8[i + static_cast<std::size_t>(k)]) & 0x3F);
        out += static_cast<char16_t>(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// A string with a 1-byte (short) or 2-byte length, always stored as UTF-16.
void PutUnicode(std::string& s, const std::string& u8, bool shortLength)
{
    // The length counts UTF-16 units, not bytes. With a short length only the low byte is kept, so
    // such a text must stay below 256 units.
    std::u16string w = Utf16(u8);
    if (shortLength)
        s += static_cast<char>(w.size());
    else
        Put16(s, static_cast<std::uint32_t>(w.size()));
    // This flag byte tells the reader that each character takes two bytes.
    s += '\x01';
    for (char16_t ch : w)
        Put16(s, ch);
}

void Record(std::string& out, std::uint16_t type, const std::string& body)
{
    // A BIFF8 record body holds at most 8224 bytes and longer data would need continuation
    // records, which are not written here. The shared string table is one record, so many or long
    // texts end in this exception.
    if (body.size() > 8224)
        throw std::length_error("BIFF record too long for the test writer");
    Put16(out, type);
    Put16(out, static_cast<std::uint32_t>(body.size()));
    out += body;
}

std::string Bof(std::uint16_t kind)
{
    std::string b;
    Put16(b, 0x0600);
    Put16(b, kind);
    Put16(b, 0x0DBB);
    Put16(b, 0x07CC);
    Put32(b, 0);
    Put32(b, 6);
    return b;
}

constexpr std::uint32_t FreeSect = 0xFFFFFFFF;
constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t FatSect = 0xFFFFFFFD;
constexpr std::uint32_t NoStream = 0xFFFFFFFF;

// Returns exactly 128 bytes, so four entries fill one sector. The name field is fixed at 64 bytes,
// which leaves room for 31 units and the terminator.
std::string DirEntry(const std::string& name, std::uint8_t type, std::uint32_t child, std::uint32_t start,
                     std::uint32_t size)
{
    std::string e;
    std::u16string w = Utf16(name);
    for (char16_t ch : w)
        Put16(e, ch);
    e.resize(64, '\0');
    // The name length is in bytes and includes the terminator: "Workbook" gives (8 + 1) * 2 = 18.
    Put16(e, static_cast<std::uint32_t>((w.size() + 1) * 2));
    e += static_cast<char>(type);
    e += '\x01'; // black
    Put32(e, NoStream);
    Put32(e, NoStream);
    Put32(e, child);
    e.append(16, '\0'); // class id
    Put32(e, 0);        // state bits
    e.append(16, '\0'); // creation and modification times
    Put32(e, start);
    Put32(e, size);
    Put32(e, 0);
    return e;
}

} // namespace

void TBiff8Writer::AddSheet(const std::string& utf8Name)
{
    Sheets_.push_back({utf8Name, {}});
}

void TBiff8Writer::SetNumber(int col, int row, double value)
{
    // Row comes first in the key, so the map iterates row by row whatever the order of the calls.
    // Setting a position again replaces its value.
    Sheets_.back().Cells[{row, col}] = value;
}

void TBiff8Writer::SetText(int col, int row, const std::string& utf8Text)
{
    Sheets_.back().Cells[{row, col}] = utf8Text;
}

void TBiff8Writer::SetBoolean(int col, int row, bool value)
{
    Sheets_.back().Cells[{row, col}] = value;
}

void TBiff8Writer::SetFormula(int col, int row, double result)
{
    // Formula results sit in a map apart from the plain cells; their texts therefore never enter
    // the shared string table.
    Sheets_.back().Formulas[{row, col}] = result;
}

void TBiff8Writer::SetFormula(int col, int row, const std::string& utf8Result)
{
    Sheets_.back().Formulas[{row, col}] = utf8Result;
}

void TBiff8Writer::SetFormula(int col, int row, bool result)
{
    Sheets_.back().Formulas[{row, col}] = result;
}

std::string TBiff8Writer::BuildWorkbookStream() const
{
    // The shared strings, in the order of first use.
    std::vector<std::string> strings;
    std::map<std::string, std::uint32_t> index;
    std::uint32_t uses = 0;
    for (const auto& sheet : Sheets_)
        for (const auto& [key, v] : sheet.Cells)
            if (const auto* s = std::get_if<std::string>(&v)) {
                ++uses;
                // emplace succeeds only for a new text, so the index equals its position in
                // strings. Cells "a", "b", "a" give 3 uses, 2 strings and the indexes 0, 1, 0.
                if (index.emplace(*s, static_cast<std::uint32_t>(strings.size())).second)
                    strings.push_back(*s);
            }

    std::string globals;
    Record(globals, 0x0809, Bof(0x0005));
    std::string cp;
    Put16(cp, 1200); // UTF-16
    Record(globals, 0x0042, cp);
    std::string dm;
    Put16(dm, 0);
    Record(globals, 0x0022, dm);
    std::vector<std::size_t> offsetAt; // where each BOUNDSHEET keeps its sheet's offset
    for (const auto& sheet : Sheets_) {
        std::string b;
        Put32(b, 0);
        Put16(b, 0); // visible worksheet
        PutUnicode(b, sheet.Name, true);
        // The offset is the first field of the body, just behind the 4-byte record header. It must
        // be noted before Record makes globals grow.
        offsetAt.push_back(globals.size() + 4);
        Record(globals, 0x0085, b);
    }
    std::string sst;
    Put32(sst, uses);
    Put32(sst, static_cast<std::uint32_t>(strings.size()));
    for (const auto& s : strings)
        PutUnicode(sst, s, false);
    Record(globals, 0x00FC, sst);
    Record(globals, 0x000A, "");

    std::string stream = globals;
    for (std::size_t i = 0; i < Sheets_.size(); ++i) {
        // The globals are the start of the stream, so the noted positions still hold. The patch
        // must precede the sheet's first record, while the stream size is still where the sheet
        // begins.
        Set32(stream, offsetAt[i], static_cast<std::uint32_t>(stream.size()));
        const TSheet& sheet = Sheets_[i];
        Record(stream, 0x0809, Bof(0x0010));
        int lastRow = 0, lastCol = 0;
        for (const auto* cells : {&sheet.Cells, &sheet.Formulas})
            for (const auto& [key, v] : *cells) {
                lastRow = std::max(lastRow, key.first);
                lastCol = std::max(lastCol, key.second);
            }
        std::string dim;
        Put32(dim, 0);
        // The bounds are zero-based and one past the end, which equals the one-based last row and
        // column. A single cell at row 3, column 2 gives 3 and 2 here, but is itself stored as 2
        // and 1. An empty sheet gives 0 and 0.
        Put32(dim, static_cast<std::uint32_t>(lastRow));
        Put16(dim, 0);
        Put16(dim, static_cast<std::uint32_t>(lastCol));
        Put16(dim, 0);
        Record(stream, 0x0200, dim);
        for (const auto& [key, v] : sheet.Cells) {
            std::string c;
            Put16(c, static_cast<std::uint32_t>(key.first - 1));
            Put16(c, static_cast<std::uint32_t>(key.second - 1));
            Put16(c, 15); // the default cell format
            if (const auto* d = std::get_if<double>(&v)) {
                PutDouble(c, *d);
                Record(stream, 0x0203, c);
            } else if (const auto* s = std::get_if<std::string>(&v)) {
                Put32(c, index[*s]);
                Record(stream, 0x00FD, c);
            } else {
                c += static_cast<char>(std::get<bool>(v) ? 1 : 0);
                // The second byte marks the value as a boolean rather than an error code.
                c += '\0';
                Record(stream, 0x0205, c);
            }
        }
        for (const auto& [key, v] : sheet.Formulas) {
            std::string f;
            Put16(f, static_cast<std::uint32_t>(key.first - 1));
            Put16(f, static_cast<std::uint32_t>(key.second - 1));
            Put16(f, 15);
            // The result: a double, or a kind byte and 0xFFFF in the top bytes.
            std::string result(8, '\0');
            if (const auto* d = std::get_if<double>(&v)) {
                result.clear();
                PutDouble(result, *d);
            } else {
                // True becomes 01 00 01 00 00 00 FF FF. A text leaves the first six bytes zero, as
                // its characters do not fit here.
                result[0] = std::holds_alternative<bool>(v) ? 1 : 0;
                if (const auto* b = std::get_if<bool>(&v))
                    result[2] = *b ? 1 : 0;
                result[6] = result[7] = '\xFF';
            }
            f += result;
            Put16(f, 0); // flags
            Put32(f, 0); // chn
            Put16(f, 3); // the expression: the integer 1
            f += '\x1E';
            Put16(f, 1);
            Record(stream, 0x0006, f);
            // The text result goes in a record of its own, which must directly follow its formula
            // for the reader to pair them.
            if (const auto* text = std::get_if<std::string>(&v)) {
                std::string str;
                PutUnicode(str, *text, false);
                Record(stream, 0x0207, str);
            }
        }
        Record(stream, 0x000A, "");
    }
    return stream;
}

std::string TBiff8Writer::Build() const
{
    // Streams below 4096 bytes would belong in the mini stream: pad the workbook stream
    // instead, so that it lives in ordinary 512-byte sectors.
    std::string stream = BuildWorkbookStream();
    std::uint32_t streamSize = static_cast<std::uint32_t>(stream.size());
    // Rounds up to whole sectors: 5000 bytes become 5120, and 300 become 4096.
    std::size_t padded = std::max<std::size_t>(4096, (stream.size() + 511) / 512 * 512);
    stream.resize(padded, '\0');
    const std::uint32_t streamSectors = static_cast<std::uint32_t>(padded / 512);
    // Only a short stream has its declared size raised, so its padding counts as content. A
    // 5000-byte stream still declares 5000.
    if (streamSize < 4096)
        streamSize = 4096;

    const std::uint32_t dirSector = streamSectors;
    std::uint32_t fatSectors = 1;
    // The table needs an entry for every stream sector, the directory and its own sectors, at 128
    // entries a sector. With 127 stream sectors, 127 + 1 + 1 = 129 exceeds 128, so a second one is
    // added, which must be counted too.
    while ((streamSectors + 1 + fatSectors) > fatSectors * 128)
        ++fatSectors;
    // The header lists at most 109 table sectors, and no further list is written.
    if (fatSectors > 109)
        throw std::length_error("workbook too large for the test writer");
    const std::uint32_t firstFat = dirSector + 1;

    std::string header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(16, '\0');
    Put16(header, 0x003E);
    Put16(header, 0x0003);
    Put16(header, 0xFFFE);
    Put16(header, 9); // 512-byte sectors
    Put16(header, 6); // 64-byte mini sectors
    header.append(6, '\0');
    Put32(header, 0); // directory sectors (version 3: 0)
    Put32(header, fatSectors);
    Put32(header, dirSector);
    Put32(header, 0);
    Put32(header, 4096);
    Put32(header, EndOfChain);
    Put32(header, 0);
    Put32(header, EndOfChain);
    Put32(header, 0);
    // These 109 slots bring the header to exactly 512 bytes; sector 0 starts right after it.
    for (std::uint32_t i = 0; i < 109; ++i)
        Put32(header, i < fatSectors ? firstFat + i : FreeSect);

    // The root's child is 1, the index of the workbook entry that follows it, so the order of the
    // two matters.
    std::string dir = DirEntry("Root Entry", 5, 1, EndOfChain, 0) + DirEntry("Workbook", 2, NoStream, 0, streamSize);
    while (dir.size() < 512)
        dir += DirEntry("", 0, NoStream, 0, 0);

    std::string fat;
    // Each entry names the next sector of the stream: with 8 sectors, entries 0 to 6 hold 1 to 7
    // and entry 7 ends the chain.
    for (std::uint32_t s = 0; s < streamSectors; ++s)
        Put32(fat, s + 1 < streamSectors ? s + 1 : EndOfChain);
    Put32(fat, EndOfChain); // the directory
    for (std::uint32_t i = 0; i < fatSectors; ++i)
        Put32(fat, FatSect);
    while (fat.size() < fatSectors * 512)
        Put32(fat, FreeSect);

    // This order must match the sector numbers computed above: stream from 0, then the directory,
    // then the table.
    return header + stream + dir + fat;
}

void TBiff8Writer::Save(const std::string& fileName) const
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    std::string bytes = Build();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one check covers both
    // opening and writing.
    if (!out)
        throw std::runtime_error("cannot write " + fileName);
}
