#pragma once
// The writing side of the survey file's record-set section: chained record-set headers, each
// followed by the chain of its data blocks (block header, column blocks, column directory).
// The inverse of TMUBRecsetHeader, TMUZFileHeader and the column-directory reader.
#include "datakit/storage/recsets.h"
#include "deflang/streams.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One data block: its name (kept in the header, unused by the reader), its record count and
// its columns as encoded column blocks (see EncodeColumnBlock in column_writer.h).
struct TRecsetBlockData {
    std::string Name;
    std::int32_t RecordCount = 0;
    std::vector<std::pair<std::string, TDynByteArr>> Columns;
};

// One record set: its name and its blocks in order. Its record count is the sum of the
// blocks' record counts.
struct TRecsetData {
    std::string Name;
    std::vector<TRecsetBlockData> Blocks;
};

// Where the writer put one record set: the start of its header and of each block header.
struct TRecsetPlacement {
    std::int64_t HeaderPos = 0;
    std::vector<std::int64_t> BlockPos;
};

// Writes the record sets at the stream's position, in order: each record-set header is
// followed directly by its blocks; every next-header offset is absolute, every first-block
// and next-block offset relative to the record set's header, and the last of each chain is
// -1. A record set without blocks still points its first block behind its header. Raises
// std::invalid_argument for a negative record count or a section beyond 2 GiB.
std::vector<TRecsetPlacement> WriteRecsetSection(TQORStream& stream,
                                                 const std::vector<TRecsetData>& recsets);

// The same section as bytes, starting at the stream offset base (offsets in the headers are
// absolute, so the section must be placed there): zero bytes up to base, then the section.
TDynByteArr BuildRecsetSection(const std::vector<TRecsetData>& recsets, std::int64_t base = 0);
