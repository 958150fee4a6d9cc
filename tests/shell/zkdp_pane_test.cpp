// The press-audit page: the import of a title's workbook in its three layouts, the grids of
// counts with their totals and means, editing a count, the page's workbook buttons, an import
// inside the running program while a survey is handed over, imported figures through the saved
// file into the audit indicators, and damaged workbooks.
#include "main_form_fixture.h"
#include "manager_fixture.h"

#include "datakit/media/regions.h"
#include "datakit/weights.h"
#include "framework/gui/form.h"
#include "framework/gui/grid.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/shell.h"
#include "framework/workbook.h"
#include "framework/workbook_reader.h"
#include "framework/cmdline.h"
#include "framework/gui/app_instances.h"
#include "framework/gui/master_detail.h"
#include "panes/grids/grid_pane.h"
#include "parameters/global_defs.h"
#include "results/cell_elems.h"
#include "results/press_elems.h"
#include "shell/manager/survey_manager.h"
#include "shell/manager/zkdp_pane.h"
#include "support/biff8_writer.h"
#include "support/lang_fixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <fstream>
#include <variant>

namespace {

// A cell of a fixture workbook: column, row and a number or a text.
struct TBookCell {
    // The number or text kept here decides the type of the cell written, which matters because the
    // import treats a text in place of a count differently from a number.
    int Col;
    int Row;
    std::variant<double, std::string> Value;
};
struct TBookSheet {
    std::string Name;
    std::vector<TBookCell> Cells;
};

// Writes the sheets in the order given, which is also the order the import meets them. A sheet
// without cells is still added, so a book can exist with nothing to read in it.
void WriteBook(const std::string& file, const std::vector<TBookSheet>& sheets)
{
    TQORExcel book(0);
    for (const TBookSheet& s : sheets) {
        TQORWorksheet* sheet = book.AddWorksheet(s.Name);
        for (const TBookCell& c : s.Cells) {
            if (const double* number = std::get_if<double>(&c.Value))
                book.SetNumber(sheet, c.Col, c.Row, *number);
            else
                book.SetText(sheet, c.Col, c.Row, std::get<std::string>(c.Value));
        }
    }
    book.SaveAs(file);
}

// The title-layout row of a wave: the month label, issues, circulation and sales.
std::vector<TBookCell> MonthRow(int row, const std::string& label, double issues, double circulation, double sales)
{
    // The order of the four cells matters too: a test overwrites element 2, the circulation, to
    // spoil it. The arguments run issues, circulation, sales, whereas Add takes circulation before
    // issues.
    return {{1, row, label}, {2, row, issues}, {10, row, circulation}, {16, row, sales}};
}

// Runs the page over a small press survey with scripted answers in place of message boxes. A test
// opens the audit first, adds its records or writes its workbook, and then shows the page; results
// are compared as text through Records and GridText.
class ZKDPTest : public ManagerSurveyTest {
protected:
    void SetUp() override
    {
        ManagerSurveyTest::SetUp();
        // The prompt installed before is kept, so that TearDown can put it back.
        SavedPrompt_ = SetUserPrompt(&Prompt);
    }
    void TearDown() override
    {
        // The page was built on references to the survey and its audit data, so it goes before the
        // base class takes the survey down. The prompt is put back while the scripted one, a
        // member, still exists.
        Pane.reset();
        SetUserPrompt(SavedPrompt_);
        ManagerSurveyTest::TearDown();
    }

    // The press survey with distribution data over the waves.
    void OpenAudit(int waves)
    {
        Open({"", true, true, waves});
        ASSERT_NE(Survey->CirculationData(), nullptr);
    }

    // A record of the title and wave (index), with the weekday (-1: none) or region ("": none).
    void Add(const char* title, int wave, int day, const char* region, int circulation, int issues, int sales)
    {
        // Weekdays count from 0 for Monday, so 4 is Friday. A record without day and region
        // carries the title's figures for the whole wave; regional records carry sales.
        auto elem = std::make_unique<TMURZKDPElem>();
        elem->Title = Title(title);
        elem->Wave = Wave(wave);
        elem->Day = day >= 0 ? elem->Title->GetDays().FindDay(day) : nullptr;
        elem->Region = *region ? GetSurveyPress(Survey.get())->PressRegions()->FindByID(region) : nullptr;
        elem->Circulation = circulation;
        elem->Issues = issues;
        elem->Sales = sales;
        // Ownership passes to the list. This path goes round the page, so a page already shown
        // needs RefreshPage to display the record.
        Audit().Elems().AddNew(std::move(elem));
    }

    // Every record as "title/wave[/day|/region] circulation,issues,sales", in list order.
    std::string Records() const
    {
        // List order is part of the comparison, so a test also fixes where an import puts new
        // records. A Monday record of title b reads "b/w1/d0 300,2,0;".
        std::string text;
        const TMURZKDPList& elems = Audit().Elems();
        for (int i = 0; i < elems.Count(); ++i) {
            const TMURZKDPElem* e = elems.Item(i);
            text += e->Title->ID + "/" + e->Wave->ID;
            if (e->Day)
                text += "/d" + std::to_string(e->Day->Weekday);
            if (e->Region)
                text += "/" + e->Region->ID;
            text += " " + std::to_string(e->Circulation) + "," + std::to_string(e->Issues) + "," +
                    std::to_string(e->Sales) + ";";
        }
        return text;
    }

    // The page on the survey, its titles filled.
    TMURZKDPDetailPane& ShowPage()
    {
        // FormCreate must precede PageActivated, which fills the tree that Choose searches. An
        // earlier page is replaced.
        Pane = std::make_unique<TMURZKDPDetailPane>(nullptr, *Survey, Audit());
        Pane->FormCreate();
        Pane->PageActivated();
        return *Pane;
    }
    void Choose(const char* caption)
    {
        const auto items = Pane->TitlesTreeView->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        // The search covers nested nodes and demands exactly one match. An ASSERT in a helper
        // leaves just the helper, so the calling test goes on after the failure is recorded.
        ASSERT_EQ(items.size(), 1) << caption;
        Pane->TitlesTreeView->setCurrentItem(items.front());
    }
    // The grid's texts, a row per line, cells joined by "|".
    std::string GridText(int tab) const
    {
        // Row 0 is the header and column 0 the captions. The corner cell is empty, which is why
        // each expected text starts with "|".
        std::string text;
        const TMURGridCells& cells = Pane->Cells(tab);
        for (int r = 0; r < cells.Rows(); ++r) {
            for (int c = 0; c < cells.Cols(); ++c)
                text += (c ? "|" : "") + cells.Cell(c, r).Text.toStdString();
            text += "\n";
        }
        return text;
    }
    // Types the text into a cell as the editor hands it over.
    void Type(int tab, int col, int row, const QString& text)
    {
        // Cell takes the column first, but the model's index takes the row first. The flag is
        // checked beforehand because setData is called directly here, without the view that would
        // keep a user out of a read-only cell.
        TMURGridCells& cells = Pane->Cells(tab);
        ASSERT_TRUE(cells.flags(cells.index(row, col)) & Qt::ItemIsEditable) << col << "," << row;
        cells.setData(cells.index(row, col), text, Qt::EditRole);
    }

