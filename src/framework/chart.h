#pragma once
// The chart model: a chart with its title, legend, walls, 3D view, four axes and two custom
// axes, and its series (bars, horizontal bars, lines, areas, points, pies) with their points.
// Report charts are built from table cells into this model, kept as text inside report and
// template files (ComponentToText / TextToComponent), shown on Qt Charts by the GUI layer and exported
// into workbooks as native charts (chart_export.h).
//
// 3D settings are kept as values and written back, but charts are drawn and exported flat.
#include "framework/colors.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// ---- Looks -----------------------------------------------------------------------------------

enum class TQORPenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear };
enum class TQORBrushStyle { Solid, Clear, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross };

struct TQORChartPen {
    bool Visible = true;
    TColor Color = clBlack;
    int Width = 1;
    TQORPenStyle Style = TQORPenStyle::Solid;
    bool operator==(const TQORChartPen&) const = default;
};

struct TQORChartBrush {
    TColor Color = clWhite;
    TQORBrushStyle Style = TQORBrushStyle::Solid;
    bool operator==(const TQORChartBrush&) const = default;
};

struct TQORChartFont {
    std::string Name = "Arial";
    int Size = 8;
    TColor Color = clBlack;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    bool operator==(const TQORChartFont&) const = default;
};

struct TQORChartTitle {
    bool Visible = true;
    std::vector<std::string> Text; // lines
    TQORChartFont Font;
    bool Transparent = true;
    TColor Color = clWhite;
    TQORChartPen Frame{false};
    bool operator==(const TQORChartTitle&) const = default;
};

enum class TQORLegendAlignment { Left, Right, Top, Bottom };

struct TQORChartLegend {
    bool Visible = true;
    TQORLegendAlignment Alignment = TQORLegendAlignment::Right;
    TQORChartFont Font;
    bool FontSeriesColor = false;
    TColor Color = clWhite;
    int ShadowSize = 3;
    bool CheckBoxes = false;
    bool operator==(const TQORChartLegend&) const = default;
};

struct TQORChartWall {
    bool Visible = true;
    bool Transparent = false;
    TColor Color = clWhite;
    TQORChartPen Pen;
    bool operator==(const TQORChartWall&) const = default;
};

struct TQORChartGradient {
    bool Visible = false;
    TColor StartColor = clWhite;
    TColor EndColor = clWhite;
    bool operator==(const TQORChartGradient&) const = default;
};

struct TQORChartView3D {
    bool View3D = true;
    int Chart3DPercent = 15;
    int Elevation = 345;
    int Rotation = 345;
    int Perspective = 15;
    bool Orthogonal = true;
    int OrthoAngle = 45;
    int Zoom = 100;
    int HorizOffset = 0;
    int VertOffset = 0;
    bool ZoomText = true;
    bool operator==(const TQORChartView3D&) const = default;
};

struct TQORChartAxisTitle {
    bool Visible = true;
    std::string Caption;
    int Angle = 0;
    TQORChartFont Font;
    bool operator==(const TQORChartAxisTitle&) const = default;
};

struct TQORChartAxis {
    bool Visible = true;
    bool Horizontal = false;
    bool OtherSide = false;       // custom axes: drawn on the far side
    double PositionPercent = 0;   // custom axes: offset from the plot edge in percent
    bool Automatic = true;
    bool AutomaticMinimum = true;
    bool AutomaticMaximum = true;
    double Minimum = 0;
    double Maximum = 0;
    double Increment = 0;         // 0: automatic
    int DesiredIncrement = 0;     // pixels between labels
    bool Inverted = false;
    TQORChartPen AxisPen;
    TQORChartPen Grid;
    TQORChartPen MinorGrid{false};
    bool Labels = true;
    int LabelsAngle = 0;
    bool LabelsMultiLine = false;
    TQORChartFont LabelsFont;
    TQORChartAxisTitle Title;
    bool operator==(const TQORChartAxis&) const = default;
};

// The axes a series is drawn against.
enum class TQORVertAxis { Left, Right, Custom };
enum class TQORHorizAxis { Bottom, Top, Custom };

enum class TQORMarksStyle { Value, Percent, Label, LabelPercent, LabelValue, Legend, PercentTotal, LabelPercentTotal, XValue };

struct TQORChartMarks {
    bool Visible = false;
    TQORMarksStyle Style = TQORMarksStyle::Value;
    TColor BackColor = clInfoBk;
    bool Transparent = false;
    TQORChartFont Font;
    TQORChartPen Frame;
    bool operator==(const TQORChartMarks&) const = default;
};

enum class TQORPointerStyle { Rectangle, Circle, Triangle, DownTriangle, Cross, DiagCross, Star, Diamond, SmallDot, Nothing };

