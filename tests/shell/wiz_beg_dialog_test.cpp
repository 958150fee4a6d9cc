// The new-analysis dialog: its tabs, the record-set and weight options over surveys with one
// record set, with several and with panel weights, and the choices it remembers.
#include "datakit/environ.h"
#include "datakit/weights.h"
#include "framework/gui/controls.h"
#include "framework/lang.h"
#include "parameters/analysis_recsets.h"
#include "parameters/app_survey.h"
#include "parameters/survey_fixture.h"
#include "parameters/wizards.h"
#include "reports/rep_fixture.h"
#include "reports/rep_register.h"
#include "shell/analysis/wiz_beg_dialog.h"
#include "support/lang_fixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The small survey with a weights section inserted before its waves.
TSurveyFileData WeightedSmallSurvey(bool withPanel, const std::string& weights)
{
    TSurveyFileData data = SmallSurveyData(withPanel);
    // The section goes in right where "def waves" begins, so the weights are defined ahead of the
    // waves. If that text were missing, find would give npos and insert would throw
    // std::out_of_range, so a reworded small survey stops the test here.
    const std::size_t waves = data.DefinitionText.find("def waves");
    data.DefinitionText.insert(waves, weights);
    return data;
}

// Each test starts from a dialog that remembers nothing and from surveys written to a temporary
// folder. The demo survey is the exception: it is shared between the tests, so whatever a test
// changes in it has to be put back.
class WizBegDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestParameters();
        RegisterReports();
        // The wizard list exists once AfterOpen has run, so its absence marks the first use of the
        // shared demo survey. Later tests skip the call.
        if (!DemoReportSurvey().WizList()) {
            ASSERT_TRUE(DemoReportSurvey().AfterOpen());
        }
        // The dialog starts from the choices last stored here, including those of an earlier test.
        // Without the reset the default tab, record set and weight would depend on the order in
        // which the tests run.
        MURWizBegDialogLayout().Reset({});
    }

    // Writes the data as a survey file, opens it and keeps the survey in Surveys_. The returned
    // reference stays good when later calls grow the vector, because the vector moves the owning
    // pointers and not the surveys. The name becomes the file name, so two surveys of one test
    // need different names.
    TMURSurvey& Open(const std::string& name, const TSurveyFileData& data)
    {
        const std::string file = Folder.File(name + ".wsv");
        WriteSurveyFile(file, data);
        TQORMsgList messages(100, 100);
        Surveys_.push_back(OpenSurvey(file, messages));
        // EXPECT and not ASSERT, because ASSERT returns without a value and compiles only in void
        // functions.
        EXPECT_TRUE(Surveys_.back()->AfterOpen());
        return *Surveys_.back();
    }
    // One record set and one weight.
    TMURSurvey& Plain()
    {
        return Open("plain", WeightedSmallSurvey(false, "def weights\r\n  def weight id = wage; name = \"Age weight\";"
                                                        " column = age; end;\r\nend;\r\n"));
    }
    // Respondents with one weight, a panel with two.
    TMURSurvey& Panel()
    {
        // The weight over the age column belongs to the respondents and the two over minutes.panel
        // to the panel, which gives each record set its own weight list. With two panel weights a
        // test can tell a weight that was kept from one taken as the first of the list.
        return Open("panel", WeightedSmallSurvey(true, "def weights noWeight = 1;\r\n"
                                                       "  def weight id = wresp; name = \"Resp\"; column = age; end;\r\n"
                                                       "  def weight id = wmin; name = \"Minutes\"; column = minutes.panel; end;\r\n"
                                                       "  def weight id = wmin2; name = \"Minutes 2\"; column = minutes.panel; end;\r\n"
                                                       "end;\r\n"));
    }

    static std::unique_ptr<TMURWizBegDialog> Dialog(TMURSurvey& survey)
    {
        // Without a parent the dialog belongs to the unique_ptr alone. FormCreate is called by
        // hand before a test reads the controls, since make_unique only runs the constructor.
        auto d = std::make_unique<TMURWizBegDialog>(nullptr, survey);
        d->FormCreate();
        return d;
    }
    static std::vector<std::string> Texts(const QListWidget* list)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(list->item(i)->text().toStdString());
        return texts;
    }
    // The text of the first selected item, or an empty string when nothing is selected, so a lost
    // selection shows up as a failed comparison and not as a crash.
    static std::string Selected(const QListWidget* list)
    {
        const auto items = list->selectedItems();
        return items.isEmpty() ? "" : items.front()->text().toStdString();
    }
    static void Select(QListWidget* list, const std::string& text)
    {
        const auto found = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
        // The text has to match exactly one item. A failed ASSERT leaves only this helper, so the
        // calling test goes on with the old selection and may report further failures.
        ASSERT_EQ(found.size(), 1) << text;
        list->setCurrentItem(found.front());
    }

    ScopedLanguage English{"enu"};
    TTempFolder Folder;

