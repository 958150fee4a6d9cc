#pragma once
// A direct weighted pass over the demo survey's decoded respondent columns, for checking the
// figures of a calculated table: the lines of a table as conditions on the records, and every
// result cell of a table against the weighted count, percent or base computed from them.
#include "datakit/storage/recsets.h"
#include "datakit/undefined_values.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "parameters/app_survey.h"
#include "reports/rep_table.h"
#include "results/res_cell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// A line of a table as a condition on the records, with the decoded column whose missing
// values leave a record out of the line's question (empty: none).
struct TLine {
    std::function<bool(std::size_t)> In;
    std::string Column;
};

// The demo survey's respondent columns and weights as decoded, with each record's wave.
struct TDemoColumns {
    explicit TDemoColumns(TMURSurvey& survey)
    {
        Recset = survey.RecsetList()[0];
        N = static_cast<std::size_t>(Recset->GetRecCount());
        for (const char* name : {"sex", "age", "region", "educ", "rate_alfa", "rate_beta", "rate_gamma", "tvhours"}) {
            TDynDoubleArr v(N);
            Recset->ReadColumn(name, v);
            Cols[name] = v;
        }
        W = TDynDoubleArr(N);
        Recset->ReadColumn("weight", W);
        for (double& x : W)
            if (!IsDefinedValue(x))
                x = 0;
        for (int k = 0; k < survey.WaveList()->Count(); ++k)
            Wave.insert(Wave.end(), static_cast<std::size_t>(survey.WaveList()->GetItem(k)->RecCount(Recset)), k + 1);
    }
    // The line of the records whose column value lies in [lo, hi].
    TLine Range(const std::string& column, double lo, double hi) const
    {
        const TDynDoubleArr* v = &Cols.at(column);
        return {[v, lo, hi](std::size_t i) { return IsDefinedValue((*v)[i]) && (*v)[i] >= lo && (*v)[i] <= hi; },
                column};
    }
    TLine Code(const std::string& column, double code) const { return Range(column, code, code); }
    bool Defined(const std::string& column, std::size_t i) const
    {
        return column.empty() || IsDefinedValue(Cols.at(column)[i]);
    }
    double Sum(const std::function<bool(std::size_t)>& test) const
    {
        double sum = 0;
        for (std::size_t i = 0; i < N; ++i)
            if (test(i))
                sum += W[i];
        return sum;
    }
    double Count(const std::function<bool(std::size_t)>& test) const
    {
        double n = 0;
        for (std::size_t i = 0; i < N; ++i)
            n += test(i) ? 1 : 0;
        return n;
    }

    TMUBRecset* Recset;
    std::size_t N;
    std::map<std::string, TDynDoubleArr> Cols;
    TDynDoubleArr W;
    std::vector<int> Wave;
};

// What a cell of a line pair shows, computed directly: the weighted count, the column or row
// percent (the base leaves out the records missing the other dimension's question), or the
// unweighted base N of a margin.
enum class TShow { CntW, PctCol, PctRow, ColN, RowN };

struct TExpectedTable {
    const TDemoColumns& D;
    std::function<bool(std::size_t)> Layer;
    std::map<std::string, TLine> Rows; // by label; "" the margins row or the only row
    std::map<std::string, TLine> Cols;
    // The statistic of a cell by its column label (for statistics in the columns).
    std::function<TShow(const std::string& rowLabel, const std::string& colLabel)> Show;
    // Columns left out of the check, by label.
    std::set<std::string> SkipCols = {};
    // Whether the statistics parameter leaves the records missing a question out of the bases.
    bool ExcludeMissing = false;

    double Expected(const TLine& row, const TLine& col, TShow show) const
    {
        const auto defined = [&](const TLine& line, std::size_t i) { return !ExcludeMissing || D.Defined(line.Column, i); };
        const auto in = [&](const TLine& line, std::size_t i) { return !line.In || line.In(i); };
        const double cell = D.Sum([&](std::size_t i) { return Layer(i) && in(row, i) && in(col, i); });
        switch (show) {
        case TShow::CntW:
            return cell;
        case TShow::PctCol:
            return cell / D.Sum([&](std::size_t i) { return Layer(i) && in(col, i) && defined(row, i); });
        case TShow::PctRow:
            return cell / D.Sum([&](std::size_t i) { return Layer(i) && in(row, i) && defined(col, i); });
        case TShow::ColN:
            return D.Count([&](std::size_t i) { return Layer(i) && in(col, i) && defined(row, i); });
        case TShow::RowN:
            return D.Count([&](std::size_t i) { return Layer(i) && in(row, i) && defined(col, i); });
        }
        return 0;
    }

    // Checks every result cell against the direct computation; answers how many were checked.
    // Cells whose row or column label is not known fail.
    int Check(const TMURRepElemTable& t) const
    {
        int checked = 0;
        for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c)
            for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r) {
                const TMURRes* res = t.StoredResult(c, r);
                if (!res)
                    continue;
                const std::string rowLabel = t.StoredCell(t.FirstDataCol() - 1, r).Text;
                const std::string colLabel = t.StoredCell(c, t.FirstDataRow() - 1).Text;
                if (SkipCols.count(colLabel))
                    continue;
                const auto row = Rows.find(rowLabel);
                const auto col = Cols.find(colLabel);
                if (row == Rows.end() || col == Cols.end()) {
                    ADD_FAILURE() << "cell " << c << ", " << r << ": " << rowLabel << " / " << colLabel;
                    continue;
                }
                const double expected = Expected(row->second, col->second, Show(rowLabel, colLabel));
                if (std::isnan(expected)) { // a percent of an empty base is no figure
                    EXPECT_FALSE(IsDefinedValue(t.StoredCell(c, r).Value))
                        << rowLabel << " / " << colLabel;
                    ++checked;
                    continue;
                }
                EXPECT_NEAR(t.StoredCell(c, r).Value, expected, 1e-9 * std::max(1.0, std::fabs(expected)))
                    << rowLabel << " / " << colLabel;
                ++checked;
            }
        return checked;
    }
};
