// Price lists and the prices parameter: unique price names, default prices by day, the three
// blocks read back in both number formats, unknown titles and the prices that follow the
// titles of the analysis.
#include "framework/delphi.h"
#include "framework/random.h"
#include "parameters/par_list.h"
#include "parameters/press_audit.h"
#include "parameters/prices.h"
#include "parameters/rw_object_files.h"
#include "press_fixture.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each weekday is one bit, 1 shifted left by the day number, with Monday as day 0. Saturday is day
// 5, so 1 << 5 gives 32. The calls below that take a single day pass the number, not the bit: 2
// means Wednesday, whose bit is 4.
constexpr TQORDaySet Mon = 1, Tue = 2, Wed = 4, Sat = 32;

// The first token is fetched here because ReadBody starts from the scanner's current token. The
// scanner reports into the caller's list while it reads, so the list has to be declared before the
// scanner and outlive it.
std::unique_ptr<TMUVScanner> ScanText(const std::string& text, TQORMsgList& messages)
{
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &messages);
    scanner->NextToken();
    return scanner;
}

// Sets the language's number format for the duration of a test.
class ScopedNumberFormat {
public:
    ScopedNumberFormat(char decimal, char thousands, char list) : Saved_(GetLangManager().FormatSettings())
    {
        // Only the three separators are replaced in a copy of the saved settings, so the rest of
        // the language's format stays as it was.
        TFormatSettings settings = Saved_;
        settings.DecimalSeparator = decimal;
        settings.ThousandSeparator = thousands;
        settings.ListSeparator = list;
        GetLangManager().SetFormatSettings(settings);
    }
    // Restoring in the destructor also covers a test that an ASSERT leaves early, so the next test
    // does not inherit a foreign separator.
    ~ScopedNumberFormat() { GetLangManager().SetFormatSettings(Saved_); }

private:
    TFormatSettings Saved_;
};

// Gives each test the same three price lists in the survey's own prices object. The lists are
// added as b, c, a, and the expected prices in the tests below (120, 150, 40.5 and 0) come from
// the entries made here.
class PricesTest : public PressSurveyTest {
protected:
    void SetUp() override
    {
        PressSurveyTest::SetUp();
        // The survey's price lists, made by its set-up: b has a default for Monday and
        // Wednesday and another for every day; c one default for every day, a none.
        RegisterRWObjectClasses();
        // AfterOpen is called only when the survey has no global prices yet; GetSurveyPrices then
        // has an object to return.
        if (!Survey->GlobalPrices())
            Survey->AfterOpen();
        Prices = GetSurveyPrices(Survey);
        ASSERT_NE(Prices, nullptr);
        // Assigning an empty object drops whatever lists the survey already holds, so a test sees
        // just the lists added below.
        Prices->AssignContent(TMURPrices(Survey));
        TMURPriceList* b = Prices->AddPriceList(Title("b"));
        // This price covers the same days as the next one but is no default, so a look-up for
        // Monday has to pass over it and answer 120, not 200.
        b->AddNew(std::make_unique<TMURPrice>("Page", Mon | Wed, 200, false));
        b->AddNew(std::make_unique<TMURPrice>("Page, early week", Mon | Wed, 120, true));
        b->AddNew(std::make_unique<TMURPrice>("Page, any day", 0, 150, true));
        TMURPriceList* c = Prices->AddPriceList(Title("c"));
        c->AddNew(std::make_unique<TMURPrice>("Quarter", 0, 40.5, true));
        Prices->AddPriceList(Title("a"))->AddNew(std::make_unique<TMURPrice>("Page", 0, 90));
    }
    void TearDown() override
    {
        // Prices is still null when SetUp stops before or at its assertion, and TearDown runs even
        // then.
        if (Prices)
            Prices->AssignContent(TMURPrices(Survey));
    }
    TMURPrices* Prices = nullptr;

    // As a member it is constructed before SetUp runs, so the set-up already works in this
    // language, and it lasts until after TearDown.
    ScopedLanguage Language{"ENU"};
};

// Formats with default settings rather than the language's, so the text stays the same while a
// ScopedNumberFormat is active: 1234.5 keeps its point even when the language uses a comma.
std::string PricesText(const TMURPriceList& list)
{
    std::string text;
    for (int i = 0; i < list.Count(); ++i)
        text += (i ? "; " : "") + list.GetPrice(i)->Name + "=" + Format("%g", {list.GetPrice(i)->GetPrice()}, TFormatSettings{});
    return text;
}

