// Copying and moving analyses within a report and between reports.
#include "reports/rep_copy_move.h"
#include "reports/rep_analysis.h"

#include "datakit/survey_info.h"
#include "deflang/messages.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "reports/rep_table.h"
#include "reports/rep_table_calc.h"
#include "rep_fixture.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

namespace {

class RepCopyMove : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestParameters(); }

    TMURSurvey& Survey() { return DemoReportSurvey(); }

    // A report with analyses titled by the names.
    std::unique_ptr<TMURRep> Report(const std::vector<std::string>& titles)
    {
        auto report = std::make_unique<TMURRep>(&Survey());
        for (const std::string& title : titles) {
            auto analysis = std::make_unique<TMURRepElemAnalysis>(&report->Root(), &Survey());
            analysis->SetTitle(title);
            analysis->Notes = "notes of " + title;
            analysis->ParList().DataBasedOn = Survey().DataBasedOnList().Item(0);
            analysis->ParList().Weight = Survey().WeightList()->FindByID("wpop");
            report->Root().AddChild(std::move(analysis));
        }
        return report;
    }

    static TMURRepElemAnalysis* At(const TMURRep& report, int index)
    {
        return static_cast<TMURRepElemAnalysis*>(report.Root().GetChild(index));
    }

    // The titles in report order, joined by ",".
    static std::string Titles(const TMURRep& report)
    {
        std::string s;
        for (int i = 0; i < report.Root().ChildCount(); ++i)
            s += (i ? "," : "") + report.Root().GetChild(i)->Title();
        return s;
    }

    // Copies or moves the analysis of the source at the index before the target's analysis
    // at the index (-1: the end).
    TMURCopyMoveOutcome Run(TMURRep& source, int from, TMURRep& target, int before, bool copy,
                            TMURRepElemAnalysis** inserted = nullptr)
    {
        TMURRepElemAnalysis* analysis = At(source, from);
        return MURCopyMoveAnalysis(*analysis, MURStoreAnalysisCopy(*analysis), target,
                                   before < 0 ? nullptr : At(target, before), copy, Messages, inserted);
    }

    ScopedLanguage English{"enu"};
    TQORMsgList Messages;
};

} // namespace

TEST_F(RepCopyMove, CopyReadsTheSourcesBlockIntoTheTarget)
{
    auto source = Report({"A", "B"});
    auto target = Report({"X", "Y"});
    TMURRepElemAnalysis* copy = nullptr;
    EXPECT_EQ(Run(*source, 1, *target, 1, true, &copy), TMURCopyMoveOutcome::Copied);
    EXPECT_EQ(Titles(*source), "A,B");
    EXPECT_EQ(Titles(*target), "X,B,Y");
    ASSERT_EQ(copy, At(*target, 1));
    EXPECT_EQ(copy->GetReport(), target.get());
    EXPECT_EQ(MURStoreAnalysisCopy(*copy), MURStoreAnalysisCopy(*At(*source, 1)));
    EXPECT_EQ(Messages.Count(), 0);

    // A copy within one report goes before the chosen analysis, the source staying.
    EXPECT_EQ(Run(*source, 0, *source, -1, true), TMURCopyMoveOutcome::Copied);
    EXPECT_EQ(Titles(*source), "A,B,A");
}

TEST_F(RepCopyMove, MovesIntoAnotherReport)
{
    auto source = Report({"A", "B", "C"});
    auto target = Report({"X", "Y"});
    // To the end without a copy: the analysis leaves the source.
    EXPECT_EQ(Run(*source, 1, *target, -1, false), TMURCopyMoveOutcome::Moved);
    EXPECT_EQ(Titles(*source), "A,C");
    EXPECT_EQ(Titles(*target), "X,Y,B");
    EXPECT_EQ(At(*target, 2)->Notes, "notes of B");
    // Before an analysis of the other report.
    EXPECT_EQ(Run(*source, 0, *target, 0, false), TMURCopyMoveOutcome::Moved);
    EXPECT_EQ(Titles(*source), "C");
    EXPECT_EQ(Titles(*target), "A,X,Y,B");
}

TEST_F(RepCopyMove, MovesWithinOneReport)
{
    struct TCase {
        int From;
        int Before; // -1: the end
        TMURCopyMoveOutcome Outcome;
        std::string Titles;
    } cases[] = {
        {2, 0, TMURCopyMoveOutcome::MovedWithin, "C,A,B,D"},  // up
        {0, 3, TMURCopyMoveOutcome::MovedWithin, "B,C,A,D"},  // down, before D
        {0, -1, TMURCopyMoveOutcome::MovedWithin, "B,C,D,A"}, // down to the end
        {1, 1, TMURCopyMoveOutcome::Nothing, "A,B,C,D"},      // onto itself
        {1, 2, TMURCopyMoveOutcome::Nothing, "A,B,C,D"},      // before its successor
        {3, -1, TMURCopyMoveOutcome::Nothing, "A,B,C,D"},     // the last to the end
    };
    for (const TCase& c : cases) {
        auto report = Report({"A", "B", "C", "D"});
        EXPECT_EQ(Run(*report, c.From, *report, c.Before, false), c.Outcome) << c.From << " " << c.Before;
        EXPECT_EQ(Titles(*report), c.Titles) << c.From << " " << c.Before;
    }
}

