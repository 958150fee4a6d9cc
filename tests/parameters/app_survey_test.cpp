/*
 * Small survey files are written to a temporary folder, opened through the survey classes, and
 * checked for what the record sets, columns, waves and joins then return. SmallSurveyData supplies
 * the content, which a test may change before it is written. The later part builds the file in
 * memory, overwrites 32-bit header fields at positions taken from the writer's layout, and expects
 * the open to throw. Class registration comes before a direct TMUBSurvey::Create, and a survey's
 * file stays in place while the survey is in use, because columns are read from the stream on
 * demand.
 */
#include "parameters/app_survey.h"

#include "datakit/question_tree.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "framework/files.h"
#include "support/msg_dump.h"
#include "survey_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Expected columns are compared with plain equality, so this value has to equal itself, which a
// NaN would not.
constexpr double M = MUZColMissingValue;

// Messages of other kinds are not counted, so a warning alone does not fail an open.
int ErrorCount(const TQORMsgList& messages)
{
    return messages.CountOfKinds({&TQORMsgKind_Error});
}

class AppSurveyTest : public ::testing::Test {
protected:
    // The check inside is an EXPECT because gtest's ASSERT macros return without a value and so
    // cannot be used in a function that returns one. The file name is fixed, so a second call
    // within one test would write over the file of the first survey.
    std::unique_ptr<TMURSurvey> Open(const TSurveyFileData& data)
    {
        const std::string file = Folder.File("s.wsv");
        WriteSurveyFile(file, data);
        auto survey = OpenSurvey(file, Messages);
        EXPECT_EQ(ErrorCount(Messages), 0) << MsgLines(Messages);
        return survey;
    }

    // gtest makes a new fixture object for each test, so files and messages do not carry over.
    // Surveys are locals of the test body and are therefore destroyed before this folder.
    TTempFolder Folder;
    TQORMsgList Messages{100, 100};
};

TEST_F(AppSurveyTest, OpensTheFileAndReadsTheRecordSetsBlockByBlock)
{
    auto survey = Open(SmallSurveyData(false));
    EXPECT_TRUE(survey->ExtendedFeatures);
    EXPECT_EQ(survey->DataProcessed, 45000.5);
    ASSERT_EQ(survey->RecsetList().Count(), 1);
    TMURRecset* resp = survey->GetRecset(0);
    ASSERT_NE(resp, nullptr);
    EXPECT_EQ(resp->GetRecCount(), 5);
    EXPECT_EQ(resp->GetBlockCount(), 2);
    // Ranges are zero-based and include both ends: 0 to 2 is three records, 3 to 4 is two,
    // together the five of the record set.
    EXPECT_EQ(resp->GetBlockRange(0), (TMUBCaseRange{0, 2}));
    EXPECT_EQ(resp->GetBlockRange(1), (TMUBCaseRange{3, 4}));
    EXPECT_EQ(resp->GetMaxBlockSize(), 3);

    // "sex" is absent from the second block: its records read as missing.
    TDynDoubleArr values;
    // The name is given in capitals here and in small letters further down, and both must find the
    // same column.
    resp->ReadColumn("SEX", values);
    EXPECT_EQ(values, (TDynDoubleArr{1, 2, 2, M, M}));
    resp->ReadColumn("age", values);
    EXPECT_EQ(values, (TDynDoubleArr{20, 30, 40, 50, 60}));
    // An unknown name is no error. The five values left from "age" must be replaced by five
    // missing ones, so the result keeps the record count as its length.
    resp->ReadColumn("nosuch", values);
    EXPECT_EQ(values, TDynDoubleArr(5, M));

    TDynByteArr bytes;
    // A byte cannot hold the missing value of the double columns, so 255 takes its place for the
    // two records of the second block.
    resp->ReadByteColumnByName("sex", bytes);
    EXPECT_EQ(bytes, (TDynByteArr{1, 2, 2, 255, 255}));

    // The waves count the records of their block.
    ASSERT_NE(survey->WaveList(), nullptr);
    ASSERT_EQ(survey->WaveList()->Count(), 2);
    EXPECT_EQ(survey->WaveList()->GetItem(0)->RecCount(resp), 3);
    EXPECT_EQ(survey->WaveList()->GetItem(1)->RecCount(resp), 2);
    // The copy must keep its tie to the second block, hence 2 again. It comes back as a base type,
    // so the cast is needed to reach RecCount.
    auto copy = survey->WaveList()->GetItem(1)->CreateCopy();
    EXPECT_EQ(static_cast<TMUZWave&>(*copy).RecCount(resp), 2);

    // Without weights in the definition the list holds the "off" entry only.
    ASSERT_NE(survey->WeightList(), nullptr);
    EXPECT_EQ(survey->WeightList()->Count(), 1);
}

