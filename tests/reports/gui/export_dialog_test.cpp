// The export dialog and the copy/move dialog, offscreen with scripted file dialogs and
// answers.
#include "reports/rep_table_fixture.h"

#include "framework/dialogs.h"
#include "framework/files.h"
#include "framework/prompt.h"
#include "framework/shell.h"
#include "framework/workbook.h"
#include "reports/gui/copy_move_dialog.h"
#include "reports/gui/export_dialog.h"
#include "reports/rep_export.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// An element that only a workbook can take, as a chart.
class TSheetOnlyElem : public TMURRepElem {
public:
    using TMURRepElem::TMURRepElem;
    // The text carries both languages; under the fixture's English the chart with Number 1 is
    // listed as "Chart 1".
    std::string GetKindCaption() const override { return "<PLK>Wykres<ENU>Chart"; }
    std::string GetKindName(bool shortForm) const override { return shortForm ? "<PLK>W<ENU>C" : "<PLK>Wykres<ENU>Chart"; }
    // Makes the dialog leave this element out of its list while the text kind is chosen.
    bool CanExportToText() const override { return false; }
    // Hands the new sheet back through the reference parameter, named by the element's path, so
    // the workbook export has a real sheet for the chart.
    void ExportToExcel(TQORExcel& workbook, TQORWorksheet*, bool, int, TQORWorksheet*& sheet) const override
    {
        sheet = workbook.AddWorksheet(GetPathName(false));
    }
};

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string, which differs from the "old" content the tests look for.
std::string ReadBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The report of the table fixture: an analysis with a 2 x 2 table and a chart under it, and
// a second table that is 300 columns wide when asked for.
class RepExportDialog : public ::testing::Test {
protected:
    // Builds the report tree and puts the state shared between dialogs into a known condition: the
    // remembered layout, the last folder and the shell opener.
    void SetUp() override
    {
        SetItems(Rows, "r", 2);
        SetItems(Cols, "c", 2);
        F.Table->AddRowParam(&Rows, false);
        F.Table->AddColParam(&Cols, false);
        F.Stats({&TMUZStatCntW::Class()});
        F.Table->BuildGrid(true);
        F.Table->Number = 1;
        F.Analysis->Number = 1;
        // The chart hangs under the table, not the analysis. AddChild takes over the element and
        // returns the pointer that the tests keep.
        auto chart = std::make_unique<TSheetOnlyElem>(F.Table, &F.Survey);
        chart->Number = 1;
        Chart = static_cast<TMURRepElem*>(F.Table->AddChild(std::move(chart)));
        auto wide = std::make_unique<TMURRepElemTable>(F.Analysis, &F.Survey);
        Wide = static_cast<TMURRepElemTable*>(F.Analysis->AddChild(std::move(wide)));
        Wide->Number = 2;
        Wide->AddRowParam(&Rows, false);
        Wide->AddColParam(&WideCols, false);
        // The items are filled in after the parameter joins the table but before BuildGrid, which
        // lays out the columns from them. The wide table test repeats this pair of steps with 300
        // items.
        SetItems(WideCols, "w", 2);
        Wide->BuildGrid(true);
        // The layout is remembered from one dialog to the next, so it is reset both here and in
        // TearDown to keep the tests independent of their order.
        MURExportDlgLayout() = TMURExportDlgLayout{};
        // Default file names are formed in the last used folder, which places the exports in the
        // temporary one.
        SetLastDialogDir(Folder.File(""));
        // Records what would be opened and reports success, so no outside program starts. The
        // lambda holds this fixture, so TearDown must put the earlier opener back before the
        // fixture is gone.
        SavedOpener = SetShellOpener([this](const std::string& target, bool) {
            Opened.push_back(target);
            return true;
        });
    }
    void TearDown() override
    {
        SetShellOpener(SavedOpener);
        MURExportDlgLayout() = TMURExportDlgLayout{};
    }

