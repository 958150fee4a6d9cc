// The chart element over a small table of result cells on the demo survey: which lines are
// plotted, series and points, axes by statistic family, the block read and written (with
// its damaged forms), printing into the picture rectangle and the workbook export.
#include "reports/rep_chart.h"

#include "datakit/questions.h"
#include "datakit/responses.h"
#include "datakit/stat_kinds.h"
#include "datakit/survey_info.h"
#include "datakit/undefined_values.h"
#include "framework/chart.h"
#include "framework/codepage.h"
#include "framework/workbook.h"
#include "framework/workbook_reader.h"
#include "parameters/press_fixture.h"
#include "parameters/stats_par.h"
#include "rep_fixture.h"
#include "results/gen_elems.h"
#include "results/press_elems.h"
#include "results/res_cell.h"
#include "results/selectors.h"
#include "support/zip_parts.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>

namespace {

// A table of result cells as a chart reads it: column 0 and row 0 hold the captions, the
// result cells start at (1, 1). Columns are statistic elements, rows the responses of sex
// and agegrp.
class TChartTable : public TMURRepElem, public IMURChartTableSource {
public:
    TChartTable(TMURRepElem* parent, TMURSurvey* survey)
        : TMURRepElem(parent, survey), Cols(survey, false), Rows(survey, false)
    {
    }
    std::string GetKindCaption() const override { return "<PLK>Tabela<ENU>Table"; }
    std::string GetKindName(bool shortForm) const override { return shortForm ? "T" : "Table"; }

    // Builds only counts the calls, because tests lay the cells out themselves through Layout().
    // The first test checks that the chart asked for the grid at least once.
    void EnsureGridBuilt() override { ++Builds; }
    // The 1 is the caption column, so data columns run from 1 to VisibleColCount() - 1. Rows are
    // counted the same way, and the loops in the tests rely on it.
    int VisibleColCount() const override { return 1 + static_cast<int>(ColElems.size()); }
    int VisibleRowCount() const override { return 1 + static_cast<int>(RowElems.size()); }
    bool FindFirstResultCell(int& col, int& row) const override
    {
        // The position is set even when the table is empty, so the return value alone tells
        // whether there is a result cell there.
        col = 1;
        row = 1;
        return !ColElems.empty() && !RowElems.empty();
    }
    TQORObject* GetCellObject(int col, int row) const override
    {
        // Caption cells have no object. There is no upper check, so col and row must lie within
        // the grid last built by Layout(). The result can also be null inside the grid when a test
        // has reset that cell.
        if (col < 1 || row < 1)
            return nullptr;
        return Cells[Index(col, row)].get();
    }
    // Unlike GetCellObject there is no caption check: col and row must be at least 1, as Index()
    // subtracts 1 before converting to an unsigned type.
    double GetCellValue(int col, int row) const override { return Values[Index(col, row)]; }
    std::string GetColCaption(int col) const override { return ColCaptions[static_cast<std::size_t>(col - 1)]; }
    std::string GetRowCaption(int row) const override { return RowCaptions[static_cast<std::size_t>(row - 1)]; }
    // The interface hands out a changeable list from a const method, hence the cast. It is the
    // same Cols that the fixtures fill with AddRef.
    TMURParList& ColParams() const override { return const_cast<TMURParList&>(Cols); }
    TMURParList& RowParams() const override { return const_cast<TMURParList&>(Rows); }

    // Lays the cells out again (as a recalculation does): one cell per element pair, all
    // values 0 until set.
    void Layout()
    {
        // Must run after any change to ColElems or RowElems. Index() uses the current row count,
        // so old cells and values would be looked up in the wrong places or past the end.
        Cells.clear();
        Values.assign(ColElems.size() * RowElems.size(), 0.0);
        // Columns are the outer loop so that the push_back order agrees with Index(): the whole
        // first column, then the second.
        for (TMURResElem* c : ColElems)
            for (TMURResElem* r : RowElems) {
                auto cell = std::make_unique<TMURRes>(Survey(), nullptr, nullptr);
                // A null column element leaves the cell with its row element alone, which is how a
                // cell without a statistic is made.
                if (c)
                    cell->AddColElem(std::make_unique<TMURResElemRef>(Survey(), c));
                cell->AddRowElem(std::make_unique<TMURResElemRef>(Survey(), r));
                Cells.push_back(std::move(cell));
            }
    }
    void Set(int col, int row, double value)
    {
        // The value is kept twice, in Values for GetCellValue and in the cell object for code that
        // reads the object. Both must change together. The cell may have been reset, in which case
        // just Values is updated.
        Values[Index(col, row)] = value;
        if (TMURRes* cell = Cells[Index(col, row)].get())
            cell->Value = value;
    }
    std::size_t Index(int col, int row) const
    {
        // Column-major and 0-based. With 11 rows, cell (2, 3) is at 1 * 11 + 2 = 13.
        return static_cast<std::size_t>(col - 1) * RowElems.size() + static_cast<std::size_t>(row - 1);
    }

