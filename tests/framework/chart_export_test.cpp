/*
 * Exports charts to a workbook, saves it in a scratch folder and checks the result from two sides:
 * cell values through the workbook reader, and the chart parts as XML queried by XPath. Add fills
 * a chart with a series, Save puts each chart on its own chart sheet, and ChartXml loads the part
 * with the same number, counted from 1. The tests follow the data from the hidden sheet to the
 * references in the chart, then cover plot types, pens, markers, axes, scales and point colours. A
 * chart with nothing to draw and the pen width table come last.
 */
#include "framework/chart_export.h"
#include "framework/workbook_reader.h"
#include "support/scratch_folder.h"
#include "support/zip_parts.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Creates a series, hands it to the chart and returns a reference for further settings. The
// reference stays valid after the move, since only the owning pointer changes hands, and it lasts
// as long as the chart keeps the series. Labels repeat after four points: a fifth would be
// "styczeń" again.
template <class S> S& Add(TQORChart& c, const std::string& title, std::vector<double> values)
{
    auto s = std::make_unique<S>();
    s->Title = title;
    const char* labels[] = {"styczeń", "luty", "marzec", "kwiecień"};
    for (std::size_t i = 0; i < values.size(); ++i)
        s->AddPoint(values[i], labels[i % 4]);
    S& ref = *s;
    c.AddSeries(std::move(s));
    return ref;
}

class ChartExportTest : public TScratchFolderTest {
protected:
    ChartExportTest() : TScratchFolderTest("qor-chartexp") {}

    // Each chart on a chart sheet of its own, saved; the chart parts are numbered in order.
    void Save(const std::vector<const TQORChart*>& charts)
    {
        // Starts with no sheets at all, so the workbook holds only the chart sheets and whatever
        // the export adds.
        TQORExcel x(0);
        for (std::size_t i = 0; i < charts.size(); ++i)
            ExportChartToExcel(x, x.AddChartSheet("C" + std::to_string(i + 1)), *charts[i]);
        x.SaveAs(Path("charts.xlsx"));
    }
    pugi::xml_document ChartXml(int n)
    {
        // A missing or broken part is reported here without stopping the test; the queries on the
        // empty document then find nothing.
        pugi::xml_document doc;
        std::string data = ReadZipPart(Path("charts.xlsx"), "xl/charts/chart" + std::to_string(n) + ".xml");
        EXPECT_TRUE(doc.load_buffer(data.data(), data.size()));
        return doc;
    }
    static std::string Val(const pugi::xml_document& d, const char* xpath)
    {
        pugi::xpath_node n = d.select_node(xpath);
        return n ? n.node().attribute("val").value() : "<none>";
    }
};

