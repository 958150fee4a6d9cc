// The press result elements: their blocks read back, the titles comparison, title-day units
// and the figures computed without respondent data (insertions, costs, audit sums).
#include "results/press_elems.h"

#include "parameters/press_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// One bit per weekday starting with Monday, so weekday d, counted from 0, is 1 << d. Sets are
// joined with |, and an empty set means that no weekday was chosen.
constexpr TQORDaySet Mon = 1, Tue = 2, Wed = 4, Thu = 8, Fri = 16, Sat = 32;

// Returns a scanner that already stands on the first token, as the block readers expect. It is
// given the address of the message list, so the list must outlive it.
std::unique_ptr<TMUVScanner> ScanText(const std::string& text, TQORMsgList& messages)
{
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &messages);
    scanner->NextToken();
    return scanner;
}

class PressElemsTest : public PressSurveyTest {
protected:
    // The base class goes first because it prepares the survey and its titles. The element types
    // must be registered before a test reads blocks or asks the factory for elements.
    void SetUp() override
    {
        PressSurveyTest::SetUp();
        RegisterResultElements();
    }
    // Writes each unit as title, weekday and, after "#", the position of its entry in the array.
    // "b2#1" is title b on Wednesday, from the second entry, so one string checks both order and
    // origin.
    std::string Units(const TMURPressTitleDaysArr& titles)
    {
        std::string text;
        ForEachTitleDay(titles, [&](TMUZPressTitle* title, int day, int entry) {
            text += (text.empty() ? "" : " ") + title->GetID() + std::to_string(day) + "#" + std::to_string(entry);
        });
        return text;
    }
    // A price selection over the units "id day price".
    std::unique_ptr<TMURSubParPrices> Prices(std::initializer_list<std::tuple<const char*, int, double>> entries)
    {
        auto prices = std::make_unique<TMURSubParPrices>(Survey, nullptr);
        for (const auto& [id, day, price] : entries) {
            // The day is a weekday number from 0, not a bit of a day set: Wednesday is 2 here and
            // 4 in a TQORDaySet.
            auto elem = std::make_unique<TMURSubElemPrice>(nullptr, day, Title(id));
            elem->SetPrice(price);
            prices->Elems().AddNew(std::move(elem));
        }
        return prices;
    }
    // An audit record: title, weekday (-1: none), circulation, sales.
    static void AddRecord(TMURZKDPList& list, const char* id, int day, int circulation, int sales)
    {
        auto elem = std::make_unique<TMURZKDPElem>();
        elem->Title = Title(id);
        elem->Wave = Survey->WaveList()->GetItem(0);
        // A record without a weekday has a null Day and stands for the title as a whole. The day
        // object is looked up in the title's own days.
        elem->Day = day >= 0 ? elem->Title->GetDays().FindDay(day) : nullptr;
        elem->Circulation = circulation;
        elem->Issues = 1;
        elem->Sales = sales;
        list.AddNew(std::move(elem));
    }
    // A plan over the units "id day count".
    std::unique_ptr<TMURSubParInsertsPress> Plan(std::initializer_list<std::tuple<const char*, int, int>> entries)
    {
        auto plan = std::make_unique<TMURSubParInsertsPress>(Survey, nullptr);
        // The entries are written as title, day, count, but the element's constructor takes the
        // count first. Both are ints, so swapping them would compile without complaint.
        for (const auto& [id, day, count] : entries)
            plan->Elems().AddNew(std::make_unique<TMURSubElemInsertsPress>(count, day, Title(id)));
        return plan;
    }
};

// Prints the day sets as stored, without limiting them to publication days, so a test can see
// whether reading or comparing has changed them. An empty set shows as "{}", and a run such as
// Monday to Saturday as "mon:sat".
std::string TitlesText(const TMURResPressTitles& elem)
{
    std::string text;
    for (const auto& e : elem.Titles)
        text += (text.empty() ? "" : " ") + e.Title->GetID() + "{" + DaySetToKeywords(e.Days, ",", ":") + "}";
    return text;
}

} // namespace

