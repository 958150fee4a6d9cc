// The statistics parameter: defaults, reading and writing its keys, transposing, the effective
// display options, labels and descriptions.
#include "parameters/stats_par.h"

#include "datakit/survey_info.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "parameters/prefs_stats.h"
#include "survey_fixture.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

namespace {

// Opens a small survey for each test and lets the tests change the statistics preferences, which
// are shared by the whole process. SetUp keeps a copy of them and TearDown puts it back, so that
// one test's settings do not reach the next.
class StatsPar : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string file = Folder.File("s.wsv");
        WriteSurveyFile(file, SmallSurveyData(false));
        Survey = OpenSurvey(file, Messages);
        // The tests take statistics from the catalogue by index; a fatal failure in SetUp keeps
        // the test body from running on a catalogue that is too short.
        ASSERT_GE(Catalogue().Count(), 4);
        SavedPrefs = MURPrefsStats();
    }
    void TearDown() override { MURPrefsStats() = SavedPrefs; }

    // The list belongs to the survey, so the reference and the statistics taken from it hold only
    // as long as Survey does.
    TMUZStatList& Catalogue() const { return Survey->Info()->StatList(); }

    void Read(TMURParStats& par, const std::string& body, TQORMsgList& msgs)
    {
        // The added " end;" closes the body, so the cases give just their keys; an empty body
        // leaves "end;" as the first token. ReadBody expects that token to be current, hence the
        // NextToken call.
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(body + " end;", &msgs);
        scanner->NextToken();
        par.ReadBody(*scanner, Survey.get());
    }
    static std::string Written(const TMURParStats& par)
    {
        std::string out;
        // Indent 0 puts the keys at the start of their lines, as the expected texts have them.
        par.WriteBody(out, 0);
        return out;
    }
    // Gives the sigLevel line as the writer forms it, without its line break. Serving both as
    // input and as expected text, it spares the cases from knowing how a double is spelled.
    static std::string Hex(double value)
    {
        std::string out;
        WriteDefDouble(out, 0, "sigLevel", "", value);
        return out.substr(0, out.find("\r\n"));
    }

    TTempFolder Folder;
    TQORMsgList Messages{100, 100};
    std::unique_ptr<TMURSurvey> Survey;
    TMURPrefsStats SavedPrefs;
    ScopedLanguage English{"enu"};
};

TEST_F(StatsPar, DefaultsOnCreationAndOnReading)
{
    // Set before the object is created, since the constructor takes its starting values from the
    // preferences.
    MURPrefsStats().SigLevel = 0.1;
    MURPrefsStats().DecPlacesPct = 3;
    TMURParStats created(Survey.get());
    // 2 stands for "as the preferences say"; EffectiveShowOptions checks how it is resolved.
    EXPECT_EQ(created.ShowPctSign, 2);
    EXPECT_EQ(created.ShowCodesForMeans, 2);
    EXPECT_EQ(created.SigLevel, 0.1);
    EXPECT_EQ(created.DecPlacesPct, 3);
    EXPECT_EQ(created.DecPlacesMeans, 2);
    EXPECT_TRUE(created.RecsetDiff);
    EXPECT_EQ(created.SigMeansDim, 1);
    EXPECT_EQ(created.HideRowsCols, 0) << "no extended features";

    TMURParStats read(Survey.get());
    // These two are moved off their defaults first, so that the checks after reading prove a reset
    // and not an untouched value.
    read.ExcludeSysMis = true;
    read.HideRowsCols = 2;
    TQORMsgList msgs;
    Read(read, "", msgs);
    // A missing key does not mean the same as on creation: here the two options become 0 and 1,
    // where a new object has 2 for both.
    EXPECT_EQ(read.ShowPctSign, 0);
    EXPECT_EQ(read.ShowCodesForMeans, 1);
    EXPECT_EQ(read.HideRowsCols, 0);
    EXPECT_FALSE(read.ExcludeSysMis);
    EXPECT_EQ(read.SigLevel, 0.1) << "kept when absent";
    EXPECT_EQ(msgs.Count(), 0);
}

