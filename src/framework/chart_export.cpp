/*
 * Exports a chart into a workbook in two stages. ExportChartToExcel copies the chart, writes its
 * titles, labels and values as a block of cells on a hidden data sheet shared by the exported
 * charts, and hands a TChartContent to the chart sheet. Its WriteTo later builds the native chart
 * with libxlsxwriter, pointing at those cells by range instead of holding the values. The two
 * stages share the block layout, so the rows and columns stored in the content must match the
 * cells written. Both also take the axes from the last active series that is not a pie, and that
 * choice must stay the same in both.
 */
#include "framework/chart_export.h"

#include "framework/kernel.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstring>

const char* const ChartDataSheetName = "ChartData";

namespace {

// Each message carries a Polish and an English text behind its language tag; both take the same
// arguments in the same order, so a change to one has to be made in the other.
const char* const MsgChartDataFull =
    "<PLK>Arkusz danych wykresów nie mieści danych wykresu \"%s\".<ENU>The chart data sheet cannot hold the data of chart \"%s\".";
const char* const MsgChartError =
    "<PLK>Nie można zapisać wykresu w arkuszu \"%s\": %s<ENU>Cannot write the chart of sheet \"%s\": %s";

bool IsHorizBar(const TQORChartSeries& s) { return dynamic_cast<const THorizBarSeries*>(&s) != nullptr; }
bool IsPie(const TQORChartSeries& s) { return dynamic_cast<const TPieSeries*>(&s) != nullptr; }

// The workbook chart type of a series kind and its stacking (3D types as their flat forms).
std::uint8_t ChartType(const TQORChartSeries& s)
{
    // Both bar classes share this base, so the direction is asked separately. None, Side and
    // SideAll all end as plain clustered bars or columns.
    if (auto* b = dynamic_cast<const TQORBarSeriesBase*>(&s)) {
        bool h = IsHorizBar(s);
        switch (b->MultiBar) {
        case TQORMultiBar::Stacked: return h ? LXW_CHART_BAR_STACKED : LXW_CHART_COLUMN_STACKED;
        case TQORMultiBar::Stacked100: return h ? LXW_CHART_BAR_STACKED_PERCENT : LXW_CHART_COLUMN_STACKED_PERCENT;
        default: return h ? LXW_CHART_BAR : LXW_CHART_COLUMN;
        }
    }
    if (auto* a = dynamic_cast<const TAreaSeries*>(&s)) {
        switch (a->MultiArea) {
        case TQORMultiArea::Stacked: return LXW_CHART_AREA_STACKED;
        case TQORMultiArea::Stacked100: return LXW_CHART_AREA_STACKED_PERCENT;
        default: return LXW_CHART_AREA;
        }
    }
    // Lines derive from points, so both kinds are caught here and become a line chart; SetupSeries
    // later hides the connecting line of a plain point series.
    if (auto* p = dynamic_cast<const TPointSeries*>(&s)) {
        switch (p->Stacking) {
        case TQORStacking::Stacked: return LXW_CHART_LINE_STACKED;
        case TQORStacking::Stacked100: return LXW_CHART_LINE_STACKED_PERCENT;
        default: return LXW_CHART_LINE;
        }
    }
    // Whatever is not a bar, area, point or line is exported as a pie, including a series class
    // registered elsewhere that derives from none of them.
    return LXW_CHART_PIE;
}

std::uint8_t DashType(TQORPenStyle s)
{
    // Clear does not arrive here from Line, which returns before asking for a dash type, so the
    // default stands for Solid.
    switch (s) {
    case TQORPenStyle::Dash: return LXW_CHART_LINE_DASH_DASH;
    case TQORPenStyle::Dot: return LXW_CHART_LINE_DASH_ROUND_DOT;
    case TQORPenStyle::DashDot: return LXW_CHART_LINE_DASH_DASH_DOT;
    case TQORPenStyle::DashDotDot: return LXW_CHART_LINE_DASH_LONG_DASH_DOT_DOT;
    default: return LXW_CHART_LINE_DASH_SOLID;
    }
}

// A pen as a chart line; the colour only when asked for.
lxw_chart_line Line(const TQORChartPen& pen, bool withColor, TColor color)
{
    lxw_chart_line l{};
    // An invisible pen must set the none flag explicitly: a zeroed line structure means "use the
    // defaults", not "no line".
    if (!pen.Visible || pen.Style == TQORPenStyle::Clear) {
        l.none = LXW_TRUE;
        return l;
    }
    l.width = static_cast<float>(PenWidthToPoints(pen.Width));
    l.dash_type = DashType(pen.Style);
    // Black is 0, which the library reads as "no colour": its own black then applies.
    if (withColor)
        l.color = ColorToRRGGBB(color);
    return l;
}

lxw_chart_line Line(const TQORChartPen& pen) { return Line(pen, true, pen.Color); }

// Font.name points into this object's own Name, so a TFont must not be copied or moved: the copy
// would still point at the old string. Callers make one as a local and pass it straight to a
// setter, which copies what it needs.
struct TFont {
    std::string Name;
    lxw_chart_font Font{};
    explicit TFont(const TQORChartFont& f, int rotation = 0) : Name(f.Name)
    {
        // An empty name is passed as null, which leaves the choice of font to the library.
        Font.name = Name.empty() ? nullptr : Name.data();
        Font.size = f.Size;
        Font.bold = f.Bold;
        Font.italic = f.Italic;
        Font.underline = f.Underline;
        Font.color = ColorToRRGGBB(f.Color);
        Font.rotation = rotation;
    }
};

std::uint8_t MarkerType(TQORPointerStyle s)
{
    switch (s) {
    case TQORPointerStyle::Rectangle: return LXW_CHART_MARKER_SQUARE;
    case TQORPointerStyle::Circle: return LXW_CHART_MARKER_CIRCLE;
    case TQORPointerStyle::Triangle:
    // The library has no downward triangle, so both directions share one marker.
    case TQORPointerStyle::DownTriangle: return LXW_CHART_MARKER_TRIANGLE;
    case TQORPointerStyle::Cross: return LXW_CHART_MARKER_PLUS;
    case TQORPointerStyle::DiagCross: return LXW_CHART_MARKER_X;
    case TQORPointerStyle::Star: return LXW_CHART_MARKER_STAR;
    case TQORPointerStyle::Diamond: return LXW_CHART_MARKER_DIAMOND;
    case TQORPointerStyle::SmallDot: return LXW_CHART_MARKER_CIRCLE;
    default: return LXW_CHART_MARKER_NONE;
    }
}

bool IsOutlineMarker(TQORPointerStyle s)
{
    // These shapes get an outline in the series colour and no fill of their own, while the other
    // shapes are filled with it. SmallDot is drawn as a circle, so this is also what sets it apart
    // from Circle.
    return s == TQORPointerStyle::Cross || s == TQORPointerStyle::DiagCross || s == TQORPointerStyle::Star ||
           s == TQORPointerStyle::SmallDot;
}

std::uint8_t PatternType(TQORBrushStyle s)
{
    // Solid and Clear have no pattern and reach the default; SetupSeries filters both out before
    // calling.
    switch (s) {
    case TQORBrushStyle::Horizontal: return LXW_CHART_PATTERN_NARROW_HORIZONTAL;
    case TQORBrushStyle::Vertical: return LXW_CHART_PATTERN_NARROW_VERTICAL;
    case TQORBrushStyle::FDiagonal: return LXW_CHART_PATTERN_WIDE_UPWARD_DIAGONAL;
    case TQORBrushStyle::BDiagonal: return LXW_CHART_PATTERN_WIDE_DOWNWARD_DIAGONAL;
    case TQORBrushStyle::Cross: return LXW_CHART_PATTERN_LARGE_GRID;
    case TQORBrushStyle::DiagCross: return LXW_CHART_PATTERN_OUTLINED_DIAMOND;
    default: return LXW_CHART_PATTERN_NONE;
    }
}

// Tick-label and axis-title rotation: 0 and 180 degrees horizontal, 90 upward, 270 downward;
// other angles leave it to the spreadsheet (tick labels) or give the axis' usual direction.
int Rotation(int angle, bool title, bool verticalAxis)
{
    // Brings any angle into 0 to 359, since % keeps the sign of a negative number: -90 gives 270
    // and 450 gives 90. The results below have the opposite sign because the library counts
    // clockwise turns as positive.
    int a = ((angle % 360) + 360) % 360;
    if (a == 90)
        return -90;
    if (a == 270)
        return 90;
    if (a == 0 || a == 180 || !title)
        return 0;
    // Here the angle is an odd one on a title, such as 45: the title runs upward along a vertical
    // axis and flat along a horizontal one.
    return verticalAxis ? -90 : 0;
}

// The content kept by a chart sheet until the workbook is written. It owns a copy of the chart, so
// later changes to the caller's chart do not reach the export, while the values themselves are
// already in the data sheet.
class TChartContent : public TQORChartSheetContent {
public:
    std::unique_ptr<TQORChart> Chart;
    std::string SheetName; // the chart sheet, for messages
    std::string DataSheet;
    // With a block starting at sheet row 7 and three points, TitleRow is 6, NameRow 7, FirstRow 8
    // and LastRow 10.
    int TitleRow = 0;      // 0-based rows of the block
    int NameRow = 0;
    int FirstRow = 0, LastRow = 0;
    // The pointers refer to series owned by Chart above, so its Series must not be changed or
    // replaced once this list is filled.
    std::vector<std::pair<const TQORChartSeries*, int>> Columns; // active series and their 0-based column

