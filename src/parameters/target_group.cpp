/*
 * Turns a group's expression into per-record masks and counts, and handles its text, tree node,
 * copying and naming. Computation sizes the masks, fetches the weights, works out the record
 * ranges of the chosen waves, lets the expression fill the masks and then tallies the ranges.
 * Masks and counts stay in the object afterwards, so readers see the result of the latest
 * computation. A null expression root stands for all cases throughout.
 */
#include "parameters/target_group.h"

#include "datakit/question_tree.h"
#include "datakit/storage/recsets.h"
#include "datakit/survey.h"
#include "datakit/waves.h"
#include "datakit/weights.h"

#include "framework/lang.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const TextAllCases = "<PLK>Cała próba<ENU>All cases";

} // namespace

TMURGroup::TMURGroup(TMUBSurvey* survey, TMURParMulti* owner) : TMURSubPar(survey, owner), Expr_(survey) {}

TMURGroup::~TMURGroup() = default;

bool TMURGroup::HasElems() const { return false; }

// Without a survey, its data or a collected question list the expression stays empty, so the
// result is an all-cases group.
std::unique_ptr<TMURGroup> TMURGroup::CreateRandom(TMUBSurvey* survey, TMURParMulti* owner)
{
    auto group = std::make_unique<TMURGroup>(survey, owner);
    std::unique_ptr<TQORObjectList> questions;
    if (survey && survey->Data())
        survey->Data()->Root().CollectByClass(QuestionClassRef(), true, questions);
    if (questions)
        group->Expr_.CreateRandom(*questions);
    return group;
}

bool TMURGroup::ReadKey(TMUVScanner& scanner)
{
    return Expr_.ReadExprStatement(scanner);
}

void TMURGroup::WriteBody(std::string& out, int indent) const
{
    TMURSubPar::WriteBody(out, indent);
    Expr_.WriteExprStatement(out, indent);
}

void TMURGroup::AddToTree(TMUZObjectTreeSink& view, TMUZTreeNode* parentNode)
{
    TMUZTreeNode* node = view.AddObjectNode(parentNode, GetName(), this);
    view.SetImageIndex(node, GetImageIndex());
    Expr_.AddToTree(view, node);
    view.SetExpanded(node, Expanded);
}

// Answers null when the factory has no creator for group elements, so callers must check the
// result.
std::unique_ptr<TMURResElemBasic> TMURGroup::CreateGroupResElem()
{
    const TMURResElemFactory& factory = GetResElemFactory();
    return factory.CreateGroup ? factory.CreateGroup(Survey(), this, -1, Owner) : nullptr;
}

void TMURGroup::ClearElems()
{
    TMURSubPar::ClearElems();
    Expr_.Clear();
}

bool TMURGroup::IsSimple() const
{
    if (!TMURSubPar::IsSimple())
        return false;
    const TMURGroupNode* root = Expr_.Root();
    if (!root)
        return true;
    if (root->Operator != OpAnd())
        return false;
    // A child for which NodeAt answers a node is a nested expression. "a and b" is therefore
    // simple, while "a and (b or c)" is not.
    for (int i = 0; i < root->Count(); ++i)
        if (root->NodeAt(i))
            return false;
    return true;
}

std::string TMURGroup::GetDefaultName() const
{
    if (!Expr_.Root())
        return Tr(TextAllCases);
    std::string name = Tr("<PLK>Grupa docelowa<ENU>Target group");
    if (Owner && Owner->SubPars().Count() > 1) {
        const int index = Owner->SubPars().IndexOf(this);
        // The list index counts from 0, so the second group is named "Target group 2". A group not
        // yet in its owner's list has index -1 and gets no number.
        if (index >= 0)
            name += " " + std::to_string(index + 1);
    }
    return name;
}

std::string TMURGroup::GetDescriptionText() const
{
    std::string text = NameIsDefault ? std::string() : GetName() + ": ";
    return text + (Expr_.Root() ? Expr_.GetText() : Tr(TextAllCases));
}

std::unique_ptr<TMURSubPar> TMURGroup::CreateEmpty() const
{
    return std::make_unique<TMURGroup>(Survey(), Owner);
}

void TMURGroup::CopyFrom(const TMURSubPar& source)
{
    TMURSubPar::CopyFrom(source);
    // The cast is unchecked: the source must be a TMURGroup. Masks and counts are copied along
    // with the expression, so the copy holds the same results without computing again.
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
    // Masks that already fit keep their old values, which spares an allocation when the same
    // record set is computed again.
    if (recCount == RecCount_ && Membership_.size() == n && Missing_.size() == n && n > 0)
        return;
    RecCount_ = recCount;
    Membership_.assign(n, 0);
    Missing_.assign(n, 0);
}

void TMURGroup::FreeMasks()
{
    // Swapping with an empty temporary gives the memory back, which clear() need not do. RecCount_
    // stays, but the size test in AllocMasks then fails for a positive count and the masks are
    // made anew.
    TDynByteArr().swap(Membership_);
    TDynByteArr().swap(Missing_);
}

std::int64_t TMURGroup::Compute(const TMUZWaveList* waves, const TMUZWeight* weight, TMUBRecset& recset)
{
    const std::int32_t recCount = std::max(recset.GetRecCount(), 0);
    AllocMasks(recCount);
    // The vector is held here: the expression's evaluation may compute other groups (those
    // of a user-defined question) with another weight, which replaces the list's cached one.
    TMUZWeightVector held;
    if (TMUZWeightList* list = Survey() ? Survey()->WeightList() : nullptr; list && weight) {
        list->SelectWeight(weight, &recset);
        // The weights are indexed by record number, so a vector of any other length is not used
        // and every record then weighs 1.
        if (list->Weights() && list->WeightsCount() == recCount)
            held = list->Weights();
    }
    const double* weights = held ? held->data() : nullptr;

    // The record range of each chosen wave in the record set, clamped to its records.
    std::vector<TMUBCaseRange> ranges;
    if (waves)
        for (int w = 0; w < waves->Count(); ++w) {
            // Wave numbers count from 1 and blocks from 0. In a set of 100 records a block range
            // of 90 to 120 is clamped to 90 to 99.
            TMUBCaseRange range = recset.GetBlockRange(waves->GetItem(w)->Number - 1);
            range.First = std::max(range.First, 0);
            range.Last = std::min(range.Last, recCount - 1);
            if (!range.Empty())
                ranges.push_back(range);
        }

    // When the expression gives no result, both masks are wiped and every record of the chosen
    // waves becomes a member. Last is inclusive, hence the + 1 in the fill.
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
            // Missing wins over membership, and the member flag is cleared so that no counted
            // record carries both. Take three records weighing 2, 0.5 and 1, the first a member,
            // the second missing, the third neither: all is 3 (weighted 3.5), members 1 (weighted
            // 2), missing 1 (weighted 0.5).
            if (Missing_[static_cast<std::size_t>(i)]) {
                MissingCount += 1;
                WeightedMissingCount += w;
                Membership_[static_cast<std::size_t>(i)] = 0;
            } else if (Membership_[static_cast<std::size_t>(i)]) {
                MemberCount += 1;
                WeightedMemberCount += w;
            }
        }
    // This is the plain count; the weighted one is found only in WeightedMemberCount.
    return std::llround(MemberCount);
}
