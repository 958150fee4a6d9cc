// The preferences dialog over the running main window: what its pages apply on OK (and only
// then), the page it reopens on, the extension registration, and the values kept over a
// restart.
#include "access_keys.h"
#include "main_form_fixture.h"
#include "modal_script.h"

#include "shell/prefs/prefs_dialog.h"

#include "datakit/environ.h"
#include "datakit/question_tree.h"
#include "framework/cmdline.h"
#include "framework/gui/grid.h"
#include "framework/prompt.h"
#include "framework/shell.h"
#include "parameters/analysis_recsets.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "parameters/prefs_stats.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "parameters/wizards.h"
#include "reports/rep_analysis.h"
#include "reports/rep_file.h"
#include "reports/rep_table.h"
#include "reports/rep_table_calc.h"
#include "shell/analysis/new_analysis.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <memory>

namespace {

// Accepts with a fixed colour and defines custom colour B on the way.
class TScriptedColorDialog : public IMURColorDialog {
public:
    // Returning true stands for the user pressing OK, so a caller takes state.Color. The same red
    // value comes back for whichever button was clicked; the tests tell colours apart by the
    // setting they land in.
    bool Execute(TMURColorDialogState& state) override
    {
        ++Runs;
        // Index 1 is the second slot, counted from A at 0, so it is stored as "ColorB"; the
        // restart test expects this value back as "ColorB=123456".
        state.CustomColors[1] = 0x00123456;
        state.Color = 0x000000FF;
        return true;
    }
    int Runs = 0;
};

// Shared state for the dialog tests. The preferences live in process-wide objects reached through
// functions, so SetUp puts them back to their defaults, replaces the colour dialog and the prompts
// with scripted ones, and TearDown undoes the replacements.
class PrefsDialogTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        MURPrefsGrid() = {};
        MURPrefsBorders() = {};
        MURPrefsStats() = {};
        MURCustomColors().clear();
        // The remembered page outlives the dialog, so without this a test would start on the page
        // that an earlier one left active.
        TQORPrefsDialogForm::RememberedPageIndex() = 0;
        // The call hands back the dialog installed before, which TearDown needs in order to
        // restore it.
        Saved_ = SetMURPrefsColorDialog(&Colors_);
        // An empty command line names no survey to open. Tests that need one put the demo survey
        // here before they call Run.
        SetCommandLineArgs(std::vector<std::string>{});
        Installed_ = std::make_unique<TQORScopedPrompt>(Prompt_);
        // Queues a single No for a prompt mentioning ".wsv". The help test later expects
        // Remaining() to be 0 after its own prompt, which requires this answer to have been used
        // up by then.
        Prompt_.Answer(QORIdNo, ".wsv");
    }
    void TearDown() override
    {
        // Colors_ is a member of the fixture and its address is installed globally, so the pointer
        // must be swapped back before the fixture dies. Both replacements end before the base
        // class tears down.
        SetMURPrefsColorDialog(Saved_);
        Installed_.reset();
        TMainFormTest::TearDown();
    }

    // Runs the body on a new dialog of the main window (with no survey open); the dialog is
    // freed afterwards.
    void WithDialog(const std::function<void(TMURPrefsDialogForm&, TMURAppForm&)>& body)
    {
        // The false argument runs the main window without a survey; tests that pass true work on
        // main.Survey().
        Run(
            [&](TMURAppForm& main) {
                // The dialog is local to this lambda, so it is destroyed while its main window
                // still exists. Tests that need other starting values ignore it and create their
                // own dialog inside the body.
                auto dialog = CreateForm<TMURPrefsDialogForm>(&main, main.Survey());
                body(*dialog, main);
            },
            false);
    }

    template <class T>
    static T* Find(QWidget& dialog, const char* name)
    {
        // findChild searches all descendants for both the object name and the type T, so a widget
        // renamed or replaced by another class ends up as null. EXPECT is used because ASSERT
        // cannot be used in a function that returns a value; callers dereference the result, so
        // the name has to exist.
        T* found = dialog.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    TScriptedColorDialog Colors_;
    TQORScriptedPrompt Prompt_;

private:
    IMURColorDialog* Saved_ = nullptr;
    // Held by pointer so that TearDown can end the installation at a chosen moment, before the
    // base class tears down.
    std::unique_ptr<TQORScopedPrompt> Installed_;
};

