// The media indicator base and the press catalogue: catalogue order, look-ups by identifier
// and class, every kind's class-level answers, dependencies on media-plan cells, parameter
// ranges, copies, the statistic kinds' query and the television/radio "indicators" block.
#include "datakit/media/media_ind.h"
#include "datakit/media/press_inds.h"
#include "datakit/stat_kinds.h"
#include "deflang/def_scanner.h"
#include "deflang/messages.h"
#include "support/lang_fixture.h"
#include "support/msg_dump.h"
#include "support/read_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lists the identifiers in list order without sorting, so comparing the result also checks the
// order. It takes the base list type, so the press catalogue and the small lists of the
// "indicators" block tests both go through it.
std::vector<std::string> CatalogueIDs(const TMUZMediaIndList& list)
{
    std::vector<std::string> ids;
    for (int i = 0; i < list.Count(); ++i)
        ids.push_back(list.GetItem(i)->GetID());
    return ids;
}

// A missing list gives "none" and an existing empty list gives "", so the two cases stay apart.
// Entries are joined by a comma without a space: codes 1 and 3 read "1,3", while one range from 1
// to 10 reads "1 : 10".
std::string CodesText(const TMUVCodeList* codes)
{
    if (!codes)
        return "none";
    std::string s;
    for (int i = 0; i < codes->Count(); ++i)
        s += (i ? "," : "") + codes->Item(i)->AsUSAString();
    return s;
}

} // namespace

TEST(PressCatalogue, HoldsEveryIndicatorInCatalogueOrder)
{
    const TMUZPressIndList list(nullptr);
    const std::vector<std::string> expected = {
        "tom", "spo", "awa", "distrib", "er", "csr", "scr", "rr", "nir", "mnir", "ar", "air",
        "cppg", "cpp", "cppr", "cpper", "cpmg", "cpmr", "cpmer", "cpi", "coi", "noi", "fd",
        "fdplus", "reach", "af", "grp", "gi", "pir", "lir", "nci", "mnci", "rpc", "mrpc",
        "rankinfo", "meanrankinfo", "recommendable", "adverts", "eval", "rankhelpful",
        "meanrankhelpful", "statement_a", "statement_b", "statement_c", "statement_d",
        "statement_e", "statement_f", "statement_g", "statement_h", "statement_i", "statement_j",
        "statement_k", "statement_l", "statement_m", "statement_n", "statement_o", "statement_p",
        "por", "soo", "rdw", "ar2circ", "ar2sales", "circ", "sales"};
    EXPECT_EQ(CatalogueIDs(list), expected);
    // The catalogue holds 64 kinds at positions 0 to 63, so 64 is the first position outside it.
    // This number has to move together with the expected list when a kind is added.
    EXPECT_THROW(list.GetItem(64), EQORException);
}

TEST(PressCatalogue, FindsByExactIdentifierAndExactClass)
{
    TMUZPressIndList list(nullptr);
    EXPECT_EQ(list.FindByID("gi")->GetID(), "gi");
    EXPECT_EQ(list.FindByID("GI"), nullptr);
    // A prefix is no match either, although "grp" and "gi" both begin with it.
    EXPECT_EQ(list.FindByID("g"), nullptr);

    // Base classes find nothing although their descendants are present.
    EXPECT_EQ(list.FindByClass(TMUZPressInd_Pct::StaticClass()), nullptr);
    // The sixteen statement kinds share this base, yet asking for the base gives null. Code that
    // wants a whole family has to ask for the concrete classes one by one.
    EXPECT_EQ(list.FindByClass(TMUZPressInd_Statements::StaticClass()), nullptr);
    EXPECT_EQ(list.FindByClass(TMUZPressInd_StatementC::StaticClass())->GetID(), "statement_c");
    EXPECT_EQ(list.FindByClass(TMUZPressInd_GRP::StaticClass())->GetID(), "grp");

    // "ar" and "air" are two entries of one class. The look-up by class answers the first in
    // catalogue order, so "air" comes up once "ar" is gone.
    TMUZMediaInd* ar = list.FindByClass(TMUZPressInd_AR::StaticClass());
    ASSERT_NE(ar, nullptr);
    EXPECT_EQ(ar->GetID(), "ar");
    // This destroys the indicator, so the pointer must not be used after this point.
    list.RemoveAndFree(ar);
    EXPECT_EQ(list.FindByClass(TMUZPressInd_AR::StaticClass())->GetID(), "air");
}