    TMURParList Cols;
    TMURParList Rows;
    std::vector<TMURResElem*> ColElems; // null: a column whose cells have no statistic
    std::vector<TMURResElem*> RowElems;
    std::vector<std::string> ColCaptions;
    std::vector<std::string> RowCaptions;
    std::vector<std::unique_ptr<TMURRes>> Cells; // column by column
    std::vector<double> Values;
    int Builds = 0;
};

// The indexes of the flags that are set.
std::vector<int> Plotted(const std::vector<bool>& flags)
{
    // Index 0 is the caption line, so the results can be compared directly with grid columns and
    // rows: {false, true, true} gives {1, 2}.
    std::vector<int> lines;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            lines.push_back(static_cast<int>(i));
    return lines;
}

std::string Block(const TMURRepElem& elem)
{
    // WriteDef appends to the string, so it starts out empty. Tests compare the whole text to show
    // that reading and writing a chart loses nothing.
    std::string out;
    elem.WriteDef(out, 0);
    return out;
}

// Builds a report holding one TChartTable with three statistic columns and a row for each response
// of two questions, every value defined. Tests then add charts under the table with AddChart().
// Report owns the table and the table owns its charts, while Elems owns the result elements that
// the table holds as plain pointers.
class RepChart : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestParameters();
        TMURSurvey& survey = DemoReportSurvey();
        // SetUp is also called again inside a test to get a fresh table. This assignment destroys
        // the old report, and the old table with it, while the StatsPar it refers to still exists;
        // StatsPar is replaced further down.
        Report = std::make_unique<TMURRep>(&survey);
        auto table = std::make_unique<TChartTable>(&Report->Root(), &survey);
        Table = static_cast<TChartTable*>(Report->Root().AddChild(std::move(table)));
        Table->Number = 1;
        // Count, a percentage and a mean in the columns.
        TMUZStatList& stats = survey.Info()->StatList();
        // Takes the first statistic of each family and stops, so column 1 is a count and column 2
        // a percentage. The axis test depends on this order.
        for (const TMUZStatClass* family : {&TMUZStatCnt::Class(), &TMUZStatPct::Class()})
            for (int i = 0; i < stats.Count(); ++i)
                if (stats.GetItem(i)->InheritsFrom(*family)) {
                    AddCol(stats.GetItem(i));
                    break;
                }
        // Column 3 is the first statistic that belongs to neither family.
        for (int i = 0; i < stats.Count(); ++i)
            if (!stats.GetItem(i)->InheritsFrom(TMUZStatCnt::Class()) &&
                !stats.GetItem(i)->InheritsFrom(TMUZStatPct::Class())) {
                AddCol(stats.GetItem(i));
                break;
            }
        // If the survey lacked one of the families a column would be missing, and the column
        // numbers used in the tests would no longer fit.
        ASSERT_EQ(Table->ColElems.size(), 3u);
        for (const char* id : {"sex", "agegrp"}) {
            TMUZQuestion* q = survey.Data()->FindQuestion(id, false);
            for (int i = 0; i < q->Responses().GetCount(); ++i) {
                // The table keeps a plain pointer to the element. Growing Elems moves the
                // unique_ptrs but not the elements, so pointers taken earlier stay valid.
                Elems.push_back(std::make_unique<TMURResVarVal>(&survey, q->Responses().GetResponse(i),
                                                                nullptr, q, i, nullptr));
                Table->RowElems.push_back(Elems.back().get());
                Table->RowCaptions.push_back(std::string(id) + " " + std::to_string(i));
            }
        }
        StatsPar = std::make_unique<TMURParStats>(&survey);
        // With a parameter in the columns, a selection of some columns can be kept as column
        // selectors. The rows get none here; tests that need row selectors add one themselves.
        Table->Cols.AddRef(StatsPar.get());
        Table->Layout();
        for (int c = 1; c <= 3; ++c)
            for (int r = 1; r < Table->VisibleRowCount(); ++r)
                Table->Set(c, r, 10.0 * c + r);
    }

    // Appends the element and its caption together, as the two vectors are read with the same
    // index. The cells are not touched: call Table->Layout() afterwards, which also sets the
    // existing values back to 0.
    void AddCol(TMUZStat* stat)
    {
        Stats.push_back(stat);
        Elems.push_back(std::make_unique<TMURResStat>(&DemoReportSurvey(), stat, 0, nullptr));
        Table->ColElems.push_back(Elems.back().get());
        Table->ColCaptions.push_back(stat->GetID());
    }

    // The table owns the chart, so the reference is good until the child is deleted or the table
    // rebuilt. The number is always 1, and tests that loop delete the old chart before adding the
    // next.
    TMURRepElemChart& AddChart()
    {
        auto chart = std::make_unique<TMURRepElemChart>(Table, &DemoReportSurvey());
        chart->Number = 1;
        return *static_cast<TMURRepElemChart*>(Table->AddChild(std::move(chart)));
    }

    std::unique_ptr<TMURRep> Report;
    TChartTable* Table = nullptr;
    std::vector<std::unique_ptr<TMURResElem>> Elems;
    std::unique_ptr<TMURParStats> StatsPar;
    std::vector<TMUZStat*> Stats;
};

