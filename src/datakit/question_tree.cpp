/*
 * Builds the question tree from the definition text and walks it for searching, selecting,
 * collecting and display. TMUZData::ReadData hands each "def" to ReadTreeBlock, which adds the new
 * object to its parent and then reads its body; TMUZModule::ReadBody calls ReadTreeBlock again, so
 * the recursion follows the nesting of the text. The root module is passed down unchanged because
 * identifiers are checked against the whole tree read so far. Tree views are filled by a similar
 * recursion that starts at the root's children, so the root itself gets no node.
 */
#include "datakit/question_tree.h"

#include "datakit/datakit_messages.h"
#include "datakit/read_helpers.h"
#include "deflang/def_scanner.h"
#include "framework/delphi.h"

#include <algorithm>

namespace {

// "def" stands here: reads a "module" or "question" block into a new child of the parent;
// any other block is reported and skipped.
void ReadTreeBlock(TMUVScanner& scanner, TMUZDataObject& parent, TMUZModule* root)
{
    const TQORTextPos defPos = scanner.Token()->StartPos();
    scanner.NextToken();
    // The level of the new block: the root's children are on the first.
    int depth = 0;
    // Counts the parent and its ancestors: a block inside a first-level module gets 2. Counting
    // stops as soon as the limit is passed, and refusing such a block here also bounds the
    // recursion between this function and ReadBody.
    for (const TMUZDataObject* p = &parent; p && depth <= MUVMaxBlockDepth; p = p->Parent())
        ++depth;
    if (depth > MUVMaxBlockDepth) {
        scanner.AddMsgAt(TMUVMsgError_NestedTooDeep, defPos);
        scanner.SkipDefinition(defPos);
        return;
    }
    TMUBSurveyBase* survey = parent.Survey();
    if (scanner.SkipKeyword("module")) {
        // The module joins the tree before its body is read: the depth count of blocks inside it
        // climbs through Parent(), and the search for equal identifiers starts at the root.
        auto* module = static_cast<TMUZModule*>(
            parent.AddChild(std::make_unique<TMUZModule>(survey, &parent)));
        module->ReadBody(scanner, defPos, root);
        return;
    }
    if (MUZKeyStandsHere(scanner, "question")) {
        // The word "question" is not consumed until an object exists. Without a survey, or when
        // the factory returns null, it is still the current token and the block is skipped as
        // unknown.
        std::unique_ptr<TMUZDataObject> question =
            survey ? survey->CreateQuestion(&parent) : nullptr;
        if (question) {
            scanner.NextToken();
            auto* added = static_cast<TMUZDataObject*>(parent.AddChild(std::move(question)));
            added->ReadBody(scanner, defPos, root);
            return;
        }
    }
    MUZSkipUnknownBlock(scanner, defPos);
}

// The first module of the tree, depth first, other than the given one with the identifier.
const TMUZSimpleDataObject* FindOtherModule(const TMUZDataObject& obj, const std::string& id,
                                            const TMUZSimpleDataObject* except)
{
    // The excepted object is only passed over itself; its children are still searched. The cast
    // keeps questions out, so a module may share its identifier with a question.
    if (&obj != except && dynamic_cast<const TMUZModule*>(&obj) && AnsiSameText(obj.ID, id))
        return &obj;
    if (const TMUZDataObjectList* children = obj.Children())
        for (int i = 0; i < children->Count(); ++i)
            if (auto* child = dynamic_cast<const TMUZDataObject*>(children->GetItem(i)))
                if (const TMUZSimpleDataObject* found = FindOtherModule(*child, id, except))
                    return found;
    return nullptr;
}

// Cuts the suffix (compared ignoring case) off the text; false when the text lacks it.
bool CutSuffix(std::string& text, const std::string& suffix)
{
    // Without this test the subtraction below would wrap around for a text shorter than the
    // suffix.
    if (text.size() < suffix.size())
        return false;
    if (!AnsiSameText(text.substr(text.size() - suffix.size()), suffix))
        return false;
    text.erase(text.size() - suffix.size());
    return true;
}

// Ends an update bracket of a tree view also when filling it fails.
class TTreeUpdateGuard {
public:
    explicit TTreeUpdateGuard(TMUZTreeViewSink& view) : View_(view) { View_.BeginUpdate(); }
    ~TTreeUpdateGuard() { View_.EndUpdate(); }
    TTreeUpdateGuard(const TTreeUpdateGuard&) = delete;
    TTreeUpdateGuard& operator=(const TTreeUpdateGuard&) = delete;

private:
    TMUZTreeViewSink& View_;
};

} // namespace

