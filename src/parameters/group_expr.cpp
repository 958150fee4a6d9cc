/*
 * Holds a condition on survey records as a tree: operator nodes own their children, question
 * leaves own a list of response values. Definition text runs through TExprReader into a tree that
 * Normalize simplifies, and WriteExpr turns the tree back into text. AddVar and Negate try their
 * change on a copy first, so that the nesting stays within what the reader accepts, and then
 * repeat it on the real tree. Evaluation fills two byte arrays with one entry per record,
 * membership and missing, and combines them from the leaves up to the root.
 */
#include "parameters/group_expr.h"

#include "datakit/datakit_messages.h"
#include "datakit/question_tree.h"
#include "datakit/questions.h"
#include "datakit/storage/recsets.h"
#include "datakit/responses.h"
#include "datakit/survey.h"
#include "deflang/tokens.h"
#include "deflang/writer.h"
#include "framework/delphi.h"
#include "framework/lang.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

TMUBSurveyBase* SurveyBase(TMUBSurvey* survey)
{
    return survey;
}

// Codes for the screen, in the format settings of the current language. Definition text takes
// CodeListToUSAString instead, which gets no such settings, so a file does not depend on the
// language it was written under.
std::string CodesShown(const TMUVCodeList& codes)
{
    return CodeListToString(codes, GetLangManager().FormatSettings());
}

} // namespace

// ---------------------------------------------------------------------------------------
// Values

std::unique_ptr<TQORObject> TMURGroupValSingle::CreateCopy() const
{
    // The copy points to the same response object, which the value does not own, and still has the
    // original's Parent. Whoever puts the copy under another leaf has to set Parent anew, as
    // TMURGroupVar::CreateCopy does.
    auto copy = std::make_unique<TMURGroupValSingle>(Parent, Survey, Response);
    copy->Expanded = Expanded;
    return copy;
}

std::string TMURGroupValSingle::GetText() const
{
    return Response ? Response->GetFullName() : std::string();
}

// Writes the response's identifier, which ReadValue looks up again with FindResponse; GetText and
// AsLabel show the full name, which the reader does not look for.
void TMURGroupValSingle::WriteExpr(std::string& out) const
{
    if (Response)
        out += Response->GetID();
}

std::string TMURGroupValSingle::AsLabel() const
{
    return Response ? Response->GetFullName() : std::string();
}

std::string TMURGroupValSingle::AsString() const
{
    return Response ? Format("%g", {Response->CodeValue}) : std::string();
}

// The caller owns the result. It is a copy because the code-range value narrows it through
// RangeCodes, which must not change the response that belongs to the question.
std::unique_ptr<TMUZResponse> TMURGroupValSingle::GetResponse() const
{
    return Response ? CopyObject(*Response) : nullptr;
}

std::unique_ptr<TQORObject> TMURGroupValCodeRange::CreateCopy() const
{
    // The codes are copied as well, since each range value owns its list; a missing list stays
    // missing in the copy.
    auto copy = std::make_unique<TMURGroupValCodeRange>(
        Parent, Survey, Response, Codes ? CopyObject(*Codes) : nullptr);
    copy->Expanded = Expanded;
    return copy;
}

std::string TMURGroupValCodeRange::GetText() const
{
    return TMURGroupValSingle::GetText() + " in [" + AsString() + "]";
}

// Gives the form "id in [codes]". An empty list comes out as "id in []", which ReadValue reads
// back as an empty range and not as a plain response.
void TMURGroupValCodeRange::WriteExpr(std::string& out) const
{
    TMURGroupValSingle::WriteExpr(out);
    out += " in [";
    if (Codes)
        out += CodeListToUSAString(*Codes);
    out += "]";
}

// A response named "Age" gives "Age: [codes]", one without a name just "[codes]". Without a
// response or a code list the label is empty.
std::string TMURGroupValCodeRange::AsLabel() const
{
    if (!Response || !Codes)
        return {};
    const std::string name = Response->GetFullName();
    if (name.empty())
        return "[" + CodesShown(*Codes) + "]";
    return name + ": [" + CodesShown(*Codes) + "]";
}

std::string TMURGroupValCodeRange::AsString() const
{
    return Codes ? CodesShown(*Codes) : std::string();
}

std::unique_ptr<TMUZResponse> TMURGroupValCodeRange::GetResponse() const
{
    // Starts from the plain value's private copy of the response and gives it its own copy of the
    // codes, so the result does not depend on how long this value lives.
    std::unique_ptr<TMUZResponse> response = TMURGroupValSingle::GetResponse();
    if (response && Codes)
        response->RangeCodes = CopyObject(*Codes);
    return response;
}

// ---------------------------------------------------------------------------------------
// Value lists

std::unique_ptr<TQORObject> TMURGroupResponseList::CreateCopy() const
{
    // The new list and its values still refer to the original leaf. A leaf that takes over the
    // list must set Leaf and the Parent of the values itself.
    auto copy = std::make_unique<TMURGroupResponseList>(Leaf, Survey);
    for (int i = 0; i < Count(); ++i)
        copy->AddNew(CopyObject(*GetVal(i)));
    return copy;
}

TMURGroupValSingle* TMURGroupResponseList::AddSingle(TMUZResponse* response)
{
    return InsertSingle(Count(), response);
}

TMURGroupValCodeRange* TMURGroupResponseList::AddCodeRange(TMUZResponse* response,
                                                           std::unique_ptr<TMUVCodeList> codes)
{
    return InsertCodeRange(Count(), response, std::move(codes));
}

// A single code is kept as a range with one entry: code 5 becomes the list [5] on the response, so
// later steps handle it like any other range.
TMURGroupValCodeRange* TMURGroupResponseList::AddSingleCode(TMUZResponse* response, double code)
{
    auto codes = std::make_unique<TMUVCodeList>();
    codes->AddNew(std::make_unique<TMUVCodeSingle>(code));
    return AddCodeRange(response, std::move(codes));
}

TMURGroupValSingle* TMURGroupResponseList::InsertSingle(int index, TMUZResponse* response)
{
    auto value = std::make_unique<TMURGroupValSingle>(Leaf, Survey, response);
    // The plain pointer is taken before the move, because the unique_ptr is empty afterwards. It
    // stays valid as long as the list holds the value.
    TMURGroupValSingle* raw = value.get();
    Insert(index, std::move(value));
    return raw;
}

TMURGroupValCodeRange* TMURGroupResponseList::InsertCodeRange(int index, TMUZResponse* response,
                                                              std::unique_ptr<TMUVCodeList> codes)
{
    auto value = std::make_unique<TMURGroupValCodeRange>(Leaf, Survey, response, std::move(codes));
    TMURGroupValCodeRange* raw = value.get();
    Insert(index, std::move(value));
    return raw;
}

// Compares by address, so a copy made by GetResponse is not found. Code-range values derive from
// the single value and pass the cast too: a response present just with a range of codes counts as
// contained.
bool TMURGroupResponseList::ContainsResponse(const TMUZResponse* response) const
{
    for (int i = 0; i < Count(); ++i) {
        const auto* value = dynamic_cast<const TMURGroupValSingle*>(GetVal(i));
        if (value && value->Response == response)
            return true;
    }
    return false;
}

