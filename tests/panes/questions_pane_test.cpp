// The questions pane on the demo survey and on a small survey of three record sets: adding,
// deleting and moving questions, the split box, user-defined questions from the User page,
// the record-set check on OK, the wizard's restrictions, the remembered layout, and that
// showing the pane writes no file.
#include "panes/general/questions_pane.h"

#include "datakit/question_tree.h"
#include "datakit/weights.h"
#include "deflang/def_scanner.h"
#include "framework/gui/form.h"
#include "framework/prompt.h"
#include "panes/general/user_defs_pane.h"
#include "panes/object_dialogs.h"
#include "parameters/analysis_recsets.h"
#include "parameters/demo_survey_suite.h"
#include "parameters/par_list.h"
#include "parameters/question_par.h"
#include "parameters/rw_object_files.h"
#include "parameters/user_def.h"
#include "parameters/wizards.h"
#include "recset_survey.h"
#include "reports/rep_analysis.h"
#include "reports/rep_elems.h"
#include "reports/rep_register.h"
#include "reports/rep_table.h"
#include "reports/wiz_general.h"
#include "reports/wiz_steps.h"
#include "results/res_elems.h"
#include "support/lang_fixture.h"
#include "tree_path.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A window holding the pane for the parameter, shown, the layout restored and the parameter
// loaded as the parameter dialog does.
class TPaneHost {
public:
    // The window is shown before anything is loaded because isVisible on a child widget, which
    // some tests check, is true only while its window is shown. One idle pass at the end lets a
    // test read the state of the pane at once. The parameter must outlive the host, so the tests
    // declare it first.
    explicit TPaneHost(TMURParDefQuestions& par)
    {
        Host_ = std::make_unique<QWidget>();
        Host_->resize(700, 450);
        auto* layout = new QVBoxLayout(Host_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        Pane = static_cast<TMURParPaneQuestionsPane*>(TMURParPaneQuestionsPane::PaneClass().Create(Host_.get(), par));
        layout->addWidget(Pane);
        Host_->show();
        QApplication::setActiveWindow(Host_.get());
        QApplication::processEvents();
        Pane->RestoreLastLayout();
        Pane->LoadFromObject();
        Idle();
    }
    // The pane brings the enabled state of its actions and parts of the parameter up to date at
    // idle time. No event loop runs between the lines of a test, so each test calls this after a
    // change and before it reads such state.
    static void Idle() { TQORIdleHub::Get().RunIdle(); }

    // Not owned through this pointer: adding the pane to the layout makes it a child of Host_,
    // which deletes it. It is valid as long as the host is.
    TMURParPaneQuestionsPane* Pane = nullptr;

private:
    std::unique_ptr<QWidget> Host_;
};

// Selects the nodes at the given paths and no others. The last path found becomes the current
// node. A path that is not in the tree is skipped without a failure, so a misspelt one shows up
// only in what the test expects next.
void SelectOnly(QTreeWidget* tree, const std::vector<std::string>& paths)
{
    tree->clearSelection();
    for (const std::string& path : paths)
        if (QTreeWidgetItem* node = FindPath(tree, path)) {
            node->setSelected(true);
            // The Select flag adds to the selection. A plain setCurrentItem could drop the nodes
            // selected in earlier rounds, and {"Sex", "Region"} would end with Region alone.
            tree->setCurrentItem(node, 0, QItemSelectionModel::Select);
        }
}

// Lists every node, each parent before its children, whether or not its folder is open. An
// expected list therefore names the folders as well as the questions in them.
std::vector<std::string> Captions(QTreeWidget* tree)
{
    std::vector<std::string> captions;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        captions.push_back((*it)->text(0).toStdString());
    return captions;
}

std::vector<std::string> IDs(const std::vector<TMUZQuestion*>& questions)
{
    std::vector<std::string> ids;
    for (const TMUZQuestion* q : questions)
        ids.push_back(q->ID);
    return ids;
}

// ---------------------------------------------------------------------------------------
// The demo survey

class QuestionsDemoTest : public TDemoSurveySuite<40, 30> {
protected:
    // Takes away the definition files that a test added to the survey, so that none reaches a
    // later test. The tests rely on this when they take the first file, or the first node of the
    // User page, as their own.
    void TearDown() override { Survey->UserDefFiles().Clear(); }
    TMUZQuestion* Question(const std::string& id) const { return Survey->Data()->FindQuestion(id, false); }

