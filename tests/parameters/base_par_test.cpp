// The base parameter: entries and their show values, items under the list's weight, reading
// and writing, descriptions and the display of base values.
#include "parameters/base_par.h"

#include "datakit/storage/recsets.h"
#include "datakit/weights.h"
#include "deflang/def_scanner.h"
#include "framework/lang.h"
#include "parameters/par_list.h"
#include "parameters/prefs_stats.h"
#include "survey_fixture.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

namespace {

// These tests check how a base parameter turns its body text into visible items, descriptions and
// written text, and how single base values are formatted. The fixture opens a small survey from a
// temporary folder for a test and keeps a copy of the shared statistics preferences, which one
// test changes. Text goes through Read into the parameter, the item getters are compared with
// expectations, and Written turns the parameter back into text. Read can be called repeatedly on
// one parameter, as a later body replaces the earlier entries.
class BasePar : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string file = Folder.File("b.wsv");
        WriteSurveyFile(file, SmallSurveyData(false));
        Survey = OpenSurvey(file, Messages);
        SavedPrefs = MURPrefsStats();
    }
    void TearDown() override { MURPrefsStats() = SavedPrefs; }

    // Callers pass the statements without the closing "end;", which is added here. The first token
    // is fetched before ReadBody, so the reader starts on a token.
    void Read(TMURParDefBase& par, const std::string& body, TQORMsgList& msgs)
    {
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(body + " end;", &msgs);
        scanner->NextToken();
        par.ReadBody(*scanner, Survey.get());
    }
    static std::string Written(const TMURParDefBase& par)
    {
        std::string out;
        par.WriteBody(out, 0);
        return out;
    }
    // The survey's first weight that is (or is not) a weighting one; null when none.
    TMUZWeight* Weight(bool weighting) const
    {
        // A survey may have no weight list at all; that gives null, the same answer as a list
        // without a match.
        TMUZWeightList* list = Survey->WeightList();
        if (!list)
            return nullptr;
        for (int i = 0; i < list->Count(); ++i)
            if (list->GetItem(i)->IsWeighting() == weighting)
                return list->GetItem(i);
        return nullptr;
    }

    TTempFolder Folder;
    TQORMsgList Messages{100, 100};
    // Members are destroyed in reverse order, so the survey goes before the message list and the
    // folder it was opened with.
    std::unique_ptr<TMURSurvey> Survey;
    TMURPrefsStats SavedPrefs;
    ScopedLanguage English{"enu"};
};

