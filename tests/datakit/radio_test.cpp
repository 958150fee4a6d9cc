/*
 * Reads radio sections of a survey definition and checks the stations, regions, indicators, place
 * and source names, the messages with their positions, and the questions generated from them.
 * Nearly everything goes through TRadioFixture: Read scans one text, gathers messages in Msgs and,
 * if the text was complete, adds the generated questions to the tree under DataRoot. Child, Follow
 * and ChildIDs then walk that tree by exact identifiers. One test instead reads the whole example
 * survey through a full survey object, with the television section beside the radio.
 */
#include "datakit/media/radio.h"
#include "kit_fixture.h"

#include "datakit/datakit_messages.h"
#include "datakit/environ.h"
#include "datakit/questions.h"
#include "datakit/responses.h"
#include "datakit/survey.h"
#include "datakit/media/tv.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "deflang/def_scanner.h"

#include "support/example_survey.h"
#include "support/lang_fixture.h"
#include "support/msg_dump.h"
#include "support/stub_survey.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// Fixtures

// A survey with its own languages, answering the plain questions and responses of the kit.
class TRadioSurvey : public TStubSurvey {
public:
    TRadioSurvey() : TStubSurvey("samples", "mediademo") {}
};

// A survey with a question tree holding the module "media", and the radio read from a
// "def radio ... end;" text, then completed with its generated questions.
struct TRadioFixture {
    // The order of these members matters. DataRoot takes the address of Survey and Radio those of
    // both, so they are declared in that order and destroyed in the reverse one, Radio before the
    // tree and the tree before the survey.
    TRadioSurvey Survey;
    TMUZModule DataRoot{&Survey, nullptr};
    // Points to the module owned by DataRoot; it is the target of "hook = media".
    TMUZModule* Media = nullptr;
    TQORMsgList Msgs;
    std::unique_ptr<TMUZRadio> Radio;
    // Set when the text ended too early; no questions are generated then.
    bool Stopped = false;

    TRadioFixture()
    {
        // AddChild returns the general object type, so the cast restores the module type. It is
        // valid because the object passed in is a TMUZModule.
        Media = static_cast<TMUZModule*>(
            DataRoot.AddChild(std::make_unique<TMUZModule>(&Survey, &DataRoot)));
        Media->ID = "media";
        Media->Name = "Media";
    }

    void Read(const std::string& text)
    {
        Radio = std::make_unique<TMUZRadio>(&Survey, &DataRoot);
        Stopped = ReadText(text, Msgs, [&](TMUVScanner& scanner) {
            EXPECT_TRUE(scanner.SkipDefStart("radio"));
            Radio->Read(scanner, MakeTextPos(1, 5, 4));
        });
        if (Stopped)
            return;
        // This needs the finished section, because the questions depend on its hook, its
        // indicators and its stations. After a fatal stop the step is skipped, so the media module
        // stays empty.
        Radio->AddGeneratedQuestions();
    }

    std::string Messages() const { return DumpMsgs(Msgs); }
};

// The "def radio ... end;" section of the example survey.
std::string ExampleRadioSection()
{
    // Cuts from the start of the radio section to the start of the television section, so in the
    // example survey "def tv" has to come after "def radio". Without a radio section, substr
    // throws.
    const std::string text = ExampleSurveyDefinition();
    const size_t start = text.find("def radio");
    const size_t end = text.find("def tv");
    return text.substr(start, end - start);
}

// The child of the object with the identifier (exact), or null.
TMUZSimpleDataObject* Child(const TMUZSimpleDataObject* obj, const std::string& id)
{
    // The cast gives null both for a null object and for one of a type that cannot have children,
    // so callers need not check first. An empty identifier is a valid search: it finds the
    // generated module of the signal sources, which has none.
    auto* data = dynamic_cast<const TMUZDataObject*>(obj);
    if (!data || !data->Children())
        return nullptr;
    for (int i = 0; i < data->Children()->Count(); ++i)
        if (data->Children()->GetItem(i)->ID == id)
            return data->Children()->GetItem(i);
    return nullptr;
}

// The object reached from the module through a path of identifiers.
TMUZSimpleDataObject* Follow(TMUZSimpleDataObject* obj, const std::vector<std::string>& path)
{
    // The assignment inside the condition is intended: obj moves down one level per identifier,
    // and the first step that is not found ends the walk with null. With an empty path the
    // starting object itself is returned.
    for (const std::string& id : path)
        if (!(obj = Child(obj, id)))
            return nullptr;
    return obj;
}

