// Cells of press media plans: the text of an optimisation limit, the plan rules read from a
// cell's own elements, and selector lists over press elements written and read back.
#include "results/res_cell_text.h"

#include "datakit/stat_kinds.h"
#include "datakit/survey_info.h"
#include "parameters/press_fixture.h"
#include "results/gen_elems.h"
#include "results/press_elems.h"
#include "results/selectors.h"
#include "support/cross_table.h"

#include <gtest/gtest.h>

namespace {

// Checks how result cells over press elements behave, without computing any cell. The fixture
// builds title, indicator, plan, price, optimisation and statistic elements, keeps them alive, and
// hands out plain pointers that are combined into a cell's rows and columns. The first two tests
// ask such cells for their text, whether they can be edited and whether one depends on another.
// The last test puts the same kinds of elements into a selector list, writes it as text, reads it
// back and compares.
constexpr TQORDaySet Mon = 1, Wed = 4, Fri = 16;

class PlanCellTextTest : public PressSurveyTest {
protected:
    void SetUp() override
    {
        PressSurveyTest::SetUp();
        RegisterResultElements();
        for (auto& plan : Plans)
            plan = std::make_unique<TMURSubParInsertsPress>(Survey, nullptr);
        for (auto& list : PriceLists)
            list = std::make_unique<TMURSubParPrices>(Survey, nullptr);
    }
    // The lookup is set through a free function and outlives the test body, while the lambda
    // installed below captures that body's locals by reference. Clearing it here keeps a later
    // test from calling into dead variables.
    void TearDown() override { SetLimitTextLookup({}); }

    // Growing the vector moves the owning pointers, not the elements, so pointers handed out
    // earlier stay valid.
    TMURResElem* Keep(std::unique_ptr<TMURResElem> e)
    {
        Elems.push_back(std::move(e));
        return Elems.back().get();
    }
    // Each title is paired with a set of weekdays, one bit per day from Monday up; 0 means no
    // restriction to particular days.
    TMURResElem* Titles(std::vector<std::pair<const char*, TQORDaySet>> titles)
    {
        auto elem = std::make_unique<TMURResPressTitles>(Survey, -1, nullptr);
        for (const auto& [id, days] : titles)
            elem->Titles.push_back({Title(id), days});
        return Keep(std::move(elem));
    }
    TMURResElem* Indicator(const char* id)
    {
        // The element gets only a plain pointer to its selection, so the fixture has to own the
        // selection.
        Selections.push_back(std::make_unique<TMURSubElemPressInd>(Ind(id)));
        auto elem = std::make_unique<TMURResPressInd>(Survey, -1, nullptr);
        elem->SetSelection(Selections.back().get());
        return Keep(std::move(elem));
    }
    TMURResElem* Inserts(int plan)
    {
        auto elem = std::make_unique<TMURResPressInserts>(Survey, -1, nullptr);
        // Pointer and GUID are taken from the same plan, so they cannot disagree; Prices does the
        // same with its list.
        elem->Plan = Plans[plan].get();
        elem->ParSubGUID = Plans[plan]->GUID;
        return Keep(std::move(elem));
    }
    TMURResElem* Prices(int list)
    {
        auto elem = std::make_unique<TMURResPressPrices>(Survey, -1, nullptr);
        elem->Prices = PriceLists[list].get();
        elem->ParSubGUID = PriceLists[list]->GUID;
        return Keep(std::move(elem));
    }
    TMURResElem* Opt(int index) { return Keep(std::make_unique<TMURResElemOpt>(Survey, index, nullptr)); }
    TMURResElem* Stat(const TMUZStatClass& kind)
    {
        // Each call creates a separate statistic object, even for the same class. The selector
        // test therefore takes its statistic from the survey instead.
        Kinds.push_back(kind.CreateStat());
        return Keep(std::make_unique<TMURResStat>(Survey, Kinds.back().get(), 0, nullptr));
    }
    std::unique_ptr<TMURRes> Cell(const std::vector<TMURResElem*>& rows, const std::vector<TMURResElem*>& cols)
    {
        return RefCell(Survey, nullptr, nullptr, rows, cols);
    }

