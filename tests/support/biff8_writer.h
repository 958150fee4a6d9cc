#pragma once
// A small writer of .xls workbooks (BIFF8 records in a compound document) for the tests of the
// workbook reader: worksheets with numbers, texts (through the shared string table) and
// Booleans. It writes what a reader needs and nothing more: no formats, fonts or styles.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class TBiff8Writer {
public:
    // Adds a worksheet behind the last one and makes it the one that the setters fill.
    void AddSheet(const std::string& utf8Name);
    // Cells by 1-based column and row.
    void SetNumber(int col, int row, double value);
    void SetText(int col, int row, const std::string& utf8Text);
    void SetBoolean(int col, int row, bool value);
    // A formula cell (a FORMULA record, followed by a STRING record for a text) whose last
    // computed result is the number, text or Boolean given, as spreadsheet programs save it.
    void SetFormula(int col, int row, double result);
    void SetFormula(int col, int row, const std::string& utf8Result);
    void SetFormula(int col, int row, bool result);

    // The bytes of the .xls file.
    std::string Build() const;
    void Save(const std::string& fileName) const;

private:
    using TValue = std::variant<double, std::string, bool>;
    struct TSheet {
        std::string Name;
        std::map<std::pair<int, int>, TValue> Cells; // (row, column), 1-based
        std::map<std::pair<int, int>, TValue> Formulas; // their results
    };
    std::string BuildWorkbookStream() const;

    std::vector<TSheet> Sheets_;
};