// The statistics page keeps what the settings allow: levels within 0 .. 1, at most three
// decimal places; a text that is no number keeps the value before.
TEST_F(PrefsDialogTest, TheStatisticsPageAppliesItsValuesWithinTheirLimits)
{
    // "1.5" is cut to 1 and "5" to 3; "-0.2" and "-1" both rise to 0. "0,1" shows that a comma is
    // read as the decimal sign. "abc" and "x" leave the defaults, 0.05 and 1.
    const struct {
        const char* SigLevel;
        const char* DecPlacesPct;
        double WantLevel;
        int WantPct;
    } cases[] = {
        {"1.5", "5", 1, 3}, {"-0.2", "-1", 0, 0}, {"0.01", "2", 0.01, 2}, {"0,1", "0", 0.1, 0}, {"abc", "x", 0.05, 1},
    };
    std::vector<std::string> seen;
    // One dialog serves all five cases, so accepting it must leave it usable for another round of
    // edits.
    WithDialog([&](TMURPrefsDialogForm& dialog, TMURAppForm&) {
        for (const auto& c : cases) {
            // Back to the defaults in each round. Otherwise "abc" would be measured against the
            // 0.1 and 0 left by the "0,1" case instead of 0.05 and 1.
            MURPrefsStats() = {};
            Find<QLineEdit>(dialog, "SigLevel_Edit")->setText(c.SigLevel);
            Find<QLineEdit>(dialog, "DecPlacesPct_Edit")->setText(c.DecPlacesPct);
            Find<QCheckBox>(dialog, "ShowPctSign_CheckBox")->setChecked(true);
            dialog.AcceptActionExecute();
            const TMURPrefsStats& stats = MURPrefsStats();
            // Builds a line that reads "level ok, pct ok" on success and otherwise carries the
            // wrong number, so a failed comparison shows the case and its value. The level is
            // compared with a tolerance because it is a parsed floating-point number.
            seen.push_back(std::string(c.SigLevel) + ": " +
                           (std::abs(stats.SigLevel - c.WantLevel) < 1e-12 ? "level ok" : "level " + std::to_string(stats.SigLevel)) +
                           (stats.DecPlacesPct == c.WantPct ? ", pct ok" : ", pct " + std::to_string(stats.DecPlacesPct)) +
                           (stats.ShowPctSign ? "" : ", sign lost"));
        }
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"1.5: level ok, pct ok", "-0.2: level ok, pct ok", "0.01: level ok, pct ok",
                                              "0,1: level ok, pct ok", "abc: level ok, pct ok"}));
}

// Cancel leaves every setting as it was, also after a colour was chosen; the custom colours
// defined in the colour dialog are kept all the same.
TEST_F(PrefsDialogTest, CancelKeepsTheSettingsButTheCustomColours)
{
    WithDialog([&](TMURPrefsDialogForm& dialog, TMURAppForm&) {
        // Each click runs the scripted colour dialog once, which the count of 3 confirms below;
        // without that check an unconnected button would look like a successful cancel.
        for (const char* button : {"ResultsCellColor_Button", "FixedFontColor_Button", "MajorColor_Button"})
            Find<QPushButton>(dialog, button)->click();
        Find<QCheckBox>(dialog, "MinorRows_CheckBox")->setChecked(true);
        Find<QLineEdit>(dialog, "DecPlacesMeans_Edit")->setText("0");
        dialog.CancelAction->trigger();
    });
    EXPECT_EQ(Colors_.Runs, 3);
    // A default-constructed object holds the same values that SetUp assigned, so it serves as the
    // state before the dialog.
    const TMURPrefsGrid grid;
    EXPECT_EQ(MURPrefsGrid().ResultsCellColor, grid.ResultsCellColor);
    EXPECT_EQ(MURPrefsGrid().FixedFontColor, grid.FixedFontColor);
    EXPECT_EQ(MURPrefsBorders().MajorColor, TMURPrefsBorders{}.MajorColor);
    EXPECT_FALSE(MURPrefsBorders().MinorVisibleInRows);
    // 2 is the default; the "0" typed above must not arrive.
    EXPECT_EQ(MURPrefsStats().DecPlacesMeans, 2);
    // Three runs of the colour dialog defined the same slot, so a single entry is left. The size
    // is asserted first because the next line indexes the list.
    ASSERT_EQ(MURCustomColors().size(), 1u);
    EXPECT_EQ(MURCustomColors()[0].substr(0, 7), "ColorB=");
}

