#pragma once
// A spreadsheet workbook built in memory and saved as an .xlsx file.
//
// TQORExcel keeps the operations, the 1-based numbering and the limits of the workbook that the
// report export and the chart export fill: sheets in order (worksheets and chart sheets, each
// possibly hidden), sparse cells (empty, number or text) with a composed format each, merged
// ranges, column widths, defined names, links to other sheets, the selection and frozen panes.
// Everything stays editable until SaveAs writes the file with libxlsxwriter, so callers may
// format a range after filling it and read a cell's number format back to extend it.
//
// Cells are never filled through the clipboard: PasteTextAt takes the tab-separated text that
// would have been pasted and types its fields as the spreadsheet types pasted text. A field
// starting with "=" stays text; nothing written here ever becomes a formula.
#include "framework/colors.h"
#include "framework/lang.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// ---- Spreadsheet constants -----------------------------------------------------------------

// Sheet types and the workbook template of one worksheet.
constexpr int xlWorksheet = -4167;
constexpr int xlChart = -4109;
constexpr int xlWBATWorksheet = -4167;
constexpr int xlWBATChart = -4109;
// The normal workbook file format.
constexpr int xlWorkbookNormal = -4143;

// Horizontal and vertical alignment.
constexpr int xlGeneral = 1;
constexpr int xlLeft = -4131;
constexpr int xlCenter = -4108;
constexpr int xlRight = -4152;
constexpr int xlFill = 5;
constexpr int xlJustify = -4130;
constexpr int xlCenterAcrossSelection = 7;
constexpr int xlDistributed = -4117;
constexpr int xlTop = -4160;
constexpr int xlBottom = -4107;

// Border indexes of a range.
constexpr int xlEdgeLeft = 7;
constexpr int xlEdgeTop = 8;
constexpr int xlEdgeBottom = 9;
constexpr int xlEdgeRight = 10;
constexpr int xlInsideVertical = 11;
constexpr int xlInsideHorizontal = 12;

// Border line styles and weights.
constexpr int xlContinuous = 1;
constexpr int xlDash = -4115;
constexpr int xlDashDot = 4;
constexpr int xlDashDotDot = 5;
constexpr int xlDot = -4118;
constexpr int xlDouble = -4119;
constexpr int xlSlantDashDot = 13;
constexpr int xlLineStyleNone = -4142;
constexpr int xlHairline = 1;
constexpr int xlThin = 2;
constexpr int xlMedium = -4138;
constexpr int xlThick = 4;

// The size of a sheet in the workbook format that callers rely on: nothing lies beyond.
constexpr int QORExcelMaxCols = 256;
constexpr int QORExcelMaxRows = 65536;

// ---- Formats -------------------------------------------------------------------------------

// One edge of a cell: line style and weight as the constants above, the colour as RGB.
struct TQORBorder {
    int LineStyle = xlContinuous;
    int Weight = xlThin;
    TColor Color = clBlack;
    bool operator==(const TQORBorder&) const = default;
};

enum class TQORBorderEdge { Left = 0, Top = 1, Bottom = 2, Right = 3 };

// The format of a cell, composed attribute by attribute: an attribute not set keeps the
// workbook's default; setting one again replaces the earlier value. Colours are RGB values
// (0x00BBGGRR), system colours already resolved.
struct TQORCellFormat {
    std::optional<bool> Bold;
    std::optional<double> FontSize;
    std::optional<TColor> FontColor;
    std::optional<TColor> InteriorColor;
    std::optional<int> HorizontalAlignment;
    std::optional<int> VerticalAlignment;
    std::array<std::optional<TQORBorder>, 4> Borders; // by TQORBorderEdge
    // In the file's notation: "." decimal point, "," thousands.
    std::optional<std::string> NumberFormat;

    const std::optional<TQORBorder>& Border(TQORBorderEdge e) const { return Borders[static_cast<int>(e)]; }
    bool IsDefault() const;
    bool operator==(const TQORCellFormat&) const = default;
};

