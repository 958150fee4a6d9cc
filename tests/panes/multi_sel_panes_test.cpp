// The days, places and sources panes: the radio choices in both forms, loading, merging
// chosen items into a sub-parameter, the captions of places and sources, and the layout
// carried to the next dialog.
#include "short_list_fixture.h"

#include "demo_survey/demo_survey.h"
#include "panes/media/multi_sel_panes.h"
#include "panes/object_dialogs.h"
#include "panes/pane_class.h"
#include "parameters/radio_pars.h"
#include "parameters/tv_pars.h"
#include "surveywriter/survey_file_writer.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

class MultiSelPanesTest : public ShortListTest {
protected:
    static void SetUpTestSuite()
    {
        Scratch = std::make_unique<TShortListScratch>("multisel");
        const std::string file = Scratch->File("demo.wsv");
        WriteSurveyFile(file, DemoSurveyData(30, 30));
        Demo = OpenShortListSurvey(file).release();
    }
    static void TearDownTestSuite()
    {
        delete Demo;
        Demo = nullptr;
        Scratch.reset();
    }

    // A sub-parameter of the days added to the parameter.
    template <class Day>
    static void AddDays(TMURParMulti& par, const std::vector<int>& days)
    {
        std::unique_ptr<TMURSubPar> sub = par.CreateSubPar(false);
        for (int day : days)
            sub->Elems().AddNew(std::make_unique<Day>(day));
        par.SubPars().AddNew(std::move(sub));
    }
    // Selects the list items of the days (1 Monday .. 7 Sunday) and nothing else.
    static void SelectDays(TMURParMultiSelPane_Pane* pane, const std::vector<int>& days)
    {
        pane->List_ListView->clearSelection();
        for (int day : days)
            pane->List_ListView->topLevelItem(day - 1)->setSelected(true);
    }

    static inline std::unique_ptr<TShortListScratch> Scratch;
    static inline TMURWinSurvey* Demo = nullptr;
};

// Runs the check with the radio days pane over a radio days parameter, then with the
// television twins.
template <class Check>
void ForBothMedia(Check check)
{
    {
        SCOPED_TRACE("radio");
        check.template operator()<TMURParPaneRadioDaysPane, TMURParRadioDays, TMURSubElemRadioDay>();
    }
    {
        SCOPED_TRACE("television");
        check.template operator()<TMURParPaneTVDaysPane, TMURParTVDays, TMURSubElemTVDay>();
    }
}

TEST_F(MultiSelPanesTest, SimpleFormMirrorsTheRadioChoiceInOneSubParameter)
{
    ForBothMedia([this]<class Pane, class Par, class Day>() {
        struct TCase {
            const char* Name;
            std::function<QRadioButton*(Pane*)> Button;
            const char* Keys;
        };
        const TCase cases[] = {
            {"weekends", [](Pane* p) { return p->Weekends_RadioButton; }, "sat sun"},
            {"weekdays", [](Pane* p) { return p->Weekdays_RadioButton; }, "mon tue wed thu fri"},
            {"all", [](Pane* p) { return p->All_RadioButton; }, "mon tue wed thu fri sat sun"},
            {"selected", [](Pane* p) { return p->Sel_RadioButton; }, ""},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Name);
            auto& par = NewPar<Par>(Demo);
            // Whatever the parameter held before is replaced.
            AddDays<Day>(par, {1, 3});
            Pane* pane = MakePane<Pane>(par, 0);
            // The button is newly chosen (the selection button is on when the pane opens).
            if (c.Button(pane)->isChecked())
                pane->All_RadioButton->setChecked(true);
            c.Button(pane)->click();
            EXPECT_EQ(ElemKeys(par), c.Keys);
            EXPECT_EQ(par.SubPars().Count(), *c.Keys ? 1 : 0);
            // The definition holds one sub-parameter listing exactly those days.
            const std::string text = DefText(par);
            std::string list = c.Keys;
            for (size_t at = list.find(' '); at != std::string::npos; at = list.find(' ', at + 2))
                list.replace(at, 1, ", ");
            if (*c.Keys) {
                EXPECT_NE(text.find("list = " + list + ";"), std::string::npos) << text;
                EXPECT_EQ(text.find("def subpar"), text.rfind("def subpar")) << text;
            } else {
                EXPECT_EQ(text.find("def subpar"), std::string::npos) << text;
            }
            EXPECT_EQ(pane->SubPar_TreeView->topLevelItemCount(), par.SubPars().Count());
            EXPECT_EQ(ReadBackText(par), DefText(par));
        }
    });
}

