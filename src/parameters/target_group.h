#pragma once
// A target group as far as the result engine computes it: a sub-parameter that stands for the
// respondents of its expression (none: all cases) and computes, over a record set and a wave
// selection, per-record membership and missing masks and the plain and weighted counts of its
// members, of its records with missing values and of all records of the chosen waves.
#include "deflang/streams.h"
#include "parameters/group_expr.h"
#include "parameters/params.h"

#include <cstdint>
#include <memory>

class TMUBRecset;
class TMUZWaveList;
class TMUZWeight;

class TMURGroup : public TMURSubPar {
public:
    TMURGroup(TMUBSurvey* survey, TMURParMulti* owner);
    ~TMURGroup() override;

    // No element list: a group is always one item.
    bool HasElems() const override;

    // Keeps the masks when both exist with the count; otherwise both are made anew (zeroed).
    void AllocMasks(std::int32_t recCount);
    void FreeMasks();
    // Fills the masks and the counts over the waves of the list in the record set with the
    // weight (none: every record weighs 1) and answers the member count rounded. Records
    // outside the chosen waves keep their masks and are not counted; without a wave list no
    // record is a member.
    std::int64_t Compute(const TMUZWaveList* waves, const TMUZWeight* weight, TMUBRecset& recset);

    // The expression; its root is null for all cases.
    TMURGroupExpr& Expr() { return Expr_; }
    const TMURGroupExpr& Expr() const { return Expr_; }

    std::int32_t RecCount() const { return RecCount_; }
    // Empty until computed (or after FreeMasks).
    const TDynByteArr& Membership() const { return Membership_; }
    const TDynByteArr& Missing() const { return Missing_; }
    bool HasMasks() const { return !Membership_.empty() || RecCount_ == 0; }

    double AllCount = 0;
    double MemberCount = 0;
    double MissingCount = 0;
    double WeightedAllCount = 0;
    double WeightedMemberCount = 0;
    double WeightedMissingCount = 0;

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override;
    void CopyFrom(const TMURSubPar& source) override;

private:
    std::int32_t RecCount_ = 0;
    TDynByteArr Membership_;
    TDynByteArr Missing_;
    TMURGroupExpr Expr_;
};
