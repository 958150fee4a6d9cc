/*
 * Turns the chosen survey questions, or one response axis of a question, into the columns or rows
 * of a table parameter. Both parameter classes flatten response lists into a list of items, then
 * derive sizes, labels and result elements from a position in that list. The list is rebuilt on
 * each call, so a position only has meaning together with the flags it was counted with. A split
 * question parameter hands these calls to an axis parameter it keeps for the first axis, while
 * further axes get parameters of their own, placed after it in the owner list. Objects that
 * callers may still point at are set aside instead of freed.
 */
#include "parameters/question_par.h"

#include "datakit/datakit_messages.h"
#include "datakit/question_tree.h"
#include "datakit/read_helpers.h"
#include "datakit/responses.h"
#include "datakit/survey.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/delphi.h"
#include "framework/lang.h"
#include "framework/random.h"
#include "parameters/par_list.h"
#include "parameters/user_def.h"

#include <algorithm>

// The number is formatted with the language manager's settings, so its decimal sign follows them:
// "Age" with 2 gives "Age [2]".
std::string AppendValueInBrackets(const std::string& text, double value)
{
    return text + " [" + Format("%g", {value}, GetLangManager().FormatSettings()) + "]";
}

namespace {

using TItems = std::vector<TMURQuestionItem>;

// The items of a response list, nested lists walked in order: a response takes part when it
// is shown for the flags, and gives one item per distinct value when it has a value list and
// the listed flag is on, else one item.
void CollectItems(TMUZQuestion* question, const TMUBResponseList& responses, bool listed, bool groupHeads,
                  TItems& items)
{
    for (int i = 0; i < responses.GetCount(); ++i) {
        TMUZSimpleDataObject* item = responses.GetItem(i);
        if (const auto* nested = dynamic_cast<const TMUBResponseList*>(item)) {
            // The nested items go straight into the same vector, so the indexes run on without a
            // gap across the levels.
            CollectItems(question, *nested, listed, groupHeads, items);
            continue;
        }
        auto* response = dynamic_cast<TMUZResponse*>(item);
        // Entries that are neither a list nor a response, and responses hidden for these flags,
        // take no index at all.
        if (!response || !response->IsShown(listed, groupHeads))
            continue;
        // A response with three distinct values gives the value indexes 0, 1 and 2; one with no
        // distinct values gives no item here.
        if (listed && response->NumericCodes) {
            const int count = response->GetDistinctValueCount();
            for (int j = 0; j < count; ++j)
                items.push_back({question, response, j});
        } else {
            // The index -1 marks an item that stands for the whole response; later code tests for
            // ValueIndex >= 0 to tell the two kinds apart.
            items.push_back({question, response, -1});
        }
    }
}

// The value of a value-list item.
double ItemValue(const TMURQuestionItem& item)
{
    // The 0.0 for a missing list or an index out of range looks the same as a real value of 0, so
    // callers test ValueIndex first.
    const TDynDoubleArr* values = item.Response->GetDistinctValues();
    return values && item.ValueIndex >= 0 && item.ValueIndex < static_cast<int>(values->size())
               ? (*values)[static_cast<std::size_t>(item.ValueIndex)]
               : 0.0;
}

// Builds the element through the registered factory: a value-list item goes to CreateVarValCode, a
// whole response to CreateVarVal. The result is null when the factory has no such function, so
// callers must accept null. The axis is null when the element belongs to an unsplit question.
std::unique_ptr<TMURResElemBasic> ItemElem(TMUBSurvey* survey, const TMURQuestionItem& item, TMUZResponseAxis* axis,
                                           int index, TMURPar* par)
{
    const TMURResElemFactory& factory = GetResElemFactory();
    if (item.ValueIndex >= 0) {
        if (!factory.CreateVarValCode)
            return nullptr;
        // The flag is true for the first value of a response only, which lets the element tell
        // where a new response begins.
        return factory.CreateVarValCode(survey, item.ValueIndex == 0, ItemValue(item), item.Response, axis,
                                        item.Question, index, par);
    }
    return factory.CreateVarVal ? factory.CreateVarVal(survey, item.Response, axis, item.Question, index, par)
                                : nullptr;
}

// Makes the element for a heading row, which stands for the question or axis as a whole; null when
// no CreateVar function is registered.
std::unique_ptr<TMURResElemBasic> HeadingElem(TMUBSurvey* survey, TMUZResponseAxis* axis, TMUZQuestion* question,
                                              int index, TMURPar* par)
{
    const auto& create = GetResElemFactory().CreateVar;
    return create ? create(survey, axis, question, index, par) : nullptr;
}

// The grid label of an item.
std::string GridItemLabel(const TMURQuestionItem& item, bool listed, bool codes, bool groupHeads, bool emptyGroupCheck,
                          int columnGroupCount)
{
    // Only the listed form knows single values, so ValueIndex is passed on here alone; the other
    // form asks for the group caption with the given number of column groups.
    if (listed)
        return item.Response->GetCaptionWithCode(groupHeads, codes, emptyGroupCheck, item.ValueIndex);
    std::string caption;
    item.Response->GetGroupCaption(columnGroupCount, codes, caption);
    return caption;
}

// "prefix: response" (the prefix alone for a response without a name), with the value of a
// value-list item in brackets.
std::string OneDimLabel(const std::string& prefix, const TMURQuestionItem& item)
{
    // With the prefix "Q1", a response "Age" and the value 25 the label is "Q1: Age [25]"; with an
    // empty response name it is "Q1 [25]".
    const std::string name = item.Response->GetFullName();
    std::string label = name.empty() ? prefix : prefix + ": " + name;
    if (item.ValueIndex >= 0)
        label = AppendValueInBrackets(label, ItemValue(item));
    return label;
}

// The sign is tested before the cast to size_t that callers make, where a negative index would
// turn into a huge one.
bool Valid(int index, const TItems& items) { return index >= 0 && index < static_cast<int>(items.size()); }

} // namespace