TEST_F(ChartExportTest, ValuesGoToAHiddenDataSheetWithNullPointsBlank)
{
    TQORChart c;
    // The leading = must arrive as text and not as a formula, here and in the name of the second
    // series. The empty second line of the title leaves no trace in the cell.
    c.Title.Text = {"=Sprzedaż", ""};
    Add<TBarSeries>(c, "Kobiety", {10, 20, 30});
    auto& men = Add<TBarSeries>(c, "=Mężczyźni", {1, 2});
    // The third point of this series is null and has a label of its own, which is not used: the
    // categories come from the first series, so row 5 reads "marzec".
    men.AddNull("kwiecień");
    Add<TBarSeries>(c, "inactive", {5}).Active = false;
    TQORChart c2;
    Add<TLineSeries>(c2, "second", {7});

    Save({&c, &c2});
    TQORWorkbookReader r(Path("charts.xlsx"));
    // The two chart sheets are not counted by the reader; the single sheet is the one with the
    // data, shared by both charts.
    ASSERT_EQ(r.SheetCount(), 1);
    EXPECT_EQ(r.SheetName(1), ChartDataSheetName);
    // First block: title row, names row, then the categories.
    EXPECT_EQ(r.GetText(1, 1, 1), "=Sprzedaż");
    // The arguments are sheet, column and row, all from 1: this is B2, the name above the first
    // series' values.
    EXPECT_EQ(r.GetText(1, 2, 2), "Kobiety");
    EXPECT_EQ(r.GetText(1, 3, 2), "=Mężczyźni");
    EXPECT_EQ(r.GetText(1, 4, 2), ""); // the inactive series has no column
    EXPECT_EQ(r.GetText(1, 1, 3), "styczeń");
    EXPECT_EQ(r.GetText(1, 1, 5), "marzec"); // the labels of the first series
    EXPECT_EQ(r.GetInteger(1, 2, 5), 30);
    EXPECT_EQ(r.GetInteger(1, 3, 4), 2);
    // Blank, not zero, so that a missing value cannot be taken for a real 0.
    EXPECT_EQ(r.GetCell(1, 3, 5).Kind, TQORCellValue::TKind::Empty); // the null point
    EXPECT_EQ(r.GetCell(1, 1, 6).Kind, TQORCellValue::TKind::Empty);
    // The second chart's block starts after an empty row.
    EXPECT_EQ(r.GetText(1, 2, 8), "second");
    // The first block takes rows 1 to 5 and row 6 stays empty. The second block then has its title
    // row at 7, names at 8 and the first value at 9.
    EXPECT_EQ(r.GetInteger(1, 2, 9), 7);

    pugi::xml_document wb;
    std::string data = ReadZipPart(Path("charts.xlsx"), "xl/workbook.xml");
    ASSERT_TRUE(wb.load_buffer(data.data(), data.size()));
    EXPECT_STREQ(wb.select_node("//sheet[@name='ChartData']/@state").attribute().value(), "hidden");

    pugi::xml_document x = ChartXml(1);
    EXPECT_EQ(x.select_nodes("//c:ser").size(), 2u);
    // Three points below the title and names rows give rows 3 to 5, and the first series is in
    // column B. The second has its name in C2, and the chart title points at A1.
    EXPECT_STREQ(x.select_node("//c:ser[1]/c:val//c:f").node().child_value(), "ChartData!$B$3:$B$5");
    EXPECT_STREQ(x.select_node("//c:ser[2]/c:tx//c:f").node().child_value(), "ChartData!$C$2");
    EXPECT_STREQ(x.select_node("//c:title//c:f").node().child_value(), "ChartData!$A$1");
}

TEST_F(ChartExportTest, ChartTypesFollowTheSeriesKindAndMode)
{
    // Bars keep one plot element, and the direction tells upright from horizontal. None and Side
    // both come out as clustered. Point series are drawn as a line chart, and a pie has neither
    // direction nor grouping.
    struct Case {
        std::function<void(TQORChart&)> Fill;
        const char* Plot;     // the plot element
        const char* BarDir;   // or "<none>"
        const char* Grouping;
    } cases[] = {
        {[](TQORChart& c) { Add<TBarSeries>(c, "a", {1}).MultiBar = TQORMultiBar::Side; }, "c:barChart", "col", "clustered"},
        {[](TQORChart& c) { Add<TBarSeries>(c, "a", {1}).MultiBar = TQORMultiBar::Stacked; }, "c:barChart", "col", "stacked"},
        {[](TQORChart& c) { Add<TBarSeries>(c, "a", {1}).MultiBar = TQORMultiBar::Stacked100; }, "c:barChart", "col", "percentStacked"},
        {[](TQORChart& c) { Add<THorizBarSeries>(c, "a", {1}).MultiBar = TQORMultiBar::None; }, "c:barChart", "bar", "clustered"},
        {[](TQORChart& c) { Add<THorizBarSeries>(c, "a", {1}).MultiBar = TQORMultiBar::Stacked; }, "c:barChart", "bar", "stacked"},
        {[](TQORChart& c) { Add<TAreaSeries>(c, "a", {1}).MultiArea = TQORMultiArea::Stacked100; }, "c:areaChart", "<none>", "percentStacked"},
        {[](TQORChart& c) { Add<TLineSeries>(c, "a", {1}).Stacking = TQORStacking::Stacked; }, "c:lineChart", "<none>", "stacked"},
        {[](TQORChart& c) { Add<TPointSeries>(c, "a", {1}); }, "c:lineChart", "<none>", "standard"},
        {[](TQORChart& c) { Add<TPieSeries>(c, "a", {1, 2}); }, "c:pieChart", "<none>", "<none>"},
    };
    // Created at full size, since the list below keeps pointers to the elements and a growing
    // vector would move them.
    std::vector<TQORChart> charts(std::size(cases));
    std::vector<const TQORChart*> list;
    for (std::size_t i = 0; i < charts.size(); ++i) {
        charts[i].View3D.View3D = true; // drawn flat all the same
        cases[i].Fill(charts[i]);
        list.push_back(&charts[i]);
    }
    Save(list);
    for (std::size_t i = 0; i < charts.size(); ++i) {
        SCOPED_TRACE(i);
        // Charts were saved in table order, so case i is found in part i + 1.
        pugi::xml_document x = ChartXml(static_cast<int>(i) + 1);
        EXPECT_TRUE(x.select_node((std::string("//") + cases[i].Plot).c_str()));
        EXPECT_EQ(Val(x, "//c:barDir"), cases[i].BarDir);
        EXPECT_EQ(Val(x, "//c:grouping"), cases[i].Grouping);
    }
}