    // Declared before Prompt and Language_, so it would be destroyed after them; TearDown
    // therefore resets it explicitly.
    std::unique_ptr<TMURZKDPDetailPane> Pane;
    TQORScriptedPrompt Prompt;
    // The expected captions and the comma between thousands depend on English being set.
    ScopedLanguage Language_{"enu"};

private:
    IQORUserPrompt* SavedPrompt_ = nullptr;
};

} // namespace

// Each row has one sheet, and its name picks the layout: a year, "Wydania" with a year, or "Geo"
// with a Roman numeral for the wave. The weekday row is 4 + 7 x wave + day, so row 11 is Monday of
// the second wave and row 15 its Friday. Row 5 is a Tuesday, on which title b has no record, and
// its 7 is passed over.
TEST_F(ZKDPTest, TheImportReadsEachLayoutOnlyWhereItApplies)
{
    const struct {
        const char* Name;
        const char* Title;
        int Waves;
        std::vector<TBookSheet> Sheets;
        const char* Records;
    } cases[] = {
        {"title layout, a month missing keeps the row", "a", 3,
         {{" 2003 ", [] {
               // February is missing, so March stands in row 5. The second wave looks for its
               // label there, does not find it and leaves the row alone; the third wave then reads
               // that same row. The blank inside "mar zec" does not matter, and the negative
               // circulation becomes 0.
               auto cells = MonthRow(4, "stycze\xc5\x84", 4, 1000, 800);
               for (const auto& c : MonthRow(5, "mar zec", 2, -5, 700))
                   cells.push_back(c);
               return cells;
           }()}},
         "a/w1 1000,4,800;a/w3 0,2,700;"},
        {"title layout on a title with weekdays", "b", 2, {{"2003", MonthRow(4, "stycze\xc5\x84", 4, 1000, 800)}}, ""},
        {"a tenth wave has no month label", "a", 10,
         {{"2003", [] {
               // Ten rows are written for ten waves, the tenth with a label of its own because the
               // label table is used for nine. The expected records end with w9.
               std::vector<TBookCell> cells;
               for (int w = 0; w < 10; ++w)
                   for (const auto& c : MonthRow(4 + w, w < 9 ? MURZKDPMonthLabels[static_cast<std::size_t>(w)] : "pa\xc5\xba"
                                                                                                                  "dziernik",
                                                 w + 1, 10, 0))
                       cells.push_back(c);
               return cells;
           }()}},
         "a/w1 10,1,0;a/w2 10,2,0;a/w3 10,3,0;a/w4 10,4,0;a/w5 10,5,0;a/w6 10,6,0;a/w7 10,7,0;a/w8 10,8,0;"
         "a/w9 10,9,0;"},
        {"weekday layout", "b", 2,
         {{"Wydania 2003",
           {{9, 4, 1.0}, {10, 4, 100.0}, {16, 4, 90.0}, {9, 5, 7.0}, {9, 6, 2.0}, {10, 6, 200.0}, {9, 11, 3.0},
            {16, 15, -1.0}}}},
         "b/w1/d0 100,1,90;b/w1/d2 200,2,0;b/w1/d4 0,0,0;b/w2/d0 0,3,0;b/w2/d2 0,0,0;b/w2/d4 0,0,0;"},
        {"weekday layout on a title without weekdays", "a", 2, {{"Wydania 2003", {{9, 4, 1.0}}}}, ""},
        {"regional sales of the fifth wave", "a", 5,
         {{"Geo V 2003", {{2, 2, 11.0}, {2, 3, 22.0}, {2, 4, -3.0}}}}, "a/w5/north 0,0,11;a/w5/south 0,0,22;a/w5/east 0,0,-3;"},
        {"regional sales without a numeral", "a", 5, {{"Geo  2003", {{2, 2, 11.0}}}}, ""},
        {"regional sales of a numeral beyond the waves", "a", 2, {{"Geo III 2003", {{2, 2, 11.0}}}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The number of waves differs from row to row and decides which numerals are valid: "Geo
        // V" needs five waves, and "Geo III" is ignored with two.
        OpenAudit(c.Waves);
        const std::string file = Path("book.xlsx");
        WriteBook(file, c.Sheets);
        TMURZKDPImport(*Survey, Audit(), *Title(c.Title)).ReadWorkbook(TQORWorkbookReader(file));
        EXPECT_EQ(Records(), c.Records);
        // Closing the survey here lets the next row open a new one without the records just
        // imported.
        Survey.reset();
    }
}

// A text where a count belongs stops the reading of its sheet, while the sheets after it are still
// read. Records not reached keep their earlier figures.
TEST_F(ZKDPTest, ACountThatIsNoNumberKeepsTheEarlierFiguresOfItsRecord)
{
    OpenAudit(2);
    Add("a", 0, -1, "", 50, 5, 40);
    Add("a", 1, -1, "", 60, 6, 30);
    Add("a", 1, -1, "north", 70, 0, 20);
    auto month = MonthRow(4, "stycze\xc5\x84", 4, 1000, 800);
    // The February row is sound, yet w2 is expected to stay at 60,6,30: the bad cell in the
    // January row ends the sheet, not just its row.
    for (const auto& c : MonthRow(5, "luty", 9, 9, 9))
        month.push_back(c);
    month[2].Value = std::string("n/a"); // the circulation of January
    // North's 15 is read before the "x" of south. South and east then get no record at all, unlike
    // blank cells, which give records of zeros.
    WriteBook(Path("book.xlsx"), {{"2003", month}, {"Geo II 2003", {{2, 2, 15.0}, {2, 3, std::string("x")}}}});
    TMURZKDPImport(*Survey, Audit(), *Title("a")).ReadWorkbook(TQORWorkbookReader(Path("book.xlsx")));
    // North (read before the bad cell) is replaced, keeping its circulation; the rest stays.
    EXPECT_EQ(Records(), "a/w1 50,5,40;a/w2 60,6,30;a/w2/north 70,0,15;");
}

// Means of circulation and sales are weighted by the issues of each wave, and a mean of issues
// leaves out zero waves. The title a records give (4 x 1,000 + 1 x 2,000) / 5 = 1,200 and, for
// north, (4 x 100 + 1 x 1,500) / 5 = 380.
TEST_F(ZKDPTest, TheGridsShowCountsTotalsAndMeansByLayout)
{
    OpenAudit(2);
    Add("a", 0, -1, "", 1000, 4, 0);
    Add("a", 1, -1, "", 2000, 1, 0);
    Add("a", 0, -1, "north", 0, 0, 100);
    Add("a", 1, -1, "north", 0, 0, 1500);
    Add("a", 0, -1, "east", 0, 0, 50);
    Add("b", 0, 0, "", 300, 2, 0);
    // This record has circulation but no issues. It is expected to weigh as one issue, so the
    // Monday mean is (2 x 300 + 1 x 500) / 3, shown as 367. In the issues grid the zero leaves a
    // blank cell and the mean stays 2.
    Add("b", 1, 0, "", 500, 0, 0);
    Add("b", 0, 4, "", 100, 1, 0);
    ShowPage();
    // A row without figures shows "--" as its mean and blanks for its waves, whereas the total row
    // shows a sum of 0 as "0" and has no mean.
    const struct {
        const char* Title;
        int Tab;
        const char* Text;
    } cases[] = {
        {"Title A", 0, "|Mean|W1|W2\nTotal|3|4|1\n"},
        {"Title A", 1, "|Mean|W1|W2\nTotal|1,200|1,000|2,000\n"},
        {"Title A", 2,
         "|Mean|W1|W2\nRegions|||\nTotal||150|1,500\nNorth|380|100|1,500\nSouth|--||\nEast|50|50|\n"},
        {"Title B", 0, "|Mean|W1|W2\nDays|||\nTotal||3|0\nMonday|2|2|\nWednesday|--||\nFriday|1|1|\n"},
        {"Title B", 1, "|Mean|W1|W2\nDays|||\nTotal||400|500\nMonday|367|300|500\nWednesday|--||\nFriday|100|100|\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Title) + " " + std::to_string(c.Tab));
        Choose(c.Title);
        Pane->InfoPageControl->setCurrentIndex(c.Tab);
        EXPECT_EQ(GridText(c.Tab), c.Text);
    }
}

TEST_F(ZKDPTest, TypedCountsReplaceTheRecordsCountAndZeroRemovesAnEmptyRecord)
{
    OpenAudit(2);
    Add("a", 0, -1, "", 1000, 4, 0);
    ShowPage();
    Choose("Title A");
    Pane->InfoPageControl->setCurrentIndex(1);
    // The separator is changed to a blank to show that typing and display follow the current
    // format settings and not a fixed comma. The old settings are kept for the end of the test.
    TFormatSettings spaced = GetLangManager().FormatSettings();
    const TFormatSettings saved = spaced;
    spaced.ThousandSeparator = ' ';
    GetLangManager().SetFormatSettings(spaced);
    // The steps build on one another. "abc" leaves the count as it was and "-7" counts as 0. The
    // w1 record survives its zero because it still has 4 issues, while w2 was created by the 12
    // alone and disappears when that is cleared. Typing 0 into an empty cell creates nothing.
    const struct {
        QString Typed;
        int Col;
        const char* Cell;
        const char* Records;
    } steps[] = {
        {" 1 234 ", 2, "1 234", "a/w1 1234,4,0;"},
        {"abc", 2, "1 234", "a/w1 1234,4,0;"},
        {"-7", 2, "", "a/w1 0,4,0;"},
        {"12", 3, "12", "a/w1 0,4,0;a/w2 12,0,0;"},
        {"", 3, "", "a/w1 0,4,0;"},
        {"0", 3, "", "a/w1 0,4,0;"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Typed.toStdString());
        // Reset before each step, because every typed text is expected to set the flag, even one
        // that leaves the records as they were.
        Audit().Modified = false;
        Type(1, s.Col, 1, s.Typed);
        EXPECT_EQ(Pane->Cells(1).Cell(s.Col, 1).Text.toStdString(), s.Cell);
        EXPECT_EQ(Records(), s.Records);
        EXPECT_TRUE(Audit().Modified);
    }
    // Put back before the last check, so later tests do not inherit the blank as separator.
    GetLangManager().SetFormatSettings(saved);
    // The mean follows the edits: nothing is left to average.
    EXPECT_EQ(Pane->Cells(1).Cell(1, 1).Text, "--");
}

// The display text and the edit text of a cell differ: "1,234,567" is shown, while the editor
// receives "1234567", the plain digits.
TEST_F(ZKDPTest, TheEditorGetsTheCountWithoutSeparatorsAndDeleteOpensItEmpty)
{
    OpenAudit(2);
    Add("a", 0, -1, "", 1234567, 4, 0);
    ShowPage();
    Choose("Title A");
    Pane->InfoPageControl->setCurrentIndex(1);
    TMURGridCells& cells = Pane->Cells(1);
    EXPECT_EQ(cells.Cell(2, 1).Text, "1,234,567");
    EXPECT_EQ(cells.data(cells.index(1, 2), Qt::EditRole).toString(), "1234567");
    // Captions, the mean and the header are never edited.
    for (const auto& [col, row] : {std::pair{0, 1}, {1, 1}, {2, 0}})
        EXPECT_FALSE(cells.flags(cells.index(row, col)) & Qt::ItemIsEditable) << col << "," << row;
    TQORGrid* grid = Pane->Grid(1);
    Pane->resize(600, 400);
    Pane->show();
    grid->setFocus();
    // Once focused, the grid stands on the first wave's count, past the caption and the mean. The
    // Delete key below depends on this cell being current.
    EXPECT_EQ(grid->currentIndex(), cells.index(1, 2));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // sendEvent delivers the key to the grid at once, so the editor can be checked in the next
    // line without running the event loop.
    QCoreApplication::sendEvent(grid, &del);
    ASSERT_TRUE(grid->IsEditing());
    auto* editor = grid->CellEditor();
    ASSERT_NE(editor, nullptr);
    // The text is read as a Qt property, so the test does not depend on the class of the editor.
    // Empty means that Delete did not carry the old count into it.
    EXPECT_EQ(editor->property("text").toString(), "");
}

// Keys typed into a grid reach the count of the cell the user chose, and no other: right after a
// click on the chosen cell, and on a total, which takes no count.
TEST_F(ZKDPTest, TypedKeysGoToTheChosenCellOnly)
{
    OpenAudit(2);
    // Puts the same three records back before each row, since the typing of the previous row has
    // changed them.
    const auto figures = [this] {
        Audit().Elems().Clear();
        Add("a", 0, -1, "", 0, 4, 0);
        Add("a", 0, -1, "north", 0, 0, 400000);
        Add("a", 0, -1, "south", 0, 0, 300000);
    };
    figures();
    ShowPage();
    Choose("Title A");
    Pane->InfoPageControl->setCurrentIndex(2);
    Pane->resize(700, 400);
    Pane->show();
    TQORGrid* grid = Pane->Grid(2);
    TMURGridCells& cells = Pane->Cells(2);
    // Fixes the row numbers used below: the regions total is row 2 and North is row 3, the first
    // one that takes a count.
    ASSERT_EQ(GridText(2), "|Mean|W1|W2\nRegions|||\nTotal||700,000|0\nNorth|400,000|400,000|\n"
                           "South|300,000|300,000|\nEast|--||\n");
    // The rows for the count expect exactly 42. A lost first digit would give 2, and an editor
    // that kept the old text would give a much larger number. The rows for the total expect no
    // record to change.
    const struct {
        const char* Name;
        int Row; // of wave 1's column
        bool Click;
        const char* Records;
        const char* Cell; // the text of the cell afterwards
    } cases[] = {
        {"a click on the current count, then typing", 3, true, "a/w1 0,4,0;a/w1/north 0,0,42;a/w1/south 0,0,300000;",
         "42"},
        {"typing on the current count", 3, false, "a/w1 0,4,0;a/w1/north 0,0,42;a/w1/south 0,0,300000;", "42"},
        {"typing on the regions total", 2, false, "a/w1 0,4,0;a/w1/north 0,0,400000;a/w1/south 0,0,300000;",
         "700,000"},
        {"a click on the regions total, then typing", 2, true,
         "a/w1 0,4,0;a/w1/north 0,0,400000;a/w1/south 0,0,300000;", "700,000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        figures();
        // The records were replaced behind the page, so the grid has to be filled again before it
        // is used.
        Pane->RefreshPage();
        // Keys typed within the keyboard interval of the last case's would make one word with them.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QApplication::setActiveWindow(Pane.get());
        grid->setFocus();
        // Column 2 is the first wave; column 1 holds the mean.
        const QModelIndex chosen = cells.index(c.Row, 2);
        grid->setCurrentIndex(chosen);
        // Making a cell current may open its editor. It is closed here so that the click or the
        // first key acts on a plain current cell in every row.
        grid->EndEdit();
        if (c.Click)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(chosen).center());
        // "4" begins the count of North: a search by the typed text would take the editor there.
        for (const char key : {'4', '2'})
            QTest::keyClick(QApplication::focusWidget(), key);
        // The keys above and this one go to whatever has the focus at that moment, which may pass
        // from the grid to an editor after the first of them. Return then hands the typed text
        // over.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        grid->EndEdit();
        EXPECT_EQ(Records(), c.Records);
        // The current cell must still be the chosen one, so neither the typing nor the Return may
        // have moved it.
        EXPECT_EQ(grid->currentIndex(), chosen);
        EXPECT_EQ(cells.Cell(2, c.Row).Text.toStdString(), c.Cell);
    }
}

// Choosing a title changes the grid beside the tree. If that grid took the focus, the arrow keys
// would stop walking the titles after the first step.
TEST_F(ZKDPTest, WalkingTheTitlesLeavesTheFocusInTheTree)
{
    OpenAudit(2);
    ShowPage();
    Pane->resize(600, 400);
    Pane->show();
    QApplication::setActiveWindow(Pane.get());
    Pane->TitlesTreeView->setFocus();
    // The grid of each title gets its current cell, but no editor and no focus.
    for (const char* title : {"Title A", "Title B", "Title C"}) {
        SCOPED_TRACE(title);
        Choose(title);
        const int tab = Pane->InfoPageControl->currentIndex();
        // The seventh character is the title's letter. Title B is split by weekdays, so its first
        // count lies below the header, the "Days" caption and the total, in row 3; the other
        // titles have it in row 1.
        EXPECT_EQ(Pane->Grid(tab)->currentIndex(),
                  Pane->Cells(tab).index(title[6] == 'B' ? 3 : 1, 2));
        EXPECT_FALSE(Pane->Grid(tab)->IsEditing());
        EXPECT_EQ(QApplication::focusWidget(), Pane->TitlesTreeView);
    }
}

// Closing an editor hands its text back, so unchanged text must be recognised as no edit.
// Otherwise a walk through empty cells would mark the survey as modified or leave records of
// zeros.
TEST_F(ZKDPTest, AnEditorLeftWithoutTypingChangesNothing)
{
    OpenAudit(2);
    Add("a", 0, -1, "", 1234, 4, 0);
    ShowPage();
    Choose("Title A");
    Pane->resize(600, 400);
    Pane->show();
    // A cell with a count, an empty cell, and a region row's empty cell.
    const struct {
        int Tab;
        int Col;
        int Row;
        const char* Cell;
    } cases[] = {{1, 2, 1, "1,234"}, {1, 3, 1, ""}, {2, 3, 3, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Tab) + ":" + std::to_string(c.Col) + "," +
                     std::to_string(c.Row));
        Pane->InfoPageControl->setCurrentIndex(c.Tab);
        TQORGrid* grid = Pane->Grid(c.Tab);
        TMURGridCells& cells = Pane->Cells(c.Tab);
        grid->EndEdit();
        // Cleared after leaving the previous editor, so the flag checked below can come from this
        // cell alone.
        Audit().Modified = false;
        grid->setCurrentIndex(cells.index(c.Row, c.Col));
        // Making the cell current may already have opened the editor; it is opened by hand just
        // where that did not happen.
        if (!grid->IsEditing()) {
            ASSERT_TRUE(grid->OpenEditor(false));
        }
        grid->EndEdit();
        EXPECT_EQ(cells.Cell(c.Col, c.Row).Text.toStdString(), c.Cell);
        EXPECT_EQ(Records(), "a/w1 1234,4,0;");
        EXPECT_FALSE(Audit().Modified);
    }
}

// The pages are hidden for a node that is no title with figures, and the workbook tab, index 3, is
// hidden for title c, which names no workbook.
TEST_F(ZKDPTest, ThePageShowsTheWorkbookTabOnlyForTitlesWithAWorkbookAndShowAsksFirst)
{
    OpenAudit(2);
    ShowPage();
    Choose("Weekly");
    EXPECT_FALSE(Pane->InfoPageControl->isVisibleTo(Pane.get()));
    Choose("Title C");
    EXPECT_TRUE(Pane->InfoPageControl->isVisibleTo(Pane.get()));
    EXPECT_FALSE(Pane->InfoPageControl->isTabVisible(3));
    Choose("Title A");
    EXPECT_TRUE(Pane->InfoPageControl->isTabVisible(3));
    EXPECT_EQ(Pane->FileLabel->text(), "a.xlsx - file not found");
    EXPECT_FALSE(Pane->ExcelRunButton->isEnabled());
    EXPECT_FALSE(Pane->ExcelImportAllButton->isVisibleTo(Pane.get()));

    // The book needs no figures: its existence on disk is enough to enable the button. RefreshPage
    // is needed because the page does not notice the new file by itself here.
    WriteBook(Path("a.xlsx"), {{"2003", {}}});
    Pane->RefreshPage();
    EXPECT_EQ(Pane->FileLabel->text(), "a.xlsx");
    EXPECT_TRUE(Pane->ExcelRunButton->isEnabled());
    Prompt.Answer(QORIdYes, "a.xlsx");
    Pane->ExcelRunButton->click();
    // The path is compared in its canonical form, which resolves links in the temporary directory.
    // canonical throws when the file does not exist, so it is called after the book is written.
    EXPECT_EQ(Opened, std::vector<std::string>{std::filesystem::canonical(Path("a.xlsx")).string()});
    EXPECT_EQ(Prompt.Remaining(), 0u);
}

// The meaning of No depends on the question. Without earlier figures it refuses the import; with
// them it imports and keeps what the workbook does not replace, and Cancel is the answer that
// changes nothing.
TEST_F(ZKDPTest, TheImportButtonAsksWhetherToClearOrToImport)
{
    OpenAudit(2);
    // February's row where January's is looked for: January is skipped, February read.
    WriteBook(Path("a.xlsx"), {{"2003", MonthRow(4, "luty", 2, 200, 20)}, {"Geo I 2003", {{2, 2, 7.0}}}});
    ShowPage();
    Choose("Title A");
    // After No the w1 record stays, since the workbook has no January, while w2 goes from 300,3,0
    // to 200,2,20. After Yes w1 is gone as well. The regional sheet fills north alone; its blank
    // cells give south and east records of zeros.
    const struct {
        const char* Name;
        bool Earlier;
        int Answer;
        const char* Records;
    } cases[] = {
        {"no figures, No", false, QORIdNo, ""},
        {"no figures, Yes", false, QORIdYes, "a/w2 200,2,20;a/w1/north 0,0,7;a/w1/south 0,0,0;a/w1/east 0,0,0;"},
        {"figures, Cancel", true, QORIdCancel, "a/w1 100,1,0;a/w2 300,3,0;"},
        {"figures, No", true, QORIdNo,
         "a/w1 100,1,0;a/w2 200,2,20;a/w1/north 0,0,7;a/w1/south 0,0,0;a/w1/east 0,0,0;"},
        {"figures, Yes", true, QORIdYes, "a/w2 200,2,20;a/w1/north 0,0,7;a/w1/south 0,0,0;a/w1/east 0,0,0;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The figures of the previous row would change which question is asked, so each row starts
        // from an empty list.
        Audit().Elems().Clear();
        if (c.Earlier) {
            Add("a", 0, -1, "", 100, 1, 0);
            Add("a", 1, -1, "", 300, 3, 0);
        }
        Prompt.Answer(c.Answer, c.Earlier ? "Clear existing ZKDP data for this title before import?"
                                          : "Import ZKDP data for this title?");
        Pane->ExcelImportButton->click();
        EXPECT_EQ(Prompt.Remaining(), 0u);
        EXPECT_EQ(Records(), c.Records);
    }
}

TEST_F(ZKDPTest, AnEditedCountIsSavedWhenTheSurveyCloses)
{
    OpenAudit(2);
    Survey->GlobalZKDPFile = Path("audit.wqt");
    // Creates an empty file, so that the survey has an existing definition file to save into.
    std::ofstream(Survey->GlobalZKDPFile).flush();
    ShowPage();
    Choose("Title B");
    Pane->InfoPageControl->setCurrentIndex(2);
    // Tab 2 is sales and column 3 the second wave. Friday is row 5, after the header, the "Days"
    // caption, the total, Monday and Wednesday.
    Type(2, 3, 5, "4321"); // Friday of the second wave
    // The answer is queued first because CloseQuery asks its question before it returns.
    Prompt.Answer(QORIdYes);
    EXPECT_TRUE(Survey->CloseQuery());
    EXPECT_EQ(Prompt.Remaining(), 0u);
    EXPECT_FALSE(Audit().Modified);

    // The file is read into a separate object, so the checks below see what was saved and not the
    // records still held by the survey.
    TMURZKDP saved(Survey.get());
    ASSERT_TRUE(LoadGlobalDefinition(Survey.get(), Survey->GlobalZKDPFile, saved));
    // One typed count makes one saved record; the other cells of the grid were empty and leave no
    // trace in the file.
    ASSERT_EQ(saved.Elems().Count(), 1);
    const TMURZKDPElem* e = saved.Elems().Item(0);
    EXPECT_EQ(e->Title, Title("b"));
    EXPECT_EQ(e->Wave, Wave(1));
    ASSERT_NE(e->Day, nullptr);
    EXPECT_EQ(e->Day->Weekday, 4);
    EXPECT_EQ(e->Sales, 4321);
}

TEST_F(ZKDPTest, ImportingEveryTitleListsTheTitlesSoldInSomeRegionsOnly)
{
    OpenAudit(2);
    // a sells in the north only, b everywhere; c names no workbook.
    WriteBook(Path("a.xlsx"), {{"Geo II 2003", {{2, 2, 5.0}}}});
    WriteBook(Path("b.xlsx"), {{"Geo II 2003", {{2, 2, 1.0}, {2, 3, 2.0}, {2, 4, 3.0}}}});
    // The old content must be replaced, not added to, for the comparison below to hold.
    std::ofstream(Path("Regions.txt")) << "old";
    ShowPage();
    // The handler is called directly, because the button is not visible on the page.
    Pane->ExcelImportAllButtonClick();
    EXPECT_EQ(Prompt.Remaining(), 0u);
    // Read in binary mode, so the "\r\n" the import writes is compared as it stands on every
    // platform.
    std::ifstream in(Path("Regions.txt"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Title b sold in all three regions and gets no line, though its records are imported like
    // those of a. Blank cells count as no sales, which leaves north alone for a.
    EXPECT_EQ(text, "/* a */ regions = north;\r\n");
    EXPECT_EQ(Records(), "a/w2/north 0,0,5;a/w2/south 0,0,0;a/w2/east 0,0,0;"
                         "b/w2/north 0,0,1;b/w2/south 0,0,2;b/w2/east 0,0,3;");
}

TEST_F(ZKDPTest, AWorkbookThatCannotBeReadShowsTheErrorAndClearsNothing)
{
    OpenAudit(2);
    std::ofstream(Path("a.xlsx")) << "no workbook";
    Add("a", 0, -1, "", 100, 1, 0);
    ShowPage();
    Choose("Title A");
    // Two boxes follow each other: the question about clearing, then the error. Although clearing
    // was agreed to, the record must survive, so the workbook has to be opened successfully before
    // anything is removed.
    Prompt.Answer(QORIdYes, "Clear existing ZKDP data").Answer(QORIdOK);
    Pane->ExcelImportButton->click();
    EXPECT_EQ(Prompt.Remaining(), 0u);
    EXPECT_EQ(Records(), "a/w1 100,1,0;");
}


namespace {

// Answers Yes to the import's question and No to every other box, noting them all.
class TImportPrompt : public IQORUserPrompt {
public:
    // Any other question gets No, such as one about saving when the survey is closed, so the flow
    // goes on without the test having to foresee each box.
    int ShowMsgBox(const std::string& text, const std::string&, unsigned) override
    {
        Shown.push_back(text);
        return text.find("Import ZKDP data for this title?") != std::string::npos ? QORIdYes : QORIdNo;
    }
    std::vector<std::string> Shown;
};

using ZKDPImportInProgram = TMainFormTest;

// The import lets pending events through between the sheets, but what the user or a second
// start asks meanwhile waits: a survey handed over then would close the survey, and the page,
// under the import. The import ends whole and the survey opens afterwards.
TEST_F(ZKDPImportInProgram, ASurveyHandedOverDuringTheImportWaitsForIt)
{
    // This survey is loaded by the program at its start. Its folder also receives a.xlsx, where
    // title a's workbook is looked for.
    const std::filesystem::path press = Root_ / "press.wsv";
    {
        TSurveyFileData data;
        data.DefinitionText = ManagerDefinition({"", true, true, 2});
        data.Date = 45000.5;
        std::vector<TColumns> blocks;
        for (int w = 0; w < 2; ++w)
            blocks.push_back({{"respid", {double(w + 1)}}, {"sex", {1}}, {"ar_a", {0.5}}, {"ar_b", {0.5}}, {"ar_c", {0.5}}});
        data.Recsets.push_back(MakeRecset("resp", blocks));
        WriteSurveyFile(press.string(), data);
    }
    // Sheets enough for the handed-over survey to arrive between two of them.
    std::vector<TBookSheet> sheets = {{"2003", MonthRow(4, "luty", 2, 200, 20)}};
    // These names match none of the three layouts, so the sheets add no figures; they just give
    // the import forty more gaps in which events are let through.
    for (int i = 0; i < 40; ++i)
        sheets.push_back({"Other " + std::to_string(i), {{1, 1, 1.0}}});
    WriteBook((Root_ / "a.xlsx").string(), sheets);
    // Must be set before Run starts the program, which opens the survey named on its command line.
    SetCommandLineArgs(std::vector<std::string>{press.string()});
    TImportPrompt prompt;
    TQORScopedPrompt installed(prompt);
    // Filled inside the running program and checked after it has ended, so a failed check does not
    // depend on the state of the windows.
    std::string during, after;
    std::string records;
    Run(
        [&](TMURAppForm& main) {
            main.ShowProjectManager();
            auto* manager = dynamic_cast<TMURSurveyManagerForm*>(main.ProjectManager());
            ASSERT_NE(manager, nullptr);
            const auto pages = manager->Master->TOCTreeView->findItems("ZKDP data", Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(pages.size(), 1);
            manager->Master->TOCTreeView->setCurrentItem(pages.front());
            // Lets the page chosen in the tree be created and shown before findChild looks for it.
            QCoreApplication::processEvents();
            auto* page = manager->findChild<TMURZKDPDetailPane*>();
            ASSERT_NE(page, nullptr);
            const auto titles = page->TitlesTreeView->findItems("Title A", Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(titles.size(), 1);
            page->TitlesTreeView->setCurrentItem(titles.front());
            ASSERT_TRUE(page->ExcelImportButton->isEnabled());
            TQORAppInstances second(TQORAppInstances::DefaultName());
            // Sent before the click, so the request is already on its way when the import starts
            // and can arrive between two sheets.
            ASSERT_TRUE(second.SendToRunning({QString::fromStdString(Demo_.string())}, QString()));
            // The click returns when the import is over. The file name read next therefore tells
            // whether the other survey got in during the import.
            page->ExcelImportButton->click();
            during = main.ProjectFileName();
            // The records are read just when the press survey is still open; with another survey
            // the cast below would not have the audit data to refer to.
            if (during == press.string()) {
                const TMURZKDP& audit = *dynamic_cast<TMURZKDP*>(main.Survey()->CirculationData());
                for (int i = 0; i < audit.Elems().Count(); ++i)
                    records += audit.Elems().Item(i)->Wave->ID + " " + std::to_string(audit.Elems().Item(i)->Sales) + ";";
            }
            (void)QTest::qWaitFor([&] { return main.ProjectFileName() != press.string(); }, 5000);
            // The wait above runs the event loop for up to five seconds, time for the held-back
            // request to be carried out. If it is not, this is still the press survey and the last
            // check fails.
            after = main.ProjectFileName();
        },
        true);
    EXPECT_EQ(during, press.string());
    // February's label stands in the first month row, so January is skipped and the one record is
    // that of the second wave, with its sales of 20.
    EXPECT_EQ(records, "w2 20;");
    EXPECT_EQ(after, Demo_.string());
}

} // namespace

namespace {

// The audit survey with the circulation and sales indicators, and the cells that show them.
class ZKDPFiguresTest : public ZKDPTest {
protected:
    // Adds four indicators to the press definition before the survey is opened, then gives each
    // wave one respondent who reads each of the three titles with probability 0.5.
    void OpenWithIndicators(int waves)
    {
        RegisterResultElements();
        TSurveyFileData data;
        data.DefinitionText = ManagerDefinition({"", true, true, waves});
        const std::string ar = "columnPrefix = ar_; numeric = 0:1; end;\r\n";
        // The new definitions go right behind the line searched for, which must match the
        // definition text exactly, line end included; the check below stops the test when it does
        // not.
        const std::size_t at = data.DefinitionText.find(ar);
        ASSERT_NE(at, std::string::npos);
        data.DefinitionText.insert(at + ar.size(), "    def indicator id = circ; name = \"Circulation\"; end;\r\n"
                                                   "    def indicator id = sales; name = \"Sales\"; end;\r\n"
                                                   "    def indicator id = ar2circ; name = \"AR/C\"; columnPrefix = ar_; numeric = 0:1; end;\r\n"
                                                   "    def indicator id = ar2sales; name = \"AR/S\"; columnPrefix = ar_; numeric = 0:1; end;\r\n");
        data.Date = 45000.5;
        std::vector<TColumns> blocks;
        for (int w = 0; w < waves; ++w)
            blocks.push_back({{"respid", {double(w + 1)}}, {"sex", {1}}, {"ar_a", {0.5}}, {"ar_b", {0.5}}, {"ar_c", {0.5}}});
        data.Recsets.push_back(MakeRecset("resp", blocks));
        OpenData(data);
        ASSERT_NE(Survey->CirculationData(), nullptr);
    }

    // The value of a cell of the indicator for the title on the weekdays, over every respondent
    // of a population of 1,000; -1 when it cannot be computed.
    double Figure(const char* ind, const char* title, TQORDaySet days)
    {
        // Releases the elements of the previous call. Its cell was local to that call, so nothing
        // refers to them any more.
        Keep_.clear();
        auto titles = std::make_unique<TMURResPressTitles>(Survey.get(), -1, nullptr);
        titles->Titles.push_back({Title(title), days});
        TMURDataBasedOn basedOn(Survey->RecsetList()[0]);
        TMUZWeight population(Survey.get());
        population.Population = 1000;
        TMURRes cell(Survey.get(), &population, &basedOn);
        cell.AddRowElem(std::make_unique<TMURResElemRef>(Survey.get(), Keep(std::move(titles))));
        // Local, but it lives until the function returns, so it outlasts the computation that may
        // use it through indElem.
        TMURSubElemPressInd selection(
            dynamic_cast<TMUZPressInd*>(GetSurveyPress(Survey.get())->PressIndList().FindByID(ind)));
        auto indElem = std::make_unique<TMURResPressInd>(Survey.get(), -1, nullptr);
        indElem->SetSelection(&selection);
        cell.AddLayerElem(std::make_unique<TMURResElemRef>(Survey.get(), Keep(std::move(indElem))));
        cell.AddLayerElem(std::make_unique<TMURResElemRef>(
            Survey.get(), Keep(std::make_unique<TStatElem>(Survey.get(), &Plain_, TMUZStatMediaIndCol::Class(), false))));
        // The respondent numbers run from 1 by wave, so the range 1 to 9 takes in both respondents
        // of the two-wave survey.
        cell.AddColElem(std::make_unique<TMURResElemRef>(
            Survey.get(), Keep(std::make_unique<TRangeElem>(Survey.get(), &Select_, "respid", 1, 9))));
        TMURResManager manager(Survey.get(), &basedOn);
        cell.Compute(&manager);
        // A count or a sum of sales is not negative, so -1 cannot be confused with a computed
        // figure.
        return cell.NotComputable || cell.NotDefined ? -1 : cell.Value;
    }

private:
    // The references in the cell take plain pointers, so the elements are owned here for as long
    // as the cell needs them. The pointers stay valid when the vector grows, because the objects
    // themselves do not move.
    TMURResElem* Keep(std::unique_ptr<TMURResElem> elem)
    {
        Keep_.push_back(std::move(elem));
        return Keep_.back().get();
    }
    TPlainPar Plain_{nullptr};
    TSelectPar Select_{nullptr};
    std::vector<std::unique_ptr<TMURResElem>> Keep_;
};

} // namespace

// Two workbooks as the import expects them, read through the page's button: their figures
// show in the grids, are saved and read back as they stand, and make the audit indicators.
TEST_F(ZKDPFiguresTest, ASoundWorkbookGivesItsFiguresToThePageTheFileAndTheIndicators)
{
    OpenWithIndicators(2);
    Survey->GlobalZKDPFile = Path("audit.wqt");
    std::ofstream(Survey->GlobalZKDPFile).flush();
    // Title a: the months of both waves, regional sales of both; a sheet of other figures with
    // a Polish name and texts where the counts stand is passed over.
    std::vector<TBookCell> months = MonthRow(4, "stycze\xc5\x84", 4, 1234567, 1100000);
    // The blanks in " lu ty " are ignored when the label is compared. The circulation is the
    // largest 32-bit signed number, which checks that it passes through reading, display, saving
    // and sums without being cut.
    for (const auto& c : MonthRow(5, " lu ty ", 6, 2147483647, 987654))
        months.push_back(c);
    // The second regional sheet leaves out the cell for south, so a record of zeros is expected
    // there after the import. That record matters again after saving.
    WriteBook(Path("a.xlsx"),
              {{"Zestawienie \xc5\x82\xc4\x85\x63zne", {{1, 4, std::string("stycze\xc5\x84")}, {2, 4, std::string("x")}}},
               {"2003", months},
               {"Geo I 2003", {{2, 2, 400000.0}, {2, 3, 300000.0}, {2, 4, 200000.0}}},
               {"Geo II 2003", {{2, 2, 410000.0}, {2, 4, 210000.0}}}});
    // Title b on Monday, Wednesday and Friday: issues, circulation and sales per day and wave.
    std::vector<TBookCell> days;
    for (int w = 0; w < 2; ++w)
        for (int d : {0, 2, 4}) {
            // Each wave takes seven rows from row 4 on, one per weekday: Friday of the second wave
            // is 7 + 4 + 4 = 15. The figures differ by day and wave, for example 20,200 for
            // Wednesday of the second, so a value read from a wrong row would show.
            const int row = w * 7 + d + 4;
            days.push_back({9, row, double(1 + d)});
            days.push_back({10, row, 10000.0 * (w + 1) + 100 * d});
            days.push_back({16, row, 9000.0 * (w + 1) + 100 * d});
        }
    WriteBook(Path("b.xlsx"), {{"Wydania 2003", days}});

    ShowPage();
    for (const char* title : {"Title A", "Title B"}) {
        Choose(title);
        // Neither title has figures yet, so each import asks the plain question and not the one
        // about clearing.
        Prompt.Answer(QORIdYes, "Import ZKDP data for this title?");
        Pane->ExcelImportButton->click();
        EXPECT_EQ(Prompt.Remaining(), 0u);
    }
    const std::string records =
        "a/w1 1234567,4,1100000;a/w2 2147483647,6,987654;"
        "a/w1/north 0,0,400000;a/w1/south 0,0,300000;a/w1/east 0,0,200000;"
        "a/w2/north 0,0,410000;a/w2/south 0,0,0;a/w2/east 0,0,210000;"
        "b/w1/d0 10000,1,9000;b/w1/d2 10200,3,9200;b/w1/d4 10400,5,9400;"
        "b/w2/d0 20000,1,18000;b/w2/d2 20200,3,18200;b/w2/d4 20400,5,18400;";
    EXPECT_EQ(Records(), records);

    // The grids; the means of circulation and sales weighted by the issues of their waves:
    // (4 x 1,234,567 + 6 x 2,147,483,647) / 10 and (4 x 400,000 + 6 x 410,000) / 10.
    const struct {
        const char* Title;
        int Tab;
        const char* Text;
    } grids[] = {
        {"Title A", 0, "|Mean|W1|W2\nTotal|5|4|6\n"},
        {"Title A", 1, "|Mean|W1|W2\nTotal|1,288,984,015|1,234,567|2,147,483,647\n"},
        {"Title A", 2,
         "|Mean|W1|W2\nRegions|||\nTotal||900,000|620,000\nNorth|406,000|400,000|410,000\n"
         "South|300,000|300,000|\nEast|206,000|200,000|210,000\n"},
        {"Title B", 0, "|Mean|W1|W2\nDays|||\nTotal||9|9\nMonday|1|1|1\nWednesday|3|3|3\nFriday|5|5|5\n"},
        {"Title B", 1,
         "|Mean|W1|W2\nDays|||\nTotal||30,600|60,600\nMonday|15,000|10,000|20,000\n"
         "Wednesday|15,200|10,200|20,200\nFriday|15,400|10,400|20,400\n"},
        {"Title B", 2,
         "|Mean|W1|W2\nDays|||\nTotal||27,600|54,600\nMonday|13,500|9,000|18,000\n"
         "Wednesday|13,700|9,200|18,200\nFriday|13,900|9,400|18,400\n"},
    };
    // The weighted sum for title a's circulation is 12,889,840,150, beyond 32 bits, though its
    // mean fits. South has sales in one wave alone, and its mean stays 300,000 because the wave
    // with zero is left out.
    for (const auto& g : grids) {
        SCOPED_TRACE(std::string(g.Title) + " " + std::to_string(g.Tab));
        Choose(g.Title);
        Pane->InfoPageControl->setCurrentIndex(g.Tab);
        EXPECT_EQ(GridText(g.Tab), g.Text);
    }

    // Saved as the survey closes and read back as the survey opens: the records with counts.
    Prompt.Answer(QORIdYes, "ZKDP data");
    // The answer Yes makes the closing save the records. They are then cleared, so whatever is
    // found after loading can have come from the file alone.
    ASSERT_TRUE(Survey->CloseQuery());
    Audit().Elems().Clear();
    Survey->LoadCirculationData();
    // The record a/w2/south, all zeros, is no longer there: it was in the list after the import
    // but is not kept by saving and loading.
    EXPECT_EQ(Records(), "a/w1 1234567,4,1100000;a/w2 2147483647,6,987654;"
                         "a/w1/north 0,0,400000;a/w1/south 0,0,300000;a/w1/east 0,0,200000;"
                         "a/w2/north 0,0,410000;a/w2/east 0,0,210000;"
                         "b/w1/d0 10000,1,9000;b/w1/d2 10200,3,9200;b/w1/d4 10400,5,9400;"
                         "b/w2/d0 20000,1,18000;b/w2/d2 20200,3,18200;b/w2/d4 20400,5,18400;");

    // The indicators: every record of the title on the chosen days adds its circulation or its
    // sales, a title with weekdays divided by the number of days chosen.
    const struct {
        const char* Ind;
        const char* Title;
        TQORDaySet Days;
        double Value;
    } figures[] = {
        {"circ", "a", 0, 1234567.0 + 2147483647.0},
        {"sales", "a", 0, 1100000.0 + 987654 + 400000 + 300000 + 200000 + 410000 + 210000},
        {"circ", "b", 0, (10000.0 + 10200 + 10400 + 20000 + 20200 + 20400) / 3},
        {"circ", "b", 0x11, (10000.0 + 10400 + 20000 + 20400) / 2},
        {"sales", "b", 0x04, (9200.0 + 18200) / 1},
        {"circ", "b", 0x02, -1},
        {"circ", "c", 0, -1},
        // The audit figure per estimated reader: each respondent reads a with 0.5, so the
        // readers are 0.5 x 1,000 of the population.
        {"ar2circ", "a", 0, (1234567.0 + 2147483647.0) / (0.5 * 1000)},
        {"ar2sales", "a", 0, (1100000.0 + 987654 + 400000 + 300000 + 200000 + 410000 + 210000) / (0.5 * 1000)},
    };
    for (const auto& f : figures) {
        SCOPED_TRACE(std::string(f.Ind) + " " + f.Title + " " + std::to_string(f.Days));
        // Compares within a few units of the last binary digit, since the divisions by 3 and by
        // the readers need not be exact.
        EXPECT_DOUBLE_EQ(Figure(f.Ind, f.Title, f.Days), f.Value);
    }
}


// However the workbook is damaged, the import names the file and what is wrong, and the
// figures, their modified flag and their saved file stay as they were, even when the user chose
// to clear the title's figures first.
TEST_F(ZKDPTest, ADamagedWorkbookLeavesTheFiguresAndTheirFileAsTheyWere)
{
    OpenAudit(2);
    Survey->GlobalZKDPFile = Path("audit.wqt");
    std::ofstream(Survey->GlobalZKDPFile).flush();
    Add("a", 0, -1, "", 100, 1, 0);
    Add("b", 0, 0, "", 300, 2, 0);
    // Set by hand because Add does not go through the page. The flag is what makes CloseQuery ask
    // and save, which produces the file to compare with.
    Audit().Modified = true;
    Prompt.Answer(QORIdYes, "ZKDP data");
    ASSERT_TRUE(Survey->CloseQuery());
    const auto read = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string saved = read(Survey->GlobalZKDPFile);
    // An empty file would make the final comparison pass without proving anything.
    ASSERT_FALSE(saved.empty());

    WriteBook(Path("good.xlsx"), {{"2003", MonthRow(4, "stycze\xc5\x84", 4, 1000, 800)}});
    const std::string good = read(Path("good.xlsx"));
    TBiff8Writer xls;
    xls.AddSheet("2003");
    xls.SetText(1, 4, "stycze\xc5\x84");
    xls.SetNumber(2, 4, 3);
    std::string noBof = xls.Build();
    // Changes a single byte where the first record begins, so the length and everything else stay
    // those of a readable file.
    noBof[512] = '\x7F';
    const struct {
        const char* Name;
        std::string Bytes;
        const char* Message;
    } cases[] = {
        {"an empty file", "", "is not a workbook"},
        {"a text", "Nak\xc5\x82\x61\x64 2003\r\n", "is not a workbook"},
        {"half a package", good.substr(0, good.size() / 2), "is damaged"},
        {"a cut .xls", xls.Build().substr(0, 700), "Cannot read workbook"},
        {"an .xls without its first record", noBof, "Cannot read workbook"},
    };
    ShowPage();
    Choose("Title A");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The temporary stream is closed at the end of the statement, so the whole content is on
        // disk before the page looks at the file. All the contents carry the .xlsx name, the .xls
        // ones too.
        std::ofstream(Path("a.xlsx"), std::ios::binary | std::ios::trunc) << c.Bytes;
        Pane->RefreshPage();
        // Yes is the harder answer here: the user has agreed to clear, and still nothing may be
        // removed until the workbook has proved readable. The second answer closes the error box,
        // whose text must hold the row's message.
        Prompt.Answer(QORIdYes, "Clear existing ZKDP data for this title before import?").Answer(QORIdOK, c.Message);
        Pane->ExcelImportButton->click();
        EXPECT_EQ(Prompt.Remaining(), 0u);
        EXPECT_NE(Prompt.Shown().back().Text.find(Path("a.xlsx")), std::string::npos) << Prompt.Shown().back().Text;
        EXPECT_EQ(Records(), "a/w1 100,1,0;b/w1/d0 300,2,0;");
        // The flag was cleared by the save at the start, so a failed import that touched the
        // records and put them back would still show here.
        EXPECT_FALSE(Audit().Modified);
        EXPECT_EQ(GridText(0), "|Mean|W1|W2\nTotal|1|1|\n");
    }
    // With nothing modified there is no question to answer, so none is queued, and the saved file
    // must still equal its first copy byte for byte.
    EXPECT_TRUE(Survey->CloseQuery());
    EXPECT_EQ(read(Survey->GlobalZKDPFile), saved);
}
