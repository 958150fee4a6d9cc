/*
 * Implements the general kinds of result elements, which stand for what a table's row, column or
 * layer selects: waves, responses, response codes, target groups, statistics, base options,
 * margins and optimisation items. An element reads and writes its own definition text, compares
 * itself with another and, where it filters records, provides a group that SelectRecords computes
 * into masks. Responses on the axes of a grid question have no group of their own; GridFilter and
 * LoadGridValues combine them through the cell's other elements. RegisterGeneralResElems makes the
 * classes known and fills the factory through which elements are created.
 */
#include "results/gen_elems.h"

#include "datakit/datakit_messages.h"
#include "datakit/question_tree.h"
#include "datakit/questions.h"
#include "datakit/responses.h"
#include "datakit/stat_kinds.h"
#include "datakit/storage/recsets.h"
#include "datakit/survey.h"
#include "datakit/survey_info.h"
#include "datakit/undefined_values.h"
#include "datakit/waves.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/delphi.h"
#include "framework/kernel.h"
#include "parameters/group_expr.h"
#include "parameters/params.h"
#include "parameters/par_list.h"
#include "parameters/question_par.h"
#include "parameters/user_def.h"
#include "parameters/target_group.h"
#include "results/res_cell.h"

#include <algorithm>
#include <cstring>

namespace {

// "key = identifier;" keeping the identifier's letter case. False when the key is not next;
// empty id when no identifier followed (reported).
bool ReadIdentKey(TMUVScanner& scanner, std::string_view key, std::string& id, TQORTextPos& pos)
{
    if (!scanner.ReadKeyAssign(key))
        return false;
    id.clear();
    // Taken before the identifier is parsed, so that a later message about an unknown name points
    // at the name and not behind it.
    pos = scanner.Token()->StartPos();
    // The key was there but no name followed. The answer is still true, with id empty, so callers
    // can tell this from a missing key, for which they leave the element as it is.
    if (!scanner.ParseIdentifier(id)) {
        id.clear();
        return true;
    }
    scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, true);
    return true;
}

// Null both for an element without a parameter and for a parameter without a parent; two such
// elements count as having the same parent in CollectAxisElems.
const TMURPar* ParentOf(const TMURResElem& elem)
{
    const TMURPar* par = elem.GetPar();
    return par ? par->ParentPar : nullptr;
}

} // namespace

// Fills the two masks for one element, building its group first if it makes one on demand. False
// means that the element has no group, not that no record was selected; both arrays are then
// empty, so callers must not index them by record.
bool SelectRecords(TMURResElem& elem, TMUBRecset& recset, const TMUZWeight* weight,
                   TDynByteArr& selected, TDynByteArr& missing)
{
    elem.BuildGroup();
    TMURGroup* group = elem.Group();
    if (!group) {
        selected.clear();
        missing.clear();
        return false;
    }
    group->Compute(elem.GetWaves(), weight, recset);
    // Both masks are copied out before FreeMasks, which ends their use in the group. An element
    // can thus be asked again for another record set without holding masks in between.
    selected = group->Membership();
    missing = group->Missing();
    group->FreeMasks();
    return true;
}

// ---------------------------------------------------------------------------------------
// Waves

QOR_RES_ELEM_IMPL(TMURResWaves, TMURResElem)

TMURResWaves::TMURResWaves(TMUBSurvey* survey, int index, TMURPar* par)
    : TMURResElem(survey, index, par), WaveList_(std::make_unique<TMUZWaveList>(survey, false, nullptr))
{
    // The group has no expression and so excludes nobody. It is there because SelectRecords needs
    // a group to compute; the restriction to waves comes from GetWaves, passed to Compute beside
    // it.
    SetGroup(std::make_unique<TMURGroup>(survey, nullptr));
}

TMURResWaves::TMURResWaves(TMUBSurvey* survey, TMUZWave* wave, int index, TMURPar* par)
    : TMURResWaves(survey, index, par)
{
    // A null wave is ignored by AddWave, which leaves an element with an empty list.
    AddWave(wave);
}

// The list stays owned by the element. CopyFrom puts a new list in its place, so a pointer
// obtained earlier must not be kept across that call.
const TMUZWaveList* TMURResWaves::GetWaves() const { return WaveList_.get(); }

void TMURResWaves::AddWave(TMUZWave* wave)
{
    if (wave)
        WaveList_->AddWave(wave);
}

void TMURResWaves::CopyFrom(const TMURResElem& source)
{
    TMURResElem::CopyFrom(source);
    // Starts from a new list, so waves held before the copy do not survive it. The list then
    // refers to the same wave objects as the source.
    WaveList_ = std::make_unique<TMUZWaveList>(Survey(), false, nullptr);
    const auto& other = static_cast<const TMURResWaves&>(source);
    for (int i = 0; i < other.WaveList_->Count(); ++i)
        WaveList_->AddWave(other.WaveList_->GetItem(i));
    // Part of a full copy; CopyDefinition takes over the waves alone.
    WaveList_->MinSelCount = other.WaveList_->MinSelCount;
}

void TMURResWaves::CopyDefinition(const TMURResElem& source)
{
    TMURResElem::CopyDefinition(source);
    const auto& other = static_cast<const TMURResWaves&>(source);
    for (int i = 0; i < other.WaveList_->Count(); ++i)
        WaveList_->AddWave(other.WaveList_->GetItem(i));
}

