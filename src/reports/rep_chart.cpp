/*
 * Turns the result cells of a table into a chart. Selectors pick the columns and rows, the picked
 * cells become points of series, and the looks come from a stored chart text and from series texts
 * kept in the selectors. Reading a definition fills the selectors, SeriesIn and the chart text,
 * then relinks the selectors to the table's parameters. Printing, Excel export and writing go
 * through FillChart to BuildSeries, which takes the lines from PlotLines and the series from
 * AddSeries. Building can store looks in selectors and writing renews the chart text, so even the
 * const export and write methods change the object.
 */
#include "reports/rep_chart.h"

#include "datakit/read_helpers.h"
#include "datakit/stat_kinds.h"
#include "datakit/undefined_values.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/chart.h"
#include "framework/chart_export.h"
#include "framework/kernel.h"
#include "framework/lang.h"
#include "framework/strutils.h"
#include "framework/workbook.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "parameters/params.h"
#include "reports/rep_analysis.h"
#include "reports/rep_print.h"
#include "reports/rep_table.h"
#include "results/res_cell.h"
#include "results/selectors.h"

#include <algorithm>

const char* const SMURRepChart_Kind = "<PLK>Wykres<ENU>Chart";

// The chart text of a chart block cannot be read; the text is kept and written back.
QOR_MSG_CLASS(TMURMsgWarning_ChartTextDamaged, TQORMsg::Class, TQORMsgKind_Warning,
              "<PLK>Nie można odczytać wyglądu wykresu; wykres jest rysowany w wyglądzie "
              "domyślnym, a zapisany tekst zostaje bez zmian."
              "<ENU>The chart's look cannot be read; the chart is drawn in the default look "
              "and the stored text is kept unchanged.");

