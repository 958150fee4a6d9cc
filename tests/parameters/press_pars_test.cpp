// Press titles, press indicators and the press insertion plan: items and captions, result
// pairs, sub-totals, reading and writing, frequency limits and the plan that follows the
// titles chosen in the analysis.
#include "parameters/par_list.h"
#include "parameters/press_pars.h"
#include "parameters/rw_object_files.h"
#include "press_fixture.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

namespace {

// A result element standing for the pairs the titles parameter hands out.
class TPairsElem : public TMURResElemBasic {
public:
    TMURResElemFactory::TPressTitleDaysArr Pairs;
};

// Installs a titles factory that records the pairs, restoring the previous one afterwards.
class ScopedPairsFactory {
public:
    // The factory object is shared, so its titles function is saved before the body replaces it.
    // The destructor puts it back, also when a fatal assertion ends the test early.
    ScopedPairsFactory() : Saved_(GetResElemFactory().PressTitles)
    {
        GetResElemFactory().PressTitles = [](TMURPar*, const TMURResElemFactory::TPressTitleDaysArr& pairs) {
            auto elem = std::make_unique<TPairsElem>();
            elem->Pairs = pairs;
            return std::unique_ptr<TMURResElemBasic>(std::move(elem));
        };
    }
    ~ScopedPairsFactory() { GetResElemFactory().PressTitles = Saved_; }

private:
    decltype(TMURResElemFactory::PressTitles) Saved_;
};

// Gives each pair as the title id with its days in braces, such as "c{mon,fri} a{}". "none" means
// that the element is null or of another class; an element without pairs gives an empty text, and
// the test of an empty parameter depends on that difference.
std::string PairsText(const std::unique_ptr<TMURResElemBasic>& elem)
{
    const auto* pairs = dynamic_cast<const TPairsElem*>(elem.get());
    if (!pairs)
        return "none";
    std::string text;
    for (const auto& p : pairs->Pairs)
        text += (text.empty() ? "" : " ") + (p.Title ? p.Title->GetID() : std::string("?")) + "{" +
                DaySetToKeywords(p.Days, ",", ":") + "}";
    return text;
}

std::unique_ptr<TMUVScanner> ScanText(const std::string& text, TQORMsgList& messages)
{
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &messages);
    scanner->NextToken();
    return scanner;
}

// Day-set bits: the day with index n from Monday has the value 1 << n, so Friday is 1 << 4 = 16
// and Sunday 1 << 6 = 64. Calls that take a single day, such as FindPressElem, want the index
// instead.
constexpr TQORDaySet Mon = 1, Tue = 2, Wed = 4, Fri = 16, Sun = 64;

class PressParsTest : public PressSurveyTest {
protected:
    // Reads "def subpar <block> end;" into a new parameter of the class and checks its
    // messages (a substring expected, none if empty) and that its body, written and read
    // again, writes the same; out: the body written.
    template <class TPar>
    std::unique_ptr<TPar> ReadBlock(const char* block, const char* expected, std::string& out)
    {
        TQORMsgList messages(100, 100);
        // The first "end;" closes the sub-parameter and the second one the parameter body.
        auto scanner = ScanText(std::string("def subpar ") + block + " end; end;", messages);
        auto par = std::make_unique<TPar>(Survey);
        par->ReadBody(*scanner, Survey);
        const std::string dump = DumpMsgs(messages);
        if (*expected)
            EXPECT_NE(dump.find(expected), std::string::npos) << dump;
        else
            EXPECT_EQ(dump, "");
        par->WriteBody(out, 0);
        TQORMsgList again(100, 100);
        // WriteBody leaves out the closing "end;", so it is added before reading. The second
        // reading must be free of messages even when the first gave some, because what was not
        // understood is not written.
        auto rescanner = ScanText(out + "end;", again);
        TPar back(Survey);
        back.ReadBody(*rescanner, Survey);
        EXPECT_EQ(DumpMsgs(again), "");
        std::string rewritten;
        back.WriteBody(rewritten, 0);
        EXPECT_EQ(rewritten, out);
        return par;
    }

