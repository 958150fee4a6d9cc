/*
 * Turns charts and single series into a line-based text of nested "object ... end" blocks, and
 * builds them again from it. Each class names its properties once, in VisitProperties; a writing
 * visitor prints them as lines and a reading visitor looks the same names up among parsed lines,
 * so both directions share one list. Reading collects the lines of a block first and applies them
 * when the block's "end" arrives, to an object made by the chart constructor or by a factory from
 * the series registry. Comparison of charts and series also goes through the text, so a property
 * missing from VisitProperties is neither stored nor compared.
 */
#include "framework/chart.h"

#include "framework/codepage.h"
#include "framework/delphi.h"
#include "framework/kernel.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Both language parts must keep the two %s in this order, because Fail passes the line number
// first and the detail second. The details themselves are plain English strings and are not
// translated.
const char* const MsgChartText =
    "<PLK>Nie można odczytać tekstu wykresu, wiersz %s: %s<ENU>Cannot read the chart text, line %s: %s";

// Bounds of what a chart text may hold.
constexpr std::size_t MaxChartTextSize = 64u * 1024 * 1024;
// Blocks that are skipped still occupy the stack, so this bounds its size: 16 blocks may be open
// at once and the 17th "object" raises.
constexpr int MaxBlockDepth = 16;

// In these tables the position of a name is the value it stands for: PropEnum writes names[v] and
// stores the matching index on reading, so 2 in PenStyleNames is psDot. Moving a name or inserting
// one before others changes the meaning of the values after it.
const std::vector<const char*> PenStyleNames{"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear"};
const std::vector<const char*> BrushStyleNames{"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                               "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};
const std::vector<const char*> LegendAlignmentNames{"laLeft", "laRight", "laTop", "laBottom"};
const std::vector<const char*> VertAxisNames{"aLeftAxis", "aRightAxis", "aCustomVertAxis"};
const std::vector<const char*> HorizAxisNames{"aBottomAxis", "aTopAxis", "aCustomHorizAxis"};
const std::vector<const char*> MarksStyleNames{"smsValue", "smsPercent", "smsLabel", "smsLabelPercent", "smsLabelValue",
                                               "smsLegend", "smsPercentTotal", "smsLabelPercentTotal", "smsXValue"};
const std::vector<const char*> PointerStyleNames{"psRectangle", "psCircle", "psTriangle", "psDownTriangle", "psCross",
                                                 "psDiagCross", "psStar", "psDiamond", "psSmallDot", "psNothing"};
const std::vector<const char*> MultiBarNames{"mbNone", "mbSide", "mbStacked", "mbStacked100", "mbSideAll"};
const std::vector<const char*> StackingNames{"cssNone", "cssOverlap", "cssStack", "cssStack100"};
const std::vector<const char*> MultiAreaNames{"maNone", "maStacked", "maStacked100"};

// ---- Series registry ----

std::mutex RegistryMutex;

// Callers must hold RegistryMutex for as long as they use the returned map. The keys are upper
// case, and callers convert the name before a lookup or a store.
std::map<std::string, TQORSeriesFactory>& Registry()
{
    // Built on the first call, so the standard series are present before a registration can add to
    // them or replace one.
    static std::map<std::string, TQORSeriesFactory> registry = [] {
        std::map<std::string, TQORSeriesFactory> r;
        r["TBARSERIES"] = [] { return std::make_unique<TBarSeries>(); };
        r["THORIZBARSERIES"] = [] { return std::make_unique<THorizBarSeries>(); };
        r["TLINESERIES"] = [] { return std::make_unique<TLineSeries>(); };
        r["TAREASERIES"] = [] { return std::make_unique<TAreaSeries>(); };
        r["TPOINTSERIES"] = [] { return std::make_unique<TPointSeries>(); };
        r["TPIESERIES"] = [] { return std::make_unique<TPieSeries>(); };
        return r;
    }();
    return registry;
}

// ---- Text tokens ----

struct TToken {
    // Colours have no kind of their own: "$0000000A" becomes the Number 10, just as "10" does. A
    // double holds each 32-bit value exactly, so nothing is lost on the way.
    enum class TKind { Number, String, Ident };
    TKind Kind;
    std::string Text; // the identifier or the decoded string
    double Number = 0;
};
using TTokens = std::vector<TToken>;

[[noreturn]] void Fail(int line, const std::string& what)
{
    throw EQORException(MsgChartText, {std::to_string(line), what});
}