    // Members are destroyed in reverse order, so Elems goes first and the plans, price lists,
    // selections and statistics its elements point to go after it. Keep Elems last.
    std::unique_ptr<TMURSubParInsertsPress> Plans[2];
    std::unique_ptr<TMURSubParPrices> PriceLists[2];
    std::vector<std::unique_ptr<TMURSubElemPressInd>> Selections;
    std::vector<std::unique_ptr<TMUZStat>> Kinds;
    std::vector<std::unique_ptr<TMURResElem>> Elems;
};

} // namespace

TEST_F(PlanCellTextTest, TheLimitItemShowsTheCriterionOfAnEditableCell)
{
    // A reach limit over two title-days of b, computed as an estimate: the user may type it.
    TMURResElem* limitItem = Opt(1);
    TMURResElem* titles = Titles({{"b", Wed | Fri}});
    auto limit = Cell({titles, Indicator("reach"), Inserts(0)}, {limitItem, Stat(TMUZStatEst::Class())});
    ASSERT_TRUE(limit->IsOptLimitItem());
    ASSERT_TRUE(limit->IsEditable());
    // With no lookup installed an editable limit gives empty text, which differs from the dashes
    // of a limit that cannot be typed.
    EXPECT_EQ(limit->GetDisplayText(1), "");
    EXPECT_EQ(limit->FormatCellValue(MUZCellTextDisplay, false, false, 1), "");

    const TMURResElem* asked = nullptr;
    int rows = 0, cols = 0;
    // The lookup receives the column elements before the row elements. Swapping the two would show
    // up below, where three rows and two columns are expected.
    SetLimitTextLookup([&](const TMURResElem& opt, const TMURResElemList& colElems,
                           const TMURResElemList& rowElems, std::string& text) {
        asked = &opt;
        cols = colElems.Count();
        rows = rowElems.Count();
        text = ">= 0,45";
        return true;
    });
    EXPECT_EQ(limit->GetDisplayText(1), ">= 0,45");
    EXPECT_EQ(limit->FormatCellValue(MUZCellTextRaw, true, false, 1), ">= 0,45");
    EXPECT_EQ(asked, limitItem);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 2);
    // The criterion is only text: the chart value stays 0 although the text holds a number.
    EXPECT_EQ(limit->GetChartValue(1), 0);

    // A limit the user may not type: "--", whatever the criterion.
    auto fixed = Cell({Titles({{"b", Wed}}), Indicator("ar"), Inserts(0)}, {Opt(1), Stat(TMUZStatEst::Class())});
    // The lookup is still installed and would answer for this cell too, so the dashes show that
    // the editable check comes first.
    EXPECT_FALSE(fixed->IsEditable());
    EXPECT_EQ(fixed->GetDisplayText(1), "--");
    EXPECT_EQ(fixed->FormatCellValue(MUZCellTextDisplay, false, false, 1), "--");
}

