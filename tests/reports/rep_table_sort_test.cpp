// Sorting a computed table of the demo survey: every shown figure stays with its own line
// labels, and the keys follow the lines when the table is flipped.
#include "rep_table_fixture.h"

#include "parameters/question_par.h"
#include "reports/rep_file.h"
#include "reports/rep_table_calc.h"
#include "results/res_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

class RepTableSort : public ::testing::Test {
protected:
    ScopedLanguage English{"enu"};
    TTableFixture F{DemoReportSurvey()};
};

} // namespace

// Sex nested with age groups in the rows, the regions in the columns, both margins; the rows
// sorted by the Centre column and then by the age labels. Flipped, the same keys sort the
// columns: every count stays under its own sex and age labels, in the keys' order.
TEST_F(RepTableSort, AFlippedTableSortsItsColumnsByTheKeysOfItsRows)
{
    auto& sex = F.Question({"sex"});
    auto& age = F.Question({"agegrp"});
    auto& region = F.Question({"region"});
    TMURParStats& stats = F.Stats({&TMUZStatCntW::Class()});
    stats.RowMargins = true;
    stats.ColMargins = true;
    TMURRepElemTable& t = *F.Table;
    t.AddRowParam(&sex, false);
    t.AddRowParam(&age, false);
    t.AddColParam(&region, false);
    t.AddColParam(&stats, false);
    t.BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
    // Grid: sex and age labels in columns 1 and 2, the total in 3, the regions in 4..8.
    ASSERT_EQ(t.FirstDataCol(), 3);
    ASSERT_EQ(t.GetCellText(8, 2), "Centre");
    std::map<std::pair<std::string, std::string>, std::string> centre;
    std::string group;
    for (int r = t.FirstDataRow(); r < t.GetVisibleRowCount(); ++r) {
        if (!t.GetCellText(1, r).empty())
            group = t.GetCellText(1, r);
        if (t.GetCellObject(8, r) && dynamic_cast<TMURRes*>(t.GetCellObject(8, r)))
            centre[{group, t.GetCellText(2, r)}] = t.GetCellText(8, r);
    }
    auto& keys = *t.SortParams().ColKeys;
    keys.AddNew(t.CreateSortKey(MURSortOrientRows, 8, MURSortAscending));
    keys.AddNew(t.CreateSortKey(MURSortOrientRows, 2, MURSortDescending));
    t.ApplySortKeys();

    // The flip of the table command: the parameters change sides, the keys go with them.
    t.SwapRowAndColParams();
    t.SortParams().Transpose(true);
    t.BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
    t.ApplySortKeys();
    ASSERT_EQ(t.SortParams().RowKeys->Count(), 2);
    ASSERT_EQ(t.SortParams().ColKeys->Count(), 0);

    // Header rows: sex in 2, age in 4; the Centre counts in row 11; the total stays in column 3.
    const int centreRow = 11;
    ASSERT_EQ(t.GetCellText(1, centreRow), "Centre");
    EXPECT_EQ(t.GetCellText(3, 1), "Total");
    std::vector<std::string> ages;
    int shown = 0;
    for (int c = t.FirstDataCol() + 1; c < t.GetVisibleColCount(); ++c) {
        if (!t.GetCellText(c, 2).empty())
            group = t.GetCellText(c, 2);
        const std::string label = t.GetCellText(c, 4);
        ages.push_back(group + " " + label);
        const auto known = centre.find({group, label});
        ASSERT_NE(known, centre.end()) << group << " " << label;
        EXPECT_EQ(t.GetCellText(c, centreRow), known->second) << group << " " << label;
        ++shown;
    }
    EXPECT_EQ(shown, 10);
    // Ascending Centre counts; the two zero counts of men by falling age labels.
    EXPECT_EQ(ages, (std::vector<std::string>{"male 60+", "male 35-44", "male 25-34", "male 45-59",
                                              "male 15-24", "female 15-24", "female 25-34",
                                              "female 45-59", "female 60+", "female 35-44"}));
}

namespace {

// The order of one range of lines after a sort, from the rule for undefined values and the
// stable sort: the not-computable, then the not-applicable, then the not-defined values are
// moved to the end of the range, each pass exchanging the last line that is not the marker with
// the nearest one above it that is; the rest is sorted keeping the order the passes left.
std::vector<int> SortedRange(std::vector<int> lines, const std::vector<double>& valueOf, int direction)
{
    const auto value = [&](int line) { return valueOf[static_cast<std::size_t>(line)]; };
    const int first = 0;
    int last = static_cast<int>(lines.size()) - 1;
    for (const double marker : {-1.7e308, -1.600009e308, -1.600008e308}) {
        int j = last;
        for (;;) {
            while (last > first && value(lines[static_cast<std::size_t>(last)]) == marker)
                --last;
            if (last == first)
                break;
            j = std::min(j, last) - 1;
            while (j >= first && value(lines[static_cast<std::size_t>(j)]) != marker)
                --j;
            if (j < first)
                break;
            std::swap(lines[static_cast<std::size_t>(j)], lines[static_cast<std::size_t>(last)]);
            --last;
        }
    }
    std::stable_sort(lines.begin(), lines.begin() + last + 1, [&](int a, int b) {
        return direction == MURSortAscending ? value(a) < value(b) : value(a) > value(b);
    });
    return lines;
}

} // namespace

