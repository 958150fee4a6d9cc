// The application survey after the open: the set-up (statistic lists, wizards, parameter
// prototypes, global definitions, panes), the close query with its save of global
// definitions, the per-survey settings and the survey's texts.
#include "parameters/app_survey.h"

#include "datakit/media/press.h"
#include "datakit/survey_info.h"
#include "datakit/waves.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/codepage.h"
#include "framework/delphi.h"
#include "framework/dialogs.h"
#include "framework/prompt.h"
#include "framework/services.h"
#include "framework/settings.h"
#include "parameters/base_par.h"
#include "parameters/global_defs.h"
#include "parameters/pane_registry.h"
#include "parameters/par_list.h"
#include "parameters/question_par.h"
#include "parameters/rw_object_files.h"
#include "parameters/target_groups.h"
#include "parameters/user_def.h"
#include "parameters/waves_par.h"
#include "parameters/wizards.h"
#include "press_fixture.h"
#include "support/lang_fixture.h"
#include "support/msg_dump.h"
#include "rw_value_object.h"
#include "survey_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// ---------------------------------------------------------------------------------------
// Classes of the tests

// A parameter offered only in survey mode 2, where the program's own classes are not.
class TModeTwoPar : public TMURPar {
    QOR_PAR_OBJECT(TModeTwoPar)
public:
    using TMURPar::TMURPar;
    static std::string GetFileKey() { return "testModeTwo"; }
    // The answer decides twice: whether a wizard keeps this parameter and whether the class gets a
    // pane row. In context 0 both are refused, in context 2 both are granted.
    static bool IsAvailableInMode(int mode) { return mode == 2; }
    std::string GetKindName() const override { return GetFileKey(); }
};
QOR_PAR_OBJECT_IMPL(TModeTwoPar, TMURPar)

// A global definition standing for the price list: one number.
class TTestGlobal : public TRWValueObject<TTestGlobal> {
    QOR_RW_OBJECT(TTestGlobal)
public:
    using TRWValueObject::TRWValueObject;
    // The key is the word after "def" in a definitions file, so "def testGlobal ..." is read into
    // this class and "def testGlobax ..." into none.
    static std::string GetFileKey() { return "testGlobal"; }
    std::string GetKindName() const override { return GetFileKey(); }
};
QOR_RW_OBJECT_IMPL(TTestGlobal, TMURRWObject)

// The circulation data's stand-in.
class TTestAudit : public TTestGlobal {
    QOR_RW_OBJECT(TTestAudit)
public:
    using TTestGlobal::TTestGlobal;
    // A key of its own lets both kinds of definition stand in one file: saving the price list must
    // leave a "def testAudit" next to it untouched, although the two classes share everything
    // else.
    static std::string GetFileKey() { return "testAudit"; }
};
QOR_RW_OBJECT_IMPL(TTestAudit, TTestGlobal)

// A wizard with the parameters of the given classes, offered in the context unless told.
class TTestWiz : public TMURWiz {
public:
    TTestWiz(TMUBSurvey* survey, std::vector<const TMURParClass*> classes, bool available = true)
        : TMURWiz(survey), Available_(available)
    {
        for (const TMURParClass* cls : classes) {
            auto par = cls->CreatePar(survey, &ParList());
            // Set before the move below, which hands the parameter over to the list and leaves the
            // local pointer empty.
            par->Wizard = this;
            ParList().AddPar(std::move(par));
        }
    }
    // The context is ignored: a wizard built with false is refused in every mode, whatever its
    // parameters allow.
    bool IsAvailableInContext(int) const override { return Available_; }

private:
    bool Available_;
};

// The window survey's part that the tests need: the panes of a few classes.
class TPaneSurvey : public TMURSurvey {
public:
    // Five classes are registered here, but a survey keeps rows only for those its context offers:
    // four in context 0, where TModeTwoPar is left out, and one in context 2. The two names are
    // what FindPaneClass returns for index 0 and index 1; an empty one means no pane there.
    void RegisterPanes() override
    {
        RegisterPane(TMURParGroups::MetaClass(), "TMURParPaneGroups_Pane", "TMURParPaneGroups_Pane");
        RegisterPane(TMURParDefQuestions::MetaClass(), "TMURParPaneQuestionsPane", "");
        RegisterPane(TMURParWaves::MetaClass(), "TMURParPaneWaves_Pane", "TMURParPaneWaves_Pane");
        RegisterPane(TModeTwoPar::MetaClass(), "TModeTwoPane", "");
        // Lookup goes by the exact class, so this class needs a row of its own even though it uses
        // the same pane as the groups.
        RegisterPane(TMURUserDef::MetaClass(), "TMURParPaneGroups_Pane", "TMURParPaneGroups_Pane");
    }

protected:
    TPaneSurvey(std::string fileName, std::uint8_t context) : TMURSurvey(std::move(fileName), context) {}
    // The constructor is protected, so only the base's Create can build the survey; the friendship
    // gives it access.
    friend class TMUBSurvey;
};

// ---------------------------------------------------------------------------------------
// Survey files

// A survey of 1000 respondents in 3 waves (334, 333, 333) with a weight, a demonstration
// flag, an information page and texts holding HTML's special characters.
std::string GeneralDefinition(const std::string& surveyExtras)
{
    // The extras go inside the survey definition, after its own settings and before the
    // information page, so each must be a complete statement with its semicolon, such as "demo =
    // 1;". A doubled quote inside a string stands for one quote: the survey's name reads <b>&"Q".
    return "def environ languages = plk, enu; end;\r\n"
           "def survey namespace = tests; id = life; name = \"<b>&\"\"Q\"\"\";\r\n"
           "  owner = \"O'Neil & <Co>\"; wizards = general; " +
           surveyExtras +
           "\r\n"
           "  def infopage name = \"About\"; text = \"x\"; end;\r\n"
           "end;\r\n"
           "def recordset id = resp; name = \"<PLK>Respondenci<ENU>Resp & co\";\r\n"
           "  def files colSpec = \"r.col\"; dataFile = \"r.dat\"; end; end;\r\n"
           "def weights noWeight = 1; population = 5000;\r\n"
           "  def weight id = wt; name = \"<i>W</i>\"; column = weight; population = 1000; end;\r\n"
           "end;\r\n"
           "def waves\r\n"
           "  def wave id = w1; name = \"W1\"; dateStart = 2024/1/1; dateEnd = 2024/4/30; end;\r\n"
           "  def wave id = w2; name = \"W2\"; dateStart = 2024/5/1; dateEnd = 2024/8/31; end;\r\n"
           "  def wave id = w3; name = \"W3\"; dateStart = 2024/9/1; dateEnd = 2024/12/31; end;\r\n"
           "end;\r\n"
           "def data\r\n"
           "  def question id = sex; name = \"Sex\";\r\n"
           "    def responseList column = sex;\r\n"
           "      def response id = m; name = \"M\"; code = 1; end;\r\n"
           "      def response id = f; name = \"F\"; code = 2; end;\r\n"
           "    end;\r\n"
           "  end;\r\n"
           "end;\r\n";
}