namespace {

// Colours given to series beyond those of the template, by position.
const TColor SeriesPalette[] = {clRed,  clGreen,  clYellow, clBlue,   clGray,
                                clFuchsia, clTeal, clNavy,   clMaroon, clLime,
                                clOlive, clPurple, clSilver, clAqua,   clBlack};

// AddSeries picks a style with position % 8, so the number of entries here and that divisor must
// change together.
const TQORPointerStyle PointerSequence[] = {
    TQORPointerStyle::Rectangle, TQORPointerStyle::Triangle,     TQORPointerStyle::Circle,
    TQORPointerStyle::Cross,     TQORPointerStyle::Diamond,      TQORPointerStyle::DownTriangle,
    TQORPointerStyle::Star,      TQORPointerStyle::DiagCross};

// The palette has fifteen entries and wraps round: position 1 gives clGreen, position 14 clBlack
// and position 15 clRed again. AddSeries asks only for positions past the template's series, so
// with a one-series template the second series is clGreen and clRed first appears at position 15.
TColor DefaultSeriesColor(std::size_t position)
{
    return SeriesPalette[position % (sizeof(SeriesPalette) / sizeof(SeriesPalette[0]))];
}

// The series a selector keeps as its look, read from the selector's text; null when there
// is none or it cannot be read.
std::unique_ptr<TQORChartSeries> SelectorSeries(const TMURChartDataInfo& selector)
{
    if (!selector.HasSeries)
        return nullptr;
    // A look that cannot be read counts as no look. AddSeries then takes the template's series and
    // the selector's text is replaced after the build.
    try {
        return TextToSeries(selector.SeriesText);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The families that get value axes of their own in PlaceOnAxis, so that counts, percentages and
// other statistics are not drawn against one scale.
enum class TStatFamily { Count, Percent, Other };

// InheritsFrom also accepts classes derived from the count and percent statistics. A cell without
// a statistic falls under Other and so lands on the custom axis.
TStatFamily FamilyOf(const TMURRes& cell)
{
    if (!cell.Stat)
        return TStatFamily::Other;
    if (cell.Stat->InheritsFrom(TMUZStatCnt::Class()))
        return TStatFamily::Count;
    if (cell.Stat->InheritsFrom(TMUZStatPct::Class()))
        return TStatFamily::Percent;
    return TStatFamily::Other;
}

// Sets the axes of the series for a point of the family.
void PlaceOnAxis(TQORChartSeries& series, TStatFamily family)
{
    // Horizontal bars show their values along the horizontal axis, so for them the family chooses
    // HorizAxis and VertAxis is left alone. For the other series it is the reverse: a percentage
    // goes to the right axis of a vertical bar but to the top axis of a horizontal one.
    if (dynamic_cast<THorizBarSeries*>(&series)) {
        series.HorizAxis = family == TStatFamily::Count     ? TQORHorizAxis::Bottom
                           : family == TStatFamily::Percent ? TQORHorizAxis::Top
                                                            : TQORHorizAxis::Custom;
        return;
    }
    series.VertAxis = family == TStatFamily::Count     ? TQORVertAxis::Left
                      : family == TStatFamily::Percent ? TQORVertAxis::Right
                                                       : TQORVertAxis::Custom;
}

// The pointer leads into chart.CustomAxes and holds only until that list changes. Null when the
// chart has no custom axis of that direction, which a chart copied from a template may lack.
TQORChartAxis* CustomAxisOf(TQORChart& chart, bool horizontal)
{
    for (TQORChartAxis& axis : chart.CustomAxes)
        if (axis.Horizontal == horizontal)
            return &axis;
    return nullptr;
}

// The column elements (or row elements) of a result cell.
TMURResElemList& LineElems(TMURRes& cell, bool cols)
{
    return const_cast<TMURResElemList&>(cols ? cell.ColElems() : cell.RowElems());
}

// The outcome for one pair of line and selector. MatchLines fills the whole grid of pairs first,
// because the level that counts is known only when every pair has been tried.
struct TMatchRecord {
    bool Matched = false;
    int Level = 0;
};

// The lines (columns when cols) from the first data line on that the selectors pick.
// The selector that picked each line is stored in lineSelectors (null without selectors).
std::vector<bool> MatchLines(IMURChartTableSource& table, TMURChartDataInfoList& selectors,
                             bool cols, int firstCol, int firstRow,
                             std::vector<TMURChartDataInfo*>& lineSelectors)
{
    const int count = cols ? table.VisibleColCount() : table.VisibleRowCount();
    std::vector<bool> plotted(static_cast<std::size_t>(std::max(count, 0)), false);
    lineSelectors.assign(plotted.size(), nullptr);
    const int first = cols ? firstCol : firstRow;
    if (selectors.Count() == 0) {
        for (int i = std::max(first, 0); i < count; ++i)
            plotted[static_cast<std::size_t>(i)] = true;
        return plotted;
    }
    // The result cells of the first data row (or column) that stand for their lines.
    std::vector<std::pair<int, TMURRes*>> lines;
    // Each line is judged by a single cell, the one in the first data row or column. A line with
    // no result cell there is not picked when selectors exist. The line index is kept beside the
    // cell because skipped lines make the two numberings differ.
    for (int i = std::max(first, 0); i < count; ++i) {
        TQORObject* obj = cols ? table.GetCellObject(i, firstRow) : table.GetCellObject(firstCol, i);
        if (auto* cell = dynamic_cast<TMURRes*>(obj))
            lines.emplace_back(i, cell);
    }
    const int nSel = selectors.Count();
    std::vector<std::vector<TMatchRecord>> records(lines.size(), std::vector<TMatchRecord>(static_cast<std::size_t>(nSel)));
    int best = 0;
    bool any = false;
    // Called from both the direct and the positional pass. A non-matching pair leaves best and any
    // untouched, so any still being false after the first pass means that no selector matched
    // directly.
    auto record = [&](std::size_t l, int s, bool matched, int level) {
        if (!matched)
            return;
        records[l][static_cast<std::size_t>(s)] = {true, level};
        best = std::max(best, level);
        any = true;
    };
    for (std::size_t l = 0; l < lines.size(); ++l)
        for (int s = 0; s < nSel; ++s) {
            int level = 0;
            const bool matched =
                selectors.GetDataInfo(s)->Matches(LineElems(*lines[l].second, cols), level, false);
            record(l, s, matched, level);
        }
    if (!any) {
        // Positional mode: the positions of the first pair that maps deepest.
        std::vector<int> positions;
        // Starting at -1 lets a mapping of level 0 be accepted, and the strict comparison keeps
        // the first pair among those equally deep. The positions found are then applied to all
        // pairs, so every line is compared at the same places.
        int deepest = -1;
        for (std::size_t l = 0; l < lines.size(); ++l)
            for (int s = 0; s < nSel; ++s) {
                std::vector<int> p;
                int level = 0;
                if (selectors.GetDataInfo(s)->MapPositions(LineElems(*lines[l].second, cols), p, level) &&
                    level > deepest) {
                    deepest = level;
                    positions = p;
                }
            }
        for (std::size_t l = 0; l < lines.size(); ++l)
            for (int s = 0; s < nSel; ++s) {
                int level = 0;
                const bool matched = selectors.GetDataInfo(s)->MatchesAt(
                    LineElems(*lines[l].second, cols), positions, level);
                record(l, s, matched, level);
            }
    }
    // Only matches at the highest level reached anywhere count. If one line matches at level 1 and
    // another at level 2, best is 2 and only the second is plotted. When several selectors match a
    // line at that level, the first in list order becomes its selector, since the line is already
    // marked when the later ones are tried.
    for (std::size_t l = 0; l < lines.size(); ++l)
        for (int s = 0; s < nSel; ++s) {
            const TMatchRecord& r = records[l][static_cast<std::size_t>(s)];
            const auto line = static_cast<std::size_t>(lines[l].first);
            if (r.Matched && r.Level == best && !plotted[line]) {
                plotted[line] = true;
                lineSelectors[line] = selectors.GetChartDataInfo(s);
            }
        }
    return plotted;
}

} // namespace

// A table element read as a chart reads tables.
class TMURRepElemChart::TTableSource : public IMURChartTableSource {
public:
    // Holds a reference, not ownership, so the adapter must not be used once the table is gone.
    // TableSource makes a new one when the chart's parent is another table.
    explicit TTableSource(TMURRepElemTable& table) : Table(table) {}

    void EnsureGridBuilt() override
    {
        // A grid that already has columns is kept as it is, so this can be called before each read
        // without laying the table out again.
        if (Table.GetColCount() > 0)
            return;
        try {
            Table.BuildGrid(true);
        } catch (const EMURTableLayout&) {
            // A table too large to lay out has nothing to plot.
        }
    }
    int VisibleColCount() const override { return Table.GetColCount() > 0 ? Table.GetVisibleColCount() : 0; }
    int VisibleRowCount() const override { return Table.GetRowCount() > 0 ? Table.GetVisibleRowCount() : 0; }
    bool FindFirstResultCell(int& col, int& row) const override
    {
        if (Table.GetColCount() == 0)
            return false;
        // The position found is checked by looking at the cell, so false is returned when no
        // result cell stands there. Callers use col and row only after true.
        Table.FindFirstResult(col, row);
        return dynamic_cast<TMURRes*>(Table.GetCellObject(col, row)) != nullptr;
    }
    TQORObject* GetCellObject(int col, int row) const override { return Table.GetCellObject(col, row); }
    double GetCellValue(int col, int row) const override { return Table.GetCellValue(col, row); }
    std::string GetColCaption(int col) const override { return Table.GetColCaption(col); }
    std::string GetRowCaption(int row) const override { return Table.GetRowCaption(row); }
    TMURParList& ColParams() const override { return Table.ColParams(); }
    TMURParList& RowParams() const override { return Table.RowParams(); }

    TMURRepElemTable& Table;
};

// ---------------------------------------------------------------------------------------

TMURPageRect MURChartPictureRect(int pageWidth, int pageHeight, const TMURPageMargins& m, int textBottom)
{
    TMURPageRect rect;
    rect.Left = m.Left;
    rect.Right = pageWidth - m.Right;
    const int pageBottom = pageHeight - m.Bottom;
    if (pageWidth > pageHeight) {
        // On a landscape page the picture takes all the room between the texts and the bottom
        // margin. Texts reaching past that margin give a rectangle of zero height, not a negative
        // one.
        rect.Top = std::max(m.Top, textBottom);
        rect.Bottom = std::max(pageBottom, rect.Top);
        return rect;
    }
    // On a portrait page the height is to the width as the width is to the usable page height, the
    // shape of the printable area turned on its side. A page of 2100 by 2970 with margins of 100
    // has width 1900 and usable height 2770, so the height is 1303 and the picture runs from 833
    // to 2136. The square is computed in long long because it can exceed int at fine page units,
    // and the lower bound of 1 prevents a division by zero.
    const long long width = std::max(rect.Right - rect.Left, 0);
    const long long usable = std::max(pageHeight - m.Top - m.Bottom, 1);
    const int height = static_cast<int>(std::min<long long>(width * width / usable, pageHeight));
    rect.Top = (pageHeight - height) / 2;
    rect.Bottom = rect.Top + height;
    // Texts that reach into the centred picture push it down, and its bottom is cut at the margin.
    // In the example above, texts ending at 1000 move it to 1000 to 2303; texts ending at 2000
    // leave 2000 to 2870, with less height.
    if (rect.Top < textBottom) {
        rect.Top = textBottom;
        rect.Bottom = std::max(std::min(textBottom + height, pageBottom), rect.Top);
    }
    return rect;
}

// The list names are the same words that ReadDefBody looks for, and FlipRowsAndCols keeps each
// name with its direction.
TMURRepElemChart::TMURRepElemChart(TMURRepElem* table, TMURSurvey* survey)
    : TMURRepElem(table, survey),
      ColSelectors_(std::make_unique<TMURChartDataInfoList>("colChartDataInfo")),
      RowSelectors_(std::make_unique<TMURChartDataInfoList>("rowChartDataInfo"))
{
}

TMURRepElemChart::~TMURRepElemChart() = default;

std::unique_ptr<TMURRepElemChart> TMURRepElemChart::CreateFromStream(TMURRepElem* table,
                                                                     const std::string& defText,
                                                                     TMURSurvey* survey)
{
    auto chart = std::make_unique<TMURRepElemChart>(table, survey);
    chart->ReadFromCopiedText(defText);
    return chart;
}

void TMURRepElemChart::ReadDef(TMUVScanner& scanner) { ReadDefBody(scanner); }

void TMURRepElemChart::ReadDefBody(TMUVScanner& scanner)
{
    auto readDef = [&] {
        // The position is taken before the scanner moves on, so that an unknown block is reported
        // from its beginning and not from its keyword.
        const TQORTextPos defPos = scanner.Token()->StartPos();
        scanner.NextToken();
        TMURChartDataInfoList* list = MUZKeyStandsHere(scanner, "colChartDataInfo")   ? ColSelectors_.get()
                                      : MUZKeyStandsHere(scanner, "rowChartDataInfo") ? RowSelectors_.get()
                                                                                      : nullptr;
        if (!list) {
            // Reported and skipped to its own "end;", so that its statements are not taken
            // for the chart's and its "end;" does not close the chart.
            MUZSkipUnknownBlock(scanner, defPos);
            return;
        }
        scanner.NextToken();
        list->ReadDef(Survey(), scanner);
    };
    auto readKey = [&] {
        if (ReadKey(scanner))
            return true;
        // The selection is recognised but not restored: the statement is skipped and the Selection
        // member keeps its value. Returning true keeps the key from being treated as unknown.
        if (MUZKeyStandsHere(scanner, "selection")) {
            scanner.SkipStatement(false);
            return true;
        }
        if (MUZKeyStandsHere(scanner, "seriesIn")) {
            if (!scanner.ReadKeyAssign("seriesIn"))
                return true;
            // Parsing the identifier moves the scanner, so the place of the value is remembered
            // first for the message. An unknown word is reported, leaves SeriesIn unchanged, and
            // reading goes on after the separator.
            const TQORTextPos valuePos = scanner.Token()->StartPos();
            std::string word;
            if (!scanner.ParseIdentifier(word)) {
                scanner.SkipStatement(false);
                return true;
            }
            if (SameText(word, "rows"))
                SeriesIn = 0;
            else if (SameText(word, "columns"))
                SeriesIn = 1;
            else
                scanner.AddMsgAt(TMUVMsgError_UnknownKey, valuePos);
            scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, true);
            return true;
        }
        if (MUZKeyStandsHere(scanner, "object")) {
            scanner.NextToken();
            const TQORToken* token = scanner.Token();
            if (token->IsA(TQORTokenStringMultiLine::Class)) {
                // The source text is used because the chart text is stored with its ">>" still
                // doubled. The length test makes sure the opening and closing marks do not
                // overlap: "<<>>" has exactly 4 characters and gives an empty text.
                const std::string source = scanner.SourceText(token->StartPos(), token->EndPos());
                if (source.size() >= 4 && source.compare(0, 2, "<<") == 0 &&
                    source.compare(source.size() - 2, 2, ">>") == 0) {
                    // The text as it stands between the marks (">>" still doubled), without
                    // the line breaks and blanks that the writer puts around it.
                    const std::string text = source.substr(2, source.size() - 4);
                    // Only line breaks are dropped at the front, so the first line keeps its
                    // indentation, while blanks are dropped at the end too. A text consisting of
                    // nothing but line breaks becomes empty, which means no template.
                    const std::size_t begin = text.find_first_not_of("\r\n");
                    const std::size_t end = text.find_last_not_of(" \t\r\n");
                    SetChartText(begin == std::string::npos ? std::string()
                                                            : text.substr(begin, end - begin + 1));
                    if (ChartTextDamaged_)
                        scanner.AddMsgAt(TMURMsgWarning_ChartTextDamaged, token->StartPos());
                }
                scanner.NextToken();
            }
            scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, true);
            return true;
        }
        return false; // "Unknown key." and the statement skipped to its ";"
    };
    MUZReadBlockStatements(scanner, readDef, readKey);
    // Done once the whole block has been read, when both selector lists are filled whatever the
    // order of the blocks.
    RelinkSelectors();
}

