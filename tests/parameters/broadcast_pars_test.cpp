// Television and radio parameters on the demo survey: quarter-hour segments that wrap after
// midnight and their captions, keys outside the day, segment lengths held within the day,
// day, place and source names and keys, the masters the dependent parameters need, stations
// and their elements, and the radio insertion plan written and read back.
#include "demo_survey_suite.h"
#include "parameters/par_list.h"
#include "parameters/radio_pars.h"
#include "parameters/rw_object_files.h"
#include "parameters/tv_pars.h"
#include "support/lang_fixture.h"
#include "support/msg_dump.h"

#include <gtest/gtest.h>

namespace {

// An element standing for what a parameter hands to the element factory.
class TRecordedElem : public TMURResElemBasic {
public:
    // Holds the kind of factory call followed by its arguments, such as "tvDays 96", so a test can
    // compare one string.
    std::string Text;
};

// Returns the base pointer type because the factory's functions hand out their elements that way;
// ElemText casts back to reach the text.
std::unique_ptr<TMURResElemBasic> Recorded(std::string text)
{
    auto elem = std::make_unique<TRecordedElem>();
    elem->Text = std::move(text);
    return elem;
}

// Lists the set positions in ascending order, starting at bit 0 and running to the end of the set,
// so a bit outside the quarters 1 to 96 would show up in a comparison.
std::string QuarterText(const TMUZQuarterSet& set)
{
    std::string text;
    for (int q = 0; q < static_cast<int>(set.size()); ++q)
        if (set.test(static_cast<std::size_t>(q)))
            text += (text.empty() ? "" : " ") + std::to_string(q);
    return text;
}

std::string ElemText(const std::unique_ptr<TMURResElemBasic>& elem)
{
    // The cast gives null both for a missing element and for one not made by the recording
    // factory, so both read as "none".
    const auto* recorded = dynamic_cast<const TRecordedElem*>(elem.get());
    return recorded ? recorded->Text : "none";
}

// Records the factory calls of the television and radio parameters; restores the factory.
class ScopedRecordingFactory {
public:
    // The copy is taken in the initialiser, before the body overwrites functions in the shared
    // factory; taken later, it would hold the recording ones.
    ScopedRecordingFactory() : Saved_(GetResElemFactory())
    {
        TMURResElemFactory& f = GetResElemFactory();
        // Builds one recording function per kind. The inner lambda captures the kind by value,
        // since it is called long after this constructor has returned; the pointer stays valid
        // because the kinds are string literals.
        auto stations = [](const char* kind) {
            return [kind](TMURPar*, const std::vector<TMUZMediaObject*>& list) {
                std::string text = kind;
                for (const TMUZMediaObject* s : list)
                    text += " " + s->GetID();
                return Recorded(text);
            };
        };
        auto quarters = [](const char* kind) {
            return [kind](TMURPar*, const TMUZQuarterSet& set) {
                return Recorded(std::string(kind) + " " + QuarterText(set));
            };
        };
        auto mask = [](const char* kind) {
            // to_string promotes the 8-bit mask to int, so 96 is recorded as the digits "96" and
            // not as a character.
            return [kind](TMURPar*, std::uint8_t m) { return Recorded(std::string(kind) + " " + std::to_string(m)); };
        };
        auto ind = [](const char* kind) {
            return [kind](TMURPar*, TMUZMediaInd* i) { return Recorded(std::string(kind) + " " + i->GetID()); };
        };
        f.TVStations = stations("tvStations");
        f.RadioStations = stations("radioStations");
        f.TVQs = quarters("tvQs");
        f.RadioQs = quarters("radioQs");
        f.TVDays = mask("tvDays");
        f.RadioDays = mask("radioDays");
        f.RadioPlaces = mask("places");
        f.RadioSources = mask("sources");
        f.TVInd = ind("tvInd");
        f.RadioInd = ind("radioInd");
    }
    // Puts the whole factory back, so tests that run later do not get recorded elements.
    ~ScopedRecordingFactory() { GetResElemFactory() = Saved_; }

private:
    TMURResElemFactory Saved_;
};

// The scanner is given the address of the message list, so the caller's list has to stay alive
// while the scanner is in use. The first token is already fetched on return.
std::unique_ptr<TMUVScanner> ScanText(const std::string& text, TQORMsgList& messages)
{
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &messages);
    scanner->NextToken();
    return scanner;
}

