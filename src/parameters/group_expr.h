#pragma once
// Target-group expressions: a logical expression over answers. A question leaf selects the
// records whose answer to its question is one of its values (a response, optionally limited to
// a range of codes); operator nodes combine leaves and nodes with "and", "or" and "not".
//
// The tree:
// - TMURGroupNode: an operator and its children (leaves and nodes), which it owns. Edits move
//   children between nodes; freeing a node frees its sub-tree.
// - TMURGroupVar: a question leaf with its values (TMURGroupResponseList, owned).
// - TMURGroupValSingle / TMURGroupValCodeRange: one value of a leaf.
// - TMURGroupBracket: the placeholders that stand for "(" and ")" in tree views.
//
// TMURGroupExpr holds the root (null: all cases) and offers what a target group does with its
// expression: reading and writing the definition text, the display text, the edits of the
// group editor (each keeps the tree in its simplified shape, see Normalize), evaluation over
// the records of a record set and the tree-view presentation.
//
// Shape after Normalize: every node has at least its operator's minimum of children, except
// the root, which may be an "and" or "or" node with a single question leaf; a negation has
// exactly one child; every leaf has a question and at least one value. Nested nodes with the
// same operator are kept.
//
// Evaluation is three-valued per record: true, false or missing (the record did not answer a
// question that matters); a missing record is never a member.
#include "datakit/data_objects.h"
#include "deflang/code_lists.h"
#include "deflang/def_scanner.h"
#include "deflang/messages.h"
#include "framework/kernel.h"
#include "framework/objects.h"
#include "framework/random.h"
#include "parameters/expr_operators.h"

#include <cstdint>
#include <memory>
#include <string>

class TMUBRecset;
class TMUBResponseList;
class TMUBSurvey;
class TMURGroupNode;
class TMURGroupVar;
class TMUZQuestion;
class TMUZResponse;

// The deepest nesting of an expression that its reader accepts: the most "not" and "(" that
// its text puts around one place. The editing operations keep every expression within it, so
// that what the editor builds reads back.
inline constexpr int MURExprMaxDepth = MUVMaxBlockDepth;