// Both lists are gone through, because a flip can have moved a selector from one to the other.
void TMURRepElemChart::ForgetPar(const TMURPar& par)
{
    for (TMURChartDataInfoList* selectors : {ColSelectors_.get(), RowSelectors_.get()})
        for (int s = 0; s < selectors->Count(); ++s)
            MURForgetParInElems(selectors->GetDataInfo(s)->Elems(), par);
}

// Column selectors are linked to the table's column parameters and row selectors to its row
// parameters. Without a table there is nothing to link to and the selectors stay as read.
void TMURRepElemChart::RelinkSelectors()
{
    IMURChartTableSource* table = TableSource();
    if (!table)
        return;
    auto relink = [](TMURChartDataInfoList& selectors, const TMURParList& pars) {
        for (int s = 0; s < selectors.Count(); ++s)
            MURRelinkElems(selectors.GetDataInfo(s)->Elems(), pars);
    };
    relink(*ColSelectors_, table->ColParams());
    relink(*RowSelectors_, table->RowParams());
}

// The text is parsed only to learn whether it can be read; the result is thrown away. The text is
// kept even when damaged, and the flag makes ReadTemplate ignore it and RenewChartText leave it
// alone. An empty text is not damaged, it just gives no template.
void TMURRepElemChart::SetChartText(const std::string& doubledText)
{
    ChartText_ = doubledText;
    ChartTextDamaged_ = false;
    if (ChartText_.empty())
        return;
    try {
        TextToComponent(UndoubleSubstr(ChartText_, ">>"));
    } catch (const std::exception&) {
        ChartTextDamaged_ = true;
    }
}

