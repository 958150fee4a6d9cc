/*
 * Checks TQORExcel, which builds a workbook in memory and saves it as .xlsx. The first tests look
 * only at the model: ranges, sheets, names, merges, pasted text, formats and column widths. The
 * later ones fill a workbook, save it into a scratch folder and check it from outside, either with
 * TQORWorkbookReader or by parsing the XML parts of the package. Cells are addressed as column,
 * row from 1, and a range is an optional that the formatting calls take as GetRange returns it.
 * The colour resolver and the hook before renaming are shared by all tests and have to be cleared
 * after use.
 */
#include "framework/workbook.h"
#include "framework/files.h"
#include "framework/kernel.h"
#include "framework/workbook_reader.h"
#include "support/lang_fixture.h"
#include "support/scratch_folder.h"
#include "support/zip_parts.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

TQORSafeFileWriter::TBeforeRenameHook NoHook;

TFormatSettings PolishSettings()
{
    // Only these two separators differ from the defaults; with them "1 234,75" reads as 1234.75.
    TFormatSettings fs;
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = ' ';
    return fs;
}

// ---- Ranges, sheets and merges as the callers rely on them ----

TEST(QORExcelRanges, GetRangeKeepsTheSheetLimits)
{
    TQORExcel x;
    TQORWorksheet* ws = x.GetWorksheet(1);
    ASSERT_NE(ws, nullptr);
    // The sheet has 256 columns and 65536 rows. A range that starts outside, or has no columns or
    // rows, is absent; one that starts inside and runs over is cut at the edge: 10 columns from
    // 250 would end at 259 and end at 256, and 100 rows from 65530 would end at 65629 and end at
    // 65536.
    struct Case {
        int Col, Row, ColCount, RowCount;
        bool Present;
        int LastCol, LastRow;
    } cases[] = {
        {1, 1, 1, 1, true, 1, 1},
        {2, 3, 4, 5, true, 5, 7},
        {256, 65536, 1, 1, true, 256, 65536},
        {257, 1, 1, 1, false, 0, 0},
        {1, 65537, 1, 1, false, 0, 0},
        {250, 1, 10, 1, true, 256, 1},
        {1, 65530, 1, 100, true, 1, 65536},
        {1, 1, 0, 1, false, 0, 0},
        {1, 1, 1, 0, false, 0, 0},
        {0, 1, 1, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Col) + "," + std::to_string(c.Row));
        TQOROptRange r = x.GetRange(ws, c.Col, c.Row, c.ColCount, c.RowCount);
        // ASSERT and not EXPECT, so a wrong presence ends the test before the range is used.
        ASSERT_EQ(r.has_value(), c.Present);
        if (r) {
            EXPECT_EQ(r->LastCol(), c.LastCol);
            EXPECT_EQ(r->LastRow(), c.LastRow);
        }
    }
    // The counts default to one cell. A missing sheet gives an absent range and no exception, so
    // the result of GetWorksheet can be passed on unchecked.
    EXPECT_FALSE(x.GetRange(nullptr, 1, 1));
}

TEST(QORExcelSheets, OrderLookupAndNames)
{
    TQORExcel x;
    // A new workbook starts with one sheet. Positions count from 1, and one outside the workbook
    // gives a null pointer.
    EXPECT_EQ(x.SheetCount(), 1);
    EXPECT_EQ(x.GetWorksheet(2), nullptr);
    EXPECT_EQ(x.GetWorksheet(0), nullptr);
    EXPECT_EQ(x.GetWorksheet(1)->Name(), "Sheet1");

    TQORWorksheet* a = x.AddWorksheet("Tabela 1");
    TQORChartSheet* c = x.AddChartSheet();
    // This is the fourth sheet but is named "Sheet2" below: the number in a generated name is not
    // the position. Chart sheets get their own series, starting with "Chart1".
    TQORWorksheet* d = x.AddWorksheet();
    EXPECT_EQ(x.GetLastSheet(), d);
    EXPECT_EQ(x.GetWorksheet(2), a);
    EXPECT_EQ(x.GetWorksheet(3), nullptr); // a chart sheet is no worksheet
    EXPECT_EQ(x.GetSheet(3), c);
    EXPECT_EQ(c->Name(), "Chart1");
    EXPECT_EQ(d->Name(), "Sheet2");
    x.RenameSheet(x.GetWorksheet(1), "Intro");
    // Sheets are found without regard to case, which is also why "wyniki" is refused beside
    // "Wyniki" in the next test.
    EXPECT_EQ(x.FindSheet("INTRO"), x.GetSheet(1));

    // The argument is the number of sheets to start with. With none, the last sheet is a null
    // pointer.
    TQORExcel empty(0);
    EXPECT_EQ(empty.SheetCount(), 0);
    EXPECT_EQ(empty.GetLastSheet(), nullptr);
}

