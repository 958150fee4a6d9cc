/*
 * Turns the directory of a data block into a list of column names with their offsets, and merges
 * such lists block by block into one column list covering the file. A directory comes as two
 * parts, offsets and names, each a 5-byte signature followed by a zlib stream; both are checked,
 * inflated, decoded and paired by position. The result is sorted by lower-case name. The merge
 * walks it in step with the column list, so both must be in that same order. Each column then
 * holds one absolute offset per block, with -1 where the block lacks it.
 */
#include "datakit/storage/column_directory.h"

#include "deflang/streams.h"

#include <algorithm>
#include <cstring>
#include <limits>

// The Polish and English texts of a message share one argument list, so both need the same number
// of %s in the same order.
const char* const SMUZColDir_BadPlace =
    "<PLK>Katalog kolumn bloku danych leży poza blokiem (%s)."
    "<ENU>The column directory of the data block lies outside the block (%s).";
const char* const SMUZColDir_MissingEntries =
    "<PLK>Katalog kolumn zawiera %s z %s pozycji."
    "<ENU>The column directory holds %s of %s entries.";
const char* const SMUZColDir_BadOffset =
    "<PLK>Dane kolumny \"%s\" leżą poza blokiem danych (przesunięcie %s)."
    "<ENU>The data of column \"%s\" lie outside the data block (offset %s).";
const char* const SMUZColDir_BadName =
    "<PLK>Nazwa kolumny nr %s w katalogu jest niepełna lub dłuższa niż 255 znaków."
    "<ENU>Column name number %s of the directory is incomplete or longer than 255 characters.";
const char* const SMUZColDir_Duplicate =
    "<PLK>Kolumna \"%s\" występuje w katalogu bloku danych więcej niż raz."
    "<ENU>The column \"%s\" appears more than once in the directory of the data block.";

namespace {

[[noreturn]] void Raise(const char* message, TDynStringArr args)
{
    throw EMUZColDataError(message, std::move(args));
}

std::string Num(std::int64_t v) { return std::to_string(v); }

// The longest encoding of one offset difference and of one name entry. A directory block may
// hold more entries than the block's columns (they are ignored), but never more bytes than
// one entry more than that could take.
constexpr std::int64_t MaxVarNumberBytes = 7;
// One byte for the length kept from the previous name, then at most 255 characters.
constexpr std::int64_t MaxNameEntryBytes = 1 + 255;
constexpr std::size_t MaxShortStringChars = 255;

// Checks the 5-byte signature at pos and answers the zlib stream behind it.
// The zlib stream of a directory part: part holds the part from its signature on, where the
// place puts it within the block's extent.
std::span<const std::uint8_t> DirectoryStream(std::int64_t extent, std::span<const std::uint8_t> part,
                                              std::int32_t offset, std::int32_t size,
                                              std::uint32_t magic, const char* what)
{
    // The sum is taken in 64 bits, so a large offset plus size cannot wrap and pass. The part's
    // own length is tested as well, because it may hold fewer bytes than the place claims; this
    // also covers the five signature bytes read below.
    if (offset < 0 || size < 0 ||
        static_cast<std::int64_t>(offset) + 5 + static_cast<std::int64_t>(size) > extent ||
        part.size() < static_cast<std::size_t>(size) + 5)
        Raise(SMUZColDir_BadPlace, {what});
    const std::uint8_t* p = part.data();
    std::uint32_t found;
    // Copied rather than read through a cast pointer, as the part can start at any alignment.
    std::memcpy(&found, p, 4);
    CheckSignatureMagic(found, magic);
    CheckSignatureVersion(p[4], 0, 0);
    return part.subspan(5, static_cast<std::size_t>(size));
}

// The part of the block at the offset with the size's zlib bytes, from its signature on;
// empty when it lies outside the block.
std::span<const std::uint8_t> PartOf(std::span<const std::uint8_t> block, std::int32_t offset,
                                     std::int32_t size)
{
    // The empty result is not an error here: DirectoryStream rejects it, since even a part with
    // size 0 needs its five signature bytes.
    if (offset < 0 || size < 0 ||
        static_cast<std::uint64_t>(offset) + 5 + static_cast<std::uint64_t>(size) > block.size())
        return {};
    return block.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size) + 5);
}

