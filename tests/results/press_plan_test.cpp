// Which press plan cells may be typed into, and which cells depend on an edited one.
#include "results/press_plan.h"

#include "parameters/press_fixture.h"

#include <gtest/gtest.h>

namespace {

// Masks with bit n for weekday index n: 1 is day 0, 4 is day 2 and 16 is day 4. They combine with
// |, so Wed | Fri is 20, two title-days for one title.
constexpr TQORDaySet Mon = 1, Wed = 4, Fri = 16;

// A cell made of: its titles, its indicator, plan 1 or 2 (0: none), price list 1 or 2
// (0: none) and its answers.
struct TCellSpec {
    // The cases fill this struct by position, so the order of the fields is part of every table
    // below. A new field belongs at the end; one put in between would shift the values after it,
    // often without an error, since int and bool convert to each other.
    std::vector<std::pair<const char*, TQORDaySet>> Titles;
    // An empty string gives a cell without an indicator element. Null is not allowed, because Make
    // dereferences the pointer.
    const char* Ind = "noi";
    // Counted from 1 so that 0 can mean none; Make subtracts 1 for the array index. Prices works
    // the same way.
    int Plan = 1;
    int Prices = 0;
    bool IsOptLimitItem = false;
    bool HasOptElem = false;
    int OptItemIndex = 0;
    int BaseOpt = 0;
    bool HasStat = true;
    bool StatIsEstimate = false;
    bool StatIsLayerMediaInd = false;
    // The number of titles elements, each holding the same titles; a value of 2 makes the
    // duplicate that a plan cell must not have.
    int TitlesElems = 1;
};

// Works on plain element lists and a TMURPlanCell, without computing a cell or using a manager.
// The fixture owns the lists, selections, plans and price lists that the returned cells point to.
class PressPlanTest : public PressSurveyTest {
protected:
    void SetUp() override
    {
        PressSurveyTest::SetUp();
        // Both plans and both price lists stay empty. The rules tested here turn on whether two
        // cells refer to the same object, so the expected answers need no insertions or prices.
        Plans[0] = std::make_unique<TMURSubParInsertsPress>(Survey, nullptr);
        Plans[1] = std::make_unique<TMURSubParInsertsPress>(Survey, nullptr);
        PriceLists[0] = std::make_unique<TMURSubParPrices>(Survey, nullptr);
        PriceLists[1] = std::make_unique<TMURSubParPrices>(Survey, nullptr);
    }

    // The cell's elements live in the list the test keeps.
    TMURPlanCell Make(const TCellSpec& spec)
    {
        auto elems = std::make_unique<TMURResElemList>();
        for (int k = 0; k < spec.TitlesElems; ++k) {
            auto titles = std::make_unique<TMURResPressTitles>(Survey, -1, nullptr);
            for (const auto& [id, days] : spec.Titles)
                titles->Titles.push_back({Title(id), days});
            elems->AddNew(std::move(titles));
        }
        if (*spec.Ind) {
            Selections.push_back(std::make_unique<TMURSubElemPressInd>(Ind(spec.Ind)));
            auto ind = std::make_unique<TMURResPressInd>(Survey, -1, nullptr);
            ind->SetSelection(Selections.back().get());
            elems->AddNew(std::move(ind));
        }
        if (spec.Plan) {
            auto plan = std::make_unique<TMURResPressInserts>(Survey, -1, nullptr);
            plan->Plan = Plans[spec.Plan - 1].get();
            elems->AddNew(std::move(plan));
        }
        if (spec.Prices) {
            auto prices = std::make_unique<TMURResPressPrices>(Survey, -1, nullptr);
            prices->Prices = PriceLists[spec.Prices - 1].get();
            elems->AddNew(std::move(prices));
        }
        TMURPlanCell cell;
        // The cell keeps a raw pointer to the list. Moving the unique_ptr into Lists further down
        // leaves the list itself where it is, so the pointer stays valid for the rest of the test.
        cell.Elems = elems.get();
        // The answers about statistic, base and optimisation are copied from the spec as they
        // stand. They are not derived from the elements, so a case can combine them freely.
        cell.HasStat = spec.HasStat;
        cell.StatIsEstimate = spec.StatIsEstimate;
        cell.StatIsLayerMediaInd = spec.StatIsLayerMediaInd;
        cell.BaseOpt = spec.BaseOpt;
        cell.IsOptLimitItem = spec.IsOptLimitItem;
        cell.HasOptElem = spec.HasOptElem;
        cell.OptItemIndex = spec.OptItemIndex;
        Lists.push_back(std::move(elems));
        return cell;
    }

