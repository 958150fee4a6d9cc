/*
 * Reads whole survey definitions through ReadDefinition() and checks the survey that comes out,
 * the messages and whether reading was broken off. Read() does the common work: it makes a new
 * survey and scanner, notes a fatal stop in Fatal and answers the messages. Definitions are put
 * together from the minimal pieces below, which can be exchanged or left out to test the order of
 * the sections. Positions are part of the expected results, so the length and line count of those
 * pieces matter.
 */
#include "datakit/survey.h"
#include "kit_fixture.h"

#include "datakit/datakit_messages.h"
#include "datakit/environ_def.h"
#include "datakit/question_tree.h"
#include "datakit/survey_info.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "deflang/def_scanner.h"
#include "support/example_survey.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Lines = std::vector<std::string>;

// A survey of the kit with the kit's own weight and wave lists.
class TTestSurvey : public TKitSurvey {
public:
    using TKitSurvey::TKitSurvey;

    // Counts instead of opening anything, so the tests need no data file. The example test uses
    // the count to see that reading a definition asks for the file exactly once.
    void OpenDataFile() override { OpenDataFileCalls++; }

    int OpenDataFileCalls = 0;
};

// A minimal header; sections follow.
const std::string MinimalHeader =
    "def environ languages = enu; end;\n"
    "def survey namespace = ns; id = s1; name = \"S\"; wizards = general; end;\n"
    "def recordset id = resp; name = \"R\";\n"
    "  def files colSpec = \"r.col\"; dataFile = \"r.dat\"; end;\n"
    "end;\n";
const std::string MinimalWaves = "def waves def wave id = w1; name = \"W\"; end; end;\n";
const std::string MinimalData = "def data def module id = m; name = \"M\"; end; end;\n";

class SurveyTest : public ::testing::Test {
protected:
    // Reads the definition into a new survey and answers the messages as "line:col text"
    // in English.
    Lines Read(const std::string& text)
    {
        // The list is shared by all reads of a test, so it has to be emptied before the new
        // scanner starts to report into it.
        Msgs.Clear();
        Survey = TMUBSurvey::Create<TTestSurvey>("/nowhere/survey.qsv");
        Scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &Msgs);
        // A fatal error ends the reading by an exception, but the messages gathered up to then
        // remain in the list and are answered as usual. Other exceptions pass through to the test.
        try {
            Survey->ReadDefinition(*Scanner);
        } catch (const EMsgList_FatalError&) {
            Fatal = true;
        }
        return Messages();
    }

    Lines Messages() const
    {
        Lines result;
        for (int i = 0; i < Msgs.Count(); ++i) {
            const TQORMsg* m = Msgs.GetMsg(i);
            result.push_back(std::to_string(m->GetPos().Line) + ":" +
                             std::to_string(m->GetPos().Col) + " " + m->GetText());
        }
        return result;
    }

    // The messages of the kinds error and warning only.
    Lines Problems() const
    {
        Lines result;
        for (int i = 0; i < Msgs.Count(); ++i) {
            const TQORMsg* m = Msgs.GetMsg(i);
            if (m->IsOfKind({&TQORMsgKind_Error, &TQORMsgKind_Warning}))
                result.push_back(std::to_string(m->GetPos().Line) + ":" +
                                 std::to_string(m->GetPos().Col) + " " + m->GetText());
        }
        return result;
    }

    // Declared before the scanner and the survey and therefore destroyed after them; the scanner
    // holds a pointer to Msgs.
    ScopedLanguage English{"enu"};
    TQORMsgList Msgs;
    std::unique_ptr<TMUVScanner> Scanner;
    std::unique_ptr<TTestSurvey> Survey;
    // Read() sets this but never clears it. A test that reads several definitions has to put it
    // back itself between them.
    bool Fatal = false;
};

