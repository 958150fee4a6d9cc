// The sort dialog over the keys of a table of the demo survey: a new key, priorities, Cancel
// (by the button, Esc and the window's close button) and OK, the splitter kept for the run,
// and the letters that name the keys' lines where columns are hidden.
#include "reports/rep_table_fixture.h"

#include "framework/gui/form.h"
#include "parameters/question_par.h"
#include "results/res_sort.h"
#include "results/selectors.h"
#include "shell/report/sort_dialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Drives the sort dialog through its real widgets and checks the effect on the key lists of a
// small cross table. The fixture builds the table once for each test; a test adds keys to it,
// opens the dialog over that same table, clicks or drags, and reads the result back from the
// table's sort parameters and the dialog's lists. The dialog edits the table's keys while it is
// open, so results can be read before it closes. Half[0] lists the column keys and Half[1] the row
// keys. The splitter ratio lives outside the dialog and is shared by the dialogs of a run.
class SortDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Wraps one survey question in a parameter object and hands its ownership to the fixture,
        // so the returned reference stays usable after the lambda ends.
        auto question = [&](const char* id) -> TMURParDefQuestions& {
            auto par = std::make_unique<TMURParDefQuestions>(&F.Survey);
            par->Questions.push_back(F.Survey.Data()->FindQuestion(id, false));
            return F.Add(std::move(par));
        };
        F.Table->AddRowParam(&question("sex"), false);
        F.Table->AddColParam(&question("tvhours"), false);
        // The grid has to exist before its labels can be set; the column letters checked in the
        // last test come from these labels.
        F.Table->BuildGrid(true);
        F.Table->SetGridLabels();
    }

    // A column key on the stored data column, ascending.
    void AddColKey(int storedCol, int order = MURSortAscending)
    {
        // A column key orders the rows, hence the rows orientation for an entry of ColKeys. Row
        // keys are the mirror case: columns orientation, stored in RowKeys.
        F.Table->SortParams().ColKeys->Add(F.Table->CreateSortKey(MURSortOrientRows, storedCol, order));
    }
    std::unique_ptr<TMURSortDialog_Form> Open(std::unique_ptr<TMURSortDataInfo> newKey = nullptr)
    {
        return CreateForm<TMURSortDialog_Form>(nullptr, std::move(newKey), *F.Table);
    }
    // The key lines of the list in order, "line:order".
    std::string Keys() const
    {
        std::string s;
        const TMURSortDataInfoList& keys = *F.Table->SortParams().ColKeys;
        for (int i = 0; i < keys.Count(); ++i)
            s += (i ? " " : "") + std::to_string(keys.GetSortDataInfo(i)->MatchedLine) + ":" +
                 std::to_string(keys.GetSortDataInfo(i)->SortOrder);
        return s;
    }
    static int SelectedRow(const QTreeWidget* view)
    {
        const QList<QTreeWidgetItem*> selected = view->selectedItems();
        // Gives -1 when nothing is selected, which no expected row index can match.
        return selected.isEmpty() ? -1 : view->indexOfTopLevelItem(selected.front());
    }

    // Declared before the table fixture because members are built in order: English is already set
    // when the table is made, and is released after it.
    ScopedLanguage English{"enu"};
    TTableFixture F{DemoReportSurvey()};
};

TEST_F(SortDialog, ANewColumnKeyIsShownLastAndSelected)
{
    const int first = F.Table->FirstDataCol();
    AddColKey(first);
    // The new key is not in the table yet; it is handed to the dialog, which adds it after the
    // existing one.
    auto dialog = Open(F.Table->CreateSortKey(MURSortOrientRows, first + 1, MURSortDescending));
    QTreeWidget* upper = dialog->Half[0].ListView;
    ASSERT_EQ(upper->topLevelItemCount(), 2);
    EXPECT_EQ(SelectedRow(upper), 1);
    EXPECT_EQ(dialog->Half[1].ListView->topLevelItemCount(), 0);
    EXPECT_EQ(dialog->windowTitle(), "Sorting");
    // No event loop runs here, so the idle pass is run by hand before the button states are read.
    TQORIdleHub::Get().RunIdle();
    EXPECT_TRUE(dialog->Half[0].ZA->isChecked());
    EXPECT_FALSE(dialog->Half[0].AZ->isChecked());
    // The selected key is the last of the two, so its priority cannot go lower.
    EXPECT_FALSE(dialog->Half[0].DecPriority->isEnabled());
    EXPECT_FALSE(dialog->Half[1].DelAll->isEnabled());
    // Acts on the selected second key only: it turns from descending to ascending, while the first
    // was ascending already.
    dialog->Half[0].AZ->click();
    EXPECT_EQ(Keys(), std::to_string(first) + ":1 " + std::to_string(first + 1) + ":1");
}