// Order counts: lists A, B and B, A are different. Waves are compared by address, so equal ids in
// two surveys do not make them equal. The cast requires that the caller has already matched the
// classes.
bool TMURResWaves::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    const TMUZWaveList& theirs = *static_cast<const TMURResWaves&>(other).WaveList_;
    // Has to come first, as the loop below uses this list's count to index the other list.
    if (theirs.Count() != WaveList_->Count())
        return false;
    for (int i = 0; i < WaveList_->Count(); ++i)
        if (theirs.GetItem(i) != WaveList_->GetItem(i))
            return false;
    return true;
}

void TMURResWaves::TableDataInfo_ReadDef(TMUVScanner& scanner)
{
    if (!scanner.ReadKeyAssign("waveList"))
        return;
    const TMUZWaveList* surveyWaves = Survey() ? Survey()->WaveList() : nullptr;
    do {
        const TQORTextPos pos = scanner.Token()->StartPos();
        std::string id;
        if (!scanner.ParseIdentifier(id))
            return;
        // An unknown wave is reported at its own position and skipped, and reading goes on. With
        // w1, w9, w3 in the text and no w9 in the survey, the element gets w1 and w3 and one
        // message.
        TMUZWave* wave = surveyWaves ? surveyWaves->FindByID(id) : nullptr;
        if (wave)
            WaveList_->AddWave(wave);
        else
            scanner.AddMsgFmtAt(TMUBRepInfo_WaveNotFound, pos, {id});
    } while (scanner.SkipToken(TMUVTokenListSep));
    scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, true);
}

void TMURResWaves::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    std::string ids;
    // The separator goes in front of every id but the first, so two waves give "w1, w2" and an
    // empty list gives an empty string.
    for (int i = 0; i < WaveList_->Count(); ++i)
        ids += (i ? ", " : "") + WaveList_->GetItem(i)->GetID();
    WriteDefValue(out, indent, "waveList", "", ids);
}

// ---------------------------------------------------------------------------------------
// Question heading

QOR_RES_ELEM_IMPL(TMURResVar, TMURResElem)

TMURResVar::TMURResVar(TMUBSurvey* survey, TMUZResponseAxis* axis, TMUZQuestion* question, int index,
                       TMURPar* par)
    : TMURResElem(survey, index, par), Question(question), Axis(axis)
{
}

bool TMURResVar::IsSameBlock(const TMURResElem* other) const
{
    (void)other;
    // A question heading never joins a block, not even with another heading of the same question.
    return false;
}

void TMURResVar::CopyFrom(const TMURResElem& source)
{
    TMURResElem::CopyFrom(source);
    const auto& other = static_cast<const TMURResVar&>(source);
    Question = other.Question;
    Axis = other.Axis;
}

// ---------------------------------------------------------------------------------------
// Response

QOR_RES_ELEM_IMPL(TMURResVarVal, TMURResElem)

TMURResVarVal::TMURResVarVal(TMUBSurvey* survey, TMUZResponse* response, TMUZResponseAxis* axis,
                             TMUZQuestion* question, int index, TMURPar* par)
    : TMURResElem(survey, index, par), Question(question), Axis(axis), Response(response)
{
}

// Such a response narrows the base of the percents as well as the counted cases. GridFilterOne
// tests the same attribute for responses of grid questions.
bool TMURResVarVal::RestrictsBase() const
{
    return Response && Response->HasAttr(MUZAttr_EstIndependent);
}

void TMURResVarVal::AddResponseValue(TMURGroupResponseList& values, TMUZResponse* response) const
{
    // Accepts the response whatever its code. TMURResVarValCode has its own version, which adds
    // the code; BuildGroup is shared by both.
    values.AddSingle(response);
}

void TMURResVarVal::BuildGroup()
{
    // A group is built once and then kept. An element on an axis gets none, since an axis response
    // means something only together with the responses on the other axes, and GridFilter does that
    // work. SelectRecords answers false for it.
    if (Group() || Axis)
        return;
    auto group = std::make_unique<TMURGroup>(Survey(), nullptr);
    // Only a listed response is a value of the question; an unlisted one (the head of a
    // column group shown on its own) leaves all cases.
    if (TMUZResponse* listed = Response ? Response->AsListed() : nullptr; listed && Question) {
        // The leaf is the whole expression: one question with one accepted value, joined to an
        // empty root.
        auto leaf = std::make_unique<TMURGroupVar>(nullptr, Survey());
        leaf->Question = Question;
        AddResponseValue(*leaf->Values, listed);
        group->Expr().AddVar(std::move(leaf), OpAnd());
    }
    // Set even when no leaf was added, so that SelectRecords finds a group and a further call
    // stops at the test above.
    SetGroup(std::move(group));
}

bool TMURResVarVal::IsSameBlock(const TMURResElem* other) const
{
    // The comparison is made with the target of the other element, and elements of one question
    // form one block. The const_cast only satisfies the signature of GetTargetElem; nothing is
    // changed through it here.
    const auto* target = dynamic_cast<const TMURResVarVal*>(GetTargetElem(const_cast<TMURResElem*>(other)));
    return target && target->Question == Question;
}