// Every identifier of the catalogue with the answers of its kind.
TEST(PressCatalogue, EveryKindAnswersItsClassLevelQuestions)
{
    // The group captions in the rows are the English ones and depend on the application language,
    // so the language is fixed before Groups is asked.
    ScopedLanguage enu("enu");
    // One row stands for the kinds that give the same answers. A kind that differs in a single
    // flag, caption, format or extra letter needs a row of its own.
    struct Row {
        std::vector<const char*> ids;
        // ByResp, Est, PctCalcs, Means, ShowsPctSign, HasParams, then "|", then
        // DefaultIndependentColumns, UsesDays, UsesNOI, generates questions.
        const char* flags;
        // A kind can belong to several groups, and their captions are then joined by a comma
        // without a space, as for "ar" with "Main,Media-plan".
        const char* groups;
        const char* format; // for 3 decimals
        // Further answers that differ from the common ones: P press media-plan context,
        // c not continuous, m parameters not mergeable, d default parameters,
        // z needs distribution data, k shown in thousands.
        const char* extra;
    };
    // Reading "FTTTTF|TTTT" for "ar": not by respondent, estimated, percent, mean, percent sign,
    // no parameters; then independent columns, days, insertions and generated questions. The
    // format column shows which kinds honour the three decimals asked for: "%1.3f" does, while the
    // cost kinds stay at "%1.2n", "gi" at "%1.0n" and "noi" at "%1.0f".
    const std::vector<Row> rows = {
        {{"tom", "spo", "awa", "er", "csr", "scr", "rr", "lir"}, "TTTFTF|FFFT", "Main", "%1.3f", ""},
        {{"distrib", "recommendable"}, "TTTFTF|FFFT", "Auxiliary", "%1.3f", ""},
        {{"pir", "adverts", "eval", "por", "soo"}, "TTTFTT|TFFT", "Auxiliary", "%1.3f", ""},
        {{"statement_a", "statement_b", "statement_c", "statement_d", "statement_e",
          "statement_f", "statement_g", "statement_h", "statement_i", "statement_j",
          "statement_k", "statement_l", "statement_m", "statement_n", "statement_o",
          "statement_p"},
         "TTTFTT|TFFT", "Statements", "%1.3f", ""},
        {{"rdw"}, "TTTFTT|TTFT", "Main", "%1.3f", ""},
        {{"nir", "nci", "rpc", "rankinfo", "rankhelpful"}, "TTTFTT|TFFT", "Auxiliary", "%1.3f", ""},
        {{"mnir", "mnci", "mrpc", "meanrankinfo", "meanrankhelpful"}, "FFFTFF|TFFF", "Auxiliary",
         "%1.3f", ""},
        {{"ar", "air"}, "FTTTTF|TTTT", "Main,Media-plan", "%1.3f", ""},
        {{"grp"}, "FTTTFF|TTTF", "Media-plan", "%1.3f", "P"},
        {{"gi"}, "FTFTFF|TTTF", "Media-plan", "%1.0n", "Pk"},
        {{"cppg", "cpp", "cpmg"}, "FFFTFF|TTTF", "Media-plan", "%1.2n", "P"},
        {{"ar2circ", "ar2sales"}, "FTFTFF|TTTF", "ZKDP", "%1.3n", "z"},
        {{"circ", "sales"}, "FFFFFF|FFFF", "ZKDP", "%1.0n", "z"},
        {{"cpi", "coi"}, "FFFFFF|FTFF", "Media-plan", "%1.2n", "P"},
        {{"noi"}, "FFFFFF|FTFF", "Media-plan", "%1.0f", "Pc"},
        {{"fd"}, "FTTFTT|TTFF", "Media-plan", "%1.3f", "P"},
        {{"fdplus"}, "FTTFTT|TTFF", "Media-plan", "%1.3f", "Pm"},
        {{"reach"}, "FTTFTF|TTFF", "Media-plan", "%1.3f", "Pmd"},
        {{"af"}, "FFFTFF|TTFF", "Media-plan", "%1.3f", "P"},
        {{"cppr", "cpmr"}, "FFFFFF|TTFF", "Media-plan", "%1.2n", "Pmd"},
        {{"cpper", "cpmer"}, "FFFFFT|TTFF", "Media-plan", "%1.2n", "Pm"},
    };
    const TMUZPressIndList list(nullptr);
    // Counts the identifiers checked through the rows. The comparison with the catalogue's size at
    // the end makes the test fail when a kind is added to the catalogue but gets no row here.
    int covered = 0;
    for (const Row& row : rows) {
        for (const char* id : row.ids) {
            SCOPED_TRACE(id);
            ++covered;
            // The look-up returns the base type, while the traits and the column defaults are
            // asked of the press type. An identifier that is not found stays null through the cast
            // and is caught by the next check.
            auto* ind = dynamic_cast<TMUZPressInd*>(list.FindByID(id));
            ASSERT_NE(ind, nullptr);
            auto b = [](bool v) { return v ? 'T' : 'F'; };
            // The braces build the string from eleven single characters: six answers, the bar and
            // four more. Their order has to match the order described for the row's flags, or a
            // correct kind would appear wrong.
            const std::string flags = {b(ind->ByResp()), b(ind->Est()), b(ind->PctCalcs()),
                                       b(ind->Means()), b(ind->ShowsPctSign()), b(ind->HasParams()),
                                       '|', b(ind->DefaultIndependentColumns()), b(ind->UsesDays()),
                                       b(ind->UsesNOI()), b(ind->Traits().GeneratesQuestions)};
            EXPECT_EQ(flags, row.flags);
            EXPECT_EQ(ind->Groups(), row.groups);
            EXPECT_EQ(ind->DisplayFormat(3), row.format);
            const std::string extra = row.extra;
            auto has = [&](char c) { return extra.find(c) != std::string::npos; };
            // Kinds marked P are offered in the media plan in addition to the general context, not
            // instead of it.
            EXPECT_EQ(ind->GetContexts(), has('P') ? "general,press.media.plan" : "general");
            EXPECT_EQ(ind->IsContinuous(), !has('c'));
            EXPECT_EQ(ind->CanMergeParams(), !has('m'));
            EXPECT_EQ(ind->DefaultParams(), has('d'));
            // Default parameters consist of the single code 1. The other kinds hold no code list,
            // which CodesText shows as "none".
            EXPECT_EQ(CodesText(ind->DefaultParamCodes.get()), has('d') ? "1" : "none");
            EXPECT_EQ(ind->NeedsDistributionData(), has('z'));
            EXPECT_EQ(ind->InThousands(), has('k'));
            // The field is data that a survey definition can change. Here it still has its
            // starting value, which has to equal the class's default.
            EXPECT_EQ(ind->IndependentColumns, ind->DefaultIndependentColumns() ? 1 : 0);
        }
    }
    EXPECT_EQ(covered, list.Count());
}

