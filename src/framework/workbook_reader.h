#pragma once
// Reading spreadsheet workbooks: .xlsx packages (zip + XML) and .xls files (BIFF in a compound
// document). The format is chosen by the file's first bytes, not by its extension.
//
// The whole workbook is read when the reader is created: its worksheets in workbook order
// (chart sheets are not listed), each with its name and its cells kept sparse. Cells are
// addressed by 1-based column and row. Damaged input raises EQORException naming the file and
// what is wrong; nothing of a damaged package is trusted (part sizes are capped before they
// are inflated, string indexes and cell references are checked). .xls files are read by FreeXL
// in a child process, so that a damaged file that makes the library overrun its buffers ends
// only that reading.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct TQORCellValue {
    enum class TKind { Empty, Number, Text, Boolean, Error };
    TKind Kind = TKind::Empty;
    double Number = 0;  // Number; Boolean as 0 or 1
    std::string Text;   // Text; the error's text ("#DIV/0!") for Error
    bool operator==(const TQORCellValue&) const = default;
};

class TQORWorkbookReader {
public:
    enum class TFormat { Xlsx, Xls };

    // The largest part of a package that is inflated.
    static constexpr std::uint64_t MaxPartSize = 256ull * 1024 * 1024;

    // Reads the workbook; raises EInOutError when the file cannot be opened and EQORException
    // when it is no workbook or is damaged.
    explicit TQORWorkbookReader(const std::string& fileName);

    TFormat Format() const { return Format_; }
    const std::string& FileName() const { return FileName_; }
    int SheetCount() const { return static_cast<int>(Sheets_.size()); }
    // The name of the worksheet at a 1-based index; raises EQORException outside 1..count.
    const std::string& SheetName(int sheet) const;

    // The value of a cell; an empty one outside the sheet's cells.
    const TQORCellValue& GetCell(int sheet, int col, int row) const;
    // The cell as an integer: 0 for an empty cell, a number rounded to the nearest integer
    // (halves to even), a text holding a number likewise, a Boolean as 0 or 1. A text that is
    // no number, an error value or a number beyond the 32-bit range raises EQORException
    // naming the sheet and cell.
    std::int32_t GetInteger(int sheet, int col, int row) const;
    // The cell as text: texts and error values as they are, numbers in the general form with
    // "." as decimal point, Booleans as "TRUE"/"FALSE", empty cells as "".
    std::string GetText(int sheet, int col, int row) const;

    // Every non-empty cell of a sheet, by (row, column).
    // The cells of an .xls sheet that holds formulas are not read: the reading of .xls files
    // gives no formula results, and GetCell, GetInteger, GetText and Cells of such a sheet
    // raise EQORException naming its first formula cell.
    const std::map<std::pair<int, int>, TQORCellValue>& Cells(int sheet) const;

private:
    struct TSheet {
        std::string Name;
        std::map<std::pair<int, int>, TQORCellValue> Cells;
        // The first formula cell (row, column) of an .xls sheet, whose results the .xls reading
        // does not give; (0, 0) when there is none.
        std::pair<int, int> FormulaCell{0, 0};
    };
    const TSheet& SheetAt(int sheet) const;
    // The sheet whose cells are read: an .xls sheet with formulas raises EQORException naming
    // its first formula cell, so that no formula reads as an empty cell.
    const TSheet& ReadableSheet(int sheet) const;
    void ReadXlsx();
    void ReadXls();

    std::string FileName_;
    TFormat Format_ = TFormat::Xlsx;
    std::vector<TSheet> Sheets_;
};
