// The target-group pane over the demo survey: the Available side and its search, the simple
// form driven by mouse and keyboard, the complex form's buttons against the expression they
// build, the enabling of the node options, and the figures below the groups.
#include "groups_fixture.h"

#include "datakit/environ.h"
#include "datakit/question_tree.h"
#include "datakit/storage/recsets.h"
#include "datakit/waves.h"
#include "framework/prompt.h"
#include "panes/general/groups_pane.h"
#include "panes/general/value_ranges.h"
#include "panes/general/vars_vals_pane.h"
#include "panes/last_layouts.h"
#include "panes/pane_class.h"
#include "parameters/pane_registry.h"
#include "parameters/target_groups.h"
#include "parameters/user_def.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>

namespace {

// Drives a real target-group pane, hosted in a plain window over a newly written demo survey, and
// compares the expression it builds with a compact text of it. A test makes a parameter, calls
// Open, which sets Host and Pane, and then works through Choose for the question side, Pick for
// the groups tree, or direct clicks and keys. Idle follows a step before button states and figures
// are read, because the figures are refreshed in idle time. Expr reads the parameter and TreeText
// the widget, so a test can tell a wrong expression from a wrong display. Host owns the pane, so
// tests that loop over cases drop it before the parameter it works on goes out of scope.
class GroupsPaneTest : public DemoSurveyTest {
protected:
    void SetUp() override
    {
        DemoSurveyTest::SetUp();
        Survey = OpenDemo(DemoSurveyData(Wave1, Wave2));
    }
    // The window takes the pane with it, and both must go while the survey is still open. Survey
    // is a member, so it lives until the fixture itself is destroyed, after this method.
    void TearDown() override
    {
        Host.reset();
        DemoSurveyTest::TearDown();
    }

    // The pane for the parameter in the form, shown with its Available side filled.
    TMURParPaneGroups_Pane* Open(TMURParGroups& par, bool complex)
    {
        // The mode is set on the parameter before the pane exists, so that creating, showing and
        // loading the pane all see the same form.
        par.SetComplexMode(complex ? 1 : 0);
        // Assigning here also deletes the window and pane of an earlier Open, so node and widget
        // pointers taken from them are no longer valid.
        Host = std::make_unique<QWidget>();
        Host->resize(760, 520);
        auto* layout = new QVBoxLayout(Host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        Pane = static_cast<TMURParPaneGroups_Pane*>(TMURParPaneGroups_Pane::PaneClass().Create(Host.get(), par));
        layout->addWidget(Pane);
        Host->show();
        // Keyboard focus only counts in the active window, and the tests use focus to say which
        // side of the pane is active. The events are processed at once so that showing and
        // activation have taken effect before the pane is loaded.
        QApplication::setActiveWindow(Host.get());
        Host->activateWindow();
        QApplication::processEvents();
        Pane->EnsureShown();
        Pane->LoadFromObject();
        Idle();
        return Pane;
    }
    // Runs the idle work now instead of waiting for the event loop to fall idle, which makes the
    // moment of the refresh part of the test's own order.
    void Idle() { TQORIdleHub::Get().RunIdle(); }

    QTreeWidget* Vars() const { return Pane->VarsVals()->Vars_TreeView; }
    QTreeWidget* Vals() const { return Pane->VarsVals()->Vals_ListView; }
    QTreeWidget* Groups() const { return Pane->SubPar_TreeView; }

    // Selects the question by the captions down the Available tree and then exactly the
    // responses of the identifiers; the Available side is active.
    void Choose(const std::vector<std::string>& path, const std::vector<std::string>& responses)
    {
        QTreeWidgetItem* node = FindNode(Vars(), path);
        // A failed ASSERT leaves only this helper, not the calling test, so the message names the
        // question that was looked for.
        ASSERT_NE(node, nullptr) << path.back();
        Vars()->setFocus();
        Vars()->setCurrentItem(node);
        // The callback is asked about a response and may get null; a null one is left unselected
        // instead of being looked up by its identifier.
        Pane->VarsVals()->SelectResponses([&](const TMUZResponse* r) {
            return r && std::find(responses.begin(), responses.end(), r->GetID()) != responses.end();
        });
        QApplication::processEvents();
        Idle();
    }
    // Selects the node of the groups tree; the Selected side is active.
    void Pick(const std::vector<std::string>& path)
    {
        QTreeWidgetItem* node = FindNode(Groups(), path);
        ASSERT_NE(node, nullptr) << TreeText(Groups());
        Groups()->setFocus();
        Groups()->clearSelection();
        // Whether making a node current also selects it depends on the tree's selection mode, so
        // the old selection is cleared and the node is selected explicitly. The pane then sees
        // exactly one selected node, which is also the current one.
        Groups()->setCurrentItem(node);
        node->setSelected(true);
        QApplication::processEvents();
        Idle();
    }
    // Answers the next range dialog with the text (OK) or cancels it (no text), once it
    // shows; the answer's flag tells whether it did.
    static std::shared_ptr<bool> AnswerRange(std::optional<std::string> text, std::string shown = "")
    {
        // The flag is shared because the timer's callback runs after this function has returned;
        // the caller and the callback each hold it.
        auto answered = std::make_shared<bool>(false);
        // Call this before the click that opens the dialog. That click does not return until the
        // modal dialog is closed, so the answer has to come from a timer that runs inside the
        // dialog's own event loop and looks for the form every 5 ms.
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, text, shown, answered] {
            auto* form = qobject_cast<TMURWinSelRangeForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            // Stopped before a button is clicked, so that the timer cannot fire a second time for
            // the same dialog. It is deleted later because its own callback is still running.
            timer->stop();
            timer->deleteLater();
            *answered = true;
            // The selected range is empty for a question the group does not hold yet, and is the
            // present range, such as ">= 20", for one it does. The available range is fixed at "0
            // : 24", so this helper suits only the TV viewing question.
            EXPECT_EQ(form->SelectedNumValsEdit->text().toStdString(), shown);
            EXPECT_EQ(form->AvailableNumValsEdit->text().toStdString(), "0 : 24");
            if (text) {
                form->SelectedNumValsEdit->setText(QString::fromStdString(*text));
                form->AcceptButton->click();
            } else {
                form->CancelButton->click();
            }
        });
        timer->start();
        return answered;
    }