TEST(QORExcelSheets, RefusedAndDuplicateNamesRaiseNamingTheSheet)
{
    ScopedLanguage lang("enu");
    TQORExcel x;
    x.AddWorksheet("Wyniki");
    // Each name breaks one rule: a forbidden character, an apostrophe at the start, 32 characters
    // where 31 are allowed, or a sheet that already has the name, in the same or another case.
    for (const std::string bad : {"a/b", "x[1]", "what?", "'quoted", "1234567890123456789012345678901X",
                                  "wyniki", "Sheet1"}) {
        SCOPED_TRACE(bad);
        try {
            x.AddWorksheet(bad);
            FAIL() << "accepted";
        } catch (const EQORException& e) {
            // The refused name must appear in the message as it was given, so a user can tell
            // which sheet is meant.
            EXPECT_NE(e.Message().find(bad), std::string::npos) << e.Message();
        }
    }
    EXPECT_THROW(x.RenameSheet(x.GetWorksheet(1), ""), EQORException);
    // 31 characters, Polish letters counted as one each.
    EXPECT_NO_THROW(x.AddWorksheet("Ąęśćżźółń" + std::string(22, 'x')));
    EXPECT_NO_THROW(x.RenameSheet(x.GetWorksheet(1), "SHEET1")); // its own name in another case
    // The first sheet, "Wyniki" and the long name: 9 Polish letters and 22 x make 31 characters,
    // though 40 bytes in UTF-8. The refused names left no sheet behind.
    EXPECT_EQ(x.SheetCount(), 3);
}

TEST(QORExcelNames, NamesTheSpreadsheetRefusesRaise)
{
    TQORExcel x;
    TQORWorksheet* ws = x.GetWorksheet(1);
    // These look like cell references but are none: an underscore or a further letter follows, or
    // the column has four letters. The refused ones below are empty, hold a blank or a hyphen,
    // start with a digit, or read as a cell in the A1 or the R1C1 notation; r and C alone count as
    // row and column there.
    for (const std::string good : {"A2_Table1", "Analysis_2", "Analiza_2", "_x", "Żółw.1", "ABCD1", "RC1x"})
        EXPECT_NO_THROW(x.AddName(good, ws, 1, 1)) << good;
    for (const std::string bad : {"", "Tab 1", "1abc", "A2", "xfd100", "R1C1", "r", "C", "a-b"})
        EXPECT_THROW(x.AddName(bad, ws, 1, 1), EQORException) << bad;
    // Names are compared without case, and a match is replaced at its old place: the list stays at
    // the seven accepted above, and index 1 now holds the new spelling and the new cell.
    x.AddName("analysis_2", ws, 2, 3); // replaces Analysis_2
    EXPECT_EQ(x.Names().size(), 7u);
    EXPECT_EQ(x.Names()[1].Name, "analysis_2");
    EXPECT_EQ(x.Names()[1].Col, 2);
}

TEST(QORExcelMerges, SingleCellsStayAndOverlapsJoin)
{
    TQORExcel x;
    TQORWorksheet* ws = x.GetWorksheet(1);
    x.MergeRange(x.GetRange(ws, 1, 1));
    EXPECT_TRUE(ws->Merges().empty());
    x.MergeRange(x.GetRange(ws, 1, 1, 2, 1));
    ASSERT_EQ(ws->Merges().size(), 1u);
    // A rectangle is first column, first row, last column, last row, so {1, 1, 2, 1} is A1:B1.
    // GetRange takes counts in the last two places instead.
    EXPECT_EQ(ws->Merges()[0], (TQORCellRect{1, 1, 2, 1}));

    // B1:C3 overlaps A1:B1 and C3:D3: all three join.
    x.MergeRange(x.GetRange(ws, 3, 3, 2, 1));
    x.MergeRange(x.GetRange(ws, 2, 1, 2, 3));
    ASSERT_EQ(ws->Merges().size(), 1u);
    // The joined area is the smallest rectangle around all three, A1:D3. It also takes in cells
    // that none of them covered, such as D1 and A3.
    EXPECT_EQ(ws->Merges()[0], (TQORCellRect{1, 1, 4, 3}));
    x.MergeRange(x.GetRange(ws, 6, 6, 2, 2));
    EXPECT_EQ(ws->Merges().size(), 2u);
    // An absent range is ignored, so a GetRange that found nothing can be passed straight to
    // MergeRange.
    x.MergeRange(std::nullopt);
}