std::vector<std::string> ChildIDs(const TMUZDataObject& obj)
{
    std::vector<std::string> ids;
    if (obj.Children())
        for (int i = 0; i < obj.Children()->Count(); ++i)
            ids.push_back(obj.Children()->GetItem(i)->ID);
    return ids;
}

std::string IndicatorIDs(const TMUZMediaIndList& list)
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i)
        s += (s.empty() ? "" : " ") + list.GetItem(i)->GetID();
    return s;
}

// A survey of the kit whose radio and television hooks read their sections.
class TMediaSurvey : public TKitMediaSurvey {
public:
    using TKitMediaSurvey::TKitMediaSurvey;
};

// ---------------------------------------------------------------------------------------
// The example survey's section

TEST(RadioSection, WholeExampleSurveyReadsItsMediaSectionsWithoutErrors)
{
    TQORMsgList msgs;
    // The path is only the argument for Create; the definition is read from the text in memory.
    auto survey = TMUBSurvey::Create<TMediaSurvey>("/nowhere/survey.qsv");
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(ExampleSurveyDefinition(), &msgs);
    ASSERT_NO_THROW(survey->ReadDefinition(*scanner));
    std::string errors;
    for (int i = 0; i < msgs.Count(); ++i) {
        const TQORMsg& m = *msgs.GetMsg(i);
        // Only messages whose kind derives from the error kind are gathered, so warnings do not
        // fail the test. Line and column go into the text so that a failure points to the place in
        // the definition.
        if (m.Kind() && m.Kind()->InheritsFrom(TQORMsgKind_Error))
            errors += std::to_string(m.GetPos().Line) + ":" + std::to_string(m.GetPos().Col) +
                      " " + m.GetText() + "\n";
    }
    EXPECT_EQ(errors, "");

    // The casts check that the survey's hooks built the radio and television objects of the kit
    // and not some other type.
    auto* radio = dynamic_cast<TMUZRadio*>(survey->Radio());
    auto* tv = dynamic_cast<TMUBTV*>(survey->TV());
    ASSERT_TRUE(radio && tv);
    EXPECT_EQ(radio->HookModule()->ID, "media");
    // The generated questions are found like the survey's own.
    for (const char* id : {"R00__050", "R01__SPO", "R02__SPO", "Avg.02", "Qs.01", "R02__SAT"})
        EXPECT_NE(survey->Data()->FindQuestion(id, false), nullptr) << id;
    // The example's indicators do not include awa, so its station questions must be missing, while
    // those for SPO are found above.
    EXPECT_EQ(survey->Data()->FindQuestion("R01__AWA", false), nullptr);
    // Column references lie in the survey's record sets.
    ASSERT_NE(radio->DayColumn(), nullptr);
    // Radio answers come from the first record set and the television stations from the second, so
    // the references must not all land in the same one.
    EXPECT_EQ(radio->DayColumn()->Recset(), survey->RecsetList().GetItem(0));
    ASSERT_NE(tv->StationsCol(), nullptr);
    EXPECT_EQ(tv->StationsCol()->Recset(), survey->RecsetList().GetItem(1));
    EXPECT_EQ(tv->StationsCol()->Name(), "tvst");
}

