// Writes the synthetic survey of bench_table (fixed seed, lognormal weights, single-coded
// questions q1..q5 of 8, 5, 6, 6 and 8 codes, each 2% missing) and times, in one run:
// (a) a table element with rows q1 nested with q2 and q3, columns q4 nested with q5, the
//     column percent in the layers, weighted, both margins: its grid built from the
//     parameters, the calculation routine, and one presentation pass (text, colours, font,
//     alignment and borders of every visible cell);
// (b) the same result cells laid out by the test fixture's cross-table routine from the
//     parameters' item elements and computed with one result manager, as bench_table does.
// Every cell of (a) must equal its cell in (b) (value and flags); a difference ends the run
// with exit code 1. Each time is the best of three rounds, each round on a freshly opened
// survey.
// Usage: bench_report_table [RESPONDENTS]
#include "bench_survey/bench_survey.h"
#include "datakit/question_tree.h"
#include "datakit/stat_kinds.h"
#include "datakit/survey_info.h"
#include "datakit/undefined_values.h"
#include "datakit/weights.h"
#include "parameters/analysis_recsets.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_elems.h"
#include "reports/rep_table.h"
#include "reports/rep_table_calc.h"
#include "results/gen_elems.h"
#include "results/res_cell.h"
#include "results/res_elems.h"
#include "results/res_manager.h"
#include "support/cross_table.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// Milliseconds since start on a monotonic clock, with fractions. Reading it does not restart the
// measurement, so callers set start again before each phase.
double Ms(TClock::time_point start) { return std::chrono::duration<double, std::milli>(TClock::now() - start).count(); }

// Gives every caller a survey object of its own. Parameters, elements and cells built from it keep
// to that object, so the callers declare the survey first and it is destroyed last.
std::unique_ptr<TMURSurvey> Open(const std::string& file)
{
    TQORMsgList messages(100, 100);
    auto survey = TMUBSurvey::Create<TMURSurvey>(file);
    survey->Open(file, messages);
    return survey;
}

// The analysis: q1..q5 and the statistics, with the record set and the weight.
struct TAnalysis {
    // Builds the same parameters for both sides of the comparison, so a setting changed here
    // changes the table and the fixture alike. The survey must outlive this object, since the
    // report and its parameters are made from its address.
    explicit TAnalysis(TMURSurvey& survey) : Report(&survey)
    {
        // The raw pointer is taken before the move, because the root element owns the analysis
        // afterwards. The parameters below are handled the same way.
        auto analysis = std::make_unique<TMURRepElemAnalysis>(&Report.Root(), &survey);
        Analysis = analysis.get();
        Report.Root().AddChild(std::move(analysis));
        TMURParList& list = Analysis->ParList();
        list.DataBasedOn = survey.DataBasedOnList().Item(0);
        list.Weight = survey.WeightList()->FindByID("wt");
        // Index q holds question q + 1: slots 0 to 2 are q1 to q3, used as rows, and slots 3 and 4
        // are q4 and q5, used as columns.
        for (int q = 0; q < 5; ++q) {
            auto par = std::make_unique<TMURParDefQuestions>(&survey);
            par->Questions = {survey.Data()->FindQuestion("q" + std::to_string(q + 1), false)};
            Questions[static_cast<std::size_t>(q)] = par.get();
            list.AddPar(std::move(par));
        }
        auto stats = std::make_unique<TMURParStats>(&survey);
        // Drops whatever statistics the parameter starts with, so that the column percent is the
        // one kind in the layers.
        stats->Stats.Clear();
        if (TMUZStat* kind = survey.Info()->StatList().FindByClass(TMUZStatPctCol::Class()))
            stats->Stats.AddRef(kind);
        stats->RowMargins = true;
        stats->ColMargins = true;
        stats->ExcludeSysMis = true;
        stats->SigPct = false;
        stats->SigMeans = false;
        Stats = stats.get();
        list.AddPar(std::move(stats));
    }
    // Owns the element tree; the pointers below only look into it and end with it.
    TMURRep Report;
    TMURRepElemAnalysis* Analysis = nullptr;
    std::array<TMURParDefQuestions*, 5> Questions{};
    TMURParStats* Stats = nullptr;
};