TMURRepElemTable* TMURRepElemChart::GetTable() const
{
    return dynamic_cast<TMURRepElemTable*>(ParentElem());
}

// A parent that is itself a chart table source is used directly. Otherwise the table is wrapped in
// an adapter that the chart owns and reuses for as long as the parent stays the same table. Null
// when the parent is neither.
IMURChartTableSource* TMURRepElemChart::TableSource() const
{
    if (auto* source = dynamic_cast<IMURChartTableSource*>(ParentElem()))
        return source;
    TMURRepElemTable* table = GetTable();
    if (!table)
        return nullptr;
    if (!TableSource_ || &TableSource_->Table != table)
        TableSource_ = std::make_unique<TTableSource>(*table);
    return TableSource_.get();
}

void TMURRepElemChart::SetDataFromSelection(const TMURGridRect& rect)
{
    Selection = rect;
    IMURChartTableSource* table = TableSource();
    if (!table)
        return;
    table->EnsureGridBuilt();
    int firstCol = 0;
    int firstRow = 0;
    if (!table->FindFirstResultCell(firstCol, firstRow))
        return;
    // A direction selected in full gets no selectors, since an empty list already plots
    // everything. With the first result in column 1 and 6 visible columns, a selection from 1 to 5
    // covers all, while 2 to 3 adds selectors from columns 2 and 3.
    const bool allCols = rect.Left <= firstCol && rect.Right >= table->VisibleColCount() - 1;
    const bool allRows = rect.Top <= firstRow && rect.Bottom >= table->VisibleRowCount() - 1;
    // Without column parameters the cells have nothing to be told apart by, so no selectors are
    // made. Header cells inside the selection fail the cast and are passed over. New selectors
    // join those already in the list, which is not cleared here.
    if (table->ColParams().Count() > 0 && !allCols)
        for (int c = std::max(rect.Left, 0); c <= rect.Right && c < table->VisibleColCount(); ++c)
            if (auto* cell = dynamic_cast<TMURRes*>(table->GetCellObject(c, firstRow)))
                ColSelectors_->AddDataInfo(cell->ColElems(), true);
    if (table->RowParams().Count() > 0 && !allRows)
        for (int r = std::max(rect.Top, 0); r <= rect.Bottom && r < table->VisibleRowCount(); ++r)
            if (auto* cell = dynamic_cast<TMURRes*>(table->GetCellObject(firstCol, r)))
                RowSelectors_->AddDataInfo(cell->RowElems(), true);
}