TEST(RadioSection, ExampleReadsWithoutErrors)
{
    ScopedLanguage app("enu");
    TRadioFixture f;
    f.Read(ExampleRadioSection());
    ASSERT_FALSE(f.Stopped);
    EXPECT_EQ(f.Messages(), "");

    TMUZRadio& radio = *f.Radio;
    EXPECT_EQ(radio.HookModule(), f.Media);
    ASSERT_NE(radio.DayColumn(), nullptr);
    EXPECT_EQ(radio.DayColumn()->Name(), "iday");
    // The list holds just the four indicators named in the section, and the module list at the end
    // of this test follows from it.
    EXPECT_EQ(IndicatorIDs(*radio.Indicators()), "spo qs share avgQ");
    // Both stations and the module in definition order, with the region list of each.
    EXPECT_EQ(ChildIDs(*radio.RadioRoot()), (std::vector<std::string>{"r01", "local"}));
    auto* r01 = dynamic_cast<TMUZRadioStation*>(Child(radio.RadioRoot(), "r01"));
    auto* r02 = dynamic_cast<TMUZRadioStation*>(Follow(radio.RadioRoot(), {"local", "r02"}));
    ASSERT_TRUE(r01 && r02);
    // A null list stands for a station without a limit to certain regions; an empty list would be
    // something else.
    EXPECT_EQ(r01->Regions(), nullptr);
    ASSERT_NE(r02->Regions(), nullptr);
    ASSERT_EQ(r02->Regions()->Count(), 1);
    // The station refers to the region object of the radio's own list, not to a copy.
    EXPECT_EQ(r02->Regions()->Item(0), radio.RadioRegions()->FindByID("north"));
    EXPECT_EQ(r02->GetName(), "Radio Two");

    // These are the raw names with their language marks, in table order and not in the order of
    // any definition. The position of a place or source in its table is the index the getters
    // take.
    const char* places[] = {"<PLK>dom<ENU>home", "<PLK>praca<ENU>work",
                            "<PLK>samochód<ENU>car", "<PLK>inne<ENU>other"};
    const char* sources[] = {"<PLK>eter<ENU>aerial", "Internet", "<PLK>satelita<ENU>satellite",
                             "<PLK>kabel<ENU>cable"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(radio.GetPlaceName(i), places[i]) << i;
        EXPECT_EQ(radio.GetSourceName(i), sources[i]) << i;
    }

    // Without the indicators awa, week and day their modules are left out.
    EXPECT_EQ(ChildIDs(*f.Media),
              (std::vector<std::string>{"radio.range", "radio.places", "radio.source",
                                        "radio.counts", "radio.spo", "radio.avg", "",
                                        "radio.qs"}));
}

