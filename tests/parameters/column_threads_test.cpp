// Columns decoded on several threads: the blocks of a column, and the columns asked for
// together, give the same values bit for bit with any number of threads, and a damaged block
// raises the error of the first damaged block whatever the threads, keeping nothing decoded.
#include "parameters/analysis_recsets.h"

#include "datakit/storage/column_decoder.h"
#include "survey_fixture.h"
#include "support/thread_count.h"
#include "surveywriter/column_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Definition(int waves)
{
    std::string text = "def environ languages = plk, enu; end;\r\n"
                       "def survey namespace = tests; id = threads; name = \"Threads\"; "
                       "wizards = general; end;\r\n"
                       "def recordset id = resp; name = \"Respondents\";\r\n"
                       "  def files colSpec = \"r.col\"; dataFile = \"r.dat\"; end; end;\r\n"
                       "def waves\r\n";
    for (int w = 1; w <= waves; ++w)
        text += "  def wave id = w" + std::to_string(w) + "; name = \"W" + std::to_string(w) +
                "\"; dateStart = 2024/1/" + std::to_string(w) + "; dateEnd = 2024/1/" +
                std::to_string(w) + "; end;\r\n";
    return text + "end;\r\n"
                  "def data\r\n"
                  "  def question id = q; name = \"Q\";\r\n"
                  "    def responseList column = zlib;\r\n"
                  "      def response id = a; name = \"A\"; code = 1; end;\r\n"
                  "    end;\r\n"
                  "  end;\r\n"
                  "end;\r\n";
}

// The columns and how each is stored: plain doubles, a zlib code stream, run-length and
// index codes, and one that the second block lacks.
struct TColumnKind {
    const char* Name;
    TMUZColDataLayoutFormat Layout;
    TMUZColDataCompressionFormat Compression;
};
constexpr TColumnKind Kinds[] = {
    {"plain", cdlfFlt8, cdcfNoCompression},
    {"zlib", cdlfUInt1, cdcfZLib},
    {"runs", cdlfSInt2, cdcfRLE_1_8},
    {"index", cdlfBit4, cdcfIDX_4},
    {"gaps", cdlfUInt1, cdcfZLib},
};

// The value of the column at a record (codes 1..9 and missing values, or any double).
double ValueAt(std::size_t kind, std::mt19937_64& random)
{
    std::uniform_int_distribution<int> code(0, 9);
    if (kind == 0)
        return std::ldexp(static_cast<double>(random() >> 11), -20);
    const int c = code(random);
    if (kind == 2 && c < 6)
        return 1; // long runs of the first value
    return c == 0 ? MUZColMissingValue : c;
}

// A survey of blocks with the given record counts; expected receives each column's values
// over the record set as the reader must give them.
TSurveyFileData Survey(const std::vector<int>& blocks,
                       std::map<std::string, std::vector<double>>& expected)
{
    std::mt19937_64 random(63);
    TSurveyFileData data;
    data.DefinitionText = Definition(static_cast<int>(blocks.size()));
    data.Date = 45000.5;
    TRecsetData recset;
    recset.Name = "resp";
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        TRecsetBlockData block;
        block.Name = "w" + std::to_string(b + 1);
        block.RecordCount = blocks[b];
        for (std::size_t k = 0; k < std::size(Kinds); ++k) {
            std::vector<double>& all = expected[Kinds[k].Name];
            std::vector<double> values(static_cast<std::size_t>(blocks[b]));
            for (double& v : values)
                v = ValueAt(k, random);
            if (k == 4 && b == 1) {
                all.insert(all.end(), values.size(), MUZColMissingValue);
                continue;
            }
            all.insert(all.end(), values.begin(), values.end());
            block.Columns.emplace_back(Kinds[k].Name,
                                       EncodeColumnBlock(values, Kinds[k].Layout,
                                                         Kinds[k].Compression));
        }
        recset.Blocks.push_back(std::move(block));
    }
    data.Recsets.push_back(std::move(recset));
    return data;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

