// Export of reports to text files and workbooks: layout of the text, the introduction and
// contents sheets, the backups kept and the old files left whole when writing fails.
#include "reports/rep_export.h"
#include "reports/rep_analysis.h"

#include "datakit/survey_info.h"
#include "datakit/weights.h"
#include "framework/app.h"
#include "framework/files.h"
#include "framework/services.h"
#include "framework/workbook.h"
#include "framework/workbook_reader.h"
#include "rep_table_fixture.h"
#include "support/lang_fixture.h"
#include "support/zip_parts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// An element standing in for a table: it writes two fixed lines of text and a sheet of its
// own with a link in the contents, as every element kind does.
class TStubElem : public TMURRepElem {
public:
    TStubElem(TMURRepElem* parent, TMURSurvey* survey, bool toText = true)
        : TMURRepElem(parent, survey), ToText_(toText)
    {
    }
    // Caption texts carry both languages behind tags, and the one in force is picked when the
    // caption is asked for: the same element reads "Table 2" under "enu" and "Tabela 2" under
    // "plk".
    std::string GetKindCaption() const override { return "<PLK>Tabela<ENU>Table"; }
    std::string GetKindName(bool shortForm) const override
    {
        return shortForm ? "<PLK>T<ENU>T" : "<PLK>Tabela<ENU>Table";
    }
    bool CanExportToText() const override { return ToText_; }
    void ExportToText(std::vector<std::string>& lines, bool withMarks) const override
    {
        // The suffix makes the marks flag visible in the output, so a test can tell whether the
        // export passed it on to the element.
        lines.push_back(GetFullCaption() + (withMarks ? " marked" : ""));
        // One entry that already holds a CR LF. The export has to leave that break as it is and
        // add its own after the entry, giving "a\tb\r\n1\t2\r\n" in the file.
        lines.push_back("a\tb\r\n1\t2");
    }
    // The new sheet goes back to the caller through the last parameter. A null tocSheet means an
    // export without contents, and then no link is written.
    void ExportToExcel(TQORExcel& workbook, TQORWorksheet* tocSheet, bool withMarks, int tocIndex,
                       TQORWorksheet*& sheet) const override
    {
        // The same name serves as the sheet's name and as the target of the link below; the two
        // have to agree for the link to lead to this sheet.
        const std::string name = GetPathName(false);
        sheet = workbook.AddWorksheet(name);
        workbook.SetText(sheet, 1, 1, GetFullCaption() + (withMarks ? " marked" : ""));
        if (tocSheet) {
            // Columns come before rows in these calls. The index counts from 0 and the list starts
            // in row 3, under the heading, so the third element (index 2) lands in row 5.
            workbook.AddHyperlink(tocSheet, 1, tocIndex + 3, " ", name, " ", GetFullCaption());
            workbook.SetText(tocSheet, 2, tocIndex + 3, name);
        }
    }

private:
    bool ToText_;
};

// Binary mode keeps CR LF as written on every platform, which the line break checks rely on. A
// file that can't be opened reads as an empty string, so tests for a missing file ask the file
// system instead.
std::string ReadBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& file, const std::string& bytes)
{
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the test goes on.
    std::ofstream(file, std::ios::binary) << bytes;
}

class RepExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestParameters();
        SetTestMode(true);
        // Fixed product texts make the foot of the introduction sheet predictable: name and
        // version are expected as "Analyzer 1.2.3a", the maker as "Maker Ltd". The call returns
        // the hook it replaces, which TearDown puts back.
        SavedHook_ = SetMURProductInfoHook([](TQORAppInfoKind kind) -> std::string {
            switch (kind) {
            case QORInfo_ProductName: return "Analyzer";
            case QORInfo_FullVersion: return "1.2.3a";
            case QORInfo_CompanyName: return "Maker Ltd";
            default: return "";
            }
        });
    }
    void TearDown() override
    {
        SetMURProductInfoHook(SavedHook_);
        SetTestMode(false);
        // The hook is global to the writer. Tests that make it throw don't clear it themselves, so
        // without this the writes of later tests would fail too.
        TQORSafeFileWriter::SetBeforeRenameHook({});
    }

    TMURSurvey& Survey() { return DemoReportSurvey(); }

    TMURRepElemAnalysis* AddAnalysis(TMURRep& report, int number, int tables)
    {
        auto analysis = std::make_unique<TMURRepElemAnalysis>(&report.Root(), &Survey());
        analysis->Number = number;
        analysis->ParList().DataBasedOn = Survey().DataBasedOnList().Item(0);
        auto* a = static_cast<TMURRepElemAnalysis*>(report.Root().AddChild(std::move(analysis)));
        for (int i = 1; i <= tables; ++i) {
            auto table = std::make_unique<TStubElem>(a, &Survey());
            table->Number = i;
            a->AddChild(std::move(table));
        }
        return a;
    }

    // Two analyses with two and one stand-in tables; the first with notes.
    std::unique_ptr<TMURRep> Report()
    {
        // The elements come out in the order Analysis 1, Table 1, Table 2, Analysis 2, Table 1.
        // Tests index into this order, so a table added here shifts their expectations.
        auto report = std::make_unique<TMURRep>(&Survey());
        AddAnalysis(*report, 1, 2)->Notes = "Note one";
        AddAnalysis(*report, 2, 1);
        return report;
    }

    // Lists the elements with each parent ahead of its children, the order in which the exports
    // number them. The pointers belong to the report and hold only while it lives.
    static std::vector<TMURRepElem*> AllElems(const TMURRep& report)
    {
        std::vector<TMURRepElem*> elems;
        auto list = report.Tree().GetElemList();
        for (int i = 0; i < list->Count(); ++i)
            elems.push_back(list->GetElem(i));
        return elems;
    }

    // The expected summary is taken from the survey itself, so the tests check where it stands in
    // the output and not its full wording.
    std::vector<std::string> SummaryLines()
    {
        std::vector<std::string> lines;
        Survey().GetSummaryLines(lines);
        return lines;
    }

    TTempFolder Folder;
    // Captions are expected in English unless a test opens a Polish scope of its own on top of
    // this one.
    ScopedLanguage English{"enu"};

private:
    TMURProductInfoHook SavedHook_;
};

} // namespace

TEST_F(RepExport, TextHoldsSummaryContentsAndEachElementJoinedByCrLf)
{
    auto report = Report();
    const auto elems = AllElems(*report);
    // Two analyses and three tables. The later steps index by these elements, so a wrong count
    // stops the test here.
    ASSERT_EQ(elems.size(), 5u);
    std::vector<std::pair<std::string, int>> progress;
    const std::string file = Folder.File("report.txt");
    ExportReportToText(file, *report, elems, true, true,
                       [&](const std::string& caption, int number) { progress.emplace_back(caption, number); });

    // The expected text is joined by the same function the figures of the export are compared
    // through, so a fault in it could cancel out. The literal searches and the line break loop
    // below check the result without it.
    std::string expected = MURRepLinesToText(SummaryLines());
    // The numbers run on through the whole list whatever the depth, so the two tables captioned
    // "Table 1" are told apart as 2 and 5.
    expected += "Table of contents\r\n\r\n"
                "1.\tAnalysis 1\r\n2.\tTable 1\r\n3.\tTable 2\r\n4.\tAnalysis 2\r\n5.\tTable 1\r\n\r\n";
    for (TMURRepElem* elem : elems) {
        std::vector<std::string> own;
        // Marks are on here because the export above was called with its last flag set; the flag
        // before it asks for the contents.
        elem->ExportToText(own, true);
        expected += MURRepLinesToText(own);
    }
    const std::string text = ReadBytes(file);
    EXPECT_EQ(text, expected);
    EXPECT_NE(text.find("Data processed: TEST\r\n"), std::string::npos);
    EXPECT_NE(text.find("Table 2 marked\r\na\tb\r\n1\t2\r\n"), std::string::npos);
    // No line break stands alone.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Testing i > 0 first keeps a line feed at the very start from reading before the text.
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        }
    }
    // Progress is told once per element, in list order, with the plain caption without marks and a
    // number counted from 1.
    const std::vector<std::pair<std::string, int>> expectedProgress = {
        {"Analysis 1", 1}, {"Table 1", 2}, {"Table 2", 3}, {"Analysis 2", 4}, {"Table 1", 5}};
    EXPECT_EQ(progress, expectedProgress);
}

TEST_F(RepExport, TextWithoutContentsGoesFromSummaryToTheFirstElement)
{
    auto report = Report();
    // Child 1 is the second table of the first analysis, hence "Table 2" in the texts below.
    TMURRepElem* table = report->Root().GetChild(0)->GetChild(1);
    const std::string file = Folder.File("one.txt");
    ExportReportToText(file, *report, {table}, false, false);
    // The summary is read here while English is still in force, the language the file was written
    // in.
    EXPECT_EQ(ReadBytes(file), MURRepLinesToText(SummaryLines()) + "Table 2\r\na\tb\r\n1\t2\r\n");

    // Polish captions and the summary are written as UTF-8.
    ScopedLanguage polish("plk");
    // Contents are numbered by place in the exported list and not by the element's own number:
    // Table 2 exported alone is entry 1.
    ExportReportToText(file, *report, {table}, true, false);
    const std::string text = ReadBytes(file);
    EXPECT_NE(text.find("Spis treści\r\n\r\n1.\tTabela 2\r\n\r\n"), std::string::npos);
}