// ---------------------------------------------------------------------------------------
// TMUZModule

TMUZModule::TMUZModule(TMUBSurveyBase* survey, TMUZDataObject* parent)
    : TMUZDataObject(survey, parent)
{
    EnsureChildren();
}

std::unique_ptr<TQORObject> TMUZModule::CreateCopy() const
{
    auto copy = std::make_unique<TMUZModule>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    return copy;
}

TMUZTreeNode* TMUZModule::AddToTreeView(TMUZTreeViewSink& view, TMUZTreeNode* parentNode,
                                        bool expanded)
{
    TMUZTreeNode* node = view.AddNode(parentNode, GetName(), this);
    view.SetImageIndex(node, 0);
    view.SetSelectedIndex(node, 0);
    if (TMUZDataObjectList* children = Children())
        for (int i = 0; i < children->Count(); ++i)
            children->GetItem(i)->AddToTreeView(view, node, expanded);
    view.SetExpanded(node, expanded);
    return node;
}

TMUZTreeNode* TMUZModule::AddToTreeViewSelected(TMUZTreeViewSink& view, TMUZTreeNode* parentNode,
                                                const TQORObjectList& selection, bool expanded,
                                                bool whole)
{
    const bool selfSelected = selection.IndexOf(this) >= 0;
    if (whole && selfSelected)
        return AddToTreeView(view, parentNode, expanded);
    // A selected module with whole set has already returned, so this amounts to: go on when the
    // module itself or something below it is selected. Without whole, a selected module therefore
    // gets a node even if nothing below it is selected.
    if ((!selfSelected || whole) && !IsSelected(selection))
        return nullptr;
    TMUZTreeNode* node = view.AddNode(parentNode, GetName(), this);
    view.SetImageIndex(node, 0);
    view.SetSelectedIndex(node, 0);
    if (TMUZDataObjectList* children = Children())
        for (int i = 0; i < children->Count(); ++i)
            children->GetItem(i)->AddToTreeViewSelected(view, node, selection, expanded, whole);
    return node;
}

bool TMUZModule::IsSelected(const TQORObjectList& selection) const
{
    if (TMUZDataObjectList* children = Children())
        for (int i = 0; i < children->Count(); ++i) {
            const TMUZSimpleDataObject* child = children->GetItem(i);
            if (selection.IndexOf(child) >= 0 || child->IsSelected(selection))
                return true;
        }
    return false;
}

void TMUZModule::CollectByClass(const TMUZDataClassRef& cls, bool descendantsToo,
                                std::unique_ptr<TQORObjectList>& list) const
{
    // Created before the children are looked at, so the caller gets an empty list rather than null
    // when nothing matches. Nested calls append to the same list.
    if (!list)
        list = std::make_unique<TQORObjectList>(false);
    TMUZDataObjectList* children = Children();
    if (!children)
        return;
    for (int i = 0; i < children->Count(); ++i) {
        TMUZSimpleDataObject* child = children->GetItem(i);
        // A module that matches is added but not entered, so matching objects inside it are not
        // listed.
        if (cls.IsExactly(*child) || (descendantsToo && cls.Matches(*child)))
            list->AddRef(child);
        else if (auto* module = dynamic_cast<TMUZModule*>(child))
            module->CollectByClass(cls, descendantsToo, list);
    }
}

void TMUZModule::ReadBody(TMUVScanner& scanner, const TQORTextPos& pos, TMUZModule* root)
{
    (void)pos;
    // Every block ends with the check for its name, also when reading stops for good.
    auto checkName = [&] {
        if (Name.empty())
            scanner.AddMsgAt(TMUBError_NameNotDefined, MUZEndOfLastToken(scanner));
    };
    MUZReadBlockStatements(
        scanner,
        [&] {
            ReadTreeBlock(scanner, *this, root);
        },
        [&] {
            if (MUZKeyStandsHere(scanner, "id")) {
                std::string id;
                if (scanner.ReadIdentifier("id", id) && !id.empty()) {
                    // Kept in lower case, whereas a question keeps its identifier as written.
                    ID = AnsiLowerCase(id);
                    // Module identifiers are unique over the whole tree, whichever of two
                    // equal ones is read first.
                    if (root && FindOtherModule(*root, ID, this))
                        scanner.AddMsgAt(TMUBError_IDNotUnique, MUZStartOfLastToken(scanner));
                }
                // True also when the value was unusable, since the key itself belongs to this
                // block.
                return true;
            }
            if (MUZReadObjectTexts(scanner, *this))
                return true;
            return false;
        },
        checkName);
}