// Changes only A to Z, whatever the locale, so names sort and compare alike on every machine.
char AnsiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

// The numbers are differences from the previous offset, starting from 0: 100, 300, -50 give the
// offsets 100, 400, 350. Reading stops after count entries, and fewer than count raise an error.
TDynLongintArr DecodeColumnOffsets(std::span<const std::uint8_t> inflated, std::int32_t count)
{
    TDynLongintArr offsets;
    if (count <= 0)
        return offsets;
    // An entry takes at least one byte, so the inflated size also bounds the number of entries and
    // a huge count alone reserves no memory.
    offsets.reserve(static_cast<std::size_t>(
        std::min<std::int64_t>(count, static_cast<std::int64_t>(inflated.size()))));
    std::size_t pos = 0;
    // Kept in 64 bits so that a sum outside the 32-bit range is seen and raised before it is
    // narrowed.
    std::int64_t running = 0;
    while (static_cast<std::int32_t>(offsets.size()) < count && pos < inflated.size()) {
        running += ReadColVarNumber(inflated, pos);
        if (running < std::numeric_limits<std::int32_t>::min() ||
            running > std::numeric_limits<std::int32_t>::max())
            Raise(SMUZColData_BadNumber, {Num(running)});
        offsets.push_back(static_cast<std::int32_t>(running));
    }
    if (static_cast<std::int32_t>(offsets.size()) < count)
        Raise(SMUZColDir_MissingEntries,
              {Num(static_cast<std::int64_t>(offsets.size())), Num(count)});
    return offsets;
}

// Names are front-coded: an entry may reuse the start of the name before it, so they can only be
// decoded in order. After "alpha", the bytes 0x83 0x74 0xEF keep two characters and add "to",
// giving "alto".
TDynStringArr DecodeColumnNames(std::span<const std::uint8_t> inflated, std::int32_t count)
{
    TDynStringArr names;
    if (count <= 0)
        return names;
    names.reserve(static_cast<std::size_t>(
        std::min<std::int64_t>(count, static_cast<std::int64_t>(inflated.size()))));
    std::size_t pos = 0;
    std::string name;
    // A short string: 7-bit characters, the last byte with the high bit set; 0x80 alone is
    // the empty string.
    auto readShort = [&](std::string& into) {
        // Appends nothing, so after a kept prefix the name is just that prefix.
        if (pos < inflated.size() && inflated[pos] == 0x80) {
            ++pos;
            return;
        }
        std::size_t chars = 0;
        for (;;) {
            if (pos >= inflated.size() || chars >= MaxShortStringChars)
                Raise(SMUZColDir_BadName, {Num(static_cast<std::int64_t>(names.size()) + 1)});
            const std::uint8_t b = inflated[pos++];
            into += AnsiLower(static_cast<char>(b & 0x7F));
            ++chars;
            if (b & 0x80)
                return;
        }
    };
    while (static_cast<std::int32_t>(names.size()) < count && pos < inflated.size()) {
        if (names.empty()) {
            // The first entry is always a full string, whatever its first byte.
            name.clear();
            readShort(name);
        } else if (inflated[pos] & 0x80) {
            // The low seven bits hold the kept length plus one: 0x81 keeps nothing, 0x84 keeps
            // three characters. With 0x80, or a length not below that of the previous name, the
            // whole previous name stays.
            const int keep = (inflated[pos++] & 0x7F) - 1;
            if (keep >= 0 && static_cast<std::size_t>(keep) < name.size())
                name.resize(static_cast<std::size_t>(keep));
            readShort(name);
        } else {
            // A clear high bit means a full string whose first character is this byte, so pos is
            // not moved. A later one-character name cannot take this form, as its only byte has
            // the high bit set; it is written behind 0x81.
            name.clear();
            readShort(name);
        }
        names.push_back(name);
    }
    if (static_cast<std::int32_t>(names.size()) < count)
        Raise(SMUZColDir_MissingEntries,
              {Num(static_cast<std::int64_t>(names.size())), Num(count)});
    return names;
}

