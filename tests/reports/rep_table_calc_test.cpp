// The calculation routine of a table: the stop by Esc with scripted answers, a failing
// element, and the cases that compute nothing.
#include "rep_table_fixture.h"

#include "datakit/undefined_values.h"
#include "framework/prompt.h"
#include "framework/services.h"
#include "framework/status.h"
#include "parameters/question_par.h"
#include "reports/rep_table_calc.h"
#include "reports/rep_table_text.h"

#include <gtest/gtest.h>

namespace {

// Asks to stop at the n-th question (from 1); never when n is 0.
class TEscAt : public IQORAbortCheck {
public:
    explicit TEscAt(int at) : At(at) {}
    // The counter is raised before the comparison, so the first call is number 1 and an At of 0 is
    // never reached. The test is for equality, not for "at least": the stop is requested once, and
    // a run that goes on after it is not asked again, so one scripted answer is enough.
    bool AbortRequested() override { return ++Calls == At; }
    int At;
    int Calls = 0;
};

// Records the progress calls.
class TProgressLog : public IQORStatusSink {
public:
    void ShowStatusText(const std::string& text, TQORColor, bool, bool) override { Status += text + ";"; }
    void SetProgressRange(int minimum, int maximum) override { Log += "range " + std::to_string(minimum) + ".." + std::to_string(maximum) + ";"; }
    // Only the latest position is kept and it stays out of Log, so the comparisons of Log don't
    // depend on how many steps are reported or how large they are.
    void SetProgressPosition(int position) override { Last = position; }
    void SetProgressVisible(bool visible) override { Log += visible ? "shown;" : "hidden;"; }
    void SetProgressText(const std::string&) override {}
    void SetProgressPathMode(bool) override {}
    std::string GetReadyText() const override { return "Ready"; }
    std::string Log;
    std::string Status;
    int Last = -1;
};

// The press check fails for cells in the first region column: such cells need no data.
class TFirstRegionIndependent : public TMURMediaHooks {
public:
    // The parameter is compared by pointer and the item by its index, so the answer holds for the
    // cells of one column, in whatever row or layer they lie. Region has to be set before a
    // calculation runs.
    bool IsPressCellValid(TMURRes& cell) override
    {
        for (int i = 0; i < cell.ColElems().Count(); ++i)
            if (GetTargetElem(cell.ColElems().GetElem(i))->GetPar() == Region &&
                GetTargetElem(cell.ColElems().GetElem(i))->GetIndex() == 0)
                return false;
        return true;
    }
    // Not owned: it points at the parameter held by the table fixture.
    TMURPar* Region = nullptr;
};

// The exception comes from PrepareGroup and not from construction, so a grid with this element can
// still be built and the failure falls into the calculation itself.
class TRaisingElem : public TMURResElem {
public:
    using TMURResElem::TMURResElem;
    TMURGroup* PrepareGroup() override { throw EQORException("<PLK>Błąd<ENU>Broken element"); }
};

class TRaisingPar : public TTestLineParT<true> {
    QOR_PAR_OBJECT(TRaisingPar)
public:
    using TTestLineParT<true>::TTestLineParT;
    static std::string GetFileKey() { return "testRaising"; }
    bool HasRecordMasks() const override { return true; }
    // Every position gets a throwing element; the three flags make no difference to it.
    std::unique_ptr<TMURResElemBasic> CreateResElem(TMURItemPos pos, bool, bool, bool) override
    {
        return std::make_unique<TRaisingElem>(Survey(), pos.X, this);
    }
};
QOR_PAR_OBJECT_IMPL(TRaisingPar, TMURPar)

class RepTableCalc : public ::testing::Test {
protected:
    // The parameters have to be in the table before BuildGrid lays it out, and Hooks.Region is
    // filled before the hooks are installed. Statistics go into the layers, which leaves one
    // column for each region.
    void SetUp() override
    {
        // The fixture F takes the parameter over and hands back a reference, so the pointers kept
        // in this class own nothing.
        auto question = [&](const char* id) -> TMURParDefQuestions& {
            auto par = std::make_unique<TMURParDefQuestions>(&F.Survey);
            par->Questions = {F.Survey.Data()->FindQuestion(id, false)};
            return F.Add(std::move(par));
        };
        Sex = &question("sex");
        Region = &question("region");
        Stats = &F.Stats({&TMUZStatCntW::Class()});
        F.Table->AddRowParam(Sex, false);
        F.Table->AddColParam(Region, false);
        F.Table->AddLayerParam(Stats, false);
        Hooks.Region = Region;
        SetMediaHooks(&Hooks);
        SetStatusSink(&Progress);
        F.Table->BuildGrid(true);
        // Raised by hand so that each test can tell a run that clears the flag from one that
        // leaves it standing.
        F.Analysis->NeedsRecalc = true;
    }
    // Both setters were given addresses of members of this fixture. They are reset here, before
    // those members are destroyed; otherwise the next test would run with dangling pointers.
    void TearDown() override
    {
        SetMediaHooks(nullptr);
        SetStatusSink(nullptr);
    }
    // "value|text" of every result cell, column by column.
    std::string Cells() const
    {
        // Heading cells have no stored result and drop out. An empty value is written as "na", so
        // a blanked cell can't be mistaken for one with a number. The single string lets two whole
        // runs be compared at once.
        std::string out;
        for (int col = 1; col < F.Table->GetColCount(); ++col)
            for (int row = 1; row < F.Table->GetRowCount(); ++row)
                if (F.Table->StoredResult(col, row)) {
                    const TMURTableCell& cell = F.Table->StoredCell(col, row);
                    out += (cell.Value == MUZEmptyValue ? std::string("na") : std::to_string(cell.Value)) + "|" +
                           cell.Text + ";";
                }
        return out;
    }