std::string SubParText(const TMURSubParPrices& sub)
{
    std::string text;
    for (int i = 0; i < sub.Elems().Count(); ++i)
        text += (i ? ", " : "") + sub.GetItemCaption(i);
    return text;
}

} // namespace

TEST_F(PricesTest, AddUniquePriceKeepsNamesUnique)
{
    // A list of its own, independent of the fixture's list for a, so the counts and positions
    // checked below depend on nothing but this test.
    TMURPriceList list(Title("a"));
    list.AddNew(std::make_unique<TMURPrice>("Full page", 0, 90));
    // The two names differ in what stands in the brackets. A number is counted up, so "Ad (9)"
    // leads to "Ad (10)"; a letter is part of the name, so "Ad (x)" gets a new suffix.
    list.AddNew(std::make_unique<TMURPrice>("Ad (9)", 0, 5));
    list.AddNew(std::make_unique<TMURPrice>("Ad (x)", 0, 5));
    list.AddNew(std::make_unique<TMURPrice>("Mon", Mon, 7));

    struct TCase {
        const char* Name;
        TQORDaySet Days;
        // -1 appends a new price at the end; 0 puts it in front of the others.
        int Position;
        double Price;
        const char* Added;  // the name of the price answered
        bool New;
    };
    // The rows share one list and depend on their order. "Full page" at 90 exists, so 100 makes
    // "(1)"; 110 matches neither and makes "(2)"; asking for 100 again finds "(1)", and asking for
    // 90 finds the first price, both without adding anything.
    const TCase cases[] = {
        {"Full page", 0, -1, 100, "Full page (1)", true},
        {"Full page", 0, -1, 110, "Full page (2)", true},
        {"Full page", 0, -1, 100, "Full page (1)", false},
        {"Full page", 0, -1, 90, "Full page", false},
        {"full page", 0, -1, 90, "full page", true},         // names compare with case
        {"Ad (9)", 0, -1, 6, "Ad (10)", true},
        {"Ad (x)", 0, -1, 6, "Ad (x) (1)", true},
        {"Mon", Mon | Tue, 0, 7, "Mon", true},               // other days: another price
        {"Mon", Mon, -1, -3, "Mon (1)", true},               // negative as 0
        {"Mon", Mon, -1, 0, "Mon (1)", false},
    };
    for (const TCase& c : cases) {
        // The count taken before the call tells a newly added price from an existing one that is
        // answered again, which the name alone cannot show.
        const int before = list.Count();
        TMURPrice* price = list.AddUniquePrice(c.Name, c.Days, c.Position, c.Price);
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->Name, c.Added) << c.Name << " " << c.Price;
        EXPECT_EQ(price->Days, c.Days) << c.Name;
        // A price of -3 is kept as 0. That is why the last row, which asks for 0 on the same day,
        // gets the "Mon (1)" made by the row before it.
        EXPECT_EQ(price->GetPrice(), std::max(c.Price, 0.0)) << c.Name;
        EXPECT_EQ(list.Count(), before + (c.New ? 1 : 0)) << c.Name << " " << c.Price;
    }
    // Inserted at the position, else appended.
    EXPECT_EQ(list.GetPrice(0)->Name, "Mon");
    // Two prices are now called "Mon", so the days are needed to tell the inserted one from the
    // one added at the start for Monday only.
    EXPECT_EQ(list.GetPrice(0)->Days, Mon | Tue);
    EXPECT_EQ(list.GetPrice(list.Count() - 1)->Name, "Mon (1)");
}

