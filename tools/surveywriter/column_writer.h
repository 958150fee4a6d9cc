#pragma once
// The writing side of column blocks and column directories: the exact inverse of the
// decoders in datakit/storage/column_decoder.h and datakit/storage/column_directory.h.
//
// Values that a layout or compression cannot hold raise std::invalid_argument: the writer
// never writes a block that would read back as something else.
#include "datakit/storage/column_decoder.h"
#include "datakit/storage/column_directory.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Appends a variable-length number in its shortest form.
void WriteColVarNumber(TDynByteArr& out, std::int32_t value);

// Encodes a column of doubles (MUZColMissingValue for missing values) as a column block.
// With cdcfNoCompression the block holds the plain values (mode 1); any other compression
// writes a value table in the layout and a code stream (mode 2). The table is built from the
// values: the most frequent values become the run values of the run-length kinds, the others
// single codes in the order they first appear; the index kinds list the values in the order
// they first appear.
TDynByteArr EncodeColumnBlock(std::span<const double> values, TMUZColDataLayoutFormat layout,
                              TMUZColDataCompressionFormat compression);

// Compresses bytes into a zlib stream.
TDynByteArr ZlibCompress(std::span<const std::uint8_t> bytes);

// The inflated offsets block: the differences of the offsets, in order, as variable-length
// numbers.
TDynByteArr EncodeColumnOffsets(const TMUZColPosArr& entries);
// The inflated names block: the names front-coded against their predecessors.
TDynByteArr EncodeColumnNames(const TMUZColPosArr& entries);

// The two directory blocks as stored: magic signature, version 0, zlib stream.
struct TColDirectoryBlocks {
    TDynByteArr Offsets;
    TDynByteArr Names;
};
TColDirectoryBlocks EncodeColumnDirectory(const TMUZColPosArr& entries);

// A data block without its header: headerSize zero bytes for the header, the column blocks
// one after the other, then the offsets and names blocks. Place says where the directory
// lies, for the header's fields.
struct TDataBlockImage {
    TDynByteArr Bytes;
    TMUZColDirectoryPlace Place;
};
TDataBlockImage BuildDataBlock(const std::vector<std::pair<std::string, TDynByteArr>>& columns,
                               std::size_t headerSize);