// The messages of the kind error only.
Lines ErrorsOf(const TQORMsgList& msgs)
{
    // Lets a test pass over warnings and other notes that a large definition may give, where
    // Messages() would list them all.
    Lines result;
    for (int i = 0; i < msgs.Count(); ++i) {
        const TQORMsg* m = msgs.GetMsg(i);
        if (m->IsOfKind({&TQORMsgKind_Error}))
            result.push_back(std::to_string(m->GetPos().Line) + ":" +
                             std::to_string(m->GetPos().Col) + " " + m->GetText());
    }
    return result;
}

std::string WeightIDs(const TMUZWeightList* list)
{
    // A missing list and an empty one both give an empty string, so a test that cares about the
    // difference must check the pointer itself.
    std::string s;
    for (int i = 0; list && i < list->Count(); ++i)
        s += (i ? "," : "") + list->GetItem(i)->GetID();
    return s;
}

// ---------------------------------------------------------------------------------------
// The example definition

TEST_F(SurveyTest, ExampleDefinitionReadsWithoutErrors)
{
    // The answer is not used, because only errors matter here; they are taken from Msgs in the
    // next line.
    Read(ExampleSurveyDefinition());
    EXPECT_EQ(ErrorsOf(Msgs), Lines{});
    EXPECT_FALSE(Fatal);
    EXPECT_EQ(Survey->OpenDataFileCalls, 1);

    EXPECT_EQ(Survey->Environ().LanguagesList, (TDynStringArr{"plk", "enu"}));
    const TMUBInfo* info = Survey->Info();
    ASSERT_NE(info, nullptr);
    // The full ID is made of the survey's ID and its namespace, joined by "@".
    EXPECT_EQ(Survey->GetFullID(), "mediademo@samples");
    EXPECT_EQ(info->HideRowsCols, hrcBase);
    EXPECT_EQ(info->Demo, 1);
    // The example is expected to switch on all wizards, so a flag left at 0 means that a kind was
    // not reached by its group.
    for (std::uint8_t flag : info->Wizards)
        EXPECT_EQ(flag, 1);
    EXPECT_EQ(info->StdStatList().Count(), 4);  // cntW, pctLayer, pctRow, pctCol
    EXPECT_EQ(info->AdvStatList().Count(), 8);  // cntA, index, est, two means, three media kinds
    EXPECT_EQ(info->InfoPageList().Count(), 2);
    EXPECT_EQ(info->RootPage().GetPage(1)->ChildCount(), 1);

    ASSERT_EQ(Survey->RecsetList().Count(), 2);
    const TMUBRecset* resp = Survey->RecsetList().GetItem(0);
    const TMUBRecset* panel = Survey->RecsetList().GetItem(1);
    EXPECT_EQ(resp->ID, "resp");
    EXPECT_EQ(resp->Owner(), Survey.get());
    EXPECT_EQ(panel->ID, "tvpanel");
    EXPECT_EQ(panel->Join, "respid");
    EXPECT_EQ(panel->Stats().Count(), 5); // cntA, cntW and the three percentages

    EXPECT_EQ(WeightIDs(Survey->WeightList()), "off,wpop");
    ASSERT_NE(Survey->WaveList(), nullptr);
    EXPECT_EQ(Survey->WaveList()->Count(), 2);
    ASSERT_NE(Survey->Data(), nullptr);
    // A question is found by its plain ID as well as by the ID followed by the full ID of the
    // survey.
    EXPECT_NE(Survey->Data()->FindQuestion("q5", false), nullptr);
    EXPECT_NE(Survey->Data()->FindQuestion("sex@mediademo@samples", false), nullptr);
    EXPECT_NE(Survey->Press(), nullptr);
    EXPECT_NE(Survey->Radio(), nullptr);
    EXPECT_NE(Survey->TV(), nullptr);
}