    // Gives "none" when there is no group at this index and "all" when the group exists but has no
    // expression. The two must stay apart: deleting a group's entire expression ends in "all",
    // deleting the group itself in "none".
    std::string Expr(const TMURParGroups& par, int index = 0) const
    {
        if (index >= par.SubPars().Count())
            return "none";
        return DumpExpr(static_cast<TMURGroup&>(*par.SubPars().GetSubPar(index)).Root());
    }

    TMURLastLayoutsGuard Layouts;
    static constexpr int Wave1 = 240;
    static constexpr int Wave2 = 160;
    std::unique_ptr<TMURWinSurvey> Survey;
    std::unique_ptr<QWidget> Host;
    // Belongs to Host as its child widget. After Host.reset() it must not be used, nor Vars, Vals
    // or Groups, until the next Open.
    TMURParPaneGroups_Pane* Pane = nullptr;
};

const std::vector<std::string> SexPath{"Demography", "Sex"};
const std::vector<std::string> EducPath{"Demography", "Education"};
const std::vector<std::string> AgePath{"Demography", "Age"};
const std::vector<std::string> TVPath{"TV viewing (hours a day)"};

} // namespace

// Three ways of adding a condition, by double click, by the Add button and through the range
// dialog, must all extend the same single group. The finished group is then computed and compared,
// record by record, with the same condition worked out here from the raw columns.
TEST_F(GroupsPaneTest, TheSimpleFormBuildsAnAndOfQuestionsThatSelectsTheRightRecords)
{
    TMURParGroups par(Survey.get());
    Open(par, false);
    EXPECT_TRUE(Pane->SubParMemoPanel->isVisible());

    // female by a double click
    Vars()->expandItem(FindNode(Vars(), {"Demography"}));
    QTreeWidgetItem* sex = FindNode(Vars(), SexPath);
    ASSERT_NE(sex, nullptr);
    // The position comes from the visual rectangle of the node, which exists only because its
    // folder was expanded just before.
    QTest::mouseClick(Vars()->viewport(), Qt::LeftButton, {}, Vars()->visualItemRect(sex).center());
    ASSERT_EQ(Vals()->topLevelItemCount(), 2);
    const QPoint female = Vals()->visualItemRect(Vals()->topLevelItem(1)).center();
    QTest::mouseClick(Vals()->viewport(), Qt::LeftButton, {}, female);
    QTest::mouseDClick(Vals()->viewport(), Qt::LeftButton, {}, female);
    Idle();
    EXPECT_EQ(Expr(par), "and(sex=female)");
    EXPECT_FALSE(Pane->SubParMemoPanel->isVisible());

    // higher education by the Add button
    QTreeWidgetItem* educ = FindNode(Vars(), EducPath);
    QTest::mouseClick(Vars()->viewport(), Qt::LeftButton, {}, Vars()->visualItemRect(educ).center());
    // Row 3 is the fourth response, higher; in the educ column it has the code 4 that the
    // evaluation further down compares with.
    QTest::mouseClick(Vals()->viewport(), Qt::LeftButton, {}, Vals()->visualItemRect(Vals()->topLevelItem(3)).center());
    // The Add button is checked only after idle time, since the click on the response alone need
    // not have updated its state yet.
    Idle();
    ASSERT_TRUE(Pane->AddDel_Button->isEnabled());
    QTest::mouseClick(Pane->AddDel_Button, Qt::LeftButton);
    Idle();
    ASSERT_EQ(par.SubPars().Count(), 1) << "one group";
    EXPECT_EQ(Expr(par), "and(sex=female, educ=higher)");

    // Back on Sex, its response of the group is marked.
    QTest::mouseClick(Vars()->viewport(), Qt::LeftButton, {}, Vars()->visualItemRect(sex).center());
    ASSERT_EQ(Vals()->topLevelItemCount(), 2);
    EXPECT_FALSE(Vals()->topLevelItem(0)->isSelected());
    EXPECT_TRUE(Vals()->topLevelItem(1)->isSelected());

    // A numeric response asks for a range: Cancel adds nothing, OK adds the range.
    QTreeWidgetItem* tv = FindNode(Vars(), TVPath);
    ASSERT_NE(tv, nullptr);
    QTest::mouseClick(Vars()->viewport(), Qt::LeftButton, {}, Vars()->visualItemRect(tv).center());
    const QPoint hours = Vals()->visualItemRect(Vals()->topLevelItem(0)).center();
    QTest::mouseClick(Vals()->viewport(), Qt::LeftButton, {}, hours);
    // Armed before the double click, which returns only when the dialog has been closed; the flag
    // can therefore be checked on the very next line.
    std::shared_ptr<bool> answered = AnswerRange(std::nullopt);
    QTest::mouseDClick(Vals()->viewport(), Qt::LeftButton, {}, hours);
    EXPECT_TRUE(*answered);
    EXPECT_EQ(Expr(par), "and(sex=female, educ=higher)");
    // The open upper end is written as "max" in the dialog and comes back as ">= 20" in the
    // expression, and also as the text shown when the same question is added again.
    answered = AnswerRange("20 : max");
    QTest::mouseDClick(Vals()->viewport(), Qt::LeftButton, {}, hours);
    EXPECT_TRUE(*answered);
    EXPECT_EQ(Expr(par), "and(sex=female, educ=higher, tvhours=hours[>= 20])");
    // Adding the question again shows its range and replaces it.
    answered = AnswerRange("4 : max", ">= 20");
    QTest::mouseDClick(Vals()->viewport(), Qt::LeftButton, {}, hours);
    EXPECT_TRUE(*answered);
    EXPECT_EQ(Expr(par), "and(sex=female, educ=higher, tvhours=hours[>= 4])");

    // The group selects what an evaluation over the decoded columns selects.
    TMUBRecset& recset = *Survey->RecsetList()[0];
    // Reads a whole column as numbers. The vector is sized to the record count first, so index r
    // means the same record in each of the three columns and in the group's results.
    auto column = [&recset](const char* name) {
        std::vector<double> values(static_cast<std::size_t>(recset.GetRecCount()));
        recset.ReadColumn(name, values);
        return values;
    };
    const std::vector<double> sexCol = column("sex"), educCol = column("educ"), tvCol = column("tvhours");
    auto waves = TMUZWaveList::CreateForSurvey(Survey.get(), Survey->WaveList(), false, false);
    // Both waves go into the list because the loop below judges every record of the record set
    // without asking which wave it belongs to.
    for (const char* id : {"w1", "w2"})
        waves->AddWave(Survey->WaveList()->FindByID(id));
    auto& group = static_cast<TMURGroup&>(*par.SubPars().GetSubPar(0));
    group.Compute(waves.get(), nullptr, recset);
    int faults = 0, members = 0, missing = 0;
    for (std::size_t r = 0; r < sexCol.size(); ++r) {
        const bool educMissing = educCol[r] == MUZColMissingValue;
        // Three outcomes: true, false, and empty for "cannot be told". A condition that fails
        // decides the "and" even if education is missing. With sex 2 and 5 hours but no education
        // the value stays empty, so membership is 0 and missing is 1; with sex 1 and no education
        // it is false, so both are 0.
        std::optional<bool> expected;
        if (sexCol[r] != 2 || tvCol[r] < 4 || (!educMissing && educCol[r] != 4))
            expected = false;
        else if (!educMissing)
            expected = true;
        // An empty optional does not equal true, so undecided records count as missing and not as
        // members.
        members += expected == true;
        missing += !expected;
        if (group.Membership()[r] != (expected == true ? 1 : 0) || group.Missing()[r] != (expected ? 0 : 1))
            ++faults;
    }
    EXPECT_EQ(faults, 0);
    // Without these two checks the comparison could pass on data that holds no member or no
    // missing answer, and would then prove little.
    EXPECT_GT(members, 0) << "the fixture holds members";
    EXPECT_GT(missing, 0) << "the fixture holds missing answers";
}