// ---- What is plotted ----

TEST_F(RepChart, ASelectionOfAllDataColumnsKeepsNoSelectorsAndPlotsLaterColumnsToo)
{
    TMURRepElemChart& chart = AddChart();
    // The selection reads left, top, right, bottom: columns 1 to 3, which are all there are, and
    // rows 1 and 2.
    chart.SetDataFromSelection({1, 1, 3, 2});
    EXPECT_EQ(chart.ColSelectors().Count(), 0);
    // The table has no row parameters: no row selectors either.
    EXPECT_EQ(chart.RowSelectors().Count(), 0);
    // With no column selectors the chart is not tied to the three columns it was made from, so a
    // fourth one added later has to appear as well.
    AddCol(Stats[0]);
    Table->Layout();
    // Layout() has left columns 1 to 3 at 0. They are still expected among the plotted columns,
    // because 0 is a defined value, unlike a missing one.
    for (int r = 1; r < Table->VisibleRowCount(); ++r)
        Table->Set(4, r, 1);
    std::vector<bool> cols, rows;
    ASSERT_TRUE(chart.GetPlottedColsAndRows(cols, rows));
    EXPECT_EQ(Plotted(cols), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_GT(Table->Builds, 0);
}

TEST_F(RepChart, SelectedRowsAreFoundAgainByTheirElementsAfterARecalculation)
{
    TQORObjectList owned(true);
    auto sexPar = std::make_unique<TMURParStats>(&DemoReportSurvey());
    // A parameter in the rows is what makes the selection below leave row selectors; in the test
    // above, without one, there were none.
    Table->Rows.AddRef(sexPar.get());
    TMURRepElemChart& chart = AddChart();
    chart.SetDataFromSelection({0, 2, 3, 4}); // rows 2 to 4 across every column
    ASSERT_EQ(chart.RowSelectors().Count(), 3);
    EXPECT_EQ(chart.ColSelectors().Count(), 0);
    // Another wave: the rows come back in another order, with new values.
    std::reverse(Table->RowElems.begin(), Table->RowElems.end());
    // Captions are reversed along with the elements to keep each caption at its own row.
    std::reverse(Table->RowCaptions.begin(), Table->RowCaptions.end());
    Table->Layout();
    const int rowCount = Table->VisibleRowCount();
    // The values are all equal, so the chosen rows can be recognised by their elements but not by
    // what they contain.
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r < rowCount; ++r)
            Table->Set(c, r, 5);
    std::vector<bool> cols, rows;
    ASSERT_TRUE(chart.GetPlottedColsAndRows(cols, rows));
    // Reversing moves row r to rowCount - r. With rowCount 9, rows 2, 3 and 4 go to 7, 6 and 5,
    // and Plotted() lists them in ascending order.
    EXPECT_EQ(Plotted(rows), (std::vector<int>{rowCount - 4, rowCount - 3, rowCount - 2}));
    // sexPar is destroyed at the end of this test body, before the fixture's table, so the table's
    // reference to it is removed first.
    Table->Rows.Clear();
}

TEST_F(RepChart, LinesWithoutADefinedValueAreNotPlotted)
{
    struct TCase {
        const char* Name;
        std::vector<std::pair<int, int>> Blanks; // (column, row) made "--"
        std::vector<int> Cols;
        std::vector<int> Rows;
    };
    const int last = Table->VisibleRowCount() - 1;
    std::vector<int> allRows;
    for (int r = 1; r <= last; ++r)
        allRows.push_back(r);
    std::vector<int> allButFirst(allRows.begin() + 1, allRows.end());
    // One defined value is enough to keep a line. In the last case cell (3, 1) still holds 31, so
    // row 1 stays; in the second case row 1 has nothing left, while the columns still have values
    // in the other rows.
    const std::vector<TCase> cases = {
        {"nothing blank", {}, {1, 2, 3}, allRows},
        {"row 1 all --", {{1, 1}, {2, 1}, {3, 1}}, {1, 2, 3}, allButFirst},
        {"row 1 partly --", {{1, 1}, {2, 1}}, {1, 2, 3}, allRows},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new table for each case, so that blanks and charts from the previous case do not carry
        // over.
        SetUp();
        for (auto [col, row] : c.Blanks)
            Table->Set(col, row, MUZMissingValue);
        TMURRepElemChart& chart = AddChart();
        std::vector<bool> cols, rows;
        EXPECT_TRUE(chart.GetPlottedColsAndRows(cols, rows));
        EXPECT_EQ(Plotted(cols), c.Cols);
        EXPECT_EQ(Plotted(rows), c.Rows);
    }
    // Every value "--": nothing plotted, nothing to export.
    SetUp();
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= last; ++r)
            Table->Set(c, r, MUZMissingValue);
    TMURRepElemChart& chart = AddChart();
    // Both the export check and the building of the chart must cope with no lines at all: the
    // first refuses, the second leaves the chart without series.
    EXPECT_FALSE(chart.CanExportToExcel());
    TQORChart built;
    chart.FillChart(built, true);
    EXPECT_TRUE(built.Series.empty());
}