TEST_F(AppSurveyTest, KeepsTheLastDoubleColumnAndReadsItOnce)
{
    auto survey = Open(SmallSurveyData(false));
    TMURRecset* resp = survey->GetRecset(0);
    TDynDoubleArr first;
    resp->ReadColumn("age", first);
    // With the stream gone, only the cached column can still be answered.
    resp->SetStream(nullptr);
    // Starts with two wrong values, so a read that left the array alone would not pass.
    TDynDoubleArr again{1, 2};
    resp->ReadColumn("age", again);
    EXPECT_EQ(again, first);
    // The cache holds one column, "age", so "sex" has to go to the stream and fails there.
    EXPECT_THROW(resp->ReadColumn("sex", again), EStreamReadError);
}

TEST_F(AppSurveyTest, HandsOutTheCachedColumnSharedAndNeverChangesAHeldOne)
{
    auto survey = Open(SmallSurveyData(false));
    TMURRecset* resp = survey->GetRecset(0);
    TDynDoubleArr age;
    TDynDoubleArr sex;
    // These copies are the reference values. Reading "sex" second leaves that column in the cache,
    // so the shared read of "age" that follows has to load it anew.
    resp->ReadColumn("age", age);
    resp->ReadColumn("sex", sex);

    const auto heldAge = resp->ReadColumnShared("age");
    EXPECT_EQ(*heldAge, age);
    // The cached column itself, not a copy.
    EXPECT_EQ(resp->ColumnValues(resp->FindColumn("age")).get(), heldAge.get());
    // Another column while the first is held goes to a buffer of its own.
    const auto heldSex = resp->ReadColumnShared("sex");
    EXPECT_EQ(*heldSex, sex);
    EXPECT_EQ(*heldAge, age);
    EXPECT_NE(heldSex.get(), heldAge.get());
    // An unknown column reads as missing values and leaves the cache alone.
    const auto none = resp->ReadColumnShared("nosuchcolumn");
    EXPECT_EQ(*none, TDynDoubleArr(age.size(), M));
    EXPECT_EQ(resp->ColumnValues(resp->FindColumn("sex")).get(), heldSex.get());

    // Freed, the cache is read again from the stream; the held columns stay as they were.
    resp->ReleaseCachedColumn();
    resp->SetStream(nullptr);
    // The throw shows that the release really emptied the cache: "sex" is not answered from the
    // buffer still held by heldSex.
    EXPECT_THROW(resp->ReadColumnShared("sex"), EStreamReadError);
    EXPECT_EQ(*heldSex, sex);
}

TEST_F(AppSurveyTest, ListsMatchingColumnsSortedOnce)
{
    TSurveyFileData data = SmallSurveyData(false);
    data.Recsets[0] = MakeRecset("resp", {{{"q_b", {1, 2, 3}}, {"q_a", {1, 1, 1}}, {"sex", {1, 2, 1}}},
                                          {{"q_a", {2, 2}}, {"q_c", {3, 3}}, {"sex", {1, 1}}}});
    auto survey = Open(data);
    // "q_a" stands in both blocks but is listed once, "q_b" and "q_c" each come from one block,
    // and "sex" does not fit the pattern. The order is by name, not by position in the file.
    const auto matching = survey->GetRecset(0)->GetColumnsMatching("q_*");
    ASSERT_TRUE(matching.has_value());
    EXPECT_EQ(*matching, (TDynStringArr{"q_a", "q_b", "q_c"}));
    // A pattern without a match gives an empty list, not an empty optional; the dereference relies
    // on that.
    EXPECT_EQ(*survey->GetRecset(0)->GetColumnsMatching("x?"), TDynStringArr{});
}