private:
    // Declared after Folder and therefore destroyed before it, so the surveys are gone by the time
    // the folder with their files is cleaned up.
    std::vector<std::unique_ptr<TMURSurvey>> Surveys_;
};

// Walks through all tabs and compares them with the survey's wizard list, then tries the three
// ways of choosing a wizard: by key and tab, by preselection and by double click.
TEST_F(WizBegDialogTest, TabsFollowTheGroupsAndListTheirWizards)
{
    TMURSurvey& survey = DemoReportSurvey();
    auto d = Dialog(survey);
    std::vector<std::string> tabs;
    for (int i = 0; i < d->WizTabControl->count(); ++i)
        tabs.push_back(d->WizTabControl->tabText(i).toStdString());
    EXPECT_EQ(tabs, (std::vector<std::string>{"TV audience analyses", "Radio audience analyses",
                                              "Press readership analyses", "Press media-plan", "General analyses"}));
    EXPECT_EQ(d->windowTitle(), "New analysis");
    // Each tab lists the wizards of its group in survey order, the first selected and described.
    const TMURWizList& wizards = *survey.WizList();
    // Both containers live outside the tab loop, so icons are compared across tabs as well. The
    // map gives the icon key first seen for an image index, the set holds the icon keys already
    // taken by some index.
    std::map<int, qint64> iconOfImage;
    std::set<qint64> iconKeys;
    for (int t = 0; t < d->WizTabControl->count(); ++t) {
        SCOPED_TRACE(tabs[static_cast<std::size_t>(t)]);
        d->WizTabControl->setCurrentIndex(t);
        std::vector<std::string> expected;
        // Filtering the survey's list by group caption keeps its order, so the comparison below
        // checks the order of the items as well as their presence.
        for (int i = 0; i < wizards.Count(); ++i)
            if (wizards.GetItem(i)->GetGroupCaption() == tabs[static_cast<std::size_t>(t)])
                expected.push_back(wizards.GetItem(i)->GetName());
        EXPECT_EQ(Texts(d->WizListView), expected);
        // Must stop the test here, because front() on an empty vector is undefined.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(Selected(d->WizListView), expected.front());
        EXPECT_FALSE(d->InfoMemo->toPlainText().isEmpty());
        // Each item shows its wizard's image: wizards share an icon exactly when they share
        // an image index.
        for (int i = 0; i < d->WizListView->count(); ++i) {
            const QListWidgetItem* item = d->WizListView->item(i);
            const auto* wizard = dynamic_cast<const TMURWiz*>(ItemObject(item));
            ASSERT_NE(wizard, nullptr);
            SCOPED_TRACE(wizard->GetName());
            EXPECT_FALSE(item->icon().isNull());
            // emplace leaves a known index alone and returns its first icon key. Say index 3 comes
            // with key 50: it is added and 50 goes into the set. A second wizard of index 3 must
            // show key 50 again, while index 4 showing key 50 fails at the insert.
            const auto [known, added] =
                iconOfImage.emplace(wizard->GetImageIndex(), item->icon().cacheKey());
            EXPECT_EQ(known->second, item->icon().cacheKey());
            if (added) {
                EXPECT_TRUE(iconKeys.insert(item->icon().cacheKey()).second)
                    << "an icon of another image";
            }
        }
    }
    // Ctrl+Tab and Ctrl+Shift+Tab cycle the tabs, wrapping round.
    d->WizTabControl->setCurrentIndex(4);
    // The keys go to the wizard list and not to the tab bar, so the shortcut has to work while the
    // list has the focus. With five tabs the step forward from 4 gives 0 and the step back from 0
    // gives 4. Qt reports Shift+Tab as Key_Backtab.
    QTest::keyClick(d->WizListView, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(d->WizTabControl->currentIndex(), 0);
    QTest::keyClick(d->WizListView, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(d->WizTabControl->currentIndex(), 4);

    // A preselected wizard opens its tab; OK hands it out with the options chosen.
    TMURWiz* radio = nullptr;
    for (int i = 0; i < wizards.Count() && !radio; ++i)
        if (wizards.GetItem(i)->GetGroupCaption() == "Radio audience analyses")
            radio = wizards.GetItem(i);
    ASSERT_NE(radio, nullptr);
    d->SelectWizard(radio);
    EXPECT_EQ(d->WizTabControl->currentIndex(), 1);
    EXPECT_EQ(Selected(d->WizListView), radio->GetName());
    d->accept();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->Wizard(), radio);

    // A double click on a wizard chooses it and closes the dialog with OK.
    auto shown = Dialog(survey);
    // Mouse events need the real positions of the items, so this dialog is shown, unlike the one
    // above. The second item is used because the first is selected on opening and would be handed
    // out even if the clicks were lost.
    shown->show();
    ASSERT_GE(shown->WizListView->count(), 2);
    QListWidgetItem* second = shown->WizListView->item(1);
    const QPoint at = shown->WizListView->visualItemRect(second).center();
    QTest::mouseClick(shown->WizListView->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(shown->WizListView->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(shown->result(), QDialog::Accepted);
    ASSERT_NE(shown->Wizard(), nullptr);
    EXPECT_EQ(shown->Wizard()->GetName(), second->text().toStdString());
}

// Each case is a survey with the parts of the options area it should show and the choices OK
// should hand to the wizard when the user touches nothing.
TEST_F(WizBegDialogTest, OptionsAreaByRecordSetsAndWeights)
{
    struct TCase {
        const char* Name;
        TMURSurvey* Survey;
        bool Options, BasedOn, CheckBox, Weights;
        std::vector<std::string> RecordSets, WeightList;
        std::string Weight; // chosen on OK
    };
    // The cases hold plain pointers to these surveys. The fixture owns them, so they outlive the
    // table.
    TMURSurvey& plain = Plain();
    TMURSurvey& panel = Panel();
    const TCase cases[] = {
        {"one record set and one weight", &plain, false, false, false, false, {}, {}, "Age weight"},
        {"demo: two record sets, no weight and one", &DemoReportSurvey(), true, true, true, true,
         {"Respondents", "TV viewing diary"}, {"no weight", "Population weight"}, "no weight"},
        {"panel weights: respondents' weights only", &panel, true, true, true, true, {"Respondents", "Panel"},
         {"no weight", "Resp"}, "Resp"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MURWizBegDialogLayout().Reset({});
        auto d = Dialog(*c.Survey);
        // The dialog is not shown here, so isVisible would be false for every part. isVisibleTo
        // tells whether the part would appear once the dialog does.
        EXPECT_EQ(d->OptionsGroupBox->isVisibleTo(d.get()), c.Options);
        EXPECT_EQ(d->DataBasedOnPanel->isVisibleTo(d.get()), c.BasedOn);
        EXPECT_EQ(d->DataBasedOnCheckBox->isVisibleTo(d.get()), c.CheckBox);
        EXPECT_EQ(d->WeightPanel->isVisibleTo(d.get()), c.Weights);
        if (c.BasedOn) {
            EXPECT_EQ(Texts(d->DataBasedOnListView), c.RecordSets);
        }
        if (c.Weights) {
            EXPECT_EQ(Texts(d->WeightListView), c.WeightList);
        }
        // OK: the first record set and weight of the survey where the dialog offers none.
        d->accept();
        TMURWiz* wizard = d->Wizard();
        ASSERT_NE(wizard, nullptr);
        EXPECT_EQ(wizard->DataBasedOn, c.Survey->DataBasedOnList().Item(0));
        // The check box starts ticked where it is offered, and without it nothing is restricted,
        // so the flag equals c.BasedOn in all three cases.
        EXPECT_EQ(wizard->RestrictQuestions, c.BasedOn);
        // Choosing no weighting still gives a weight object, the one named "no weight", so the
        // pointer must be set in every case.
        ASSERT_NE(wizard->Weight, nullptr);
        EXPECT_EQ(wizard->Weight->GetName(), c.Weight);
    }
}

// The record sets are listed and described in the survey's language, whichever it was
// switched to after the survey opened.
TEST_F(WizBegDialogTest, RecordSetsInTheSurveysLanguage)
{
    TMURSurvey& survey = DemoReportSurvey();
    TMUZLangManager& lang = survey.Environ().LangManager();
    // Taken before the loop switches languages, so that the shared demo survey gets its present
    // language back when the test ends.
    ScopedLanguage restored(lang, lang.Language());
    const struct {
        const char* Language;
        std::vector<std::string> RecordSets;
        std::string Info; // of the second
    } cases[] = {
        {"plk",
         {"Respondenci", "Dziennik oglądania TV"},
         "Jeden rekord na respondenta i obejrzany kwadrans dnia dziennika."},
        {"enu",
         {"Respondents", "TV viewing diary"},
         "One record per respondent and quarter-hour viewed on the diary day."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        lang.SetLanguage(c.Language);
        MURWizBegDialogLayout().Reset({});
        // A new dialog for each language, created after the switch, because the check is on the
        // texts a dialog takes up when it is filled.
        auto d = Dialog(survey);
        EXPECT_EQ(Texts(d->DataBasedOnListView), c.RecordSets);
        Select(d->DataBasedOnListView, c.RecordSets[1]);
        EXPECT_EQ(d->InfoMemo->toPlainText().toStdString(), c.Info);
    }
}

// One dialog goes through all steps, so each step starts from the record set and weight the one
// before it left. The order of the table is therefore part of the test.
TEST_F(WizBegDialogTest, PanelRecordSetLimitsTheWeights)
{
    TMURSurvey& survey = Panel();
    auto d = Dialog(survey);
    const struct {
        const char* Name;
        const char* RecordSet;
        const char* Weight; // chosen before the record set changes; none: left as it is
        std::vector<std::string> Weights;
        std::string Selected;
    } steps[] = {
        {"the panel: the first of its weights", "Panel", nullptr, {"no weight", "Minutes", "Minutes 2"}, "Minutes"},
        {"the chosen panel weight survives a refilter", "Panel", "Minutes 2", {"no weight", "Minutes", "Minutes 2"},
         "Minutes 2"},
        {"back to the respondents: their weight", "Respondents", nullptr, {"no weight", "Resp"}, "Resp"},
        {"no weighting is no real choice to keep", "Panel", "no weight", {"no weight", "Minutes", "Minutes 2"},
         "Minutes"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Name);
        if (s.Weight)
            Select(d->WeightListView, s.Weight);
        // Selecting the item that is already selected would change nothing and the weights would
        // not be filtered again. In the second step Panel is still selected, so it is cleared
        // first and the chosen "Minutes 2" has to survive a real refilter.
        if (Selected(d->DataBasedOnListView) == s.RecordSet) {
            // The same record set chosen again filters once more.
            d->DataBasedOnListView->clearSelection();
        }
        Select(d->DataBasedOnListView, s.RecordSet);
        EXPECT_EQ(Texts(d->WeightListView), s.Weights);
        EXPECT_EQ(Selected(d->WeightListView), s.Selected);
        EXPECT_TRUE(d->WeightPanel->isVisibleTo(d.get()));
    }
    // The last step left the panel with "Minutes", the default. Choosing "Minutes 2" makes sure OK
    // hands out the user's weight, here checked by ID and not by name.
    Select(d->DataBasedOnListView, "Panel");
    Select(d->WeightListView, "Minutes 2");
    d->accept();
    ASSERT_NE(d->Wizard(), nullptr);
    EXPECT_EQ(d->Wizard()->DataBasedOn->ID, "panel");
    EXPECT_EQ(d->Wizard()->Weight->ID, "wmin2");
}

TEST_F(WizBegDialogTest, ChoicesComeBackForTheSameSurveyOnly)
{
    TMURSurvey& demo = DemoReportSurvey();
    TMURSurvey& panel = Panel();
    // Tab, wizard, record set, check box and weight.
    using TState = std::string;
    // Joins the five choices into one string, so one comparison covers them all and a failure
    // prints them. After the first choose call below it begins with "2|" and ends with "|TV
    // viewing diary|all|no weight".
    const auto state = [](const TMURWizBegDialog& d) {
        return std::to_string(d.WizTabControl->currentIndex()) + "|" + Selected(d.WizListView) + "|" +
               Selected(d.DataBasedOnListView) + "|" + (d.DataBasedOnCheckBox->isChecked() ? "restrict" : "all") +
               "|" + Selected(d.WeightListView);
    };
    // The order matters: changing the tab refills the wizard list, and changing the record set
    // filters the weights, so a wizard or weight chosen earlier could be lost.
    const auto choose = [](TMURWizBegDialog& d, int tab, int wizard, const std::string& recordSet, bool restrict,
                           const std::string& weight) {
        d.WizTabControl->setCurrentIndex(tab);
        d.WizListView->setCurrentRow(wizard);
        Select(d.DataBasedOnListView, recordSet);
        d.DataBasedOnCheckBox->setChecked(restrict);
        Select(d.WeightListView, weight);
    };

    auto first = Dialog(demo);
    const TState defaults = state(*first);
    EXPECT_EQ(defaults.substr(0, 2), "0|");
    EXPECT_NE(defaults.find("|Respondents|restrict|"), std::string::npos) << defaults;
    // Tab, wizard, record set and check box all differ from the defaults checked above, so the
    // next dialog cannot match by starting afresh.
    choose(*first, 2, 1, "TV viewing diary", false, "no weight");
    const TState chosen = state(*first);
    first->reject();
    EXPECT_EQ(state(*Dialog(demo)), chosen) << "Cancel keeps the choices too";

    // A panel weight is found again behind the filter.
    auto onPanel = Dialog(panel);
    choose(*onPanel, 0, 0, "Panel", false, "Minutes 2");
    const TState panelChosen = state(*onPanel);
    onPanel->accept();
    // "Minutes 2" is listed only while Panel is selected, so the new dialog can match only if the
    // weights were filtered for the remembered record set before the weight was looked up.
    EXPECT_EQ(state(*Dialog(panel)), panelChosen);

    // Another survey in between starts the first one afresh.
    EXPECT_EQ(state(*Dialog(demo)), defaults);
}

} // namespace