    TMURLastLayoutsGuard Layouts;
    ScopedLanguage English{"enu"};
};

// One pane goes through adding, deleting, moving and clearing, and each step starts from the list
// the step before it left. The tree and par.Questions are both checked along the way, so a change
// that reaches only one of them fails.
TEST_F(QuestionsDemoTest, AddingDeletingAndMovingKeepTheParameterInStep)
{
    TMURParDefQuestions par(Survey);
    TPaneHost host(par);
    TMURParPaneQuestionsPane& pane = *host.Pane;
    EXPECT_TRUE(pane.AvailablePanel->isVisible());
    EXPECT_FALSE(pane.CanAccept());

    // Selecting a folder stands for all the questions in it: this one node adds four, in the order
    // of the tree.
    SelectOnly(pane.AllQuestionsTreeView, {"Demography"});
    pane.AddSelected();
    EXPECT_EQ(Captions(pane.SelQuestionsTreeView), (std::vector<std::string>{"Sex", "Age", "Region", "Education"}));
    EXPECT_EQ(IDs(par.Questions), (std::vector<std::string>{"sex", "agegrp", "region", "educ"}));
    // The first node added is the selected one.
    EXPECT_EQ(pane.SelQuestionsTreeView->currentItem()->text(0), "Sex");
    EXPECT_EQ(pane.SelQuestionsTreeView->selectedItems().size(), 1);

    // Adding again, the module or a question of it, adds nothing; Enter adds as the button does.
    SelectOnly(pane.AllQuestionsTreeView, {"Demography", "Demography/Region"});
    pane.AddSelected();
    SelectOnly(pane.AllQuestionsTreeView, {"Brand rating"});
    // Return is the main Enter key and Key_Enter, used further down, the one on the keypad.
    // Between them the two trees cover both. Only brands is new here, so it goes to the end of the
    // list.
    QTest::keyClick(pane.AllQuestionsTreeView, Qt::Key_Return);
    EXPECT_EQ(IDs(par.Questions), (std::vector<std::string>{"sex", "agegrp", "region", "educ", "brands"}));

    // Deleting selects the node below the deleted ones, else the one above.
    SelectOnly(pane.SelQuestionsTreeView, {"Education"});
    pane.DeleteSelected();
    // The list was Sex, Age, Region, Education, Brand rating. With Education gone, the node below
    // it is Brand rating. That one is last, so deleting it next leaves nothing below and the
    // selection goes up to Region.
    EXPECT_EQ(pane.SelQuestionsTreeView->currentItem()->text(0), "Brand rating");
    SelectOnly(pane.SelQuestionsTreeView, {"Brand rating"});
    QTest::keyClick(pane.SelQuestionsTreeView, Qt::Key_Enter);
    EXPECT_EQ(pane.SelQuestionsTreeView->currentItem()->text(0), "Region");
    EXPECT_TRUE(pane.SelQuestionsTreeView->currentItem()->isSelected());

    // Region moved up; the moves follow the ends of the list.
    struct TMoveCase {
        const char* Node;
        bool Up;
        bool Down;
    };
    // The list is now Sex, Age, Region. Sex is first and can only go down; Region is last and can
    // only go up.
    for (const TMoveCase& c : {TMoveCase{"Sex", false, true}, TMoveCase{"Region", true, false}}) {
        SelectOnly(pane.SelQuestionsTreeView, {c.Node});
        host.Idle();
        EXPECT_EQ(pane.MoveUpAction->isEnabled(), c.Up) << c.Node;
        EXPECT_EQ(pane.MoveDownAction->isEnabled(), c.Down) << c.Node;
    }
    // The selection moves as a whole or not at all: Region could go up on its own, but Sex is
    // already at the top, so the action is off for both.
    SelectOnly(pane.SelQuestionsTreeView, {"Sex", "Region"});
    host.Idle();
    EXPECT_FALSE(pane.MoveUpAction->isEnabled());
    SelectOnly(pane.SelQuestionsTreeView, {"Region"});
    host.Idle();
    QTest::mouseClick(pane.MoveUpToolButton, Qt::LeftButton);
    EXPECT_EQ(pane.SelQuestionsTreeView->currentItem()->text(0), "Region");
    host.Idle();
    // The new order reaches the parameter at idle, before any saving. SaveToObject must then leave
    // it as it is and not bring back the order from before the move.
    EXPECT_EQ(IDs(par.Questions), (std::vector<std::string>{"sex", "region", "agegrp"}));
    pane.SaveToObject();
    EXPECT_EQ(IDs(par.Questions), (std::vector<std::string>{"sex", "region", "agegrp"}));
    EXPECT_TRUE(pane.CanAccept());

    // This empties the list of chosen questions and does not merely remove the highlight, so the
    // pane is back where it began and cannot be accepted.
    pane.ClearSelection();
    host.Idle();
    EXPECT_TRUE(par.Questions.empty());
    EXPECT_FALSE(pane.CanAccept());
}

TEST_F(QuestionsDemoTest, SearchingKeepsOpenFoldersAndTheSelectedQuestion)
{
    TMURParDefQuestions par(Survey);
    TPaneHost host(par);
    TMURParPaneQuestionsPane& pane = *host.Pane;
    FindPath(pane.AllQuestionsTreeView, "Demography")->setExpanded(true);
    SelectOnly(pane.AllQuestionsTreeView, {"Demography/Sex"});
    // Typing is enough to switch the search on; nobody presses its button. Sex contains an "e", so
    // it stays in the tree and must stay current when the tree is filtered.
    pane.SearchComboBox->setEditText("e");
    EXPECT_TRUE(pane.ParSearchAction->isChecked());
    EXPECT_TRUE(FindPath(pane.AllQuestionsTreeView, "Demography")->isExpanded());
    ASSERT_NE(pane.AllQuestionsTreeView->currentItem(), nullptr);
    EXPECT_EQ(pane.AllQuestionsTreeView->currentItem()->text(0), "Sex");
    // The folder button down leaves the folder's questions that do not match.
    pane.SearchComboBox->setEditText("fem");
    QTest::mouseClick(pane.FoldersToolButton, Qt::LeftButton);
    // No caption left in the tree contains "fem". Sex is found through its answer "female", and
    // its folder stays as the way to it.
    EXPECT_EQ(Captions(pane.AllQuestionsTreeView), (std::vector<std::string>{"Demography", "Sex"}));
    EXPECT_TRUE(FindPath(pane.AllQuestionsTreeView, "Demography")->isExpanded());
    // A text of blanks counts as no search: the button goes up again and the full tree returns.
    pane.SearchComboBox->setEditText(" ");
    EXPECT_FALSE(pane.ParSearchAction->isChecked());
    EXPECT_GT(pane.AllQuestionsTreeView->topLevelItemCount(), 2);
}

// The state of the box and the stored flag are two things. The flag is stored only while the one
// chosen question is a grid; the box keeps its tick even when it is disabled.
TEST_F(QuestionsDemoTest, SplitIsStoredOnlyForASingleGridQuestion)
{
    TMURParDefQuestions par(Survey);
    TPaneHost host(par);
    TMURParPaneQuestionsPane& pane = *host.Pane;
    SelectOnly(pane.AllQuestionsTreeView, {"Brand rating"});
    pane.AddSelected();
    host.Idle();
    EXPECT_TRUE(pane.SplitCheckBox->isEnabled());
    pane.SplitCheckBox->setChecked(true);
    host.Idle();
    EXPECT_TRUE(par.SplitResponseAxes);

    SelectOnly(pane.AllQuestionsTreeView, {"Demography/Sex"});
    pane.AddSelected();
    host.Idle();
    EXPECT_FALSE(pane.SplitCheckBox->isEnabled());
    // With Sex beside the grid there is no single grid to split. The tick stays in the disabled
    // box, but the parameter gets false, and saving must not copy the tick into it.
    EXPECT_TRUE(pane.SplitCheckBox->isChecked());
    EXPECT_FALSE(par.SplitResponseAxes);
    pane.SaveToObject();
    EXPECT_FALSE(par.SplitResponseAxes);
}

// The parameter keeps two lists: UserQuestions owns the questions made from definitions, and
// Questions points to the chosen ones in order. Most checks here compare the two, since a question
// can leave the second and stay in the first.
TEST_F(QuestionsDemoTest, UserPageAddsEachDefinitionOnce)
{
    auto file = std::make_unique<TMURRWObjectFile>(Survey, MURRWObjectFileKind_Parameters);
    for (const char* name : {"Readers", "Viewers"}) {
        auto def = std::make_unique<TMURUserDef>(Survey);
        def->SetName(name);
        def->SubPars().AddNew(def->CreateSubPar(false))->SetName("All");
        // The definition passes to the file element here, so def is empty afterwards. Later code
        // has to reach the definition through the file.
        file->Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(def)));
    }
    Survey->UserDefFiles().AddNew(std::move(file));

    TMURParDefQuestions par(Survey);
    TPaneHost host(par);
    TMURParPaneQuestionsPane& pane = *host.Pane;
    ASSERT_NE(pane.UserDefs(), nullptr);
    EXPECT_EQ(pane.Available_PageControl->currentIndex(), 0);
    pane.Available_PageControl->setCurrentWidget(pane.UserDefsTabSheet);
    QTreeWidget* defs = pane.UserDefs()->TreeView;
    defs->clearSelection();
    // The top-level node is the file, so a single selected node adds both definitions in it.
    defs->topLevelItem(0)->setSelected(true);
    host.Idle();
    EXPECT_TRUE(pane.CanAdd());
    pane.AddSelected();
    EXPECT_EQ(Captions(pane.SelQuestionsTreeView), (std::vector<std::string>{"Readers", "Viewers"}));
    EXPECT_EQ(par.UserQuestions.Count(), 2);

    // A definition already chosen, or an answer of it, adds nothing.
    SelectOnly(defs, {defs->topLevelItem(0)->text(0).toStdString() + "/Viewers/All"});
    // The path starts with the caption read from the file node, as the test does not set that
    // caption itself. The answer "All" leads to its definition Viewers, which is already chosen,
    // so both counts stay at 2.
    pane.AddSelected();
    EXPECT_EQ(par.UserQuestions.Count(), 2);
    EXPECT_EQ(par.Questions.size(), 2u);

    // Changed in the window (an answer renamed, a condition set, the question renamed), the
    // definition adds its changed question beside the one chosen before; unchanged again, nothing.
    TMURUserDef& viewers = *static_cast<TMURUserDef*>(Survey->UserDefFiles().GetFile(0)->Elems().Item(1)->Object());
    // The changes add up, since each works on the same definition. In the last round it has the
    // answer "Everyone", the condition and the new name together.
    const std::function<void()> changes[] = {
        [&viewers] { viewers.SubPars().GetSubPar(0)->SetName("Everyone"); },
        [&viewers] {
            TQORMsgList msgs;
            auto scanner = TQORScanner::CreateFromText<TMUVScanner>("expr = sex = female;", &msgs);
            // The scanner has to stand on its first token before the statement is read. A failed
            // ASSERT in here leaves only the lambda, not the test.
            scanner->NextToken();
            ASSERT_TRUE(static_cast<TMURGroup*>(viewers.SubPars().GetSubPar(0))->Expr().ReadExprStatement(*scanner));
            ASSERT_EQ(msgs.Count(), 0);
        },
        [&viewers] { viewers.SetName("Women viewing"); },
    };
    int expected = 2;
    for (const auto& change : changes) {
        change();
        pane.UserDefs()->RefreshTree(nullptr);
        // The first pass adds the changed question. The second finds it among those chosen and
        // adds nothing, so the count goes up by one per change: 3, 4 and then 5.
        for (int times = 0; times < 2; ++times) {
            defs->clearSelection();
            // The refresh may have rebuilt the nodes, so the node is looked up again by position:
            // Viewers was added second and is child 1 of the file.
            defs->topLevelItem(0)->child(1)->setSelected(true);
            pane.AddSelected();
        }
        ++expected;
        EXPECT_EQ(par.UserQuestions.Count(), expected);
        ASSERT_EQ(static_cast<int>(par.Questions.size()), expected);
        const auto* added = static_cast<const TMURUserDefQuestion*>(par.Questions.back());
        EXPECT_EQ(added->GetName(), viewers.GetName());
        // The condition is compared as well as the name, because the second change alters nothing
        // but the condition and would not show in any caption.
        EXPECT_EQ(static_cast<const TMURUserDefResponse*>(added->Responses().GetResponse(0))->Group->Expr().GetExprText(),
                  static_cast<TMURGroup*>(viewers.SubPars().GetSubPar(0))->Expr().GetExprText());
    }
    // A chosen question keeps what the definition was when it was added. Renaming the definition
    // to "Women viewing" therefore leaves the three earlier entries called Viewers.
    EXPECT_EQ(Captions(pane.SelQuestionsTreeView),
              (std::vector<std::string>{"Readers", "Viewers", "Viewers", "Viewers", "Women viewing"}));
    SelectOnly(pane.SelQuestionsTreeView, {"Women viewing"});
    pane.DeleteSelected();
    for (int i = 0; i < 2; ++i) {
        pane.SelQuestionsTreeView->clearSelection();
        // Three nodes share the caption Viewers, so a path cannot tell them apart. Deleting index
        // 2 twice removes the second and the third, as the later one moves up, and leaves Readers
        // and the first Viewers.
        pane.SelQuestionsTreeView->topLevelItem(2)->setSelected(true);
        pane.DeleteSelected();
    }
    host.Idle();
    ASSERT_EQ(par.Questions.size(), 2u);

    // Deleted, the question stays owned by the parameter.
    SelectOnly(pane.SelQuestionsTreeView, {"Readers"});
    pane.DeleteSelected();
    host.Idle();
    EXPECT_EQ(Captions(pane.SelQuestionsTreeView), std::vector<std::string>{"Viewers"});
    ASSERT_EQ(par.Questions.size(), 1u);
    EXPECT_EQ(par.Questions.front()->GetName(), "Viewers");
    // Two questions from the start and three from the changes make five. Four have been deleted
    // from the chosen list by now, yet none has left the owning list.
    EXPECT_EQ(par.UserQuestions.Count(), 5);
}

