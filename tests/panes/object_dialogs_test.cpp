// The object and parameter dialogs: results and what they carry back, the wizard question,
// the list the edited parameter stands in, Enter, the simple/complex switch, loaded
// definitions, names, and classes without a pane.
#include "dialog_fixture.h"

#include "framework/prompt.h"
#include "parameters/par_list.h"
#include "parameters/user_def.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A parameter that notes, whenever its list changes, which parameter stands first in it.
class TWatcher : public TTestMulti {
    QOR_PAR_OBJECT(TWatcher)
public:
    using TTestMulti::TTestMulti;
    static std::string GetFileKey() { return "watcher"; }
    void ParListChanged() override { Seen.push_back(OwnerList ? OwnerList->GetPar(0) : nullptr); }
    std::vector<const TMURPar*> Seen;
};
QOR_PAR_OBJECT_IMPL(TWatcher, TTestMulti)

enum class TPaneKind { Live, SaveOnly };
enum class TClose { OK, Back, CancelButton, Esc, TitleBar };

struct TDialogCase {
    TPaneKind Pane;
    bool WizardStep;
    TClose Close;
    int Answer; // of the wizard question; 0 when none is asked
    int Result;
    const char* Content; // the source's sub-parameters afterwards
};

std::string SubParNames(const TTestMulti& par)
{
    std::string names;
    for (int i = 0; i < par.SubPars().Count(); ++i)
        names += (names.empty() ? "" : ",") + par.SubPars()[i]->GetName();
    return names;
}

class DialogCases : public DialogTest, public ::testing::WithParamInterface<TDialogCase> {};

// The source stands first in a list, a watcher second. The live pane adds "X" while the dialog
// runs; the save-only pane writes "saved" when the dialog closes.
TEST_P(DialogCases, TheResultDecidesWhatTheSourceTakesOver)
{
    const TDialogCase& c = GetParam();
    Register(c.Pane == TPaneKind::Live ? "TTestTabsPane" : "TSaveOnlyPane", "");
    TMURParList list(Survey.get(), true);
    auto* source = static_cast<TTestMulti*>(list.AddPar(std::make_unique<TTestMulti>(Survey.get())));
    source->Add("A", {"a1"});
    auto* watcher = static_cast<TWatcher*>(list.AddPar(std::make_unique<TWatcher>(Survey.get())));
    watcher->Seen.clear();

    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    if (c.Answer == QORIdCancel)
        prompt.Answer(QORIdCancel, "Would you like to create report");
    if (c.Answer != 0)
        prompt.Answer(c.Answer == QORIdCancel ? QORIdNo : c.Answer, "Would you like to create report");
    const TMURPar* seenInDialog = nullptr;
    WhenShown([&](TMURParDialogForm& dialog) {
        seenInDialog = list.GetPar(0);
        EXPECT_EQ(dialog.Back_Button->isVisible(), c.WizardStep);
        if (c.Pane == TPaneKind::Live)
            static_cast<TTestMulti&>(dialog.Par()).Add("X", {"x1"});
        switch (c.Close) {
        case TClose::OK: QTest::mouseClick(dialog.AcceptButton, Qt::LeftButton); break;
        case TClose::Back: QTest::mouseClick(dialog.Back_Button, Qt::LeftButton); break;
        case TClose::CancelButton: QTest::mouseClick(dialog.CancelButton, Qt::LeftButton); break;
        case TClose::Esc: QTest::keyClick(&dialog, Qt::Key_Escape); break;
        case TClose::TitleBar: dialog.close(); break;
        }
        if (c.Answer == QORIdCancel) {
            // Cancel keeps the dialog open; the next close is answered No.
            EXPECT_TRUE(dialog.isVisible());
            dialog.close();
        }
    });
    const int result = ExecuteObjectDialog(*source, "", !c.WizardStep, c.WizardStep, nullptr);
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(prompt.Remaining(), 0u);
    EXPECT_EQ(SubParNames(*source), c.Content);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetPar(0), source);
    EXPECT_NE(seenInDialog, source);
    ASSERT_GE(watcher->Seen.size(), 2u);
    EXPECT_EQ(watcher->Seen.front(), seenInDialog) << "the dependants see the copy";
    EXPECT_EQ(watcher->Seen.back(), source);
}

