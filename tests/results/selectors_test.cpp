// Selectors of table lines on the demo survey: matching a line's elements, lists of the four
// kinds written and read back, and the reading of blocks it does not know.
#include "results/selectors.h"

#include "results/gen_elems.h"

#include "datakit/question_tree.h"
#include "datakit/questions.h"
#include "datakit/responses.h"
#include "datakit/stat_kinds.h"
#include "datakit/survey_info.h"
#include "datakit/waves.h"
#include "demo_survey/demo_survey.h"
#include "deflang/def_scanner.h"
#include "framework/codepage.h"
#include "parameters/demo_survey_suite.h"
#include "parameters/target_group.h"
#include "parameters/target_groups.h"

#include <gtest/gtest.h>

namespace {

// Checks how selectors, lists of result elements that pick out table lines, match a line and come
// back after being written and read. The fixture builds elements from the demo survey and joins
// them into lines; the tests load one line into a selector and compare it with others. For
// reading, text goes through Scan, SkipDefStart passes the opening of a block, and ReadDef or
// ReadDataInfoElems takes the rest up to its end. Messages gather in the list given to Scan and
// are counted after the reading.
class Selectors : public TDemoSurveySuite<300, 200> {
protected:
    // Runs before each test, so RegisterResultElements can be called many times in one process.
    void SetUp() override
    {
        RegisterResultElements();
        TDemoSurveySuite::SetUp();
    }

    // The id must exist in the demo survey, as callers go straight on to the question's responses.
    static TMUZQuestion* Question(const std::string& id) { return Survey->Data()->FindQuestion(id, false); }
    // Response i of the sex question (0 male, 1 female).
    static std::unique_ptr<TMURResElem> Sex(int i)
    {
        TMUZQuestion* sex = Question("sex");
        return std::make_unique<TMURResVarVal>(Survey, sex->Responses().GetResponse(i), nullptr, sex, i, nullptr);
    }
    static std::unique_ptr<TMURResElem> Stat(int i)
    {
        return std::make_unique<TMURResStat>(Survey, Survey->Info()->StatList().GetItem(i), 0, nullptr);
    }
    static std::unique_ptr<TMURResElem> Waves()
    {
        return std::make_unique<TMURResWaves>(Survey, Survey->WaveList()->GetItem(0), -1, nullptr);
    }
    using TLine = std::unique_ptr<TMURResElemList>;
    static TLine List(std::vector<std::unique_ptr<TMURResElem>> elems)
    {
        auto list = std::make_unique<TMURResElemList>(true);
        for (auto& e : elems)
            list->AddNew(std::move(e));
        return list;
    }
    // The elements are taken by value and moved in one by one, because an initializer list would
    // have to copy them and unique_ptr cannot be copied. The fold keeps the order of the
    // arguments, and Line() with none gives an empty line.
    template <class... E>
    static TLine Line(E... elems)
    {
        std::vector<std::unique_ptr<TMURResElem>> v;
        (v.push_back(std::move(elems)), ...);
        return List(std::move(v));
    }
    static std::string Texts(const TQORMsgList& messages)
    {
        std::string text;
        for (int i = 0; i < messages.Count(); ++i)
            text += messages.GetMsg(i)->GetText() + "\n";
        return text;
    }
    // Reads the first token, so the caller can ask for a block or key at once. The scanner goes on
    // reporting to messages during later reads, so that list must outlive it; callers declare it
    // first.
    static std::unique_ptr<TMUVScanner> Scan(const std::string& text, TQORMsgList& messages)
    {
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(Win1250ToUtf8(text), &messages);
        scanner->NextToken();
        return scanner;
    }

};

} // namespace

