#pragma once
// The chart element: a child of a table element that plots some of the table's columns and
// rows. It keeps no values of its own: which columns and rows it plots (selectors that find
// their lines again by their elements), whether a table row or a table column becomes a
// series, and a template chart kept as chart text. Whenever it is shown, printed, exported
// or saved it builds a chart from the table's current cells.
#include "reports/rep_elems.h"
#include "reports/rep_print.h"

#include <memory>
#include <string>
#include <vector>

class TMURChartDataInfo;
class TMURChartDataInfoList;
class TMURParList;
class TMURPar;
class TMURRepElemTable;
class TQORChart;
class TQORChartSeries;
class TQORObject;

// What a chart reads of its table. Coordinates are visible ones: they follow the display
// orders and leave hidden lines out.
class IMURChartTableSource {
public:
    virtual ~IMURChartTableSource() = default;
    // Lays the grid out when the table has none yet.
    virtual void EnsureGridBuilt() = 0;
    virtual int VisibleColCount() const = 0;
    virtual int VisibleRowCount() const = 0;
    // The first cell holding a result cell; false when the grid holds none.
    virtual bool FindFirstResultCell(int& col, int& row) const = 0;
    // The object of a cell: a result cell (TMURRes) in a data cell, a header element in a
    // header cell, or null.
    virtual TQORObject* GetCellObject(int col, int row) const = 0;
    virtual double GetCellValue(int col, int row) const = 0;
    // The header texts of a column or row joined by ": ".
    virtual std::string GetColCaption(int col) const = 0;
    virtual std::string GetRowCaption(int row) const = 0;
    // The parameters placed in the columns and in the rows (never null).
    virtual TMURParList& ColParams() const = 0;
    virtual TMURParList& RowParams() const = 0;
};

// A grid rectangle of visible positions, borders included.
struct TMURGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

class TMURRepElemChart : public TMURRepElem {
public:
    // Under the table with empty selector lists, a series per table row.
    TMURRepElemChart(TMURRepElem* table, TMURSurvey* survey);
    ~TMURRepElemChart() override;
    // A copy read from a "chart" block that WriteDef wrote (Windows-1250 text); a text
    // holding another block leaves the new element as created.
    static std::unique_ptr<TMURRepElemChart> CreateFromStream(TMURRepElem* table,
                                                              const std::string& defText,
                                                              TMURSurvey* survey);
    // The rest of a "chart" block after its keyword, up to and including "end;".
    void ReadDef(TMUVScanner& scanner);

    // The parent table element (null under any other parent).
    TMURRepElemTable* GetTable() const;
    // The table the chart reads: the parent table element, or a parent that is a table source
    // itself; null otherwise.
    IMURChartTableSource* TableSource() const;

    // Selectors of the selected columns and rows, unless the selection covers all of them.
    void SetDataFromSelection(const TMURGridRect& rect);
    // After the table's rows and columns were exchanged.
    void FlipRowsAndCols(bool refreshSelectors);
    // The parameter leaves the analysis and is freed: no series selector keeps it.
    void ForgetPar(const TMURPar& par);
    // Keeps the chart's text (no line prefix) as the template.
    void SetTemplateFromChart(const TQORChart& chart);
    static void SetDefaultLook(TQORChart& chart);
    // The template's axes and 3D setting, then the series.
    void FillChart(TQORChart& chart, bool useTemplateSeries);
    void BuildSeries(TQORChart& chart, bool useTemplateSeries);
    // Which visible columns and rows are plotted (one flag per visible line);
    // whether anything is.
    bool GetPlottedColsAndRows(std::vector<bool>& cols, std::vector<bool>& rows);
    // A chart with the default look, the template's axes and the template series, filled from
    // the table.
    std::unique_ptr<TQORChart> BuildPrintChart();

    bool CanExportToText() const override { return false; }
    // Only while something is plotted.
    bool CanExportToExcel() const override;
    std::string GetKindCaption() const override;
    std::string GetKindName(bool shortForm) const override;
    std::string GetKeyword() const override;
    bool IsPrintable() const override { return true; }
    // The analysis's caption (the table's parent), " - " and the chart's.
    std::string GetFullCaption() const override;
    // The chart on a chart sheet named by the path name; sheet stays null (no worksheet).
    void ExportToExcel(TQORExcel& workbook, TQORWorksheet* tocSheet, bool withMarks,
                       int tocIndex, TQORWorksheet*& sheet) const override;
    // The common page, the comments, then the chart drawn into the picture rectangle.
    bool PrintPage(TMURRepPrinter& printer) override;
    // Renews the chart text (unless it cannot be read), then writes the chart's keys.
    void WriteKeys(std::string& out, int indent) const override;

    TMURChartDataInfoList& ColSelectors() const { return *ColSelectors_; }
    TMURChartDataInfoList& RowSelectors() const { return *RowSelectors_; }
    // The template chart's text with every ">>" doubled; empty until set.
    const std::string& ChartText() const { return ChartText_; }
    void SetChartText(const std::string& doubledText);
    // The stored chart text cannot be read: charts are built from an empty template and the
    // text is written back as it was read.
    bool ChartTextDamaged() const { return ChartTextDamaged_; }

    TMURGridRect Selection;
    // 0: a series per table row, 1: a series per table column.
    std::uint8_t SeriesIn = 0;

protected:
    void ReadDefBody(TMUVScanner& scanner) override;

private:
    // The template chart read from the chart text; null when the text is empty or damaged.
    std::unique_ptr<TQORChart> ReadTemplate() const;
    // Selectors whose look is renewed from the series at the index once it is built.
    using TLooksToRenew = std::vector<std::pair<TMURChartDataInfo*, std::size_t>>;
    TQORChartSeries& AddSeries(TQORChart& chart, const TQORChart& tmpl, const std::string& title,
                               TMURChartDataInfo* selector, bool useTemplateSeries,
                               TLooksToRenew& looksToRenew);
    void RenewChartText(int indent);
    // GetPlottedColsAndRows with the selector that picked each plotted line.
    bool PlotLines(std::vector<bool>& cols, std::vector<bool>& rows,
                   std::vector<TMURChartDataInfo*>& colSelectors,
                   std::vector<TMURChartDataInfo*>& rowSelectors);
    // Gives every selector element the placed parameter that owns its sub-parameter.
    void RelinkSelectors();

    class TTableSource;
    mutable std::unique_ptr<TTableSource> TableSource_;
    std::unique_ptr<TMURChartDataInfoList> ColSelectors_;
    std::unique_ptr<TMURChartDataInfoList> RowSelectors_;
    std::string ChartText_;
    bool ChartTextDamaged_ = false;
};

// The rectangle the chart is drawn into on a page: landscape pages give the area inside the
// margins; portrait pages the width between the margins, a height of width x width / the
// height between the margins, centred vertically on the page. Either starts no higher than
// textBottom, the bottom of the texts printed above it, and ends no lower than the bottom
// margin (a portrait picture moved down keeps its height where the page has room for it).
TMURPageRect MURChartPictureRect(int pageWidth, int pageHeight, const TMURPageMargins& margins,
                                 int textBottom = 0);

extern const char* const SMURRepChart_Kind;