// A cell's identity: (parameter caption, item) of its row and column elements; margins as
// ("", -1). Both sides open the survey anew, so parameters are told apart by their captions.
using TKey = std::vector<std::pair<std::string, int>>;

// Walks the row elements, then the column elements, in nesting order. Layer elements are left out,
// so two cells that differ only in their statistic would share a key; main notices this because
// the map then holds fewer entries than the cells counted.
TKey KeyOf(const TMURRes& cell)
{
    TKey key;
    for (const TMURResElemList* list : {&cell.RowElems(), &cell.ColElems()}) {
        for (int i = 0; i < list->Count(); ++i) {
            TMURResElem* e = GetTargetElem(list->GetElem(i));
            if (dynamic_cast<TMURResMargins*>(e))
                key.push_back({std::string(), -1});
            else
                key.push_back({e->GetPar() ? e->GetPar()->GetCaption() : std::string(), e->GetIndex()});
        }
        // Closes each list, so that row and column elements cannot run together. Item 2 of a row
        // question under the column margin gives (caption, 2), ("", -2), ("", -1), ("", -2); the
        // -2 cannot be taken for a margin's -1.
        key.push_back({std::string(), -2});
    }
    return key;
}

// The defaulted comparison is exact, with no tolerance for rounding: both sides must arrive at the
// same double and the same three flags.
struct TCellValue {
    double Value = 0;
    bool NotComputable = false, NotApplicable = false, NotDefined = false;
    bool operator==(const TCellValue&) const = default;
};

TCellValue ValueOf(const TMURRes& cell)
{
    return {cell.Value, cell.NotComputable, cell.NotApplicable, cell.NotDefined};
}

// One round's times and cells, A from the table and B from the fixture. Keys and values are
// copies, so they stay usable after each side has closed its survey.
struct TRound {
    double BuildMs = 0, CalcMs = 0, ShowMs = 0, FixtureMs = 0;
    std::size_t CellsA = 0, CellsB = 0;
    std::map<TKey, TCellValue> A, B;
    std::size_t Checksum = 0;
};

// Fills the A side. Opening the survey and setting up the parameters happen before the first clock
// reading. The grid must be built before it is calculated, and calculated before its texts are
// read.
TRound RunTable(const std::string& file)
{
    TRound round;
    auto survey = Open(file);
    TAnalysis analysis(*survey);
    auto owned = std::make_unique<TMURRepElemTable>(analysis.Analysis, survey.get());
    TMURRepElemTable& table = *owned;
    analysis.Analysis->AddChild(std::move(owned));
    for (int q = 0; q < 3; ++q)
        table.AddRowParam(analysis.Questions[static_cast<std::size_t>(q)], false);
    for (int q = 3; q < 5; ++q)
        table.AddColParam(analysis.Questions[static_cast<std::size_t>(q)], false);
    table.AddLayerParam(analysis.Stats, false);

    auto start = TClock::now();
    table.BuildGrid(true);
    round.BuildMs = Ms(start);
    start = TClock::now();
    MURCalculateTable(table);
    round.CalcMs = Ms(start);
    start = TClock::now();
    // Presentation starts at position 0, so the first row and column are timed too, although the
    // collection loop further down skips them.
    const int cols = table.GetVisibleColCount(), rows = table.GetVisibleRowCount();
    for (int col = 0; col < cols; ++col)
        for (int row = 0; row < rows; ++row) {
            round.Checksum += table.GetCellText(col, row).size();
            round.Checksum += table.GetCellColor(col, row) + table.GetCellFontColor(col, row);
            round.Checksum += static_cast<std::size_t>(table.GetCellFontStyle(col, row) + table.GetCellAlignment(col, row) +
                                                       table.GetRightBorder(col, row) + table.GetBottomBorder(col, row));
        }
    round.ShowMs = Ms(start);
    // Runs after the last clock reading and goes by the full grid size, not the visible one.
    // Positions without a stored result are passed over and not counted.
    for (int col = 1; col < table.GetColCount(); ++col)
        for (int row = 1; row < table.GetRowCount(); ++row)
            if (TMURRes* res = table.StoredResult(col, row)) {
                ++round.CellsA;
                round.A[KeyOf(*res)] = ValueOf(*res);
            }
    return round;
}

