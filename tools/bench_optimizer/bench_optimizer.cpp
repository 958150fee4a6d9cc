// The media-plan optimiser on the demo survey: the press optimisation wizard builds its
// analysis with scripted steps (titles gaz, tyg and dom, a minimum reach of 40) on the demo
// survey with its press price list, its table is computed, the criteria are collected from the
// table's Limit cells as the table pane does, and the optimiser runs twice with PopSize 100,
// Loops 20 and seed 1. Prints generations and evaluations per second, the rejected share, the
// best fitness, the columns each run decoded beside those of one cold computation of the
// criterion cells, and an evaluation's time beside the recomputation of the criterion cells for
// the same plans with a warm manager; the last line sums it up. Exits non-zero when the two
// runs differ, when a run decodes more columns than the cold computation, or when the best
// plan's fitness differs from the one its cells give computed afresh.
// Usage: bench_optimizer
#include "demo_survey/demo_survey.h"
#include "datakit/weights.h"
#include "framework/prompt.h"
#include "parameters/analysis_recsets.h"
#include "parameters/app_survey.h"
#include "parameters/media_par_helpers.h"
#include "parameters/opt_criteria.h"
#include "parameters/par_list.h"
#include "parameters/press_pars.h"
#include "parameters/prices.h"
#include "parameters/rw_object_files.h"
#include "reports/rep_analysis.h"
#include "reports/rep_register.h"
#include "reports/rep_table.h"
#include "reports/rep_table_calc.h"
#include "reports/wiz_press.h"
#include "reports/wiz_steps.h"
#include "results/gen_elems.h"
#include "results/optimizer.h"
#include "results/press_hooks.h"
#include "results/res_cell.h"
#include "results/res_elems.h"
#include "results/res_manager.h"
#include "surveywriter/survey_file_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <unistd.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// A generation that notes the plan of every evaluation.
class TRecordingGeneration : public TMURMPOptGeneration {
public:
    TRecordingGeneration(TMURMPOpt& optimizer, int size, std::vector<std::vector<std::int32_t>>& plans)
        : TMURMPOptGeneration(optimizer, size), Plans_(plans)
    {
    }
    void ElementEvaluated(TQORGAElement& element) override
    {
        Plans_.push_back(static_cast<const TMURMPOptElement&>(element).Counts);
        TMURMPOptGeneration::ElementEvaluated(element);
    }

private:
    std::vector<std::vector<std::int32_t>>& Plans_;
};

// Adds up the rejected plans of every generation and notes the evaluated plans.
class TCountingOpt : public TMURMPOpt {
public:
    using TMURMPOpt::TMURMPOpt;
    void GenerationDone() override
    {
        Rejected += RejectedCount();
        TMURMPOpt::GenerationDone();
    }
    std::unique_ptr<TQORGAGeneration> CreateGeneration() override
    {
        return std::make_unique<TRecordingGeneration>(*this, PopulationSize(), Plans);
    }
    long Rejected = 0;
    std::vector<std::vector<std::int32_t>> Plans;
};

struct TRun {
    std::vector<std::pair<int, std::vector<std::int32_t>>> Best;
    double Seconds = 0;
    int Generations = 0;
    long Rejected = 0;
    double BestFitness = 0;
    std::vector<std::int32_t> BestCounts;
    // The criteria and cells in the order the run evaluated them.
    std::vector<TMUROptElem*> Criteria;
    std::vector<TMURRes*> Cells;
    std::vector<std::vector<std::int32_t>> Plans;
    std::int64_t Decodes = 0;
};

TMURResElem* OptItem(TMURRes& cell)
{
    return FindResElem(cell.Elems(), TMURResElemOpt::MetaClass());
}

// Fills the survey's global price list with the demo survey's prices, as the global file
// kept beside the survey would; false when the survey lacks a title or the list.
bool AddDemoPrices(TMUBSurvey* survey)
{
    TMURPrices* prices = GetSurveyPrices(survey);
    if (!prices)
        return false;
    for (const TDemoPressPrice& price : DemoPressPrices()) {
        TMUZPressTitle* title = FindSurveyPressTitle(survey, price.TitleID);
        if (!title)
            return false;
        TMURPriceList* list = prices->FindPriceList(title);
        if (!list)
            list = prices->AddPriceList(title);
        list->AddNew(std::make_unique<TMURPrice>(price.Name, price.Days, price.Price, true));
    }
    return true;
}