struct TQORChartPointer {
    bool Visible = true;
    TQORPointerStyle Style = TQORPointerStyle::Rectangle;
    int HorizSize = 4;
    int VertSize = 4;
    TQORChartPen Pen;
    bool operator==(const TQORChartPointer&) const = default;
};

// One point of a series: its value, its label and its colour (clDefault: the series colour).
// A null point has a label and no value.
struct TQORChartPoint {
    double Value = 0;
    std::string Label;
    TColor Color = clDefault;
    bool Null = false;
    bool operator==(const TQORChartPoint&) const = default;
};

// ---- Series ----------------------------------------------------------------------------------

class TQORChartPropertyVisitor;

class TQORChartSeries {
public:
    virtual ~TQORChartSeries() = default;
    // The class name, which the chart text stores ("TBarSeries"...).
    virtual const char* ClassName() const = 0;
    virtual std::unique_ptr<TQORChartSeries> CreateCopy() const = 0;
    // Reads or writes the series' properties through the visitor; descendants add theirs.
    virtual void VisitProperties(TQORChartPropertyVisitor& v);
    bool SameAs(const TQORChartSeries& other) const;

    std::string Title;
    bool Active = true;
    TColor SeriesColor = clRed;
    bool ColorEachPoint = false;
    TQORChartMarks Marks;
    TQORVertAxis VertAxis = TQORVertAxis::Left;
    TQORHorizAxis HorizAxis = TQORHorizAxis::Bottom;
    std::vector<TQORChartPoint> Points;

    // The colour of a point: its own, else the series colour.
    TColor PointColor(std::size_t index) const;
    void AddPoint(double value, const std::string& label, TColor color = clDefault);
    void AddNull(const std::string& label);
    void Clear() { Points.clear(); }
};

enum class TQORMultiBar { None, Side, Stacked, Stacked100, SideAll };

class TQORBarSeriesBase : public TQORChartSeries {
public:
    void VisitProperties(TQORChartPropertyVisitor& v) override;
    TQORMultiBar MultiBar = TQORMultiBar::Side;
    TQORChartPen BarPen;
    TQORChartBrush BarBrush;
};

class TBarSeries : public TQORBarSeriesBase {
public:
    const char* ClassName() const override { return "TBarSeries"; }
    std::unique_ptr<TQORChartSeries> CreateCopy() const override { return std::make_unique<TBarSeries>(*this); }
};

class THorizBarSeries : public TQORBarSeriesBase {
public:
    THorizBarSeries() { VertAxis = TQORVertAxis::Left; }
    const char* ClassName() const override { return "THorizBarSeries"; }
    std::unique_ptr<TQORChartSeries> CreateCopy() const override { return std::make_unique<THorizBarSeries>(*this); }
};

enum class TQORStacking { None, Overlap, Stacked, Stacked100 };

class TPointSeries : public TQORChartSeries {
public:
    const char* ClassName() const override { return "TPointSeries"; }
    std::unique_ptr<TQORChartSeries> CreateCopy() const override { return std::make_unique<TPointSeries>(*this); }
    void VisitProperties(TQORChartPropertyVisitor& v) override;
    TQORChartPointer Pointer;
    TQORStacking Stacking = TQORStacking::None;
};

class TLineSeries : public TPointSeries {
public:
    TLineSeries() { Pointer.Visible = false; }
    const char* ClassName() const override { return "TLineSeries"; }
    std::unique_ptr<TQORChartSeries> CreateCopy() const override { return std::make_unique<TLineSeries>(*this); }
    void VisitProperties(TQORChartPropertyVisitor& v) override;
    TQORChartPen LinePen;
};

enum class TQORMultiArea { None, Stacked, Stacked100 };

class TAreaSeries : public TQORChartSeries {
public:
    const char* ClassName() const override { return "TAreaSeries"; }
    std::unique_ptr<TQORChartSeries> CreateCopy() const override { return std::make_unique<TAreaSeries>(*this); }
    void VisitProperties(TQORChartPropertyVisitor& v) override;
    TQORMultiArea MultiArea = TQORMultiArea::None;
    TQORChartPen AreaLinesPen;
    TQORChartBrush AreaBrush;
};

class TPieSeries : public TQORChartSeries {
public:
    TPieSeries() { ColorEachPoint = true; }
    const char* ClassName() const override { return "TPieSeries"; }
    std::unique_ptr<TQORChartSeries> CreateCopy() const override { return std::make_unique<TPieSeries>(*this); }
    void VisitProperties(TQORChartPropertyVisitor& v) override;
    int ExplodeBiggest = 0;
    bool Circled = true;
};