// Notes typed in the report window break their lines with a lone LF; the text file still
// breaks every line with CR LF.
TEST_F(RepExport, TextOfNotesTypedWithLineFeedsHasCrLf)
{
    auto report = Report();
    auto* analysis = static_cast<TMURRepElemAnalysis*>(report->Root().GetChild(0));
    analysis->Notes = "first\nsecond\n\nthird";
    const std::string file = Folder.File("notes.txt");
    ExportReportToText(file, *report, {analysis}, false, false);
    const std::string text = ReadBytes(file);
    // The empty line between "second" and "third" has to survive: two line feeds in a row become
    // two CR LF pairs.
    EXPECT_NE(text.find("Notes\r\nfirst\r\nsecond\r\n\r\nthird\r\n"), std::string::npos) << text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        }
    }
}

TEST_F(RepExport, EmptyElementListWritesNoFile)
{
    auto report = Report();
    const std::string file = Folder.File("none.txt");
    ExportReportToText(file, *report, {}, true, true);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(RepExport, BackupsOfTextFiles)
{
    auto report = Report();
    const auto elems = AllElems(*report);
    const std::string file = Folder.File("report.txt");
    // The backup stands beside the file, with a tilde put in front of the extension.
    const std::string backup = Folder.File("report.~txt");

    // An existing empty file is overwritten without a backup.
    WriteBytes(file, "");
    // Table 1 is exported first and Table 2 next, so the two files differ and the backup can be
    // told from the new file.
    ExportReportToText(file, *report, {elems[1]}, false, false);
    EXPECT_FALSE(std::filesystem::exists(backup));
    const std::string first = ReadBytes(file);

    // Exporting again keeps the first file as the backup.
    ExportReportToText(file, *report, {elems[2]}, false, false);
    EXPECT_EQ(ReadBytes(backup), first);
    const std::string second = ReadBytes(file);
    EXPECT_NE(second, first);

    // A write that fails before the new file takes its place leaves the file and the backup
    // as they were, and no temporary file.
    TQORSafeFileWriter::SetBeforeRenameHook([](const std::string&) { throw EInOutError(5); });
    EXPECT_THROW(ExportReportToText(file, *report, elems, true, true), EInOutError);
    EXPECT_EQ(ReadBytes(file), second);
    EXPECT_EQ(ReadBytes(backup), first);
    // (The folder may also hold the demo survey when this test runs first.)
    int files = 0;
    // Counts the files whose names don't begin with "demo". The report and its backup make two; a
    // temporary file left behind would make three.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
        files += entry.path().filename().string().rfind("demo", 0) == 0 ? 0 : 1;
    EXPECT_EQ(files, 2);
}

TEST_F(RepExport, WorkbookWithContentsAndMarks)
{
    auto report = Report();
    const auto elems = AllElems(*report);
    const std::string file = Folder.File("report.xlsx");
    std::vector<int> numbers;
    ExportReportToExcel(file, *report, elems, true, true,
                        [&](const std::string&, int number) { numbers.push_back(number); });
    // Numbers count the elements from 1 and leave out the introduction and contents sheets.
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5}));

    TQORWorkbookReader reader(file);
    // Two fixed sheets come first, so the element at index i has sheet number i + 3, counted from
    // 1, and its name stands at names[i + 2].
    const std::vector<std::string> names = {"Intro", "TOC", "Analysis_1", "A1_Table1", "A1_Table2",
                                            "Analysis_2", "A2_Table1"};
    ASSERT_EQ(reader.SheetCount(), static_cast<int>(names.size()));
    for (int i = 0; i < reader.SheetCount(); ++i)
        EXPECT_EQ(reader.SheetName(i + 1), names[static_cast<std::size_t>(i)]);

    // Intro: the summary from row 3 without its trailing blank lines, the product two rows
    // below the last line and the maker below it.
    std::vector<std::string> summary = SummaryLines();
    // The blank lines at the end have to go before counting, because the rows of the product and
    // the maker are worked out from the last line with text.
    while (!summary.empty() && summary.back().empty())
        summary.pop_back();
    ASSERT_FALSE(summary.empty());
    const int n = static_cast<int>(summary.size());
    EXPECT_EQ(reader.GetText(1, 1, 1), "Introduction");
    for (int k = 1; k <= n; ++k)
        EXPECT_EQ(reader.GetText(1, 1, k + 2), summary[static_cast<std::size_t>(k - 1)]) << k;
    // With a summary of 4 lines, for example, rows 3 to 6 hold it, row 7 is blank, row 8 has the
    // product and row 9 the maker.
    EXPECT_EQ(reader.GetText(1, 1, n + 3), "");
    EXPECT_EQ(reader.GetText(1, 1, n + 4), "Analyzer 1.2.3a");
    EXPECT_EQ(reader.GetText(1, 1, n + 5), "Maker Ltd");

    // TOC: a row per element at index + 3 with its caption linked and its sheet's name.
    EXPECT_EQ(reader.GetText(2, 1, 1), "Table of contents");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(reader.GetText(2, 1, i + 3), elems[static_cast<std::size_t>(i)]->GetFullCaption());
        EXPECT_EQ(reader.GetText(2, 2, i + 3), names[static_cast<std::size_t>(i) + 2]);
    }
    // Sheet 4 is A1_Table1, after Intro, TOC and Analysis_1; the suffix shows that marks reach the
    // elements in workbooks too.
    EXPECT_EQ(reader.GetText(4, 1, 1), "Table 1 marked");
    // Link targets and the frozen pane are checked in the sheet's XML. The contents are the second
    // sheet, hence sheet2.xml.
    const std::string tocXml = ReadZipPart(file, "xl/worksheets/sheet2.xml");
    // The pattern leaves the attribute's quote open, since a cell reference may follow the sheet
    // name.
    EXPECT_NE(tocXml.find("location=\"A1_Table2"), std::string::npos) << tocXml;
    // The pane is frozen above A3, so the heading stays in view while the list scrolls, and the
    // selection starts on the first entry.
    EXPECT_NE(tocXml.find("topLeftCell=\"A3\""), std::string::npos);
    EXPECT_NE(tocXml.find("state=\"frozen\""), std::string::npos);
    EXPECT_NE(tocXml.find("sqref=\"A3\""), std::string::npos);
}

