#pragma once
// Fixtures of the wizard tests: small surveys with the modules, waves and grid question asked
// for, a test base that installs the wizard classes and list factory of the reports library
// and restores the factory found before, and one that runs wizards with scripted steps on the
// demo survey and reads the tables they make.
#include "rep_fixture.h"

#include "demo_survey/demo_survey.h"
#include "parameters/analysis_recsets.h"
#include "parameters/stats_par.h"
#include "parameters/wizards.h"
#include "reports/rep_analysis.h"
#include "reports/rep_file.h"
#include "reports/rep_register.h"
#include "reports/rep_table.h"
#include "reports/rep_table_calc.h"
#include "reports/wiz_steps.h"
#include "results/res_cell.h"
#include "results/res_manager.h"
#include "support/example_survey.h"
#include "support/lang_fixture.h"
#include "support/msg_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct TModules {
    bool Press = false;
    bool Radio = false;
    bool TV = false;
};

// A survey with the modules asked for, one or two waves, a grid question or none, and the
// "wizards" line given.
inline TSurveyFileData CatalogueSurvey(const TModules& m, int waves, bool grid, const std::string& wizards)
{
    std::string text = "def environ languages = plk, enu; end;\r\n"
                       "def survey namespace = tests; id = cat; name = \"Cat\"; wizards = " +
                       wizards +
                       "; end;\r\n"
                       "def recordset id = resp; name = \"Resp\";\r\n"
                       "  def files colSpec = \"r.col\"; dataFile = \"r.dat\"; end; end;\r\n";
    if (m.TV)
        text += "def recordset id = tvpanel; name = \"TV\"; join = respid;\r\n"
                "  def files colSpec = \"t.col\"; dataFile = \"t.dat\"; end; end;\r\n";
    text += "def waves\r\n"
            "  def wave id = w1; name = \"W1\"; dateStart = 2024/1/1; dateEnd = 2024/6/30; end;\r\n";
    if (waves > 1)
        text += "  def wave id = w2; name = \"W2\"; dateStart = 2024/7/1; dateEnd = 2024/12/31; end;\r\n";
    text += "end;\r\n"
            "def data\r\n"
            "  def question id = sex; name = \"Sex\";\r\n"
            "    def responseList column = sex;\r\n"
            "      def response id = m; name = \"M\"; code = 1; end;\r\n"
            "      def response id = f; name = \"F\"; code = 2; end;\r\n"
            "    end;\r\n"
            "  end;\r\n";
    if (grid)
        text += "  def question id = q5; name = \"Rating\";\r\n"
                "    def responseGrid columnMask = \"q5_*\";\r\n"
                "      def responseAxis id = brand; name = \"Brand\";\r\n"
                "        def response id = a; name = \"A\"; columnText = \"a\"; end;\r\n"
                "        def response id = b; name = \"B\"; columnText = \"b\"; end;\r\n"
                "      end;\r\n"
                "      def responseAxis id = rating; name = \"Rating\";\r\n"
                "        def response id = good; name = \"good\"; code = 1; end;\r\n"
                "        def response id = poor; name = \"poor\"; code = 2; end;\r\n"
                "      end;\r\n"
                "    end;\r\n"
                "  end;\r\n";
    text += "  def module id = media; name = \"Media\"; end;\r\n"
            "end;\r\n";
    for (const auto& [on, section] : {std::pair{m.Press, "press"}, std::pair{m.Radio, "radio"},
                                      std::pair{m.TV, "tv"}})
        if (on)
            text += "def " + std::string(section) + ExampleSectionBody(section);
    std::string crlf;
    for (char c : text) {
        if (c == '\n' && (crlf.empty() || crlf.back() != '\r'))
            crlf += '\r';
        crlf += c;
    }

    TSurveyFileData data;
    data.DefinitionText = crlf;
    data.Date = 45000.5;
    std::vector<TColumns> blocks;
    std::vector<TColumns> panel;
    for (int w = 0; w < waves; ++w) {
        TColumns c{{"respid", {1.0 + 2 * w, 2.0 + 2 * w}}, {"sex", {1, 2}}};
        if (grid) {
            c["q5_a"] = {1, 2};
            c["q5_b"] = {2, 1};
        }
        if (m.Radio)
            c["iday"] = {1, 2};
        blocks.push_back(c);
        panel.push_back({{"respid", {1.0 + 2 * w}}, {"tvst", {1}}, {"tvmin", {15}}, {"tvday", {1}}, {"tvq", {1}}});
    }
    data.Recsets.push_back(MakeRecset("resp", blocks));
    if (m.TV)
        data.Recsets.push_back(MakeRecset("tvpanel", panel));
    return data;
}

class TWizSurveyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestParameters();
        Saved = SetWizListFactory({});
        RegisterReports();
    }
    void TearDown() override { SetWizListFactory(Saved); }

    std::unique_ptr<TMURSurvey> Open(const TSurveyFileData& data, std::uint8_t context = 0)
    {
        const std::string file = Folder.File("s" + std::to_string(++Count) + ".wsv");
        WriteSurveyFile(file, data);
        RegisterAppSurveyClasses();
        auto survey = TMUBSurvey::Create<TMURSurvey>(file, context);
        survey->Open(file, Messages);
        return survey;
    }

    TTempFolder Folder;
    TQORMsgList Messages{100, 100};
    TMURWizListFactory Saved;
    int Count = 0;
    ScopedLanguage English{"enu"};
};


// ---------------------------------------------------------------------------------------
// Wizards run on the demo survey

// The survey's wizard of the class, or none.
inline TMURWiz* FindWizard(TMURSurvey& survey, const TMURWizClass& cls)
{
    for (int i = 0; i < survey.WizList()->Count(); ++i)
        if (&survey.WizList()->GetItem(i)->WizClass() == &cls)
            return survey.WizList()->GetItem(i);
    return nullptr;
}

// The table's cells row by row ("text=value" for a result cell), for failure messages.
inline std::string DumpTable(const TMURRepElemTable& t)
{
    std::string s;
    for (int r = 0; r < t.GetRowCount(); ++r) {
        for (int c = 0; c < t.GetColCount(); ++c)
            s += t.StoredCell(c, r).Text + (t.StoredResult(c, r) ? "=" + std::to_string(t.StoredCell(c, r).Value) : "") + " | ";
        s += "\n";
    }
    return s;
}

// The value of the cell under the column label in the row of the row label (in the layer
// shown).
inline double CellValue(const TMURRepElemTable& t, const std::string& rowLabel, const std::string& colLabel)
{
    for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c)
        for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r)
            if (t.StoredResult(c, r) && t.StoredCell(t.FirstDataCol() - 1, r).Text == rowLabel &&
                t.StoredCell(c, t.FirstDataRow() - 1).Text == colLabel)
                return t.StoredCell(c, r).Value;
    ADD_FAILURE() << "no cell " << rowLabel << " / " << colLabel << "\n" << DumpTable(t);
    return std::nan("");
}

// Calculates the table as a window does (every cell's sums collected first, then the cells
// computed with one manager) with the statistics parameter's margins as given, and checks
// every cell against the same cell computed by itself with a manager of its own.
inline void ExpectCalculationEqualsCellsOneByOne(TMURRepElemTable& t, bool rowMargins, bool colMargins)
{
    SCOPED_TRACE(std::string("margins ") + (rowMargins ? "rows " : "") + (colMargins ? "cols" : ""));
    TMURParStats* stats = t.GetStatsPar();
    ASSERT_NE(stats, nullptr);
    stats->RowMargins = rowMargins;
    stats->ColMargins = colMargins;
    t.BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
    struct TFigures {
        double Value, N, NW;
        bool NotDefined, NotComputable, NotApplicable, Partial;
        bool operator==(const TFigures& o) const
        {
            const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
            return same(Value, o.Value) && same(N, o.N) && same(NW, o.NW) && NotDefined == o.NotDefined &&
                   NotComputable == o.NotComputable && NotApplicable == o.NotApplicable && Partial == o.Partial;
        }
    };
    const auto figures = [](const TMURRes& r) {
        return TFigures{r.Value, r.N, r.NW, r.NotDefined, r.NotComputable, r.NotApplicable, r.Partial};
    };
    TMURDataBasedOn* basedOn = t.GetAnalysis()->ParList().DataBasedOn;
    int cells = 0;
    for (int col = 1; col < t.GetColCount(); ++col)
        for (int row = 1; row < t.GetRowCount(); ++row) {
            TMURRes* res = t.StoredResult(col, row);
            if (!res)
                continue;
            ++cells;
            const TFigures together = figures(*res);
            TMURResManager own(t.Survey(), basedOn);
            res->Compute(&own);
            const TFigures alone = figures(*res);
            EXPECT_TRUE(together == alone)
                << "cell " << col << ", " << row << ": " << together.Value << " (N " << together.N << ", NW "
                << together.NW << ") against " << alone.Value << " (N " << alone.N << ", NW " << alone.NW << ")\n"
                << DumpTable(t);
        }
    EXPECT_GT(cells, 0);
}

// "layers: A, B; cols: C; rows: D" with the placed parameters named by name.
inline std::string PlacedPars(const TMURRepElemTable& t, const std::function<std::string(const TMURPar&)>& name)
{
    const auto names = [&name](const TMURParList& list) {
        std::string s;
        for (int i = 0; i < list.Count(); ++i)
            s += (i ? ", " : "") + name(*list.GetPar(i));
        return s;
    };
    return "layers: " + names(t.LayerParams()) + "; cols: " + names(t.ColParams()) + "; rows: " + names(t.RowParams());
}