    // The expected captions are the <ENU> names. This and the factory are members, so both are set
    // up for each test and undone after it.
    ScopedLanguage Language{"ENU"};
    ScopedPairsFactory Factory;
};

} // namespace

// The effective days are the chosen days that the title also has. With Mon | Tue, c has two, so
// when expanded it gives a heading item and one per day; with title a that makes 1 + 3 = 4 items.
// Sunday leaves c none, and Wednesday leaves one, which needs no heading item. An empty choice
// stands for all of the title's days, so c gives 1 + 6 items.
TEST_F(PressParsTest, TitleItemsAreExpandedByEffectiveDays)
{
    struct TCase {
        TQORDaySet Days;
        bool Expansion;
        std::vector<std::string> Captions;
        std::vector<std::string> Pairs;
    };
    // Title a has no weekdays, c appears Monday to Saturday.
    const TCase cases[] = {
        {Mon | Tue, true, {"Title A", "Title C", "Title C (Mon)", "Title C (Tue)"},
         {"a{}", "c{}", "c{mon}", "c{tue}"}},
        {Mon | Tue, false, {"Title A", "Title C"}, {"a{mon,tue}", "c{mon,tue}"}},
        // No effective day: one whole-title item, its item result without the flag carries
        // the day set as stored.
        {Sun, true, {"Title A", "Title C"}, {"a{}", "c{}"}},
        {Sun, false, {"Title A", "Title C"}, {"a{sun}", "c{sun}"}},
        // One effective day: only that day's item.
        {Wed, true, {"Title A", "Title C (Wed)"}, {"a{}", "c{wed}"}},
        {0, true,
         {"Title A", "Title C", "Title C (Mon)", "Title C (Tue)", "Title C (Wed)", "Title C (Thu)",
          "Title C (Fri)", "Title C (Sat)"},
         {"a{}", "c{}", "c{mon}", "c{tue}", "c{wed}", "c{thu}", "c{fri}", "c{sat}"}},
    };
    for (const TCase& c : cases) {
        TMURParPressTitles par(Survey);
        TMURSubParPressTitles& sub = AddTitles(par, {"a", "c"}, c.Days);
        SCOPED_TRACE(DaySetToKeywords(c.Days, ",", ":") + (c.Expansion ? " expanded" : ""));
        // Fatal because the loop indexes the expected lists without a check. Only the captions are
        // counted, so a case needs as many pairs as captions.
        ASSERT_EQ(sub.GetItemCountEx(c.Expansion), static_cast<int>(c.Captions.size()));
        for (int i = 0; i < sub.GetItemCountEx(c.Expansion); ++i) {
            EXPECT_EQ(sub.GetItemCaptionEx(i, c.Expansion), c.Captions[static_cast<std::size_t>(i)]);
            EXPECT_EQ(PairsText(sub.CreateElemResElem(i, c.Expansion)), c.Pairs[static_cast<std::size_t>(i)]);
        }
        EXPECT_EQ(sub.GetItemCaptionEx(sub.GetItemCountEx(c.Expansion), c.Expansion), "");
    }
}