TEST_F(PressElemsTest, TitleDayUnitsAndDayCounts)
{
    // Stored counts the weekdays as given, Masked only those on which the titles are published.
    // Title b appears on Mon, Wed and Fri, so Tue and Wed give 2 stored but 1 masked.
    struct TCase {
        std::vector<std::pair<const char*, TQORDaySet>> Titles;
        const char* Units;
        int Stored, Masked;
        bool Chosen; // some publication day left out
    };
    // An empty set yields a unit for each publication day, whereas {b, Tue} yields none, because a
    // choice was made and nothing of it remains. The counts are of distinct weekdays: c on Mon,
    // Tue, Wed and b on Mon, Wed, Fri make 4, not 6. Title a adds nothing to them, though it does
    // yield a unit.
    const TCase cases[] = {
        {{{"c", Mon | Wed}}, "c0#0 c2#0", 2, 2, true},
        {{{"a", Mon}}, "a0#0", 0, 0, false},
        {{{"b", 0}}, "b0#0 b2#0 b4#0", 0, 3, false},
        {{{"b", Tue | Wed}}, "b2#0", 2, 1, true},
        {{{"b", Tue}}, "", 1, 0, true},
        {{{"c", Mon | Tue | Wed}, {"b", Mon | Wed | Fri}, {"a", 0}}, "c0#0 c1#0 c2#0 b0#1 b2#1 b4#1 a0#2", 4, 4, true},
        {{{"b", Mon | Wed | Fri}}, "b0#0 b2#0 b4#0", 3, 3, false},
        {{{"b", Mon | Tue | Wed | Thu | Fri | Sat}}, "b0#0 b2#0 b4#0", 6, 3, false},
    };
    for (const TCase& c : cases) {
        TMURPressTitleDaysArr titles;
        for (const auto& [id, days] : c.Titles)
            titles.push_back({Title(id), days});
        EXPECT_EQ(Units(titles), c.Units);
        EXPECT_EQ(CountTitleDays(titles, false), c.Stored) << c.Units;
        EXPECT_EQ(CountTitleDays(titles, true), c.Masked) << c.Units;
        EXPECT_EQ(PressWeekdaysChosen(titles), c.Chosen) << c.Units;
    }
}

TEST_F(PressElemsTest, InsertionsCostsAndAuditSums)
{
    // Six units: c on its three chosen days, and b, with no days chosen, on its publication days
    // Mon, Wed and Fri.
    const TMURPressTitleDaysArr daily = {{Title("c"), Mon | Tue | Wed}, {Title("b"), 0}};
    // A listed count of 0 differs from an unlisted unit: b on Friday has no insertion, while b on
    // Monday is absent from the plan and counts as 1. The entry for a plays no part until that
    // title is among those computed.
    auto plan = Plan({{"c", 1, 4}, {"b", 4, 0}, {"a", 0, 7}});
    auto prices = Prices({{"c", 0, 10}, {"c", 1, 20}, {"b", 0, 5}, {"b", 2, -1}, {"a", 0, 3}});

    // Without a plan every unit is one insertion: two titles with three weekdays each.
    EXPECT_EQ(ComputePressNOI(daily, nullptr), 6);
    // Listed units take the plan's count, the others 1.
    EXPECT_EQ(ComputePressNOI(daily, plan.get()), 1 + 4 + 1 + 1 + 1 + 0);
    // Priced units: c Mon 10, c Tue 20 (x 4), b Mon 5; b Wed's negative price (kept as 0)
    // and b Fri's missing one add nothing.
    EXPECT_EQ(ComputePressCost(daily, *prices, nullptr, true), 35);
    EXPECT_EQ(ComputePressCost(daily, *prices, plan.get(), true), 10 + 80 + 5);
    // With the last argument false the plan's counts are ignored and each priced unit is charged
    // once, the same 35 as without a plan.
    EXPECT_EQ(ComputePressCost(daily, *prices, plan.get(), false), 35);
    const TMURPressTitleDaysArr single = {{Title("a"), 0}};
    // The one unit of a takes the plan's 7 insertions, and at a price of 3 they cost 21.
    EXPECT_EQ(ComputePressNOI(single, plan.get()), 7);
    EXPECT_EQ(ComputePressCost(single, *prices, plan.get(), true), 21);

    // Audit: the mean of a title's chosen publication days; titles add up.
    TMURZKDPList records;
    // The records for c include some that must not count: Thursday is not among the chosen days,
    // and the record without a weekday is passed over for c though the same kind is used for a.
    // Their large figures would show at once in the mean.
    AddRecord(records, "c", 0, 300, 200);
    AddRecord(records, "c", 1, 330, 210);
    AddRecord(records, "c", 2, 360, 0);
    AddRecord(records, "c", 3, 999, 999);
    AddRecord(records, "c", -1, 777, 777);
    AddRecord(records, "a", -1, 50, 40);
    AddRecord(records, "b", 0, -5, 0);
    struct TCase {
        TMURPressTitleDaysArr Titles;
        bool Circulation;
        double Sum;
        bool Found;
    };
    // A day with a sales figure of 0 still counts in the divisor, so the sales of c are (200 +
    // 210) / 3. Means are taken per title before adding: c gives 990 / 3 = 330, and with a the sum
    // is 380 in either order. The negative circulation of b counts as no figure, so nothing is
    // found.
    const TCase cases[] = {
        {{{Title("c"), Mon | Tue | Wed}}, true, (300 + 330 + 360) / 3.0, true},
        {{{Title("c"), Mon | Tue | Wed}}, false, (200 + 210) / 3.0, true},
        {{{Title("a"), 0}}, true, 50, true},
        {{{Title("c"), Mon | Tue | Wed}, {Title("a"), 0}}, true, 330 + 50, true},
        {{{Title("a"), 0}, {Title("c"), Mon | Tue | Wed}}, true, 50 + 330, true},
        {{{Title("b"), Mon}}, true, 0, false},
    };
    for (const TCase& c : cases) {
        bool found = false;
        EXPECT_NEAR(SumCirculationAudit(c.Titles, records, c.Circulation, found), c.Sum, 1e-9);
        EXPECT_EQ(found, c.Found);
    }
}