// ---- Series and points ----

TEST_F(RepChart, SeriesBeyondTheTemplateTakeItsLooksInTurnAndTheDefaultColourOfTheirPosition)
{
    TMURRepElemChart& chart = AddChart();
    chart.SeriesIn = 1; // a series per column: three of them
    // Two template series for three columns: series s takes the look of template s % 2, so the
    // third is a line again, like the first.
    TQORChart tmpl;
    auto line = std::make_unique<TLineSeries>();
    line->SeriesColor = 0x123456;
    line->Pointer.Visible = true;
    tmpl.AddSeries(std::move(line));
    auto bar = std::make_unique<THorizBarSeries>();
    bar->SeriesColor = 0x654321;
    tmpl.AddSeries(std::move(bar));
    chart.SetTemplateFromChart(tmpl);

    TQORChart built;
    // With true the looks come from the template; with false they come from the selectors, as the
    // block test shows.
    chart.BuildSeries(built, true);
    ASSERT_EQ(built.Series.size(), 3u);
    EXPECT_STREQ(built.Series[0]->ClassName(), "TLineSeries");
    EXPECT_STREQ(built.Series[1]->ClassName(), "THorizBarSeries");
    EXPECT_STREQ(built.Series[2]->ClassName(), "TLineSeries");
    EXPECT_EQ(built.Series[0]->SeriesColor, 0x123456u);
    EXPECT_EQ(built.Series[1]->SeriesColor, 0x654321u);
    // The repeated look does not bring its colour along, otherwise the first and third series
    // would both be 0x123456. The pointer shape differs too: Rectangle for the first line series,
    // Circle for the third.
    EXPECT_EQ(built.Series[2]->SeriesColor, clYellow); // the third default colour
    EXPECT_EQ(static_cast<TLineSeries&>(*built.Series[0]).Pointer.Style, TQORPointerStyle::Rectangle);
    EXPECT_EQ(static_cast<TLineSeries&>(*built.Series[2]).Pointer.Style, TQORPointerStyle::Circle);
    // With a series per column, column captions become series titles and row captions become point
    // labels.
    EXPECT_EQ(built.Series[0]->Title, Table->ColCaptions[0]);
    ASSERT_EQ(built.Series[0]->Points.size(), Table->RowElems.size());
    EXPECT_EQ(built.Series[0]->Points[1].Label, Table->RowCaptions[1]);
    EXPECT_TRUE(built.Legend.Visible);
}