TEST_F(PricesTest, DefaultPricesByDay)
{
    const TMURPrices& prices = *Prices;
    struct TCase {
        const char* Title;
        int Day;
        const char* Name; // "" for none
    };
    // Day 2 has bit 4, which lies in Mon | Wed (1 + 4 = 5), so the early week price applies. Day 4
    // has bit 16, which does not, so the price for any day applies. Day 9 is no weekday and still
    // gets the price for any day.
    const TCase cases[] = {
        {"b", 0, "Page, early week"}, {"b", 2, "Page, early week"}, {"b", 4, "Page, any day"},
        {"b", 9, "Page, any day"},    {"c", 5, "Quarter"},          {"a", 0, ""},
    };
    for (const TCase& c : cases) {
        const TMURPrice* price = prices.FindDefaultPrice(Title(c.Title), c.Day);
        // A null answer is turned into an empty string, so "no default" can be compared like a
        // name and a failing row does not dereference null.
        EXPECT_EQ(price ? price->Name : std::string(), c.Name) << c.Title << " " << c.Day;
    }
    TMURPrices empty(Survey);
    EXPECT_EQ(empty.FindDefaultPrice(Title("b"), 0), nullptr);
    // Elements take the default of their day, 0 without one.
    EXPECT_EQ(TMURSubElemPrice(&prices, 2, Title("b")).GetPrice(), 120);
    EXPECT_EQ(TMURSubElemPrice(&prices, 4, Title("b")).GetPrice(), 150);
    EXPECT_EQ(TMURSubElemPrice(&prices, 0, Title("a")).GetPrice(), 0);
    // With no prices object the element costs 0, although the survey's list for c has a default of
    // 40.5: an element looks only in the prices it is given.
    EXPECT_EQ(TMURSubElemPrice(nullptr, 0, Title("c")).GetPrice(), 0);
}