// Builds the list that EvaluateNode hands to the question. It owns fresh copies of the responses,
// with their code ranges applied; a value without a response adds nothing.
std::unique_ptr<TMUBResponseList> TMURGroupResponseList::GetResponses() const
{
    std::unique_ptr<TMUBResponseList> list = NewResponseList(SurveyBase(Survey), nullptr);
    for (int i = 0; i < Count(); ++i)
        if (std::unique_ptr<TMUZResponse> response = GetVal(i)->GetResponse())
            list->AddChild(std::move(response));
    return list;
}

std::string TMURGroupResponseList::GetText() const
{
    std::string text;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            text += ", ";
        text += GetVal(i)->GetText();
    }
    return text;
}

void TMURGroupResponseList::WriteExpr(std::string& out) const
{
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            out += ", ";
        GetVal(i)->WriteExpr(out);
    }
}

// ---------------------------------------------------------------------------------------
// Question leaves

TMURGroupVar::TMURGroupVar(TMURGroupObject* parent, TMUBSurvey* survey)
    : TMURGroupObject(parent, survey), Values(std::make_unique<TMURGroupResponseList>(this, survey))
{
}

std::unique_ptr<TQORObject> TMURGroupVar::CreateCopy() const
{
    // The question is shared, the values are copied. The copied list and its values still point to
    // the original leaf, so both links are turned to the new one here. Without that, DeleteObject
    // on a copied value would go through its Parent and look for it in the original leaf's list.
    auto copy = std::make_unique<TMURGroupVar>(Parent, Survey);
    copy->Expanded = Expanded;
    copy->Question = Question;
    copy->Values = CopyObject(*Values);
    copy->Values->Leaf = copy.get();
    for (int i = 0; i < copy->Values->Count(); ++i)
        copy->Values->GetVal(i)->Parent = copy.get();
    return copy;
}

// One value is shown as "Question = value", two or more as "Question in [value, value]". WriteExpr
// uses the same two forms with identifiers in place of names, and ReadLeaf accepts both.
std::string TMURGroupVar::GetText() const
{
    const bool several = Values->Count() >= 2;
    std::string text = Question ? Question->GetFullName() : std::string();
    text += several ? " in [" : " = ";
    text += Values->GetText();
    if (several)
        text += "]";
    return text;
}

void TMURGroupVar::WriteExpr(std::string& out) const
{
    const bool several = Values->Count() >= 2;
    if (Question)
        out += Question->GetID();
    out += several ? " in [" : " = ";
    Values->WriteExpr(out);
    if (several)
        out += "]";
}

// The leaf becomes one tree node with a child for each value, all with the image of the node
// above. The tree nodes refer to the leaf and its values without owning them, so the tree must not
// outlive the expression. The saved expanded states are applied after the children have been
// added.
void TMURGroupVar::AddToTree(TMUZObjectTreeSink& view, TMUZTreeNode* treeNode)
{
    const int image = view.GetImageIndex(treeNode);
    TMUZTreeNode* leafNode = view.AddObjectNode(treeNode, Question ? Question->GetName() : std::string(), this);
    view.SetImageIndex(leafNode, image);
    for (int i = 0; i < Values->Count(); ++i) {
        TMURGroupVal* value = Values->GetVal(i);
        TMUZTreeNode* valueNode = view.AddObjectNode(leafNode, value->AsLabel(), value);
        view.SetImageIndex(valueNode, image);
        view.SetExpanded(valueNode, value->Expanded != 0);
    }
    view.SetExpanded(leafNode, Expanded != 0);
}

std::unique_ptr<TMURGroupVar> TMURGroupVar::CreateRandom(TMURGroupObject* parent,
                                                         TMUZQuestion* question,
                                                         TMUBSurvey* survey, TQORRandGen& gen)
{
    auto leaf = std::make_unique<TMURGroupVar>(parent, survey);
    leaf->Question = question;
    if (!question)
        return leaf;
    const TMUBResponseList& responses = question->Responses();
    // A response with numeric codes gets a random range of those codes, another is taken as it
    // stands. A null response is passed over.
    auto take = [&](TMUZResponse* response) {
        if (!response)
            return;
        if (response->NumericCodes)
            leaf->Values->AddCodeRange(response, RandomCodeList(*response->NumericCodes, gen));
        else
            leaf->Values->AddSingle(response);
    };
    // Each response is taken with a chance of 0.3, about 3 out of 10. If the draw takes none, one
    // response is picked directly, because a leaf without values says nothing and Normalize
    // removes such leaves from "and" and "or" nodes.
    for (int i = 0; i < responses.GetCount(); ++i)
        if (gen.RandomReal() < 0.3)
            take(responses.GetResponse(i));
    if (leaf->Values->Count() == 0 && responses.GetCount() > 0)
        take(responses.GetResponse(gen.RandomInt(responses.GetCount())));
    return leaf;
}

// ---------------------------------------------------------------------------------------
// Children lists

TMURGroupObject* TMURChildrenList::Add(std::unique_ptr<TMURGroupObject> item)
{
    return Insert(Count(), std::move(item));
}

// The item must not be null, as its Parent is set here. Add and Replace set the same link, so
// children that come in through these methods point to the node that owns them.
TMURGroupObject* TMURChildrenList::Insert(int index, std::unique_ptr<TMURGroupObject> item)
{
    TMURGroupObject* raw = item.get();
    raw->Parent = Node;
    TQORObjectList::Insert(index, std::unique_ptr<TQORObject>(item.release()));
    return raw;
}

// Ownership passes to the caller, and null means the item is not in this list. The item's Parent
// still names the old node until the item is inserted elsewhere. Callers that want it deleted
// reset the result.
std::unique_ptr<TMURGroupObject> TMURChildrenList::ExtractItem(const TMURGroupObject* item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return nullptr;
    std::unique_ptr<TQORObject> extracted = Extract(index);
    return std::unique_ptr<TMURGroupObject>(static_cast<TMURGroupObject*>(extracted.release()));
}

// When the item is not in the list, nothing changes in it and the replacement is freed on return.
void TMURChildrenList::Replace(const TMURGroupObject* item, std::unique_ptr<TMURGroupObject> by)
{
    const int index = IndexOf(item);
    if (index < 0)
        return;
    by->Parent = Node;
    Put(index, std::unique_ptr<TQORObject>(by.release()));
}

// ---------------------------------------------------------------------------------------
// Operator nodes

TMURGroupNode::TMURGroupNode(TMURGroupObject* parent, const TMUZExprOperator* op, TMUBSurvey* survey)
    : TMURGroupObject(parent, survey), Children(this), Operator(op)
{
}

std::unique_ptr<TQORObject> TMURGroupNode::CreateCopy() const
{
    // Add links each copied child to the new node, so the whole subtree below is rewired; the top
    // node of the copy keeps the original's Parent. The bracket objects are not copied, since
    // OpenBracket and CloseBracket make them on demand.
    auto copy = std::make_unique<TMURGroupNode>(Parent, Operator, Survey);
    copy->Expanded = Expanded;
    for (int i = 0; i < Count(); ++i)
        copy->Children.Add(CopyObject(*Children.Item(i)));
    return copy;
}

// Null tells the caller that the child is not an operator node; VarAt answers the same way for
// leaves. The index must lie within the node's children.
TMURGroupNode* TMURGroupNode::NodeAt(int index) const
{
    TMURGroupObject* child = Children.Item(index);
    return child->IsNode() ? static_cast<TMURGroupNode*>(child) : nullptr;
}