// An expression nested deeper than MURExprMaxDepth ("not" and brackets); it is refused.
QOR_MSG_CLASS(TMURMsgError_ExprNestedTooDeep, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Wyrażenie zagnieżdżone zbyt głęboko.<ENU>Expression nested too deeply.");

// ---------------------------------------------------------------------------------------
// List views

// The group editor's list of responses, several of which can be selected.
class TMURSelectListSink {
public:
    virtual ~TMURSelectListSink() = default;
    virtual int ItemCount() const = 0;
    // The selected item (the first of several); -1 when none is.
    virtual int SelectedIndex() const = 0;
    virtual bool IsItemSelected(int index) const = 0;
    virtual TMUZSimpleDataObject* ItemData(int index) const = 0;
};

// From the selected item down, the first selected item whose data is a response with numeric
// codes (whose values a code range can limit); null when there is none.
TMUZResponse* FindSelectedCodedResponse(const TMURSelectListSink& view);

// ---------------------------------------------------------------------------------------
// Expression objects

class TMURGroupObject : public TQORObject {
public:
    TMURGroupObject(TMURGroupObject* parent, TMUBSurvey* survey)
        : Parent(parent), Survey(survey) {}

    virtual bool CanDelete() const { return true; }
    virtual bool AllowNegation() const { return true; }
    virtual bool IsNode() const { return false; }
    virtual bool IsVar() const { return false; }
    // The text shown to the user; empty here.
    virtual std::string GetText() const { return {}; }
    // Appends the definition-text form; nothing here.
    virtual void WriteExpr(std::string& out) const { (void)out; }

    // 1 when created; the tree presentation keeps it in step with the tree node.
    std::uint8_t Expanded = 1;
    // Not owned. For a node or a leaf the node holding it (null for the root); for a value
    // its leaf; for a bracket placeholder the bracketed node.
    TMURGroupObject* Parent;
    // Not owned.
    TMUBSurvey* Survey;
};

// A value of a question leaf.
class TMURGroupVal : public TMURGroupObject {
public:
    using TMURGroupObject::TMURGroupObject;

    bool AllowNegation() const override { return false; }
    // The caption of the value in tree views.
    virtual std::string AsLabel() const { return AsString(); }
    virtual std::string AsString() const = 0;
    // A new response the caller owns that selects what the value selects.
    virtual std::unique_ptr<TMUZResponse> GetResponse() const = 0;
};

// One response of the leaf's question.
class TMURGroupValSingle : public TMURGroupVal {
public:
    TMURGroupValSingle(TMURGroupObject* parent, TMUBSurvey* survey, TMUZResponse* response)
        : TMURGroupVal(parent, survey), Response(response) {}

    std::unique_ptr<TQORObject> CreateCopy() const override;
    // The response's full name in the survey's language.
    std::string GetText() const override;
    // The response's identifier.
    void WriteExpr(std::string& out) const override;
    std::string AsLabel() const override;
    // The response's code value ("%g").
    std::string AsString() const override;
    // A copy of the response.
    std::unique_ptr<TMUZResponse> GetResponse() const override;

    // Not owned; a response of the leaf's question.
    TMUZResponse* Response;
};

// A response limited to a list of codes: "response in [codes]".
class TMURGroupValCodeRange : public TMURGroupValSingle {
public:
    TMURGroupValCodeRange(TMURGroupObject* parent, TMUBSurvey* survey, TMUZResponse* response,
                          std::unique_ptr<TMUVCodeList> codes)
        : TMURGroupValSingle(parent, survey, response), Codes(std::move(codes)) {}

    std::unique_ptr<TQORObject> CreateCopy() const override;
    // The name, " in [", the codes as shown and "]".
    std::string GetText() const override;
    // The identifier, " in [", the codes as written in definitions and "]".
    void WriteExpr(std::string& out) const override;
    // "name: [codes]", or "[codes]" without a name; empty without response or codes.
    std::string AsLabel() const override;
    // The codes as shown.
    std::string AsString() const override;
    // A copy of the response whose range codes are the value's codes (its numeric codes stay).
    std::unique_ptr<TMUZResponse> GetResponse() const override;

    std::unique_ptr<TMUVCodeList> Codes;
};

// The values of one question leaf; owns them.
class TMURGroupResponseList : public TQORTypedList<TMURGroupVal> {
public:
    TMURGroupResponseList(TMURGroupVar* leaf, TMUBSurvey* survey)
        : TQORTypedList<TMURGroupVal>(true), Leaf(leaf), Survey(survey) {}

    // Copies of the values with both references; the leaf's copy re-points them.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    TMURGroupValSingle* AddSingle(TMUZResponse* response);
    TMURGroupValCodeRange* AddCodeRange(TMUZResponse* response, std::unique_ptr<TMUVCodeList> codes);
    // A code-range value whose list holds the one code.
    TMURGroupValCodeRange* AddSingleCode(TMUZResponse* response, double code);
    TMURGroupValSingle* InsertSingle(int index, TMUZResponse* response);
    TMURGroupValCodeRange* InsertCodeRange(int index, TMUZResponse* response,
                                           std::unique_ptr<TMUVCodeList> codes);
    TMURGroupVal* GetVal(int index) const { return Item(index); }
    // Some value refers to the response.
    bool ContainsResponse(const TMUZResponse* response) const;
    // A new response list of the survey, owned by the caller, holding every value's
    // GetResponse in order.
    std::unique_ptr<TMUBResponseList> GetResponses() const;
    // The values' display texts joined by ", ".
    std::string GetText() const;
    // The values' definition texts joined by ", ".
    void WriteExpr(std::string& out) const;

    // Not owned.
    TMURGroupVar* Leaf;
    TMUBSurvey* Survey;
};

// A question leaf: "question = value" or "question in [value, value...]".
class TMURGroupVar : public TMURGroupObject {
public:
    // With an empty value list.
    TMURGroupVar(TMURGroupObject* parent, TMUBSurvey* survey);

    // A copy with copies of the values, which point at the copy.
    std::unique_ptr<TQORObject> CreateCopy() const override;
    bool IsVar() const override { return true; }
    // The question's full name, " = " or " in [", the values' texts (and "]").
    std::string GetText() const override;
    // The same with identifiers.
    void WriteExpr(std::string& out) const override;

    // A node with the question's name and one node per value under it.
    void AddToTree(TMUZObjectTreeSink& view, TMUZTreeNode* treeNode);

    // A leaf for the question with random values (test runs).
    static std::unique_ptr<TMURGroupVar> CreateRandom(TMURGroupObject* parent, TMUZQuestion* question,
                                                      TMUBSurvey* survey,
                                                      TQORRandGen& gen = GetDefaultRandGen());

    // Not owned.
    TMUZQuestion* Question = nullptr;
    std::unique_ptr<TMURGroupResponseList> Values;
};

// A bracket placeholder of tree views; its parent is the bracketed node.
class TMURGroupBracket : public TMURGroupObject {
public:
    using TMURGroupObject::TMURGroupObject;
    bool CanDelete() const override { return false; }
    bool AllowNegation() const override { return false; }
};

// The children of an operator node; owns them. Adding sets the item's parent to the node.
class TMURChildrenList : public TQORTypedList<TMURGroupObject> {
public:
    explicit TMURChildrenList(TMURGroupNode* node) : TQORTypedList<TMURGroupObject>(true), Node(node) {}

    TMURGroupObject* Add(std::unique_ptr<TMURGroupObject> item);
    TMURGroupObject* Insert(int index, std::unique_ptr<TMURGroupObject> item);
    // Removes the item without freeing it.
    std::unique_ptr<TMURGroupObject> ExtractItem(const TMURGroupObject* item);
    // Replaces the item (freed) by another; the old item's index. The new item's parent is
    // the node.
    void Replace(const TMURGroupObject* item, std::unique_ptr<TMURGroupObject> by);

    TMURGroupNode* Node;
};

class TMURGroupNode : public TMURGroupObject {
public:
    TMURGroupNode(TMURGroupObject* parent, const TMUZExprOperator* op, TMUBSurvey* survey);

    // A copy of the leaves and nodes with the same operator; brackets are not copied.
    std::unique_ptr<TQORObject> CreateCopy() const override;
    bool IsNode() const override { return true; }
    // As WriteExpr with the operator's display name and the leaves' display texts.
    std::string GetText() const override;
    // The children joined by the operator; a child node with more than one child is put
    // between "(" and ")".
    void WriteExpr(std::string& out) const override;

    // Adds the node's content under the tree node (see the .cpp).
    void AddToTree(TMUZObjectTreeSink& view, TMUZTreeNode* treeNode);

    // The child at the index as a node or a leaf (null when it is the other kind).
    TMURGroupNode* NodeAt(int index) const;
    TMURGroupVar* VarAt(int index) const;
    int Count() const { return Children.Count(); }
    bool IsNegation() const { return Operator == OpNot(); }

    // The placeholders of this node's brackets, created on first need.
    TMURGroupBracket* OpenBracket();
    TMURGroupBracket* CloseBracket();

    // A random node under the parent with random leaves over the questions (test runs).
    static std::unique_ptr<TMURGroupNode> CreateRandom(TMURGroupNode* parent,
                                                       const TQORObjectList& questions,
                                                       TMUBSurvey* survey,
                                                       TQORRandGen& gen = GetDefaultRandGen());

    TMURChildrenList Children;
    const TMUZExprOperator* Operator;

private:
    std::unique_ptr<TMURGroupBracket> OpenBracket_;
    std::unique_ptr<TMURGroupBracket> CloseBracket_;
};

// ---------------------------------------------------------------------------------------
// The expression of a target group

class TMURGroupExpr {
public:
    explicit TMURGroupExpr(TMUBSurvey* survey = nullptr) : Survey(survey) {}
    TMURGroupExpr(const TMURGroupExpr& other);
    TMURGroupExpr& operator=(const TMURGroupExpr& other);

    // Null: all cases.
    TMURGroupNode* Root() const { return Root_.get(); }
    void SetRoot(std::unique_ptr<TMURGroupNode> root);
    void Clear() { Root_.reset(); }

    // Reads "all" (all cases) or an expression up to the token after it; the old root goes
    // first. Questions and responses that the survey lacks are reported and left out; the
    // tree is normalised. An expression nested deeper than MURExprMaxDepth is reported,
    // skipped up to the ";" and leaves all cases: then false.
    bool ReadExpr(TMUVScanner& scanner, TMUBSurvey* survey);
    // The "expr" statement of a target group: false when the key "expr" is not next. After
    // the expression a stray "(" is skipped with the token after it and a ")"; then ";" is
    // expected (reported, not skipped).
    bool ReadExprStatement(TMUVScanner& scanner);
    // The expression's definition text; empty for all cases.
    std::string GetExprText() const;
    // "expr = <expression>;" or "expr = all;" at the indentation.
    void WriteExprStatement(std::string& out, int indent) const;
    // The display text; empty for all cases.
    std::string GetText() const;

    // Adds the leaf under an operator: to the given node, else to the anchor's node, else to
    // the root; a node with another operator is split (see the .cpp). Does not normalise.
    // False when nothing was added: without a leaf or an operator, or when the expression
    // would be nested deeper than MURExprMaxDepth; then the expression stays as it was, the
    // leaf is freed and TMURMsgError_ExprNestedTooDeep goes to the messages (when given).
    bool AddVar(std::unique_ptr<TMURGroupVar> leaf, const TMUZExprOperator* op,
                TMURGroupObject* anchor = nullptr, TMURGroupNode* node = nullptr,
                TQORMsgList* messages = nullptr);
    // Removes a value, leaf or node (nothing for null or what cannot be deleted); a leaf
    // left without values goes too. With normalize the parent node is normalised.
    void DeleteObject(TMURGroupObject* object, bool normalize);
    // Wraps a leaf or node in a negation, then normalises from the root. False when nothing
    // was negated: for null, what cannot be negated or is not in the expression, or when the
    // expression would be nested deeper than MURExprMaxDepth (reported as AddVar does).
    bool Negate(TMURGroupObject* object, TQORMsgList* messages = nullptr);
    // Simplifies the tree from the node into the shape described above.
    void Normalize(TMURGroupNode* node);
    // The node whose children hold the object (depth first from the root); null for the
    // root and for objects not in the tree.
    TMURGroupNode* FindParentNode(const TMURGroupObject* object) const;

    // Fills membership (1: the record satisfies the node) and missing (1: its value is
    // missing where it matters) for every record of the record set.
    void EvaluateNode(const TMURGroupNode& node, TDynByteArr& membership, TDynByteArr& missing,
                      TMUBRecset& recset) const;
    // EvaluateNode of the root; false (nothing filled) without a root.
    bool EvaluateRoot(TDynByteArr& membership, TDynByteArr& missing, TMUBRecset& recset) const;

    // The root's content under the tree node.
    void AddToTree(TMUZObjectTreeSink& view, TMUZTreeNode* treeNode) const;

    // A random expression over the questions, normalised (test runs).
    void CreateRandom(const TQORObjectList& questions, TQORRandGen& gen = GetDefaultRandGen());

    TMUBSurvey* Survey;

private:
    // The edits themselves, without the depth check.
    void AddVarUnchecked(std::unique_ptr<TMURGroupVar> leaf, const TMUZExprOperator* op,
                         TMURGroupObject* anchor, TMURGroupNode* node);
    void NegateUnchecked(TMURGroupObject* object);
    // The object of this expression at the place the object has in the other expression (a
    // copy of this one); false when the object is not a node or leaf of the other.
    bool FindCounterpart(const TMURGroupExpr& other, const TMURGroupObject* object,
                         TMURGroupObject*& counterpart) const;
    // False, with TMURMsgError_ExprNestedTooDeep in the messages, when the expression is
    // nested deeper than MURExprMaxDepth.
    bool CheckDepth(TQORMsgList* messages) const;
    // Returns the node to continue with (see the .cpp).
    TMURGroupNode* NormalizeStep(TMURGroupNode* node);
    // Runs the steps from the node until they end or reach stop; whether stop was reached.
    bool NormalizeUntil(TMURGroupNode* node, const TMURGroupNode* stop);
    // Removes a leaf or node from its parent (or the root) and frees it; the parent.
    TMURGroupNode* Unlink(TMURGroupObject* object);

    std::unique_ptr<TMURGroupNode> Root_;
};

// The tree-view hooks of the group editor: on collapse a leaf, bracket or operator node shows
// its whole text, on expand its short caption; both keep the expanded flags in step. Nothing
// unless allow is set.
void GroupTreeNodeCollapsing(TMUZObjectTreeSink& view, TMUZTreeNode* treeNode, bool allow);
void GroupTreeNodeExpanding(TMUBSurvey* survey, TMUZObjectTreeSink& view, TMUZTreeNode* treeNode,
                            bool allow);
