#pragma once
// A press media-plan optimisation on the demo survey: a plan over the titles gaz (Monday to
// Saturday), tyg (Monday) and dom (Thursday), one insertion per title-day, and criterion cells
// laid out as a table pane hands them to the optimiser: each cell refers to the table's
// optimisation item (on "Limit"), the plan and the column media statistic in its layer, its
// titles in its rows and its press indicator in its columns.
#include "datakit/media/press.h"
#include "datakit/weights.h"
#include "deflang/code_lists.h"
#include "deflang/def_scanner.h"
#include "parameters/analysis_recsets.h"
#include "parameters/group_demo_fixture.h"
#include "parameters/opt_criteria.h"
#include "parameters/par_list.h"
#include "parameters/prices.h"
#include "parameters/press_pars.h"
#include "results/cell_elems.h"
#include "results/gen_elems.h"
#include "results/optimizer.h"
#include "results/press_elems.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMPOptDemo : public TGroupDemoSurvey {
protected:
    void SetUp() override
    {
        TGroupDemoSurvey::SetUp();
        RegisterResultElements();
    }
};

inline TMUZPressTitle* MPOptTitle(TMUBSurvey* survey, const std::string& id)
{
    return dynamic_cast<TMUZPressTitle*>(
        GetSurveyPress(survey)->PressRoot().FindObject(DataClassOf<TMUZPressTitle>(), id));
}

struct TMPOptTable {
    explicit TMPOptTable(TMURSurvey* survey) : Survey(survey), List(survey, true), BasedOn(survey->GetRecset(0))
    {
        List.DataBasedOn = &BasedOn;
        Weight = survey->WeightList()->FindByID("wpop");
        auto inserts = std::make_unique<TMURParInsertsPress>(survey);
        Inserts = inserts.get();
        List.AddPar(std::move(inserts));
        auto plan = std::make_unique<TMURSubParInsertsPress>(survey, Inserts);
        Plan = plan.get();
        Inserts->SubPars().AddNew(std::move(plan));
        for (const auto& [id, days] : std::vector<std::pair<const char*, std::vector<int>>>{
                 {"gaz", {0, 1, 2, 3, 4, 5}}, {"tyg", {0}}, {"dom", {3}}})
            for (int day : days)
                Plan->Elems().AddNew(std::make_unique<TMURSubElemInsertsPress>(1, day, MPOptTitle(survey, id)));

        auto opt = std::make_unique<TMURResElemOpt>(survey, 1, nullptr);
        OptItem = opt.get();
        Layer.push_back(std::move(opt));
        auto planElem = std::make_unique<TMURResPressInserts>(survey, -1, nullptr);
        planElem->Plan = Plan;
        Layer.push_back(std::move(planElem));
        Layer.push_back(std::make_unique<TStatElem>(survey, &Plain, TMUZStatMediaIndCol::Class(), false));
    }

