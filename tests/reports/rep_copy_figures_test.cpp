// Analyses copied and moved into other reports give the figures of their sources: a table with
// nested rows, margins, a user question, a selected layer item, sort keys, significance
// options and charts, and a press media-plan optimisation, copied into a report of the same
// survey and into one of another version of it (the same respondents, processed later), pasted
// twice, moved with the source taken away; the copies calculated, saved and read back.
#include "wiz_fixture.h"

#include "parameters/opt_criteria.h"
#include "parameters/waves_par.h"
#include "reports/rep_chart.h"
#include "reports/rep_copy_move.h"
#include "reports/wiz_press.h"
#include "results/res_sort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// Every cell of a table: its text and value.
struct TCells {
    int Cols = 0, Rows = 0;
    std::vector<std::string> Texts;
    std::vector<double> Values;
};

TCells CellsOf(const TMURRepElemTable& t)
{
    TCells c;
    c.Cols = t.GetColCount();
    c.Rows = t.GetRowCount();
    for (int row = 0; row < c.Rows; ++row)
        for (int col = 0; col < c.Cols; ++col) {
            c.Texts.push_back(t.StoredCell(col, row).Text);
            c.Values.push_back(t.StoredCell(col, row).Value);
        }
    return c;
}

void ExpectSameCells(const TCells& want, const TMURRepElemTable& t)
{
    const TCells got = CellsOf(t);
    ASSERT_EQ(got.Cols, want.Cols) << DumpTable(t);
    ASSERT_EQ(got.Rows, want.Rows) << DumpTable(t);
    int differing = 0;
    for (std::size_t i = 0; i < want.Texts.size() && differing < 5; ++i) {
        const bool same = got.Texts[i] == want.Texts[i] &&
                          (got.Values[i] == want.Values[i] || (std::isnan(got.Values[i]) && std::isnan(want.Values[i])));
        if (!same) {
            ++differing;
            ADD_FAILURE() << "cell " << i % static_cast<std::size_t>(want.Cols) << ", "
                          << i / static_cast<std::size_t>(want.Cols) << ": \"" << got.Texts[i] << "\" " << got.Values[i]
                          << " against \"" << want.Texts[i] << "\" " << want.Values[i];
        }
    }
}

std::vector<TMURRepElemTable*> TablesOf(TMURRepElem& analysis)
{
    std::vector<TMURRepElemTable*> tables;
    for (int i = 0; i < analysis.ChildCount(); ++i)
        if (auto* t = dynamic_cast<TMURRepElemTable*>(analysis.GetChild(i)))
            tables.push_back(t);
    return tables;
}

// What the analysis shows: the cells of each table, the charts and sort keys of each.
struct TShown {
    std::vector<TCells> Tables;
    std::vector<int> Charts;
    std::vector<int> SortKeys;
};

TShown ShownBy(TMURRepElem& analysis)
{
    TShown s;
    for (TMURRepElemTable* t : TablesOf(analysis)) {
        s.Tables.push_back(CellsOf(*t));
        s.Charts.push_back(t->ChildCount());
        s.SortKeys.push_back(t->SortParams().ColKeys->Count() + t->SortParams().RowKeys->Count());
    }
    return s;
}

// The analysis shows what the source showed; calculate: its tables are calculated first.
void ExpectShows(const TShown& want, TMURRepElem& analysis, bool calculate)
{
    const std::vector<TMURRepElemTable*> tables = TablesOf(analysis);
    ASSERT_EQ(tables.size(), want.Tables.size());
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE("table " + std::to_string(i + 1));
        if (calculate) {
            tables[i]->BuildGrid(true);
            ASSERT_EQ(MURCalculateTable(*tables[i]), TMURTableCalcResult::Calculated);
        }
        EXPECT_EQ(tables[i]->ChildCount(), want.Charts[i]);
        EXPECT_EQ(tables[i]->SortParams().ColKeys->Count() + tables[i]->SortParams().RowKeys->Count(),
                  want.SortKeys[i]);
        ExpectSameCells(want.Tables[i], *tables[i]);
    }
}