TEST(PressCatalogue, GroupCaptionsFollowTheApplicationLanguage)
{
    const TMUZPressIndList list(nullptr);
    // The language is switched after the catalogue has been built, so captions fixed at
    // construction would not follow it. "Media-plan" reads the same in both languages.
    ScopedLanguage plk("plk");
    EXPECT_EQ(list.FindByID("ar")->Groups(), "Główne,Media-plan");
    EXPECT_EQ(list.FindByID("statement_a")->Groups(), "Stwierdzenia");
    EXPECT_EQ(list.FindByID("grp")->Groups(), "Media-plan");
}

TEST(PressCatalogue, DependsOnEditedInsertionsAndCostsAsTheKindSays)
{
    const TMUZPressIndList list(nullptr);
    const TQORClass& noi = TMUZPressInd_NOI::StaticClass();
    const TQORClass& cpi = TMUZPressInd_CPI::StaticClass();
    const TQORClass& coi = TMUZPressInd_COI::StaticClass();
    // The question behind a case: when a cell of the edited kind changes, must the indicator be
    // worked out again, given the number of titles and days in the plan?
    struct Case {
        const char* id;
        const TQORClass* edited;
        int titles, days;
        bool depends;
    };
    // "ar" ignores insertions for 1 title on 1 day but depends on them for 2x1 or 1x2, and never
    // here on costs. "grp" depends on insertions even at 1x1. "cpi" reacts to its own edits only
    // beyond 1x1, while "coi" does not react to its own even at 9x9, and "tom" and "circ" stay
    // independent of the plan.
    const Case cases[] = {
        {"ar", &noi, 1, 1, false}, {"ar", &noi, 2, 1, true},   {"ar", &noi, 1, 2, true},
        {"ar", &cpi, 2, 2, false}, {"ar2sales", &noi, 3, 1, true},
        {"cpi", &cpi, 1, 1, false}, {"cpi", &cpi, 2, 1, true}, {"cpi", &noi, 1, 2, true},
        {"grp", &noi, 1, 1, true}, {"grp", &cpi, 4, 4, false}, {"noi", &noi, 1, 1, true},
        {"reach", &noi, 1, 1, true}, {"af", &cpi, 1, 1, false},
        {"cppg", &cpi, 1, 1, true}, {"cpmer", &noi, 1, 1, true}, {"coi", &coi, 9, 9, false},
        {"tom", &noi, 2, 2, false}, {"circ", &noi, 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " for " + c.edited->Name + " " + std::to_string(c.titles) +
                     "x" + std::to_string(c.days));
        EXPECT_EQ(list.FindByID(c.id)->DependsOnInd(*c.edited, c.titles, c.days), c.depends);
    }
}

