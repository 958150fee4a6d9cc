// A table of the demo survey computed with one result manager over the response and statistic
// elements that the question and statistics parameters create, against a direct single pass
// over the decoded columns.
#include "results/res_cell.h"
#include "results/res_manager.h"

#include "datakit/question_tree.h"
#include "datakit/questions.h"
#include "datakit/responses.h"
#include "datakit/stat_kinds.h"
#include "datakit/undefined_values.h"
#include "datakit/weights.h"
#include "demo_survey/demo_survey.h"
#include "parameters/analysis_recsets.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "parameters/survey_fixture.h"
#include "results/gen_elems.h"
#include "support/cross_table.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectNear(double actual, double expected, const std::string& what)
{
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

TEST(DemoTable, AgeBySexByRegionAndEducationEqualsADirectPass)
{
    TTempFolder folder;
    TQORMsgList messages{100, 100};
    ScopedLanguage english{"enu"};
    RegisterResultElements();
    const std::string file = folder.File("demo.wsv");
    WriteSurveyFile(file, DemoSurveyData(1500, 1300));
    auto survey = OpenSurvey(file, messages);
    TMUBRecset* recset = survey->RecsetList()[0];
    TMUZWeight* weight = survey->WeightList()->FindByID("wpop");
    ASSERT_NE(weight, nullptr);
    TMURDataBasedOn basedOn(recset);

    TParamElems elems;
    const TCrossDim age = elems.Question(survey.get(), "agegrp");
    const TCrossDim sex = elems.Question(survey.get(), "sex");
    const TCrossDim region = elems.Question(survey.get(), "region");
    const TCrossDim educ = elems.Question(survey.get(), "educ");
    ASSERT_EQ(age.size(), 5u);
    ASSERT_EQ(sex.size(), 2u);
    ASSERT_EQ(region.size(), 5u);
    ASSERT_EQ(educ.size(), 4u);
    const TCrossDim stats = elems.Stats(
        survey.get(), {&TMUZStatCntW::Class(), &TMUZStatPctCol::Class(), &TMUZStatIndex::Class()});
    const TCrossDim meanStat = elems.Stats(survey.get(), {&TMUZStatMeanCol::Class()});
    // The hours of TV viewing as one item: the response, not its values.
    auto hoursPar = std::make_unique<TMURParDefQuestions>(survey.get());
    hoursPar->Questions = {survey->Data()->FindQuestion("tvhours", false)};
    TMURResElem* hours = elems.Keep(hoursPar->CreateResElem({0, 1}, false, false, true));
    elems.Pars.push_back(std::move(hoursPar));
    ASSERT_NE(dynamic_cast<TMURResVarVal*>(hours), nullptr);
    ASSERT_NE(static_cast<TMURResVarVal*>(hours)->Response, nullptr);
    EXPECT_EQ(static_cast<TMURResVarVal*>(hours)->Response->GetID(), "hours");

    // The decoded columns and the weights, read directly.
    const std::size_t n = static_cast<std::size_t>(recset->GetRecCount());
    auto read = [&](const char* name) {
        TDynDoubleArr v(n);
        recset->ReadColumn(name, v);
        return v;
    };
    const TDynDoubleArr ageCol = read("age"), sexCol = read("sex"), hoursCol = read("tvhours");
    TDynDoubleArr w = read("weight");
    for (double& x : w)
        if (x == MUZMissingValue)
            x = 0;
    double layerW = 0;
    for (double x : w)
        layerW += x;
    // A record answers a question when its value is one of the question's codes.
    const std::vector<std::pair<double, double>> ages{{15, 24}, {25, 34}, {35, 44}, {45, 59}, {60, 1e300}};
    const auto ageOf = [&](std::size_t i) {
        for (std::size_t a = 0; a < ages.size(); ++a)
            if (IsDefinedValue(ageCol[i]) && ageCol[i] >= ages[a].first && ageCol[i] <= ages[a].second)
                return static_cast<int>(a);
        return -1;
    };
    const auto codeOf = [](double v, int codes) {
        for (int c = 1; c <= codes; ++c)
            if (v == c)
                return c - 1;
        return -1;
    };
    // The hours answered (0 to 24).
    const auto hoursAnswered = [&](std::size_t i) {
        return IsDefinedValue(hoursCol[i]) && hoursCol[i] >= 0 && hoursCol[i] <= 24;
    };

    int educMissing = 0;
    for (const char* question : {"region", "educ"}) {
        SCOPED_TRACE(question);
        const TDynDoubleArr qCol = read(question);
        const int codes = std::string(question) == "region" ? 5 : 4;
        const TCrossDim& cols = std::string(question) == "region" ? region : educ;

        // One pass: cell sums, the row bases (by sex), the column bases (by age and column)
        // and the hours of the mean, all without the records that miss an answer. A column
        // percent narrows its column base by the outer row (age) only; the index runs both
        // ways, so its row base is the inner row (sex) and its column base the outer row and
        // column. The column mean is the weighted mean of the hours answered by the records
        // of the row's age and sex and of the column's code.
        std::vector<double> cell(5 * 2 * codes), row(2), colByAge(5 * codes);
        std::vector<double> sumX(5 * 2 * codes), meanBase(5 * 2 * codes);
        double missingW = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const int a = ageOf(i);
            const int s = codeOf(sexCol[i], 2);
            const int c = codeOf(qCol[i], codes);
            if (a < 0 || s < 0 || c < 0) {
                missingW += w[i];
                continue;
            }
            row[static_cast<std::size_t>(s)] += w[i];
            colByAge[static_cast<std::size_t>(a * codes + c)] += w[i];
            const auto k = static_cast<std::size_t>((a * 2 + s) * codes + c);
            cell[k] += w[i];
            if (hoursAnswered(i)) {
                sumX[k] += hoursCol[i] * w[i];
                meanBase[k] += w[i];
            }
        }
        if (std::string(question) == "educ")
            educMissing = missingW > 0;

        TCrossTable table =
            LayOutCrossTable(survey.get(), weight, &basedOn, {age, sex}, {stats, cols}, {});
        // The sums worked out beforehand in one pass, as the table pane does.
        TMURResManager manager(survey.get(), &basedOn);
        ComputeCells(table, manager, true);
        EXPECT_EQ(manager.LayerBuildCount(), 1);
        const double nw = layerW - missingW;
        for (int a = 0; a < 5; ++a)
            for (int s = 0; s < 2; ++s)
                for (int k = 0; k < 3; ++k)
                    for (int c = 0; c < codes; ++c) {
                        const TMURRes& r = table.At(static_cast<std::size_t>(a * 2 + s),
                                                    static_cast<std::size_t>(k * codes + c));
                        const double cw = cell[static_cast<std::size_t>((a * 2 + s) * codes + c)];
                        const double colW = colByAge[static_cast<std::size_t>(a * codes + c)];
                        const std::string what = "age " + std::to_string(a) + " sex " +
                                                 std::to_string(s) + " kind " +
                                                 std::to_string(k) + " code " + std::to_string(c);
                        EXPECT_EQ(r.CellW, cw) << what;
                        if (k == 0)
                            EXPECT_EQ(r.Value, cw) << what;
                        else if (k == 1) {
                            EXPECT_EQ(r.ColBaseW, colW) << what;
                            ExpectNear(r.Value, cw / colW, what);
                        } else {
                            EXPECT_EQ(r.RowBaseW, row[static_cast<std::size_t>(s)]) << what;
                            EXPECT_EQ(r.ColBaseW, colW) << what;
                            ExpectNear(r.Value, nw * cw * 100 / (colW * row[static_cast<std::size_t>(s)]), what);
                        }
                    }

        TCrossTable means = LayOutCrossTable(survey.get(), weight, &basedOn, {age, sex, {hours}},
                                             {meanStat, cols}, {});
        TMURResManager meanManager(survey.get(), &basedOn);
        for (auto& c : means.Cells)
            c->Compute(&meanManager);
        for (int a = 0; a < 5; ++a)
            for (int s = 0; s < 2; ++s)
                for (int c = 0; c < codes; ++c) {
                    const auto k = static_cast<std::size_t>((a * 2 + s) * codes + c);
                    const TMURRes& r = means.At(static_cast<std::size_t>(a * 2 + s),
                                                static_cast<std::size_t>(c));
                    if (meanBase[k] < 1e-8)
                        EXPECT_TRUE(r.NotComputable);
                    else
                        ExpectNear(r.Value, sumX[k] / meanBase[k], "mean");
                }
    }
    EXPECT_TRUE(educMissing); // the education column has missing values to leave out
}

} // namespace