TEST_F(MultiSelPanesTest, SimpleFormButtonsFollowTheChoice)
{
    auto& par = NewPar<TMURParRadioDays>(Demo);
    auto* pane = MakePane<TMURParPaneRadioDaysPane>(par, 0);
    ASSERT_TRUE(pane->Sel_RadioButton->isChecked());
    EXPECT_FALSE(pane->CanAdd());
    SelectDays(pane, {2});
    EXPECT_TRUE(pane->CanAdd());
    pane->AddSelected();
    EXPECT_EQ(ElemKeys(par), "tue");
    EXPECT_TRUE(pane->CanClear());
    pane->All_RadioButton->click();
    pane->SubPar_TreeView->topLevelItem(0)->setSelected(true);
    EXPECT_FALSE(pane->CanAdd());
    EXPECT_FALSE(pane->CanClear());
    EXPECT_FALSE(pane->CanDelete());
    Idle();
    EXPECT_FALSE(pane->ListMain_Panel->isEnabled());
}

TEST_F(MultiSelPanesTest, LoadingChoosesTheButtonOfTheFirstDayMask)
{
    ForBothMedia([this]<class Pane, class Par, class Day>() {
        struct TCase {
            std::vector<int> Days;
            const char* Checked;
        };
        const TCase cases[] = {{{1, 2, 3, 4, 5}, "Weekdays_RadioButton"},
                               {{6, 7}, "Weekends_RadioButton"},
                               {{1, 2, 3, 4, 5, 6, 7}, "All_RadioButton"},
                               {{1, 7}, "Sel_RadioButton"}};
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Checked);
            auto& par = NewPar<Par>(Demo);
            AddDays<Day>(par, c.Days);
            AddDays<Day>(par, {6, 7});
            Pane* pane = MakePane<Pane>(par, 0);
            auto* checked = qobject_cast<QRadioButton*>(pane->RadioGroup->checkedButton());
            ASSERT_NE(checked, nullptr);
            EXPECT_EQ(checked->objectName().toStdString(), c.Checked);
            // Loading shows the parameter; it changes nothing.
            EXPECT_EQ(par.SubPars().Count(), 2);
        }
    });
}

// The button that loading chooses is shown on the list as a click shows it, whatever the list
// showed before: when the dialog opens, and when a definition is loaded over another choice.
TEST_F(MultiSelPanesTest, TheListShowsTheChoiceThatLoadingMade)
{
    ForBothMedia([this]<class Pane, class Par, class Day>() {
        using TDays = std::vector<std::string>;
        const TDays week = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                            "Friday", "Saturday", "Sunday"};
        const TDays weekdays(week.begin(), week.begin() + 5);
        const TDays weekend(week.begin() + 5, week.end());
        struct TCase {
            const char* Name;
            std::function<QRadioButton*(Pane*)> Before; // null: the pane as it opens
            std::vector<int> Loaded;
            TDays Selected;
        };
        const TCase cases[] = {
            {"weekdays on opening", nullptr, {1, 2, 3, 4, 5}, weekdays},
            {"weekend on opening", nullptr, {6, 7}, weekend},
            {"all on opening", nullptr, {1, 2, 3, 4, 5, 6, 7}, week},
            {"weekend over all", [](Pane* p) { return p->All_RadioButton; }, {6, 7}, weekend},
            {"weekdays over weekend",
             [](Pane* p) { return p->Weekends_RadioButton; },
             {1, 2, 3, 4, 5},
             weekdays},
            {"all over weekdays",
             [](Pane* p) { return p->Weekdays_RadioButton; },
             {1, 2, 3, 4, 5, 6, 7},
             week},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Name);
            auto& par = NewPar<Par>(Demo);
            if (!c.Before)
                AddDays<Day>(par, c.Loaded);
            Pane* pane = MakePane<Pane>(par, 0);
            if (c.Before) {
                c.Before(pane)->click();
                // A definition loaded into the dialog replaces the choice, then the pane shows it.
                pane->ClearChoice(false);
                AddDays<Day>(par, c.Loaded);
                pane->LoadFromObject();
            }
            EXPECT_EQ(Captions(pane->List_ListView, true), c.Selected);
            // Showing the choice leaves the parameter as it was loaded.
            EXPECT_EQ(par.SubPars().Count(), 1);
            EXPECT_EQ(par.SubPars().GetSubPar(0)->Elems().Count(),
                      static_cast<int>(c.Loaded.size()));
        }
    });
}