TEST_F(QuestionsDemoTest, DoubleClickOnALeafAddsOrDeletesIt)
{
    TMURParDefQuestions par(Survey);
    TPaneHost host(par);
    TMURParPaneQuestionsPane& pane = *host.Pane;
    // Item views take mouse events on their viewport, and visualItemRect gives viewport
    // coordinates. The node is scrolled into view first, or the point could lie outside the
    // visible part.
    const auto doubleClick = [](QTreeWidget* tree, QTreeWidgetItem* node) {
        tree->scrollToItem(node);
        const QPoint at = tree->visualItemRect(node).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    };
    // A folder only opens.
    doubleClick(pane.AllQuestionsTreeView, FindPath(pane.AllQuestionsTreeView, "Demography"));
    EXPECT_TRUE(par.Questions.empty());
    doubleClick(pane.AllQuestionsTreeView, FindPath(pane.AllQuestionsTreeView, "Demography/Age"));
    EXPECT_EQ(IDs(par.Questions), std::vector<std::string>{"agegrp"});
    doubleClick(pane.SelQuestionsTreeView, pane.SelQuestionsTreeView->topLevelItem(0));
    EXPECT_TRUE(par.Questions.empty());
}

// An action taken with Ctrl held (a Ctrl+click on its button) leaves the node it worked on as
// the only selected one, as without Ctrl, so that the next command goes to that node.
TEST_F(QuestionsDemoTest, ActionsWithCtrlHeldSelectTheNodeTheyWorkedOn)
{
    // Every case starts from Sex, Age, Region, Education. The two moves end in the same order,
    // Sex, Region, Age, Education, but leave different nodes selected, so the order alone would
    // not tell whether the right node was kept.
    const struct {
        const char* Name;
        const char* Selected; // the node of the Selected tree selected first
        std::function<void(TMURParPaneQuestionsPane&)> Act;
        const char* Expected; // the only node selected afterwards
        std::vector<std::string> Order;
    } cases[] = {
        {"add", "Age",
         [](TMURParPaneQuestionsPane& p) {
             SelectOnly(p.AllQuestionsTreeView, {"Brand rating"});
             QTest::keyPress(p.AllQuestionsTreeView, Qt::Key_Control, Qt::ControlModifier);
             p.AddSelected();
         },
         "Brand rating", {"Sex", "Age", "Region", "Education", "Brand rating"}},
        {"delete", "Age",
         [](TMURParPaneQuestionsPane& p) {
             QTest::keyPress(p.SelQuestionsTreeView, Qt::Key_Control, Qt::ControlModifier);
             p.DeleteSelected();
         },
         "Region", {"Sex", "Region", "Education"}},
        {"move up", "Region",
         [](TMURParPaneQuestionsPane& p) {
             QTest::keyPress(p.SelQuestionsTreeView, Qt::Key_Control, Qt::ControlModifier);
             QTest::mouseClick(p.MoveUpToolButton, Qt::LeftButton, Qt::ControlModifier);
         },
         "Region", {"Sex", "Region", "Age", "Education"}},
        {"move down", "Age",
         [](TMURParPaneQuestionsPane& p) {
             QTest::keyPress(p.SelQuestionsTreeView, Qt::Key_Control, Qt::ControlModifier);
             QTest::mouseClick(p.MoveDownToolButton, Qt::LeftButton, Qt::ControlModifier);
         },
         "Age", {"Sex", "Region", "Age", "Education"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMURParDefQuestions par(Survey);
        TPaneHost host(par);
        TMURParPaneQuestionsPane& pane = *host.Pane;
        QTreeWidget* tree = pane.SelQuestionsTreeView;
        SelectOnly(pane.AllQuestionsTreeView, {"Demography"});
        pane.AddSelected();
        SelectOnly(tree, {c.Selected});
        host.Idle();
        c.Act(pane);
        // Ctrl is let go only after the action has run, and before the next case, which must
        // select its nodes without a modifier.
        QTest::keyRelease(tree, Qt::Key_Control, Qt::NoModifier);
        EXPECT_EQ(Captions(tree), c.Order);
        // Qt keeps the selected nodes and the current node apart, and Ctrl can make them differ.
        // Both have to end on the expected node.
        ASSERT_EQ(tree->selectedItems().size(), 1);
        EXPECT_EQ(tree->selectedItems().front()->text(0), c.Expected);
        ASSERT_NE(tree->currentItem(), nullptr);
        EXPECT_EQ(tree->currentItem()->text(0), c.Expected);
    }
}

// A request to close while a name is being edited is refused and only ends the edit; a second
// request closes. Cancel drops the typed text, so the name stays Readers, and OK takes it, so the
// name becomes Viewers.
TEST_F(QuestionsDemoTest, ClosingWhileADefinitionIsRenamedEndsTheEditFirst)
{
    auto file = std::make_unique<TMURRWObjectFile>(Survey, MURRWObjectFileKind_Parameters);
    auto def = std::make_unique<TMURUserDef>(Survey);
    def->SetName("Readers");
    // Kept to read the name later, when the file owns the definition. It is valid as long as the
    // file stays in the survey.
    TMURUserDef* raw = def.get();
    file->Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(def)));
    Survey->UserDefFiles().AddNew(std::move(file));
    TMURParDefQuestions par(Survey);
    TPaneHost host(par);
    TMURParPaneQuestionsPane& pane = *host.Pane;
    pane.Available_PageControl->setCurrentWidget(pane.UserDefsTabSheet);
    QTreeWidget* defs = pane.UserDefs()->TreeView;
    struct TCase {
        int Result;
        const char* Name;
    };
    for (const TCase& c : {TCase{MURResultCancel, "Readers"}, TCase{MURResultOK, "Viewers"}}) {
        defs->editItem(defs->topLevelItem(0)->child(0));
        ASSERT_TRUE(pane.UserDefs()->IsEditingCaption());
        defs->findChild<QLineEdit*>()->setText("Viewers");
        EXPECT_FALSE(pane.CanCloseWithResult(c.Result));
        EXPECT_FALSE(pane.UserDefs()->IsEditingCaption());
        EXPECT_EQ(raw->GetName(), c.Name);
        // Qt deletes a closed editor later, through a posted event. Sending that event now keeps
        // findChild in the next round from returning the old line edit.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(pane.CanCloseWithResult(MURResultOK));
}

TEST_F(QuestionsDemoTest, ShowingThePaneWritesNoUserDefinitionFile)
{
    TTempFolder folder;
    const std::string name = folder.File("kept.wqt");
    {
        TMURRWObjectFile file(Survey, MURRWObjectFileKind_Parameters);
        auto def = std::make_unique<TMURUserDef>(Survey);
        def->SetName("Kept");
        file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(def)));
        file.SaveToFile(name);
    }
    auto file = std::make_unique<TMURRWObjectFile>(Survey, MURRWObjectFileKind_Parameters);
    file->LoadFromFile(name, &TMURUserDef::MetaClass());
    Survey->UserDefFiles().AddNew(std::move(file));
    // The time is set back an hour so that a write during the test gives a clearly different one,
    // even where file times are coarse. A write of the same bytes would otherwise go unnoticed.
    const auto old = fs::last_write_time(name) - std::chrono::hours(1);
    fs::last_write_time(name, old);
    fs::permissions(name, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Reading inside a lambda closes the stream before the pane is made, so the test itself does
    // not hold the file open.
    const std::string before = [&] {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();

    TQORScriptedPrompt prompt; // no box may show
    TQORScopedPrompt guard(prompt);
    TMURParDefQuestions par(Survey);
    {
        // The inner block also destroys the pane before the checks, so a write on closing would be
        // caught as well.
        TPaneHost host(par);
        ASSERT_NE(host.Pane->UserDefs(), nullptr);
    }
    EXPECT_TRUE(prompt.Shown().empty());
    EXPECT_EQ(fs::last_write_time(name), old);
    std::ifstream in(name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
    // Some systems do not delete a read-only file, so the write permission is given back before
    // the temporary folder goes.
    fs::permissions(name, fs::perms::owner_write, fs::perm_options::add);
}

// GridOnly takes effect only together with a wizard. The same parameter is shown twice, with the
// wizard and without it, and only the first pane is limited to the grid and starts with the box
// ticked.
TEST_F(QuestionsDemoTest, GridOnlyWizardStepOffersTheGridAndStartsSplit)
{
    TMURWiz wizard(Survey);
    TMURParDefQuestions par(Survey);
    par.GridOnly = true;
    par.Wizard = &wizard;
    TPaneHost host(par);
    EXPECT_EQ(Captions(host.Pane->AllQuestionsTreeView), std::vector<std::string>{"Brand rating"});
    EXPECT_TRUE(host.Pane->SplitCheckBox->isChecked());

    // Outside a wizard step the flag asks for nothing.
    par.Wizard = nullptr;
    TPaneHost plain(par);
    EXPECT_GT(plain.Pane->AllQuestionsTreeView->topLevelItemCount(), 1);
    EXPECT_FALSE(plain.Pane->SplitCheckBox->isChecked());
}

TEST_F(QuestionsDemoTest, LayoutReturnsOnReopening)
{
    auto file = std::make_unique<TMURRWObjectFile>(Survey, MURRWObjectFileKind_Parameters);
    auto def = std::make_unique<TMURUserDef>(Survey);
    def->SetName("Readers");
    def->SubPars().AddNew(def->CreateSubPar(false))->SetName("All");
    file->Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(def)));
    Survey->UserDefFiles().AddNew(std::move(file));

    TMURParDefQuestions par(Survey);
    {
        TPaneHost host(par);
        TMURParPaneQuestionsPane& pane = *host.Pane;
        FindPath(pane.AllQuestionsTreeView, "Demography")->setExpanded(true);
        SelectOnly(pane.AllQuestionsTreeView, {"Demography/Region"});
        pane.Available_PageControl->setCurrentWidget(pane.UserDefsTabSheet);
        QTreeWidget* defs = pane.UserDefs()->TreeView;
        QTreeWidgetItem* readers = defs->topLevelItem(0)->child(0);
        readers->setExpanded(true);
        defs->setCurrentItem(readers->child(0));
        // The layout is saved explicitly while the first pane still exists. The second host
        // restores it in its constructor, into new trees, so the nodes are compared by caption and
        // not by pointer.
        pane.SaveLastLayout();
    }
    TPaneHost host(par);
    TMURParPaneQuestionsPane& pane = *host.Pane;
    EXPECT_EQ(pane.Available_PageControl->currentWidget(), pane.UserDefsTabSheet);
    EXPECT_TRUE(FindPath(pane.AllQuestionsTreeView, "Demography")->isExpanded());
    ASSERT_NE(pane.AllQuestionsTreeView->currentItem(), nullptr);
    EXPECT_EQ(pane.AllQuestionsTreeView->currentItem()->text(0), "Region");
    QTreeWidget* defs = pane.UserDefs()->TreeView;
    ASSERT_NE(defs->currentItem(), nullptr);
    EXPECT_EQ(defs->currentItem()->text(0), "All");
    EXPECT_TRUE(defs->topLevelItem(0)->child(0)->isExpanded());
}

