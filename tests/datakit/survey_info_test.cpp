/*
 * Checks how the survey block of a definition header turns into a TMUBInfo and which messages come
 * up on the way. Most tests build a small header with Header(), run it through Parse(), which
 * swaps in a new survey and answers the messages as text, and then look at the result through
 * Info(). The temporary folder stands behind icon and page files, because these are looked up
 * relative to the survey file. Expected positions such as 3:15 count lines and columns from 1 in
 * the built text, so a change to Header() shifts them.
 */
#include "datakit/survey_info.h"

#include "datakit/survey.h"
#include "deflang/def_scanner.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Adds no weight or wave lists to the base class. That is enough here because Parse() runs only
// the header parser on it and never calls ReadDefinition().
class TInfoTestSurvey : public TMUBSurvey {
public:
    explicit TInfoTestSurvey(std::string fileName) : TMUBSurvey(std::move(fileName)) {}
};

// A folder with a survey file name in it and a few files beside it.
class TempSurveyFolder {
public:
    // The folders have to be made before the files, since Write() does not create them. The files
    // are the fixed stock that the icon and page tests refer to by name, so renaming one changes
    // what those tests mean.
    TempSurveyFolder()
    {
        // The process number keeps test programs running side by side apart, and the counter
        // separates folders made within one process. With process 4711 the first folder ends in
        // qor_info_test_4711_1 and the next in _2.
        Dir = fs::temp_directory_path() /
              ("qor_info_test_" + std::to_string(::getpid()) + "_" + std::to_string(++Counter));
        fs::create_directories(Dir / "pages");
        Write("icon.ico", "ICON");
        Write("pages/about.htm", "<p>about</p>");
        Write("about_plk.htm", "plk");
        // Exists but holds no bytes. The icon test expects it to be refused with the same message
        // as a missing file.
        Write("empty.ico", "");
        // A sibling of Dir, not a part of it. It gives "../outside" a real target, so a refusal of
        // that path comes from where it points and not from its absence.
        fs::create_directories(Dir.parent_path() / "outside");
    }
    ~TempSurveyFolder()
    {
        // With an error code a failed removal is not thrown as a filesystem_error, which would end
        // the program when it left a destructor.
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }
    // The name is relative to Dir, and its folder must exist already, because an ofstream creates
    // files only. Binary mode writes the content byte for byte, which matters where a test
    // compares it, as with "ICON".
    void Write(const std::string& name, const std::string& content) const
    {
        std::ofstream(Dir / name, std::ios::binary) << content;
    }
    // Gives a path only; no file is written there. The tests need it for its folder, from which
    // icons and pages are resolved.
    std::string SurveyFile() const { return (Dir / "survey.qsv").string(); }

    fs::path Dir;
    // Shared by all instances and raised before use, so numbering starts at 1. Being inline, it
    // needs no definition outside the class.
    static inline int Counter = 0;
};

// Builds a header around the statements of the "survey" block.
std::string Header(const std::string& surveyStatements, const std::string& languages = "enu")
{
    return "def environ languages = " + languages + "; end;\n"
           "def survey namespace = ns; id = s1; name = \"S\";\n" +
           surveyStatements +
           "\nend;\n"
           "def recordset id = resp; name = \"R\"; def files colSpec = \"c\"; dataFile = \"d\"; "
           "end; end;\n";
}