TEST_F(RepExport, WorkbookWithoutContentsHasNoTocSheetAndKeepsABackup)
{
    auto report = Report();
    const auto elems = AllElems(*report);
    const std::string file = Folder.File("report.xlsx");
    ExportReportToExcel(file, *report, {elems[1], elems[2]}, false, false);
    {
        // The block ends the reader's life before the export below replaces the file.
        TQORWorkbookReader reader(file);
        // The introduction and the two tables; without contents the first table moves up to sheet
        // 2.
        ASSERT_EQ(reader.SheetCount(), 3);
        EXPECT_EQ(reader.SheetName(2), "A1_Table1");
        EXPECT_EQ(reader.GetText(2, 1, 1), "Table 1");
        for (int sheet = 1; sheet <= 3; ++sheet)
            for (const auto& [pos, cell] : reader.Cells(sheet))
                EXPECT_NE(cell.Text, "A1_Table2") << "link row on sheet " << sheet;
    }
    const std::string first = ReadBytes(file);
    ExportReportToExcel(file, *report, elems, true, false);
    EXPECT_EQ(ReadBytes(Folder.File("report.~xlsx")), first);

    // A failing save leaves the file and its backup.
    const std::string second = ReadBytes(file);
    TQORSafeFileWriter::SetBeforeRenameHook([](const std::string&) { throw EInOutError(5); });
    // Any exception will do here, unlike in the text test, which expects EInOutError itself. What
    // counts is that both files stay as they were.
    EXPECT_ANY_THROW(ExportReportToExcel(file, *report, elems, false, false));
    EXPECT_EQ(ReadBytes(file), second);
    EXPECT_EQ(ReadBytes(Folder.File("report.~xlsx")), first);
}

