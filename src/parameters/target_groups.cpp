/*
 * Builds the target groups of a table and the texts that describe them with their figures. A
 * description first settles the record set, the weight and the waves from the owning list, then
 * has each group it shows computed and its figures formatted. Which waves count depends on where
 * the table holds its waves parameter. Asking for a text is not a pure read, since computing
 * overwrites the masks and counts stored in the group.
 */
#include "parameters/target_groups.h"

#include "datakit/storage/recsets.h"
#include "datakit/survey.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "framework/lang.h"
#include "parameters/analysis_recsets.h"
#include "parameters/group_stats.h"
#include "parameters/par_list.h"
#include "parameters/prefs_stats.h"
#include "parameters/waves_par.h"

QOR_PAR_OBJECT_IMPL(TMURParGroups, TMURParMulti)

namespace {

const char* const LineBreak = "\r\n";

} // namespace

std::string TMURParGroups::GetKindName() const
{
    return Tr("<PLK>Grupy docelowe<ENU>Target groups");
}

// The inherited handler runs first, and the group handler then gets the same allow flag, so it
// sees what the first one decided.
void TMURParGroups::TreeNodeCollapsing(TMUZObjectTreeSink& view, TMUZTreeNode* node, bool& allow)
{
    TMURParMulti::TreeNodeCollapsing(view, node, allow);
    GroupTreeNodeCollapsing(view, node, allow);
}

void TMURParGroups::TreeNodeExpanding(TMUZObjectTreeSink& view, TMUZTreeNode* node, bool& allow)
{
    TMURParMulti::TreeNodeExpanding(view, node, allow);
    GroupTreeNodeExpanding(Survey(), view, node, allow);
}

std::unique_ptr<TMURSubPar> TMURParGroups::CreateSubPar(bool random)
{
    if (random)
        return TMURGroup::CreateRandom(Survey(), this);
    return std::make_unique<TMURGroup>(Survey(), this);
}

// Null when the sub-parameter is not a TMURGroup; the description methods below test for that
// before using it.
TMURGroup* TMURParGroups::GroupAt(int index) const
{
    return dynamic_cast<TMURGroup*>(SubPars().GetSubPar(index));
}

std::string TMURParGroups::GetGroupStatText(TMURGroup* group, int kind, TMUBRecset* recset,
                                            const TMUZWeight* weight,
                                            const TMUZWaveList* waves) const
{
    // The significance level comes from the global statistics preferences, not from the table's
    // own statistics parameter.
    return FormatGroupStatText(kind, GetGroupStatFigures(group, recset, weight, waves),
                               MURPrefsStats().SigLevel);
}

TMURGroupStatFigures TMURParGroups::GetGroupStatFigures(TMURGroup* group, TMUBRecset* recset,
                                                        const TMUZWeight* weight,
                                                        const TMUZWaveList* waves) const
{
    TMURGroupStatFigures figures;
    if (group) {
        if (recset) {
            // Compute must run before the fields below are read, as they hold whatever the last
            // computation left.
            group->Compute(waves, weight, *recset);
            figures.Members = group->MemberCount;
            figures.Missing = group->MissingCount;
            figures.WeightedMembers = group->WeightedMemberCount;
            figures.WeightedAll = group->WeightedAllCount;
            figures.WeightedMissing = group->WeightedMissingCount;
        }
    } else {
        // A null group stands for all cases: the record count of the chosen waves is used
        // directly, and without waves or a record set it is 0.
        const double all = waves && recset ? waves->GetRecCount(recset) : 0;
        figures.Members = figures.WeightedMembers = figures.WeightedAll = all;
    }
    figures.RecCount = recset ? recset->GetRecCount() : 0;
    figures.Population = weight ? weight->Population : 0;
    return figures;
}