TEST_F(RepChart, EachStatisticFamilyHasItsAxisAndMissingValuesGiveNullPoints)
{
    // A fourth column whose cells have no statistic; one cell of it without a result cell.
    Table->ColElems.push_back(nullptr);
    Table->ColCaptions.push_back("none");
    Table->Layout();
    // 0.25 is chosen so that the percentage column shows its scaling: 0.25 becomes 25.
    for (int c = 1; c <= 4; ++c)
        for (int r = 1; r < Table->VisibleRowCount(); ++r)
            Table->Set(c, r, 0.25);
    Table->Set(1, 2, MUZUndefinedValue);
    // The number in Values stays 0.25, so the null point expected below can come from the missing
    // cell object alone.
    Table->Cells[Table->Index(4, 1)].reset();
    struct TCase {
        const char* Series;
        std::vector<TQORVertAxis> Vert;
        std::vector<TQORHorizAxis> Horiz;
    };
    // By column: count, percentage, mean, no statistic. The first two have an axis of their own,
    // while the mean and the column without a statistic share the custom one. Horizontal bars show
    // values along the horizontal axes, so there the same order is Bottom, Top, Custom, Custom. An
    // empty list means that direction is not checked.
    const std::vector<TCase> cases = {
        {"TBarSeries",
         {TQORVertAxis::Left, TQORVertAxis::Right, TQORVertAxis::Custom, TQORVertAxis::Custom},
         {}},
        {"THorizBarSeries",
         {},
         {TQORHorizAxis::Bottom, TQORHorizAxis::Top, TQORHorizAxis::Custom, TQORHorizAxis::Custom}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Series);
        TMURRepElemChart& chart = AddChart();
        chart.SeriesIn = 1;
        TQORChart tmpl;
        tmpl.AddSeries(CreateSeriesByClassName(c.Series));
        chart.SetTemplateFromChart(tmpl);
        TQORChart built;
        TMURRepElemChart::SetDefaultLook(built);
        chart.BuildSeries(built, true);
        ASSERT_EQ(built.Series.size(), 4u);
        for (std::size_t s = 0; s < 4; ++s) {
            if (!c.Vert.empty()) {
                EXPECT_EQ(built.Series[s]->VertAxis, c.Vert[s]) << s;
            }
            if (!c.Horiz.empty()) {
                EXPECT_EQ(built.Series[s]->HorizAxis, c.Horiz[s]) << s;
            }
        }
        // A percentage is shown times 100; "!DEF" and the missing result cell are null points.
        EXPECT_DOUBLE_EQ(built.Series[1]->Points[0].Value, 25.0);
        // Row 2 is point 1. A blank keeps its place as a null point, so later points stay lined up
        // with their row captions.
        EXPECT_TRUE(built.Series[0]->Points[1].Null);
        EXPECT_TRUE(built.Series[3]->Points[0].Null);
        EXPECT_FALSE(built.Series[3]->Points[1].Null);
        // Every axis shows exactly when a series uses it.
        if (!c.Vert.empty()) {
            EXPECT_TRUE(built.LeftAxis.Visible);
            EXPECT_TRUE(built.RightAxis.Visible);
            EXPECT_TRUE(built.CustomAxis(false)->Visible);
            EXPECT_DOUBLE_EQ(built.CustomAxis(false)->PositionPercent, -5);
            EXPECT_EQ(built.MarginRight, 8);
            // CustomAxis(true) is the horizontal custom axis, which no vertical bar series uses,
            // so it stays hidden.
            EXPECT_FALSE(built.CustomAxis(true)->Visible);
        } else {
            EXPECT_TRUE(built.TopAxis.Visible);
            EXPECT_TRUE(built.CustomAxis(true)->Visible);
            EXPECT_EQ(built.MarginTop, 8);
        }
        // Removes this case's chart, so the next one is again child 0.
        Table->Children().Delete(0);
    }
    // A pie takes only defined values.
    TMURRepElemChart& chart = AddChart();
    chart.SeriesIn = 1;
    TQORChart tmpl;
    tmpl.AddSeries(std::make_unique<TPieSeries>());
    chart.SetTemplateFromChart(tmpl);
    TQORChart built;
    chart.BuildSeries(built, true);
    // Pies drop blanks instead of keeping null points. The first column lacks row 2 and the fourth
    // lacks the cell of row 1, so each is one point short.
    EXPECT_EQ(built.Series[0]->Points.size(), Table->RowElems.size() - 1);
    EXPECT_EQ(built.Series[3]->Points.size(), Table->RowElems.size() - 1);
}

// ---- The block ----

TEST_F(RepChart, TheBlockRoundTripsWithTheSeriesLooksOfItsSelectors)
{
    TMURRepElemChart& chart = AddChart();
    chart.SetTitle("Wykres żółty");
    chart.SeriesIn = 1;
    // The rows run from the caption row to the last one, so the choice limits the columns alone.
    chart.SetDataFromSelection({1, 0, 2, Table->VisibleRowCount() - 1}); // two of three columns
    ASSERT_EQ(chart.ColSelectors().Count(), 2);
    const std::string first = Block(chart);
    // Writing gave each selector the look of its series.
    for (int s = 0; s < 2; ++s)
        EXPECT_TRUE(chart.ColSelectors().GetChartDataInfo(s)->HasSeries);
    EXPECT_NE(first.find("seriesIn = columns;"), std::string::npos);
    EXPECT_NE(first.find("def colChartDataInfo"), std::string::npos);
    EXPECT_NE(first.find("\r\n    object TQORChart\r\n"), std::string::npos);

    // Table serves as parent but the copy is not added to its children; the test owns it.
    auto copy = TMURRepElemChart::CreateFromStream(Table, first, &DemoReportSurvey());
    EXPECT_EQ(copy->Title(), "Wykres żółty");
    EXPECT_EQ(copy->SeriesIn, 1);
    ASSERT_EQ(copy->ColSelectors().Count(), 2);
    EXPECT_EQ(copy->ColSelectors().GetChartDataInfo(1)->SeriesText,
              chart.ColSelectors().GetChartDataInfo(1)->SeriesText);
    std::unique_ptr<TQORChartSeries> look = TextToSeries(copy->ColSelectors().GetChartDataInfo(1)->SeriesText);
    EXPECT_STREQ(look->ClassName(), "TBarSeries");
    // Writing the copy must give the same text byte for byte, which also covers settings not
    // compared one by one above.
    EXPECT_EQ(Block(*copy), first);

    // The pane's own series (not the template's) follow the selectors' looks.
    auto pie = std::make_unique<TPieSeries>();
    // Changing one selector's look must change just its own series: the first turns into a pie
    // while the second remains a bar.
    chart.ColSelectors().GetChartDataInfo(0)->SeriesText = SeriesToText(*pie);
    TQORChart shown;
    chart.BuildSeries(shown, false);
    ASSERT_EQ(shown.Series.size(), 2u);
    EXPECT_STREQ(shown.Series[0]->ClassName(), "TPieSeries");
    EXPECT_STREQ(shown.Series[1]->ClassName(), "TBarSeries");
}