bool TMURResVarVal::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    const auto& theirs = static_cast<const TMURResVarVal&>(other);
    // All three must be the same objects. The same response reached once through an axis and once
    // directly gives two different elements.
    return theirs.Question == Question && theirs.Axis == Axis && theirs.Response == Response;
}

// The keys are expected in the order question, responseAxis, response, because each lookup uses
// the result of the one before. An absent key leaves its member as it was; a key that is present
// clears it first.
void TMURResVarVal::TableDataInfo_ReadDef(TMUVScanner& scanner)
{
    std::string id;
    TQORTextPos pos;
    bool questionFound = false;
    if (ReadIdentKey(scanner, "question", id, pos)) {
        Question = nullptr;
        if (!id.empty() && Survey() && Survey()->Data())
            Question = Survey()->Data()->FindQuestion(id, scanner.RaiseOnOtherSurvey);
        // An empty id is left out, as ReadIdentKey has already reported the missing name.
        if (!Question && !id.empty())
            scanner.AddMsgFmtAt(TMUBRepInfo_QuestionNotFound, pos, {id});
        questionFound = Question != nullptr;
    }
    if (ReadIdentKey(scanner, "responseAxis", id, pos)) {
        Axis = nullptr;
        // Axes are sought within the question just read, so without a question the axis stays
        // null.
        if (Question && Question->Axes().Count() > 0)
            Axis = Question->Axes().FindByID(id);
    }
    if (ReadIdentKey(scanner, "response", id, pos)) {
        Response = nullptr;
        if (Question) {
            // With an axis the id is looked up among the axis's responses, otherwise among the
            // question's own. This decides whether the element is handled as part of a grid.
            Response = Axis ? Axis->Responses().FindResponse(id) : Question->Responses().FindResponse(id);
            if (!Response)
                scanner.AddMsgFmtAt(TMUBRepInfo_ResponseNotFound, pos, {id, Question->GetID()});
        }
    }
    TGUID guid;
    // Just the GUID is kept at this point. The response belongs to a parameter, and
    // MURBindUserResponse finds it once the parameter list is at hand.
    if (scanner.ReadGUID("userResponse", guid))
        UserResponseGUID = guid;
    (void)questionFound;
}

void TMURResVarVal::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    // A user-defined response is written by the GUID of its group alone; the question and axis
    // keys are left out because binding finds the question again.
    const auto* userResponse = dynamic_cast<const TMURUserDefResponse*>(Response);
    if (userResponse && userResponse->Group) {
        WriteDefGUID(out, indent, "userResponse", "", userResponse->Group->GUID);
        return;
    }
    // Not bound to a response, but the GUID is known from reading or unbinding. Writing it back
    // keeps the reference through a read and a write with no binding in between.
    if (!Response && !IsNullGUID(UserResponseGUID)) {
        WriteDefGUID(out, indent, "userResponse", "", UserResponseGUID);
        return;
    }
    // The same order as in TableDataInfo_ReadDef, which could not resolve a response before its
    // question.
    if (Question)
        WriteDefIdentifier(out, indent, "question", "", Question->GetID());
    if (Axis)
        WriteDefIdentifier(out, indent, "responseAxis", "", Axis->GetID());
    if (Response)
        WriteDefIdentifier(out, indent, "response", "", Response->GetID());
}

// Turns a stored GUID back into pointers by searching the question-defining parameters of the
// list. An element that already has a response, or has no GUID, is left alone; if nothing matches,
// the GUID stays and a later call can try again.
void MURBindUserResponse(TMURResElem& elem, const TMURParList& pars)
{
    auto* element = dynamic_cast<TMURResVarVal*>(&elem);
    if (!element || element->Response || IsNullGUID(element->UserResponseGUID))
        return;
    for (int p = 0; p < pars.Count(); ++p) {
        const auto* par = dynamic_cast<const TMURParDefQuestions*>(pars.GetPar(p));
        // Parameters of other classes yield an empty vector, so the loop simply passes them by.
        for (TMUZQuestion* question : par ? par->Questions : std::vector<TMUZQuestion*>{}) {
            auto* user = dynamic_cast<TMURUserDefQuestion*>(question);
            // The test of user in the condition ends the loop at once for a question that is not
            // user-defined.
            for (int r = 0; user && r < user->Responses().GetCount(); ++r) {
                auto* response = dynamic_cast<TMURUserDefResponse*>(user->Responses().GetResponse(r));
                if (response && response->Group && response->Group->GUID == element->UserResponseGUID) {
                    // The question is set along with the response, since a definition with only a
                    // GUID brought none. The first match ends the search.
                    element->Question = user;
                    element->Response = response;
                    return;
                }
            }
        }
    }
}

// The reverse of MURBindUserResponse, for use when the parameter's questions are about to change
// or go. It acts only if the element's question is held by this very parameter.
void MURUnbindUserResponse(TMURResElem& elem, const TMURPar& par)
{
    auto* element = dynamic_cast<TMURResVarVal*>(&elem);
    const auto* questions = dynamic_cast<const TMURParDefQuestions*>(&par);
    if (!element || !questions || !element->Question || !questions->HoldsUserQuestion(element->Question))
        return;
    // The GUID has to be saved before the pointers are cleared below, as it is the one thing by
    // which the response can be found again.
    if (const auto* response = dynamic_cast<const TMURUserDefResponse*>(element->Response); response && response->Group)
        element->UserResponseGUID = response->Group->GUID;
    // All three are dropped together, so no pointer into the parameter's questions remains in the
    // element.
    element->Question = nullptr;
    element->Axis = nullptr;
    element->Response = nullptr;
}

