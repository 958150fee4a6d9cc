#pragma once
// The target-groups parameter: a multi parameter whose sub-parameters are target groups, each
// one item of a table that counts only the records of its group. It describes its groups for
// the table notes with statistics lines computed over the analysis's record set, weight and
// waves.
#include "parameters/group_stats.h"
#include "parameters/params.h"
#include "parameters/target_group.h"

#include <memory>
#include <string>

class TMUBRecset;
class TMUZWaveList;
class TMUZWeight;

class TMURParGroups : public TMURParMulti {
    QOR_PAR_OBJECT(TMURParGroups)
public:
    using TMURParMulti::TMURParMulti;

    static std::string GetFileKey() { return "groupList"; }
    // Survey modes 0 and 1.
    static bool IsAvailableInMode(int mode) { return mode < 2; }

    std::string GetKindName() const override;
    void TreeNodeCollapsing(TMUZObjectTreeSink& view, TMUZTreeNode* node, bool& allow) override;
    void TreeNodeExpanding(TMUZObjectTreeSink& view, TMUZTreeNode* node, bool& allow) override;
    bool AllowsEmpty() const override { return true; }
    bool CanAddAnother() const override { return true; }
    bool IsPivotable() const override { return true; }
    // "Selected target group:", the group's description and its cases line, for the index-th
    // group that is not hidden; empty outside the sub-parameters.
    std::string GetItemDescription(int format, int index) const override;
    // "Target groups:" and, per group that is not hidden, its description and cases line.
    std::string GetDescription(int format, int index) const override;
    bool ShowsFullDescription() const override { return true; }
    bool HasRecordMasks() const override { return true; }
    // A random group, or one for all cases.
    std::unique_ptr<TMURSubPar> CreateSubPar(bool random) override;

    // One statistics line (kinds: 0 cases, 1 maximum error, 3 missing values) of the group,
    // or of the whole sample without a group, over the waves of the list (none: no records)
    // in the record set with the weight. Computes the group's masks and counts. A record set
    // without records, or none at all, gives shares of 0.
    std::string GetGroupStatText(TMURGroup* group, int kind, TMUBRecset* recset,
                                 const TMUZWeight* weight, const TMUZWaveList* waves) const;
    // The figures every statistics line of the group (or of the whole sample) is written from,
    // computed as for GetGroupStatText; one computation serves all the kinds.
    TMURGroupStatFigures GetGroupStatFigures(TMURGroup* group, TMUBRecset* recset,
                                             const TMUZWeight* weight,
                                             const TMUZWaveList* waves) const;
    // The waves the descriptions count over, as a new list (the caller's): the waves
    // parameter's own list when the first waves parameter of the owning list lies on the rows
    // or columns; on the layers (with a layer selection), the waves of its selected item (null
    // when that item is no waves element); otherwise all the survey's waves (null without).
    std::unique_ptr<TMUZWaveList> GetWaveList() const;

private:
    // The description and cases line of a group, each on a line of its own after two blanks.
    std::string GroupLines(TMURGroup& group, TMUBRecset* recset, const TMUZWeight* weight,
                           const TMUZWaveList* waves) const;
    TMURGroup* GroupAt(int index) const;
};
