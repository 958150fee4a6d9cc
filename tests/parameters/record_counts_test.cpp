// Record counts that a survey file cannot hold are refused before anything is allocated for
// them, and a survey larger than the memory gives the readers' own error, never
// std::bad_alloc. An allocation limit (the replaced global operator new below, armed only
// inside a test) shows what the readers ask for.
#include "parameters/app_survey.h"

#include "support/lang_fixture.h"
#include "survey_fixture.h"
#include "surveywriter/column_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------
// The allocation limit

namespace {

std::atomic<bool> LimitArmed{false};
std::atomic<std::size_t> Limit{0};
std::atomic<std::size_t> Largest{0}; // the largest request while armed

void* Allocate(std::size_t size)
{
    if (LimitArmed.load(std::memory_order_relaxed)) {
        std::size_t largest = Largest.load();
        while (size > largest && !Largest.compare_exchange_weak(largest, size)) {
        }
        if (size > Limit.load())
            throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Arms the limit for its lifetime; Largest() is the largest request made meanwhile.
class TAllocationLimit {
public:
    explicit TAllocationLimit(std::size_t limit)
    {
        Largest = 0;
        Limit = limit;
        LimitArmed = true;
    }
    ~TAllocationLimit() { LimitArmed = false; }
    TAllocationLimit(const TAllocationLimit&) = delete;
    TAllocationLimit& operator=(const TAllocationLimit&) = delete;
    std::size_t LargestRequest() const { return Largest.load(); }
};

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

constexpr std::size_t FewMegabytes = 4u << 20;

// ---------------------------------------------------------------------------------------
// Fixtures

void Poke32(TDynByteArr& bytes, std::int64_t pos, std::int32_t value)
{
    std::memcpy(bytes.data() + pos, &value, 4);
}

std::int32_t Peek32(const TDynByteArr& bytes, std::int64_t pos)
{
    std::int32_t v;
    std::memcpy(&v, bytes.data() + pos, 4);
    return v;
}

// The record count of a record-set or block header that starts at pos: behind the 17-byte
// signature and the length-prefixed name.
std::int64_t RecordCountPos(const TDynByteArr& bytes, std::int64_t headerPos)
{
    return headerPos + 18 + bytes[static_cast<std::size_t>(headerPos + 17)];
}

// Sets the record count of block b of record set r and raises the record set's count by the
// same number, so that the headers still agree with each other.
void SetBlockRecords(TSurveyFileImage& image, int r, int b, std::int32_t records)
{
    const TRecsetPlacement& place = image.Layout.Recsets[static_cast<std::size_t>(r)];
    const std::int64_t blockPos = RecordCountPos(image.Bytes, place.BlockPos[static_cast<std::size_t>(b)]);
    const std::int64_t recsetPos = RecordCountPos(image.Bytes, place.HeaderPos);
    const std::int64_t delta = std::int64_t(records) - Peek32(image.Bytes, blockPos);
    Poke32(image.Bytes, blockPos, records);
    Poke32(image.Bytes, recsetPos, static_cast<std::int32_t>(Peek32(image.Bytes, recsetPos) + delta));
}

void WriteBytes(const std::string& file, const TDynByteArr& bytes)
{
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

// The outcome of opening the file with the allocation limit armed.
struct TOpenResult {
    std::string Error;       // the message of the readers' error; empty when it opened
    std::string Other;       // anything else that escaped
    std::size_t Largest = 0; // the largest allocation asked for
};

TOpenResult OpenLimited(const std::string& file, std::size_t limit)
{
    TOpenResult result;
    RegisterAppSurveyClasses();
    auto survey = TMUBSurvey::Create<TMURSurvey>(file);
    TQORMsgList messages(100, 100);
    {
        TAllocationLimit armed(limit);
        try {
            survey->Open(file, messages);
        } catch (const EQORException& e) {
            result.Error = e.Message();
        } catch (const std::exception& e) {
            result.Other = e.what();
        }
        result.Largest = armed.LargestRequest();
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Damaged counts

struct TCountCase {
    const char* Name;
    std::function<TSurveyFileImage()> Make;
    const char* Recset; // the record set and block the error names
    int Block;          // from 1
};

TSurveyFileImage Damaged(int recset, int block, std::int32_t records)
{
    TSurveyFileImage image = BuildSurveyFile(SmallSurveyData(true));
    SetBlockRecords(image, recset, block, records);
    return image;
}

// The small survey whose respondents' second block claims two records without any column.
TSurveyFileImage BlockWithoutColumns()
{
    TSurveyFileData data = SmallSurveyData(true);
    data.Recsets[0].Blocks[1].Columns.clear();
    return BuildSurveyFile(data);
}

// The small survey holds respondents in blocks of 3 and 2, panel records in blocks of 5 and 1.
const TCountCase CountCases[] = {
    {"respondents, first block, near 2^31", [] { return Damaged(0, 0, 2147483647 - 2); }, "resp", 1},
    {"respondents, later block, 2^31 - 1 in all", [] { return Damaged(0, 1, 2147483647 - 3); }, "resp", 2},
    {"respondents, first block, 2^30", [] { return Damaged(0, 0, 1 << 30); }, "resp", 1},
    {"panel, first block, near 2^31", [] { return Damaged(1, 0, 2147483647 - 1); }, "panel", 1},
    {"panel, later block, 2^31 - 1 in all", [] { return Damaged(1, 1, 2147483647 - 5); }, "panel", 2},
    {"respondents, one record above the columns", [] { return Damaged(0, 0, 4); }, "resp", 1},
    {"panel, 2^20 records above the columns", [] { return Damaged(1, 1, 1 + (1 << 20)); }, "panel", 2},
    {"a block with records and no columns", BlockWithoutColumns, "resp", 2},
};

TEST(RecordCounts, CountsTheColumnsCannotHoldAreRefusedBeforeAllocating)
{
    ScopedLanguage english(LangENU);
    TTempFolder folder;
    const std::string file = folder.File("counts.wsv");
    for (const TCountCase& c : CountCases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(file, c.Make().Bytes);
        const TOpenResult result = OpenLimited(file, FewMegabytes);
        EXPECT_EQ(result.Other, "");
        EXPECT_NE(result.Error.find("\"" + std::string(c.Recset) + "\""), std::string::npos) << result.Error;
        EXPECT_NE(result.Error.find("block " + std::to_string(c.Block) + " "), std::string::npos)
            << result.Error;
        EXPECT_LE(result.Largest, FewMegabytes);
    }
    // The undamaged survey opens within the same limit.
    WriteBytes(file, BuildSurveyFile(SmallSurveyData(true)).Bytes);
    const TOpenResult undamaged = OpenLimited(file, FewMegabytes);
    EXPECT_EQ(undamaged.Error + undamaged.Other, "");
}

// The most records a column block can give: its stored values in mode 1, its code stream at
// its best ratio in mode 2, and no more than lies in the file.
TEST(RecordCounts, ColumnCapacityFollowsLayoutCompressionAndTheBytesInTheFile)
{
    const std::vector<double> codes{0, 1, 0, 0, 2, 1, 0, 0, 0, 1, 1, 2};
    struct Case {
        TMUZColDataLayoutFormat Layout;
        TMUZColDataCompressionFormat Compression;
        std::int64_t PerCodeByte; // records per byte of the code stream; 0 for plain values
    } cases[] = {
        {cdlfUInt1, cdcfNoCompression, 0}, {cdlfBit2, cdcfNoCompression, 0},
        {cdlfFlt8, cdcfNoCompression, 0},  {cdlfUInt1, cdcfRLE_1_2, 8},
        {cdlfUInt1, cdcfRLE_1_4, 16},      {cdlfUInt1, cdcfRLE_1_8, 128},
        {cdlfUInt1, cdcfRLE_1_16, 16384},  {cdlfUInt1, cdcfRLE_3_4, 8},
        {cdlfUInt1, cdcfRLE_3_8, 64},      {cdlfUInt1, cdcfIDX_1, 8},
        {cdlfUInt1, cdcfIDX_2, 4},         {cdlfUInt1, cdcfIDX_4, 2},
        {cdlfUInt1, cdcfIDX_8, 1},         {cdlfUInt2, cdcfZLib, 1032},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ColDataLayoutName(c.Layout)) + " " + ColDataCompressionName(c.Compression));
        std::vector<double> values = codes;
        if (c.Compression == cdcfIDX_1)
            for (double& v : values)
                v = v > 0 ? 1 : 0;
        const TDynByteArr block = EncodeColumnBlock(values, c.Layout, c.Compression);
        const auto size = static_cast<std::int64_t>(block.size());
        const TMUZColBlockHead head = ReadColBlockHead(block);
        const std::int64_t capacity = ColumnBlockCapacity(block, size);
        if (c.PerCodeByte == 0) {
            EXPECT_EQ(capacity, std::int64_t(codes.size()));
            // Values cut off by the end of the file are not there.
            EXPECT_LT(ColumnBlockCapacity(block, size - 1), capacity);
        } else {
            EXPECT_EQ(capacity, head.CodeLength * c.PerCodeByte);
            EXPECT_EQ(ColumnBlockCapacity(block, size - 1), (head.CodeLength - 1) * c.PerCodeByte);
        }
        // Every honest block decodes its records within its capacity.
        EXPECT_GE(capacity, std::int64_t(codes.size()));
    }
    // Heads that name nothing known bound nothing.
    for (const TDynByteArr& head : {TDynByteArr{}, TDynByteArr{1, 1}, TDynByteArr{2, 1, 2, 3},
                                    TDynByteArr{1, 3, 2, 3}, TDynByteArr{1, 1, 9, 3},
                                    TDynByteArr{1, 2, 2, 3, 0, 4}, TDynByteArr{1, 2, 2, 3, 12, 4},
                                    TDynByteArr{1, 1, 2, 255, 1}})
        EXPECT_EQ(ColumnBlockCapacity(head, 100), -1) << head.size();
}

// A survey whose columns are honest but larger than the memory allows: the open and the
// column reads give the readers' error instead of std::bad_alloc.
TEST(RecordCounts, AllocationFailuresBecomeTheReadersErrors)
{
    ScopedLanguage english(LangENU);
    TTempFolder folder;
    const std::string file = folder.File("large.wsv");
    const int records = 20000;
    std::vector<double> ids, minutes;
    for (int i = 0; i < records; ++i) {
        ids.push_back(i + 1);
        minutes.push_back(i % 7);
    }
    TSurveyFileData data;
    data.DefinitionText = SmallDefinition(true);
    data.Recsets.push_back(MakeRecset("resp", {{{"respid", ids}, {"sex", minutes}}, {}}));
    data.Recsets.push_back(MakeRecset("panel", {{{"respid", ids}, {"minutes", minutes}}, {}}));
    WriteSurveyFile(file, data);

    // Limits that strike while the definition is read and while the join is built.
    for (std::size_t limit : {std::size_t(1024), std::size_t(16384), std::size_t(records * 4)}) {
        SCOPED_TRACE(limit);
        const TOpenResult result = OpenLimited(file, limit);
        EXPECT_EQ(result.Other, "");
        EXPECT_NE(result.Error, "");
    }

    TQORMsgList messages(100, 100);
    auto survey = OpenSurvey(file, messages);
    TMURRecset* resp = survey->GetRecset(0);
    ASSERT_NE(resp, nullptr);
    const std::string expected = "Not enough memory to read " + std::to_string(records) + " records of the record set \"resp\".";
    {
        TAllocationLimit armed(records * sizeof(double) / 2);
        TDynDoubleArr values;
        TDynByteArr bytes;
        try {
            resp->ReadColumn("minutes", values);
            ADD_FAILURE() << "read";
        } catch (const EMUBRecsetError& e) {
            EXPECT_EQ(e.Message(), expected);
        }
        TAllocationLimit tighter(records / 2);
        try {
            resp->ReadByteColumnByName("minutes", bytes);
            ADD_FAILURE() << "read";
        } catch (const EMUBRecsetError& e) {
            EXPECT_EQ(e.Message(), expected);
        }
    }
    // With the memory there, the same reads succeed.
    TDynDoubleArr values;
    resp->ReadColumn("sex", values);
    EXPECT_EQ(values.size(), std::size_t(records));
    EXPECT_EQ(values[8], 1.0);
}

} // namespace