TMURGroupVar* TMURGroupNode::VarAt(int index) const
{
    TMURGroupObject* child = Children.Item(index);
    return child->IsVar() ? static_cast<TMURGroupVar*>(child) : nullptr;
}

// Made on first request and owned by the node. Its Parent is this node, which lets the tree events
// go from a bracket to the part it encloses. Repeated requests give the same object, so
// IsClosingBracket can compare addresses.
TMURGroupBracket* TMURGroupNode::OpenBracket()
{
    if (!OpenBracket_)
        OpenBracket_ = std::make_unique<TMURGroupBracket>(this, Survey);
    return OpenBracket_.get();
}

TMURGroupBracket* TMURGroupNode::CloseBracket()
{
    if (!CloseBracket_)
        CloseBracket_ = std::make_unique<TMURGroupBracket>(this, Survey);
    return CloseBracket_.get();
}

namespace {

// The text of a node: the operator's word (the keyword, or the display name) before the child
// of a prefix operator and between the children of an infix one, a child node with more than
// one child in brackets, a leaf by its own text.
void NodeText(const TMURGroupNode& node, std::string& out, bool display)
{
    const std::string word = display ? node.Operator->Name() : node.Operator->ID();
    for (int i = 0; i < node.Count(); ++i) {
        if (i == 0 && node.Operator->IsPrefix())
            out += word + " ";
        else if (i > 0 && node.Operator->IsInfix())
            out += " " + word + " ";
        const TMURGroupObject* child = node.Children.Item(i);
        const TMURGroupNode* childNode = node.NodeAt(i);
        // Without brackets the reader would group the operands by its own precedence. An "and"
        // over a and an "or" of b and c gives "a and (b or c)"; a "not" over a single leaf has one
        // child and gives "b or not a".
        const bool brackets = childNode && childNode->Count() > 1;
        if (brackets)
            out += "(";
        if (childNode)
            NodeText(*childNode, out, display);
        else if (display)
            out += child->GetText();
        else
            child->WriteExpr(out);
        if (brackets)
            out += ")";
    }
}

} // namespace

// Display text with translated operator words and full names, whereas WriteExpr gives the keywords
// and identifiers the reader understands. Both run through NodeText, so their brackets agree.
std::string TMURGroupNode::GetText() const
{
    std::string text;
    NodeText(*this, text, true);
    return text;
}

void TMURGroupNode::WriteExpr(std::string& out) const
{
    NodeText(*this, out, false);
}

// Content goes under the tree node, child by child. A prefix operator gets a tree node of its
// own with the child under it; an infix operator is a tree node between two children on their
// level. A child node with fewer than two children, or any child of a negation, adds its
// content directly; any other child node gets a "(" tree node holding its content and a ")"
// tree node last. Every tree node takes its parent's image and is expanded or collapsed by
// the flag of its object (of the bracketed node for a bracket).
void TMURGroupNode::AddToTree(TMUZObjectTreeSink& view, TMUZTreeNode* treeNode)
{
    const int image = view.GetImageIndex(treeNode);
    auto add = [&](TMUZTreeNode* parent, const std::string& caption, TQORObject* data) {
        TMUZTreeNode* added = view.AddObjectNode(parent, caption, data);
        view.SetImageIndex(added, image);
        return added;
    };
    // Children go under this node. For an infix operator that is the caller's node, so operands
    // and operator words become siblings; for "not" it is the new prefix node.
    TMUZTreeNode* under = treeNode;
    TMUZTreeNode* prefixNode = nullptr;
    if (Operator->IsPrefix() && Count() > 0) {
        prefixNode = add(treeNode, Operator->Name(), this);
        under = prefixNode;
    }
    // For "a or (b and c)" the result is "a", "or" and "(" on one level, and "b", "and", "c" and
    // ")" under the "(". An infix node with 3 children gets 2 operator tree nodes, and both refer
    // to the same node object.
    for (int i = 0; i < Count(); ++i) {
        if (i > 0 && Operator->IsInfix()) {
            TMUZTreeNode* opNode = add(treeNode, Operator->Name(), this);
            view.SetExpanded(opNode, Expanded != 0);
        }
        if (TMURGroupVar* leaf = VarAt(i)) {
            leaf->AddToTree(view, under);
            continue;
        }
        TMURGroupNode* child = NodeAt(i);
        if (!child)
            continue;
        if (child->Count() < 2 || IsNegation()) {
            child->AddToTree(view, under);
            continue;
        }
        TMUZTreeNode* open = add(under, "(", child->OpenBracket());
        child->AddToTree(view, open);
        add(open, ")", child->CloseBracket());
        view.SetExpanded(open, child->Expanded != 0);
    }
    if (prefixNode)
        view.SetExpanded(prefixNode, Expanded != 0);
}

std::unique_ptr<TMURGroupNode> TMURGroupNode::CreateRandom(TMURGroupNode* parent,
                                                           const TQORObjectList& questions,
                                                           TMUBSurvey* survey, TQORRandGen& gen)
{
    // A root becomes "and" for a draw below 0.3, "or" below 0.95 and "not" otherwise. Under a
    // negation just "and" or "or" is drawn, which avoids double negations; under an infix node
    // "not" has a chance of 0.05, and else the operator alternates with the parent's so that
    // nested levels differ.
    const double x = gen.RandomReal();
    const TMUZExprOperator* op;
    if (!parent)
        op = x < 0.3 ? OpAnd() : x < 0.95 ? OpOr() : OpNot();
    else if (parent->IsNegation())
        op = x >= 0.5 ? OpOr() : OpAnd();
    else if (x < 0.05)
        op = OpNot();
    else
        op = parent->Operator == OpAnd() ? OpOr() : OpAnd();
    auto node = std::make_unique<TMURGroupNode>(parent, op, survey);
    // An infix node gets 2 or 3 children, and a child is itself a node with a chance of 0.2. That
    // makes on average 2.5 * 0.2 = 0.5 child nodes per infix node. Staying below 1 is what lets
    // the recursion die out, so raise neither number without checking that product.
    const int count = op->IsPrefix() ? 1 : 2 + gen.RandomInt(2);
    for (int i = 0; i < count; ++i) {
        if (gen.RandomReal() < 0.2) {
            node->Children.Add(CreateRandom(node.get(), questions, survey, gen));
        } else if (questions.Count() > 0) {
            // An object that is not a question casts to null and gives a leaf without a question.
            // With an empty question list no leaf is added at all, so nodes can stay empty; the
            // Normalize after the draw clears such remains.
            auto* question = dynamic_cast<TMUZQuestion*>(questions.Item(gen.RandomInt(questions.Count())));
            node->Children.Add(TMURGroupVar::CreateRandom(node.get(), question, survey, gen));
        }
    }
    return node;
}

// ---------------------------------------------------------------------------------------
// The expression

TMURGroupExpr::TMURGroupExpr(const TMURGroupExpr& other) : Survey(other.Survey)
{
    // The tree is copied in full, while the survey is shared. Pointers into the other expression
    // do not apply to this one; FindCounterpart translates them.
    if (other.Root_)
        Root_ = CopyObject(*other.Root_);
}

TMURGroupExpr& TMURGroupExpr::operator=(const TMURGroupExpr& other)
{
    // Self-assignment is skipped so that the tree, and the pointers others hold into it, stay in
    // place.
    if (this != &other) {
        Survey = other.Survey;
        Root_ = other.Root_ ? CopyObject(*other.Root_) : nullptr;
    }
    return *this;
}