// An output file in a folder that does not exist: the error names the folder, in either
// language, and nothing is written or created.
TEST_F(RepExport, AMissingFolderIsNamedInTheError)
{
    auto report = Report();
    const auto elems = AllElems(*report);
    // The folder is named but not created, and the check at the end of each round makes sure the
    // export didn't create it either.
    const std::string folder = Folder.File("gone");
    struct TCase {
        const char* Lang;
        bool Workbook;
        std::string Expected;
    } cases[] = {
        {"enu", false, "Folder not found:\n\"" + folder + "\"."},
        {"enu", true, "Folder not found:\n\"" + folder + "\"."},
        {"plk", false, "Katalog nie został znaleziony:\n\"" + folder + "\"."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Lang) + (c.Workbook ? " workbook" : " text"));
        // Set anew for each case and ended with the round, so the message is read in the catch
        // block while the case's language is still in force.
        ScopedLanguage lang{c.Lang};
        const std::string file = folder + (c.Workbook ? "/report.xlsx" : "/report.txt");
        try {
            if (c.Workbook)
                ExportReportToExcel(file, *report, elems, true, true);
            else
                ExportReportToText(file, *report, elems, true, true);
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            // The code is the same for text and workbook and in both languages; just the message
            // changes with the language.
            EXPECT_EQ(e.ErrorCode(), 3);
            EXPECT_EQ(ExceptionMessage(e), c.Expected);
        }
        EXPECT_FALSE(std::filesystem::exists(folder));
    }
}

