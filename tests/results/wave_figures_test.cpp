// Tables split by the items of the waves parameter, computed with the result engine, against a
// direct pass over the decoded columns: which records each wave selection takes (one data block
// per wave), moving-average windows and grouped selections that pool the records of their
// waves, the minimum number of waves, and weights read directly or carried through the panel
// join for respondents with no, one or several diary records.
#include "results/res_cell.h"
#include "results/res_manager.h"

#include "datakit/question_tree.h"
#include "datakit/questions.h"
#include "datakit/stat_kinds.h"
#include "datakit/undefined_values.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "demo_survey/demo_survey.h"
#include "parameters/analysis_recsets.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "parameters/survey_fixture.h"
#include "parameters/waves_par.h"
#include "results/gen_elems.h"
#include "support/cross_table.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

constexpr double M = MUZMissingValue;

std::string WaveDefinition()
{
    return "def environ languages = plk, enu; end;\r\n"
           "def survey namespace = tests; id = wavefig; name = \"Waves\"; wizards = general; end;\r\n"
           "def recordset id = resp; name = \"Respondents\";\r\n"
           "  def files colSpec = \"r.col\"; dataFile = \"r.dat\"; end; end;\r\n"
           "def recordset id = diary; name = \"Diary\"; join = respid;\r\n"
           "  def files colSpec = \"d.col\"; dataFile = \"d.dat\"; end; end;\r\n"
           "def weights noWeight = 1; population = 1000;\r\n"
           "  def weight id = wr; name = \"Respondent weight\"; column = wr; population = 5000; end;\r\n"
           "  def weight id = wd; name = \"Diary weight\"; column = wd.diary; population = 8000; end;\r\n"
           "  def weight id = wx; name = \"Weight of waves 1 and 3\"; column = wx; population = 2000; end;\r\n"
           "end;\r\n"
           "def waves\r\n"
           "  def wave id = w1; name = \"W1\"; dateStart = 2024/1/1; dateEnd = 2024/3/31; end;\r\n"
           "  def wave id = w2; name = \"W2\"; dateStart = 2024/4/1; dateEnd = 2024/6/30; end;\r\n"
           "  def wave id = w3; name = \"W3\"; dateStart = 2024/7/1; dateEnd = 2024/9/30; end;\r\n"
           "  def wave id = w4; name = \"W4\"; dateStart = 2024/10/1; dateEnd = 2024/12/31; end;\r\n"
           "end;\r\n"
           "def data\r\n"
           "  def question id = sex; name = \"Sex\";\r\n"
           "    def responseList column = sex;\r\n"
           "      def response id = m; name = \"M\"; code = 1; end;\r\n"
           "      def response id = f; name = \"F\"; code = 2; end;\r\n"
           "    end;\r\n"
           "  end;\r\n"
           "  def question id = chan; name = \"Channel\";\r\n"
           "    def responseList column = ch.diary;\r\n"
           "      def response id = c1; name = \"C1\"; code = 1; end;\r\n"
           "      def response id = c2; name = \"C2\"; code = 2; end;\r\n"
           "      def response id = c3; name = \"C3\"; code = 3; end;\r\n"
           "    end;\r\n"
           "  end;\r\n"
           "end;\r\n";
}

// The respondents of the four waves (one data block each) with their sex and weight (one
// missing, one 0), and their diary records in the same four blocks: respondents 2, 6 and 11
// have none, 4, 5, 8 and 9 one, the others two or three; one diary weight is missing. The
// weight "wx" has a column in the blocks of waves 1 and 3 only.
struct TWaveData {
    std::vector<TColumns> Resp{
        {{"respid", {1, 2, 3}}, {"sex", {1, 2, 1}}, {"wr", {1.5, 2, M}}, {"wx", {2, 1, 1}}},
        {{"respid", {4, 5}}, {"sex", {2, 2}}, {"wr", {1, 0.5}}},
        {{"respid", {6, 7, 8, 9}}, {"sex", {1, 1, 2, 1}}, {"wr", {2, 1, 3, 0}}, {"wx", {0.5, 1, 1, 3}}},
        {{"respid", {10, 11}}, {"sex", {2, 1}}, {"wr", {0.5, 2.5}}}};
    std::vector<TColumns> Diary{
        {{"respid", {1, 1, 3, 3, 3}}, {"ch", {1, 2, 1, 3, 2}}, {"wd", {1, 2, 0.5, 0.5, 2}}},
        {{"respid", {4, 5}}, {"ch", {2, 2}}, {"wd", {3, M}}},
        {{"respid", {7, 7, 8, 9}}, {"ch", {1, 3, 3, 1}}, {"wd", {1, 1, 2, 4}}},
        {{"respid", {10, 10, 10}}, {"ch", {2, 1, 2}}, {"wd", {1, 1, 1}}}};