TEST_F(PlanCellTextTest, PlanRulesReadTheCellsOwnElements)
{
    struct TCase {
        const char* Name;
        // A function rather than a finished cell, so each case builds its cell inside the loop;
        // the elements stay with the fixture after the cell is gone.
        std::function<std::unique_ptr<TMURRes>()> Cell;
        bool Editable;
    };
    const TCase cases[] = {
        {"noi with a plan on one weekday",
         [&] { return Cell({Titles({{"b", Wed}}), Indicator("noi"), Inserts(0)}, {Stat(TMUZStatCntW::Class())}); },
         true},
        {"noi on two weekdays",
         [&] { return Cell({Titles({{"b", Wed | Fri}}), Indicator("noi"), Inserts(0)}, {Stat(TMUZStatCntW::Class())}); },
         false},
        {"cpi with prices", [&] { return Cell({Titles({{"c", Mon}}), Indicator("cpi"), Prices(0)}, {Stat(TMUZStatCntW::Class())}); },
         true},
        {"a base cell",
         [&] {
             return Cell({Titles({{"b", Wed}}), Indicator("noi"), Inserts(0)},
                         {Stat(TMUZStatCntW::Class()), Keep(std::make_unique<TMURResBase>(Survey, 1, 0, nullptr))});
         },
         false},
        {"no statistic", [&] { return Cell({Titles({{"b", Wed}}), Indicator("noi"), Inserts(0)}, {}); }, false},
        {"the value item of an optimisation",
         [&] { return Cell({Titles({{"b", Wed}}), Indicator("noi"), Inserts(0)}, {Opt(0), Stat(TMUZStatCntW::Class())}); },
         true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Cell()->IsEditable(), c.Editable) << c.Name;

    // The edited cell is plan 0, title b, Wednesday (4); the three cells after it each vary the
    // titles, days or plan.
    auto edited = Cell({Titles({{"b", Wed}}), Indicator("noi"), Inserts(0)}, {Stat(TMUZStatCntW::Class())});
    auto reach = Cell({Titles({{"b", 0}, {"c", Mon}}), Indicator("reach"), Inserts(0)}, {Stat(TMUZStatCntW::Class())});
    auto otherPlan = Cell({Titles({{"b", 0}}), Indicator("reach"), Inserts(1)}, {Stat(TMUZStatCntW::Class())});
    auto otherDays = Cell({Titles({{"b", Mon | Fri}}), Indicator("reach"), Inserts(0)}, {Stat(TMUZStatCntW::Class())});
    // The first argument is the cell that may depend, the second the edited one. Here b has day
    // set 0, which covers Wednesday, and the additional title c does no harm.
    EXPECT_TRUE(DependsOnPlanCell(*reach, *edited));
    // Title and days would fit, but the insertions come from plan 1.
    EXPECT_FALSE(DependsOnPlanCell(*otherPlan, *edited));
    // Monday and Friday make 1 | 16 = 17, and 17 & 4 is 0, so the edited Wednesday is not among
    // them.
    EXPECT_FALSE(DependsOnPlanCell(*otherDays, *edited));
    EXPECT_FALSE(DependsOnPlanCell(*edited, *reach)); // an edit over two titles
}

TEST_F(PlanCellTextTest, SelectorListsOfPressElementsReadBackEqual)
{
    // Statistic elements compare by the survey's kind.
    TMUZStat* count = Survey->Info()->StatList().FindByID("cntW");
    ASSERT_NE(count, nullptr);
    TMURResElemList line(false);
    for (TMURResElem* e : {Titles({{"b", Wed}, {"a", 0}}), Indicator("fd"), Inserts(1), Prices(0),
                           Keep(std::make_unique<TMURResStat>(Survey, count, 0, nullptr))})
        line.AddRef(e);
    // Both lists must carry the same name, since the reader expects it at the start of the
    // definition. A failing ASSERT leaves only this lambda, not the whole test.
    auto roundTrip = [&](TMURTableDataInfoList& list, TMURTableDataInfoList& back) {
        list.AddDataInfo(line, true);
        std::string text;
        list.WriteDef(text, 0);
        TQORMsgList messages(100, 100);
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &messages);
        // Loads the first token, which SkipDefStart then examines.
        scanner->NextToken();
        ASSERT_TRUE(scanner->SkipDefStart(list.Name)) << text;
        back.ReadDef(Survey, *scanner);
        EXPECT_EQ(messages.Count(), 0) << DumpMsgs(messages) << text;
        ASSERT_EQ(back.Count(), 1) << text;
        int matched = 0;
        EXPECT_TRUE(back.GetDataInfo(0)->Matches(line, matched, false)) << text;
        // All five elements of the line have to be counted as matched, not just some of them.
        EXPECT_EQ(matched, line.Count());
        std::string again;
        // Writing the list that was read back and comparing the texts also catches differences in
        // the written form that Matches might accept.
        back.WriteDef(again, 0);
        EXPECT_EQ(again, text);
    };
    TMURSortDataInfoList sorts("rowSortDataInfo");
    TMURSortDataInfoList sortsBack("rowSortDataInfo");
    roundTrip(sorts, sortsBack);
    TMURChartDataInfoList charts("colChartDataInfo");
    TMURChartDataInfoList chartsBack("colChartDataInfo");
    roundTrip(charts, chartsBack);

    // Another title's line does not match.
    TMURResElemList other(false);
    // Title c is absent from the stored line, which lists b and a, so this guards against a
    // Matches that accepts everything.
    other.AddRef(Titles({{"c", Mon}}));
    int matched = 0;
    EXPECT_FALSE(sortsBack.GetDataInfo(0)->Matches(other, matched, false));
}