TEST_F(PressParsTest, GroupAndSubTotalElementsAndTheSubTotalShift)
{
    TMURParPressTitles par(Survey);
    TMURSubParPressTitles& first = AddTitles(par, {"c", "a"}, Mon);
    AddTitles(par, {"c", "b"}, Fri);
    first.Grouped = true;
    // A grouped sub-parameter: each title's days AND the day set.
    EXPECT_EQ(PairsText(first.CreateGroupResElem()), "c{mon} a{}");
    // Headings of both sub-parameters, then the second one's day items.
    EXPECT_EQ(par.GetCount(), 4);
    // GetCount counts the grouped first sub-parameter as 1 and the second as 3: its heading, c on
    // Friday and b on Friday. The dims do not count that heading, hence 3 instead of 4.
    EXPECT_EQ(par.GetItemDims(true, false, true).Count, 3);
    EXPECT_EQ(par.GetItemLabelAt(0), first.GetName());

    // The sub-total takes index 0 and moves everything else up by one in both numberings. So b on
    // Friday is item 4 for CreateResElemAt but {3, 0} for CreateResElem, which has no place for
    // the second heading.
    par.SubTotal = true;
    EXPECT_EQ(par.GetCount(), 5);
    EXPECT_EQ(par.GetItemDims(true, false, true).Count, 4);
    EXPECT_EQ(par.GetItemLabelAt(0), "Sub-total");
    EXPECT_EQ(par.GetItemLabel({0, 0}, true, false, false, true, false), "Sub-total");
    EXPECT_EQ(par.GetItemLabelAt(1), first.GetName());
    EXPECT_EQ(par.GetItemLabelAt(2), "Selected titles [2] (Fri)");
    EXPECT_EQ(par.GetItemLabelAt(3), "Title C (Fri)");
    EXPECT_EQ(par.GetItemLabel({2, 0}, true, false, false, true, false), "Title C (Fri)");
    // The union of the effective days, each title once in the order first met.
    EXPECT_EQ(PairsText(par.CreateResElemAt(0)), "c{mon,fri} a{} b{fri}");
    EXPECT_EQ(PairsText(par.CreateResElem({0, 0}, true, true, false)), "c{mon,fri} a{} b{fri}");
    EXPECT_EQ(PairsText(par.CreateResElemAt(4)), "b{fri}");
    EXPECT_EQ(PairsText(par.CreateResElem({3, 0}, true, true, false)), "b{fri}");

    // The sub-total counts even when there is nothing to add up, and its element exists without
    // pairs: the text is empty and not "none".
    TMURParPressTitles empty(Survey);
    empty.SubTotal = true;
    EXPECT_EQ(empty.GetCount(), 1);
    EXPECT_EQ(PairsText(empty.CreateResElemAt(0)), "");
}

TEST_F(PressParsTest, TitlesReadAndWriteTheirDaysOnlyWhenChosen)
{
    struct TCase {
        TQORDaySet Days;
        const char* Written; // "" when no "days" statement
        const char* DefaultName;
    };
    // Mon | Tue | Wed | Fri is written as "mon:wed, fri": a run of three days becomes a range,
    // while Mon | Wed stays a list. The number in brackets in the default name counts titles, not
    // days.
    const TCase cases[] = {
        {0, "", "Selected titles [3]"},
        {Mon | Tue | Wed | Fri, "days = mon:wed, fri;", "Selected titles [3] (Mon:Wed, Fri)"},
        {Mon | Wed, "days = mon, wed;", "Selected titles [3] (Mon, Wed)"},
    };
    for (const TCase& c : cases) {
        TMURParPressTitles par(Survey);
        TMURSubParPressTitles& sub = AddTitles(par, {"a", "b", "c"}, c.Days);
        EXPECT_EQ(sub.GetDefaultName(), c.DefaultName);
        EXPECT_EQ(sub.IsSimple(), c.Days == 0);
        std::string out;
        par.WriteBody(out, 0);
        EXPECT_EQ(out.find("days") != std::string::npos, *c.Written != 0) << out;
        if (*c.Written) {
            EXPECT_NE(out.find(c.Written), std::string::npos) << out;
        }
        EXPECT_NE(out.find("list = a, b, c;"), std::string::npos) << out;

        TQORMsgList messages(100, 100);
        auto scanner = ScanText(out + "end;", messages);
        TMURParPressTitles back(Survey);
        back.ReadBody(*scanner, Survey);
        EXPECT_EQ(DumpMsgs(messages), "");
        ASSERT_EQ(back.SubPars().Count(), 1);
        const auto& backSub = static_cast<const TMURSubParPressTitles&>(*back.SubPars().GetSubPar(0));
        EXPECT_EQ(backSub.Days, c.Days);
        EXPECT_EQ(backSub.GetElemsText(false), "Title A, Title B, Title C");
    }
    // An unknown title in "list" is dropped silently; the others stay.
    TQORMsgList messages(100, 100);
    auto scanner = ScanText("def subpar list = a, zz, c; end; end;", messages);
    TMURParPressTitles par(Survey);
    par.ReadBody(*scanner, Survey);
    EXPECT_EQ(DumpMsgs(messages), "");
    EXPECT_EQ(par.SubPars().GetSubPar(0)->GetElemsText(false), "Title A, Title C");
    EXPECT_EQ(par.SubPars().GetSubPar(0)->GetDefaultName(), "Selected titles [2]");
    // With one title, the default name is the title's own name with the days, not a count.
    TMURParPressTitles one(Survey);
    EXPECT_EQ(AddTitles(one, {"b"}, Wed).GetDefaultName(), "Title B (Wed)");
}

