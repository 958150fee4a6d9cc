#pragma once
// The table element of a report.
//
// A table places the analysis's parameters in its columns, rows and layers and lays out a grid
// from them: a label column and row, row-header columns and column-header rows built from the
// parameters' items (nested, outer first), optional margin (total) lines, and a data area with
// one result cell per data cell. The grid is stored in layout order; the presentation queries
// take visible coordinates, which follow the display orders of the sort state and leave hidden
// lines out. Layout and building: rep_table_layout.cpp; presentation: rep_table_view.cpp;
// sorting: rep_table_sort.cpp; the calculation routine: rep_table_calc.h. The chart element
// is in rep_chart.h.
#include "framework/colors.h"
#include "framework/kernel.h"
#include "parameters/params.h"
#include "reports/rep_chart.h"
#include "reports/rep_elems.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A parameter of a placement statement that the table cannot hold again: a second layer
// entry, or a parameter the pivot places once (not pivotable) repeated in its dimension or
// beside the layers. Left out, reported once per statement.
QOR_MSG_CLASS(TMURMsgWarning_ParPlacedAgain, TQORMsg::Class, TQORMsgKind_Warning,
              "<PLK>Parametr umieszczony w tabeli więcej niż raz; pominięty.<ENU>A parameter is "
              "placed in the table more than once; left out.");
// A list of widths, heights or hidden flags longer than the table's grid; argument: the
// number of values dropped.
QOR_MSG_CLASS(TMURMsgWarning_ListBeyondGrid, TQORMsg::Class, TQORMsgKind_Warning,
              "<PLK>Lista dłuższa niż siatka tabeli; pominięto wartości: %s.<ENU>The list is "
              "longer than the table's grid; values dropped: %s.");

class IMURPrintEngine;
class TMURPar;
class TMURParList;
class TMURParSelections;
class TMURParStats;
class TMURRepElemAnalysis;
class TMURRes;
class TMURResElem;
class TMURSortRangeList;
class TMURSortDataInfo;
class TMURTableSortParams;
class TMUZStat;
class TMUVIntegerList;
class TQORObject;

// One cell of a table's grid.
struct TMURTableCell {
    std::string Text;
    double Value = 0;
    // A header element (TMURResElem) in a header cell, a result cell (TMURRes) in a data cell,
    // or null. Owned is set on the one cell that owns it; the others of a span refer to it.
    TQORObject* Object = nullptr;
    std::unique_ptr<TQORObject> Owned;
    bool MergedRight = false;
    bool MergedBelow = false;
};

// A range of visible cells, inclusive.
struct TMURTableRange {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// Grid cells a layout may have: a larger one is refused before anything is allocated.
inline constexpr std::int64_t MURMaxTableGridCells = std::int64_t{1} << 22;

// A layout beyond the limit, or another failure of laying out a table.
class EMURTableLayout : public EQORException {
public:
    using EQORException::EQORException;
};

class TMURRepElemTable : public TMURRepElem {
public:
    TMURRepElemTable(TMURRepElem* analysis, TMURSurvey* survey);
    ~TMURRepElemTable() override;
    // A copy read from a "table" block that WriteDef wrote (Windows-1250 text); a text
    // holding another block leaves the new element as created.
    static std::unique_ptr<TMURRepElemTable> CreateFromStream(TMURRepElem* analysis,
                                                              const std::string& defText,
                                                              TMURSurvey* survey);
    // The rest of a "table" block after its keyword, up to and including "end;".
    void ReadDef(TMUVScanner& scanner);

    std::string GetKindCaption() const override;
    std::string GetKindName(bool shortForm) const override;
    std::string GetKeyword() const override;
    bool CanBeEmpty() const override { return true; }
    bool IsPrintable() const override { return true; }
    // The analysis's caption, " - " and the table's.
    std::string GetFullCaption() const override;
    // The layer N line and the descriptions of the placed parameters (rep_table_view.cpp).
    std::string GetComments(int style) const override;
    // The table's keys in report files (rep_table_file.cpp).
    void WriteKeys(std::string& out, int indent) const override;