// Lets every record set forget the column it keeps, so that the next read of any column
// decodes it.
void ReleaseCachedColumns(TMUBSurvey& survey)
{
    for (int i = 0; i < survey.RecsetList().Count(); ++i)
        if (auto* recset = dynamic_cast<TMURRecset*>(survey.RecsetList().GetItem(i)))
            recset->ReleaseCachedColumn();
}

// The fitness of the plan the cells stand for, computed with the manager.
double Fitness(const std::vector<TMUROptElem*>& criteria, const std::vector<TMURRes*>& cells,
               TMURResManager& manager)
{
    bool rejected = false;
    return MURMPOptFitness(criteria, cells, &manager, rejected);
}

} // namespace

int main()
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("bench_optimizer_" + std::to_string(::getpid()) + ".wsv");
    WriteSurveyFile(file.string(), DemoSurveyData());
    RegisterAppSurveyClasses();
    RegisterResultElements();
    RegisterRWObjectClasses();
    RegisterReports();
    TQORScriptedPrompt prompt; // any box would be a failure of the setup
    TQORScopedPrompt scoped(prompt);
    auto survey = TMUBSurvey::Create<TMURSurvey>(file.string());
    TQORMsgList messages(100, 100);
    survey->Open(file.string(), messages);
    std::filesystem::remove(file);
    if (!survey->AfterOpen()) {
        std::fprintf(stderr, "bench_optimizer: the demo survey does not open\n");
        return 2;
    }
    if (!AddDemoPrices(survey.get())) {
        std::fprintf(stderr, "bench_optimizer: the demo survey's price list does not fit its titles\n");
        return 2;
    }

    // The analysis: the wizard's steps are waves, target group, titles, insertions' prices,
    // indicators and the optimisation targets.
    TMURWiz* wizard = nullptr;
    for (int i = 0; i < survey->WizList()->Count(); ++i)
        if (&survey->WizList()->GetItem(i)->WizClass() == &TMURWizPressMediaPlanOpt::MetaClass())
            wizard = survey->WizList()->GetItem(i);
    if (!wizard) {
        std::fprintf(stderr, "bench_optimizer: the demo survey has no press optimisation wizard\n");
        return 2;
    }
    wizard->DataBasedOn = survey->DataBasedOnList().Item(0);
    wizard->Weight = survey->WeightList()->FindByID("wpop");
    using TStep = TMURScriptedWizSteps::TStep;
    TMURScriptedWizSteps steps(std::vector<TStep>{
        {"def subpar list = w1; end;"}, {}, {"def subpar list = gaz, tyg, dom; end;"},
        // One price list, of the survey's default prices, as the prices page starts with.
        {"", [](TMURPar& par) {
             auto& prices = static_cast<TMURParMulti&>(par);
             if (prices.SubPars().Count() == 0)
                 prices.SubPars().AddNew(prices.CreateSubPar(false));
         }},
        {},
        {"", [](TMURPar& par) { static_cast<TMURParDefOpt&>(par).PresetMinReach = 40; }}});
    const int outcome = steps.RunWizardSteps(*wizard, false);
    TMURRep report(survey.get());
    TMURRepElemAnalysis* analysis = NewAnalysisFromWizard(report, *wizard, outcome, 1);
    auto* table = analysis && analysis->ChildCount() > 0 ? dynamic_cast<TMURRepElemTable*>(analysis->GetChild(0)) : nullptr;
    auto* def = analysis ? dynamic_cast<TMURParDefOpt*>(analysis->ParList().FindNthOfClass(TMURParDefOpt::MetaClass(), false, 0)) : nullptr;
    auto* inserts = analysis ? dynamic_cast<TMURParInserts*>(analysis->ParList().FindNthOfClass(TMURParInserts::MetaClass(), false, 0)) : nullptr;
    // The optimised wizard leaves the insertions to the optimiser: the table pane adds an
    // insertions parameter to the analysis and to the table's layers before it starts.
    if (table && !inserts) {
        auto added = std::make_unique<TMURParInsertsPress>(survey.get());
        inserts = added.get();
        analysis->ParList().AddPar(std::move(added));
        analysis->ParList().MoveLastBehindSiblings();
        analysis->ParList().NotifyParListChanged();
        if (inserts->SubPars().Count() == 0)
            inserts->SubPars().AddNew(inserts->CreateSubPar(false));
        analysis->ParList().NotifyParListChanged();
        table->AddLayerParam(inserts, false);
        table->BuildGrid(true);
        MURCalculateTable(*table);
    }
    if (!table || !def || !inserts || inserts->SubPars().Count() == 0) {
        std::fprintf(stderr, "bench_optimizer: the wizard made no optimisation table (outcome %d, %zu messages%s%s%s)\n",
                     outcome, static_cast<std::size_t>(steps.Messages.Count()), table ? ", table" : "",
                     def ? ", criteria" : "", inserts ? ", insertions" : "");
        return 2;
    }

    // The criteria as the table pane collects them: a copy of every editable Limit cell that
    // has a criterion, with the criterion.
    std::vector<std::unique_ptr<TMURRes>> copies;
    std::vector<TMURRes*> cells;
    std::vector<TMUROptElem*> criteria;
    for (int c = 1; c < table->GetVisibleColCount(); ++c)
        for (int r = 1; r < table->GetVisibleRowCount(); ++r) {
            auto* cell = dynamic_cast<TMURRes*>(table->GetCellObject(c, r));
            TMURResElem* opt = cell ? OptItem(*cell) : nullptr;
            if (!cell || !cell->IsEditable() || !opt || opt->GetIndex() != 1)
                continue;
            TMUROptElem* limit = def->FindLimit(cell->ColElems(), cell->RowElems());
            if (!limit)
                continue;
            copies.emplace_back(static_cast<TMURRes*>(cell->CreateCopy().release()));
            cells.push_back(copies.back().get());
            criteria.push_back(limit);
        }
    if (cells.empty()) {
        std::fprintf(stderr, "bench_optimizer: the table has no criteria\n");
        return 2;
    }
    auto& plan = *static_cast<TMURSubParInsertsPress*>(inserts->SubPars().GetSubPar(0));

    // One cold computation of the criterion cells: the columns it decodes are all a run
    // may decode.
    auto setOptItems = [&](int item) {
        for (TMURRes* cell : cells)
            OptItem(*cell)->SetIndex(item);
    };
    auto writeCounts = [&](const std::vector<std::int32_t>& counts) {
        for (int k = 0; k < plan.Elems().Count(); ++k)
            plan.GetInsert(k)->SetCount(counts[static_cast<std::size_t>(k)]);
    };
    auto releaseCells = [&] {
        for (TMURRes* cell : cells)
            cell->Manager = nullptr;
    };
    std::vector<std::int32_t> kept;
    for (int k = 0; k < plan.Elems().Count(); ++k)
        kept.push_back(plan.GetInsert(k)->GetCount());
    std::int64_t coldDecodes = 0;
    {
        setOptItems(0);
        ReleaseCachedColumns(*survey);
        const std::int64_t before = MURColumnDecodes();
        TMURResManager manager(survey.get(), analysis->ParList().DataBasedOn);
        Fitness(criteria, cells, manager);
        coldDecodes = MURColumnDecodes() - before;
        releaseCells();
        setOptItems(1);
    }

    TMURMPOptParams params;
    params.PopSize = 100;
    params.Loops = 20;
    auto run = [&] {
        TCountingOpt opt(analysis->ParList(), nullptr, params, plan, criteria, cells);
        opt.Seed = 1;
        ReleaseCachedColumns(*survey);
        const std::int64_t before = MURColumnDecodes();
        const auto start = TClock::now();
        opt.Run();
        TRun result;
        result.Seconds = std::chrono::duration<double>(TClock::now() - start).count();
        result.Decodes = MURColumnDecodes() - before;
        for (int i = 0; i < opt.BestList().Count(); ++i) {
            const TQORGABestElement& best = *opt.BestList().Item(i);
            result.Best.emplace_back(best.GenerationNumber(),
                                     static_cast<const TMURMPOptElement&>(best.Element()).Counts);
        }
        result.Generations = opt.BestList().Count();
        result.Rejected = opt.Rejected;
        if (const TQORGABestElement* best = opt.BestList().Best()) {
            result.BestFitness = best->Element().Fitness();
            result.BestCounts = static_cast<const TMURMPOptElement&>(best->Element()).Counts;
        }
        result.Criteria = opt.Criteria();
        result.Cells = opt.Cells();
        result.Plans = std::move(opt.Plans);
        return result;
    };
    const TRun first = run();
    const TRun second = run();
    const bool equal = first.Best == second.Best && first.BestFitness == second.BestFitness;

    setOptItems(0);
    // The best plan's cells computed afresh give its fitness, to the bit.
    bool freshEqual = first.BestCounts.empty();
    if (!first.BestCounts.empty()) {
        TMURResManager manager(survey.get(), analysis->ParList().DataBasedOn);
        writeCounts(first.BestCounts);
        const double fresh = Fitness(first.Criteria, first.Cells, manager);
        freshEqual = std::memcmp(&fresh, &first.BestFitness, sizeof fresh) == 0;
        releaseCells();
    }
    // The criterion cells recomputed for every plan the first run evaluated (in the run's
    // order, up to the cell that rejects the plan), with a manager warmed by a first round
    // over the same plans.
    double recompute = 0;
    {
        TMURResManager manager(survey.get(), analysis->ParList().DataBasedOn);
        auto computeAll = [&] {
            for (const std::vector<std::int32_t>& counts : first.Plans) {
                writeCounts(counts);
                Fitness(first.Criteria, first.Cells, manager);
            }
        };
        computeAll();
        const auto start = TClock::now();
        computeAll();
        recompute = std::chrono::duration<double>(TClock::now() - start).count() /
                    static_cast<double>(std::max<std::size_t>(first.Plans.size(), 1));
        releaseCells();
    }
    writeCounts(kept);
    setOptItems(1);
    const bool decodesOnce = first.Decodes <= coldDecodes && second.Decodes <= coldDecodes;

    const double seconds = first.Seconds + second.Seconds;
    const int generations = first.Generations + second.Generations;
    const double evaluations = static_cast<double>(generations) * params.PopSize;
    std::printf("criteria: %zu cells, plan of %d elements\n", cells.size(), plan.Elems().Count());
    for (std::size_t i = 0; i < criteria.size(); ++i)
        std::printf("  %s\n", criteria[i]->GetText().c_str());
    std::printf("runs: %.3f s and %.3f s, %d generations\n", first.Seconds, second.Seconds, generations);
    std::printf("rejected: %.1f %%\n", 100.0 * static_cast<double>(first.Rejected + second.Rejected) / evaluations);
    std::printf("column decodes: %lld and %lld in the runs, %lld in one cold computation%s\n",
                static_cast<long long>(first.Decodes), static_cast<long long>(second.Decodes),
                static_cast<long long>(coldDecodes), decodesOnce ? "" : " (a run decoded more)");
    std::set<std::vector<std::int32_t>> distinct(first.Plans.begin(), first.Plans.end());
    std::printf("evaluation: %.3f ms; recomputing the criterion cells of the same %zu plans (%zu distinct): "
                "%.3f ms (ratio %.2f)\n",
                1000 * seconds / evaluations, first.Plans.size(), distinct.size(), 1000 * recompute,
                seconds / evaluations / recompute);
    std::printf("best plan's cells computed afresh: %s\n", freshEqual ? "the same fitness" : "another fitness");
    std::printf("bench_optimizer: %.1f gen/s, %.0f eval/s, best %g, seed 1, runs %s\n",
                generations / seconds, evaluations / seconds, first.BestFitness, equal ? "equal" : "differ");
    return equal && decodesOnce && freshEqual ? 0 : 1;
}