    // A column of all blocks in record order (missing in the blocks that lack it), and the
    // wave number (1-based) of each record.
    static std::vector<double> Column(const std::vector<TColumns>& blocks, const std::string& name)
    {
        std::vector<double> all;
        for (const TColumns& b : blocks) {
            const auto column = b.find(name);
            if (column == b.end())
                all.insert(all.end(), b.at("respid").size(), M);
            else
                all.insert(all.end(), column->second.begin(), column->second.end());
        }
        return all;
    }
    static std::vector<int> WaveOf(const std::vector<TColumns>& blocks)
    {
        std::vector<int> waves;
        for (std::size_t b = 0; b < blocks.size(); ++b)
            waves.insert(waves.end(), blocks[b].at("respid").size(), static_cast<int>(b + 1));
        return waves;
    }
};

TSurveyFileData WaveSurveyData(const TWaveData& d)
{
    TSurveyFileData data;
    data.DefinitionText = WaveDefinition();
    data.Date = 45000.5;
    data.Recsets.push_back(MakeRecset("resp", d.Resp));
    data.Recsets.push_back(MakeRecset("diary", d.Diary));
    return data;
}

void ExpectNear(double actual, double expected, const std::string& what)
{
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

// The elements of a table, created by their parameters as a table does, waves items too.
struct TElems : TParamElems {
    // The items of a waves parameter with the one selection.
    TCrossDim Waves(TMUBSurvey* survey, std::unique_ptr<TMURSubParWaves> (*make)(TMUBSurvey*, TMURParWaves*))
    {
        auto par = std::make_unique<TMURParWaves>(survey);
        while (par->SubPars().Count() > 0)
            par->DeleteSubPar(0);
        par->SubPars().AddNew(make(survey, par.get()));
        TCrossDim dim;
        for (int i = 0; i < par->GetCount(); ++i)
            dim.push_back(Keep(par->CreateResElemAt(i)));
        Pars.push_back(std::move(par));
        return dim;
    }
};

// The statistic kinds of the tables, in the order of their columns.
enum TKind { KCntW, KCntA, KPctCol, KEst, KindCount };

// A selection of the waves parameter and the waves that each of its items counts for four
// waves: the selection's heading, which pools all its windows, then, when it is split into
// several windows, one item per window (the newest first in modes "all" and "last").
struct TSelectionCase {
    const char* Name;
    std::unique_ptr<TMURSubParWaves> (*Make)(TMUBSurvey*, TMURParWaves*);
    std::vector<std::set<int>> Items;
    int MinSelCount = 1; // the survey's minimum number of waves
};

std::unique_ptr<TMURSubParWaves> Selection(TMUBSurvey* survey, TMURParWaves* par, std::uint8_t mode,
                                           int last, int rolled, std::vector<const char*> chosen = {},
                                           bool grouped = false)
{
    auto sel = std::make_unique<TMURSubParWaves>(survey, par);
    sel->Mode = mode;
    sel->LastCount = last;
    sel->RolledCount = rolled;
    sel->Grouped = grouped;
    for (const char* id : chosen)
        sel->Elems().AddNew(sel->CreateElem(id));
    sel->UpdateElems();
    return sel;
}

const std::vector<TSelectionCase>& SelectionCases()
{
    using S = TMURSubParWaves;
    static const std::vector<TSelectionCase> cases = [] {
        std::vector<TSelectionCase> c;
        c.push_back({"all waves, one by one",
                     [](TMUBSurvey* s, TMURParWaves* p) { return Selection(s, p, S::ModeAll, 1, 1); },
                     {{1, 2, 3, 4}, {4}, {3}, {2}, {1}}});
        c.push_back({"all waves, moving average by 2",
                     [](TMUBSurvey* s, TMURParWaves* p) { return Selection(s, p, S::ModeAll, 1, 2); },
                     {{1, 2, 3, 4}, {3, 4}, {2, 3}, {1, 2}}});
        c.push_back({"all waves, moving average by 3",
                     [](TMUBSurvey* s, TMURParWaves* p) { return Selection(s, p, S::ModeAll, 1, 3); },
                     {{1, 2, 3, 4}, {2, 3, 4}, {1, 2, 3}}});
        c.push_back({"last 2 waves",
                     [](TMUBSurvey* s, TMURParWaves* p) { return Selection(s, p, S::ModeLast, 2, 1); },
                     {{3, 4}, {4}, {3}}});
        c.push_back({"last 2 windows by 2",
                     [](TMUBSurvey* s, TMURParWaves* p) { return Selection(s, p, S::ModeLast, 2, 2); },
                     {{2, 3, 4}, {3, 4}, {2, 3}}});
        c.push_back({"waves 1 and 3 together",
                     [](TMUBSurvey* s, TMURParWaves* p) {
                         return Selection(s, p, S::ModeChosen, 1, 1, {"w1", "w3"}, true);
                     },
                     {{1, 3}}});
        c.push_back({"waves 4 and 1 by 2, side by side",
                     [](TMUBSurvey* s, TMURParWaves* p) {
                         return Selection(s, p, S::ModeChosen, 1, 2, {"w4", "w1"});
                     },
                     {{1, 2, 4}, {4}, {1, 2}}});
        c.push_back({"waves 2 and 3 by 2, together",
                     [](TMUBSurvey* s, TMURParWaves* p) {
                         return Selection(s, p, S::ModeChosen, 1, 2, {"w2", "w3"}, true);
                     },
                     {{2, 3, 4}}});
        // A survey that asks for at least three waves: a split selection with a narrower
        // window pools its windows into one item; a window of fewer waves is not defined.
        c.push_back({"all waves one by one, at least 3",
                     [](TMUBSurvey* s, TMURParWaves* p) { return Selection(s, p, S::ModeAll, 1, 1); },
                     {{1, 2, 3, 4}},
                     3});
        c.push_back({"waves 1 and 2 one by one, at least 3",
                     [](TMUBSurvey* s, TMURParWaves* p) {
                         return Selection(s, p, S::ModeChosen, 1, 1, {"w1", "w2"});
                     },
                     {{1, 2}},
                     3});
        c.push_back({"waves 1, 2 and 3 by 3, at least 3",
                     [](TMUBSurvey* s, TMURParWaves* p) {
                         return Selection(s, p, S::ModeChosen, 1, 3, {"w1", "w2", "w3"});
                     },
                     {{1, 2, 3, 4}, {1, 2, 3}, {2, 3, 4}, {3, 4}},
                     3});
        return c;
    }();
    return cases;
}

// The per-record weights of a weight over a record set, from the words of the weights: missing
// values count 0; a respondent column on the diary repeats each respondent's weight over its
// diary records, a diary column on the respondents gives each the mean of its records' weights;
// weights carried so are rescaled so that the positive ones average 1.
std::vector<double> ExpectedWeights(const TWaveData& d, const std::string& weight, bool onDiary)
{
    const std::vector<double> respIds = TWaveData::Column(d.Resp, "respid");
    const std::vector<double> diaryIds = TWaveData::Column(d.Diary, "respid");
    const std::size_t target = onDiary ? diaryIds.size() : respIds.size();
    if (weight == "off")
        return std::vector<double>(target, 1.0);
    const bool fromDiary = weight == "wd";
    std::vector<double> source = TWaveData::Column(fromDiary ? d.Diary : d.Resp, weight);
    for (double& v : source)
        if (v == M)
            v = 0;
    if (fromDiary == onDiary)
        return source;
    std::vector<double> w(target, 0.0);
    if (onDiary) {
        for (std::size_t j = 0; j < target; ++j)
            for (std::size_t i = 0; i < respIds.size(); ++i)
                if (respIds[i] == diaryIds[j])
                    w[j] = source[i];
    } else {
        for (std::size_t i = 0; i < target; ++i) {
            double sum = 0;
            int count = 0;
            for (std::size_t j = 0; j < diaryIds.size(); ++j)
                if (diaryIds[j] == respIds[i]) {
                    sum += source[j];
                    ++count;
                }
            w[i] = count > 1 && sum > 0 ? sum / count : sum;
        }
    }
    double total = 0;
    int positive = 0;
    for (double v : w)
        if (v > 0) {
            total += v;
            ++positive;
        }
    for (double& v : w)
        v = v * positive / total;
    return w;
}

class WaveFigures : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterResultElements();
        const std::string file = Folder.File("waves.wsv");
        WriteSurveyFile(file, WaveSurveyData(Data));
        Survey = OpenSurvey(file, Messages);
        ASSERT_EQ(Survey->RecsetList().Count(), 2);
        ASSERT_EQ(Survey->WaveList()->Count(), 4);
    }

    TTempFolder Folder;
    TQORMsgList Messages{100, 100};
    ScopedLanguage English{"enu"};
    TWaveData Data;
    std::unique_ptr<TMURSurvey> Survey;
};