// The preview's widths become the maximum widths: a result column gives its width to all of
// them, the parameter column only to itself.
TEST_F(PrefsDialogTest, ThePreviewColumnsSetTheMaximumWidths)
{
    // Column 0 is the parameter column, the others are result columns. Starting from 200 and 100,
    // resizing column 3 to 80 gives 200 and 80, while resizing column 0 to 150 gives 150 and 100.
    const struct {
        int Column;
        int Width;
        int WantFixed;
        int WantResults;
    } cases[] = {{3, 80, 200, 80}, {0, 150, 150, 100}, {1, 120, 200, 120}};
    std::vector<std::string> seen;
    WithDialog([&](TMURPrefsDialogForm&, TMURAppForm& main) {
        for (const auto& c : cases) {
            // The defaults must be back before the dialog is created, since its preview and labels
            // start from the stored widths. That is also why each case gets a new dialog.
            MURPrefsGrid() = {};
            auto dialog = CreateForm<TMURPrefsDialogForm>(&main, nullptr);
            auto* grid = Find<TQORGrid>(*Find<QWidget>(*dialog, "MURWinPrefsGridPane"), "Preview_Grid");
            grid->horizontalHeader()->resizeSection(c.Column, c.Width);
            // Read before OK, so the text proves that the labels follow the drag itself and not
            // the applied settings.
            const std::string labels = Find<QLabel>(*dialog, "FixedWidth_Label")->text().toStdString() + " / " +
                                       Find<QLabel>(*dialog, "ResultsWidth_Label")->text().toStdString();
            dialog->AcceptActionExecute();
            seen.push_back(std::to_string(MURPrefsGrid().FixedMaxWidth) + " " +
                           std::to_string(MURPrefsGrid().ResultsMaxWidth) + " | " + labels);
        }
    });
    // The loop below indexes both lists by the same position, so a shortfall has to stop the test
    // here.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const std::string fixed = std::to_string(cases[i].WantFixed), results = std::to_string(cases[i].WantResults);
        EXPECT_EQ(seen[i], fixed + " " + results + " | Max. width of parameter columns: " + fixed +
                               " points / Max. width of result columns: " + results + " points");
    }
}

// The survey page: "no, thanks" keeps the given survey stored; the given one takes the edit.
TEST_F(PrefsDialogTest, TheSurveyPageKeepsTheGivenSurveyUnlessItIsChosen)
{
    // "typed.wsv" is entered in all three cases, but just the last one may store it; the other two
    // must still show "kept.wsv".
    const struct {
        const char* Radio;
        int WantMode;
        const char* WantGiven;
    } cases[] = {
        {"AutoOpenNone_RadioButton", 0, "/surveys/kept.wsv"},
        {"AutoOpenLast_RadioButton", 1, "/surveys/kept.wsv"},
        {"AutoOpenGiven_RadioButton", 2, "/surveys/typed.wsv"},
    };
    std::vector<std::string> seen;
    WithDialog([&](TMURPrefsDialogForm&, TMURAppForm& main) {
        for (const auto& c : cases) {
            // Set before the dialog is created, because it copies the given name into its edit at
            // that point. Starting from mode 2 with the manager on means that modes 0 and 1 and
            // the cleared check box are real changes.
            main.ProjectPrefs().AutoOpen = 2;
            main.ProjectPrefs().GivenName = "/surveys/kept.wsv";
            main.ProjectPrefs().ShowManager = true;
            auto dialog = CreateForm<TMURPrefsDialogForm>(&main, nullptr);
            auto* edit = Find<QLineEdit>(*dialog, "GivenName_Edit");
            EXPECT_EQ(edit->text(), "/surveys/kept.wsv");
            // setText works on a disabled edit too, so the text is there in every case and it is
            // OK that has to decide whether to take it.
            edit->setText("/surveys/typed.wsv");
            Find<QRadioButton>(*dialog, c.Radio)->setChecked(true);
            // The edit's enabled state is refreshed in idle time. No event loop runs between the
            // radio button and the check, so the idle pass is made by hand.
            TQORIdleHub::Get().RunIdle();
            const bool editable = edit->isEnabled();
            Find<QCheckBox>(*dialog, "ShowManager_CheckBox")->setChecked(false);
            dialog->AcceptActionExecute();
            const TQORProjectPrefs& prefs = main.ProjectPrefs();
            // Flags appear in the line only when set, so " manager" in a result would mean that
            // the cleared check box was not applied.
            seen.push_back(std::to_string(prefs.AutoOpen) + " " + prefs.GivenName + (editable ? " editable" : "") +
                           (prefs.ShowManager ? " manager" : ""));
        }
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"0 /surveys/kept.wsv", "1 /surveys/kept.wsv",
                                              "2 /surveys/typed.wsv editable"}));
}