    // ---- Placement (rep_table_layout.cpp) ----
    // Nothing for a missing or empty parameter; with withAxes the parameters of its further
    // response axes follow it.
    void AddColParam(TMURPar* par, bool withAxes);
    void AddRowParam(TMURPar* par, bool withAxes);
    void AddLayerParam(TMURPar* par, bool withAxes);
    // The flip of the placement: the former rows become the columns and the former columns
    // the rows, each in order. The lists hold references; the analysis's list owns the
    // parameters. The grid is not built anew.
    void SwapRowAndColParams();
    bool HasParamOfClass(const TQORClass& cls) const;
    TMURRepElemAnalysis* GetAnalysis() const;
    TMURParList& ColParams() const { return *ColParams_; }
    TMURParList& RowParams() const { return *RowParams_; }
    TMURParList& LayerParams() const { return *LayerParams_; }
    TMURParSelections& Selections() const { return *Selections_; }
    TMURTableSortParams& SortParams() const { return *SortParams_; }
    // The parameter leaves the analysis and is freed: the sort keys that order by its items
    // go, and no other sort key nor any series of the table's charts keeps it.
    void ForgetPar(const TMURPar& par);
    // The analysis's statistics parameter; null when none.
    TMURParStats* GetStatsPar() const;

    // ---- Layout and building (rep_table_layout.cpp) ----
    // EMURTableLayout for a layout beyond MURMaxTableGridCells; the table is then unchanged.
    void CalcLayout();
    // Lays the table out anew and creates its result cells. A refused layout raises before
    // the grid is touched.
    void BuildGrid(bool resetValues);
    // The cells and the layer elements go; the layout, texts and sizes stay until the grid is
    // built again. The elements are made from the parameters the table shows and point into
    // their content: once a parameter changed or went, nothing may reach them any more.
    void ReleaseCells();
    void BuildColHeaders(bool createElements);
    void BuildRowHeaders(bool createElements);
    void SetGridLabels();
    void ClearHeaderTexts();
    void ResizeWidthsAndHeights();
    void SetLayerNA(std::int32_t n);
    void SetLayerNW(double x);
    // The column parameter whose header rows cover (exact: end at) the header row; -1 outside.
    int GetColParAt(int headerRow, bool exact) const;
    int GetRowParAt(int headerCol, bool exact) const;
    // Header depths of a placed parameter.
    int GetColParDepth(int index) const;
    int GetRowParDepth(int index) const;

    int GetColCount() const { return ColCount_; }
    int GetRowCount() const { return RowCount_; }
    int FirstDataCol() const { return FirstDataCol_; }
    int FirstDataRow() const { return FirstDataRow_; }
    int DataColCount() const { return DataColCount_; }
    int DataRowCount() const { return DataRowCount_; }
    int MarginColCount() const { return MarginCols_; }
    int MarginRowCount() const { return MarginRows_; }
    int MarginColDepth() const { return MarginColDepth_; }
    int MarginRowDepth() const { return MarginRowDepth_; }
    int ColHeaderDepth() const { return FirstDataRow_ - 1; }
    int RowHeaderDepth() const { return FirstDataCol_ - 1; }

    // Stored cells (no bounds check beyond the grid: outside it answers an empty cell).
    TMURTableCell& StoredCell(int col, int row);
    const TMURTableCell& StoredCell(int col, int row) const;
    bool InGrid(int col, int row) const;
    // The result cell of a stored cell; null when it holds none.
    TMURRes* StoredResult(int col, int row) const;
    TMURResElem* StoredElem(int col, int row) const;