TEST_F(WaveFigures, WeightsCarriedThroughTheDiaryJoin)
{
    // Respondent 3 has three diary records of weights 0.5, 0.5 and 2: mean 1; respondent 5 one
    // record without a weight: 0; respondent 2 none: 0.
    const std::vector<double> onResp = ExpectedWeights(Data, "wd", false);
    ASSERT_EQ(onResp.size(), 11u);
    double raw[] = {1.5, 0, 1, 3, 0, 0, 1, 2, 4, 1, 0};
    double total = 0;
    for (double v : raw)
        total += v;
    for (std::size_t i = 0; i < 11; ++i)
        EXPECT_DOUBLE_EQ(onResp[i], raw[i] * 7 / total) << i;

    for (const char* id : {"wr", "wd", "wx"})
        for (int t = 0; t < 2; ++t) {
            SCOPED_TRACE(std::string(id) + (t ? " on the diary" : " on the respondents"));
            TMUZWeightList& list = *Survey->WeightList();
            list.SelectWeight(list.FindByID(id), Survey->RecsetList()[t]);
            const std::vector<double> expected = ExpectedWeights(Data, id, t == 1);
            ASSERT_EQ(list.WeightsCount(), static_cast<std::int32_t>(expected.size()));
            for (std::size_t i = 0; i < expected.size(); ++i)
                ExpectNear((*list.Weights())[i], expected[i], "record " + std::to_string(i));
        }
}