TEST(PressCatalogue, NumericParameterRangeFollowsTheKind)
{
    struct Case {
        const char* id;
        const char* codes; // numeric codes given, "" for none
        const char* range;
    };
    // Three outcomes are covered. "fd", "fdplus" and "cpper" turn whatever codes are given into 0
    // to 100, so "2" also gives "0 : 100". "reach" and "cppr" get no range despite codes. "tom"
    // and "nir" take the codes over as they are. Without codes there is no range, whatever the
    // kind.
    const Case cases[] = {
        {"fdplus", "1:10", "0 : 100"}, {"fd", "1:10", "0 : 100"},  {"cpper", "2", "0 : 100"},
        {"reach", "1:10", "none"},   {"cppr", "1:10", "none"}, {"fd", "", "none"},
        {"tom", "1:10", "1 : 10"},     {"nir", "1,3", "1,3"},    {"tom", "", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.codes);
        // Each case gets a fresh catalogue, because setting the codes and the range changes the
        // indicator itself.
        TMUZPressIndList list(nullptr);
        auto* ind = static_cast<TMUZPressInd*>(list.FindByID(c.id));
        // For "" the code list is left null rather than empty, which is the state of an indicator
        // whose definition gives no numeric codes.
        if (*c.codes) {
            TQORMsgList msgs;
            auto scanner = TQORScanner::CreateFromText<TMUVScanner>(c.codes, &msgs);
            // The reader starts from the current token, so the first one has to be fetched before
            // the call.
            scanner->NextToken();
            ind->NumericCodes = std::make_unique<TMUVCodeList>();
            ReadCodeList(*ind->NumericCodes, *scanner, nullptr);
            // A message here would mean that the case's own codes were misread, and the range
            // below would then prove nothing.
            ASSERT_EQ(msgs.Count(), 0);
        }
        ind->SetCodeNumericPar();
        EXPECT_EQ(CodesText(ind->NumericPar.get()), c.range);
    }
}

TEST(PressCatalogue, CopiesKeepTheKindAndTheDataButNotTheResponses)
{
    TMUZPressIndList list(nullptr);
    auto* fdplus = static_cast<TMUZPressInd*>(list.FindByID("fdplus"));
    fdplus->Name = "<PLK>Rozkład<ENU>Distribution";
    fdplus->ColumnMask = "fd_*";
    // The kind starts with 1, so a 0 in the copy shows that the value was carried over and not
    // just set by construction.
    fdplus->IndependentColumns = 0;
    fdplus->NumericCodes = std::make_unique<TMUVCodeList>();
    // SetCodeNumericPar is deliberately not called on the source, which leaves its range null.
    fdplus->NumericCodes->AddNew(std::make_unique<TMUVCodeRange>(1, 10));
    fdplus->ResponseList = std::make_unique<TMUBResponseList>(nullptr, nullptr);
    fdplus->Columns = std::make_unique<TMUBRecsetColList>();
    fdplus->Columns->AddNew(std::make_unique<TMUBRecsetCol>(nullptr, "fd_a", nullptr));

    std::unique_ptr<TMUZPressInd> copy = CopyObject(*fdplus);
    ASSERT_NE(copy, nullptr);
    // Compares addresses: a kind is identified by its one class object, and the copy has to be of
    // the most derived kind although it is made through the press base type.
    EXPECT_EQ(&copy->GetClass(), &TMUZPressInd_FDPlus::StaticClass());
    EXPECT_EQ(copy->GetID(), "fdplus");
    EXPECT_EQ(copy->Name, fdplus->Name);
    EXPECT_EQ(copy->ColumnMask, "fd_*");
    EXPECT_EQ(copy->IndependentColumns, 0);
    EXPECT_EQ(CodesText(copy->NumericCodes.get()), "1 : 10");
    // The source had codes but no range: the copy sets its own range.
    EXPECT_EQ(CodesText(copy->NumericPar.get()), "0 : 100");
    ASSERT_NE(copy->Columns, nullptr);
    EXPECT_EQ(copy->Columns->GetItem(0)->Name(), "fd_a");
    // The copy has a column list of its own. Both indicators hold theirs by unique_ptr, so a
    // shared list would be freed twice.
    EXPECT_NE(copy->Columns.get(), fdplus->Columns.get());
    EXPECT_EQ(copy->ResponseList, nullptr);

    // A kind with default parameters gets them from its own construction.
    std::unique_ptr<TMUZPressInd> reach = CopyObject(*static_cast<TMUZPressInd*>(list.FindByID("reach")));
    EXPECT_EQ(CodesText(reach->DefaultParamCodes.get()), "1");
}