// ---------------------------------------------------------------------------------------
// Response-axis parameter

QOR_PAR_OBJECT_IMPL(TMURParDefResponseAxis, TMURPar)

TMURParDefResponseAxis::TMURParDefResponseAxis(TMUBSurvey* survey) : TMURPar(survey) {}

void TMURParDefResponseAxis::CopyFrom(const TMURRWObject& source)
{
    // The source must be a parameter of this same class, as the cast below is unchecked. Only the
    // pointer to the axis is taken, so both parameters then refer to one axis object.
    TMURPar::CopyFrom(source);
    Axis = static_cast<const TMURParDefResponseAxis&>(source).Axis;
}

std::string TMURParDefResponseAxis::GetKindName() const { return Axis ? Axis->GetName() : std::string(); }

std::string TMURParDefResponseAxis::GetLongCaption() const
{
    // Gives "parent - axis", or the axis name alone when there is no parent or its caption is
    // empty.
    const std::string parent = ParentPar ? ParentPar->GetCaption() : std::string();
    const std::string axis = Axis ? Axis->GetName() : std::string();
    return parent.empty() ? axis : parent + " - " + axis;
}

bool TMURParDefResponseAxis::IsGroupHeader(int index, bool listed, bool expansion, bool groupHeads) const
{
    (void)listed;
    (void)expansion;
    (void)groupHeads;
    // The index counts rows of the swapped layout, where row 0 is the axis heading and the items
    // start at row 1.
    return Axis && index == 0;
}

TMUZQuestion* TMURParDefResponseAxis::AxisQuestion() const
{
    // The question is found through the axis's parent and not through ParentPar, so the two can
    // differ after the parent has been given another question.
    return Axis ? dynamic_cast<TMUZQuestion*>(Axis->Parent()) : nullptr;
}

int TMURParDefResponseAxis::GetAxisIndex() const
{
    TMUZQuestion* question = AxisQuestion();
    // The position of the axis within its question, or -1 when there is no axis or its parent is
    // not a question.
    return question ? question->Axes().IndexOf(Axis) : -1;
}

std::string TMURParDefResponseAxis::GetAxisLabel() const
{
    TMUZQuestion* question = AxisQuestion();
    const std::string name = question ? question->GetName() : std::string();
    return name + " - " + (Axis ? Axis->GetName() : std::string());
}

// Relies on OwnerList being set and on the question parameter having been read before, since the
// id is looked up among that question's axes.
void TMURParDefResponseAxis::ReadBody(TMUVScanner& scanner, TMUBSurvey* survey)
{
    (void)survey;
    MUZReadBlockStatements(
        scanner, [&] { MUZSkipUnknownDef(scanner); },
        [&] {
            // The keys shared by parameters are tried first; the callback returns true once a
            // statement has been dealt with, and false when the key is not known here.
            if (ReadKey(scanner))
                return true;
            if (!scanner.ReadKeyAssign("id"))
                return false;
            std::string id;
            if (scanner.ParseIdentifier(id))
                scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, true);
            // The axis belongs to the last question parameter before it; without an owner
            // list, or when that parameter is not split, it keeps no axis.
            Axis = nullptr;
            TMURParDefQuestions* questions = nullptr;
            // The search runs from the end of the list, so the nearest question parameter wins
            // when there are several.
            if (OwnerList)
                for (int i = OwnerList->Count() - 1; i >= 0 && !questions; --i)
                    questions = dynamic_cast<TMURParDefQuestions*>(OwnerList->GetPar(i));
            // This getter also clears a split flag that cannot be met, and a true result means
            // there is exactly one question, which front() below depends on.
            if (questions && questions->GetSplitResponseAxes()) {
                ParentPar = questions;
                Axis = questions->Questions.front()->Axes().FindByID(id);
            }
            return true;
        });
}

void TMURParDefResponseAxis::WriteBody(std::string& out, int indent) const
{
    TMURPar::WriteBody(out, indent);
    // Only the axis id is written, not the question it belongs to. Reading recovers the question
    // from the order of the list, so this parameter must stay behind its question parameter.
    if (Axis)
        WriteDefIdentifier(out, indent, "id", "", Axis->GetID());
}