// Fills the B side of the same round. The time covers making the elements, the layout, the manager
// and the computation, but not opening the survey or building the analysis.
void RunFixture(const std::string& file, TRound& round)
{
    auto survey = Open(file);
    TAnalysis analysis(*survey);
    TMURParList& list = analysis.Analysis->ParList();
    const auto start = TClock::now();
    // Owns the elements to which the dimensions hold plain pointers. Growing the vector moves the
    // owners, not the elements, so those pointers stay valid; it is declared before the parts and
    // therefore outlives their cells.
    std::vector<std::unique_ptr<TMURResElem>> elems;
    auto itemElems = [&](TMURPar& par) {
        TCrossDim dim;
        for (int i = 0; i < par.GetCount(); ++i) {
            std::unique_ptr<TMURResElemBasic> basic = par.CreateResElemAt(i);
            auto* elem = dynamic_cast<TMURResElem*>(basic.get());
            if (!elem)
                continue;
            // Ownership passes on only once the cast has succeeded; an element of another kind is
            // skipped and destroyed with basic.
            basic.release();
            elems.emplace_back(elem);
            dim.push_back(elem);
        }
        return dim;
    };
    std::vector<TCrossDim> rowDims, colDims;
    for (int q = 0; q < 3; ++q)
        rowDims.push_back(itemElems(*analysis.Questions[static_cast<std::size_t>(q)]));
    for (int q = 3; q < 5; ++q)
        colDims.push_back(itemElems(*analysis.Questions[static_cast<std::size_t>(q)]));
    TCrossDim stat = itemElems(*analysis.Stats);
    // A single margins element serves as both the row and the column dimension.
    elems.push_back(std::make_unique<TMURResMargins>(survey.get()));
    const TCrossDim margins{elems.back().get()};
    std::vector<TCrossTable> parts;
    // Four parts make up the table with its margins: the grand total, the total row, the total
    // column and the body. If 8, 5 and 6 row codes and 6 and 8 column codes are fully crossed,
    // that is 1 + 48 + 240 + 11520 = 11809 cells, or 241 rows by 49 columns.
    parts.push_back(LayOutCrossTable(survey.get(), list.Weight, list.DataBasedOn, {margins}, {margins}, stat));
    parts.push_back(LayOutCrossTable(survey.get(), list.Weight, list.DataBasedOn, {margins}, colDims, stat));
    parts.push_back(LayOutCrossTable(survey.get(), list.Weight, list.DataBasedOn, rowDims, {margins}, stat));
    parts.push_back(LayOutCrossTable(survey.get(), list.Weight, list.DataBasedOn, rowDims, colDims, stat));
    {
        // The block ends before the clock is read, so tearing down the manager counts towards the
        // fixture's time.
        TMURResManager manager(survey.get(), list.DataBasedOn);
        std::vector<TMURRes*> cells;
        for (TCrossTable& part : parts)
            for (auto& cell : part.Cells)
                cells.push_back(cell.get());
        // The manager sees the cells of all four parts together before the first of them is
        // computed.
        manager.PrepareCells(cells);
        for (TMURRes* cell : cells)
            cell->Compute(&manager);
    }
    round.FixtureMs = Ms(start);
    for (TCrossTable& part : parts)
        for (auto& cell : part.Cells) {
            ++round.CellsB;
            round.B[KeyOf(*cell)] = ValueOf(*cell);
        }
}

} // namespace