TEST_F(Selectors, MatchingALine)
{
    TMURTableDataInfo info;
    info.AddElemsFrom(*Line(Sex(1), Stat(1)));
    ASSERT_EQ(info.Elems().Count(), 2);
    // No match gives -1, so a call that left count untouched would fail the checks against 0.
    int count = -1;

    struct Case {
        const char* name;
        TLine line;
        bool matches;
        int count;
    };
    // The selector is response 1 with statistic 1, and count tells how many of its elements were
    // matched, also on failure. With the other response it is 0 although the statistic agrees;
    // with the other statistic it is 1. An element missing from the line does not prevent a match
    // as long as another one is found, but a line with nothing in common fails.
    Case cases[] = {
        {"waves passed over", Line(Waves(), Sex(1), Stat(1)), true, 2},
        {"other response", Line(Waves(), Sex(0), Stat(1)), false, 0},
        {"other statistic", Line(Sex(1), Stat(0)), false, 1},
        {"only unrelated", Line(Waves()), false, 0},
        {"part of the selector", Line(Sex(1)), true, 1},
        {"empty line", Line(), false, 0},
    };
    for (auto& c : cases) {
        EXPECT_EQ(info.Matches(*c.line, count, false), c.matches) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
    }

    // A selector without elements matches only a line that is empty too, and then with a count of
    // 0.
    TMURTableDataInfo empty;
    EXPECT_TRUE(empty.Matches(*Line(), count, false));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(empty.Matches(*Line(Sex(0)), count, false));
}

TEST_F(Selectors, PositionsMappedAndMatchedAt)
{
    TMURTableDataInfo info;
    info.AddElemsFrom(*Line(Sex(1), Stat(1)));
    std::vector<int> positions;
    int count = 0;
    // A line whose statistic comes first and which holds a waves element.
    const TLine line = Line(Stat(1), Waves(), Sex(1));
    // Each entry of positions belongs to a selector element and holds its index in the line. The
    // response is found at index 2 and the statistic at 0, past the waves at 1, which gives 2, 0.
    EXPECT_TRUE(info.MapPositions(*line, positions, count));
    EXPECT_EQ(positions, (std::vector<int>{2, 0}));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(info.MatchesAt(*line, positions, count));
    EXPECT_EQ(count, 2);

    const TLine other = Line(Stat(1), Waves(), Sex(0));
    // MatchesAt compares at the stored places without searching, so positions mapped on one line
    // serve others laid out alike. Here index 2 holds the other response.
    EXPECT_FALSE(info.MatchesAt(*other, positions, count));
    // A failed mapping clears every position to -1, including that of the statistic, which does
    // stand in the line at index 0.
    EXPECT_FALSE(info.MapPositions(*other, positions, count));
    EXPECT_EQ(positions, (std::vector<int>{-1, -1}));

    // Positions outside the line are passed over.
    EXPECT_FALSE(info.MatchesAt(*line, {7, -1}, count));
    EXPECT_EQ(count, 0);
}