namespace {

TItems AxisItems(const TMURParDefResponseAxis& par, bool listed, bool groupHeads)
{
    TItems items;
    // Without an axis the list stays empty, which makes the index checks in the callers fail and
    // return their empty results.
    if (par.Axis)
        CollectItems(par.AxisQuestion(), par.Axis->Responses(), listed, groupHeads, items);
    return items;
}

// Whether the user question is a copy of the other (the question's copy constructor): the
// same definition and version, the same name, and responses that share their groups.
bool IsCopyOfUserQuestion(const TMUZQuestion& copy, const TMUZQuestion& original)
{
    const auto* a = dynamic_cast<const TMURUserDefQuestion*>(&copy);
    const auto* b = dynamic_cast<const TMURUserDefQuestion*>(&original);
    // Name and response count are compared besides the two identifiers, so a renamed question no
    // longer counts as a copy.
    if (!a || !b || a->DefGuid != b->DefGuid || a->VerGuid != b->VerGuid || a->Name != b->Name ||
        a->Responses().GetCount() != b->Responses().GetCount())
        return false;
    for (int i = 0; i < a->Responses().GetCount(); ++i) {
        const auto* ra = dynamic_cast<const TMURUserDefResponse*>(a->Responses().GetResponse(i));
        const auto* rb = dynamic_cast<const TMURUserDefResponse*>(b->Responses().GetResponse(i));
        // Groups are compared by address: a copy shares them with its original, whereas a question
        // read anew from text with equal content has other group objects. A response without a
        // group rules out a match.
        if (!ra || !rb || !ra->Group || ra->Group != rb->Group)
            return false;
    }
    return true;
}

} // namespace

TMURItemDims TMURParDefResponseAxis::GetItemDims(bool listed, bool groupHeads, bool expansion) const
{
    (void)expansion;
    if (!Axis)
        return {0, 0};
    // X runs over the items and Y over two rows, the heading and the item labels: four items give
    // {4, 2}.
    return {static_cast<std::int32_t>(AxisItems(*this, listed, groupHeads).size()), 2};
}

TMURItemDims TMURParDefResponseAxis::GetItemDimsSwapped(const TMURItemFlags& flags) const
{
    if (!Axis)
        return {0, 0};
    // The swapped layout is one column with the heading on top: four items give {1, 5}.
    return {1, static_cast<std::int32_t>(AxisItems(*this, flags.Listed, flags.GroupHeads).size()) + 1};
}

std::unique_ptr<TMURResElemBasic> TMURParDefResponseAxis::CreateResElem(TMURItemPos pos, bool listed, bool expansion,
                                                                       bool groupHeads)
{
    (void)expansion;
    const TItems items = AxisItems(*this, listed, groupHeads);
    // Row 0 holds the heading and has no element in this layout; an element is made for Y of 1 or
    // more.
    if (pos.Y <= 0 || !Valid(pos.X, items))
        return nullptr;
    return ItemElem(Survey(), items[static_cast<std::size_t>(pos.X)], Axis, pos.X, this);
}

std::unique_ptr<TMURResElemBasic> TMURParDefResponseAxis::CreateResElemAt(int index)
{
    // The one-dimensional methods all use listed on and group heads off. GetCount, CreateResElemAt
    // and GetItemLabelAt must keep the same pair, or an index would mean different items in each.
    const TItems items = AxisItems(*this, true, false);
    if (!Valid(index, items))
        return nullptr;
    return ItemElem(Survey(), items[static_cast<std::size_t>(index)], Axis, index, this);
}

std::unique_ptr<TMURResElemBasic> TMURParDefResponseAxis::CreateResElemSwapped(TMURItemPos pos,
                                                                              const TMURItemFlags& flags)
{
    if (!Axis)
        return nullptr;
    if (pos.Y == 0)
        return HeadingElem(Survey(), Axis, AxisQuestion(), 0, this);
    const TItems items = AxisItems(*this, flags.Listed, flags.GroupHeads);
    // Row 0 is the heading, so row 3 is item 2; the element also gets this item index and not the
    // row.
    if (!Valid(pos.Y - 1, items))
        return nullptr;
    return ItemElem(Survey(), items[static_cast<std::size_t>(pos.Y - 1)], Axis, pos.Y - 1, this);
}

int TMURParDefResponseAxis::GetCount() const { return static_cast<int>(AxisItems(*this, true, false).size()); }

std::string TMURParDefResponseAxis::GetItemLabel(TMURItemPos pos, bool listed, bool codes, bool labelOption,
                                                 bool expansion, bool groupHeads) const
{
    (void)labelOption;
    (void)expansion;
    if (!Axis)
        return {};
    // The heading is given for the first column only and is empty for the others, so that it does
    // not repeat over each item.
    if (pos.Y == 0)
        return pos.X == 0 ? GetAxisLabel() : std::string();
    const TItems items = AxisItems(*this, listed, groupHeads);
    if (!Valid(pos.X, items))
        return {};
    return GridItemLabel(items[static_cast<std::size_t>(pos.X)], listed, codes, groupHeads, false,
                         Axis->Responses().GetColumnGroupCount());
}

std::string TMURParDefResponseAxis::GetItemLabelAt(int index) const
{
    const TItems items = AxisItems(*this, true, false);
    if (!Valid(index, items))
        return {};
    return OneDimLabel(GetAxisLabel(), items[static_cast<std::size_t>(index)]);
}

