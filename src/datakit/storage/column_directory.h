#pragma once
// The column directory of a data block and the sorted column list of a record set.
//
// Each data block carries two zlib-compressed blocks behind a magic signature: the offsets
// of its columns (variable-length differences) and their names (front-coded 7-bit strings).
// The reader pairs them into a directory sorted by name; the record set merges the directory
// of every block into one column list that keeps, per column, one file offset per block.
#include "datakit/storage/column_decoder.h"
#include "framework/containers.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr std::uint32_t MUZColOffsetsMagic = 0xBC365DE7;
inline constexpr std::uint32_t MUZColNamesMagic = 0xDC8BBDF7;

// One directory entry: the column name (lower case) and the offset of its column block,
// relative to the start of the block header.
struct TMUZColPos {
    std::string Name;
    std::int32_t Offset = 0;
};
using TMUZColPosArr = std::vector<TMUZColPos>;

// The fields of a block header that say where its directory lies; the offsets are relative
// to the start of the block header, the sizes count the zlib bytes after the 5-byte signature.
struct TMUZColDirectoryPlace {
    std::int32_t ColumnCount = 0;
    std::int32_t OffsetsOffset = 0;
    std::int32_t OffsetsSize = 0;
    std::int32_t NamesOffset = 0;
    std::int32_t NamesSize = 0;
};

// Messages of EMUZColDataError raised by the directory reader.
extern const char* const SMUZColDir_BadPlace;       // what lies outside the block
extern const char* const SMUZColDir_MissingEntries; // entries found, entries expected
extern const char* const SMUZColDir_BadOffset;      // column name, offset
extern const char* const SMUZColDir_BadName;        // entry number
extern const char* const SMUZColDir_Duplicate;      // column name

// Reads the directory of the data block whose header starts at the start of block (block
// holds at least everything up to the end of the block's column data). The result has one
// entry per column, sorted by name, offsets relative to the block header; a wrong magic raises
// ESIGErr, a directory version other than 0 EVERErr, a corrupt zlib stream EInflateError,
// and a directory that holds fewer entries than the count, two entries of one name, or an
// offset outside block EMUZColDataError.
void ReadBlockColumnDirectory(std::span<const std::uint8_t> block,
                              const TMUZColDirectoryPlace& place, TMUZColPosArr& directory);
// The same with the block's bytes read only where its directory lies: extent is the size the
// block's bytes would have (from its header to the end of the later directory part, within
// the file), and offsetsPart and namesPart hold the two parts from their signature on as the
// place gives them (each is looked at only when it lies within extent). Checks, messages and
// result as above.
void ReadBlockColumnDirectory(std::int64_t extent, std::span<const std::uint8_t> offsetsPart,
                              std::span<const std::uint8_t> namesPart,
                              const TMUZColDirectoryPlace& place, TMUZColPosArr& directory);

// The inflated offsets block: count running offsets from its variable-length differences;
// further numbers are ignored. Raises when fewer than count are there.
TDynLongintArr DecodeColumnOffsets(std::span<const std::uint8_t> inflated, std::int32_t count);
// The inflated names block: count front-coded names, lower-cased; further entries are
// ignored. Raises when fewer than count are there or a name is not terminated.
TDynStringArr DecodeColumnNames(std::span<const std::uint8_t> inflated, std::int32_t count);

// Sorts the entries by name in ordinal (byte) order.
void SortColPosArr(TMUZColPosArr& directory);

// A data column of a record set: its name and, per data block, the absolute file offset of
// the column's block data (-1 where the block lacks the column).
class TMURCol : public TQORCol {
public:
    using TQORCol::TQORCol;

    std::unique_ptr<TQORObject> CreateCopy() const override;

    TDynLongintArr Offsets;
};

// The columns of a record set, kept sorted by name in ordinal order.
class TMURColList : public TQORColList {
public:
    TMURColList() = default;

    std::unique_ptr<TQORObject> CreateCopy() const override;
    std::unique_ptr<TQORCol> NewCol() const override;

    TMURCol* GetItem(int index) const;

    // Merges the sorted directory of block blockIndex (of blockCount) whose header starts at
    // blockStart: a listed column gets its offset for the block, one the directory lacks -1,
    // and a column first seen here is inserted in name order with -1 for the earlier blocks.
    // Nothing happens for a block index outside 0..blockCount - 1. Raises EMUZColDataError
    // when an absolute offset does not fit in 32 bits.
    void MergeBlockColumns(int blockIndex, int blockCount, const TMUZColPosArr& directory,
                           std::int64_t blockStart);
};
