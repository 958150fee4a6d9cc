// Writes a synthetic survey (fixed seed, lognormal weights, single-coded questions q1..q5 of
// 8, 5, 6, 6 and 8 codes, each 2% missing), opens it and computes with one result manager,
// over the response and statistic elements that the question and statistics parameters create,
// rows q1 nested with q2 (40 lines) by columns q3, q4 and q5 (20 lines) with the weighted
// count, column percent and index as the outer column dimension (2,400 cells), missing
// values excluded. The engine runs with one thread and with all (QOR_THREADS or the machine's
// cores). Beside it, a plain reference: the six columns read through the same record-set
// reader, one loop over the records accumulating the weighted cells and bases in the engine's
// blocks of 65,536 records (each block in record order, the blocks added in block order), and
// the statistics by their formulas. Apart, the time to decode the six columns one by one with
// one thread and together with all. Each run starts from a freshly opened survey; each time
// is the best of five rounds, the three taking turns. The cells of one thread and of all
// threads must be the same bits, and equal the reference (counts exactly, the rest within
// 1e-9 relative); a difference ends the run with exit code 1.
// Usage: bench_table [small large]
#include "bench_survey/bench_survey.h"
#include "datakit/stat_kinds.h"
#include "datakit/storage/column_decoder.h"
#include "datakit/question_tree.h"
#include "datakit/survey.h"
#include "datakit/undefined_values.h"
#include "datakit/weights.h"
#include "parameters/analysis_recsets.h"
#include "parameters/app_survey.h"
#include "parameters/params.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "results/res_blocks.h"
#include "results/res_cell.h"
#include "results/res_elems.h"
#include "results/res_manager.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

std::unique_ptr<TMURSurvey> Open(const std::string& file)
{
    TQORMsgList messages(100, 100);
    RegisterAppSurveyClasses();
    RegisterResultElements();
    auto survey = TMUBSurvey::Create<TMURSurvey>(file);
    survey->Open(file, messages);
    return survey;
}

// ---- the engine's side: the elements as the parameters create them ----

// The table: 40 row lines (q1 outer, q2 inner) by 60 columns (kind outer, then the codes of
// q3, q4 and q5), with the response elements of one question parameter per question and the
// statistic elements of a statistics parameter that leaves missing values out.
struct TBenchTable {
    std::vector<std::unique_ptr<TMURPar>> Pars;
    std::vector<std::unique_ptr<TMURResElem>> Elems;
    std::vector<std::unique_ptr<TMURRes>> Cells;
};

TMURResElem* Keep(TBenchTable& table, std::unique_ptr<TMURResElemBasic> basic)
{
    auto* elem = dynamic_cast<TMURResElem*>(basic.get());
    if (!elem) {
        std::printf("bench_table: a parameter created no result element\n");
        std::exit(2);
    }
    basic.release();
    table.Elems.emplace_back(elem);
    return elem;
}

