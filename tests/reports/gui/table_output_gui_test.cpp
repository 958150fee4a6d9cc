// The GUI side of a table's output: the copy options dialog with the clipboard, and printing
// through the Qt engine into a PDF file.
#include "reports/rep_table_fixture.h"

#include "reports/gui/copy_dialog.h"
#include "reports/gui/output_hooks.h"
#include "reports/gui/qt_print_engine.h"
#include "reports/rep_table_output.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

#include <regex>

namespace {

// Rows r1, r2; columns c1, c2 with counts; the copy options as at the start of the run.
class RepTableOutputGui : public ::testing::Test {
protected:
    // Builds a 2 by 2 table whose data cells have the grid indexes 2 and 3 both ways. Each value
    // spells its place, 10 * c + r, so column 3, row 2 holds 32 and swapped rows and columns show
    // in a copy.
    void SetUp() override
    {
        SetItems(Rows, "r", 2);
        SetItems(Cols, "c", 2);
        F.Table->AddRowParam(&Rows, false);
        F.Table->AddColParam(&Cols, false);
        TMURParStats& stats = F.Stats({&TMUZStatCntW::Class()});
        F.Table->BuildGrid(true);
        for (int c = 2; c <= 3; ++c)
            for (int r = 2; r <= 3; ++r) {
                TMURRes* res = F.Table->StoredResult(c, r);
                // The results are filled in by hand instead of being computed, so each cell needs
                // its defined flag and a statistic as well as the value.
                res->NotDefined = false;
                res->Stat = stats.Stats.GetItem(0);
                F.Table->SetCellValue(c, r, 10 * c + r);
            }
        F.Table->Notes = "A note";
        // The options outlive a single dialog and test, so they are set here and again in
        // TearDown; otherwise a choice accepted in one test would reach the next.
        MURCopyOptions() = MUROutAll;
        MURInstallQtClipboard();
    }
    void TearDown() override
    {
        SetMURClipboard(nullptr);
        MURCopyOptions() = MUROutAll;
    }

    // The order of the names fixes the meaning of Boxes[i] and of the digits from Checked. The
    // boxes are appended, so a test that opens a second dialog clears Boxes first; the pointers
    // are the form's children and die with it.
    std::unique_ptr<TMURCopyDialogForm> Dialog()
    {
        auto form = CreateForm<TMURCopyDialogForm>(nullptr);
        for (const char* name : {"CopyHeadersCheckBox", "CopyCommentsCheckBox", "CopyNotesCheckBox",
                                 "CopyFullPrecisionCheckBox", "CopyPctCharsCheckBox", "CopySigCharsCheckBox"}) {
            auto* box = form->findChild<QCheckBox*>(name);
            EXPECT_NE(box, nullptr) << name;
            Boxes.push_back(box);
        }
        return form;
    }
    // One digit per box in the order of Boxes; a box that was not found counts as unchecked, so
    // the string keeps its length.
    std::string Checked() const
    {
        std::string s;
        for (QCheckBox* box : Boxes)
            s += box && box->isChecked() ? '1' : '0';
        return s;
    }
    // Copies the whole data area with the options in force and reads the result back from the real
    // clipboard, so both the options and the installed Qt clipboard are exercised.
    std::string CopyData()
    {
        F.Table->CopySelectionToClipboard({2, 2, 3, 3}, TMURCopyDialogForm::GetCopyOptions());
        return QApplication::clipboard()->text().toStdString();
    }