std::string TMURParDefResponseAxis::GetItemLabelSwapped(TMURItemPos pos, const TMURItemFlags& flags) const
{
    if (!Axis)
        return {};
    if (pos.Y == 0)
        return GetAxisLabel();
    const TItems items = AxisItems(*this, flags.Listed, flags.GroupHeads);
    if (!Valid(pos.Y - 1, items))
        return {};
    return GridItemLabel(items[static_cast<std::size_t>(pos.Y - 1)], flags.Listed, flags.Codes, flags.GroupHeads,
                         false, Axis->Responses().GetColumnGroupCount());
}

// ---------------------------------------------------------------------------------------
// Question parameter

QOR_PAR_OBJECT_IMPL(TMURParDefQuestions, TMURPar)

TMURParDefQuestions::TMURParDefQuestions(TMUBSurvey* survey) : TMURPar(survey) {}

TMURParDefQuestions::~TMURParDefQuestions() = default;

std::string TMURParDefQuestions::GetKindName() const { return Tr("<PLK>Pytania<ENU>Questions"); }

// Sets the current axis parameter aside instead of freeing it, because elements created through it
// were given its address. The move leaves OwnAxisPar_ null, so the next OwnAxisPar call for a
// split question builds a new one.
void TMURParDefQuestions::RetireOwnAxisPar() const
{
    if (OwnAxisPar_)
        RetiredAxisPars_.push_back(std::move(OwnAxisPar_));
}

// Tells whether the parameter is one this object keeps for itself, current or set aside, as
// opposed to an axis parameter that stands in the owner list.
bool TMURParDefQuestions::HoldsAxisPar(const TMURPar* par) const
{
    if (!par)
        return false;
    if (par == OwnAxisPar_.get())
        return true;
    return std::any_of(RetiredAxisPars_.begin(), RetiredAxisPars_.end(),
                       [&](const std::unique_ptr<TMURParDefResponseAxis>& own) { return own.get() == par; });
}

// Questions set aside by CopyFrom count too, since pointers to them may still be in use.
bool TMURParDefQuestions::HoldsUserQuestion(const TMUZQuestion* question) const
{
    return question && (UserQuestions.IndexOf(question) >= 0 || RetiredUserQuestions_.IndexOf(question) >= 0);
}

void TMURParDefQuestions::CopyFrom(const TMURRWObject& source)
{
    TMURPar::CopyFrom(source);
    const auto& other = static_cast<const TMURParDefQuestions&>(source);
    // The inline questions are copied and the chosen list points at the copies. Assigned
    // back from a working copy, an inline question that is a copy of one of ours keeps ours,
    // so that the tables' elements, sort keys and chart selectors go on finding it; ours that
    // are no longer chosen are kept aside rather than freed, for the pointers that remain.
    std::vector<std::unique_ptr<TMUZQuestion>> previous;
    // Extract hands over ownership, so this empties UserQuestions while the questions themselves
    // live on in the local vector.
    while (UserQuestions.Count() > 0)
        previous.emplace_back(static_cast<TMUZQuestion*>(UserQuestions.Extract(0).release()));
    Questions.clear();
    for (TMUZQuestion* question : other.Questions) {
        const int inlineIndex = other.UserQuestions.IndexOf(question);
        if (inlineIndex >= 0) {
            std::unique_ptr<TMUZQuestion> kept;
            // A matched question is moved out and leaves a null entry, which the test on own
            // skips. Two equal copies in the source therefore match two different questions of
            // ours, not the same one twice.
            for (std::unique_ptr<TMUZQuestion>& own : previous)
                if (own && IsCopyOfUserQuestion(*question, *own)) {
                    kept = std::move(own);
                    break;
                }
            if (!kept)
                kept = CopyObject(*question);
            // The raw pointer must be taken before the move on the next line leaves kept empty.
            Questions.push_back(kept.get());
            UserQuestions.AddNew(std::move(kept));
        } else {
            // A question that is not inline is not owned by either parameter, so the pointer is
            // shared.
            Questions.push_back(question);
        }
    }
    for (std::unique_ptr<TMUZQuestion>& own : previous)
        if (own)
            RetiredUserQuestions_.AddNew(std::move(own));
    GridOnly = other.GridOnly;
    // The axis parameter may point into a question that has just been replaced, so it is set aside
    // before the split is decided again.
    RetireOwnAxisPar();
    // This has to follow the filling of Questions, because the flag is accepted only when the new
    // list allows a split.
    SetSplitResponseAxes(other.IsSplit());
}

bool TMURParDefQuestions::IsSplitPossible() const
{
    // A split needs exactly one question with at least two axes; with two questions, or one
    // question with a single axis, it is refused.
    return Questions.size() == 1 && Questions.front() && Questions.front()->Axes().Count() > 1;
}

bool TMURParDefQuestions::GetSplitResponseAxes()
{
    // The getter writes its result back. Once a second question has made the split impossible and
    // this was called, removing that question does not bring the split back.
    SplitResponseAxes = SplitResponseAxes && IsSplitPossible();
    return SplitResponseAxes;
}