// Converts a number mask written with the separators of the given format settings into the
// file's notation ("." decimal point, "," thousands): "# ##0,0" with Polish settings gives
// "#,##0.0". Quoted text, escaped characters and bracketed sections stay as they are; the
// thousand separator is converted only between digit placeholders.
std::string ConvertNumberFormat(const std::string& mask, const TFormatSettings& settings);

// ---- Sheets --------------------------------------------------------------------------------

class TQORExcel;

class TQORSheet {
public:
    enum class TKind { Worksheet, Chart };
    virtual ~TQORSheet() = default;
    TQORSheet(const TQORSheet&) = delete;
    TQORSheet& operator=(const TQORSheet&) = delete;

    TKind Kind() const { return Kind_; }
    const std::string& Name() const { return Name_; }
    bool Hidden() const { return Hidden_; }
    void SetHidden(bool hidden) { Hidden_ = hidden; }

protected:
    explicit TQORSheet(TKind kind) : Kind_(kind) {}

private:
    friend class TQORExcel;
    TKind Kind_;
    std::string Name_;
    bool Hidden_ = false;
};

// A rectangle of cells, 1-based and inclusive.
struct TQORCellRect {
    int Col1 = 1, Row1 = 1, Col2 = 1, Row2 = 1;
    bool Contains(int col, int row) const { return col >= Col1 && col <= Col2 && row >= Row1 && row <= Row2; }
    bool Overlaps(const TQORCellRect& o) const
    {
        return Col1 <= o.Col2 && o.Col1 <= Col2 && Row1 <= o.Row2 && o.Row1 <= Row2;
    }
    bool operator==(const TQORCellRect&) const = default;
};

// A link in a cell: an address (a blank or empty one stays inside the workbook) and a
// sub-address (a sheet, a cell or a defined name), with the tip shown over it.
struct TQORHyperlink {
    std::string Address;
    std::string SubAddress;
    std::string ScreenTip;
};

class TQORWorksheet : public TQORSheet {
public:
    using TValue = std::variant<std::monostate, double, std::string>;
    struct TCell {
        TValue Value;
        std::uint32_t FormatId = 0; // into the workbook's formats; 0 is the default format
    };
    using TCellKey = std::pair<int, int>; // (row, column), so that cells sort by rows

    TQORWorksheet() : TQORSheet(TKind::Worksheet) {}

    // The cell at (column, row), or none when it was never written or formatted.
    const TCell* FindCell(int col, int row) const;
    const std::map<TCellKey, TCell>& Cells() const { return Cells_; }
    const std::vector<TQORCellRect>& Merges() const { return Merges_; }
    // Column widths in characters, by 1-based column.
    const std::map<int, double>& ColumnWidths() const { return ColumnWidths_; }
    const std::map<TCellKey, TQORHyperlink>& Hyperlinks() const { return Hyperlinks_; }
    const std::optional<TQORCellRect>& Selection() const { return Selection_; }
    // The first cell that scrolls (column, row) when panes are frozen.
    const std::optional<std::pair<int, int>>& FrozenAt() const { return FrozenAt_; }

private:
    friend class TQORExcel;
    TCell& CellAt(int col, int row) { return Cells_[{row, col}]; }

    std::map<TCellKey, TCell> Cells_;
    std::vector<TQORCellRect> Merges_;
    std::map<int, double> ColumnWidths_;
    std::map<TCellKey, TQORHyperlink> Hyperlinks_;
    std::optional<TQORCellRect> Selection_;
    std::optional<std::pair<int, int>> FrozenAt_;
};

// What a chart sheet shows is written by the chart export through this interface: it
// receives the libxlsxwriter workbook and the chart sheet (as opaque pointers, so that this
// header stays free of the library) while the file is being saved.
class TQORChartSheetContent {
public:
    virtual ~TQORChartSheetContent() = default;
    // Raises EQORException when the chart cannot be written.
    virtual void WriteTo(void* lxwWorkbook, void* lxwChartsheet, const TQORExcel& excel) const = 0;
};

