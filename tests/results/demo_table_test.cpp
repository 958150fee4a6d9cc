// A table of the demo survey computed with one result manager, against a direct single pass
// over the decoded columns.
#include "results/res_cell.h"
#include "results/res_manager.h"

#include "datakit/stat_kinds.h"
#include "datakit/undefined_values.h"
#include "datakit/weights.h"
#include "demo_survey/demo_survey.h"
#include "parameters/analysis_recsets.h"
#include "parameters/survey_fixture.h"
#include "results/cell_elems.h"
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
    const std::string file = folder.File("demo.wsv");
    WriteSurveyFile(file, DemoSurveyData(1500, 1300));
    auto survey = OpenSurvey(file, messages);
    TMUBRecset* recset = survey->RecsetList()[0];
    TMUZWeight* weight = survey->WeightList()->FindByID("wpop");
    ASSERT_NE(weight, nullptr);
    TMURDataBasedOn basedOn(recset);

    TSelectPar select(nullptr);
    TPlainPar plain(nullptr);
    std::vector<std::unique_ptr<TMURResElem>> owned;
    auto range = [&](const char* column, double lo, double hi) {
        owned.push_back(std::make_unique<TRangeElem>(survey.get(), &select, column, lo, hi));
        return static_cast<TRangeElem*>(owned.back().get());
    };
    const std::vector<std::pair<double, double>> ages{{15, 24}, {25, 34}, {35, 44}, {45, 59}, {60, 1e9}};
    TCrossDim age, sex, region, educ, stats;
    for (auto [lo, hi] : ages)
        age.push_back(range("age", lo, hi));
    for (int code = 1; code <= 2; ++code)
        sex.push_back(range("sex", code, code));
    for (int code = 1; code <= 5; ++code)
        region.push_back(range("region", code, code));
    for (int code = 1; code <= 4; ++code)
        educ.push_back(range("educ", code, code));
    TRangeElem* hours = range("tvhours", 0, 24);
    hours->Use = IMURResponseRole::TSummaryUse::Usable;
    const TMUZStatClass* kinds[] = {&TMUZStatCntW::Class(), &TMUZStatPctCol::Class(),
                                    &TMUZStatIndex::Class()};
    for (const TMUZStatClass* kind : kinds) {
        owned.push_back(std::make_unique<TStatElem>(survey.get(), &plain, *kind, true));
        stats.push_back(owned.back().get());
    }
    owned.push_back(
        std::make_unique<TStatElem>(survey.get(), &plain, TMUZStatMeanCol::Class(), true));
    TMURResElem* meanStat = owned.back().get();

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
    const auto ageOf = [&](std::size_t i) {
        for (std::size_t a = 0; a < ages.size(); ++a)
            if (ageCol[i] >= ages[a].first && ageCol[i] <= ages[a].second)
                return static_cast<int>(a);
        return -1;
    };

    int educMissing = 0;
    for (const char* question : {"region", "educ"}) {
        SCOPED_TRACE(question);
        const TDynDoubleArr qCol = read(question);
        const int codes = std::string(question) == "region" ? 5 : 4;
        const TCrossDim& cols = std::string(question) == "region" ? region : educ;

        // One pass: cell sums, the row bases (by sex), the column bases (by age and column)
        // and the hours of the mean, all without the missing records. A column percent
        // narrows its column base by the outer row (age) only; the index runs both ways, so
        // its row base is the inner row (sex) and its column base the outer row and column.
        std::vector<double> cell(5 * 2 * codes), row(2), colByAge(5 * codes);
        std::vector<double> sumX(5 * 2 * codes), meanBase(5 * 2 * codes);
        double missingW = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const bool missing = !IsDefinedValue(ageCol[i]) || !IsDefinedValue(sexCol[i]) ||
                                 !IsDefinedValue(qCol[i]);
            if (missing) {
                missingW += w[i];
                continue;
            }
            const int a = ageOf(i);
            const int s = static_cast<int>(sexCol[i]) - 1;
            const int c = static_cast<int>(qCol[i]) - 1;
            if (s >= 0 && s < 2)
                row[s] += w[i];
            if (c < 0 || c >= codes)
                continue;
            if (a >= 0)
                colByAge[a * codes + c] += w[i];
            if (a >= 0 && s >= 0 && s < 2) {
                cell[(a * 2 + s) * codes + c] += w[i];
                if (IsDefinedValue(hoursCol[i]) && hoursCol[i] >= 0 && hoursCol[i] <= 24) {
                    sumX[(a * 2 + s) * codes + c] += hoursCol[i] * w[i];
                    meanBase[(a * 2 + s) * codes + c] += w[i];
                }
            }
        }
        if (std::string(question) == "educ")
            educMissing = missingW > 0;

        TCrossTable table =
            LayOutCrossTable(survey.get(), weight, &basedOn, {age, sex}, {stats, cols}, {});
        // The sums worked out beforehand in one blocked pass, as the table pane does.
        TMURResManager manager(survey.get(), &basedOn);
        std::vector<TMURRes*> cells;
        for (auto& c : table.Cells)
            cells.push_back(c.get());
        manager.PrepareCells(cells);
        for (auto& c : table.Cells)
            c->Compute(&manager);
        EXPECT_EQ(manager.LayerBuildCount(), 1);
        const double nw = layerW - missingW;
        for (int a = 0; a < 5; ++a)
            for (int s = 0; s < 2; ++s)
                for (int k = 0; k < 3; ++k)
                    for (int c = 0; c < codes; ++c) {
                        const TMURRes& r = table.At(static_cast<std::size_t>(a * 2 + s),
                                                    static_cast<std::size_t>(k * codes + c));
                        const double cw = cell[(a * 2 + s) * codes + c];
                        const std::string what = "age " + std::to_string(a) + " sex " +
                                                 std::to_string(s) + " kind " +
                                                 std::to_string(k) + " code " + std::to_string(c);
                        EXPECT_EQ(r.CellW, cw) << what;
                        if (k == 0)
                            EXPECT_EQ(r.Value, cw) << what;
                        else if (k == 1) {
                            EXPECT_EQ(r.ColBaseW, colByAge[a * codes + c]) << what;
                            ExpectNear(r.Value, cw / colByAge[a * codes + c], what);
                        } else {
                            const double colW = colByAge[a * codes + c];
                            EXPECT_EQ(r.RowBaseW, row[s]) << what;
                            EXPECT_EQ(r.ColBaseW, colW) << what;
                            ExpectNear(r.Value, nw * cw * 100 / (colW * row[s]), what);
                        }
                    }

        TCrossTable means = LayOutCrossTable(survey.get(), weight, &basedOn, {age, sex, {hours}},
                                             {{meanStat}, cols}, {});
        TMURResManager meanManager(survey.get(), &basedOn);
        for (auto& c : means.Cells)
            c->Compute(&meanManager);
        for (int a = 0; a < 5; ++a)
            for (int s = 0; s < 2; ++s)
                for (int c = 0; c < codes; ++c) {
                    const std::size_t k = static_cast<std::size_t>((a * 2 + s) * codes + c);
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
