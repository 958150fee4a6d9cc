/*
 * Moves within one report are position exchanges among siblings, while copies and moves between
 * reports go through definition text that is read back into a new element. The text must be stored
 * before the call, and the source leaves its tree only once the new element stands in the target
 * and reading it added no error.
 */
#include "reports/rep_copy_move.h"

#include "deflang/messages.h"
#include "reports/rep_analysis.h"

std::string MURStoreAnalysisCopy(const TMURRepElemAnalysis& source)
{
    std::string out;
    source.WriteDef(out, 0);
    return out;
}

// Works on sibling indexes, with a missing before element counting as the index past the last.
// Moving A before D in A, B, C, D gives from 0 and target 3, so to is 2 and two exchanges yield B,
// C, A, D.
bool MURMoveAnalysis(TMURRepElemAnalysis& analysis, TMURRepElemAnalysis* before)
{
    TMURRepElem* parent = analysis.ParentElem();
    if (!parent)
        return false;
    TQORTreeNodeList& children = parent->Children();
    const int from = children.IndexOf(&analysis);
    const int target = before ? children.IndexOf(before) : children.Count();
    if (from < 0 || target < 0 || target == from)
        return false;
    // Upwards the analysis takes the target's place; downwards it stops in front of it.
    const int to = target < from ? target : target - 1;
    if (to == from)
        return false;
    for (int i = from; i < to; ++i)
        children.Exchange(i, i + 1);
    for (int i = from; i > to; --i)
        children.Exchange(i, i - 1);
    return true;
}

TMURCopyMoveOutcome MURCopyMoveAnalysis(TMURRepElemAnalysis& source, const std::string& storedCopy,
                                        TMURRep& target, TMURRepElemAnalysis* before, bool copy,
                                        TQORMsgList& messages, TMURRepElemAnalysis** inserted)
{
    if (inserted)
        *inserted = nullptr;
    if (!copy && before == &source)
        return TMURCopyMoveOutcome::Nothing;
    TMURRep* sourceReport = source.GetReport();
    if (!copy && sourceReport == &target)
        return MURMoveAnalysis(source, before) ? TMURCopyMoveOutcome::MovedWithin : TMURCopyMoveOutcome::Nothing;

    TMURRepElemRoot& root = target.Root();
    // The list may already hold errors from earlier work, so only a rise in their count marks this
    // reading as faulty.
    const int errorsBefore = messages.CountOfKinds({&TQORMsgKind_Error});
    auto created = TMURRepElemAnalysis::CreateFromStream(&root, storedCopy, source.Survey(), &messages);
    const bool readWithErrors = messages.CountOfKinds({&TQORMsgKind_Error}) > errorsBefore;
    // A before element that is not directly under the root gives a negative index, and the
    // analysis then goes to the end.
    const int index = before ? root.Children().IndexOf(before) : -1;
    auto* analysis = static_cast<TMURRepElemAnalysis*>(
        root.InsertChild(std::move(created), index >= 0 ? index : root.ChildCount()));
    analysis->SetTree(root.Tree());
    if (inserted)
        *inserted = analysis;
    if (copy)
        return TMURCopyMoveOutcome::Copied;
    // A copy that lost part of its block must not replace the source.
    if (readWithErrors)
        return TMURCopyMoveOutcome::SourceKept;
    TMURRepElem* parent = source.ParentElem();
    if (parent)
        parent->Children().Remove(&source);
    return TMURCopyMoveOutcome::Moved;
}