void ReadBlockColumnDirectory(std::span<const std::uint8_t> block,
                              const TMUZColDirectoryPlace& place, TMUZColPosArr& directory)
{
    ReadBlockColumnDirectory(static_cast<std::int64_t>(block.size()),
                             PartOf(block, place.OffsetsOffset, place.OffsetsSize),
                             PartOf(block, place.NamesOffset, place.NamesSize), place, directory);
}

void ReadBlockColumnDirectory(std::int64_t extent, std::span<const std::uint8_t> offsetsPart,
                              std::span<const std::uint8_t> namesPart,
                              const TMUZColDirectoryPlace& place, TMUZColPosArr& directory)
{
    // Emptied first and filled only by the last statement, so after an error the caller holds an
    // empty directory, never a partial one.
    directory.clear();
    if (place.ColumnCount < 0)
        Raise(SMUZColData_BadNumber, {Num(place.ColumnCount)});
    const std::int64_t count = place.ColumnCount;

    const auto offsetsStream = DirectoryStream(extent, offsetsPart, place.OffsetsOffset,
                                               place.OffsetsSize, MUZColOffsetsMagic, "offsets");
    // The size limit follows from the column count: 10 columns allow 11 * 7 = 77 bytes here and 11
    // * 256 = 2816 for the names.
    const TDynByteArr offsetBytes =
        InflateBuffer(offsetsStream.data(), offsetsStream.size(), 0,
                      static_cast<std::size_t>((count + 1) * MaxVarNumberBytes));
    const TDynLongintArr offsets = DecodeColumnOffsets(offsetBytes, place.ColumnCount);

    const auto namesStream = DirectoryStream(extent, namesPart, place.NamesOffset,
                                             place.NamesSize, MUZColNamesMagic, "names");
    const TDynByteArr nameBytes =
        InflateBuffer(namesStream.data(), namesStream.size(), 0,
                      static_cast<std::size_t>((count + 1) * MaxNameEntryBytes));
    TDynStringArr names = DecodeColumnNames(nameBytes, place.ColumnCount);

    TMUZColPosArr result(static_cast<std::size_t>(count));
    // Both decoders return exactly count entries or raise, so the same index is valid in both. The
    // name is moved before the offset is tested because the error message quotes it from the
    // result.
    for (std::size_t i = 0; i < result.size(); ++i) {
        result[i].Name = std::move(names[i]);
        result[i].Offset = offsets[i];
        if (offsets[i] < 0 || offsets[i] >= extent)
            Raise(SMUZColDir_BadOffset, {result[i].Name, Num(offsets[i])});
    }
    SortColPosArr(result);
    // Equal names are neighbours after the sort, so one pass finds them. Names were lowered while
    // decoding, so "Au" and "AU" count as duplicates.
    for (std::size_t i = 1; i < result.size(); ++i)
        if (result[i].Name == result[i - 1].Name)
            Raise(SMUZColDir_Duplicate, {result[i].Name});
    directory = std::move(result);
}

// The duplicate check and MergeBlockColumns both rely on this order; a change here must be matched
// by the name comparison in the merge.
void SortColPosArr(TMUZColPosArr& directory)
{
    // std::string compares its bytes as unsigned characters: the ordinal order.
    std::sort(directory.begin(), directory.end(),
              [](const TMUZColPos& a, const TMUZColPos& b) { return a.Name < b.Name; });
}

