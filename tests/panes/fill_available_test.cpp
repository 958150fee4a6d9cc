// The Available side of the question panes: what a search text and the folder button leave of
// the demo survey's question tree, in both survey languages, and the questions a wizard that
// restricts them to its record set leaves out.
#include "panes/general/fill_available.h"

#include "datakit/environ.h"
#include "parameters/demo_survey_suite.h"
#include "parameters/question_par.h"
#include "parameters/wizards.h"
#include "recset_survey.h"
#include "support/lang_fixture.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every node of the tree as its path of captions ("Folder/Question"), in tree order.
std::vector<std::string> Paths(QTreeWidget& tree)
{
    std::vector<std::string> paths;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        std::string path = (*it)->text(0).toStdString();
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            path = p->text(0).toStdString() + "/" + path;
        paths.push_back(path);
    }
    return paths;
}

std::vector<std::string> Listed(TMURPar& par, const std::string& text, bool folderFilter)
{
    QTreeWidget tree;
    MURFillAvailable(&tree, par, {text, folderFilter});
    return Paths(tree);
}

using DemoAvailableTest = TDemoSurveySuite<40, 30>;

struct TSearchCase {
    const char* Language;
    const char* Text;
    bool FolderFilter;
    std::vector<std::string> Expected;
};

TEST_F(DemoAvailableTest, SearchMatchesQuestionAndResponseNamesIgnoringCase)
{
    const std::vector<std::string> demography = {"Demography", "Demography/Sex", "Demography/Age",
                                                 "Demography/Region", "Demography/Education"};
    const TSearchCase cases[] = {
        // "female" is a response of Sex; with the folder button up its folder comes whole.
        {"enu", "fem", false, demography},
        {"enu", "fem", true, {"Demography", "Demography/Sex"}},
        {"enu", "FEMALE", true, {"Demography", "Demography/Sex"}},
        {"enu", "s?x", true, {"Demography", "Demography/Sex"}},
        {"enu", "edu*ion", true, {"Demography", "Demography/Education"}},
        {"enu", "brand r", false, {"Brand rating"}},
        {"enu", "no such text", false, {}},
        // Polish names upper-case with their accented letters; "?" takes one letter.
        {"plk", "ŁEĆ", true, {"Demografia", "Demografia/Płeć"}},
        {"plk", "P?EĆ", true, {"Demografia", "Demografia/Płeć"}},
        {"plk", "płeć", true, {"Demografia", "Demografia/Płeć"}},
        {"plk", "KOBIETA", true, {"Demografia", "Demografia/Płeć"}},
        {"plk", "PLEC", true, {}},
    };
    TMUZLangManager& lang = Survey->GetEnviron()->LangManager();
    const std::string saved = lang.Language();
    TMURParDefQuestions par(Survey);
    for (const TSearchCase& c : cases) {
        lang.SetLanguage(c.Language);
        EXPECT_EQ(Listed(par, c.Text, c.FolderFilter), c.Expected) << c.Language << " " << c.Text;
    }
    lang.SetLanguage(saved);
}

TEST_F(DemoAvailableTest, EmptySearchListsTheWholeTreeCollapsed)
{
    TMURParDefQuestions par(Survey);
    QTreeWidget tree;
    MURFillAvailable(&tree, par, {"", true});
    const std::vector<std::string> paths = Paths(tree);
    ASSERT_GE(paths.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.begin() + 7),
              (std::vector<std::string>{"Demography", "Demography/Sex", "Demography/Age", "Demography/Region",
                                        "Demography/Education", "Brand rating", "TV viewing (hours a day)"}));
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        EXPECT_FALSE(tree.topLevelItem(i)->isExpanded());
    // Filling again replaces the nodes.
    MURFillAvailable(&tree, par, {"sex", true});
    EXPECT_EQ(Paths(tree), (std::vector<std::string>{"Demography", "Demography/Sex"}));
}

class RecsetAvailableTest : public TSuiteSurveyTest<RecsetAvailableTest> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenOnce("recsets.wsv", [] { return RecsetSurveyData(); }));
    }
    TMURDataBasedOn* Choice(const std::string& id) const
    {
        return FindDataBasedOn(Survey->DataBasedOnList(), id);
    }
};

TEST_F(RecsetAvailableTest, WizardThatRestrictsQuestionsListsOnlyThoseWithDataInItsRecordSet)
{
    struct TCase {
        bool InWizard;
        bool Restrict;
        const char* Recset;
        const char* Text;
        bool FolderFilter;
        std::vector<std::string> Expected;
    };
    const std::vector<std::string> all = {"Demo", "Demo/Sex", "Demo/Region", "Demo/Minutes", "Secret"};
    const TCase cases[] = {
        {false, false, "resp", "", true, all},
        {true, false, "panel", "", true, all},
        // A parameter outside a wizard step is not restricted.
        {false, true, "panel", "", true, all},
        {true, true, "panel", "", true, {"Demo", "Demo/Minutes"}},
        {true, true, "resp", "", true, {"Demo", "Demo/Sex", "Demo/Region"}},
        // The questions a matching folder brings along are restricted too.
        {true, true, "resp", "female", false, {"Demo", "Demo/Sex", "Demo/Region"}},
        {true, true, "panel", "female", false, {}},
        {true, false, "panel", "female", false, {"Demo", "Demo/Sex", "Demo/Region", "Demo/Minutes"}},
    };
    for (const TCase& c : cases) {
        TMURWiz wizard(Survey);
        wizard.RestrictQuestions = c.Restrict;
        wizard.DataBasedOn = Choice(c.Recset);
        ASSERT_NE(wizard.DataBasedOn, nullptr) << c.Recset;
        TMURParDefQuestions par(Survey);
        par.Wizard = c.InWizard ? &wizard : nullptr;
        EXPECT_EQ(Listed(par, c.Text, c.FolderFilter), c.Expected)
            << c.InWizard << c.Restrict << " " << c.Recset << " " << c.Text;
    }
}

} // namespace