// The names used here must match the definition text: the record set "resp", its columns "sex" and
// "weight", and the blocks "w1" to "w3" for the three waves.
TSurveyFileData GeneralData(const std::string& surveyExtras)
{
    TSurveyFileData data;
    data.DefinitionText = GeneralDefinition(surveyExtras);
    data.Date = 45000.5;
    TRecsetData recset;
    recset.Name = "resp";
    int id = 0;
    for (int wave = 0; wave < 3; ++wave) {
        const int n = wave == 0 ? 334 : 333;
        TColumns columns;
        for (int i = 0; i < n; ++i) {
            // The number runs on across the waves: 1 to 334, 335 to 667 and 668 to 1000. It is
            // raised before the next line uses it, so the first respondent has the odd number 1
            // and sex 2; over all waves each sex gets 500.
            columns["respid"].push_back(++id);
            columns["sex"].push_back(1 + id % 2);
            columns["weight"].push_back(1.0);
        }
        recset.Blocks.push_back(MakeRecsetBlock("w" + std::to_string(wave + 1), n, columns));
    }
    data.Recsets.push_back(recset);
    return data;
}

// The press survey with the survey info's extras and the distribution-data flag.
TSurveyFileData PressData(const std::string& surveyExtras, bool distribution)
{
    TSurveyFileData data = PressSurveyData();
    std::string& text = data.DefinitionText;
    // The lengths 16 and 20 are those of the searched texts, so exactly these statements are
    // replaced. If the press fixture no longer held one of them, find would return npos and
    // replace would throw.
    text.replace(text.find("wizards = press;"), 16, "wizards = press; " + surveyExtras);
    if (distribution)
        text.replace(text.find("distributionData = 0"), 20, "distributionData = 1");
    return data;
}

// ---------------------------------------------------------------------------------------
// The fixture

class SurveyLifeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The class registry is global, so it is emptied first and filled anew; the two test
        // classes must be registered before they can be read from a file. Each setter hands back
        // the previous value, which TearDown puts back.
        ClearRWObjectClasses();
        RegisterRWObjectClasses();
        RegisterRWObjectClass(TTestGlobal::MetaClass());
        RegisterRWObjectClass(TTestAudit::MetaClass());
        SavedPrices = SetGlobalDefClass(TMURGlobalDefKind::Prices, &TTestGlobal::MetaClass());
        SavedAudit = SetGlobalDefClass(TMURGlobalDefKind::CirculationData, &TTestAudit::MetaClass());
        SavedPrompt = SetUserPrompt(&Prompt);
        SavedDialogs = SetFileDialogService(&Dialogs);
    }
    void TearDown() override
    {
        // The factory may be a lambda that refers to locals of a test already finished, so it must
        // not outlive the test, even one that stopped at a failed assertion.
        SetWizListFactory({});
        SetGlobalDefClass(TMURGlobalDefKind::Prices, SavedPrices);
        SetGlobalDefClass(TMURGlobalDefKind::CirculationData, SavedAudit);
        SetUserPrompt(SavedPrompt);
        SetFileDialogService(SavedDialogs);
        ClearRWObjectClasses();
        // An answer left over means that an expected question or dialog never appeared, so each
        // test fails on missing prompts without checking for them itself.
        EXPECT_EQ(Prompt.Remaining(), 0u);
        EXPECT_EQ(Dialogs.Remaining(), 0u);
    }

    // Writes the survey file and opens it (not yet set up).
    std::unique_ptr<TPaneSurvey> Open(const TSurveyFileData& data, std::uint8_t context = 0,
                                      const std::string& name = "life.wsv")
    {
        const std::string file = Folder.File(name);
        WriteSurveyFile(file, data);
        // The survey classes have to be known before the open reads the definitions. AfterOpen is
        // left to the caller, so a test can first set file names or queue answers that the set-up
        // will use.
        RegisterAppSurveyClasses();
        auto survey = TMUBSurvey::Create<TPaneSurvey>(file, context);
        TQORMsgList messages(100, 100);
        try {
            survey->Open(file, messages);
        } catch (const std::exception& e) {
            // A failed open is reported with the collected messages and gives null instead of
            // throwing, which is why callers assert the pointer before using it.
            ADD_FAILURE() << e.what() << " " << DumpMsgs(messages);
            return nullptr;
        }
        return survey;
    }

    // A parameter definitions file holding the definitions' text.
    std::string WriteDefs(const std::string& name, const std::string& definitions,
                          const std::string& signature = "{BF2AC92A-CCC0-43FF-B261-F17C803F3A0C}",
                          int version = 1)
    {
        const std::string file = Folder.File(name);
        std::ofstream(file, std::ios::binary)
            << Utf8ToWin1250("signature = \"" + signature + "\";\r\nversion = " + std::to_string(version) +
                             ";\r\n\r\n" + definitions);
        return file;
    }

    // A file that doesn't exist gives an empty string, so comparing before and after also works
    // for a file that was never made.
    static std::string Bytes(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The expected messages and dialog titles are English, so the language is fixed for the whole
    // test.
    ScopedLanguage English{"enu"};
    TTempFolder Folder;
    TQORScriptedPrompt Prompt;
    TQORScriptedFileDialog Dialogs;
    const TMURRWObjectClass* SavedPrices = nullptr;
    const TMURRWObjectClass* SavedAudit = nullptr;
    IQORUserPrompt* SavedPrompt = nullptr;
    IQORFileDialogService* SavedDialogs = nullptr;
};

std::string StatIDs(const TMUZStatList& list)
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i)
        s += (s.empty() ? "" : " ") + list.GetItem(i)->GetID();
    return s;
}

// ---------------------------------------------------------------------------------------
// Set-up