TEST_F(RepChart, UnknownKeysAndBlocksAreSkippedWholeAndAWrongSeriesInIsReported)
{
    struct TCase {
        const char* Name;
        std::string Body;
        int Messages;
    };
    // The unknown block holds a valid seriesIn and an inner end. A reader that looked inside would
    // set SeriesIn to 1, and one that stopped at the first end would trip over the rest, so the
    // checks below catch both.
    const std::vector<TCase> cases = {
        {"unknown key", "  colour = red, green;\r\n", 1},
        {"unknown block with an inner end",
         "  def legend\r\n    seriesIn = columns;\r\n    def inner\r\n    end;\r\n  end;\r\n", 1},
        {"seriesIn of another word", "  seriesIn = diagonal;\r\n", 1},
        {"selection skipped silently", "  selection = 1, 2, 3, 4;\r\n", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A known key stands on either side of the body: number shows that reading began properly,
        // title that it went on after the skipped part.
        const std::string text = "def chart\r\n  number = 3;\r\n" + c.Body + "  title = \"after\";\r\nend;\r\n";
        TQORMsgList messages(100, 100);
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(Win1250ToUtf8(text), &messages);
        // The scanner needs a first token before SkipDefStart can test for "def chart". ReadDef
        // then starts after that opening.
        scanner->NextToken();
        ASSERT_TRUE(scanner->SkipDefStart("chart"));
        auto chart = std::make_unique<TMURRepElemChart>(Table, &DemoReportSurvey());
        chart->ReadDef(*scanner);
        EXPECT_EQ(messages.Count(), c.Messages);
        if (c.Messages > 0) {
            EXPECT_TRUE(messages.GetMsg(0)->IsA(TMUVMsgError_UnknownKey));
        }
        EXPECT_EQ(chart->Number, 3);
        EXPECT_EQ(chart->Title(), "after");
        // Still the default, rows: neither the bad word nor the key inside the skipped block may
        // change it.
        EXPECT_EQ(chart->SeriesIn, 0);
        // Being at the end of the text shows that ReadDef consumed the block's own closing end as
        // well.
        EXPECT_TRUE(scanner->Token()->IsA(TQORTokenEOF::Class));
    }
}

TEST_F(RepChart, ADamagedChartTextIsReportedOnceDrawnFromAnEmptyTemplateAndWrittenBackUnchanged)
{
    // Broken in two ways: an unclosed bracket in a property value and an object without its end.
    const std::string damaged = "object TQORChart\r\n    Title.Visible = ((\r\n    object TBarSeries";
    // Laid out exactly as WriteDef writes a block, so that the output can be compared with it as a
    // whole.
    const std::string text = "def chart\r\n  number = 1;\r\n  seriesIn = rows;\r\n  object <<\r\n" +
                             damaged + "\r\n  >>;\r\nend;\r\n";
    TQORMsgList messages(100, 100);
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &messages);
    scanner->NextToken();
    ASSERT_TRUE(scanner->SkipDefStart("chart"));
    auto owned = std::make_unique<TMURRepElemChart>(Table, &DemoReportSurvey());
    owned->ReadDef(*scanner);
    TMURRepElemChart& chart = *static_cast<TMURRepElemChart*>(Table->AddChild(std::move(owned)));
    ASSERT_EQ(messages.Count(), 1);
    // A warning, not an error: the rest of the block is still read and the chart remains usable.
    EXPECT_EQ(messages.GetMsg(0)->GetClass().Kind, &TQORMsgKind_Warning);
    EXPECT_TRUE(chart.ChartTextDamaged());
    EXPECT_EQ(Block(chart), text);
    // The first write must not replace the kept text with one made from the empty template.
    EXPECT_EQ(Block(chart), text); // a second save as well
    // Built from the empty template: one side-by-side bar series per row.
    TQORChart built;
    chart.FillChart(built, true);
    ASSERT_EQ(built.Series.size(), Table->RowElems.size());
    EXPECT_STREQ(built.Series[0]->ClassName(), "TBarSeries");
}

// ---- Printing and export ----