bool TMURResVarVal::UsesOtherRecset(const TQORObject* recset) const
{
    return Response && Response->IsFromOtherRecset(dynamic_cast<const TMUBRecset*>(recset));
}

void TMURResVarVal::CopyFrom(const TMURResElem& source)
{
    TMURResElem::CopyFrom(source);
    const auto& other = static_cast<const TMURResVarVal&>(source);
    Question = other.Question;
    Axis = other.Axis;
    Response = other.Response;
    // Carried along so that a copy of an unbound element can still be bound to its response.
    UserResponseGUID = other.UserResponseGUID;
}

// Takes the same members as CopyFrom; the two differ in what the base class copies.
void TMURResVarVal::CopyDefinition(const TMURResElem& source)
{
    TMURResElem::CopyDefinition(source);
    const auto& other = static_cast<const TMURResVarVal&>(source);
    Question = other.Question;
    Axis = other.Axis;
    Response = other.Response;
    UserResponseGUID = other.UserResponseGUID;
}

// ---------------------------------------------------------------------------------------
// Code of a response

QOR_RES_ELEM_IMPL(TMURResVarValCode, TMURResVarVal)

TMURResVarValCode::TMURResVarValCode(TMUBSurvey* survey, bool firstCode, double code,
                                     TMUZResponse* response, TMUZResponseAxis* axis,
                                     TMUZQuestion* question, int index, TMURPar* par)
    : TMURResVarVal(survey, response, axis, question, index, par), Code(code), FirstCode(firstCode)
{
}

void TMURResVarValCode::AddResponseValue(TMURGroupResponseList& values, TMUZResponse* response) const
{
    // Narrows the leaf built by BuildGroup to one code of the response, so several elements can
    // split one response by its codes.
    values.AddSingleCode(response, Code);
}

bool TMURResVarValCode::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    // The codes must match exactly, with no tolerance; 1.0 and 1.0000001 are two elements.
    return TMURResVarVal::TableDataInfo_ComparePrivate(other) &&
           static_cast<const TMURResVarValCode&>(other).Code == Code;
}

void TMURResVarValCode::TableDataInfo_ReadDef(TMUVScanner& scanner)
{
    // The inherited keys come first, as the writer puts them, and the code follows them.
    TMURResVarVal::TableDataInfo_ReadDef(scanner);
    TDynByteArr bytes;
    // Data of another length than a double is ignored, and Code keeps its value. The size test
    // must precede the conversion, which reads a whole double.
    if (scanner.ReadBinData("code", bytes) && bytes.size() == sizeof(double))
        Code = BytesToDouble(bytes);
}

void TMURResVarValCode::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    TMURResVarVal::TableDataInfo_WriteDef(out, indent);
    WriteDefDouble(out, indent, "code", "", Code);
}

void TMURResVarValCode::CopyFrom(const TMURResElem& source)
{
    TMURResVarVal::CopyFrom(source);
    const auto& other = static_cast<const TMURResVarValCode&>(source);
    Code = other.Code;
    // Copied here but not by CopyDefinition; it is not written to the definition text or compared
    // either, so it is no part of what identifies the element.
    FirstCode = other.FirstCode;
}

void TMURResVarValCode::CopyDefinition(const TMURResElem& source)
{
    TMURResVarVal::CopyDefinition(source);
    Code = static_cast<const TMURResVarValCode&>(source).Code;
}

// ---------------------------------------------------------------------------------------
// Target group

QOR_RES_ELEM_IMPL(TMURResGroup, TMURResElem)

TMURResGroup::TMURResGroup(TMUBSurvey* survey, int index, TMURPar* par) : TMURResElem(survey, index, par)
{
    // An empty expression means everyone, the same meaning as the text "all" written below.
    SetGroup(std::make_unique<TMURGroup>(survey, nullptr));
}

TMURResGroup::TMURResGroup(TMUBSurvey* survey, TMURGroup* group, int index, TMURPar* par)
    : TMURResElem(survey, index, par)
{
    // A plain pointer goes in here, with no unique_ptr handed over as in the constructor above. An
    // element that needs a group of its own gets a new one from CopyDefinition.
    SetGroup(group, false);
}

void TMURResGroup::CopyDefinition(const TMURResElem& source)
{
    TMURResElem::CopyDefinition(source);
    // A new group is made and just the expression is taken over, so masks computed for the source
    // do not come along. A source without a group gives an empty expression, which means everyone.
    auto group = std::make_unique<TMURGroup>(Survey(), nullptr);
    if (const TMURGroup* theirs = source.Group())
        group->Expr() = theirs->Expr();
    SetGroup(std::move(group));
}