TEST(QORExcelMerges, OnlyTheFirstCellKeepsItsValue)
{
    TQORExcel x;
    TQORWorksheet* ws = x.GetWorksheet(1);
    // Fills A1 and B1 with "head" and "lost", A2 with "lost too" and B2 with the number 7. The
    // merge must clear numbers as well as texts.
    x.PasteTextAt(ws, 1, 1, "head\tlost\nlost too\t7", TFormatSettings{});
    x.MergeRange(x.GetRange(ws, 1, 1, 2, 2));
    EXPECT_EQ(std::get<std::string>(x.GetValue(ws, 1, 1)), "head");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(x.GetValue(ws, 2, 1)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(x.GetValue(ws, 1, 2)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(x.GetValue(ws, 2, 2)));
}

// ---- Pasted text ----

TEST(QORExcelPaste, FieldsAreTypedAsTheSpreadsheetTypesPastedText)
{
    // A number format is set only when the field shows one: a percent sign or grouped thousands
    // give a format with as many decimals as were typed. "12.5%" becomes 0.125 with "0.0%", and "1
    // 234,75" becomes "#,##0.00", in file notation whatever the separators. A plain "-3.25" leaves
    // the format empty. "1e999" is beyond a double and stays text.
    struct Case {
        const char* Field;
        bool Polish;
        int Kind; // 0 empty, 1 number, 2 text
        double Number;
        const char* Format;
    } cases[] = {
        {"12", false, 1, 12, ""},
        {"-3.25", false, 1, -3.25, ""},
        {" 7 ", false, 1, 7, ""},
        {"1e3", false, 1, 1000, ""},
        {"1,234.5", false, 1, 1234.5, "#,##0.0"},
        {"12.5%", false, 1, 0.125, "0.0%"},
        {"40%", false, 1, 0.4, "0%"},
        {"12,5", true, 1, 12.5, ""},
        {"1 234,75", true, 1, 1234.75, "#,##0.00"},
        {"3,5%", true, 1, 0.035, "0.0%"},
        {"12,5", false, 2, 0, ""},   // a bad group of thousands
        {"12.5", true, 2, 0, ""},    // a point is no decimal separator here
        {"=1+1", false, 2, 0, ""},   // never a formula
        {"=SUM(A1:A3)", true, 2, 0, ""},
        {"Żółć", false, 2, 0, ""},
        {"%", false, 2, 0, ""},
        {"-", false, 2, 0, ""},
        {"1e", false, 2, 0, ""},
        {"1e999", false, 2, 0, ""},
        {"", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field);
        // A new workbook for each field, so no format or value of an earlier case can be left in
        // the cell.
        TQORExcel x;
        TQORWorksheet* ws = x.GetWorksheet(1);
        x.PasteTextAt(ws, 2, 3, c.Field, c.Polish ? PolishSettings() : TFormatSettings{});
        const TQORWorksheet::TValue& v = x.GetValue(ws, 2, 3);
        // Kind is the index in the value variant: 0 is monostate, 1 a double and 2 a string. The
        // std::get calls below rely on this check, as a wrong type would throw.
        ASSERT_EQ(static_cast<int>(v.index()), c.Kind);
        if (c.Kind == 1) {
            EXPECT_DOUBLE_EQ(std::get<double>(v), c.Number);
        } else if (c.Kind == 2) {
            EXPECT_EQ(std::get<std::string>(v), c.Field);
        } else {
            // An empty field does not even create a cell.
            EXPECT_TRUE(ws->Cells().empty());
        }
        EXPECT_EQ(x.GetNumberFormat(ws, 2, 3), c.Format);
    }
}

TEST(QORExcelPaste, LinesAndTabsFillRowsAndColumnsWithinTheLimits)
{
    TQORExcel x;
    TQORWorksheet* ws = x.GetWorksheet(1);
    // Pasting starts at B2. The first line fills B2 and C2; the second starts with a tab, so B3
    // stays empty, "c" goes to C3 and D3 stays empty; the third puts "last" in B4. Both \r\n and
    // \n end a line.
    x.PasteTextAt(ws, 2, 2, "a\tb\r\n\tc\t\nlast\r\n", TFormatSettings{});
    EXPECT_EQ(std::get<std::string>(x.GetValue(ws, 2, 2)), "a");
    EXPECT_EQ(std::get<std::string>(x.GetValue(ws, 3, 2)), "b");
    EXPECT_EQ(std::get<std::string>(x.GetValue(ws, 3, 3)), "c");
    EXPECT_EQ(std::get<std::string>(x.GetValue(ws, 2, 4)), "last");
    EXPECT_EQ(ws->Cells().size(), 4u); // the empty fields and the final line break add nothing

    // An empty field clears what was there.
    x.PasteTextAt(ws, 2, 2, "\tnew", TFormatSettings{});
    EXPECT_TRUE(std::holds_alternative<std::monostate>(x.GetValue(ws, 2, 2)));
    EXPECT_EQ(std::get<std::string>(x.GetValue(ws, 3, 2)), "new");

    TQORExcel y;
    TQORWorksheet* edge = y.GetWorksheet(1);
    // From column 255 and row 65535 only two columns and two rows are left. 1, 2, 4 and 5 are
    // stored; 3 and 6 fall beyond the last column and 7 beyond the last row, and they are dropped
    // without an error.
    y.PasteTextAt(edge, 255, 65535, "1\t2\t3\n4\t5\t6\n7", TFormatSettings{});
    EXPECT_EQ(edge->Cells().size(), 4u);
    EXPECT_DOUBLE_EQ(std::get<double>(y.GetValue(edge, 256, 65536)), 5);
    // A start outside the sheet pastes nothing and leaves the cells as they were.
    y.PasteTextAt(edge, 257, 1, "x", TFormatSettings{});
    EXPECT_EQ(edge->Cells().size(), 4u);
}

// ---- Formats ----

TEST(QORExcelFormats, AttributesComposeAndTheLastSettingWins)
{
    TQORExcel x;
    TQORWorksheet* ws = x.GetWorksheet(1);
    TQOROptRange all = x.GetRange(ws, 1, 1, 2, 2);
    x.SetBold(all, true);
    x.SetFontSize(x.GetRange(ws, 1, 1), 12);
    x.SetAlignment(all, xlLeft, xlCenter);
    // An absent alignment means "leave as it is", so the xlCenter of the line above must survive.
    x.SetAlignment(all, xlRight, std::nullopt); // only the horizontal one changes
    x.SetInteriorColor(all, clYellow);
    x.SetInteriorColor(x.GetRange(ws, 2, 2), clAqua);
    x.SetNumberFormat(all, "0.0");
    // Reads the format the cell has and writes it back with an addition, the way a mark is put
    // after a number: the backslash makes the blank a literal character.
    x.SetNumberFormat(x.GetRange(ws, 2, 1), x.GetNumberFormat(ws, 2, 1) + "\\ +");

    const TQORCellFormat& a1 = x.GetCellFormat(ws, 1, 1);
    EXPECT_EQ(a1.Bold, true);
    EXPECT_EQ(a1.FontSize, 12.0);
    EXPECT_EQ(a1.HorizontalAlignment, xlRight);
    EXPECT_EQ(a1.VerticalAlignment, xlCenter);
    EXPECT_EQ(a1.InteriorColor, clYellow);
    EXPECT_EQ(x.GetCellFormat(ws, 2, 2).InteriorColor, clAqua);
    // The size was set for A1 alone. A setting never made stays absent and is not filled with a
    // default.
    EXPECT_FALSE(x.GetCellFormat(ws, 2, 2).FontSize);
    EXPECT_EQ(x.GetNumberFormat(ws, 2, 1), "0.0\\ +");
    EXPECT_EQ(x.GetNumberFormat(ws, 1, 2), "0.0");
    // Cells composed alike share one format.
    x.SetBold(x.GetRange(ws, 3, 1, 1, 2), true);
    // C1 and C2 got the same settings in one call and must refer to one stored format. Setting a
    // format also creates the cell, so FindCell finds both although they hold no value.
    EXPECT_EQ(ws->FindCell(3, 1)->FormatId, ws->FindCell(3, 2)->FormatId);
}

TEST(QORExcelFormats, BordersGoToTheCellsAlongTheirEdge)
{
    TQORExcel x;
    TQORWorksheet* ws = x.GetWorksheet(1);
    TQOROptRange r = x.GetRange(ws, 2, 2, 3, 3); // B2:D4
    x.SetBorder(r, xlEdgeBottom, xlContinuous, xlThin, clRed);
    x.SetBorder(r, xlEdgeLeft, xlContinuous, xlMedium, clBlack);
    // Inner vertical lines are stored as right edges, of every column but the last, so B and C get
    // one and D does not.
    x.SetBorder(r, xlInsideVertical, xlDash, xlThin, clBlue);
    for (int row = 1; row <= 5; ++row)
        for (int col = 1; col <= 5; ++col) {
            SCOPED_TRACE(TQORExcel::CellName(col, row));
            // Reading the format of a cell that is not stored works and must not create it;
            // otherwise the count below would be 25.
            const TQORCellFormat& f = x.GetCellFormat(ws, col, row);
            bool inside = col >= 2 && col <= 4 && row >= 2 && row <= 4;
            EXPECT_EQ(f.Border(TQORBorderEdge::Bottom).has_value(), inside && row == 4);
            EXPECT_EQ(f.Border(TQORBorderEdge::Left).has_value(), inside && col == 2);
            EXPECT_EQ(f.Border(TQORBorderEdge::Right).has_value(), inside && col < 4);
            EXPECT_FALSE(f.Border(TQORBorderEdge::Top).has_value());
        }
    EXPECT_EQ(x.GetCellFormat(ws, 3, 4).Border(TQORBorderEdge::Bottom)->Color, clRed);
    // Cells of the range away from the edges stay unstored.
    EXPECT_EQ(ws->FindCell(1, 1), nullptr);
    // B2 to B4 have the left edge, C2 to C4 the inner line and D4 the bottom edge, which makes 7.
    EXPECT_EQ(ws->Cells().size(), 7u); // D2 and D3 have no edge
}

TEST(QORExcelFormats, SystemColoursAreResolvedThroughTheHook)
{
    TQORExcel x;
    TQORWorksheet* ws = x.GetWorksheet(1);
    x.SetFontColor(x.GetRange(ws, 1, 1), clWindowText);
    EXPECT_EQ(x.GetCellFormat(ws, 1, 1).FontColor, clBlack);
    // The hook gets the index of the system colour, 5 for clWindow. A colour keeps red in its
    // lowest byte, so red 0x10, green 0x20 and blue 0x30 give 0x00302010, while ColorToRRGGBB
    // turns the order round to 0x102030.
    SetSystemColorResolver([](int index) { return index == 5 ? RGBToColor(0x10, 0x20, 0x30) : clWhite; });
    x.SetInteriorColor(x.GetRange(ws, 1, 1), clWindow);
    SetSystemColorResolver(nullptr);
    // The hook is already cleared here, yet the cell keeps its answer: a system colour is resolved
    // when it is set, not when it is read.
    EXPECT_EQ(x.GetCellFormat(ws, 1, 1).InteriorColor, 0x00302010u);
    EXPECT_EQ(ColorToRRGGBB(0x00302010u), 0x102030u);
    // Without a hook clWindow falls back to white. The next line shows an ordinary colour passing
    // through unchanged.
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(0x0012345u), 0x0012345u);
}