// ---------------------------------------------------------------------------------------
// Three record sets

class QuestionsRecsetTest : public TSuiteSurveyTest<QuestionsRecsetTest> {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, which uses Survey without
        // checking it.
        ASSERT_TRUE(OpenOnce("recsets.wsv", [] { return RecsetSurveyData(); }));
    }
    TMUZQuestion* Question(const std::string& id) const { return Survey->Data()->FindQuestion(id, false); }
    TMURDataBasedOn* Choice(const std::string& id) const { return FindDataBasedOn(Survey->DataBasedOnList(), id); }
    TMUZWeight* Weight(const std::string& id) const { return Survey->WeightList()->FindByID(id); }

    TMURLastLayoutsGuard Layouts;
    ScopedLanguage English{"enu"};
};

// Each case puts questions into a parameter list set to "resp", asks the pane to close with OK,
// and checks whether a box came, whether the pane may close, and which record set and weight the
// list has afterwards.
TEST_F(QuestionsRecsetTest, OKChecksTheRecordSetsOfTheChosenQuestions)
{
    const char* warning = "Selected questions are based on more than one recordset.\r\nPlease pay";
    const char* question = "The \"Respondents\" record set was chosen for this analysis,\r\nbut questions were "
                           "selected from the \"Diary\" record set.\r\n\r\nChange the record set to \"Diary\"?";
    struct TCase {
        std::vector<std::string> Chosen;
        std::vector<std::string> OtherPar; // the questions of a second parameter in the list
        const char* Weight;                // "" for none
        int Answer;                        // 0: no box; else the box and its answer
        const char* Box;
        bool Closes;
        const char* ChoiceAfter;
        const char* WeightAfter;
    };
    // "sex" and "region" belong to Respondents, "minutes" to Diary, whose choice is "panel".
    // Questions from both sets bring a warning that changes nothing. Only "minutes" brings the
    // question: Yes switches to "panel" and turns the weight "wresp" into "pweight", while no
    // weight stays none; No closes with the old choice; Cancel keeps the pane open. In the third
    // case the other set comes in through the second parameter, so the check covers the whole
    // list.
    const TCase cases[] = {
        {{"sex", "region"}, {}, "wresp", 0, nullptr, true, "resp", "wresp"},
        {{"sex", "minutes"}, {}, "wresp", QORIdOK, warning, true, "resp", "wresp"},
        {{"sex"}, {"minutes"}, "wresp", QORIdOK, warning, true, "resp", "wresp"},
        {{"minutes"}, {}, "wresp", QORIdYes, question, true, "panel", "pweight"},
        {{"minutes"}, {}, "", QORIdYes, question, true, "panel", ""},
        {{"minutes"}, {}, "wresp", QORIdNo, question, true, "resp", "wresp"},
        {{"minutes"}, {}, "wresp", QORIdCancel, question, false, "resp", "wresp"},
        // The hidden record set has no choice: nothing is asked and the choice stays.
        {{"secret"}, {}, "wresp", 0, nullptr, true, "resp", "wresp"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Chosen.front() + " " + std::to_string(c.Answer));
        TMURParList list(Survey, true);
        list.DataBasedOn = Choice("resp");
        list.Weight = *c.Weight ? Weight(c.Weight) : nullptr;
        auto* par = static_cast<TMURParDefQuestions*>(list.AddPar(std::make_unique<TMURParDefQuestions>(Survey)));
        for (const std::string& id : c.Chosen)
            par->Questions.push_back(Question(id));
        if (!c.OtherPar.empty()) {
            auto* other = static_cast<TMURParDefQuestions*>(list.AddPar(std::make_unique<TMURParDefQuestions>(Survey)));
            for (const std::string& id : c.OtherPar)
                other->Questions.push_back(Question(id));
        }
        TQORScriptedPrompt prompt;
        if (c.Answer)
            prompt.Answer(c.Answer, c.Box);
        TQORScopedPrompt guard(prompt);
        TPaneHost host(*par);
        EXPECT_EQ(host.Pane->CanCloseWithResult(MURResultOK), c.Closes);
        // Nothing may remain of the script: an answer left over would mean that the expected box
        // never came.
        EXPECT_EQ(prompt.Remaining(), 0u);
        EXPECT_EQ(list.DataBasedOn, Choice(c.ChoiceAfter));
        EXPECT_EQ(list.Weight, *c.WeightAfter ? Weight(c.WeightAfter) : nullptr);
        // Cancel and Back close without the check.
        EXPECT_TRUE(host.Pane->CanCloseWithResult(MURResultCancel));
        EXPECT_TRUE(host.Pane->CanCloseWithResult(MURResultRetry));
    }
}