TEST_F(ChartExportTest, MarkersPiesLegendTitleAxesAndPens)
{
    TQORChart line;
    auto& l = Add<TLineSeries>(line, "l", {1, 2, 3});
    // Visible, style, two sizes and the border pen, in that order.
    l.Pointer = {true, TQORPointerStyle::Triangle, 4, 6, {true, clBlue, 1, TQORPenStyle::Solid}};
    l.LinePen = {true, clBlack, 3, TQORPenStyle::Dash};
    l.SeriesColor = clRed;
    l.Marks.Visible = true;
    auto& p = Add<TPointSeries>(line, "p", {1});
    p.Pointer.Style = TQORPointerStyle::Star;
    line.Legend.Alignment = TQORLegendAlignment::Bottom;
    line.Title.Text = {"Tytuł"};
    // All three flags are cleared so that the minimum, maximum and increment set below are taken
    // over.
    line.LeftAxis.Automatic = line.LeftAxis.AutomaticMaximum = line.LeftAxis.AutomaticMinimum = false;
    line.LeftAxis.Minimum = 5;
    line.LeftAxis.Maximum = 95;
    line.LeftAxis.Increment = 15;
    line.LeftAxis.Inverted = true;
    line.LeftAxis.Grid = {true, clGray, 2, TQORPenStyle::Dot};
    line.LeftAxis.Title.Caption = "Procent";
    line.BottomAxis.LabelsAngle = 90;
    line.BottomAxis.Title.Caption = "Miesiąc";

    TQORChart pie;
    Add<TPieSeries>(pie, "pie", {1, 2, 3});
    pie.Legend.Visible = false;

    // Pen widths 0 to 4 on a bar's border.
    std::vector<TQORChart> pens(5);
    for (int w = 0; w < 5; ++w)
        Add<TBarSeries>(pens[static_cast<std::size_t>(w)], "b", {1}).BarPen.Width = w;

    std::vector<const TQORChart*> list{&line, &pie};
    // Taken by reference: the address must be that of the chart in the vector, not of a copy that
    // ends with the loop step.
    for (const auto& c : pens)
        list.push_back(&c);
    Save(list);

    pugi::xml_document x = ChartXml(1);
    // XPath counts from 1, so ser[1] is the line series and ser[2] the point series.
    EXPECT_EQ(Val(x, "//c:ser[1]/c:marker/c:symbol"), "triangle");
    EXPECT_EQ(Val(x, "//c:ser[1]/c:marker/c:size"), "7");
    EXPECT_EQ(Val(x, "//c:ser[2]/c:marker/c:symbol"), "star");
    EXPECT_TRUE(x.select_node("//c:ser[2]/c:spPr/a:ln/a:noFill")); // points without a line
    // Line widths are in units of 12700 to the point: pen width 3 stands for 1.5 points, and 1.5 x
    // 12700 = 19050.
    EXPECT_STREQ(x.select_node("//c:ser[1]/c:spPr/a:ln").node().attribute("w").value(), "19050");
    EXPECT_EQ(Val(x, "//c:ser[1]/c:spPr/a:ln/a:prstDash"), "dash");
    EXPECT_EQ(Val(x, "//c:ser[1]/c:dLbls/c:showVal"), "1");
    EXPECT_EQ(Val(x, "//c:legend/c:legendPos"), "b");
    EXPECT_EQ(Val(x, "//c:valAx/c:crossBetween"), "midCat"); // lines start on the first tick
    EXPECT_TRUE(x.select_node("//c:title"));
    // An inverted axis runs from maximum to minimum; the limits themselves are not swapped, as the
    // next two checks show.
    EXPECT_EQ(Val(x, "//c:valAx/c:scaling/c:orientation"), "maxMin");
    EXPECT_EQ(Val(x, "//c:valAx/c:scaling/c:max"), "95");
    EXPECT_EQ(Val(x, "//c:valAx/c:scaling/c:min"), "5");
    EXPECT_EQ(Val(x, "//c:valAx/c:majorUnit"), "15");
    EXPECT_STREQ(x.select_node("//c:valAx/c:majorGridlines/c:spPr/a:ln").node().attribute("w").value(), "9525");
    EXPECT_FALSE(x.select_node("//c:catAx/c:majorGridlines"));
    // Angles are in 60000ths of a degree and turn the other way: 90 becomes -90 x 60000 =
    // -5400000.
    EXPECT_STREQ(x.select_node("//c:catAx/c:txPr/a:bodyPr").node().attribute("rot").value(), "-5400000");
    // Axis titles sit in the title row of the data sheet beside the chart title: A1 for the chart,
    // B1 for the value axis, C1 for the category axis.
    EXPECT_STREQ(x.select_node("//c:valAx/c:title//c:f").node().child_value(), "ChartData!$B$1");
    EXPECT_STREQ(x.select_node("//c:catAx/c:title//c:f").node().child_value(), "ChartData!$C$1");

    pugi::xml_document px = ChartXml(2);
    // A pie gets neither background nor frame for its plot area.
    EXPECT_TRUE(px.select_node("//c:plotArea/c:spPr/a:noFill"));
    EXPECT_TRUE(px.select_node("//c:plotArea/c:spPr/a:ln/a:noFill"));
    EXPECT_FALSE(px.select_node("//c:legend"));
    EXPECT_EQ(px.select_nodes("//c:ser/c:dPt").size(), 3u); // a colour per slice
    EXPECT_FALSE(px.select_node("//c:title"));

    // Indexed by pen width. Width 0 is as thick as width 4, 2.25 x 12700 = 28575, while width 1 is
    // the thinnest with 0.25 x 12700 = 3175.
    const char* widths[] = {"28575", "3175", "9525", "19050", "28575"};
    for (int w = 0; w < 5; ++w) {
        // The line chart and the pie take parts 1 and 2, so pen width w is in part 3 + w.
        pugi::xml_document bx = ChartXml(3 + w);
        EXPECT_STREQ(bx.select_node("//c:ser/c:spPr/a:ln").node().attribute("w").value(), widths[w]) << w;
    }
}