std::unique_ptr<TBenchTable> BuildTable(TMURSurvey* survey, TMUZWeight* weight,
                                        TMURDataBasedOn* basedOn)
{
    auto table = std::make_unique<TBenchTable>();
    std::vector<std::vector<TMURResElem*>> byQ(5);
    for (int q = 0; q < 5; ++q) {
        auto par = std::make_unique<TMURParDefQuestions>(survey);
        TMUZQuestion* question = survey->Data()->FindQuestion("q" + std::to_string(q + 1), false);
        if (!question) {
            std::printf("bench_table: question q%d not found\n", q + 1);
            std::exit(2);
        }
        par->Questions = {question};
        for (int i = 0; i < par->GetCount(); ++i)
            byQ[static_cast<std::size_t>(q)].push_back(Keep(*table, par->CreateResElemAt(i)));
        table->Pars.push_back(std::move(par));
    }
    auto statsPar = std::make_unique<TMURParStats>(survey);
    statsPar->Stats.Clear();
    statsPar->AddStatsOfClasses(
        {&TMUZStatCntW::Class(), &TMUZStatPctCol::Class(), &TMUZStatIndex::Class()});
    statsPar->ExcludeSysMis = true;
    std::vector<TMURResElem*> stats;
    for (int k = 0; k < statsPar->Stats.Count(); ++k)
        stats.push_back(Keep(*table, statsPar->CreateResElem({k, 0}, true, false, false)));
    table->Pars.push_back(std::move(statsPar));
    if (stats.size() != 3) {
        std::printf("bench_table: the survey lacks a statistic kind\n");
        std::exit(2);
    }
    for (TMURResElem* r1 : byQ[0])
        for (TMURResElem* r2 : byQ[1])
            for (TMURResElem* stat : stats)
                for (int q = 2; q < 5; ++q)
                    for (TMURResElem* c : byQ[static_cast<std::size_t>(q)]) {
                        auto cell = std::make_unique<TMURRes>(survey, weight, basedOn);
                        cell->AddRowElem(std::make_unique<TMURResElemRef>(survey, r1));
                        cell->AddRowElem(std::make_unique<TMURResElemRef>(survey, r2));
                        cell->AddColElem(std::make_unique<TMURResElemRef>(survey, stat));
                        cell->AddColElem(std::make_unique<TMURResElemRef>(survey, c));
                        table->Cells.push_back(std::move(cell));
                    }
    return table;
}

// ---- the reference ----