class RepCopyFigures : public TWizDemoTest {
protected:
    // Sex nested with age group in the rows, region, a user question and the statistics
    // (weighted count and column percent, both margins, significance of percents and means
    // set) in the columns, the waves in the layers with wave 2 selected; sorted descending by
    // a data column and by the row header; two charts, one on selected columns.
    TMURRepElemAnalysis& AddCrossTable()
    {
        auto analysis = std::make_unique<TMURRepElemAnalysis>(&Report->Root(), Survey.get());
        analysis->Number = ++Number;
        analysis->SetTitle("Cross table");
        analysis->Notes = "kept with the copy";
        TMURRepElemAnalysis& a =
            *static_cast<TMURRepElemAnalysis*>(Report->Root().AddChild(std::move(analysis)));
        a.SetTree(&Report->Tree());
        a.ParList().DataBasedOn = Survey->DataBasedOnList().Item(0);
        a.ParList().Weight = Survey->WeightList()->FindByID("wpop");
        const auto question = [&](const char* id) -> TMURParDefQuestions& {
            auto par = std::make_unique<TMURParDefQuestions>(Survey.get());
            par->Questions.push_back(Survey->Data()->FindQuestion(id, false));
            return *static_cast<TMURParDefQuestions*>(a.ParList().AddPar(std::move(par)));
        };
        TMURParDefQuestions& sex = question("sex");
        TMURParDefQuestions& age = question("agegrp");
        TMURParDefQuestions& region = question("region");
        TQORMsgList msgs;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(
            "def userDef name = \"Mine\";\n"
            "  def subpar name = \"Young women\"; expr = sex = female and agegrp in [a15_24, a25_34]; end;\n"
            "  def subpar expr = educ = higher or region = north; end;\n"
            "end;\nend;",
            &msgs);
        scanner->NextToken();
        auto user = std::make_unique<TMURParDefQuestions>(Survey.get());
        user->ReadBody(*scanner, Survey.get());
        EXPECT_EQ(msgs.Count(), 0) << DumpMsgs(msgs);
        TMURPar& mine = *a.ParList().AddPar(std::move(user));
        auto stats = std::make_unique<TMURParStats>(Survey.get());
        stats->Stats.Clear();
        for (const TMUZStatClass* kind : {&TMUZStatCntW::Class(), &TMUZStatPctCol::Class()})
            stats->Stats.AddRef(Survey->Info()->StatList().FindByClass(*kind));
        stats->RowMargins = true;
        stats->ColMargins = true;
        stats->SigPct = true;
        stats->SigMeans = true;
        stats->SigLevel = 0.1;
        TMURParStats& st = *static_cast<TMURParStats*>(a.ParList().AddPar(std::move(stats)));
        auto waves = std::make_unique<TMURParWaves>(Survey.get());
        auto waveScanner = TQORScanner::CreateFromText<TMUVScanner>("list = w1, w2; end;", &msgs);
        waveScanner->NextToken();
        auto selection = std::make_unique<TMURSubParWaves>(Survey.get(), waves.get());
        selection->ReadBody(*waveScanner, Survey.get());
        waves->SubPars().AddNew(std::move(selection));
        TMURParWaves& w = *static_cast<TMURParWaves*>(a.ParList().AddPar(std::move(waves)));

        auto table = std::make_unique<TMURRepElemTable>(&a, Survey.get());
        table->Number = 1;
        TMURRepElemTable& t = *static_cast<TMURRepElemTable*>(a.AddChild(std::move(table)));
        t.AddRowParam(&sex, false);
        t.AddRowParam(&age, false);
        t.AddColParam(&region, false);
        t.AddColParam(&st, false);
        t.AddLayerParam(&w, false);
        t.Selections().SetSelected(w, 2);
        t.BuildGrid(true);
        EXPECT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
        TMURSortDataInfoList& keys = *t.SortParams().ColKeys;
        keys.AddNew(t.CreateSortKey(MURSortOrientRows, 2, MURSortDescending));
        keys.AddNew(t.CreateSortKey(MURSortOrientRows, t.FirstDataCol() + 2, MURSortDescending));
        t.ApplySortKeys();
        auto chart = std::make_unique<TMURRepElemChart>(&t, Survey.get());
        chart->Number = 1;
        t.AddChild(std::move(chart));
        auto selected = std::make_unique<TMURRepElemChart>(&t, Survey.get());
        selected->Number = 2;
        auto& sel = *static_cast<TMURRepElemChart*>(t.AddChild(std::move(selected)));
        sel.SetDataFromSelection({t.FirstDataCol() + 1, 0, t.FirstDataCol() + 2, t.GetVisibleRowCount() - 1});
        EXPECT_EQ(sel.ColSelectors().Count(), 2);

        // A second table: the user question against sex, counts only.
        auto second = std::make_unique<TMURRepElemTable>(&a, Survey.get());
        second->Number = 2;
        TMURRepElemTable& t2 = *static_cast<TMURRepElemTable*>(a.AddChild(std::move(second)));
        t2.AddRowParam(&mine, false);
        t2.AddColParam(&sex, false);
        t2.AddLayerParam(&st, false);
        t2.AddLayerParam(&w, false);
        t2.BuildGrid(true);
        EXPECT_EQ(MURCalculateTable(t2), TMURTableCalcResult::Calculated);
        return a;
    }