TEST_F(SurveyTest, ExampleTextsFollowTheSurveyLanguagesNotTheApplications)
{
    // Replaces the English of the fixture for this test. The application now speaks Polish, while
    // the survey declares English only.
    ScopedLanguage polish("plk");
    const std::string onlyEnglish =
        "def environ languages = enu; end;\n"
        "def survey namespace = ns; id = s1; name = \"<PLK>Badanie<ENU>Survey\"; wizards = tv; end;\n"
        "def recordset id = resp; name = \"R\"; def files colSpec = \"c\"; dataFile = \"d\"; end; end;\n" +
        MinimalWaves + MinimalData;
    // The comma makes Read() run first and then hands Msgs to ErrorsOf(). Only an empty result is
    // compared, so the language of the messages plays no part.
    EXPECT_EQ(ErrorsOf((Read(onlyEnglish), Msgs)), Lines{});
    // The Polish text is there, but the survey's own manager decides, and it knows only enu; hence
    // "Survey" and not "Badanie".
    EXPECT_EQ(Survey->Environ().LangManager().TranslateCurrent(Survey->Info()->Name), "Survey");
}

// ---------------------------------------------------------------------------------------
// The order of the sections

TEST_F(SurveyTest, SectionsAreReadInTheirFixedOrder)
{
    const std::string weights = "def weights noWeight = 1; end;\n";
    struct Case {
        const char* name;
        std::string text;
        Lines messages;
        bool fatal;
        std::string weights;
    };
    // The order is weights, which may be left out, then waves, data, press, radio and tv. Without
    // waves or data reading stops for good, and weights after waves count as missing data.
    // Anything out of place after data is only an unknown key. The weight "off" is added when the
    // definition has no weights and no errors were reported; after an error the list stays empty,
    // even if reading went on to the end.
    const Case cases[] = {
        {"no weights, no errors", MinimalHeader + MinimalWaves + MinimalData, {}, false, "off"},
        {"weights first", MinimalHeader + weights + MinimalWaves + MinimalData, {}, false, "off"},
        {"weights after waves", MinimalHeader + MinimalWaves + weights + MinimalData,
         {"7:1 \"data\" definition missing."}, true, ""},
        {"waves missing", MinimalHeader + MinimalData, {"6:1 \"waves\" definition missing."},
         true, ""},
        {"data missing", MinimalHeader + MinimalWaves, {"6:50 \"data\" definition missing."},
         true, ""},
        {"empty text", "", {"1:1 Mandatory definition \"environ\" omitted.",
                            "1:1 \"waves\" definition missing."},
         true, ""},
        {"second waves after data", MinimalHeader + MinimalWaves + MinimalData + MinimalWaves,
         {"8:1 Unknown key."}, false, ""},
        {"a statement after data", MinimalHeader + MinimalWaves + MinimalData + "x = 1;\n",
         {"8:1 Unknown key."}, false, ""},
        {"an error in the header, no weights",
         "def environ languages = enu; end;\n"
         "def survey namespace = ns; id = s1; name = \"S\"; end;\n"
         "def recordset id = resp; name = \"R\"; def files colSpec = \"c\"; dataFile = \"d\"; end; end;\n" +
             MinimalWaves + MinimalData,
         {"2:52 Mandatory definition \"wizards\" omitted."}, false, ""},
        {"tv before press",
         MinimalHeader + MinimalWaves + MinimalData + "def tv end;\ndef press end;\n",
         {"9:1 Unknown key."}, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.text), c.messages) << c.name;
        EXPECT_EQ(Fatal, c.fatal) << c.name;
        EXPECT_EQ(WeightIDs(Survey->WeightList()), c.weights) << c.name;
        // Keeps the fatal stop of one case from showing up in the next.
        Fatal = false;
    }
}

// A survey that leaves the television section to nobody.
class TNoTVSurvey : public TTestSurvey {
public:
    using TTestSurvey::TTestSurvey;
    // Stands in for a reader that has no use for the section. It must still consume the text up to
    // the closing end, or the scanner would stay inside the section.
    void ReadTVSection(TMUVScanner& scanner, const TQORTextPos& pos) override
    {
        SkipSection(scanner, "tv", pos);
    }
};