TEST_F(MultiSelPanesTest, ChosenDaysMergeIntoTheSubParameterOnce)
{
    ForBothMedia([this]<class Pane, class Par, class Day>() {
        struct TCase {
            std::vector<int> Held;
            std::vector<int> Chosen;
            const char* Keys;
        };
        const TCase cases[] = {
            {{3}, {2, 4}, "tue wed thu"},
            {{2, 3, 4}, {3}, "tue wed thu"},
            // Elements out of list order (moved, or read from a file) are found wherever
            // they stand.
            {{4, 2}, {2, 3}, "wed thu tue"},
            {{7, 1}, {1, 7}, "sun mon"},
            {{5, 1}, {1, 2, 5, 6}, "tue fri sat mon"},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "chosen " << c.Chosen.size() << " into " << c.Held.size());
            auto& par = NewPar<Par>(Demo);
            AddDays<Day>(par, c.Held);
            Pane* pane = MakePane<Pane>(par, 0);
            SelectDays(pane, c.Chosen);
            pane->AddSelected();
            EXPECT_EQ(ElemKeys(par), c.Keys);
            // The tree shows the elements in their order, each node carrying its element.
            QTreeWidgetItem* node = pane->SubPar_TreeView->topLevelItem(0);
            const TMURSubPar* sub = par.SubPars().GetSubPar(0);
            ASSERT_EQ(node->childCount(), sub->Elems().Count());
            for (int i = 0; i < node->childCount(); ++i) {
                EXPECT_EQ(ItemObject(node->child(i)), sub->Elems().GetElem(i));
                EXPECT_EQ(node->child(i)->text(0).toStdString(), sub->GetTreeElemText(i));
            }
        }
    });
}