TEST_F(Selectors, GroupedSubParameterFollowsItsLine)
{
    TMURParGroups groups(Survey);
    // The new group passes into the ownership of groups, and the plain pointer returned is valid
    // as long as groups is. The expression text needs its closing semicolon for the scanner.
    auto make = [&](const char* expr) {
        auto group = std::make_unique<TMURGroup>(Survey, &groups);
        TQORMsgList msgs;
        auto scanner = Scan(expr, msgs);
        group->Expr().ReadExpr(*scanner, Survey);
        return static_cast<TMURGroup*>(groups.SubPars().AddNew(std::move(group)));
    };
    TMURGroup* grouped = make("sex = female;");
    grouped->Grouped = true;
    TMURGroup* plain = make("sex = female;");
    TMURGroup* other = make("sex = male;");

    // The group shown and the sub-parameter named by ParSubGUID are given separately, so an
    // element can stand on one group while belonging to another.
    auto elem = [&](TMURGroup* group, TMURGroup* guidOf) {
        auto e = std::make_unique<TMURResGroup>(Survey, group, 0, &groups);
        e->ParSubGUID = guidOf->GUID;
        return e;
    };
    int count = 0;
    {
        TMURTableDataInfo info;
        info.AddElemsFrom(*Line(elem(grouped, grouped)));
        // The line now stands on another item of the grouped sub-parameter.
        const TLine line = Line(elem(other, grouped));
        // The match can change the selector. Both elements name the grouped sub-parameter, so the
        // strict match holds although one stands on sex = female and the other on sex = male.
        // Afterwards the selector's element compares equal to the line's, while its ParSubGUID is
        // still the grouped one.
        EXPECT_TRUE(info.Matches(*line, count, false));
        EXPECT_TRUE(info.Elems().GetElem(0)->TableDataInfo_ComparePrivate(*line->GetElem(0)));
        EXPECT_EQ(info.Elems().GetElem(0)->ParSubGUID, grouped->GUID);
    }
    {
        TMURTableDataInfo info;
        info.AddElemsFrom(*Line(elem(plain, plain)));
        // A line of another sub-parameter: only the loose match compares the values.
        EXPECT_FALSE(info.Matches(*Line(elem(plain, other)), count, false));
        // The last argument turns on the loose match, which passes over the differing GUID because
        // both elements stand on the same group. The next line differs in the group as well and
        // fails even so.
        EXPECT_TRUE(info.Matches(*Line(elem(plain, other)), count, true));
        EXPECT_FALSE(info.Matches(*Line(elem(other, other)), count, true));
        // A sub-parameter that is gone: only the loose match compares the values.
        TMURTableDataInfo gone;
        auto e = elem(plain, plain);
        // A fresh GUID belongs to none of the groups made above, which stands for a sub-parameter
        // that no longer exists.
        e->ParSubGUID = CreateGUID();
        gone.AddElemsFrom(*Line(std::move(e)));
        EXPECT_FALSE(gone.Matches(*Line(elem(plain, plain)), count, false));
        EXPECT_TRUE(gone.Matches(*Line(elem(plain, plain)), count, true));
    }
}