TEST_F(SurveyLifeTest, StatisticListsFollowTheFileVersionTheMediaAndTheSelections)
{
    // The thirteen kinds a file of version 5 offers. Sums and shares are missing here: they come
    // only with the current version, where the tests append them to this list.
    const std::string all13 = "cntA cntW pctLayer pctRow pctCol index est meanRow meanCol varRow varCol "
                              "stdDevRow stdDevCol";
    // A selection may name a family or one member: "pct" gives pctLayer, pctRow and pctCol, while
    // "sumRow" gives just that one. With only "advStats = index" in a current file, the catalogue
    // holds all 17 kinds and the standard list the 16 others. With no selection at all, everything
    // is standard.
    const struct {
        const char* Name;
        bool Press;
        std::uint8_t Version;
        std::string Stats;
        std::string Catalogue, Standard, Advanced;
    } cases[] = {
        {"old file, no media, no selections", false, 5, "", all13, all13, ""},
        {"old file drops sums and shares from the selections too", false, 5, "stdStats = cntA, sumRow; advStats = shareCol;",
         "cntA", "cntA", ""},
        {"both selections keep their union", false, MURSurveyFileVersion, "stdStats = cntW, pct; advStats = mean;",
         "cntW pctLayer pctRow pctCol meanRow meanCol", "cntW pctLayer pctRow pctCol", "meanRow meanCol"},
        {"only standard statistics", false, MURSurveyFileVersion, "stdStats = cntA, sumRow;", "cntA sumRow",
         "cntA sumRow", ""},
        {"no standard list: every other kind", false, MURSurveyFileVersion, "advStats = index;",
         all13 + " sumRow sumCol shareRow shareCol",
         "cntA cntW pctLayer pctRow pctCol est meanRow meanCol varRow varCol stdDevRow stdDevCol sumRow sumCol "
         "shareRow shareCol",
         "index"},
        {"a media module keeps the indicator kinds", true, MURSurveyFileVersion, "stdStats = cntA; advStats = ind;",
         "cntA indLayer indRow indCol", "cntA", "indLayer indRow indCol"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSurveyFileData data = c.Press ? PressData(c.Stats, false) : GeneralData(c.Stats);
        // The data is the same whatever the version, so differences between the cases come from
        // the version number and the selections alone.
        data.Version = c.Version;
        auto survey = Open(data);
        ASSERT_TRUE(survey);
        EXPECT_TRUE(survey->AfterOpen());
        const TMUBInfo& info = *survey->Info();
        // The catalogue is the union of the two selections, in the catalogue's own order; the
        // standard and advanced lists split it between them.
        EXPECT_EQ(StatIDs(info.StatList()), c.Catalogue);
        EXPECT_EQ(StatIDs(info.StdStatList()), c.Standard);
        EXPECT_EQ(StatIDs(info.AdvStatList()), c.Advanced);
    }
}

// Four wizards are offered: questions with groups, groups with the mode-two parameter, the
// mode-two parameter alone, and an unavailable one with the base parameter. From them the set-up
// must leave the wizards that fit the context and one prototype for each class available in it.
TEST_F(SurveyLifeTest, WizardsAndPrototypesFollowTheContext)
{
    TMURWizFlags seen{};
    SetWizListFactory([&](TMURSurvey& survey, const TMURWizFlags& flags) {
        // The factory runs inside AfterOpen; the flags it was given are kept here, to compare them
        // later with those read from the survey's definition.
        seen = flags;
        auto list = std::make_unique<TMURWizList>();
        list->AddNew(std::make_unique<TTestWiz>(
            &survey, std::vector<const TMURParClass*>{&TMURParDefQuestions::MetaClass(), &TMURParGroups::MetaClass()}));
        list->AddNew(std::make_unique<TTestWiz>(
            &survey, std::vector<const TMURParClass*>{&TMURParGroups::MetaClass(), &TModeTwoPar::MetaClass()}));
        list->AddNew(std::make_unique<TTestWiz>(&survey, std::vector<const TMURParClass*>{&TModeTwoPar::MetaClass()}));
        list->AddNew(std::make_unique<TTestWiz>(
            &survey, std::vector<const TMURParClass*>{&TMURParDefBase::MetaClass()}, false));
        return list;
    });
    const auto classes = [](const TMURParList& list) {
        std::string s;
        for (int i = 0; i < list.Count(); ++i)
            s += (s.empty() ? "" : " ") + list.GetPar(i)->ClassType().Name;
        return s;
    };
    // In context 0 the groups occur in two wizards but give one prototype, and the third wizard
    // loses its only parameter and goes. In context 2 the first wizard is left empty and goes,
    // while the second and third both keep TModeTwoPar, again with a single prototype.
    const struct {
        std::uint8_t Context;
        std::string Pars;
        std::vector<std::string> Wizards;
    } cases[] = {
        // The unavailable wizard's base parameter is collected before it goes; a wizard whose
        // parameters are all unavailable disappears.
        {0, "TMURParDefQuestions TMURParGroups TMURParDefBase",
         {"TMURParDefQuestions TMURParGroups", "TMURParGroups"}},
        {2, "TModeTwoPar", {"TModeTwoPar", "TModeTwoPar"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Context));
        auto survey = Open(GeneralData(""), c.Context);
        ASSERT_TRUE(survey);
        ASSERT_TRUE(survey->AfterOpen());
        EXPECT_EQ(seen, survey->Info()->Wizards);
        EXPECT_EQ(classes(survey->ParList()), c.Pars);
        ASSERT_EQ(survey->WizList()->Count(), int(c.Wizards.size()));
        for (int i = 0; i < survey->WizList()->Count(); ++i)
            EXPECT_EQ(classes(survey->WizList()->GetItem(i)->ParList()), c.Wizards[i]);
        for (int i = 0; i < survey->ParList().Count(); ++i) {
            // The prototypes belong to the survey and not to a wizard: no wizard is set, and the
            // owner is the survey's own list even where the class was found in a wizard.
            EXPECT_EQ(survey->ParList().GetPar(i)->Wizard, nullptr);
            EXPECT_EQ(survey->ParList().GetPar(i)->OwnerList, &survey->ParList());
        }
    }

    // Without a factory: no wizard, and the base parameter alone.
    SetWizListFactory({});
    auto plain = Open(GeneralData(""));
    ASSERT_TRUE(plain && plain->AfterOpen());
    EXPECT_EQ(plain->WizList()->Count(), 0);
    EXPECT_EQ(classes(plain->ParList()), "TMURParDefBase");
}

// Looks panes up by class and index, then checks that the lookup ignores inheritance, that a
// second set-up doesn't pile up rows, and that another context gives another set.
TEST_F(SurveyLifeTest, PanesAreRegisteredForTheExactClassesOfTheContext)
{
    auto survey = Open(GeneralData(""));
    ASSERT_TRUE(survey && survey->AfterOpen());
    const TMURParPaneRegList& panes = survey->PaneRegList();
    EXPECT_EQ(panes.Count(), 4); // the mode-two class gets no row
    EXPECT_EQ(panes.FindPaneClass(TMURParGroups::MetaClass(), 0), "TMURParPaneGroups_Pane");
    EXPECT_EQ(panes.FindPaneClass(TMURParWaves::MetaClass(), 1), "TMURParPaneWaves_Pane");
    EXPECT_EQ(panes.FindPaneClass(TMURParDefQuestions::MetaClass(), 0), "TMURParPaneQuestionsPane");
    EXPECT_EQ(panes.FindPaneClass(TMURParDefQuestions::MetaClass(), 1), "");
    EXPECT_EQ(panes.FindPaneClass(TModeTwoPar::MetaClass(), 0), "");
    EXPECT_EQ(panes.FindPaneClass(TMURParDefBase::MetaClass(), 0), "");
    // A class derived from a registered one finds nothing of its parent's.
    TPaneSurvey* raw = survey.get();
    // The reference taken above is to this same list, so the lookups below see the single row that
    // replaces the four.
    raw->PaneRegList().Clear();
    raw->RegisterPane(TMURParGroups::MetaClass(), "G", "");
    EXPECT_EQ(panes.FindPaneClass(TMURUserDef::MetaClass(), 0), "");
    EXPECT_EQ(panes.FindPaneClass(TMURParGroups::MetaClass(), 0), "G");

    // Opening again registers once.
    ASSERT_TRUE(survey->AfterOpen());
    // The row added by hand is gone as well: had the set-up only added its rows, there would be
    // five.
    EXPECT_EQ(panes.Count(), 4);

    auto modeTwo = Open(GeneralData(""), 2, "two.wsv");
    ASSERT_TRUE(modeTwo && modeTwo->AfterOpen());
    EXPECT_EQ(modeTwo->PaneRegList().Count(), 1);
    EXPECT_EQ(modeTwo->PaneRegList().FindPaneClass(TModeTwoPar::MetaClass(), 0), "TModeTwoPane");
}

// Runs the set-up against global files in various states. The definition objects must exist in
// each case; a file that can't be used leaves the value at 0, and what is shown to the user
// depends on the reason.
TEST_F(SurveyLifeTest, GlobalDefinitionsFollowThePressModuleAndTheirFiles)
{
    const std::string surveyID = "press@tests";
    // An absent file and a file with only another survey's list are normal and stay silent. A
    // wrong signature or a higher version is reported with the file's name, a bad definition with
    // its line. If a later definition of this survey can be read, it is used and the earlier bad
    // one isn't reported.
    const struct {
        const char* Name;
        std::string Contents; // empty: no file
        std::string Signature;
        int Version;
        std::int32_t Value;   // of the loaded price list
        const char* Reported; // a part of the error shown; null: none
    } cases[] = {
        {"missing", "", "", 1, 0, nullptr},
        {"valid", "def testGlobal survey = " + surveyID + "; value = 42; end;\r\n", "", 1, 42, nullptr},
        {"another survey's only", "def testGlobal survey = other@tests; value = 7; end;\r\n", "", 1, 0, nullptr},
        {"damaged", "def testGlobal survey = " + surveyID + "; value = 42; end;\r\n",
         "{00000000-0000-0000-0000-000000000000}", 1, 0, "prices.wqt"},
        {"newer", "def testGlobal survey = " + surveyID + "; value = 42; end;\r\n", "", 2, 0, "prices.wqt"},
        {"unreadable", "def testGlobal survey = " + surveyID + ";\r\nvalue = abc; end;\r\n", "", 1, 0,
         "Line 5: "},
        // A misspelt "def" leaves statements outside every definition; a misspelt class key
        // a definition of no class: either way the definition is gone from view.
        {"misspelt def", "dex testGlobal survey = " + surveyID + "; value = 42; end;\r\n", "", 1, 0, "Line 4: "},
        {"misspelt class", "def testGlobax survey = " + surveyID + "; value = 42; end;\r\n", "", 1, 0, "Line 4: "},
        {"unreadable before a readable one",
         "def testGlobal survey = " + surveyID + "; value = abc; end;\r\ndef testGlobal survey = " +
             surveyID + "; value = 5; end;\r\n",
         "", 1, 5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto survey = Open(PressData("", true));
        ASSERT_TRUE(survey);
        if (!c.Contents.empty()) {
            // The names must be set before AfterOpen, which loads the files. An empty signature in
            // the case stands for the valid one.
            survey->GlobalPricesFile = WriteDefs(
                "prices.wqt", c.Contents, c.Signature.empty() ? "{BF2AC92A-CCC0-43FF-B261-F17C803F3A0C}" : c.Signature,
                c.Version);
            survey->GlobalZKDPFile = WriteDefs("audit.wqt", "def testAudit survey = " + surveyID + "; value = 9; end;\r\n");
        } else {
            survey->GlobalPricesFile = Folder.File("none.wqt");
        }
        // Queued before the set-up runs, since the message appears while it loads. The second
        // argument is a part of the text that the message must contain.
        if (c.Reported)
            Prompt.Answer(QORIdOK, c.Reported);
        ASSERT_TRUE(survey->AfterOpen());
        EXPECT_EQ(Prompt.Remaining(), 0u);
        auto* prices = dynamic_cast<TTestGlobal*>(survey->GlobalPrices());
        ASSERT_NE(prices, nullptr);
        EXPECT_EQ(prices->Value, c.Value);
        auto* audit = dynamic_cast<TTestAudit*>(survey->CirculationData());
        ASSERT_NE(audit, nullptr);
        // The audit file is written whenever the price file is, and always valid, so trouble with
        // the prices mustn't keep the circulation data from loading.
        EXPECT_EQ(audit->Value, c.Contents.empty() ? 0 : 9);
        EXPECT_EQ(survey->PaneRegList().Count(), 4);
    }

    // Circulation data only with distribution data, global definitions only with a press module.
    auto noAudit = Open(PressData("", false));
    ASSERT_TRUE(noAudit && noAudit->AfterOpen());
    EXPECT_NE(noAudit->GlobalPrices(), nullptr);
    EXPECT_EQ(noAudit->CirculationData(), nullptr);
    auto general = Open(GeneralData(""));
    ASSERT_TRUE(general && general->AfterOpen());
    EXPECT_EQ(general->GlobalPrices(), nullptr);
    EXPECT_EQ(general->CirculationData(), nullptr);
}

// ---------------------------------------------------------------------------------------
// Closing

TEST_F(SurveyLifeTest, CloseQueryOffersToSaveAChangedPriceList)
{
    // How the global file stands when the survey closes, and what the save dialog is told to do.
    // The dialog is expected only for a missing file after a Yes, since an existing file is
    // written to without asking for a name.
    enum TFile { Missing, Valid, Damaged };
    enum TDialog { NoDialog, Chosen, Cancelled };
    const struct {
        const char* Name;
        bool Modified;
        int Answer; // 0: no question
        TFile File;
        TDialog Dialog;
        bool Result;
        bool Written; // the price list is in the global file afterwards
    } cases[] = {
        {"unchanged", false, 0, Valid, NoDialog, true, false},
        {"No", true, QORIdNo, Valid, NoDialog, true, false},
        {"Cancel", true, QORIdCancel, Missing, NoDialog, false, false},
        {"Yes into the existing file", true, QORIdYes, Valid, NoDialog, true, true},
        {"Yes, a name chosen", true, QORIdYes, Missing, Chosen, true, true},
        {"Yes, the dialog cancelled", true, QORIdYes, Missing, Cancelled, false, false},
        {"Yes into a file that cannot be read", true, QORIdYes, Damaged, NoDialog, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one folder, so files written by an earlier case must go first; otherwise
        // "Missing" would find one.
        std::filesystem::remove(Folder.File("prices.wqt"));
        std::filesystem::remove(Folder.File("chosen.wqt"));
        auto survey = Open(PressData("", false));
        ASSERT_TRUE(survey && survey->AfterOpen());
        auto* prices = dynamic_cast<TTestGlobal*>(survey->GlobalPrices());
        ASSERT_NE(prices, nullptr);
        const std::string old = "def testGlobal survey = press@tests; value = 1; end;\r\n";
        // The file name is set after the set-up, so the value 1 in the file is never loaded and a
        // damaged file is first met when the close query tries to save into it.
        if (c.File == Missing)
            survey->GlobalPricesFile = Folder.File("prices.wqt");
        else
            survey->GlobalPricesFile = WriteDefs("prices.wqt", old,
                                                 c.File == Damaged ? "{00000000-0000-0000-0000-000000000000}"
                                                                   : "{BF2AC92A-CCC0-43FF-B261-F17C803F3A0C}");
        // Empty for a missing file, which makes the comparison at the end also prove that no file
        // was created.
        const std::string before = Bytes(Folder.File("prices.wqt"));
        prices->Value = 5;
        prices->Modified = c.Modified;

        // Answers are consumed in order: first the question about saving, then, for the damaged
        // file, the error message queued further down.
        if (c.Answer)
            Prompt.Answer(c.Answer, "global PRICES definition has changed");
        if (c.Dialog == Chosen)
            Dialogs.Choose(TQORFileDialogRequest::Save, {Folder.File("chosen.wqt")});
        else if (c.Dialog == Cancelled)
            Dialogs.Cancel(TQORFileDialogRequest::Save);
        if (c.File == Damaged)
            Prompt.Answer(QORIdOK, "prices.wqt");
        // False means that the survey must stay open. That holds for Cancel and also for a Yes
        // whose save didn't happen, because closing then would lose the changed prices.
        EXPECT_EQ(survey->CloseQuery(), c.Result);
        EXPECT_EQ(Prompt.Remaining(), 0u);
        EXPECT_EQ(Dialogs.Remaining(), 0u);
        if (c.Dialog != NoDialog) {
            ASSERT_FALSE(Dialogs.Shown().empty());
            EXPECT_EQ(Dialogs.Shown().back().Title, "Save global PRICES definition");
            EXPECT_EQ(Dialogs.Shown().back().DefaultExt, "wqt");
        }

        const std::string target = c.Dialog == Chosen ? Folder.File("chosen.wqt") : Folder.File("prices.wqt");
        if (c.Written) {
            // A name chosen in the dialog becomes the survey's global file, so the next load and
            // save use it.
            EXPECT_EQ(survey->GlobalPricesFile, target);
            TTestGlobal read(survey.get());
            ASSERT_TRUE(LoadGlobalDefinition(survey.get(), target, read));
            // Reading the file back into a fresh object shows that the new 5 replaced the old 1.
            // Clearing Modified keeps a second close query from asking again.
            EXPECT_EQ(read.Value, 5);
            EXPECT_NE(Bytes(target).find("name = \"globalPricesDef\";"), std::string::npos);
            EXPECT_FALSE(prices->Modified);
        } else {
            // After a No, a Cancel or a failed save the file must be the same byte for byte, the
            // damaged one included, and no new file may appear.
            EXPECT_EQ(Bytes(Folder.File("prices.wqt")), before);
            EXPECT_FALSE(std::filesystem::exists(Folder.File("chosen.wqt")));
        }
    }
}

// A global file may be shared by several surveys and kinds of definition. Saving one of them must
// replace just that definition in its place and copy the others as they were written.
TEST_F(SurveyLifeTest, SavingAGlobalDefinitionKeepsEveryOtherDefinitionOfTheFile)
{
    auto survey = Open(PressData("", true));
    ASSERT_TRUE(survey);
    // Each text has something that parsing and writing anew could lose: a comment and odd spacing,
    // a class that isn't registered with a nested definition and a non-ASCII letter, and a
    // definition of this survey but of another kind.
    const std::string others[] = {
        "def testGlobal\r\n  survey = other@tests; // another survey's list\r\n  value   = 7;\r\nend;",
        "def somethingElse x = \"ż\"; def inner y = 1; end; end;",
        "def testAudit survey = press@tests; value = 3; end;",
    };
    const std::string mine = "def testGlobal survey = press@tests; value = 1; end;";
    survey->GlobalPricesFile =
        WriteDefs("shared.wqt", others[0] + "\r\n" + mine + "\r\n" + others[1] + "\r\n" + others[2] + "\r\n");
    ASSERT_TRUE(survey->AfterOpen());
    auto* prices = dynamic_cast<TTestGlobal*>(survey->GlobalPrices());
    ASSERT_NE(prices, nullptr);
    // The first definition in the file is another survey's with the value 7, so 1 shows that the
    // load picked by survey and not by position.
    EXPECT_EQ(prices->Value, 1);
    prices->Value = 8;
    prices->Modified = true;
    // The circulation data has no file yet: the dialog names one.
    auto* audit = dynamic_cast<TTestAudit*>(survey->CirculationData());
    ASSERT_NE(audit, nullptr);
    audit->Value = 4;
    audit->Modified = true;
    // The prices are asked about first, then the circulation data. Only the second needs the
    // dialog, so one choice is queued.
    Prompt.Answer(QORIdYes, "PRICES").Answer(QORIdYes, "ZKDP");
    Dialogs.Choose(TQORFileDialogRequest::Save, {Folder.File("audit.wqt")});
    ASSERT_TRUE(survey->CloseQuery());
    EXPECT_EQ(Dialogs.Shown().at(0).Title, "Save global ZKDP data");

    // Back to UTF-8 before searching, as the texts above are UTF-8 while the file is in
    // Windows-1250.
    const std::string after = Win1250ToUtf8(Bytes(survey->GlobalPricesFile));
    std::size_t last = 0;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::size_t at = after.find(others[k]);
        ASSERT_NE(at, std::string::npos) << after;
        // Each search starts at the beginning, so the position of the previous text is kept to
        // prove that the order is unchanged.
        EXPECT_GE(at, last);
        last = at;
        if (k == 0) {
            // This survey's list stands where it stood, between the first two.
            const std::size_t replaced = after.find("name = \"globalPricesDef\";");
            EXPECT_GT(replaced, at);
            EXPECT_LT(replaced, after.find(others[1]));
        }
    }
    // The old text must be gone. A new definition merely added beside it would leave this survey
    // with two.
    EXPECT_EQ(after.find(mine), std::string::npos);
    TTestGlobal read(survey.get());
    ASSERT_TRUE(LoadGlobalDefinition(survey.get(), survey->GlobalPricesFile, read));
    EXPECT_EQ(read.Value, 8);

    EXPECT_EQ(survey->GlobalZKDPFile, Folder.File("audit.wqt"));
    TTestAudit readAudit(survey.get());
    // The circulation data went to its own file with the value 4, while the testAudit definition
    // with the value 3 stayed in the shared one, as checked above.
    ASSERT_TRUE(LoadGlobalDefinition(survey.get(), survey->GlobalZKDPFile, readAudit));
    EXPECT_EQ(readAudit.Value, 4);
    EXPECT_NE(Bytes(survey->GlobalZKDPFile).find("name = \"globalZDKPDef\";"), std::string::npos);
}

TEST_F(SurveyLifeTest, ASurveyWithoutPressAsksOnlyAboutUserDefinitionFiles)
{
    auto survey = Open(GeneralData(""));
    ASSERT_TRUE(survey && survey->AfterOpen());
    // No answer is queued, so this passes only if nothing is asked.
    EXPECT_TRUE(survey->CloseQuery());
    auto file = std::make_unique<TMURRWObjectFile>(survey.get(), MURRWObjectFileKind_Parameters);
    // A file built in memory has no name yet and holds one definition, which is what makes the
    // close query ask.
    file->Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::make_unique<TMURUserDef>(survey.get())));
    survey->UserDefFiles().AddNew(std::move(file));
    Prompt.Answer(QORIdCancel, "User question definitions are not saved yet.");
    EXPECT_FALSE(survey->CloseQuery());
}