// Adding in the complex form makes the new sub-parameter the only one selected, whatever keys
// are held: with Ctrl down while Add is pressed, or while an item is double-clicked, the
// selection and Grouped, Hidden and Replace still go to the new sub-parameter, not to the one
// the user had selected before.
TEST_F(MultiSelPanesTest, AnAdditionWithCtrlHeldSelectsTheNewSubParameter)
{
    // Ctrl held from the addition to the end of the case, let go whatever happens.
    struct TCtrlHeld {
        explicit TCtrlHeld(QWidget* w) : Widget(w)
        {
            QTest::keyPress(Widget, Qt::Key_Control, Qt::ControlModifier);
        }
        ~TCtrlHeld() { QTest::keyRelease(Widget, Qt::Key_Control, Qt::NoModifier); }
        QWidget* Widget;
    };
    using TPane = TMURParPaneRadioDaysPane;
    const struct {
        const char* Name;
        std::function<void(TPane*)> Add; // Monday and Tuesday are chosen in the list before
    } additions[] = {
        {"Add pressed", [](TPane* p) { p->AddDel_Button->click(); }},
        {"an item double-clicked",
         [](TPane* p) {
             // A user's double click: the first press and release, then the double click.
             const QPoint at =
                 p->List_ListView->visualItemRect(p->List_ListView->topLevelItem(0)).center();
             QTest::mouseClick(p->List_ListView->viewport(), Qt::LeftButton, Qt::ControlModifier,
                               at);
             QTest::mouseDClick(p->List_ListView->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                at);
         }},
    };
    const struct {
        const char* Name;
        std::function<void(TPane*)> Act;
        bool Grouped, Hidden; // of the new sub-parameter; the first stays as it was
        const char* Keys;
    } actions[] = {
        {"Grouped", [](TPane* p) { p->Grouped_Action->trigger(); }, true, false, nullptr},
        {"Hidden", [](TPane* p) { p->Hidden_Action->trigger(); }, false, true, nullptr},
        {"Replace",
         [](TPane* p) {
             SelectDays(p, {5});
             p->Replace_Button->click();
         },
         false, false, "wed | fri"},
    };
    for (const auto& addition : additions)
        for (const auto& action : actions) {
            SCOPED_TRACE(testing::Message() << addition.Name << ", then " << action.Name);
            auto& par = NewPar<TMURParRadioDays>(Demo);
            AddDays<TMURSubElemRadioDay>(par, {3});
            TPane* pane = MakePane<TPane>(par, 1);
            pane->Sel_RadioButton->click();
            Idle(); // the list takes clicks once the selection button is on
            // The user picks the Wednesday sub-parameter, then chooses days to add.
            QTreeWidgetItem* first = pane->SubPar_TreeView->topLevelItem(0);
            pane->SubPar_TreeView->setCurrentItem(first);
            ASSERT_TRUE(first->isSelected());
            SelectDays(pane, {1, 2});
            Idle();
            TCtrlHeld ctrl(pane->List_ListView);
            addition.Add(pane);
            ASSERT_EQ(par.SubPars().Count(), 2);
            QTreeWidgetItem* added = pane->SubPar_TreeView->topLevelItem(1);
            EXPECT_EQ(pane->SubPar_TreeView->selectedItems(), QList<QTreeWidgetItem*>{added});
            EXPECT_EQ(pane->GetCurrentSubParNode(), added);
            Idle();
            action.Act(pane);
            const TMURSubPar* kept = par.SubPars().GetSubPar(0);
            const TMURSubPar* changed = par.SubPars().GetSubPar(1);
            EXPECT_EQ(kept->Elems().Count(), 1);
            EXPECT_FALSE(kept->Grouped);
            EXPECT_FALSE(kept->Hidden);
            EXPECT_EQ(changed->Grouped, action.Grouped);
            EXPECT_EQ(changed->Hidden, action.Hidden);
            if (action.Keys) {
                EXPECT_EQ(ElemKeys(par), action.Keys);
            }
        }
}

TEST_F(MultiSelPanesTest, ComplexFormChoiceIsRememberedForTheNextDialog)
{
    ForBothMedia([this]<class Pane, class Par, class Day>() {
        auto& par = NewPar<Par>(Demo);
        Pane* pane = MakePane<Pane>(par, 1);
        pane->Weekends_RadioButton->click();
        // The complex form builds sub-parameters with Add only.
        EXPECT_EQ(par.SubPars().Count(), 0);
        pane->AddSelected();
        EXPECT_EQ(ElemKeys(par), "sat sun");
        ClosePane(pane);

        auto& next = NewPar<Par>(Demo);
        pane = MakePane<Pane>(next, 1);
        EXPECT_TRUE(pane->Weekends_RadioButton->isChecked());
        EXPECT_EQ(Captions(pane->List_ListView, true), (std::vector<std::string>{"Saturday", "Sunday"}));
        // The simple form does not take the remembered choice.
        ClosePane(pane);
        auto& simple = NewPar<Par>(Demo);
        pane = MakePane<Pane>(simple, 0);
        EXPECT_TRUE(pane->Sel_RadioButton->isChecked());
    });
}