class TQORChartSheet : public TQORSheet {
public:
    TQORChartSheet() : TQORSheet(TKind::Chart) {}
    const TQORChartSheetContent* Content() const { return Content_.get(); }
    void SetContent(std::shared_ptr<const TQORChartSheetContent> content) { Content_ = std::move(content); }

private:
    std::shared_ptr<const TQORChartSheetContent> Content_;
};

// A block of cells of a worksheet, 1-based. GetRange hands out only ranges inside the limits.
struct TQORRange {
    TQORWorksheet* Sheet = nullptr;
    int Col = 1, Row = 1, ColCount = 1, RowCount = 1;
    int LastCol() const { return Col + ColCount - 1; }
    int LastRow() const { return Row + RowCount - 1; }
    TQORCellRect Rect() const { return {Col, Row, LastCol(), LastRow()}; }
};
using TQOROptRange = std::optional<TQORRange>;

// ---- The workbook --------------------------------------------------------------------------

class TQORExcel {
public:
    // A new workbook from a template: xlWBATWorksheet gives one worksheet ("Sheet1"),
    // xlWBATChart one chart sheet ("Chart1"); any other value an empty workbook.
    explicit TQORExcel(int templ = xlWBATWorksheet);
    ~TQORExcel();
    TQORExcel(const TQORExcel&) = delete;
    TQORExcel& operator=(const TQORExcel&) = delete;

    // Sheets, each added behind the last one and named when the name is not empty (else
    // "SheetN" or "ChartN" with the first free number). A name the file cannot hold (empty
    // after a rename, longer than 31 characters, with one of : \ / ? * [ ], or starting or
    // ending with an apostrophe) or one already used by a sheet, in any letter case, raises
    // EQORException naming it.
    TQORWorksheet* AddWorksheet(const std::string& name = "");
    TQORChartSheet* AddChartSheet(const std::string& name = "");
    void RenameSheet(TQORSheet* sheet, const std::string& name);

    int SheetCount() const { return static_cast<int>(Sheets_.size()); }
    // The sheet at a 1-based index, none outside 1..count.
    TQORSheet* GetSheet(int index) const;
    TQORSheet* GetLastSheet() const;
    // The sheet at a 1-based index as a worksheet; none beyond the count or for a chart sheet.
    TQORWorksheet* GetWorksheet(int index) const;
    // The 1-based index of the sheet, 0 for a sheet of another workbook.
    int IndexOf(const TQORSheet* sheet) const;
    TQORSheet* FindSheet(const std::string& name) const;

    // The range from (column, row) over the counts: none without a sheet, beyond column 256
    // or row 65536, before column or row 1, or with a count below 1; the end is cut to the
    // limits.
    TQOROptRange GetRange(TQORWorksheet* sheet, int col, int row, int colCount = 1, int rowCount = 1) const;

    // Cell values. Cells beyond the limits are not written.
    void SetNumber(TQORWorksheet* sheet, int col, int row, double value);
    void SetText(TQORWorksheet* sheet, int col, int row, const std::string& text);
    void ClearValue(TQORWorksheet* sheet, int col, int row);
    const TQORWorksheet::TValue& GetValue(const TQORWorksheet* sheet, int col, int row) const;

    // Writes tab-separated lines into cells from (column, row) on, as the spreadsheet types
    // pasted text: a number in the format settings' notation (thousand separators in groups
    // of three allowed) is a number, one ending in "%" the number / 100 with a percent format,
    // an empty field leaves no value, anything else is text. Fields beyond the limits are
    // dropped; a line break at the end of the text starts no row.
    void PasteTextAt(TQORWorksheet* sheet, int col, int row, const std::string& text,
                     const TFormatSettings& settings);
    void PasteTextAt(TQORWorksheet* sheet, int col, int row, const std::string& text);