    void WriteTo(void* lxwWorkbook, void* lxwChartsheet, const TQORExcel&) const override
    {
        auto* wb = static_cast<lxw_workbook*>(lxwWorkbook);
        auto* cs = static_cast<lxw_chartsheet*>(lxwChartsheet);
        // Columns must not be empty here; ExportChartToExcel gives a sheet no content when no
        // series is active. The workbook chart has one type for all its series, and the first
        // active one decides it.
        const TQORChartSeries& first = *Columns.front().first;
        lxw_chart* chart = workbook_add_chart(wb, ChartType(first));
        if (!chart)
            throw EQORException(MsgChartError, {SheetName, lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED)});
        const char* data = DataSheet.c_str();
        for (const auto& [s, col] : Columns) {
            lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
            if (!series)
                throw EQORException(MsgChartError, {SheetName, lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED)});
            // All series use the same row range, even those with fewer points; their missing cells
            // are simply blank. Column 0 holds the labels they share.
            chart_series_set_categories(series, data, static_cast<lxw_row_t>(FirstRow), 0,
                                        static_cast<lxw_row_t>(LastRow), 0);
            chart_series_set_values(series, data, static_cast<lxw_row_t>(FirstRow), static_cast<lxw_col_t>(col),
                                    static_cast<lxw_row_t>(LastRow), static_cast<lxw_col_t>(col));
            // The name is taken from its cell, so that a title is never read as a formula.
            chart_series_set_name_range(series, data, static_cast<lxw_row_t>(NameRow), static_cast<lxw_col_t>(col));
            SetupSeries(*s, series);
        }
        // A pie has no axes, so a chart made of pies alone skips the axis setup.
        const TQORChartSeries* axesFrom = nullptr;
        for (const auto& [s, col] : Columns)
            if (!IsPie(*s))
                axesFrom = s; // every series sets the axes up in turn: the last one stays
        if (axesFrom) {
            // The workbook chart has one value axis: a fixed scale of one of the chart's value
            // axes would cut off the series drawn on another, so it needs them all on it.
            bool sharedScale = true;
            // Axes are compared by address, as they are members of the same chart. A line on the
            // left axis and another on the right one give false; a series asking for a custom axis
            // the chart lacks falls back to the left or bottom axis and matches it.
            for (const auto& [s, col] : Columns)
                if (!IsPie(*s) && &ValueAxisOf(*s) != &ValueAxisOf(*axesFrom))
                    sharedScale = false;
            SetupAxes(*axesFrom, chart, sharedScale);
        }
        // Lines (and points) start and end on the category ticks instead of between them.
        if (dynamic_cast<const TPointSeries*>(&first))
            chart_axis_set_position(chart->x_axis, LXW_CHART_AXIS_POSITION_ON_TICK);
        SetupLegendAndTitle(chart);
        // A pie stands on the chart background without the filled and framed box of a plot area.
        if (IsPie(*Columns.back().first)) {
            lxw_chart_fill fill{};
            fill.none = LXW_TRUE;
            chart_plotarea_set_fill(chart, &fill);
            lxw_chart_line line{};
            line.none = LXW_TRUE;
            chart_plotarea_set_line(chart, &line);
        }
        lxw_error err = chartsheet_set_chart(cs, chart);
        if (err != LXW_NO_ERROR)
            throw EQORException(MsgChartError, {SheetName, lxw_strerror(err)});
    }