// The dialog reopens on the page it was closed on; without a survey the survey language cannot
// be chosen and OK leaves the chosen one alone.
TEST_F(PrefsDialogTest, ReopensOnTheLastPageAndLeavesTheSurveyLanguageWithoutASurvey)
{
    // Both start with the opposite of what is expected, so a body that did not run would fail the
    // test.
    int reopened = -1;
    bool surveyGroup = true;
    // No language code, so it survives only if OK writes nothing here.
    MURPrefsChosenSurveyLanguage() = "untouched";
    WithDialog([&](TMURPrefsDialogForm&, TMURAppForm& main) {
        {
            // The null survey is what disables the survey language group. The braces destroy this
            // dialog before the next one is created, so the page index cannot be carried over in
            // the form itself.
            auto dialog = CreateForm<TMURPrefsDialogForm>(&main, nullptr);
            surveyGroup = Find<QWidget>(*dialog, "SurveyLang_GroupBox")->isEnabled();
            dialog->MasterPane->SetActiveIndex(3);
            dialog->AcceptActionExecute();
        }
        {
            auto again = CreateForm<TMURPrefsDialogForm>(&main, nullptr);
            again->show();
            reopened = again->MasterPane->GetActiveIndex();
            again->CancelAction->trigger();
        }
    });
    EXPECT_FALSE(surveyGroup);
    EXPECT_EQ(MURPrefsChosenSurveyLanguage(), "untouched");
    // The program's language, unlike the survey's, is recorded by OK even when it was not changed.
    EXPECT_EQ(MURPrefsChosenAppLanguage(), "enu");
    EXPECT_EQ(reopened, 3);
}

// "Register" writes the association into the desktop data of the test, the list then names its
// command; "Unregister" removes it.
TEST_F(PrefsDialogTest, RegistersAndUnregistersTheSurveyExtension)
{
    std::vector<std::string> seen;
    WithDialog([&](TMURPrefsDialogForm& dialog, TMURAppForm&) {
        auto* list = Find<QListWidget>(dialog, "Ext_CheckListBox");
        // Reads the first entry afresh on every call, because registering and unregistering change
        // its text.
        auto entry = [&] { return list->count() ? list->item(0)->text().toStdString() : std::string("(none)"); };
        seen.push_back(entry());
        // The buttons act on checked entries, and registering clears the mark again, which the
        // third recorded value verifies.
        list->item(0)->setCheckState(Qt::Checked);
        Find<QPushButton>(dialog, "Register_Button")->click();
        seen.push_back(entry());
        seen.push_back(list->item(0)->checkState() == Qt::Checked ? "checked" : "unchecked");
        Find<QPushButton>(dialog, "Unregister_Button")->click(); // nothing checked: nothing removed
        // Asks the registration itself and not the list, so a stale list text cannot hide a
        // removal.
        seen.push_back(GetFileTypeCommand(".wsv").empty() ? "removed" : "kept");
        list->item(0)->setCheckState(Qt::Checked);
        Find<QPushButton>(dialog, "Unregister_Button")->click();
        seen.push_back(entry());
    });
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], ".wsv");
    // rfind with position 0 can match only at the start, so this is a test for the prefix ".wsv
    // (", after which the command follows.
    EXPECT_EQ(seen[1].rfind(".wsv (", 0), 0u) << seen[1];
    EXPECT_NE(seen[1].find(GetProgramPath()), std::string::npos) << seen[1];
    EXPECT_EQ(seen[2], "unchecked");
    EXPECT_EQ(seen[3], "kept");
    EXPECT_EQ(seen[4], ".wsv");
}