    std::unique_ptr<TMURSubParInsertsPress> Plans[2];
    std::unique_ptr<TMURSubParPrices> PriceLists[2];
    std::vector<std::unique_ptr<TMURSubElemPressInd>> Selections;
    std::vector<std::unique_ptr<TMURResElemList>> Lists;
};

} // namespace

TEST_F(PressPlanTest, EditablePlanCells)
{
    struct TCase {
        const char* Name;
        TCellSpec Cell;
        bool Editable;
    };
    // An ordinary cell needs exactly one title-day, plus a plan for noi or a price list for cpi.
    // With an optimisation element, item 0 follows the same rule and item 2 is refused. A limit
    // item may span several title-days: reach over Wed | Fri is editable given an estimate or
    // layer statistic, and ar needs more than one title-day.
    const TCase cases[] = {
        {"noi with a plan, one weekday", {{{"b", Wed}}, "noi", 1}, true},
        {"noi with a plan, a title without weekdays", {{{"a", 0}}, "noi", 1}, true},
        {"noi without a plan", {{{"b", Wed}}, "noi", 0}, false},
        {"noi over two weekdays", {{{"b", Wed | Fri}}, "noi", 1}, false},
        {"noi over no chosen weekday", {{{"b", 0}}, "noi", 1}, false},
        {"noi over two titles", {{{"b", Wed}, {"a", 0}}, "noi", 1}, false},
        {"cpi with prices", {{{"c", Mon}}, "cpi", 0, 1}, true},
        {"cpi without prices", {{{"c", Mon}}, "cpi", 1, 0}, false},
        {"reach is computed", {{{"c", Mon}}, "reach", 1, 1}, false},
        {"a base cell", {{{"b", Wed}}, "noi", 1, 0, false, false, 0, 1}, false},
        {"no statistic", {{{"b", Wed}}, "noi", 1, 0, false, false, 0, 0, false}, false},
        {"two titles elements", {{{"b", Wed}}, "noi", 1, 0, false, false, 0, 0, true, false, false, 2}, false},
        {"no indicator", {{{"b", Wed}}, "", 1}, false},
        {"the value item of an optimisation", {{{"b", Wed}}, "noi", 1, 0, false, true, 0}, true},
        {"another optimisation item", {{{"b", Wed}}, "noi", 1, 0, false, true, 2}, false},
        // The limit item: indicators that depend on the insertions.
        {"reach limit, layer statistic", {{{"b", Wed | Fri}}, "reach", 1, 0, true, true, 1, 0, true, false, true}, true},
        {"reach limit, estimate", {{{"b", Wed | Fri}}, "reach", 1, 0, true, true, 1, 0, true, true, false}, true},
        {"reach limit, another statistic", {{{"b", Wed | Fri}}, "reach", 1, 0, true, true, 1, 0, true, false, false}, false},
        {"ar limit over one title-day", {{{"b", Wed}}, "ar", 1, 0, true, true, 1, 0, true, false, true}, false},
        {"ar limit over two title-days", {{{"b", Wed | Fri}}, "ar", 1, 0, true, true, 1, 0, true, false, true}, true},
        {"cpi limit without prices", {{{"b", Wed | Fri}}, "cpi", 1, 0, true, true, 1, 0, true, false, true}, false},
        {"cpi limit with prices", {{{"b", Wed | Fri}}, "cpi", 1, 1, true, true, 1, 0, true, false, true}, true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IsPressPlanCellEditable(Make(c.Cell)), c.Editable) << c.Name;
}

TEST_F(PressPlanTest, CellsDependingOnAnEditedPlanCell)
{
    struct TCase {
        const char* Name;
        TCellSpec Cell;
        TCellSpec Edited;
        bool Depends;
    };
    // A cell follows an edit when it shares the edited plan or price list, covers the edited
    // title-day and has an indicator that the edited quantity affects. For the one title-day b on
    // Wed, ar stays the same whatever the insertions, while grp adds them up and changes. Mon |
    // Fri and Wed have no common bit, so that reach is untouched. Two limit items depend on each
    // other even with different titles, here c and b.
    const TCase cases[] = {
        {"reach over the edited title-day", {{{"b", 0}, {"c", Mon}}, "reach", 1}, {{{"b", Wed}}, "noi", 1}, true},
        {"reach with another plan", {{{"b", 0}, {"c", Mon}}, "reach", 2}, {{{"b", Wed}}, "noi", 1}, false},
        {"reach without the edited title", {{{"c", Mon}}, "reach", 1}, {{{"b", Wed}}, "noi", 1}, false},
        {"reach on other weekdays", {{{"b", Mon | Fri}}, "reach", 1}, {{{"b", Wed}}, "noi", 1}, false},
        {"noi over many title-days", {{{"b", 0}}, "noi", 1}, {{{"b", Wed}}, "noi", 1}, true},
        {"noi of the same title-day", {{{"b", Wed}}, "noi", 1}, {{{"b", Wed}}, "noi", 1}, true},
        {"ar of the one edited title-day", {{{"b", Wed}}, "ar", 1}, {{{"b", Wed}}, "noi", 1}, false},
        {"grp of the one edited title-day", {{{"b", Wed}}, "grp", 1}, {{{"b", Wed}}, "noi", 1}, true},
        {"an edit over two titles", {{{"b", 0}}, "reach", 1}, {{{"b", Wed}, {"a", 0}}, "noi", 1}, false},
        {"coi after a price edit", {{{"b", 0}}, "coi", 1, 1}, {{{"b", Wed}}, "cpi", 0, 1}, true},
        {"coi with another price list", {{{"b", 0}}, "coi", 1, 2}, {{{"b", Wed}}, "cpi", 0, 1}, false},
        {"cpi of the same titles and prices", {{{"b", Wed}}, "cpi", 0, 1}, {{{"b", Wed}}, "cpi", 0, 1}, true},
        {"cpi over two titles", {{{"b", Wed}, {"a", 0}}, "cpi", 0, 1}, {{{"b", Wed}}, "cpi", 0, 1}, true},
        {"cpi of another title-day", {{{"c", Mon}}, "cpi", 0, 1}, {{{"b", Wed}}, "cpi", 0, 1}, false},
        {"reach does not follow prices", {{{"b", 0}}, "reach", 1, 1}, {{{"b", Wed}}, "cpi", 0, 1}, false},
        {"no indicator", {{{"b", 0}}, "", 1}, {{{"b", Wed}}, "noi", 1}, false},
        {"limit items depend on each other", {{{"c", 0}}, "reach", 1, 0, true}, {{{"b", Wed}}, "noi", 1, 0, true}, true},
        {"a limit item and a plain cell", {{{"b", 0}}, "reach", 1}, {{{"b", Wed}}, "noi", 1, 0, true}, false},
    };
    // The two Make calls may run in either order. That does no harm, as each builds its own list
    // and shares only the plans and price lists from SetUp.
    for (const TCase& c : cases)
        EXPECT_EQ(DependsOnPressPlanCell(Make(c.Cell), Make(c.Edited)), c.Depends) << c.Name;
}
