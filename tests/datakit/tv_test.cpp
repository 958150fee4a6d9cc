/*
 * Checks how the television section of a survey definition is read and what its indicator
 * catalogue and stations offer. A fixture feeds a definition text through the scanner into a
 * television module backed by a stub survey, and keeps the messages and whether reading stopped
 * early. The tests then flatten columns, indicators and the station tree into short strings, so
 * one comparison covers content and order. The catalogue and station tests at the end build their
 * objects directly and read no text.
 */
#include "datakit/media/tv.h"
#include "kit_fixture.h"

#include "datakit/datakit_messages.h"
#include "datakit/environ.h"
#include "datakit/storage/recsets.h"
#include "deflang/def_scanner.h"

#include "support/example_survey.h"
#include "support/lang_fixture.h"
#include "support/msg_dump.h"
#include "support/read_text.h"
#include "support/stub_survey.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// Fixtures

// A survey with its own languages and the record sets "resp" (the respondents) and
// "tvpanel".
class TTVSurvey : public TStubSurvey {
public:
    // "resp" is added before "tvpanel". Column texts that name no known record set are expected to
    // end up in "resp", so both sets must exist before a section is read.
    TTVSurvey() : TStubSurvey("samples", "mediademo"), Recsets_(this)
    {
        for (const char* id : {"resp", "tvpanel"}) {
            auto recset = std::make_unique<TMUBRecset>(this);
            recset->ID = id;
            Recsets_.AddNew(std::move(recset));
        }
    }
    const TMUBRecsetList* GetRecsets() const override { return &Recsets_; }

private:
    TMUBRecsetList Recsets_;
};

// The television module read from a "def tv ... end;" text.
struct TTVFixture {
    // Declared before TV because the module is given this survey's address. Members are destroyed
    // in reverse order, so the survey outlives the module.
    TTVSurvey Survey;
    TQORMsgList Msgs;
    std::unique_ptr<TMUBTV> TV;
    bool Stopped = false;

    explicit TTVFixture(const std::string& text)
    {
        TV = std::make_unique<TMUBTV>(&Survey);
        Stopped = ReadText(text, Msgs, [&](TMUVScanner& scanner) {
            EXPECT_TRUE(scanner.SkipDefStart("tv"));
            TV->Read(scanner, MakeTextPos(1, 5, 4));
        });
    }

    std::string Messages() const { return DumpMsgs(Msgs); }
};

// The "def tv ... end;" section of the example survey.
std::string ExampleTVSection()
{
    const std::string text = ExampleSurveyDefinition();
    // Keeps everything from "def tv" to the end of the survey text, so Read has to stop at the
    // section's own "end;". If the section were absent, find would give npos and substr would
    // throw.
    return text.substr(text.find("def tv"));
}

// Looks at direct children only and compares identifiers exactly, so a station inside a module
// must be asked of that module. A null object, a missing child list or an unknown identifier gives
// null.
TMUZSimpleDataObject* Child(const TMUZDataObject* obj, const std::string& id)
{
    if (!obj || !obj->Children())
        return nullptr;
    for (int i = 0; i < obj->Children()->Count(); ++i)
        if (obj->Children()->GetItem(i)->ID == id)
            return obj->Children()->GetItem(i);
    return nullptr;
}

std::string IndicatorIDs(const TMUZMediaIndList& list)
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i)
        s += (s.empty() ? "" : " ") + list.GetItem(i)->GetID();
    return s;
}

// "name@recset" of a column reference; "-" for none.
std::string ColumnOf(const TMUBRecsetCol* col)
{
    if (!col)
        return "-";
    return col->Name() + "@" + (col->Recset() ? col->Recset()->ID : std::string("?"));
}

// ---------------------------------------------------------------------------------------
// The section