TEST_F(Selectors, ListsOfEveryKindReadBackEqual)
{
    TMUZQuestion* tvhours = Question("tvhours");
    // Builds a new line of eight elements at each call, one for each element class used in this
    // test, so the lists and selectors below never share elements.
    auto allElems = [&] {
        return Line(Waves(), Sex(1), Stat(1), std::make_unique<TMURResBase>(Survey, 1, 1, nullptr),
                    std::make_unique<TMURResMargins>(Survey), std::make_unique<TMURResGroup>(Survey, 1, nullptr),
                    std::make_unique<TMURResElemOpt>(Survey, 1, nullptr),
                    std::make_unique<TMURResVarValCode>(Survey, true, 2.0, tvhours->Responses().GetResponse(0),
                                                        nullptr, tvhours, 0, nullptr));
    };
    TMURSortDataInfoList sorts("colSortDataInfo");
    TMURTableDataInfo* added = nullptr;
    // The pointer added receives the entry just made. A list creates entries of its own kind, so
    // the cast must fit the list: sort entries here, chart entries below.
    sorts.AddDataInfo(*allElems(), true, &added);
    static_cast<TMURSortDataInfo*>(added)->SortOrder = 2;
    sorts.AddDataInfo(*Line(Sex(0)), true, &added);
    static_cast<TMURSortDataInfo*>(added)->SortOrder = 1;
    TMURChartDataInfoList charts("rowChartDataInfo");
    charts.AddDataInfo(*allElems(), true, &added);
    static_cast<TMURChartDataInfo*>(added)->HasSeries = true;
    // The line break, the quotes and the >> inside the text must all come back unchanged from the
    // written block.
    static_cast<TMURChartDataInfo*>(added)->SeriesText = "series kind = bar\r\n  title = 'a >> b'";
    charts.AddDataInfo(*Line(Sex(0)), true);

    // ASSERT macros return from the enclosing function without a value, so this lambda has to
    // return void. The second list must be empty and of the same kind as the first.
    auto roundTrip = [&](TMURTableDataInfoList& list, TMURTableDataInfoList& back) {
        std::string text;
        list.WriteDef(text, 0);
        TQORMsgList msgs;
        auto scanner = Scan(text, msgs);
        ASSERT_TRUE(scanner->SkipDefStart(list.Name)) << text;
        back.ReadDef(Survey, *scanner);
        EXPECT_EQ(msgs.Count(), 0) << Texts(msgs) << text;
        ASSERT_EQ(back.Count(), list.Count()) << text;
        for (int i = 0; i < list.Count(); ++i) {
            int count = 0;
            const TMURTableDataInfo& a = *list.GetDataInfo(i);
            TMURTableDataInfo& b = *back.GetDataInfo(i);
            ASSERT_EQ(b.Elems().Count(), a.Elems().Count());
            EXPECT_TRUE(b.Matches(a.Elems(), count, false)) << i;
            // A partial match also answers true, so only the full count shows that each element
            // was found again.
            EXPECT_EQ(count, a.Elems().Count());
        }
        std::string again;
        back.WriteDef(again, 0);
        // Matching looks at the elements alone. Writing the list a second time and comparing the
        // texts also covers the directions and the chart settings.
        EXPECT_EQ(again, text);
    };
    TMURSortDataInfoList sortsBack("colSortDataInfo");
    roundTrip(sorts, sortsBack);
    EXPECT_EQ(sortsBack.GetSortDataInfo(0)->SortOrder, 2);
    EXPECT_EQ(sortsBack.GetSortDataInfo(1)->SortOrder, 1);
    TMURChartDataInfoList chartsBack("rowChartDataInfo");
    roundTrip(charts, chartsBack);
    EXPECT_TRUE(chartsBack.GetChartDataInfo(0)->HasSeries);
    EXPECT_EQ(chartsBack.GetChartDataInfo(0)->SeriesText, "series kind = bar\r\n  title = 'a >> b'");
    EXPECT_FALSE(chartsBack.GetChartDataInfo(1)->HasSeries);

    std::string none;
    // An empty list writes nothing at all, not even an empty block.
    TMURSortDataInfoList("rowSortDataInfo").WriteDef(none, 0);
    EXPECT_EQ(none, "");

    auto copy = sorts.CreateCopy();
    auto& copied = static_cast<TMURSortDataInfoList&>(*copy);
    EXPECT_EQ(copied.Name, "colSortDataInfo");
    EXPECT_EQ(copied.GetSortDataInfo(0)->SortOrder, 2);
    EXPECT_EQ(copied.GetSortDataInfo(0)->Elems().Count(), 8);

    // The plain selector and the optimisation criterion write the same block and read back.
    for (TMURTableDataInfo* info : {static_cast<TMURTableDataInfo*>(new TMURTableDataInfo),
                                    static_cast<TMURTableDataInfo*>(new TMURTableDataInfoMPOpt)}) {
        // The objects in the loop come from plain new, so each is taken into ownership at the
        // start of its round.
        std::unique_ptr<TMURTableDataInfo> owned(info);
        info->AddElemsFrom(*allElems());
        std::string text;
        info->WriteDef(text, 0);
        // Searching backwards from position 0 can only find the text at the very start, so this
        // tests for a prefix.
        EXPECT_EQ(text.rfind("def dataInfo\r\n", 0), 0u) << text;
        TQORMsgList msgs;
        auto scanner = Scan(text, msgs);
        ASSERT_TRUE(scanner->SkipDefStart("dataInfo"));
        auto back = info->Create();
        ReadDataInfoElems(*back, Survey, *scanner);
        EXPECT_EQ(msgs.Count(), 0) << Texts(msgs);
        int count = 0;
        EXPECT_TRUE(back->Matches(info->Elems(), count, false));
        EXPECT_EQ(count, 8);
        // Compares the dynamic types, so both Create and CreateCopy have to keep the kind of the
        // selector; falling back to the plain one would fail for TMURTableDataInfoMPOpt.
        EXPECT_EQ(typeid(*back->CreateCopy()), typeid(*info));
    }
}