// A text as a string token of ASCII only: printable characters inside quotes (a quote
// doubled), every other character as #<code point> outside them. Bytes that are not valid
// UTF-8 are written as their own value.
std::string QuoteText(const std::string& s)
{
    // A text of a'b, a line feed and é gives 'a''b'#10#233: the quote is doubled, the quoted part
    // is closed before the first code, and the two bytes of é become one code point.
    std::string out;
    bool open = false;
    // Closes an open quoted part first, since a # inside quotes would be read back as an ordinary
    // character.
    auto special = [&](unsigned cp) {
        if (open) {
            out += '\'';
            open = false;
        }
        out += '#' + std::to_string(cp);
    };
    // The loop has no step of its own because a character takes one to four bytes; each branch
    // advances i by what it consumed.
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F) {
            if (!open) {
                out += '\'';
                open = true;
            }
            out += static_cast<char>(c);
            if (c == '\'')
                out += '\'';
            ++i;
            continue;
        }
        // The lead byte gives the number of continuation bytes and the top bits of the code point.
        // For C3 A9 it is 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 233. Control characters and 0x7F
        // match none of the ranges and keep their own value.
        unsigned cp = c;
        int extra = 0;
        if (c >= 0xC2 && c <= 0xDF)
            cp = c & 0x1F, extra = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            cp = c & 0x0F, extra = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            cp = c & 0x07, extra = 3;
        // With continuation bytes expected, the last of them must lie inside the text, so a
        // sequence cut off at the end is rejected before the loop reads past it. With extra == 0
        // the added 1 makes the test hold for any i.
        bool valid = i + static_cast<std::size_t>(extra) < s.size() + (extra == 0 ? 1 : 0);
        for (int k = 1; valid && k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        // Only the lead byte of a broken sequence is consumed, so the bytes after it are examined
        // again on their own.
        if (!valid || (extra == 0 && c >= 0x80)) {
            cp = c;
            extra = 0;
        }
        special(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    if (open)
        out += '\'';
    // An empty text still needs a token: Single accepts exactly one, so without the quotes an
    // empty property would keep its default on reading, and an empty item would vanish from a
    // list.
    if (out.empty())
        out = "''";
    return out;
}

std::string NumberText(double v)
{
    // Without a format argument, to_chars gives the shortest digits that read back as the same
    // double, with a point whatever the locale: 0.1 is written as 0.1.
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, ptr) : "0";
}

std::string ColorText(TColor c)
{
    // Eight digits are the most that Tokenize accepts after "$". The unsigned cast keeps the value
    // within 0 to 4294967295, the range the reader checks for.
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(c));
    return buf;
}

bool IsIdentStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c)
{
    // The dot and the digits are needed for nested names such as Title.Font.Size and
    // CustomAxes.0.Visible.
    return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '.';
}

// The tokens of a value; raises for text that is no token.
TTokens Tokenize(const std::string& s, int line)
{
    TTokens out;
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '\'' || c == '#') {
            // Quoted parts and # codes that touch form one token, so 'a'#10'b' is a single text of
            // three characters. A blank between them starts a new token, which is how the items of
            // a list are kept apart.
            TToken t{TToken::TKind::String, "", 0};
            while (i < s.size() && (s[i] == '\'' || s[i] == '#')) {
                if (s[i] == '\'') {
                    ++i;
                    for (;;) {
                        if (i >= s.size())
                            Fail(line, "unterminated text");
                        if (s[i] == '\'') {
                            // Inside quotes two quotes in a row stand for one and the text goes
                            // on; a single one ends the part. So 'it''s' reads as it's.
                            if (i + 1 < s.size() && s[i + 1] == '\'') {
                                t.Text += '\'';
                                i += 2;
                                continue;
                            }
                            ++i;
                            break;
                        }
                        t.Text += s[i++];
                    }
                } else {
                    ++i;
                    unsigned long cp = 0;
                    std::size_t start = i;
                    // Stopping after eight digits keeps cp at 99999999 or less, so it cannot
                    // overflow before the range check that follows.
                    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 8)
                        cp = cp * 10 + static_cast<unsigned long>(s[i++] - '0');
                    if (i == start || cp > 0x10FFFF)
                        Fail(line, "bad character code");
                    AppendUtf8Char(t.Text, static_cast<char32_t>(cp));
                }
            }
            out.push_back(std::move(t));
        } else if (c == '$') {
            std::size_t start = ++i;
            while (i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])))
                ++i;
            // One to eight hexadecimal digits guarantee that stoul finds a number and that it is
            // at most FFFFFFFF, so it does not throw.
            if (i == start || i - start > 8)
                Fail(line, "bad colour");
            TToken t{TToken::TKind::Number, "", 0};
            t.Number = static_cast<double>(std::stoul(s.substr(start, i - start), nullptr, 16));
            out.push_back(t);
        } else if (c == '-' || c == '+' || (c >= '0' && c <= '9')) {
            // from_chars accepts a leading minus but not a plus, so the plus is stepped over here.
            std::size_t start = i;
            if (c == '+')
                ++start;
            ++i;
            while (i < s.size() && s[i] != ' ' && s[i] != '\t')
                ++i;
            TToken t{TToken::TKind::Number, "", 0};
            auto [ptr, ec] = std::from_chars(s.data() + start, s.data() + i, t.Number);
            // The whole run up to the next blank must be a number, so "12abc" raises instead of
            // giving 12. The finite check is needed because from_chars also accepts forms such as
            // "-inf".
            if (ec != std::errc() || ptr != s.data() + i || !std::isfinite(t.Number))
                Fail(line, "bad number");
            out.push_back(t);
        } else if (IsIdentStart(c)) {
            std::size_t start = i;
            while (i < s.size() && IsIdentChar(s[i]))
                ++i;
            out.push_back({TToken::TKind::Ident, s.substr(start, i - start), 0});
        } else {
            Fail(line, "unexpected character");
        }
    }
    return out;
}

