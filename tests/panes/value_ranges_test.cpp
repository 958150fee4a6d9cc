// The value-range dialog: what the typed text enables and stores under the rules in force and
// under both kinds of regional separators, an initial list shown and read back unchanged, and
// the list handed to the caller after OK.
#include "deflang/code_lists.h"
#include "deflang/def_scanner.h"
#include "framework/gui/form.h"
#include "panes/general/value_ranges.h"
#include "support/lang_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Decimal and list separator of the language manager for the duration of a test.
class ScopedSeparators {
public:
    // The whole settings object is copied first and two fields are changed in a second copy, so
    // the other format settings stay as they were and the destructor can put the complete set
    // back.
    ScopedSeparators(char decimal, char list) : Saved_(GetLangManager().FormatSettings())
    {
        TFormatSettings settings = Saved_;
        settings.DecimalSeparator = decimal;
        settings.ListSeparator = list;
        GetLangManager().SetFormatSettings(settings);
    }
    // Restoring in the destructor also covers a failed ASSERT, which returns from the test body
    // early; the next test then still finds the separators it expects.
    ~ScopedSeparators() { GetLangManager().SetFormatSettings(Saved_); }

private:
    TFormatSettings Saved_;
};

// Builds a list from text in the notation of definitions, with "." as decimal and "," between
// entries, so tests can state lists as plain strings.
std::unique_ptr<TMUVCodeList> ReadUSA(const std::string& text)
{
    auto list = std::make_unique<TMUVCodeList>();
    TQORMsgList msgs;
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &msgs);
    // The scanner has to be moved onto the first token before ReadCodeList is handed it.
    scanner->NextToken();
    ReadCodeList(*list, *scanner, nullptr);
    // A non-fatal check, because a function that returns a value can't use ASSERT. A bad text
    // fails the test, but the caller still gets a non-null list.
    EXPECT_EQ(msgs.Count(), 0) << text;
    return list;
}

// Hands the form back without a modal loop, so a test types, triggers the action and takes the
// result by direct calls.
std::unique_ptr<TMURWinSelRangeForm> MakeForm(const TMUVCodeList* initial, bool intOnly, bool openEnds)
{
    return CreateForm<TMURWinSelRangeForm>(nullptr, nullptr, initial, intOnly, openEnds);
}

class ValueRanges : public ::testing::Test {
protected:
    // The label test compares whole English sentences, so the language is held for the lifetime of
    // the fixture object, which gtest creates anew for each test.
    ScopedLanguage English{"enu"};
};

} // namespace

TEST_F(ValueRanges, TypedTextEnablesOKAndStoresTheNormalisedList)
{
    struct Case {
        const char* text;
        bool intOnly;
        bool openEnds;
        char decimal;
        char list;
        bool enabled;
        // Compared through CodeListToUSAString, so it keeps "." and "," even where the row types
        // with others: "1,5; 2" is stored as "1.5, 2". In a disabled row it is not looked at; in
        // an enabled row "" means a list without entries.
        const char* stored; // the stored list as written in definitions
    };
    const Case cases[] = {
        // integers only
        {"1, 3.5", true, false, '.', ',', false, ""},
        {"1, 3 : 5", true, false, '.', ',', true, "1, 3 : 5"},
        // open ends only where allowed; integers only never allows them
        {"", false, false, '.', ',', false, ""},
        {"", false, true, '.', ',', true, ""},
        {"   ", false, true, '.', ',', true, ""},
        {": 5", false, false, '.', ',', false, ""},
        {": 5", false, true, '.', ',', true, "<= 5"},
        {"5 :", false, false, '.', ',', false, ""},
        {"5 :", false, true, '.', ',', true, ">= 5"},
        {"5 : max", true, true, '.', ',', false, ""},
        {"min : max", false, true, '.', ',', true, "min : max"},
        {"> 10", false, false, '.', ',', false, ""},
        {"> 10", false, true, '.', ',', true, "> 10"},
        // faults the reader reports, with or without raising
        {"5 : 1", false, true, '.', ',', false, ""},
        {"abc", false, true, '.', ',', false, ""},
        {"1,", false, true, '.', ',', false, ""},
        {"1 2", false, true, '.', ',', false, ""},
        // overlapping entries become one range
        {"1 : 5, 3 : 8", false, false, '.', ',', true, "1 : 8"},
        {"1 : 5, 3 : 8", true, false, '.', ',', true, "1 : 8"},
        {"8, 1 : 5, 2", false, false, '.', ',', true, "1 : 5, 8"},
        // "," decimal and ";" list separator
        {"1,5; 2", false, false, ',', ';', true, "1.5, 2"},
        {"1,5; 2", true, false, ',', ';', false, ""},
        {"1 : 5; 3 : 8", false, false, ',', ';', true, "1 : 8"},
        {"0,25 : 0,75", false, false, ',', ';', true, "0.25 : 0.75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" int " + std::to_string(c.intOnly) + " open " +
                     std::to_string(c.openEnds) + " sep " + c.decimal + c.list);
        // Set before the form exists, so both its construction and the reading of the typed text
        // run under the row's separators. Being declared first, it is also destroyed after the
        // form.
        ScopedSeparators separators(c.decimal, c.list);
        auto form = MakeForm(nullptr, c.intOnly, c.openEnds);
        form->SelectedNumValsEdit->setText(QString::fromUtf8(c.text));
        // Read straight after setText with no turn of the event loop, so the action and its button
        // must both have followed the text by then.
        EXPECT_EQ(form->AcceptAction->isEnabled(), c.enabled);
        EXPECT_EQ(form->AcceptButton->isEnabled(), c.enabled);
        // Enabling stores nothing.
        EXPECT_EQ(form->TakeResult(), nullptr);
        // Triggering a disabled QAction does nothing. In a rejected row no result appears and
        // result() is still the 0 a QDialog starts with, which equals Rejected.
        form->AcceptAction->trigger();
        std::unique_ptr<TMUVCodeList> result = form->TakeResult();
        ASSERT_EQ(result != nullptr, c.enabled);
        EXPECT_EQ(form->result(), c.enabled ? QDialog::Accepted : QDialog::Rejected);
        if (result) {
            EXPECT_EQ(CodeListToUSAString(*result), c.stored);
        }
    }
}