// The caller owns the list. Waves in rows or columns give the parameter's whole list, waves in
// layers only those of the selected layer item, and otherwise the list is made from the survey's
// waves. Null is possible, and computing a group with it finds no members.
std::unique_ptr<TMUZWaveList> TMURParGroups::GetWaveList() const
{
    auto* wavesPar = OwnerList ? dynamic_cast<TMURParWaves*>(OwnerList->FindNthOfClass(
                                     TMURParWaves::MetaClass(), false, 0))
                               : nullptr;
    auto holds = [&](TQORObject* list) {
        // The cast of a null list gives null, so an absent dimension simply counts as not holding
        // the parameter.
        const auto* pars = dynamic_cast<const TQORObjectList*>(list);
        return pars && pars->IndexOf(wavesPar) >= 0;
    };
    if (wavesPar && (holds(RowList) || holds(ColList)))
        return wavesPar->GetWaveList();
    // Without Selections there is no layer item to ask for, and the survey's waves are used
    // instead.
    if (wavesPar && holds(LayerList) && Selections) {
        std::unique_ptr<TMURResElemBasic> elem =
            wavesPar->CreateResElemAt(Selections->GetSelected(*wavesPar));
        const TMUZWaveList* waves = elem ? elem->GetSelectedWaves() : nullptr;
        // The element is destroyed on return, so its waves are copied rather than handed out.
        return waves ? CopyObject(*waves) : nullptr;
    }
    const TMUZWaveList* surveyWaves = Survey() ? Survey()->WaveList() : nullptr;
    if (!surveyWaves)
        return nullptr;
    return TMUZWaveList::CreateForSurvey(Survey(), surveyWaves, true, false);
}

std::string TMURParGroups::GroupLines(TMURGroup& group, TMUBRecset* recset,
                                      const TMUZWeight* weight, const TMUZWaveList* waves) const
{
    // The break comes first, so the lines can be appended straight to a caption or to the previous
    // group's lines.
    return std::string(LineBreak) + "  " + group.GetDescriptionText() + LineBreak + "  " +
           GetGroupStatText(&group, 0, recset, weight, waves);
}

std::string TMURParGroups::GetItemDescription(int format, int index) const
{
    (void)format;
    // This bound counts hidden groups too. An index that passes it but exceeds the visible groups
    // runs through the loop and ends in the empty text below.
    if (index < 0 || index >= SubPars().Count())
        return {};
    int visible = 0;
    for (int i = 0; i < SubPars().Count(); ++i) {
        TMURGroup* group = GroupAt(i);
        if (!group || group->Hidden)
            continue;
        // The index counts visible groups only. With groups A, hidden B and C, index 1 skips A at
        // position 0, passes over B without counting it and picks C.
        if (visible++ != index)
            continue;
        TMUBRecset* recset = OwnerList && OwnerList->DataBasedOn ? OwnerList->DataBasedOn->Recset : nullptr;
        const TMUZWeight* weight = OwnerList ? OwnerList->Weight : nullptr;
        std::unique_ptr<TMUZWaveList> waves = GetWaveList();
        return Tr("<PLK>Wybrana grupa docelowa:<ENU>Selected target group:") +
               GroupLines(*group, recset, weight, waves.get());
    }
    return {};
}

std::string TMURParGroups::GetDescription(int format, int index) const
{
    (void)format;
    (void)index;
    TMUBRecset* recset = OwnerList && OwnerList->DataBasedOn ? OwnerList->DataBasedOn->Recset : nullptr;
    const TMUZWeight* weight = OwnerList ? OwnerList->Weight : nullptr;
    // One wave list serves all groups and must outlive the loop, because GroupLines gets only a
    // plain pointer to it.
    std::unique_ptr<TMUZWaveList> waves = GetWaveList();
    std::string text = Tr("<PLK>Grupy docelowe:<ENU>Target groups:");
    for (int i = 0; i < SubPars().Count(); ++i)
        if (TMURGroup* group = GroupAt(i); group && !group->Hidden)
            text += GroupLines(*group, recset, weight, waves.get());
    return text;
}