class SurveyInfoTest : public ::testing::Test {
protected:
    // Parses the header into a new survey; the messages as "line:col text" in English.
    Lines Parse(const std::string& text)
    {
        // Without this the messages of an earlier case would show up in the next one, since the
        // table tests call Parse() repeatedly on one fixture.
        Msgs.Clear();
        // Destroys the survey of the previous call. References and page pointers taken from Info()
        // before this point are no longer valid.
        Survey = TMUBSurvey::Create<TInfoTestSurvey>(Folder.SurveyFile());
        Scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &Msgs);
        auto parser = CreateSurveyParser<TMUBSurveyParser>(Survey->FileName);
        // Set before parsing; the block test relies on the "Unknown key." message for a key such
        // as colour.
        parser->SetReportUnknownKeys(true);
        // Only the environ, survey and recordset blocks are read here. The language manager comes
        // from the same survey that is being filled, so texts are checked against the languages
        // its own environ block names.
        parser->Parse(&Survey->Environ().LangManager(), *Scanner, Survey.get());
        Lines result;
        for (int i = 0; i < Msgs.Count(); ++i) {
            const TQORMsg* m = Msgs.GetMsg(i);
            result.push_back(std::to_string(m->GetPos().Line) + ":" +
                             std::to_string(m->GetPos().Col) + " " + m->GetText());
        }
        return result;
    }
    // Dereferences without a check, so it may be used only after a Parse() call that has given the
    // survey its info.
    TMUBInfo& Info() const { return *Survey->Info(); }

    // The address check is installed globally and not per survey. The lambda set by the address
    // test refers to local variables of that test, so it must be gone before another test parses a
    // page with an address.
    void TearDown() override { SetInfoAddrCheck(nullptr); }

    // Members are destroyed in reverse order: the survey goes first, then the scanner, and only
    // then the message list that the scanner was given a pointer to. The language scope is entered
    // first and left last, so message texts stay English for the whole test.
    ScopedLanguage English{"enu"};
    TempSurveyFolder Folder;
    TQORMsgList Msgs;
    std::unique_ptr<TMUVScanner> Scanner;
    std::unique_ptr<TInfoTestSurvey> Survey;
};

std::string WizardFlags(const TMUBInfo& info)
{
    // Character i stands for wizard kind i, so a string can be compared with the fixed order of
    // the kinds at a glance.
    std::string s;
    for (auto flag : info.Wizards)
        s += flag ? '1' : '0';
    return s;
}

std::string StatIDs(const TMUZStatList& list)
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i)
        s += (i ? "," : "") + list.Item(i)->GetID();
    return s;
}

// ---------------------------------------------------------------------------------------
// Tables

TEST(WizardTables, KindsAndGroupsFollowTheFixedOrder)
{
    const auto& kinds = GetWizardKinds();
    EXPECT_STREQ(kinds[0].ID, "table1d");
    EXPECT_STREQ(kinds[16].ID, "radioQs");
    EXPECT_STREQ(kinds[30].ID, "pressMediaPlanOpt");
    EXPECT_STREQ(kinds[41].ID, "tvDaysQs");
    const auto& groups = GetWizardGroups();
    const char* names[] = {"general", "radio", "press", "tv"};
    // First and last index of each group, both included. The groups hold 7, 13, 11 and 11 kinds,
    // which makes up the 42 indexes from 0 to 41 without gaps.
    const std::pair<int, int> ranges[] = {{0, 6}, {7, 19}, {20, 30}, {31, 41}};
    for (int g = 0; g < 4; ++g) {
        EXPECT_STREQ(groups[g].Name, names[g]);
        // Goes over all kinds and not just those of the group, so a kind that has slipped into a
        // second group fails here as well. For radio, index 6 and index 20 must be clear while 7
        // and 19 are set.
        for (int i = 0; i < MUBWizardKindCount; ++i)
            EXPECT_EQ(groups[g].Members.test(i), i >= ranges[g].first && i <= ranges[g].second)
                << names[g] << " " << i;
    }
    // The search ignores case, and it knows kinds only: "radio" is the name of a group and answers
    // -1.
    EXPECT_EQ(FindWizardKind("RADIOQS"), 16);
    EXPECT_EQ(FindWizardKind("radio"), -1);
}

// ---------------------------------------------------------------------------------------
// The survey block

