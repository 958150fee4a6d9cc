/*
 * Turns survey columns into respondent-level press results: one pass narrows record flags to the
 * readers of the chosen titles, the other sums a weighted mean over the flagged records. Both
 * match records by position, so a column whose length differs from the flags is skipped. Both
 * decline an indicator meant for the other pass, and both refuse chosen weekdays when the
 * indicator cannot tell weekdays apart.
 */
#include "results/press_pass.h"

#include "datakit/responses.h"
#include "datakit/survey.h"
#include "datakit/undefined_values.h"
#include "results/res_blocks.h"

#include <cmath>

// On false the values are empty, even when the read broke off halfway, so a buffer reused between
// columns never carries old figures over. Only EQORException counts as a failed read; other
// exceptions pass through.
bool ReadPressColumn(TMUBSurvey& survey, const std::string& name, std::vector<double>& values)
{
    values.clear();
    if (name.empty())
        return false;
    std::unique_ptr<TMUBRecsetCol> column = NewRecsetCol(&survey, name);
    if (!column || !column->Recset())
        return false;
    try {
        column->ReadInto(values);
    } catch (const EQORException&) {
        values.clear();
        return false;
    }
    return true;
}

namespace {

// For the weekday indicator on an entry with chosen weekdays: a response counts only when its
// identifier names one of those weekdays.
bool ResponseCountsFor(const TMUZPressInd& ind, const TMURPressTitleDays& entry, const TMUZResponse& response)
{
    if (!dynamic_cast<const TMUZPressInd_RDW*>(&ind) || (entry.Days & 0x7F) == 0)
        return true;
    // An identifier that is not a weekday keyword does not count once weekdays are chosen.
    int day = -1;
    return ParseDayKeyword(response.GetID(), day) && (entry.Days & (1u << day)) != 0;
}

} // namespace

TMURPressPassResult ApplyPressTitlesFilter(TMUBSurvey& survey, const TMURResPressTitles& titles,
                                           const TMURSubElemPressInd& selection,
                                           std::vector<std::uint8_t>& flags)
{
    const TMUZPressInd* ind = selection.Ind;
    if (!ind || !ind->ByResp())
        return TMURPressPassResult::NotApplied;
    if (PressWeekdaysChosen(titles.Titles) && !ind->UsesDays())
        return TMURPressPassResult::NotComputable;
    const std::size_t n = flags.size();
    // Hits are gathered over all titles and columns before the flags change, so reading any one of
    // the titles is enough.
    std::vector<std::uint8_t> hit(n, 0);
    std::vector<double> values;
    auto usable = [&](double v) { return IsDefinedValue(v) && !std::isnan(v); };

    if (ind->IndependentColumns) {
        for (const TMURPressTitleDays& entry : titles.Titles) {
            if (!entry.Title)
                continue;
            const TMUBResponseList* responses = selection.Responses.get();
            // Without a column mask, chosen responses have a column each and are read in the else
            // branch. Otherwise one column per title holds the codes.
            if (!responses || !ind->ColumnMask.empty()) {
                if (!ReadPressColumn(survey, ind->GetColumnName(entry.Title->GetID(), nullptr), values) ||
                    values.size() != n)
                    continue;
                for (std::size_t r = 0; r < n; ++r) {
                    const double v = values[r];
                    if (!flags[r] || hit[r] || !usable(v))
                        continue;
                    // The first reference present decides: the selected codes, then the responses,
                    // then the indicator's own.
                    if (selection.Codes) {
                        hit[r] = CodeListHasValue(*selection.Codes, v);
                    } else if (responses) {
                        for (int i = 0; i < responses->GetCount() && !hit[r]; ++i) {
                            const TMUZResponse* response = responses->GetResponse(i);
                            hit[r] = response && response->MatchesValue(v) && ResponseCountsFor(*ind, entry, *response);
                        }
                    } else {
                        // The indicator's own reference: its numeric codes, or the flag value 1.
                        hit[r] = ind->NumericCodes ? CodeListHasValue(*ind->NumericCodes, v) : v == 1;
                    }
                }
            } else {
                for (int i = 0; i < responses->GetCount(); ++i) {
                    const TMUZResponse* response = responses->GetResponse(i);
                    if (!response || !ResponseCountsFor(*ind, entry, *response))
                        continue;
                    if (!ReadPressColumn(survey, ind->GetColumnName(entry.Title->GetID(), response), values) ||
                        values.size() != n)
                        continue;
                    // In a response's own column a respondent counts only when the value equals
                    // that response's code.
                    for (std::size_t r = 0; r < n; ++r)
                        if (flags[r] && usable(values[r]) && values[r] == response->CodeValue)
                            hit[r] = 1;
                }
            }
        }
    } else if (ind->Columns) {
        // Here the columns are shared by all titles and hold title codes, so a respondent is a
        // reader when any column names one of the titles.
        for (int c = 0; c < ind->Columns->Count(); ++c) {
            if (!ReadPressColumn(survey, ind->Columns->GetItem(c)->Name(), values) || values.size() != n)
                continue;
            for (std::size_t r = 0; r < n; ++r) {
                if (!flags[r] || hit[r] || !usable(values[r]))
                    continue;
                for (const TMURPressTitleDays& entry : titles.Titles)
                    if (entry.Title && entry.Title->Code == values[r]) {
                        hit[r] = 1;
                        break;
                    }
            }
        }
    }
    // Records that were already out stay out. If no column could be read, nobody has a hit and all
    // flags are cleared.
    for (std::size_t r = 0; r < n; ++r)
        flags[r] = flags[r] && hit[r];
    return TMURPressPassResult::Applied;
}