void TMURRepElemChart::FlipRowsAndCols(bool refreshSelectors)
{
    std::swap(ColSelectors_, RowSelectors_);
    // Swapping the lists carried their names along. Swapping the names back keeps
    // "colChartDataInfo" on the list that now serves the columns.
    std::swap(ColSelectors_->Name, RowSelectors_->Name);
    if (refreshSelectors) {
        ColSelectors_->Transpose();
        RowSelectors_->Transpose();
    }
    // The lines that formed the series have changed direction, so SeriesIn changes too and the
    // same lines go on forming the series.
    SeriesIn = SeriesIn == 0 ? 1 : 0;
}

void TMURRepElemChart::SetTemplateFromChart(const TQORChart& chart)
{
    // A chart that plots nothing for now keeps the template's series: they are the looks its
    // lines take again once they are plotted.
    if (chart.Series.empty())
        if (std::unique_ptr<TQORChart> tmpl = ReadTemplate(); tmpl && !tmpl->Series.empty()) {
            // The chart passed in is const, so its look is copied and the copy receives the
            // template's series. They can be moved out because ReadTemplate hands over a freshly
            // parsed chart.
            TQORChart kept = chart;
            kept.Series = std::move(tmpl->Series);
            SetChartText(DoubleSubstr(ComponentToText(kept), ">>"));
            return;
        }
    // In a definition the text stands between "<<" and ">>", so a ">>" inside it is doubled to
    // keep it from ending the text early. ReadTemplate reverses this before parsing.
    SetChartText(DoubleSubstr(ComponentToText(chart), ">>"));
}

void TMURRepElemChart::SetDefaultLook(TQORChart& chart)
{
    chart.BackWall.Color = clWhite;
    chart.BackWall.Transparent = true;
    chart.Gradient.StartColor = static_cast<TColor>(0x808080);
    chart.Gradient.EndColor = clWhite;
    chart.Gradient.Visible = true;
    chart.LeftWall.Color = clGray;
    chart.Legend.CheckBoxes = true;
    chart.MarginLeft = 4;
    chart.MarginRight = 4;
    chart.Title.Visible = false;
    chart.BottomAxis.Grid.Visible = false;
    chart.BottomAxis.DesiredIncrement = 72;
    chart.BottomAxis.LabelsAngle = 90;
    chart.BottomAxis.LabelsMultiLine = true;
    chart.View3D.Chart3DPercent = 70;
    // Exactly one vertical and one horizontal custom axis are left, the ones PlaceOnAxis uses for
    // statistics that are neither counts nor percentages. CustomAxisOf tells them apart by
    // Horizontal, and BuildSeries sets their position again when they are shown.
    chart.CustomAxes.clear();
    for (bool horizontal : {false, true}) {
        TQORChartAxis axis;
        axis.Horizontal = horizontal;
        axis.OtherSide = true;
        axis.LabelsMultiLine = true;
        axis.PositionPercent = -5;
        chart.CustomAxes.push_back(axis);
    }
    chart.LeftAxis.Grid.Visible = false;
    chart.LeftAxis.LabelsMultiLine = true;
    // PlaceOnAxis puts percentages on these two axes, so their scale is fixed at 0 to 100 and does
    // not stretch to fit the data.
    for (TQORChartAxis* axis : {&chart.RightAxis, &chart.TopAxis}) {
        axis->Automatic = false;
        axis->AutomaticMinimum = false;
        axis->AutomaticMaximum = false;
        axis->Minimum = 0;
        axis->Maximum = 100;
        axis->Grid.Visible = false;
        axis->LabelsMultiLine = true;
    }
    // The chart starts flat. The remaining 3D settings take effect once the view is switched on,
    // for instance by the template in FillChart.
    chart.View3D.View3D = false;
    chart.View3D.HorizOffset = -10;
    chart.View3D.VertOffset = -18;
    chart.View3D.OrthoAngle = 50;
    chart.View3D.Orthogonal = false;
    chart.View3D.Perspective = 100;
    chart.View3D.Zoom = 90;
    chart.View3D.ZoomText = false;
    chart.Color = clWhite;
}

// Null when the text is empty, marked as damaged or fails to parse, and callers then fall back on
// defaults. Each call parses the text again and gives the caller a chart of its own to change.
std::unique_ptr<TQORChart> TMURRepElemChart::ReadTemplate() const
{
    if (ChartText_.empty() || ChartTextDamaged_)
        return nullptr;
    try {
        return TextToComponent(UndoubleSubstr(ChartText_, ">>"));
    } catch (const std::exception&) {
        return nullptr;
    }
}