    std::vector<TMURRepElem*> All() const { return {F.Analysis, F.Table, Chart, Wide}; }

    // Creates a dialog over all four elements with the given ones checked. List then points into
    // this newest form, so Listed() describes the last dialog created and may be called only while
    // that one exists.
    std::unique_ptr<TMURExportDialogForm> Dialog(std::vector<TMURRepElem*> selected)
    {
        auto form = CreateForm<TMURExportDialogForm>(nullptr, selected, All(), &F.Report);
        form->resize(500, 400);
        List = form->findChild<QTreeWidget*>("ExportRepElemListView");
        EXPECT_NE(List, nullptr);
        return form;
    }
    // The result is returned, so a fatal assertion cannot be used here; a missing widget is
    // reported by its name instead.
    template <class T>
    static T* Find(QWidget* form, const char* name)
    {
        auto* w = form->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Triggers the action behind the button, which runs its handlers and flips it if it is
    // checkable, without the dialog having to be shown.
    static void Click(QWidget* form, const char* name) { Find<QToolButton>(form, name)->defaultAction()->trigger(); }

    // The listed captions, each followed by "+" when checked and "!" with the warning.
    std::string Listed() const
    {
        std::string s;
        for (int i = 0; i < List->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = List->topLevelItem(i);
            s += (i ? "," : "") + item->text(0).toStdString() + (item->checkState(0) == Qt::Checked ? "+" : "") +
                 (TMURExportDialogForm::ItemHasWarning(item) ? "!" : "");
        }
        return s;
    }

    // Set before the members below it, so the captions made while they are built and used are
    // English.
    ScopedLanguage English{"enu"};
    // Must stay above the three parameters, which are obtained from it during member
    // initialisation.
    TTableFixture F{DemoReportSurvey()};
    TTestLinePar& Rows = F.New<TTestLinePar>();
    TTestLinePar& Cols = F.New<TTestLinePar>();
    TTestLinePar& WideCols = F.New<TTestLinePar>();
    TMURRepElem* Chart = nullptr;
    TMURRepElemTable* Wide = nullptr;
    QTreeWidget* List = nullptr;
    TTempFolder Folder;
    TQORScriptedPrompt Prompt;
    // Declared after the prompt it refers to, so it is undone first on destruction. The file
    // dialogs below follow the same order.
    TQORScopedPrompt ScopedPrompt{Prompt};
    TQORScriptedFileDialog Files;
    TQORScopedFileDialogService ScopedFiles{Files};
    std::vector<std::string> Opened;
    TQORShellOpener SavedOpener;
};

} // namespace