// Through the parameter dialog: Weekends chosen in the complex form and OK; the next complex
// dialog opens on Weekends.
TEST_F(MultiSelPanesTest, TheNextComplexDialogOpensOnTheChoiceLeftByTheLast)
{
    ClearPaneClasses();
    RegisterPaneClasses();
    auto& par = NewPar<TMURParRadioDays>(Demo);
    par.SetComplexMode(1);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TMURParDialogForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        Idle();
        auto* pane = static_cast<TMURParPaneRadioDaysPane*>(dialog->Pane());
        pane->Weekends_RadioButton->click();
        pane->AddSelected();
        Idle();
        QTest::mouseClick(dialog->AcceptButton, Qt::LeftButton);
    });
    EXPECT_EQ(ExecuteObjectDialog(par, "", true, true, nullptr), MURResultOK);
    EXPECT_EQ(ElemKeys(par), "sat sun");

    auto& next = NewPar<TMURParRadioDays>(Demo);
    next.SetComplexMode(1);
    bool weekends = false;
    std::vector<std::string> selected;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TMURParDialogForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        Idle();
        auto* pane = static_cast<TMURParPaneRadioDaysPane*>(dialog->Pane());
        weekends = pane->Weekends_RadioButton->isChecked();
        selected = Captions(pane->List_ListView, true);
        QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    });
    ExecuteObjectDialog(next, "", true, true, nullptr);
    EXPECT_TRUE(weekends);
    EXPECT_EQ(selected, (std::vector<std::string>{"Saturday", "Sunday"}));
    EXPECT_EQ(next.SubPars().Count(), 0);
    ClearPaneClasses();
}

TEST_F(MultiSelPanesTest, ProgramChecksDoNotRunTheClickHandler)
{
    auto& par = NewPar<TMURParTVDays>(Demo);
    auto* pane = MakePane<TMURParPaneTVDaysPane>(par, 0);
    pane->Weekends_RadioButton->setChecked(true);
    EXPECT_EQ(par.SubPars().Count(), 0);
    pane->Weekdays_RadioButton->click();
    EXPECT_EQ(ElemKeys(par), "mon tue wed thu fri");
}