bool TMURParDefQuestions::SetSplitResponseAxes(bool value)
{
    // The result tells the caller whether the request was accepted, which can be false even when
    // true was asked for.
    SplitResponseAxes = value && IsSplitPossible();
    return SplitResponseAxes;
}

// Returns the parameter that serves the first axis, or null when not split, which is how the item
// methods below choose between handing over and working themselves. It is built on demand from
// const methods, so repeated calls give the same object as long as the first axis stays the same.
TMURParDefResponseAxis* TMURParDefQuestions::OwnAxisPar() const
{
    if (!IsSplit())
        return nullptr;
    TMUZResponseAxis* first = Questions.front()->Axes().GetItem(0);
    if (!OwnAxisPar_ || OwnAxisPar_->Axis != first) {
        RetireOwnAxisPar();
        OwnAxisPar_ = std::make_unique<TMURParDefResponseAxis>(Survey());
        // The parent is stored as a non-const pointer, while this method is const for the sake of
        // the label and size methods that call it.
        OwnAxisPar_->ParentPar = const_cast<TMURParDefQuestions*>(this);
        OwnAxisPar_->Axis = first;
    }
    return OwnAxisPar_.get();
}

bool TMURParDefQuestions::HasRecordMasks() const { return !IsSplit(); }

void TMURParDefQuestions::AddToTree(TMUZObjectTreeSink& view, TMUZTreeNode* parentNode)
{
    for (TMUZQuestion* question : Questions) {
        TMUZTreeNode* node = view.AddObjectNode(parentNode, question->GetName(), question);
        view.SetImageIndex(node, question->GetImageIndex());
    }
}

// Compares the split state with the axis parameters in the owner list and records the outcome in
// two flags. AxisParsPending means the axis parameters have still to be made; AxisParsPresent
// means there are some that no longer fit. Both are false when list and state agree.
void TMURParDefQuestions::ContentChanged()
{
    AxisParsPending = false;
    AxisParsPresent = false;
    TMURPar::ContentChanged();
    const bool split = GetSplitResponseAxes();
    TMURParDefResponseAxis* found = nullptr;
    if (OwnerList)
        for (int i = OwnerList->Count() - 1; i >= 0 && !found; --i) {
            // Only parameters whose parent is this one count, as the list can hold those of other
            // question parameters; the last match stands for the whole group.
            auto* axisPar = dynamic_cast<TMURParDefResponseAxis*>(OwnerList->GetPar(i));
            if (axisPar && axisPar->ParentPar == this)
                found = axisPar;
        }
    // Without a split any axis parameter found is a leftover, and none have to be made.
    if (!split) {
        AxisParsPresent = found != nullptr;
        return;
    }
    if (found) {
        // The parameters found may still point at the axes of the question chosen before. In that
        // case both flags end up true: old ones are there and new ones are needed.
        if (found->AxisQuestion() == Questions.front())
            return;
        AxisParsPresent = true;
    }
    AxisParsPending = true;
}

// An id that is not found leaves a message at its own position and adds nothing, so reading goes
// on with the next id. Without survey data each id ends this way.
void TMURParDefQuestions::AppendQuestion(TMUVScanner& scanner, const std::string& id, const TQORTextPos& pos)
{
    TMUZQuestion* question =
        Survey() && Survey()->Data() ? Survey()->Data()->FindQuestion(id, scanner.RaiseOnOtherSurvey) : nullptr;
    if (question)
        Questions.push_back(question);
    else
        scanner.AddMsgFmtAt(TMUBRepInfo_QuestionNotFound, pos, {id});
}

void TMURParDefQuestions::ReadBody(TMUVScanner& scanner, TMUBSurvey* survey)
{
    (void)survey;
    MUZReadBlockStatements(
        scanner,
        [&] {
            if (!scanner.SkipDefStart("userDef")) {
                MUZSkipUnknownDef(scanner);
                return;
            }
            // An inline user question: read as a definition and kept as its question.
            TMURUserDef def(Survey());
            def.ReadBody(scanner, Survey());
            std::unique_ptr<TMURUserDefQuestion> question = def.CreateQuestion();
            // The chosen list holds the plain pointer and UserQuestions the ownership, so the
            // pointer is stored before the move.
            Questions.push_back(question.get());
            UserQuestions.AddNew(std::move(question));
        },
        [&] {
            if (ReadKey(scanner))
                return true;
            std::unique_ptr<TMUVTextList> ids;
            // Two forms are accepted: a list with several ids, or one question statement per id.
            // WriteBody uses the second.
            if (scanner.ReadIdentifierList("list", ids)) {
                for (int i = 0; ids && i < ids->Count(); ++i)
                    AppendQuestion(scanner, ids->GetItem(i)->Text(), ids->GetItem(i)->Token()->StartPos());
                return true;
            }
            if (scanner.ReadKeyAssign("question")) {
                // The position is kept before the identifier is parsed, because parsing moves the
                // scanner on and the message would then point behind the id.
                const TQORTextPos pos = scanner.Token()->StartPos();
                std::string id;
                if (scanner.ParseIdentifier(id)) {
                    AppendQuestion(scanner, id, pos);
                    scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, true);
                }
                return true;
            }
            // Both spellings set the same flag, while WriteBody writes only the first. The flag is
            // stored as read, and whether a split is possible is checked later, when the questions
            // are known.
            return scanner.ReadBoolean("splitResponseAxes", SplitResponseAxes) ||
                   scanner.ReadBoolean("splitResponseAxi", SplitResponseAxes);
        });
    // The list of questions may have changed, so an axis parameter built before must not be used
    // any longer.
    RetireOwnAxisPar();
}