// Takes over the tree as it is, without simplifying it or checking its depth. The root has no
// parent, so a Parent left from an earlier place is cleared.
void TMURGroupExpr::SetRoot(std::unique_ptr<TMURGroupNode> root)
{
    Root_ = std::move(root);
    if (Root_)
        Root_->Parent = nullptr;
}

std::string TMURGroupExpr::GetExprText() const
{
    std::string text;
    if (Root_)
        Root_->WriteExpr(text);
    return text;
}

// No tree means no condition, written as the word "all", which ReadExpr turns back into an
// expression without a root.
void TMURGroupExpr::WriteExprStatement(std::string& out, int indent) const
{
    if (Root_)
        WriteDefValue(out, indent, "expr", "", GetExprText());
    else
        WriteDefIdentifier(out, indent, "expr", "", "all");
}

std::string TMURGroupExpr::GetText() const
{
    return Root_ ? Root_->GetText() : std::string();
}

// ---- reading -------------------------------------------------------------------------

namespace {

// The recursive-descent reader of one expression. Each factor that yields nothing (an
// unknown question, a leaf without values, a token that starts no factor) is left out of its
// list. "not" and "(" count as one level of nesting each; past MURExprMaxDepth the reader
// reports once and unwinds.
class TExprReader {
public:
    TExprReader(TMUVScanner& scanner, TMUBSurvey* survey) : Scanner_(scanner), Survey_(survey) {}

    // Precedence comes from the call order: ReadOr collects what ReadAnd returns, and ReadAnd
    // collects factors. "a or b and c" therefore becomes an "or" over a and the "and" of b and c.
    // The depth passes through unchanged and grows just in ReadFactor.
    std::unique_ptr<TMURGroupObject> ReadOr(int depth);
    bool TooDeep() const { return TooDeep_; }

private:
    std::unique_ptr<TMURGroupObject> ReadAnd(int depth);
    std::unique_ptr<TMURGroupObject> ReadFactor(int depth);
    std::unique_ptr<TMURGroupObject> ReadLeaf();
    void ReadValue(TMURGroupVar* leaf);
    // Identifier parts joined by "@"; false (nothing consumed) when no identifier stands here.
    bool ReadQualifiedID(std::string& id);
    bool At(const TQORTokenClass& tokenClass) const { return Scanner_.Token()->IsA(tokenClass); }
    bool AtStatementEnd() const
    {
        return At(TMUVTokenInstrSep) || At(TQORTokenEOF::Class);
    }

    TMUVScanner& Scanner_;
    TMUBSurvey* Survey_;
    // Once set it stays set for this reader: the loops stop, the levels above return null, and the
    // message is not given a second time.
    bool TooDeep_ = false;
};

std::unique_ptr<TMURGroupObject> TExprReader::ReadOr(int depth)
{
    std::vector<std::unique_ptr<TMURGroupObject>> operands;
    bool sawOr = false;
    if (auto first = ReadAnd(depth))
        operands.push_back(std::move(first));
    while (!TooDeep_ && Scanner_.SkipToken(TMUVTokenDisjunction)) {
        sawOr = true;
        if (auto next = ReadAnd(depth))
            operands.push_back(std::move(next));
    }
    // A refused expression gives no partial tree; the operands collected so far are freed here.
    if (TooDeep_ || operands.empty())
        return nullptr;
    // An operand left out leaves a single one as if it had stood alone.
    if (!sawOr || operands.size() == 1) {
        // A single leaf is wrapped in an "and" node, because the root of an expression must be a
        // node and ReadExpr casts the result to one. Inside brackets the wrapper is surplus: "(a)
        // or b" first gives an "and" with just a under the "or", and Normalize then lifts a out of
        // it.
        std::unique_ptr<TMURGroupObject> only = std::move(operands.front());
        if (only->IsNode())
            return only;
        auto node = std::make_unique<TMURGroupNode>(nullptr, OpAnd(), Survey_);
        node->Children.Add(std::move(only));
        return node;
    }
    auto node = std::make_unique<TMURGroupNode>(nullptr, OpOr(), Survey_);
    for (auto& operand : operands)
        node->Children.Add(std::move(operand));
    return node;
}

std::unique_ptr<TMURGroupObject> TExprReader::ReadAnd(int depth)
{
    std::vector<std::unique_ptr<TMURGroupObject>> operands;
    bool sawAnd = false;
    if (auto first = ReadFactor(depth))
        operands.push_back(std::move(first));
    while (!TooDeep_ && Scanner_.SkipToken(TMUVTokenConjunction)) {
        sawAnd = true;
        if (auto next = ReadFactor(depth))
            operands.push_back(std::move(next));
    }
    if (TooDeep_ || operands.empty())
        return nullptr;
    // One operand is passed up without a node of its own and may be a bare leaf. "a and x" with an
    // unknown x thus reads as a alone.
    if (!sawAnd || operands.size() == 1)
        return std::move(operands.front());
    auto node = std::make_unique<TMURGroupNode>(nullptr, OpAnd(), Survey_);
    for (auto& operand : operands)
        node->Children.Add(std::move(operand));
    return node;
}

std::unique_ptr<TMURGroupObject> TExprReader::ReadFactor(int depth)
{
    // The check comes before the token is consumed, so the message points at the "not" or "(" that
    // goes too far. Depth starts at 0, and levels open while it is below MURExprMaxDepth, so
    // exactly that many can be nested, the same limit CheckDepth applies.
    const bool opensLevel = At(TMUVTokenNegation) || At(TMUVTokenExprLPar);
    if (opensLevel && depth >= MURExprMaxDepth) {
        Scanner_.AddMsgAt(TMURMsgError_ExprNestedTooDeep, Scanner_.Token()->StartPos());
        TooDeep_ = true;
        return nullptr;
    }
    if (Scanner_.SkipToken(TMUVTokenNegation)) {
        std::unique_ptr<TMURGroupObject> operand = ReadFactor(depth + 1);
        // When the operand was left out, its "not" goes with it, as an empty negation has no
        // meaning.
        if (!operand)
            return nullptr;
        auto node = std::make_unique<TMURGroupNode>(nullptr, OpNot(), Survey_);
        node->Children.Add(std::move(operand));
        return node;
    }
    if (Scanner_.SkipToken(TMUVTokenExprLPar)) {
        std::unique_ptr<TMURGroupObject> inner = ReadOr(depth + 1);
        if (!TooDeep_)
            Scanner_.SkipToken(TMUVTokenExprRPar); // a missing ")" is let pass
        return inner;
    }
    if (At(TQORTokenIdentifier::Class))
        return ReadLeaf();
    // The end of the statement is left to the callers to judge. Another token is reported here but
    // not consumed.
    if (!AtStatementEnd())
        Scanner_.AddMsgAt(TMUVMsgError_UnknownKey, Scanner_.Token()->StartPos());
    return nullptr;
}

bool TExprReader::ReadQualifiedID(std::string& id)
{
    if (!At(TQORTokenIdentifier::Class))
        return false;
    // Joins the parts with "@", so the tokens a, @ and b give "a@b". When no identifier follows an
    // "@", that is reported, and the parts read up to there still count as the identifier.
    id = Scanner_.Token()->GetText();
    Scanner_.NextToken();
    while (At(TMUVTokenIDPartSep)) {
        Scanner_.NextToken();
        if (!At(TQORTokenIdentifier::Class)) {
            Scanner_.AddMsgAt(TMUVMsgError_IdentifierExpected, Scanner_.Token()->StartPos());
            break;
        }
        id += "@" + Scanner_.Token()->GetText();
        Scanner_.NextToken();
    }
    return true;
}

// A question identifier and "= value" or "in [value, ...]". The leaf keeps the values found;
// an unknown question is reported and its values are read over.
std::unique_ptr<TMURGroupObject> TExprReader::ReadLeaf()
{
    // The position is kept before the identifier is consumed, so that a message about an unknown
    // question points at its start.
    const TQORTextPos pos = Scanner_.Token()->StartPos();
    std::string id;
    ReadQualifiedID(id);
    TMUZQuestion* question =
        Survey_ && Survey_->Data() ? Survey_->Data()->FindQuestion(id, Scanner_.RaiseOnOtherSurvey)
                                   : nullptr;
    if (!question)
        Scanner_.AddMsgFmtAt(TMUBRepInfo_QuestionNotFound, pos, {id});
    // The leaf is built even for an unknown question. Its values still have to be read to move the
    // scanner past them; otherwise one unknown name would draw further messages for the rest of
    // the leaf.
    auto leaf = std::make_unique<TMURGroupVar>(nullptr, Survey_);
    leaf->Question = question;
    if (Scanner_.SkipToken(TMUVTokenDefSimple)) {
        ReadValue(leaf.get());
    } else if (Scanner_.SkipToken(TMUVTokenInList)) {
        if (Scanner_.SkipToken(TMUVTokenListLPar)) {
            do
                ReadValue(leaf.get());
            while (Scanner_.SkipToken(TMUVTokenListSep));
            Scanner_.ExpectToken(TMUVTokenListRPar, TMUVMsgError_ListRParExpected, false);
        } else {
            Scanner_.AddMsgAt(TMUVMsgError_UnknownKey, Scanner_.Token()->StartPos());
        }
    } else {
        Scanner_.AddMsgAt(TMUVMsgError_DefSimpleExpected, Scanner_.Token()->StartPos());
    }
    // Null makes the reader levels above leave the leaf out, as though it had not been written.
    if (!question || leaf->Values->Count() == 0)
        return nullptr;
    return leaf;
}

// A response identifier, optionally "in [codes]". Without a question the value is read over.
void TExprReader::ReadValue(TMURGroupVar* leaf)
{
    if (!At(TQORTokenIdentifier::Class)) {
        Scanner_.AddMsgAt(TMUVMsgError_UnknownKey, Scanner_.Token()->StartPos());
        // Step over the stray token unless it ends the list or the statement.
        if (!AtStatementEnd() && !At(TMUVTokenListSep) && !At(TMUVTokenListRPar) &&
            !At(TMUVTokenConjunction) && !At(TMUVTokenDisjunction) &&
            !At(TMUVTokenExprRPar))
            Scanner_.NextToken();
        return;
    }
    const TQORTextPos pos = Scanner_.Token()->StartPos();
    const std::string id = Scanner_.Token()->GetText();
    Scanner_.NextToken();
    // Stays null unless "in" follows the response. That is what later tells a plain response from
    // a range, including an empty one.
    std::unique_ptr<TMUVCodeList> codes;
    if (Scanner_.SkipToken(TMUVTokenInList)) {
        codes = std::make_unique<TMUVCodeList>();
        if (Scanner_.SkipToken(TMUVTokenListLPar)) {
            // "[]" is how an empty list is written (a range left empty in the range dialog,
            // which no value is in): it reads back as that empty list.
            if (!Scanner_.SkipToken(TMUVTokenListRPar))
                ReadCodeList(*codes, Scanner_, &TMUVTokenListRPar);
        } else
            Scanner_.AddMsgAt(TMUVMsgError_UnknownKey, Scanner_.Token()->StartPos());
    }
    // Placed after the tokens of the value have been consumed, so the scanner stands at the same
    // place whether or not the question is known.
    if (!leaf->Question)
        return;
    TMUZResponse* response = leaf->Question->Responses().FindResponse(id);
    if (!response) {
        Scanner_.AddMsgFmtAt(TMUBRepInfo_ResponseNotFound, pos, {id, leaf->Question->GetID()});
        return;
    }
    if (codes)
        leaf->Values->AddCodeRange(response, std::move(codes));
    else
        leaf->Values->AddSingle(response);
}

} // namespace