// OK needs two things, a file name and at least one checked element; the test supplies and removes
// them one at a time.
TEST_F(RepExportDialog, WithoutTitleOkWaitsForAFile)
{
    auto form = Dialog({F.Analysis, F.Table});
    // The report has no title here, so no name is proposed and the label shows a prompt text in
    // its place.
    EXPECT_EQ(form->FileName(), "");
    EXPECT_EQ(Find<QLabel>(form.get(), "ExportFileNameLabel")->text().toStdString(), "Export report...");
    EXPECT_EQ(Listed(), "Analysis 1+,Analysis 1 - Table 1+,Chart 1,Analysis 1 - Table 2");
    EXPECT_FALSE(form->AcceptAction->isEnabled());

    const std::string file = Folder.File("out.xlsx");
    // The answer is queued before the click, because the file dialog is answered while the click
    // is still being handled.
    Files.Choose(TQORFileDialogRequest::Save, {file});
    Find<QPushButton>(form.get(), "ExportGetFileButton")->click();
    ASSERT_EQ(Files.Shown().size(), 1u);
    const TQORFileDialogRequest& request = Files.Shown()[0];
    EXPECT_EQ(request.Title, "Export report");
    EXPECT_EQ(request.DefaultExt, "xlsx");
    ASSERT_FALSE(request.Filters.empty());
    EXPECT_EQ(request.Filters[0].Patterns, TDynStringArr{"*.xlsx"});
    // The file dialog must not ask about overwriting, since the export dialog asks that itself on
    // OK; otherwise the user would be asked twice.
    EXPECT_EQ(request.Options & QORDlgOverwritePrompt, 0u);
    EXPECT_EQ(form->FileName(), file);
    EXPECT_TRUE(form->AcceptAction->isEnabled());
    EXPECT_TRUE(Find<QLabel>(form.get(), "ExportProgressLabel")->isEnabled());

    // Nothing checked: OK is disabled again; all and inverted.
    Click(form.get(), "ExportSelNonToolButton");
    EXPECT_FALSE(form->AcceptAction->isEnabled());
    Click(form.get(), "ExportSelInvToolButton");
    EXPECT_EQ(Listed(), "Analysis 1+,Analysis 1 - Table 1+,Chart 1+,Analysis 1 - Table 2+");
    EXPECT_TRUE(form->AcceptAction->isEnabled());
    // With all four checked, clearing the first and inverting leaves just the first one checked,
    // which shows that each mark is flipped on its own.
    List->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    Click(form.get(), "ExportSelInvToolButton");
    EXPECT_EQ(Listed(), "Analysis 1+,Analysis 1 - Table 1,Chart 1,Analysis 1 - Table 2");
}

// Switching to text removes the chart from the list, but its mark has to survive until the
// workbook kind is chosen again.
TEST_F(RepExportDialog, TextHidesChartsAndKeepsEveryMark)
{
    // The slash cannot stand in a file name and becomes an underscore, giving a_b.xlsx.
    F.Report.Title = "a/b";
    auto form = Dialog({F.Analysis, Chart, Wide});
    EXPECT_EQ(form->FileName(), Folder.File("a_b.xlsx"));
    EXPECT_EQ(Listed(), "Analysis 1+,Analysis 1 - Table 1,Chart 1+,Analysis 1 - Table 2+");
    Click(form.get(), "ExportToTXTToolButton");
    EXPECT_FALSE(form->IsWorkbook());
    EXPECT_EQ(form->FileName(), Folder.File("a_b.txt"));
    EXPECT_EQ(Listed(), "Analysis 1+,Analysis 1 - Table 1,Analysis 1 - Table 2+");
    // Without the chart the rows move up: row 2 is now Table 2, which is row 3 in the workbook
    // list. The marks changed here must reach the right elements after switching back.
    List->topLevelItem(1)->setCheckState(0, Qt::Checked);
    List->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    Click(form.get(), "ExportToXLSToolButton");
    EXPECT_EQ(form->FileName(), Folder.File("a_b.xlsx"));
    // The chart is checked again although it was not listed in between, and both tables carry the
    // marks set in the text list.
    EXPECT_EQ(Listed(), "Analysis 1+,Analysis 1 - Table 1+,Chart 1+,Analysis 1 - Table 2");
}

TEST_F(RepExportDialog, WideTableShowsTheWarningForBothKinds)
{
    {
        // The inner block ends this dialog before the table is rebuilt, so the width is judged
        // afresh by the next one.
        auto form = Dialog({});
        // The form is not shown in this test, so isVisible would be false in any case; isVisibleTo
        // tells whether the panel would appear along with the form.
        EXPECT_FALSE(Find<QFrame>(form.get(), "ExportWarningPanel")->isVisibleTo(form.get()));
    }
    SetItems(WideCols, "w", 300);
    Wide->BuildGrid(true);
    // Guards the setup: the warning is expected only because the table really is wider than 256
    // columns.
    ASSERT_GT(Wide->GetVisibleColCount(), 256);
    auto form = Dialog({});
    // Nothing is selected, yet the warning is shown: it depends on the listed tables, not on the
    // checked ones.
    EXPECT_EQ(Listed(), "Analysis 1,Analysis 1 - Table 1,Chart 1,Analysis 1 - Table 2!");
    EXPECT_TRUE(Find<QFrame>(form.get(), "ExportWarningPanel")->isVisibleTo(form.get()));
    Click(form.get(), "ExportToTXTToolButton");
    EXPECT_EQ(Listed(), "Analysis 1,Analysis 1 - Table 1,Analysis 1 - Table 2!");
    EXPECT_TRUE(Find<QFrame>(form.get(), "ExportWarningPanel")->isVisibleTo(form.get()));
}