// ---------------------------------------------------------------------------------------
// Settings

class SurveySettingsTest : public SurveyLifeTest {
protected:
    // Settings live in memory, so the tests neither read nor change the machine's registry, and
    // each test starts with an empty store.
    IQORSettingsStorePtr Store = TQORRegistry::CreateInMemory();
    const std::string Root = "Software\\QOR Software\\QOR Data Analyzer\\Surveys\\";

    // The values of a key, "name=value" joined by blanks; "(none)" when the key is missing.
    std::string Values(const std::string& key, const std::vector<std::string>& names)
    {
        // Tells a missing key from an empty one: an existing key without any of the names gives an
        // empty string, not "(none)".
        if (!Store->KeyExists(Root + key))
            return "(none)";
        std::string s;
        EXPECT_TRUE(Store->OpenKey(Root, key, false));
        for (const std::string& name : names) {
            // The default "-" marks a value that isn't there, so values that are absent are left
            // out of the result instead of being shown as empty.
            const std::string value = Store->ReadString(name, "-");
            if (value != "-")
                s += (s.empty() ? "" : " ") + name + "=" + value;
        }
        Store->CloseKey();
        return s;
    }
    std::string UserDefFile(const std::string& name)
    {
        return WriteDefs(name, "def userDef survey = life@tests; name = \"" + name + "\"; end;\r\n");
    }
    void SetUserDefValues(const std::vector<std::string>& names)
    {
        // The whole key is removed first, so values of a longer list can't remain behind a shorter
        // one. The numbering starts at 1: the first name goes to UserDefFile1.
        Store->DeleteKeyTree(Root + "life@tests\\UserDefFileList");
        ASSERT_TRUE(Store->OpenKey(Root, "life@tests\\UserDefFileList", true));
        for (std::size_t i = 0; i < names.size(); ++i)
            Store->WriteString("UserDefFile" + std::to_string(i + 1), names[i]);
        Store->CloseKey();
    }
    std::string ListValues(const std::string& surveyID = "life@tests")
    {
        // Asks for six values, as many as the longest list the tests store, so a stale value up to
        // that number would show.
        return Values(surveyID + "\\UserDefFileList",
                      {"UserDefFile1", "UserDefFile2", "UserDefFile3", "UserDefFile4", "UserDefFile5", "UserDefFile6"});
    }
};