namespace {

// One step of a sequence on the complex form.
struct TStep {
    // The kind decides which other fields are read: Choose uses Path and Responses, Pick uses
    // Path, Option uses Answer and OptionIndex, and the remaining kinds use none of them.
    enum TKind { Choose, Pick, New, And, Or, Not, OpAnd, OpOr, Delete, Option } Kind;
    std::vector<std::string> Path; // Choose: the question; Pick: the node of the groups tree
    std::vector<std::string> Responses;
    int Answer = QORIdYes; // Option: the answer to the question
    int OptionIndex = 0;   // Option: 1 previous, 2 next, 3 group, 4 entire
};

TStep ChooseQ(std::vector<std::string> path, std::vector<std::string> responses)
{
    return {TStep::Choose, std::move(path), std::move(responses)};
}
TStep PickN(std::vector<std::string> path) { return {TStep::Pick, std::move(path), {}}; }
TStep Do(TStep::TKind kind) { return {kind, {}, {}}; }
// The arguments are in the opposite order to the fields, since Answer stands before OptionIndex in
// the aggregate; the option comes first here so that the usual answer, Yes, can be left out.
TStep Opt(int option, int answer = QORIdYes) { return {TStep::Option, {}, {}, answer, option}; }

} // namespace

// Each case plays its steps on a new parameter and a new pane, then compares the expression of the
// first group. No state passes from one case to the next, so cases can be added or reordered
// freely.
TEST_F(GroupsPaneTest, TheComplexFormsButtonsBuildAndEditTheExpression)
{
    // The caption of a group that is alone. As soon as there are several, the captions carry
    // numbers, such as "Target group 1", and paths must use those.
    const std::string G = "Target group";
    // and(sex=female, educ=higher, agegrp=a15_24): three conditions added with "and".
    const std::vector<TStep> three = {
        ChooseQ(SexPath, {"female"}),   Do(TStep::And), ChooseQ(EducPath, {"higher"}), Do(TStep::And),
        ChooseQ(AgePath, {"a15_24"}), Do(TStep::And)};
    // Takes the starting steps by value, so the shared list of three additions is not changed by
    // the cases that extend it.
    auto with = [](std::vector<TStep> start, std::initializer_list<TStep> more) {
        start.insert(start.end(), more);
        return start;
    };
    struct Case {
        const char* name;
        std::vector<TStep> steps;
        // The expected expression of group 0 in the notation of DumpExpr, or "none" if the steps
        // leave no group at all.
        const char* expr;
    };
    // Operators are nodes between their operands, and a path takes the first node that matches.
    // After the three additions the level reads Sex, and, Education, and, Age, so {G, "and"} is
    // the operator between Sex and Education. There "previous" removes Sex, "next" removes
    // Education, "group" removes both and leaves Age, and "entire" empties the expression but
    // keeps the group. A bracket counts as one neighbour: beside or(sex, educ) the option removes
    // the bracket with both of its conditions. Switching the operator changes it for all three
    // operands, not just for two.
    const Case cases[] = {
        {"three conditions", three, "and(sex=female, educ=higher, agegrp=a15_24)"},
        {"or on a selected leaf",
         {ChooseQ(SexPath, {"female"}), Do(TStep::And), ChooseQ(AgePath, {"a15_24"}), Do(TStep::And),
          PickN({G, "Sex"}), ChooseQ(EducPath, {"higher"}), Do(TStep::Or)},
         "and(or(sex=female, educ=higher), agegrp=a15_24)"},
        {"and on a root of one operand",
         {ChooseQ(SexPath, {"female"}), Do(TStep::Or), PickN({G}), ChooseQ(EducPath, {"higher"}), Do(TStep::And)},
         "and(sex=female, educ=higher)"},
        {"not on a leaf", with(three, {PickN({G, "Education"}), Do(TStep::Not)}),
         "and(sex=female, not(educ=higher), agegrp=a15_24)"},
        {"not twice",
         with(three, {PickN({G, "Education"}), Do(TStep::Not), PickN({G, "not"}), Do(TStep::Not)}),
         "and(sex=female, educ=higher, agegrp=a15_24)"},
        {"operator switched", with(three, {PickN({G, "and"}), Do(TStep::OpOr)}),
         "or(sex=female, educ=higher, agegrp=a15_24)"},
        {"the last value of a leaf",
         with(three, {PickN({G, "Education", "higher"}), Do(TStep::Delete)}), "and(sex=female, agegrp=a15_24)"},
        {"one of two operands",
         {ChooseQ(SexPath, {"female"}), Do(TStep::And), ChooseQ(EducPath, {"higher"}), Do(TStep::And),
          PickN({G, "Education"}), Do(TStep::Delete)},
         "and(sex=female)"},
        {"previous", with(three, {PickN({G, "and"}), Opt(1)}), "and(educ=higher, agegrp=a15_24)"},
        {"next", with(three, {PickN({G, "and"}), Opt(2)}), "and(sex=female, agegrp=a15_24)"},
        {"group", with(three, {PickN({G, "and"}), Opt(3)}), "and(agegrp=a15_24)"},
        {"entire", with(three, {PickN({G, "and"}), Opt(4)}), "all"},
        {"the whole group", with(three, {PickN({G}), Do(TStep::Delete)}), "none"},
        {"an option answered No", with(three, {PickN({G, "and"}), Opt(4, QORIdNo)}),
         "and(sex=female, educ=higher, agegrp=a15_24)"},
        {"a bracketed previous neighbour",
         {ChooseQ(SexPath, {"female"}), Do(TStep::And), ChooseQ(AgePath, {"a15_24"}), Do(TStep::And),
          PickN({G, "Sex"}), ChooseQ(EducPath, {"higher"}), Do(TStep::Or), PickN({G, "and"}), Opt(1)},
         "and(agegrp=a15_24)"},
        {"a bracketed next neighbour",
         {ChooseQ(AgePath, {"a15_24"}), Do(TStep::And), ChooseQ(SexPath, {"female"}), Do(TStep::And),
          PickN({G, "Sex"}), ChooseQ(EducPath, {"higher"}), Do(TStep::Or), PickN({G, "and"}), Opt(2)},
         "and(agegrp=a15_24)"},
        {"a new group holds nothing until a condition comes",
         {Do(TStep::New)}, "all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMURParGroups par(Survey.get());
        Open(par, true);
        // The scripted prompt answers the pane's questions in place of a message box. It is
        // declared before the object that installs it, so it is still alive when the installation
        // ends.
        TQORScriptedPrompt prompt;
        TQORScopedPrompt installed(prompt);
        for (const TStep& step : c.steps) {
            switch (step.Kind) {
            case TStep::Choose:
                Choose(step.Path, step.Responses);
                break;
            case TStep::Pick:
                Pick(step.Path);
                break;
            case TStep::New:
                Pane->AddNew_Button->click();
                break;
            case TStep::And:
                // Focus goes to the question tree so that the Available side is active whatever
                // the step before was, and idle time then brings the button's state up to date.
                Vars()->setFocus();
                Idle();
                EXPECT_TRUE(Pane->AddOpAND_Button->isEnabled());
                Pane->AddOpAND_Button->click();
                break;
            case TStep::Or:
                Vars()->setFocus();
                Idle();
                EXPECT_TRUE(Pane->AddOpOR_Button->isEnabled());
                Pane->AddOpOR_Button->click();
                break;
            case TStep::Not:
                EXPECT_TRUE(Pane->OpNOT_SpeedButton->isEnabled());
                Pane->OpNOT_SpeedButton->click();
                break;
            case TStep::OpAnd:
                EXPECT_TRUE(Pane->OpAND_SpeedButton->isEnabled());
                Pane->OpAND_SpeedButton->click();
                break;
            case TStep::OpOr:
                EXPECT_TRUE(Pane->OpOR_SpeedButton->isEnabled());
                Pane->OpOR_SpeedButton->click();
                break;
            case TStep::Delete:
                EXPECT_TRUE(Pane->Del_MenuItem->isEnabled());
                EXPECT_TRUE(Pane->Delete_ToolButton->isEnabled());
                Pane->Delete_ToolButton->click();
                break;
            case TStep::Option: {
                // The answer is queued before the action is triggered, because the question is
                // asked and answered while trigger() runs.
                prompt.Answer(step.Answer, "Delete the node using the selected option?");
                // The null in front lets OptionIndex 1 to 4 be used directly as an index. An
                // Option step with the default index 0 would reach that null, so the index must be
                // given.
                QAction* options[] = {nullptr, Pane->DelAbove_MenuItem, Pane->DelBelow_MenuItem,
                                      Pane->DelBoth_MenuItem, Pane->DelEntire_MenuItem};
                EXPECT_TRUE(options[step.OptionIndex]->isEnabled());
                options[step.OptionIndex]->trigger();
                break;
            }
            }
            Idle();
        }
        EXPECT_EQ(Expr(par), c.expr) << TreeText(Groups());
        // Nothing left over means that each queued answer was asked for; an option that deleted
        // without asking would be noticed here even if the expression came out right.
        EXPECT_EQ(prompt.Remaining(), 0u);
        // The pane works on the parameter of this round, so it is destroyed before the parameter
        // goes out of scope.
        Host.reset();
    }
}

// Builds one expression that has a bracket, two different operators and a negation, then picks
// each kind of node in turn and checks which actions are offered on it.
TEST_F(GroupsPaneTest, TheNodeOptionsAreOfferedOnlyOnAnOperatorNodeBetweenOperands)
{
    TMURParGroups par(Survey.get());
    Open(par, true);
    for (const auto& [path, responses] :
         std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>>{
             {SexPath, {"female"}}, {AgePath, {"a15_24"}}}) {
        Choose(path, responses);
        Pane->AddOpAND_Button->click();
        Idle();
    }
    // or(sex, educ) inside brackets, and a negation of age.
    Pick({"Target group", "Sex"});
    Choose(EducPath, {"higher"});
    Pane->AddOpOR_Button->click();
    Idle();
    Pick({"Target group", "Age"});
    Pane->OpNOT_SpeedButton->click();
    Idle();
    ASSERT_EQ(Expr(par), "and(or(sex=female, educ=higher), not(agegrp=a15_24))") << TreeText(Groups());

    const std::string G = "Target group";
    // options stands for the four delete options of an operator node, del for the plain delete,
    // negate for "not", and toAnd and toOr for switching the operator.
    struct Case {
        std::vector<std::string> path;
        bool options;
        bool del;
        bool negate;
        bool toAnd;
        bool toOr;
    };
    // An operator can only be switched to the other one: the outer "and" offers "or", the "or" in
    // the bracket offers "and". A condition can be deleted or negated, a value or a group only
    // deleted, and the two bracket nodes offer nothing, as they only show the structure.
    const Case cases[] = {
        {{G}, false, true, false, false, false},
        {{G, "and"}, true, false, true, false, true},
        {{G, "("}, false, false, false, false, false},
        {{G, "(", "or"}, true, false, true, true, false},
        {{G, "(", "Sex"}, false, true, true, false, false},
        {{G, "(", "Sex", "female"}, false, true, false, false, false},
        {{G, "(", ")"}, false, false, false, false, false},
        {{G, "not"}, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& step : c.path)
            name += "/" + step;
        SCOPED_TRACE(name);
        Pick(c.path);
        for (QAction* option :
             {Pane->DelAbove_MenuItem, Pane->DelBelow_MenuItem, Pane->DelBoth_MenuItem, Pane->DelEntire_MenuItem})
            EXPECT_EQ(option->isEnabled(), c.options) << option->objectName().toStdString();
        EXPECT_EQ(Pane->Del_MenuItem->isEnabled(), c.del);
        // The toolbar button serves both ways of deleting. On an operator node the plain delete is
        // off but the button stays on, because the options apply there.
        EXPECT_EQ(Pane->Delete_ToolButton->isEnabled(), c.options || c.del);
        EXPECT_EQ(Pane->OpNOT_SpeedButton->isEnabled(), c.negate);
        EXPECT_EQ(Pane->OpAND_SpeedButton->isEnabled(), c.toAnd);
        EXPECT_EQ(Pane->OpOR_SpeedButton->isEnabled(), c.toOr);
    }
}

// The labels are compared with texts the parameter works out for the same group, so the test
// follows which group the pane uses and not fixed numbers. A null group stands for the whole
// sample.
TEST_F(GroupsPaneTest, TheFiguresFollowTheCurrentGroupAfterEveryEditAndLoad)
{
    TMURParGroups par(Survey.get());
    Open(par, false);
    auto expectFigures = [&](TMURGroup* group, const char* when) {
        SCOPED_TRACE(when);
        TMUBRecset* recset = Survey->RecsetList()[0];
        const TMUZWeight* weight = Survey->WeightList()->GetItem(0);
        std::unique_ptr<TMUZWaveList> waves = par.GetWaveList();
        EXPECT_EQ(Pane->Target_Label->text().toStdString(), par.GetGroupStatText(group, 0, recset, weight, waves.get()));
        EXPECT_EQ(Pane->MaxErr_Label->text().toStdString(), par.GetGroupStatText(group, 1, recset, weight, waves.get()));
        EXPECT_EQ(Pane->Missing_Label->text().toStdString(), par.GetGroupStatText(group, 3, recset, weight, waves.get()));
        // Guards against a match of two empty texts, which would satisfy the comparisons above
        // without any figure being shown.
        EXPECT_FALSE(Pane->Target_Label->text().isEmpty());
    };
    // The empty simple form: the memo and the whole sample.
    EXPECT_TRUE(Pane->SubParMemoPanel->isVisible());
    EXPECT_NE(Pane->SubParMemo->toPlainText().toStdString().find("All cases selected.\n\nMove to the next dialog"),
              std::string::npos);
    expectFigures(nullptr, "empty");
    EXPECT_FALSE(Pane->Missing_Label->isEnabled());

    // Fetched again at each use, since clearing drops the group and the next addition creates
    // another; a pointer kept from before would be stale.
    auto group = [&par] { return static_cast<TMURGroup*>(par.SubPars().GetSubPar(0)); };
    Choose(SexPath, {"female"});
    Pane->AddSelected();
    Idle();
    expectFigures(group(), "female");
    const std::string female = Pane->Target_Label->text().toStdString();
    Choose(EducPath, {"higher"});
    Pane->AddSelected();
    Idle();
    expectFigures(group(), "female with higher education");
    // The second condition must change the figure, or a label left over from the first group could
    // go unnoticed.
    EXPECT_NE(Pane->Target_Label->text().toStdString(), female);
    EXPECT_TRUE(Pane->Missing_Label->isEnabled()) << "education has missing answers";

    // A Load and a Clear replace the groups: the figures are computed again.
    Pane->LoadFromObject();
    // Loading forgets the last shown group at once, while the labels are only brought up to date
    // in the idle time that follows. Without this reset the idle work could take the reloaded
    // group for one already shown.
    EXPECT_EQ(Pane->LastShownGroup(), nullptr);
    Idle();
    expectFigures(group(), "after a load");
    Pane->ClearChoice(false);
    EXPECT_EQ(Pane->LastShownGroup(), nullptr);
    Idle();
    expectFigures(nullptr, "after a clear");
    Choose(SexPath, {"female"});
    Pane->AddSelected();
    Idle();
    expectFigures(group(), "a new group after a clear");
    // The same condition gives the same figure as before the clear, so nothing of the old group
    // has stayed in the calculation.
    EXPECT_EQ(Pane->Target_Label->text().toStdString(), female);
}

// A marker text is put into the label before each step. If it is still there after idle time,
// nothing was computed; if it is gone, the figures were written again.
TEST_F(GroupsPaneTest, IdleComputesTheFiguresAgainOnlyAfterAChange)
{
    TMURParGroups par(Survey.get());
    Open(par, false);
    const QString untouched = "untouched";
    struct Step {
        const char* name;
        std::function<void()> run;
        bool computes;
    };
    // The steps build on each other and their order matters: "nothing changed" refers to the state
    // the step before left behind, and the first one relies on Open having already run the idle
    // work once.
    const std::vector<Step> steps{
        {"the whole sample, nothing changed", [] {}, false},
        {"shown again", [&] { Host->hide(); Host->show(); QApplication::processEvents(); }, true},
        {"a group added", [&] { Choose(SexPath, {"female"}); Pane->AddSelected(); }, true},
        {"the group, nothing changed", [] {}, false},
        {"loaded", [&] { Pane->LoadFromObject(); }, true},
        {"cleared", [&] { Pane->ClearChoice(false); }, true},
        {"empty again, nothing changed", [] {}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Pane->Target_Label->setText(untouched);
        step.run();
        Idle();
        EXPECT_EQ(Pane->Target_Label->text() != untouched, step.computes);
    }
}

TEST_F(GroupsPaneTest, TheFormDecidesWhichControlsShow)
{
    struct Case {
        bool complex;
        bool userDef;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.complex) + " " + std::to_string(c.userDef));
        TMURParGroups groups(Survey.get());
        TMURUserDef userDef(Survey.get());
        // A user definition is also a target-group parameter, so one reference covers both kinds.
        // Both objects are created in each round, but only the chosen one is opened in the pane.
        TMURParGroups& par = c.userDef ? userDef : groups;
        Open(par, c.complex);
        EXPECT_EQ(Pane->AddDel_Button->isVisible(), !c.complex);
        EXPECT_EQ(Pane->AddNew_Button->isVisible(), c.complex);
        EXPECT_EQ(Pane->AddOpAND_Button->isVisible(), c.complex);
        EXPECT_EQ(Pane->AddOpOR_Button->isVisible(), c.complex);
        EXPECT_FALSE(Pane->Replace_Button->isVisible());
        EXPECT_FALSE(Pane->Append_Button->isVisible());
        EXPECT_EQ(Pane->SubPar_Panel->isVisible(), c.complex);
        EXPECT_EQ(Pane->NamePanel->isVisible(), c.userDef);
        EXPECT_EQ(Pane->AddOpAND_Button->text().toStdString(), "&and >>");
        // A pixmap that is not null shows that the icon was really found, which the button's
        // visibility alone would not tell.
        EXPECT_FALSE(Pane->Delete_ToolButton->icon().pixmap(16, 16).isNull());
        EXPECT_TRUE(Pane->AvailablePanel->isVisible());
        Host.reset();
    }
}