TEST_F(BasePar, ItemsOfTheEntries)
{
    struct TCase {
        std::string Body; // empty: a new parameter
        // True builds the parameter outside a list; it does not select a weighting weight. False
        // puts it in a list whose weight is not a weighting one.
        bool Weighting;
        std::vector<std::string> Labels;
        bool Empty;
        // Left empty with Empty false, the written text is not compared.
        std::string Written;
        int Messages;
    };
    // The last row combines several rules: keys match in any case, the repeated baseW stays as a
    // second entry, the fourth show value has no entry and is dropped, and baseDiff 257 is written
    // as 1. In the first row baseW keeps show = 1 in the text although the list's weight hides its
    // item.
    const std::vector<TCase> cases = {
        {"", false, {"Result", "Actual base (n=)", "Record set"}, false,
         "list = result, baseA, baseW, recset;\r\nshow = 1, 1, 1, 1;\r\nbaseDiff = 2;\r\n", 0},
        {"", true, {"Result", "Actual base (n=)", "Weighted base (nw=)", "Record set"}, false, "", 0},
        {"list = result, recset; show = 0, 1;", true, {"Record set"}, false,
         "list = result, recset;\r\nshow = 0, 1;\r\nbaseDiff = 2;\r\n", 0},
        {"list = result, baseA, baseW, recset; show = 0, 0, 0, 0;", true, {}, true, "", 0},
        {"list = result, nosuch;", true, {"Result"}, false, "list = result;\r\nshow = 1;\r\nbaseDiff = 2;\r\n", 1},
        {"show = 1, 1;", true, {}, true, "", 0},
        {"list = BASEW, baseA, basew; show = 1, 0, 1, 1; baseDiff = 257;", true,
         {"Weighted base (nw=)", "Weighted base (nw=)"}, false,
         "list = baseW, baseA, baseW;\r\nshow = 1, 0, 1;\r\nbaseDiff = 1;\r\n", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        // Outside a list every option counts as shown; in a list the weighted base needs a
        // weighting weight, which "off" (or none) is not.
        TMURParList list(Survey.get(), true);
        list.Weight = Weight(false);
        std::unique_ptr<TMURParDefBase> alone;
        TMURParDefBase* par = nullptr;
        if (c.Weighting) {
            alone = std::make_unique<TMURParDefBase>(Survey.get());
            par = alone.get();
        } else {
            par = static_cast<TMURParDefBase*>(list.AddPar(std::make_unique<TMURParDefBase>(Survey.get())));
        }
        TQORMsgList msgs;
        // A body without a list leaves no entries, as the "show = 1, 1;" row proves, so a new
        // parameter must not be read at all if its default entries are to be seen.
        if (!c.Body.empty())
            Read(*par, c.Body, msgs);
        EXPECT_EQ(msgs.Count(), c.Messages);
        EXPECT_EQ(par->GetItemLabels(), c.Labels);
        EXPECT_EQ(par->GetItemDims(true, false, true).Count, static_cast<int>(c.Labels.size()));
        EXPECT_EQ(par->IsEmpty(), c.Empty);
        if (!c.Written.empty() || c.Empty) {
            EXPECT_EQ(Written(*par), c.Written);
        }
        // The index equal to the number of labels is one past the last item and must give an empty
        // label.
        EXPECT_EQ(par->GetItemLabel({static_cast<int>(c.Labels.size()), 0}, true, false, false, true, false), "");
    }
}

TEST_F(BasePar, BaseDifferencesAndDescriptions)
{
    TMURParDefBase par(Survey.get());
    // A BaseDiff of 2 follows the preference, while 0 and 1 override it, so both preference values
    // are tried.
    for (int pref = 0; pref < 2; ++pref) {
        MURPrefsStats().BaseDiff = pref != 0;
        par.BaseDiff = 2;
        EXPECT_EQ(par.GetBaseDiff(), pref != 0);
        par.BaseDiff = 0;
        EXPECT_FALSE(par.GetBaseDiff());
        par.BaseDiff = 1;
        EXPECT_TRUE(par.GetBaseDiff());
    }
    // Behind a hidden result the first item is the actual base: the note belongs to it.
    TQORMsgList msgs;
    Read(par, "list = result, baseA; show = 0, 1; baseDiff = 1;", msgs);
    const std::string note = "Base is shown only if missing values were found in the data";
    EXPECT_EQ(par.GetItemDescription(0, 0), note);
    EXPECT_EQ(par.GetItemDescription(0, -1), note);
    EXPECT_EQ(par.GetItemDescription(0, 1), "");
    // With no show values both entries are visible, which moves the base from item 0 to item 1 and
    // the note with it.
    Read(par, "list = result, baseA; baseDiff = 1;", msgs);
    EXPECT_EQ(par.GetItemDescription(0, 0), "");
    EXPECT_EQ(par.GetItemDescription(0, 1), note);
    par.BaseDiff = 0;
    EXPECT_EQ(par.GetItemDescription(0, -1), "");
}

TEST_F(BasePar, FormatBaseValues)
{
    TMUBRecset* recset = Survey->RecsetList().Item(0);
    struct TCase {
        std::string Language;
        std::uint8_t Kind;
        bool General;
        std::string Expected;
    };
    const std::string name = Tr(recset->Name);
    // 12345.6 as an actual base is rounded and grouped to 12,346; as a weighted base in general
    // format it keeps its decimal and gets no grouping. For the record set the number is ignored.
    const std::vector<TCase> cases = {
        {"enu", MURBaseOpt_BaseA, false, "12,346"},
        {"enu", MURBaseOpt_BaseW, true, "12345.6"},
        {"enu", MURBaseOpt_Recset, false, name},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        ScopedLanguage language(c.Language);
        EXPECT_EQ(FormatBaseValueEx(recset, c.Kind, GetLangManager().FormatSettings(), c.General, 12345.6),
                  c.Expected);
    }
    // The number format is the caller's: the Polish one groups with blanks.
    TFormatSettings polish;
    polish.ThousandSeparator = ' ';
    polish.DecimalSeparator = ',';
    EXPECT_EQ(FormatBaseValue(recset, MURBaseOpt_BaseA, polish, 12345.6), "12 346");
    EXPECT_EQ(FormatBaseValueEx(recset, MURBaseOpt_BaseW, polish, true, 12345.6), "12345,6");
    const std::string savedNick = recset->Nick;
    // A nick takes precedence over the name, and the part for the current language is picked, here
    // the ENU one set by the fixture.
    recset->Nick = "<PLK>Resp PL<ENU>Resp";
    EXPECT_EQ(FormatBaseValue(recset, MURBaseOpt_Recset, GetLangManager().FormatSettings(), 0), "Resp");
    recset->Nick = savedNick;
}

} // namespace
