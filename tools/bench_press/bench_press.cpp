// Reach and average frequency of 1,000 random press plans (0 to 5 insertions per title-day)
// over the respondents of the demo survey, computed by the press caches and the contact pass
// (probabilities loaded once, binomial tables built once per slot and count), next to a
// plain loop of 1 - prod (1 - p)^a over the decoded probabilities. Prints the time per plan
// of both, and as its last line the ratio and whether every plan's reach agrees.
// Usage: bench_press [plans]
#include "datakit/media/press.h"
#include "demo_survey/demo_survey.h"
#include "parameters/app_survey.h"
#include "parameters/press_pars.h"
#include "results/press_dist.h"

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

    // Every title-day of the demo titles, with its probabilities loaded once.
    TMURPressCaches caches;
    caches.SetRecordCount(records);
    std::vector<TMUZPressTitle*> titles;
    CollectTitles(GetSurveyPress(survey.get())->PressRoot(), titles);
    std::vector<TSlot> slots;
    for (TMUZPressTitle* title : titles) {
        const int index = caches.AddTitle(title);
        for (int d = 0; d < QORDayCount; ++d) {
            if (!(title->Days & (1u << d)))
                continue;
            TSlot slot{title, d, TMURPressCaches::Slot(index, d), {}};
            if (!ReadReadingProbabilities(*survey, *title, d, slot.Values)) {
                std::fprintf(stderr, "bench_press: no probabilities for %s\n", title->GetID().c_str());
                return 1;
            }
            caches.LoadProbabilities(slot.Slot, slot.Values.data());
            slots.push_back(std::move(slot));
        }
    }

    std::mt19937 gen(2026);
    std::vector<std::vector<int>> plans(static_cast<std::size_t>(planCount), std::vector<int>(slots.size()));
    for (auto& plan : plans)
        for (int& count : plan)
            count = static_cast<int>(gen() % 6);

    std::vector<std::uint8_t> flags(static_cast<std::size_t>(records), 1);
    std::vector<double> engineReach(plans.size()), loopReach(plans.size());
    double afSum = 0;
    TMURPressContactPass reach(TMURContactKind::FDPlus, 1, nullptr);
    TMURPressContactPass af(TMURContactKind::AF, 1, nullptr);
    reach.Units().reserve(slots.size());
    af.Units().reserve(slots.size());

    auto start = TClock::now();
    for (std::size_t p = 0; p < plans.size(); ++p) {
        reach.Units().clear();
        for (std::size_t s = 0; s < slots.size(); ++s) {
            const int count = plans[p][s];
            if (count == 0)
                continue;
            caches.BuildTable(slots[s].Slot, count);
            reach.Units().push_back({count, caches.Probabilities(slots[s].Slot), caches.Table(slots[s].Slot, count)});
        }
        af.Units() = reach.Units();
        const TMURContactSums r = reach.Compute(flags.data(), weights.data(), records);
        const TMURContactSums a = af.Compute(flags.data(), weights.data(), records);
        engineReach[p] = r.NW > 0 ? r.Value / r.NW : 0;
        afSum += a.NW > 0 ? a.Value / a.NW : 0;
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

    bool equal = true;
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