private:
    void SetupSeries(const TQORChartSeries& s, lxw_chart_series* series) const
    {
        const auto* bar = dynamic_cast<const TQORBarSeriesBase*>(&s);
        const auto* point = dynamic_cast<const TPointSeries*>(&s);
        const auto* line = dynamic_cast<const TLineSeries*>(&s);
        const bool pie = IsPie(s);
        // A pie needs a colour for each slice even when ColorEachPoint is off, because one series
        // fill would make the slices look alike.
        const bool perPoint = s.ColorEachPoint || pie;

        // Colours: per point or for the whole series; lines colour their line.
        if (point) {
            if (line) {
                // The line takes its colour from the series and just its width, dash and
                // visibility from LinePen.
                lxw_chart_line l = Line(line->LinePen, true, s.SeriesColor);
                chart_series_set_line(series, &l);
            } else {
                lxw_chart_line none{};
                none.none = LXW_TRUE; // points without a connecting line
                chart_series_set_line(series, &none);
            }
        } else if (bar && bar->BarBrush.Style != TQORBrushStyle::Solid &&
                   bar->BarBrush.Style != TQORBrushStyle::Clear && !s.ColorEachPoint) {
            // A hatched bar draws its hatch in the series colour over the brush colour. With
            // ColorEachPoint the pattern is set point by point further down instead.
            lxw_chart_pattern p{};
            p.type = PatternType(bar->BarBrush.Style);
            p.fg_color = ColorToRRGGBB(s.SeriesColor);
            p.bg_color = ColorToRRGGBB(bar->BarBrush.Color);
            chart_series_set_pattern(series, &p);
        } else if (!perPoint) {
            lxw_chart_fill fill{};
            fill.color = ColorToRRGGBB(s.SeriesColor);
            chart_series_set_fill(series, &fill);
        }
        if (bar) {
            lxw_chart_line l = Line(bar->BarPen);
            chart_series_set_line(series, &l);
        }
        // Colours of the single points: the fill (a hatched bar: the pattern's foreground),
        // for a line the segment's colour.
        const bool hatched = bar && bar->BarBrush.Style != TQORBrushStyle::Solid && bar->BarBrush.Style != TQORBrushStyle::Clear;
        // Plain point series are left out: they have neither a line nor a fill to colour, and
        // their markers take the series colour.
        if (perPoint && (!point || line) && !s.Points.empty()) {
            // The vectors get their full size up front because points holds addresses of their
            // elements; growing them later would leave those pointers dangling. They need to live
            // just until chart_series_set_points returns, as the library copies them.
            std::vector<lxw_chart_fill> fills(s.Points.size());
            std::vector<lxw_chart_line> lines(s.Points.size());
            std::vector<lxw_chart_pattern> patterns(s.Points.size());
            std::vector<lxw_chart_point> points(s.Points.size());
            std::vector<lxw_chart_point*> list;
            for (std::size_t i = 0; i < s.Points.size(); ++i) {
                const lxw_color_t color = ColorToRRGGBB(s.PointColor(i));
                if (line) {
                    lines[i] = Line(line->LinePen, true, s.PointColor(i));
                    points[i].line = &lines[i];
                } else if (hatched) {
                    patterns[i].type = PatternType(bar->BarBrush.Style);
                    patterns[i].fg_color = color;
                    patterns[i].bg_color = ColorToRRGGBB(bar->BarBrush.Color);
                    points[i].pattern = &patterns[i];
                } else {
                    fills[i].color = color;
                    points[i].fill = &fills[i];
                }
                // Null points get an entry too, since the library matches entries to data points
                // by position.
                list.push_back(&points[i]);
            }
            // The library finds the end of the list by this null pointer.
            list.push_back(nullptr);
            chart_series_set_points(series, list.data());
        }

        // Markers of point and line series.
        if (point) {
            const TQORChartPointer& ptr = point->Pointer;
            if (!ptr.Visible || ptr.Style == TQORPointerStyle::Nothing) {
                chart_series_set_marker_type(series, LXW_CHART_MARKER_NONE);
            } else {
                chart_series_set_marker_type(series, MarkerType(ptr.Style));
                // The mean of both sizes plus 2, kept within the 2 to 72 that spreadsheets accept:
                // the default 4 and 4 give 6, while 100 and 100 give 102 and are cut to 72. The
                // limit also keeps the value within the 8-bit argument.
                int size = std::clamp((ptr.HorizSize + ptr.VertSize) / 2 + 2, 2, 72);
                chart_series_set_marker_size(series, static_cast<std::uint8_t>(size));
                lxw_chart_fill fill{};
                lxw_chart_line outline{};
                if (IsOutlineMarker(ptr.Style)) {
                    outline.color = ColorToRRGGBB(s.SeriesColor);
                } else {
                    fill.color = ColorToRRGGBB(s.SeriesColor);
                    chart_series_set_marker_fill(series, &fill);
                    if (ptr.Pen.Visible)
                        outline.color = ColorToRRGGBB(ptr.Pen.Color);
                    else
                        outline.none = LXW_TRUE;
                }
                chart_series_set_marker_line(series, &outline);
            }
        }

        // Data labels from the marks.
        if (s.Marks.Visible) {
            bool show = true;
            // The three flags of chart_series_set_labels_options stand for series name, category
            // and value. Styles with no counterpart here leave show false, and the series then
            // gets no labels.
            switch (s.Marks.Style) {
            case TQORMarksStyle::Value: chart_series_set_labels_options(series, LXW_FALSE, LXW_FALSE, LXW_TRUE); break;
            case TQORMarksStyle::Label:
            case TQORMarksStyle::Legend: chart_series_set_labels_options(series, LXW_FALSE, LXW_TRUE, LXW_FALSE); break;
            // Percentages exist for pies only. The flags are cleared first because labels would
            // otherwise show the value as well.
            case TQORMarksStyle::Percent:
            case TQORMarksStyle::PercentTotal:
                if (pie) {
                    chart_series_set_labels_options(series, LXW_FALSE, LXW_FALSE, LXW_FALSE);
                    chart_series_set_labels_percentage(series);
                } else {
                    show = false;
                }
                break;
            case TQORMarksStyle::LabelPercent:
            case TQORMarksStyle::LabelPercentTotal:
                if (pie) {
                    chart_series_set_labels_options(series, LXW_FALSE, LXW_TRUE, LXW_FALSE);
                    chart_series_set_labels_percentage(series);
                } else {
                    show = false;
                }
                break;
            default: show = false; break;
            }
            if (show) {
                TFont font(s.Marks.Font);
                chart_series_set_labels_font(series, &font.Font);
                if (!s.Marks.Transparent) {
                    lxw_chart_fill fill{};
                    fill.color = ColorToRRGGBB(s.Marks.BackColor);
                    chart_series_set_labels_fill(series, &fill);
                }
                lxw_chart_line frame = Line(s.Marks.Frame);
                chart_series_set_labels_line(series, &frame);
            }
        }
    }

    const TQORChartAxis& ValueAxisOf(const TQORChartSeries& s) const
    {
        // Horizontal bars measure their values along the horizontal axis, other series along the
        // vertical one.
        return IsHorizBar(s) ? Chart->HorizAxisOf(s) : Chart->VertAxisOf(s);
    }

    void SetupAxes(const TQORChartSeries& s, lxw_chart* chart, bool fixedScale) const
    {
        const bool h = IsHorizBar(s);
        const TQORChartAxis& value = ValueAxisOf(s);
        const TQORChartAxis& category = h ? Chart->VertAxisOf(s) : Chart->HorizAxisOf(s);
        // The value settings go to y_axis and the category settings to x_axis for horizontal bars
        // as well; the direction matters just for the texts, at the end.
        lxw_chart_axis* vAxis = chart->y_axis;
        lxw_chart_axis* cAxis = chart->x_axis;

        lxw_chart_line l = Line(value.AxisPen);
        chart_axis_set_line(vAxis, &l);
        if (value.Inverted)
            chart_axis_set_reverse(vAxis);
        // Automatic switched off fixes both ends, whatever the two finer flags say. With Automatic
        // on, each end follows its own flag, so a chart can have a fixed minimum and a free
        // maximum.
        if (fixedScale && (!value.Automatic || !value.AutomaticMaximum))
            chart_axis_set_max(vAxis, value.Maximum);
        if (fixedScale && (!value.Automatic || !value.AutomaticMinimum))
            chart_axis_set_min(vAxis, value.Minimum);
        // Zero means automatic, so the library's own step is kept.
        if (value.Increment != 0)
            chart_axis_set_major_unit(vAxis, value.Increment);
        chart_axis_major_gridlines_set_visible(vAxis, value.Grid.Visible);
        if (value.Grid.Visible) {
            lxw_chart_line g = Line(value.Grid);
            chart_axis_major_gridlines_set_line(vAxis, &g);
        }
        chart_axis_minor_gridlines_set_visible(vAxis, value.MinorGrid.Visible);
        if (value.MinorGrid.Visible) {
            lxw_chart_line g = Line(value.MinorGrid);
            chart_axis_minor_gridlines_set_line(vAxis, &g);
        }

        lxw_chart_line cl = Line(category.AxisPen);
        chart_axis_set_line(cAxis, &cl);
        if (category.Inverted)
            chart_axis_set_reverse(cAxis);
        // The category axis' major lines are the minor grid of the chart's axis, and the
        // other way round.
        chart_axis_major_gridlines_set_visible(cAxis, category.MinorGrid.Visible);
        if (category.MinorGrid.Visible) {
            lxw_chart_line g = Line(category.MinorGrid);
            chart_axis_major_gridlines_set_line(cAxis, &g);
        }
        chart_axis_minor_gridlines_set_visible(cAxis, category.Grid.Visible);
        if (category.Grid.Visible) {
            lxw_chart_line g = Line(category.Grid);
            chart_axis_minor_gridlines_set_line(cAxis, &g);
        }

        const bool valueVertical = !h;
        // The numbers are the 0-based title columns: the value axis caption is in the second
        // column of the title row and the category caption in the third, as ExportChartToExcel
        // writes them.
        AxisTexts(value, vAxis, valueVertical, 1);
        AxisTexts(category, cAxis, !valueVertical, 2);
    }

    void AxisTexts(const TQORChartAxis& a, lxw_chart_axis* axis, bool vertical, int titleCol) const
    {
        TFont labels(a.LabelsFont, Rotation(a.LabelsAngle, false, vertical));
        chart_axis_set_num_font(axis, &labels.Font);
        if (a.Title.Visible && !a.Title.Caption.empty()) {
            // The caption is read from its cell, like the series names, so text starting with an
            // equals sign stays text.
            chart_axis_set_name_range(axis, DataSheet.c_str(), static_cast<lxw_row_t>(TitleRow),
                                      static_cast<lxw_col_t>(titleCol));
            TFont font(a.Title.Font, Rotation(a.Title.Angle, true, vertical));
            chart_axis_set_name_font(axis, &font.Font);
        }
    }

    void SetupLegendAndTitle(lxw_chart* chart) const
    {
        const TQORChartLegend& lg = Chart->Legend;
        if (!lg.Visible) {
            chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
        } else {
            std::uint8_t pos = LXW_CHART_LEGEND_RIGHT;
            switch (lg.Alignment) {
            case TQORLegendAlignment::Left: pos = LXW_CHART_LEGEND_LEFT; break;
            case TQORLegendAlignment::Top: pos = LXW_CHART_LEGEND_TOP; break;
            case TQORLegendAlignment::Bottom: pos = LXW_CHART_LEGEND_BOTTOM; break;
            default: break;
            }
            chart_legend_set_position(chart, pos);
            TFont font(lg.Font);
            chart_legend_set_font(chart, &font.Font);
        }
        if (HasTitle(*Chart)) {
            chart_title_set_name_range(chart, DataSheet.c_str(), static_cast<lxw_row_t>(TitleRow), 0);
            TFont font(Chart->Title.Font);
            chart_title_set_name_font(chart, &font.Font);
        } else {
            // Without this a chart with a single series would show that series' name as its title.
            chart_title_off(chart);
        }
    }