TEST_F(QuestionsRecsetTest, RestrictingWizardNeitherOffersNorKeepsQuestionsOfOtherRecordSets)
{
    TMURWiz wizard(Survey);
    wizard.RestrictQuestions = true;
    wizard.DataBasedOn = Choice("panel");
    TMURParList list(Survey, true);
    list.DataBasedOn = Choice("panel");
    auto* par = static_cast<TMURParDefQuestions*>(list.AddPar(std::make_unique<TMURParDefQuestions>(Survey)));
    // The questions are put in directly, as if chosen before the wizard was restricted. Sex is not
    // in the "panel" set, so loading drops it from the chosen list, and the tree of available
    // questions leaves it out too.
    par->Questions = {Question("sex"), Question("minutes")};
    par->Wizard = &wizard;
    TPaneHost host(*par);
    EXPECT_EQ(Captions(host.Pane->SelQuestionsTreeView), std::vector<std::string>{"Minutes"});
    EXPECT_EQ(Captions(host.Pane->AllQuestionsTreeView), (std::vector<std::string>{"Demo", "Minutes"}));

    wizard.RestrictQuestions = false;
    // The list is filled again because the restricted pane does not keep Sex. Without the
    // restriction both questions stay, though the record set is still "panel".
    par->Questions = {Question("sex"), Question("minutes")};
    TPaneHost unrestricted(*par);
    EXPECT_EQ(Captions(unrestricted.Pane->SelQuestionsTreeView), (std::vector<std::string>{"Sex", "Minutes"}));
}