TEST_F(SurveySettingsTest, LanguageAndGlobalFilesRoundTrip)
{
    // Both file names are set in each case, but only those the survey can use may be stored:
    // neither without a press module, the prices with one, and both when it has distribution data
    // too.
    const struct {
        const char* Name;
        TSurveyFileData Data;
        std::string ID;
        std::string Saved;
    } cases[] = {
        {"no press module", GeneralData(""), "life@tests", "Language=plk"},
        {"press module", PressData("", false), "press@tests", "Language=plk GlobalPricesFile=/p.wqt"},
        {"distribution data", PressData("", true), "press@tests",
         "Language=plk GlobalPricesFile=/p.wqt GlobalZKDPFile=/z.wqt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Store = TQORRegistry::CreateInMemory();
        auto survey = Open(c.Data);
        ASSERT_TRUE(survey);
        survey->Environ().LangManager().SetLanguage("plk");
        survey->GlobalPricesFile = "/p.wqt";
        survey->GlobalZKDPFile = "/z.wqt";
        survey->SaveSettings(*Store, Root);
        EXPECT_EQ(Values(c.ID, {"Language", "GlobalPricesFile", "GlobalZKDPFile"}), c.Saved);
        // An empty user-definition list leaves no key behind.
        EXPECT_EQ(ListValues(c.ID), "(none)");

        auto again = Open(c.Data);
        ASSERT_TRUE(again);
        // Set to the other language first, so that "plk" afterwards can only come from the stored
        // settings.
        again->Environ().LangManager().SetLanguage("enu");
        again->LoadSettings(*Store, Root);
        EXPECT_EQ(again->Environ().LangManager().Language(), "plk");
        // What is expected follows from the saved text: a name that wasn't stored must be empty
        // after loading. The paths lead to no real file, so the names alone are restored here.
        EXPECT_EQ(again->GlobalPricesFile, c.Saved.find("/p.wqt") != std::string::npos ? "/p.wqt" : "");
        EXPECT_EQ(again->GlobalZKDPFile, c.Saved.find("/z.wqt") != std::string::npos ? "/z.wqt" : "");
    }
}

// A listed file that can't be loaded now must still be in the list after the next save, at its old
// position, so that it isn't forgotten while, say, a drive is away.
TEST_F(SurveySettingsTest, UserDefinitionFilesKeepTheirPlaceWhetherLoadedOrNot)
{
    const std::string first = UserDefFile("first.wqt");
    const std::string missing = Folder.File("missing.wqt");
    const std::string damaged = WriteDefs("damaged.wqt", "", "{8DDB255D-5D1E-4680-B2C8-3B449CDE62F1}");
    const std::string newer = WriteDefs("newer.wqt", "", "{BF2AC92A-CCC0-43FF-B261-F17C803F3A0C}", 2);
    // One definition readable, the next not: the file is used, and the user told.
    const std::string partly = WriteDefs("partly.wqt", "def userDef survey = life@tests; name = \"partly\"; end;\r\n"
                                                       "def userDef survey = life@tests; name = ; end;\r\n");
    const std::string last = UserDefFile("last.wqt");
    SetUserDefValues({missing, first, damaged, newer, partly, last});

    auto survey = Open(GeneralData(""));
    ASSERT_TRUE(survey);
    Prompt.Answer(QORIdOK, "damaged.wqt").Answer(QORIdOK, "newer.wqt").Answer(QORIdOK, "/partly.wqt\":\r\nLine 5: String expected.");
    survey->LoadSettings(*Store, Root);
    EXPECT_EQ(Prompt.Shown().size(), 3u);
    // Of six names, the first, the partly readable and the last file are loaded, and they close
    // ranks: list positions 0, 1 and 2 stand for stored numbers 2, 5 and 6.
    ASSERT_EQ(survey->UserDefFiles().Count(), 3);
    EXPECT_EQ(survey->UserDefFiles().GetFile(0)->FileName(), first);
    EXPECT_EQ(survey->UserDefFiles().GetFile(1)->FileName(), partly);
    // The unreadable definition counts as an element too, so the file still shows both of its
    // definitions.
    EXPECT_EQ(survey->UserDefFiles().GetFile(1)->Elems().Count(), 2);
    EXPECT_EQ(survey->UserDefFiles().GetFile(2)->FileName(), last);
    auto* def = dynamic_cast<TMURUserDef*>(survey->UserDefFiles().GetFile(2)->Elems().Item(0)->Object());
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->GetName(), "last.wqt");

    survey->SaveSettings(*Store, Root);
    // All six names come back under their old numbers, although three of the files were never in
    // the list.
    EXPECT_EQ(ListValues(), "UserDefFile1=" + missing + " UserDefFile2=" + first + " UserDefFile3=" + damaged +
                                " UserDefFile4=" + newer + " UserDefFile5=" + partly + " UserDefFile6=" + last);
}