TEST_F(StatsPar, KeysReadAndWrittenBack)
{
    // The identifiers are taken from the catalogue, so the cases hold whatever its first two
    // statistics are called.
    const std::string a = Catalogue().GetItem(0)->GetID();
    const std::string b = Catalogue().GetItem(1)->GetID();
    struct TCase {
        std::string Body;
        std::string Expected; // a part of what is written back
        int Messages;
    };
    // Values out of range are brought back into it without a message: a significance level of 1.5
    // becomes 1.0 and -0.2 becomes 0.0, while decimal places of 1000000 become 15 and -3 becomes
    // 0. An unknown statistic or key costs one message and the rest is still read. In the third
    // case showPctSign directly follows colMargins, which shows that rowMargins = 0 is left out.
    const std::vector<TCase> cases = {
        {"list = " + a + ", " + b + ";", "list = " + a + ", " + b + ";\r\nshowPctSign = 0;\r\nshowCodesForMeans = 1;\r\n", 0},
        {"list = " + a + ", nosuch, " + b + ";", "list = " + a + ", " + b + ";", 1},
        {"excludeSysMis = 1; colMargins = 1; rowMargins = 0;", "list = ;\r\nexcludeSysMis = 1;\r\ncolMargins = 1;\r\nshowPctSign", 0},
        {Hex(1.5), Hex(1.0), 0},
        {Hex(-0.2), Hex(0.0), 0},
        {"showPctSign = 258; showCodesForMeans = 2;", "showPctSign = 2;\r\nshowCodesForMeans = 2;", 0},
        {"decPlacesPct = 1000000; decPlacesMeans = -3;", "decPlacesPct = 15;\r\ndecPlacesMeans = 0;", 0},
        {"decPlacesPct = 9;", "decPlacesPct = 9;", 0},
        {"hideRowsCols = 0;", "decPlacesMeans = 2;\r\n", 0},
        {"hideRowsCols = 130;", "hideRowsCols = 2;", 0},
        {"sigMeans = 1; sigMeansDim = 0; sigMeansDir = 1; sigMeansNOn = 1; sigMeansNPos = 4; sigPct = 1; recsetDiff = 0;",
         "recsetDiff = 0;\r\nsigMeans = 1;\r\nsigMeansDim = 0;\r\nsigMeansDir = 1;\r\nsigMeansNOn = 1;\r\nsigMeansNPos = 4;\r\nsigPct = 1;", 0},
        {"odd = 1; excludeSysMis = 1;", "excludeSysMis = 1;", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        TMURParStats par(Survey.get());
        TQORMsgList msgs;
        Read(par, c.Body, msgs);
        EXPECT_EQ(msgs.Count(), c.Messages);
        const std::string out = Written(par);
        EXPECT_NE(out.find(c.Expected), std::string::npos) << out;
        // Zero is the value reading assumes when the key is absent, so it is not written.
        EXPECT_EQ(out.find("hideRowsCols = 0"), std::string::npos);
        // Written and read again, the same text.
        TMURParStats again(Survey.get());
        TQORMsgList none;
        // The first writing has already put the values in range, so from here on the text must no
        // longer change.
        Read(again, out, none);
        EXPECT_EQ(Written(again), out);
        // Copied through the base class, the object must still be a full TMURParStats. The
        // temporary copy lives until the end of the statement, long enough for Written to return
        // its text.
        EXPECT_EQ(Written(*static_cast<TMURParStats*>(CopyObject(static_cast<const TMURRWObject&>(par)).get())), out);
    }
}

TEST_F(StatsPar, TransposeTwiceRestores)
{
    TMURParStats par(Survey.get());
    int transposable = 0;
    for (int i = 0; i < Catalogue().Count(); ++i) {
        TMUZStat* kind = Catalogue().GetItem(i);
        const TMUZStatClass* t = kind->GetTransposedClass();
        // Takes only statistics whose transposed counterpart is in the catalogue and leads back to
        // the same statistic; for others a second transposition need not restore the list.
        if (t && Catalogue().FindByClass(*t) && Catalogue().FindByClass(*t)->GetTransposedClass() &&
            Catalogue().FindByClass(*Catalogue().FindByClass(*t)->GetTransposedClass()) == kind) {
            par.Stats.AddRef(kind);
            ++transposable;
        }
    }
    // Without such a statistic the list would hold nothing that is sure to change.
    ASSERT_GT(transposable, 0);
    // Added whatever the condition above said about it; the round trip must hold with it in the
    // list too.
    par.Stats.AddRef(Catalogue().GetItem(0));
    par.ColMargins = true;
    par.SigMeansDim = 1;
    const std::string before = Written(par);
    par.Transpose();
    EXPECT_NE(Written(par), before);
    EXPECT_TRUE(par.RowMargins);
    EXPECT_FALSE(par.ColMargins);
    // Transposing swaps the margins and also turns the dimension of the comparison from 1 to 0.
    EXPECT_EQ(par.SigMeansDim, 0);
    par.Transpose();
    EXPECT_EQ(Written(par), before);
}

TEST_F(StatsPar, EffectiveShowOptions)
{
    for (int pref = 0; pref < 2; ++pref)
        for (std::uint8_t own = 0; own <= 2; ++own) {
            SCOPED_TRACE(std::to_string(own) + " under " + std::to_string(pref));
            MURPrefsStats().ShowPctSign = pref != 0;
            MURPrefsStats().ShowCodesForMeans = pref != 0;
            TMURParStats par(Survey.get());
            par.ShowPctSign = own;
            par.ShowCodesForMeans = own;
            // 0 and 1 decide by themselves and 2 defers: own 0 under preference 1 gives false, own
            // 2 under preference 1 gives true.
            const bool expected = own == 2 ? pref != 0 : own == 1;
            EXPECT_EQ(par.GetShowPctSign(), expected);
            EXPECT_EQ(par.GetShowCodesForMeans(), expected);
        }
}

TEST_F(StatsPar, ItemsLabelsAndDescriptions)
{
    TMURParStats par(Survey.get());
    TMUZStat* kind = Catalogue().GetItem(0);
    par.Stats.AddRef(kind);
    EXPECT_EQ(par.GetItemDims(true, false, true).Count, 1);
    EXPECT_EQ(par.GetItemLabelAt(0), kind->GetDisplayShortCaption());
    // For a statistic along the rows the label also carries the N part, empty here.
    EXPECT_EQ(par.GetItemLabel({0, 0}, true, false, true, true, false),
              kind->GetDisplayShortCaption() + (kind->IsAlong(MUZDirRows) ? " (N = )" : ""));
    // One past the last statistic gives an empty label, not an error.
    EXPECT_EQ(par.GetItemLabelAt(1), "");
    EXPECT_FALSE(par.ParClass().RestrictsRecords());
    EXPECT_FALSE(par.CanDelete());

    par.SigMeans = true;
    par.SigMeansNOn = true;
    // The position counts because SigMeansNOn is set, and it appears in the text as "the element
    // numbered 3".
    par.SigMeansNPos = 3;
    par.SigPct = true;
    const std::string plain = par.GetItemDescription(0, 0);
    EXPECT_NE(plain.find("Selected statistic: " + kind->GetDisplayShortCaption() + " - "), std::string::npos) << plain;
    EXPECT_NE(plain.find("Missing data included in analysis"), std::string::npos);
    EXPECT_NE(plain.find("marked with \"-\" and \"+\""), std::string::npos);
    EXPECT_NE(plain.find("Differences calculated in columns to the element numbered 3"), std::string::npos);
    EXPECT_NE(plain.find("Significant differences between fractions"), std::string::npos);
    // This form leaves out the selected statistic and shows the differences with pictures in place
    // of "-" and "+".
    const std::string html = par.GetItemDescription(1, -1);
    EXPECT_EQ(html.find("Selected statistic"), std::string::npos);
    EXPECT_NE(html.find("DownRed.gif"), std::string::npos);
    EXPECT_NE(html.find("UpGreen.gif"), std::string::npos);
}

} // namespace