class BroadcastParsTest : public TDemoSurveySuite<40, 40> {
protected:
    // A parameter read from the body text of its block.
    template <class TPar>
    std::unique_ptr<TPar> Read(const std::string& body, std::string* messages = nullptr)
    {
        // Declared before the scanner and so destroyed after it.
        TQORMsgList list(100, 100);
        auto scanner = ScanText(body + " end;", list);
        auto par = std::make_unique<TPar>(Survey);
        par->ReadBody(*scanner, Survey);
        // Without a place for messages the read must produce none, so a plain Read call also
        // checks that the body is accepted silently. Tests that expect complaints pass a string
        // and examine it themselves.
        if (messages)
            *messages = DumpMsgs(list);
        else
            EXPECT_EQ(DumpMsgs(list), "") << body;
        return par;
    }
    template <class TPar>
    std::string Written(const TPar& par)
    {
        std::string out;
        par.WriteBody(out, 0);
        return out;
    }

    // Captions and default names are compared as English text, so the language is fixed for the
    // length of a test, like the recording factory below.
    ScopedLanguage Language{"ENU"};
    ScopedRecordingFactory Factory;
};

} // namespace

TEST_F(BroadcastParsTest, QuarterSegmentsWrapAfterMidnight)
{
    struct TCase {
        const char* Name;
        const char* Body;
        // Null stands for the full day, quarters 1 to 96.
        const char* Set;
        const char* TVCaption;    // of the first element
        const char* RadioCaption; // of the first element
        const char* DefaultName;
    };
    // Quarter 1 starts at 00:00, so Q89 starts 88 quarters later, at 22:00. Q96 with size 4 covers
    // 96 and then wraps to 1, 2 and 3: television captions this as one span, 23:45 - 00:44, while
    // radio splits it at midnight and puts the early part first. The first number in a default
    // name counts covered quarters, not elements, so Q89 and Q1 of size 4 give 8.
    const TCase cases[] = {
        {"Q89 and Q1, size 4", "def subpar list = Q89, Q1; segSize = 4; end;", "1 2 3 4 89 90 91 92",
         "22:00 - 22:59", "22:00 - 22:59",
         "Selected quarters (8, segment = 1 hour): 22:00 - 22:59, 00:00 - 00:59"},
        {"Q96, size 4", "def subpar list = Q96; segSize = 4; end;", "1 2 3 96", "23:45 - 00:44",
         "00:00 - 00:44, 23:45 - 23:59", "Selected quarters (4, segment = 1 hour): 23:45 - 00:44"},
        {"Q89, size 12", "def subpar list = Q89; segSize = 12; end;", "1 2 3 4 89 90 91 92 93 94 95 96",
         "22:00 - 00:59", "00:00 - 00:59, 22:00 - 23:59",
         "Selected quarters (12, segment = 3 hours): 22:00 - 00:59"},
        {"all quarters out of order", "def subpar list = Q49, Q1; segSize = 48; end;", nullptr,
         "12:00 - 23:59", "12:00 - 23:59", "All quarters (segment = 12 hours)"},
        {"successive quarters print as a range", "def subpar list = Q1, Q2, Q3, Q8; end;", "1 2 3 8",
         "00:00 - 00:14", "00:00 - 00:14", "Selected quarters (4, segment = 1/4 hour): 00:00 .. 00:44, 01:45 - 01:59"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The same body is read by both media, which must agree on the quarters and differ just in
        // the caption.
        auto tv = Read<TMURParTVQs>(c.Body);
        auto radio = Read<TMURParRadioQs>(c.Body);
        // Fatal on failure, because the casts below dereference the first sub-parameter.
        ASSERT_EQ(tv->SubPars().Count(), 1);
        ASSERT_EQ(radio->SubPars().Count(), 1);
        const auto& tvSub = static_cast<const TMURSubParTVQs&>(*tv->SubPars().GetSubPar(0));
        const auto& radioSub = static_cast<const TMURSubParRadioQs&>(*radio->SubPars().GetSubPar(0));
        std::string all;
        for (int q = 1; q <= 96; ++q)
            all += (q > 1 ? " " : "") + std::to_string(q);
        EXPECT_EQ(QuarterText(tvSub.GetQuarterSet()), c.Set ? c.Set : all);
        EXPECT_EQ(tvSub.GetItemCaptionEx(0, true), c.TVCaption);
        EXPECT_EQ(radioSub.GetItemCaptionEx(0, true), c.RadioCaption);
        EXPECT_EQ(tvSub.GetDefaultName(), c.DefaultName);
        // The group element must receive the wrapped set that GetQuarterSet returns, not the bare
        // starting quarters.
        EXPECT_EQ(ElemText(tv->SubPars().GetSubPar(0)->CreateGroupResElem()),
                  std::string("tvQs ") + (c.Set ? c.Set : all));
        EXPECT_EQ(ElemText(radio->SubPars().GetSubPar(0)->CreateGroupResElem()),
                  std::string("radioQs ") + (c.Set ? c.Set : all));
        // Written and read back the same.
        auto back = Read<TMURParTVQs>(Written(*tv));
        // Compares the texts of two writes, so a value lost in writing or reading shows up as a
        // difference.
        EXPECT_EQ(Written(*back), Written(*tv));
    }
}

TEST_F(BroadcastParsTest, QuarterKeysAndSegmentLengthsStayInsideTheDay)
{
    struct TCase {
        const char* Body;
        const char* Keys;     // the elements read
        std::int32_t SegSize; // as read
        const char* Set;
    };
    // A key without a readable number becomes Q1, while a number outside 1 to 96 drops the
    // element, so "Q, Qx, Q5" gives three elements and "Q0, Q97, Q200, Q96" gives one. Segment
    // lengths are held between 1 and 96: 0 becomes 1, and 500 becomes 96. Neither correction
    // produces a message.
    const TCase cases[] = {
        {"def subpar list = Q, Qx, Q5; end;", "Q1, Q1, Q5", 1, "1 5"},
        {"def subpar list = Q0, Q97, Q200, Q96; end;", "Q96", 1, "96"},
        {"def subpar list = Q00, Q12; segSize = 0; end;", "Q12", 1, "12"},
        {"def subpar list = Q95; segSize = 500; end;", "Q95", 96, nullptr},
        {"def subpar list = Q90; segSize = 200; end;", "Q90", 96, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        auto par = Read<TMURParRadioQs>(c.Body);
        const auto& sub = static_cast<const TMURSubParRadioQs&>(*par->SubPars().GetSubPar(0));
        std::string keys;
        for (int i = 0; i < sub.Elems().Count(); ++i)
            keys += (i ? ", " : "") + sub.Elems().GetElem(i)->GetKey();
        // The repeated Q1 stays in the elements although it sets a single bit in the quarter set.
        EXPECT_EQ(keys, c.Keys);
        EXPECT_EQ(sub.SegSize, c.SegSize);
        const TMUZQuarterSet set = sub.GetQuarterSet();
        // Quarters count from 1, so bit 0 must stay clear, as must the bits above 96 that the set
        // has room for.
        EXPECT_FALSE(set.test(0));
        for (std::size_t q = 97; q < set.size(); ++q)
            EXPECT_FALSE(set.test(q)) << q;
        if (c.Set) {
            EXPECT_EQ(QuarterText(set), c.Set);
        } else {
            EXPECT_EQ(CountQuarters(set), 96);
        }
    }
    // A length set beyond the day by a caller still covers only the day.
    TMURParTVQs par(Survey);
    auto sub = std::make_unique<TMURSubParTVQs>(Survey, &par);
    sub->Elems().AddNew(std::make_unique<TMURSubElemTVQ>(50));
    // Assigning the field directly bypasses the limit applied on reading, so GetQuarterSet and the
    // caption have to hold the length to 96 themselves.
    sub->SegSize = 200;
    EXPECT_EQ(CountQuarters(sub->GetQuarterSet()), 96);
    // Q50 starts 49 quarters after midnight, at 12:15; a full day of 96 quarters from there ends
    // at 12:14.
    EXPECT_EQ(sub->GetItemCaptionEx(0, true), "12:15 - 12:14");
    // Defaults of a new sub-parameter, and the random one keeps to the lengths of the table.
    const TMURSubParTVQs plain(Survey, &par);
    EXPECT_EQ(plain.SegSize, 1);
    EXPECT_EQ(plain.StartHour, 2);
    // The outcome varies from call to call, so the rules are checked on twenty draws.
    for (int i = 0; i < 20; ++i) {
        auto random = TMURSubParRadioQs::CreateRandom(Survey, &par);
        // The length must divide the day evenly, or the segments could not tile the 96 quarters.
        EXPECT_EQ(96 % random->SegSize, 0);
        EXPECT_LE(random->StartHour, 22);
        // A starting quarter must lie a whole number of segments from the start hour. With
        // StartHour 2 and size 4, Q1 gives 1 - 1 - 8 + 96 = 88, which 4 divides. Adding 96 keeps
        // the value from going negative for quarters before the start hour; at the latest hour,
        // 22, Q1 still gives 8.
        for (int e = 0; e < random->Elems().Count(); ++e)
            EXPECT_EQ((random->GetQ(e) - 1 - random->StartHour * 4 + 96) % random->SegSize, 0);
    }
}

TEST_F(BroadcastParsTest, DayPlaceAndSourceNamesAndKeys)
{
    struct TCase {
        // Selects the parameter class to read the body with; the last branch below takes whatever
        // is not matched before it.
        const char* Kind;
        const char* Body;
        const char* Keys;
        const char* DefaultName;
        const char* Group;
    };
    // The group element gets a bit mask. Days run from Monday = 1 to Sunday = 64, so Saturday and
    // Sunday give 32 + 64 = 96; work and car give 2 + 4 = 6. An unknown key falls back to the
    // first option: "xyz" is read as mon and "bus" as home. The repeated thu counts twice in the
    // default name but sets its bit once, hence 8 + 1 = 9.
    const TCase cases[] = {
        {"tvDays", "def subpar list = sat, sun; end;", "sat, sun", "Weekends", "tvDays 96"},
        {"tvDays", "def subpar list = mon, WED; end;", "mon, wed", "Selected days (2): Monday, Wednesday",
         "tvDays 5"},
        {"tvDays", "def subpar list = thu, THU, xyz; end;", "thu, thu, mon",
         "Selected days (3): Thursday, Thursday, Monday", "tvDays 9"},
        {"radioDays", "def subpar list = mon, tue, wed, thu, fri; end;", "mon, tue, wed, thu, fri", "Weekdays",
         "radioDays 31"},
        {"radioDays", "def subpar list = mon, tue, wed, fri; end;", "mon, tue, wed, fri",
         "Selected days (4): Monday .. Wednesday, Friday", "radioDays 23"},
        {"radioPlaces", "def subpar list = home, work, car, other; end;", "home, work, car, other", "All places",
         "places 15"},
        {"radioPlaces", "def subpar list = work, CAR; end;", "work, car", "Selected places (2): work, car",
         "places 6"},
        {"radioPlaces", "def subpar list = bus; end;", "home", "Selected places (1): home", "places 1"},
        {"radioSources", "def subpar list = cab, SAT; end;", "cab, sat",
         "Selected sources (2): cable TV, satellite", "sources 12"},
        {"radioSources", "def subpar list = rso, web, sat, cab; end;", "rso, web, sat, cab", "All sources",
         "sources 15"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        // The common base type lets the four kinds share the checks below.
        std::unique_ptr<TMURParMulti> par;
        const std::string kind = c.Kind;
        if (kind == "tvDays")
            par = Read<TMURParTVDays>(c.Body);
        else if (kind == "radioDays")
            par = Read<TMURParRadioDays>(c.Body);
        else if (kind == "radioPlaces")
            par = Read<TMURParRadioPlaces>(c.Body);
        else
            par = Read<TMURParRadioSources>(c.Body);
        TMURSubPar& sub = *par->SubPars().GetSubPar(0);
        std::string keys;
        for (int i = 0; i < sub.Elems().Count(); ++i)
            keys += (i ? ", " : "") + sub.Elems().GetElem(i)->GetKey();
        EXPECT_EQ(keys, c.Keys);
        EXPECT_EQ(sub.GetDefaultName(), c.DefaultName);
        EXPECT_EQ(ElemText(sub.CreateGroupResElem()), c.Group);
        EXPECT_TRUE(par->AllowsEmpty());
    }
    // One element's own mask.
    auto places = Read<TMURParRadioPlaces>("def subpar list = work, car; end;");
    // Element 1 is car, so its own mask is 4, where the whole sub-parameter would give 6.
    EXPECT_EQ(ElemText(places->SubPars().GetSubPar(0)->CreateElemResElem(1, true)), "places 4");
    auto days = Read<TMURParTVDays>("def subpar list = mon, sun; end;");
    EXPECT_EQ(ElemText(days->SubPars().GetSubPar(0)->CreateElemResElem(1, true)), "tvDays 64");
    EXPECT_EQ(days->SubPars().GetSubPar(0)->GetItemCaptionEx(1, true), "Sunday");
    // Radio and television days differ here although they share keys and masks: the radio ones
    // have record masks, the television ones do not.
    EXPECT_TRUE(TMURParRadioDays(Survey).HasRecordMasks());
    EXPECT_FALSE(TMURParTVDays(Survey).HasRecordMasks());
}

TEST_F(BroadcastParsTest, StationsIndicatorsAndTheirMasters)
{
    // The unknown zz is dropped without a message, as this Read would fail on one, and r03 moves
    // up to index 1. The station r03 is in both sub-parameters on purpose, for the sub-total
    // below.
    auto radio = Read<TMURParRadioStations>(
        "def subpar list = r01, zz, r03; end; def subpar list = r03, r05; grouped = 1; end;");
    ASSERT_EQ(radio->SubPars().Count(), 2);
    EXPECT_EQ(radio->SubPars().GetSubPar(0)->GetDefaultName(), "Selected stations [2]");
    EXPECT_EQ(ElemText(radio->SubPars().GetSubPar(0)->CreateElemResElem(1, true)), "radioStations r03");
    EXPECT_EQ(ElemText(radio->SubPars().GetSubPar(1)->CreateGroupResElem()), "radioStations r03 r05");
    radio->SubTotal = true;
    // The sub-total, the split sub-parameter's heading and two stations, the group.
    EXPECT_EQ(radio->GetCount(), 5);
    EXPECT_EQ(radio->GetItemLabelAt(0), "Sub-total");
    // The sub-total unites the stations of both sub-parameters and names r03 once. The positions
    // after it are the heading at 1, r01 at 2, r03 at 3 and the group at 4.
    EXPECT_EQ(ElemText(radio->CreateResElemAt(0)), "radioStations r01 r03 r05");
    EXPECT_EQ(ElemText(radio->CreateResElemAt(2)), "radioStations r01");
    EXPECT_EQ(ElemText(radio->CreateResElemAt(4)), "radioStations r03 r05");

    // A single station lends its own name to the sub-parameter and gets no heading, so position 0
    // is already the station. The key matches in any case, and the element reports the survey's
    // spelling, tv2.
    auto tv = Read<TMURParTVStations>("def subpar list = TV2; end;");
    EXPECT_EQ(tv->SubPars().GetSubPar(0)->GetDefaultName(), "Channel Two");
    EXPECT_EQ(ElemText(tv->CreateResElemAt(0)), "tvStations tv2");

    auto inds = Read<TMURParRadioInds>("def subpar list = SHARE, avgq, nothing; end;");
    EXPECT_EQ(inds->SubPars().GetSubPar(0)->Elems().Count(), 2);
    EXPECT_EQ(ElemText(inds->SubPars().GetSubPar(0)->CreateElemResElem(1, true)), "radioInd avgQ");
    EXPECT_EQ(inds->SubPars().GetSubPar(0)->GetItemCaptionEx(0, true), "Share of listening");
    auto tvInds = Read<TMURParTVInds>("def subpar list = amr, rch; end;");
    EXPECT_EQ(ElemText(tvInds->SubPars().GetSubPar(0)->CreateElemResElem(0, true)), "tvInd amr");
    // Indicators cannot be merged into one group element, so null is the expected answer.
    EXPECT_EQ(tvInds->SubPars().GetSubPar(0)->CreateGroupResElem(), nullptr);

    // The dependent parameters need their medium's stations; the days do not.
    TMURParList list(Survey, true);
    const TMURParClass* radioDependent[] = {&TMURParRadioQs::MetaClass(), &TMURParRadioPlaces::MetaClass(),
                                            &TMURParRadioSources::MetaClass(), &TMURParRadioInds::MetaClass(),
                                            &TMURParInsertsRadio::MetaClass()};
    const TMURParClass* tvDependent[] = {&TMURParTVQs::MetaClass(), &TMURParTVInds::MetaClass()};
    // With no stations in the list yet, none of the dependent classes may be added.
    for (const TMURParClass* cls : radioDependent)
        EXPECT_FALSE(cls->IsAllowedIn(list)) << cls->Name;
    for (const TMURParClass* cls : tvDependent)
        EXPECT_FALSE(cls->IsAllowedIn(list)) << cls->Name;
    EXPECT_TRUE(TMURParRadioDays::MetaClass().IsAllowedIn(list));
    EXPECT_TRUE(TMURParTVDays::MetaClass().IsAllowedIn(list));
    // Adding radio stations must unlock the radio classes and leave the television ones locked,
    // which shows that the media are checked separately.
    list.AddPar(std::make_unique<TMURParRadioStations>(Survey));
    for (const TMURParClass* cls : radioDependent)
        EXPECT_TRUE(cls->IsAllowedIn(list)) << cls->Name;
    for (const TMURParClass* cls : tvDependent)
        EXPECT_FALSE(cls->IsAllowedIn(list)) << cls->Name;
    list.AddPar(std::make_unique<TMURParTVStations>(Survey));
    for (const TMURParClass* cls : tvDependent)
        EXPECT_TRUE(cls->IsAllowedIn(list)) << cls->Name;
    EXPECT_FALSE(TMURParInsertsRadio::MetaClass().IsEditable());
    EXPECT_FALSE(TMURParRadioInds::MetaClass().RestrictsRecords());

    // The lookup by key below works on registered classes, so registration comes first.
    RegisterRWObjectClasses();
    // These keys are the words that stand for the classes in text; the comparison is by address,
    // so a lookup has to return the very class object and not an equal one.
    const std::pair<const char*, const TMURParClass*> keys[] = {
        {"tvStations", &TMURParTVStations::MetaClass()},       {"tvQuarters", &TMURParTVQs::MetaClass()},
        {"tvDays", &TMURParTVDays::MetaClass()},               {"tvInds", &TMURParTVInds::MetaClass()},
        {"radioStations", &TMURParRadioStations::MetaClass()}, {"radioQuarters", &TMURParRadioQs::MetaClass()},
        {"radioDays", &TMURParRadioDays::MetaClass()},         {"radioPlaces", &TMURParRadioPlaces::MetaClass()},
        {"radioSources", &TMURParRadioSources::MetaClass()},   {"radioInds", &TMURParRadioInds::MetaClass()},
        {"parInsertsRadio", &TMURParInsertsRadio::MetaClass()}};
    for (const auto& [key, cls] : keys)
        EXPECT_EQ(FindRWObjectClass(key), cls) << key;
}

TEST_F(BroadcastParsTest, RadioPlanWithDaysAndQuartersReadsBackEqual)
{
    TMURParList list(Survey, true);
    // The stations go in before the plan, which is not allowed in a list without them.
    list.AddPar(std::make_unique<TMURParRadioStations>(Survey));
    auto* plan = static_cast<TMURParInsertsRadio*>(list.AddPar(std::make_unique<TMURParInsertsRadio>(Survey)));
    // The plan is expected to hold its one sub-parameter after this notification, and the elements
    // below are added to that one.
    list.NotifyParListChanged();
    ASSERT_EQ(plan->SubPars().Count(), 1);
    EXPECT_EQ(plan->SubPars().GetSubPar(0)->GetName(), "Insertions (1)");
    auto& sub = static_cast<TMURSubParInsertsRadio&>(*plan->SubPars().GetSubPar(0));
    auto* r02 = dynamic_cast<TMUZRadioStation*>(
        GetSurveyRadio(Survey)->RadioRoot()->FindObject(DataClassOf<TMUZRadioStation>(), "r02"));
    ASSERT_NE(r02, nullptr);
    TMUZQuarterSet quarters;
    // Quarters 1, 2 and 21 start at 00:00, 00:15 and 05:00, since 20 quarters make five hours.
    quarters.set(1);
    quarters.set(2);
    quarters.set(21);
    // The arguments are the number of insertions, the quarters, the day mask and the station; 31
    // is Monday to Friday, 1 + 2 + 4 + 8 + 16.
    sub.Elems().AddNew(std::make_unique<TMURSubElemInsertsRadio>(3, quarters, TQORDaySet(31), r02));
    sub.Elems().AddNew(std::make_unique<TMURSubElemInsertsRadio>(150, TMUZQuarterSet(), TQORDaySet(64), r02));
    sub.Elems().AddNew(std::make_unique<TMURSubElemInsertsRadio>(1, TMUZQuarterSet(), TQORDaySet(0), r02));
    EXPECT_EQ(sub.GetItemCaptionEx(0, true), "Radio Wave - Mon:Fri - 00:00, 00:15, 05:00 [3]");
    // The 150 insertions asked for are held to 100. Empty quarters, and in the third element empty
    // days, are left out of the caption.
    EXPECT_EQ(sub.GetItemCaptionEx(1, true), "Radio Wave - Sun [100]");
    EXPECT_EQ(sub.GetItemCaptionEx(2, true), "Radio Wave [1]");
    const std::string out = Written(*plan);
    EXPECT_NE(out.find("days = mon:fri;"), std::string::npos) << out;
    // A written quarter is two digits for the hour and one for the quarter within it, counted from
    // 0. The hour after midnight is written as 24, so quarters 1 and 2 become 240 and 241, and
    // quarter 21 becomes 050.
    EXPECT_NE(out.find("Qs = 240, 241, 050;"), std::string::npos) << out;

    auto back = Read<TMURParInsertsRadio>(out);
    ASSERT_EQ(back->SubPars().Count(), 1);
    const auto& backSub = static_cast<const TMURSubParInsertsRadio&>(*back->SubPars().GetSubPar(0));
    ASSERT_EQ(backSub.Elems().Count(), 3);
    for (int i = 0; i < 3; ++i) {
        // Compares addresses: the station ID in the text must resolve to the same object in the
        // survey.
        EXPECT_EQ(backSub.GetInsert(i)->GetStation(), r02);
        EXPECT_EQ(backSub.GetInsert(i)->GetCount(), sub.GetInsert(i)->GetCount());
        EXPECT_EQ(backSub.GetInsert(i)->Days, sub.GetInsert(i)->Days);
        EXPECT_EQ(backSub.GetInsert(i)->Quarters, sub.GetInsert(i)->Quarters);
    }
    EXPECT_EQ(Written(*back), out);

    // A station the survey lacks is reported and dropped; a "Qs" list that cannot be read
    // leaves the quarters empty and the rest of the element whole; unknown statements are
    // reported and skipped.
    std::string messages;
    auto odd = Read<TMURParInsertsRadio>(
        "def subpar def inserts objectID = zz; noi = 1; end;"
        " def inserts objectID = r01; Qs = abc, 999; noi = 4; days = sat; end;"
        " def inserts objectID = r03; price = 2; Qs = 051, 290; end; end;",
        &messages);
    EXPECT_NE(messages.find("RadioNotFound"), std::string::npos) << messages;
    EXPECT_NE(messages.find("UnknownKey"), std::string::npos) << messages;
    const auto& oddSub = static_cast<const TMURSubParInsertsRadio&>(*odd->SubPars().GetSubPar(0));
    // The element for zz is gone, so r01 is now at index 0 and r03 at index 1.
    ASSERT_EQ(oddSub.Elems().Count(), 2);
    EXPECT_EQ(oddSub.GetInsert(0)->GetStation()->GetID(), "r01");
    EXPECT_EQ(CountQuarters(oddSub.GetInsert(0)->Quarters), 0);
    // The count and the days stand after the unreadable quarters in the text, so they prove that
    // reading went on within the same element.
    EXPECT_EQ(oddSub.GetInsert(0)->GetCount(), 4);
    EXPECT_EQ(oddSub.GetInsert(0)->Days, 32);
    // 051 is the second quarter of hour 5, 5 * 4 + 1 + 1 = 22; 290 adds nothing to the set.
    EXPECT_EQ(QuarterText(oddSub.GetInsert(1)->Quarters), "22");
}