// A list of two questions in the rows, the first numeric, and by region the count, the column
// mean and the row percentage. The mean stands beside the numeric question's first response
// only (blank beside the others) and cannot be computed for the age groups ("--" beside the
// first, blank beside the others); the row percentages hold ties. Each question's lines are
// sorted on their own below its heading line, which stays.
TEST_F(RepTableSort, UndefinedFiguresGoLastAndTiesKeepTheirOrderWithinEachQuestion)
{
    auto& list = F.Question({"tvhours", "agegrp"});
    auto& region = F.Question({"region"});
    TMURParStats& stats = F.Stats({&TMUZStatCntW::Class(), &TMUZStatMeanCol::Class(), &TMUZStatPctRow::Class()});
    stats.SigMeans = false;
    TMURRepElemTable& t = *F.Table;
    t.AddRowParam(&list, false);
    t.AddColParam(&region, false);
    t.AddColParam(&stats, false);
    t.BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
    // Columns: North's count, mean and row percentage in 2..4. Rows: the hours heading in 4,
    // hours 0..9 in 5..14, the age heading in 15, the age groups in 16..20.
    ASSERT_EQ(t.FirstDataCol(), 2);
    ASSERT_EQ(t.GetCellText(2, 2), "North");
    ASSERT_EQ(t.GetCellText(3, 3), "Col Mean");
    ASSERT_EQ(t.GetCellText(4, 3), "Row %");
    ASSERT_EQ(t.GetRowCount(), 21);
    ASSERT_EQ(t.GetCellText(1, 15), "Age");
    const std::vector<std::vector<int>> blocks = {{5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {16, 17, 18, 19, 20}};
    // What the cells show: a mean beside hours 0 only; "--" beside the first age group.
    EXPECT_NE(t.StoredCell(3, 5).Text.find_first_of("0123456789"), std::string::npos);
    EXPECT_EQ(t.StoredCell(3, 16).Value, -1.7e308);
    EXPECT_EQ(t.StoredCell(3, 17).Value, -1.600009e308);

    for (const int col : {3, 4, 2})
        for (const int direction : {MURSortAscending, MURSortDescending}) {
            SCOPED_TRACE("column " + std::to_string(col) + (direction == MURSortAscending ? " up" : " down"));
            std::vector<double> values(static_cast<std::size_t>(t.GetRowCount()));
            for (int r = 0; r < t.GetRowCount(); ++r)
                values[static_cast<std::size_t>(r)] = t.StoredCell(col, r).Value;
            std::vector<int> expected = {1, 2, 3, 4};
            for (const std::vector<int>& block : blocks) {
                const std::vector<int> sorted = SortedRange(block, values, direction);
                expected.insert(expected.end(), sorted.begin(), sorted.end());
                if (&block == &blocks.front())
                    expected.push_back(15);
            }
            t.SortParams().ColKeys->Clear();
            t.SortParams().ColKeys->AddNew(t.CreateSortKey(MURSortOrientRows, col, direction));
            t.ApplySortKeys();
            std::vector<int> shown;
            for (int v = 1; v < t.GetVisibleRowCount(); ++v)
                shown.push_back(t.GetDataRow(v));
            EXPECT_EQ(shown, expected);
        }
    // Figures written out for the two columns whose undefined values move: the mean keeps hours
    // 0 first (the one value) and moves "--" behind the blanks, whose order the exchange changes.
    t.SortParams().ColKeys->Clear();
    t.SortParams().ColKeys->AddNew(t.CreateSortKey(MURSortOrientRows, 3, MURSortAscending));
    t.ApplySortKeys();
    std::vector<std::string> ages;
    for (int v = 16; v < t.GetVisibleRowCount(); ++v)
        ages.push_back(t.GetCellText(1, v));
    EXPECT_EQ(ages, (std::vector<std::string>{"60+ [--]", "25-34 [--]", "35-44 [--]", "45-59 [--]", "15-24 [--]"}));
}

namespace {

// The label of each stored data column on one header row: a merged label stands over the
// first column of its group and holds for the columns after it.
std::vector<std::string> ColumnLabels(const TMURRepElemTable& t, int headerRow)
{
    std::vector<std::string> labels(static_cast<std::size_t>(t.GetColCount()));
    std::string last;
    for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c) {
        if (!t.StoredCell(c, headerRow).Text.empty())
            last = t.StoredCell(c, headerRow).Text;
        labels[static_cast<std::size_t>(c)] = last;
    }
    return labels;
}

// The row labels in the order shown.
std::vector<std::string> ShownRowLabels(const TMURRepElemTable& t)
{
    std::vector<std::string> shown;
    for (int v = t.FirstDataRow(); v < t.GetVisibleRowCount(); ++v)
        shown.push_back(t.StoredCell(1, t.GetDataRow(v)).Text);
    return shown;
}

} // namespace