TEST_F(AppSurveyTest, JoinsThePanelToTheRespondents)
{
    auto survey = Open(SmallSurveyData(true));
    ASSERT_EQ(survey->RecsetList().Count(), 2);
    auto& joins = survey->PanelJoins();
    // The joins run parallel to the record sets. Entry 0 is null because the respondents are what
    // the panel is joined to.
    ASSERT_EQ(joins.size(), 2u);
    EXPECT_EQ(joins[0], nullptr);
    ASSERT_NE(joins[1], nullptr);
    // Respondent 4 has no panel records: an empty range behind its block's panel records.
    EXPECT_EQ(joins[1]->Ranges(), (TMUBCaseRangeArr{{0, 1}, {2, 2}, {3, 4}, {6, 5}, {5, 5}}));
    // The ranges hold 2 + 1 + 2 + 0 + 1 = 6 records, which is the whole panel. The empty one is
    // written as first = last + 1, here 6 and 5.
    EXPECT_EQ(joins[1]->UnassignedCount(), 0);

    TDynDoubleArr minutes;
    survey->GetRecset(1)->ReadColumn("minutes", minutes);
    EXPECT_EQ(minutes, (TDynDoubleArr{10, 20, 30, 40, 50, 60}));

    // Both record sets can be chosen as the base of an analysis.
    TMURDataBasedOnList& choices = survey->DataBasedOnList();
    ASSERT_EQ(choices.Count(), 2);
    // Lookup by name ignores case, and an unknown name or an index one past the end gives null
    // instead of an exception.
    EXPECT_EQ(FindDataBasedOn(choices, "PANEL"), choices.Item(1));
    EXPECT_EQ(FindDataBasedOn(choices, "Resp")->Recset, survey->RecsetList().GetItem(0));
    EXPECT_EQ(FindDataBasedOn(choices, "nosuch"), nullptr);
    EXPECT_EQ(GetDataBasedOnItem(choices, 2), nullptr);
}

TEST_F(AppSurveyTest, HiddenRecordSetsAreNoChoice)
{
    TSurveyFileData data = SmallSurveyData(true);
    const std::string join = "join = respid;";
    // If the definition no longer contained the join text, find would return npos and replace
    // would throw std::out_of_range, so the test cannot pass on an unchanged definition.
    data.DefinitionText.replace(data.DefinitionText.find(join), join.size(), join + " hidden = 1;");
    auto survey = Open(data);
    ASSERT_EQ(survey->DataBasedOnList().Count(), 1);
    EXPECT_EQ(survey->DataBasedOnList().Item(0)->ID, "resp");
}

TEST_F(AppSurveyTest, AnErrorInTheDefinitionRefusesTheSurvey)
{
    // With the panel in the file but not in the definition, the definition's error is still
    // what refuses the survey.
    for (bool panelInFile : {false, true}) {
        TSurveyFileData data = SmallSurveyData(panelInFile);
        data.DefinitionText = SmallDefinition(false);
        // 18 is the length of "wizards = general;". Without this entry the definition has an
        // error.
        data.DefinitionText.replace(data.DefinitionText.find("wizards = general;"), 18, "");
        const std::string file = Folder.File("bad.wsv");
        WriteSurveyFile(file, data);
        RegisterAppSurveyClasses();
        auto survey = TMUBSurvey::Create<TMURSurvey>(file);
        // A try block is used instead of EXPECT_THROW so that the message can be compared as well
        // as the type. With the panel in the file, a check of the record sets made first would
        // report too many of them.
        try {
            survey->Open(file);
            ADD_FAILURE() << "opened";
        } catch (const EQORException& e) {
            EXPECT_EQ(e.RawMessage(), SMURSurvey_LoadError) << panelInFile << e.Message();
        }
    }
}