TEST_F(PressElemsTest, SameTitlesComparesWithoutReordering)
{
    // Both hold the same titles in a different order and with day sets that differ as numbers. For
    // b, Mon | Tue equals Mon because b has no Tuesday issue; for a, Monday equals the empty set;
    // for c, the added bit 64 is not a publication day.
    TMURResPressTitles x(Survey, -1, nullptr), y(Survey, -1, nullptr);
    x.Titles = {{Title("c"), Mon | Sat}, {Title("a"), Mon}, {Title("b"), Mon | Tue}};
    y.Titles = {{Title("a"), 0}, {Title("b"), Mon}, {Title("c"), Mon | Sat | 64}};
    // Days outside a title's publication days do not count.
    EXPECT_TRUE(x.SameTitles(y));
    EXPECT_TRUE(x.TableDataInfo_ComparePrivate(y));
    // The order and the Tuesday of b are still there, so the comparison worked without sorting or
    // masking the element itself.
    EXPECT_EQ(TitlesText(x), "c{mon,sat} a{mon} b{mon,tue}");
    // Entry 1 of y is b. Wednesday is one of its publication days, so this difference counts,
    // unlike the Tuesday in x.
    y.Titles[1].Days = Wed;
    EXPECT_FALSE(x.SameTitles(y));
    // Removes c, so y now has fewer titles than x; the lookup of c in y below must then give -1.
    y.Titles.pop_back();
    EXPECT_FALSE(x.SameTitles(y));
    EXPECT_EQ(x.IndexOfTitle(Title("b")), 2);
    EXPECT_EQ(y.IndexOfTitle(Title("c")), -1);
    // Lowering the count keeps the leading entries and drops those behind them.
    x.SetTitleCount(1);
    EXPECT_EQ(TitlesText(x), "c{mon,sat}");
}