bool TMURGroupExpr::ReadExpr(TMUVScanner& scanner, TMUBSurvey* survey)
{
    // The old tree goes before anything is read, so a refused expression leaves this one without a
    // root. False tells of nesting that was too deep; unknown questions or responses go to the
    // scanner's messages, and the answer is still true. A null survey keeps the one set before.
    Root_.reset();
    if (survey)
        Survey = survey;
    if (scanner.SkipKeyword("all"))
        return true;
    TExprReader reader(scanner, Survey);
    std::unique_ptr<TMURGroupObject> root = reader.ReadOr(0);
    if (reader.TooDeep()) {
        // Everything up to the end of the statement belongs to the refused expression.
        while (!scanner.Token()->IsA(TMUVTokenInstrSep) &&
               !scanner.Token()->IsA(TQORTokenEOF::Class) &&
               !scanner.Token()->IsA(TMUVTokenDefStart))
            scanner.NextToken();
        return false;
    }
    if (root) {
        // The reader wraps a single leaf, so what it returns is a node.
        Root_.reset(static_cast<TMURGroupNode*>(root.release()));
        Root_->Parent = nullptr;
        Normalize(Root_.get());
    }
    return true;
}

// False means that no "expr" statement stands here. A refused expression still answers true,
// because its statement has been read and reported. After the expression, one token in brackets is
// read over before the separator is expected.
bool TMURGroupExpr::ReadExprStatement(TMUVScanner& scanner)
{
    if (!scanner.ReadKeyAssign("expr"))
        return false;
    ReadExpr(scanner, Survey);
    if (scanner.SkipToken(TMUVTokenExprLPar)) {
        scanner.NextToken();
        scanner.SkipToken(TMUVTokenExprRPar);
    }
    scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
    return true;
}

// ---- editing -------------------------------------------------------------------------

namespace {

// The nesting the written text of the expression has, as its reader counts it: the most "not"
// and "(" around one place of the text. The root is written without brackets, a node with
// more than one child in brackets, a negation with its operand after "not".
int WrittenDepth(const TMURGroupNode* root)
{
    int deepest = 0;
    // Each node with the levels opened before its content (its own bracket included); without
    // recursion, so that a tree of any depth is measured.
    std::vector<std::pair<const TMURGroupNode*, int>> pending;
    if (root)
        pending.emplace_back(root, 0);
    while (!pending.empty()) {
        // For "not (a or b)" the root "not" stands at 0 and has 1 level inside; its "or" child has
        // two children and so goes on the list with 1 + 1 = 2, which is the result. The reader
        // counts the same 2 levels. A change to the brackets in NodeText has to be repeated here.
        const auto [node, depth] = pending.back();
        pending.pop_back();
        const int inside = depth + (node->Operator->IsPrefix() && node->Count() > 0 ? 1 : 0);
        deepest = std::max(deepest, inside);
        for (int i = 0; i < node->Count(); ++i)
            if (const TMURGroupNode* child = node->NodeAt(i))
                pending.emplace_back(child, inside + (child->Count() > 1 ? 1 : 0));
    }
    return deepest;
}

} // namespace

