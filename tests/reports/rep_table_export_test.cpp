// The worksheet of a computed demo-survey table, saved and read back.
#include "rep_table_fixture.h"

#include "framework/workbook.h"
#include "framework/workbook_reader.h"
#include "parameters/question_par.h"
#include "reports/rep_settings.h"
#include "reports/rep_table_calc.h"
#include "reports/rep_table_output.h"
#include "support/shown_number.h"
#include "support/zip_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

namespace {

class RepTableExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto question = [&](std::vector<const char*> ids) -> TMURParDefQuestions& {
            auto par = std::make_unique<TMURParDefQuestions>(&F.Survey);
            for (const char* id : ids)
                par->Questions.push_back(F.Survey.Data()->FindQuestion(id, false));
            return F.Add(std::move(par));
        };
        Rows = &question({"sex", "tvhours"});
        Cols = &question({"region"});
        Stats = &F.Stats({&TMUZStatPctCol::Class(), &TMUZStatMeanCol::Class()});
        Stats->ColMargins = true;
        Stats->SigPct = true;
        F.Table->AddRowParam(Rows, false);
        F.Table->AddColParam(Cols, false);
        F.Table->AddColParam(Stats, false);
        F.Table->BuildGrid(true);
        F.Analysis->NeedsRecalc = true;
        ASSERT_EQ(MURCalculateTable(*F.Table), TMURTableCalcResult::Calculated);
    }

    ScopedLanguage English{"enu"};
    TTableFixture F{DemoReportSurvey()};
    TMURParDefQuestions* Rows = nullptr;
    TMURParDefQuestions* Cols = nullptr;
    TMURParStats* Stats = nullptr;
};

// The display settings of one test, restored afterwards.
struct TScopedDisplaySettings {
    TScopedDisplaySettings() : Grid(MURPrefsGrid()), Borders(MURPrefsBorders()) {}
    ~TScopedDisplaySettings()
    {
        MURPrefsGrid() = Grid;
        MURPrefsBorders() = Borders;
    }
    TMURPrefsGrid Grid;
    TMURPrefsBorders Borders;
};