std::unique_ptr<TQORObject> TMURCol::CreateCopy() const
{
    auto copy = std::make_unique<TMURCol>(Name());
    copy->Offsets = Offsets;
    return copy;
}

std::unique_ptr<TQORObject> TMURColList::CreateCopy() const
{
    auto copy = std::make_unique<TMURColList>();
    copy->SetOwnsObjects(OwnsObjects());
    copy->CopyItemsFrom(*this);
    return copy;
}

// MergeBlockColumns casts the new object to TMURCol without a check, so it has to be of that class
// or derived from it.
std::unique_ptr<TQORCol> TMURColList::NewCol() const { return std::make_unique<TMURCol>(); }

TMURCol* TMURColList::GetItem(int index) const
{
    // The pointer cast gives null for an item of another class; that becomes an exception, so
    // callers can use the result untested.
    auto* col = dynamic_cast<TMURCol*>(Item(index));
    if (!col)
        throw std::bad_cast();
    return col;
}

// Merges one block's directory into the list in a single parallel pass. The list must already be
// sorted by lower-case name. With columns a, c and entries b, c: a gets -1, b is inserted between
// them, and c gets its offset. A block index outside the count changes nothing.
void TMURColList::MergeBlockColumns(int blockIndex, int blockCount,
                                    const TMUZColPosArr& directory, std::int64_t blockStart)
{
    if (blockIndex < 0 || blockIndex >= blockCount)
        return;
    const auto block = static_cast<std::size_t>(blockIndex);
    auto absolute = [&](const TMUZColPos& entry) {
        // Directory offsets count from the block's start, stored ones from the origin of
        // blockStart. They are kept in 32 bits, so a start of 2147483000 plus 1000 raises an
        // error.
        const std::int64_t at = blockStart + entry.Offset;
        if (at < 0 || at > std::numeric_limits<std::int32_t>::max())
            Raise(SMUZColDir_BadOffset, {entry.Name, Num(at)});
        return static_cast<std::int32_t>(at);
    };
    auto setOffset = [&](TMURCol* col, std::int32_t offset) {
        // Grows the array only when it is short, filling with -1, so blocks not merged yet read as
        // lacking the column.
        if (col->Offsets.size() < static_cast<std::size_t>(blockCount))
            col->Offsets.resize(static_cast<std::size_t>(blockCount), -1);
        col->Offsets[block] = offset;
    };
    auto newCol = [&](const TMUZColPos& entry) {
        std::unique_ptr<TQORCol> made = NewCol();
        auto* col = static_cast<TMURCol*>(made.get());
        std::string name = entry.Name;
        for (char& c : name)
            c = AnsiLower(c);
        col->SetName(std::move(name));
        // The column was absent until now, so every other block gets -1.
        col->Offsets.assign(static_cast<std::size_t>(blockCount), -1);
        col->Offsets[block] = absolute(entry);
        return made;
    };

    int i = 0;
    std::size_t p = 0;
    for (;;) {
        const bool listDone = i >= Count();
        const bool dirDone = p >= directory.size();
        if (listDone && dirDone)
            return;
        // The remaining entries sort behind all columns of the list, so they go to its end in
        // directory order.
        if (listDone) {
            for (; p < directory.size(); ++p)
                Add(newCol(directory[p]));
            return;
        }
        TMURCol* col = GetItem(i);
        if (dirDone) {
            setOffset(col, -1);
            ++i;
            continue;
        }
        const int cmp = col->Name().compare(directory[p].Name);
        if (cmp == 0) {
            setOffset(col, absolute(directory[p]));
            ++i;
            ++p;
        } else if (cmp < 0) {
            setOffset(col, -1);
            ++i;
        } else {
            Insert(i, newCol(directory[p]));
            ++p;
            // The insertion moved the compared column up by one, so this step lands on it again
            // and it meets the next directory entry.
            ++i;
        }
    }
}