// ---------------------------------------------------------------------------------------
// TMUZData

TMUZData::TMUZData(TMUBSurveyBase* survey)
    : Root_(std::make_unique<TMUZModule>(survey, nullptr)), Survey_(survey)
{
}

TMUZData::~TMUZData() = default;

void TMUZData::ReadData(TMUVScanner& scanner, const TQORTextPos& pos)
{
    (void)pos;
    for (;;) {
        const TQORToken* token = scanner.Token();
        // Tested before the token kinds, as the end of the text would otherwise be taken for an
        // unknown key.
        if (MUZAtEndOfText(scanner)) {
            scanner.AddMsgAt(TQORMsg_FatalError_UnexpectedEOF, token->StartPos());
            return;
        }
        if (token->IsA(TMUVTokenDefStart)) {
            ReadTreeBlock(scanner, *Root_, Root_.get());
        } else if (token->IsA(TMUVTokenDefEnd)) {
            MUZReadBlockEnd(scanner);
            return;
        } else {
            scanner.AddMsgAt(TMUVMsgError_UnknownKey, token->StartPos());
            scanner.SkipStatement(true);
        }
    }
}

TMUZQuestion* TMUZData::FindQuestion(const std::string& qualifiedID, bool raiseOnOtherSurvey) const
{
    const std::string nameSpace = Survey_ ? Survey_->GetSurveyNamespace() : std::string();
    const std::string surveyID = Survey_ ? Survey_->GetSurveyID() : std::string();
    std::string id = qualifiedID;

    // Taken apart from the back: "q1@s@n" has "n" compared with the namespace and becomes "q1@s",
    // then "s" is compared with the survey identifier and "q1" remains. When raiseOnOtherSurvey is
    // not set, a part that differs is cut off all the same and the bare identifier is looked up in
    // this survey.
    if (std::count(id.begin(), id.end(), '@') == 2) {
        // question@survey@namespace
        for (const std::string* expected : {&nameSpace, &surveyID}) {
            const size_t at = id.rfind('@');
            if (!AnsiSameText(id.substr(at + 1), *expected) && raiseOnOtherSurvey)
                throw EMUZWrongSurveyException();
            id.erase(at);
        }
    } else if (CutSuffix(id, "." + nameSpace)) {
        // question.survey.namespace
        if (!CutSuffix(id, "." + surveyID) && raiseOnOtherSurvey)
            throw EMUZWrongSurveyException();
    }

    // A dotted "q1.s.n" has lost ".n" and then ".s" by now. An identifier that does not end in
    // this namespace, or has another number of "@" signs than two, arrives here uncut.
    TMUZSimpleDataObject* found = Root_->FindObject(QuestionClassRef(), id);
    return found ? found->AsQuestion() : nullptr;
}

void TMUZData::CollectGridQuestions(TQORObjectList& list, TMUZSimpleDataObject* obj)
{
    if (!obj)
        return;
    if (obj->IsGridQuestion())
        list.AddRef(obj);
    if (auto* dataObj = dynamic_cast<TMUZDataObject*>(obj))
        if (TMUZDataObjectList* children = dataObj->Children())
            for (int i = 0; i < children->Count(); ++i)
                CollectGridQuestions(list, children->GetItem(i));
}

void TMUZData::AddToTreeView(TMUZTreeViewSink& view, bool expanded) const
{
    view.UseDataImages();
    TMUZDataObjectList* children = Root_->Children();
    if (!children)
        return;
    TTreeUpdateGuard guard(view);
    for (int i = 0; i < children->Count(); ++i)
        children->GetItem(i)->AddToTreeView(view, nullptr, expanded);
}

void TMUZData::AddToTreeViewSelected(TMUZTreeViewSink& view, const TQORObjectList& selection,
                                     bool expanded, bool whole) const
{
    view.UseDataImages();
    TMUZDataObjectList* children = Root_->Children();
    if (!children)
        return;
    // Modules and questions without a selected part return null and add no node.
    for (int i = 0; i < children->Count(); ++i)
        children->GetItem(i)->AddToTreeViewSelected(view, nullptr, selection, expanded, whole);
}