void TMURRepElemChart::FillChart(TQORChart& chart, bool useTemplateSeries)
{
    if (std::unique_ptr<TQORChart> tmpl = ReadTemplate()) {
        // A template with custom axes replaces the whole look. One without them supplies only the
        // 3D switch here, so the chart keeps the custom axes it came with; its series are still
        // used as looks by BuildSeries.
        if (!tmpl->CustomAxes.empty())
            chart = *tmpl;
        chart.View3D.View3D = tmpl->View3D.View3D;
    }
    chart.LeftAxis.Labels = true;
    chart.BottomAxis.Labels = true;
    BuildSeries(chart, useTemplateSeries);
}

bool TMURRepElemChart::GetPlottedColsAndRows(std::vector<bool>& cols, std::vector<bool>& rows)
{
    std::vector<TMURChartDataInfo*> colSelectors;
    std::vector<TMURChartDataInfo*> rowSelectors;
    return PlotLines(cols, rows, colSelectors, rowSelectors);
}

// Matches the lines of both directions, then drops those that would show no value. Returns true
// when at least one column, and so at least one row, remains. Without a table or a first result
// cell it returns false, and the selector vectors are left as passed.
bool TMURRepElemChart::PlotLines(std::vector<bool>& cols, std::vector<bool>& rows,
                                 std::vector<TMURChartDataInfo*>& colSelectors,
                                 std::vector<TMURChartDataInfo*>& rowSelectors)
{
    cols.clear();
    rows.clear();
    IMURChartTableSource* table = TableSource();
    if (!table)
        return false;
    table->EnsureGridBuilt();
    cols.assign(static_cast<std::size_t>(std::max(table->VisibleColCount(), 0)), false);
    rows.assign(static_cast<std::size_t>(std::max(table->VisibleRowCount(), 0)), false);
    int firstCol = 0;
    int firstRow = 0;
    if (!table->FindFirstResultCell(firstCol, firstRow))
        return false;
    cols = MatchLines(*table, *ColSelectors_, true, firstCol, firstRow, colSelectors);
    rows = MatchLines(*table, *RowSelectors_, false, firstCol, firstRow, rowSelectors);
    auto holdsValue = [&](int c, int r) {
        return dynamic_cast<TMURRes*>(table->GetCellObject(c, r)) &&
               IsDefinedValue(table->GetCellValue(c, r));
    };
    // Rows are checked against all matched columns, then columns against the rows that are left.
    // One pass each is enough: a dropped row had no value in any matched column, so dropping it
    // takes no value away from a column, and a dropped column had none in any kept row.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (!rows[r])
            continue;
        bool keep = false;
        for (std::size_t c = 0; c < cols.size() && !keep; ++c)
            keep = cols[c] && holdsValue(static_cast<int>(c), static_cast<int>(r));
        rows[r] = keep;
    }
    bool any = false;
    for (std::size_t c = 0; c < cols.size(); ++c) {
        if (!cols[c])
            continue;
        bool keep = false;
        for (std::size_t r = 0; r < rows.size() && !keep; ++r)
            keep = rows[r] && holdsValue(static_cast<int>(c), static_cast<int>(r));
        cols[c] = keep;
        any = any || keep;
    }
    return any;
}

// Chooses the look of a new series: the selector's own when it has a readable one and the template
// is not asked for, else a copy from the template. The template must hold at least one series,
// since its count is used as a divisor; BuildSeries sees to that.
TQORChartSeries& TMURRepElemChart::AddSeries(TQORChart& chart, const TQORChart& tmpl,
                                             const std::string& title, TMURChartDataInfo* selector,
                                             bool useTemplateSeries, TLooksToRenew& looksToRenew)
{
    std::unique_ptr<TQORChartSeries> series;
    if (selector && !useTemplateSeries)
        series = SelectorSeries(*selector);
    if (!series) {
        const std::size_t position = chart.Series.size();
        // Template series are reused in turn, and those past the template's count get a palette
        // colour to stay distinguishable. With two template series, position 2 copies the first
        // one again and takes clYellow.
        series = tmpl.Series[position % tmpl.Series.size()]->CreateCopy();
        const std::size_t count = position + 1;
        if (count > tmpl.Series.size())
            series->SeriesColor = DefaultSeriesColor(position);
        // Pointer shapes vary by position, so position 9 gets Triangle. A line series with hidden
        // pointers is left as it is. The style is set through point in both cases, so a line
        // series must also be a TPointSeries.
        auto* line = dynamic_cast<TLineSeries*>(series.get());
        auto* point = dynamic_cast<TPointSeries*>(series.get());
        if ((line && line->Pointer.Visible) || (point && !line))
            point->Pointer.Style = PointerSequence[position % 8];
        // The current size is the index the series will have once it is added below. BuildSeries
        // uses it to find the finished series again.
        if (selector)
            looksToRenew.emplace_back(selector, chart.Series.size());
    }
    series->Clear();
    series->Title = title;
    return chart.AddSeries(std::move(series));
}