void TMURParDefQuestions::WriteBody(std::string& out, int indent) const
{
    TMURPar::WriteBody(out, indent);
    // With no question chosen the split flag is left out as well, since it has no meaning alone.
    if (Questions.empty())
        return;
    if (SplitResponseAxes)
        WriteDefBoolean(out, indent, "splitResponseAxes", "", true);
    for (TMUZQuestion* question : Questions) {
        const auto* user = dynamic_cast<const TMURUserDefQuestion*>(question);
        // Only a user question owned by this parameter is written out in full, in the userDef
        // block that ReadBody takes in again. Others are written by id and must be found in the
        // survey on reading.
        if (user && UserQuestions.IndexOf(question) >= 0) {
            std::unique_ptr<TMURUserDef> def = user->CreateUserDef();
            WriteDefStart(out, indent, "userDef");
            def->WriteBody(out, indent);
            WriteDefEnd(out, indent);
        } else {
            WriteDefIdentifier(out, indent, "question", "", question->GetID());
        }
    }
}

std::string TMURParDefQuestions::GetLongCaption() const
{
    // For a split parameter the name of the first axis is added, as this parameter then stands for
    // that axis alone.
    std::string caption = GetCaption();
    if (TMURParDefResponseAxis* axisPar = OwnAxisPar())
        caption += " - " + axisPar->GetKindName();
    return caption;
}

void TMURParDefQuestions::RestrictToRecset(const TQORObject* recset)
{
    const auto* target = dynamic_cast<const TMUBRecset*>(recset);
    // Only the chosen list shrinks. Inline questions that drop out remain owned by UserQuestions,
    // so pointers to them stay valid.
    std::erase_if(Questions, [&](TMUZQuestion* question) { return !question->UsesRecset(target); });
    RetireOwnAxisPar();
}

bool TMURParDefQuestions::UsesOtherRecset(const TQORObject* recset) const
{
    const auto* target = dynamic_cast<const TMUBRecset*>(recset);
    for (TMUZQuestion* question : Questions) {
        TItems items;
        // Both flags are on here, independent of how the table is shown, and the first response
        // from another record set settles the answer.
        CollectItems(question, question->Responses(), true, true, items);
        for (const TMURQuestionItem& item : items)
            if (item.Response->IsFromOtherRecset(target))
                return true;
    }
    return false;
}

int TMURParDefQuestions::GetExtraAxisCount() const
{
    // The first axis is served by this parameter itself, so a question with three axes needs two
    // more.
    return IsSplitPossible() ? Questions.front()->Axes().Count() - 1 : 0;
}

// Creates the parameter for one axis, counted from 0 with the first axis included. When this
// parameter is in an owner list, that list owns the new one; otherwise the caller receives the
// ownership together with the raw pointer and must free it.
TMURPar* TMURParDefQuestions::CreateAxisPar(int axisIndex)
{
    if (!IsSplitPossible())
        return nullptr;
    auto axisPar = std::make_unique<TMURParDefResponseAxis>(Survey());
    axisPar->ParentPar = this;
    TMUZResponseAxisList& axes = Questions.front()->Axes();
    // An index out of range does not fail: it gives a parameter without an axis, which has no
    // items.
    axisPar->Axis = axisIndex >= 0 && axisIndex < axes.Count() ? axes.GetItem(axisIndex) : nullptr;
    axisPar->OwnerList = OwnerList;
    TMURParDefResponseAxis* result = axisPar.get();
    if (OwnerList) {
        const int at = OwnerList->IndexOf(this);
        if (at >= 0) {
            // The new parameter goes directly behind this one, ahead of those inserted earlier.
            // Creating axis 1 and then axis 2 leaves axis 2 first, so the highest axis has to be
            // created first to get ascending order.
            OwnerList->Insert(at + 1, std::move(axisPar));
            return result;
        }
    }
    return axisPar.release();
}