// The price lists, a price and the prices parameter are written with a point in either
// number format and read back equal; a negative price reads as 0.
TEST_F(PricesTest, BlocksReadBackInBothNumberFormats)
{
    // Decimal, thousands and list separator, in that order. In the second format the comma is the
    // decimal sign, so a writer or reader that followed the language would be caught by the
    // searches for a point below.
    const char formats[][3] = {{'.', ',', ','}, {',', ' ', ';'}};
    for (const auto& format : formats) {
        SCOPED_TRACE(std::string("decimal separator ") + format[0]);
        ScopedNumberFormat numbers(format[0], format[1], format[2]);

        // The price lists.
        TMURPrices prices(Survey);
        TMURPriceList* list = prices.AddPriceList(Title("b"));
        // The values are picked to show several rules at once: 1234.5 is large enough for a
        // thousands separator to appear, the quotes in the name need escaping, and the days form a
        // run (Monday to Wednesday) plus a single day.
        list->AddNew(std::make_unique<TMURPrice>("Page \"A\"", Mon | Tue | Wed | Sat, 1234.5, true));
        // A name with a line break reads back whole.
        list->AddNew(std::make_unique<TMURPrice>("Half\r\npage", 0, 0.125));
        prices.AddPriceList(Title("c")); // no prices: not written
        std::string out;
        prices.WriteBody(out, 0);
        EXPECT_NE(out.find("price = 1234.50;"), std::string::npos) << out;
        // Prices are written with two decimals, so 0.125 becomes 0.13, and 0.13 is what reads back
        // below.
        EXPECT_NE(out.find("price = 0.13;"), std::string::npos) << out;
        EXPECT_NE(out.find("days = mon:wed, sat;"), std::string::npos) << out;
        EXPECT_EQ(out.find("objectID = c"), std::string::npos) << out;
        TQORMsgList messages(100, 100);
        // WriteBody leaves out the closing "end;" of the block, but ReadBody needs it to know
        // where to stop, so it is added here.
        auto scanner = ScanText(out + "end;", messages);
        TMURPrices back(Survey);
        back.ReadBody(*scanner, Survey);
        EXPECT_EQ(DumpMsgs(messages), "");
        ASSERT_EQ(back.Count(), 1);
        EXPECT_EQ(back.GetPriceList(0)->Title, Title("b"));
        EXPECT_EQ(PricesText(*back.GetPriceList(0)), "Page \"A\"=1234.5; Half\r\npage=0.13");
        EXPECT_EQ(back.GetPriceList(0)->GetPrice(0)->Days, Mon | Tue | Wed | Sat);
        EXPECT_TRUE(back.GetPriceList(0)->GetPrice(0)->Default);
        EXPECT_FALSE(back.GetPriceList(0)->GetPrice(1)->Default);
        std::string again;
        back.WriteBody(again, 0);
        // Writing what was read must give the same text. This holds although 0.125 was rounded the
        // first time, because 0.13 is not changed by rounding again.
        EXPECT_EQ(again, out);
        // A copy holds copies of the lists.
        auto copy = CopyObject(back);
        ASSERT_EQ(copy->Count(), 1);
        // The pointers must differ while the titles and prices agree; a shared list would let a
        // change to the copy reach the object it was made from.
        EXPECT_NE(copy->GetPriceList(0), back.GetPriceList(0));
        EXPECT_EQ(copy->GetPriceList(0)->Title, Title("b"));
        EXPECT_EQ(PricesText(*copy->GetPriceList(0)), PricesText(*back.GetPriceList(0)));
        // Shown with the language's separators.
        EXPECT_EQ(list->GetPrice(0)->FormatPrice(GetLangManager().FormatSettings()),
                  std::string("1") + format[1] + "234" + format[0] + "50");

        // Prices of the parameter, one with a day, one read from a nested price block.
        TMURParPrices par(Survey);
        auto sub = std::make_unique<TMURSubParPrices>(Survey, &par);
        // Without a prices object the element has no default to take, so its price is the one set
        // by hand. 99.999 is rounded to 100.00 on writing and therefore comes back as 100.
        auto elem = std::make_unique<TMURSubElemPrice>(nullptr, 2, Title("b"));
        elem->SetPrice(99.999);
        sub->Elems().AddNew(std::move(elem));
        sub->Elems().AddNew(std::make_unique<TMURSubElemPrice>(nullptr, 0, Title("a")));
        par.SubPars().AddNew(std::move(sub));
        std::string parOut;
        par.WriteBody(parOut, 0);
        EXPECT_NE(parOut.find("price = 100.00;"), std::string::npos) << parOut;
        EXPECT_NE(parOut.find("day = wed;"), std::string::npos) << parOut;
        EXPECT_EQ(parOut.find("day = mon;"), std::string::npos) << parOut; // a has no weekdays
        // A second selection in hand-written text, to be read after the written one. Its first
        // element has a negative price; its second gives the price in a nested block instead of a
        // plain statement.
        const std::string extra = "def subpar def parPrice objectID = c; day = tue; price = -5; end; "
                                  "def parPrice objectID = c; day = fri; def price name = \"x\"; price = 7.5; "
                                  "end; end; end; ";
        TQORMsgList parMessages(100, 100);
        auto parScanner = ScanText(parOut + extra + "end;", parMessages);
        TMURParPrices parBack(Survey);
        parBack.ReadBody(*parScanner, Survey);
        EXPECT_EQ(DumpMsgs(parMessages), "");
        ASSERT_EQ(parBack.SubPars().Count(), 2);
        const auto& first = static_cast<const TMURSubParPrices&>(*parBack.SubPars().GetSubPar(0));
        ASSERT_EQ(first.Elems().Count(), 2);
        EXPECT_EQ(first.GetPriceElem(0)->GetPrice(), 100);
        EXPECT_EQ(first.GetPriceElem(0)->Day, 2);
        EXPECT_EQ(first.GetPriceElem(1)->Title, Title("a"));
        const auto& second = static_cast<const TMURSubParPrices&>(*parBack.SubPars().GetSubPar(1));
        ASSERT_EQ(second.Elems().Count(), 2);
        EXPECT_EQ(second.FindPrice(Title("c"), 1)->GetPrice(), 0); // -5 in the file
        EXPECT_EQ(second.FindPrice(Title("c"), 4)->GetPrice(), 7.5);
        // The look-up goes by title and day together: c has elements for days 1 and 4 only, so day
        // 0 finds nothing rather than another day's price.
        EXPECT_EQ(second.FindPrice(Title("c"), 0), nullptr);
        std::string parAgain;
        parBack.WriteBody(parAgain, 0);
        // The second selection makes the new text longer, so only its beginning, as long as the
        // first output, is compared.
        EXPECT_EQ(parAgain.substr(0, parOut.size()), parOut);
        EXPECT_NE(parAgain.find("price = 0.00;"), std::string::npos) << parAgain;
    }
}