TEST(QORExcelFormats, NumberMasksAreConvertedToTheFileNotation)
{
    TFormatSettings german;
    german.DecimalSeparator = ',';
    german.ThousandSeparator = '.';
    // The separators of the settings become a comma for thousands and a point for decimals. Text
    // in quotes, escaped characters and a colour in brackets keep their characters: in 0,0" a,b"
    // only the first comma changes.
    struct Case {
        const char* Mask;
        TFormatSettings Settings;
        const char* Expected;
    } cases[] = {
        {"#,##0", TFormatSettings{}, "#,##0"},
        {"# ##0", PolishSettings(), "#,##0"},
        {"# ##0,00", PolishSettings(), "#,##0.00"},
        {"0,0 %", PolishSettings(), "0.0 %"},
        {"#.##0,0", german, "#,##0.0"},
        {"0,0\\ +", german, "0.0\\ +"},
        {"0,0\" a,b\"", german, "0.0\" a,b\""},
        {"[Red]0,0", german, "[Red]0.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertNumberFormat(c.Mask, c.Settings), c.Expected) << c.Mask;
}

TEST(QORExcelFit, ColumnWidthFollowsTheLongestText)
{
    TQORExcel x;
    TQORWorksheet* ws = x.GetWorksheet(1);
    x.SetText(ws, 1, 1, "short");
    x.SetText(ws, 1, 2, "a much longer label");
    x.SetText(ws, 2, 1, "Zażółć gęślą jaźń");
    x.SetText(ws, 3, 1, "spans two columns and is ignored");
    x.MergeRange(x.GetRange(ws, 3, 1, 2, 1));
    x.SetNumber(ws, 5, 1, 1234567.891);
    x.SetNumberFormat(x.GetRange(ws, 5, 1), "#,##0.00");
    x.FitColumns(ws, 1, 5);
    // The longest text of column 1 has 19 characters. The one in column 2 has 17, though 26 bytes
    // in UTF-8. Column 5 is measured by the number as displayed, 12 characters. The only text in
    // column 3 belongs to the merged C1:D1, so neither 3 nor 4 gets a width.
    const auto& w = ws->ColumnWidths();
    ASSERT_TRUE(w.count(1) && w.count(2) && w.count(5));
    EXPECT_GT(w.at(1), 19.0);
    EXPECT_LT(w.at(1), 23.0);
    EXPECT_GT(w.at(2), 17.0); // characters, not bytes
    EXPECT_LT(w.at(2), 20.0);
    EXPECT_FALSE(w.count(3));
    EXPECT_FALSE(w.count(4));
    EXPECT_GT(w.at(5), 12.0); // "1,234,567.89"
}

// ---- Saving ----

class WorkbookFileTest : public TScratchFolderTest {
protected:
    WorkbookFileTest() : TScratchFolderTest("qor-workbook") {}
    void TearDown() override
    {
        // The hook is static and would outlive the test. A test that stops early while a throwing
        // hook is set would otherwise make later saves fail.
        TQORSafeFileWriter::SetBeforeRenameHook(nullptr);
        TScratchFolderTest::TearDown();
    }
    static pugi::xml_document Xml(const std::string& file, const std::string& part)
    {
        pugi::xml_document doc;
        std::string data = ReadZipPart(file, part);
        // EXPECT, since the function returns a value and ASSERT could not leave it. load_buffer
        // works on its own copy, so data may go out of scope while the document is returned.
        EXPECT_TRUE(doc.load_buffer(data.data(), data.size())) << part;
        return doc;
    }

    // The workbook of the report export: an introduction, a contents sheet and one table.
    static void FillReport(TQORExcel& x)
    {
        TQORWorksheet* intro = x.GetWorksheet(1);
        x.RenameSheet(intro, "Intro");
        x.SetText(intro, 1, 1, "Introduction");
        // Two lines from A3 on, so the second one is in A4.
        x.PasteTextAt(intro, 1, 3, "Badanie czytelnictwa 2003\nZażółć gęślą jaźń", TFormatSettings{});
        x.FitColumns(intro, 1);
        TQORWorksheet* toc = x.AddWorksheet("TOC");
        x.SetText(toc, 1, 1, "Table of contents");
        x.Select(x.GetRange(toc, 1, 3));
        // The cell given is the first one that scrolls: with column 1 and row 3 the two rows above
        // are frozen and no column.
        x.FreezePanes(toc, 1, 3);
        TQORWorksheet* table = x.AddWorksheet("A1_Table1");
        // Row 1 holds the title and row 2 is the blank line; row 3 holds the headings from column
        // 2 on. Row 4 has 1234.5 in B4 and 0.125 in C4, row 5 has the text =1+1 in B5, and row 6
        // has 7 in C6 with B6 left empty. The tests below count on these places.
        x.PasteTextAt(table, 1, 1,
                      "Tabela 1\n\n\tOgółem\tKobiety\nLiczba\t1 234,5\t12,5%\nTekst\t=1+1\t\nPuste\t\t7\n",
                      PolishSettings());
        x.SetBold(x.GetRange(table, 1, 1), true);
        x.SetFontSize(x.GetRange(table, 1, 1), 12);
        x.AddName("A1_Table1", table, 1, 1);
        // The link leads to the defined name A1_Table1, not to a cell address. The last argument
        // becomes the text of cell A3 and the one before it the tooltip.
        x.AddHyperlink(toc, 1, 3, " ", "A1_Table1", " ", "Tabela 1 - caption");
        x.SetText(toc, 2, 3, "A1_Table1");
        x.SetNumberFormat(x.GetRange(table, 3, 4), x.GetNumberFormat(table, 3, 4) + "\\ +");
        x.MergeRange(x.GetRange(table, 1, 1, 2, 1));
        x.MergeRange(x.GetRange(table, 2, 1, 2, 1)); // overlaps A1:B1: joined to A1:C1
        x.SetBorder(x.GetRange(table, 1, 3, 3, 4), xlEdgeBottom, xlContinuous, xlThin, clBlack);
        x.SetInteriorColor(x.GetRange(table, 2, 4, 2, 3), clWindow);
    }
};

TEST_F(WorkbookFileTest, ReportWorkbookReadsBackWithTheReader)
{
    TQORExcel x;
    FillReport(x);
    x.SaveAs(Path("report.xlsx"));
    // The folder holds the saved workbook and nothing else, so no temporary file is left over.
    EXPECT_EQ(Names(), std::vector<std::string>{"report.xlsx"});

    TQORWorkbookReader r(Path("report.xlsx"));
    EXPECT_EQ(r.Format(), TQORWorkbookReader::TFormat::Xlsx);
    ASSERT_EQ(r.SheetCount(), 3);
    EXPECT_EQ(r.SheetName(1), "Intro");
    EXPECT_EQ(r.SheetName(2), "TOC");
    EXPECT_EQ(r.SheetName(3), "A1_Table1");
    EXPECT_EQ(r.GetText(1, 1, 4), "Zażółć gęślą jaźń");
    EXPECT_EQ(r.GetText(2, 1, 3), "Tabela 1 - caption");
    EXPECT_EQ(r.GetCell(3, 2, 4), (TQORCellValue{TQORCellValue::TKind::Number, 1234.5, ""}));
    EXPECT_DOUBLE_EQ(r.GetCell(3, 3, 4).Number, 0.125);
    // Text that looks like a formula comes back as text, so it was not stored as a formula.
    EXPECT_EQ(r.GetCell(3, 2, 5), (TQORCellValue{TQORCellValue::TKind::Text, 0, "=1+1"}));
    EXPECT_EQ(r.GetCell(3, 3, 5).Kind, TQORCellValue::TKind::Empty);
    EXPECT_EQ(r.GetCell(3, 2, 6).Kind, TQORCellValue::TKind::Empty);
    EXPECT_EQ(r.GetInteger(3, 3, 6), 7);
    // The blank second line of the pasted text took up a row of its own, which is why "Liczba" is
    // found in row 4.
    EXPECT_EQ(r.GetCell(3, 1, 2).Kind, TQORCellValue::TKind::Empty);
    EXPECT_EQ(r.GetText(3, 1, 1), "Tabela 1");
    EXPECT_EQ(r.GetText(3, 1, 4), "Liczba");
}

TEST_F(WorkbookFileTest, SavedPackageHoldsFormatsMergesViewsNamesAndLinks)
{
    TQORExcel x;
    FillReport(x);
    x.SaveAs(Path("report.xlsx"));
    const std::string file = Path("report.xlsx");

    pugi::xml_document wb = Xml(file, "xl/workbook.xml");
    // The attribute may be missing; as_int then gives the default 0, which means the first sheet
    // as well.
    EXPECT_EQ(wb.select_node("//workbookView").node().attribute("activeTab").as_int(0), 0);
    pugi::xml_node name = wb.select_node("//definedNames/definedName").node();
    EXPECT_STREQ(name.attribute("name").value(), "A1_Table1");
    EXPECT_STREQ(name.child_value(), "'A1_Table1'!$A$1");

    pugi::xml_document styles = Xml(file, "xl/styles.xml");
    pugi::xml_document table = Xml(file, "xl/worksheets/sheet3.xml");
    // Finds the format record of a cell. The s attribute counts from 0 and XPath positions from 1,
    // hence the + 1, which the font, border and fill lookups below need too.
    auto cellXf = [&](const char* ref) {
        pugi::xml_node c = table.select_node((std::string("//c[@r='") + ref + "']").c_str()).node();
        EXPECT_TRUE(c) << ref;
        int s = c.attribute("s").as_int();
        return styles.select_node(("//cellXfs/xf[" + std::to_string(s + 1) + "]").c_str()).node();
    };
    // A bold 12-point A1.
    pugi::xml_node a1 = cellXf("A1");
    pugi::xml_node font = styles.select_node(("//fonts/font[" + std::to_string(a1.attribute("fontId").as_int() + 1) + "]").c_str()).node();
    EXPECT_TRUE(font.child("b"));
    EXPECT_STREQ(font.child("sz").attribute("val").value(), "12");

    // Merged ranges without overlap.
    std::vector<std::string> merges;
    for (auto m : table.select_nodes("//mergeCells/mergeCell"))
        merges.push_back(m.node().attribute("ref").value());
    // A1:B1 and B1:C1 share B1 and were joined before saving; overlapping merges would make a
    // spreadsheet report the file as damaged.
    EXPECT_EQ(merges, std::vector<std::string>{"A1:C1"});

    // The bottom edge only on the last row of A3:C6.
    auto bottomStyle = [&](const char* ref) {
        // A border without a bottom style gives an empty string, because pugixml answers a missing
        // child or attribute with an empty value.
        pugi::xml_node xf = cellXf(ref);
        pugi::xml_node border =
            styles.select_node(("//borders/border[" + std::to_string(xf.attribute("borderId").as_int() + 1) + "]").c_str()).node();
        return std::string(border.child("bottom").attribute("style").value());
    };
    EXPECT_EQ(bottomStyle("A6"), "thin");
    EXPECT_EQ(bottomStyle("C6"), "thin");
    EXPECT_EQ(bottomStyle("B4"), "");
    EXPECT_EQ(bottomStyle("C5"), "");

    // The number format with the mark, and the window colour resolved to white.
    pugi::xml_node c4 = cellXf("C4");
    int numFmtId = c4.attribute("numFmtId").as_int();
    // Number formats are looked up by their id attribute, unlike fonts, borders and fills, which
    // are referred to by position.
    pugi::xml_node numFmt = styles.select_node(("//numFmts/numFmt[@numFmtId='" + std::to_string(numFmtId) + "']").c_str()).node();
    EXPECT_STREQ(numFmt.attribute("formatCode").value(), "0.0%\\ +");
    pugi::xml_node fill = styles.select_node(("//fills/fill[" + std::to_string(c4.attribute("fillId").as_int() + 1) + "]").c_str()).node();
    // The colour is written with an opacity byte in front, so white is FF FFFFFF.
    EXPECT_STREQ(fill.select_node(".//fgColor/@rgb").attribute().value(), "FFFFFFFF");

    // Frozen pane and selection of the contents sheet, its link to the table sheet.
    pugi::xml_document toc = Xml(file, "xl/worksheets/sheet2.xml");
    pugi::xml_node pane = toc.select_node("//sheetView/pane").node();
    EXPECT_STREQ(pane.attribute("state").value(), "frozen");
    EXPECT_STREQ(pane.attribute("topLeftCell").value(), "A3");
    // Two rows stand above the split, so the scrolling part starts in row 3, as topLeftCell says.
    EXPECT_EQ(pane.attribute("ySplit").as_int(), 2);
    pugi::xml_node link = toc.select_node("//hyperlinks/hyperlink").node();
    EXPECT_STREQ(link.attribute("ref").value(), "A3");
    EXPECT_STREQ(link.attribute("location").value(), "A1_Table1");
    EXPECT_STREQ(link.attribute("tooltip").value(), " ");

    // The fitted column of the introduction, and the first sheet active and selected.
    pugi::xml_document intro = Xml(file, "xl/worksheets/sheet1.xml");
    pugi::xml_node col = intro.select_node("//cols/col").node();
    EXPECT_EQ(col.attribute("min").as_int(), 1);
    // The longest text of the column, "Badanie czytelnictwa 2003", has 25 characters, and the
    // fitted width adds a little room.
    EXPECT_GT(col.attribute("width").as_double(), 25.0);
    EXPECT_LT(col.attribute("width").as_double(), 30.0);
    EXPECT_TRUE(intro.select_node("//sheetView[@tabSelected='1']"));
    // Selecting a cell on the contents sheet moves the cursor of that sheet only; the tab stays
    // unselected.
    EXPECT_FALSE(toc.select_node("//sheetView[@tabSelected='1']"));
}

TEST_F(WorkbookFileTest, HiddenSheetsAndChartSheets)
{
    TQORExcel x;
    // The workbook already has its first sheet, so one visible sheet remains when this one is
    // hidden, as a spreadsheet requires.
    TQORWorksheet* data = x.AddWorksheet("Data");
    x.SetNumber(data, 1, 1, 5);
    data->SetHidden(true);
    x.SaveAs(Path("hidden.xlsx"));
    pugi::xml_document wb = Xml(Path("hidden.xlsx"), "xl/workbook.xml");
    EXPECT_STREQ(wb.select_node("//sheet[@name='Data']/@state").attribute().value(), "hidden");

    // Started without sheets, so the chart sheet comes first. The reader still gives "Dane" the
    // number 1, because it counts worksheets alone.
    TQORExcel charts(0);
    charts.AddChartSheet("Wykres");
    charts.AddWorksheet("Dane");
    charts.SaveAs(Path("chart.xlsx"));
    TQORWorkbookReader r(Path("chart.xlsx"));
    ASSERT_EQ(r.SheetCount(), 1); // the reader lists worksheets only
    EXPECT_EQ(r.SheetName(1), "Dane");
}

TEST_F(WorkbookFileTest, FailedSavesRaiseAndKeepTheOldFile)
{
    ScopedLanguage lang("enu");
    TQORExcel x;
    x.SetText(x.GetWorksheet(1), 1, 1, "new");
    EXPECT_THROW(x.SaveAs(Path("missing/report.xlsx")), EQORException);

    {
        // The temporary stream closes the file at the end of the statement, before the save tries
        // to replace it.
        std::ofstream(Path("report.xlsx"), std::ios::binary) << "old contents";
    }
    // Makes the save fail at its last step, before the new file takes the name of the old one.
    // What was written up to then must vanish and the old file must stay.
    TQORSafeFileWriter::SetBeforeRenameHook([](const std::string&) {
        throw EQORException("<PLK>przerwano<ENU>interrupted");
    });
    EXPECT_THROW(x.SaveAs(Path("report.xlsx")), EQORException);
    // Cleared before the save of the next workbook, which has to fail for its own reason.
    TQORSafeFileWriter::SetBeforeRenameHook(nullptr);
    std::ifstream in(Path("report.xlsx"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "old contents");
    EXPECT_EQ(Names(), std::vector<std::string>{"report.xlsx"});

    // A string longer than a cell can hold is refused by the library: named by sheet and cell.
    TQORExcel big;
    // A cell holds at most 32767 characters. SetText takes the longer string without complaint,
    // and the error comes only when the workbook is saved.
    big.SetText(big.GetWorksheet(1), 2, 7, std::string(40000, 'x'));
    try {
        big.SaveAs(Path("big.xlsx"));
        FAIL() << "saved";
    } catch (const EQORException& e) {
        // Column 2 and row 7 make B7. With the sheet name beside it a user can find the text in
        // question.
        EXPECT_NE(e.Message().find("B7"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("Sheet1"), std::string::npos) << e.Message();
    }
    // The refused save left neither big.xlsx nor a temporary file behind.
    EXPECT_EQ(Names(), std::vector<std::string>{"report.xlsx"});
}

} // namespace