TEST_F(RepTableExport, WorksheetEqualsTheVisibleView)
{
    TScopedDisplaySettings restore;
    MURPrefsGrid().ResultsCellColor = 0x00EEFFEE;
    MURPrefsBorders() = {true, true, false, false, clNavy, clSilver};
    TMURRepElemTable& table = *F.Table;
    const int fdc = table.FirstDataCol(), fdr = table.FirstDataRow();
    ASSERT_EQ(fdc, 2);
    ASSERT_EQ(fdr, 4);
    const int sexRow = fdr + 1;
    ASSERT_EQ(table.GetCellText(1, sexRow), "Sex");
    table.SetCellText(1, sexRow, "=1+1");

    TQORExcel workbook;
    TQORWorksheet* toc = workbook.GetWorksheet(1);
    TQORWorksheet* sheet = nullptr;
    table.ExportToExcel(workbook, toc, true, 2, sheet);
    ASSERT_NE(sheet, nullptr);
    const std::string name = "A1_Table1";
    EXPECT_EQ(sheet->Name(), name);

    TTempFolder folder;
    const std::string file = folder.File("table.xlsx");
    workbook.SaveAs(file);
    TQORWorkbookReader reader(file);
    ASSERT_EQ(reader.SheetCount(), 2);
    EXPECT_EQ(reader.GetText(2, 1, 1), "Analysis - Table 1");
    for (int c = 1; c <= 12; ++c)
        EXPECT_EQ(reader.GetCell(2, c, 2).Kind, TQORCellValue::TKind::Empty) << c;

    // Every cell of the sheet against the visible view.
    int numbers = 0, percentages = 0, means = 0;
    const int lastCol = table.GetVisibleColCount() - 1, lastRow = table.GetVisibleRowCount() - 1;
    for (int r = 1; r <= lastRow; ++r)
        for (int c = 1; c <= lastCol; ++c) {
            SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
            const TQORCellValue& cell = reader.GetCell(2, c, r + 2);
            const std::string shown = MURFieldText(table.GetCellText(c, r));
            auto* res = dynamic_cast<TMURRes*>(table.GetCellObject(c, r));
            if (res && !shown.empty() && shown != "--") {
                ASSERT_EQ(cell.Kind, TQORCellValue::TKind::Number) << shown;
                ++numbers;
                if (res->ShowsBase())
                    EXPECT_EQ(cell.Number, ShownNumber(shown));
                else if (res->Stat->InheritsFrom(TMUZStatPctCol::Class())) {
                    EXPECT_NEAR(cell.Number * 100, ShownNumber(shown), 0.05 + 1e-9);
                    ++percentages;
                } else {
                    EXPECT_NEAR(cell.Number, ShownNumber(shown), 0.005 + 1e-9);
                    ++means;
                }
            } else if (shown.empty())
                EXPECT_EQ(cell.Kind, TQORCellValue::TKind::Empty) << cell.Text;
            else {
                EXPECT_EQ(cell.Kind, TQORCellValue::TKind::Text);
                EXPECT_EQ(cell.Text, shown);
            }
        }
    EXPECT_GT(percentages, 50);
    EXPECT_EQ(means, 5);
    EXPECT_EQ(reader.GetText(2, 1, sexRow + 2), "=1+1");

    // Caption cell, name, merges, colours.
    const TQORCellFormat& a1 = workbook.GetCellFormat(sheet, 1, 1);
    EXPECT_EQ(a1.Bold, true);
    EXPECT_EQ(a1.FontSize, 12.0);
    ASSERT_FALSE(workbook.Names().empty());
    EXPECT_EQ(workbook.Names().back().Name, name);
    EXPECT_EQ(workbook.Names().back().Sheet, sheet);
    auto merged = [&](TQORCellRect rect) {
        const auto& merges = sheet->Merges();
        return std::find(merges.begin(), merges.end(), rect) != merges.end();
    };
    EXPECT_TRUE(merged({1, 3, 1, 5}));   // the corner
    EXPECT_TRUE(merged({2, 3, 11, 3}));  // "Region"
    EXPECT_TRUE(merged({2, 4, 3, 4}));   // "North" over its two statistics
    EXPECT_EQ(workbook.GetCellFormat(sheet, 5, 4).InteriorColor, clYellow);
    EXPECT_EQ(workbook.GetCellFormat(sheet, 1, 8).InteriorColor, clYellow);
    EXPECT_EQ(workbook.GetCellFormat(sheet, 1, 8).HorizontalAlignment, xlLeft);
    EXPECT_EQ(workbook.GetCellFormat(sheet, 3, 4).HorizontalAlignment, xlCenter);
    EXPECT_EQ(workbook.GetCellFormat(sheet, 4, 10).InteriorColor, 0x00EEFFEE);
    EXPECT_EQ(workbook.GetCellFormat(sheet, 4, 10).HorizontalAlignment, xlRight);

    // Number formats by column: counts on the margins row, percentages and means below; marks
    // extend the formats of significant cells.
    const int nRow = fdr, maleRow = fdr + 2, hours0 = fdr + 5;
    ASSERT_EQ(table.GetCellText(1, hours0), "hours [0]");
    EXPECT_EQ(workbook.GetNumberFormat(sheet, 2, nRow + 2), "#,##0");
    EXPECT_EQ(workbook.GetNumberFormat(sheet, 2, maleRow + 2), "0.0%");
    EXPECT_EQ(workbook.GetNumberFormat(sheet, 3, hours0 + 2), "0.00");
    int marked = 0;
    for (int r = fdr; r <= lastRow; ++r)
        for (int c = fdc; c <= lastCol; ++c)
            if (auto* res = dynamic_cast<TMURRes*>(table.GetCellObject(c, r)); res && res->SigMark) {
                EXPECT_EQ(workbook.GetNumberFormat(sheet, c, r + 2), res->SigMark > 0 ? "0.0%\\ +" : "0.0%\\ -");
                ++marked;
            }
    EXPECT_GT(marked, 0);

    // Frozen panes and the selection at the first data cell.
    EXPECT_EQ(sheet->FrozenAt(), std::make_pair(fdc, fdr + 2));
    EXPECT_EQ(sheet->Selection(), (TQORCellRect{fdc, fdr + 2, fdc, fdr + 2}));

    // Borders: the top of the first header row, the left of column 1, then by the table.
    EXPECT_EQ(workbook.GetCellFormat(sheet, 6, 3).Border(TQORBorderEdge::Top)->Color, clNavy);
    EXPECT_EQ(workbook.GetCellFormat(sheet, 1, 9).Border(TQORBorderEdge::Left)->Color, clNavy);
    for (int r = 1; r <= lastRow; ++r)
        for (int c = 1; c <= lastCol; ++c) {
            SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
            const TQORCellFormat& format = workbook.GetCellFormat(sheet, c, r + 2);
            const int bottom = table.GetBottomBorder(c, r), right = table.GetRightBorder(c, r);
            const auto& b = format.Border(TQORBorderEdge::Bottom);
            const auto& rt = format.Border(TQORBorderEdge::Right);
            EXPECT_EQ(b.has_value(), bottom > 0);
            if (b && bottom > 0) {
                EXPECT_EQ(b->Color, bottom == 2 ? clNavy : clSilver);
            }
            EXPECT_EQ(rt.has_value(), right > 0);
            if (rt && right > 0) {
                EXPECT_EQ(rt->Color, right == 2 ? clNavy : clSilver);
            }
        }

    // The contents link in row index + 3.
    const auto link = toc->Hyperlinks().find({5, 1});
    ASSERT_NE(link, toc->Hyperlinks().end());
    EXPECT_EQ(link->second.SubAddress, name);
    EXPECT_EQ(reader.GetText(1, 1, 5), "Analysis - Table 1");
    EXPECT_EQ(reader.GetText(1, 2, 5), name);

    // The saved parts hold the same.
    const std::string book = ReadZipPart(file, "xl/workbook.xml");
    EXPECT_NE(book.find("name=\"" + name + "\""), std::string::npos);
    EXPECT_NE(book.find("'" + name + "'!$A$1"), std::string::npos);
    const std::string xml = ReadZipPart(file, "xl/worksheets/sheet2.xml");
    for (const char* part : {"<mergeCell ref=\"A3:A5\"/>", "<mergeCell ref=\"B3:K3\"/>", "<mergeCell ref=\"B4:C4\"/>",
                             "topLeftCell=\"B6\"", "state=\"frozen\""})
        EXPECT_NE(xml.find(part), std::string::npos) << part;
    const std::string styles = ReadZipPart(file, "xl/styles.xml");
    for (const char* part : {"formatCode=\"0.0%\\ +\"", "<sz val=\"12\"/>", "FFFFFF00", "FF000080"})
        EXPECT_NE(styles.find(part), std::string::npos) << part;
    EXPECT_NE(ReadZipPart(file, "xl/worksheets/sheet1.xml").find("<hyperlink ref=\"A5\""), std::string::npos);
}