TEST_F(AppSurveyTest, AMissingFileCannotBeOpened)
{
    RegisterAppSurveyClasses();
    // Creating the survey does not need the file; the failure is expected from Open.
    auto survey = TMUBSurvey::Create<TMURSurvey>(Folder.File("none.wsv"));
    EXPECT_THROW(survey->Open(Folder.File("none.wsv")), EFileOpenError);
}

// A survey whose picture reader takes a given number of bytes and notes where it started.
class TPictureSurvey : public TMURSurvey {
public:
    // The length passed in is ignored on purpose. Reading Consume bytes instead lets a case stop
    // short of the picture's end or run beyond it.
    bool LoadPicture(TQORStream& stream, std::int32_t) override
    {
        PicturePos = stream.GetPosition();
        TDynByteArr sink(Consume);
        stream.ReadBuffer(sink.data(), sink.size());
        return true;
    }
    // Stays -1 when the reader is not called, which is what a file without a picture must show.
    std::int64_t PicturePos = -1;
    std::size_t Consume = 0;

protected:
    // The constructor is protected, so TMUBSurvey needs the friend declaration to build the object
    // in Create.
    explicit TPictureSurvey(std::string fileName) : TMURSurvey(std::move(fileName)) {}
    friend class TMUBSurvey;
};

// One file and what opening it must give: Picture is the number of picture bytes written, Consume
// the number the reader takes, and DateFromHeader tells whether the processing date comes from the
// file's header or from its time stamp.
struct TOpenCase {
    std::uint8_t Version;
    std::size_t Picture;
    std::size_t Consume;
    bool Extended;
    bool DateFromHeader;
};

class AppSurveyVersions : public ::testing::TestWithParam<TOpenCase> {};

TEST_P(AppSurveyVersions, OpenTakesTheFieldsOfTheVersion)
{
    const TOpenCase& c = GetParam();
    // Declared before the survey, so it is destroyed after it.
    TTempFolder folder;
    TSurveyFileData data = SmallSurveyData(false);
    data.Version = c.Version;
    data.Picture.assign(c.Picture, 0x42);
    const std::string file = folder.File("v.wsv");
    const TSurveyFileLayout layout = WriteSurveyFile(file, data);
    TDateTime fileDate = 0;
    ASSERT_TRUE(GetFileDateTime(file, fileDate));

    RegisterAppSurveyClasses();
    auto survey = TMUBSurvey::Create<TPictureSurvey>(file);
    survey->Consume = c.Consume;
    TQORMsgList messages(100, 100);
    survey->Open(file, messages);
    EXPECT_EQ(ErrorCount(messages), 0) << MsgLines(messages);
    EXPECT_EQ(survey->ExtendedFeatures, c.Extended);
    EXPECT_EQ(survey->DataProcessed, c.DateFromHeader ? data.Date : fileDate);
    // The picture's bytes begin right behind its 4-byte length field.
    EXPECT_EQ(survey->PicturePos, c.Picture > 0 ? layout.PictureLengthPos + 4 : -1);
    // The record sets must be found wherever the reader stopped, so the open cannot rely on the
    // stream position LoadPicture leaves behind.
    EXPECT_EQ(survey->GetRecset(0)->GetRecCount(), 5);
}

// Version 0 falls back to the file's time stamp, 5 has the date in the header, and 6 and 8 also
// have the extended features. With a 16-byte picture, taking 2 bytes leaves 14 unread and taking
// 30 runs 14 into what follows.
INSTANTIATE_TEST_SUITE_P(Versions, AppSurveyVersions,
                         ::testing::Values(TOpenCase{0, 0, 0, false, false},
                                           TOpenCase{5, 0, 0, false, true},
                                           TOpenCase{5, 16, 2, false, true},
                                           TOpenCase{5, 16, 30, false, true},
                                           TOpenCase{6, 3, 3, true, true},
                                           TOpenCase{8, 0, 0, true, true}));

// ---------------------------------------------------------------------------------------
// Damaged record-set sections

void Poke32(TDynByteArr& bytes, std::int64_t pos, std::int32_t value)
{
    // Copies in the machine's byte order and works at unaligned positions. The position is not
    // checked, so it must lie at least 4 bytes before the end.
    std::memcpy(bytes.data() + pos, &value, 4);
}