TEST_F(RepChart, PrintsIntoThePictureRectangleInPortraitAndLandscape)
{
    struct TCase {
        const char* Name;
        int Width;
        int Height;
        TMURPageRect Rect;
    };
    const TMURPageMargins margins{10, 20, 10, 20};
    // Portrait: 180 * 180 / 260 is 124.6, cut to 124, and 88 to 212 has its middle at 150, half
    // the page height. Landscape: the 280 by 160 area between the margins is already wider than
    // high and is used whole.
    const std::vector<TCase> cases = {
        // 180 wide between the margins, 260 high: 180 x 180 / 260 = 124, centred on 300.
        {"portrait", 200, 300, {10, 88, 190, 212}},
        {"landscape", 300, 200, {10, 20, 290, 180}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(MURChartPictureRect(c.Width, c.Height, margins), c.Rect);
        TRecordingPrintEngine engine(c.Width, c.Height, margins);
        TMURRepPrinter printer(engine);
        TMURRepElemChart& chart = AddChart();
        chart.Notes = "a note";
        // BeginPrint comes before the first PrintPage. PrintPage returning false means that no
        // further page follows.
        chart.BeginPrint();
        EXPECT_FALSE(chart.PrintPage(printer));
        ASSERT_EQ(engine.Charts.size(), 1u);
        // The picture starts below the page's texts.
        EXPECT_EQ(engine.Charts[0].Rect, MURChartPictureRect(c.Width, c.Height, margins, printer.Y));
        // The engine recorded the drawn chart as text, so it is parsed back to look at its series
        // and colour. SeriesIn was left at rows, hence a series per row.
        std::unique_ptr<TQORChart> drawn = TextToComponent(engine.Charts[0].Text);
        EXPECT_EQ(drawn->Series.size(), Table->RowElems.size());
        EXPECT_EQ(drawn->Color, clWhite); // the default look
        const std::vector<std::string> texts = engine.PageTexts(1);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "a note"), texts.end());
        Table->Children().Delete(0);
    }
}

// On an A4 page of either orientation the picture starts below the last line of the page's
// texts (title, warning, notes, comments), however many there are.
TEST_F(RepChart, ThePrintedPictureLiesBelowTheTextsOnA4)
{
    const TMURPageMargins margins{60, 60, 60, 60}; // 100 units an inch
    const struct {
        const char* Name;
        int Width, Height;
    } cases[] = {{"portrait", 827, 1169}, {"landscape", 1169, 827}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingPrintEngine engine(c.Width, c.Height, margins);
        TMURRepPrinter printer(engine);
        TMURRepElemChart& chart = AddChart();
        // Three lines push the picture down further than a single note would.
        chart.Notes = "first note\r\nsecond note\r\nthird note";
        chart.BeginPrint();
        EXPECT_FALSE(chart.PrintPage(printer));
        ASSERT_EQ(engine.Charts.size(), 1u);
        const TMURPageRect& rect = engine.Charts[0].Rect;
        ASSERT_FALSE(engine.Texts.empty());
        // Every recorded text is checked, its top plus its height, so the result does not depend
        // on the order in which texts were printed.
        for (const auto& t : engine.Texts)
            EXPECT_GE(rect.Top, t.Y + engine.TextHeight(t.Text)) << t.Text;
        EXPECT_LE(rect.Bottom, c.Height - margins.Bottom);
        // Without this a picture squeezed to almost nothing would pass the checks above. The limit
        // is 389 units in portrait and 275 in landscape.
        EXPECT_GT(rect.Bottom - rect.Top, c.Height / 3);
        EXPECT_EQ(rect.Left, margins.Left);
        EXPECT_EQ(rect.Right, c.Width - margins.Right);
        Table->Children().Delete(0);
    }
}

TEST_F(RepChart, TheExportedWorkbookChartReadsBack)
{
    TMURRepElemChart& chart = AddChart();
    chart.SeriesIn = 1;
    TTempFolder folder;
    const std::string file = folder.File("chart.xlsx");
    TQORExcel excel(0);
    TQORWorksheet* toc = excel.AddWorksheet("Contents");
    // A deliberately non-null value that is never dereferenced here. It proves that ExportToExcel
    // sets the reference to null itself instead of leaving it as it was.
    TQORWorksheet* sheet = reinterpret_cast<TQORWorksheet*>(1);
    chart.ExportToExcel(excel, toc, false, 2, sheet);
    EXPECT_EQ(sheet, nullptr);
    excel.SaveAs(file);

    TQORWorkbookReader reader(file);
    EXPECT_EQ(reader.GetText(1, 1, 5), chart.GetFullCaption());
    // The name matches the table's short kind name and number, T1, followed by the chart's number
    // 1.
    EXPECT_EQ(reader.GetText(1, 2, 5), "T1_Chart1");
    pugi::xml_document doc;
    const std::string xml = ReadZipPart(file, "xl/charts/chart1.xml");
    // The chart part is read straight from the xlsx package, which is a zip file, so the check
    // does not depend on the workbook reader.
    ASSERT_TRUE(doc.load_buffer(xml.data(), xml.size()));
    // One bar chart with a series per statistic column.
    EXPECT_EQ(doc.select_nodes("//c:barChart/c:ser").size(), 3u);
}

// ---- Press tables ----