TEST_F(Selectors, SortKeysAndUnknownBlocks)
{
    struct Case {
        const char* name;
        const char* body;
        int sortOrder;
        int elems;
        int messages;
    };
    // Each body starts just inside the block, as if its def line had been read. Direction 1 is
    // ascending, 2 descending and 0 none. An unknown word, key or block costs one message and
    // reading goes on: in the last case the ascending inside the unknown block is ignored and the
    // descending after it gives 2.
    const Case cases[] = {
        {"capitals", "sortOrder = DESCENDING;\r\nend;\r\n", 2, 0, 0},
        {"unknown direction", "sortOrder = down;\r\nend;\r\n", 0, 0, 1},
        {"unknown key", "colour = red;\r\nsortOrder = ascending;\r\nend;\r\n", 1, 0, 1},
        // The block's own "end;" must not close the key, nor its keys be taken for the key's.
        {"unknown block", "def dataInfoNothing\r\n  sortOrder = ascending;\r\n  def inner\r\n  end;\r\nend;\r\n"
                          "sortOrder = descending;\r\nend;\r\n", 2, 0, 1},
    };
    for (const auto& c : cases) {
        TQORMsgList msgs;
        // The block added behind the body shows where reading stopped. Ending one end; too early
        // or too late would make SkipDefStart miss it.
        auto scanner = Scan(std::string(c.body) + "def after\r\nend;\r\n", msgs);
        TMURSortDataInfo key;
        ReadDataInfoElems(key, Survey, *scanner);
        EXPECT_EQ(key.SortOrder, c.sortOrder) << c.name;
        EXPECT_EQ(key.Elems().Count(), c.elems) << c.name;
        EXPECT_EQ(msgs.Count(), c.messages) << c.name << "\n" << Texts(msgs);
        EXPECT_TRUE(scanner->SkipDefStart("after")) << c.name;
        // Written and read again, the key sorts as it did: a key without a direction sorts
        // nothing, and must not come back sorting one way.
        std::string text;
        key.WriteDef(text, 0);
        TQORMsgList again;
        auto rescan = Scan(text, again);
        ASSERT_TRUE(rescan->SkipDefStart("sortDataInfo")) << c.name << "\n" << text;
        TMURSortDataInfo back;
        ReadDataInfoElems(back, Survey, *rescan);
        EXPECT_EQ(back.SortOrder, c.sortOrder) << c.name << "\n" << text;
        // Even the key whose direction was not understood must be written in a form that reads
        // back without a message.
        EXPECT_EQ(again.Count(), 0) << c.name << "\n" << Texts(again);
    }
}

TEST_F(Selectors, UnknownBlockInsideAListLeavesTheRestOfTheTable)
{
    // Three blocks are nested here, each with its own end;. If the unknown one were left at the
    // wrong end;, the key would lose its descending direction or the list would stop in the wrong
    // place, and the title behind it could not be read.
    const std::string text =
        "def colSortDataInfo\r\n"
        "  def sortDataInfo\r\n"
        "    def dataInfoFuture\r\n"
        "      sortOrder = ascending;\r\n"
        "    end;\r\n"
        "    sortOrder = descending;\r\n"
        "  end;\r\n"
        "end;\r\n"
        "title = \"next\";\r\n";
    TQORMsgList msgs;
    auto scanner = Scan(text, msgs);
    ASSERT_TRUE(scanner->SkipDefStart("colSortDataInfo"));
    TMURSortDataInfoList list("colSortDataInfo");
    list.ReadDef(Survey, *scanner);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetSortDataInfo(0)->SortOrder, 2);
    EXPECT_EQ(msgs.Count(), 1) << Texts(msgs);
    std::string title;
    EXPECT_TRUE(scanner->ReadString("title", title, false, true));
    EXPECT_EQ(title, "next");
}

TEST_F(Selectors, RemoveUnmatchedAndOrientation)
{
    TMURSortDataInfoList keys("colSortDataInfo");
    for (const int line : {3, -1, 5, 3, 0, 5}) {
        TMURTableDataInfo* added = nullptr;
        keys.AddDataInfo(*Line(), true, &added);
        static_cast<TMURSortDataInfo*>(added)->MatchedLine = line;
    }
    keys.SetOrientation(2);
    keys.RemoveUnmatched();
    ASSERT_EQ(keys.Count(), 2);
    EXPECT_EQ(keys.GetSortDataInfo(0)->MatchedLine, 3);
    EXPECT_EQ(keys.GetSortDataInfo(1)->MatchedLine, 5);
    EXPECT_EQ(keys.GetSortDataInfo(1)->Orientation, 2);
}