constexpr int Yes = QORIdYes, No = QORIdNo, Cancel = QORIdCancel;
INSTANTIATE_TEST_SUITE_P(
    Closing, DialogCases,
    ::testing::Values(TDialogCase{TPaneKind::Live, false, TClose::OK, 0, MURResultOK, "A,X"},
                      TDialogCase{TPaneKind::Live, false, TClose::CancelButton, 0, MURResultCancel, "A"},
                      TDialogCase{TPaneKind::Live, false, TClose::Esc, 0, MURResultCancel, "A"},
                      TDialogCase{TPaneKind::Live, false, TClose::TitleBar, 0, MURResultCancel, "A"},
                      TDialogCase{TPaneKind::Live, true, TClose::Back, 0, MURResultRetry, "A,X"},
                      TDialogCase{TPaneKind::Live, true, TClose::CancelButton, Yes, MURResultIgnore, "A,X"},
                      TDialogCase{TPaneKind::Live, true, TClose::CancelButton, No, MURResultCancel, "A"},
                      TDialogCase{TPaneKind::Live, true, TClose::Esc, Cancel, MURResultCancel, "A"},
                      TDialogCase{TPaneKind::Live, true, TClose::TitleBar, Yes, MURResultIgnore, "A,X"},
                      TDialogCase{TPaneKind::SaveOnly, true, TClose::OK, 0, MURResultOK, "A,saved"},
                      TDialogCase{TPaneKind::SaveOnly, true, TClose::Back, 0, MURResultRetry, "A,saved"},
                      TDialogCase{TPaneKind::SaveOnly, true, TClose::CancelButton, Yes, MURResultIgnore, "A,saved"},
                      TDialogCase{TPaneKind::SaveOnly, true, TClose::Esc, No, MURResultCancel, "A"},
                      TDialogCase{TPaneKind::SaveOnly, false, TClose::CancelButton, 0, MURResultCancel, "A"}));

// A pane whose creation raises opens no dialog; the source is back in its list.
TEST_F(DialogTest, ARaisingPaneLeavesTheSourceInItsList)
{
    Register("TPlainParPane", "");
    TPlainParPane::Raise = true;
    TMURParList list(Survey.get(), true);
    auto* source = static_cast<TTestMulti*>(list.AddPar(std::make_unique<TTestMulti>(Survey.get())));
    EXPECT_THROW(ExecuteObjectDialog(*source, "", true, true, nullptr), EQORException);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetPar(0), source);
}

