// The waves pane on surveys of 5 and 12 waves whose waves hold chosen record counts, and on
// the demo survey: the windows in the list, the summary texts, the minimum number of waves,
// appending to chosen waves and loading in the simple form.
#include "short_list_fixture.h"

#include "datakit/storage/recsets.h"
#include "datakit/waves.h"
#include "demo_survey/demo_survey.h"
#include "framework/statistics.h"
#include "panes/media/updown_edit.h"
#include "panes/media/waves_pane.h"
#include "parameters/analysis_recsets.h"
#include "parameters/par_list.h"
#include "parameters/waves_par.h"
#include "surveywriter/survey_file_writer.h"

#include <QLabel>
#include <QScrollBar>

#include <cstdio>

namespace {

// A survey of that many waves, wave j (1-based) holding 10 x j respondents, asking for at
// least two waves.
TSurveyFileData WavesSurveyData(int waves)
{
    // Two settings here are relied on below: minSelCount feeds the minimum-number label and the
    // acceptance check, and the English name Respondents appears in the summary texts.
    std::string text = "def environ languages = plk, enu; end;\r\n"
                       "def survey namespace = tests; id = waves" + std::to_string(waves) +
                       "; name = \"Waves\"; wizards = general; end;\r\n"
                       "def recordset id = resp; name = \"<PLK>Respondenci<ENU>Respondents\";\r\n"
                       "  def files colSpec = \"r.col\"; dataFile = \"r.dat\"; end; end;\r\n"
                       "def waves minSelCount = 2;\r\n";
    // Wave j fills days 1 to 28 of month j, a span that exists in every month. As j is also the
    // month number, valid dates end at 12 waves.
    for (int j = 1; j <= waves; ++j)
        text += "  def wave id = w" + std::to_string(j) + "; name = \"W" + std::to_string(j) +
                "\"; dateStart = 2024/" + std::to_string(j) + "/1; dateEnd = 2024/" + std::to_string(j) +
                "/28; end;\r\n";
    text += "end;\r\n"
            "def data\r\n"
            "  def question id = sex; name = \"Sex\";\r\n"
            "    def responseList column = sex;\r\n"
            "      def response id = m; name = \"M\"; code = 1; end;\r\n"
            "    end;\r\n"
            "  end;\r\n"
            "end;\r\n";
    TSurveyFileData data;
    data.DefinitionText = text;
    data.Date = 45000.5;
    std::vector<TColumns> blocks;
    // Runs on across the waves, so no respondent id repeats: wave 1 has 1 to 10, wave 2 has 11 to
    // 30. Five waves add up to 150 records and twelve to 780, the whole samples in the summary
    // texts.
    double id = 1;
    for (int j = 1; j <= waves; ++j) {
        TColumns block;
        for (int r = 0; r < 10 * j; ++r) {
            block["respid"].push_back(id++);
            block["sex"].push_back(1);
        }
        blocks.push_back(block);
    }
    data.Recsets.push_back(MakeRecset("resp", blocks));
    return data;
}

class WavesPaneTest : public ShortListTest {
protected:
    // Both surveys are built once and shared by the tests of the suite, which put their choices
    // into parameters of their own. release() hands ownership to the raw pointers, so
    // TearDownTestSuite must delete them.
    static void SetUpTestSuite()
    {
        Scratch = std::make_unique<TShortListScratch>("waves");
        for (int waves : {5, 12}) {
            const std::string file = Scratch->File("w" + std::to_string(waves) + ".wsv");
            WriteSurveyFile(file, WavesSurveyData(waves));
            (waves == 5 ? Five : Twelve) = OpenShortListSurvey(file).release();
        }
    }
    static void TearDownTestSuite()
    {
        delete Five;
        delete Twelve;
        Five = Twelve = nullptr;
        Scratch.reset();
    }