TEST(PressCatalogue, DayQuestionIdentifiersNameTheWeekday)
{
    // Weekdays count from 0 for Monday to 6 for Sunday, and the title's identifier comes last.
    EXPECT_EQ(TMUZPressIndList::GetDayQuestionID(0, "gw"), "airdw.mon.gw");
    EXPECT_EQ(TMUZPressIndList::GetDayQuestionID(6, "t01"), "airdw.sun.t01");
}

TEST(MediaIndStatQuery, StatisticKindsAskTheBoundIndicator)
{
    // The statistic kinds get their answers through a query that is installed globally. It is
    // taken out again at the end, so that later tests do not run with it.
    InstallMediaIndStatQuery();
    const TMUZPressIndList list(nullptr);
    struct Case {
        const char* id;
        const char* format;
        bool pct, sign, mean;
        double value, scaled;
    };
    // Percent kinds are scaled by 100, so 0.25 becomes 25; "gi" is shown in thousands, so 12000
    // becomes 12; a cost stays as it is. "grp" shows that being a percent and showing the sign are
    // separate answers: it is scaled to 50 but has no sign.
    const Case cases[] = {
        {"ar", "%1.2f", true, true, true, 0.25, 25},
        {"grp", "%1.2f", true, false, true, 0.5, 50},
        {"gi", "%1.0n", false, false, true, 12000, 12},
        {"cpp", "%1.2n", false, false, true, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::unique_ptr<TMUZStat> stat = TMUZStatMediaIndRow::Class().CreateStat();
        auto* media = dynamic_cast<TMUZStatMedia*>(stat.get());
        ASSERT_NE(media, nullptr);
        media->SetMediaInd(list.FindByID(c.id));
        EXPECT_EQ(media->GetFormat(2), c.format);
        EXPECT_EQ(media->IsPct(), c.pct);
        EXPECT_EQ(media->ShowsPctSign(), c.sign);
        EXPECT_EQ(media->IsMean(), c.mean);
        double v = c.value;
        // Scales in place, so the case's value is copied first.
        media->ScaleValue(v);
        EXPECT_DOUBLE_EQ(v, c.scaled);
    }
    SetMediaIndStatQuery({});
}

// ---------------------------------------------------------------------------------------
// The television and radio "indicators" block

namespace {

// A plain indicator kind that only overrides PctCalcs.
class TTestInd : public TMUZMediaInd {
public:
    // The percent answer is chosen per object, so one class can stand for both sorts of indicator.
    TTestInd(const std::string& id, bool pct) : TMUZMediaInd(nullptr, nullptr, id), Pct_(pct) {}
    bool ByResp() const override { return true; }
    bool Est() const override { return false; }
    bool PctCalcs() const override { return Pct_; }

private:
    bool Pct_;
};

// Four indicators in a known order, of which "atv" is the one that is no percent. The block tests
// expect the survivors in this order, whatever order the text names them in.
std::unique_ptr<TMUZMediaIndList> TestCatalogue()
{
    auto list = std::make_unique<TMUZMediaIndList>();
    for (const char* id : {"amr", "atv", "shr", "rch"})
        list->AddNew(std::make_unique<TTestInd>(id, std::string(id) != "atv"));
    return list;
}

// Holds the messages together with whether the reading was broken off. Both outlive the scanner,
// so they can be examined after the text has been read.
struct TReadResult {
    TQORMsgList Msgs;
    bool Stopped = false;
};

// The text is what follows the opening of the block, so it has to bring the block's own "end;".
// The position passed in stands for the place where the block began.
void ReadBlock(TMUZMediaIndList& list, const std::string& text, TReadResult& result)
{
    result.Stopped = ReadText(text, result.Msgs, [&](TMUVScanner& scanner) {
        ReadMediaIndicators(nullptr, list, scanner, MakeTextPos(1, 1, 1));
    });
}

} // namespace

TEST(MediaIndicators, BaseAnswersAndPercentSignFollowPctCalcs)
{
    ScopedLanguage enu("enu");
    // The class overrides nothing but three answers, so the rest of what is checked here comes
    // from the base indicator.
    const TTestInd pct("a", true), plain("b", false);
    EXPECT_TRUE(pct.ShowsPctSign());
    EXPECT_FALSE(plain.ShowsPctSign());
    EXPECT_EQ(plain.GetContexts(), "general");
    EXPECT_EQ(plain.Groups(), "Available");
    EXPECT_EQ(plain.DisplayFormat(0), "%1.0f");
    EXPECT_FALSE(plain.HasParams());
    EXPECT_FALSE(plain.Means());
    EXPECT_TRUE(plain.IsContinuous());
    EXPECT_FALSE(plain.DependsOnInd(TMUZPressInd_NOI::StaticClass(), 5, 5));
}

TEST(MediaIndicators, BlockKeepsTheListedIndicatorsAndReportsBadBlocks)
{
    struct Case {
        const char* name;
        const char* text;
        const char* kept;
        const char* msgs;
        const char* amrName;
    };
    // In the first case "RCH" comes before "amr", yet the result is "amr rch": identifiers are
    // matched without regard to case and the catalogue's order wins. A block that is skipped whole
    // adds one message and its keys are not reported again. A missing ";" is reported once for the
    // indicator's end and once for the block's.
    const Case cases[] = {
        {"listed ones stay in catalogue order",
         "def indicator id = RCH; name = \"Reach\"; end;\n"
         "def indicator id = amr; name = \"AMR\"; nick = \"A\"; info = \"x\"; end;\nend;",
         "amr rch", "", "AMR"},
        {"a block without id first is skipped whole",
         "def indicator name = \"AMR\"; id = amr; end;\ndef indicator id = shr; end;\nend;", "shr",
         "IndIDExpected", ""},
        {"an unknown identifier is skipped whole",
         "def indicator id = xyz; name = \"X\"; end;\ndef indicator id = atv; end;\nend;", "atv",
         "UnknownIndID", ""},
        {"nested blocks and unknown keys are reported",
         "def indicator id = amr; def foo x = 1; end; colour = 1; name = \"AMR\"; end;\nend;",
         "amr", "UnexpectedDef UnknownKey", "AMR"},
        {"blocks other than indicator are skipped whole",
         "def station id = 1; end; foo = 1;\ndef indicator id = amr; end;\nend;", "amr",
         "UnknownKey UnknownKey", ""},
        {"a missing separator after end", "def indicator id = amr; end\nend", "amr",
         "InstrSepExpected InstrSepExpected", ""},
        {"an empty block removes every indicator", "end;", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reading removes the indicators that the block does not list, so a catalogue cannot be
        // used for a second case.
        auto list = TestCatalogue();
        TReadResult result;
        ReadBlock(*list, c.text, result);
        EXPECT_FALSE(result.Stopped);
        std::string kept;
        for (const std::string& id : CatalogueIDs(*list))
            kept += (kept.empty() ? "" : " ") + id;
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(MsgNames(result.Msgs), c.msgs);
        // The name is compared only where "amr" survived; in the other cases the expected name
        // stands empty and unused.
        if (TMUZMediaInd* amr = list->FindByID("amr")) {
            EXPECT_EQ(amr->Name, c.amrName);
        }
    }
}

TEST(MediaIndicators, EndOfTextInsideTheBlockIsFatal)
{
    // The first text breaks off inside an indicator, the second after a complete indicator but
    // before the end of the block. Both are fatal.
    for (const char* text : {"def indicator id = amr;", "def indicator id = amr; end;"}) {
        SCOPED_TRACE(text);
        auto list = TestCatalogue();
        TReadResult result;
        ReadBlock(*list, text, result);
        EXPECT_TRUE(result.Stopped);
        EXPECT_EQ(MsgNames(result.Msgs), "UnexpectedEOF");
        EXPECT_EQ(list->Count(), 4); // nothing is removed when the block never ends
    }
}