// Takes a list through the full circle: read from definition notation, shown in the user's
// separators, accepted untouched, and written out again as the same string.
TEST_F(ValueRanges, AnInitialListIsShownAndAcceptedUnchanged)
{
    const char* lists[] = {"1.5, 3 : 5.25, >= 7", "<= -2.5, 0, 10 : 20", "min : max"};
    for (char decimal : {'.', ','}) {
        // A decimal comma needs another list separator, otherwise "1,5" could be one number or two
        // entries.
        ScopedSeparators separators(decimal, decimal == '.' ? ',' : ';');
        for (const char* text : lists) {
            SCOPED_TRACE(std::string(text) + " decimal " + decimal);
            // The test keeps ownership and passes a plain pointer; declared before the form, the
            // list outlives it.
            std::unique_ptr<TMUVCodeList> initial = ReadUSA(text);
            auto form = MakeForm(initial.get(), false, true);
            EXPECT_EQ(form->SelectedNumValsEdit->text().toStdString(),
                      CodeListToString(*initial, GetLangManager().FormatSettings()));
            // Fatal, because a trigger on a disabled action would leave no result and hide the
            // real cause; the message shows the text that was refused.
            ASSERT_TRUE(form->AcceptAction->isEnabled()) << form->SelectedNumValsEdit->text().toStdString();
            form->AcceptAction->trigger();
            std::unique_ptr<TMUVCodeList> result = form->TakeResult();
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(CodeListToUSAString(*result), text);
        }
    }
}

TEST_F(ValueRanges, LabelsStateTheRulesAndTheNotationInTheUsersSeparators)
{
    struct Case {
        bool intOnly;
        bool openEnds;
        char decimal;
        const char* sample;
        const char* minMax;
        const char* intOnlyText;
    };
    const Case cases[] = {
        {true, true, '.', "Notation example: 1, 3 : 5", "Min and max may not be used",
         "Only integer values may be specified"},
        {false, false, '.', "Notation example: 1, 3.5 : 5", "Min and max may not be used",
         "Integer and real values may be specified"},
        {false, true, '.', "Notation example: : 1, 3.5, 5 : 7, 9 :", "Use min or max to specify unbounded ranges",
         "Integer and real values may be specified"},
        {false, true, ',', "Notation example: : 1; 3,5; 5 : 7; 9 :", "Use min or max to specify unbounded ranges",
         "Integer and real values may be specified"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        ScopedSeparators separators(c.decimal, c.decimal == '.' ? ',' : ';');
        auto form = MakeForm(nullptr, c.intOnly, c.openEnds);
        EXPECT_EQ(form->NumValsSampleLabel->text().toStdString(), c.sample);
        EXPECT_EQ(form->MinMaxAllowedLabel->text().toStdString(), c.minMax);
        EXPECT_EQ(form->IntOnlyLabel->text().toStdString(), c.intOnlyText);
        // Integers only overrides open ends: the first row asks for both and must still get false.
        EXPECT_EQ(form->OpenEndsAllowed(), c.openEnds && !c.intOnly);
    }
}

// Runs the dialog through ExecuteSelRange, which blocks until it closes, so the user's part is
// scripted in advance and the returned pointer is checked afterwards.
TEST_F(ValueRanges, TheCallerOwnsTheListAfterOKAndGetsNothingAfterCancel)
{
    std::unique_ptr<TMUVCodeList> available = ReadUSA("0 : 99");
    auto run = [&](std::function<void(TMURWinSelRangeForm&)> script) {
        // The timer is armed before the blocking call and fires from the dialog's own event loop.
        // The script is captured by value, so the callback has its own copy.
        QTimer::singleShot(0, [script] {
            auto* form = qobject_cast<TMURWinSelRangeForm*>(QApplication::activeModalWidget());
            if (!form) {
                ADD_FAILURE() << "no range dialog shows";
                return;
            }
            // The script has to end by clicking a button, since the modal call returns when the
            // dialog closes.
            script(*form);
        });
        return ExecuteSelRange(nullptr, available.get(), nullptr, false, true);
    };

    std::unique_ptr<TMUVCodeList> list = run([](TMURWinSelRangeForm& form) {
        EXPECT_EQ(form.AvailableNumValsEdit->text().toStdString(), "0 : 99");
        EXPECT_TRUE(form.AvailableNumValsEdit->isReadOnly());
        // Several enabling steps before and after a valid text.
        form.SelectedNumValsEdit->setText("20 : max");
        form.SelectedNumValsEdit->setText("20 : ");
        form.SelectedNumValsEdit->setText("20 : max");
        form.AcceptButton->click();
    });
    // The dialog is gone; the list is whole.
    ASSERT_NE(list, nullptr);
    // A range with one open end is stored as a comparison, so "20 : max" becomes ">= 20". The
    // available range 0 : 99 does not cut it off.
    EXPECT_EQ(CodeListToUSAString(*list), ">= 20");

    std::unique_ptr<TMUVCodeList> none = run([](TMURWinSelRangeForm& form) {
        // The typed text is valid, so the null result below comes from cancelling and not from a
        // refused entry.
        form.SelectedNumValsEdit->setText("1 : 2");
        form.CancelButton->click();
    });
    EXPECT_EQ(none, nullptr);
}