    // A sub-parameter of the mode, count and window with the waves as elements.
    static TMURSubParWaves& AddWaves(TMURParWaves& par, std::uint8_t mode, int last, int rolled,
                                     const std::vector<std::string>& ids)
    {
        // Builds the sub-parameter directly, without a pane. Mode, counts and elements are set
        // independently, so the caller must pass ids that agree with them, newest first: ModeLast
        // with a count of 3 on twelve waves goes with w12, w11, w10.
        std::unique_ptr<TMURSubPar> sub = par.CreateSubPar(false);
        auto& waves = static_cast<TMURSubParWaves&>(*sub);
        waves.Mode = mode;
        waves.LastCount = last;
        waves.RolledCount = rolled;
        for (const std::string& id : ids)
            waves.Elems().AddNew(waves.CreateElem(id));
        // Moving the pointer hands over ownership but leaves the object where it is, so the
        // reference taken above stays valid while the list holds the sub-parameter.
        par.SubPars().AddNew(std::move(sub));
        return waves;
    }
    static std::string Text(const QLabel* label) { return label->text().toStdString(); }
    // The demo survey's file, written once for the suite.
    static std::string DemoFile()
    {
        const std::string file = Scratch->File("demo.wsv");
        if (!std::filesystem::exists(file))
            WriteSurveyFile(file, DemoSurveyData());
        return file;
    }