    // Adds a criterion (a limit as the user types it) on the indicator over the titles (each
    // with every publication day); params: the indicator's parameter codes, empty for its
    // defaults. With a price list set the cell costs the plan with it.
    TMURRes& Add(const std::vector<const char*>& titleIds, const char* indId, std::string limit,
                 const std::string& params = "")
    {
        auto* ind = dynamic_cast<TMUZPressInd*>(GetSurveyPress(Survey)->PressIndList().FindByID(indId));
        EXPECT_NE(ind, nullptr) << indId;
        return Add(titleIds, ind, std::move(limit), params);
    }
    // The same with an indicator that the survey's catalogue need not hold (not owned).
    TMURRes& Add(const std::vector<const char*>& titleIds, TMUZPressInd* ind, std::string limit,
                 const std::string& params = "")
    {
        TMUBSurvey* survey = Survey;
        auto titles = std::make_unique<TMURResPressTitles>(survey, -1, nullptr);
        for (const char* id : titleIds)
            titles->Titles.push_back({MPOptTitle(survey, id), 0});
        Selections.push_back(std::make_unique<TMURSubElemPressInd>(ind));
        if (!params.empty()) {
            auto scanner = TQORScanner::CreateFromText<TMUVScanner>(params + ";", nullptr);
            scanner->NextToken();
            Selections.back()->Codes = std::make_unique<TMUVCodeList>();
            ReadCodeList(*Selections.back()->Codes, *scanner, &TMUVTokenInstrSep);
        }
        auto indElem = std::make_unique<TMURResPressInd>(survey, -1, nullptr);
        indElem->SetSelection(Selections.back().get());

        auto cell = std::make_unique<TMURRes>(survey, Weight, &BasedOn);
        cell->AddRowElem(std::make_unique<TMURResElemRef>(survey, titles.get()));
        cell->AddColElem(std::make_unique<TMURResElemRef>(survey, indElem.get()));
        for (auto& e : Layer)
            cell->AddLayerElem(std::make_unique<TMURResElemRef>(survey, e.get()));
        if (Prices) {
            auto prices = std::make_unique<TMURResPressPrices>(survey, -1, nullptr);
            prices->Prices = Prices;
            cell->AddLayerElem(std::make_unique<TMURResElemRef>(survey, prices.get()));
            Elems.push_back(std::move(prices));
        }
        cell->SubstituteStat();
        Elems.push_back(std::move(titles));
        Elems.push_back(std::move(indElem));
        Criteria.push_back(TMUROptElem::Create(survey, nullptr, nullptr, limit));
        EXPECT_NE(Criteria.back(), nullptr) << limit;
        Cells.push_back(std::move(cell));
        return *Cells.back();
    }

    std::vector<TMUROptElem*> CriteriaList() const
    {
        std::vector<TMUROptElem*> list;
        for (const auto& c : Criteria)
            list.push_back(c.get());
        return list;
    }
    std::vector<TMURRes*> CellList() const
    {
        std::vector<TMURRes*> list;
        for (const auto& c : Cells)
            list.push_back(c.get());
        return list;
    }
    std::vector<int> PlanCounts() const
    {
        std::vector<int> counts;
        for (int k = 0; k < Plan->Elems().Count(); ++k)
            counts.push_back(Plan->GetInsert(k)->GetCount());
        return counts;
    }
    // The index of the plan element of the title and weekday.
    int PlanIndex(const char* id, int day) const
    {
        return Plan->Elems().IndexOf(Plan->FindPressElem(MPOptTitle(Survey, id), day));
    }

    TMURSurvey* Survey;
    TMURParList List;
    TMURDataBasedOn BasedOn;
    TMUZWeight* Weight = nullptr;
    TMURParInsertsPress* Inserts = nullptr;
    TMURSubParInsertsPress* Plan = nullptr;
    TMURResElemOpt* OptItem = nullptr;
    TMURSubParPrices* Prices = nullptr; // not owned
    TPlainPar Plain{nullptr};
    std::vector<std::unique_ptr<TMURResElem>> Layer;
    std::vector<std::unique_ptr<TMURResElem>> Elems;
    std::vector<std::unique_ptr<TMURSubElemPressInd>> Selections;
    std::vector<std::unique_ptr<TMURRes>> Cells;
    std::vector<std::unique_ptr<TMUROptElem>> Criteria;
};

// What the optimiser showed, and a hook run whenever it lets messages through.
struct TRecordingMPOptView : IMURMPOptView {
    struct TPoint {
        int Generation;
        double GenerationBest;
        double OverallBest;
        double Rejected;
    };
    std::vector<TPoint> Points;
    std::vector<std::vector<std::int32_t>> BestPlans;
    std::vector<double> CurrentFitness;
    int Statistics = 0;
    int Messages = 0;
    std::function<void(int)> OnMessages;

    void AddGenerationPoints(int generation, double generationBest, double overallBest,
                             double rejectedPercent) override
    {
        Points.push_back({generation, generationBest, overallBest, rejectedPercent});
    }
    void ShowBestPlan(const TMURMPOptElement& plan) override { BestPlans.push_back(plan.Counts); }
    void ShowCurrentPlan(const TMURMPOptElement& plan) override { CurrentFitness.push_back(plan.Fitness()); }
    void ShowStatistics() override { ++Statistics; }
    void ProcessMessages() override
    {
        ++Messages;
        if (OnMessages)
            OnMessages(Messages);
    }
};