// What OK applies is saved when the program ends and read at the next start.
TEST_F(PrefsDialogTest, AppliedValuesSurviveARestart)
{
    WithDialog([&](TMURPrefsDialogForm& dialog, TMURAppForm&) {
        Find<QLineEdit>(dialog, "SigLevel_Edit")->setText("0.1");
        Find<QLineEdit>(dialog, "DecPlacesMeans_Edit")->setText("3");
        Find<QCheckBox>(dialog, "MajorRows_CheckBox")->setChecked(true);
        Find<QPushButton>(dialog, "MinorColor_Button")->click();
        Find<QCheckBox>(dialog, "UseBaseFontColor_CheckBox")->setChecked(false);
        Find<QPushButton>(dialog, "EditCellColor_Button")->click();
        dialog.AcceptActionExecute();
    });
    // Ending the program writes the settings. The globals are then cleared, because they outlive
    // the program and would otherwise satisfy the checks below even if nothing had been saved or
    // read.
    FreeApp();
    MURPrefsGrid() = {};
    MURPrefsBorders() = {};
    MURPrefsStats() = {};
    MURCustomColors().clear();
    // The body is empty because starting the program is what reads the settings.
    Run([](TMURAppForm&) {}, false);
    EXPECT_DOUBLE_EQ(MURPrefsStats().SigLevel, 0.1);
    EXPECT_EQ(MURPrefsStats().DecPlacesMeans, 3);
    EXPECT_TRUE(MURPrefsBorders().MajorVisibleInRows);
    // 0x000000FF is the scripted colour dialog's answer, here and for the edit cell.
    EXPECT_EQ(MURPrefsBorders().MinorColor, 0x000000FFu);
    EXPECT_FALSE(MURPrefsGrid().UseBaseFontColor);
    EXPECT_EQ(MURPrefsGrid().EditCellColor, 0x000000FFu);
    EXPECT_EQ(MURCustomColors(), std::vector<std::string>{"ColorB=" + std::string("123456")});
}

} // namespace

// On every page, in both languages, each control and button shown has an access key of its
// own (OK and Help included).
TEST_F(PrefsDialogTest, EachPageGivesItsControlsDistinctAccessKeys)
{
    TAccessKeyCheck keys;
    WithDialog([&](TMURPrefsDialogForm&, TMURAppForm& main) {
        for (const char* language : {"enu", "plk"}) {
            // Set before the dialog is created, so that its captions are built in this language.
            main.SetLanguages(language, "");
            auto dialog = CreateForm<TMURPrefsDialogForm>(&main, main.Survey());
            dialog->show();
            for (int page = 0; page < dialog->MasterPane->GetDetailCount(); ++page) {
                dialog->MasterPane->SetActiveIndex(page);
                // Lets the page switch take effect, so that the check sees the controls of the new
                // page and not those of the one before.
                QApplication::processEvents();
                keys.Window(QString("%1 page %2").arg(language).arg(page), *dialog);
            }
            dialog->hide();
        }
        // The language is shared by the whole process; later tests expect English texts.
        main.SetLanguages("enu", "");
    });
    // Six pages in two languages make 12. The count guards against an empty list of clashes that
    // comes from pages not visited, and it has to change when a page is added.
    EXPECT_EQ(keys.Groups, 12);
    EXPECT_EQ(keys.Shared, std::vector<std::string>{});
}

// Help is offered from the start and opens the active page's topic in the main window (which,
// in the tests, has no help pages installed and says so).
TEST_F(PrefsDialogTest, HelpIsOfferedAndOpensTheActivePagesTopic)
{
    const struct {
        int Page;
        const char* Keyword;
    } cases[] = {{0, "PrefsLang"}, {2, "PrefsGrid"}, {5, "PrefsExt"}};
    std::vector<std::string> seen;
    WithDialog([&](TMURPrefsDialogForm& dialog, TMURAppForm&) {
        // A widget counts as visible only once its window is shown, so the two checks below need
        // this first.
        dialog.show();
        EXPECT_TRUE(dialog.HelpAction->isVisible());
        EXPECT_TRUE(Find<QPushButton>(dialog, "HelpButton")->isVisible());
        for (const auto& c : cases) {
            dialog.MasterPane->SetActiveIndex(c.Page);
            // Queued before the action, since the prompt is answered while trigger() runs.
            // Remaining() at 0 afterwards proves that the message appeared.
            Prompt_.Answer(QORIdOK, "Help is not installed.");
            dialog.HelpAction->trigger();
            seen.push_back(dialog.HelpKeyword() + (Prompt_.Remaining() == 0 ? "" : " (not shown)"));
        }
        dialog.hide();
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"PrefsLang", "PrefsGrid", "PrefsExt"}));
}