TEST_F(WaveFigures, CellsOfEverySelectionCountTheRecordsOfTheirWaves)
{
    struct TBase {
        int Recset;
        const char* Question;
        const char* Column;
        std::vector<double> Codes;
    };
    // The respondents' sex on both record sets (repeated over each respondent's diary
    // records) and the diary's channel on the diary.
    const TBase bases[] = {{0, "sex", "sex", {1, 2}}, {1, "sex", "sex", {1, 2}}, {1, "chan", "ch", {1, 2, 3}}};
    const char* weights[] = {"off", "wr", "wd", "wx"};
    const std::vector<double> respIds = TWaveData::Column(Data.Resp, "respid");
    const std::vector<double> diaryIds = TWaveData::Column(Data.Diary, "respid");

    for (const TBase& base : bases) {
        const bool onDiary = base.Recset == 1;
        const std::vector<TColumns>& blocks = onDiary ? Data.Diary : Data.Resp;
        const std::vector<int> waveOf = TWaveData::WaveOf(blocks);
        // The answer of each record of the base record set.
        std::vector<double> answer;
        if (onDiary && std::string(base.Column) == "sex") {
            const std::vector<double> sex = TWaveData::Column(Data.Resp, "sex");
            for (double id : diaryIds)
                answer.push_back(sex[static_cast<std::size_t>(
                    std::find(respIds.begin(), respIds.end(), id) - respIds.begin())]);
        } else {
            answer = TWaveData::Column(blocks, base.Column);
        }
        TMUBRecset* recset = Survey->RecsetList()[base.Recset];
        TMURDataBasedOn basedOn(recset);

        for (const char* weightId : weights) {
            TMUZWeight* weight = Survey->WeightList()->FindByID(weightId);
            ASSERT_NE(weight, nullptr);
            const std::vector<double> w = ExpectedWeights(Data, weightId, onDiary);
            const std::map<std::string, double> populations{{"off", 1000}, {"wr", 5000}, {"wd", 8000}, {"wx", 2000}};
            const double population = populations.at(weightId);

            for (const TSelectionCase& sel : SelectionCases()) {
                SCOPED_TRACE(std::string(base.Question) + (onDiary ? " on the diary, " : " on the respondents, ") +
                             weightId + ", " + sel.Name);
                Survey->WaveList()->MinSelCount = sel.MinSelCount;
                TElems elems;
                const TCrossDim rows = elems.Question(Survey.get(), base.Question);
                ASSERT_EQ(rows.size(), base.Codes.size());
                const TCrossDim stats = elems.Stats(
                    Survey.get(), {&TMUZStatCntW::Class(), &TMUZStatCntA::Class(),
                                   &TMUZStatPctCol::Class(), &TMUZStatEst::Class()});
                const TCrossDim waves = elems.Waves(Survey.get(), sel.Make);
                ASSERT_EQ(waves.size(), sel.Items.size());

                // The waves side by side in the columns, and each wave item as the layer of a
                // table of its own.
                TCrossTable table = LayOutCrossTable(Survey.get(), weight, &basedOn, {rows}, {waves, stats}, {});
                TMURResManager manager(Survey.get(), &basedOn);
                ComputeCells(table, manager, true);
                std::vector<TCrossTable> layered;
                for (TMURResElem* item : waves) {
                    layered.push_back(LayOutCrossTable(Survey.get(), weight, &basedOn, {rows}, {stats}, {item}));
                    TMURResManager layerManager(Survey.get(), &basedOn);
                    ComputeCells(layered.back(), layerManager, true);
                }

                for (std::size_t item = 0; item < sel.Items.size(); ++item) {
                    const std::set<int>& chosen = sel.Items[item];
                    double allW = 0;
                    std::vector<double> cellW(base.Codes.size()), cellN(base.Codes.size());
                    for (std::size_t i = 0; i < answer.size(); ++i) {
                        if (!chosen.count(waveOf[i]))
                            continue;
                        allW += w[i];
                        for (std::size_t c = 0; c < base.Codes.size(); ++c)
                            if (answer[i] == base.Codes[c]) {
                                cellW[c] += w[i];
                                cellN[c] += 1;
                            }
                    }
                    for (std::size_t c = 0; c < base.Codes.size(); ++c)
                        for (int k = 0; k < 2 * KindCount; ++k) {
                            const bool asLayer = k >= KindCount;
                            const int kind = k % KindCount;
                            const TMURRes& r =
                                asLayer ? layered[item].At(c, static_cast<std::size_t>(kind))
                                        : table.At(c, item * KindCount + static_cast<std::size_t>(kind));
                            const std::string what = "item " + std::to_string(item) + " code " +
                                                     std::to_string(c) + " kind " + std::to_string(kind) +
                                                     (asLayer ? " as layer" : " in columns");
                            if (static_cast<int>(chosen.size()) < sel.MinSelCount) {
                                EXPECT_TRUE(r.NotDefined) << what;
                                EXPECT_EQ(r.Value, MUZUndefinedValue) << what;
                                continue;
                            }
                            ASSERT_FALSE(r.NotDefined) << what;
                            ExpectNear(r.CellW, cellW[c], what);
                            switch (kind) {
                            case KCntW: ExpectNear(r.Value, cellW[c], what); break;
                            case KCntA: EXPECT_EQ(r.Value, cellN[c]) << what; break;
                            case KPctCol:
                                if (allW < 1e-8)
                                    EXPECT_TRUE(r.NotComputable) << what;
                                else
                                    ExpectNear(r.Value, cellW[c] / allW, what);
                                break;
                            case KEst:
                                if (allW < 1e-8)
                                    EXPECT_TRUE(r.NotComputable) << what;
                                else
                                    ExpectNear(r.Value, cellW[c] / allW * population, what);
                                break;
                            }
                        }
                }
            }
        }
    }
}