// The cells in the engine's order (q1, q2, kind, question, code).
std::vector<double> Reference(TMURSurvey& survey)
{
    TMUBRecset* recset = survey.RecsetList()[0];
    const auto n = static_cast<std::size_t>(recset->GetRecCount());
    std::array<TDynDoubleArr, 5> q;
    for (int k = 0; k < 5; ++k) {
        q[static_cast<std::size_t>(k)].resize(n);
        recset->ReadColumn("q" + std::to_string(k + 1), q[static_cast<std::size_t>(k)]);
    }
    TDynDoubleArr w(n);
    recset->ReadColumn("weight", w);

    // Per column question b (q3..q5): cells by (q1, q2, code), the index's row bases by q2,
    // the column bases by (q1, code), and the weight of the records missing in b's cells.
    struct TBlock {
        std::vector<double> Cell, RowQ2, ColQ1, ColCode;
        double MissingW = 0;
    };
    std::array<TBlock, 3> blocks;
    for (int b = 0; b < 3; ++b) {
        const int codes = BenchCodes[b + 2];
        auto& blk = blocks[static_cast<std::size_t>(b)];
        blk.Cell.assign(static_cast<std::size_t>(40 * codes), 0.0);
        blk.RowQ2.assign(5, 0.0);
        blk.ColQ1.assign(static_cast<std::size_t>(8 * codes), 0.0);
    }
    double layerW = 0;
    // Each block of records into sums of its own, added to the totals in block order.
    std::array<TBlock, 3> part = blocks;
    for (std::size_t i0 = 0; i0 < n; i0 += MURBlockRecords) {
        const std::size_t i1 = std::min(n, i0 + MURBlockRecords);
        double partLayerW = 0;
        for (auto& blk : part) {
            std::fill(blk.Cell.begin(), blk.Cell.end(), 0.0);
            std::fill(blk.RowQ2.begin(), blk.RowQ2.end(), 0.0);
            std::fill(blk.ColQ1.begin(), blk.ColQ1.end(), 0.0);
            blk.MissingW = 0;
        }
        for (std::size_t i = i0; i < i1; ++i) {
            double wi = w[i];
            if (wi == MUZMissingValue)
                wi = 0;
            partLayerW += wi;
            const double v1 = q[0][i], v2 = q[1][i];
            const bool m12 = !IsDefinedValue(v1) || !IsDefinedValue(v2);
            for (int b = 0; b < 3; ++b) {
                auto& blk = part[static_cast<std::size_t>(b)];
                const double vc = q[static_cast<std::size_t>(b + 2)][i];
                if (m12 || !IsDefinedValue(vc)) {
                    blk.MissingW += wi;
                    continue;
                }
                const auto r1 = static_cast<std::size_t>(v1) - 1;
                const auto r2 = static_cast<std::size_t>(v2) - 1;
                const auto c = static_cast<std::size_t>(vc) - 1;
                const auto codes = static_cast<std::size_t>(BenchCodes[b + 2]);
                blk.Cell[(r1 * 5 + r2) * codes + c] += wi;
                blk.RowQ2[r2] += wi;
                blk.ColQ1[r1 * codes + c] += wi;
            }
        }
        layerW += partLayerW;
        for (std::size_t b = 0; b < 3; ++b) {
            auto add = [](std::vector<double>& total, const std::vector<double>& sums) {
                for (std::size_t k = 0; k < sums.size(); ++k)
                    total[k] += sums[k];
            };
            add(blocks[b].Cell, part[b].Cell);
            add(blocks[b].RowQ2, part[b].RowQ2);
            add(blocks[b].ColQ1, part[b].ColQ1);
            blocks[b].MissingW += part[b].MissingW;
        }
    }
    std::vector<double> values;
    for (std::size_t r1 = 0; r1 < 8; ++r1)
        for (std::size_t r2 = 0; r2 < 5; ++r2)
            for (int kind = 0; kind < 3; ++kind)
                for (int b = 0; b < 3; ++b) {
                    const auto& blk = blocks[static_cast<std::size_t>(b)];
                    const auto codes = static_cast<std::size_t>(BenchCodes[b + 2]);
                    for (std::size_t c = 0; c < codes; ++c) {
                        const double cellW = blk.Cell[(r1 * 5 + r2) * codes + c];
                        const double colW = blk.ColQ1[r1 * codes + c];
                        if (kind == 0)
                            values.push_back(cellW);
                        else if (kind == 1)
                            values.push_back(colW >= 1e-8 ? cellW / colW : MUZMissingValue);
                        else {
                            // The index runs both ways: row base q2, column base q1 and code.
                            const double rowW = blk.RowQ2[r2];
                            const double d = colW * rowW;
                            const double nw = layerW - blk.MissingW;
                            values.push_back(colW < 1e-8 || rowW < 1e-8 || d < 1e-8
                                                 ? MUZMissingValue
                                                 : nw * cellW * 100 / d);
                        }
                    }
                }
    return values;
}

struct TRun {
    double OneMs = 1e300;  // the engine with one thread
    double AllMs = 1e300;  // the engine with all threads
    double ReferenceMs = 1e300;
    double DecodeOneMs = 1e300; // the six columns one after another, one thread
    double DecodeAllMs = 1e300; // the six columns asked for together, all threads
    bool Equal = true;
};

// The engine's cells and time with the number of threads.
std::vector<double> Engine(const std::string& file, int threads, double& bestMs)
{
    MURSetThreadCount(threads);
    auto survey = Open(file);
    TMUZWeight* weight = survey->WeightList()->FindByID("wt");
    TMURDataBasedOn basedOn(survey->RecsetList()[0]);
    auto table = BuildTable(survey.get(), weight, &basedOn);
    const auto start = TClock::now();
    {
        TMURResManager manager(survey.get(), &basedOn);
        std::vector<TMURRes*> cells;
        for (auto& cell : table->Cells)
            cells.push_back(cell.get());
        manager.PrepareCells(cells);
        for (auto& cell : table->Cells)
            cell->Compute(&manager);
    }
    bestMs = std::min(bestMs,
                      std::chrono::duration<double, std::milli>(TClock::now() - start).count());
    MURSetThreadCount(0);
    std::vector<double> values;
    for (auto& cell : table->Cells)
        values.push_back(cell->Value);
    return values;
}