    // Formats over a range; each sets one attribute of every cell of the range. A range that
    // is absent does nothing. Colours may be system colours: they are resolved now.
    void SetAlignment(const TQOROptRange& range, std::optional<int> horizontal, std::optional<int> vertical);
    // The border of the given index: an edge goes to the cells along that edge only, an
    // inside border to the cells that border another cell of the range.
    void SetBorder(const TQOROptRange& range, int borderIndex, int lineStyle, int weight, TColor color);
    void SetInteriorColor(const TQOROptRange& range, TColor color);
    void SetFontColor(const TQOROptRange& range, TColor color);
    void SetBold(const TQOROptRange& range, bool bold);
    void SetFontSize(const TQOROptRange& range, double size);
    // The mask in the file's notation (see ConvertNumberFormat for masks in the locale's).
    void SetNumberFormat(const TQOROptRange& range, const std::string& mask);
    // The cell's number format; empty for the general format.
    std::string GetNumberFormat(const TQORWorksheet* sheet, int col, int row) const;
    const TQORCellFormat& GetCellFormat(const TQORWorksheet* sheet, int col, int row) const;
    const TQORCellFormat& FormatById(std::uint32_t id) const { return Formats_[id]; }
    std::uint32_t FormatCount() const { return static_cast<std::uint32_t>(Formats_.size()); }

    // Merges a range of more than one cell; a single cell is left alone. A merge overlapping
    // earlier ones joins them into their bounding rectangle, so that no two merged ranges
    // overlap. Only the value of the first cell stays.
    void MergeRange(const TQOROptRange& range);

    // Column widths in characters of the default font; FitColumns estimates each column's
    // width from its longest displayed text in the rows given (a column without values there
    // keeps its width). Texts of cells merged across columns are not counted.
    void SetColumnWidth(TQORWorksheet* sheet, int col, double width);
    void FitColumns(TQORWorksheet* sheet, int col, int count = 1, int firstRow = 1,
                    int lastRow = QORExcelMaxRows);
    // The width in characters that the cell's displayed text needs, by the estimate that
    // FitColumns uses; 0 for an empty cell.
    double EstimateCellWidth(const TQORWorksheet* sheet, int col, int row) const;

    // A workbook-wide name for one cell; an existing name (in any letter case) is replaced.
    // A name the spreadsheet refuses (blanks, a leading digit, a cell address such as "A2")
    // raises EQORException naming it.
    void AddName(const std::string& name, const TQORWorksheet* sheet, int col, int row);
    struct TDefinedName {
        std::string Name;
        const TQORWorksheet* Sheet;
        int Col, Row;
    };
    const std::vector<TDefinedName>& Names() const { return Names_; }

    // A link in a cell, showing the text (written as the cell's value).
    void AddHyperlink(TQORWorksheet* sheet, int col, int row, const std::string& address,
                      const std::string& subAddress, const std::string& screenTip, const std::string& text);

    // The selected cells, and panes frozen above and left of the given cell (the first that
    // scrolls).
    void Select(const TQOROptRange& range);
    void FreezePanes(TQORWorksheet* sheet, int col, int row);

    // Writes the workbook as an .xlsx file: a temporary file in the target's folder renamed
    // over the target, the first sheet active. A missing folder, a failing write or a sheet or
    // cell the library refuses raise EQORException (naming the sheet and cell); the old file
    // then stays as it was. With backup set, an existing non-empty file becomes the backup
    // (GetBackupFileName) once the new file is complete.
    void SaveAs(const std::string& fileName, bool backup = false) const;

    // "A1" notation of a cell (1-based).
    static std::string CellName(int col, int row);

private:
    template <class F> void ForEachCell(const TQOROptRange& range, F&& f);
    void ComposeFormat(TQORWorksheet::TCell& cell, const std::function<void(TQORCellFormat&)>& change);
    std::uint32_t InternFormat(const TQORCellFormat& format);
    void CheckNewSheetName(const std::string& name, const TQORSheet* except) const;
    std::string DefaultSheetName(const char* stem) const;

    std::vector<std::unique_ptr<TQORSheet>> Sheets_;
    std::vector<TQORCellFormat> Formats_;
    std::map<std::string, std::uint32_t> FormatIds_;
    std::vector<TDefinedName> Names_;
};