TEST(RepExportName, TitleBecomesOneFileNameInTheFolder)
{
    // Each slash, backslash, tab or line feed becomes one underscore, so a title can't lead out of
    // the folder: "../../notes" turns into the plain name ".._.._notes". Dots within a name and
    // letters outside ASCII are kept. A title that is empty, "." or ".." gives no usable name, and
    // the result is an empty string.
    struct TCase {
        std::string Title;
        bool Workbook;
        std::string Expected;
    } cases[] = {
        {"Readers 2024", true, "/data/out/Readers 2024.xlsx"},
        {"a/b", true, "/data/out/a_b.xlsx"},
        {"2024/25", false, "/data/out/2024_25.txt"},
        {"../../notes", true, "/data/out/.._.._notes.xlsx"},
        {"tab\there\nnext", false, "/data/out/tab_here_next.txt"},
        {"back\\slash", true, "/data/out/back_slash.xlsx"},
        {"Ankieta żółta", true, "/data/out/Ankieta żółta.xlsx"},
        {"", true, ""},
        {".", true, ""},
        {"..", false, ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MURExportDefaultFileName(c.Title, c.Workbook, "/data/out"), c.Expected) << c.Title;

    EXPECT_EQ(MURExportChangeKind("/d/r.xlsx", false), "/d/r.txt");
    EXPECT_EQ(MURExportChangeKind("/d/r.txt", true), "/d/r.xlsx");
    // The dot in the folder's name is not taken for an extension: "r" has none, so ".xlsx" is
    // added and "/d.x" stays whole.
    EXPECT_EQ(MURExportChangeKind("/d.x/r", true), "/d.x/r.xlsx");
}

// ---- A report of real tables -------------------------------------------------------------

namespace {

// Two analyses with three computed-looking tables (values set directly), a chart, notes and
// the analyses' comments.
class RepExportTables : public RepExport {
protected:
    void SetUp() override
    {
        RepExport::SetUp();
        SetItems(Rows, "r", 2);
        SetItems(Cols, "c", 3);
        TMURParStats& stats = F.Stats({&TMUZStatCntW::Class()});
        // The statistic has to exist before any table is filled, as every filled cell refers to
        // it.
        Table(F.Table, stats, 1);
        F.Analysis->Number = 1;
        F.Analysis->Notes = "Analysis note";
        // The chart is a child of the first table, so it is listed between that table and the
        // second one, as element 3 of 6.
        auto chart = std::make_unique<TMURRepElemChart>(F.Table, &F.Survey);
        chart->Number = 1;
        F.Table->AddChild(std::move(chart));
        auto second = std::make_unique<TMURRepElemTable>(F.Analysis, &F.Survey);
        Table(static_cast<TMURRepElemTable*>(F.Analysis->AddChild(std::move(second))), stats, 2);
        auto analysis = std::make_unique<TMURRepElemAnalysis>(&F.Report.Root(), &F.Survey);
        analysis->Number = 2;
        analysis->ParList().DataBasedOn = F.Survey.DataBasedOnList().Item(0);
        auto* a2 = static_cast<TMURRepElemAnalysis*>(F.Report.Root().AddChild(std::move(analysis)));
        auto third = std::make_unique<TMURRepElemTable>(a2, &F.Survey);
        Table(static_cast<TMURRepElemTable*>(a2->AddChild(std::move(third))), stats, 1)->Notes = "Third";
    }

    // Lays the table out as two rows by three columns and fills its results by hand in place of a
    // calculation. It returns the table so that a caller can go on to set its notes.
    TMURRepElemTable* Table(TMURRepElemTable* table, TMURParStats& stats, int number)
    {
        table->Number = number;
        table->AddRowParam(&Rows, false);
        table->AddColParam(&Cols, false);
        // The grid has to be built first: the loops below take their bounds and the stored results
        // from it.
        table->BuildGrid(true);
        for (int c = table->FirstDataCol(); c < table->GetColCount(); ++c)
            for (int r = table->FirstDataRow(); r < table->GetRowCount(); ++r)
                if (TMURRes* res = table->StoredResult(c, r)) {
                    // A result has to be marked as defined and given its statistic along with the
                    // value. Cells without a stored result are passed over.
                    res->NotDefined = false;
                    res->Stat = stats.Stats.GetItem(0);
                    // The value tells where it belongs: table number 2, column 3, row 1 gives 231.
                    // A value exported to the wrong cell therefore shows up in a comparison.
                    table->SetCellValue(c, r, 100 * number + 10 * c + r);
                }
        return table;
    }

    // Must stay ahead of Rows and Cols: members are initialised in the order they are declared,
    // and both are made through F.
    TTableFixture F{DemoReportSurvey()};
    TTestLinePar& Rows = F.New<TTestLinePar>();
    TTestLinePar& Cols = F.New<TTestLinePar>();
};

} // namespace

TEST_F(RepExportTables, TextOfTablesChartNotesAndComments)
{
    const auto elems = AllElems(F.Report);
    // Two analyses, three tables and one chart.
    ASSERT_EQ(elems.size(), 6u);
    const std::string file = Folder.File("tables.txt");
    ExportReportToText(file, F.Report, elems, true, false);
    std::string expected = MURRepLinesToText(SummaryLines()) + "Table of contents\r\n\r\n";
    for (std::size_t i = 0; i < elems.size(); ++i)
        expected += std::to_string(i + 1) + ".\t" + elems[i]->GetFullCaption() + "\r\n";
    expected += "\r\n";
    for (TMURRepElem* elem : elems) {
        std::vector<std::string> own;
        elem->ExportToText(own, false);
        expected += MURRepLinesToText(own);
    }
    const std::string text = ReadBytes(file);
    EXPECT_EQ(text, expected);
    // These searches look for fixed texts, because the expected string is built from the elements'
    // own output and would miss a text they all left out.
    EXPECT_NE(text.find("3.\tAnalysis 1 - Chart 1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Analysis note"), std::string::npos);
    EXPECT_NE(text.find("Third"), std::string::npos);
    EXPECT_NE(text.find("Recordset: "), std::string::npos);
}

TEST_F(RepExportTables, EachTableSheetEqualsTheTableExportedAlone)
{
    const auto elems = AllElems(F.Report);
    const std::string file = Folder.File("tables.xlsx");
    ExportReportToExcel(file, F.Report, elems, true, true);
    TQORWorkbookReader reader(file);
    int tables = 0;
    for (TMURRepElem* elem : elems) {
        auto* table = dynamic_cast<TMURRepElemTable*>(elem);
        if (!table)
            continue;
        ++tables;
        TQORExcel alone;
        TQORWorksheet* sheet = nullptr;
        // Without a contents sheet no link is written, so the index 0 has no row to point to.
        // Marks are on, as in the export of the whole report, or the cells would not be
        // comparable.
        table->ExportToExcel(alone, nullptr, true, 0, sheet);
        const std::string aloneFile = Folder.File("alone.xlsx");
        alone.SaveAs(aloneFile);
        TQORWorkbookReader aloneReader(aloneFile);
        // The table's sheet is taken to be the last one of its own workbook. Its number differs
        // from that in the report's workbook, so the two are matched by name.
        const int aloneSheet = aloneReader.SheetCount();
        int found = 0;
        for (int s = 1; s <= reader.SheetCount(); ++s)
            if (reader.SheetName(s) == aloneReader.SheetName(aloneSheet))
                found = s;
        ASSERT_GT(found, 0) << aloneReader.SheetName(aloneSheet);
        EXPECT_EQ(reader.Cells(found), aloneReader.Cells(aloneSheet)) << aloneReader.SheetName(aloneSheet);
        // Two empty sheets would compare equal, so the sheet must also hold something.
        EXPECT_FALSE(reader.Cells(found).empty());
    }
    // Makes sure that the loop compared all three tables and didn't pass by skipping them.
    EXPECT_EQ(tables, 3);
}