namespace {

// Every value that the pages edit, one line each.
std::vector<std::string> PrefsLines(TMURAppForm& main)
{
    // Each line starts with the name of its value, so a failed comparison of two lists names the
    // setting that differs. A value added to a page needs a line here to be covered by the test
    // below.
    const TMURPrefsGrid& g = MURPrefsGrid();
    const TMURPrefsBorders& b = MURPrefsBorders();
    const TMURPrefsStats& s = MURPrefsStats();
    const TQORProjectPrefs& p = main.ProjectPrefs();
    // std::to_string turns flags into 0 or 1 but prints a double with six fixed decimals, which
    // could hide a small change; SigLevel therefore goes through FormatSettingsNumber.
    auto n = [](auto v) { return std::to_string(v); };
    return {"FixedMaxWidth " + n(g.FixedMaxWidth), "ResultsMaxWidth " + n(g.ResultsMaxWidth),
            "ResultsCellColor " + n(g.ResultsCellColor), "ResultsFontColor " + n(g.ResultsFontColor),
            "FixedCellColor " + n(g.FixedCellColor), "FixedFontColor " + n(g.FixedFontColor),
            "EditCellColor " + n(g.EditCellColor), "EditFontColor " + n(g.EditFontColor),
            "BaseFontColor " + n(g.BaseFontColor), "BaseDiffFontColor " + n(g.BaseDiffFontColor),
            "UseBaseFontColor " + n(g.UseBaseFontColor), "UseBaseDiffFontColor " + n(g.UseBaseDiffFontColor),
            "MajorVisibleInCols " + n(b.MajorVisibleInCols), "MajorVisibleInRows " + n(b.MajorVisibleInRows),
            "MinorVisibleInCols " + n(b.MinorVisibleInCols), "MinorVisibleInRows " + n(b.MinorVisibleInRows),
            "MajorColor " + n(b.MajorColor), "MinorColor " + n(b.MinorColor),
            "SigLevel " + FormatSettingsNumber(s.SigLevel), "DecPlacesPct " + n(s.DecPlacesPct),
            "DecPlacesMeans " + n(s.DecPlacesMeans), "ShowPctSign " + n(s.ShowPctSign),
            "ShowCodesForMeans " + n(s.ShowCodesForMeans), "BaseDiff " + n(s.BaseDiff),
            "AutoOpen " + n(p.AutoOpen), "GivenName " + p.GivenName, "ShowManager " + n(p.ShowManager),
            "Language " + GetLangManager().Language()};
}

} // namespace

// OK without a change keeps every value, defaults and system colours among them, in either
// language, and the values come back after a restart.
TEST_F(PrefsDialogTest, OKWithoutAChangeKeepsEveryValueInEitherLanguage)
{
    // Set runs inside the started program, because the project preferences are reached through the
    // main window.
    struct Case {
        const char* Name;
        std::function<void(TMURAppForm&)> Set;
    } cases[] = {
        {"defaults", [](TMURAppForm&) {}},
        {"changed",
         [](TMURAppForm& main) {
             // The values must lie within the limits of the pages, or OK itself would alter them:
             // the level 0.125 is between 0 and 1, and 3 and 0 decimals are the two ends of the
             // permitted range.
             MURPrefsGrid() = {150, 90, 0x00102030, 0xFF00000F, 0x00405060, 0x00708090, 0xFF000005, 0x00A0B0C0, 0x00010203, 0xFF000008, false, false};
             MURPrefsBorders() = {true, true, true, true, 0x00112233, 0xFF000010};
             MURPrefsStats().SigLevel = 0.125;
             MURPrefsStats().DecPlacesPct = 3;
             MURPrefsStats().DecPlacesMeans = 0;
             MURPrefsStats().ShowPctSign = true;
             MURPrefsStats().ShowCodesForMeans = false;
             MURPrefsStats().BaseDiff = false;
             main.ProjectPrefs().AutoOpen = 0;
             // Letters outside ASCII show that the name passes unharmed through the edit and
             // through the stored settings.
             main.ProjectPrefs().GivenName = "/surveys/zażółć gęślą.wsv";
             main.ProjectPrefs().ShowManager = false;
         }},
    };
    for (const Case& c : cases) {
        for (const char* language : {"enu", "plk"}) {
            SCOPED_TRACE(std::string(c.Name) + " " + language);
            std::vector<std::string> before, afterOK, afterRestart;
            WithDialog([&](TMURPrefsDialogForm& first, TMURAppForm& main) {
                // This dialog was created before Set and still shows the earlier values, so it is
                // cancelled and a second one is created from the new values.
                first.CancelAction->trigger();
                c.Set(main);
                main.SetLanguages(language, "");
                // Taken after the language switch, because the language is one of the compared
                // lines.
                before = PrefsLines(main);
                auto dialog = CreateForm<TMURPrefsDialogForm>(&main, nullptr);
                dialog->AcceptActionExecute();
                // OK only records the chosen language; with the dialog opened directly and not
                // from the menu, the test has to make the switch itself.
                main.SetLanguages(MURPrefsChosenAppLanguage(), "");
                afterOK = PrefsLines(main);
            });
            FreeApp();
            // Cleared between the two runs, so that these values can come back only from the saved
            // settings. The project preferences are read from the new main window.
            MURPrefsGrid() = {};
            MURPrefsBorders() = {};
            MURPrefsStats() = {};
            Run([&](TMURAppForm& main) { afterRestart = PrefsLines(main); }, false);
            FreeApp();
            EXPECT_EQ(afterOK, before);
            EXPECT_EQ(afterRestart, before);
            // The language manager outlives FreeApp, so the language is put back by hand for the
            // next round and for later tests.
            GetLangManager().SetLanguage("enu");
        }
    }
}