TEST(TVSection, ExampleReadsWithoutErrors)
{
    ScopedLanguage app("enu");
    TTVFixture f(ExampleTVSection());
    ASSERT_FALSE(f.Stopped);
    EXPECT_EQ(f.Messages(), "");

    TMUBTV& tv = *f.TV;
    EXPECT_EQ(ColumnOf(tv.StationsCol()), "tvst@tvpanel");
    EXPECT_EQ(ColumnOf(tv.MinutesCol()), "tvmin@tvpanel");
    EXPECT_EQ(ColumnOf(tv.DaysCol()), "tvday@tvpanel");
    EXPECT_EQ(ColumnOf(tv.QsCol()), "tvq@tvpanel");
    // The catalogue keeps its own order whatever the block's order.
    EXPECT_EQ(IndicatorIDs(*tv.Indicators()), "amr atv shr rch");
    EXPECT_EQ(tv.Indicators()->GetItem(1)->GetName(), "Avg time");

    auto* tv1 = dynamic_cast<TMUBTVStation*>(Child(tv.TVRoot(), "tv1"));
    auto* cable = dynamic_cast<TMUBTVModule*>(Child(tv.TVRoot(), "cable"));
    // Fatal on failure, because both pointers are dereferenced below. A wrong type also ends up
    // here, since dynamic_cast then gives null.
    ASSERT_TRUE(tv1 && cable);
    auto* tv2 = dynamic_cast<TMUBTVStation*>(Child(cable, "tv2"));
    ASSERT_NE(tv2, nullptr);
    EXPECT_EQ(tv1->Code, 1);
    EXPECT_EQ(tv2->Code, 2);
    EXPECT_EQ(tv2->GetName(), "Channel 2");
    EXPECT_EQ(cable->GetName(), "Cable");
    // The television module has no hook, regions or group lists.
    EXPECT_EQ(tv.HookModule(), nullptr);
    EXPECT_EQ(tv.Regions(), nullptr);
    EXPECT_EQ(tv.GroupLists().Count(), 0);
}