// Replaces the chart's series with ones built from the table, then fits axes, margins and legend
// to them. The template is parsed separately, so clearing the chart's series does not lose the
// looks they are copied from.
void TMURRepElemChart::BuildSeries(TQORChart& chart, bool useTemplateSeries)
{
    std::vector<bool> cols;
    std::vector<bool> rows;
    std::vector<TMURChartDataInfo*> colSelectors;
    std::vector<TMURChartDataInfo*> rowSelectors;
    PlotLines(cols, rows, colSelectors, rowSelectors);
    std::unique_ptr<TQORChart> tmpl = ReadTemplate();
    if (!tmpl)
        tmpl = std::make_unique<TQORChart>();
    // Guarantees the one series that AddSeries needs: side-by-side bars without marks, used when
    // there is no template or it has no series.
    if (tmpl->Series.empty()) {
        auto bar = std::make_unique<TBarSeries>();
        bar->MultiBar = TQORMultiBar::Side;
        bar->Marks.Visible = false;
        tmpl->AddSeries(std::move(bar));
    }
    chart.Series.clear();
    TLooksToRenew looksToRenew;

    IMURChartTableSource* table = TableSource();
    int firstCol = 0;
    int firstRow = 0;
    // PlotLines fills the selector vectors only when this same search succeeds, so they can be
    // indexed by line inside this block.
    if (table && table->FindFirstResultCell(firstCol, firstRow)) {
        // The outer lines become series and the inner ones their points. With SeriesIn 0, plotted
        // rows 2 and 3 and columns 1, 2 and 4 give two series of three points each.
        const bool seriesPerCol = SeriesIn == 1;
        const std::vector<bool>& outer = seriesPerCol ? cols : rows;
        const std::vector<bool>& inner = seriesPerCol ? rows : cols;
        for (std::size_t o = 0; o < outer.size(); ++o) {
            if (!outer[o])
                continue;
            TQORChartSeries* series = nullptr;
            for (std::size_t i = 0; i < inner.size(); ++i) {
                if (!inner[i])
                    continue;
                const int col = static_cast<int>(seriesPerCol ? o : i);
                const int row = static_cast<int>(seriesPerCol ? i : o);
                // The series is created at its first plotted inner line, so an outer line never
                // yields a series without any inner line to show.
                if (!series) {
                    const int line = static_cast<int>(o);
                    TMURChartDataInfo* selector = seriesPerCol ? colSelectors[o] : rowSelectors[o];
                    series = &AddSeries(chart, *tmpl,
                                        seriesPerCol ? table->GetColCaption(line)
                                                     : table->GetRowCaption(line),
                                        selector, useTemplateSeries, looksToRenew);
                }
                const std::string label =
                    seriesPerCol ? table->GetRowCaption(row) : table->GetColCaption(col);
                const bool pie = dynamic_cast<TPieSeries*>(series) != nullptr;
                auto* cell = dynamic_cast<TMURRes*>(table->GetCellObject(col, row));
                const double value = table->GetCellValue(col, row);
                // The axis belongs to the whole series, so each result cell sets it again and the
                // last one decides.
                if (cell)
                    PlaceOnAxis(*series, FamilyOf(*cell));
                // PlotLines keeps a line for a single value, so gaps can remain. A null point
                // keeps the labels of the series in step; a pie has no axis to keep in step and
                // simply leaves the slice out. Definedness is tested on the raw value, before
                // GetChartValue converts it.
                if (cell && IsDefinedValue(value))
                    series->AddPoint(cell->GetChartValue(value), label, series->SeriesColor);
                else if (!pie)
                    series->AddNull(label);
            }
        }
    }

    // A selector whose series was made from the template keeps that series, as built, for
    // its look: without its points and title.
    for (auto [selector, index] : looksToRenew) {
        // Taken after all points are placed, so the stored look includes the axes set by
        // PlaceOnAxis. Working on a copy leaves the chart's own series with its points and title.
        std::unique_ptr<TQORChartSeries> look = chart.Series[index]->CreateCopy();
        look->Clear();
        look->Title.clear();
        selector->SeriesText = SeriesToText(*look);
        selector->HasSeries = true;
    }

    // Every axis shows exactly when an active series uses it.
    bool left = false, right = false, top = false, bottom = false, customV = false, customH = false;
    // Inactive series claim no axis, and pies are passed over because they are drawn without axes.
    for (const auto& s : chart.Series) {
        if (!s->Active)
            continue;
        if (dynamic_cast<const TPieSeries*>(s.get()))
            continue;
        left = left || s->VertAxis == TQORVertAxis::Left;
        right = right || s->VertAxis == TQORVertAxis::Right;
        customV = customV || s->VertAxis == TQORVertAxis::Custom;
        bottom = bottom || s->HorizAxis == TQORHorizAxis::Bottom;
        top = top || s->HorizAxis == TQORHorizAxis::Top;
        customH = customH || s->HorizAxis == TQORHorizAxis::Custom;
    }
    chart.LeftAxis.Visible = left;
    chart.RightAxis.Visible = right;
    chart.TopAxis.Visible = top;
    chart.BottomAxis.Visible = bottom;
    // The custom vertical axis shares the right side with the percentage axis. When both are shown
    // it is shifted by -5 and the margin grows to 8; alone it stands at 0 with a margin of 4. The
    // horizontal one below does the same with the top axis.
    if (TQORChartAxis* axis = CustomAxisOf(chart, false)) {
        axis->Visible = customV;
        if (customV) {
            axis->PositionPercent = right ? -5 : 0;
            chart.MarginRight = right ? 8 : 4;
        }
    }
    if (TQORChartAxis* axis = CustomAxisOf(chart, true)) {
        axis->Visible = customH;
        if (customH) {
            axis->PositionPercent = top ? -5 : 0;
            chart.MarginTop = top ? 8 : 4;
        }
    }
    // A single series has nothing to be told apart from, so the legend appears from two series on.
    chart.Legend.Visible = chart.Series.size() > 1;
}