TEST_F(SurveyInfoTest, PlainKeysAreStoredAndIgnoredKeysOnlyChecked)
{
    EXPECT_EQ(Parse(Header("owner = \"<PLK>Właściciel<ENU>Owner\"; wizards = general;\n"
                           "demo = 1; excludeSysMis = 1; fixedRecordsets = 1; hideRowsCols = values;\n"
                           "logo = \"logo.png\"; logoPlacement = statusbar; version = v2; protected = 1;")),
              (Lines{"5:36 Setting ignored; deprecated.", "5:57 Setting ignored; deprecated.",
                     "5:73 Setting ignored; deprecated."}));
    EXPECT_EQ(Info().Namespace, "ns");
    EXPECT_EQ(Info().ID, "s1");
    EXPECT_EQ(Info().Name, "S");
    EXPECT_EQ(Info().DataOwner, "<PLK>Właściciel<ENU>Owner");
    EXPECT_EQ(Info().Demo, 1);
    EXPECT_EQ(Info().ExcludeSysMis, 1);
    EXPECT_EQ(Info().FixedRecordsets, 1);
    EXPECT_EQ(Info().HideRowsCols, hrcValues);
    EXPECT_EQ(Info().Logo, "logo.png");
    EXPECT_EQ(Info().Owner(), Survey.get());
    EXPECT_EQ(Survey->GetFullID(), "s1@ns");
}