bool TMURResGroup::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    const TMURGroup* mine = Group();
    const TMURGroup* theirs = other.Group();
    // No group and a group without a root both mean everyone, and so they are equal to each other
    // and different from any real condition.
    const bool mineAll = !mine || !mine->Expr().Root();
    const bool theirsAll = !theirs || !theirs->Expr().Root();
    if (mineAll || theirsAll)
        return mineAll && theirsAll;
    // Compares the text of the expressions, not the cases they choose. Two conditions that select
    // the same people but are written differently count as different.
    return mine->Expr().GetExprText() == theirs->Expr().GetExprText();
}

void TMURResGroup::TableDataInfo_ReadDef(TMUVScanner& scanner)
{
    // The group key is required: its absence is reported, whereas the other elements here accept a
    // missing key in silence. The writer matches this by always writing the key.
    if (!scanner.ReadKeyAssign("group")) {
        scanner.AddMsg(TMUVMsgError_UnknownKey);
        return;
    }
    if (!Group())
        SetGroup(std::make_unique<TMURGroup>(Survey(), nullptr));
    Group()->Expr().ReadExpr(scanner, Survey());
    scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, true);
}

void TMURResGroup::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    const std::string text = Group() ? Group()->Expr().GetExprText() : std::string();
    // An empty expression is written as "all", because the reader insists on a value after the
    // key.
    WriteDefValue(out, indent, "group", "", text.empty() ? std::string("all") : text);
}

// ---------------------------------------------------------------------------------------
// Statistic

QOR_RES_ELEM_IMPL(TMURResStat, TMURResElem)

TMURResStat::TMURResStat(TMUBSurvey* survey, TMUZStat* statKind, int index, TMURPar* par)
    : TMURResElem(survey, index, par), StatKind(statKind)
{
}

// Replaces the statistic by its counterpart for swapped rows and columns. The counterpart is taken
// from the survey's own list; if the class has none, or the survey does not offer it, the
// statistic stays as it is.
void TMURResStat::Transpose()
{
    if (!StatKind || !Survey() || !Survey()->Info())
        return;
    if (const TMUZStatClass* transposed = StatKind->GetTransposedClass())
        if (TMUZStat* kind = Survey()->Info()->StatList().FindByClass(*transposed))
            StatKind = kind;
}

bool TMURResStat::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    // Identity of the object is enough for statistics taken from one survey's list, as Transpose
    // and the reader do.
    return static_cast<const TMURResStat&>(other).StatKind == StatKind;
}

void TMURResStat::TableDataInfo_ReadDef(TMUVScanner& scanner)
{
    std::string id;
    TQORTextPos pos;
    if (!ReadIdentKey(scanner, "stat", id, pos))
        return;
    // Cleared before the lookup, so a failed one leaves no statistic from before in the element.
    StatKind = nullptr;
    if (!id.empty() && Survey() && Survey()->Info())
        StatKind = Survey()->Info()->StatList().FindByID(id);
    if (!StatKind)
        scanner.AddMsgFmtAt(TMUBRepInfo_StatisticNotFound, pos, {id});
}

void TMURResStat::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    // Without a statistic no key is written, and reading that text leaves StatKind untouched.
    if (StatKind)
        WriteDefIdentifier(out, indent, "stat", "", StatKind->GetID());
}

void TMURResStat::CopyFrom(const TMURResElem& source)
{
    TMURResElem::CopyFrom(source);
    StatKind = static_cast<const TMURResStat&>(source).StatKind;
}

void TMURResStat::CopyDefinition(const TMURResElem& source)
{
    TMURResElem::CopyDefinition(source);
    StatKind = static_cast<const TMURResStat&>(source).StatKind;
}

// ---------------------------------------------------------------------------------------
// Base option

QOR_RES_ELEM_IMPL(TMURResBase, TMURResElem)

TMURResBase::TMURResBase(TMUBSurvey* survey, std::uint8_t baseOpt, int index, TMURPar* par)
    : TMURResElem(survey, index, par), BaseOpt(baseOpt)
{
}

bool TMURResBase::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    return static_cast<const TMURResBase&>(other).BaseOpt == BaseOpt;
}

void TMURResBase::TableDataInfo_ReadDef(TMUVScanner& scanner)
{
    std::string id;
    TQORTextPos pos;
    if (!ReadIdentKey(scanner, "base", id, pos))
        return;
    // The lookup writes the option straight into BaseOpt; the id is named in the message if it is
    // unknown.
    if (!FindBaseOptKey(id, BaseOpt))
        scanner.AddMsgFmtAt(TMURErrorUnknownBaseOpt, pos, {id});
}

void TMURResBase::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    // An option without a key produces no line at all instead of an empty identifier.
    const std::string key = GetBaseOptKey(BaseOpt);
    if (!key.empty())
        WriteDefIdentifier(out, indent, "base", "", key);
}

void TMURResBase::CopyFrom(const TMURResElem& source)
{
    TMURResElem::CopyFrom(source);
    BaseOpt = static_cast<const TMURResBase&>(source).BaseOpt;
}

void TMURResBase::CopyDefinition(const TMURResElem& source)
{
    TMURResElem::CopyDefinition(source);
    BaseOpt = static_cast<const TMURResBase&>(source).BaseOpt;
}

// ---------------------------------------------------------------------------------------
// Margins and optimisation items

QOR_RES_ELEM_IMPL(TMURResMargins, TMURResElem)

