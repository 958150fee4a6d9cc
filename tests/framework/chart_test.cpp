/*
 * Checks the text form of charts, in which ComponentToText and TextToComponent are each other's
 * inverse. FullChart builds one richly set chart, and most of the text tests start from what it
 * writes: the round trip, the form of the lines, cut texts and randomly damaged ones. Reading is
 * lenient about unknown properties and nested classes but refuses broken structure with an
 * EQORException that names the line. The last test turns to the series classes themselves:
 * creation by name, point colours and the choice of the value axis.
 */
#include "framework/chart.h"
#include "framework/kernel.h"
#include "support/lang_fixture.h"
#include "support/text_mutator.h"

#include <gtest/gtest.h>

namespace {

// A chart with one series of each kind and every property away from its default.
std::unique_ptr<TQORChart> FullChart()
{
    auto c = std::make_unique<TQORChart>();
    // The second line carries an apostrophe, double quotes, a >> and a tab, each of which could
    // upset the quoting of the text form.
    c->Title.Text = {"Czytelnictwo 2003", "It's \"quoted\" >> and\ttabbed"};
    c->Title.Font = {"Tahoma", 12, clNavy, true, true, true, true};
    c->Title.Transparent = false;
    c->Title.Color = clYellow;
    c->Title.Frame = {true, clRed, 2, TQORPenStyle::Dash};
    c->Foot.Visible = true;
    // One empty line, which must not come back as no lines at all.
    c->Foot.Text = {""};
    c->Legend.Visible = false;
    c->Legend.Alignment = TQORLegendAlignment::Bottom;
    c->Legend.FontSeriesColor = true;
    c->Legend.Color = clInfoBk;
    c->Legend.ShadowSize = 0;
    c->Legend.CheckBoxes = true;
    c->BackWall = {false, true, clSilver, {true, clGray, 3, TQORPenStyle::Dot}};
    c->BottomWall.Color = clAqua;
    c->LeftWall.Color = clGray;
    c->Gradient = {true, RGBToColor(128, 128, 128), clWhite};
    c->View3D = {false, 70, 340, 350, 100, false, 50, 90, -10, -18, false};
    c->Color = clWhite;
    c->MarginLeft = 4;
    c->MarginRight = 8;
    c->MarginTop = 1;
    c->MarginBottom = 2;
    c->LeftAxis.Grid.Visible = false;
    c->LeftAxis.LabelsMultiLine = true;
    // A fixed scale on this axis only, with a negative fraction as minimum, so that signs and
    // decimals go through the text too.
    c->RightAxis.Automatic = c->RightAxis.AutomaticMaximum = c->RightAxis.AutomaticMinimum = false;
    c->RightAxis.Maximum = 100;
    c->RightAxis.Minimum = -0.5;
    c->RightAxis.Increment = 12.5;
    c->RightAxis.Inverted = true;
    c->BottomAxis.LabelsAngle = 90;
    c->BottomAxis.DesiredIncrement = 72;
    // The caption contains a line break, which has to be encoded, since in the text form a raw one
    // would end the property.
    c->BottomAxis.Title = {true, "Fale\r\n2003", 270, {"Arial", 9, clMaroon, false, true, false, false}};
    c->TopAxis.Visible = false;
    c->TopAxis.MinorGrid = {true, clLime, 0, TQORPenStyle::DashDotDot};
    TQORChartAxis vert;
    vert.OtherSide = true;
    vert.PositionPercent = -5;
    // Differs from the first custom axis only in direction, so a mix-up of the two shows up in the
    // comparison.
    TQORChartAxis horiz = vert;
    horiz.Horizontal = true;
    c->CustomAxes = {vert, horiz};

    auto bar = std::make_unique<TBarSeries>();
    bar->Title = "Kobiety";
    bar->MultiBar = TQORMultiBar::Stacked100;
    bar->BarPen = {false, clBlue, 2, TQORPenStyle::DashDot};
    bar->BarBrush = {clFuchsia, TQORBrushStyle::DiagCross};
    bar->Marks = {true, TQORMarksStyle::LabelPercent, clWhite, true, {"Courier", 7, clTeal, true, false, false, false},
                  {false, clGreen, 1, TQORPenStyle::Clear}};
    bar->AddPoint(12.5, "Zażółć");
    // A null point between two real ones, so that both its flag and its position are checked.
    bar->AddNull("brak");
    // Tiny and negative, with a colour of its own: it is lost if numbers are written with a fixed
    // count of decimals.
    bar->AddPoint(-1e-300, "tiny", clOlive);
    auto hbar = std::make_unique<THorizBarSeries>();
    hbar->HorizAxis = TQORHorizAxis::Top;
    hbar->Active = false;
    hbar->AddPoint(3, "");
    auto line = std::make_unique<TLineSeries>();
    line->Pointer = {true, TQORPointerStyle::Triangle, 6, 7, {true, clWhite, 1, TQORPenStyle::Solid}};
    line->Stacking = TQORStacking::Stacked;
    line->LinePen.Width = 3;
    line->VertAxis = TQORVertAxis::Custom;
    line->AddPoint(1.0 / 3.0, "one third");
    // Has no points on purpose, so a series without data goes through the text as well.
    auto area = std::make_unique<TAreaSeries>();
    area->MultiArea = TQORMultiArea::Stacked;
    area->AreaBrush.Style = TQORBrushStyle::Horizontal;
    area->AreaLinesPen.Visible = false;
    area->VertAxis = TQORVertAxis::Right;
    auto point = std::make_unique<TPointSeries>();
    point->Pointer.Style = TQORPointerStyle::DiagCross;
    point->ColorEachPoint = true;
    point->SeriesColor = clGreen;
    point->AddPoint(5, "a", clRed);
    auto pie = std::make_unique<TPieSeries>();
    pie->ExplodeBiggest = 15;
    pie->Circled = false;
    pie->AddPoint(40, "x");
    pie->AddPoint(60, "y");
    // The order fixes the indices the tests use: 0 bar, 1 horizontal bar, 2 line, 3 area, 4 point,
    // 5 pie. Each local pointer is empty after its move.
    c->AddSeries(std::move(bar));
    c->AddSeries(std::move(hbar));
    c->AddSeries(std::move(line));
    c->AddSeries(std::move(area));
    c->AddSeries(std::move(point));
    c->AddSeries(std::move(pie));
    return c;
}

TEST(ChartText, EveryPropertyAndSeriesKindSurvivesTheRoundTrip)
{
    auto chart = FullChart();
    const std::string text = ComponentToText(*chart);
    auto back = TextToComponent(text);
    ASSERT_TRUE(back);
    // Equal texts alone would not notice a property the writer leaves out, as it would be missing
    // from both. The comparison of the objects on the next line covers that.
    EXPECT_EQ(ComponentToText(*back), text);
    EXPECT_TRUE(back->SameAs(*chart));

    // The same through a table of properties read back from the copy.
    ASSERT_EQ(back->Series.size(), 6u);
    const char* classes[] = {"TBarSeries", "THorizBarSeries", "TLineSeries", "TAreaSeries", "TPointSeries", "TPieSeries"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_STREQ(back->Series[i]->ClassName(), classes[i]);
        EXPECT_TRUE(back->Series[i]->SameAs(*chart->Series[i])) << classes[i];
    }
    EXPECT_EQ(back->Title, chart->Title);
    EXPECT_EQ(back->Legend, chart->Legend);
    EXPECT_EQ(back->View3D, chart->View3D);
    EXPECT_EQ(back->RightAxis, chart->RightAxis);
    EXPECT_EQ(back->BottomAxis, chart->BottomAxis);
    EXPECT_EQ(back->CustomAxes, chart->CustomAxes);
    EXPECT_EQ(back->Gradient, chart->Gradient);
    // The static casts here and below rely on the class order just checked.
    const auto& bar = static_cast<const TBarSeries&>(*back->Series[0]);
    EXPECT_EQ(bar.MultiBar, TQORMultiBar::Stacked100);
    EXPECT_EQ(bar.BarBrush.Style, TQORBrushStyle::DiagCross);
    EXPECT_EQ(bar.Points, chart->Series[0]->Points);
    EXPECT_TRUE(bar.Points[1].Null);
    EXPECT_FALSE(back->Series[1]->Active);
    EXPECT_EQ(static_cast<const TLineSeries&>(*back->Series[2]).Pointer.Style, TQORPointerStyle::Triangle);
    EXPECT_DOUBLE_EQ(back->Series[2]->Points[0].Value, 1.0 / 3.0);
    EXPECT_EQ(static_cast<const TPieSeries&>(*back->Series[5]).ExplodeBiggest, 15);

    // Copies are deep.
    auto copy = chart->CreateCopy();
    // A changed point in the copy must leave the original at 12.5, which fails if the two share
    // their series.
    copy->Series[0]->Points[0].Value = 99;
    EXPECT_EQ(chart->Series[0]->Points[0].Value, 12.5);
}

TEST(ChartText, TextIsAsciiWithCrLfAndThePrefixOnEveryLine)
{
    auto chart = FullChart();
    const std::string text = ComponentToText(*chart, "    ");
    std::size_t lines = 0;
    // Walks from one CR LF to the next. The last line needs one as well, or find returns npos and
    // the test stops.
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t eol = text.find("\r\n", pos);
        ASSERT_NE(eol, std::string::npos);
        std::string line = text.substr(pos, eol - pos);
        EXPECT_EQ(line.compare(0, 4, "    "), 0) << line;
        // A lone LF inside a line would count as a break for other readers, so it must not occur.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        // The definition scanner drops long-text lines starting with these.
        std::string body = line.substr(line.find_first_not_of(' '));
        EXPECT_NE(body.compare(0, 3, "//!"), 0);
        EXPECT_NE(body.compare(0, 3, "//?"), 0);
        pos = eol + 2;
        ++lines;
    }
    // Taken as unsigned char, so bytes from 0x80 up are seen as large values and not as negative
    // ones. Tabs fail the check too, and therefore have to be written as codes.
    for (unsigned char c : text)
        EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
    EXPECT_GT(lines, 100u);
    // Characters outside ASCII are written as decimal Unicode code points after #: ż is U+017C,
    // which is 380, and ł is U+0142, which is 322.
    EXPECT_NE(text.find("'Za'#380#243#322#263"), std::string::npos);
    // Apostrophes are doubled inside the quotes, the tab stands outside them as #9, and double
    // quotes and >> need no change.
    EXPECT_NE(text.find("'It''s \"quoted\" >> and'#9'tabbed'"), std::string::npos);
    // A blank prefix is accepted on reading.
    EXPECT_TRUE(TextToComponent(text)->SameAs(*chart));
}

