#pragma once
// A target group: a sub-parameter that stands for the respondents of its expression (none: all
// cases) and computes, over a record set and a wave selection, per-record membership and
// missing masks and the plain and weighted counts of its members, of its records with missing
// values and of all records of the chosen waves. It reads and writes its expression in the
// statement "expr" and shows it in tree views under its own node.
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

    // A group for the survey whose expression is random over all questions (test runs).
    static std::unique_ptr<TMURGroup> CreateRandom(TMUBSurvey* survey, TMURParMulti* owner);

    // No element list: a group is always one item.
    bool HasElems() const override;
    // The statement "expr"; false for any other key.
    bool ReadKey(TMUVScanner& scanner) override;
    // The inherited statements, then "expr".
    void WriteBody(std::string& out, int indent) const override;
    // The group's node (name, image) with the expression's content under it.
    void AddToTree(TMUZObjectTreeSink& view, TMUZTreeNode* parentNode) override;
    // A group element for this group (which stays the parameter's), item index -1.
    std::unique_ptr<TMURResElemBasic> CreateGroupResElem() override;
    // The inherited clearing, then the expression goes: all cases.
    void ClearElems() override;
    // The inherited test, and the expression is all cases or an "and" of question leaves.
    bool IsSimple() const override;
    // "Target group" (numbered when the parameter has several sub-parameters), or "All
    // cases" without an expression.
    std::string GetDefaultName() const override;
    // The name and ": " (left out while the name is default), then the expression's display
    // text or "All cases".
    std::string GetDescriptionText() const;

    // The expression operations (see TMURGroupExpr).
    bool ReadExpr(TMUVScanner& scanner, TMUBSurvey* survey) { return Expr_.ReadExpr(scanner, survey); }
    bool AddVar(std::unique_ptr<TMURGroupVar> leaf, const TMUZExprOperator* op,
                TMURGroupObject* anchor = nullptr, TMURGroupNode* node = nullptr,
                TQORMsgList* messages = nullptr)
    {
        return Expr_.AddVar(std::move(leaf), op, anchor, node, messages);
    }
    void DeleteObject(TMURGroupObject* object, bool normalize) { Expr_.DeleteObject(object, normalize); }
    bool Negate(TMURGroupObject* object, TQORMsgList* messages = nullptr)
    {
        return Expr_.Negate(object, messages);
    }
    void Normalize(TMURGroupNode* node) { Expr_.Normalize(node); }
    TMURGroupNode* FindParentNode(const TMURGroupObject* object) const { return Expr_.FindParentNode(object); }
    void EvaluateNode(const TMURGroupNode& node, TDynByteArr& membership, TDynByteArr& missing,
                      TMUBRecset& recset) const
    {
        Expr_.EvaluateNode(node, membership, missing, recset);
    }
    TMURGroupNode* Root() const { return Expr_.Root(); }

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
