// Reach and average frequency of 1,000 random press plans (0 to 5 insertions per title-day)
// over the respondents of the demo survey, computed as two result cells (the titles, the
// plan, the indicator and the layer media statistic) with one result manager, whose press
// caches load the probabilities once and build each binomial table once per slot and count;
// next to a plain loop of 1 - prod (1 - p)^a over the decoded probabilities. Prints the time
// per plan of both, and as its last line the ratio and whether every plan's reach agrees.
// Usage: bench_press [plans]
#include "datakit/media/press.h"
#include "demo_survey/demo_survey.h"
#include "parameters/app_survey.h"
#include "parameters/press_pars.h"
#include "datakit/stat_kinds.h"
#include "datakit/weights.h"
#include "parameters/analysis_recsets.h"
#include "results/gen_elems.h"
#include "results/press_dist.h"
#include "results/press_elems.h"
#include "results/res_cell.h"
#include "results/res_manager.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

struct TSlot {
    TMUZPressTitle* Title;
    int Day;
    int Slot;
    std::vector<double> Values; // decoded
};

void CollectTitles(const TMUZDataObject& object, std::vector<TMUZPressTitle*>& titles)
{
    if (!object.Children())
        return;
    for (int i = 0; i < object.Children()->Count(); ++i) {
        TMUZSimpleDataObject* child = object.Children()->GetItem(i);
        if (auto* title = dynamic_cast<TMUZPressTitle*>(child))
            titles.push_back(title);
        if (auto* module = dynamic_cast<TMUZDataObject*>(child))
            CollectTitles(*module, titles);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int planCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("bench_press_" + std::to_string(::getpid()) + ".wsv");
    WriteSurveyFile(file.string(), DemoSurveyData());
    RegisterAppSurveyClasses();
    auto survey = TMUBSurvey::Create<TMURSurvey>(file.string());
    survey->Open(file.string());
    TMURRecset& resp = *survey->GetRecset(0);
    const int records = resp.GetRecCount();
    TDynDoubleArr weights;
    resp.ReadColumnValues(resp.FindColumn("weight"), weights);
    RegisterResultElements();

    // Every title-day of the demo titles, with its probabilities decoded for the plain loop.
    std::vector<TMUZPressTitle*> titles;
    CollectTitles(GetSurveyPress(survey.get())->PressRoot(), titles);
    std::vector<TSlot> slots;
    for (TMUZPressTitle* title : titles) {
        for (int d = 0; d < QORDayCount; ++d) {
            if (!(title->Days & (1u << d)))
                continue;
            TSlot slot{title, d, 0, {}};
            if (!ReadReadingProbabilities(*survey, *title, d, slot.Values)) {
                std::fprintf(stderr, "bench_press: no probabilities for %s\n", title->GetID().c_str());
                return 1;
            }
            slots.push_back(std::move(slot));
        }
    }

    std::mt19937 gen(2026);
    std::vector<std::vector<int>> plans(static_cast<std::size_t>(planCount), std::vector<int>(slots.size()));
    for (auto& plan : plans)
        for (int& count : plan)
            count = static_cast<int>(gen() % 6);

    // The cells: every title on all its publication days, one plan entry per title-day, the
    // indicator and the layer media statistic; no other line, so the base is every record.
    TMURResPressTitles titlesElem(survey.get(), -1, nullptr);
    for (TMUZPressTitle* title : titles)
        titlesElem.Titles.push_back({title, 0});
    TMURSubParInsertsPress planPar(survey.get(), nullptr);
    for (const TSlot& slot : slots)
        planPar.Elems().AddNew(std::make_unique<TMURSubElemInsertsPress>(0, slot.Day, slot.Title));
    TMURResPressInserts planElem(survey.get(), -1, nullptr);
    planElem.Plan = &planPar;
    std::unique_ptr<TMUZStat> kind = TMUZStatMediaIndLayer::Class().CreateStat();
    TMURResStat stat(survey.get(), kind.get(), -1, nullptr);
    auto* pressInds = &GetSurveyPress(survey.get())->PressIndList();
    TMURSubElemPressInd reachSel(dynamic_cast<TMUZPressInd*>(pressInds->FindByID("reach")));
    TMURSubElemPressInd afSel(dynamic_cast<TMUZPressInd*>(pressInds->FindByID("af")));
    if (!reachSel.Ind || !afSel.Ind || reachSel.GetFrequencyLimit() != 1) {
        std::fprintf(stderr, "bench_press: the demo survey lacks reach or af\n");
        return 1;
    }
    TMURResPressInd reachElem(survey.get(), -1, nullptr), afElem(survey.get(), -1, nullptr);
    reachElem.SetSelection(&reachSel);
    afElem.SetSelection(&afSel);
    TMURDataBasedOn basedOn(&resp);
    TMUZWeight* weight = survey->WeightList()->FindByID("wpop");
    auto makeCell = [&](TMURResPressInd& ind) {
        auto cell = std::make_unique<TMURRes>(survey.get(), weight, &basedOn);
        for (TMURResElem* e : std::initializer_list<TMURResElem*>{&titlesElem, &planElem, &ind, &stat})
            cell->AddLayerElem(std::make_unique<TMURResElemRef>(survey.get(), e));
        return cell;
    };
    const std::unique_ptr<TMURRes> reachCell = makeCell(reachElem);
    const std::unique_ptr<TMURRes> afCell = makeCell(afElem);

    std::vector<double> engineReach(plans.size()), loopReach(plans.size());
    double afSum = 0;
    bool computed = true;
    TMURResManager manager(survey.get(), &basedOn);
    auto start = TClock::now();
    for (std::size_t p = 0; p < plans.size(); ++p) {
        for (std::size_t s = 0; s < slots.size(); ++s)
            planPar.GetInsert(static_cast<int>(s))->SetCount(plans[p][s]);
        reachCell->Compute(&manager);
        afCell->Compute(&manager);
        computed = computed && reachCell->HasValue();
        engineReach[p] = reachCell->HasValue() ? reachCell->Value : 0;
        afSum += afCell->HasValue() ? afCell->Value : 0;
    }
    const double engineMs = std::chrono::duration<double, std::milli>(TClock::now() - start).count();

    start = TClock::now();
    for (std::size_t p = 0; p < plans.size(); ++p) {
        double value = 0, total = 0;
        for (int r = 0; r < records; ++r) {
            double none = 1;
            for (std::size_t s = 0; s < slots.size(); ++s)
                if (plans[p][s] > 0)
                    none *= std::pow(1 - slots[s].Values[static_cast<std::size_t>(r)], plans[p][s]);
            value += weights[static_cast<std::size_t>(r)] * (1 - none);
            total += weights[static_cast<std::size_t>(r)];
        }
        loopReach[p] = total > 0 ? value / total : 0;
    }
    const double loopMs = std::chrono::duration<double, std::milli>(TClock::now() - start).count();

    bool equal = computed;
    for (std::size_t p = 0; p < plans.size(); ++p)
        if (std::abs(engineReach[p] - loopReach[p]) > 1e-5 * std::max(1e-3, loopReach[p]))
            equal = false;
    std::filesystem::remove(file);

    std::printf("plans: %d over %d records and %zu title-days (mean af %.4f)\n", planCount, records,
                slots.size(), afSum / planCount);
    std::printf("engine (reach and af): %.3f ms per plan\n", engineMs / planCount);
    std::printf("plain loop (reach):    %.3f ms per plan\n", loopMs / planCount);
    std::printf("bench_press: ratio %.2f, plans %s\n", engineMs / loopMs, equal ? "equal" : "differ");
    return equal ? 0 : 1;
}