// True when the expression can be written and read back within the limit. The message carries an
// empty position, since the cause is an edit and not a place in a text. The list may be null when
// just the answer matters.
bool TMURGroupExpr::CheckDepth(TQORMsgList* messages) const
{
    if (WrittenDepth(Root_.get()) <= MURExprMaxDepth)
        return true;
    if (messages)
        messages->AddMsg(TMURMsgError_ExprNestedTooDeep.Create(TQORTextPos{}));
    return false;
}

bool TMURGroupExpr::FindCounterpart(const TMURGroupExpr& other, const TMURGroupObject* object,
                                    TMURGroupObject*& counterpart) const
{
    // Finds the object at the same place in a copy. An object that is the second child of the
    // root's first child gives the path 1, 0, which is then walked backwards as 0, 1. Both trees
    // must have the same shape, so call it before changing the copy. On failure, and for a null
    // object, the counterpart is null.
    counterpart = nullptr;
    if (!object || !other.Root_)
        return false;
    // The child indices from the object up to the other's root.
    std::vector<int> path;
    for (const TMURGroupObject* at = object; at != other.Root_.get();) {
        const TMURGroupNode* parent = other.FindParentNode(at);
        if (!parent)
            return false;
        path.push_back(parent->Children.IndexOf(at));
        at = parent;
    }
    TMURGroupObject* found = Root_.get();
    for (auto index = path.rbegin(); index != path.rend(); ++index) {
        auto* node = dynamic_cast<TMURGroupNode*>(found);
        if (!node || *index < 0 || *index >= node->Count())
            return false;
        found = node->Children.Item(*index);
    }
    counterpart = found;
    return true;
}

bool TMURGroupExpr::AddVar(std::unique_ptr<TMURGroupVar> leaf, const TMUZExprOperator* op,
                           TMURGroupObject* anchor, TMURGroupNode* node,
                           TQORMsgList* messages)
{
    if (!leaf || !op)
        return false;
    // A root made for the leaf nests it one level at most. Otherwise the edit is tried on a
    // copy first; a node given from outside this expression leaves this one as it is.
    const bool nodeHere = !node || node == Root_.get() || FindParentNode(node);
    if (Root_ && nodeHere) {
        // The leaf is copied for the trial, so the real one is still whole for the second run. If
        // the trial nests too deep, the answer is false, this tree is untouched and the leaf
        // passed in is freed. A missing anchor or node stays null in the trial and leads to the
        // same choice of target there.
        TMURGroupExpr trial(*this);
        TMURGroupObject* anchorCopy = nullptr;
        TMURGroupObject* nodeCopy = nullptr;
        trial.FindCounterpart(*this, anchor, anchorCopy);
        trial.FindCounterpart(*this, node, nodeCopy);
        trial.AddVarUnchecked(CopyObject(*leaf), op, anchorCopy,
                              static_cast<TMURGroupNode*>(nodeCopy));
        if (!trial.CheckDepth(messages))
            return false;
    }
    AddVarUnchecked(std::move(leaf), op, anchor, node);
    return true;
}

void TMURGroupExpr::AddVarUnchecked(std::unique_ptr<TMURGroupVar> leaf, const TMUZExprOperator* op,
                                    TMURGroupObject* anchor, TMURGroupNode* node)
{
    if (!Root_) {
        Root_ = std::make_unique<TMURGroupNode>(nullptr, op, Survey);
        Root_->Children.Add(std::move(leaf));
        return;
    }
    // The target is the given node, else the node that holds the anchor, else the root.
    TMURGroupNode* target = node;
    if (!target && anchor)
        target = FindParentNode(anchor);
    if (!target)
        target = Root_.get();
    // The same operator just extends the list: adding c with "and" to "a and b" gives "a and b and
    // c". The leaf goes to the end, wherever the anchor stands.
    if (target->Operator == op) {
        target->Children.Add(std::move(leaf));
        return;
    }
    // With one child at most, an "and" or "or" joins nothing yet and can take the new operator: a
    // plus "or b" becomes "a or b". A negation has its effect with a single child, so it is split
    // below instead.
    if (target->Count() <= 1 && !target->IsNegation()) {
        target->Operator = op;
        target->Children.Add(std::move(leaf));
        return;
    }
    auto split = std::make_unique<TMURGroupNode>(target, op, Survey);
    if (anchor && target->Children.IndexOf(anchor) >= 0) {
        // The anchor and the leaf form a new node at the anchor's place.
        const int index = target->Children.IndexOf(anchor);
        // For "a and b" with b as the anchor, adding c with "or" gives "a and (b or c)". The index
        // was read before the extraction, which shifts the later children, so the new node lands
        // where b stood.
        split->Children.Add(target->Children.ExtractItem(anchor));
        split->Children.Add(std::move(leaf));
        target->Children.Insert(index, std::move(split));
        return;
    }
    // The node's children and operator move down into a new node; the node takes the new
    // operator over that node and the leaf.
    split->Operator = target->Operator;
    while (target->Count() > 0)
        split->Children.Add(target->Children.ExtractItem(target->Children.Item(0)));
    target->Operator = op;
    target->Children.Add(std::move(split));
    target->Children.Add(std::move(leaf));
}

// Removes and frees the object, and answers the node that held it so that the caller can simplify
// from there. Null stands for a removed root and equally for an object that is not in this tree.
TMURGroupNode* TMURGroupExpr::Unlink(TMURGroupObject* object)
{
    if (object == Root_.get()) {
        Root_.reset();
        return nullptr;
    }
    TMURGroupNode* parent = FindParentNode(object);
    if (parent)
        parent->Children.ExtractItem(object).reset();
    return parent;
}

void TMURGroupExpr::DeleteObject(TMURGroupObject* object, bool normalize)
{
    if (!object || !object->CanDelete())
        return;
    // Values are not children of operator nodes, so they are reached through their leaf. When the
    // last one goes, the leaf is deleted as well, since a question without values states no
    // condition.
    if (auto* value = dynamic_cast<TMURGroupVal*>(object)) {
        auto* leaf = dynamic_cast<TMURGroupVar*>(value->Parent);
        if (!leaf)
            return;
        const int index = leaf->Values->IndexOf(value);
        if (index < 0)
            return;
        leaf->Values->Delete(index);
        if (leaf->Values->Count() == 0)
            DeleteObject(leaf, normalize);
        return;
    }
    if (object != Root_.get() && !FindParentNode(object))
        return; // not in this expression
    TMURGroupNode* parent = Unlink(object);
    // Deleting b from "(a or b) and c" leaves an "or" with one child, and Normalize then lifts a
    // to give "a and c". Normalizing may free the parent too, so pointers to nodes around the
    // deleted object should not be kept.
    if (parent && normalize)
        Normalize(parent);
}

bool TMURGroupExpr::Negate(TMURGroupObject* object, TQORMsgList* messages)
{
    if (!object || !object->AllowNegation() || !Root_)
        return false;
    if (object != Root_.get() && !FindParentNode(object))
        return false;
    // Tried on a copy first: the simplification after it may take a double negation away.
    TMURGroupExpr trial(*this);
    TMURGroupObject* objectCopy = nullptr;
    trial.FindCounterpart(*this, object, objectCopy);
    trial.NegateUnchecked(objectCopy);
    if (!trial.CheckDepth(messages))
        return false;
    // Runs once the trial has passed, so a refused negation leaves the tree and the pointers into
    // it alone. If the object was a negation itself, the simplification frees it together with the
    // new one, and the caller must not use it afterwards.
    NegateUnchecked(object);
    return true;
}