// The workbook chart has one value axis for all its series. A fixed scale of one of the
// chart's value axes (the percentages' 0 to 100) is applied only when every series is drawn on
// that axis: applied to counts drawn on another axis it would cut them off.
TEST_F(ChartExportTest, AFixedScaleIsKeptOnlyWhenEverySeriesSharesItsAxis)
{
    // In the first case both series use the right axis, and its 0 to 100 reaches the workbook. In
    // the second, counts such as 2770 are on the left axis, so no limits are written and the
    // shared axis scales itself.
    struct TCase {
        const char* Name;
        bool CountsOnTheLeft; // the first series on the automatic left axis
        const char* Max;
        const char* Min;
    } cases[] = {
        {"percentages only", false, "100", "0"},
        {"counts and percentages", true, "<none>", "<none>"},
    };
    std::vector<TQORChart> charts(std::size(cases));
    for (std::size_t i = 0; i < charts.size(); ++i) {
        TQORChart& c = charts[i];
        // Only the right axis gets a fixed scale; the left one stays automatic in both cases.
        c.RightAxis.Automatic = c.RightAxis.AutomaticMaximum = c.RightAxis.AutomaticMinimum = false;
        c.RightAxis.Minimum = 0;
        c.RightAxis.Maximum = 100;
        Add<TBarSeries>(c, "count", {2770, 3364}).VertAxis =
            cases[i].CountsOnTheLeft ? TQORVertAxis::Left : TQORVertAxis::Right;
        Add<TBarSeries>(c, "percent", {13.9, 16.8}).VertAxis = TQORVertAxis::Right;
    }
    Save({&charts[0], &charts[1]});
    for (std::size_t i = 0; i < charts.size(); ++i) {
        SCOPED_TRACE(cases[i].Name);
        pugi::xml_document x = ChartXml(static_cast<int>(i) + 1);
        EXPECT_EQ(Val(x, "//c:valAx/c:scaling/c:max"), cases[i].Max);
        EXPECT_EQ(Val(x, "//c:valAx/c:scaling/c:min"), cases[i].Min);
    }
}