// ---- Writing ----

class TTextWriter : public TQORChartPropertyVisitor {
public:
    // Keeps references to the output and the prefix, so both must outlive the writer. Several
    // writers of different depth can append to one output in turn, which is how nested blocks get
    // their indentation.
    TTextWriter(std::string& out, const std::string& prefix, int depth) : Out_(out), Prefix_(prefix), Depth_(depth) {}

    void Line(const std::string& text)
    {
        // The indentation and the CR before the line feed serve the reader of the text only;
        // TextToComponent trims both.
        Out_ += Prefix_;
        Out_.append(static_cast<std::size_t>(Depth_) * 2, ' ');
        Out_ += text;
        Out_ += "\r\n";
    }
    void Prop(const char* name, bool& v) override { Line(std::string(name) + " = " + (v ? "True" : "False")); }
    void Prop(const char* name, int& v) override { Line(std::string(name) + " = " + std::to_string(v)); }
    void Prop(const char* name, double& v) override { Line(std::string(name) + " = " + NumberText(v)); }
    void Prop(const char* name, std::string& v) override { Line(std::string(name) + " = " + QuoteText(v)); }
    void Prop(const char* name, std::vector<std::string>& v) override
    {
        // An empty list is written as "Name =" with nothing after it. That reads back as an empty
        // list, whereas a missing line would leave the default items in place.
        std::string s = std::string(name) + " =";
        for (const auto& item : v)
            s += " " + QuoteText(item);
        Line(s);
    }
    void PropColor(const char* name, TColor& v) override { Line(std::string(name) + " = " + ColorText(v)); }
    void PropEnum(const char* name, int& v, const std::vector<const char*>& names) override
    {
        // A value outside the table has no name and gets no line, so reading the text leaves that
        // property at its default.
        if (v >= 0 && v < static_cast<int>(names.size()))
            Line(std::string(name) + " = " + names[static_cast<std::size_t>(v)]);
    }
    void Points(std::vector<TQORChartPoint>& points) override
    {
        // A point is three tokens, for example Point = 3.5 'Jan' $000000FF. A null point has the
        // word Null in place of its value, so the value it holds is not stored and does not count
        // in SameAs.
        for (const auto& p : points)
            Line("Point = " + (p.Null ? std::string("Null") : NumberText(p.Value)) + " " + QuoteText(p.Label) + " " +
                 ColorText(p.Color));
    }

private:
    std::string& Out_;
    const std::string& Prefix_;
    int Depth_;
};

// ---- Reading ----

struct TPropLine {
    // Kept so that a malformed point, found only when its block has ended, can still be reported
    // with its own line number.
    int Line;
    TTokens Tokens;
};
using TPropMap = std::multimap<std::string, TPropLine>;

class TTextReader : public TQORChartPropertyVisitor {
public:
    // Refers to the map without copying it, so the map must outlive the reader. A property that is
    // missing or does not fit leaves the target as the object's constructor set it; only a bad
    // point raises.
    explicit TTextReader(const TPropMap& props) : Props_(props) {}

    // The tokens of the last line setting the property, or none.
    const TTokens* Find(const char* name) const
    {
        // A multimap keeps equal keys in the order of insertion, so the last of the range is the
        // line that came last in the text. Names are matched with their case, unlike the True,
        // False and enumeration words in values.
        auto range = Props_.equal_range(name);
        if (range.first == range.second)
            return nullptr;
        return &std::prev(range.second)->second.Tokens;
    }
    const TToken* Single(const char* name, TToken::TKind kind) const
    {
        const TTokens* t = Find(name);
        if (!t || t->size() != 1 || (*t)[0].Kind != kind)
            return nullptr; // a value that does not fit is left out, as unknown properties are
        return &(*t)[0];
    }

