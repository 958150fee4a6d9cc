// Press-circulation audit data: the lookups, the "zkdp" definition through a definitions file
// and the records dropped when they do not resolve to the survey.
#include "parameters/press_audit.h"
#include "parameters/rw_object_files.h"
#include "press_fixture.h"

#include <gtest/gtest.h>

namespace {

// Weekday indexes counted from Monday = 0, as FindDay, FindElemForDay and Weekday() use them. They
// are not day-set bits, where Tuesday would be 2 and Thursday 8.
constexpr int Mon = 0, Tue = 1, Thu = 3;

// The press survey with distribution data and two regions.
TSurveyFileData AuditSurveyData()
{
    TSurveyFileData data = PressSurveyData();
    // This must match the fixture's definition text character for character. If it does not, find
    // gives npos and replace throws std::out_of_range, so a change of spacing there stops the
    // whole suite.
    const std::string from = "hook = media; distributionData = 0;";
    const std::size_t at = data.DefinitionText.find(from);
    data.DefinitionText.replace(at, from.size(),
                                "hook = media; distributionData = 1;\r\n"
                                "  def regions def region id = north; name = \"N\"; end;"
                                " def region id = south; name = \"S\"; end; end;");
    return data;
}

class PressAuditTest : public TSuiteSurveyTest<PressAuditTest> {
protected:
    // The checks go from the survey to its press section to the regions because the helpers below
    // dereference these without a check. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(OpenOnce("audit.wsv", AuditSurveyData));
        ASSERT_NE(GetSurveyPress(Survey), nullptr) << DumpMsgs(*Messages);
        ASSERT_NE(GetSurveyPress(Survey)->PressRegions(), nullptr) << DumpMsgs(*Messages);
    }
    static TMUZPressTitle* Title(const std::string& id)
    {
        return dynamic_cast<TMUZPressTitle*>(
            GetSurveyPress(Survey)->PressRoot().FindObject(DataClassOf<TMUZPressTitle>(), id));
    }
    static TMUZWave* Wave() { return Survey->WaveList()->GetItem(0); }
    static TMUZRegion* Region(const std::string& id) { return GetSurveyPress(Survey)->PressRegions()->FindByID(id); }

    // A record of the title (day -1: none; region empty: none).
    static TMURZKDPElem* Add(TMURZKDP& zkdp, const char* title, int day, const char* region, int circulation,
                             int issues, int sales)
    {
        auto elem = std::make_unique<TMURZKDPElem>();
        elem->Title = Title(title);
        elem->Wave = Wave();
        // The day is looked up among the title's own days, so the title must exist whenever a day
        // is given; a null title would be dereferenced here.
        elem->Day = day >= 0 ? elem->Title->GetDays().FindDay(day) : nullptr;
        elem->Region = *region ? Region(region) : nullptr;
        elem->Circulation = circulation;
        elem->Issues = issues;
        elem->Sales = sales;
        return zkdp.Elems().AddNew(std::move(elem));
    }

    // The "zkdp" body read from the text (the end of the block appended).
    static std::unique_ptr<TMURZKDP> Read(const std::string& body, TQORMsgList& messages)
    {
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(body + " end;", &messages);
        // ReadBody is given a scanner that already stands on the first token of the body, so one
        // token is read ahead. The scanner reports into the caller's list, which has to outlive
        // it.
        scanner->NextToken();
        auto zkdp = std::make_unique<TMURZKDP>(Survey);
        zkdp->ReadBody(*scanner, Survey);
        return zkdp;
    }
};

} // namespace