// The default look must come first, because FillChart lays the template over it. The series take
// the template's looks here, and selectors behind them have their stored looks replaced
// accordingly.
std::unique_ptr<TQORChart> TMURRepElemChart::BuildPrintChart()
{
    auto chart = std::make_unique<TQORChart>();
    SetDefaultLook(*chart);
    FillChart(*chart, true);
    return chart;
}

// The answer comes from the same line selection that the build uses, so it is true only when some
// selected cell holds a defined value. The const is cast away because finding the lines may lay
// out the table's grid.
bool TMURRepElemChart::CanExportToExcel() const
{
    std::vector<bool> cols;
    std::vector<bool> rows;
    return const_cast<TMURRepElemChart*>(this)->GetPlottedColsAndRows(cols, rows);
}

std::string TMURRepElemChart::GetKindCaption() const { return SMURRepChart_Kind; }

std::string TMURRepElemChart::GetKindName(bool shortForm) const
{
    return shortForm ? "<PLK>W<ENU>C" : SMURRepChart_Kind;
}

std::string TMURRepElemChart::GetKeyword() const { return "chart"; }

std::string TMURRepElemChart::GetFullCaption() const
{
    const TMURRepElemAnalysis* analysis =
        TMURRepElemAnalysis::FindElemAnalysis(const_cast<TMURRepElemChart*>(this));
    return analysis ? analysis->GetCaption() + " - " + GetCaption() : GetCaption();
}

void TMURRepElemChart::ExportToExcel(TQORExcel& workbook, TQORWorksheet* tocSheet, bool withMarks,
                                     int tocIndex, TQORWorksheet*& sheet) const
{
    (void)withMarks;
    // Stays null after the export, because the chart goes on a chart sheet and there is no
    // worksheet to hand back.
    sheet = nullptr;
    const std::string name = GetPathName(false);
    std::unique_ptr<TQORChart> chart = const_cast<TMURRepElemChart*>(this)->BuildPrintChart();
    ExportChartToExcel(workbook, workbook.AddChartSheet(name), *chart);
    if (tocSheet) {
        // The entries start below the first rows of the contents sheet: index 0 is written in row
        // 3, with the caption in column 1 and the sheet name in column 2.
        const int row = tocIndex + 3;
        workbook.SetText(tocSheet, 1, row, GetFullCaption());
        workbook.SetText(tocSheet, 2, row, name);
    }
}

bool TMURRepElemChart::PrintPage(TMURRepPrinter& printer)
{
    // The base page and the comments are printed before the picture is placed, because its
    // rectangle starts from the printer.Y they leave behind.
    TMURRepElem::PrintPage(printer);
    const std::string comments = GetAllComments(0);
    if (!comments.empty())
        PrintTextBlock(printer, Tr(SMURRep_Comments), comments);
    IMURPrintEngine& engine = printer.Engine();
    // The picture goes below the page's texts, never over them.
    const TMURPageRect rect =
        MURChartPictureRect(engine.PageWidth(), engine.PageHeight(), engine.Margins(), printer.Y);
    std::unique_ptr<TQORChart> chart = BuildPrintChart();
    engine.DrawChart(*chart, rect);
    return false;
}

void TMURRepElemChart::RenewChartText(int indent)
{
    if (ChartTextDamaged_)
        return;
    // A table without a grid (never laid out, or waiting for its recalculation) is not laid
    // out for writing: the chart keeps the text it has until it can be built again.
    if (TMURRepElemTable* table = GetTable(); table && table->GetColCount() == 0)
        return;
    // The chart as shown: each line keeps its own series' look, wherever a sort or a flip has
    // moved it since the template was stored.
    TQORChart chart;
    // A fresh chart starts from the same defaults as for printing, but FillChart is told to prefer
    // the selectors' own series over the template's.
    SetDefaultLook(chart);
    FillChart(chart, false);
    // Nor is a chart that plots nothing for now: the text it has keeps the series' looks.
    if (chart.Series.empty() && !ChartText_.empty())
        return;
    // The text is indented two further than its key, so an indent of 2 gives lines starting with 4
    // spaces. It is assigned directly, without the trial parse in SetChartText, as it was just
    // produced from a chart.
    ChartText_ = DoubleSubstr(ComponentToText(chart, MakeSpaces(indent + 2)), ">>");
}

void TMURRepElemChart::WriteKeys(std::string& out, int indent) const
{
    // Writing keeps the chart text in step with the table.
    const_cast<TMURRepElemChart*>(this)->RenewChartText(indent);
    TMURRepElem::WriteKeys(out, indent);
    WriteDefIdentifier(out, indent, "seriesIn", "", SeriesIn == 1 ? "columns" : "rows");
    // The selectors are written after RenewChartText has run, since building the chart may just
    // have given them the series they keep as their look.
    ColSelectors_->WriteDef(out, indent);
    RowSelectors_->WriteDef(out, indent);
    WriteDefObject(out, indent, "", "", ChartText_);
}