class QuestionsVersion5Test : public TSuiteSurveyTest<QuestionsVersion5Test> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenOnce("v5.wsv", [] { return RecsetSurveyData(5); }));
    }
};

TEST_F(QuestionsVersion5Test, HasNoSearchBarAndNoUserPage)
{
    // Everything below depends on this: a survey with the extended features would have both the
    // search bar and the User page.
    ASSERT_FALSE(Survey->ExtendedFeatures);
    TMURParDefQuestions par(Survey);
    TPaneHost host(par);
    EXPECT_FALSE(host.Pane->AvailablePanel->isVisible());
    EXPECT_FALSE(host.Pane->ParSearchAction->isEnabled());
    // The User page is tab 1. Its tab is hidden and its contents are never made, so UserDefs()
    // returns null here and callers have to allow for that.
    EXPECT_FALSE(host.Pane->Available_PageControl->isTabVisible(1));
    EXPECT_EQ(host.Pane->UserDefs(), nullptr);
    EXPECT_EQ(host.Pane->Available_PageControl->currentIndex(), 0);
}

} // namespace

// ---------------------------------------------------------------------------------------
// The Frequencies wizard with its questions step answered in the pane

class QuestionsWizardTest : public TDemoSurveySuite<40, 30> {
protected:
    void SetUp() override
    {
        // The override replaces the SetUp of the suite, so that one has to be called by name, or
        // its work would not be done for this class.
        TDemoSurveySuite<40, 30>::SetUp();
        RegisterResultElements();
        RegisterRWObjectClasses();
        RegisterReports();
    }