TEST_F(SurveyTest, ASectionLeftUnreadIsSkippedWithAWarning)
{
    // A local survey, because Read() makes a TTestSurvey. The scanner still reports into Msgs, so
    // Messages() works as usual.
    auto survey = TMUBSurvey::Create<TNoTVSurvey>("s.qsv");
    Scanner = TQORScanner::CreateFromText<TMUVScanner>(
        MinimalHeader + MinimalWaves + MinimalData +
            "def tv stationsCol = st;\n  def station id = a; code = 1; name = \"A\"; end;\nend;\n",
        &Msgs);
    survey->ReadDefinition(*Scanner);
    EXPECT_EQ(Messages(), Lines{"8:5 Section \"tv\" skipped: no module reads it."});
    // Reaching the end of the text shows that the nested station block and its own "end;" were
    // skipped too, and that skipping did not stop at the first end.
    EXPECT_TRUE(Scanner->Token()->IsA(TQORTokenEOF::Class));
    EXPECT_EQ(survey->TV(), nullptr);
    // A warning does not count as an error here, so the default weight is still added.
    EXPECT_EQ(WeightIDs(survey->WeightList()), "off");
}

TEST_F(SurveyTest, ASurveyWithoutWeightListCannotReadADefinition)
{
    // The plain base class, without the kit's lists that TTestSurvey inherits. This is answered by
    // an exception and not by a message, since the definition text is not the cause.
    auto survey = TMUBSurvey::Create<TMUBSurvey>("x.qsv");
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(MinimalHeader, &Msgs);
    EXPECT_THROW(survey->ReadDefinition(*scanner), EMUBSurveyError);
}

// ---------------------------------------------------------------------------------------
// The header