TEST_F(PressParsTest, FrequencyLimits)
{
    struct TCase {
        const char* Ind;
        const char* Codes; // "" for none
        int Limit;
    };
    // For fd the expected limit is the highest code, rounded, plus one: 1:4 gives 4 + 1 = 5. For
    // fdplus it is the lowest code, rounded: 3.5:7 gives 4. Halves go to the even number, so fd
    // gives 2 + 1 = 3 for 2.5 and 4 + 1 = 5 for 3.5. Results are held within 0 to 100. In these
    // cases reach and af give 1, while ar, and fd without codes, give 0.
    const TCase cases[] = {
        {"fd", "1:4", 5},      {"fd", "0", 1},           {"fd", "2.5", 3},
        {"fd", "3.5", 5},      {"fd", "99", 100},        {"fd", "150", 100},
        {"fdplus", "2", 2},    {"fdplus", "2.5", 2},     {"fdplus", "3.5:7", 4},
        {"fdplus", "101", 100}, {"fdplus", "-5", 0},     {"reach", "1", 1},
        {"af", "1:4", 1},      {"af", "", 1},            {"ar", "0:1", 0},
        {"fd", "", 0},
    };
    for (const TCase& c : cases) {
        TMURSubElemPressInd elem(Ind(c.Ind));
        // Dropped first so that a case with "" tests an element with no list at all, whatever the
        // constructor set.
        elem.Codes.reset();
        if (*c.Codes) {
            TQORMsgList messages(100, 100);
            auto scanner = ScanText(std::string(c.Codes) + ";", messages);
            elem.Codes = std::make_unique<TMUVCodeList>();
            ReadCodeList(*elem.Codes, *scanner, &TMUVTokenInstrSep);
        }
        EXPECT_EQ(elem.GetFrequencyLimit(), c.Limit) << c.Ind << " " << c.Codes;
    }
}

