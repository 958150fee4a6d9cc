#pragma once
// The record passes of the press cells that need no result manager: the filter pass that
// narrows a cell's records to the readers of its titles, and the sums of the press means
// pass. Both read the respondent columns of the survey and keep no state between cells.
#include "results/press_dist.h"
#include "results/press_elems.h"

#include <cstdint>
#include <functional>
#include <vector>

class TMUBSurvey;

// The values of a respondent column of the survey; false, with nothing read, when the survey
// has no such column.
bool ReadPressColumn(TMUBSurvey& survey, const std::string& name, std::vector<double>& values);

enum class TMURPressPassResult : std::uint8_t {
    NotApplied,    // the pass does not apply to the indicator
    NotComputable, // the cell cannot be computed
    Applied,
};

// The filter pass of one titles element for an indicator that counts respondents: each
// flag (one per record) is kept only for records with at least one hit among the titles.
TMURPressPassResult ApplyPressTitlesFilter(TMUBSurvey& survey, const TMURResPressTitles& titles,
                                           const TMURSubElemPressInd& selection,
                                           std::vector<std::uint8_t>& flags);

// The sums of the means pass of a mean-type indicator over the selected records: per record
// the insertion-weighted sum and count over the title-days; a record with a value outside the
// indicator's codes is removed. weights: one per record (null: every record weighs 1). The
// weights are added up in the fixed blocks of a pass (results/res_blocks.h); stop runs between
// them.
TMURPressPassResult ComputePressMeanSums(TMUBSurvey& survey, const TMURResPressTitles& titles,
                                         const TMURSubElemPressInd& selection,
                                         const TMURSubParInserts* plan,
                                         const std::vector<std::uint8_t>& flags,
                                         const double* weights, TMURContactSums& sums,
                                         const std::function<void()>& stop = {});
