/*
 * Turns a survey description into the bytes of a survey file, in memory first and then on disk.
 * Plain columns of doubles pass through MakeRecset, MakeRecsetBlock and EncodeColumnAuto to become
 * encoded blocks, which BuildSurveyFile places behind the header and the definition section. One
 * stream carries the whole file, so its position doubles as the file offset reported in the
 * layout. Offsets not known when the header is written are filled in once their section begins.
 */
#include "surveywriter/survey_file_writer.h"

#include "framework/codepage.h"
#include "framework/files.h"
#include "surveywriter/column_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_set>

namespace {

// Checks the range before narrowing, so an oversized value raises an error naming the part, such
// as "picture beyond 2 GiB", instead of being stored altered.
std::int32_t ToInt32(std::int64_t value, const char* what)
{
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        throw std::invalid_argument(std::string(what) + " beyond 2 GiB");
    return static_cast<std::int32_t>(value);
}

// Overwrites four bytes already written and puts the position back, so the caller goes on writing
// where it left off.
void PatchInt32(TQORMemoryStream& stream, std::int64_t pos, std::int32_t value)
{
    const std::int64_t back = stream.GetPosition();
    stream.SetPosition(pos);
    stream.WriteInt32(value);
    stream.SetPosition(back);
}

// The smallest layout that stores every value (missing values need the layout's sentinel).
TMUZColDataLayoutFormat SmallestLayout(std::span<const double> values)
{
    // A column that is empty or holds only missing values keeps the range 0 to 0 and gets
    // cdlfBit2.
    double low = 0.0;
    double high = 0.0;
    bool any = false;
    for (double v : values) {
        if (v == MUZColMissingValue)
            continue;
        // The finite check is needed besides the whole-number one, because an infinity equals its
        // own truncation.
        if (!std::isfinite(v) || v != std::trunc(v))
            return cdlfFlt8;
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    }
    // Each limit stops one short of the type's largest value, which stays free for missing values:
    // a high of 2 fits two bits, 3 moves to four. With a negative low both ends must fit, so -1
    // and 200 take cdlfSInt2.
    if (low >= 0) {
        if (high <= 2) return cdlfBit2;
        if (high <= 14) return cdlfBit4;
        if (high <= 254) return cdlfUInt1;
        if (high <= 65534) return cdlfUInt2;
        if (high <= 4294967294.0) return cdlfUInt4;
        return cdlfFlt8;
    }
    if (low >= -128 && high <= 126) return cdlfSInt1;
    if (low >= -32768 && high <= 32766) return cdlfSInt2;
    if (low >= -2147483648.0 && high <= 2147483646.0) return cdlfSInt4;
    return cdlfFlt8;
}

} // namespace