// Sex by age in the columns, the regions in the rows; the rows sorted by the count of men of
// 35-44 falling, and where that ties (two regions count no man of that age) by the count of
// women of 60+ falling. The keys name their columns by sex and age in that nesting. Nested the
// other way round (age by sex) the same columns stand elsewhere and list their elements in the
// other order; the keys still find them and the rows keep their order. Saved, read back and
// calculated again, the table shows the same order.
TEST_F(RepTableSort, KeysFindTheirColumnsWhenTheNestingIsReversed)
{
    auto& sex = F.Question({"sex"});
    auto& age = F.Question({"agegrp"});
    auto& region = F.Question({"region"});
    TMURParStats& stats = F.Stats({&TMUZStatCntW::Class()});
    TMURRepElemTable& t = *F.Table;
    t.AddRowParam(&region, false);
    t.AddColParam(&sex, false);
    t.AddColParam(&age, false);
    t.AddColParam(&stats, false);
    t.BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
    // Header rows: sex labels in 2, age labels in 4; the region heading in row 6, the regions
    // below it.
    ASSERT_EQ(t.FirstDataCol(), 2);
    ASSERT_EQ(t.FirstDataRow(), 6);
    ASSERT_EQ(t.StoredCell(1, 6).Text, "Region");
    const std::vector<std::string> sexOf = ColumnLabels(t, 2);
    const std::vector<std::string> ageOf = ColumnLabels(t, 4);
    std::map<std::string, double> count; // "sex age region" -> the count shown
    int menOf35 = -1, womenOf60 = -1;
    for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c) {
        const std::string& s = sexOf[static_cast<std::size_t>(c)];
        const std::string& a = ageOf[static_cast<std::size_t>(c)];
        if (s == "male" && a == "35-44")
            menOf35 = c;
        if (s == "female" && a == "60+")
            womenOf60 = c;
        for (int r = t.FirstDataRow() + 1; r < t.GetRowCount(); ++r)
            count[s + " " + a + " " + t.StoredCell(1, r).Text] = t.StoredCell(c, r).Value;
    }
    ASSERT_GE(menOf35, 0);
    ASSERT_GE(womenOf60, 0);

    // The regions in their stored order, sorted by the two counts, both falling; a tie of both
    // keeps the stored order. The heading stays above them.
    std::vector<std::string> regions;
    for (int r = t.FirstDataRow() + 1; r < t.GetRowCount(); ++r)
        regions.push_back(t.StoredCell(1, r).Text);
    std::stable_sort(regions.begin(), regions.end(), [&](const std::string& x, const std::string& y) {
        const double x1 = count["male 35-44 " + x], y1 = count["male 35-44 " + y];
        if (x1 != y1)
            return x1 > y1;
        return count["female 60+ " + x] > count["female 60+ " + y];
    });
    std::vector<std::string> expected = {"Region"};
    expected.insert(expected.end(), regions.begin(), regions.end());
    // The first key must tie somewhere for the second to show.
    ASSERT_EQ(count["male 35-44 North"], 0);
    ASSERT_EQ(count["male 35-44 Centre"], 0);
    ASSERT_NE(count["female 60+ North"], count["female 60+ Centre"]);

    auto& keys = *t.SortParams().ColKeys;
    keys.AddNew(t.CreateSortKey(MURSortOrientRows, menOf35, MURSortDescending));
    keys.AddNew(t.CreateSortKey(MURSortOrientRows, womenOf60, MURSortDescending));
    t.ApplySortKeys();
    EXPECT_EQ(ShownRowLabels(t), expected);

    t.ColParams().Clear();
    t.AddColParam(&age, false);
    t.AddColParam(&sex, false);
    t.AddColParam(&stats, false);
    t.BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
    t.ApplySortKeys();
    const std::vector<std::string> ageNow = ColumnLabels(t, 2);
    const std::vector<std::string> sexNow = ColumnLabels(t, 4);
    ASSERT_EQ(keys.Count(), 2);
    const auto named = [&](int key) {
        const int line = keys.GetSortDataInfo(key)->MatchedLine;
        return line < t.FirstDataCol() ? std::string("none")
                                       : sexNow[static_cast<std::size_t>(line)] + " " + ageNow[static_cast<std::size_t>(line)];
    };
    EXPECT_EQ(named(0), "male 35-44");
    EXPECT_EQ(named(1), "female 60+");
    EXPECT_EQ(ShownRowLabels(t), expected);

    std::string saved;
    F.Report.SaveToStream(saved);
    auto messages = MURCreateReportMsgList();
    TMURRep back(&F.Survey);
    back.LoadFromStream(saved, *messages);
    EXPECT_EQ(messages->Count(), 0);
    auto& read = *static_cast<TMURRepElemTable*>(back.Root().GetChild(0)->GetChild(0));
    EXPECT_EQ(ShownRowLabels(read), expected);
    read.BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(read), TMURTableCalcResult::Calculated);
    read.ApplySortKeys();
    EXPECT_EQ(ShownRowLabels(read), expected);
    EXPECT_EQ(read.SortParams().ColKeys->Count(), 2);
}