namespace {

// The items of all chosen questions, each with the index of its question.
struct TQuestionItems {
    TItems Items;
    // Runs parallel to Items: questions with three and two items give 0, 0, 0, 1, 1 here and 0, 3
    // in FirstItem.
    std::vector<int> QuestionOf;
    std::vector<int> FirstItem; // per question; its item count follows from the next
};

TQuestionItems AllItems(const std::vector<TMUZQuestion*>& questions, bool listed, bool groupHeads)
{
    TQuestionItems all;
    for (std::size_t q = 0; q < questions.size(); ++q) {
        // The start is recorded even for a question without items; it then equals the start of the
        // next question, which yields a count of 0.
        all.FirstItem.push_back(static_cast<int>(all.Items.size()));
        const std::size_t before = all.Items.size();
        CollectItems(questions[q], questions[q]->Responses(), listed, groupHeads, all.Items);
        all.QuestionOf.insert(all.QuestionOf.end(), all.Items.size() - before, static_cast<int>(q));
    }
    return all;
}

// The position in the swapped column: the question's heading (item -1) or an item.
bool LocateSwapped(const TQuestionItems& all, int y, int& question, int& item)
{
    // Each question takes one heading row plus its items, and at is the row of the current
    // heading. With three and two items, row 4 is the second heading; for row 5, at becomes 4 and
    // the item is 3 + (5 - 4 - 1) = 3. Rows are expected from 0 up, and a row past the end returns
    // false with the outputs unchanged.
    int at = 0;
    for (std::size_t q = 0; q < all.FirstItem.size(); ++q) {
        const int first = all.FirstItem[q];
        const int count = (q + 1 < all.FirstItem.size() ? all.FirstItem[q + 1] : static_cast<int>(all.Items.size())) - first;
        if (y == at) {
            question = static_cast<int>(q);
            item = -1;
            return true;
        }
        // Since y == at was handled above, a row up to at + count is one of this question's items.
        if (y <= at + count) {
            question = static_cast<int>(q);
            item = first + (y - at - 1);
            return true;
        }
        at += count + 1;
    }
    return false;
}

} // namespace

TMURItemDims TMURParDefQuestions::GetItemDims(bool listed, bool groupHeads, bool expansion) const
{
    if (TMURParDefResponseAxis* axisPar = OwnAxisPar())
        return axisPar->GetItemDims(listed, groupHeads, expansion);
    return {static_cast<std::int32_t>(AllItems(Questions, listed, groupHeads).Items.size()), 2};
}

TMURItemDims TMURParDefQuestions::GetItemDimsSwapped(const TMURItemFlags& flags) const
{
    if (TMURParDefResponseAxis* axisPar = OwnAxisPar())
        return axisPar->GetItemDimsSwapped(flags);
    const TQuestionItems all = AllItems(Questions, flags.Listed, flags.GroupHeads);
    // One heading row is added per question: five items from two questions give {1, 7}.
    return {1, static_cast<std::int32_t>(all.Items.size() + Questions.size())};
}

bool TMURParDefQuestions::IsGroupHeader(int index, bool listed, bool expansion, bool groupHeads) const
{
    if (TMURParDefResponseAxis* axisPar = OwnAxisPar())
        return axisPar->IsGroupHeader(index, listed, expansion, groupHeads);
    int question = -1, item = -1;
    // The index is a row of the swapped column, and it is a header exactly when it falls on a
    // question's heading.
    return LocateSwapped(AllItems(Questions, listed, groupHeads), index, question, item) && item < 0;
}

std::unique_ptr<TMURResElemBasic> TMURParDefQuestions::CreateResElem(TMURItemPos pos, bool listed, bool expansion,
                                                                    bool groupHeads)
{
    if (TMURParDefResponseAxis* axisPar = OwnAxisPar())
        return axisPar->CreateResElem(pos, listed, expansion, groupHeads);
    const TQuestionItems all = AllItems(Questions, listed, groupHeads);
    if (pos.Y <= 0 || !Valid(pos.X, all.Items))
        return nullptr;
    // The axis is null because the items come from the question's whole response list; the index
    // runs on across the questions.
    return ItemElem(Survey(), all.Items[static_cast<std::size_t>(pos.X)], nullptr, pos.X, this);
}

std::unique_ptr<TMURResElemBasic> TMURParDefQuestions::CreateResElemAt(int index)
{
    if (TMURParDefResponseAxis* axisPar = OwnAxisPar())
        return axisPar->CreateResElemAt(index);
    const TQuestionItems all = AllItems(Questions, true, false);
    if (!Valid(index, all.Items))
        return nullptr;
    return ItemElem(Survey(), all.Items[static_cast<std::size_t>(index)], nullptr, index, this);
}

std::unique_ptr<TMURResElemBasic> TMURParDefQuestions::CreateResElemSwapped(TMURItemPos pos,
                                                                           const TMURItemFlags& flags)
{
    if (TMURParDefResponseAxis* axisPar = OwnAxisPar())
        return axisPar->CreateResElemSwapped(pos, flags);
    const TQuestionItems all = AllItems(Questions, flags.Listed, flags.GroupHeads);
    int question = -1, item = -1;
    if (!LocateSwapped(all, pos.Y, question, item))
        return nullptr;
    // A heading element gets its row as index, an item element its place in the flat list. With
    // three and two items, row 4 passes 4 and row 5 passes 3.
    if (item < 0)
        return HeadingElem(Survey(), nullptr, Questions[static_cast<std::size_t>(question)], pos.Y, this);
    return ItemElem(Survey(), all.Items[static_cast<std::size_t>(item)], nullptr, item, this);
}

int TMURParDefQuestions::GetCount() const
{
    if (TMURParDefResponseAxis* axisPar = OwnAxisPar())
        return axisPar->GetCount();
    // Counted with the flags that CreateResElemAt and GetItemLabelAt use, so their valid indexes
    // are 0 up to this count less one.
    return static_cast<int>(AllItems(Questions, true, false).Items.size());
}