    // ---- Presentation in visible coordinates (rep_table_view.cpp) ----
    int GetDataCol(int visibleCol) const;
    int GetDataRow(int visibleRow) const;
    int GetVisibleCol(int position) const;
    int GetVisibleRow(int position) const;
    int GetVisibleColCount() const;
    int GetVisibleRowCount() const;
    TQORObject* GetCellObject(int col, int row) const;
    std::string GetCellText(int col, int row) const;
    double GetCellValue(int col, int row) const;
    void SetCellValue(int col, int row, double value);
    void SetCellText(int col, int row, const std::string& text);
    void SetCellNumber(int col, int row, double value);
    bool IsMergedWithRight(int col, int row) const;
    bool IsMergedWithBelow(int col, int row) const;
    std::string GetColCaption(int col) const;
    std::string GetRowCaption(int row) const;
    // The visible position of the first result cell (or header element) of exactly the class,
    // column by column from (1, 1); (1, 1) when none.
    void FindFirstResult(int& col, int& row) const;
    TColor GetCellColor(int col, int row) const;
    TColor GetCellFontColor(int col, int row) const;
    // The same for a cell whose editability (IsEditableCell) the caller knows already: asking
    // the result cell afresh is the costly part, and a grid asks for many cells on every paint.
    TColor GetCellColor(int col, int row, bool editable) const;
    TColor GetCellFontColor(int col, int row, bool editable) const;
    // 0 regular, 1 bold.
    int GetCellFontStyle(int col, int row) const;
    // 0 left, 1 right, 2 centred.
    int GetCellAlignment(int col, int row) const;
    // 0 none, 1 minor line, 2 major line.
    int GetBottomBorder(int col, int row) const;
    int GetRightBorder(int col, int row) const;
    std::string GetBaseNText(double n) const;
    void ShowAllRowsAndCols();
    void HideEmptyRowsAndCols();
    bool IsEditableCell(int col, int row) const;
    // Whether a visible row shows a heading element in its row headers.
    bool IsHeadingRow(int row) const;
    void RecalcDependentCells(TMURRes* changed);
    void TestSignificance();
    // Steps from (col, row) by (stepCol, stepRow) to the next comparable result cell (both
    // steps 0: the cell itself); null when none. Visible coordinates.
    TMURRes* FindNeighbourResult(int col, int row, int stepCol, int stepRow, int& outCol,
                                 int& outRow) const;
    // Hidden flags of stored lines.
    bool IsColHidden(int storedCol) const;
    bool IsRowHidden(int storedRow) const;
    void SetColHidden(int storedCol, bool hidden);
    void SetRowHidden(int storedRow, bool hidden);
    // Call after the display orders of the sort state were changed from outside.
    void DisplayOrderChanged() { VisibleDirty_ = true; }

    // ---- Sorting (rep_table_sort.cpp); kinds 1 rows by a column, 2 columns by a row ----
    bool CanSortByCol(int storedCol) const;
    bool CanSortByRow(int storedRow) const;
    std::unique_ptr<TMURSortDataInfo> CreateSortKey(int kind, int line, int direction) const;
    void SortBy(int kind, int direction, int line);
    void ApplySortKeys();
    void ClearSortKeys(int kind);
    std::unique_ptr<TMURSortRangeList> GetRowSortRanges(int storedCol) const;
    std::unique_ptr<TMURSortRangeList> GetColSortRanges(int storedRow) const;

    // ---- Output (rep_table_output.cpp) ----
    // Appends the text of a visible range to the lines; options as MURCopyOptions
    // (rep_table_output.h).
    void GetRangeText(std::vector<std::string>& lines, const TMURTableRange& range,
                      bool spreadsheetMode, bool allComments, int options) const;
    // The range's text, after the survey summary lines with headers, on the clipboard sink.
    void CopySelectionToClipboard(const TMURTableRange& range, int options) const;
    void ExportToText(std::vector<std::string>& lines, bool withMarks) const override;
    void ExportToExcel(TQORExcel& workbook, TQORWorksheet* tocSheet, bool withMarks,
                       int tocIndex, TQORWorksheet*& sheet) const override;
    void BeginPrint() override;
    bool PrintPage(TMURRepPrinter& printer) override;

