// The days-of-the-week dialog: what it offers, what it starts with and what OK gives.
#include "panes/media/day_sel.h"

#include "support/lang_fixture.h"

#include <QAction>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the day picker by building it directly, reading its list and radio buttons, and
// triggering its OK and Cancel actions without a modal loop. Day sets are bit masks from bit 0 for
// Monday to bit 6 for Sunday, and the empty set means no restriction. The list holds just the
// available days, so a row number equals a bit number only while no earlier day is left out. The
// language is set before a dialog is created because the captions are compared in English.
QStringList Listed(const TMURDaySelDialog& dialog)
{
    QStringList names;
    for (int i = 0; i < dialog.SelListBox->count(); ++i)
        names << dialog.SelListBox->item(i)->text();
    return names;
}

// Walks the rows, so the names come out in list order whatever order they were selected in.
QStringList SelectedNames(const TMURDaySelDialog& dialog)
{
    QStringList names;
    for (int i = 0; i < dialog.SelListBox->count(); ++i)
        if (dialog.SelListBox->item(i)->isSelected())
            names << dialog.SelListBox->item(i)->text();
    return names;
}

TEST(DaySelDialogTest, OffersTheAvailableDaysAndStartsFromTheChoice)
{
    ScopedLanguage english("enu");
    // In the second case 0x15 has bits 0, 2 and 4 set, giving Monday, Wednesday and Friday; the
    // choice 0x04 is bit 2, Wednesday, which sits in the second row. An empty choice starts on
    // All.
    const struct {
        TQORDaySet Available;
        TQORDaySet Chosen;
        QStringList Listed;
        bool Selected;
        QStringList SelectedNames;
    } cases[] = {
        {0x3F, 0, {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}, false, {}},
        {0x15, 0x04, {"Monday", "Wednesday", "Friday"}, true, {"Wednesday"}},
        {0x41, 0x41, {"Monday", "Sunday"}, true, {"Monday", "Sunday"}},
    };
    for (const auto& c : cases) {
        auto dialog = CreateForm<TMURDaySelDialog>(nullptr, c.Available, c.Chosen);
        EXPECT_EQ(dialog->windowTitle(), "Days of the week");
        EXPECT_EQ(Listed(*dialog), c.Listed);
        EXPECT_EQ(dialog->SelRadioButton->isChecked(), c.Selected);
        EXPECT_EQ(dialog->AllRadioButton->isChecked(), !c.Selected);
        EXPECT_EQ(SelectedNames(*dialog), c.SelectedNames);
        EXPECT_TRUE(dialog->AcceptAction->isEnabled());
    }
}

TEST(DaySelDialogTest, OkGivesTheEmptySetUnderAllAndTheSelectedDaysOtherwise)
{
    ScopedLanguage english("enu");
    // All chosen although days are selected: no restriction.
    auto dialog = CreateForm<TMURDaySelDialog>(nullptr, TQORDaySet(0x3F), TQORDaySet(0x20));
    // The dialog starts from Saturday, 0x20; All has to win over that choice and give 0.
    dialog->AllRadioButton->setChecked(true);
    dialog->AcceptAction->trigger();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->ChosenDays(), 0);

    // A click on the list chooses Selected; OK only while a day is selected.
    dialog = CreateForm<TMURDaySelDialog>(nullptr, TQORDaySet(0x3F), TQORDaySet(0));
    dialog->show();
    // With the selection cleared first, a selected Friday can come only from the click.
    dialog->SelListBox->clearSelection();
    // 0x3F leaves no gap, so row 4 is bit 4, Friday.
    QListWidgetItem* friday = dialog->SelListBox->item(4);
    QTest::mouseClick(dialog->SelListBox->viewport(), Qt::LeftButton, {},
                      dialog->SelListBox->visualItemRect(friday).center());
    EXPECT_TRUE(dialog->SelRadioButton->isChecked());
    EXPECT_TRUE(dialog->AcceptAction->isEnabled());
    dialog->SelListBox->clearSelection();
    // An empty selection would give 0, the same set as All, so OK is refused.
    EXPECT_FALSE(dialog->AcceptAction->isEnabled());
    friday->setSelected(true);
    dialog->SelListBox->item(5)->setSelected(true);
    dialog->AcceptAction->trigger();
    // Friday 0x10 and Saturday 0x20 together give 0x30.
    EXPECT_EQ(dialog->ChosenDays(), 0x30);

    // Cancel keeps the choice the dialog started from.
    dialog = CreateForm<TMURDaySelDialog>(nullptr, TQORDaySet(0x3F), TQORDaySet(0x20));
    // Changes the choice first, so that getting 0x20 back rather than 0 shows Cancel dropped the
    // edit.
    dialog->AllRadioButton->setChecked(true);
    dialog->CancelAction->trigger();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(dialog->ChosenDays(), 0x20);
}

// A day selected with the keys chooses Selected as a click does, so OK gives that day, not
// every day.
TEST(DaySelDialogTest, ADaySelectedWithTheKeysChoosesSelected)
{
    ScopedLanguage english("enu");
    const struct {
        std::vector<Qt::Key> Keys;
        TQORDaySet Chosen;
    } cases[] = {
        {{Qt::Key_Home}, 0x01},                             // Monday
        {{Qt::Key_Home, Qt::Key_Down, Qt::Key_Down}, 0x04}, // Wednesday
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Keys.size());
        auto dialog = CreateForm<TMURDaySelDialog>(nullptr, TQORDaySet(0x3F), TQORDaySet(0));
        dialog->show();
        // Without a start on All, the later check of Selected would prove nothing about the keys.
        ASSERT_TRUE(dialog->AllRadioButton->isChecked());
        // The selection follows the current row: Home selects Monday, and two Down keys move on to
        // row 2, giving 0x04 alone, without the days passed on the way.
        for (Qt::Key key : c.Keys)
            QTest::keyClick(dialog->SelListBox, key);
        EXPECT_TRUE(dialog->SelRadioButton->isChecked());
        dialog->AcceptAction->trigger();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->ChosenDays(), c.Chosen);
    }
}

} // namespace
