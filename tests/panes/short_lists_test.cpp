// The number edits with their up-downs, the quarter-hour bands of a day and the summary
// texts of a waves choice.
#include "framework/statistics.h"
#include "panes/media/multi_sel_layouts.h"
#include "panes/media/short_lists.h"
#include "panes/media/updown_edit.h"
#include "support/lang_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

// ---- the up-down edit ----------------------------------------------------------------------

class UpDownTest : public ::testing::Test {
protected:
    // Each test starts from a shown, active window with the focus in the edit, the range 0 to 23
    // and the position 2.
    void SetUp() override
    {
        Window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(Window.get());
        // The edit, the up-down and the button are children of the window and go with it, so the
        // raw pointers below hold only as long as Window does.
        Edit = new QLineEdit(Window.get());
        UpDown = new TQORUpDown(Edit, Window.get());
        UpDown->SetRange(0, 23);
        UpDown->SetPosition(2);
        Other = new QPushButton("other", Window.get());
        layout->addWidget(Edit);
        layout->addWidget(UpDown);
        layout->addWidget(Other);
        Window->show();
        // Key presses and focus changes depend on an active window, so it is activated before the
        // edit takes the focus, and the pending events are run before a test begins.
        QApplication::setActiveWindow(Window.get());
        Window->activateWindow();
        Edit->setFocus();
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> Window;
    QLineEdit* Edit = nullptr;
    TQORUpDown* UpDown = nullptr;
    QPushButton* Other = nullptr;
};

// Each case types into an emptied edit and ends the typing with Tab or Enter, so both ways of
// finishing must apply the same limits. "30" becomes 23, the upper bound; "a1b2" keeps its digits
// and gives 12; "xyz" leaves nothing to read and, like an empty edit, gives 0.
TEST_F(UpDownTest, TypedDigitsAreClampedWhenTheTypingEnds)
{
    struct TCase {
        const char* Typed;
        Qt::Key End;
        const char* Text;
    };
    // The edit keeps what was typed until Enter or leaving it; letters never get in.
    for (const TCase& c : {TCase{"30", Qt::Key_Tab, "23"}, TCase{"30", Qt::Key_Return, "23"},
                           TCase{"7", Qt::Key_Tab, "7"}, TCase{"a1b2", Qt::Key_Return, "12"},
                           TCase{"xyz", Qt::Key_Tab, "0"}, TCase{"", Qt::Key_Return, "0"}}) {
        SCOPED_TRACE(c.Typed);
        // The Tab of an earlier case moved the focus away, so each case takes it back before
        // typing.
        Edit->setFocus();
        QApplication::processEvents();
        Edit->clear();
        QTest::keyClicks(Edit, c.Typed);
        // The text is read before the ending key, so letters must have been refused while typing
        // and not merely removed at the end.
        const QString typed = Edit->text();
        for (QChar ch : typed)
            EXPECT_TRUE(ch.isDigit()) << typed.toStdString();
        QTest::keyClick(Edit, c.End);
        QApplication::processEvents();
        EXPECT_EQ(Edit->text().toStdString(), c.Text);
    }
}

// From 2 the keys go to 3, 2 and 1. The first click on the down button then reaches 0 and the
// second must stay there; at 23 the up button must stay as well.
TEST_F(UpDownTest, ArrowsAndKeysStepWithinTheRange)
{
    QTest::keyClick(Edit, Qt::Key_Up);
    EXPECT_EQ(Edit->text(), "3");
    QTest::keyClick(Edit, Qt::Key_Down);
    QTest::keyClick(Edit, Qt::Key_Down);
    EXPECT_EQ(Edit->text(), "1");
    UpDown->DownButton->click();
    UpDown->DownButton->click();
    EXPECT_EQ(Edit->text(), "0");
    UpDown->SetPosition(23);
    UpDown->UpButton->click();
    EXPECT_EQ(Edit->text(), "23");
    // A text typed beyond the range steps from the bound.
    Edit->setText("30");
    // Position reads the text within the range, so "30" counts as 23 and one step down gives 22,
    // not 29.
    EXPECT_EQ(UpDown->Position(), 23);
    QTest::keyClick(Edit, Qt::Key_Down);
    EXPECT_EQ(Edit->text(), "22");
}

// ---- quarter-hour bands --------------------------------------------------------------------

TEST(QuarterBands, CoverTheDayFromTheStartHour)
{
    // Quarters are numbered from 1 at midnight, so a start hour of 2 begins at 2 * 4 + 1 = 9, and
    // a day of 96 quarters has 96 / Length bands. Numbers past 96 wrap: 96 single quarters from 9
    // end at 9 + 95 = 104, which is 8. A caption ends one minute before the next band starts.
    struct TCase {
        int Length, Hour;
        size_t Count;
        int FirstQ;
        const char* FirstCaption;
        int LastQ;
        const char* LastCaption;
    };
    ScopedLanguage english("enu");
    for (const TCase& c : {
             TCase{48, 2, 2, 9, "02:00 - 13:59", 57, "14:00 - 01:59"},
             TCase{12, 2, 8, 9, "02:00 - 04:59", 93, "23:00 - 01:59"},
             TCase{1, 2, 96, 9, "02:00 - 02:14", 8, "01:45 - 01:59"},
             TCase{4, 23, 24, 93, "23:00 - 23:59", 89, "22:00 - 22:59"},
             TCase{32, 0, 3, 1, "00:00 - 07:59", 65, "16:00 - 23:59"},
         }) {
        SCOPED_TRACE(testing::Message() << c.Length << " from " << c.Hour);
        const auto bands = MURQuarterBands(c.Length, c.Hour);
        // The checks below use front and back, which need at least one band, so a wrong count ends
        // the test here.
        ASSERT_EQ(bands.size(), c.Count);
        EXPECT_EQ(bands.front().First, c.FirstQ);
        EXPECT_EQ(bands.front().Caption, c.FirstCaption);
        EXPECT_EQ(bands.back().First, c.LastQ);
        EXPECT_EQ(bands.back().Caption, c.LastCaption);
    }
    // Start hour 23 with hour bands: midnight follows 23:00.
    const auto hours = MURQuarterBands(4, 23);
    // The second band would start at 93 + 4 = 97, which wraps to quarter 1.
    EXPECT_EQ(hours[1].First, 1);
    EXPECT_EQ(hours[1].Caption, "00:00 - 00:59");
}

TEST(QuarterBands, UnitIndexOfABandLength)
{
    // The index is a place among the offered lengths, not the length itself; 5 is not one of them
    // and gives -1.
    EXPECT_EQ(MURQuarterUnitIndex(1), 0);
    EXPECT_EQ(MURQuarterUnitIndex(4), 2);
    EXPECT_EQ(MURQuarterUnitIndex(48), 8);
    EXPECT_EQ(MURQuarterUnitIndex(5), -1);
}

// ---- waves summary -------------------------------------------------------------------------

TEST(WavesSummary, WindowsCoverTheirWaves)
{
    // Positions count back from the newest wave, 0 being the newest, while Covered runs from the
    // oldest wave to the newest. With five waves and a window of two, position 3 is wave 2 and
    // covers waves 2 and 1. Positions outside the list, such as 5 and -1 for three waves, cover
    // nothing.
    struct TCase {
        int Waves, Window;
        std::vector<int> Positions;
        std::vector<bool> Covered;
    };
    for (const TCase& c : {
             // Five waves in windows of two: the newest window is waves 4 and 5.
             TCase{5, 2, {0}, {false, false, false, true, true}},
             TCase{5, 2, {3}, {true, true, false, false, false}},
             // Twelve waves, the three newest.
             TCase{12, 1, {0, 1, 2}, {false, false, false, false, false, false, false, false, false, true, true, true}},
             // The first wave is listed even when its window reaches past the oldest wave.
             TCase{3, 3, {2}, {true, false, false}},
             TCase{3, 1, {5, -1}, {false, false, false}},
         }) {
        SCOPED_TRACE(testing::Message() << c.Waves << " waves, window " << c.Window);
        EXPECT_EQ(MURCoveredWaves(c.Waves, c.Window, c.Positions), c.Covered);
    }
}

TEST(WavesSummary, LabelTexts)
{
    ScopedLanguage english("enu");
    EXPECT_EQ(MURWavesSelRespsText(2, "Respondents", 20000, 20000),
              "Waves selected: 2, cases (Respondents): 20000 = 100.0% of the whole sample");
    EXPECT_EQ(MURWavesSelRespsText(3, "Respondents", 250, 1000),
              "Waves selected: 3, cases (Respondents): 250 = 25.0% of the whole sample");
    // An empty sample must print 0.0% although the share would be 0 / 0.
    EXPECT_EQ(MURWavesSelRespsText(0, "Diary", 0, 0),
              "Waves selected: 0, cases (Diary): 0 = 0.0% of the whole sample");
    // 14 cases are still too few for a number, while 15, the first count in the loop below, gets
    // one.
    EXPECT_EQ(MURWavesMaxErrText(14, 0.05), "Unknown maximum error - group size too small");
    EXPECT_EQ(MURWavesMinSelCountText(2), "Minimum number of waves: 2");
    for (int cases : {15, 250, 9880}) {
        char expected[80];
        // The expected number comes from BinomialHalfWidth itself, so this checks the level passed
        // on (0.05 stands for a confidence of 0.95), the percentage and the rounding to one
        // decimal, not the statistics.
        std::snprintf(expected, sizeof expected, "Maximum error %.1f%% at confidence level 0.95",
                      100 * BinomialHalfWidth(0.95, cases));
        EXPECT_EQ(MURWavesMaxErrText(cases, 0.05), expected) << cases;
    }
    ScopedLanguage polish("plk");
    EXPECT_EQ(MURWavesMinSelCountText(3), "Minimalna liczba fal: 3");
}

// ---- layouts -------------------------------------------------------------------------------

TEST(ShortListLayouts, AResetChoosesEverythingAndForgetsTheRest)
{
    // The fields are moved away from what Reset should give, except SelChecked, which is true
    // before and must be true after.
    TMURParWavesLastDlgLayout waves("s1");
    waves.AllChecked = false;
    waves.SelChecked = true;
    waves.LastChecked = true;
    waves.LastCount = 5;
    waves.Rolled = 3;
    waves.Reset("s2");
    EXPECT_TRUE(waves.AllChecked);
    EXPECT_TRUE(waves.SelChecked);
    EXPECT_FALSE(waves.LastChecked);
    EXPECT_EQ(waves.LastCount, 1);
    EXPECT_EQ(waves.Rolled, 1);

    TMURParRadioQsLastDlgLayout qs("s1");
    qs.StartHour = 7;
    qs.UnitIndex = 4;
    qs.Reset("s2");
    // The start hour goes back to 2, not to midnight.
    EXPECT_EQ(qs.StartHour, 2);
    EXPECT_EQ(qs.UnitIndex, 0);

    TMURParTVDaysLastDlgLayout days("s1");
    days.AllChecked = false;
    days.WeekendChecked = true;
    days.Reset("s2");
    EXPECT_TRUE(days.AllChecked);
    EXPECT_FALSE(days.WeekendChecked);
}