bool TMURResMargins::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    (void)other;
    // Margins have no data of their own, so any two of them are equal once their classes match.
    return true;
}

QOR_RES_ELEM_IMPL(TMURResElemOpt, TMURResElem)

bool TMURResElemOpt::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    // The index is the whole identity of an optimisation item, since it holds nothing else that
    // could differ.
    return other.GetIndex() == GetIndex();
}

void TMURResElemOpt::TableDataInfo_ReadDef(TMUVScanner& scanner)
{
    // The default has to be set before reading, because the writer leaves out an index of 1. Index
    // 3 is written and read back as 3; index 1 writes nothing and comes back as 1 through this
    // line.
    SetIndex(1);
    std::int32_t index = 1;
    if (scanner.ReadInteger("parentParIndex", index))
        SetIndex(index);
}

void TMURResElemOpt::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    // Must use the same default as the reader above; changing one of them alone would alter the
    // index of items saved without the key.
    if (GetIndex() != 1)
        WriteDefInteger(out, indent, "parentParIndex", "", GetIndex());
}

// ---------------------------------------------------------------------------------------
// Registration

void RegisterGeneralResElems()
{
    // Classes that can appear in a definition text are registered. TMURResVar is not among them:
    // it has no definition methods here and is made through CreateVar below.
    RegisterResElemClass(TMURResWaves::MetaClass());
    RegisterResElemClass(TMURResVarVal::MetaClass());
    RegisterResElemClass(TMURResVarValCode::MetaClass());
    RegisterResElemClass(TMURResGroup::MetaClass());
    RegisterResElemClass(TMURResStat::MetaClass());
    RegisterResElemClass(TMURResBase::MetaClass());
    RegisterResElemClass(TMURResMargins::MetaClass());
    RegisterResElemClass(TMURResElemOpt::MetaClass());

    // Held by reference, so the functions are set in the shared factory and not in a copy. Code
    // that creates elements goes through it without needing these classes.
    TMURResElemFactory& factory = GetResElemFactory();
    factory.CreateWaves = [](TMUBSurvey* survey, const std::vector<TMUZWave*>& waves, int index,
                             TMURPar* par) -> std::unique_ptr<TMURResElemBasic> {
        // An element without waves is not made; callers must expect null. The test also has to
        // precede front(), which is undefined for an empty vector.
        if (waves.empty())
            return nullptr;
        auto elem = std::make_unique<TMURResWaves>(survey, waves.front(), index, par);
        // Starts at 1 because the constructor has already taken the first wave.
        for (std::size_t i = 1; i < waves.size(); ++i)
            elem->AddWave(waves[i]);
        return elem;
    };
    factory.CreateVar = [](TMUBSurvey* survey, TMUZResponseAxis* axis, TMUZQuestion* question, int index,
                           TMURPar* par) -> std::unique_ptr<TMURResElemBasic> {
        return std::make_unique<TMURResVar>(survey, axis, question, index, par);
    };
    factory.CreateVarVal = [](TMUBSurvey* survey, TMUZResponse* response, TMUZResponseAxis* axis,
                              TMUZQuestion* question, int index,
                              TMURPar* par) -> std::unique_ptr<TMURResElemBasic> {
        return std::make_unique<TMURResVarVal>(survey, response, axis, question, index, par);
    };
    factory.CreateVarValCode = [](TMUBSurvey* survey, bool firstCode, double code, TMUZResponse* response,
                                  TMUZResponseAxis* axis, TMUZQuestion* question, int index,
                                  TMURPar* par) -> std::unique_ptr<TMURResElemBasic> {
        return std::make_unique<TMURResVarValCode>(survey, firstCode, code, response, axis, question, index,
                                                   par);
    };
    factory.CreateGroup = [](TMUBSurvey* survey, TMURGroup* group, int index,
                             TMURPar* par) -> std::unique_ptr<TMURResElemBasic> {
        return std::make_unique<TMURResGroup>(survey, group, index, par);
    };
    factory.CreateStat = [](TMUBSurvey* survey, TMUZStat* statKind, int index,
                            TMURPar* par) -> std::unique_ptr<TMURResElemBasic> {
        return std::make_unique<TMURResStat>(survey, statKind, index, par);
    };
    factory.CreateBase = [](TMUBSurvey* survey, std::uint8_t baseOpt, int index,
                            TMURPar* par) -> std::unique_ptr<TMURResElemBasic> {
        return std::make_unique<TMURResBase>(survey, baseOpt, index, par);
    };
    factory.CreateMargins = [](TMUBSurvey* survey) -> std::unique_ptr<TMURResElemBasic> {
        return std::make_unique<TMURResMargins>(survey);
    };
    factory.CreateOpt = [](TMUBSurvey* survey, int index, TMURPar* par) -> std::unique_ptr<TMURResElemBasic> {
        return std::make_unique<TMURResElemOpt>(survey, index, par);
    };
}

// ---------------------------------------------------------------------------------------
// Grid questions