TEST(TVSection, KeysBlocksAndMessages)
{
    struct TCase {
        const char* Text;
        const char* Msgs;
        const char* Indicators;
        const char* Stations; // code of each station "id=code" in tree order
    };
    // Messages read as kind@line:column. In "def tv def station id = a; code = x;" the x is the
    // 35th character, hence IntegerExpected@1:35. Missing keys are known only once a block closes,
    // so they are placed just after its "end;", as with 1:47. Identifiers are stored in lower case
    // and must be unique across the whole tree: "A" inside module m clashes with "a" at the root,
    // and both dump as a=0. Faulty stations stay in the tree; one without an identifier dumps as
    // "=0".
    const TCase cases[] = {
        // Without an "indicators" block all four stay.
        {"def tv def station id = a; name = \"A\"; end; end;", "", "amr atv shr rch", "a=0"},
        // Two codes: the later wins; a negative code.
        {"def tv def station id = a; code = 3; name = \"A\"; code = 7; end;"
         " def station id = b; code = -2; name = \"B\"; end; end;",
         "", "amr atv shr rch", "a=7 b=-2"},
        // A code that is no integer is reported; the station keeps 0.
        {"def tv def station id = a; code = x; name = \"A\"; end; end;",
         "IntegerExpected@1:35", "amr atv shr rch", "a=0"},
        // Unknown block in the section, reported at its word and skipped whole.
        {"def tv def radio def station id = z; end; end; def station id = a; name = \"A\"; end; "
         "end;",
         "UnknownKey@1:12", "amr atv shr rch", "a=0"},
        // Unknown key; nested block in a station; station without identifier and name.
        {"def tv colour = 1; def station def x end; end; end;",
         "UnknownKey@1:8 UnexpectedDef@1:32 IDNotDefined@1:47 NameNotDefined@1:47",
         "amr atv shr rch", "=0"},
        // The same station identifier in a module, and a module without name.
        {"def tv def station id = a; name = \"A\"; end; def module id = m;"
         " def station id = A; name = \"B\"; end; end; end;",
         "IDNotUnique@1:82 NameNotDefined@1:105", "amr atv shr rch", "a=0 a=0"},
        // Indicators named in capitals; the others are removed.
        {"def tv def indicators def indicator id = RCH; name = \"R\"; end;"
         " def indicator id = amr; end; end; end;",
         "", "amr rch", ""},
        {"def tv def indicators def indicator id = xyz; end; end; end;", "UnknownIndID@1:45", "",
         ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TTVFixture f(c.Text);
        EXPECT_FALSE(f.Stopped);
        EXPECT_EQ(f.Messages(), c.Msgs);
        EXPECT_EQ(IndicatorIDs(*f.TV->Indicators()), c.Indicators);
        std::string stations;
        // A std::function rather than a plain lambda, because the walk calls itself for modules.
        // Modules add no text of their own, so the result shows stations in tree order but not
        // their depth.
        std::function<void(const TMUZDataObject&)> walk = [&](const TMUZDataObject& obj) {
            for (int i = 0; i < obj.Children()->Count(); ++i) {
                TMUZSimpleDataObject* child = obj.Children()->GetItem(i);
                if (auto* s = dynamic_cast<TMUBTVStation*>(child))
                    stations += (stations.empty() ? "" : " ") + s->ID + "=" +
                                std::to_string(s->Code);
                else if (auto* m = dynamic_cast<TMUBTVModule*>(child))
                    walk(*m);
            }
        };
        walk(*f.TV->TVRoot());
        EXPECT_EQ(stations, c.Stations);
    }
}

TEST(TVSection, ColumnKeysInAnyOrderTheLastWins)
{
    // Covers four things at once: a repeated key (q2 replaces q1), keys in a different order, a
    // name without a record set that falls to "resp", and "Mins" stored as "mins".
    TTVFixture f("def tv qsCol = q1; daysCol = d.resp; qsCol = q2.tvpanel; minutesCol = Mins;"
                 " stationsCol = st.other; end;");
    EXPECT_EQ(f.Messages(), "");
    EXPECT_EQ(ColumnOf(f.TV->QsCol()), "q2@tvpanel");
    EXPECT_EQ(ColumnOf(f.TV->DaysCol()), "d@resp");
    EXPECT_EQ(ColumnOf(f.TV->MinutesCol()), "mins@resp");
    // An unknown record set stays part of the name, in the respondent record set.
    EXPECT_EQ(ColumnOf(f.TV->StationsCol()), "st.other@resp");
}

TEST(TVSection, EndOfTextIsFatal)
{
    // Each text breaks off at a different depth: in the section itself, in a module, in a station
    // and in an indicator. The message is searched for rather than compared whole, since blocks
    // left open may add reports about missing keys.
    const char* texts[] = {"def tv", "def tv def module name = \"M\";",
                           "def tv def station id = a; code = 1;",
                           "def tv def indicators def indicator id = amr;"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        TTVFixture f(text);
        EXPECT_TRUE(f.Stopped);
        EXPECT_NE(f.Messages().find("UnexpectedEOF"), std::string::npos);
    }
}

// ---------------------------------------------------------------------------------------
// The television indicator catalogue

TEST(TVIndicators, Catalogue)
{
    ScopedLanguage app("enu");
    const TIndRow cases[] = {
        {"amr", "TMUBTVIndAMR", false, true, true, false},
        {"atv", "TMUBTVIndATV", false, true, false, true},
        {"shr", "TMUBTVIndSHR", false, true, true, false},
        {"rch", "TMUBTVIndRCH", true, true, true, false},
    };
    TMUBTVIndList list(nullptr);
    // Fatal on failure, because the loop below uses the list's index on the four rows of the
    // table, which must therefore stand in catalogue order.
    ASSERT_EQ(list.Count(), 4);
    for (int i = 0; i < list.Count(); ++i) {
        const TIndRow& c = cases[i];
        SCOPED_TRACE(c.ID);
        TMUBTVInd* ind = list.GetItem(i);
        ExpectCatalogueInd(*ind, c);
        EXPECT_EQ(ind->Groups(), "Main");
        EXPECT_EQ(ind->DisplayFormat(2), "%1.2f");
        EXPECT_EQ(ind->GetContexts(), "general");
        EXPECT_FALSE(ind->DependsOnInd(ind->GetClass(), 1, 1));
    }
    // The class search wants the exact class, so the common base finds nothing although the
    // entries derive from it. The identifier search minds case, so "AMR" finds nothing either; a
    // section may still write "RCH" because reading lowers identifiers first.
    EXPECT_EQ(list.FindByClass(TMUBTVInd::StaticClass()), nullptr);
    EXPECT_EQ(list.FindByClass(TMUBTVIndSHR::StaticClass()), list.GetItem(2));
    EXPECT_EQ(list.FindByID("AMR"), nullptr);
    {
        // The list was built under English, so a Polish group name shows that the text is chosen
        // at the time of the call and not stored.
        ScopedLanguage plk("plk");
        EXPECT_EQ(list.GetItem(0)->Groups(), "Główne");
    }
}

TEST(TVStations, CopyKeepsTheCode)
{
    TTVSurvey survey;
    TMUBTVStation station(&survey, nullptr);
    station.ID = "tv9";
    station.Name = "Nine";
    station.Code = 9;
    // CreateCopy returns a base pointer, so the cast also checks that the copy is a station and
    // not a plainer object that would have lost the code.
    std::unique_ptr<TQORObject> copy = station.CreateCopy();
    auto* copied = dynamic_cast<TMUBTVStation*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Code, 9);
    EXPECT_EQ(copied->GetName(), "Nine");
}

} // namespace