// Fields newer than the version are left out entirely, not written empty. Version 4, for example,
// has the banner, date, flag, two offsets and extra offset, but no leading string or picture.
TSurveyFileImage BuildSurveyFile(const TSurveyFileData& data)
{
    TSurveyFileImage image;
    TSurveyFileLayout& layout = image.Layout;
    TQORMemoryStream stream;
    const int version = data.Version;

    WriteGUIDSignature(stream, {data.Guid, data.Version});
    if (version >= 6)
        WriteStreamRawString(stream, data.LeadingString);
    layout.BannerPos = stream.GetPosition();
    WriteStreamRawString(stream, data.Banner);
    if (version >= 8)
        WriteStreamRawString(stream, data.TrailingString);
    if (version >= 1)
        stream.WriteDouble(data.Date);
    if (version >= 3) {
        layout.InternalFlagPos = stream.GetPosition();
        stream.WriteUInt8(data.InternalFlag);
    }
    if (version >= 5) {
        layout.PictureLengthPos = stream.GetPosition();
        stream.WriteInt32(ToInt32(static_cast<std::int64_t>(data.Picture.size()), "picture"));
        stream.WriteBuffer(data.Picture.data(), data.Picture.size());
    }
    layout.OffsetsPos = stream.GetPosition();
    // Placeholders for the definition and record-set offsets, patched below at OffsetsPos and
    // OffsetsPos + 4.
    stream.WriteInt32(0);
    stream.WriteInt32(0);
    if (version >= 2)
        stream.WriteInt32(data.ExtraOffset);

    // Definition section.
    layout.DefinitionPos = stream.GetPosition();
    PatchInt32(stream, layout.OffsetsPos, ToInt32(layout.DefinitionPos, "definition section"));
    // Converted before packing, so the inflated size stated below counts Windows-1250 bytes: "é"
    // counts as one, not its two UTF-8 bytes.
    const std::string text = Utf8ToWin1250(data.DefinitionText);
    const TDynByteArr packed = ZlibCompress(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    WriteGUIDSignature(stream, {data.DefinitionGuid, data.DefinitionVersion});
    layout.DefinitionDataSize = ToInt32(static_cast<std::int64_t>(packed.size()), "definition");
    stream.WriteInt32(layout.DefinitionDataSize);
    stream.WriteInt32(data.StateInflatedSize
                          ? ToInt32(static_cast<std::int64_t>(text.size()), "definition")
                          : 0);
    layout.DefinitionDataPos = stream.GetPosition();
    stream.WriteBuffer(packed.data(), packed.size());

    // Record-set section.
    layout.RecsetPos = stream.GetPosition();
    PatchInt32(stream, layout.OffsetsPos + 4, ToInt32(layout.RecsetPos, "record-set section"));
    // Written straight into the file's stream because the next-header offsets are absolute and
    // depend on where the section starts.
    layout.Recsets = WriteRecsetSection(stream, data.Recsets);

    image.Bytes = stream.Bytes();
    return image;
}

TSurveyFileLayout WriteSurveyFile(const std::string& fileName, const TSurveyFileData& data)
{
    // The image is complete before the target is touched, so a build that throws leaves an
    // existing file as it was.
    TSurveyFileImage image = BuildSurveyFile(data);
    WriteFileAtomic(fileName, std::string_view(reinterpret_cast<const char*>(image.Bytes.data()),
                                               image.Bytes.size()));
    return image.Layout;
}

TDynByteArr EncodeColumnAuto(std::span<const double> values)
{
    const TMUZColDataLayoutFormat layout = SmallestLayout(values);
    std::unordered_set<double> distinct;
    for (double v : values) {
        // A missing value counts as a distinct value too; counting stops at the 257th, which
        // already rules out the table.
        distinct.insert(v);
        if (distinct.size() > 256)
            break;
    }
    // Columns of 64 values or fewer stay plain however few distinct values they hold.
    if (distinct.size() <= 256 && values.size() > 64)
        return EncodeColumnBlock(values, layout, cdcfZLib);
    return EncodeColumnBlock(values, layout, cdcfNoCompression);
}

TRecsetBlockData MakeRecsetBlock(const std::string& name, std::int32_t recordCount,
                                 const std::map<std::string, std::vector<double>>& columns)
{
    TRecsetBlockData block;
    block.Name = name;
    block.RecordCount = recordCount;
    // The map iterates by name, so columns are stored in name order.
    for (const auto& [column, values] : columns) {
        if (values.size() != static_cast<std::size_t>(recordCount))
            throw std::invalid_argument("column " + column + " does not hold the block's records");
        block.Columns.emplace_back(column, EncodeColumnAuto(values));
    }
    return block;
}

TRecsetData MakeRecset(const std::string& name, const std::vector<TColumns>& blocks)
{
    TRecsetData recset;
    recset.Name = name;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        // The first column sets the record count, and MakeRecsetBlock then rejects any column of
        // another length. A block without columns gets 0 records.
        const std::int32_t records =
            blocks[k].empty() ? 0 : static_cast<std::int32_t>(blocks[k].begin()->second.size());
        recset.Blocks.push_back(MakeRecsetBlock("w" + std::to_string(k + 1), records, blocks[k]));
    }
    return recset;
}
