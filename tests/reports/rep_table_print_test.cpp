// Printing a table on the recording engine: strips and bands, repeated headers and group
// labels, shortened texts and the lines of the borders.
#include "rep_table_fixture.h"

#include "reports/rep_print.h"
#include "reports/rep_settings.h"
#include "reports/rep_table_output.h"

#include <gtest/gtest.h>

namespace {

// Rows: groups g1, g2, each over i1..i6 (the group label spans its six rows); columns c1..c6,
// the fourth with a label too long for its column.
// A cell is 48 x 12 units (64 x 16 pixels at 96 per inch, 72 units per inch).
class RepTablePrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetItems(Outer, "g", 2);
        SetItems(Inner, "i", 6);
        SetItems(Cols, "c", 6);
        Cols.Labels[3][0] = LongLabel;
        F.Table->AddRowParam(&Outer, false);
        F.Table->AddRowParam(&Inner, false);
        F.Table->AddColParam(&Cols, false);
        F.Table->BuildGrid(true);
        for (int c = F.Table->FirstDataCol(); c < F.Table->GetColCount(); ++c)
            for (int r = F.Table->FirstDataRow(); r < F.Table->GetRowCount(); ++r)
                F.Table->StoredCell(c, r).Text = std::to_string(c) + "/" + std::to_string(r);
        F.Table->LayerNSet = true;
        F.Table->LayerNA = 100;
        // The cases below print with the widths of a grid that showed the table.
        F.Table->WidthsStored = true;
    }
    void TearDown() override { MURPrefsBorders() = SavedBorders; }

    // Prints the table as the report window's print run does; the number of pages.
    int Print(TRecordingPrintEngine& engine)
    {
        TMURRepPrinter printer(engine);
        F.Table->BeginPrint();
        int pages = 1;
        while (F.Table->PrintPage(printer)) {
            printer.NewPage();
            ++pages;
        }
        return pages;
    }

    static constexpr const char* LongLabel = "A label far too long for its column, which the page shortens";
    ScopedLanguage English{"enu"};
    TTableFixture F{DemoReportSurvey()};
    TTestLinePar& Outer = F.New<TTestLinePar>();
    TTestLinePar& Inner = F.New<TTestLinePar>();
    TTestLinePar& Cols = F.New<TTestLinePar>();
    TMURPrefsBorders SavedBorders = MURPrefsBorders();
};

// Three strips of two columns across, two bands down (seven data rows, then five): six pages,
// band by band, strip by strip, each with the comments, the column headers of its strip and
// the row headers; the second band repeats the group label "g2" at its top.
TEST_F(RepTablePrint, StripsAndBands)
{
    TRecordingPrintEngine engine(220, 208, {5, 5, 5, 5});
    ASSERT_EQ(Print(engine), 6);
    const std::vector<std::string> stripHeads[3] = {{"c1", "c2"}, {"c3", std::string(LongLabel).substr(0, 45) + "..."},
                                                    {"c5", "c6"}};
    // Stored rows: 2 is g1 i1 .. 7 g1 i6, 8 g2 i1 .. 13 g2 i6; stored data columns 3 .. 8.
    for (int page = 1; page <= 6; ++page) {
        SCOPED_TRACE(page);
        const int strip = (page - 1) % 3, band = (page - 1) / 3;
        std::vector<std::string> expected = stripHeads[strip];
        const int firstRow = band == 0 ? 2 : 9, lastRow = band == 0 ? 8 : 13;
        for (int r = firstRow; r <= lastRow; ++r) {
            if (r == firstRow || r == 8)
                expected.push_back(r < 8 ? "g1" : "g2");
            expected.push_back("i" + std::to_string(r < 8 ? r - 1 : r - 7));
            for (int c = 3 + 2 * strip; c <= 4 + 2 * strip; ++c)
                expected.push_back(std::to_string(c) + "/" + std::to_string(r));
        }
        std::vector<std::string> texts = engine.PageTexts(page);
        const auto comments = std::find(texts.begin(), texts.end(), "Comments");
        ASSERT_NE(comments, texts.end());
        ASSERT_NE(comments + 1, texts.end());
        EXPECT_EQ(comments[1], "N (not weighted) = 100");
        const auto head = std::find(texts.begin(), texts.end(), expected[0]);
        ASSERT_NE(head, texts.end());
        EXPECT_EQ(std::vector<std::string>(head, texts.end()), expected);
    }
}