// Sex is chosen before the first search, and each text below matches it, by its name or by its
// response female. So the selection has to survive every refilling of the tree and every change of
// language.
TEST_F(GroupsPaneTest, TheSearchBarFiltersTheQuestionTreeInTheSurveysLanguage)
{
    TMURParGroups par(Survey.get());
    Open(par, false);
    ASSERT_TRUE(Pane->AvailablePanel->isVisible());
    ASSERT_TRUE(Pane->ParSearchAction->isEnabled());
    Vars()->expandItem(FindNode(Vars(), {"Demography"}));
    Vars()->setCurrentItem(FindNode(Vars(), SexPath));

    struct Case {
        const char* language;
        const char* text;
        bool folderFilter;
        const char* tree;
    };
    // "fem" finds Sex through a response. With the folder button up, the folder with the match
    // comes with all four of its questions; with the button down, only the matching question stays
    // under it. The question mark stands for a single letter, so "P?EĆ" finds Płeć.
    const Case cases[] = {
        {"enu", "fem", false, "Demography\n  Sex\n  Age\n  Region\n  Education\n"},
        {"enu", "fem", true, "Demography\n  Sex\n"},
        {"plk", "ŁEĆ", true, "Demografia\n  Płeć\n"},
        {"plk", "P?EĆ", true, "Demografia\n  Płeć\n"},
        {"plk", "P?EĆ", false, "Demografia\n  Płeć\n  Wiek\n  Region\n  Wykształcenie\n"},
    };
    TMUZLangManager& lang = Survey->GetEnviron()->LangManager();
    const std::string saved = lang.Language();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.text + " " + std::to_string(c.folderFilter));
        lang.SetLanguage(c.language);
        // A click toggles the button, so it is clicked only when its state differs from the one
        // the case needs.
        if (Pane->FoldersToolButton->isChecked() != c.folderFilter)
            Pane->FoldersToolButton->click();
        // The tree is compared straight after the text is set, without idle time: the search must
        // act on the change of the text itself.
        Pane->SearchComboBox->setEditText(QString::fromUtf8(c.text));
        EXPECT_TRUE(Pane->ParSearchAction->isChecked());
        EXPECT_EQ(TreeText(Vars()), c.tree);
        // The question chosen before the search stays chosen, its folder open.
        ASSERT_NE(Vars()->currentItem(), nullptr);
        // Compared by identifier, because the caption of the question changes with the language
        // while "sex" does not.
        EXPECT_EQ(Pane->VarsVals()->SelectedQuestion()->GetID(), "sex");
        EXPECT_TRUE(Vars()->currentItem()->parent()->isExpanded());
    }
    lang.SetLanguage(saved);
    // A text of blanks alone counts as no search: the search action goes off and questions that
    // did not match come back.
    Pane->SearchComboBox->setEditText("  ");
    EXPECT_FALSE(Pane->ParSearchAction->isChecked());
    EXPECT_NE(TreeText(Vars()).find("TV viewing (hours a day)"), std::string::npos);
    Host.reset();

    // A survey file of version 5 has no search bar.
    TSurveyFileData data = DemoSurveyData(20, 20);
    data.Version = 5;
    std::unique_ptr<TMURWinSurvey> old = OpenDemo(data);
    TMURParGroups oldPar(old.get());
    Open(oldPar, false);
    EXPECT_FALSE(Pane->AvailablePanel->isVisible());
    EXPECT_FALSE(Pane->ParSearchAction->isEnabled());
    // Without the search bar the question tree must still be filled, so the missing bar does not
    // take the questions with it.
    EXPECT_NE(TreeText(Vars()).find("Demography"), std::string::npos);
}