// Follows three dialogs in a row through the questions asked on OK and the settings that pass from
// one dialog to the next.
TEST_F(RepExportDialog, OverwriteAndOpenQuestions)
{
    F.Report.Title = "report";
    auto form = Dialog({F.Analysis, F.Table, Chart});
    Click(form.get(), "ExportTOCToolButton"); // off
    const std::string file = form->FileName();
    // The temporary stream is closed at the end of this statement, so the old content is on disk
    // before the export looks at the file.
    std::ofstream(file) << "old";

    // No to overwriting keeps the dialog open and the file.
    Prompt.Answer(QORIdNo, "Overwrite it?");
    form->AcceptAction->trigger();
    // Rejected is also the initial result of a dialog, so this shows that OK did not complete. The
    // used-up answer below shows that the question was really asked.
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_EQ(Prompt.Remaining(), 0u);

    // Yes, then No to opening: the workbook is written, the dialog closes, nothing opens.
    std::vector<int> positions;
    // Connected before OK is triggered, because the export runs to its end within the trigger and
    // the steps could not be observed afterwards.
    auto* bar = Find<QProgressBar>(form.get(), "ExportProgressProgressBar");
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) { positions.push_back(value); });
    // Two questions are expected in this order: overwriting, which must name the file in quotes,
    // and then opening.
    Prompt.Answer(QORIdYes, "\"" + file + "\"").Answer(QORIdNo, "Open output file");
    form->AcceptAction->trigger();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // One step for each of the three exported elements, the analysis included.
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_EQ(form->ExportElems(), (std::vector<TMURRepElem*>{F.Analysis, F.Table, Chart}));
    // The overwritten file is kept as a backup, with a tilde placed before the extension.
    EXPECT_EQ(ReadBytes(Folder.File("report.~xlsx")), "old");
    EXPECT_TRUE(Opened.empty());
    EXPECT_NE(Find<QLabel>(form.get(), "ExportProgressLabel")->text().toStdString().find("Exporting... "),
              std::string::npos);

    // The next dialog starts from the last kind and options; Yes to opening opens the file
    // without a second question.
    EXPECT_TRUE(MURExportDlgLayout().Workbook);
    // The contents option was switched off at the start of the test, and the finished export has
    // stored it.
    EXPECT_FALSE(MURExportDlgLayout().Contents);
    auto next = Dialog({F.Table});
    EXPECT_FALSE(Find<QToolButton>(next.get(), "ExportTOCToolButton")->isChecked());
    EXPECT_TRUE(Find<QToolButton>(next.get(), "ExportSigToolButton")->isChecked());
    EXPECT_TRUE(Find<QToolButton>(next.get(), "ExportToXLSToolButton")->isChecked());
    Click(next.get(), "ExportToTXTToolButton");
    const std::string text = next->FileName();
    // Only the opening question is scripted: the text file has another extension and does not
    // exist yet, so nothing is overwritten.
    Prompt.Answer(QORIdYes, "Open output file");
    next->AcceptAction->trigger();
    EXPECT_EQ(Opened, std::vector<std::string>{text});
    EXPECT_EQ(Prompt.Remaining(), 0u);
    EXPECT_FALSE(MURExportDlgLayout().Workbook);
    // The text kind carries over from the second dialog even though this one has no element
    // selected.
    auto third = Dialog({});
    EXPECT_TRUE(Find<QToolButton>(third.get(), "ExportToTXTToolButton")->isChecked());
    third->reject();
}