std::int32_t Peek32(const TDynByteArr& bytes, std::int64_t pos)
{
    std::int32_t value;
    std::memcpy(&value, bytes.data() + pos, 4);
    return value;
}

// Fields of the headers the small survey's writer put down ("resp"/"panel", "w1"/"w2").
std::int64_t RecsetField(const TSurveyFileLayout& l, int recset, int field)
{
    const std::int64_t nameLength = recset == 0 ? 4 : 5;
    // The name has a variable length, so the fields behind it move with it. For "resp",
    // rfBlockCount (3) lies at 17 + 1 + 4 + 12 = 34 bytes from the header's start; for "panel" it
    // would be 35.
    return l.Recsets[recset].HeaderPos + 17 + 1 + nameLength + 4 * field;
}
std::int64_t BlockField(const TSurveyFileLayout& l, int recset, int block, int field)
{
    // The fixed 2 is the length of "w1" and "w2"; longer wave names would shift the fields.
    // bfNextBlock (1) lies at 17 + 1 + 2 + 4 = 24.
    return l.Recsets[recset].BlockPos[block] + 17 + 1 + 2 + 4 * field;
}
// The values are multiplied by 4 to give offsets, so the order of the names must be the order of
// the fields in the file.
enum { rfRecCount, rfNextHeader, rfFirstBlock, rfBlockCount };
enum { bfRecCount, bfNextBlock, bfColCount, bfOffsetsOff, bfOffsetsSize, bfNamesOff, bfNamesSize };

struct TChainCase {
    const char* Name;
    bool PanelInFile;       // the file holds the panel's record set
    bool PanelInDefinition; // the definition declares it
    // May be empty, in which case the file is written as built and the fault is the mismatch
    // between file and definition. It gets the bytes by reference and may also shorten them.
    std::function<void(TDynByteArr&, const TSurveyFileLayout&)> Damage;
    const char* Message; // the reader's message, or null for another error of the kit
};

class RecsetChainDamage : public ::testing::TestWithParam<TChainCase> {};

TEST_P(RecsetChainDamage, GivesAClearError)
{
    const TChainCase& c = GetParam();
    TTempFolder folder;
    TSurveyFileData data = SmallSurveyData(c.PanelInFile);
    data.DefinitionText = SmallDefinition(c.PanelInDefinition);
    TSurveyFileImage image = BuildSurveyFile(data);
    if (c.Damage)
        c.Damage(image.Bytes, image.Layout);
    const std::string file = folder.File("d.wsv");
    // Built from a pair of iterators, so zero bytes in the image do not end the string.
    WriteFileAtomic(file, std::string(image.Bytes.begin(), image.Bytes.end()));

    TQORMsgList messages(100, 100);
    try {
        OpenSurvey(file, messages);
        FAIL() << "opened";
    } catch (const EQORException& e) {
        // A case without a message still needs an EQORException, but not the general load error;
        // any other exception type leaves the test and fails it.
        if (c.Message)
            EXPECT_EQ(e.RawMessage(), c.Message) << e.Message();
        else
            EXPECT_NE(e.RawMessage(), SMURSurvey_LoadError) << e.Message();
    }
}