std::string TMURParDefQuestions::GetItemLabel(TMURItemPos pos, bool listed, bool codes, bool labelOption,
                                              bool expansion, bool groupHeads) const
{
    if (TMURParDefResponseAxis* axisPar = OwnAxisPar())
        return axisPar->GetItemLabel(pos, listed, codes, labelOption, expansion, groupHeads);
    const TQuestionItems all = AllItems(Questions, listed, groupHeads);
    if (!Valid(pos.X, all.Items))
        return {};
    const int question = all.QuestionOf[static_cast<std::size_t>(pos.X)];
    TMUZQuestion* q = Questions[static_cast<std::size_t>(question)];
    // The question's name stands over its first column only. The question is taken from the item
    // itself, so one without items, which shares its start with the next, cannot claim the column.
    if (pos.Y == 0)
        return all.FirstItem[static_cast<std::size_t>(question)] == pos.X ? q->GetFullName() : std::string();
    // Unlike the axis parameter, this asks for the check on empty groups and takes the number of
    // column groups from the question.
    return GridItemLabel(all.Items[static_cast<std::size_t>(pos.X)], listed, codes, groupHeads, true,
                         q->GetColumnGroupCount());
}

std::string TMURParDefQuestions::GetItemLabelAt(int index) const
{
    if (TMURParDefResponseAxis* axisPar = OwnAxisPar())
        return axisPar->GetItemLabelAt(index);
    const TQuestionItems all = AllItems(Questions, true, false);
    if (!Valid(index, all.Items))
        return {};
    const TMURQuestionItem& item = all.Items[static_cast<std::size_t>(index)];
    // The prefix is the question's full name, whereas a split parameter uses the question and axis
    // names.
    return OneDimLabel(item.Question->GetFullName(), item);
}

std::string TMURParDefQuestions::GetItemLabelSwapped(TMURItemPos pos, const TMURItemFlags& flags) const
{
    if (TMURParDefResponseAxis* axisPar = OwnAxisPar())
        return axisPar->GetItemLabelSwapped(pos, flags);
    const TQuestionItems all = AllItems(Questions, flags.Listed, flags.GroupHeads);
    int question = -1, item = -1;
    if (!LocateSwapped(all, pos.Y, question, item))
        return {};
    TMUZQuestion* q = Questions[static_cast<std::size_t>(question)];
    if (item < 0)
        return q->GetFullName();
    return GridItemLabel(all.Items[static_cast<std::size_t>(item)], flags.Listed, flags.Codes, flags.GroupHeads, true,
                         q->GetColumnGroupCount());
}

std::string TMURParDefQuestions::GetItemDescription(int format, int index) const
{
    (void)format;
    // A split parameter gives no description. The index is otherwise the one-dimensional one, as
    // in GetItemLabelAt.
    if (IsSplit())
        return {};
    const TQuestionItems all = AllItems(Questions, true, false);
    if (!Valid(index, all.Items))
        return {};
    const TMURQuestionItem& item = all.Items[static_cast<std::size_t>(index)];
    std::string text = Tr("<PLK>Wybrane pytanie i odpowiedź<ENU>Selected question and response") + ": " +
                       item.Question->GetFullName() + ": " + item.Response->GetFullName();
    if (item.ValueIndex >= 0)
        text = AppendValueInBrackets(text, ItemValue(item));
    return text;
}

void TMURParDefQuestions::FillRandom()
{
    TMURPar::FillRandom();
    Questions.clear();
    RetireOwnAxisPar();
    std::unique_ptr<TQORObjectList> all;
    if (Survey() && Survey()->Data())
        Survey()->Data()->Root().CollectByClass(QuestionClassRef(), true, all);
    TQORRandGen& gen = GetDefaultRandGen();
    const int count = all ? all->Count() : 0;
    std::vector<int> drawn;
    // The first round adds a question whenever there is one. After each round there is an even
    // chance to stop, and a question drawn twice uses up a round without being added again, so the
    // list stays free of duplicates.
    for (int i = 0; i < 50 && count > 0; ++i) {
        const int index = gen.RandomInt(count);
        if (std::find(drawn.begin(), drawn.end(), index) == drawn.end()) {
            drawn.push_back(index);
            Questions.push_back(static_cast<TMUZQuestion*>(all->Item(index)));
        }
        if (gen.RandomInt(2) != 1)
            break;
    }
    // The flag is drawn without regard to the questions; IsSplitPossible still decides whether it
    // takes effect.
    SplitResponseAxes = gen.RandomInt(2) == 1;
}

void TMURParDefQuestions::FillQuestionTree(TMUZTreeViewSink& view) const
{
    TMUZData* data = Survey() ? Survey()->Data() : nullptr;
    if (!data)
        return;
    // The narrowed tree is used only in the wizard with GridOnly set. If the survey has no grid
    // questions, control falls through to the full tree, so the user is not left with an empty
    // one.
    if (Wizard && GridOnly) {
        TQORObjectList grids(false);
        TMUZData::CollectGridQuestions(grids, &data->Root());
        if (grids.Count() > 0) {
            data->AddToTreeViewSelected(view, grids, false, true);
            return;
        }
    }
    data->AddToTreeView(view, false);
}