void TMURGroupExpr::NegateUnchecked(TMURGroupObject* object)
{
    if (object == Root_.get()) {
        auto negation = std::make_unique<TMURGroupNode>(nullptr, OpNot(), Survey);
        // The old root moves under the negation before Root_ takes the new node; Add sets its
        // Parent.
        negation->Children.Add(std::move(Root_));
        Root_ = std::move(negation);
    } else {
        TMURGroupNode* parent = FindParentNode(object);
        if (!parent)
            return;
        // The index is read before the extraction so that the negation takes the object's place
        // among its siblings.
        const int index = parent->Children.IndexOf(object);
        auto negation = std::make_unique<TMURGroupNode>(parent, OpNot(), Survey);
        negation->Children.Add(parent->Children.ExtractItem(object));
        parent->Children.Insert(index, std::move(negation));
    }
    Normalize(Root_.get());
}

// Repeats single steps until one answers null. As a step may free the node it was given, the loop
// goes on just with the node returned.
void TMURGroupExpr::Normalize(TMURGroupNode* node)
{
    while (node)
        node = NormalizeStep(node);
}

// True when the steps came back to the stop node, meaning that its children changed. False means
// the child was finished without touching it.
bool TMURGroupExpr::NormalizeUntil(TMURGroupNode* node, const TMURGroupNode* stop)
{
    while (node && node != stop)
        node = NormalizeStep(node);
    return node == stop;
}

// One step of Normalize on a node. It answers the node the simplification continues with:
// the parent when the step changed the parent's children, a child when the step goes down,
// the node itself when it must be looked at again, or null when the step is done. Nodes above
// the one returned are never touched, so a caller walking the children of a node stops as
// soon as the steps of a child come back to it, and starts that node again.
TMURGroupNode* TMURGroupExpr::NormalizeStep(TMURGroupNode* node)
{
    TMURGroupNode* parent = node == Root_.get() ? nullptr : FindParentNode(node);
    if (node != Root_.get() && !parent)
        return nullptr; // not in this expression
    const int n = node->Count();

    // An empty node goes; its parent is looked at again.
    if (n == 0) {
        Unlink(node);
        return parent;
    }

    // An "and" or "or" node with one child.
    if (n < node->Operator->ParamsCountMin()) {
        if (!parent) {
            if (TMURGroupNode* child = node->NodeAt(0)) {
                // The child is taken out before Root_ is reset, because the reset frees the old
                // root with everything still in it.
                std::unique_ptr<TMURGroupObject> moved = node->Children.ExtractItem(child);
                Root_.reset(static_cast<TMURGroupNode*>(moved.release()));
                Root_->Parent = nullptr;
                // The new root is simplified in turn, so that a run of negations read from
                // a text loses all its double negations.
                return Root_.get();
            }
            // A root with a single leaf stays, unless the leaf is empty.
            TMURGroupVar* leaf = node->VarAt(0);
            if (!leaf->Question || leaf->Values->Count() == 0)
                Root_.reset();
            return nullptr;
        }
        // The child takes the place of its node: "(a) or b" becomes "a or b". The extracted node
        // is held until its child has moved out, and the growing index keeps the order. The parent
        // is returned because its list has changed.
        int index = parent->Children.IndexOf(node);
        std::unique_ptr<TMURGroupObject> owned = parent->Children.ExtractItem(node);
        auto* emptied = static_cast<TMURGroupNode*>(owned.get());
        while (emptied->Count() > 0)
            parent->Children.Insert(index++, emptied->Children.ExtractItem(emptied->Children.Item(0)));
        return parent;
    }

    // A complete "and" or "or" stays, and its children are simplified in turn. A nested node with
    // the same operator is not merged into it: "a and (b and c)" keeps its brackets.
    if (!node->IsNegation()) {
        for (int i = 0; i < node->Count(); ++i) {
            if (TMURGroupNode* child = node->NodeAt(i)) {
                if (NormalizeUntil(child, node))
                    return node; // the child's steps changed this node: look at it again
                continue;
            }
            TMURGroupVar* leaf = node->VarAt(i);
            // Losing a leaf can bring the node under 2 children, so it is returned for another
            // look instead of going on with the loop.
            if (!leaf->Question || leaf->Values->Count() == 0) {
                node->Children.ExtractItem(leaf).reset();
                return node;
            }
        }
        return nullptr;
    }

    // A negation.
    TMURGroupNode* child = node->NodeAt(0);
    if (!child)
        return nullptr;
    // Two negations cancel out: "a and not not b" becomes "a and b". The grandchild is taken out
    // first, as it would otherwise be freed with them. An inner negation without a child is
    // dropped, which leaves this node empty for the next step to remove.
    if (child->IsNegation()) {
        if (child->Count() == 0) {
            node->Children.ExtractItem(child).reset();
            return node;
        }
        std::unique_ptr<TMURGroupObject> grandchild =
            child->Children.ExtractItem(child->Children.Item(0));
        if (parent) {
            const int index = parent->Children.IndexOf(node);
            parent->Children.ExtractItem(node).reset(); // frees both negations
            parent->Children.Insert(index, std::move(grandchild));
            return parent;
        }
        // Without a parent there is no list to put the grandchild in, and the root must remain a
        // node. The outer negation is therefore reused as an "and" with one child, and the next
        // step makes a child node the root or leaves a single leaf as it is.
        node->Children.ExtractItem(child).reset();
        node->Children.Add(std::move(grandchild));
        node->Operator = OpAnd();
        return node;
    }
    return child;
}

// Searches from the root by address instead of trusting Parent, so it also tells whether an object
// belongs to this expression; the object itself is not dereferenced. Null is the answer for the
// root as well, which is why callers test for the root separately.
TMURGroupNode* TMURGroupExpr::FindParentNode(const TMURGroupObject* object) const
{
    if (!Root_ || !object || object == Root_.get())
        return nullptr;
    // Depth first without recursion, so that any depth is safe.
    std::vector<TMURGroupNode*> pending{Root_.get()};
    while (!pending.empty()) {
        TMURGroupNode* node = pending.back();
        pending.pop_back();
        for (int i = node->Count() - 1; i >= 0; --i) {
            if (node->Children.Item(i) == object)
                return node;
        }
        for (int i = node->Count() - 1; i >= 0; --i)
            if (TMURGroupNode* child = node->NodeAt(i))
                pending.push_back(child);
    }
    return nullptr;
}

// ---- evaluation ----------------------------------------------------------------------