std::uint8_t ByteOf(double v)
{
    return v == MUZColMissingValue ? MUZColMissingByte : static_cast<std::uint8_t>(v);
}

TMURRecset& Respondents(TMURSurvey& survey)
{
    return *dynamic_cast<TMURRecset*>(survey.RecsetList()[0]);
}

struct TCountCase {
    int Records;
    std::vector<int> Blocks;
};

// The survey of the case's blocks, opened, with the values each column must give.
class ColumnThreads : public ::testing::TestWithParam<TCountCase> {
protected:
    void SetUp() override
    {
        const std::string file = Folder.File("threads.wsv");
        WriteSurveyFile(file, Survey(GetParam().Blocks, Expected));
        Opened = OpenSurvey(file, Messages);
        ASSERT_EQ(Respondents(*Opened).GetRecCount(), GetParam().Records);
    }

    TTempFolder Folder;
    std::map<std::string, std::vector<double>> Expected;
    TQORMsgList Messages{100, 100};
    std::unique_ptr<TMURSurvey> Opened;
};

TEST_P(ColumnThreads, EveryThreadCountDecodesTheSameValues)
{
    TMURRecset& recset = Respondents(*Opened);

    std::vector<const TMURCol*> cols;
    for (const TColumnKind& kind : Kinds)
        cols.push_back(recset.FindColumn(kind.Name));
    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        const TThreads scope(threads);
        recset.ReleaseCachedColumn();
        const std::int64_t before = MURColumnDecodes();
        const auto together = recset.ColumnsValues(cols);
        EXPECT_EQ(MURColumnDecodes() - before, std::int64_t(std::size(Kinds)));
        for (std::size_t k = 0; k < std::size(Kinds); ++k) {
            SCOPED_TRACE(Kinds[k].Name);
            const std::vector<double>& want = Expected[Kinds[k].Name];
            EXPECT_TRUE(SameBits(*together[k], want));
            recset.ReleaseCachedColumn();
            EXPECT_TRUE(SameBits(*recset.ColumnValues(cols[k]), want));
            TDynByteArr bytes;
            recset.ReadByteColumn(cols[k], bytes);
            if (k > 0) {
                ASSERT_EQ(bytes.size(), want.size());
                for (std::size_t r = 0; r < want.size(); ++r)
                    if (bytes[r] != ByteOf(want[r])) {
                        ADD_FAILURE() << "byte of record " << r;
                        break;
                    }
            }
        }
    }
}

