// The means test in a calculated table of the demo survey whose lines hold several statistic
// kinds: a mean is compared with the nearest mean of its line, passing over the cells of the
// other kinds between them, and never with a cell of another kind.
#include "rep_table_fixture.h"

#include "datakit/undefined_values.h"
#include "framework/statistics.h"
#include "reports/rep_table_calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Rebuilds each mean, variance and case count straight from the survey's columns, predicts the
// mark from them with TTestMeans, and compares all four with the calculated table. One table is
// laid out and calculated again for every pairing of weighting and reference option.
TEST(RepTableSignifKinds, MeansPassOverTheCellsOfOtherKinds)
{
    ScopedLanguage english{"enu"};
    TTableFixture f{DemoReportSurvey()};
    TMUBRecset* recset = f.Survey.RecsetList()[0];
    // The buffer is sized to the record count before the read, so index i means the same
    // respondent in every column read this way.
    const auto column = [&](const char* name) {
        std::vector<double> values(static_cast<std::size_t>(recset->GetRecCount()));
        recset->ReadColumn(name, values);
        return values;
    };
    const std::vector<double> age = column("age"), weight = column("weight");
    // Both bounds are inclusive, and the last group is open upwards. The order must follow the
    // items of agegrp, because one index picks both the range here and the table's column group.
    const std::pair<double, double> ages[] = {{15, 24}, {25, 34}, {35, 44}, {45, 59}, {60, 1e300}};
    // Same order as the brand rows of the table: b indexes both.
    const char* ratings[] = {"rate_alfa", "rate_beta", "rate_gamma"};

    // The brand ratings by age group (a respondent who does not know a brand gives it no
    // rating), each group's mean between its standard deviation and its sum.
    auto& brands = f.Question({"brands"});
    auto& agegrp = f.Question({"agegrp"});
    // The position of a kind here is its column offset within an age group, so the means of
    // neighbouring groups stand three columns apart with a sum and a standard deviation between
    // them.
    const std::vector<const TMUZStatClass*> kinds = {
        &TMUZStatStdDevCol::Class(), &TMUZStatMeanCol::Class(), &TMUZStatSumCol::Class()};
    TMURParStats& stats = f.Stats(kinds);
    stats.SigMeans = true;
    stats.SigPct = false;
    stats.SigMeansDim = 1;
    f.Table->AddRowParam(&brands, false);
    f.Table->AddColParam(&agegrp, false);
    // Added after the age groups, so the statistics nest inside them: group a, kind k stands at
    // data column a * 3 + k, for example 7 for the mean of the third group.
    f.Table->AddColParam(&stats, false);

    struct TOption {
        const char* Name;
        bool Fixed, Next;
        int Pos;
        double Alpha;
    };
    // Next matters only where Fixed is false, and Pos only where it is true; Pos counts groups
    // from 1.
    const TOption options[] = {
        {"previous", false, false, 1, 0.3},
        {"next", false, true, 1, 0.05},
        {"first", true, false, 1, 0.3},
        {"fourth", true, false, 4, 0.05},
    };
    int marked = 0;
    for (const bool weighted : {false, true})
        for (const TOption& o : options) {
            const double alpha = o.Alpha;
            SCOPED_TRACE(std::string(weighted ? "weighted" : "unweighted") + ", alpha " +
                         std::to_string(alpha) + ", " + o.Name);
            f.Analysis->ParList().Weight =
                f.Survey.WeightList()->FindByID(weighted ? "wpop" : "off");
            ASSERT_NE(f.Analysis->ParList().Weight, nullptr);
            stats.SigLevel = alpha;
            stats.SigMeansNOn = o.Fixed;
            stats.SigMeansDir = o.Next;
            stats.SigMeansNPos = o.Pos;
            f.Table->BuildGrid(true);
            ASSERT_EQ(MURCalculateTable(*f.Table), TMURTableCalcResult::Calculated);
            const int firstRow = f.Table->FirstDataRow() + 1; // below the question's heading
            // The loops below address cells by arithmetic, so a table of another shape must stop
            // the test here.
            ASSERT_EQ(f.Table->GetRowCount(), firstRow + 3);
            ASSERT_EQ(f.Table->GetColCount(), f.Table->FirstDataCol() + 5 * 3);
            for (int b = 0; b < 3; ++b) {
                // The mean, weighted variance and case count of each age group.
                const std::vector<double> rating = column(ratings[b]);
                double mean[5], variance[5], count[5];
                for (int a = 0; a < 5; ++a) {
                    double sw = 0, sx = 0, sx2 = 0, n = 0;
                    for (std::size_t i = 0; i < rating.size(); ++i)
                        if (age[i] >= ages[a].first && age[i] <= ages[a].second &&
                            IsDefinedValue(rating[i])) {
                            const double w = weighted ? weight[i] : 1.0;
                            sw += w;
                            sx += w * rating[i];
                            sx2 += w * rating[i] * rating[i];
                            n += 1;
                        }
                    mean[a] = sx / sw;
                    // Ratings 1, 2, 3 unweighted give (14 - 36 / 3) / (3 - 1) = 1. The max keeps
                    // rounding from turning a zero spread into a negative variance.
                    variance[a] = std::max(0.0, (sx2 - sx * sx / sw) / (sw - 1));
                    // The number of respondents, not the sum of weights, even in the weighted
                    // runs.
                    count[a] = n;
                }
                for (int a = 0; a < 5; ++a)
                    for (std::size_t k = 0; k < kinds.size(); ++k) {
                        SCOPED_TRACE(std::string(ratings[b]) + ", age group " +
                                     std::to_string(a + 1) + ", " + kinds[k]->GetID());
                        const TMURRes* res = f.Table->StoredResult(
                            f.Table->FirstDataCol() + a * 3 + static_cast<int>(k), firstRow + b);
                        ASSERT_NE(res, nullptr);
                        ASSERT_TRUE(res->HasValue());
                        if (kinds[k] != &TMUZStatMeanCol::Class()) {
                            EXPECT_EQ(res->SigMark, 0);
                            continue;
                        }
                        EXPECT_NEAR(res->Value, mean[a], 1e-9);
                        EXPECT_NEAR(res->Variance, variance[a], 1e-9);
                        EXPECT_EQ(res->N, count[a]);
                        // For the third group (a = 2), "previous" gives 1, "next" gives 3, "first"
                        // 0 and "fourth" 3.
                        const int ref = o.Fixed ? o.Pos - 1 : o.Next ? a + 1 : a - 1;
                        int mark = 0;
                        // The first group has no previous one, the last has no next, and a fixed
                        // group is not compared with itself; their expected mark stays 0.
                        if (ref >= 0 && ref <= 4 && ref != a) {
                            // The p value of the statistics unit, which is checked against
                            // reference values of its own.
                            const double p = TTestMeans(alpha, mean[a], variance[a], count[a],
                                                        mean[ref], variance[ref], count[ref]);
                            // With p this close to alpha, a rounding difference between the two
                            // calculations could flip the mark.
                            ASSERT_GT(std::fabs(p - alpha), 1e-6) << "too close to the level";
                            if (p < alpha)
                                mark = mean[a] >= mean[ref] ? 1 : -1;
                        }
                        EXPECT_EQ(res->SigMark, mark) << "against group " << ref + 1;
                        marked += mark != 0;
                    }
            }
        }
    // Without this the test could pass with every mark zero; 120 mean cells are checked in all.
    EXPECT_GT(marked, 8) << marked;
}