namespace {

// The decimals, the % sign, a cell colour and a border applied on OK are saved at the end and
// read at the next start before the survey given on the command line opens: the analysis
// built from a wizard then shows its column percents with three decimals and the sign, in the
// chosen cell colour, between minor row borders.
TEST_F(PrefsDialogTest, AppliedValuesReachANewAnalysisAfterARestart)
{
    WithDialog([&](TMURPrefsDialogForm& dialog, TMURAppForm&) {
        Find<QLineEdit>(dialog, "DecPlacesPct_Edit")->setText("3");
        Find<QCheckBox>(dialog, "ShowPctSign_CheckBox")->setChecked(true);
        Find<QPushButton>(dialog, "ResultsCellColor_Button")->click();
        Find<QCheckBox>(dialog, "MinorRows_CheckBox")->setChecked(true);
        dialog.AcceptActionExecute();
    });
    FreeApp();
    MURPrefsGrid() = {};
    MURPrefsBorders() = {};
    MURPrefsStats() = {};
    // Must be in place before Run, since the survey is opened from the command line during the
    // start.
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    std::vector<std::string> texts;
    TColor color = 0;
    int border = -1;
    int decimals = -1;
    Run(
        [&](TMURAppForm& main) {
            TMURSurvey& survey = *main.Survey();
            TMURWiz* wizard = nullptr;
            // Goes by the class name of the wizard and not by its place in the list; if several
            // matched, the last one would be used.
            for (int i = 0; i < survey.WizList()->Count(); ++i)
                if (survey.WizList()->GetItem(i)->WizClass().Name == "TMURWizGenTable1D")
                    wizard = survey.WizList()->GetItem(i);
            // ASSERT leaves just this lambda, not the test. The checks after Run still fail then,
            // because decimals stays -1 and texts stays empty.
            ASSERT_NE(wizard, nullptr);
            // The questions have to be set before the analysis is built from the wizard. "sex" has
            // two answers, which gives the two percents expected below.
            for (int i = 0; i < wizard->ParList().Count(); ++i)
                if (auto* questions =
                        dynamic_cast<TMURParDefQuestions*>(wizard->ParList().GetPar(i)))
                    questions->Questions = {survey.Data()->FindQuestion("sex", false)};
            TMURRep report(&survey);
            auto analysis = MURBuildAnalysisFromWizard(report, *wizard, true, "Sex", 0);
            analysis->ParList().DataBasedOn = survey.DataBasedOnList().Item(0);
            auto* table = dynamic_cast<TMURRepElemTable*>(analysis->GetChild(0));
            ASSERT_NE(table, nullptr);
            // Read from the table's own parameters, which shows that the preference reached the
            // analysis when it was built.
            decimals = table->GetStatsPar()->DecPlacesPct;
            table->BuildGrid(true);
            ASSERT_EQ(MURCalculateTable(*table), TMURTableCalcResult::Calculated);
            // The row just above the data holds the column headings and the column just left of it
            // the row labels. Cells under "Col %" are collected, leaving out the Total row and
            // cells without a result. Colour and border come from the last such cell.
            for (int c = table->FirstDataCol(); c < table->GetColCount(); ++c)
                if (table->StoredCell(c, table->FirstDataRow() - 1).Text == "Col %")
                    for (int r = table->FirstDataRow(); r < table->GetRowCount(); ++r)
                        if (table->StoredResult(c, r) &&
                            table->StoredCell(table->FirstDataCol() - 1, r).Text != "Total") {
                            texts.push_back(table->StoredCell(c, r).Text);
                            color = table->GetCellColor(c, r);
                            border = table->GetBottomBorder(c, r);
                        }
        },
        true);
    EXPECT_EQ(decimals, 3);
    ASSERT_EQ(texts.size(), 2u);
    // "48.125%" would match; "48.1%" or a number without the sign would not.
    for (const std::string& text : texts)
        EXPECT_TRUE(
            QRegularExpression("^\\d+\\.\\d{3}%$").match(QString::fromStdString(text)).hasMatch())
            << text;
    EXPECT_EQ(color, 0x000000FFu);
    EXPECT_EQ(border, 1);
}

} // namespace