public:
    static bool HasTitle(const TQORChart& c)
    {
        // A title made of empty lines alone counts as none. Both stages ask this, so the title
        // range is set just when its cell was written.
        return c.Title.Visible && !TitleText(c).empty();
    }
    // The title's lines joined by line breaks, trailing line breaks removed.
    static std::string TitleText(const TQORChart& c)
    {
        // The lines "Sales", "North" and an empty one give "Sales\nNorth": the last break is
        // trimmed, while breaks between lines stay.
        std::string t;
        for (std::size_t i = 0; i < c.Title.Text.size(); ++i)
            t += (i ? "\n" : "") + c.Title.Text[i];
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
            t.pop_back();
        return t;
    }
};

std::string AxisCaption(const TQORChartAxis& a)
{
    std::string out;
    for (std::size_t i = 0; i < a.Title.Caption.size(); ++i) {
        // Cells break lines with a lone LF, so CR LF becomes one LF: "kg\r\nnet" turns into
        // "kg\nnet". A CR without an LF after it is kept.
        if (a.Title.Caption[i] == '\r' && i + 1 < a.Title.Caption.size() && a.Title.Caption[i + 1] == '\n') {
            out += '\n';
            ++i;
        } else {
            out += a.Title.Caption[i];
        }
    }
    return out;
}

} // namespace