    void Prop(const char* name, bool& v) override
    {
        if (const TToken* t = Single(name, TToken::TKind::Ident)) {
            if (SameText(t->Text, "True"))
                v = true;
            else if (SameText(t->Text, "False"))
                v = false;
        }
    }
    void Prop(const char* name, int& v) override
    {
        // The range is tested before the cast because converting a double that does not fit an int
        // is undefined. A fraction such as 2.5 is left out, not rounded.
        if (const TToken* t = Single(name, TToken::TKind::Number))
            if (t->Number >= -2147483648.0 && t->Number <= 2147483647.0 && t->Number == std::floor(t->Number))
                v = static_cast<int>(t->Number);
    }
    void Prop(const char* name, double& v) override
    {
        if (const TToken* t = Single(name, TToken::TKind::Number))
            v = t->Number;
    }
    void Prop(const char* name, std::string& v) override
    {
        if (const TToken* t = Single(name, TToken::TKind::String))
            v = t->Text;
    }
    void Prop(const char* name, std::vector<std::string>& v) override
    {
        const TTokens* t = Find(name);
        if (!t)
            return;
        // Collected aside first, so a list with one token that is not a text leaves the current
        // items untouched instead of half replaced.
        std::vector<std::string> items;
        for (const auto& tok : *t) {
            if (tok.Kind != TToken::TKind::String)
                return;
            items.push_back(tok.Text);
        }
        v = std::move(items);
    }
    void PropColor(const char* name, TColor& v) override
    {
        if (const TToken* t = Single(name, TToken::TKind::Number))
            if (t->Number >= 0 && t->Number <= 4294967295.0)
                v = static_cast<TColor>(t->Number);
    }
    void PropEnum(const char* name, int& v, const std::vector<const char*>& names) override
    {
        if (const TToken* t = Single(name, TToken::TKind::Ident))
            for (std::size_t i = 0; i < names.size(); ++i)
                if (SameText(t->Text, names[i]))
                    v = static_cast<int>(i);
    }
    void Points(std::vector<TQORChartPoint>& points) override
    {
        // Unlike the other properties, where the last line wins, each "Point" line counts, and the
        // points follow the order of the lines. With no such line the existing points stay.
        auto range = Props_.equal_range("Point");
        if (range.first == range.second)
            return;
        points.clear();
        for (auto it = range.first; it != range.second; ++it) {
            const TTokens& t = it->second.Tokens;
            TQORChartPoint p;
            // The size is tested first, since the other conditions index the tokens.
            bool ok = t.size() == 3 && t[1].Kind == TToken::TKind::String && t[2].Kind == TToken::TKind::Number &&
                      t[2].Number >= 0 && t[2].Number <= 4294967295.0;
            if (ok && t[0].Kind == TToken::TKind::Ident && SameText(t[0].Text, "Null"))
                p.Null = true;
            else if (ok && t[0].Kind == TToken::TKind::Number)
                p.Value = t[0].Number;
            else
                Fail(it->second.Line, "bad point");
            p.Label = t[1].Text;
            p.Color = static_cast<TColor>(t[2].Number);
            points.push_back(std::move(p));
        }
    }

private:
    const TPropMap& Props_;
};

std::string Trimmed(const std::string& s)
{
    // The search from the end also drops the CR that remains when a line ended by CR LF is split
    // at the LF.
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return "";
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

} // namespace

// ---- Visitor helpers -------------------------------------------------------------------------

void TQORChartPropertyVisitor::Pen(const std::string& p, TQORChartPen& pen)
{
    // The joined name is a temporary that lives until the call returns, so a visitor may use the
    // pointer during the call but must not keep it. The names are part of the stored text: after a
    // rename, older texts still load but their value for that property is ignored.
    Prop((p + ".Visible").c_str(), pen.Visible);
    PropColor((p + ".Color").c_str(), pen.Color);
    Prop((p + ".Width").c_str(), pen.Width);
    Enum((p + ".Style").c_str(), pen.Style, PenStyleNames);
}

void TQORChartPropertyVisitor::Brush(const std::string& p, TQORChartBrush& b)
{
    PropColor((p + ".Color").c_str(), b.Color);
    Enum((p + ".Style").c_str(), b.Style, BrushStyleNames);
}

void TQORChartPropertyVisitor::Font(const std::string& p, TQORChartFont& f)
{
    Prop((p + ".Name").c_str(), f.Name);
    Prop((p + ".Size").c_str(), f.Size);
    PropColor((p + ".Color").c_str(), f.Color);
    Prop((p + ".Bold").c_str(), f.Bold);
    Prop((p + ".Italic").c_str(), f.Italic);
    Prop((p + ".Underline").c_str(), f.Underline);
    Prop((p + ".StrikeOut").c_str(), f.StrikeOut);
}

void TQORChartPropertyVisitor::Title(const std::string& p, TQORChartTitle& t)
{
    // Nested parts extend the prefix, so "Title" leads to names such as Title.Font.Size and
    // Title.Frame.Width.
    Prop((p + ".Visible").c_str(), t.Visible);
    Prop((p + ".Text").c_str(), t.Text);
    Font(p + ".Font", t.Font);
    Prop((p + ".Transparent").c_str(), t.Transparent);
    PropColor((p + ".Color").c_str(), t.Color);
    Pen(p + ".Frame", t.Frame);
}