// The layout has to outlive the pane: it is saved from one pane, which is then destroyed, and
// restored into another one made for a different parameter of the same survey. Open does not
// restore it, so the new pane can be checked in its collapsed state first.
TEST_F(GroupsPaneTest, TheQuestionTreesLayoutIsRememberedFromOneDialogToTheNext)
{
    TMURParGroups par(Survey.get());
    Open(par, true);
    EXPECT_EQ(QApplication::focusWidget(), Vars()) << "the question tree has the focus when shown";
    Vars()->expandItem(FindNode(Vars(), {"Demography"}));
    Vars()->setCurrentItem(FindNode(Vars(), EducPath));
    Pane->SaveLastLayout();
    Host.reset();

    TMURParGroups next(Survey.get());
    Open(next, true);
    EXPECT_FALSE(FindNode(Vars(), {"Demography"})->isExpanded()) << "a new pane starts collapsed";
    Pane->RestoreLastLayout();
    ASSERT_NE(Pane->VarsVals()->SelectedQuestion(), nullptr);
    EXPECT_EQ(Pane->VarsVals()->SelectedQuestion()->GetID(), "educ");
    EXPECT_TRUE(FindNode(Vars(), {"Demography"})->isExpanded());
    // Education has four responses; seeing them shows that the list of responses followed the
    // restored question and not just the selection in the tree.
    EXPECT_EQ(Vals()->topLevelItemCount(), 4);
}