    // A press media plan optimised over three titles in wave 1, with a minimum reach.
    TMURRepElemAnalysis& AddOptimisation()
    {
        const auto targets = [](TMURPar& par) { static_cast<TMURParDefOpt&>(par).PresetMinReach = 40; };
        TMURRepElemAnalysis* a =
            Build(TMURWizPressMediaPlanOpt::MetaClass(),
                  {{"def subpar list = w1; end;"}, {}, {"def subpar list = gaz, tyg, dom; end;"}, {}, {}, {"", targets}});
        EXPECT_NE(a, nullptr);
        EXPECT_NE(a->ParList().FindNthOfClass(TMURParDefOpt::MetaClass(), true, 0), nullptr);
        return *a;
    }

    // Another version of the demo survey: the same respondents, processed a month later.
    std::unique_ptr<TMURSurvey> OtherVersion()
    {
        const std::string file = Folder.File("later.wsv");
        TSurveyFileData data = DemoSurveyData(300, 200);
        data.Date += 30;
        WriteSurveyFile(file, data);
        auto survey = OpenSurvey(file, Messages);
        EXPECT_TRUE(survey->AfterOpen());
        EXPECT_NE(survey->DataSignature, Survey->DataSignature);
        return survey;
    }

    static TMURRepElemAnalysis* At(TMURRep& report, int index)
    {
        return static_cast<TMURRepElemAnalysis*>(report.Root().GetChild(index));
    }

    TMURRepElemAnalysis* Copy(TMURRepElemAnalysis& source, TMURRep& target, int before, bool copy,
                              TMURCopyMoveOutcome outcome)
    {
        TQORMsgList messages(100, 100);
        TMURRepElemAnalysis* inserted = nullptr;
        EXPECT_EQ(MURCopyMoveAnalysis(source, MURStoreAnalysisCopy(source), target,
                                      before < 0 ? nullptr : At(target, before), copy, messages, &inserted),
                  outcome);
        EXPECT_EQ(messages.Count(), 0) << DumpMsgs(messages);
        return inserted;
    }