// The demo survey opened for each test with a report for the analyses the wizards make.
class TWizDemoTest : public TWizSurveyTest {
protected:
    using TStep = TMURScriptedWizSteps::TStep;

    void SetUp() override
    {
        TWizSurveyTest::SetUp();
        const std::string file = Folder.File("demo.wsv");
        WriteSurveyFile(file, DemoSurveyData(300, 200));
        Survey = OpenSurvey(file, Messages);
        ASSERT_TRUE(Survey->AfterOpen());
        Report = std::make_unique<TMURRep>(Survey.get());
    }

    // The survey's wizard of the class, on the first data base with the "wpop" weight.
    TMURWiz& Wizard(const TMURWizClass& cls)
    {
        TMURWiz* wiz = FindWizard(*Survey, cls);
        if (!wiz)
            throw std::runtime_error("no wizard " + cls.Name);
        wiz->DataBasedOn = Survey->DataBasedOnList().Item(0);
        wiz->Weight = Survey->WeightList()->FindByID("wpop");
        return *wiz;
    }

    // Runs the wizard with the scripted steps, which must give no messages, and makes its
    // analysis in the report; outcome: the run's result.
    TMURRepElemAnalysis* Build(TMURWiz& wiz, std::vector<TStep> steps, int* outcome = nullptr)
    {
        TMURScriptedWizSteps runner(std::move(steps));
        const int result = runner.RunWizardSteps(wiz, false);
        EXPECT_EQ(runner.Messages.Count(), 0) << DumpMsgs(runner.Messages);
        if (outcome)
            *outcome = result;
        return NewAnalysisFromWizard(*Report, wiz, result, ++Number);
    }
    TMURRepElemAnalysis* Build(const TMURWizClass& cls, std::vector<TStep> steps, int* outcome = nullptr)
    {
        return Build(Wizard(cls), std::move(steps), outcome);
    }

    // Checks every result cell of the table: expected(row label, column label) gives the
    // figure, or nothing for a cell without one.
    void ExpectCells(
        TMURRepElemTable& t,
        const std::function<std::optional<double>(const std::string&, const std::string&)>& expected)
    {
        int cells = 0;
        for (int col = t.FirstDataCol(); col < t.GetColCount(); ++col)
            for (int row = t.FirstDataRow(); row < t.GetRowCount(); ++row) {
                const TMURRes* res = t.StoredResult(col, row);
                if (!res)
                    continue;
                ++cells;
                const std::string rowLabel = t.StoredCell(t.FirstDataCol() - 1, row).Text;
                const std::string colLabel = t.StoredCell(col, t.FirstDataRow() - 1).Text;
                SCOPED_TRACE(rowLabel + " / " + colLabel);
                const std::optional<double> want = expected(rowLabel, colLabel);
                if (!want) {
                    EXPECT_FALSE(res->HasValue()) << res->Value;
                    continue;
                }
                ASSERT_TRUE(res->HasValue()) << DumpTable(t);
                EXPECT_NEAR(res->Value, *want, 1e-9 * std::max(1.0, std::fabs(*want)));
            }
        EXPECT_GT(cells, 0) << DumpTable(t);
    }

    // Saves the report, reads it back and calculates each analysis's table again: every cell
    // must read and hold what it did before.
    void ExpectTheReportReadBackCalculatesTheSame()
    {
        std::string saved;
        Report->SaveToStream(saved);
        auto messages = MURCreateReportMsgList();
        TMURRep back(Survey.get());
        back.LoadFromStream(saved, *messages);
        EXPECT_EQ(messages->Count(), 0) << DumpMsgs(*messages);
        ASSERT_EQ(back.Root().ChildCount(), Report->Root().ChildCount());
        for (int a = 0; a < Report->Root().ChildCount(); ++a) {
            auto& before = *static_cast<TMURRepElemTable*>(Report->Root().GetChild(a)->GetChild(0));
            auto& after = *static_cast<TMURRepElemTable*>(back.Root().GetChild(a)->GetChild(0));
            SCOPED_TRACE(Report->Root().GetChild(a)->GetCaption());
            after.BuildGrid(true);
            ASSERT_EQ(MURCalculateTable(after), TMURTableCalcResult::Calculated);
            ASSERT_EQ(after.GetColCount(), before.GetColCount()) << DumpTable(after);
            ASSERT_EQ(after.GetRowCount(), before.GetRowCount()) << DumpTable(after);
            for (int col = 0; col < before.GetColCount(); ++col)
                for (int row = 0; row < before.GetRowCount(); ++row) {
                    EXPECT_EQ(after.StoredCell(col, row).Text, before.StoredCell(col, row).Text)
                        << col << ", " << row;
                    EXPECT_EQ(after.StoredCell(col, row).Value, before.StoredCell(col, row).Value)
                        << col << ", " << row;
                }
        }
    }

    std::unique_ptr<TMURSurvey> Survey;
    std::unique_ptr<TMURRep> Report;
    int Number = 0;
};