namespace {

// The response element behind elem if it lies on an axis of a grid question, otherwise null. This
// test decides what the grid functions below treat as theirs.
TMURResVarVal* AsGridElem(TMURResElem* elem)
{
    auto* target = dynamic_cast<TMURResVarVal*>(GetTargetElem(elem));
    return target && target->Axis ? target : nullptr;
}

// Sets the flag and the value together, so that neither can be read as a result left from before.
void MakeNotDefined(TMURRes& cell)
{
    cell.NotDefined = true;
    cell.Value = MUZUndefinedValue;
}

// The elements of the cell on each axis of the grid question of e (of e's parameter family),
// each list in the order of the elements. before: an element on an axis stands before
// position limit (only asked when limit >= 0).
std::vector<std::vector<TMURResVarVal*>> CollectAxisElems(const TMURResElemList& elems, const TMURResVarVal& e,
                                                          int limit, bool& before)
{
    TMUZQuestion* question = e.Question;
    const int axisCount = question ? question->Axes().Count() : 0;
    // One list per axis, in the order of the question's axes. Without a question there are no axes
    // and the result is empty.
    std::vector<std::vector<TMURResVarVal*>> perAxis(static_cast<std::size_t>(std::max(axisCount, 0)));
    before = false;
    for (int k = 0; k < elems.Count(); ++k) {
        TMURResVarVal* other = AsGridElem(elems.GetElem(k));
        // The parent is compared too, so that the same grid question used under two parents is not
        // mixed into one set of axes.
        if (!other || other->Question != question || ParentOf(*other) != ParentOf(e))
            continue;
        const int axis = question->Axes().IndexOf(other->Axis);
        if (axis < 0)
            continue;
        // Lets a caller act once per grid. With axis elements at positions 1 and 4, a call with
        // limit 4 meets the one at 1 and stops, while a call with limit 1 collects both. The lists
        // are incomplete when before is true and must not be used.
        if (limit >= 0 && k < limit) {
            before = true;
            return perAxis;
        }
        perAxis[static_cast<std::size_t>(axis)].push_back(other);
    }
    return perAxis;
}

// The flat position of the grid response at the chosen responses (one per axis, the last axis
// varying fastest); -1 when a response is not on its axis or the position lies outside the
// question's responses.
std::int64_t FlatPosition(const TMUZQuestion& question, const std::vector<TMURResVarVal*>& chosen)
{
    std::int64_t position = 0;
    std::int64_t stride = 1;
    // Runs from the last axis to the first. With axes of 3 and 4 responses and indexes 1 and 2
    // chosen, the last axis gives 2 and raises the stride to 4, the first adds 1 times 4, and the
    // position is 6 of 12.
    for (std::size_t a = chosen.size(); a-- > 0;) {
        const TMUBResponseList& responses = chosen[a]->Axis->Responses();
        const int index = responses.IndexOf(chosen[a]->Response);
        if (index < 0)
            return -1;
        position += index * stride;
        stride *= std::max(responses.GetCount(), 1);
    }
    // Keeps the result below an int count, so callers can cast it to int for GetResponse.
    if (position >= question.Responses().GetCount())
        return -1;
    return position;
}

// Applies one grid question to the record masks, on behalf of the element at position. False means
// that nothing was decided here; true means that the cell was dealt with, which includes marking
// it as not defined.
bool GridFilterOne(TMURRes& cell, TMURResElemList& elems, int position, TMURResVarVal& e, TDynByteArr& flags,
                   bool& removed, bool noMargins, TDynByteArr* base, TDynByteArr& missing)
{
    TMUZQuestion* question = e.Question;
    if (!question || question->Axes().Count() == 0)
        return false;
    bool before = false;
    const auto perAxis = CollectAxisElems(elems, e, position, before);
    // Another element of the same grid stands earlier and has done the work for all of them. Going
    // on would repeat the filter for every axis element in the cell.
    if (before)
        return false;
    // An axis with no element leaves the grid response undetermined. The cell becomes undefined if
    // margins are not wanted; otherwise the grid just does not filter here.
    for (const auto& list : perAxis)
        if (list.empty()) {
            if (noMargins)
                MakeNotDefined(cell);
            return false;
        }
    if (!FindResElem(cell.Elems(), TMURResStat::MetaClass())) {
        MakeNotDefined(cell);
        return true;
    }

    // One leaf per combination of the axes' elements, all joined by "and".
    TMURGroup group(cell.Survey(), nullptr);
    // Becomes true as soon as one of the combined responses has the attribute, and then the base
    // is narrowed for the whole group.
    bool estIndependent = false;
    // Works like an odometer, one digit per axis. Lists of 2 and 3 elements give 0-0, 0-1, 0-2,
    // 1-0, 1-1 and 1-2, six combinations in all.
    std::vector<std::size_t> at(perAxis.size(), 0);
    std::vector<TMURResVarVal*> chosen(perAxis.size(), nullptr);
    for (;;) {
        // Reset for each combination. If elements on several axes carry a code, the one on the
        // last of these axes is used.
        const TMURResVarValCode* code = nullptr;
        for (std::size_t a = 0; a < perAxis.size(); ++a) {
            chosen[a] = perAxis[a][at[a]];
            if (auto* c = dynamic_cast<const TMURResVarValCode*>(chosen[a]))
                code = c;
        }
        const std::int64_t flat = FlatPosition(*question, chosen);
        TMUZResponse* response =
            flat >= 0 ? question->Responses().GetResponse(static_cast<int>(flat)) : nullptr;
        // A combination outside the question's responses, or one that is not listed, adds no leaf
        // and so places no condition on the records.
        if (response && response->AsListed()) {
            auto leaf = std::make_unique<TMURGroupVar>(nullptr, cell.Survey());
            leaf->Question = question;
            if (code)
                leaf->Values->AddSingleCode(response, code->Code);
            else
                leaf->Values->AddSingle(response);
            group.Expr().AddVar(std::move(leaf), OpAnd());
            estIndependent = estIndependent || response->HasAttr(MUZAttr_EstIndependent);
        }
        // The next combination, the last axis first.
        bool done = true;
        // Raises the last digit first; a digit that overflows returns to 0 and carries to the axis
        // before it. When the carry leaves the first axis, done stays true and the loop ends.
        for (std::size_t a = perAxis.size(); a-- > 0;) {
            if (++at[a] < perAxis[a].size()) {
                done = false;
                break;
            }
            at[a] = 0;
        }
        if (done)
            break;
    }

    TMUBRecset* recset = cell.Recset();
    // Without a record set there is nothing to compute; the masks stay as they came, but the grid
    // counts as handled.
    if (!recset)
        return true;
    group.Compute(e.GetWaves(), cell.Weight, *recset);
    const TDynByteArr& member = group.Membership();
    const TDynByteArr& groupMissing = group.Missing();
    const std::size_t n = flags.size();
    // All masks are indexed by the same record number below, so a difference in size has to stop
    // the work before the loop. The base is optional and is checked only when given.
    if (member.size() != n || groupMissing.size() != n || missing.size() != n || (base && base->size() != n))
        throw EQORException("<PLK>Flagi rekordów nie pasują do zbioru rekordów.<ENU>The record "
                            "flags do not fit the record set.");
    const bool excludeMissing = cell.ExcludesMissing();
    for (std::size_t i = 0; i < n; ++i) {
        // The masks are narrowed in place, so conditions applied before by other elements stay in
        // force.
        flags[i] = static_cast<std::uint8_t>(flags[i] && member[i]);
        if (excludeMissing)
            missing[i] = static_cast<std::uint8_t>(missing[i] || groupMissing[i]);
        if (base) {
            std::uint8_t& b = (*base)[i];
            // Comes before the test for missing data, so a record that leaves the base here is not
            // also reported through removed.
            if (estIndependent)
                b = static_cast<std::uint8_t>(b && member[i]);
            // A record with flag 1, member 0, missing 1 and base 1 ends with flag 0 and base 0,
            // and removed becomes true. If its base was already 0, removed is not touched.
            if (excludeMissing && b && missing[i]) {
                removed = true;
                b = 0;
            }
        }
    }
    return true;
}

} // namespace