namespace {

// The selected entry of the list whose code is the one given.
void SelectCode(QListWidget& list, const char* code)
{
    // Compares the code stored under Qt::UserRole and not the text shown, so it does not depend on
    // the display language. A code that is not in the list leaves the selection as it was.
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->data(Qt::UserRole).toString() == code)
            list.setCurrentRow(i);
}

// The languages chosen in the dialog opened from the menu switch the program's texts and the
// survey's texts at once, and both are the languages of the next start; Cancel switches
// neither.
TEST_F(PrefsDialogTest, ChosenLanguagesSwitchAtOnceAndSurviveARestart)
{
    // A snapshot of the program's language, the survey's language and one translated survey text.
    // The text shows that the switch reaches translations and not just the stored code.
    struct Seen {
        std::string App, Survey, Caption;
    };
    // The program and the survey each have a language manager of their own, so both are asked.
    const auto seen = [](TMURAppForm& main) {
        TMUZLangManager& lang = main.Survey()->Environ().LangManager();
        return Seen{GetLangManager().Language(), lang.Language(),
                    lang.Translate(main.Survey()->Data()->FindQuestion("sex", false)->Name)};
    };
    // Returns the step that TModalScript runs while the dialog is open. ok is captured by value
    // because the step is used after this call has returned.
    const auto choose = [](bool ok) {
        return [ok](QWidget* dialog) {
            SelectCode(*dialog->findChild<QListWidget*>("AppLang_ListBox"), "plk");
            SelectCode(*dialog->findChild<QListWidget*>("SurveyLang_ListBox"), "plk");
            // The script passes a plain QWidget, while both actions belong to the form class.
            // Triggering one closes the dialog, which lets the menu action return.
            auto* form = static_cast<TQORDialogForm*>(dialog);
            (ok ? form->AcceptAction : form->CancelAction)->trigger();
        };
    };
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    Seen cancelled, chosen, restarted;
    Run(
        [&](TMURAppForm& main) {
            {
                // The script must exist before the menu action, which does not return until the
                // modal dialog closes. The inner block ends this script before the second one is
                // created.
                TModalScript script({choose(false)});
                main.EditPrefsAction->trigger();
                EXPECT_TRUE(script.Done());
            }
            // Polish was selected in both lists before Cancel, so "enu" in this snapshot shows
            // that the selection alone switches nothing.
            cancelled = seen(main);
            TModalScript script({choose(true)});
            main.EditPrefsAction->trigger();
            EXPECT_TRUE(script.Done());
            chosen = seen(main);
        },
        true);
    FreeApp();
    // The program's language would otherwise still be Polish in memory, and the next start would
    // pass without having read the saved choice.
    GetLangManager().SetLanguage("enu");
    Run([&](TMURAppForm& main) { restarted = seen(main); }, true);
    FreeApp();
    GetLangManager().SetLanguage("enu");
    EXPECT_EQ(cancelled.App + " " + cancelled.Survey + " " + cancelled.Caption, "enu enu Sex");
    EXPECT_EQ(chosen.App + " " + chosen.Survey + " " + chosen.Caption, "plk plk Płeć");
    EXPECT_EQ(restarted.App + " " + restarted.Survey + " " + restarted.Caption, "plk plk Płeć");
}

} // namespace