TEST(ChartText, UnknownPropertiesAndClassesAreSkipped)
{
    // The unknown series contains an object of its own, so skipping must count the nested end
    // lines: stopping at the first one would leave the second to close the chart and lose the bar
    // series after it.
    const std::string text =
        "object TQORChart\r\n"
        "  Title.Text = 'kept'\r\n"
        "  NoSuchProperty = 12 'x' $FF\r\n"
        "  Legend.Visible = 17\r\n" // a value that does not fit is left out too
        "  object TGanttSeries\r\n"
        "    Title = 'gone'\r\n"
        "    object TInner\r\n"
        "    end\r\n"
        "  end\r\n"
        "  object TBarSeries\r\n"
        "    Title = 'bars'\r\n"
        "    Wobble = True\r\n"
        "    Point = 1 'a' $20000000\r\n"
        "  end\r\n"
        "end\r\n";
    auto chart = TextToComponent(text);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->Title.Text, std::vector<std::string>{"kept"});
    // The value 17 was dropped, so the legend keeps its default, visible.
    EXPECT_TRUE(chart->Legend.Visible);
    // Only the bar series is left; the skipped one leaves no empty place behind.
    ASSERT_EQ(chart->Series.size(), 1u);
    EXPECT_EQ(chart->Series[0]->Title, "bars");
    EXPECT_EQ(chart->Series[0]->Points.size(), 1u);
}

