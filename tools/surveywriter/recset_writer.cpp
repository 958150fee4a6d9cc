/*
 * Writes record sets one after the other, each as a header followed by its data blocks, and
 * reports where every piece landed. Headers link to what follows them, so sizes are measured and
 * offsets worked out before anything of a record set reaches the stream. Two bases are in use:
 * NextHeader is a position in the whole stream, while FirstBlock and NextBlock count from the
 * start of their record set's header. The value -1 ends either chain.
 */
#include "surveywriter/recset_writer.h"

#include "surveywriter/column_writer.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// Measures by really writing the header to memory, so the size follows whatever WriteToStream puts
// out.
std::int64_t HeaderSize(const TMUZFileHeader& header)
{
    TQORMemoryStream s;
    header.WriteToStream(s);
    return s.GetSize();
}

std::int64_t HeaderSize(const TMUBRecsetHeader& header)
{
    TQORMemoryStream s;
    header.WriteToStream(s);
    return s.GetSize();
}

// Refuses a number that does not fit instead of letting the cast change it.
std::int32_t ToInt32(std::int64_t v)
{
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw std::invalid_argument("record-set section beyond 2 GiB");
    return static_cast<std::int32_t>(v);
}

// A data block as it lies in the file: its header (whose size does not depend on the
// offsets it holds) followed by the column blocks and the directory.
struct TBlockImage {
    TMUZFileHeader Header;
    TDynByteArr Bytes;

    // Overwrites the zero bytes reserved at the front, so the header must still have the size
    // measured in BuildBlock. Call it after the last header field is set.
    void WriteHeader()
    {
        TQORMemoryStream head;
        Header.WriteToStream(head);
        std::copy(head.Bytes().begin(), head.Bytes().end(), Bytes.begin());
    }
};

TBlockImage BuildBlock(const TRecsetBlockData& data)
{
    if (data.RecordCount < 0)
        throw std::invalid_argument("negative record count of block " + data.Name);
    TBlockImage block;
    block.Header.Name = data.Name;
    block.Header.RecCount = data.RecordCount;
    // The name is set before the header is measured, since the reserved space has to fit it. The
    // directory fields can only be filled in afterwards.
    TDataBlockImage image =
        BuildDataBlock(data.Columns, static_cast<std::size_t>(HeaderSize(block.Header)));
    block.Header.ColCount = image.Place.ColumnCount;
    block.Header.OffsetsOffset = image.Place.OffsetsOffset;
    block.Header.OffsetsSize = image.Place.OffsetsSize;
    block.Header.NamesOffset = image.Place.NamesOffset;
    block.Header.NamesSize = image.Place.NamesSize;
    block.Bytes = std::move(image.Bytes);
    return block;
}

} // namespace

std::vector<TRecsetPlacement> WriteRecsetSection(TQORStream& stream,
                                                 const std::vector<TRecsetData>& recsets)
{
    std::vector<TRecsetPlacement> placements;
    std::int64_t pos = stream.GetPosition();
    for (std::size_t r = 0; r < recsets.size(); ++r) {
        const TRecsetData& data = recsets[r];
        TMUBRecsetHeader header;
        header.Name = data.Name;
        header.BlockCount = ToInt32(static_cast<std::int64_t>(data.Blocks.size()));
        // Summed in 64 bits, so that ToInt32 sees the true total.
        std::int64_t records = 0;
        for (const TRecsetBlockData& b : data.Blocks)
            records += b.RecordCount;
        header.RecCount = ToInt32(records);
        const std::int64_t headerSize = HeaderSize(header);
        header.FirstBlock = ToInt32(headerSize);

        std::vector<TBlockImage> blocks;
        std::vector<std::int64_t> blockOffsets;
        std::int64_t offset = headerSize;
        for (const TRecsetBlockData& b : data.Blocks) {
            blocks.push_back(BuildBlock(b));
            blockOffsets.push_back(offset);
            offset += static_cast<std::int64_t>(blocks.back().Bytes.size());
        }
        // A second pass, because a block's link needs the offset of the one after it. With a
        // header of 40 bytes and blocks of 100 and 60, the offsets are 40 and 140; the first block
        // links to 140, the last holds -1.
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            blocks[b].Header.NextBlock = b + 1 < blocks.size() ? ToInt32(blockOffsets[b + 1]) : -1;
            blocks[b].WriteHeader();
        }

        // The next record set starts right where this one ends, with no gap.
        const std::int64_t end = pos + offset;
        header.NextHeader = r + 1 < recsets.size() ? ToInt32(end) : -1;

        TRecsetPlacement placement;
        placement.HeaderPos = pos;
        stream.SetPosition(pos);
        header.WriteToStream(stream);
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            placement.BlockPos.push_back(pos + blockOffsets[b]);
            stream.WriteBuffer(blocks[b].Bytes.data(), blocks[b].Bytes.size());
        }
        placements.push_back(std::move(placement));
        pos = end;
    }
    return placements;
}

// Links between headers are stream positions, so the section is written at base to make them right
// for a file where it starts there. The result includes the base bytes in front.
TDynByteArr BuildRecsetSection(const std::vector<TRecsetData>& recsets, std::int64_t base)
{
    TQORMemoryStream stream;
    if (base > 0)
        stream.SetPosition(base);
    WriteRecsetSection(stream, recsets);
    TDynByteArr bytes = stream.Bytes();
    // With no record sets nothing is written, and the result is still brought up to base bytes.
    if (static_cast<std::int64_t>(bytes.size()) < base)
        bytes.resize(static_cast<std::size_t>(base), 0);
    return bytes;
}