    TMURLastLayoutsGuard Layouts;
    ScopedLanguage English{"enu"};
};

TEST_F(QuestionsWizardTest, FrequenciesTableRowsAreTheQuestionsChosenInThePane)
{
    auto wizard = TMURWizGenTable1D::MetaClass().Create(*Survey);
    wizard->DataBasedOn = Survey->DataBasedOnList().Item(0);
    int answered = 0;
    // Called for the parameter of each wizard step. Steps with other parameters are left as they
    // are. The counter shows that the questions step came up exactly once; without it, a wizard
    // that never asked would fail only at the table.
    const auto answer = [&answered](TMURPar& par) {
        auto* questions = dynamic_cast<TMURParDefQuestions*>(&par);
        if (!questions)
            return;
        ++answered;
        TPaneHost host(*questions);
        // Each path is added on its own to fix the order: Region, Brand rating, Sex, which is not
        // the order of the tree. Deleting Brand rating then leaves Region and Sex, and the table
        // has to follow that.
        for (const char* path : {"Demography/Region", "Brand rating", "Demography/Sex"}) {
            SelectOnly(host.Pane->AllQuestionsTreeView, {path});
            QTest::keyClick(host.Pane->AllQuestionsTreeView, Qt::Key_Return);
        }
        SelectOnly(host.Pane->SelQuestionsTreeView, {"Brand rating"});
        QTest::keyClick(host.Pane->SelQuestionsTreeView, Qt::Key_Return);
        host.Pane->SaveToObject();
    };
    // The same answer is given for all six steps, so the test does not depend on which of them
    // holds the questions.
    TMURScriptedWizSteps steps(std::vector<TMURScriptedWizSteps::TStep>(6, {"", answer}));
    const int outcome = steps.RunWizardSteps(*wizard, false);
    ASSERT_EQ(outcome, MURWizCompleted);
    EXPECT_EQ(answered, 1);

    TMURRep report(Survey);
    TMURRepElemAnalysis* analysis = NewAnalysisFromWizard(report, *wizard, outcome, 1);
    ASSERT_NE(analysis, nullptr);
    ASSERT_GE(analysis->ChildCount(), 1);
    auto& table = static_cast<TMURRepElemTable&>(*analysis->GetChild(0));
    // The row headings: each question followed by its responses.
    std::vector<std::string> headings;
    // The headings stand in the column just before the first data column. GetCellText takes the
    // column first and then the row.
    for (int r = table.FirstDataRow(); r < table.GetRowCount(); ++r)
        headings.push_back(table.GetCellText(table.FirstDataCol() - 1, r));
    const std::vector<std::string> expected = {"Region", "North", "South", "East", "West", "Centre",
                                               "Sex",    "male",  "female"};
    // The next check counts nine entries back from the end, which needs at least nine headings.
    // Only the tail is compared, so rows above the questions do not matter: Region with five
    // answers and Sex with two make 6 + 3.
    ASSERT_GE(headings.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(headings.end() - static_cast<long>(expected.size()), headings.end()), expected);
}