// The lines of the borders for each choice of major, minor or no lines in both directions, on
// the first page (a strip that ends before the last column, a band that ends before the last
// row): the left line of each row, the top line of row 1 and of the page's first data row,
// the right and bottom lines of the table's borders, and at the strip's right end and on the
// page's last row the lines of the direction's option where the table's border has none.
TEST_F(RepTablePrint, BorderLines)
{
    enum { None, Minor, Major };
    const TColor major = clNavy, minor = clSilver;
    for (int cols : {None, Minor, Major})
        for (int rows : {None, Minor, Major}) {
            SCOPED_TRACE(std::to_string(cols) + " " + std::to_string(rows));
            MURPrefsBorders() = {cols == Major, rows == Major, cols == Minor, rows == Minor, major, minor};
            TRecordingPrintEngine engine(220, 208, {5, 5, 5, 5});
            Print(engine);
            auto colourOf = [&](int level) { return level == 2 ? major : level == 1 ? minor : TColor(-1); };
            const TColor colLine = colourOf(cols), rowLine = colourOf(rows);
            // The lines of page 1 by position.
            auto find = [&](int x1, int y1, int x2, int y2) -> TColor {
                for (const auto& l : engine.Lines)
                    if (l.Page == 1 && l.X1 == x1 && l.Y1 == y1 && l.X2 == x2 && l.Y2 == y2)
                        return l.Color;
                return TColor(-1);
            };
            // Columns: row headers at 5 and 53, data c1 at 101, c2 at 149, right end 197.
            // Rows: the header row at 105, data rows from 117 by 12 (visible rows 2 .. 8).
            auto rowTop = [](int visibleRow) { return visibleRow == 1 ? 105 : 117 + 12 * (visibleRow - 2); };
            for (int r = 1; r <= 8; ++r)
                EXPECT_EQ(find(5, rowTop(r), 5, rowTop(r) + 12), colLine) << "left of row " << r;
            EXPECT_EQ(find(101, 105, 149, 105), rowLine) << "top of row 1";
            EXPECT_EQ(find(101, 117, 149, 117), rowLine) << "top of the first data row";
            EXPECT_EQ(find(101, 129, 149, 129), colourOf(F.Table->GetBottomBorder(3, 2))) << "below a data row";
            // The strip ends at visible column 4; the page at visible row 8.
            for (int r = 2; r <= 8; ++r) {
                const int border = F.Table->GetRightBorder(4, r);
                EXPECT_EQ(find(197, rowTop(r), 197, rowTop(r) + 12), colourOf(border ? border : cols))
                    << "strip end at row " << r;
                EXPECT_EQ(find(149, rowTop(r), 149, rowTop(r) + 12), colourOf(F.Table->GetRightBorder(3, r)))
                    << "between c1 and c2 at row " << r;
            }
            const int bottom = F.Table->GetBottomBorder(3, 8);
            EXPECT_EQ(find(101, 201, 149, 201), colourOf(bottom ? bottom : rows)) << "page's last row";
        }
}

// A column label spanning every data column is printed again at the start of each strip.
TEST_F(RepTablePrint, SpanningColumnLabelOnEveryStrip)
{
    auto& group = F.New<TTestLinePar>();
    SetItems(group, "G", 1);
    F.Table->ColParams().Clear();
    F.Table->AddColParam(&group, false);
    F.Table->AddColParam(&Cols, false);
    F.Table->BuildGrid(true);
    F.Table->WidthsStored = true;
    ASSERT_EQ(F.Table->GetCellText(4, 1), "");
    TRecordingPrintEngine engine(220, 400, {5, 5, 5, 5});
    ASSERT_EQ(Print(engine), 3);
    for (int page = 1; page <= 3; ++page) {
        const std::vector<std::string> texts = engine.PageTexts(page);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "G1"), 1) << page;
    }
}

// The grid's pixels are measured at the screen's resolution: at 192 pixels per inch a cell is
// half as large and the whole table fits one page.
TEST_F(RepTablePrint, ScreenResolutionScalesTheCells)
{
    SetMURScreenPpiProvider([] { return std::make_pair(192.0, 192.0); });
    TRecordingPrintEngine engine(220, 208, {5, 5, 5, 5});
    const int pages = Print(engine);
    SetMURScreenPpiProvider(nullptr);
    EXPECT_EQ(pages, 1);
    const std::vector<std::string> texts = engine.PageTexts(1);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "8/13"), texts.end());
}

// A table no grid has shown holds only default widths: each column is printed as wide as its
// widest text, so nothing is cut, and no column is wider than half the page.
TEST_F(RepTablePrint, WithoutStoredWidthsTheColumnsFitTheirTexts)
{
    const std::string wide(150, 'w');
    Inner.Labels[1][0] = wide;
    F.Table->BuildGrid(true);
    for (int c = F.Table->FirstDataCol(); c < F.Table->GetColCount(); ++c)
        for (int r = F.Table->FirstDataRow(); r < F.Table->GetRowCount(); ++r)
            F.Table->StoredCell(c, r).Text = "15 680 507";
    ASSERT_FALSE(F.Table->WidthsStored);
    TRecordingPrintEngine engine(220, 208, {5, 5, 5, 5});
    const int pages = Print(engine);
    bool longLabel = false;
    int wideShortened = 0;
    for (int page = 1; page <= pages; ++page)
        for (const std::string& text : engine.PageTexts(page)) {
            longLabel = longLabel || text == LongLabel;
            if (text.size() > 3 && text.compare(text.size() - 3, 3, "...") == 0) {
                // Only the text wider than half the page is cut, within that half.
                EXPECT_EQ(text.substr(0, 10), wide.substr(0, 10));
                ++wideShortened;
                EXPECT_LE(text.size(), 105u);
            }
            EXPECT_NE(text, "15 680 5...");
        }
    EXPECT_TRUE(longLabel);
    EXPECT_GT(wideShortened, 0);
}

// A table that was never laid out prints its page and ends.
TEST(RepTablePrintEmpty, PrintsOnePage)
{
    ScopedLanguage English{"enu"};
    TTableFixture F{DemoReportSurvey()};
    TRecordingPrintEngine engine(220, 208, {5, 5, 5, 5});
    TMURRepPrinter printer(engine);
    F.Table->BeginPrint();
    EXPECT_FALSE(F.Table->PrintPage(printer));
}

} // namespace