TEST_F(ChartExportTest, PointColoursOfLinesAndHatchedBars)
{
    TQORChart line;
    auto& l = Add<TLineSeries>(line, "l", {1, 2});
    // Each point now has a colour entry of its own; the second one is set apart to lime and looked
    // up as dPt[2].
    l.ColorEachPoint = true;
    l.Points[1].Color = clLime;
    TQORChart bars;
    auto& b = Add<TBarSeries>(bars, "b", {1, 2});
    b.ColorEachPoint = true;
    b.BarBrush = {clWhite, TQORBrushStyle::Horizontal};
    b.Points[0].Color = clBlue;
    Save({&line, &bars});
    pugi::xml_document lx = ChartXml(1);
    // The workbook keeps a line's point borders with the point's marker.
    EXPECT_EQ(Val(lx, "//c:ser/c:dPt[2]//a:ln/a:solidFill/a:srgbClr"), "00FF00");
    pugi::xml_document bx = ChartXml(2);
    // In a hatched bar the point's colour goes to the lines of the pattern, while the background
    // stays white.
    EXPECT_EQ(Val(bx, "//c:ser/c:dPt[1]/c:spPr/a:pattFill/a:fgClr/a:srgbClr"), "0000FF");
    EXPECT_EQ(Val(bx, "//c:ser/c:dPt[1]/c:spPr/a:pattFill/a:bgClr/a:srgbClr"), "FFFFFF");
}

TEST_F(ChartExportTest, AChartOfInactiveSeriesWritesNothing)
{
    TQORChart c;
    Add<TBarSeries>(c, "off", {1}).Active = false;
    TQORExcel x(0);
    TQORChartSheet* sheet = x.AddChartSheet("C1");
    EXPECT_NO_THROW(ExportChartToExcel(x, sheet, c));
    // The sheet itself remains, but without a chart in it.
    EXPECT_EQ(sheet->Content(), nullptr);
    EXPECT_EQ(x.SheetCount(), 1); // no data sheet either
    // A null sheet is accepted for this chart as well, and the workbook can still be saved.
    ExportChartToExcel(x, nullptr, c);
    x.SaveAs(Path("empty.xlsx"));
}

TEST(ChartExportPens, WidthTable)
{
    // The widths do not simply grow: 0 gives the same 2.25 points as 7. The values are sums of
    // quarters and halves, exact in binary, so plain equality is enough.
    EXPECT_EQ(PenWidthToPoints(0), 2.25);
    EXPECT_EQ(PenWidthToPoints(1), 0.25);
    EXPECT_EQ(PenWidthToPoints(2), 0.75);
    EXPECT_EQ(PenWidthToPoints(3), 1.5);
    EXPECT_EQ(PenWidthToPoints(7), 2.25);
}

} // namespace