TEST_F(PressElemsTest, TitleBlocks)
{
    struct TCase {
        const char* Name;
        const char* Body;
        const char* Titles;
        const char* Messages; // substring, "" for none
    };
    // A title list chooses the publication days of c and b by itself, while a title block takes
    // only the days written in it. Days without an issue are dropped on reading, as Sunday is for
    // c. An error costs the faulty part alone: the known titles around it are still read.
    const TCase cases[] = {
        {"title list", "titleList = c, a, b;", "c{mon:sat} a{} b{mon,wed,fri}", ""},
        // A block without "days" chooses no weekdays (a title's total line), as written.
        {"title blocks", "def title id = c; days = mon, tue, sun; end; def title id = b; end;",
         "c{mon,tue} b{}", ""},
        {"unknown title in a block is dropped", "def title id = zz; end; def title id = a; end;", "a{}",
         "PressNotFound"},
        {"unknown title in the list is dropped", "titleList = a, zz;", "a{}", "PressNotFound"},
        {"unknown key in a title block", "def title id = a; colour = red; end;", "a{}", "UnknownKey"},
        {"missing semicolon", "def title id = a; end def title id = b; end;", "a{} b{}", "InstrSepExpected"},
        // The nested block is reported and skipped; the first title block reads on to the
        // "end" after it.
        {"title block without its end before the next def",
         "def title id = c; def title id = b; end; days = mon, sun; end;", "c{mon}", "UnknownKey"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TQORMsgList messages(100, 100);
        // The first "end;" closes the element's block, the second the surrounding list that
        // ReadDataInfoElems reads.
        auto scanner = ScanText(std::string("def dataInfoPressTitles ") + c.Body + " end; end;", messages);
        TMURResElemList elems;
        ReadDataInfoElems(elems, Survey, *scanner);
        // Even a body with errors must leave exactly one element; the checks below would have
        // nothing to work on otherwise.
        ASSERT_EQ(elems.Count(), 1);
        auto* titles = dynamic_cast<TMURResPressTitles*>(elems.GetElem(0));
        ASSERT_NE(titles, nullptr);
        EXPECT_EQ(TitlesText(*titles), c.Titles);
        const std::string dump = DumpMsgs(messages);
        if (*c.Messages) {
            EXPECT_NE(dump.find(c.Messages), std::string::npos) << dump;
        } else {
            EXPECT_EQ(dump, "");
        }

        // Written and read back: an equal element and the same text.
        std::string out;
        // WriteDef writes the element's block alone, so the closing "end;" of the list is added
        // for reading it back.
        titles->WriteDef(out, 0);
        TQORMsgList again(100, 100);
        auto rescanner = ScanText(out + "end;", again);
        TMURResElemList back;
        ReadDataInfoElems(back, Survey, *rescanner);
        // No message is expected here even for the faulty bodies, because what was unknown was
        // dropped in the first reading and is not written out.
        EXPECT_EQ(DumpMsgs(again), "");
        ASSERT_EQ(back.Count(), 1);
        EXPECT_TRUE(titles->TableDataInfo_ComparePrivate(*back.GetElem(0)));
        std::string rewritten;
        back.GetElem(0)->WriteDef(rewritten, 0);
        // The element comparison ignores order and days without an issue, so equal text is the
        // stricter check of the round trip.
        EXPECT_EQ(rewritten, out);
    }
    TMURResPressTitles c(Survey, -1, nullptr);
    // Thursday is left out, so the days split into a run and a single day: "mon:wed,fri". The
    // expected text also fixes the indent of two spaces and the CRLF line end.
    c.Titles = {{Title("c"), Mon | Tue | Wed | Fri}};
    std::string out;
    c.WriteDef(out, 0);
    EXPECT_NE(out.find("  def title id = c; days = mon:wed,fri; end;\r\n"), std::string::npos) << out;
}

TEST_F(PressElemsTest, IndicatorPlanAndPriceBlocks)
{
    // The indicator block owns what it read; a copy of it owns a copy.
    TQORMsgList messages(100, 100);
    // The second block gives an id without opening "def ind" first, so it must be reported and yet
    // leave an element in its place; the two blocks after it are still read.
    auto scanner = ScanText("def dataInfoPressIndicators def ind id = fd; parameters = 1:2; end; end;"
                            " def dataInfoPressIndicators id = fd; end;"
                            " def dataInfoPressInserts subParIndex = 3; end;"
                            " def dataInfoPressPrices subParIndex = 1; end; end;",
                            messages);
    TMURResElemList elems;
    ReadDataInfoElems(elems, Survey, *scanner);
    ASSERT_EQ(elems.Count(), 4);
    auto* ind = dynamic_cast<TMURResPressInd*>(elems.GetElem(0));
    ASSERT_NE(ind, nullptr);
    ASSERT_NE(ind->Ind(), nullptr);
    EXPECT_EQ(ind->Ind()->GetID(), "fd");
    // The highest frequency asked for is 2 and the limit is one above it, so the contacts 1 and 2
    // have cells of their own and the last cell takes three or more.
    EXPECT_EQ(ind->Selection()->GetFrequencyLimit(), 3);
    // Without "ind" first: reported, no selection.
    EXPECT_EQ(dynamic_cast<TMURResPressInd*>(elems.GetElem(1))->Selection(), nullptr);
    EXPECT_NE(DumpMsgs(messages).find("UnknownKey"), std::string::npos) << DumpMsgs(messages);
    EXPECT_NE(dynamic_cast<TMURResPressInserts*>(elems.GetElem(2)), nullptr);
    EXPECT_NE(dynamic_cast<TMURResPressPrices*>(elems.GetElem(3)), nullptr);

    // CreateCopy returns an owning pointer to the base type. Releasing it into a new unique_ptr of
    // the real type hands the ownership over without a second owner.
    auto copy = std::unique_ptr<TMURResPressInd>(static_cast<TMURResPressInd*>(ind->CreateCopy().release()));
    // Different addresses but an equal comparison: the copy has its own selection with the same
    // content.
    EXPECT_NE(copy->Selection(), ind->Selection());
    EXPECT_TRUE(copy->TableDataInfo_ComparePrivate(*ind));
    std::string out, copyOut;
    ind->WriteDef(out, 0);
    copy->WriteDef(copyOut, 0);
    EXPECT_EQ(out, copyOut);
    EXPECT_NE(out.find("def ind"), std::string::npos) << out;

    // An element made from a parameter refers to its selection; copies share it.
    TMURSubElemPressInd selection(Ind("fdplus"));
    auto made = GetResElemFactory().PressInd(nullptr, &selection);
    auto* madeInd = dynamic_cast<TMURResPressInd*>(made.get());
    ASSERT_NE(madeInd, nullptr);
    EXPECT_EQ(madeInd->Selection(), &selection);
    auto madeCopy = std::unique_ptr<TMURResPressInd>(static_cast<TMURResPressInd*>(madeInd->CreateCopy().release()));
    EXPECT_EQ(madeCopy->Selection(), &selection);
    // The selections are for different indicators, fdplus against fd, so the elements must not
    // compare equal.
    EXPECT_FALSE(madeCopy->TableDataInfo_ComparePrivate(*ind));
    // Read back from its block, the element owns an equal selection.
    std::string block;
    madeInd->WriteDef(block, 0);
    TQORMsgList again(100, 100);
    auto rescanner = ScanText(block + "end;", again);
    TMURResElemList back;
    ReadDataInfoElems(back, Survey, *rescanner);
    ASSERT_EQ(back.Count(), 1);
    // The element read back holds a selection at another address, so this equality can only come
    // from the content.
    EXPECT_TRUE(back.GetElem(0)->TableDataInfo_ComparePrivate(*madeInd));

    // Plans and price lists compare by the sub-parameter GUID.
    auto plan = Plan({{"a", 0, 1}});
    auto inserts = GetResElemFactory().PressInserts(nullptr, plan.get());
    auto* planElem = dynamic_cast<TMURResPressInserts*>(inserts.get());
    ASSERT_NE(planElem, nullptr);
    // One element serves as the other side in all four comparisons, including those with the price
    // list. Only its GUID is changed between them; it has no plan of its own.
    TMURResPressInserts other(Survey, -1, nullptr);
    other.ParSubGUID = plan->GUID;
    EXPECT_TRUE(planElem->TableDataInfo_ComparePrivate(other));
    other.ParSubGUID = CreateGUID();
    EXPECT_FALSE(planElem->TableDataInfo_ComparePrivate(other));
    auto prices = Prices({{"a", 0, 1}});
    auto priced = GetResElemFactory().PressPrices(nullptr, prices.get());
    auto* priceElem = dynamic_cast<TMURResPressPrices*>(priced.get());
    ASSERT_NE(priceElem, nullptr);
    // The element points to the price selection it was made from, so that selection has to live as
    // long as the element is used.
    EXPECT_EQ(priceElem->Prices, prices.get());
    other.ParSubGUID = prices->GUID;
    // The other side is still an element for plans, yet it compares equal to the price element
    // because the GUIDs match.
    EXPECT_TRUE(priceElem->TableDataInfo_ComparePrivate(other));
    other.ParSubGUID = CreateGUID();
    EXPECT_FALSE(priceElem->TableDataInfo_ComparePrivate(other));
}

TEST_F(PressElemsTest, ParametersCreateTheirElements)
{
    TMURParPressTitles titles(Survey);
    auto sub = std::make_unique<TMURSubParPressTitles>(Survey, &titles);
    sub->Elems().AddNew(std::make_unique<TMURSubElemPressTitle>(Title("c")));
    sub->Days = Thu | Fri;
    titles.SubPars().AddNew(std::move(sub));
    // The sub-parameter has one title and two chosen weekdays, Thursday and Friday. Item 2 comes
    // out as the title on Thursday alone, so the items split the chosen days instead of carrying
    // the whole set.
    auto elem = titles.CreateResElemAt(2);
    auto* t = dynamic_cast<TMURResPressTitles*>(elem.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(TitlesText(*t), "c{thu}");
    // The element keeps a link to its parameter and the GUID of the sub-parameter it came from,
    // although its own index stays -1.
    EXPECT_EQ(t->GetPar(), &titles);
    EXPECT_EQ(t->GetIndex(), -1);
    EXPECT_EQ(t->ParSubGUID, titles.SubPars().GetSubPar(0)->GUID);
}