// The undamaged "resp" has two blocks of 3 and 2 records. A block count of 1 or 3 is thus one off
// either way, and a total of 6 or 4 lies just above or below the real 5. The huge sizes and counts
// must end in an error of the kit. The last argument names the cases, and gtest wants such names
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Chains, RecsetChainDamage,
    ::testing::Values(
        TChainCase{"more_recsets_than_declared", true, false, {}, SMURSurvey_TooManyRecsets},
        TChainCase{"fewer_recsets_than_declared", false, true, {}, SMURSurvey_TooFewRecsets},
        TChainCase{"more_blocks_than_declared", false, false,
                   [](TDynByteArr& b, const auto& l) { Poke32(b, RecsetField(l, 0, rfBlockCount), 1); },
                   SMURRecset_TooManyBlocks},
        TChainCase{"fewer_blocks_than_declared", false, false,
                   [](TDynByteArr& b, const auto& l) { Poke32(b, RecsetField(l, 0, rfBlockCount), 3); },
                   SMURSurvey_BlockCountMismatch},
        TChainCase{"block_records_short_of_total", false, false,
                   [](TDynByteArr& b, const auto& l) { Poke32(b, RecsetField(l, 0, rfRecCount), 6); },
                   SMURSurvey_RecordSumMismatch},
        TChainCase{"block_records_beyond_total", false, false,
                   [](TDynByteArr& b, const auto& l) { Poke32(b, RecsetField(l, 0, rfRecCount), 4); },
                   SMURRecset_BlocksExceedRecords},
        TChainCase{"block_chain_loops", false, false,
                   [](TDynByteArr& b, const auto& l) {
                       // The second block points back to the first, so following the chain would
                       // go 0, 1, 0 without end.
                       Poke32(b, BlockField(l, 0, 1, bfNextBlock),
                              Peek32(b, RecsetField(l, 0, rfFirstBlock)));
                   },
                   SMURSurvey_ChainLoop},
        TChainCase{"header_chain_loops", true, true,
                   [](TDynByteArr& b, const auto& l) {
                       // The last header names itself as its successor, the shortest possible
                       // loop.
                       Poke32(b, RecsetField(l, 1, rfNextHeader),
                              static_cast<std::int32_t>(l.Recsets[1].HeaderPos));
                   },
                   SMURSurvey_ChainLoop},
        TChainCase{"next_header_outside_file", true, true,
                   [](TDynByteArr& b, const auto& l) {
                       // The file size is the first position outside the file, so this tests the
                       // exact limit.
                       Poke32(b, RecsetField(l, 0, rfNextHeader), static_cast<std::int32_t>(b.size()));
                   },
                   nullptr},
        TChainCase{"next_block_outside_file", false, false,
                   [](TDynByteArr& b, const auto& l) { Poke32(b, BlockField(l, 0, 0, bfNextBlock), 1 << 30); },
                   nullptr},
        TChainCase{"names_size_beyond_file", false, false,
                   [](TDynByteArr& b, const auto& l) { Poke32(b, BlockField(l, 0, 0, bfNamesSize), 1 << 30); },
                   nullptr},
        TChainCase{"column_count_beyond_directory", false, false,
                   [](TDynByteArr& b, const auto& l) { Poke32(b, BlockField(l, 0, 0, bfColCount), 1 << 28); },
                   nullptr},
        TChainCase{"block_count_beyond_file", false, false,
                   [](TDynByteArr& b, const auto& l) {
                       Poke32(b, RecsetField(l, 0, rfBlockCount), 0x7FFFFFFF);
                   },
                   nullptr},
        TChainCase{"recset_section_truncated", false, false,
                   [](TDynByteArr& b, const auto& l) { b.resize(l.Recsets[0].BlockPos[1] + 10); },
                   nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

// A column block that claims more bytes than the file holds is refused when the column is
// read, without reading past the end.
TEST(AppSurveyColumns, AColumnBlockRunningPastTheFileIsRefused)
{
    TTempFolder folder;
    TSurveyFileData data = SmallSurveyData(false);
    TRecsetData& resp = data.Recsets[0];
    // A plain block of 3 records whose head claims 200,000 values, as the last column of the
    // last block.
    TDynByteArr block{MUZColBlockVersion, cdmPlain, cdlfFlt8, 0xFF, 0x40, 0x0D, 0x03};
    // The count in the head is stored low byte first: 40 0D 03 is 0x030D40, which is 200,000. No
    // values follow the seven bytes.
    resp.Blocks[1].Columns.emplace_back("zz", block);
    const std::string file = folder.File("c.wsv");
    WriteSurveyFile(file, data);
    TQORMsgList messages(100, 100);
    // Opening succeeds because the column's content is not decoded until it is read.
    auto survey = OpenSurvey(file, messages);
    TDynDoubleArr values;
    EXPECT_THROW(survey->GetRecset(0)->ReadColumn("zz", values), EMUZColDataError);
}

} // namespace