TEST_F(SurveySettingsTest, AShrinkingListLeavesNoStaleValue)
{
    const std::string a = UserDefFile("a.wqt"), b = UserDefFile("b.wqt"), c = UserDefFile("c.wqt");
    SetUserDefValues({a, b, c});
    auto survey = Open(GeneralData(""));
    ASSERT_TRUE(survey);
    survey->LoadSettings(*Store, Root);
    ASSERT_EQ(survey->UserDefFiles().Count(), 3);
    // The higher index goes first, so the lower one still means the same file: a, b, c becomes a,
    // b and then b alone.
    survey->UserDefFiles().Delete(2);
    survey->UserDefFiles().Delete(0);
    survey->SaveSettings(*Store, Root);
    // The remaining file moves up to number 1, and the old values 2 and 3 are gone instead of
    // bringing c back at the next load.
    EXPECT_EQ(ListValues(), "UserDefFile1=" + b);

    // A file never saved has no name to keep; an empty list no key.
    survey->UserDefFiles().AddNew(std::make_unique<TMURRWObjectFile>(survey.get(), MURRWObjectFileKind_Parameters));
    survey->SaveSettings(*Store, Root);
    EXPECT_EQ(ListValues(), "UserDefFile1=" + b);
    survey->ResetUserDefFiles();
    survey->SaveSettings(*Store, Root);
    EXPECT_EQ(ListValues(), "(none)");
}