void TQORChartPropertyVisitor::Axis(const std::string& p, TQORChartAxis& a)
{
    Prop((p + ".Visible").c_str(), a.Visible);
    Prop((p + ".Horizontal").c_str(), a.Horizontal);
    Prop((p + ".OtherSide").c_str(), a.OtherSide);
    Prop((p + ".PositionPercent").c_str(), a.PositionPercent);
    Prop((p + ".Automatic").c_str(), a.Automatic);
    Prop((p + ".AutomaticMinimum").c_str(), a.AutomaticMinimum);
    Prop((p + ".AutomaticMaximum").c_str(), a.AutomaticMaximum);
    Prop((p + ".Minimum").c_str(), a.Minimum);
    Prop((p + ".Maximum").c_str(), a.Maximum);
    Prop((p + ".Increment").c_str(), a.Increment);
    Prop((p + ".DesiredIncrement").c_str(), a.DesiredIncrement);
    Prop((p + ".Inverted").c_str(), a.Inverted);
    // The pen of the axis line goes under ".Axis", which gives names such as LeftAxis.Axis.Color.
    Pen(p + ".Axis", a.AxisPen);
    Pen(p + ".Grid", a.Grid);
    Pen(p + ".MinorGrid", a.MinorGrid);
    Prop((p + ".Labels").c_str(), a.Labels);
    Prop((p + ".LabelsAngle").c_str(), a.LabelsAngle);
    Prop((p + ".LabelsMultiLine").c_str(), a.LabelsMultiLine);
    Font(p + ".LabelsFont", a.LabelsFont);
    Prop((p + ".Title.Visible").c_str(), a.Title.Visible);
    Prop((p + ".Title.Caption").c_str(), a.Title.Caption);
    Prop((p + ".Title.Angle").c_str(), a.Title.Angle);
    Font(p + ".Title.Font", a.Title.Font);
}

void TQORChartPropertyVisitor::Wall(const std::string& p, TQORChartWall& w)
{
    Prop((p + ".Visible").c_str(), w.Visible);
    Prop((p + ".Transparent").c_str(), w.Transparent);
    PropColor((p + ".Color").c_str(), w.Color);
    Pen(p + ".Pen", w.Pen);
}

// ---- Series ----------------------------------------------------------------------------------

void TQORChartSeries::VisitProperties(TQORChartPropertyVisitor& v)
{
    // The order here sets the order of the written lines. Reading looks properties up by name, so
    // lines in another order load equally well, apart from the order among the points.
    v.Prop("Title", Title);
    v.Prop("Active", Active);
    v.PropColor("SeriesColor", SeriesColor);
    v.Prop("ColorEachPoint", ColorEachPoint);
    v.Prop("Marks.Visible", Marks.Visible);
    v.Enum("Marks.Style", Marks.Style, MarksStyleNames);
    v.PropColor("Marks.BackColor", Marks.BackColor);
    v.Prop("Marks.Transparent", Marks.Transparent);
    v.Font("Marks.Font", Marks.Font);
    v.Pen("Marks.Frame", Marks.Frame);
    v.Enum("VertAxis", VertAxis, VertAxisNames);
    v.Enum("HorizAxis", HorizAxis, HorizAxisNames);
    v.Points(Points);
}

void TQORBarSeriesBase::VisitProperties(TQORChartPropertyVisitor& v)
{
    // The inherited call carries the title, the marks and the points; without it they would be
    // missing from the text and from comparisons.
    TQORChartSeries::VisitProperties(v);
    v.Enum("MultiBar", MultiBar, MultiBarNames);
    v.Pen("BarPen", BarPen);
    v.Brush("BarBrush", BarBrush);
}

void TPointSeries::VisitProperties(TQORChartPropertyVisitor& v)
{
    TQORChartSeries::VisitProperties(v);
    v.Prop("Pointer.Visible", Pointer.Visible);
    v.Enum("Pointer.Style", Pointer.Style, PointerStyleNames);
    v.Prop("Pointer.HorizSize", Pointer.HorizSize);
    v.Prop("Pointer.VertSize", Pointer.VertSize);
    v.Pen("Pointer.Pen", Pointer.Pen);
    v.Enum("Stacking", Stacking, StackingNames);
}

void TLineSeries::VisitProperties(TQORChartPropertyVisitor& v)
{
    // Goes through TPointSeries and not the common base, so that the pointer and stacking
    // properties are included.
    TPointSeries::VisitProperties(v);
    v.Pen("LinePen", LinePen);
}