int main(int argc, char** argv)
{
    const int respondents = argc > 1 ? std::atoi(argv[1]) : 1000000;
    RegisterAppSurveyClasses();
    RegisterResultElements();
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("bench_report_table_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/bench.wsv";
    // Written once, so all rounds and both sides read identical data.
    WriteBenchSurvey(file, respondents);

    TRound best;
    best.BuildMs = best.CalcMs = best.ShowMs = best.FixtureMs = 1e300;
    double bestA = 1e300;
    bool equal = true;
    for (int r = 0; r < 3; ++r) {
        TRound round = RunTable(file);
        RunFixture(file, round);
        const double a = round.BuildMs + round.CalcMs + round.ShowMs;
        // The three table times are kept together from the round with the smallest sum, so that
        // they add up to a total that was really measured. With 10 + 50 + 20 = 80 and 12 + 40 + 25
        // = 77 the second round is kept whole, slower build included. The fixture has one time, so
        // its plain minimum will do.
        if (a < bestA) {
            bestA = a;
            best.BuildMs = round.BuildMs;
            best.CalcMs = round.CalcMs;
            best.ShowMs = round.ShowMs;
        }
        best.FixtureMs = std::min(best.FixtureMs, round.FixtureMs);
        best.CellsA = round.CellsA;
        best.CellsB = round.CellsB;
        // Besides differing totals, this catches two cells of one side falling on the same key,
        // since the later one overwrites the earlier and the map ends up smaller than the count.
        if (round.CellsA != round.CellsB || round.A.size() != round.CellsA || round.B.size() != round.CellsB) {
            std::printf("bench_report_table: %zu table cells against %zu fixture cells\n", round.CellsA, round.CellsB);
            equal = false;
        }
        // Looking up A's keys in B is enough: with equal sizes and every A key found, B can have
        // no extra cell.
        for (const auto& [key, value] : round.A) {
            auto it = round.B.find(key);
            if (it == round.B.end() || !(it->second == value)) {

                // A key missing from B prints as 0, and cells that differ only in a flag print the
                // same number twice. Reporting stops at the first difference of a round, but the
                // remaining rounds still run.
                std::printf("bench_report_table: a cell is %.17g in the table, %.17g by the fixture\n", value.Value,
                            it == round.B.end() ? 0.0 : it->second.Value);
                equal = false;
                break;
            }
        }
    }
    std::filesystem::remove_all(folder);

    const double a = best.BuildMs + best.CalcMs + best.ShowMs;
    const double b = best.FixtureMs;
    // Milliseconds per cell; the lower bound of 1 avoids dividing by zero when no cell was found.
    // The printout multiplies by 1000 to get microseconds.
    const double perA = a / static_cast<double>(std::max<std::size_t>(best.CellsA, 1));
    const double perB = b / static_cast<double>(std::max<std::size_t>(best.CellsB, 1));
    std::printf("%d respondents, %zu cells\n", respondents, best.CellsA);
    std::printf("(a) table: build %.1f ms, calculation %.1f ms, presentation %.1f ms, total %.1f ms, %.2f us per cell\n",
                best.BuildMs, best.CalcMs, best.ShowMs, a, perA * 1000);
    std::printf("(b) fixture and manager: %.1f ms, %.2f us per cell\n", b, perB * 1000);
    // Layout is the share of the table's time spent outside the calculation: build 10, calculation
    // 70 and presentation 20 give 30%.
    std::printf("bench_report_table: ratio %.2f, layout %.1f%%, cells %s\n", perA / perB,
                100.0 * (best.BuildMs + best.ShowMs) / a, equal ? "equal" : "differ");
    return equal ? 0 : 1;
}