TEST_F(PressAuditTest, LookupsAnswerTheFirstQualifyingRecord)
{
    // The order of adding matters, because a lookup gives back the first record that qualifies.
    // Each record of c fails some lookup by its day, its region or a zero count.
    TMURZKDP zkdp(Survey);
    // c appears Monday to Saturday, a on no particular weekday.
    TMURZKDPElem* whole = Add(zkdp, "c", -1, "", 100, 0, 0);
    TMURZKDPElem* tuesday = Add(zkdp, "c", Tue, "", 0, 0, 50);
    // Has issues and stands before the record named issues, so a lookup by issues that ignored
    // regions would stop here with 3 instead of going on to the one with 12.
    TMURZKDPElem* north = Add(zkdp, "c", -1, "north", 70, 3, 0);
    TMURZKDPElem* issues = Add(zkdp, "c", -1, "", 0, 12, 0);
    TMURZKDPElem* a = Add(zkdp, "a", -1, "", 10, 0, 0);
    TMURZKDPElem* aLater = Add(zkdp, "a", -1, "", 20, 0, 5);

    struct TCase {
        const char* Name;
        TMURZKDPElem* Found;
        TMURZKDPElem* Expected;
    };
    // Records for a day, a region and the whole wave do not stand in for each other: Monday finds
    // nothing although c has records for the whole wave, and south finds nothing although north
    // has one. A null region asks for records without a region.
    const TCase cases[] = {
        {"no whole-wave record has sales", zkdp.FindElem(Title("c"), Wave(), MURZKDPKind_Sales), nullptr},
        {"any kind: the first record", zkdp.FindElem(Title("c"), Wave(), MURZKDPKind_Any), whole},
        {"issues: region and day records passed over", zkdp.FindElem(Title("c"), Wave(), MURZKDPKind_Issues), issues},
        {"sales on Tuesday", zkdp.FindElemForDay(Title("c"), Wave(), Tue, MURZKDPKind_Sales), tuesday},
        {"no circulation on Tuesday", zkdp.FindElemForDay(Title("c"), Wave(), Tue, MURZKDPKind_Circulation), nullptr},
        {"nothing on Monday", zkdp.FindElemForDay(Title("c"), Wave(), Mon, MURZKDPKind_Any), nullptr},
        {"a title without weekdays ignores the day", zkdp.FindElemForDay(Title("a"), Wave(), Thu, MURZKDPKind_Circulation), a},
        {"the first qualifying one", zkdp.FindElemForDay(Title("a"), Wave(), Thu, MURZKDPKind_Sales), aLater},
        {"a region", zkdp.FindElemByRegion(Title("c"), Wave(), Region("north"), MURZKDPKind_Circulation), north},
        {"no region", zkdp.FindElemByRegion(Title("c"), Wave(), nullptr, MURZKDPKind_Circulation), whole},
        {"another region", zkdp.FindElemByRegion(Title("c"), Wave(), Region("south"), MURZKDPKind_Any), nullptr},
        {"another title", zkdp.FindElem(Title("b"), Wave(), MURZKDPKind_Any), nullptr},
        {"another wave", zkdp.FindElem(Title("c"), nullptr, MURZKDPKind_Any), nullptr},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Found, c.Expected) << c.Name;

    EXPECT_TRUE(zkdp.HasTitle(Title("c")));
    // Takes out all four records of c, with or without a day or region. From here whole, tuesday,
    // north and issues must not be dereferenced.
    zkdp.DeleteTitle(Title("c"));
    EXPECT_FALSE(zkdp.HasTitle(Title("c")));
    ASSERT_EQ(zkdp.Elems().Count(), 2);
    EXPECT_EQ(zkdp.Elems().GetElem(0), a);
    EXPECT_EQ(zkdp.Elems().GetElem(1), aLater);
}

// The records go through a definitions file; a record without counts stays in memory but is
// not written.
TEST_F(PressAuditTest, RecordsReadBackThroughADefinitionsFile)
{
    RegisterRWObjectClasses();
    auto zkdp = std::make_unique<TMURZKDP>(Survey);
    zkdp->SetName("Audit 2024");
    Add(*zkdp, "c", Tue, "", 300, 0, 250);
    Add(*zkdp, "b", -1, "south", 0, 4, 0);
    // No counts at all, so it is in memory but not in the file: four records here, three after
    // reading, and the north record moves from index 3 to 2.
    Add(*zkdp, "a", -1, "", 0, 0, 0);
    Add(*zkdp, "a", -1, "north", 80, 2, 60);
    ASSERT_EQ(zkdp->Elems().Count(), 4);

    TMURRWObjectFile file(Survey, MURRWObjectFileKind_Parameters);
    file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(zkdp)));
    const std::string bytes = file.SaveToBytes();
    EXPECT_NE(bytes.find("def zkdp"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("day = tue;"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("region = south;"), std::string::npos) << bytes;
    // The second record has no circulation and would show "circulation = 0" if zero counts were
    // written. On reading, a count that was not written comes back as 0, like Issues of the first
    // record.
    EXPECT_EQ(bytes.find("circulation = 0"), std::string::npos) << bytes;

    TMURRWObjectFile back(Survey, MURRWObjectFileKind_Parameters);
    TQORMemoryStream stream(bytes);
    back.LoadFromStream(stream);
    ASSERT_EQ(back.Elems().Count(), 1);
    EXPECT_EQ(DumpMsgs(back.Elems().Item(0)->Messages()), "");
    auto* read = dynamic_cast<TMURZKDP*>(back.Elems().Item(0)->Object());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), "Audit 2024");
    ASSERT_EQ(read->Elems().Count(), 3);
    const TMURZKDPElem& tue = *read->Elems().GetElem(0);
    EXPECT_EQ(tue.Title, Title("c"));
    EXPECT_EQ(tue.Wave, Wave());
    EXPECT_EQ(tue.Weekday(), Tue);
    EXPECT_EQ(tue.Region, nullptr);
    EXPECT_EQ(tue.Circulation, 300);
    EXPECT_EQ(tue.Issues, 0);
    EXPECT_EQ(tue.Sales, 250);
    EXPECT_EQ(read->Elems().GetElem(1)->Region, Region("south"));
    EXPECT_EQ(read->Elems().GetElem(1)->Issues, 4);
    EXPECT_EQ(read->Elems().GetElem(2)->Region, Region("north"));
    EXPECT_EQ(back.SaveToBytes(), bytes);

    // A copy holds copies of the records.
    auto copy = CopyObject(*read);
    ASSERT_EQ(copy->Elems().Count(), 3);
    // The copied record is a new object, but it points to the same day of the survey's title.
    EXPECT_NE(copy->Elems().GetElem(0), read->Elems().GetElem(0));
    EXPECT_EQ(copy->Elems().GetElem(0)->Day, read->Elems().GetElem(0)->Day);
}