TEST_F(PressParsTest, IndicatorBlocks)
{
    struct TCase {
        const char* Name;
        const char* Block;
        const char* Elems;    // ids with codes
        const char* Messages; // substring expected, "" for none
    };
    // Parameters are read for the indicator already named, so those before "id" are lost without a
    // message, and parameters for noi are dropped silently too. An unknown indicator leaves the
    // sub-parameter there with no elements, while an unknown statement costs a message and keeps
    // the element.
    const TCase cases[] = {
        {"id and parameters", "def ind id = fd; parameters = 1:3, 5; end;", "fd[1 : 3, 5]", ""},
        {"parameters before id are skipped", "def ind parameters = 1:3; id = fd; end;", "fd[]", ""},
        {"unknown indicator", "def ind id = nothing; parameters = 1; end;", "", "UnknownKey"},
        {"unknown statement", "def ind id = af; colour = red; end;", "af[]", "UnknownKey"},
        {"no parameters for an indicator without", "def ind id = noi; parameters = 4; end;",
         "noi[]", ""},
        // The range dialog's empty text is an empty list, written so.
        {"an empty list of parameters", "def ind id = fd; parameters = ; end;", "fd[]", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Written back and read again, the elements are equal.
        std::string out;
        auto par = ReadBlock<TMURParPressInds>(c.Block, c.Messages, out);
        ASSERT_EQ(par->SubPars().Count(), 1);
        const auto& sub = static_cast<const TMURSubParPressInds&>(*par->SubPars().GetSubPar(0));
        std::string elems;
        // No list and an empty list both show as "[]"; otherwise the codes appear in their written
        // form, such as "1 : 3, 5".
        for (int i = 0; i < sub.Elems().Count(); ++i)
            elems += sub.GetInd(i)->GetKey() + "[" +
                     (sub.GetInd(i)->Codes ? CodeListToUSAString(*sub.GetInd(i)->Codes) : "") + "]";
        EXPECT_EQ(elems, c.Elems);
    }
    TMURSubParPressInds sub(Survey, nullptr);
    auto fd = std::make_unique<TMURSubElemPressInd>(Ind("fd"));
    fd->Codes = std::make_unique<TMUVCodeList>();
    TQORMsgList messages(100, 100);
    auto scanner = ScanText("1:2;", messages);
    ReadCodeList(*fd->Codes, *scanner, &TMUVTokenInstrSep);
    sub.Elems().AddNew(std::move(fd));
    sub.Elems().AddNew(std::make_unique<TMURSubElemPressInd>(Ind("reach")));
    // With true, the Ex caption uses the nick alone when there is one; the plain caption puts the
    // name after it. Indicator reach has no nick, so its name stands alone.
    EXPECT_EQ(sub.GetItemCaptionEx(0, true), "FD [1 : 2]");
    EXPECT_EQ(sub.GetItemCaption(0), "FD - Frequency [1 : 2]");
    EXPECT_EQ(sub.GetItemCaption(1), "Reach");
}

TEST_F(PressParsTest, ClassAnswersAndRegistration)
{
    // The list starts empty, and then neither the indicators nor the plan are allowed. Adding a
    // titles parameter is what changes both answers.
    TMURParList list(Survey, true);
    EXPECT_FALSE(TMURParPressInds::MetaClass().IsAllowedIn(list));
    EXPECT_FALSE(TMURParInsertsPress::MetaClass().IsAllowedIn(list));
    list.AddPar(std::make_unique<TMURParPressTitles>(Survey));
    EXPECT_TRUE(TMURParPressInds::MetaClass().IsAllowedIn(list));
    EXPECT_TRUE(TMURParInsertsPress::MetaClass().IsAllowedIn(list));
    EXPECT_FALSE(TMURParPressInds::MetaClass().RestrictsRecords());
    EXPECT_FALSE(TMURParPressInds::MetaClass().HasComplexForm());
    EXPECT_FALSE(TMURParInsertsPress::MetaClass().HasComplexForm());
    EXPECT_TRUE(TMURParPressTitles::MetaClass().InheritsFrom(&TMURParDefMedia::MetaClass()));
    RegisterRWObjectClasses();
    EXPECT_EQ(FindRWObjectClass("pressTitles"), &TMURParPressTitles::MetaClass());
    EXPECT_EQ(FindRWObjectClass("pressInds"), &TMURParPressInds::MetaClass());
    EXPECT_EQ(FindRWObjectClass("parInserts"), &TMURParInsertsPress::MetaClass());
}

// The plan follows the titles chosen in the analysis.
TEST_F(PressParsTest, PlanFollowsTheChosenTitles)
{
    TMURParList list(Survey, true);
    auto* titles = static_cast<TMURParPressTitles*>(list.AddPar(std::make_unique<TMURParPressTitles>(Survey)));
    TMURSubParPressTitles& ab = AddTitles(*titles, {"a", "b"}, Wed | Fri);
    auto* plan = static_cast<TMURParInsertsPress*>(list.AddPar(std::make_unique<TMURParInsertsPress>(Survey)));
    // The test changes titles and days directly in the objects, so the list has to be told after
    // each change before the plan is looked at.
    list.NotifyParListChanged();

    auto planText = [&] {
        std::string text;
        const auto& sub = static_cast<const TMURSubParInsertsPress&>(*plan->SubPars().GetSubPar(0));
        for (int i = 0; i < sub.Elems().Count(); ++i)
            text += (i ? ", " : "") + sub.GetItemCaptionEx(i, true);
        return text;
    };
    ASSERT_EQ(plan->SubPars().Count(), 1);
    EXPECT_EQ(plan->SubPars().GetSubPar(0)->GetName(), "Insertions (1)");
    EXPECT_EQ(planText(), "Title A [0], Title B - Wednesday [0], Title B - Friday [0]");

    // This reference is used again after two more updates, so an update has to change the elements
    // inside the same plan sub-parameter and not replace it.
    auto& sub = static_cast<TMURSubParInsertsPress&>(*plan->SubPars().GetSubPar(0));
    // 4 is Friday's index, not the bit Fri = 16. The 3 set here has to survive the updates below,
    // which add and remove lines around it.
    sub.FindPressElem(Title("b"), 4)->SetCount(3);
    ab.Days |= Mon;
    list.NotifyParListChanged();
    EXPECT_EQ(planText(), "Title A [0], Title B - Monday [0], Title B - Wednesday [0], Title B - Friday [3]");

    ab.Elems().Delete(0); // title a
    // Title c does not appear on Sunday, so Tue | Sun adds a Tuesday line only. The titles of this
    // second sub-parameter go into the same single plan.
    AddTitles(*titles, {"c"}, Tue | Sun);
    list.NotifyParListChanged();
    EXPECT_EQ(planText(),
              "Title B - Monday [0], Title B - Wednesday [0], Title B - Friday [3], Title C - Tuesday [0]");
    EXPECT_EQ(plan->SubPars().Count(), 1);
    // Titles without weekdays match any day; others only their own.
    EXPECT_EQ(sub.FindPressElem(Title("b"), 1), nullptr);
    EXPECT_EQ(sub.FindPressElem(Title("a"), 0), nullptr);
}

TEST_F(PressParsTest, PlanBlocks)
{
    struct TCase {
        const char* Name;
        const char* Block;
        const char* Plan;
        const char* Messages;
    };
    // Plan gives title, day and count. The day is index 0, Monday, when the statement is absent or
    // its word is unknown, so title a shows "mon" although it has no weekdays. Counts are brought
    // into 0 to 100: 150 becomes 100 and -5 becomes 0. An unknown title costs a message and the
    // line, an unknown statement only the message.
    const TCase cases[] = {
        {"title with a day", "def inserts objectID = b; noi = 4; day = fri; end;", "b fri 4", ""},
        {"title without days", "def inserts objectID = a; noi = 2; end;", "a mon 2", ""},
        {"count above 100", "def inserts objectID = a; noi = 150; end;", "a mon 100", ""},
        {"negative count", "def inserts objectID = c; day = sat; noi = -5; end;", "c sat 0", ""},
        {"unknown day word", "def inserts objectID = c; day = someday; noi = 1; end;", "c mon 1", ""},
        {"unknown title", "def inserts objectID = zz; noi = 1; end;", "", "PressNotFound"},
        {"unknown statement", "def inserts objectID = a; price = 3; end;", "a mon 0", "UnknownKey"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string out;
        auto par = ReadBlock<TMURParInsertsPress>(c.Block, c.Messages, out);
        ASSERT_EQ(par->SubPars().Count(), 1);
        const auto& sub = static_cast<const TMURSubParInsertsPress&>(*par->SubPars().GetSubPar(0));
        std::string plan;
        for (int i = 0; i < sub.Elems().Count(); ++i)
            plan += sub.GetInsert(i)->GetTitle()->GetID() + " " +
                    std::string(QORDayKeywords[sub.GetInsert(i)->Day]) + " " +
                    std::to_string(sub.GetInsert(i)->GetCount());
        EXPECT_EQ(plan, c.Plan);
        // The day is written only for titles with weekdays, so the stored "mon" of title a does
        // not reach the text. The count is tested first because the unknown title leaves no
        // element for GetInsert(0).
        EXPECT_EQ(out.find("day =") != std::string::npos, sub.Elems().Count() > 0 && sub.GetInsert(0)->GetTitle()->Days != 0) << out;
    }
    TMURSubElemInsertsPress elem(0, 0, Title("a"));
    // SetCount itself applies the limits, so they also hold for counts that are not read from a
    // definition.
    elem.SetCount(150);
    EXPECT_EQ(elem.GetCount(), 100);
    elem.SetCount(-5);
    EXPECT_EQ(elem.GetCount(), 0);
}