void TAreaSeries::VisitProperties(TQORChartPropertyVisitor& v)
{
    TQORChartSeries::VisitProperties(v);
    v.Enum("MultiArea", MultiArea, MultiAreaNames);
    v.Pen("AreaLinesPen", AreaLinesPen);
    v.Brush("AreaBrush", AreaBrush);
}

void TPieSeries::VisitProperties(TQORChartPropertyVisitor& v)
{
    TQORChartSeries::VisitProperties(v);
    v.Prop("ExplodeBiggest", ExplodeBiggest);
    v.Prop("Circled", Circled);
}

bool TQORChartSeries::SameAs(const TQORChartSeries& other) const
{
    // The texts compared below hold only properties, so two classes with equal properties would
    // otherwise pass as the same.
    if (std::strcmp(ClassName(), other.ClassName()) != 0)
        return false;
    std::string a, b;
    std::string prefix;
    TTextWriter wa(a, prefix, 0), wb(b, prefix, 0);
    // VisitProperties takes no const object because a reader assigns through the same references;
    // the writer only reads the values it is given.
    const_cast<TQORChartSeries&>(*this).VisitProperties(wa);
    const_cast<TQORChartSeries&>(other).VisitProperties(wb);
    return a == b;
}

TColor TQORChartSeries::PointColor(std::size_t index) const
{
    // clDefault marks a point without a colour of its own. Such a point, like an index past the
    // end, gets the series colour.
    if (index < Points.size() && Points[index].Color != clDefault)
        return Points[index].Color;
    return SeriesColor;
}

void TQORChartSeries::AddPoint(double value, const std::string& label, TColor color)
{
    Points.push_back({value, label, color, false});
}

void TQORChartSeries::AddNull(const std::string& label)
{
    Points.push_back({0, label, clDefault, true});
}

void RegisterSeriesClass(const std::string& name, TQORSeriesFactory factory)
{
    std::lock_guard<std::mutex> lock(RegistryMutex);
    // Registering a name again, in whatever case, replaces the earlier factory, the built-in ones
    // included.
    Registry()[UpperCase(name)] = std::move(factory);
}

std::unique_ptr<TQORChartSeries> CreateSeriesByClassName(const std::string& name)
{
    // The factory is copied under the lock and called after its release. RegistryMutex is not
    // recursive, so a factory that itself registers or creates a series would otherwise block.
    TQORSeriesFactory f;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex);
        auto it = Registry().find(UpperCase(name));
        if (it == Registry().end())
            return nullptr;
        f = it->second;
    }
    return f();
}

// ---- The chart -------------------------------------------------------------------------------

TQORChart::TQORChart()
{
    // TextToComponent starts from this constructor, so these settings also apply to properties
    // that a text leaves out.
    BottomAxis.Horizontal = true;
    TopAxis.Horizontal = true;
    BackWall.Transparent = true;
    Foot.Visible = false;
}

TQORChart::TQORChart(const TQORChart& other)
    : Title(other.Title), Foot(other.Foot), Legend(other.Legend), BackWall(other.BackWall),
      BottomWall(other.BottomWall), LeftWall(other.LeftWall), Gradient(other.Gradient), View3D(other.View3D),
      Color(other.Color), MarginLeft(other.MarginLeft), MarginTop(other.MarginTop), MarginRight(other.MarginRight),
      MarginBottom(other.MarginBottom), LeftAxis(other.LeftAxis), RightAxis(other.RightAxis),
      TopAxis(other.TopAxis), BottomAxis(other.BottomAxis), CustomAxes(other.CustomAxes)
{
    // The series are held by unique_ptr and must be cloned one by one. As this constructor is
    // written out by hand, a new member has to be added to the list above, or copies will hold its
    // default.
    for (const auto& s : other.Series)
        Series.push_back(s->CreateCopy());
}