    ScopedLanguage English{"enu"};
    TTableFixture F{DemoReportSurvey()};
    // Rows and Cols are references to objects made by F, so F must stay declared before them:
    // members are initialised in the order of declaration.
    TTestLinePar& Rows = F.New<TTestLinePar>();
    TTestLinePar& Cols = F.New<TTestLinePar>();
    std::vector<QCheckBox*> Boxes;
};

TEST_F(RepTableOutputGui, CopyDialogKeepsTheChoiceForTheRun)
{
    {
        auto form = Dialog();
        EXPECT_EQ(form->windowTitle().toStdString(), "Copy table");
        EXPECT_EQ(form->CopySigCharsCheckBox->text().toStdString(), "Copy &significance markers");
        EXPECT_EQ(form->HelpKeyword(), "TableCopy");
        EXPECT_EQ(Checked(), "111111");
        // With everything checked the copy includes the notes; this is the counterpart of the bare
        // copy after all boxes are cleared.
        EXPECT_NE(CopyData().find("Notes\r\nA note"), std::string::npos);
        for (QCheckBox* box : Boxes)
            box->setChecked(false);
        form->AcceptAction->trigger();
        EXPECT_EQ(form->result(), QDialog::Accepted);
    }
    EXPECT_EQ(TMURCopyDialogForm::GetCopyOptions(), 0);
    // With no options just the values remain, tabs between columns and CR LF after each row: row 2
    // gives 22 and 32, row 3 gives 23 and 33.
    EXPECT_EQ(CopyData(), "22\t32\r\n23\t33\r\n");
    // The form is gone at the end of the block above, so its box pointers must be dropped before
    // Dialog appends the new ones.
    Boxes.clear();
    {
        auto form = Dialog();
        EXPECT_EQ(Checked(), "000000");
        // Cancelling after a change keeps the accepted choice.
        Boxes[0]->setChecked(true);
        Boxes[5]->setChecked(true);
        form->CancelAction->trigger();
        EXPECT_EQ(form->result(), QDialog::Rejected);
    }
    EXPECT_EQ(TMURCopyDialogForm::GetCopyOptions(), 0);
    Boxes.clear();
    {
        auto form = Dialog();
        EXPECT_EQ(Checked(), "000000");
        Boxes[0]->setChecked(true);
        Boxes[4]->setChecked(true);
        form->AcceptAction->trigger();
    }
    // 17 is 1 + 16, bits 0 and 4, which match the positions of the two checked boxes in the list
    // in Dialog.
    EXPECT_EQ(TMURCopyDialogForm::GetCopyOptions(), 17);
}

TEST_F(RepTableOutputGui, CopyDialogInPolish)
{
    // Declared after the fixture's English, so it ends first and the languages are unwound in the
    // reverse order.
    ScopedLanguage polish{"plk"};
    auto form = Dialog();
    EXPECT_EQ(form->windowTitle().toStdString(), "Kopiuj tabelę");
    EXPECT_EQ(form->CopyHeadersCheckBox->text().toStdString(), "Kopiuj &nagłówki kolumn i wierszy");
}

// The number of page objects of a PDF file.
int PdfPages(const std::string& file)
{
    QFile f(QString::fromStdString(file));
    // A file that cannot be opened gives -1, which no page count can equal, so the caller's
    // comparison fails instead of passing by chance.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const std::string data = f.readAll().toStdString();
    // The lookahead refuses a letter after "/Page", so the "/Pages" nodes of the page tree are not
    // counted; "/Type /Page" with or without white space is.
    const std::regex page("/Type\\s*/Page(?![a-zA-Z])");
    return static_cast<int>(std::distance(std::sregex_iterator(data.begin(), data.end(), page), std::sregex_iterator()));
}

// A table too wide and too tall for a small page prints as many pages through the Qt engine as
// the element asks for.
TEST_F(RepTableOutputGui, PrintingToAPdfFile)
{
    SetItems(Rows, "r", 40);
    SetItems(Cols, "c", 20);
    // The fixture built its grid for two rows and two columns, so it is built again for the 40
    // rows and 20 columns.
    F.Table->BuildGrid(true);
    F.Table->WidthsStored = true; // printed at a grid's default widths
    TTempFolder folder;
    const std::string file = folder.File("table.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    printer.setPageSize(QPageSize(QPageSize::A6));
    // Starts at 1 because the painter opens on a first page without NewPage. PrintPage returning
    // true means another page is wanted, so four times true makes five pages.
    int pages = 1;
    {
        // The inner block ends the painter before the file is read: its destructor finishes the
        // PDF, and until then the page objects may not be on disk.
        QPainter painter(&printer);
        TMURQtPrintEngine engine(printer, painter);
        TMURRepPrinter cursor(engine);
        F.Table->BeginPrint();
        while (F.Table->PrintPage(cursor)) {
            cursor.NewPage();
            ++pages;
        }
    }
    EXPECT_GT(pages, 4);
    EXPECT_EQ(PdfPages(file), pages);
}

} // namespace