    static inline std::unique_ptr<TShortListScratch> Scratch;
    static inline TMURWinSurvey* Five = nullptr;
    static inline TMURWinSurvey* Twelve = nullptr;
};

TEST_F(WavesPaneTest, TheSummaryTellsTheCoveredWavesAndCases)
{
    struct TCase {
        const char* Name;
        TMURWinSurvey** Survey;
        int Window;
        const char* Choice; // "all", "last", "other"
        int Last;
        // Row numbers in the list, where row 0 is the newest window. With five waves and a window
        // of 3 the rows are W3 to W5, W2 to W4 and W1 to W3, so row 2 is the oldest.
        std::vector<int> Items; // selected with "other"
        const char* SelResps;
        const char* MaxErr; // null: the error of the cases
        int Cases;
    };
    // With 10 x j records in wave j, the newest window of two holds 40 + 50 = 90 of 150, or 60.0%,
    // and the last three of twelve hold 100 + 110 + 120 = 330 of 780, or 42.3%. Asking for the
    // last 20 stops at the 12 there are.
    const TCase cases[] = {
        {"newest window of two", &Five, 2, "other", 1, {0},
         "Waves selected: 2, cases (Respondents): 90 = 60.0% of the whole sample", nullptr, 90},
        {"all five", &Five, 1, "all", 1, {},
         "Waves selected: 5, cases (Respondents): 150 = 100.0% of the whole sample", nullptr, 150},
        {"last 3 of twelve", &Twelve, 1, "last", 3, {},
         "Waves selected: 3, cases (Respondents): 330 = 42.3% of the whole sample", nullptr, 330},
        {"last 20 of twelve", &Twelve, 1, "last", 20, {},
         "Waves selected: 12, cases (Respondents): 780 = 100.0% of the whole sample", nullptr, 780},
        {"oldest wave alone", &Twelve, 1, "other", 1, {11},
         "Waves selected: 1, cases (Respondents): 10 = 1.3% of the whole sample",
         "Unknown maximum error - group size too small", 10},
        {"the first wave's window of three", &Five, 3, "other", 1, {2},
         "Waves selected: 3, cases (Respondents): 60 = 40.0% of the whole sample", nullptr, 60},
        {"nothing chosen", &Five, 1, "other", 1, {},
         "Waves selected: 0, cases (Respondents): 0 = 0.0% of the whole sample",
         "Unknown maximum error - group size too small", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto& par = NewPar<TMURParWaves>(*c.Survey);
        auto* pane = MakePane<TMURParPaneWaves_Pane>(par, 1);
        // Set before any row is picked: the window decides which waves a row stands for, and a new
        // size changes the rows.
        pane->Rolled_UpDown->SetPosition(c.Window);
        if (std::string(c.Choice) == "all") {
            pane->All_RadioButton->click();
        } else if (std::string(c.Choice) == "last") {
            pane->LastWaves_RadioButton->click();
            pane->LastWaves_UpDown->SetPosition(c.Last);
        } else {
            pane->Sel_RadioButton->click();
            for (int item : c.Items)
                pane->List_ListView->topLevelItem(item)->setSelected(true);
        }
        EXPECT_EQ(Text(pane->SelResps_Label), c.SelResps);
        if (c.MaxErr) {
            EXPECT_EQ(Text(pane->MaxErr_Label), c.MaxErr);
        } else {
            char expected[80];
            // The figure comes from the case count alone, at the same 0.95 the text names; the
            // factor 100 turns the fraction into percent. The cases with 10 and 0 records expect
            // the fixed text instead.
            std::snprintf(expected, sizeof expected, "Maximum error %.1f%% at confidence level 0.95",
                          100 * BinomialHalfWidth(0.95, c.Cases));
            EXPECT_EQ(Text(pane->MaxErr_Label), expected);
        }
        // The complex form only shows: Add makes the sub-parameter.
        EXPECT_EQ(par.SubPars().Count(), 0);
    }
}

TEST_F(WavesPaneTest, TheListShowsTheWindowsNewestFirst)
{
    auto& par = NewPar<TMURParWaves>(Five);
    auto* pane = MakePane<TMURParPaneWaves_Pane>(par, 1);
    pane->Rolled_UpDown->SetPosition(2);
    // Five waves give 5 - 2 + 1 = 4 windows of two and 3 windows of three. Two waves are joined by
    // a comma, three are shown as first and last with a colon.
    EXPECT_EQ(Captions(pane->List_ListView, false),
              (std::vector<std::string>{"W4, W5", "W3, W4", "W2, W3", "W1, W2"}));
    // Column 1 adds up the window's records, 40 + 50, and column 2 runs from the start of W4 to
    // the end of W5.
    EXPECT_EQ(pane->List_ListView->topLevelItem(0)->text(1).toStdString(), "90");
    EXPECT_EQ(pane->List_ListView->topLevelItem(0)->text(2).toStdString(), "24-04-01 : 24-05-28");
    pane->Rolled_UpDown->SetPosition(3);
    EXPECT_EQ(Captions(pane->List_ListView, false),
              (std::vector<std::string>{"W3 : W5", "W2 : W4", "W1 : W3"}));
}

TEST_F(WavesPaneTest, EverySubParameterMustCoverTheMinimumNumberOfWaves)
{
    auto& par = NewPar<TMURParWaves>(Five);
    auto* pane = MakePane<TMURParPaneWaves_Pane>(par, 1);
    EXPECT_EQ(Text(pane->MinSelCountLabel), "Minimum number of waves: 2");
    pane->Sel_RadioButton->click();
    // The window is still 1, so row 1 is W4 alone: one wave against a minimum of two.
    pane->List_ListView->topLevelItem(1)->setSelected(true);
    pane->AddSelected();
    ASSERT_EQ(par.SubPars().Count(), 1);
    EXPECT_FALSE(pane->CanAccept());
    // isVisibleTo answers relative to the host, so the result does not depend on the host window
    // being shown.
    EXPECT_TRUE(pane->MinSelCountLabel->isVisibleTo(Host.get()));

    par.SubPars().Clear();
    // The parameter was emptied behind the pane's back; loading again brings the pane in line
    // before the next Add.
    pane->LoadFromObject();
    pane->Rolled_UpDown->SetPosition(2);
    // At a window of 2 the same row covers W3 and W4, which meets the minimum with a single
    // element.
    pane->List_ListView->topLevelItem(1)->setSelected(true);
    pane->AddSelected();
    ASSERT_EQ(par.SubPars().Count(), 1);
    EXPECT_TRUE(pane->CanAccept());
    EXPECT_FALSE(pane->MinSelCountLabel->isVisibleTo(Host.get()));
    EXPECT_EQ(ReadBackText(par), DefText(par));
}

TEST_F(WavesPaneTest, AppendingTheLastWavesToChosenWavesKeepsThemChosen)
{
    auto& par = NewPar<TMURParWaves>(Five);
    auto* pane = MakePane<TMURParPaneWaves_Pane>(par, 1);
    pane->Sel_RadioButton->click();
    pane->List_ListView->topLevelItem(3)->setSelected(true); // W2
    pane->AddSelected();
    ASSERT_EQ(ElemKeys(par), "w2");
    pane->LastWaves_RadioButton->click();
    pane->LastWaves_UpDown->SetPosition(2);
    ASSERT_TRUE(pane->CanAppend());
    pane->AddToSubPar(0);
    const auto& waves = static_cast<const TMURSubParWaves&>(*par.SubPars().GetSubPar(0));
    // The last two waves, w5 and w4, join w2 as chosen ones. A last-waves mode with a count would
    // lose w2, as it can name just an unbroken run of the newest waves.
    EXPECT_EQ(waves.Mode, TMURSubParWaves::ModeChosen);
    EXPECT_EQ(ElemKeys(par), "w5 w4 w2");
    // Read back, the sub-parameter still holds the chosen waves, not the newest n.
    const std::string text = DefText(par);
    EXPECT_EQ(ReadBackText(par), text);
    EXPECT_EQ(text.find("last ="), std::string::npos) << text;
}

TEST_F(WavesPaneTest, AppendingAllWavesToChosenWavesMakesThemAllWaves)
{
    auto& par = NewPar<TMURParWaves>(Five);
    auto* pane = MakePane<TMURParPaneWaves_Pane>(par, 1);
    pane->Sel_RadioButton->click();
    pane->List_ListView->topLevelItem(3)->setSelected(true); // W2
    pane->AddSelected();
    ASSERT_EQ(ElemKeys(par), "w2");
    pane->All_RadioButton->click();
    ASSERT_TRUE(pane->CanAppend());
    pane->AddToSubPar(TMURParMultiPane_Pane::AddAppend);
    const auto& waves = static_cast<const TMURSubParWaves&>(*par.SubPars().GetSubPar(0));
    EXPECT_EQ(waves.Mode, TMURSubParWaves::ModeAll);
    // w2 was there already and appears once, and the order is newest first though w2 was added
    // before the rest.
    EXPECT_EQ(ElemKeys(par), "w5 w4 w3 w2 w1");
    EXPECT_EQ(pane->SubPar_TreeView->topLevelItem(0)->text(0).toStdString(), "All waves");
    EXPECT_EQ(ReadBackText(par), DefText(par));
}

TEST_F(WavesPaneTest, TheLastWavesCannotBeAppendedToOrThinnedOut)
{
    auto& par = NewPar<TMURParWaves>(Twelve);
    AddWaves(par, TMURSubParWaves::ModeLast, 3, 1, {"w12", "w11", "w10"});
    auto* pane = MakePane<TMURParPaneWaves_Pane>(par, 1);
    EXPECT_FALSE(pane->CanAppend());
    QTreeWidgetItem* node = pane->SubPar_TreeView->topLevelItem(0);
    ASSERT_EQ(node->childCount(), 3);
    // Taking the middle wave out of the last three would leave w12 and w10, which no last-waves
    // count describes. The sub-parameter as a whole can still go.
    node->child(1)->setSelected(true);
    EXPECT_FALSE(pane->CanDelete());
    node->child(1)->setSelected(false);
    node->setSelected(true);
    EXPECT_TRUE(pane->CanDelete());
}

TEST_F(WavesPaneTest, SimpleFormLoadsTheFirstSubParametersChoice)
{
    {
        SCOPED_TRACE("chosen window");
        auto& par = NewPar<TMURParWaves>(Five);
        // With a window of 2 an element is named by the oldest wave of its window: w3 stands for
        // W3 and W4.
        AddWaves(par, TMURSubParWaves::ModeChosen, 1, 2, {"w3"});
        auto* pane = MakePane<TMURParPaneWaves_Pane>(par, 0);
        EXPECT_TRUE(pane->Sel_RadioButton->isChecked());
        EXPECT_EQ(pane->Rolled_UpDown->Position(), 2);
        EXPECT_EQ(Captions(pane->List_ListView, true), std::vector<std::string>{"W3, W4"});
        EXPECT_EQ(ElemKeys(par), "w3");
        EXPECT_EQ(static_cast<const TMURSubParWaves*>(par.SubPars().GetSubPar(0))->RolledCount, 2);
    }
    {
        SCOPED_TRACE("last n");
        auto& par = NewPar<TMURParWaves>(Twelve);
        AddWaves(par, TMURSubParWaves::ModeLast, 4, 1, {"w12", "w11", "w10", "w9"});
        auto* pane = MakePane<TMURParPaneWaves_Pane>(par, 0);
        EXPECT_TRUE(pane->LastWaves_RadioButton->isChecked());
        EXPECT_EQ(pane->LastWaves_UpDown->Position(), 4);
        EXPECT_EQ(Captions(pane->List_ListView, true), (std::vector<std::string>{"W12", "W11", "W10", "W9"}));
        // A new count is applied to the parameter at once.
        pane->LastWaves_UpDown->SetPosition(2);
        EXPECT_EQ(ElemKeys(par), "w12 w11");
        EXPECT_EQ(static_cast<const TMURSubParWaves*>(par.SubPars().GetSubPar(0))->LastCount, 2);
        EXPECT_EQ(ReadBackText(par), DefText(par));
    }
}

// ---- the demo survey -----------------------------------------------------------------------

TEST_F(WavesPaneTest, DemoSurveyShowsTheNameOfTwoChosenWavesWhole)
{
    std::unique_ptr<TMURWinSurvey> demo = OpenShortListSurvey(DemoFile());

    // The wizard's steps: Other, then each wave added on its own.
    auto& par = NewPar<TMURParWaves>(demo.get());
    auto* pane = MakePane<TMURParPaneWaves_Pane>(par, 0);
    QTreeWidget* tree = pane->SubPar_TreeView;
    // A short name's row spans the whole tree, as it did before the tree scrolled.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_GE(tree->columnWidth(0), tree->viewport()->width());
    pane->Sel_RadioButton->click();
    // The selection is cleared each round so that one Add carries one wave. Both land in the same
    // sub-parameter, which is why the tree still has one top node.
    for (int item : {0, 1}) {
        pane->List_ListView->clearSelection();
        pane->List_ListView->topLevelItem(item)->setSelected(true);
        pane->AddSelected();
    }
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    const QTreeWidgetItem* node = tree->topLevelItem(0);
    EXPECT_EQ(node->text(0).toStdString(),
              "Other waves: Wave 2 (Jul-Dec 2024) .. Wave 1 (Jan-Jun 2024)");
    EXPECT_EQ(NodeTexts(node), "Wave 2 (Jul-Dec 2024) | Wave 1 (Jan-Jun 2024)");
    // A name wider than the tree is not cut off after the first wave: the tree scrolls.
    QApplication::processEvents();
    const int textWidth = tree->fontMetrics().horizontalAdvance(node->text(0));
    // Without a name wider than the view the checks below would prove nothing about scrolling.
    ASSERT_GT(textWidth, tree->viewport()->width());
    EXPECT_GE(tree->columnWidth(0), tree->indentation() + textWidth);
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
    // The survey is a local and dies at the end of this test, while Host and Pars belong to the
    // fixture. The pane goes first, then the parameter it works on, and the survey last.
    Host.reset();
    Pars.clear();
}

TEST_F(WavesPaneTest, DemoSurveyCountsTheRecordsOfTheAnalysisBase)
{
    std::unique_ptr<TMURWinSurvey> demo = OpenShortListSurvey(DemoFile());

    auto& par = NewPar<TMURParWaves>(demo.get());
    auto* pane = MakePane<TMURParPaneWaves_Pane>(par, 0);
    pane->All_RadioButton->click();
    EXPECT_EQ(Text(pane->SelResps_Label),
              "Waves selected: 2, cases (Respondents): 20000 = 100.0% of the whole sample");
    pane->LastWaves_RadioButton->click();
    pane->LastWaves_UpDown->SetPosition(1);
    EXPECT_EQ(Text(pane->SelResps_Label),
              "Waves selected: 1, cases (Respondents): 9880 = 49.4% of the whole sample");
    EXPECT_EQ(ReadBackText(par), DefText(par));

    // Over the television diary the cases are its records.
    TMUBRecset* diary = demo->RecsetList().Item(1);
    TMURParList list(demo.get(), false);
    TMURDataBasedOn basedOn(diary);
    list.DataBasedOn = &basedOn;
    auto& tv = NewPar<TMURParWaves>(demo.get());
    // Set before the pane is made, so the counts are taken over the diary and not over the
    // respondents.
    tv.OwnerList = &list;
    pane = MakePane<TMURParPaneWaves_Pane>(tv, 1);
    pane->All_RadioButton->click();
    const std::string all = Text(pane->SelResps_Label);
    EXPECT_NE(all.find("cases (TV viewing diary): " + std::to_string(diary->GetRecCount()) + " = 100.0%"),
              std::string::npos)
        << all;
    pane->LastWaves_RadioButton->click();
    // No count is set, so the last-waves choice covers one wave, the newest, which is item 1 of
    // the wave list.
    const std::int32_t second = demo->WaveList()->GetItem(1)->RecCount(diary);
    EXPECT_NE(Text(pane->SelResps_Label).find("cases (TV viewing diary): " + std::to_string(second) + " = "),
              std::string::npos)
        << Text(pane->SelResps_Label);
    // tv points to the local list, and list to basedOn, so both fixture members are emptied while
    // these locals and the survey still exist.
    Host.reset();
    Pars.clear();
}

} // namespace