TEST_F(RepCopyMove, MoveWhoseCopyReadsWithAnErrorKeepsTheSource)
{
    auto source = Report({"A", "B"});
    auto target = Report({"X"});
    TMURRepElemAnalysis* analysis = At(*source, 0);
    std::string block = MURStoreAnalysisCopy(*analysis);
    // The block loses its end.
    block = block.substr(0, block.rfind("end;"));
    TMURRepElemAnalysis* copy = nullptr;
    EXPECT_EQ(MURCopyMoveAnalysis(*analysis, block, *target, nullptr, false, Messages, &copy),
              TMURCopyMoveOutcome::SourceKept);
    EXPECT_GT(Messages.CountOfKinds({&TQORMsgKind_Error}), 0);
    EXPECT_EQ(Titles(*source), "A,B");
    EXPECT_EQ(Titles(*target), "X,A");
    EXPECT_EQ(copy, At(*target, 1));
}

TEST_F(RepCopyMove, ATitleWithLineBreaksCopiesWholeOnOneLine)
{
    // A title pasted from several lines: its quoted string in the block must not end early.
    const struct {
        const char* Name;
        const char* Title;
    } cases[] = {{"CR LF", "Two\r\nlines"}, {"LF", "Two\nlines"}, {"CR", "Two\rlines"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto source = Report({c.Title});
        auto target = Report({"X"});
        EXPECT_EQ(Titles(*source), "Two lines");
        At(*source, 0)->Notes = "kept";
        TMURRepElemAnalysis* copy = nullptr;
        EXPECT_EQ(Run(*source, 0, *target, -1, true, &copy), TMURCopyMoveOutcome::Copied);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Title(), "Two lines");
        EXPECT_EQ(copy->Notes, "kept");
        EXPECT_EQ(Messages.Count(), 0);
    }
}

// A table laid out as the pivot may lay it out, a question twice in the columns and again in
// the layers with its second item chosen, moves into another report with that layout and its
// figures: reading the copy leaves nothing out, so the source is not given up for a copy
// that lost a placement.
TEST_F(RepCopyMove, AMovedTableKeepsAQuestionPlacedMoreThanOnce)
{
    auto source = Report({"A"});
    auto target = Report({"X"});
    TMURRepElemAnalysis& analysis = *At(*source, 0);
    std::vector<TMURPar*> pars;
    for (const char* id : {"sex", "agegrp"}) {
        auto par = std::make_unique<TMURParDefQuestions>(&Survey());
        par->Questions = {Survey().Data()->FindQuestion(id, false)};
        pars.push_back(analysis.ParList().AddPar(std::move(par)));
    }
    auto stats = std::make_unique<TMURParStats>(&Survey());
    stats->Stats.AddRef(Survey().Info()->StatList().GetItem(0));
    pars.push_back(analysis.ParList().AddPar(std::move(stats)));
    auto table = std::make_unique<TMURRepElemTable>(&analysis, &Survey());
    table->Number = 1;
    auto& t = *static_cast<TMURRepElemTable*>(analysis.AddChild(std::move(table)));
    t.AddColParam(pars[0], false);
    t.AddColParam(pars[0], false);
    t.AddColParam(pars[2], false);
    t.AddRowParam(pars[1], false);
    t.AddLayerParam(pars[0], false);
    t.Selections().SetSelected(*pars[0], 1);
    t.BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
    const auto cells = [](const TMURRepElemTable& table) {
        std::vector<std::string> texts;
        for (int row = 1; row < table.GetVisibleRowCount(); ++row)
            for (int col = 1; col < table.GetVisibleColCount(); ++col)
                texts.push_back(table.GetCellText(col, row));
        return texts;
    };
    const std::vector<std::string> shown = cells(t);
    const std::string block = MURStoreAnalysisCopy(analysis);

    TMURRepElemAnalysis* moved = nullptr;
    EXPECT_EQ(Run(*source, 0, *target, -1, false, &moved), TMURCopyMoveOutcome::Moved);
    EXPECT_EQ(Messages.Count(), 0);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(MURStoreAnalysisCopy(*moved), block);
    auto& copy = *static_cast<TMURRepElemTable*>(moved->GetChild(0));
    EXPECT_EQ(copy.ColParams().Count(), 3);
    EXPECT_EQ(copy.LayerParams().Count(), 1);
    EXPECT_FALSE(moved->NeedsRecalc);
    EXPECT_EQ(cells(copy), shown);
}