    ScopedLanguage English{"enu"};
    TTableFixture F{DemoReportSurvey()};
    TMURParDefQuestions* Sex = nullptr;
    TMURParDefQuestions* Region = nullptr;
    TMURParStats* Stats = nullptr;
    TFirstRegionIndependent Hooks;
    TProgressLog Progress;
};

TEST_F(RepTableCalc, EscAnswers)
{
    // Rows: heading, male, female; columns: five regions: ten result cells.
    ASSERT_EQ(MURCalculateTable(*F.Table), TMURTableCalcResult::Calculated);
    // Kept as the reference for the case below in which the calculation is interrupted and then
    // continued.
    const std::string computed = Cells();
    EXPECT_TRUE(F.Table->Calculated);
    EXPECT_TRUE(F.Table->LayerNSet);
    EXPECT_FALSE(F.Analysis->NeedsRecalc);
    // The range is one step for each result cell: 2 sexes by 5 regions make 10. The last position
    // reported must reach that upper end.
    EXPECT_EQ(Progress.Log, "range 0..10;shown;hidden;");
    // The status text of the calculation is shown in the current language.
    EXPECT_EQ(Progress.Status, "Computing (press [Esc] to cancel)...;Ready;");
    EXPECT_EQ(Progress.Last, 10);

    struct TCase {
        const char* Name;
        int EscAt;
        int Answer;
        TMURTableCalcResult Result;
    };
    const TCase cases[] = {
        {"Esc and No goes on", 4, QORIdNo, TMURTableCalcResult::Calculated},
        {"Esc and Yes blanks the cells that need data", 4, QORIdYes, TMURTableCalcResult::Cancelled},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The grid is built again and the flag raised, so each case starts from a table that has
        // not been computed and not from the results of the case before.
        F.Table->BuildGrid(true);
        F.Analysis->NeedsRecalc = true;
        TEscAt esc(c.EscAt);
        TQORScopedAbortCheck scopedEsc(esc);
        TQORScriptedPrompt prompt;
        prompt.Answer(c.Answer, "Cancel current calculations?");
        TQORScopedPrompt scopedPrompt(prompt);
        EXPECT_EQ(MURCalculateTable(*F.Table), c.Result);
        // With no answer left over, the question was really asked. Without this check the "No"
        // case would also pass if the stop request were ignored altogether.
        EXPECT_EQ(prompt.Remaining(), 0u);
        // Holds for both answers: a cancelled table counts as calculated too, with blank cells as
        // its outcome, and is not marked for another calculation.
        EXPECT_TRUE(F.Table->Calculated);
        EXPECT_FALSE(F.Analysis->NeedsRecalc);
        if (c.Answer == QORIdNo) {
            EXPECT_EQ(Cells(), computed);
            continue;
        }
        // The first region's cells need no data and keep their computed value; all others
        // are blank, also those computed before the Esc.
        for (int col = F.Table->FirstDataCol(); col < F.Table->GetColCount(); ++col)
            for (int row = F.Table->FirstDataRow(); row < F.Table->GetRowCount(); ++row) {
                TMURRes* res = F.Table->StoredResult(col, row);
                if (!res)
                    continue;
                const TMURTableCell& cell = F.Table->StoredCell(col, row);
                // With the region as the only column parameter, the first data column is the item
                // with index 0, the one the hooks single out.
                if (col == F.Table->FirstDataCol()) {
                    EXPECT_FALSE(res->NotApplicable);
                    EXPECT_EQ(cell.Text, MURCellDisplayText(*res, res->Value));
                } else {
                    EXPECT_TRUE(res->NotApplicable);
                    EXPECT_EQ(cell.Value, MUZEmptyValue);
                    EXPECT_EQ(cell.Text, "");
                }
            }
    }
}

TEST_F(RepTableCalc, FailureLeavesTheTableUncalculated)
{
    // Its two columns stand next to the sound region columns, so the routine meets the failure in
    // a table that is otherwise computable.
    auto& broken = F.New<TRaisingPar>();
    SetItems(broken, "b", 2);
    F.Table->AddColParam(&broken, false);
    F.Table->BuildGrid(true);
    Progress.Log.clear();
    EXPECT_THROW(MURCalculateTable(*F.Table), EQORException);
    EXPECT_FALSE(F.Table->Calculated);
    EXPECT_TRUE(F.Analysis->NeedsRecalc);
    // Seven is the length of "hidden;". The progress display has to be closed as the last step
    // even when the calculation is left by an exception.
    EXPECT_EQ(Progress.Log.substr(Progress.Log.size() - 7), "hidden;");
}

TEST_F(RepTableCalc, NothingIsComputedInPivotModeOrUnderTheLock)
{
    // One reason is switched on and the other off in each pass, so either of them alone must be
    // enough to skip the calculation.
    for (const bool pivot : {true, false}) {
        SCOPED_TRACE(pivot ? "pivot mode" : "calculation lock");
        F.Analysis->PivotMode = pivot;
        F.Report.CalcLocked = !pivot;
        // A layer count is put in first, so that the check of LayerNSet below shows the skipped
        // call dropping it.
        F.Table->SetLayerNA(5);
        EXPECT_EQ(MURCalculateTable(*F.Table), TMURTableCalcResult::Skipped);
        EXPECT_FALSE(F.Table->Calculated);
        EXPECT_FALSE(F.Table->LayerNSet);
        EXPECT_TRUE(F.Analysis->NeedsRecalc);
        // One row further than the first data row, which is the heading and would be blank in any
        // case; the cell looked at is one that a calculation would fill.
        EXPECT_EQ(F.Table->StoredCell(F.Table->FirstDataCol() + 1, F.Table->FirstDataRow() + 1).Text, "");
    }
}

// A table read with its values is only re-sorted and counts as calculated.
TEST_F(RepTableCalc, StoredValuesAreKept)
{
    // Set by hand in place of reading a saved report; the grid is still the one built in SetUp.
    F.Table->ValuesLoaded = true;
    F.Table->StoredCell(3, 3).Text = "kept";
    EXPECT_EQ(MURCalculateTable(*F.Table), TMURTableCalcResult::Calculated);
    EXPECT_TRUE(F.Table->Calculated);
    EXPECT_EQ(F.Table->StoredCell(3, 3).Text, "kept");
}

} // namespace