// ---------------------------------------------------------------------------------------
// Texts

class TTestModeScope {
public:
    // The old mode is saved before the body sets the new one, and the destructor restores it, so a
    // failed assertion can't leave the global switch changed for later tests.
    explicit TTestModeScope(bool on) : Saved_(TestMode()) { SetTestMode(on); }
    ~TTestModeScope() { SetTestMode(Saved_); }

private:
    bool Saved_;
};

TEST_F(SurveyLifeTest, SummaryLines)
{
    auto survey = Open(GeneralData("demo = 1;"));
    ASSERT_TRUE(survey);
    const std::string period = survey->WaveList()->GetPeriodText();
    // The period runs from the first wave's start to the last wave's end, across all three waves.
    EXPECT_EQ(period, "2024-01-01 - 2024-12-31");
    const std::vector<std::string> demo = {
        "Warning: This is a demonstration version of the survey.",
        "Results are based on non-representative data and should not be subject to statistical analysis.",
        "",
    };
    {
        TTestModeScope testMode(true);
        // The line already present must survive: the summary is added to the caller's lines and
        // doesn't replace them.
        std::vector<std::string> lines{"kept"};
        survey->GetSummaryLines(lines);
        // In test mode both dates read TEST, which makes the whole text comparable. The name
        // appears with its raw characters, as these lines are plain text and not HTML.
        std::vector<std::string> expected = {"kept", "Survey: <b>&\"Q\"", "Fieldwork: " + period, "",
                                             "Data processed: TEST", "Report prepared: TEST", ""};
        expected.insert(expected.end(), demo.begin(), demo.end());
        EXPECT_EQ(lines, expected);
    }
    TTestModeScope testMode(false);
    auto plain = Open(GeneralData(""), 0, "plain.wsv");
    ASSERT_TRUE(plain);
    std::vector<std::string> lines;
    plain->GetSummaryLines(lines);
    // Without the demonstration flag the summary ends after the survey, the period, a blank, the
    // two dates and a blank: six lines. The size is asserted because the lines are indexed next.
    ASSERT_EQ(lines.size(), 6u);
    // The date 45000.5 counts days from 1899-12-30 with the fraction as time of day, so it is noon
    // of 2023-03-15; only the day is shown. The report's own date is today's, so just its label
    // can be compared.
    EXPECT_EQ(lines[3], "Data processed: 2023-03-15");
    EXPECT_EQ(lines[4].substr(0, 17), "Report prepared: ");
    EXPECT_NE(lines[4], "Report prepared: TEST");
}