TEST_F(PricesTest, UnknownTitlesAreReportedAndLeftOut)
{
    TQORMsgList messages(100, 100);
    // The lists try three things: an unknown title, a default index that precedes the prices it
    // refers to along with an unknown key, and an index beyond the only price.
    auto scanner = ScanText("def priceList objectID = zz; def price name = \"P\"; price = 1; end; end;"
                            " def priceList objectID = a; default = 1; colour = red;"
                            " def price name = \"P\"; price = 1; end; def price name = \"Q\"; price = 2; end; end;"
                            " def priceList objectID = c; default = 5; def price name = \"R\"; price = 3; end; end;"
                            " end;",
                            messages);
    TMURPrices prices(Survey);
    prices.ReadBody(*scanner, Survey);
    const std::string dump = DumpMsgs(messages);
    EXPECT_NE(dump.find("PressNotFound"), std::string::npos) << dump;
    EXPECT_NE(dump.find("UnknownKey"), std::string::npos) << dump;
    // The block for zz is skipped with everything in it, so a and c move up to positions 0 and 1.
    ASSERT_EQ(prices.Count(), 2);
    EXPECT_EQ(prices.GetPriceList(0)->Title, Title("a"));
    // The old default index marks the price at that position, when there is one.
    EXPECT_FALSE(prices.GetPriceList(0)->GetPrice(0)->Default);
    // The index counts from 0, so 1 marks "Q". It stands before the prices in the text and can be
    // applied only once they are there.
    EXPECT_TRUE(prices.GetPriceList(0)->GetPrice(1)->Default);
    EXPECT_FALSE(prices.GetPriceList(1)->GetPrice(0)->Default);

    TQORMsgList parMessages(100, 100);
    auto parScanner = ScanText("def subpar def parPrice objectID = zz; price = 1; end;"
                               " def parPrice objectID = a; price = 2; end; end; end;",
                               parMessages);
    TMURParPrices par(Survey);
    par.ReadBody(*parScanner, Survey);
    EXPECT_NE(DumpMsgs(parMessages).find("PressNotFound"), std::string::npos) << DumpMsgs(parMessages);
    // The selection itself stays even though one of its two elements was dropped.
    ASSERT_EQ(par.SubPars().Count(), 1);
    ASSERT_EQ(par.SubPars().GetSubPar(0)->Elems().Count(), 1);
    // A title identifier makes an element at the default price; an unknown one none.
    TMURSubParPrices sub(Survey, &par);
    EXPECT_EQ(sub.CreateElem("zz"), nullptr);
    auto elem = sub.CreateElem("c");
    ASSERT_NE(elem, nullptr);
    EXPECT_EQ(static_cast<TMURSubElemPrice&>(*elem).GetPrice(), 40.5);
}

// The prices follow the titles of the analysis; prices adjusted in the analysis stay.
TEST_F(PricesTest, PricesFollowTheChosenTitles)
{
    TMURParList list(Survey, true);
    // The prices parameter is allowed only once the list has a titles parameter to follow, hence
    // the same check again after the titles are added.
    EXPECT_FALSE(TMURParPrices::MetaClass().IsAllowedIn(list));
    auto* titles = static_cast<TMURParPressTitles*>(list.AddPar(std::make_unique<TMURParPressTitles>(Survey)));
    EXPECT_TRUE(TMURParPrices::MetaClass().IsAllowedIn(list));
    TMURSubParPressTitles& chosen = AddTitles(*titles, {"a", "c"}, Mon | Tue);
    auto* prices = static_cast<TMURParPrices*>(list.AddPar(std::make_unique<TMURParPrices>(Survey)));

    // The steps build on each other: each Change works on the state left by the step before, and
    // Prices is the full text expected afterwards.
    struct TStep {
        const char* Name;
        std::function<void()> Change;
        const char* Prices;
    };
    // Fetches the selection anew on each call, so no reference to it is held across
    // NotifyParListChanged.
    auto sub = [&]() -> TMURSubParPrices& { return static_cast<TMURSubParPrices&>(*prices->SubPars().GetSubPar(0)); };
    // Title a has no weekdays and gives one element without a day, at 0 because its list has no
    // default. Title c gives one element per chosen day, each at its default of 40.5.
    const TStep steps[] = {
        {"titles a and c on Monday and Tuesday", [] {},
         "Title A [0.00], Title C - Mon [40.50], Title C - Tue [40.50]"},
        {"an adjusted price stays; Saturday comes after Tuesday",
         [&] {
             sub().FindPrice(Title("c"), 1)->SetPrice(12);
             chosen.Days |= Sat;
         },
         "Title A [0.00], Title C - Mon [40.50], Title C - Tue [12.00], Title C - Sat [40.50]"},
        {"Wednesday goes between Tuesday and Saturday",
         [&] { chosen.Days |= Wed; },
         "Title A [0.00], Title C - Mon [40.50], Title C - Tue [12.00], Title C - Wed [40.50], "
         "Title C - Sat [40.50]"},
        {"a and Monday removed, b added with all its days",
         [&] {
             // Dropping Monday removes c's Monday element but must leave the 12 set for Tuesday.
             // Title b is added with days 0, which stands for all its own days: Monday and
             // Wednesday at 120, Friday at 150.
             chosen.Elems().Delete(0);
             chosen.Days = TQORDaySet(Tue | Wed | Sat);
             AddTitles(*titles, {"b"}, 0);
         },
         "Title C - Tue [12.00], Title C - Wed [40.50], Title C - Sat [40.50], Title B - Mon [120.00], "
         "Title B - Wed [120.00], Title B - Fri [150.00]"},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Change();
        // The steps change the titles directly, so the prices parameter learns of it only through
        // this call; without it the old elements would still be compared.
        list.NotifyParListChanged();
        ASSERT_EQ(prices->SubPars().Count(), 1);
        EXPECT_EQ(prices->SubPars().GetSubPar(0)->GetName(), "Prices (1)");
        EXPECT_EQ(SubParText(sub()), step.Prices);
    }
    // A price selection is one item, whose element is the factory's.
    EXPECT_FALSE(sub().IsSplittable());
    EXPECT_EQ(prices->GetCount(), 1);
    EXPECT_EQ(prices->GetItemLabelAt(0), "Prices (1)");
}

