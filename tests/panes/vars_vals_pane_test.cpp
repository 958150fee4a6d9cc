// The question tree with the responses below it: what the responses list shows for the node
// selected, the events it raises for its owner, and the shared split of the height.
#include "groups_fixture.h"

#include "datakit/question_tree.h"
#include "datakit/responses.h"
#include "panes/general/vars_vals_pane.h"
#include "panes/view_sinks.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Builds the pane over the demo survey and replaces its owner by two callbacks: one counts
// requests to add values, the other records which control reported focus, in order.
class VarsValsPaneTest : public DemoSurveyTest {
protected:
    void SetUp() override
    {
        DemoSurveyTest::SetUp();
        Survey = OpenDemo(DemoSurveyData(20, 20));
        Page = std::make_unique<QWidget>();
        Page->resize(300, 400);
        auto* layout = new QVBoxLayout(Page.get());
        layout->setContentsMargins(0, 0, 0, 0);
        Pane = new TMURVarsVals_Pane(
            Page.get(), [this](TMURVarsVals_Pane&) { ++AddRequests; },
            [this](QWidget* control) { Focus.push_back(control); }, Survey->Data());
        // The tree is filled after the pane is built, so the tests start with nodes present but
        // none chosen through Select.
        TMURTreeWidgetSink sink(Pane->Vars_TreeView);
        Survey->Data()->AddToTreeView(sink, true);
    }

    std::vector<std::string> Responses() const
    {
        std::vector<std::string> captions;
        for (int i = 0; i < Pane->Vals_ListView->topLevelItemCount(); ++i)
            captions.push_back(Pane->Vals_ListView->topLevelItem(i)->text(0).toStdString());
        return captions;
    }
    // Row indexes come out in list order, whatever order the rows were selected in.
    std::vector<int> Selected() const
    {
        std::vector<int> indexes;
        for (int i = 0; i < Pane->Vals_ListView->topLevelItemCount(); ++i)
            if (Pane->Vals_ListView->topLevelItem(i)->isSelected())
                indexes.push_back(i);
        return indexes;
    }
    void Select(const std::vector<std::string>& path)
    {
        QTreeWidgetItem* node = FindNode(Pane->Vars_TreeView, path);
        // A fatal failure here leaves this helper but not the calling test.
        ASSERT_NE(node, nullptr);
        Pane->Vars_TreeView->setCurrentItem(node);
    }

    // Members are destroyed in reverse order, so the page goes before the survey whose data the
    // pane was given.
    std::unique_ptr<TMURWinSurvey> Survey;
    std::unique_ptr<QWidget> Page;
    TMURVarsVals_Pane* Pane = nullptr;
    int AddRequests = 0;
    std::vector<QWidget*> Focus;
};

} // namespace