// The demo survey's two waves on the respondents and on the television viewing panel, whose
// records take their respondent's sex and weight through the join (many respondents have no
// viewing record): each wave alone, both pooled, and the moving average over both.
TEST(DemoWaveFigures, SexByWavesOnRespondentsAndViewingRecords)
{
    TTempFolder folder;
    TQORMsgList messages{100, 100};
    ScopedLanguage english{"enu"};
    RegisterResultElements();
    const std::string file = folder.File("demo.wsv");
    WriteSurveyFile(file, DemoSurveyData(900, 700));
    auto survey = OpenSurvey(file, messages);
    ASSERT_EQ(survey->WaveList()->Count(), 2);
    TMUBRecset* resp = survey->RecsetList()[0];
    TMUBRecset* tv = survey->RecsetList()[1];
    ASSERT_EQ(tv->ID, "tvpanel");

    auto read = [](TMUBRecset* recset, const char* name) {
        TDynDoubleArr v(static_cast<std::size_t>(recset->GetRecCount()));
        recset->ReadColumn(name, v);
        return v;
    };
    // The wave of every record: its data block.
    auto wavesOf = [](TMUBRecset* recset) {
        std::vector<int> waves;
        for (int q = 0; q < recset->GetBlockCount(); ++q) {
            const TMUBCaseRange r = recset->GetBlockRange(q);
            waves.insert(waves.end(), static_cast<std::size_t>(r.Last - r.First + 1), q + 1);
        }
        return waves;
    };
    const TDynDoubleArr respIds = read(resp, "respid"), sexCol = read(resp, "sex");
    TDynDoubleArr respW = read(resp, "weight");
    for (double& v : respW)
        if (v == M)
            v = 0;
    std::map<double, std::size_t> byId;
    for (std::size_t i = 0; i < respIds.size(); ++i)
        byId[respIds[i]] = i;
    const TDynDoubleArr tvIds = read(tv, "respid");
    std::set<double> viewers(tvIds.begin(), tvIds.end());
    ASSERT_LT(viewers.size(), respIds.size()); // some respondents viewed nothing
    // The viewing records' sex and weight, the weights rescaled to average 1 where positive.
    TDynDoubleArr tvSex(tvIds.size()), tvW(tvIds.size());
    double total = 0;
    int positive = 0;
    for (std::size_t j = 0; j < tvIds.size(); ++j) {
        const std::size_t i = byId.at(tvIds[j]);
        tvSex[j] = sexCol[i];
        tvW[j] = respW[i];
        if (tvW[j] > 0) {
            total += tvW[j];
            ++positive;
        }
    }
    for (double& v : tvW)
        v = v * positive / total;

    using S = TMURSubParWaves;
    const TSelectionCase selections[] = {
        {"each wave", [](TMUBSurvey* s, TMURParWaves* p) { return Selection(s, p, S::ModeAll, 1, 1); },
         {{1, 2}, {2}, {1}}},
        {"moving average by 2", [](TMUBSurvey* s, TMURParWaves* p) { return Selection(s, p, S::ModeAll, 1, 2); },
         {{1, 2}}},
        {"last wave", [](TMUBSurvey* s, TMURParWaves* p) { return Selection(s, p, S::ModeLast, 1, 1); },
         {{2}}},
    };
    for (int onTv = 0; onTv < 2; ++onTv)
        for (const char* weightId : {"off", "wpop"}) {
            TMUBRecset* recset = onTv ? tv : resp;
            TMURDataBasedOn basedOn(recset);
            TMUZWeight* weight = survey->WeightList()->FindByID(weightId);
            ASSERT_NE(weight, nullptr);
            const bool weighted = std::string(weightId) != "off";
            const std::vector<int> waveOf = wavesOf(recset);
            const TDynDoubleArr& sex = onTv ? tvSex : sexCol;
            for (const TSelectionCase& sel : selections) {
                SCOPED_TRACE(std::string(onTv ? "viewing records, " : "respondents, ") + weightId + ", " + sel.Name);
                TElems elems;
                const TCrossDim rows = elems.Question(survey.get(), "sex");
                ASSERT_EQ(rows.size(), 2u);
                const TCrossDim stats = elems.Stats(
                    survey.get(), {&TMUZStatCntW::Class(), &TMUZStatPctCol::Class(), &TMUZStatEst::Class()});
                const TCrossDim waves = elems.Waves(survey.get(), sel.Make);
                ASSERT_EQ(waves.size(), sel.Items.size());
                TCrossTable table = LayOutCrossTable(survey.get(), weight, &basedOn, {rows}, {waves, stats}, {});
                TMURResManager manager(survey.get(), &basedOn);
                ComputeCells(table, manager, true);

                for (std::size_t item = 0; item < sel.Items.size(); ++item) {
                    double allW = 0, cellW[2] = {0, 0};
                    for (std::size_t i = 0; i < sex.size(); ++i) {
                        if (!sel.Items[item].count(waveOf[i]))
                            continue;
                        const double w = weighted ? (onTv ? tvW[i] : respW[i]) : 1.0;
                        allW += w;
                        if (sex[i] == 1 || sex[i] == 2)
                            cellW[static_cast<std::size_t>(sex[i]) - 1] += w;
                    }
                    ASSERT_GT(allW, 0);
                    for (std::size_t c = 0; c < 2; ++c) {
                        const std::string what = "item " + std::to_string(item) + " sex " + std::to_string(c + 1);
                        ExpectNear(table.At(c, item * 3).Value, cellW[c], what + " count");
                        ExpectNear(table.At(c, item * 3 + 1).Value, cellW[c] / allW, what + " percent");
                        ExpectNear(table.At(c, item * 3 + 2).Value, cellW[c] / allW * weight->Population,
                                   what + " estimate");
                    }
                }
            }
        }
}

} // namespace