// Each generated question: its place below the hook, name, responses with their codes and
// the one column each reads.
TEST(RadioGeneratedQuestions, IdentifiersColumnsAndCodesPerStationAndQuarter)
{
    ScopedLanguage app("enu");
    TRadioFixture f;
    f.Read(ExampleRadioSection());
    ASSERT_EQ(f.Messages(), "");

    struct TCase {
        std::vector<std::string> Path; // module identifiers, then the question's
        const char* Name;              // in English
        int ResponseCount;
        const char* ResponseID; // one of the responses
        const char* ResponseName;
        const char* Column;
        double Code;       // single code, or the low end of the numeric codes
        double NumericTop; // -1: a single code
    };
    // The quarter code in an identifier gives the time in the name: 050 is 05:00, 240 is midnight
    // and 283 is 04:45. Station questions use the digits of the station identifier, so r01 leads
    // to R01__SPO, Avg.01 and Qs.01. Column names are lower case. The modules nested for "local"
    // are named in two ways: radio.spolocal and radio.cablocal have no dot before local,
    // radio.avg.local and radio.qs.local do.
    const TCase cases[] = {
        {{"radio.range", "R00__050"}, "05:00 - 05:14", 2, "RRange1", "yes", "r00__050", 1, -1},
        {{"radio.range", "R00__240"}, "00:00 - 00:14", 2, "RRange0", "no", "r00__240", 0, -1},
        {{"radio.range", "R00__283"}, "04:45 - 04:59", 2, "RRange1", "yes", "r00__283", 1, -1},
        {{"radio.places", "RPL__050"}, "05:00 - 05:14", 6, "bd", "missing data", "rpl__050", 8, -1},
        {{"radio.places", "RPL__233"}, "23:45 - 23:59", 6, "RPlaces3", "in a car", "rpl__233", 3,
         -1},
        {{"radio.source", "RSO__050"}, "05:00 - 05:14", 5, "RSource4", "satellite", "rso__050", 4,
         -1},
        {{"radio.counts", "RNN__050"}, "05:00 - 05:14", 1, "radio.counts",
         "Number of stations listened to", "rnn__050", 0, 15},
        {{"radio.spo", "R01__SPO"}, "Radio One", 2, "y", "yes", "r01__spo", 1, -1},
        {{"radio.spo", "radio.spolocal", "R02__SPO"}, "Radio Two", 2, "n", "no", "r02__spo", 0,
         -1},
        {{"radio.avg", "Avg.01"}, "Radio One", 1, "radio.avg", "", "r01__min", 0, 1440},
        {{"radio.avg", "radio.avg.local", "Avg.02"}, "Radio Two", 1, "radio.avg", "", "r02__min",
         0, 1440},
        {{"", "radio.web", "R01__WEB"}, "Radio One", 2, "y", "yes", "r01__web", 1, -1},
        {{"", "radio.cab", "radio.cablocal", "R02__CAB"}, "Radio Two", 2, "n", "no", "r02__cab", 0,
         -1},
        {{"", "radio.sat", "R01__SAT"}, "Radio One", 2, "y", "yes", "r01__sat", 1, -1},
        {{"radio.qs", "Qs.01"}, "Radio One", 96, "Qs050", "05:00 - 05:14", "r01__050", 1, -1},
        {{"radio.qs", "radio.qs.local", "Qs.02"}, "Radio Two", 96, "Qs240", "00:00 - 00:14",
         "r02__240", 1, -1},
    };
    // The path is followed from the media module, so a question in the wrong module fails here
    // even if its identifier is right. The last check tells the two layouts apart: a by-quarter
    // question has 96 responses on 96 columns and so 96 groups, while the others keep their
    // responses on one column and form one group.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path.back());
        auto* question = dynamic_cast<TMUZQuestion*>(Follow(f.Media, c.Path));
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->GetName(), c.Name);
        EXPECT_TRUE(question->ShowPath);
        ASSERT_EQ(question->Responses().GetCount(), c.ResponseCount);
        TMUZResponse* response = question->Responses().FindResponse(c.ResponseID);
        ASSERT_NE(response, nullptr);
        EXPECT_EQ(response->GetName(), c.ResponseName);
        ASSERT_TRUE(response->Columns);
        ASSERT_EQ(response->Columns->Count(), 1);
        EXPECT_EQ(response->Columns->GetItem(0)->Name(), c.Column);
        // A negative NumericTop is the table's sign for a single code. Otherwise the response must
        // hold exactly one numeric range, running from Code to NumericTop.
        if (c.NumericTop < 0) {
            EXPECT_TRUE(response->SingleCode);
            EXPECT_EQ(response->CodeValue, c.Code);
        } else {
            ASSERT_TRUE(response->NumericCodes);
            ASSERT_EQ(response->NumericCodes->Count(), 1);
            EXPECT_EQ(response->NumericCodes->Item(0)->LowerValue(), c.Code);
            EXPECT_EQ(response->NumericCodes->Item(0)->UpperValue(), c.NumericTop);
        }
        // Responses on the same column form one column group.
        EXPECT_EQ(question->Responses().GetColumnGroupCount(), c.ResponseCount == 96 ? 96 : 1);
    }

    // Quarter modules hold one question per quarter-hour, in quarter order.
    for (const char* id : {"radio.range", "radio.places", "radio.source", "radio.counts"}) {
        auto* module = dynamic_cast<TMUZModule*>(Child(f.Media, id));
        ASSERT_NE(module, nullptr);
        ASSERT_EQ(module->Children()->Count(), 96) << id;
        // Index 20 is quarter 21, which starts at 05:00 and has the code 050. The modules
        // therefore run from midnight, with 240 first, and do not follow the order of the codes.
        EXPECT_NE(module->Children()->GetItem(20)->ID.find("050"), std::string::npos) << id;
    }
    // Nested generated modules take the radio module's name and stay out of full names.
    auto* nested = Follow(f.Media, {"radio.spo", "radio.spolocal"});
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetName(), "Local");
    EXPECT_TRUE(nested->ShowPath && nested->SkipInPath);
    EXPECT_EQ(Follow(f.Media, {"radio.spo"})->GetName(), "Yesterday");
    // The signal source module has a name but an empty identifier, so it can be reached only
    // through the empty text.
    EXPECT_EQ(Child(f.Media, "")->GetName(), "Signal sources");
}

// Which station modules the indicators block leaves in.
TEST(RadioGeneratedQuestions, StationModulesFollowTheCatalogue)
{
    struct TCase {
        const char* Indicators; // the "indicators" block, or empty for none
        std::vector<std::string> Modules;
    };
    // These four hold a question per quarter-hour and no station questions, so they are expected
    // for any set of indicators.
    const std::vector<std::string> quarters{"radio.range", "radio.places", "radio.source",
                                            "radio.counts"};
    // Puts the four quarter modules in front of the ones a case adds, because they are generated
    // first.
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = quarters;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // An empty indicators block and a missing one differ: the first leaves no indicator, the
    // second keeps the whole catalogue. The signal source module, shown as "", is there in each
    // case. Identifiers in the block ignore case, as DAY shows, and noi brings no module of its
    // own.
    const TCase cases[] = {
        {"def indicators def indicator id = spo; end; end;", with({"radio.spo", ""})},
        {"def indicators def indicator id = DAY; end; def indicator id = noi; end; end;",
         with({"radio.day", ""})},
        {"def indicators end;", with({""})},
        {"", with({"radio.spo", "radio.awa", "radio.wee", "radio.day", "radio.avg", "",
                   "radio.qs"})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Indicators);
        TRadioFixture f;
        f.Read(std::string("def radio hook = media; ") + c.Indicators +
               " def station id = r07; name = \"Seven\"; end; end;");
        ASSERT_EQ(f.Messages(), "");
        EXPECT_EQ(ChildIDs(*f.Media), c.Modules);
    }
}