TEST_F(VarsValsPaneTest, TheResponsesOfTheSelectedQuestionAreListedAndTheMemoStandsInForOthers)
{
    EXPECT_EQ(Pane->ValsStack->currentWidget(), Pane->ValsMemo);
    EXPECT_EQ(Pane->ValsMemo->toPlainText().toStdString(), "no responses - select a question");
    EXPECT_EQ(Pane->Vals_ListView->headerItem()->text(0).toStdString(), "Responses");
    struct Case {
        std::vector<std::string> path;
        std::vector<std::string> responses; // empty: the memo
    };
    const Case cases[] = {
        {{"Demography", "Sex"}, {"male", "female"}},
        {{"Demography"}, {}},
        {{"TV viewing (hours a day)"}, {"hours"}},
        {{"Demography", "Education"}, {"primary", "vocational", "secondary", "higher"}},
        {{"Press readership"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.back());
        // Drops the reports of the previous row. The check at the end of the loop then expects the
        // tree alone, so filling the list and preselecting its first response must not report
        // focus for the list.
        Focus.clear();
        Select(c.path);
        const bool question = !c.responses.empty();
        // The casts give both branches of the conditional one common pointer type.
        EXPECT_EQ(Pane->ValsStack->currentWidget(), question ? static_cast<QWidget*>(Pane->Vals_ListView)
                                                             : static_cast<QWidget*>(Pane->ValsMemo));
        EXPECT_EQ(Pane->Vals_ListView->isEnabled(), question);
        EXPECT_EQ(Pane->SelectedQuestion() != nullptr, question);
        if (question) {
            EXPECT_EQ(Responses(), c.responses);
            EXPECT_EQ(Selected(), std::vector<int>{0});
            EXPECT_TRUE(Pane->CanAddValues());
        } else {
            EXPECT_FALSE(Pane->CanAddValues());
        }
        EXPECT_EQ(Focus, std::vector<QWidget*>{Pane->Vars_TreeView});
    }
}

TEST_F(VarsValsPaneTest, SelectionChangesAndDoubleClicksReachTheOwner)
{
    Select({"Demography", "Education"});
    Focus.clear();
    // Adds to the selection instead of replacing it: row 0, preselected with the question, stays,
    // giving {0, 3}, and SelectedIndex answers with the first of them.
    Pane->Vals_ListView->topLevelItem(3)->setSelected(true);
    EXPECT_EQ(Focus, std::vector<QWidget*>{Pane->Vals_ListView});
    EXPECT_EQ(Selected(), (std::vector<int>{0, 3}));
    EXPECT_EQ(Pane->ValsSelection().SelectedIndex(), 0);
    EXPECT_EQ(Pane->ValsSelection().ItemData(3)->GetID(), "higher");

    // The signal is emitted directly because a real double click would also change the selection,
    // which this test controls itself.
    emit Pane->Vals_ListView->itemDoubleClicked(Pane->Vals_ListView->topLevelItem(3), 0);
    EXPECT_EQ(AddRequests, 1);
    // The same item is passed again but nothing is selected now, so the count stays at 1: the
    // selection decides, not the clicked item.
    Pane->Vals_ListView->clearSelection();
    emit Pane->Vals_ListView->itemDoubleClicked(Pane->Vals_ListView->topLevelItem(3), 0);
    EXPECT_EQ(AddRequests, 1) << "a double click without a selected response asks nothing";
    EXPECT_FALSE(Pane->CanAddValues());

    // Marking what a leaf holds selects exactly those responses and raises nothing.
    Focus.clear();
    Pane->SelectResponses([](const TMUZResponse* r) { return r && (r->GetID() == "vocational" || r->GetID() == "higher"); });
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(Focus.empty());
}

TEST_F(VarsValsPaneTest, TheSharedSplitRatioIsHeldBetweenThreeAndSevenTenths)
{
    // The ratio is static and outlives the pane, so it is saved here and put back at the end. The
    // checks in between are non-fatal, so that last line is reached.
    const double saved = TMURVarsVals_Pane::SplitRatio;
    struct Case {
        double ratio;
        double kept;
    } cases[] = {{0.9, 0.7}, {0.5, 0.5}, {0.1, 0.3}};
    Page->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        TMURVarsVals_Pane::SplitRatio = c.ratio;
        // Assigning the ratio moves nothing by itself, and resizing to the current size sends no
        // event. Going to 401 and back to 400 guarantees real resizes that apply it.
        Page->resize(300, 401);
        Page->resize(300, 400);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(TMURVarsVals_Pane::SplitRatio, c.kept);
        const int h = Pane->height();
        // With a height of 400, a kept ratio of 0.7 leaves the panel about 120 pixels and 0.3
        // about 280, give or take the handle and rounding.
        EXPECT_NEAR(Pane->ValsPanel->height(), h * (1 - c.kept), 2 + Pane->VarsVals_Splitter->handleWidth());
    }
    TMURVarsVals_Pane::SplitRatio = saved;
}

TEST_F(VarsValsPaneTest, DraggingTheSplitterLeavesEachSideAtLeastThreeTenths)
{
    const double saved = TMURVarsVals_Pane::SplitRatio;
    struct Case {
        const char* name;
        // Larger than half the 400 pixel page, so a drag from the middle aims past the edge and
        // the limit has to stop it.
        int by; // pixels the handle is dragged down
        double ratio;
    } cases[] = {{"to the bottom", 300, 0.7}, {"to the top", -300, 0.3}};
    Page->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both drags start from the middle, because the one before leaves the ratio at a limit.
        TMURVarsVals_Pane::SplitRatio = 0.5;
        Page->resize(300, 401);
        Page->resize(300, 400);
        QApplication::processEvents();
        // Qt numbers a handle by the widget after it; handle 0 is hidden, so 1 is the one between
        // the two sides.
        QSplitterHandle* handle = Pane->VarsVals_Splitter->handle(1);
        const QPoint from = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        QTest::mouseMove(handle, from + QPoint(0, c.by));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(0, c.by));
        QApplication::processEvents();
        // Rounded to the nearest pixel: a height of 400 gives 120.
        const int least = static_cast<int>(0.3 * Pane->height() + 0.5);
        EXPECT_GE(Pane->Vars_TreeView->height(), least);
        EXPECT_GE(Pane->ValsPanel->height(), least);
        // The ratio counts the handle with the question tree.
        EXPECT_NEAR(TMURVarsVals_Pane::SplitRatio, c.ratio,
                    (Pane->VarsVals_Splitter->handleWidth() + 2.0) / Pane->height());
    }
    TMURVarsVals_Pane::SplitRatio = saved;
}
