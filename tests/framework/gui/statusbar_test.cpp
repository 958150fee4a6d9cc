/*
 * Tests the status bar pane in a shown window, with its child widgets looked up by object name.
 * Time comes from a tick source set for the whole class, which the fixture ties to a plain
 * counter, so a test moves the clock by adding to it instead of waiting. The checks cover how
 * texts replace each other, how they are cut to fit, how the panels share the width, and the
 * progress bar.
 */
#include "framework/gui/statusbar.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class StatusbarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The source is set before the pane is created and shown, so that the pane runs on the
        // test's clock from the start.
        TQORStatusbarPane::SetTickSource([this] { return Now_; });
        Pane_.FormCreate();
        Pane_.resize(800, 24);
        Pane_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Pane_));
    }
    // The source is static and its lambda holds this fixture's address, so it has to be dropped
    // before the fixture is destroyed.
    void TearDown() override { TQORStatusbarPane::SetTickSource(nullptr); }

    // Returns null when no child has both this name and this type, so renaming a widget in the
    // pane breaks these tests.
    template <class W>
    W* Child(const char* name)
    {
        return Pane_.findChild<W*>(name);
    }

    // The clock in milliseconds: 5000 ticks are the five seconds of the hold.
    std::int64_t Now_ = 100000;
    TQORStatusbarPane Pane_;
};

TEST_F(StatusbarTest, WeakTextsGiveWayToAHeldTextForFiveSeconds)
{
    struct TCase {
        std::int64_t After;
        bool Weak;
        bool Shown;
    };
    // With a text held at 100000, a weak one is refused at 104999 and still at 105000, and gets
    // through at 105001.
    const TCase cases[] = {
        {4999, true, false},
        {5000, true, false},
        {5001, true, true},
        {1, false, true}, // a normal text replaces a held one at once
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.After);
        Pane_.ShowText("Reading the survey", Qt::black, true, false);
        Now_ += c.After;
        Pane_.ShowText("Ready", Qt::black, false, c.Weak);
        EXPECT_EQ(Pane_.GetStatusText(), c.Shown ? "Ready" : "Reading the survey");
        EXPECT_EQ(Child<QLabel>("StatusLabel")->text(), Pane_.GetStatusText());
        // Moves far past the hold, so that no case depends on the one before it.
        Now_ += 100000;
    }
    // Once a weak text got through, the hold is over.
    Pane_.ShowText("Ready again", Qt::black, false, true);
    EXPECT_EQ(Pane_.GetStatusText(), "Ready again");
}

TEST_F(StatusbarTest, StatusTextShowsOnOneLineWithSingleBlanksAndTheColour)
{
    // The line break and each run of blanks become a single blank, in the stored text as well as
    // in the label.
    Pane_.ShowText("Line one\r\nline  two     three", Qt::red, false, false);
    EXPECT_EQ(Pane_.GetStatusText(), "Line one line two three");
    QLabel* label = Child<QLabel>("StatusLabel");
    EXPECT_EQ(label->text(), "Line one line two three");
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(label->toolTip().isEmpty());
}

TEST_F(StatusbarTest, LongTextsAreCutToThePanelWithTheFullTextAsTooltip)
{
    const QString path = "/home/analyst/surveys/market research/quarterly waves/archive/2024/media-survey.wsv";
    QLabel* label = Child<QLabel>("ProgressLabel");
    QFrame* panel = Child<QFrame>("ProgressPanel");
    ASSERT_EQ(panel->width(), 200);
    // 200 - 2 - 2 leaves 196 pixels, and the cut texts must stay strictly below that.
    const int available = panel->width() - 2 * 1 - 2;

    Pane_.SetProgressText(path);
    EXPECT_TRUE(label->text().endsWith("...")) << label->text().toStdString();
    // Without its three dots the label must be an unchanged beginning of the path.
    EXPECT_TRUE(path.startsWith(label->text().chopped(3)));
    EXPECT_LT(label->fontMetrics().horizontalAdvance(label->text()), available);
    EXPECT_EQ(label->toolTip(), path);

    Pane_.SetPathFlag(true);
    // Fits the text already set once more, now as a path: the cut moves from the end to the
    // middle, so the file name stays visible.
    Pane_.FitProgressText();
    const QString shown = label->text();
    EXPECT_TRUE(shown.startsWith("/...")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/media-survey.wsv")) << shown.toStdString();
    EXPECT_LT(label->fontMetrics().horizontalAdvance(shown), available);
    // Middle folders go first: the folder nearest the file stays.
    EXPECT_TRUE(shown.contains("/2024/")) << shown.toStdString();
    EXPECT_EQ(label->toolTip(), path);

    Pane_.SetProgressText("Short");
    EXPECT_EQ(label->text(), "Short");
    EXPECT_TRUE(label->toolTip().isEmpty());
}

TEST_F(StatusbarTest, ProgressPanelKeepsAQuarterOfTheWidth)
{
    struct TCase {
        int Width;
        int Progress;
    };
    // A quarter to the nearest integer, halves to the even neighbour.
    const TCase cases[] = {{800, 200}, {801, 200}, {802, 200}, {806, 202}, {1203, 301}};
    // 801 / 4 = 200.25 gives 200 and 1203 / 4 = 300.75 gives 301. The halves go both ways: 802 / 4
    // = 200.5 falls to 200, while 806 / 4 = 201.5 rises to 202.
    for (const TCase& c : cases) {
        Pane_.resize(c.Width, 24);
        // Lets pending layout work finish before the panels are measured.
        QApplication::processEvents();
        EXPECT_EQ(Child<QFrame>("ProgressPanel")->width(), c.Progress) << c.Width;
        QFrame* status = Child<QFrame>("StatusPanel");
        // The right edge of a QRect is its last pixel inside, hence the + 1: the three panels must
        // touch with no gap or overlap.
        EXPECT_EQ(status->geometry().left(), Child<QFrame>("ProgressPanel")->geometry().right() + 1);
        EXPECT_EQ(status->geometry().right() + 1, Child<QFrame>("LogoPanel")->geometry().left());
    }
}

TEST_F(StatusbarTest, ProgressBarStartsAtItsMinimumWhenShown)
{
    QProgressBar* bar = Child<QProgressBar>("ProgressBar");
    EXPECT_FALSE(Pane_.GetProgressVisible());
    Pane_.SetProgressMin(10);
    Pane_.SetProgressMax(50);
    // Set on the bar directly, so that the return to 10 on showing can be told from a value that
    // was never moved.
    bar->setValue(30);
    Pane_.SetProgressVisible(true);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(Pane_.GetProgressPosition(), 10);
    Pane_.SetProgressPosition(25);
    Pane_.SetProgressVisible(true); // already visible: the position stays
    EXPECT_EQ(bar->value(), 25);
    Pane_.SetProgressVisible(false);
    EXPECT_FALSE(bar->isVisible());
    for (const char* name : {"MainPanel", "ProgressPanel", "StatusPanel", "LogoPanel"})
        EXPECT_NE(Child<QFrame>(name), nullptr) << name;
    EXPECT_NE(Child<QLabel>("LogoImage"), nullptr);
}

} // namespace
