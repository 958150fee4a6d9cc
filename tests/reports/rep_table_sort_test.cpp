// Sorting a computed table of the demo survey: every shown figure stays with its own line
// labels, and the keys follow the lines when the table is flipped.
#include "rep_table_fixture.h"

#include "parameters/question_par.h"
#include "reports/rep_table_calc.h"
#include "results/res_sort.h"

#include <gtest/gtest.h>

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