// Series classes by name (case-insensitive), for the chart text. The six classes above are
// registered when the registry is first used.
using TQORSeriesFactory = std::function<std::unique_ptr<TQORChartSeries>()>;
void RegisterSeriesClass(const std::string& name, TQORSeriesFactory factory);
std::unique_ptr<TQORChartSeries> CreateSeriesByClassName(const std::string& name);

// ---- The chart -------------------------------------------------------------------------------

class TQORChart {
public:
    TQORChart();
    TQORChart(const TQORChart& other);
    TQORChart& operator=(const TQORChart& other);
    TQORChart(TQORChart&& other) noexcept = default;
    TQORChart& operator=(TQORChart&& other) noexcept = default;
    ~TQORChart();

    std::unique_ptr<TQORChart> CreateCopy() const { return std::make_unique<TQORChart>(*this); }
    void VisitProperties(TQORChartPropertyVisitor& v);
    // Properties and series (with their points) compared.
    bool SameAs(const TQORChart& other) const;

    TQORChartTitle Title;
    TQORChartTitle Foot;
    TQORChartLegend Legend;
    TQORChartWall BackWall, BottomWall, LeftWall;
    TQORChartGradient Gradient;
    TQORChartView3D View3D;
    TColor Color = clBtnFace;
    int MarginLeft = 3, MarginTop = 4, MarginRight = 3, MarginBottom = 4;
    TQORChartAxis LeftAxis, RightAxis, TopAxis, BottomAxis;
    // The vertical and the horizontal custom axis, when the chart has them.
    std::vector<TQORChartAxis> CustomAxes;

    std::vector<std::unique_ptr<TQORChartSeries>> Series;
    TQORChartSeries& AddSeries(std::unique_ptr<TQORChartSeries> series);

    // The axis a series uses vertically or horizontally (a custom axis falls back to the left
    // or bottom axis when the chart has none).
    const TQORChartAxis& VertAxisOf(const TQORChartSeries& s) const;
    const TQORChartAxis& HorizAxisOf(const TQORChartSeries& s) const;
    // The custom axes by direction, or none.
    const TQORChartAxis* CustomAxis(bool horizontal) const;
};

// ---- The chart text --------------------------------------------------------------------------

// Writes and reads the chart's properties by name. The writer emits one line per property; the
// reader fills the properties it finds and leaves the rest unchanged.
class TQORChartPropertyVisitor {
public:
    virtual ~TQORChartPropertyVisitor() = default;
    virtual void Prop(const char* name, bool& v) = 0;
    virtual void Prop(const char* name, int& v) = 0;
    virtual void Prop(const char* name, double& v) = 0;
    virtual void Prop(const char* name, std::string& v) = 0;
    virtual void Prop(const char* name, std::vector<std::string>& v) = 0;
    virtual void PropColor(const char* name, TColor& v) = 0;
    // An enumeration written by the names of its values in order.
    virtual void PropEnum(const char* name, int& v, const std::vector<const char*>& names) = 0;
    virtual void Points(std::vector<TQORChartPoint>& points) = 0;

    template <class E> void Enum(const char* name, E& v, const std::vector<const char*>& names)
    {
        int i = static_cast<int>(v);
        PropEnum(name, i, names);
        v = static_cast<E>(i);
    }
    void Pen(const std::string& prefix, TQORChartPen& p);
    void Brush(const std::string& prefix, TQORChartBrush& b);
    void Font(const std::string& prefix, TQORChartFont& f);
    void Title(const std::string& prefix, TQORChartTitle& t);
    void Axis(const std::string& prefix, TQORChartAxis& a);
    void Wall(const std::string& prefix, TQORChartWall& w);
};

// The chart as text: an "object TQORChart" block holding one "Name = value" line per property
// and an "object <series class>" block per series, each closed by "end"; lines end in CR LF
// and each starts with the prefix. Only ASCII is written: texts are quoted, a quote doubled,
// and line breaks and non-ASCII characters written as #<code point> outside the quotes.
std::string ComponentToText(const TQORChart& chart, const std::string& prefix = "");
// Reads a chart from its text; blanks before the lines (a prefix) are ignored. Unknown
// properties and blocks of unknown classes are skipped; text that cannot be read raises
// EQORException naming the line.
std::unique_ptr<TQORChart> TextToComponent(const std::string& text);

// One series as text: its "object <series class>" block as the chart text writes it (no
// prefix, no line break after the closing "end"). Reading takes such a block (blanks before the lines ignored) and raises as
// TextToComponent does, also for a text that holds no series of a known class.
std::string SeriesToText(const TQORChartSeries& series);
std::unique_ptr<TQORChartSeries> TextToSeries(const std::string& text);