TEST(RadioGeneratedQuestions, UnknownHookAddsNothing)
{
    TRadioFixture f;
    f.Read("def radio hook = nosuch; def station id = r01; name = \"One\"; end; end;");
    // Column 24 is the semicolon after the name: the hook is looked up once its key has been read
    // to the end.
    EXPECT_EQ(f.Messages(), "ModuleNotFound@1:24");
    EXPECT_TRUE(f.Radio->HookNotFound());
    EXPECT_EQ(f.Media->Children()->Count(), 0);
    // The root still holds only the media module, so an unknown hook does not fall back to the
    // root the way a missing hook does.
    EXPECT_EQ(f.DataRoot.Children()->Count(), 1);
}

TEST(RadioGeneratedQuestions, WithoutHookTheQuestionTreeRootTakesThem)
{
    TRadioFixture f;
    f.Read("def radio def indicators end; end;");
    EXPECT_EQ(f.Messages(), "");
    // The generated modules are added after the children already there, hence media first.
    EXPECT_EQ(ChildIDs(f.DataRoot), (std::vector<std::string>{"media", "radio.range",
                                                              "radio.places", "radio.source",
                                                              "radio.counts", ""}));
}

// ---------------------------------------------------------------------------------------
// Reading: keys, blocks and their messages

TEST(RadioSection, KeysBlocksAndMessages)
{
    struct TCase {
        const char* Text;
        const char* Msgs;
    };
    // The column in a message depends on the kind of check. An unknown key or block is reported at
    // its name, a block that is not allowed at its "def", and a duplicate identifier at the
    // semicolon that ends the id key. What a block lacks is known only when it closes, so that is
    // reported just past its final semicolon: in the third case the station ends at column 38 and
    // both messages give 39. Station identifiers must be unique across modules, ignoring case.
    const TCase cases[] = {
        // Unknown key and unknown block in the section.
        {"def radio colour = red; def jingle x = 1; end; end;", "UnknownKey@1:11 UnknownKey@1:29"},
        // A missing ";" after the section's end.
        {"def radio end", "InstrSepExpected@1:14"},
        // Station without identifier and name: both at the end of its block.
        {"def radio def station nick = \"N\"; end; end;",
         "IDNotDefined@1:39 NameNotDefined@1:39"},
        // Module without name; a nested block in a station; an unknown key in a module.
        {"def radio def module id = m; def station id = r1; name = \"A\"; def x end; end; "
         "size = 2; end; end;",
         "UnexpectedDef@1:63 UnknownKey@1:79 NameNotDefined@1:93"},
        // The same station identifier in another module, and the same module identifier.
        {"def radio def station id = r01; name = \"A\"; end;"
         " def module id = m; name = \"M\"; def station id = R01; name = \"B\"; end; end;"
         " def module id = m; name = \"N\"; end; end;",
         "IDNotUnique@1:101 IDNotUnique@1:142"},
        // A station identifier equal to a module's is no clash.
        {"def radio def module id = x1; name = \"M\"; def station id = x1; name = \"B\"; end; end; "
         "end;",
         ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TRadioFixture f;
        f.Read(c.Text);
        EXPECT_FALSE(f.Stopped);
        EXPECT_EQ(f.Messages(), c.Msgs);
    }
}

TEST(RadioSection, EndOfTextIsFatalAndStillChecksTheOpenStation)
{
    // The texts stop in different places: in a station, in a station inside a module, in the
    // section itself and in a place entry. Each must stop the reading without generating
    // questions.
    const char* texts[] = {
        "def radio def station id = r01;",
        "def radio def module name = \"M\"; def station id = r01;",
        "def radio hook = media;",
        "def radio def places def place id = home;",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        TRadioFixture f;
        f.Read(text);
        EXPECT_TRUE(f.Stopped);
        EXPECT_NE(f.Messages().find("UnexpectedEOF"), std::string::npos);
        EXPECT_EQ(f.Media->Children()->Count(), 0);
    }
    TRadioFixture f;
    // The station is still open when the text ends, and its check for a missing name runs
    // nevertheless.
    f.Read("def radio def station id = r01;");
    EXPECT_NE(f.Messages().find("NameNotDefined"), std::string::npos);
}

TEST(RadioStations, RegionsOfAStation)
{
    struct TCase {
        const char* Station; // the body of the station block after "id = r01; name = ...;"
        const char* Regions; // the regions kept, "all" for no list
        const char* Msgs;
    };
    // The regions stay in the order the station names them, and a name that matches no region is
    // dropped without a message. A later regions key replaces the earlier one in both directions,
    // so "all" removes a list and a list replaces "all". In the last case the 5 is reported twice
    // at column 47: first as no identifier, then as an unknown key when reading goes on from it.
    const TCase cases[] = {
        {"regions = all;", "all", ""},
        {"regions = north, west;", "north west", ""},
        {"regions = west, nowhere, north;", "west north", ""},
        {"regions = north; regions = all;", "all", ""},
        {"regions = all; regions = west;", "west", ""},
        {"regions = all", "all", "InstrSepExpected@2:50"},
        // A list that cannot be read: reported, and the next key is still read.
        {"regions = 5; nick = \"N\";", "all", "IdentifierExpected@2:47 UnknownKey@2:47"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Station);
        TRadioFixture f;
        f.Read(std::string("def radio def regions def region id = north; name = \"N\"; end; "
                           "def region id = west; name = \"W\"; end; end;\n"
                           "def station id = r01; name = \"One\"; ") +
               c.Station + " end; end;");
        EXPECT_EQ(f.Messages(), c.Msgs);
        auto* station = dynamic_cast<TMUZRadioStation*>(Child(f.Radio->RadioRoot(), "r01"));
        ASSERT_NE(station, nullptr);
        // A null list keeps the text "all", while an empty list would give an empty text, so the
        // two cannot be mixed up.
        std::string kept = "all";
        if (TQORObjectList* regions = station->Regions()) {
            kept.clear();
            for (TQORObject* r : *regions)
                kept += (kept.empty() ? "" : " ") + static_cast<TMUZRegion*>(r)->ID;
        }
        EXPECT_EQ(kept, c.Regions);
    }
}

// Region names are looked up while the station is read, so a block that follows comes too late.
// The station then has an empty list and not null, which means no region rather than all of them,
// and no message says so.
TEST(RadioStations, RegionsBeforeAnyRegionsBlockFindNothing)
{
    TRadioFixture f;
    f.Read("def radio def station id = r01; name = \"One\"; regions = north; end; "
           "def regions def region id = north; name = \"N\"; end; end; end;");
    EXPECT_EQ(f.Messages(), "");
    auto* station = dynamic_cast<TMUZRadioStation*>(Child(f.Radio->RadioRoot(), "r01"));
    ASSERT_TRUE(station && station->Regions());
    EXPECT_EQ(station->Regions()->Count(), 0);
}

// A second "regions" block replaces the list; stations read before keep working references.
TEST(RadioStations, ReplacedRegionListLeavesEarlierStationsWhole)
{
    TRadioFixture f;
    f.Read("def radio def regions def region id = north; name = \"N\"; end; end;"
           " def station id = r01; name = \"One\"; regions = north; end;"
           " def regions def region id = south; name = \"S\"; end; end;"
           " def station id = r02; name = \"Two\"; regions = north, south; end; end;");
    EXPECT_EQ(f.Messages(), "");
    auto* r01 = dynamic_cast<TMUZRadioStation*>(Child(f.Radio->RadioRoot(), "r01"));
    auto* r02 = dynamic_cast<TMUZRadioStation*>(Child(f.Radio->RadioRoot(), "r02"));
    ASSERT_TRUE(r01 && r02 && r01->Regions() && r02->Regions());
    ASSERT_EQ(r01->Regions()->Count(), 1);
    // Reads the name through the reference taken before the list was replaced, so the old region
    // object has to outlive its list.
    EXPECT_EQ(static_cast<TMUZRegion*>(r01->Regions()->Item(0))->GetName(), "N");
    // By the time r02 is read only south is in the list, so its "north" is dropped and one region
    // remains.
    ASSERT_EQ(r02->Regions()->Count(), 1);
    EXPECT_EQ(static_cast<TMUZRegion*>(r02->Regions()->Item(0))->ID, "south");
    EXPECT_EQ(f.Radio->RadioRegions()->Count(), 1);
}

// The suffix is the run of digits after the leading letter. Letters behind it are left out, so
// r01x gives the same "01" as r01, zeros are kept, and without digits the result is empty. The
// generated identifiers such as R01__SPO are built from it.
TEST(RadioStations, IDSuffix)
{
    struct TCase {
        const char* ID;
        const char* Suffix;
    };
    const TCase cases[] = {{"r01", "01"}, {"r01x", "01"}, {"r1", "1"}, {"r", ""}, {"", ""}};
    for (const TCase& c : cases) {
        // Neither a survey nor a parent is needed here, since the suffix depends on the identifier
        // alone.
        TMUZRadioStation station(nullptr, nullptr);
        station.ID = c.ID;
        EXPECT_EQ(station.IDSuffix(), c.Suffix) << c.ID;
    }
}

// ---------------------------------------------------------------------------------------
// Listening places and signal sources

TEST(RadioPlacesAndSources, EntriesAndTheirMessages)
{
    struct TCase {
        const char* Block;
        const char* Place1;  // name of "work"
        const char* Source3; // name of "cab"
        const char* Msgs;
    };
    // Columns count from the "def radio " that the loop puts in front, which takes ten.
    // Identifiers ignore case and are checked against their own table only, so cab is unknown
    // among the places. An unknown one is reported at its semicolon: garden ends at column 42, the
    // message gives 43. An entry that does not begin with its id is reported at the block's name,
    // and its name is not stored.
    const TCase cases[] = {
        {"def places def place id = WORK; name = \"W\"; end; end;", "W", "", ""},
        {"def sources def source id = Cab; name = \"C\"; end; end;", "", "C", ""},
        // An identifier outside the four of its table; the other table's identifier too.
        {"def places def place id = garden; name = \"G\"; end; def place id = cab; end; end;", "",
         "", "UnknownIndID@1:43 UnknownIndID@1:80"},
        {"def sources def source id = work; name = \"W\"; end; end;", "", "",
         "UnknownIndID@1:43"},
        // "id" must come first.
        {"def places def place name = \"W\"; id = work; end; end;", "", "",
         "IndIDExpected@1:26"},
        // A nested block, an unknown key and an unknown block; reading goes on.
        {"def places def place id = work; def x end; size = 1; name = \"W\"; end; "
         "def spot end; colour = red; end;",
         "W", "", "UnexpectedDef@1:43 UnknownKey@1:54 UnknownKey@1:85 UnknownKey@1:95"},
        // The later name wins.
        {"def places def place id = work; name = \"A\"; end; def place id = work; name = \"B\"; "
         "end; end;",
         "B", "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Block);
        TRadioFixture f;
        f.Read(std::string("def radio ") + c.Block + " end;");
        EXPECT_FALSE(f.Stopped);
        EXPECT_EQ(f.Messages(), c.Msgs);
        // Index 1 is work in the table of places, and index 3 is cab in the table of sources.
        EXPECT_EQ(f.Radio->GetPlaceName(1), c.Place1);
        EXPECT_EQ(f.Radio->GetSourceName(3), c.Source3);
    }
}

// The names belong to the survey that read them: a survey read later starts from empty
// names, and the first one keeps its own.
TEST(RadioPlacesAndSources, NamesBelongToTheirSurvey)
{
    TRadioFixture first;
    first.Read("def radio def places def place id = home; name = \"Home\"; end; end; end;");
    TRadioFixture second;
    second.Read("def radio def sources def source id = rso; name = \"Aerial\"; end; end; end;");
    EXPECT_EQ(first.Radio->GetPlaceName(0), "Home");
    EXPECT_EQ(first.Radio->GetSourceName(0), "");
    EXPECT_EQ(second.Radio->GetPlaceName(0), "");
    EXPECT_EQ(second.Radio->GetSourceName(0), "Aerial");
    // Indexes on either side of the four entries give an empty name instead of an error.
    EXPECT_EQ(first.Radio->GetPlaceName(4), "");
    EXPECT_EQ(first.Radio->GetPlaceName(-1), "");
    // The lookups are static because the identifiers are fixed for all surveys; only the names
    // belong to one. They ignore case and return -1 for an identifier of the other table.
    EXPECT_EQ(TMUZRadio::FindPlace("CAR"), 2);
    EXPECT_EQ(TMUZRadio::FindSource("web"), 1);
    EXPECT_EQ(TMUZRadio::FindSource("home"), -1);
}

// ---------------------------------------------------------------------------------------
// The radio indicator catalogue

TEST(RadioIndicators, Catalogue)
{
    ScopedLanguage app("enu");
    struct TCase {
        TIndRow Ind;
        bool Counts, Days, Places, Qs, Sources;
    };
    // One row per catalogue entry, in catalogue order, because the loop pairs row i with item i.
    const TCase cases[] = {
        {{"spo", "TMUZRadioInd_SPO", true, true, true, false}, false, false, false, false, false},
        {{"awa", "TMUZRadioInd_AWA", true, true, true, false}, false, false, false, false, false},
        {{"week", "TMUZRadioInd_WEE", true, true, true, false}, false, false, false, false, false},
        {{"day", "TMUZRadioInd_DAY", true, true, true, false}, false, true, false, false, false},
        {{"qs", "TMUZRadioInd_ByQs", true, true, true, false}, false, true, true, true, true},
        {{"share", "TMUZRadioInd_Share", false, false, true, false}, true, true, true, true, true},
        {{"meanTime", "TMUZRadioInd_MeanTime", false, false, false, true}, true, true, true, true, true},
        {{"avgQ", "TMUZRadioInd_AvgQ", false, true, true, false}, false, true, true, true, true},
        {{"noi", "TMUZRadioIndNOI", false, false, false, false}, false, false, false, false, false},
    };
    TMUZRadioIndList list(nullptr);
    // This has to stop the test: with more entries than rows, the loop would read past the end of
    // cases.
    ASSERT_EQ(list.Count(), 9);
    for (int i = 0; i < list.Count(); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Ind.ID);
        TMUZRadioInd* ind = list.GetItem(i);
        ExpectCatalogueInd(*ind, c.Ind);
        EXPECT_EQ(ind->Counts(), c.Counts);
        EXPECT_EQ(ind->Days(), c.Days);
        EXPECT_EQ(ind->Places(), c.Places);
        EXPECT_EQ(ind->Qs(), c.Qs);
        EXPECT_EQ(ind->Sources(), c.Sources);
        const bool noi = std::string(c.Ind.ID) == "noi";
        // The requested three decimals are ignored for noi, which is shown as a whole number.
        EXPECT_EQ(ind->DisplayFormat(3), noi ? "%1.0f" : "%1.3f");
        EXPECT_EQ(ind->Groups(), noi ? "Media-plan" : "Main");
        EXPECT_EQ(ind->GetContexts(), noi ? "general,radio.media.plan" : "general");
        // Only an edited number of insertions changes the number of insertions.
        EXPECT_EQ(ind->DependsOnInd(TMUZRadioIndNOI::StaticClass(), 2, 2), noi);
        EXPECT_FALSE(ind->DependsOnInd(TMUZRadioInd_SPO::StaticClass(), 2, 2));
        EXPECT_FALSE(ind->DependsOnInd(TMUZRadioIndInserts::StaticClass(), 1, 1));
    }
    // The search wants the exact class, so asking for the base class TMUZRadioInd finds nothing
    // although the list is full of radio indicators.
    EXPECT_EQ(list.FindByClass(TMUZRadioInd::StaticClass()), nullptr);
    EXPECT_EQ(list.FindByClass(TMUZRadioIndInserts::StaticClass()), nullptr);
    EXPECT_EQ(list.FindByClass(TMUZRadioInd_AvgQ::StaticClass()), list.GetItem(7));
    // Identifiers are compared with their case here, unlike in the indicators block, where DAY
    // finds day.
    EXPECT_EQ(list.FindByID("avgq"), nullptr);

    {
        ScopedLanguage plk("plk");
        // The list was built under English and still answers in Polish, so group names are
        // translated at the call and not stored when the list is made.
        EXPECT_EQ(list.GetItem(0)->Groups(), "Główne");
    }
    // CreateCopy returns the general object type, so the cast also checks that the copy is a radio
    // indicator list again. The comparison covers the identifiers and their order.
    std::unique_ptr<TQORObject> copy = list.CreateCopy();
    auto* copied = dynamic_cast<TMUZRadioIndList*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(IndicatorIDs(*copied), IndicatorIDs(list));
}

} // namespace