TMURPressPassResult ComputePressMeanSums(TMUBSurvey& survey, const TMURResPressTitles& titles,
                                         const TMURSubElemPressInd& selection,
                                         const TMURSubParInserts* plan,
                                         const std::vector<std::uint8_t>& flags,
                                         const double* weights, TMURContactSums& sums,
                                         const std::function<void()>& stop)
{
    sums = TMURContactSums();
    const TMUZPressInd* ind = selection.Ind;
    if (!ind || ind->ByResp() || !dynamic_cast<const TMUZPressInd_Mean*>(ind))
        return TMURPressPassResult::NotApplied;
    if (PressWeekdaysChosen(titles.Titles) && !ind->UsesDays())
        return TMURPressPassResult::NotComputable;
    const std::size_t n = flags.size();
    const bool grp = dynamic_cast<const TMUZPressInd_GRP*>(ind) != nullptr;
    int entries = 0;
    for (const TMURPressTitleDays& entry : titles.Titles)
        entries += entry.Title ? 1 : 0;
    const int unitDays = CountTitleDays(titles.Titles, true);
    std::vector<double> sum(n, 0.0), count(n, 0.0), values;

    ForEachTitleDay(titles.Titles, [&](TMUZPressTitle* title, int day, int) {
        double q = 1;
        if (ind->UsesNOI() && plan) {
            const TMURSubElemInsertsPress* elem = plan->FindPressElem(title, day);
            // A unit the plan leaves out gets weight 0. For a lone title with one unit weekday
            // that would leave every respondent without a mean, so its weight becomes 1, except
            // for GRP, where 0 insertions rightly add nothing to the sum.
            q = elem ? elem->GetCount() : 0;
            if (q == 0 && entries == 1 && unitDays <= 1 && !grp)
                q = 1;
        }
        const bool read = (title->Days & 0x7F) != 0
                              ? ReadReadingProbabilities(survey, *title, day, values)
                              : ReadPressColumn(survey, ind->GetColumnName(title->GetID(), nullptr), values);
        // An unreadable column leaves out the unit for everybody, while a single unusable value
        // below removes that respondent.
        if (!read || values.size() != n)
            return;
        for (std::size_t r = 0; r < n; ++r) {
            // Once marked missing, a respondent stays so; adding further values would destroy the
            // marker that the summing below relies on.
            if (!flags[r] || sum[r] == MUZMissingValue)
                continue;
            const double v = values[r];
            // A value must be among the indicator's numeric codes to count. An indicator without
            // such codes makes every value missing.
            if (IsDefinedValue(v) && ind->NumericCodes && CodeListHasValue(*ind->NumericCodes, v)) {
                sum[r] += q * v;
                count[r] += q;
            } else {
                sum[r] = MUZMissingValue;
            }
        }
    });
    TMURBlockSums total;
    MURSumRange(
        n, total,
        [&](TMURBlockSums& part, std::size_t r) {
            if (!flags[r])
                return;
            const double w = weights ? weights[r] : 1.0;
            if (sum[r] == MUZMissingValue) {
                part.RemovedN += 1;
                part.RemovedW += w;
            } else if (grp) {
                // GRP adds up the contacts, the other kinds average them per insertion. With 3
                // insertions at 0.5 and 1 at 0.1 the sum is 1.6, which GRP takes as it is, while
                // the mean is 1.6 / 4 = 0.4.
                part.N += 1;
                part.W += w;
                part.Value += sum[r] * w;
            } else if (count[r] > 0) {
                part.N += 1;
                part.W += w;
                part.Value += sum[r] / count[r] * w;
            }
        },
        AddBlockSums, stop);
    sums.N = total.N;
    sums.NW = total.W;
    sums.Value = total.Value;
    sums.RemovedN = total.RemovedN;
    sums.RemovedW = total.RemovedW;
    // A weighted base this small is reported as exactly 0 and not computable, which spares callers
    // a division by it.
    if (sums.NW < 1e-8) {
        sums.N = sums.NW = 0;
        sums.NotComputable = true;
    }
    return TMURPressPassResult::Applied;
}