// Tries every axis element of the list; GridFilterOne makes sure that a grid is applied for its
// first element only. Several grid questions in one cell narrow the same masks one after another.
// The answer is true if at least one was handled.
bool GridFilter(TMURRes& cell, TMURResElemList& elems, TDynByteArr& flags, bool& removed, bool noMargins,
                TDynByteArr* base, TDynByteArr& missing)
{
    bool applied = false;
    for (int i = 0; i < elems.Count(); ++i)
        if (TMURResVarVal* e = AsGridElem(elems.GetElem(i)))
            if (GridFilterOne(cell, elems, i, *e, flags, removed, noMargins, base, missing))
                applied = true;
    return applied;
}

// Loads the record values of the grid response to which the cell's axis elements point. False
// means that elem is not on an axis and the caller has to load values in another way; true also
// covers a cell marked as not defined.
bool LoadGridValues(TMURRes& cell, TDynDoubleArr& values, TMUBRecset& recset, TMURResElem& elem)
{
    TMURResVarVal* e = AsGridElem(&elem);
    if (!e)
        return false;
    TMUZQuestion* question = e->Question;
    bool before = false;
    // The limit of -1 turns the position test off, so the lists are complete whichever element of
    // the grid is asked, and before stays false.
    const auto perAxis = question ? CollectAxisElems(cell.Elems(), *e, -1, before)
                                  : std::vector<std::vector<TMURResVarVal*>>();
    int counter = question ? question->Axes().Count() : 0;
    for (const auto& list : perAxis)
        counter -= static_cast<int>(list.size());
    if (!question || counter != 0) {
        MakeNotDefined(cell);
        return true;
    }
    std::vector<TMURResVarVal*> chosen;
    for (const auto& list : perAxis)
        chosen.push_back(list.front());
    const std::int64_t flat = FlatPosition(*question, chosen);
    TMUZResponse* response = flat >= 0 ? question->Responses().GetResponse(static_cast<int>(flat)) : nullptr;
    // The chosen responses do not lead to a response of the question, so there is no column to
    // read from.
    if (!response) {
        MakeNotDefined(cell);
        return true;
    }
    // The values come through the column group the response belongs to, headed by the first
    // response on its columns.
    for (int i = static_cast<int>(flat); i >= 0; --i) {
        TMUZResponse* head = question->Responses().GetResponse(i);
        if (head && head->GetColumnGroup() && head->SameColumnSet(*response)) {
            // The search must end here, since response now names the group and no longer the
            // response that the column sets are compared with.
            response = head->GetColumnGroup();
            break;
        }
    }
    response->GetValues(values, recset);
    return true;
}