// A failed export raises its error with the dialog still open, which then shows again that
// nothing is being exported; a folder of the output file's name is not offered for
// overwriting.
TEST_F(RepExportDialog, FailedExportLeavesTheDialogReady)
{
    F.Report.Title = "report";
    // Each kind has its own extension, so the second round blocks a new path and does not meet the
    // folder left by the first.
    for (const char* kind : {"ExportToXLSToolButton", "ExportToTXTToolButton"}) {
        SCOPED_TRACE(kind);
        auto form = Dialog({F.Analysis, F.Table});
        Click(form.get(), kind);
        const std::string target = form->FileName();
        // A folder under the output name makes the writing fail whatever rights the user has.
        std::filesystem::create_directory(target);
        auto* bar = Find<QProgressBar>(form.get(), "ExportProgressProgressBar");
        int highest = 0;
        // The bar is back at 0 after the failure, so the highest value has to be caught while the
        // export runs.
        QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) { highest = std::max(highest, value); });
        try {
            // Called directly and not through the action, because an exception must not travel
            // through Qt's signal handling on its way to this catch.
            form->accept();
            ADD_FAILURE() << "the export into a folder succeeded";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), 5);
        }
        EXPECT_EQ(Prompt.Remaining(), 0u);
        EXPECT_EQ(form->result(), QDialog::Rejected);
        EXPECT_TRUE(std::filesystem::is_directory(target));
        // Both selected elements were counted, so the error arises no earlier than the last of
        // them.
        EXPECT_EQ(highest, 2);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(Find<QLabel>(form.get(), "ExportProgressLabel")->text().toStdString(), "Press OK to start exporting");
        EXPECT_TRUE(Opened.empty());
        form->reject();
    }
}

// The label gives up part of the name when the form is narrow and shows the whole of it when there
// is room.
TEST_F(RepExportDialog, FileNameIsShortenedToTheLabel)
{
    F.Report.Title = "A rather long report title for the label";
    auto form = Dialog({F.Table});
    auto* label = Find<QLabel>(form.get(), "ExportFileNameLabel");
    form->show();
    form->resize(900, 400);
    // The layout and resize events have to be handled before the label has its final width and
    // text. The same is needed after the second resize.
    QApplication::processEvents();
    EXPECT_EQ(label->text().toStdString(), form->FileName());
    form->resize(200, 400);
    QApplication::processEvents();
    const std::string shown = label->text().toStdString();
    EXPECT_LT(shown.size(), form->FileName().size());
    // The cut is marked by three plain dots, not by the single ellipsis character.
    EXPECT_NE(shown.find("..."), std::string::npos);
    EXPECT_LT(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    form->hide();
}

// When the dialog first shows, the label is as wide as its layout makes it: a name that fits
// is shown whole, so that the user sees the folder the export goes to.
TEST_F(RepExportDialog, FileNameFitsTheLabelAsShownFirst)
{
    F.Report.Title = "R";
    auto form = Dialog({F.Table});
    auto* label = Find<QLabel>(form.get(), "ExportFileNameLabel");
    form->resize(1000, 400);
    form->show();
    QApplication::processEvents();
    const QString full = QString::fromStdString(form->FileName());
    // A precondition: if the temporary folder's path were too long for the label, the comparison
    // below would say nothing about the dialog.
    ASSERT_LT(label->fontMetrics().horizontalAdvance(full), label->width()) << full.toStdString();
    EXPECT_EQ(label->text().toStdString(), form->FileName());
    form->hide();
}

// ---- Copy and move dialog ----------------------------------------------------------------

namespace {

class RepCopyMoveDialog : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestParameters(); }
    // The providers capture local variables of the test bodies by reference, so none may stay
    // installed once a test is over.
    void TearDown() override { SetMURChildWindowProvider({}); }

    // Builds a report with one analysis per title, in the given order; an empty list gives a
    // report without analyses.
    std::unique_ptr<TMURRep> Report(const std::vector<std::string>& titles)
    {
        auto report = std::make_unique<TMURRep>(&DemoReportSurvey());
        for (const std::string& title : titles) {
            auto analysis = std::make_unique<TMURRepElemAnalysis>(&report->Root(), &DemoReportSurvey());
            analysis->SetTitle(title);
            report->Root().AddChild(std::move(analysis));
        }
        return report;
    }

    std::string Items(QListWidget* list) const
    {
        std::string s;
        for (int i = 0; i < list->count(); ++i)
            s += (i ? "," : "") + list->item(i)->text().toStdString();
        return s;
    }

    ScopedLanguage English{"enu"};
    // Bare widgets are enough, as the tests only compare their addresses with the window the
    // dialog returns.
    QWidget Manager, WindowA, WindowB;
};

} // namespace

