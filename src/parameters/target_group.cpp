#include "parameters/target_group.h"

#include "datakit/storage/recsets.h"
#include "datakit/survey.h"
#include "datakit/waves.h"
#include "datakit/weights.h"

#include <algorithm>
#include <cmath>

TMURGroup::TMURGroup(TMUBSurvey* survey, TMURParMulti* owner) : TMURSubPar(survey, owner), Expr_(survey) {}

TMURGroup::~TMURGroup() = default;

bool TMURGroup::HasElems() const { return false; }

std::unique_ptr<TMURSubPar> TMURGroup::CreateEmpty() const
{
    return std::make_unique<TMURGroup>(Survey(), Owner);
}

void TMURGroup::CopyFrom(const TMURSubPar& source)
{
    TMURSubPar::CopyFrom(source);
    const auto& group = static_cast<const TMURGroup&>(source);
    RecCount_ = group.RecCount_;
    Membership_ = group.Membership_;
    Missing_ = group.Missing_;
    Expr_ = group.Expr_;
    AllCount = group.AllCount;
    MemberCount = group.MemberCount;
    MissingCount = group.MissingCount;
    WeightedAllCount = group.WeightedAllCount;
    WeightedMemberCount = group.WeightedMemberCount;
    WeightedMissingCount = group.WeightedMissingCount;
}

void TMURGroup::AllocMasks(std::int32_t recCount)
{
    const auto n = static_cast<std::size_t>(std::max(recCount, 0));
    if (recCount == RecCount_ && Membership_.size() == n && Missing_.size() == n && n > 0)
        return;
    RecCount_ = recCount;
    Membership_.assign(n, 0);
    Missing_.assign(n, 0);
}

void TMURGroup::FreeMasks()
{
    TDynByteArr().swap(Membership_);
    TDynByteArr().swap(Missing_);
}

std::int64_t TMURGroup::Compute(const TMUZWaveList* waves, const TMUZWeight* weight, TMUBRecset& recset)
{
    const std::int32_t recCount = std::max(recset.GetRecCount(), 0);
    AllocMasks(recCount);
    const double* weights = nullptr;
    if (TMUZWeightList* list = Survey() ? Survey()->WeightList() : nullptr; list && weight) {
        list->SelectWeight(weight, &recset);
        if (list->Weights() && list->WeightsCount() == recCount)
            weights = list->Weights()->data();
    }

    // The record range of each chosen wave in the record set, clamped to its records.
    std::vector<TMUBCaseRange> ranges;
    if (waves)
        for (int w = 0; w < waves->Count(); ++w) {
            TMUBCaseRange range = recset.GetBlockRange(waves->GetItem(w)->Number - 1);
            range.First = std::max(range.First, 0);
            range.Last = std::min(range.Last, recCount - 1);
            if (!range.Empty())
                ranges.push_back(range);
        }

    if (!Expr_.EvaluateRoot(Membership_, Missing_, recset)) {
        std::fill(Membership_.begin(), Membership_.end(), 0);
        std::fill(Missing_.begin(), Missing_.end(), 0);
        for (const TMUBCaseRange& range : ranges)
            std::fill(Membership_.begin() + range.First, Membership_.begin() + range.Last + 1, 1);
    }
    // A root's evaluation may size the masks itself; they must cover the record set.
    Membership_.resize(static_cast<std::size_t>(recCount), 0);
    Missing_.resize(static_cast<std::size_t>(recCount), 0);

    AllCount = MemberCount = MissingCount = 0;
    WeightedAllCount = WeightedMemberCount = WeightedMissingCount = 0;
    for (const TMUBCaseRange& range : ranges)
        for (std::int32_t i = range.First; i <= range.Last; ++i) {
            const double w = weights ? weights[i] : 1.0;
            AllCount += 1;
            WeightedAllCount += w;
            if (Missing_[static_cast<std::size_t>(i)]) {
                MissingCount += 1;
                WeightedMissingCount += w;
                Membership_[static_cast<std::size_t>(i)] = 0;
            } else if (Membership_[static_cast<std::size_t>(i)]) {
                MemberCount += 1;
                WeightedMemberCount += w;
            }
        }
    return std::llround(MemberCount);
}