TEST_F(SortDialog, RaisingTheSecondOfThreeKeysMakesItFirst)
{
    const int first = F.Table->FirstDataCol();
    for (int k = 0; k < 3; ++k)
        AddColKey(first + k);
    auto dialog = Open();
    QTreeWidget* upper = dialog->Half[0].ListView;
    upper->setCurrentItem(upper->topLevelItem(1));
    dialog->Half[0].IncPriority->click();
    // Lines f, f+1, f+2 become f+1, f, f+2: the raised key changes places with its neighbour and
    // the third stays. The selection follows the moved key to the top, where it can only be
    // lowered.
    EXPECT_EQ(Keys(), std::to_string(first + 1) + ":1 " + std::to_string(first) + ":1 " + std::to_string(first + 2) + ":1");
    EXPECT_EQ(SelectedRow(upper), 0);
    EXPECT_FALSE(dialog->Half[0].IncPriority->isEnabled());
    EXPECT_TRUE(dialog->Half[0].DecPriority->isEnabled());
}

// Every way of cancelling puts the deleted keys back; OK keeps the deletion.
TEST_F(SortDialog, CancelRestoresTheKeysAndOkKeepsTheDeletion)
{
    struct TCase {
        const char* Name;
        std::function<void(TMURSortDialog_Form&)> Close;
        // True where the original keys must be back after closing, false where the deletion must
        // last.
        bool Kept;
    } cases[] = {
        {"Cancel button", [](TMURSortDialog_Form& d) { d.CancelButton->click(); }, true},
        {"Esc", [](TMURSortDialog_Form& d) { QTest::keyClick(&d, Qt::Key_Escape); }, true},
        {"close button", [](TMURSortDialog_Form& d) { d.close(); }, true},
        {"OK", [](TMURSortDialog_Form& d) { d.AcceptButton->click(); }, false},
    };
    const int first = F.Table->FirstDataCol();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The table is shared by the cases, and a cancelled one leaves its keys behind; without
        // this they would pile up.
        F.Table->SortParams().ColKeys->Clear();
        // Different directions on the two keys make the comparison cover the sort order as well as
        // the lines.
        AddColKey(first, MURSortDescending);
        AddColKey(first + 1);
        const std::string before = Keys();
        auto dialog = Open();
        dialog->show();
        dialog->Half[0].DelAll->click();
        // The deletion reaches the table at once, before the dialog is closed, so cancelling has
        // to restore the keys.
        EXPECT_EQ(Keys(), "");
        EXPECT_EQ(dialog->Half[0].ListView->topLevelItemCount(), 0);
        c.Close(*dialog);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), c.Kept ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(Keys(), c.Kept ? before : "");
    }
}

TEST_F(SortDialog, TheSplitterPlaceHoldsForTheNextDialog)
{
    // The ratio outlives a dialog, so it is set here to make the start independent of earlier
    // tests.
    MURSortLastDlgLayout().SplitRatio = 0.5;
    {
        auto dialog = Open();
        dialog->resize(400, 500);
        dialog->show();
        QApplication::processEvents();
        QSplitter* splitter = dialog->ColsRows_Splitter;
        const QList<int> sizes = splitter->sizes();
        // An odd height cannot be halved evenly, so one pixel of difference is allowed.
        EXPECT_LE(std::abs(sizes[0] - sizes[1]), 1);
        // The user drags the splitter down to a quarter from the bottom.
        QSplitterHandle* handle = splitter->handle(1);
        const int target = splitter->height() * 3 / 4;
        const QPoint from = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        // Mouse positions are relative to the handle, so its own offset is subtracted. With a
        // height of 480 the target is 360; a handle at 238 grabbed at 2 moves by 120, to 122
        // within the handle, which is 360 in the splitter.
        QTest::mouseMove(handle, from + QPoint(0, target - handle->y() - from.y()));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(0, target - handle->y() - from.y()));
        EXPECT_NEAR(MURSortLastDlgLayout().SplitRatio, 0.75, 0.02);
    }
    auto next = Open();
    // Taller than the first dialog, so a remembered pixel position would fail where a remembered
    // ratio passes.
    next->resize(400, 700);
    next->show();
    QApplication::processEvents();
    const QList<int> sizes = next->ColsRows_Splitter->sizes();
    EXPECT_NEAR(static_cast<double>(sizes[0]) / (sizes[0] + sizes[1]), 0.75, 0.03);
}