TEST_F(GroupsPaneTest, TheSurveysRegistryFindsThePaneForTargetGroupsAndUserDefinitionsInBothForms)
{
    // Emptied first so that the result rests only on the registration made here, and emptied again
    // at the end so that later tests do not find these classes.
    ClearPaneClasses();
    RegisterPaneClasses();
    for (const TMURRWObjectClass* cls : {&TMURParGroups::MetaClass(), &TMURUserDef::MetaClass()})
        for (int mode : {0, 1}) {
            SCOPED_TRACE(cls->Name + " " + std::to_string(mode));
            // The survey's registry turns the object's class and mode into a key, and the key
            // leads to the pane class. The addresses are compared, so it must be the very same
            // class object.
            EXPECT_EQ(FindPaneClassByKey(Survey->PaneRegList().FindPaneClass(*cls, mode)),
                      &TMURParPaneGroups_Pane::PaneClass());
        }
    ClearPaneClasses();
}

TEST_F(GroupsPaneTest, TheComplexFormActsOnTheCurrentGroupWhenNoNodeIsSelected)
{
    // Three groups: male, female, higher education. A step leaves the current node of the
    // groups tree unselected; "and" with 15-24 chosen then goes to the group that the figures
    // show, and the tree shows what the groups hold.
    struct Case {
        const char* name;
        std::function<void()> step;
        const char* figures; // the group whose figures the labels show
        const char* exprs;   // the groups after the addition
    };
    // Captions are numbered by position. After the first group is deleted, the female group
    // becomes "Target group 1", so the expected figures belong to what used to be group 2; after
    // the last is deleted, the group before it becomes the current one.
    const Case cases[] = {
        {"the last group deleted",
         [this] {
             Pick({"Target group 3"});
             Pane->Delete_ToolButton->click();
         },
         "Target group 2", "and(sex=male) | and(sex=female, agegrp=a15_24)"},
        {"the first group deleted",
         [this] {
             Pick({"Target group 1"});
             Pane->Delete_ToolButton->click();
         },
         "Target group 1", "and(sex=female, agegrp=a15_24) | and(educ=higher)"},
        {"the selected operator node unselected by Ctrl+click",
         [this] {
             Pick({"Target group 2", "Sex"});
             // Education is joined to group 2 because a group needs two conditions before the tree
             // has an operator node to click on.
             Choose(EducPath, {"higher"});
             Pane->AddOpAND_Button->click();
             Idle();
             Pick({"Target group 2", "and"});
             QTreeWidgetItem* node = Groups()->currentItem();
             // Ctrl+click on a selected node takes away its selection but leaves it current. That
             // is the state this case needs: a current node that must no longer count as chosen,
             // so the buttons go off and the figures return to the first group.
             QTest::mouseClick(Groups()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                               Groups()->visualItemRect(node).center());
             Idle();
             EXPECT_EQ(Groups()->currentItem(), node);
             EXPECT_FALSE(node->isSelected());
             for (QToolButton* button :
                  {Pane->OpNOT_SpeedButton, Pane->OpAND_SpeedButton, Pane->OpOR_SpeedButton})
                 EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
             EXPECT_FALSE(Pane->DelEntire_MenuItem->isEnabled());
         },
         "Target group 1",
         "and(sex=male, agegrp=a15_24) | and(sex=female, educ=higher) | and(educ=higher)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMURParGroups par(Survey.get());
        Open(par, true);
        // On the complex form AddSelected starts a new group each time, whereas on the simple form
        // it adds to the one group. This gives male, female and higher education as three separate
        // groups.
        Choose(SexPath, {"male"});
        Pane->AddSelected();
        Choose(SexPath, {"female"});
        Pane->AddSelected();
        Choose(EducPath, {"higher"});
        Pane->AddSelected();
        Idle();
        c.step();
        Idle();
        QTreeWidgetItem* shown = FindNode(Groups(), {c.figures});
        ASSERT_NE(shown, nullptr) << TreeText(Groups());
        EXPECT_EQ(Pane->LastShownGroup(), ItemObject(shown));
        Choose(AgePath, {"a15_24"});
        Vars()->setFocus();
        Idle();
        ASSERT_TRUE(Pane->AddOpAND_Button->isEnabled());
        Pane->AddOpAND_Button->click();
        Idle();
        std::string exprs;
        for (int i = 0; i < par.SubPars().Count(); ++i)
            exprs += (i ? " | " : "") + Expr(par, i);
        EXPECT_EQ(exprs, c.exprs);
        // The tree shows the groups as they are.
        const std::string shownTree = TreeText(Groups());
        // Loading builds the tree anew from the parameter. If its text equals the one taken
        // before, the edits made in the tree and those made in the groups have kept in step.
        Pane->LoadFromObject();
        EXPECT_EQ(shownTree, TreeText(Groups()));
        Host.reset();
    }
}

// A button clicked with Ctrl held (Ctrl+click) leaves the group it worked on as the only
// selected node, as without Ctrl: Ctrl would toggle the group node's selection instead, so that
// a group node already selected ended unselected and the figures and the next action went to
// the first group, or another group stayed selected as well and the group could not be moved.
// Group 1 and(male), group 2 and(female, higher); the next action deletes the selected group.
TEST_F(GroupsPaneTest, AButtonClickedWithCtrlHeldLeavesTheGroupItWorkedOnSelected)
{
    struct Case {
        const char* name;
        std::vector<std::string> first;  // the node selected first
        std::vector<std::string> second; // then added to the selection by a Ctrl+click
        std::function<void()> click;
        const char* group; // the group node selected afterwards
        const char* exprs; // after the click
        const char* after; // after the selected group is deleted
    };
    const Case cases[] = {
        {"operator switched, its group selected too",
         {"Target group 2"},
         {"Target group 2", "and"},
         [this] { Pane->OpOR_SpeedButton->click(); },
         "Target group 2",
         "and(sex=male) | or(sex=female, educ=higher)",
         "and(sex=male)"},
        {"leaf negated, another group selected too",
         {"Target group 1"},
         {"Target group 2", "Education"},
         [this] { Pane->OpNOT_SpeedButton->click(); },
         "Target group 2",
         "and(sex=male) | and(sex=female, not(educ=higher))",
         "and(sex=male)"},
        {"new group",
         {"Target group 1"},
         {},
         [this] { Pane->AddNew_Button->click(); },
         "All cases",
         "and(sex=male) | and(sex=female, educ=higher) | all",
         "and(sex=male) | and(sex=female, educ=higher)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMURParGroups par(Survey.get());
        Open(par, true);
        Choose(SexPath, {"male"});
        Pane->AddSelected();
        Choose(SexPath, {"female"});
        Pane->AddSelected();
        Idle();
        // With a node of group 2 picked, the "and" joins education to that group instead of to
        // group 1.
        Pick({"Target group 2", "Sex"});
        Choose(EducPath, {"higher"});
        Pane->AddOpAND_Button->click();
        Idle();
        Pick(c.first);
        if (!c.second.empty()) {
            QTreeWidgetItem* node = FindNode(Groups(), c.second);
            ASSERT_NE(node, nullptr) << TreeText(Groups());
            QTest::mouseClick(Groups()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              Groups()->visualItemRect(node).center());
            // Two selected nodes confirm that the Ctrl+click added to the selection and did not
            // replace it; the case would otherwise test an ordinary click.
            ASSERT_EQ(Groups()->selectedItems().size(), 2);
            Idle();
        }
        // A click made by code carries no modifier keys of its own, so Ctrl is held by a key press
        // around it. It is released before idle time and before the later delete, which must act
        // as ordinary steps.
        QTest::keyPress(Groups(), Qt::Key_Control, Qt::ControlModifier);
        c.click();
        QTest::keyRelease(Groups(), Qt::Key_Control, Qt::NoModifier);
        Idle();
        auto exprs = [&] {
            std::string out;
            // Runs at least once, so that a parameter without groups gives "none" and not an empty
            // text.
            for (int i = 0; i < std::max(par.SubPars().Count(), 1); ++i)
                out += (i ? " | " : "") + Expr(par, i);
            return out;
        };
        EXPECT_EQ(exprs(), c.exprs);
        QTreeWidgetItem* group = FindNode(Groups(), {c.group});
        ASSERT_NE(group, nullptr) << TreeText(Groups());
        EXPECT_EQ(Groups()->selectedItems(), QList<QTreeWidgetItem*>{group});
        EXPECT_EQ(Groups()->currentItem(), group);
        EXPECT_EQ(Pane->LastShownGroup(), ItemObject(group));
        Groups()->setFocus();
        Idle();
        // In each case the group left selected has another group above it, so moving up must be
        // possible; a lost or doubled selection would switch the action off.
        EXPECT_TRUE(Pane->MoveUp_Action->isEnabled());
        Pane->Delete_ToolButton->click();
        Idle();
        EXPECT_EQ(exprs(), c.after);
        Host.reset();
    }
}

TEST_F(GroupsPaneTest, OnlyASelectedGroupMoves)
{
    // Group 1 and(male, higher), group 2 female. A Ctrl+click leaves the leaf Education as the
    // one selected node while the unselected group node above it stays current.
    struct Case {
        const char* name;
        std::vector<std::string> selected;
        bool up;
        bool enabled;
        const char* tree; // the group captions in order afterwards
    };
    const Case cases[] = {
        {"a leaf, up",
         {"Target group 1", "Education"},
         true,
         false,
         "Target group 1|Target group 2"},
        {"a leaf, down", {"Target group 1", "Sex"}, false, false, "Target group 1|Target group 2"},
        {"a group, down", {"Target group 1"}, false, true, "Target group 1|Target group 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMURParGroups par(Survey.get());
        Open(par, true);
        Choose(SexPath, {"male"});
        Pane->AddSelected();
        Idle();
        // There is only one group at this point, so its caption has no number yet; the numbers
        // appear once female has been added as a second group.
        Pick({"Target group"});
        Choose(EducPath, {"higher"});
        Pane->AddOpAND_Button->click();
        Idle();
        Choose(SexPath, {"female"});
        Pane->AddSelected();
        Idle();
        const std::string first = Expr(par, 0);
        Pick(c.selected);
        if (c.selected.size() > 1) {
            QTreeWidgetItem* group = FindNode(Groups(), {c.selected.front()});
            // The first Ctrl+click adds the group to the selection and makes it current, the
            // second takes it out again. The leaf stays as the only selected node while the group
            // is still current, so an action that looked at the current node alone would wrongly
            // move the group.
            for (int click = 0; click < 2; ++click)
                QTest::mouseClick(Groups()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                  Groups()->visualItemRect(group).center());
            ASSERT_EQ(Groups()->currentItem(), group);
            ASSERT_EQ(Groups()->selectedItems().size(), 1);
        }
        Idle();
        QAction* move = c.up ? Pane->MoveUp_Action : Pane->MoveDown_Action;
        EXPECT_EQ(move->isEnabled(), c.enabled);
        const std::string before = TreeText(Groups());
        // Triggering a disabled action does nothing, so the same call serves both kinds of case,
        // and the tree must then be unchanged.
        move->trigger();
        Idle();
        if (!c.enabled) {
            EXPECT_EQ(TreeText(Groups()), before);
        }
        // The tree shows the groups as they are.
        const std::string shown = TreeText(Groups());
        Pane->LoadFromObject();
        EXPECT_EQ(shown, TreeText(Groups()));
        // The captions follow the position and cannot show a move, so the expression is looked up:
        // and(sex=male, educ=higher) sits at index 1 after the move down and at index 0 if nothing
        // moved.
        EXPECT_EQ(Expr(par, c.enabled ? 1 : 0), first);
        Host.reset();
    }
}

// The keyboard opens and closes nodes of the groups tree: "*" on a group expands every node
// below it, the closing ")" of a bracket among them, and "-" then collapses that ")" node. The
// ")" node holds nothing, and every caption stays as the expression shows it.
TEST_F(GroupsPaneTest, ExpandingAndCollapsingByKeyKeepsTheClosingBracket)
{
    TMURParGroups par(Survey.get());
    Open(par, true);
    for (const auto& [path, responses] :
         std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>>{
             {SexPath, {"female"}}, {AgePath, {"a15_24"}}}) {
        Choose(path, responses);
        Pane->AddOpAND_Button->click();
        Idle();
    }
    Pick({"Target group", "Sex"});
    Choose(EducPath, {"higher"});
    Pane->AddOpOR_Button->click();
    Idle();
    // The closing bracket is the last child of the opening one, on the same level as the
    // conditions it encloses, and has no children. Treating it like a node with content on
    // expanding or collapsing would change this text.
    const std::string shown = "Target group\n"
                              "  (\n"
                              "    Sex\n"
                              "      female\n"
                              "    or\n"
                              "    Education\n"
                              "      higher\n"
                              "    )\n"
                              "  and\n"
                              "  Age\n"
                              "    15-24\n";
    ASSERT_EQ(TreeText(Groups()), shown);

    Pick({"Target group"});
    QTest::keyClick(Groups(), Qt::Key_Asterisk);
    Idle();
    EXPECT_EQ(TreeText(Groups()), shown) << "after * on the group";
    Pick({"Target group", "(", ")"});
    QTest::keyClick(Groups(), Qt::Key_Minus);
    Idle();
    EXPECT_EQ(TreeText(Groups()), shown) << "after - on the closing bracket";
    // The key must act on the closing bracket alone; collapsing its parent instead would hide the
    // conditions inside the bracket.
    EXPECT_TRUE(FindNode(Groups(), {"Target group", "("})->isExpanded());
}