TQORChart& TQORChart::operator=(const TQORChart& other)
{
    if (this != &other) {
        // Copying into a local first means that an exception while cloning the series leaves this
        // chart as it was.
        TQORChart copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TQORChart::~TQORChart() = default;

TQORChartSeries& TQORChart::AddSeries(std::unique_ptr<TQORChartSeries> series)
{
    // The chart takes ownership. The reference stays good while the series is in the chart, even
    // when the list grows, because growth moves only the pointers.
    Series.push_back(std::move(series));
    return *Series.back();
}

const TQORChartAxis* TQORChart::CustomAxis(bool horizontal) const
{
    // The first custom axis of the wanted direction wins. The pointer leads into CustomAxes, so
    // resizing that list can invalidate it.
    for (const auto& a : CustomAxes)
        if (a.Horizontal == horizontal)
            return &a;
    return nullptr;
}

const TQORChartAxis& TQORChart::VertAxisOf(const TQORChartSeries& s) const
{
    switch (s.VertAxis) {
    case TQORVertAxis::Right: return RightAxis;
    case TQORVertAxis::Custom: {
        // A series may ask for a custom axis that the chart does not have; it then falls back to
        // the left axis, and in HorizAxisOf to the bottom one.
        const TQORChartAxis* a = CustomAxis(false);
        return a ? *a : LeftAxis;
    }
    default: return LeftAxis;
    }
}

const TQORChartAxis& TQORChart::HorizAxisOf(const TQORChartSeries& s) const
{
    switch (s.HorizAxis) {
    case TQORHorizAxis::Top: return TopAxis;
    case TQORHorizAxis::Custom: {
        const TQORChartAxis* a = CustomAxis(true);
        return a ? *a : BottomAxis;
    }
    default: return BottomAxis;
    }
}

void TQORChart::VisitProperties(TQORChartPropertyVisitor& v)
{
    v.Title("Title", Title);
    v.Title("Foot", Foot);
    v.Prop("Legend.Visible", Legend.Visible);
    v.Enum("Legend.Alignment", Legend.Alignment, LegendAlignmentNames);
    v.Font("Legend.Font", Legend.Font);
    v.Prop("Legend.FontSeriesColor", Legend.FontSeriesColor);
    v.PropColor("Legend.Color", Legend.Color);
    v.Prop("Legend.ShadowSize", Legend.ShadowSize);
    v.Prop("Legend.CheckBoxes", Legend.CheckBoxes);
    v.Wall("BackWall", BackWall);
    v.Wall("BottomWall", BottomWall);
    v.Wall("LeftWall", LeftWall);
    v.Prop("Gradient.Visible", Gradient.Visible);
    v.PropColor("Gradient.StartColor", Gradient.StartColor);
    v.PropColor("Gradient.EndColor", Gradient.EndColor);
    v.Prop("View3D", View3D.View3D);
    v.Prop("Chart3DPercent", View3D.Chart3DPercent);
    v.Prop("View3DOptions.Elevation", View3D.Elevation);
    v.Prop("View3DOptions.Rotation", View3D.Rotation);
    v.Prop("View3DOptions.Perspective", View3D.Perspective);
    v.Prop("View3DOptions.Orthogonal", View3D.Orthogonal);
    v.Prop("View3DOptions.OrthoAngle", View3D.OrthoAngle);
    v.Prop("View3DOptions.Zoom", View3D.Zoom);
    v.Prop("View3DOptions.HorizOffset", View3D.HorizOffset);
    v.Prop("View3DOptions.VertOffset", View3D.VertOffset);
    v.Prop("View3DOptions.ZoomText", View3D.ZoomText);
    v.PropColor("Color", Color);
    v.Prop("MarginLeft", MarginLeft);
    v.Prop("MarginTop", MarginTop);
    v.Prop("MarginRight", MarginRight);
    v.Prop("MarginBottom", MarginBottom);
    v.Axis("LeftAxis", LeftAxis);
    v.Axis("RightAxis", RightAxis);
    v.Axis("TopAxis", TopAxis);
    v.Axis("BottomAxis", BottomAxis);
    // The count must be visited before the axes: a reader replaces customCount with the number in
    // the text, and only then are there axes to read into. Without a count line it stays at the
    // present size.
    int customCount = static_cast<int>(CustomAxes.size());
    v.Prop("CustomAxes.Count", customCount);
    // Limits what a text can ask for before the conversion to an unsigned size: a count of 40
    // gives 16 axes and -1 gives none.
    customCount = std::clamp(customCount, 0, 16);
    CustomAxes.resize(static_cast<std::size_t>(customCount));
    for (int i = 0; i < customCount; ++i)
        v.Axis("CustomAxes." + std::to_string(i), CustomAxes[static_cast<std::size_t>(i)]);
}

bool TQORChart::SameAs(const TQORChart& other) const
{
    return ComponentToText(*this) == ComponentToText(other);
}

// ---- The chart text --------------------------------------------------------------------------

std::string ComponentToText(const TQORChart& chart, const std::string& prefix)
{
    std::string out;
    TTextWriter top(out, prefix, 0);
    // The three writers share one output and differ only in depth: the chart's own lines at 0, its
    // properties and the series frames at 1, the series properties at 2.
    top.Line("object TQORChart");
    TTextWriter props(out, prefix, 1);
    const_cast<TQORChart&>(chart).VisitProperties(props);
    for (const auto& s : chart.Series) {
        props.Line(std::string("object ") + s->ClassName());
        TTextWriter sp(out, prefix, 2);
        s->VisitProperties(sp);
        props.Line("end");
    }
    top.Line("end");
    return out;
}

std::unique_ptr<TQORChart> TextToComponent(const std::string& text)
{
    if (text.size() > MaxChartTextSize)
        Fail(1, "text too long");

    // Properties wait here until the block's "end", because the reader needs the complete map to
    // find the last line of a name and all points.
    struct TBlock {
        std::string ClassName;
        TPropMap Props;
        int Line;
        bool Skipped; // of an unknown class, or nested where nothing is expected
    };
    std::vector<TBlock> stack;
    std::unique_ptr<TQORChart> chart;
    std::vector<std::unique_ptr<TQORChartSeries>> series; // in order, until the chart's end
    bool done = false;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        // The last line may lack a line feed; pos then becomes size + 1 and the loop ends.
        if (eol == std::string::npos)
            eol = text.size();
        std::string line = Trimmed(text.substr(pos, eol - pos));
        pos = eol + 1;
        ++lineNo;
        if (line.empty())
            continue;
        // Blank lines were passed over above, so they are the only thing allowed after the chart's
        // "end".
        if (done)
            Fail(lineNo, "text after the end of the chart");

        // A bare "object" is caught here too, so that it is reported as a bad class name and not
        // as a broken property. Taking the text from position 6 is valid for it and gives an empty
        // name.
        if (line.compare(0, 7, "object ") == 0 || line == "object") {
            std::string cls = Trimmed(line.substr(6));
            if (cls.empty() || !std::all_of(cls.begin(), cls.end(), IsIdentChar))
                Fail(lineNo, "bad class name");
            if (static_cast<int>(stack.size()) >= MaxBlockDepth)
                Fail(lineNo, "blocks nested too deeply");
            if (stack.empty()) {
                if (cls != "TQORChart")
                    Fail(lineNo, "not a chart");
                stack.push_back({cls, {}, lineNo, false});
            } else {
                // A series counts only directly inside the chart, when the stack holds one block.
                // The object created here just shows that the class is known and is dropped at
                // once. Unknown or deeper blocks are still pushed, so that their "end" lines pair
                // up.
                bool known = stack.size() == 1 && !stack.back().Skipped && CreateSeriesByClassName(cls) != nullptr;
                stack.push_back({cls, {}, lineNo, !known});
            }
            continue;
        }
        if (line == "end") {
            if (stack.empty())
                Fail(lineNo, "\"end\" without its block");
            // Taken out before the pop, which destroys the stack's entry.
            TBlock block = std::move(stack.back());
            stack.pop_back();
            if (stack.empty()) {
                // The outermost block has closed, so the series gathered so far, in the order of
                // their "end" lines, pass to the new chart.
                chart = std::make_unique<TQORChart>();
                TTextReader reader(block.Props);
                chart->VisitProperties(reader);
                chart->Series = std::move(series);
                done = true;
            } else if (!block.Skipped) {
                // A block that is not skipped had a known class at its opening line. A skipped one
                // matches neither branch, and its content is dropped.
                auto s = CreateSeriesByClassName(block.ClassName);
                TTextReader reader(block.Props);
                s->VisitProperties(reader);
                series.push_back(std::move(s));
            }
            continue;
        }
        // The first "=" separates name and value, so one inside a text, as in Title = 'a=b', stays
        // in the value.
        std::size_t eq = line.find('=');
        if (eq == std::string::npos || stack.empty())
            Fail(lineNo, "neither a property nor a block");
        std::string name = Trimmed(line.substr(0, eq));
        if (name.empty() || !IsIdentStart(name[0]) || !std::all_of(name.begin(), name.end(), IsIdentChar))
            Fail(lineNo, "bad property name");
        // Values in skipped blocks are parsed as well, so a malformed one raises even there; it is
        // just not stored.
        TTokens tokens = Tokenize(line.substr(eq + 1), lineNo);
        if (!stack.back().Skipped)
            stack.back().Props.emplace(name, TPropLine{lineNo, std::move(tokens)});
    }
    if (!done)
        Fail(lineNo == 0 ? 1 : lineNo, stack.empty() ? "no chart" : "the text ends inside a block");
    return chart;
}

std::string SeriesToText(const TQORChartSeries& series)
{
    std::string out;
    const std::string prefix;
    TTextWriter head(out, prefix, 0);
    head.Line(std::string("object ") + series.ClassName());
    TTextWriter props(out, prefix, 1);
    const_cast<TQORChartSeries&>(series).VisitProperties(props);
    // The last line goes without a line break; TextToSeries adds one when it wraps the text.
    out += "end";
    return out;
}

std::unique_ptr<TQORChartSeries> TextToSeries(const std::string& text)
{
    if (text.size() > MaxChartTextSize)
        Fail(1, "text too long");
    std::unique_ptr<TQORChart> chart = TextToComponent("object TQORChart\r\n" + text + "\r\nend\r\n");
    // A series of an unknown class is skipped by the parser, so it ends up here with zero series,
    // as does a text without a series block. Several series are refused too, so a returned pointer
    // is not null.
    if (chart->Series.size() != 1)
        Fail(1, "not one series");
    return std::move(chart->Series.front());
}