double PenWidthToPoints(int width)
{
    // Pixel widths map to a few fixed line weights in points; a width outside 1 to 3 gets the
    // thickest.
    switch (width) {
    case 1: return 0.25;
    case 2: return 0.75;
    case 3: return 1.5;
    default: return 2.25;
    }
}

void ExportChartToExcel(TQORExcel& excel, TQORChartSheet* sheet, const TQORChart& chart)
{
    // A null sheet, or one whose index in this workbook is 0, is ignored without an error.
    if (!sheet || excel.IndexOf(sheet) == 0)
        return;
    auto content = std::make_shared<TChartContent>();
    content->Chart = chart.CreateCopy();
    content->SheetName = sheet->Name();
    std::size_t rows = 0;
    int col = 1; // 0-based columns: labels in column 0
    for (const auto& s : content->Chart->Series)
        if (s->Active) {
            // The pointer is taken from the copied chart, not from the caller's, because the
            // content outlives this call. Inactive series use up no column.
            content->Columns.emplace_back(s.get(), col++);
            rows = std::max(rows, s->Points.size());
        }
    // A chart whose series are all inactive has nothing to show: no block, no chart.
    if (content->Columns.empty())
        return;
    // After the loop col equals the number of columns needed, labels included. If that exceeds the
    // sheet, the series at the end are dropped, leaving one column for the labels.
    if (col > QORExcelMaxCols)
        content->Columns.resize(QORExcelMaxCols - 1);

    // Charts exported earlier into the same workbook share this sheet; it is created and hidden on
    // first use.
    TQORWorksheet* data = dynamic_cast<TQORWorksheet*>(excel.FindSheet(ChartDataSheetName));
    if (!data) {
        data = excel.AddWorksheet(ChartDataSheetName);
        data->SetHidden(true);
    }
    int top = 1;
    // Starts two rows below the last used one, which leaves a blank row between blocks: if the
    // last cell is in row 5, the new block begins at row 7. An empty sheet starts at row 1.
    for (const auto& [key, cell] : data->Cells())
        top = std::max(top, key.first + 2);
    // One title row, one row of series names and the data rows. A chart without points still gets
    // one blank data row, so that FirstRow never passes LastRow.
    const int needed = 2 + static_cast<int>(std::max<std::size_t>(rows, 1));
    // The last row is top + needed - 1: a block from row 7 with three points needs 5 rows and ends
    // at row 11. The check comes before the first cell is written, so a failure leaves no partial
    // block behind.
    if (top + needed - 1 > QORExcelMaxRows)
        throw EQORException(MsgChartDataFull, {sheet->Name()});

    // The block: titles, series names, then labels and values (1-based for the workbook).
    if (TChartContent::HasTitle(chart))
        excel.SetText(data, 1, top, TChartContent::TitleText(chart));
    // The same choice as in WriteTo: if the two differed, the captions would name the wrong axes.
    const TQORChartSeries* axesFrom = nullptr;
    for (const auto& [s, c] : content->Columns)
        if (!IsPie(*s))
            axesFrom = s;
    if (axesFrom) {
        bool h = IsHorizBar(*axesFrom);
        const TQORChartAxis& value = h ? chart.HorizAxisOf(*axesFrom) : chart.VertAxisOf(*axesFrom);
        const TQORChartAxis& category = h ? chart.VertAxisOf(*axesFrom) : chart.HorizAxisOf(*axesFrom);
        if (!value.Title.Caption.empty())
            excel.SetText(data, 2, top, AxisCaption(value));
        if (!category.Title.Caption.empty())
            excel.SetText(data, 3, top, AxisCaption(category));
    }
    const TQORChartSeries& labelsFrom = *content->Columns.front().first;
    // The chart has one label column for all series. Rows beyond the end of the first series take
    // the label of the next series that has one: with 2 points in the first and 4 in the second,
    // rows 3 and 4 are labelled from the second.
    for (std::size_t i = 0; i < rows; ++i) {
        int row = top + 2 + static_cast<int>(i);
        for (const auto& [s, c] : content->Columns)
            if (i < s->Points.size() && !s->Points[i].Label.empty()) {
                excel.SetText(data, 1, row, (i < labelsFrom.Points.size() ? labelsFrom : *s).Points[i].Label);
                break;
            }
    }
    for (const auto& [s, c] : content->Columns) {
        excel.SetText(data, c + 1, top + 1, s->Title);
        // A null point leaves its cell blank; writing its Value, 0 by default, would draw it as a
        // real zero.
        for (std::size_t i = 0; i < s->Points.size(); ++i)
            if (!s->Points[i].Null)
                excel.SetNumber(data, c + 1, top + 2 + static_cast<int>(i), s->Points[i].Value);
    }
    // The name is asked from the sheet itself, so the ranges refer to the sheet that really holds
    // the block.
    content->DataSheet = data->Name();
    // From here on rows are 0-based, as the library counts them, while top is 1-based; hence each
    // is one less than the sheet row it stands for.
    content->TitleRow = top - 1;
    content->NameRow = top;
    content->FirstRow = top + 1;
    content->LastRow = top + needed - 2;
    // Done last, so an exception while the cells are written leaves the chart sheet with the
    // content it had.
    sheet->SetContent(std::move(content));
}