TEST_F(SurveyTest, HeaderMessages)
{
    const std::string survey =
        "def survey namespace = ns; id = s1; name = \"S\"; wizards = tv; end;\n";
    const std::string recset =
        "def recordset id = resp; name = \"R\"; def files colSpec = \"c\"; dataFile = \"d\"; end; end;\n";
    const std::string sections = MinimalWaves + MinimalData;
    struct Case {
        const char* name;
        std::string header;
        Lines messages;
    };
    // Omitted keys are reported at the end of the block that lacks them: 3:66 is the semicolon
    // closing files, 3:41 the one closing the record set. A missing block is reported at the last
    // token of the header, here 2:66. Languages are compared without regard to case, so PLK
    // repeats plk. None of these stops the reading; the last case gathers four messages from one
    // record set.
    const Case cases[] = {
        {"unknown language",
         "def environ languages = plk, xyz; end;\n" + survey + recset,
         {"1:30 Unknown language identifier."}},
        {"repeated language",
         "def environ languages = plk, enu, PLK; end;\n" + survey + recset,
         {"1:35 Definition repeated."}},
        {"environ after survey", survey + "def environ languages = enu; end;\n" + recset,
         {"2:5 Incorrect order (should be exchanged with \"survey\")."}},
        {"record set missing", "def environ languages = enu; end;\n" + survey,
         {"2:66 Mandatory definition \"recordset\" omitted."}},
        {"files without dataFile",
         "def environ languages = enu; end;\n" + survey +
             "def recordset id = resp; name = \"R\"; def files colSpec = \"c\"; end; end;\n",
         {"3:66 Mandatory definition \"datafile\" omitted."}},
        {"files missing",
         "def environ languages = enu; end;\n" + survey + "def recordset id = resp; name = \"R\"; end;\n",
         {"3:41 Mandatory definition \"files\" omitted."}},
        {"record set keys",
         "def environ languages = enu; end;\n" + survey +
             "def recordset id = resp; name = \"R\"; nick = \"\"; hidden = 2; colour = red;\n"
             "  def files colSpecFormat = csv; colSpec = \"c\"; dataFile = \"d\"; end; end;\n",
         {"3:45 Empty or blanks only strings are not allowed here in any of the languages.",
          "3:58 \"0\" or \"1\" expected.", "3:61 Unknown key.", "4:29 Invalid value."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.header + sections), c.messages) << c.name;
}

TEST_F(SurveyTest, RepeatedLanguagesAreKeptOnceInTheirFirstOrder)
{
    // The first line of MinimalHeader has 33 characters and a line break, so substr(34) leaves the
    // survey and recordset blocks and the new environ line takes its place.
    Read("def environ languages = plk, enu, PLK; end;\n" + MinimalHeader.substr(34) +
         MinimalWaves + MinimalData);
    EXPECT_EQ(Survey->Environ().LanguagesList, (TDynStringArr{"plk", "enu"}));
}

TEST_F(SurveyTest, RecordSetStatistics)
{
    struct Case {
        const char* stats;
        Lines messages;
        std::string ids;
    };
    // Same rules as for stdStats in the survey block: a short name adds only what is not there
    // yet. After pctRow, pct brings in pctLayer and pctCol, which gives
    // pctRow,pctLayer,pctCol,index. The repeated statistic is reported once, at the short name.
    const Case cases[] = {
        {"cnt", {}, "cntA,cntW"},
        {"cnt, cnt", {"3:51 Statistic already defined.", "3:51 Definition repeated."}, "cntA,cntW"},
        {"cnt, cntA", {"3:51 Statistic already defined."}, "cntA,cntW"},
        {"pctRow, pct, index", {"3:54 Statistic already defined."}, "pctRow,pctLayer,pctCol,index"},
        {"median", {"3:46 Invalid value."}, ""},
    };
    for (const Case& c : cases) {
        const std::string text =
            "def environ languages = enu; end;\n"
            "def survey namespace = ns; id = s1; name = \"S\"; wizards = tv; end;\n"
            "def recordset id = resp; name = \"R\"; stats = " +
            std::string(c.stats) +
            ";\n def files colSpec = \"c\"; dataFile = \"d\"; end; end;\n" + MinimalWaves + MinimalData;
        EXPECT_EQ(Read(text), c.messages) << c.stats;
        // Guards the access to item 0 below. The record set must exist even when its stats list
        // held nothing valid, as with median.
        ASSERT_EQ(Survey->RecsetList().Count(), 1);
        std::string ids;
        const auto& stats = Survey->RecsetList().GetItem(0)->Stats();
        for (int i = 0; i < stats.Count(); ++i)
            ids += (i ? "," : "") + stats.Item(i)->GetID();
        EXPECT_EQ(ids, c.ids) << c.stats;
    }
}

TEST_F(SurveyTest, SurveyAnswersItsFolderAndPanelJoins)
{
    Read(MinimalHeader + MinimalWaves + MinimalData);
    // The folder comes with its closing slash, so a file name can be appended directly. A name
    // without a folder gives an empty string and not "./".
    EXPECT_EQ(Survey->GetDirectory(), "/nowhere/");
    EXPECT_EQ(TMUBSurvey::Create<TTestSurvey>("plain.qsv")->GetDirectory(), "");
    // The minimal survey has one record set and no panel. Index 0 and the far too large 5 both
    // answer null instead of failing.
    EXPECT_EQ(Survey->GetRespInPanels(0), nullptr);
    EXPECT_EQ(Survey->GetRespInPanels(5), nullptr);
    EXPECT_EQ(Survey->GetRecsets(), &Survey->RecsetList());
    // The new column belongs to the first record set, which the caller does not have to name.
    auto col = Survey->CreateRecsetCol("age");
    EXPECT_EQ(col->Recset(), Survey->RecsetList().GetItem(0));
    EXPECT_EQ(col->Name(), "age");
}

} // namespace