TEST_F(SurveyLifeTest, InformationHtmlEscapesEveryTextOfTheSurveyFile)
{
    // The file name itself holds characters that HTML reserves, to check that names from outside
    // the definition text are escaped too.
    auto survey = Open(GeneralData("demo = 1;"), 0, "a<b>&'.wsv");
    ASSERT_TRUE(survey);
    survey->Environ().LangManager().SetLanguage("enu");
    // Whole kilobytes by integer division: a file of 2047 bytes counts as 1.
    const std::string size = std::to_string(std::filesystem::file_size(survey->FileName) / 1024);
    std::string html;
    survey->GetInfoHtml(1, html);
    // The tags of the page stay as they are while every reserved character from the survey is
    // replaced: & becomes &amp; and ' becomes &#39;. The mean is 1000 / 3, shown as 333. With a
    // single record set its name isn't listed.
    EXPECT_EQ(html,
              "Survey name: <b>&lt;b&gt;&amp;&quot;Q&quot;</b><br>"
              "Survey owner: <b>O&#39;Neil &amp; &lt;Co&gt;</b><br>"
              "Survey namespace: <b>tests</b><br>"
              "Survey identifier: <b>life</b><br>"
              "<br>"
              "File name: <b>a&lt;b&gt;&amp;&#39;.wsv</b><br>"
              "File size: <b>" + size + " kB</b><br>"
              "Data prepared: <b>" + DateTimeToStr(45000.5) + "</b><br>"
              "<br>"
              "Number of waves: <b>3</b><br>"
              "Number of cases: <b>1000</b>, mean per wave: <b>333</b>"
              "<br><br>"
              "Non-weighted data: <b>available</b>, population: 5,000<br>"
              "Analytical weight: <b>&lt;i&gt;W&lt;/i&gt;</b>, population: 1,000<br>"
              "<br>"
              "<font color=\"#880000\"><b>This is a demonstration version of the survey.<br>Results are based on "
              "non-representative data and should not be subject to statistical analysis.</b></font><br><br>"
              "Available languages for this survey: <br>"
              "&nbsp;&nbsp;<b>Polski</b><br>&nbsp;&nbsp;<b>English</b><br><br>");
    std::string full;
    survey->GetInfoHtml(0, full);
    // With the last argument 0, rfind can match only at the start, so this tests the beginning of
    // the text. Mode 0 adds the font tag and the folder line to what mode 1 gives.
    EXPECT_EQ(full.rfind("<font face=\"MS Sans Serif\" size=1>Survey name: ", 0), 0u);
    std::string folder = survey->GetDirectory();
    EXPECT_NE(full.find("Folder: <b>" + folder + "</b><br>"), std::string::npos) << full;

    // Several record sets, no weights, no demonstration.
    auto small = Open(SmallSurveyData(true), 0, "small.wsv");
    ASSERT_TRUE(small);
    small->Environ().LangManager().SetLanguage("enu");
    // The string still holds the first survey's page, so the later check for "Survey owner" also
    // proves that the call replaces the text and doesn't add to it.
    small->GetInfoHtml(1, html);
    // With two record sets each gets its own counts over the 2 waves: 5 cases give a mean shown as
    // 2, and 6 cases give 3.
    const std::string records = "<br>&nbsp;&nbsp;<b>Respondents</b><br>&nbsp;&nbsp;Number of cases: <b>5</b>, "
                                "mean per wave: <b>2</b><br>&nbsp;&nbsp;<b>Panel</b><br>&nbsp;&nbsp;Number of "
                                "cases: <b>6</b>, mean per wave: <b>3</b><br><br><b>Data not weighted</b><br><br>"
                                "Available languages";
    EXPECT_NE(html.find("Number of waves: <b>2</b><br><br>Record sets:" + records), std::string::npos) << html;
    EXPECT_EQ(html.find("Survey owner"), std::string::npos);
}

TEST_F(SurveyLifeTest, TheIntroPageNamesTheOwnerAsText)
{
    auto survey = Open(GeneralData(""));
    ASSERT_TRUE(survey);
    // Count and names are taken before the call, so the checks below can tell whether filling the
    // root page added, removed or renamed any of the survey's pages.
    const int pages = survey->Info()->InfoPageList().Count();
    std::vector<std::string> names;
    for (int i = 0; i < pages; ++i)
        names.push_back(survey->Info()->RootPage().GetPage(i)->Name);
    survey->FillInfoIntroPage();
    // The root page introduces the survey's own pages, which keep their names.
    TMUBInfoPage* page = &survey->Info()->RootPage();
    EXPECT_EQ(page->Name, "Survey information");
    ASSERT_EQ(survey->Info()->InfoPageList().Count(), pages);
    for (int i = 0; i < pages; ++i)
        EXPECT_EQ(page->GetPage(i)->Name, names[static_cast<std::size_t>(i)]);
    // The owner is the one part of this text that comes from the survey, and it is escaped; the
    // line breaks and bold tags around it are the page's own.
    EXPECT_EQ(page->Text, "The following pages show detailed information<br>about the currently opened "
                          "survey.<br><br>If needed information is not found there,<br>please contact the "
                          "survey owner: <b>O&#39;Neil &amp; &lt;Co&gt;</b>");
}

} // namespace