// A record that does not resolve to the survey is dropped; unknown references give no message.
TEST_F(PressAuditTest, RecordsThatDoNotResolveAreDropped)
{
    struct TCase {
        const char* Name;
        const char* Body;
        bool Kept;
        const char* Messages;
    };
    // References resolve as they are read, so a day needs its title first: "day = wed" ahead of
    // "title = c" drops the record, while the other order keeps it. An unknown key costs a message
    // and not the record. A record without counts is kept on reading, although it would not be
    // written.
    const TCase cases[] = {
        {"complete", "title = c; wave = w1; day = wed; region = north; sales = 5;", true, ""},
        {"unknown title", "wave = w1; title = zz; sales = 5;", false, ""},
        {"no title", "wave = w1; sales = 5;", false, ""},
        {"unknown wave", "title = c; wave = w9; sales = 5;", false, ""},
        {"a day the title does not appear on", "title = c; wave = w1; day = sun; sales = 5;", false, ""},
        {"a day of a title without weekdays", "title = a; wave = w1; day = mon; sales = 5;", false, ""},
        {"not a day", "title = c; wave = w1; day = someday; sales = 5;", false, ""},
        {"day before title", "day = wed; title = c; wave = w1; sales = 5;", false, ""},
        {"unknown region", "title = c; wave = w1; region = east; sales = 5;", false, ""},
        {"unknown key", "title = c; wave = w1; colour = red; sales = 5;", true, "UnknownKey"},
        {"no counts", "title = a; wave = w1;", true, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TQORMsgList messages(100, 100);
        // A good record of b follows each case, so a reader that lost its place inside a dropped
        // record would fail here. The count is 2 when the case is kept and 1 when it is dropped,
        // with b last both times.
        auto zkdp = Read(std::string("def element ") + c.Body + " end; def element title = b; wave = w1; issues = 1; end;",
                         messages);
        ASSERT_EQ(zkdp->Elems().Count(), c.Kept ? 2 : 1);
        EXPECT_EQ(zkdp->Elems().GetElem(zkdp->Elems().Count() - 1)->Title, Title("b"));
        const std::string dump = DumpMsgs(messages);
        if (*c.Messages)
            EXPECT_NE(dump.find(c.Messages), std::string::npos) << dump;
        else
            EXPECT_EQ(dump, "");
    }
}

// A count that is not a 32-bit integer costs its own message only: the record's later
// statements, the record itself and the records after it are read.
TEST_F(PressAuditTest, ABadCountCostsOneMessage)
{
    // A word, a fraction, a number above 2147483647, the lowest 32-bit value and nothing between
    // "=" and ";" are each expected to give exactly one message.
    for (const char* value : {"x", "1.5", "99999999999", "-2147483648", ""}) {
        SCOPED_TRACE(value);
        TQORMsgList messages(100, 100);
        auto zkdp = Read(std::string("def element title = c; wave = w1; sales = ") + value +
                             "; issues = 4; end; def element title = b; wave = w1; issues = 1; end;",
                         messages);
        EXPECT_EQ(messages.Count(), 1) << DumpMsgs(messages);
        ASSERT_EQ(zkdp->Elems().Count(), 2);
        // Issues comes after the bad sales value, so 4 shows that reading went on within the same
        // record and did not skip to its end.
        EXPECT_EQ(zkdp->Elems().GetElem(0)->Issues, 4);
        EXPECT_EQ(zkdp->Elems().GetElem(1)->Title, Title("b"));
    }
}