TEST_F(PricesTest, RandomPricesAndRegistration)
{
    // The generator is shared by the whole program. The fixed seed makes the run repeatable, and
    // the old one is put back after the loop, which uses only EXPECT and so is not left early by a
    // failed check.
    const std::int32_t seed = GetDefaultRandGen().GetSeed();
    GetDefaultRandGen().SetSeed(7);
    TMURParPrices par(Survey);
    for (int i = 0; i < 20; ++i) {
        auto sub = par.CreateSubPar(true);
        for (int k = 0; k < sub->Elems().Count(); ++k) {
            const auto& elem = static_cast<const TMURSubElemPrice&>(*sub->Elems().GetElem(k));
            EXPECT_GE(elem.GetPrice(), 1);
            EXPECT_LT(elem.GetPrice(), 101);
            // An element for a title without weekdays must keep day 0; other days make sense only
            // for a title that has weekdays.
            EXPECT_TRUE(elem.Title->Days != 0 || elem.Day == 0);
        }
    }
    GetDefaultRandGen().SetSeed(seed);
    // SetUp has already registered the classes, so this also shows that a second registration
    // leaves the look-ups by block name working.
    RegisterRWObjectClasses();
    EXPECT_EQ(FindRWObjectClass("parPriceList"), &TMURParPrices::MetaClass());
    EXPECT_EQ(FindRWObjectClass("priceLists"), &TMURPrices::MetaClass());
    EXPECT_EQ(FindRWObjectClass("zkdp"), &TMURZKDP::MetaClass());
    EXPECT_FALSE(TMURParPrices::MetaClass().HasComplexForm());
}

// A price or a default index that cannot be read costs its own message only: the statements
// after it, the price list's other prices and the lists after it are read.
TEST_F(PricesTest, ABadValueCostsOneMessage)
{
    const struct {
        const char* Name;
        const char* Statement;
    } cases[] = {
        {"a word for a price", "price = x;"},
        {"binary data for a price", "price = $000000000000F03F;"},
        {"no price", "price = ;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TQORMsgList messages(100, 100);
        // Each text holds two bad values: the price of "P" in the first list and the default index
        // in the second. The name follows the bad price in the same block, so finding "P" shows
        // that reading went on after the semicolon.
        auto scanner = ScanText(std::string("def priceList objectID = a; def price ") + c.Statement +
                                    " name = \"P\"; end; def price name = \"Q\"; price = 2; end; end;"
                                    " def priceList objectID = c; default = x;"
                                    " def price name = \"R\"; price = 3; end; end; end;",
                                messages);
        TMURPrices prices(Survey);
        prices.ReadBody(*scanner, Survey);
        EXPECT_EQ(messages.Count(), 2) << DumpMsgs(messages);
        ASSERT_EQ(prices.Count(), 2);
        // A price that could not be read stays at 0, and its entry remains in the list.
        EXPECT_EQ(PricesText(*prices.GetPriceList(0)), "P=0; Q=2");
        EXPECT_EQ(PricesText(*prices.GetPriceList(1)), "R=3");
    }
}