TEST_P(ColumnThreads, TheTableFormNamesEachRecordsValue)
{
    const TCountCase& c = GetParam();
    TMURRecset& recset = Respondents(*Opened);
    std::vector<std::string> names;
    for (const TColumnKind& kind : Kinds)
        names.push_back(kind.Name);
    names.push_back("nosuch");
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        const TThreads scope(threads);
        const std::vector<TMUBColumnIndexes> forms = recset.ReadColumnsIndexes(names);
        ASSERT_EQ(forms.size(), names.size());
        // Plain values have no table, nor has a column the record set lacks.
        EXPECT_FALSE(forms.front().Valid);
        EXPECT_FALSE(forms.back().Valid);
        for (std::size_t k = 1; k + 1 < names.size(); ++k) {
            SCOPED_TRACE(names[k]);
            const TMUBColumnIndexes& form = forms[k];
            ASSERT_TRUE(form.Valid);
            ASSERT_EQ(form.Index.size(), static_cast<std::size_t>(c.Records));
            ASSERT_EQ(form.Tables.size(), c.Blocks.size());
            const std::vector<double>& want = Expected[names[k]];
            for (std::int32_t b = 0; b < recset.GetBlockCount(); ++b) {
                const TMUBCaseRange range = recset.GetBlockRange(b);
                const std::vector<double>& table = form.Tables[static_cast<std::size_t>(b)];
                for (std::int32_t r = range.First; r <= range.Last; ++r) {
                    const auto i = static_cast<std::size_t>(r);
                    ASSERT_LT(form.Index[i], table.size()) << "record " << r;
                    ASSERT_EQ(std::memcmp(&table[form.Index[i]], &want[i], sizeof(double)), 0)
                        << "record " << r;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    RecordCounts, ColumnThreads,
    ::testing::Values(TCountCase{1, {1}}, TCountCase{65535, {65535}},
                      TCountCase{65536, {30000, 0, 35536}},
                      TCountCase{65537, {65536, 1}},
                      TCountCase{200000, {70000, 65536, 1, 64463}}),
    [](const ::testing::TestParamInfo<TCountCase>& info) {
        return std::to_string(info.param.Records);
    });

// Damages the code stream of a zlib-free index column so that record r of the block names
// table entry index, which the table lacks.
void BadIndexAt(TDynByteArr& block, std::size_t record, std::uint8_t index)
{
    const TMUZColBlockHead head = ReadColBlockHead(block);
    block[head.CodesPos + record] = index;
}

TEST(ColumnThreadsDamage, TheFirstDamagedBlockRaisesWithAnyThreadsAndNothingIsKept)
{
    // Six blocks of 20,000 records; the third and the fifth name table entries that do not
    // exist, each another one.
    TTempFolder folder;
    TSurveyFileData data;
    data.DefinitionText = Definition(6);
    data.Date = 45000.5;
    TRecsetData recset;
    recset.Name = "resp";
    std::vector<double> good;
    for (int b = 0; b < 6; ++b) {
        std::vector<double> values(20000);
        for (std::size_t r = 0; r < values.size(); ++r)
            values[r] = static_cast<double>((r * 7 + static_cast<std::size_t>(b)) % 5 + 1);
        good.insert(good.end(), values.begin(), values.end());
        TRecsetBlockData block;
        block.Name = "w" + std::to_string(b + 1);
        block.RecordCount = 20000;
        block.Columns.emplace_back("good", EncodeColumnBlock(values, cdlfUInt1, cdcfZLib));
        TDynByteArr damaged = EncodeColumnBlock(values, cdlfUInt1, cdcfIDX_8);
        if (b == 2)
            BadIndexAt(damaged, 15000, 200);
        if (b == 4)
            BadIndexAt(damaged, 10, 201);
        block.Columns.emplace_back("bad", std::move(damaged));
        recset.Blocks.push_back(std::move(block));
    }
    data.Recsets.push_back(std::move(recset));
    const std::string file = folder.File("damaged.wsv");
    WriteSurveyFile(file, data);
    TQORMsgList messages(100, 100);
    const auto survey = OpenSurvey(file, messages);
    TMURRecset& resp = Respondents(*survey);
    const TMURCol* goodCol = resp.FindColumn("good");
    const TMURCol* badCol = resp.FindColumn("bad");

    const auto expectFirstBlocksError = [](const auto& read) {
        try {
            read();
            ADD_FAILURE() << "the damaged column was read";
        } catch (const EMUZColDataError& e) {
            EXPECT_EQ(e.RawMessage(), SMUZColData_BadIndex);
            EXPECT_EQ(e.Args(), (TDynStringArr{"200", "5"}));
        }
    };
    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        const TThreads scope(threads);
        // The good column fills the cache, whose buffer the damaged column then takes over:
        // after the failure neither the damaged column nor the overwritten one is answered
        // from it.
        resp.ColumnValues(goodCol);
        expectFirstBlocksError([&] { resp.ColumnValues(badCol); });
        expectFirstBlocksError([&] { resp.ColumnValues(badCol); });
        const std::int64_t before = MURColumnDecodes();
        EXPECT_TRUE(SameBits(*resp.ColumnValues(goodCol), good));
        EXPECT_EQ(MURColumnDecodes() - before, 1);
        expectFirstBlocksError([&] { resp.ColumnsValues({goodCol, badCol}); });
        expectFirstBlocksError([&] {
            TDynByteArr bytes;
            resp.ReadByteColumn(badCol, bytes);
        });
        const auto again = resp.ColumnsValues({goodCol});
        EXPECT_TRUE(SameBits(*again[0], good));
    }
}

} // namespace