void TMURGroupExpr::EvaluateNode(const TMURGroupNode& node, TDynByteArr& membership,
                                 TDynByteArr& missing, TMUBRecset& recset) const
{
    // The two arrays form a three-valued result with one entry per record: member, not a member,
    // or missing. A missing record has membership 0, so code that reads membership alone takes it
    // as not matching.
    const size_t count = static_cast<size_t>(std::max(recset.GetRecCount(), 0));
    membership.assign(count, 0);
    missing.assign(count, 0);
    const bool isAnd = node.Operator == OpAnd();
    TDynByteArr childMembers;
    TDynByteArr childMissing;
    for (int i = 0; i < node.Count(); ++i) {
        if (const TMURGroupVar* leaf = node.VarAt(i)) {
            if (leaf->Question) {
                std::unique_ptr<TMUBResponseList> responses = leaf->Values->GetResponses();
                TDynByteArr matches;
                TDynByteArr noAnswer;
                leaf->Question->EvaluateResponses(*responses, matches, recset, noAnswer);
                // Should the arrays come back shorter than the record count, the added records
                // count as unmatched and as missing. The loop below can then index up to count.
                matches.resize(count, 0);
                noAnswer.resize(count, 1);
                childMembers.assign(count, 0);
                childMissing.assign(count, 0);
                for (size_t r = 0; r < count; ++r) {
                    childMissing[r] = noAnswer[r] ? 1 : 0;
                    childMembers[r] = !noAnswer[r] && matches[r] ? 1 : 0;
                }
            } else {
                // A leaf without a question cannot be answered, so it is missing for each record.
                childMembers.assign(count, 0);
                childMissing.assign(count, 1);
            }
        } else if (const TMURGroupNode* child = node.NodeAt(i)) {
            EvaluateNode(*child, childMembers, childMissing, recset);
        } else {
            continue;
        }
        // The first child sets the starting result; later ones are combined with it. A negation,
        // which has one child, gets no further than this branch.
        if (i == 0) {
            for (size_t r = 0; r < count; ++r) {
                missing[r] = childMissing[r];
                membership[r] = childMissing[r] ? 0 : childMembers[r];
            }
            continue;
        }
        for (size_t r = 0; r < count; ++r) {
            const bool knownA = !missing[r];
            const bool knownB = !childMissing[r];
            const bool a = membership[r] != 0;
            const bool b = childMembers[r] != 0;
            bool value = false;
            bool isMissing = false;
            // With "and", a known 0 and a missing value give a known 0, while 1 and missing stay
            // missing. With "or" it is the other way round: 1 and missing give 1, while 0 and
            // missing stay missing. Two missing values stay missing.
            if (knownA && knownB) {
                value = isAnd ? (a && b) : (a || b);
            } else if (!knownA && !knownB) {
                isMissing = true;
            } else {
                const bool known = knownA ? a : b;
                if (isAnd && !known)
                    value = false; // false and anything is false
                else if (!isAnd && known)
                    value = true; // true or anything is true
                else
                    isMissing = true;
            }
            membership[r] = !isMissing && value ? 1 : 0;
            missing[r] = isMissing ? 1 : 0;
        }
    }
    // Comes last, as it turns the child's finished result around. Known records swap 0 and 1;
    // missing ones stay missing with membership 0, so a negation does not make an unanswered
    // record match.
    if (node.IsNegation())
        for (size_t r = 0; r < count; ++r)
            membership[r] = !missing[r] && !membership[r] ? 1 : 0;
}

// False means there is no condition, and the arrays are then left as they were. The caller must
// test the answer before reading them.
bool TMURGroupExpr::EvaluateRoot(TDynByteArr& membership, TDynByteArr& missing,
                                 TMUBRecset& recset) const
{
    if (!Root_)
        return false;
    EvaluateNode(*Root_, membership, missing, recset);
    return true;
}

// ---- presentation and test runs ---------------------------------------------------------

void TMURGroupExpr::AddToTree(TMUZObjectTreeSink& view, TMUZTreeNode* treeNode) const
{
    if (Root_)
        Root_->AddToTree(view, treeNode);
}

void TMURGroupExpr::CreateRandom(const TQORObjectList& questions, TQORRandGen& gen)
{
    Root_ = TMURGroupNode::CreateRandom(nullptr, questions, Survey, gen);
    // The draw can leave empty nodes or leaves without values, which are cleared here. If nothing
    // remains, the expression ends up without a root.
    Normalize(Root_.get());
}

namespace {

// Null when there is no tree node, or when its data is not part of an expression, so the event
// handlers below can pass over foreign nodes of the same tree.
TMURGroupObject* GroupObjectOf(TMUZObjectTreeSink& view, TMUZTreeNode* treeNode)
{
    return treeNode ? dynamic_cast<TMURGroupObject*>(view.GetNodeObject(treeNode)) : nullptr;
}

// The closing ")" node of a bracket holds nothing to open or close. A view that expands every
// node at once (the definitions preview, "*" on a node) reaches it all the same, and "-" can
// then collapse it: its caption and the bracketed part's state stay as they are.
bool IsClosingBracket(const TMURGroupObject* object)
{
    auto* bracketed = object && dynamic_cast<const TMURGroupBracket*>(object)
                          ? dynamic_cast<TMURGroupNode*>(object->Parent)
                          : nullptr;
    return bracketed && object == bracketed->CloseBracket();
}

} // namespace

void GroupTreeNodeCollapsing(TMUZObjectTreeSink& view, TMUZTreeNode* treeNode, bool allow)
{
    if (!allow)
        return;
    TMURGroupObject* object = GroupObjectOf(view, treeNode);
    if (!object || IsClosingBracket(object))
        return;
    // An opening bracket stands for the node it encloses, so both the caption and the flag come
    // from that node.
    if (dynamic_cast<TMURGroupBracket*>(object))
        object = object->Parent;
    if (!object)
        return;
    // A collapsed part shows its whole text in one line: the "(" over b, "and" and c becomes "b
    // and c". A value keeps its label, and just its flag changes.
    if (!dynamic_cast<TMURGroupVal*>(object))
        view.SetNodeText(treeNode, object->GetText());
    object->Expanded = 0;
}

void GroupTreeNodeExpanding(TMUBSurvey* survey, TMUZObjectTreeSink& view, TMUZTreeNode* treeNode,
                            bool allow)
{
    (void)survey;
    if (!allow)
        return;
    TMURGroupObject* object = GroupObjectOf(view, treeNode);
    if (!object || IsClosingBracket(object))
        return;
    // Undoes the collapse: the caption goes back to "(" and the flag is set on the enclosed node,
    // where AddToTree looks for it when the tree is built again.
    if (dynamic_cast<TMURGroupBracket*>(object)) {
        view.SetNodeText(treeNode, "(");
        if (object->Parent)
            object->Parent->Expanded = 1;
        return;
    }
    // While its children are visible, a leaf shows the question's name without the values, and a
    // node shows its operator word.
    if (auto* leaf = dynamic_cast<TMURGroupVar*>(object))
        view.SetNodeText(treeNode, leaf->Question ? leaf->Question->GetFullName() : std::string());
    else if (auto* node = dynamic_cast<TMURGroupNode*>(object))
        view.SetNodeText(treeNode, node->Operator->Name());
    object->Expanded = 1;
}

// Answers the first selected response, from the selected index downwards, that has numeric codes.
// With items 2 and 4 selected and codes just on 4, the search from 2 gives the response of 4. The
// object stays with the view's data; null means there is none.
TMUZResponse* FindSelectedCodedResponse(const TMURSelectListSink& view)
{
    const int start = view.SelectedIndex();
    if (start < 0)
        return nullptr;
    for (int i = start; i < view.ItemCount(); ++i) {
        if (!view.IsItemSelected(i))
            continue;
        auto* response = dynamic_cast<TMUZResponse*>(view.ItemData(i));
        if (response && response->NumericCodes)
            return response;
    }
    return nullptr;
}