    // ---- State ----
    bool ValuesLoaded = false;
    bool Calculated = false;
    bool LayerNSet = false;
    double LayerNW = 0;
    std::int32_t LayerNA = 0;
    std::vector<std::int32_t> ColWidths;
    std::vector<std::int32_t> RowHeights;
    // Whether ColWidths hold real widths (read with the values, or taken from a grid showing
    // the table) rather than the defaults of a new layout; printing fits the columns of a
    // table without them to their texts.
    bool WidthsStored = false;
    // Takes the widths and heights of the visible lines (in visible order) as the stored ones.
    void StoreSizes(const std::vector<int>& colWidths, const std::vector<int>& rowHeights);
    // The layer elements: per layer parameter the element of its selected item, or null.
    const std::vector<std::unique_ptr<TMURResElem>>& LayerElems() const { return LayerElems_; }

protected:
    void ReadDefBody(TMUVScanner& scanner) override;

private:
    struct TLevelCache;
    struct TBuildRun;
    void PlacePar(TMURParList& list, TMURPar* par, bool withAxes);
    void FreeCells();
    TMURItemFlags LevelOptions(bool rows, int level, const TMUZStat* handed) const;
    int BuildLevel(TBuildRun& run, const TMUZStat* handed, int level, int firstLine,
                   int current);
    void BuildHeaders(bool rows, bool createElements);
    void LayoutCounts(std::int64_t& marginCols, std::int64_t& dataCols, std::int64_t& marginRows,
                      std::int64_t& dataRows, int& colDepth, int& rowDepth, int& marginColDepth,
                      int& marginRowDepth);
    void RenewVisibleMaps() const;
    bool LineIsEmpty(bool row, int line, int mode) const;
    // ---- Reading the block (rep_table_file.cpp) ----
    // Lays the grid out and gives the cells the values read; false when they do not fill it.
    bool RestoreValues(const std::vector<double>& results, const std::vector<std::int32_t>& baseDiffs,
                       const std::vector<std::int32_t>& sigDiffs, const std::vector<std::int32_t>* colWidths,
                       const std::vector<std::int32_t>* rowHeights, const std::vector<std::int32_t>* colHidden,
                       const std::vector<std::int32_t>* rowHidden);
    // No grid: counts 0, no cells, widths, heights or hidden flags (laid out when computed).
    void DropGrid();
    // Sort keys bound to the placed parameters, from the last to the first.
    void BindSortKeys();
    // Every key that orders by a parameter's items points at that parameter's place among the
    // parameters it orders (-1 when the parameter is no longer placed there). Only the keys'
    // noted places change, so writing the keys may correct them too.
    void LocateSortPars() const;
    void SortRangesBy(bool rows, const TMURSortRangeList& ranges, int direction,
                      const std::vector<double>* numbers, const std::vector<std::string>& texts);

    std::unique_ptr<TMURParList> ColParams_;
    std::unique_ptr<TMURParList> RowParams_;
    std::unique_ptr<TMURParList> LayerParams_;
    std::unique_ptr<TMURParSelections> Selections_;
    std::unique_ptr<TMURTableSortParams> SortParams_;
    std::vector<std::unique_ptr<TMURResElem>> LayerElems_;
    std::int32_t ColCount_ = 0;
    std::int32_t RowCount_ = 0;
    std::int32_t FirstDataCol_ = 1;
    std::int32_t FirstDataRow_ = 1;
    std::int32_t DataColCount_ = 0;
    std::int32_t DataRowCount_ = 0;
    std::int32_t MarginCols_ = 0;
    std::int32_t MarginRows_ = 0;
    std::int32_t MarginColDepth_ = 0;
    std::int32_t MarginRowDepth_ = 0;
    std::vector<TMURTableCell> Cells_; // column by column
    std::vector<char> ColHidden_;
    std::vector<char> RowHidden_;
    // Printing: widths and heights of the visible lines in inches, the next column and row.
    std::vector<double> PrintColInches_;
    std::vector<double> PrintRowInches_;
    int PrintNextCol_ = 0;
    int PrintNextRow_ = 0;
    bool PrintWidthsFitted_ = false;
    // Without stored widths: every visible column as wide as its widest text, within the page.
    void FitPrintWidths(IMURPrintEngine& engine, int printableWidth);
    // Visible position -> stored line, and display position -> visible lines before it.
    mutable bool VisibleDirty_ = true;
    mutable std::vector<std::int32_t> VisCols_;
    mutable std::vector<std::int32_t> VisRows_;
    mutable std::vector<std::int32_t> VisColsBefore_;
    mutable std::vector<std::int32_t> VisRowsBefore_;
};

extern const char* const SMURRepTable_Kind;
