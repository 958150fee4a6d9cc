// Damaged survey files: every input either opens (and then every column of every record set
// reads or raises a clear error) or is refused with a clear error; nothing crashes, hangs,
// reads out of bounds or escapes as anything but EQORException.
#include "parameters/app_survey.h"

#include "surveywriter/column_writer.h"
#include "survey_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// A survey that reads its file from bytes held in memory.
class TMemorySurvey : public TMURSurvey {
public:
    TDynByteArr Bytes;

protected:
    explicit TMemorySurvey(std::string fileName) : TMURSurvey(std::move(fileName)) {}
    friend class TMUBSurvey;

    std::unique_ptr<TQORStream> OpenStream(const std::string&) override
    {
        return std::make_unique<TQORMemoryStream>(Bytes);
    }
};

// What happened to one input.
enum class TOutcome { Opened, Refused };

struct TRunResult {
    TOutcome Outcome = TOutcome::Refused;
    std::string Failure; // empty when the input was handled soundly
    std::string Error;   // the message of the error that refused the open
};

// Reads every column of every record set as doubles and as bytes; a column may be refused
// with a clear error, but a column that reads must hold one value per record.
std::string ReadEveryColumn(TMURSurvey& survey)
{
    for (int i = 0; i < survey.RecsetList().Count(); ++i) {
        TMURRecset* recset = survey.GetRecset(i);
        if (!recset)
            return "record set " + std::to_string(i) + " is not the application's";
        const auto names = recset->GetColumnsMatching("*");
        if (!names)
            return "no column list";
        const auto records = static_cast<std::size_t>(std::max(recset->GetRecCount(), 0));
        for (const std::string& name : *names) {
            TDynDoubleArr values;
            TDynByteArr bytes;
            try {
                recset->ReadColumn(name, values);
                if (values.size() != records)
                    return "column " + name + " holds " + std::to_string(values.size()) +
                           " values for " + std::to_string(records) + " records";
                // Again, through the cache.
                recset->ReadColumn(name, values);
                if (values.size() != records)
                    return "cached column " + name + " has the wrong size";
            } catch (const EQORException&) {
            }
            try {
                recset->ReadByteColumnByName(name, bytes);
                if (bytes.size() != records)
                    return "byte column " + name + " has the wrong size";
            } catch (const EQORException&) {
            }
        }
    }
    return {};
}