// The time to decode the table's six columns from a freshly opened survey with the number of
// threads: one after another, or all asked for together.
double DecodeMs(const std::string& file, int threads, bool together)
{
    MURSetThreadCount(threads);
    auto survey = Open(file);
    TMUBRecset* recset = survey->RecsetList()[0];
    const std::vector<std::string> names = {"q1", "q2", "q3", "q4", "q5", "weight"};
    const auto start = TClock::now();
    if (together) {
        recset->ReadColumnsShared(names);
    } else {
        for (const std::string& name : names)
            recset->ReadColumnShared(name);
    }
    const double ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    MURSetThreadCount(0);
    return ms;
}

TRun Measure(int records, int threads, const std::string& folder)
{
    const std::string file = folder + "/bench_" + std::to_string(records) + ".wsv";
    WriteBenchSurvey(file, records);
    TRun run;
    std::vector<double> one, all, reference;
    for (int round = 0; round < 5; ++round) {
        run.DecodeOneMs = std::min(run.DecodeOneMs, DecodeMs(file, 1, false));
        run.DecodeAllMs = std::min(run.DecodeAllMs, DecodeMs(file, threads, true));
        one = Engine(file, 1, run.OneMs);
        all = Engine(file, threads, run.AllMs);
        auto survey = Open(file);
        const auto start = TClock::now();
        reference = Reference(*survey);
        run.ReferenceMs = std::min(
            run.ReferenceMs,
            std::chrono::duration<double, std::milli>(TClock::now() - start).count());
    }
    if (one.size() != reference.size() || all.size() != reference.size()) {
        std::printf("bench_table: %zu and %zu cells against %zu in the reference\n", one.size(),
                    all.size(), reference.size());
        run.Equal = false;
    }
    for (std::size_t k = 0; run.Equal && k < one.size(); ++k) {
        if (std::memcmp(&one[k], &all[k], sizeof(double)) != 0) {
            std::printf("bench_table: cell %zu is %.17g with one thread, %.17g with %d\n", k,
                        one[k], all[k], threads);
            run.Equal = false;
            break;
        }
        const int kind = static_cast<int>((k / 20) % 3);
        const double e = one[k], r = reference[k];
        const bool same = kind == 0 || !IsDefinedValue(r)
                              ? e == r
                              : std::fabs(e - r) <= 1e-9 * std::max(std::fabs(r), 1e-300);
        if (!same) {
            std::printf("bench_table: cell %zu is %.17g, the reference %.17g\n", k, e, r);
            run.Equal = false;
        }
    }
    std::filesystem::remove(file);
    std::printf("%d respondents: columns decoded in %.1f ms one by one with 1 thread, %.1f ms "
                "together with %d\n",
                records, run.DecodeOneMs, run.DecodeAllMs, threads);
    std::printf("%d respondents: engine %.1f ms with 1 thread, %.1f ms with %d, reference %.1f "
                "ms, ratio %.2f\n",
                records, run.OneMs, run.AllMs, threads, run.ReferenceMs,
                run.OneMs / run.ReferenceMs);
    std::fflush(stdout);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    const int small = argc > 2 ? std::atoi(argv[1]) : 100000;
    const int large = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const int threads = MURThreadCount();
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("bench_table_" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(folder);
    const TRun a = Measure(small, threads, folder);
    const TRun b = Measure(large, threads, folder);
    std::filesystem::remove_all(folder);
    const bool equal = a.Equal && b.Equal;
    std::printf("bench_table: ratio %.2f at %d, ratio %.2f at %d, speedup %.2f on %d threads, "
                "cells %s\n",
                b.OneMs / b.ReferenceMs, large, a.OneMs / a.ReferenceMs, small, b.OneMs / b.AllMs,
                threads, equal ? "equal" : "differ");
    return equal ? 0 : 1;
}