// Enter accepts only while OK is enabled.
TEST_F(DialogTest, EnterAcceptsOnlyWhenOKIsEnabled)
{
    Register("TPlainParPane", "");
    TPlainParPane::Acceptable = false;
    bool stayedOpen = false;
    WhenShown([&](TMURParDialogForm& dialog) {
        EXPECT_FALSE(dialog.AcceptButton->isEnabled());
        QTest::keyClick(&dialog, Qt::Key_Return);
        stayedOpen = dialog.isVisible();
        TPlainParPane::Acceptable = true;
        TQORIdleHub::Get().RunIdle();
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_EQ(ExecuteObjectDialog(*Par, "<PLK>Dodaj...<ENU>Add...", true, true, nullptr), MURResultOK);
    EXPECT_TRUE(stayedOpen);
}

// The caption of an added parameter; "Next" on wizard steps; the Polish captions.
TEST_F(DialogTest, CaptionsOfTheDialog)
{
    Register("TPlainParPane", "");
    for (bool polish : {false, true}) {
        ScopedLanguage language(polish ? "plk" : "enu");
        auto added = CreateObjectDialog(*Par, "<PLK>Dodaj...<ENU>Add...", true, true);
        EXPECT_EQ(added->windowTitle(), polish ? "Dodaj...: Tests" : "Add...: Tests");
        EXPECT_EQ(added->AcceptButton->text(), "O&K");
        auto step = CreateObjectDialog(*Par, "", false, false);
        EXPECT_EQ(step->AcceptButton->text(), polish ? "&Dalej" : "Ne&xt");
        EXPECT_EQ(step->Back_Button->text(), polish ? "&Powrót" : "&Back");
    }
}

// Alt+M switches to the complex pane; the way back is offered only while the content fits
// the simple form.
TEST_F(DialogTest, AltMSwitchesToTheComplexForm)
{
    Register("TTestTabsPane", "TOtherTabsPane");
    Par->Add("A", {"a1"});
    WhenShown([&](TMURParDialogForm& dialog) {
        EXPECT_EQ(&dialog.Pane()->PaneClassType(), &TTestTabsPane::PaneClass());
        EXPECT_EQ(dialog.SimpleComplexButton->text(), "Co&mplex");
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(&dialog, Qt::Key_M, Qt::AltModifier);
        // A mnemonic clicks its button after a short animation.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.Par().GetComplexMode() == 1; }, 2000));
        EXPECT_EQ(&dialog.Pane()->PaneClassType(), &TOtherTabsPane::PaneClass());
        EXPECT_EQ(dialog.Par().GetComplexMode(), 1);
        EXPECT_EQ(dialog.SimpleComplexButton->text(), "S&imple");
        EXPECT_TRUE(dialog.SimpleComplexButton->isEnabled());
        static_cast<TTestMulti&>(dialog.Par()).Add("B", {"b1"}, true);
        TQORIdleHub::Get().RunIdle();
        EXPECT_FALSE(dialog.SimpleComplexButton->isEnabled());
        dialog.SwitchForm();
        EXPECT_EQ(&dialog.Pane()->PaneClassType(), &TOtherTabsPane::PaneClass());
        dialog.accept();
    });
    EXPECT_EQ(ExecuteObjectDialog(*Par, "", true, true, nullptr), MURResultOK);
    EXPECT_EQ(Par->GetComplexMode(), 1);
    EXPECT_EQ(SubParNames(*Par), "A,B");
}

// A content that does not fit the simple form opens the complex pane whatever the mode says;
// a class with no complex pane opens the simple one.
TEST_F(DialogTest, TheContentChoosesTheForm)
{
    const struct {
        const char* Complex;
        bool Grouped;
        std::uint8_t Mode;
        const TMURPaneClass* Pane;
        std::uint8_t ModeAfter;
    } cases[] = {{"TOtherTabsPane", true, 0, &TOtherTabsPane::PaneClass(), 1},
                 {"TOtherTabsPane", false, 0, &TTestTabsPane::PaneClass(), 0},
                 {"TOtherTabsPane", false, 1, &TOtherTabsPane::PaneClass(), 1},
                 {"", true, 1, &TTestTabsPane::PaneClass(), 0}};
    for (const auto& c : cases) {
        Register("TTestTabsPane", c.Complex);
        TTestMulti par(Survey.get());
        par.Add("A", {"a1"}, c.Grouped);
        par.SetComplexMode(c.Mode);
        auto dialog = CreateObjectDialog(par, "", true, true);
        ASSERT_NE(dialog->Pane(), nullptr);
        EXPECT_EQ(&dialog->Pane()->PaneClassType(), c.Pane);
        EXPECT_EQ(par.GetComplexMode(), c.ModeAfter);
    }
}

// Loading a definition of three groups in the simple form informs, switches to the complex
// pane and keeps the loaded content.
TEST_F(DialogTest, ALoadedComplexDefinitionSwitchesToTheComplexPane)
{
    Register("TTestTabsPane", "TOtherTabsPane");
    TTestMulti loaded(Survey.get());
    loaded.Add("G1", {"a1"}, true);
    loaded.Add("G2", {"a2"}, true);
    loaded.Add("G3", {"a3"}, true);
    Par->Add("old", {"o1"});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdOK, "not in the simple form");
    WhenShown([&](TMURParDialogForm& dialog) {
        dialog.ApplyLoadedObject(loaded);
        EXPECT_EQ(&dialog.Pane()->PaneClassType(), &TOtherTabsPane::PaneClass());
        EXPECT_EQ(SubParNames(static_cast<TTestMulti&>(dialog.Par())), "G1,G2,G3");
        dialog.accept();
    });
    EXPECT_EQ(ExecuteObjectDialog(*Par, "", true, true, nullptr), MURResultOK);
    EXPECT_EQ(prompt.Remaining(), 0u);
    EXPECT_EQ(SubParNames(*Par), "G1,G2,G3");
    EXPECT_EQ(Par->GetComplexMode(), 1);
}

// A user definition named in the dialog keeps its name and writes it; so does one named
// before (in the user-definitions tree) and edited later.
TEST_F(DialogTest, AUserDefinitionKeepsTheNameGivenInTheDialog)
{
    Survey->RegisterPane(TMURUserDef::MetaClass(), "TPlainParPane", "TPlainParPane");
    TMURUserDef def(Survey.get());
    WhenShown([&](TMURParDialogForm& dialog) {
        EXPECT_TRUE(dialog.Pane()->NamePanel->isVisible());
        dialog.Pane()->NameEdit->setText("Readers");
        QTest::mouseClick(dialog.AcceptButton, Qt::LeftButton);
    });
    ASSERT_EQ(ExecuteObjectDialog(def, "", true, true, nullptr), MURResultOK);
    std::string body;
    def.WriteBody(body, 0);
    EXPECT_NE(body.find("name = \"Readers\";"), std::string::npos) << body;

    QString shown;
    WhenShown([&](TMURParDialogForm& dialog) {
        shown = dialog.Pane()->NameEdit->text();
        dialog.accept();
    });
    ASSERT_EQ(ExecuteObjectDialog(def, "", true, true, nullptr), MURResultOK);
    EXPECT_EQ(shown, "Readers");
    EXPECT_EQ(def.GetName(), "Readers");
    EXPECT_FALSE(def.NameIsDefault);
}

// A class without a registration, or whose pane is not built, opens no dialog: the error box
// names its kind and the result is Cancel.
TEST_F(DialogTest, AClassWithoutABuiltPaneShowsTheErrorBox)
{
    for (const char* key : {"", "TMURParPaneNotBuilt"}) {
        Survey->PaneRegList().Clear();
        if (*key)
            Survey->RegisterPane(TTestMulti::MetaClass(), key, "");
        TQORScriptedPrompt prompt;
        TQORScopedPrompt installed(prompt);
        prompt.Answer(QORIdOK, "Tests");
        Par->Add("A", {"a1"});
        EXPECT_EQ(ExecuteObjectDialog(*Par, "", false, false, nullptr), MURResultCancel);
        EXPECT_EQ(prompt.Remaining(), 0u);
        ASSERT_EQ(prompt.Shown().size(), 1u);
        EXPECT_EQ(prompt.Shown()[0].Caption, "Error");
    }
}

} // namespace

namespace {

// A layout changed in one dialog and closed with OK is there in the next; a survey with
// another identifier starts from a cleared one.
TEST_F(DialogTest, TheLayoutOfOneDialogIsRestoredInTheNext)
{
    Register("TTestTabsPane", "");
    WhenShown([](TMURParDialogForm& dialog) {
        static_cast<TTestTabsPane*>(dialog.Pane())->AvailableTree->topLevelItem(1)->setExpanded(true);
        dialog.accept();
    });
    ASSERT_EQ(ExecuteObjectDialog(*Par, "", true, true, nullptr), MURResultOK);
    for (const char* id : {"small", "other"}) {
        SCOPED_TRACE(id);
        Survey->Info()->ID = id;
        bool expanded = false;
        WhenShown([&](TMURParDialogForm& dialog) {
            expanded = static_cast<TTestTabsPane*>(dialog.Pane())->AvailableTree->topLevelItem(1)->isExpanded();
            dialog.reject();
        });
        ASSERT_EQ(ExecuteObjectDialog(*Par, "", true, true, nullptr), MURResultCancel);
        EXPECT_EQ(expanded, *id == 's');
    }
}

} // namespace