    // The report saved and read back over the survey.
    std::unique_ptr<TMURRep> ReadBack(const TMURRep& report, TMURSurvey& survey)
    {
        std::string saved;
        report.SaveToStream(saved);
        auto messages = MURCreateReportMsgList();
        auto back = std::make_unique<TMURRep>(&survey);
        back->LoadFromStream(saved, *messages);
        EXPECT_EQ(messages->Count(), 0) << DumpMsgs(*messages);
        return back;
    }
};

} // namespace

TEST_F(RepCopyFigures, CopiesAndMovesShowTheFiguresOfTheirSources)
{
    TMURRepElemAnalysis& cross = AddCrossTable();
    TMURRepElemAnalysis& opt = AddOptimisation();
    // The copies are calculated afresh: they are compared with the source calculated afresh
    // too, not with the limit texts the wizard left in its first table.
    for (TMURRepElemTable* t : TablesOf(opt)) {
        t->BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(*t), TMURTableCalcResult::Calculated);
    }
    const TShown crossShown = ShownBy(cross);
    const TShown optShown = ShownBy(opt);
    const std::string crossBlock = MURStoreAnalysisCopy(cross);
    ASSERT_EQ(crossShown.Tables.size(), 2u);
    ASSERT_EQ(crossShown.Charts[0], 2);
    ASSERT_EQ(crossShown.SortKeys[0], 2);

    // The same survey: each pasted twice, the optimisation before the first copy.
    TMURRep same(Survey.get());
    TMURRepElemAnalysis* first = Copy(cross, same, -1, true, TMURCopyMoveOutcome::Copied);
    TMURRepElemAnalysis* second = Copy(cross, same, -1, true, TMURCopyMoveOutcome::Copied);
    TMURRepElemAnalysis* optCopy = Copy(opt, same, 0, true, TMURCopyMoveOutcome::Copied);
    ASSERT_TRUE(first && second && optCopy);
    ASSERT_EQ(same.Root().ChildCount(), 3);
    EXPECT_EQ(At(same, 0), optCopy);
    EXPECT_EQ(MURStoreAnalysisCopy(*first), crossBlock);

    // Another version of the survey: the optimisation copied, the cross table moved there and
    // its source gone.
    std::unique_ptr<TMURSurvey> later = OtherVersion();
    TMURRep other(later.get());
    TMURRepElemAnalysis* optOther = Copy(opt, other, -1, true, TMURCopyMoveOutcome::Copied);
    TMURRepElemAnalysis* moved = Copy(cross, other, 0, false, TMURCopyMoveOutcome::Moved);
    ASSERT_TRUE(optOther && moved);
    ASSERT_EQ(Report->Root().ChildCount(), 1);
    EXPECT_EQ(At(*Report, 0), &opt);
    EXPECT_EQ(moved->Notes, "kept with the copy");

    const struct {
        const char* Name;
        TMURRepElemAnalysis* Copy;
        const TShown& Source;
    } copies[] = {{"first paste", first, crossShown}, {"second paste", second, crossShown},
                  {"optimisation", optCopy, optShown},  {"optimisation, later version", optOther, optShown},
                  {"moved", moved, crossShown}};
    for (const auto& c : copies) {
        SCOPED_TRACE(c.Name);
        ExpectShows(c.Source, *c.Copy, true);
    }

    // Saved and read back: the figures as calculated, then calculated again.
    for (const bool calculate : {false, true}) {
        SCOPED_TRACE(calculate ? "calculated again" : "as read");
        auto sameBack = ReadBack(same, *Survey);
        auto otherBack = ReadBack(other, *later);
        ASSERT_EQ(sameBack->Root().ChildCount(), 3);
        ASSERT_EQ(otherBack->Root().ChildCount(), 2);
        ExpectShows(optShown, *At(*sameBack, 0), calculate);
        ExpectShows(crossShown, *At(*sameBack, 1), calculate);
        ExpectShows(crossShown, *At(*sameBack, 2), calculate);
        ExpectShows(crossShown, *At(*otherBack, 0), calculate);
        ExpectShows(optShown, *At(*otherBack, 1), calculate);
    }
}