// Checks which windows are offered, what is selected at first, and how the target follows the two
// lists.
TEST_F(RepCopyMoveDialog, ListsReportWindowsAndTheirAnalyses)
{
    auto a = Report({"A1", "A2"});
    auto b = Report({"B1"});
    SetMURChildWindowProvider([&] {
        return std::vector<TMURChildWindowInfo>{{&Manager, false, "Survey manager", nullptr},
                                                {&WindowA, true, "/r/a.wrp", a.get()},
                                                {&WindowB, true, "/r/b.wrp", b.get()}};
    });
    auto form = CreateForm<TMURCopyMoveDialog_Form>(nullptr, &WindowB);
    auto* combo = form->findChild<QComboBox*>("Report_ComboBox");
    auto* list = form->findChild<QListWidget*>("Analysis_ListBox");
    ASSERT_TRUE(combo && list);
    // Three windows are provided, but the survey manager is not marked as a report window and
    // carries no report, so two remain.
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0).toStdString(), "/r/a.wrp");
    // The window passed to the dialog is preselected, which is the second entry here and not
    // simply the first.
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(form->GetTargetWindow(), &WindowB);
    EXPECT_EQ(form->GetTargetReport(), b.get());
    EXPECT_EQ(Items(list), "B1,(move to the end)");
    EXPECT_EQ(form->GetTargetAnalysis(), b->Root().GetChild(0));
    // The first analysis is selected at the start, so the target is the place of B1.
    EXPECT_EQ(form->GetTargetIndex(), 0);
    EXPECT_FALSE(form->IsCopy());

    // Choosing the other report refills the list with its analyses, followed by the entry for the
    // end.
    combo->setCurrentIndex(0);
    EXPECT_EQ(Items(list), "A1,A2,(move to the end)");
    list->setCurrentRow(2);
    // The last entry stands for no analysis, so the pointer is null while the index 2 equals the
    // number of analyses, the position after the last.
    EXPECT_EQ(form->GetTargetAnalysis(), nullptr);
    EXPECT_EQ(form->GetTargetIndex(), 2);
    form->findChild<QCheckBox*>("Copy_CheckBox")->setChecked(true);
    EXPECT_TRUE(form->IsCopy());
    EXPECT_GE(form->minimumWidth(), 293);
}

// With no analyses, the entry for the end is all that is listed, and the target analysis is null
// from the start.
TEST_F(RepCopyMoveDialog, OneReportWindowAlone)
{
    auto a = Report({});
    SetMURChildWindowProvider([&] {
        return std::vector<TMURChildWindowInfo>{{&WindowA, true, "/r/a.wrp", a.get()}};
    });
    auto form = CreateForm<TMURCopyMoveDialog_Form>(nullptr, &WindowA);
    auto* combo = form->findChild<QComboBox*>("Report_ComboBox");
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(Items(form->findChild<QListWidget*>("Analysis_ListBox")), "(move to the end)");
    EXPECT_EQ(form->GetTargetAnalysis(), nullptr);
}