// The column widths of a saved sheet, by 1-based column, read from its <cols> element.
std::map<int, double> SavedColumnWidths(const std::string& xml)
{
    std::map<int, double> widths;
    const std::regex col(R"re(<col min="(\d+)" max="(\d+)" width="([0-9.]+)")re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), col); it != std::sregex_iterator(); ++it)
        for (int c = std::stoi((*it)[1]); c <= std::stoi((*it)[2]); ++c)
            widths[c] = std::stod((*it)[3]);
    return widths;
}

// Every column of the table sheet is as wide as the widest text of the table in it, so that no
// number shows as "###" and no label is cut; the caption above and the texts of cells merged
// across columns spread over their neighbours and widen nothing.
TEST_F(RepTableExport, TheSheetsColumnsFitTheTablesTexts)
{
    TMURRepElemTable& table = *F.Table;
    TQORExcel workbook;
    TQORWorksheet* sheet = nullptr;
    table.ExportToExcel(workbook, nullptr, false, 0, sheet);
    ASSERT_NE(sheet, nullptr);
    TTempFolder folder;
    const std::string file = folder.File("table.xlsx");
    workbook.SaveAs(file);
    const std::map<int, double> widths = SavedColumnWidths(ReadZipPart(file, "xl/worksheets/sheet2.xml"));

    const int lastCol = table.GetVisibleColCount() - 1, lastRow = table.GetVisibleRowCount() - 1;
    for (int c = 1; c <= lastCol; ++c) {
        SCOPED_TRACE(c);
        ASSERT_TRUE(widths.count(c));
        double widest = 0;
        for (int r = 3; r <= lastRow + 2; ++r) {
            const bool spans = std::any_of(sheet->Merges().begin(), sheet->Merges().end(),
                                           [&](const TQORCellRect& m) { return m.Col1 != m.Col2 && m.Contains(c, r); });
            if (!spans)
                widest = std::max(widest, workbook.EstimateCellWidth(sheet, c, r));
        }
        EXPECT_GT(widest, 0);
        EXPECT_GE(widths.at(c), widest);
        EXPECT_LT(widths.at(c), widest + 2); // fitted, not merely wide
    }
}

// Statistics in the rows: the number formats run along the rows.
TEST_F(RepTableExport, NumberFormatsWithStatisticsInRows)
{
    F.Table->ColParams().Clear();
    F.Table->AddColParam(Cols, false);
    F.Table->AddRowParam(Stats, false);
    F.Table->BuildGrid(true);
    F.Analysis->NeedsRecalc = true;
    ASSERT_EQ(MURCalculateTable(*F.Table), TMURTableCalcResult::Calculated);
    TQORExcel workbook;
    TQORWorksheet* sheet = nullptr;
    F.Table->ExportToExcel(workbook, nullptr, false, 0, sheet);
    TMURRepElemTable& table = *F.Table;
    int checked = 0;
    for (int r = table.FirstDataRow(); r < table.GetVisibleRowCount(); ++r)
        for (int c = table.FirstDataCol(); c < table.GetVisibleColCount(); ++c) {
            auto* res = dynamic_cast<TMURRes*>(table.GetCellObject(c, r));
            if (!res || !res->Stat || res->ShowsBase())
                continue;
            // No marks without the export's marks option.
            EXPECT_EQ(workbook.GetNumberFormat(sheet, c, r + 2),
                      res->Stat->InheritsFrom(TMUZStatPctCol::Class()) ? "0.0%" : "0.00");
            ++checked;
        }
    EXPECT_GT(checked, 20);
}

// With Polish texts and a decimal comma (thousands split by a blank) the sheet holds the
// figures the grid shows as numbers, and its number formats are written in the workbook's own
// notation, marks included.
TEST_F(RepTableExport, DecimalCommaGivesTheShownFiguresAndTheWorkbooksFormats)
{
    ScopedLanguage polish{"plk"};
    const TFormatSettings saved = GetLangManager().FormatSettings();
    TFormatSettings comma = saved;
    comma.DecimalSeparator = ',';
    comma.ThousandSeparator = ' ';
    GetLangManager().SetFormatSettings(comma);
    struct TRestore {
        TFormatSettings Settings;
        ~TRestore() { GetLangManager().SetFormatSettings(Settings); }
    } restore{saved};
    F.Analysis->NeedsRecalc = true;
    ASSERT_EQ(MURCalculateTable(*F.Table), TMURTableCalcResult::Calculated);
    TMURRepElemTable& table = *F.Table;
    TQORExcel workbook;
    TQORWorksheet* sheet = nullptr;
    table.ExportToExcel(workbook, nullptr, true, 0, sheet);
    TTempFolder folder;
    const std::string file = folder.File("tabela.xlsx");
    workbook.SaveAs(file);
    TQORWorkbookReader reader(file);
    EXPECT_EQ(reader.GetText(2, 1, 1), table.GetFullCaption());
    EXPECT_NE(table.GetFullCaption().find("Tabela 1"), std::string::npos) << table.GetFullCaption();

    // "1 234,5" reads as 1234.5.
    const auto shownNumber = [](const std::string& text) {
        std::string plain;
        for (char ch : text)
            if (ch != ' ')
                plain += ch == ',' ? '.' : ch;
        return ShownNumber(plain);
    };
    int bases = 0, percentages = 0, means = 0, marked = 0, commas = 0;
    for (int r = table.FirstDataRow(); r < table.GetVisibleRowCount(); ++r)
        for (int c = table.FirstDataCol(); c < table.GetVisibleColCount(); ++c) {
            SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
            auto* res = dynamic_cast<TMURRes*>(table.GetCellObject(c, r));
            const std::string shown = MURFieldText(table.GetCellText(c, r));
            if (!res || !res->Stat || shown.empty() || shown == "--")
                continue;
            commas += shown.find(',') != std::string::npos ? 1 : 0;
            const TQORCellValue& cell = reader.GetCell(2, c, r + 2);
            ASSERT_EQ(cell.Kind, TQORCellValue::TKind::Number) << shown;
            std::string format = workbook.GetNumberFormat(sheet, c, r + 2);
            if (res->SigMark) {
                const std::string mark = res->SigMark > 0 ? "\\ +" : "\\ -";
                ASSERT_GT(format.size(), mark.size());
                EXPECT_EQ(format.substr(format.size() - mark.size()), mark);
                format.resize(format.size() - mark.size());
                ++marked;
            }
            if (res->ShowsBase()) {
                EXPECT_EQ(cell.Number, shownNumber(shown));
                EXPECT_EQ(format, "#,##0");
                ++bases;
            } else if (res->Stat->InheritsFrom(TMUZStatPctCol::Class())) {
                EXPECT_NEAR(cell.Number * 100, shownNumber(shown), 0.05 + 1e-9);
                EXPECT_EQ(format, "0.0%");
                ++percentages;
            } else {
                EXPECT_NEAR(cell.Number, shownNumber(shown), 0.005 + 1e-9);
                EXPECT_EQ(format, "0.00");
                ++means;
            }
        }
    EXPECT_GT(bases, 0);
    EXPECT_GT(percentages, 50);
    EXPECT_EQ(means, 5);
    EXPECT_GT(marked, 0);
    EXPECT_GT(commas, 50);
}

// A media statistic chosen where no media indicator stands shows "!DEF" in every cell of it,
// in the margin row as well as in the rows whose computation found nothing to compute. The
// copied text, the text export and the worksheet say the same as the grid: neither "--" nor
// the margin's base appears where the grid says the figure is not defined.
TEST(RepTableExportMediaKind, NotDefinedWithoutAnIndicatorInEveryOutput)
{
    ScopedLanguage english{"enu"};
    TTableFixture f{DemoReportSurvey()};
    auto& sex = f.Question({"sex"});
    auto& region = f.Question({"region"});
    auto& hours = f.Question({"tvhours"});
    TMURParStats& stats = f.Stats({&TMUZStatCntW::Class(), &TMUZStatMediaIndCol::Class()});
    stats.RowMargins = true;
    stats.ColMargins = true;
    f.Table->AddRowParam(&sex, false);
    f.Table->AddColParam(&region, false);
    f.Table->AddColParam(&stats, false);
    // A layer of nobody: every cell of the media kind but the margins' finds nothing to compute.
    f.Table->AddLayerParam(&hours, false);
    ASSERT_EQ(hours.GetItemLabelAt(9), "TV viewing (hours a day): hours [9]");
    f.Table->Selections().SetSelected(hours, 9);
    f.Table->BuildGrid(true);
    f.Analysis->NeedsRecalc = true;
    ASSERT_EQ(MURCalculateTable(*f.Table), TMURTableCalcResult::Calculated);
    TMURRepElemTable& table = *f.Table;
    const int fdc = table.FirstDataCol(), fdr = table.FirstDataRow();
    const int lastCol = table.GetVisibleColCount() - 1, lastRow = table.GetVisibleRowCount() - 1;

    // The cells of the media kind: on the grid all "!DEF", bases of the margin row and cells of
    // empty lines, which found nothing to compute, among them.
    std::vector<std::pair<int, int>> cells;
    bool margin = false, notComputable = false;
    for (int r = fdr; r <= lastRow; ++r)
        for (int c = fdc; c <= lastCol; ++c) {
            auto* res = dynamic_cast<TMURRes*>(table.GetCellObject(c, r));
            if (!res || !dynamic_cast<const TMUZStatMedia*>(res->Stat))
                continue;
            ASSERT_EQ(MURFieldText(table.GetCellText(c, r)), "!DEF") << c << "," << r;
            margin = margin || res->ShowsBase();
            notComputable = notComputable || res->NotComputable;
            cells.emplace_back(c, r);
        }
    ASSERT_TRUE(margin);
    ASSERT_TRUE(notComputable);

    // The text: the caption, an empty line and the header rows come before the data rows;
    // the row header is the line's first field.
    auto field = [](const std::string& line, int index) {
        std::size_t from = 0;
        for (int i = 0; i < index && from != std::string::npos; ++i)
            from = line.find('\t', from) + 1;
        return line.substr(from, line.find('\t', from) - from);
    };
    const TMURTableRange whole{fdc, fdr, lastCol, lastRow};
    for (bool spreadsheet : {false, true})
        for (int options : {0, int(MUROutHeaders | MUROutFullPrecision)}) {
            SCOPED_TRACE(std::to_string(spreadsheet) + " " + std::to_string(options));
            std::vector<std::string> lines;
            table.GetRangeText(lines, whole, spreadsheet, false, options);
            const bool headers = options & MUROutHeaders;
            for (const auto& [c, r] : cells) {
                const std::size_t line = static_cast<std::size_t>(headers ? r + 1 : r - fdr);
                ASSERT_LT(line, lines.size());
                EXPECT_EQ(field(lines[line], headers ? c - 1 : c - fdc), "!DEF") << c << "," << r;
            }
        }

    TQORExcel workbook;
    TQORWorksheet* sheet = nullptr;
    table.ExportToExcel(workbook, nullptr, false, 0, sheet);
    for (const auto& [c, r] : cells) {
        const auto& value = workbook.GetValue(sheet, c, r + 2);
        ASSERT_TRUE(std::holds_alternative<std::string>(value)) << c << "," << r;
        EXPECT_EQ(std::get<std::string>(value), "!DEF") << c << "," << r;
    }
}

} // namespace