TEST(ChartText, TextThatCannotBeReadRaisesNamingTheLine)
{
    // The messages are matched against English words, so the language has to be fixed.
    ScopedLanguage lang("enu");
    const std::string good = ComponentToText(*FullChart());
    struct Case {
        std::string Text;
        const char* Line;
    } cases[] = {
        {"", "line 1"},
        {"object TQORChart\r\n  Title.Visible = True\r\n", "line 2"},        // cut
        {good.substr(0, good.size() / 2), ""},                                 // cut anywhere
        {"object TQORChart\r\nend\r\nend\r\n", "line 3"},                     // unbalanced
        {"object TQORChart\r\n  Title.Text = 'open\r\nend\r\n", "line 2"},     // unterminated text
        {"object TQORChart\r\n  just words\r\nend\r\n", "line 2"},
        {"object TQORChart\r\n  A = #99999999\r\nend\r\n", "line 2"},
        {"object TQORChart\r\n  A = 1x\r\nend\r\n", "line 2"},
        {"object TQORChart\r\n  object TBarSeries\r\n    Point = 'a' 1\r\n  end\r\nend\r\n", "line 3"},
        {"object TForm\r\nend\r\n", "line 1"},
        {"object TQORChart\r\nend\r\nobject TQORChart\r\nend\r\n", "line 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.substr(0, 60));
        try {
            TextToComponent(c.Text);
            // Reached only if the text was accepted; it records the failure and lets the other
            // cases run.
            ADD_FAILURE() << "read";
        } catch (const EQORException& e) {
            EXPECT_NE(e.Message().find(c.Line), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find("chart text"), std::string::npos) << e.Message();
        }
    }
    // Deep nesting is bounded.
    std::string deep = "object TQORChart\r\n";
    // Forty levels, all of them left open; the reader must answer with its own exception and not
    // run out of stack.
    for (int i = 0; i < 40; ++i)
        deep += "object TX\r\n";
    EXPECT_THROW(TextToComponent(deep), EQORException);
}

// Damaged chart texts are read or refused with the chart-text error, never anything else.
TEST(ChartText, DamagedTextsReadOrRaise)
{
    const std::string text = ComponentToText(*FullChart(), "  ");
    TTextMutator mutator(35);
    int read = 0, refused = 0;
    for (int round = 0; round < 400; ++round) {
        const std::string damaged = mutator.Mutate(text);
        try {
            // Only EQORException is caught below, so an exception of another type leaves the loop
            // and fails the test.
            auto chart = TextToComponent(damaged);
            ASSERT_TRUE(chart) << "round " << round;
            ComponentToText(*chart); // what was read can be written again
            ++read;
        } catch (const EQORException&) {
            ++refused;
        }
    }
    // Both outcomes have to occur, or the 400 rounds would have exercised only one of the two
    // paths.
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

TEST(ChartSeries, RegistryAndPointColours)
{
    // The second name is in lower case: the lookup ignores case.
    for (const char* name : {"TBarSeries", "thorizbarseries", "TLineSeries", "TAreaSeries", "TPointSeries", "TPieSeries"})
        EXPECT_TRUE(CreateSeriesByClassName(name)) << name;
    EXPECT_FALSE(CreateSeriesByClassName("TGanttSeries"));
    TBarSeries s;
    s.SeriesColor = clBlue;
    s.AddPoint(1, "a");
    s.AddPoint(2, "b", clRed);
    // A point added without a colour takes that of the series; one given explicitly wins, here
    // without ColorEachPoint being set.
    EXPECT_EQ(s.PointColor(0), clBlue);
    EXPECT_EQ(s.PointColor(1), clRed);

    TQORChart c;
    TLineSeries l;
    l.VertAxis = TQORVertAxis::Custom;
    // Addresses are compared, so it must be the chart's own left axis and not an equal copy. A
    // series set to a custom axis falls back to it while the list is empty, and moves to the first
    // custom axis once there is one.
    EXPECT_EQ(&c.VertAxisOf(l), &c.LeftAxis); // no custom axis yet
    c.CustomAxes.emplace_back();
    EXPECT_EQ(&c.VertAxisOf(l), &c.CustomAxes[0]);
}

} // namespace