// A press table as the readership analysis lays it out: the titles parameter in the rows with
// its weekdays expanded, so that each title has its total line (no weekdays chosen) followed by
// a line per publication day; three indicator columns, of which the second (as reading
// frequency does) has values on the total lines only.
class RepChartPress : public PressSurveyTest {
protected:
    void SetUp() override
    {
        // The base fixture must run first, as it provides the Survey that everything below is
        // built on.
        PressSurveyTest::SetUp();
        RegisterTestParameters();
        Report = std::make_unique<TMURRep>(Survey);
        Table = static_cast<TChartTable*>(
            Report->Root().AddChild(std::make_unique<TChartTable>(&Report->Root(), Survey)));
        Table->Number = 1;
        Titles = std::make_unique<TMURParPressTitles>(Survey);
        TMURSubParPressTitles& sub = AddTitles(*Titles, {"c", "b"}, 0);
        Table->Rows.AddRef(Titles.get());
        for (const char* caption : {"readership", "frequency", "reach"}) {
            // No statistic in any column, so the cells carry just their row elements.
            Table->ColElems.push_back(nullptr);
            Table->ColCaptions.push_back(caption);
        }
        std::vector<bool> total;
        // The number of lines is not known beforehand: elements are requested until none comes
        // back. The same i gives the caption, which keeps the two lists aligned.
        for (int i = 0;; ++i) {
            std::unique_ptr<TMURResElemBasic> elem = sub.CreateElemResElem(i, true);
            if (!elem)
                break;
            auto* titles = static_cast<TMURResPressTitles*>(elem.release());
            // Elems takes over the released element, and the table keeps a plain pointer to it.
            Elems.emplace_back(titles);
            total.push_back(titles->Titles.front().Days == 0);
            Table->RowElems.push_back(titles);
            Table->RowCaptions.push_back(sub.GetItemCaptionEx(i, true));
        }
        // c: total and Monday to Saturday; b: total and Monday, Wednesday, Friday.
        ASSERT_EQ(Table->RowElems.size(), 11u);
        Table->Layout();
        for (int r = 1; r < Table->VisibleRowCount(); ++r) {
            const bool blank = !total[static_cast<std::size_t>(r - 1)];
            // In column 2 row 1 gets 21 and row 8 gets 28, while the weekday rows between them are
            // missing. Columns 1 and 3 are filled throughout.
            for (int c = 1; c <= 3; ++c)
                Table->Set(c, r, c == 2 && blank ? MUZMissingValue : 10.0 * c + r);
        }
    }

    // Declared before the report: the table refers to the parameter and its cells to the lines'
    // elements.
    std::unique_ptr<TMURParPressTitles> Titles;
    std::vector<std::unique_ptr<TMURResElem>> Elems;
    std::unique_ptr<TMURRep> Report;
    TChartTable* Table = nullptr;
};

TEST_F(RepChartPress, TitleTotalAndWeekdayLinesAreFoundAgainInTheChartReadBack)
{
    auto* chart = static_cast<TMURRepElemChart*>(
        Table->AddChild(std::make_unique<TMURRepElemChart>(Table, Survey)));
    chart->SetDataFromSelection({1, 1, 3, 4}); // c's total line and its first three weekdays
    // A selector for each chosen line. The total line and the weekday lines share the title c, so
    // the weekdays are what tells them apart.
    ASSERT_EQ(chart->RowSelectors().Count(), 4);
    const std::string block = Block(*chart);
    // The total line's selector names the title without weekdays.
    EXPECT_NE(block.find("def title id = c; end;"), std::string::npos) << block;

    std::unique_ptr<TMURRepElemChart> read = TMURRepElemChart::CreateFromStream(Table, block, Survey);
    std::vector<TColor> colours[2]; // of the series, as made and read back
    // The same checks run on the original chart and on the one read back, so a difference between
    // them shows up under its trace name.
    for (int k = 0; k < 2; ++k) {
        TMURRepElemChart& c = k == 0 ? *chart : *read;
        SCOPED_TRACE(k == 0 ? "as made" : "read back");
        std::vector<bool> cols, rows;
        ASSERT_TRUE(c.GetPlottedColsAndRows(cols, rows));
        EXPECT_EQ(Plotted(rows), (std::vector<int>{1, 2, 3, 4}));
        // The frequency column has its only value on the total line.
        EXPECT_EQ(Plotted(cols), (std::vector<int>{1, 2, 3}));
        TQORChart built;
        c.BuildSeries(built, false);
        ASSERT_EQ(built.Series.size(), 4u);
        for (std::size_t s = 0; s < built.Series.size(); ++s) {
            EXPECT_EQ(built.Series[s]->Title, Table->RowCaptions[s]);
            // Three points even on weekday lines, where frequency is missing: the blank is kept as
            // a null point, as these series are not pies.
            EXPECT_EQ(built.Series[s]->Points.size(), 3u);
            colours[k].push_back(built.Series[s]->SeriesColor);
        }
    }
    // Each line keeps the look its series had.
    EXPECT_EQ(colours[1], colours[0]);
    EXPECT_EQ(Block(*read), block);
}

} // namespace