// The key's caption shows whole in either language, whatever the list's font: the lists are
// refilled when the language changes.
TEST_F(SortDialog, KeyCaptionsFitTheirColumn)
{
    AddColKey(F.Table->FirstDataCol());
    int row = F.Table->FirstDataRow();
    // Not every data row can serve as a key; this stops at the first one the table accepts.
    while (!F.Table->CanSortByRow(row))
        ++row;
    auto rowKey = F.Table->CreateSortKey(MURSortOrientCols, row, MURSortAscending);
    ASSERT_NE(rowKey, nullptr);
    F.Table->SortParams().RowKeys->Add(std::move(rowKey));
    auto dialog = Open();
    for (const char* language : {"plk", "enu"}) {
        SCOPED_TRACE(language);
        ScopedLanguage scoped{language};
        for (int half = 0; half < 2; ++half) {
            QTreeWidget* view = dialog->Half[half].ListView;
            QFont font = view->font();
            font.setPointSize(20); // as wide as "Kolumna (B)" is with a common desktop font
            // The larger font must be in place before SetTexts refills the lists, since the column
            // width is measured after that against this font.
            view->setFont(font);
        }
        dialog->SetTexts();
        for (int half = 0; half < 2; ++half) {
            const QTreeWidget* view = dialog->Half[half].ListView;
            ASSERT_EQ(view->topLevelItemCount(), 1);
            const QString caption = view->topLevelItem(0)->text(0);
            // The icon shares the first column with the caption, so the width has to hold both.
            EXPECT_GE(view->header()->sectionSize(0),
                      view->fontMetrics().horizontalAdvance(caption) + view->iconSize().width())
                << caption.toStdString();
        }
    }
}

// A key's line is named by the letter the grid shows over it: after hidden columns that is not
// the letter at the key's display position, and a hidden key line shows none.
TEST_F(SortDialog, KeysAreNamedByTheirOwnLettersPastHiddenColumns)
{
    TMURRepElemTable& t = *F.Table;
    const int first = t.FirstDataCol();
    // Two columns get hidden and a third carries the key, with at least one more left beside it.
    ASSERT_GE(t.GetColCount() - first, 4);
    t.SetColHidden(first, true);
    t.SetColHidden(first + 1, true);
    // Labels are set again after hiding, so that the letters match the columns now shown.
    t.SetGridLabels();
    const int keyLine = first + 2;
    AddColKey(keyLine);
    AddColKey(first + 1, MURSortDescending);
    int visible = -1;
    // Finds where the stored column is shown. If first is 1 and the column before it is visible,
    // stored column 3 appears at index 1, as 1 and 2 are hidden.
    for (int c = 0; c < t.GetVisibleColCount(); ++c)
        if (t.GetDataCol(c) == keyLine)
            visible = c;
    ASSERT_GT(visible, 0);
    const std::string letter = t.GetCellText(visible, 0);
    const int pos = t.SortParams().GetColPos(keyLine);
    // Guards the premise: if both positions had the same letter, the checks below could not tell
    // which one the dialog used.
    ASSERT_NE(letter, t.GetCellText(pos, 0)) << "the fixture shows the letter at the display position differ";
    auto dialog = Open();
    QTreeWidget* upper = dialog->Half[0].ListView;
    ASSERT_EQ(upper->topLevelItemCount(), 2);
    EXPECT_EQ(upper->topLevelItem(0)->text(0).toStdString(), "Column (" + letter + ")");
    EXPECT_EQ(upper->topLevelItem(0)->text(1).toStdString(), t.GetColCaption(visible));
    // The second key sits on a hidden column, so it stays in the list but has nothing between its
    // brackets.
    EXPECT_EQ(upper->topLevelItem(1)->text(0).toStdString(), "Column ()");
}

} // namespace