// Only a newly chosen button applies its choice: clicking the button already chosen changes no
// choice, and the simple form keeps the days picked one by one and
// the name given to the days.
TEST_F(MultiSelPanesTest, TheChoiceAlreadyMadeChangesNothing)
{
    ForBothMedia([this]<class Pane, class Par, class Day>() {
        const struct {
            const char* Name;
            std::function<QRadioButton*(Pane*)> Button;
            std::function<void(QRadioButton*)> Choose;
        } cases[] = {
            {"selection clicked", [](Pane* p) { return p->Sel_RadioButton; },
             [](QRadioButton* b) { b->click(); }},
            {"selection by mouse", [](Pane* p) { return p->Sel_RadioButton; },
             [](QRadioButton* b) {
                 QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
             }},
            {"weekends clicked", [](Pane* p) { return p->Weekends_RadioButton; },
             [](QRadioButton* b) { b->click(); }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            auto& par = NewPar<Par>(Demo);
            Pane* pane = MakePane<Pane>(par, 0);
            QRadioButton* button = c.Button(pane);
            if (button != pane->Sel_RadioButton)
                button->click();
            SelectDays(pane, {1, 3});
            pane->AddSelected();
            par.SubPars().GetSubPar(0)->SetName("Mine");
            const std::string before = ElemKeys(par);
            EXPECT_TRUE(button->isChecked());
            c.Choose(button);
            EXPECT_TRUE(button->isChecked());
            EXPECT_EQ(ElemKeys(par), before);
            EXPECT_EQ(par.SubPars().Count(), 1);
            if (par.SubPars().Count() > 0) {
                EXPECT_EQ(par.SubPars().GetSubPar(0)->GetName(), "Mine");
            }
        }
    });
}

// ---- places and sources --------------------------------------------------------------------

TEST_F(MultiSelPanesTest, PlacesAndSourcesAreCaptionedInTheSurveysLanguage)
{
    auto& places = NewPar<TMURParRadioPlaces>(Demo);
    auto* pane = MakePane<TMURParPaneRadioPlaces_Pane>(places, 1);
    EXPECT_EQ(Captions(pane->List_ListView, false),
              (std::vector<std::string>{"home", "work", "car", "elsewhere"}));
    TMUZLangManager& lang = Demo->Environ().LangManager();
    const std::string saved = lang.Language();
    lang.SetLanguage("plk");
    pane->FillAvailable();
    EXPECT_EQ(Captions(pane->List_ListView, false),
              (std::vector<std::string>{"dom", "praca", "samochód", "inne miejsce"}));
    lang.SetLanguage(saved);

    auto& sources = NewPar<TMURParRadioSources>(Demo);
    auto* sourcePane = MakePane<TMURParPaneRadioSources_Pane>(sources, 0);
    EXPECT_EQ(Captions(sourcePane->List_ListView, false),
              (std::vector<std::string>{"radio aerial", "Internet", "satellite", "cable TV"}));
    sourcePane->All_RadioButton->click();
    EXPECT_EQ(ElemKeys(sources), "rso web sat cab");
    EXPECT_EQ(ReadBackText(sources), DefText(sources));
}

// The program speaks English, the survey Polish: the chosen places and sources are named in
// the Selected tree as the list names them, in the survey's language.
TEST_F(MultiSelPanesTest, TheSelectedTreeNamesPlacesAndSourcesInTheSurveysLanguage)
{
    TMUZLangManager& lang = Demo->Environ().LangManager();
    const std::string saved = lang.Language();
    lang.SetLanguage("plk");
    auto check = [this]<class Pane, class Par>(const std::vector<std::string>& names) {
        auto& par = NewPar<Par>(Demo);
        auto* pane = MakePane<Pane>(par, 0);
        pane->All_RadioButton->click();
        EXPECT_EQ(Captions(pane->List_ListView, false), names);
        ASSERT_EQ(pane->SubPar_TreeView->topLevelItemCount(), 1);
        std::string joined;
        for (const std::string& name : names)
            joined += (joined.empty() ? "" : " | ") + name;
        EXPECT_EQ(NodeTexts(pane->SubPar_TreeView->topLevelItem(0)), joined);
    };
    check.template operator()<TMURParPaneRadioPlaces_Pane, TMURParRadioPlaces>(
        {"dom", "praca", "samochód", "inne miejsce"});
    check.template operator()<TMURParPaneRadioSources_Pane, TMURParRadioSources>(
        {"fale radiowe", "Internet", "satelita", "telewizja kablowa"});
    lang.SetLanguage(saved);
}

TEST_F(MultiSelPanesTest, APlaceTheSurveyDoesNotNameHasAnEmptyCaption)
{
    TSurveyFileData data = DemoSurveyData(10, 10);
    const std::string line = "    def place id = car; name = \"<PLK>samochód<ENU>car\"; end;\r\n";
    const std::size_t at = data.DefinitionText.find(line);
    ASSERT_NE(at, std::string::npos);
    data.DefinitionText.erase(at, line.size());
    const std::string file = Scratch->File("nocar.wsv");
    WriteSurveyFile(file, data);
    std::unique_ptr<TMURWinSurvey> survey = OpenShortListSurvey(file);
    auto& places = NewPar<TMURParRadioPlaces>(survey.get());
    auto* pane = MakePane<TMURParPaneRadioPlaces_Pane>(places, 0);
    EXPECT_EQ(Captions(pane->List_ListView, false), (std::vector<std::string>{"home", "work", "", "elsewhere"}));
    SelectDays(pane, {3, 4});
    pane->AddSelected();
    EXPECT_EQ(ElemKeys(places), "car other");
    Host.reset();
    Pars.clear();
}

} // namespace