TRunResult OpenAndRead(const TDynByteArr& bytes)
{
    TRunResult result;
    try {
        RegisterAppSurveyClasses();
        auto survey = TMUBSurvey::Create<TMemorySurvey>("fuzz.wsv");
        survey->Bytes = bytes;
        TQORMsgList messages(100, 100);
        try {
            survey->Open("fuzz.wsv", messages);
        } catch (const EQORException& e) {
            // The survey that failed to open must still be freed cleanly (below).
            result.Error = e.Message();
            if (e.RawMessage().empty())
                result.Failure = "an error without a message";
            return result;
        }
        result.Outcome = TOutcome::Opened;
        result.Failure = ReadEveryColumn(*survey);
        // The joins hold one range per respondent, inside the panel.
        const auto& joins = survey->PanelJoins();
        for (std::size_t p = 1; p < joins.size() && result.Failure.empty(); ++p) {
            if (!joins[p])
                continue;
            const std::int32_t panelRecs = survey->RecsetList().GetItem(int(p))->GetRecCount();
            for (const TMUBCaseRange& r : joins[p]->Ranges())
                if (!r.Empty() && (r.First < 0 || r.Last >= panelRecs))
                    result.Failure = "a join range outside the panel";
        }
    } catch (const EQORException& e) {
        result.Failure = "error escaped after the open: " + e.Message();
    } catch (const std::exception& e) {
        result.Failure = std::string("not a clear error: ") + e.what();
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Inputs

TSurveyFileImage SmallImage(std::uint8_t version, std::size_t picture)
{
    TSurveyFileData data = SmallSurveyData(true);
    data.Version = version;
    data.Picture.assign(picture, 0x5A);
    return BuildSurveyFile(data);
}

// One record set whose columns use many layouts and compressions, in two blocks.
TSurveyFileImage LayoutsImage()
{
    TSurveyFileData data;
    data.DefinitionText = SmallDefinition(false);
    data.Date = 45100.25;
    const auto block = [](const std::string& name, std::int32_t records, int seed) {
        TRecsetBlockData b;
        b.Name = name;
        b.RecordCount = records;
        std::vector<double> small, wide, negative, real, ids;
        for (int r = 0; r < records; ++r) {
            small.push_back((r * 7 + seed) % 3);
            wide.push_back((r * 13 + seed) % 200);
            negative.push_back(-((r + seed) % 5) * 100);
            real.push_back(r == 2 ? MUZColMissingValue : r * 0.5 + seed);
            ids.push_back(r + 1 + seed * 100);
        }
        b.Columns.emplace_back("respid", EncodeColumnBlock(ids, cdlfUInt2, cdcfNoCompression));
        b.Columns.emplace_back("sex", EncodeColumnBlock(small, cdlfBit2, cdcfRLE_1_2));
        b.Columns.emplace_back("c_idx", EncodeColumnBlock(small, cdlfUInt1, cdcfIDX_2));
        b.Columns.emplace_back("c_rle", EncodeColumnBlock(wide, cdlfUInt1, cdcfRLE_3_8));
        b.Columns.emplace_back("c_zlib", EncodeColumnBlock(wide, cdlfUInt1, cdcfZLib));
        b.Columns.emplace_back("c_neg", EncodeColumnBlock(negative, cdlfSInt2, cdcfIDX_4));
        b.Columns.emplace_back("c_real", EncodeColumnBlock(real, cdlfFlt8, cdcfNoCompression));
        return b;
    };
    TRecsetData resp;
    resp.Name = "resp";
    resp.Blocks.push_back(block("w1", 24, 1));
    resp.Blocks.push_back(block("w2", 9, 2));
    data.Recsets.push_back(resp);
    return BuildSurveyFile(data);
}

struct TBase {
    const char* Name;
    std::function<TSurveyFileImage()> Make;
    // Only the file header differs from another base: damage only the header there.
    bool HeaderOnly = false;
};

const std::vector<TBase>& Bases()
{
    static const std::vector<TBase> bases{
        {"v8_panel", [] { return SmallImage(8, 0); }},
        {"v5_picture_panel", [] { return SmallImage(5, 7); }, true},
        {"v2_panel", [] { return SmallImage(2, 0); }, true},
        {"v0_panel", [] { return SmallImage(0, 0); }, true},
        {"v8_layouts", [] { return LayoutsImage(); }},
    };
    return bases;
}

// The positions of the 32-bit fields of the headers, named for the failure messages.
struct TField {
    std::string Name;
    std::int64_t Pos;
};

std::vector<TField> HeaderFields(const TSurveyFileImage& image, bool fileHeaderOnly)
{
    const TSurveyFileLayout& l = image.Layout;
    std::vector<TField> fields{{"definition offset", l.OffsetsPos},
                               {"recordset offset", l.OffsetsPos + 4},
                               {"compressed size", l.DefinitionDataPos - 8},
                               {"inflated size", l.DefinitionDataPos - 4}};
    if (l.PictureLengthPos >= 0)
        fields.push_back({"picture length", l.PictureLengthPos});
    if (fileHeaderOnly)
        return fields;
    const auto nameLength = [&](std::int64_t pos) {
        return std::int64_t(image.Bytes[static_cast<std::size_t>(pos + 17)]);
    };
    for (std::size_t r = 0; r < l.Recsets.size(); ++r) {
        const std::int64_t h = l.Recsets[r].HeaderPos + 18 + nameLength(l.Recsets[r].HeaderPos);
        const char* names[] = {"recs", "next header", "first block", "blocks"};
        for (int f = 0; f < 4; ++f)
            fields.push_back({"recordset " + std::to_string(r) + " " + names[f], h + 4 * f});
        for (std::size_t b = 0; b < l.Recsets[r].BlockPos.size(); ++b) {
            const std::int64_t start = l.Recsets[r].BlockPos[b];
            const std::int64_t p = start + 18 + nameLength(start);
            const char* blockNames[] = {"recs",         "next block",   "columns",   "offsets at",
                                        "offsets size", "names at",     "names size"};
            for (int f = 0; f < 7; ++f)
                fields.push_back({"recordset " + std::to_string(r) + " block " +
                                      std::to_string(b) + " " + blockNames[f],
                                  p + 4 * f});
        }
    }
    return fields;
}

void Poke32(TDynByteArr& bytes, std::int64_t pos, std::int64_t value)
{
    const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    std::memcpy(bytes.data() + pos, &v, 4);
}

std::int32_t Peek32(const TDynByteArr& bytes, std::int64_t pos)
{
    std::int32_t v;
    std::memcpy(&v, bytes.data() + pos, 4);
    return v;
}

// Empty when the input was handled soundly and in time; counts the inputs that opened.
void WriteSurveyFileBytes(const std::string& fileName, const TDynByteArr& bytes)
{
    std::FILE* f = std::fopen(fileName.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    ASSERT_EQ(written, bytes.size());
}

std::string Check(const TDynByteArr& bytes, int* opened = nullptr)
{
    const auto start = std::chrono::steady_clock::now();
    const TRunResult result = OpenAndRead(bytes);
    const auto took = std::chrono::steady_clock::now() - start;
    if (opened && result.Outcome == TOutcome::Opened)
        ++*opened;
    if (!result.Failure.empty())
        return result.Failure;
    if (took > std::chrono::seconds(2))
        return std::string("took more than 2 seconds to be ") +
               (result.Outcome == TOutcome::Opened ? "opened" : "refused: " + result.Error);
    return {};
}

class FuzzSurveyFile : public ::testing::TestWithParam<TBase> {
protected:
    void SetUp() override
    {
        Image = GetParam().Make();
        // The undamaged file opens and reads: the mutations start from a sound file.
        const TRunResult clean = OpenAndRead(Image.Bytes);
        ASSERT_EQ(clean.Outcome, TOutcome::Opened);
        ASSERT_EQ(clean.Failure, "");
    }

    TSurveyFileImage Image;
};

// Every 32-bit field of the headers set to values that point nowhere, into loops, at other
// headers or that count far too much.
TEST_P(FuzzSurveyFile, HeaderFieldsWithWrongValues)
{
    const TDynByteArr& good = Image.Bytes;
    const std::int64_t size = static_cast<std::int64_t>(good.size());
    std::vector<std::int64_t> targets{-1, -2, 0, 1, 17, size - 1, size, size + 1, 0x7FFFFFFF,
                                      INT32_MIN, 0x40000000, 0x10000, 255};
    for (const auto& r : Image.Layout.Recsets) {
        targets.push_back(r.HeaderPos);
        for (std::int64_t b : r.BlockPos)
            targets.push_back(b), targets.push_back(b - r.HeaderPos);
    }
    for (const TField& field : HeaderFields(Image, GetParam().HeaderOnly)) {
        const std::int32_t original = Peek32(good, field.Pos);
        std::vector<std::int64_t> values = targets;
        for (std::int64_t d : {-1, 1, 2, -4, 1000})
            values.push_back(std::int64_t(original) + d);
        for (std::int64_t value : values) {
            TDynByteArr bytes = good;
            Poke32(bytes, field.Pos, value);
            EXPECT_EQ(Check(bytes), "") << field.Name << " = " << value;
        }
    }
}

// Bits of the file's headers and of the record-set section flipped one at a time: two bits
// of every byte of the file header (the lowest and highest in turn, so that both small and
// sign-sized changes reach every field), one bit of every byte of the record-set section,
// moving through the bit positions from byte to byte.
TEST_P(FuzzSurveyFile, SingleBitFlipsInHeadersAndRecordSets)
{
    const TDynByteArr& good = Image.Bytes;
    std::vector<std::pair<std::int64_t, int>> flips;
    for (std::int64_t p = 0; p < Image.Layout.DefinitionDataPos; ++p)
        flips.insert(flips.end(), {{p, int(p % 4)}, {p, int(7 - p % 4)}});
    if (!GetParam().HeaderOnly)
        for (std::int64_t p = Image.Layout.RecsetPos; p < std::int64_t(good.size()); ++p)
            flips.emplace_back(p, int(p * 3 % 8));
    int opened = 0;
    for (const auto& [p, bit] : flips) {
        TDynByteArr bytes = good;
        bytes[static_cast<std::size_t>(p)] ^= std::uint8_t(1u << bit);
        ASSERT_EQ(Check(bytes, &opened), "") << "byte " << p << " bit " << bit;
    }
    // Damaged column data leaves the file openable: the column reads were reached.
    if (!GetParam().HeaderOnly) {
        EXPECT_GT(opened, 0);
    }
}

// The file cut short at every length, and with garbage appended.
TEST_P(FuzzSurveyFile, TruncatedOrExtended)
{
    const TDynByteArr& good = Image.Bytes;
    const std::size_t end = GetParam().HeaderOnly
                                ? static_cast<std::size_t>(Image.Layout.DefinitionDataPos + 8)
                                : good.size();
    for (std::size_t n = 0; n < end; ++n) {
        TDynByteArr bytes(good.begin(), good.begin() + std::ptrdiff_t(n));
        const TRunResult result = OpenAndRead(bytes);
        ASSERT_EQ(result.Failure, "") << "cut at " << n;
    }
    std::mt19937 random(20240601);
    for (std::size_t extra : {1u, 7u, 64u, 4096u}) {
        TDynByteArr bytes = good;
        for (std::size_t i = 0; i < extra; ++i)
            bytes.push_back(std::uint8_t(random()));
        const TRunResult result = OpenAndRead(bytes);
        EXPECT_EQ(result.Failure, "") << extra << " bytes appended";
    }
}

// Random damage anywhere: runs of overwritten bytes and several bit flips at once, with a
// fixed seed per base.
TEST_P(FuzzSurveyFile, RandomDamage)
{
    const TDynByteArr& good = Image.Bytes;
    std::mt19937 random(1234567u + std::uint32_t(good.size()));
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::uint8_t special[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0xFE};
    const int rounds = GetParam().HeaderOnly ? 300 : 1500;
    int opened = 0;
    for (int round = 0; round < rounds; ++round) {
        TDynByteArr bytes = good;
        const int edits = 1 + int(pick(4));
        for (int e = 0; e < edits; ++e) {
            const std::size_t pos = pick(bytes.size());
            switch (pick(3)) {
            case 0:
                bytes[pos] ^= std::uint8_t(1u << pick(8));
                break;
            case 1:
                bytes[pos] = special[pick(sizeof special)];
                break;
            default: {
                const std::size_t run = 1 + pick(8);
                for (std::size_t i = pos; i < std::min(bytes.size(), pos + run); ++i)
                    bytes[i] = std::uint8_t(random());
            }
            }
        }
        ASSERT_EQ(Check(bytes, &opened), "") << "round " << round;
    }
    EXPECT_GT(opened, 0);
}

INSTANTIATE_TEST_SUITE_P(Bases, FuzzSurveyFile, ::testing::ValuesIn(Bases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// The application reads the file itself, not a copy in memory: damaged files on disk are
// refused or read the same way, and a refused survey is freed with its file.
TEST(FuzzSurveyFileOnDisk, DamagedFilesAreRefusedOrReadThroughTheFileStream)
{
    TTempFolder folder;
    const TSurveyFileImage image = SmallImage(8, 0);
    const std::string file = folder.File("d.wsv");
    std::vector<TDynByteArr> inputs;
    for (std::size_t n = 0; n < image.Bytes.size(); n += 11)
        inputs.emplace_back(image.Bytes.begin(), image.Bytes.begin() + std::ptrdiff_t(n));
    for (const TField& field : HeaderFields(image, false))
        for (std::int64_t value : {std::int64_t(-1), std::int64_t(image.Bytes.size()),
                                   std::int64_t(0x7FFFFFFF)}) {
            TDynByteArr bytes = image.Bytes;
            Poke32(bytes, field.Pos, value);
            inputs.push_back(std::move(bytes));
        }
    int opened = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        WriteSurveyFileBytes(file, inputs[i]);
        TQORMsgList messages(100, 100);
        try {
            auto survey = OpenSurvey(file, messages);
            ++opened;
            EXPECT_EQ(ReadEveryColumn(*survey), "") << "input " << i;
        } catch (const EQORException&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << "input " << i << ": " << e.what();
        }
    }
    EXPECT_GT(opened, 0);
}

// Damage that keeps the headers consistent with each other, so that only the data can show
// it: record counts raised in a record set and one of its blocks together, and a block
// dropped from a chain with the counts to match.
struct TConsistentCase {
    const char* Name;
    std::function<void(TDynByteArr&, const std::vector<TField>&)> Damage;
};

std::int64_t FieldPos(const std::vector<TField>& fields, const std::string& name)
{
    for (const TField& f : fields)
        if (f.Name == name)
            return f.Pos;
    ADD_FAILURE() << "no field " << name;
    return 0;
}

void AddTo(TDynByteArr& bytes, const std::vector<TField>& fields, const std::string& name,
           std::int64_t delta)
{
    const std::int64_t pos = FieldPos(fields, name);
    Poke32(bytes, pos, Peek32(bytes, pos) + delta);
}

class FuzzConsistentDamage : public ::testing::TestWithParam<TConsistentCase> {};

TEST_P(FuzzConsistentDamage, IsHandledSoundly)
{
    const TSurveyFileImage image = SmallImage(8, 0);
    const std::vector<TField> fields = HeaderFields(image, false);
    TDynByteArr bytes = image.Bytes;
    GetParam().Damage(bytes, fields);
    EXPECT_EQ(Check(bytes), "");
}

// Raises the records of a record set and of one of its blocks by the same number.
std::function<void(TDynByteArr&, const std::vector<TField>&)> MoreRecords(int recset, int block,
                                                                          std::int64_t delta)
{
    return [=](TDynByteArr& bytes, const std::vector<TField>& fields) {
        const std::string r = "recordset " + std::to_string(recset);
        AddTo(bytes, fields, r + " recs", delta);
        AddTo(bytes, fields, r + " block " + std::to_string(block) + " recs", delta);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FuzzConsistentDamage,
    ::testing::Values(
        TConsistentCase{"resp_block0_one_more", MoreRecords(0, 0, 1)},
        TConsistentCase{"resp_block1_one_fewer", MoreRecords(0, 1, -1)},
        TConsistentCase{"resp_block1_all_gone", MoreRecords(0, 1, -2)},
        TConsistentCase{"panel_block0_many_more", MoreRecords(1, 0, 1 << 20)},
        TConsistentCase{"panel_block1_one_fewer", MoreRecords(1, 1, -1)},
        TConsistentCase{"resp_block1_many_more", MoreRecords(0, 1, 1 << 20)},
        TConsistentCase{"resp_second_block_dropped",
                        [](TDynByteArr& bytes, const std::vector<TField>& fields) {
                            Poke32(bytes, FieldPos(fields, "recordset 0 blocks"), 1);
                            AddTo(bytes, fields, "recordset 0 recs", -2);
                            Poke32(bytes, FieldPos(fields, "recordset 0 block 0 next block"), -1);
                        }},
        TConsistentCase{"panel_dropped_from_the_chain",
                        [](TDynByteArr& bytes, const std::vector<TField>& fields) {
                            Poke32(bytes, FieldPos(fields, "recordset 0 next header"), -1);
                        }},
        TConsistentCase{"block_directories_swapped",
                        [](TDynByteArr& bytes, const std::vector<TField>& fields) {
                            // Block 1 of the panel reads the directory of block 0.
                            const std::string b0 = "recordset 1 block 0 ";
                            const std::string b1 = "recordset 1 block 1 ";
                            const std::int64_t shift = FieldPos(fields, b1 + "recs") -
                                                       FieldPos(fields, b0 + "recs");
                            for (const char* f : {"offsets at", "names at"})
                                AddTo(bytes, fields, b1 + f,
                                      Peek32(bytes, FieldPos(fields, b0 + f)) - shift -
                                          Peek32(bytes, FieldPos(fields, b1 + f)));
                            for (const char* f : {"columns", "offsets size", "names size"})
                                Poke32(bytes, FieldPos(fields, b1 + f),
                                       Peek32(bytes, FieldPos(fields, b0 + f)));
                        }}),
    [](const auto& info) { return std::string(info.param.Name); });

// Column directories written anew for the first block of the respondents, with entries that
// point at the block's own header, at its directory, inside another column, outside the file, or
// that repeat or disorder names; the directory is appended to the file and the block header
// pointed at it.
struct TDirectoryCase {
    const char* Name;
    // The entries from the block's true ones, its start and the file's size.
    std::function<TMUZColPosArr(const TMUZColPosArr&, std::int64_t, std::int64_t)> Entries;
    // The column count the header states; -1 for the number of entries.
    std::int32_t ColCount = -1;
};

class FuzzColumnDirectory : public ::testing::TestWithParam<TDirectoryCase> {};

TEST_P(FuzzColumnDirectory, IsHandledSoundly)
{
    const TSurveyFileImage image = SmallImage(8, 0);
    const std::vector<TField> fields = HeaderFields(image, false);
    TDynByteArr bytes = image.Bytes;
    const std::int64_t start = image.Layout.Recsets[0].BlockPos[0];
    const std::string b0 = "recordset 0 block 0 ";
    const auto field = [&](const char* name) { return Peek32(bytes, FieldPos(fields, b0 + name)); };

    TMUZColPosArr truth;
    ReadBlockColumnDirectory(std::span<const std::uint8_t>(bytes).subspan(std::size_t(start)),
                             {field("columns"), field("offsets at"), field("offsets size"),
                              field("names at"), field("names size")},
                             truth);
    ASSERT_EQ(truth.size(), 3u);

    const TMUZColPosArr entries =
        GetParam().Entries(truth, start, static_cast<std::int64_t>(bytes.size()));
    const TColDirectoryBlocks dir = EncodeColumnDirectory(entries);
    const std::int64_t offsetsAt = static_cast<std::int64_t>(bytes.size()) - start;
    bytes.insert(bytes.end(), dir.Offsets.begin(), dir.Offsets.end());
    const std::int64_t namesAt = static_cast<std::int64_t>(bytes.size()) - start;
    bytes.insert(bytes.end(), dir.Names.begin(), dir.Names.end());
    Poke32(bytes, FieldPos(fields, b0 + "offsets at"), offsetsAt);
    Poke32(bytes, FieldPos(fields, b0 + "offsets size"), std::int64_t(dir.Offsets.size()) - 5);
    Poke32(bytes, FieldPos(fields, b0 + "names at"), namesAt);
    Poke32(bytes, FieldPos(fields, b0 + "names size"), std::int64_t(dir.Names.size()) - 5);
    Poke32(bytes, FieldPos(fields, b0 + "columns"),
           GetParam().ColCount < 0 ? std::int64_t(entries.size()) : GetParam().ColCount);
    EXPECT_EQ(Check(bytes), "");
}

TMUZColPosArr WithOffset(TMUZColPosArr entries, std::size_t i, std::int32_t offset)
{
    entries[i].Offset = offset;
    return entries;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FuzzColumnDirectory,
    ::testing::Values(
        TDirectoryCase{"unchanged", [](auto t, auto, auto) { return t; }},
        TDirectoryCase{"column_at_the_block_header",
                       [](auto t, auto, auto) { return WithOffset(t, 1, 0); }},
        TDirectoryCase{"every_column_at_one_place",
                       [](auto t, auto, auto) {
                           for (auto& e : t)
                               e.Offset = t[0].Offset;
                           return t;
                       }},
        TDirectoryCase{"column_inside_the_directory",
                       [](auto t, auto start, auto size) {
                           return WithOffset(t, 2, std::int32_t(size - start + 2));
                       }},
        TDirectoryCase{"column_inside_another_column",
                       [](auto t, auto, auto) { return WithOffset(t, 0, t[1].Offset + 1); }},
        TDirectoryCase{"column_at_the_last_byte",
                       [](auto t, auto start, auto size) {
                           return WithOffset(t, 0, std::int32_t(size - start - 1));
                       }},
        TDirectoryCase{"column_behind_the_file",
                       [](auto t, auto start, auto size) {
                           return WithOffset(t, 0, std::int32_t(size - start + 4096));
                       }},
        TDirectoryCase{"column_before_the_block",
                       [](auto t, auto, auto) { return WithOffset(t, 0, -5); }},
        TDirectoryCase{"column_before_the_file",
                       [](auto t, auto start, auto) {
                           return WithOffset(t, 0, std::int32_t(-start - 100));
                       }},
        TDirectoryCase{"repeated_name",
                       [](auto t, auto, auto) {
                           t[2].Name = t[1].Name;
                           return t;
                       }},
        TDirectoryCase{"names_out_of_order",
                       [](auto t, auto, auto) {
                           std::swap(t[0], t[2]);
                           return t;
                       }},
        TDirectoryCase{"empty_name",
                       [](auto t, auto, auto) {
                           t[0].Name.clear();
                           return t;
                       }},
        TDirectoryCase{"fewer_entries_than_counted", [](auto t, auto, auto) { return t; }, 1000},
        TDirectoryCase{"more_entries_than_counted", [](auto t, auto, auto) { return t; }, 1},
        TDirectoryCase{"no_entries", [](auto, auto, auto) { return TMUZColPosArr{}; }}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