TEST_F(SurveyInfoTest, BlockLevelChecks)
{
    struct Case {
        const char* name;
        std::string text;
        Lines messages;
    };
    // The column tells which part is at fault. An unknown or repeated key is reported at the key,
    // a bad value at the value, and an omitted key at the semicolon that closes the block. A
    // repeated key still has its value checked, so namespace = "n" gives two messages, at 45 and
    // at 57. The check that ties logoPlacement to logo comes after the message on its value,
    // although it points to an earlier column.
    const Case cases[] = {
        {"logoPlacement without logo", Header("wizards = tv; logoPlacement = surveyManager;"),
         {"3:31 Setting ignored; deprecated.",
          "3:15 logoPlacement is allowed only with a logo definition."}},
        {"wizards missing", Header(""), {"4:4 Mandatory definition \"wizards\" omitted."}},
        {"name blank", "def environ languages = enu; end;\n"
                       "def survey namespace = ns; id = s1; name = \" \"; wizards = tv; end;\n"
                       "def recordset id = r; name = \"R\"; def files colSpec = \"c\"; dataFile = \"d\"; end; end;",
         {"2:44 Empty or blanks only strings are not allowed here in any of the languages."}},
        {"survey block missing",
         "def environ languages = enu; end;\n"
         "def recordset id = r; name = \"R\"; def files colSpec = \"c\"; dataFile = \"d\"; end; end;",
         {"2:84 Mandatory definition \"survey\" omitted."}},
        {"unknown key", Header("wizards = tv; colour = 1;"), {"3:15 Unknown key."}},
        {"key repeated", Header("wizards = tv; demo = 1; demo = 0;"),
         {"3:25 Definition repeated."}},
        {"wrong values", Header("wizards = tv; demo = 2; hideRowsCols = all; namespace = \"n\";"),
         {"3:22 \"0\" or \"1\" expected.", "3:40 Invalid value.", "3:45 Definition repeated.",
          "3:57 Invalid element type."}},
        {"survey block twice", Header("wizards = tv;") + "def survey namespace = n; end;\n",
         {"6:5 Incorrect order (should be exchanged with \"recordset\").",
          "6:5 Definition repeated.", "6:30 Mandatory definition \"id\" omitted."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.messages) << c.name;
}

TEST_F(SurveyInfoTest, WizardsSetTheirFlagsAndWarnAboutOverlaps)
{
    struct Case {
        const char* list;
        Lines messages;
        std::string flags; // kinds 0 to 41
    };
    // Runs of ones as long as the groups: 7, 13, 11 and 11. Padded with zeros they must add up to
    // 42 characters, as in zeros(7) + radio + zeros(22).
    const std::string general = "1111111", radio = "1111111111111", press = "11111111111",
                      tv = "11111111111";
    auto zeros = [](size_t n) { return std::string(n, '0'); };
    // Overlaps lead to warnings but do not change the outcome: a flag once set stays set. A group
    // named after single kinds warns once for each of them, so "radioQs, radioDays, radio" gives
    // two messages at the same position. Naming one kind twice also gives two, one for the flag
    // already set and one for the repeated list entry. An invalid name is passed over and the rest
    // of the list still counts.
    const Case cases[] = {
        {"radio, radioQs",
         {"3:18 Wizard already defined through a wizard group definition."},
         zeros(7) + radio + zeros(22)},
        {"radioQs, radio",
         {"3:20 Wizard group overrides single wizard definitions."},
         zeros(7) + radio + zeros(22)},
        {"radioQs, radioDays, radio",
         {"3:31 Wizard group overrides single wizard definitions.",
          "3:31 Wizard group overrides single wizard definitions."},
         zeros(7) + radio + zeros(22)},
        {"press, tv", {}, zeros(20) + press + tv},
        {"table1d, tvDaysQs", {}, "1" + zeros(40) + "1"},
        {"general, radio, press, tv", {}, general + radio + press + tv},
        {"RADIO", {}, zeros(7) + radio + zeros(22)},
        {"tv, radioX", {"3:15 Invalid value."}, zeros(31) + tv},
        {"table1d, table1d",
         {"3:20 Wizard already defined through a wizard group definition.",
          "3:20 Definition repeated."},
         "1" + zeros(41)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Parse(Header(std::string("wizards = ") + c.list + ";")), c.messages) << c.list;
        EXPECT_EQ(WizardFlags(Info()), c.flags) << c.list;
    }
}

TEST_F(SurveyInfoTest, StatisticSelections)
{
    struct Case {
        const char* statements;
        Lines messages;
        std::string standard;
        std::string advanced;
    };
    // A short name such as pct stands for several statistics and adds those not yet in the list,
    // in catalogue order. So "cntW, cnt" gives cntW,cntA: cnt skips cntW and adds only cntA. The
    // same statistic in both lists is reported at the later of the two keys' values, yet it stays
    // in both. An invalid name does not undo the entries before it.
    const Case cases[] = {
        {"stdStats = pct;", {}, "pctLayer,pctRow,pctCol", ""},
        {"stdStats = pct; advStats = pctRow;",
         {"3:42 Statistic already defined in stdStats."},
         "pctLayer,pctRow,pctCol", "pctRow"},
        {"advStats = pctRow; stdStats = pct;",
         {"3:45 Statistic already defined in advStats."},
         "pctLayer,pctRow,pctCol", "pctRow"},
        {"stdStats = cnt, cntA;", {"3:31 Statistic already defined."}, "cntA,cntW", ""},
        {"advStats = cntW, cnt;", {"3:32 Statistic already defined."}, "", "cntW,cntA"},
        {"advStats = mean, var, stdDev, sum, share, ind;", {}, "",
         "meanRow,meanCol,varRow,varCol,stdDevRow,stdDevCol,sumRow,sumCol,shareRow,shareCol,"
         "indLayer,indRow,indCol"},
        {"stdStats = index, est, CNTW;", {}, "index,est,cntW", ""},
        {"stdStats = pct, median;", {"3:31 Invalid value."}, "pctLayer,pctRow,pctCol", ""},
        {"stdStats = est, est;", {"3:31 Statistic already defined.", "3:31 Definition repeated."},
         "est", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Parse(Header(std::string("wizards = tv; ") + c.statements)), c.messages)
            << c.statements;
        EXPECT_EQ(StatIDs(Info().StdStatList()), c.standard) << c.statements;
        EXPECT_EQ(StatIDs(Info().AdvStatList()), c.advanced) << c.statements;
        // The catalogue of 20 statistics is the same whatever was selected.
        EXPECT_EQ(Info().StatList().Count(), 20);
    }
}

TEST_F(SurveyInfoTest, SelectionsShareTheCatalogueKindsAndResetStartsAfresh)
{
    Parse(Header("wizards = tv; stdStats = cntA; advStats = cntA;"));
    ASSERT_EQ(Info().StdStatList().Count(), 1);
    // Compares pointers, not contents: both selections refer to the object held by the catalogue.
    // Code that alters a statistic through one list therefore alters it for the others too.
    EXPECT_EQ(Info().StdStatList().Item(0), Info().StatList().Item(0));
    EXPECT_EQ(Info().AdvStatList().Item(0), Info().StatList().Item(0));
    // Empties the two selections only. The catalogue must come through whole, in its original
    // order, because the selections pointed into it.
    Info().ResetStatLists();
    EXPECT_EQ(Info().StdStatList().Count(), 0);
    EXPECT_EQ(Info().AdvStatList().Count(), 0);
    EXPECT_EQ(StatIDs(Info().StatList()),
              "cntA,cntW,pctLayer,pctRow,pctCol,index,est,meanRow,meanCol,varRow,varCol,"
              "stdDevRow,stdDevCol,sumRow,sumCol,shareRow,shareCol,indLayer,indRow,indCol");
}

// ---------------------------------------------------------------------------------------
// Icon and locations

TEST_F(SurveyInfoTest, IconLoadsFromTheSurveyFolderOnly)
{
    // A real file with content, so that both the relative and the absolute way to it must fail on
    // account of the location.
    const std::string outside = (Folder.Dir.parent_path() / "outside" / "x.ico").string();
    std::ofstream(outside) << "X";
    struct Case {
        std::string value;
        bool loaded;
    };
    // The last case would end up at the existing icon.ico inside the folder, but a path with a
    // ".." step is refused whatever it resolves to. "pages" is refused because it is a folder.
    const Case cases[] = {
        {"icon.ico", true},
        {"missing.ico", false},
        {"empty.ico", false},
        {"pages", false},
        {"../outside/x.ico", false},
        {outside, false},
        {"pages/../icon.ico", false},
    };
    for (const Case& c : cases) {
        const Lines messages = Parse(Header("wizards = tv; icon = \"" + c.value + "\";"));
        // The value is kept as written even if nothing could be loaded, so a filled Icon does not
        // mean that IconPicture() is there.
        EXPECT_EQ(Info().Icon, c.value);
        if (c.loaded) {
            EXPECT_EQ(messages, Lines{}) << c.value;
            ASSERT_NE(Info().IconPicture(), nullptr) << c.value;
            EXPECT_EQ(Info().IconPicture()->Data, "ICON");
        } else {
            EXPECT_EQ(messages, Lines{"3:22 File not found or incompatible format."}) << c.value;
            EXPECT_EQ(Info().IconPicture(), nullptr) << c.value;
        }
    }
}

TEST(SurveyLocations, ResolveInsideTheSurveyFolder)
{
    // A backslash counts as a separator and comes out as a slash. A survey file without a folder
    // yields the bare location.
    EXPECT_EQ(ResolveSurveyLocation("/data/s/survey.qsv", "a.htm"), "/data/s/a.htm");
    EXPECT_EQ(ResolveSurveyLocation("/data/s/survey.qsv", "pages\\a.htm"), "/data/s/pages/a.htm");
    EXPECT_EQ(ResolveSurveyLocation("survey.qsv", "a.htm"), "a.htm");
    // An empty answer means refused. That covers an empty location, an absolute path and a ".."
    // step, even in "a/..", which would not leave the folder.
    for (const char* bad : {"", "/etc/passwd", "../a.htm", "pages/../../a.htm", "..\\a.htm", "a/.."})
        EXPECT_EQ(ResolveSurveyLocation("/data/s/survey.qsv", bad), "") << bad;
}

// ---------------------------------------------------------------------------------------
// Information pages

TEST_F(SurveyInfoTest, PagesNestUnderTheRootPageAndTheTreeCanBeWalked)
{
    // B has neither text nor address, which is allowed because it has sub-pages. Addr takes both
    // kinds of address, and IsFile tells whether it came from file or from addr.
    EXPECT_EQ(Parse(Header("wizards = tv;\n"
                           "def infopage name = \"A\"; text = \"a\"; end;\n"
                           "def infopage name = \"B\";\n"
                           "  def infopage name = \"B1\"; file = \"pages/about.htm\"; openInNewWindow = 1; end;\n"
                           "  def infopage name = \"B2\"; addr = \"http://example.com/\"; end;\n"
                           "end;")),
              Lines{});
    TMUBInfoPage& root = Info().RootPage();
    // Counts the top-level pages only; B1 and B2 are reached through B.
    ASSERT_EQ(Info().InfoPageList().Count(), 2);
    TMUBInfoPage* a = root.GetPage(0);
    TMUBInfoPage* b = root.GetPage(1);
    ASSERT_EQ(b->ChildCount(), 2);
    TMUBInfoPage* b1 = b->GetPage(0);
    TMUBInfoPage* b2 = b->GetPage(1);
    EXPECT_EQ(a->Text, "a");
    EXPECT_EQ(b1->Addr, "pages/about.htm");
    EXPECT_EQ(b1->IsFile, 1);
    EXPECT_EQ(b1->OpenInNewWindow, 1);
    EXPECT_EQ(b2->Addr, "http://example.com/");
    EXPECT_EQ(b2->IsFile, 0);

    // Every page has a page as parent and belongs to the info's tree.
    EXPECT_EQ(a->Parent(), &root);
    EXPECT_EQ(b->Parent(), &root);
    EXPECT_EQ(b1->Parent(), b);
    for (TMUBInfoPage* page : {a, b, b1, b2}) {
        EXPECT_EQ(page->Tree(), &Info().PageTree()) << page->Name;
        EXPECT_EQ(page->GetLevel(), page == a || page == b ? 1 : 2) << page->Name;
    }
    std::string walk;
    // GetNext() goes to the children before the next sibling and answers null after the last page.
    // The root has an empty name, which is where the leading semicolon of the expected text comes
    // from. The cast holds because the nodes of this tree are all info pages.
    for (TQORTreeNode* n = &root; n; n = n->GetNext())
        walk += static_cast<TMUBInfoPage*>(n)->Name + ";";
    EXPECT_EQ(walk, ";A;B;B1;B2;");
}

// Names have to be unique in the whole tree, not just among siblings: Q below P collides with a
// later Q on the top level. They are compared without outer blanks but with regard to case, so " P
// " repeats "P" while "p" does not. Repeated files and texts are reported in the same way, at the
// key of the later page.
TEST_F(SurveyInfoTest, PageChecks)
{
    struct Case {
        const char* name;
        std::string pages;
        Lines messages;
    };
    // Conflicts between text, addr and file are found once the page has been read and are reported
    // at its "def", column 1. A missing file is reported while its key is read, hence first, and
    // it still counts as an address: that case gives both messages. Column 26 is where the second
    // key of a page begins.
    const Case cases[] = {
        {"text and existing file",
         "def infopage name = \"P\"; text = \"t\"; file = \"pages/about.htm\"; end;",
         {"4:1 Text (\"text\") and address (\"addr\" and \"file\") cannot be defined simultaneously."}},
        {"text and missing file",
         "def infopage name = \"P\"; text = \"t\"; file = \"nope.htm\"; end;",
         {"4:38 File not found or incompatible format.",
          "4:1 Text (\"text\") and address (\"addr\" and \"file\") cannot be defined simultaneously."}},
        {"addr and file", "def infopage name = \"P\"; addr = \"http://x/\"; file = \"pages/about.htm\"; end;",
         {"4:1 Text (\"text\") and address (\"addr\" and \"file\") cannot be defined simultaneously."}},
        {"file outside the folder", "def infopage name = \"P\"; file = \"../outside\"; end;",
         {"4:26 File not found or incompatible format."}},
        {"absolute file", "def infopage name = \"P\"; file = \"/etc/hostname\"; end;",
         {"4:26 File not found or incompatible format."}},
        {"empty page", "def infopage name = \"P\"; end;",
         {"4:1 Sub-pages must be defined for pages, or one of the fields: \"text\", \"addr\", or \"file\"."}},
        {"only sub-pages", "def infopage name = \"P\"; def infopage name = \"Q\"; text = \"q\"; end; end;",
         {}},
        {"name missing", "def infopage text = \"t\"; end;",
         {"4:29 Mandatory definition \"name\" omitted."}},
        {"same names on two levels",
         "def infopage name = \"P\"; def infopage name = \"Q\"; text = \"q\"; end; end;\n"
         "def infopage name = \"Q\"; text = \"r\"; end;",
         {"5:14 Value repeated for field."}},
        {"three pages named alike",
         "def infopage name = \"P\"; text = \"1\"; end;\n"
         "def infopage name = \"P\"; text = \"2\"; end;\n"
         "def infopage name = \" P \"; text = \"3\"; end;",
         {"5:14 Value repeated for field.", "6:14 Value repeated for field."}},
        {"names differing in case only",
         "def infopage name = \"P\"; text = \"1\"; end;\ndef infopage name = \"p\"; text = \"2\"; end;",
         {}},
        {"same file and same text",
         "def infopage name = \"P\"; file = \"pages/about.htm\"; end;\n"
         "def infopage name = \"Q\"; file = \"pages/about.htm\"; end;\n"
         "def infopage name = \"R\"; text = \"t\"; end;\ndef infopage name = \"S\"; text = \"t\"; end;",
         {"5:26 Value repeated for field.", "7:26 Value repeated for field."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(Header("wizards = tv;\n" + c.pages)), c.messages) << c.name;
}

TEST_F(SurveyInfoTest, AddressesAreCheckedOnlyThroughTheInstalledCheck)
{
    // The two languages have different addresses, so the test can tell which ones are asked and in
    // what order.
    const std::string page =
        "wizards = tv;\ndef infopage name = \"P\"; addr = \"<PLK>http://pl/<ENU>http://en/\"; end;";

    // Without a check nothing is asked and nothing reported.
    EXPECT_EQ(Parse(Header(page, "plk, enu")), Lines{});

    struct Case {
        const char* name;
        std::function<bool(const std::string&)> reachable;
        Lines asked;
        Lines messages;
    };
    // The English address is asked first, although plk is listed first. The first failure ends the
    // questions for that page, so at most one message appears even if both addresses would fail.
    const Case cases[] = {
        {"all reachable", [](const std::string&) { return true; }, {"http://en/", "http://pl/"}, {}},
        {"first fails", [](const std::string&) { return false; }, {"http://en/"},
         {"4:26 Internet address not found."}},
        {"second fails", [](const std::string& a) { return a == "http://en/"; },
         {"http://en/", "http://pl/"}, {"4:26 Internet address not found."}},
    };
    for (const Case& c : cases) {
        Lines asked;
        // Takes the place of the check from the previous round, whose references to that round's
        // variables are no longer good.
        SetInfoAddrCheck([&](const std::string& address) {
            asked.push_back(address);
            return c.reachable(address);
        });
        EXPECT_EQ(Parse(Header(page, "plk, enu")), c.messages) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
    }
}

TEST_F(SurveyInfoTest, BilingualFileNamesAreCheckedInEveryLanguage)
{
    // The folder holds about_plk.htm but no about_enu.htm, so the outcome depends only on the
    // languages the header declares.
    const std::string page = "wizards = tv;\ndef infopage name = \"P\"; "
                             "file = \"<PLK>about_plk.htm<ENU>about_enu.htm\"; end;";
    // With plk alone the missing English file is never looked for. Adding enu makes the same page
    // fail, with one message at the file key.
    EXPECT_EQ(Parse(Header(page, "plk")), Lines{});
    EXPECT_EQ(Parse(Header(page, "plk, enu")),
              Lines{"4:26 File not found or incompatible format."});
}

TEST_F(SurveyInfoTest, CopiedPagesKeepTheirSubtree)
{
    Parse(Header("wizards = tv; def infopage name = \"B\"; "
                 "def infopage name = \"B1\"; file = \"pages/about.htm\"; end; end;"));
    // Copies a page that has a child, to see that the whole branch is copied and not just the
    // page.
    auto copy = CopyObject(*Info().RootPage().GetPage(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name, "B");
    ASSERT_EQ(copy->ChildCount(), 1);
    EXPECT_EQ(copy->GetPage(0)->Addr, "pages/about.htm");
    EXPECT_EQ(copy->GetPage(0)->IsFile, 1);
    // The copied child must point to the copy. If it kept the old parent, it would refer into the
    // tree of the original survey.
    EXPECT_EQ(copy->GetPage(0)->Parent(), copy.get());
}

} // namespace
