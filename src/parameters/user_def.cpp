/*
 * Converts a user-defined question between two forms: a definition, made of target groups and kept
 * in a file, and a question whose responses carry those groups. CreateQuestion goes one way and
 * CreateUserDef the other; both carry over the name and the two GUIDs and copy the groups, so the
 * two forms share no group object. To select records, the question has the group of each given
 * response compute its masks and joins them by "or". The file list writes named definition files
 * back and offers to save those that have no name yet.
 */
#include "parameters/user_def.h"

#include "datakit/question_tree.h"
#include "datakit/read_helpers.h"
#include "datakit/survey.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/dialogs.h"
#include "framework/lang.h"
#include "framework/prompt.h"

#include <algorithm>
#include <exception>

// ---------------------------------------------------------------------------------------
// Answer groups

std::string TMURUserDefGroup::GetDefaultName() const
{
    // The number is the group's place in its owner's list, counted from 1: index 2 gives "Response
    // 3". Without an owner, or when the owner's list does not hold this group, the name has no
    // number.
    std::string name = Tr("<PLK>Odpowiedź<ENU>Response");
    if (Owner && Owner->SubPars().Count() > 0) {
        const int at = Owner->SubPars().IndexOf(this);
        if (at >= 0)
            name += " " + std::to_string(at + 1);
    }
    return name;
}

// Keeps the concrete type: CreateQuestion and CreateUserDef cast a group's copy to
// TMURUserDefGroup with an unchecked static_cast.
std::unique_ptr<TMURSubPar> TMURUserDefGroup::CreateEmpty() const
{
    return std::make_unique<TMURUserDefGroup>(Survey(), Owner);
}

// ---------------------------------------------------------------------------------------
// Definitions

QOR_PAR_OBJECT_IMPL(TMURUserDef, TMURParGroups)

TMURUserDef::TMURUserDef(TMUBSurvey* survey) : TMURParGroups(survey), DefGuid(CreateGUID()), VerGuid(CreateGUID()) {}

// The source must be a TMURUserDef, as the cast is unchecked. Its GUIDs replace the new ones made
// by the constructor, so a copy keeps the identity of its source.
void TMURUserDef::CopyFrom(const TMURRWObject& source)
{
    TMURParGroups::CopyFrom(source);
    const auto& other = static_cast<const TMURUserDef&>(source);
    DefGuid = other.DefGuid;
    VerGuid = other.VerGuid;
}

std::string TMURUserDef::GetKindName() const { return Tr("<PLK>Pytanie użytkownika<ENU>User defined question"); }

// The base class is offered the key first. For the two GUID keys the answer is true even when the
// value cannot be read: the key counts as handled and the GUID keeps the value it had.
bool TMURUserDef::ReadKey(TMUVScanner& scanner)
{
    if (TMURParGroups::ReadKey(scanner))
        return true;
    TGUID guid;
    if (MUZKeyStandsHere(scanner, "defGuid")) {
        if (scanner.ReadGUID("defGuid", guid))
            DefGuid = guid;
        return true;
    }
    if (MUZKeyStandsHere(scanner, "verGuid")) {
        if (scanner.ReadGUID("verGuid", guid))
            VerGuid = guid;
        return true;
    }
    return false;
}

std::unique_ptr<TMURSubPar> TMURUserDef::CreateSubPar(bool random)
{
    auto group = std::make_unique<TMURUserDefGroup>(Survey(), this);
    // Only the expression is taken from the random target group, so that the result is still a
    // TMURUserDefGroup with its own default name.
    if (random)
        group->Expr() = TMURGroup::CreateRandom(Survey(), this)->Expr();
    return group;
}

void TMURUserDef::WriteBody(std::string& out, int indent) const
{
    TMURParGroups::WriteBody(out, indent);
    // These keys must match the ones ReadKey tests, or a definition read back would keep the
    // constructor's new GUIDs instead of its own.
    WriteDefGUID(out, indent, "defGuid", "", DefGuid);
    WriteDefGUID(out, indent, "verGuid", "", VerGuid);
}

std::unique_ptr<TMURUserDefQuestion> TMURUserDef::CreateQuestion() const
{
    TMUZDataObject* root = Survey() && Survey()->Data() ? &Survey()->Data()->Root() : nullptr;
    auto question = std::make_unique<TMURUserDefQuestion>(Survey(), root);
    question->Name = GetName();
    question->DefGuid = DefGuid;
    question->VerGuid = VerGuid;
    for (int i = 0; i < SubPars().Count(); ++i) {
        // A sub-parameter of another class gives no response, so a response's index can be lower
        // than that of its group.
        const auto* group = dynamic_cast<const TMURUserDefGroup*>(SubPars().GetSubPar(i));
        if (!group)
            continue;
        auto response = std::make_unique<TMURUserDefResponse>(Survey(), &question->Responses());
        // The response's own copy of the group (GUID, name and expression kept).
        std::shared_ptr<TMURUserDefGroup> copy(static_cast<TMURUserDefGroup*>(group->CreateCopy().release()));
        // The question does not keep this definition alive, so its groups must not point back at
        // it.
        copy->Owner = nullptr;
        // The name comes from the original group: the copy has lost its owner, and GetDefaultName
        // cannot number a group without one.
        response->Name = group->GetName();
        response->Group = std::move(copy);
        question->Responses().AddChild(std::move(response));
    }
    question->Responses().BuildColumnGroups();
    return question;
}

// ---------------------------------------------------------------------------------------
// Questions and responses

std::unique_ptr<TQORObject> TMURUserDefResponse::CreateCopy() const
{
    auto copy = std::make_unique<TMURUserDefResponse>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    copy->Attributes = Attributes;
    copy->Listed = Listed;
    // The group is shared, not cloned, so evaluating the copy computes and frees masks in the same
    // object that the original uses.
    copy->Group = Group;
    return copy;
}

std::unique_ptr<TQORObject> TMURUserDefQuestion::CreateCopy() const
{
    auto copy = std::make_unique<TMURUserDefQuestion>(Survey(), Parent());
    copy->TMUZSimpleDataObject::CopyContentFrom(*this);
    copy->Scale = Scale;
    copy->DefGuid = DefGuid;
    copy->VerGuid = VerGuid;
    for (int i = 0; i < Responses().GetCount(); ++i)
        if (const TMUZResponse* response = Responses().GetResponse(i)) {
            // The virtual CreateCopy keeps each response's class, so a TMURUserDefResponse takes
            // its group along; EvaluateResponses skips a response that has none.
            std::unique_ptr<TQORObject> responseCopy = response->CreateCopy();
            copy->Responses().AddChild(std::unique_ptr<TMUZSimpleDataObject>(
                static_cast<TMUZSimpleDataObject*>(responseCopy.release())));
        }
    copy->Responses().BuildColumnGroups();
    return copy;
}

void TMURUserDefQuestion::EvaluateResponses(const TMUBResponseList& responses, TDynByteArr& matches,
                                            TMUBRecset& recset, TDynByteArr& noAnswer)
{
    // A negative record count is taken as 0, since the conversion to size_t would turn it into a
    // huge size.
    const std::size_t count = static_cast<std::size_t>(std::max(recset.GetRecCount(), 0));
    // Both outputs are sized and zeroed before any group is looked at, so an empty list selects
    // nothing and records beyond the end of a shorter mask stay 0.
    matches.assign(count, 0);
    noAnswer.assign(count, 0);
    TMUBSurvey* survey = dynamic_cast<TMUBSurvey*>(Survey());
    const TMUZWaveList* waves = survey ? survey->WaveList() : nullptr;
    const TMUZWeight* weight =
        survey && survey->WeightList() && survey->WeightList()->Count() > 0 ? survey->WeightList()->GetItem(0) : nullptr;
    for (int i = 0; i < responses.GetCount(); ++i) {
        const auto* response = dynamic_cast<const TMURUserDefResponse*>(responses.GetResponse(i));
        if (!response || !response->Group)
            continue;
        TMURUserDefGroup& group = *response->Group;
        group.Compute(waves, weight, recset);
        const TDynByteArr& member = group.Membership();
        const TDynByteArr& missing = group.Missing();
        for (std::size_t r = 0; r < count && r < member.size() && r < missing.size(); ++r) {
            // Membership wins over missing in either order. If group A has the record missing and
            // group B has it as a member, noAnswer goes to 1 and back to 0; with B first, matches
            // is already 1 and the missing mark is ignored.
            if (member[r]) {
                matches[r] = 1;
                noAnswer[r] = 0;
            } else if (missing[r] && !matches[r]) {
                noAnswer[r] = 1;
            }
        }
        // The masks are folded into the outputs by now, so each group's are released before the
        // next group computes its own.
        group.FreeMasks();
    }
}

std::unique_ptr<TMURUserDef> TMURUserDefQuestion::CreateUserDef() const
{
    auto def = std::make_unique<TMURUserDef>(dynamic_cast<TMUBSurvey*>(Survey()));
    def->SetName(Name);
    def->DefGuid = DefGuid;
    def->VerGuid = VerGuid;
    for (int i = 0; i < Responses().GetCount(); ++i) {
        const auto* response = dynamic_cast<const TMURUserDefResponse*>(Responses().GetResponse(i));
        if (!response || !response->Group)
            continue;
        // The group is cloned because the response shares it with its own copies, which must not
        // change when the definition is edited.
        std::unique_ptr<TMURUserDefGroup> group(
            static_cast<TMURUserDefGroup*>(response->Group->CreateCopy().release()));
        // CreateQuestion cleared the owner. It is set again so that the group can find its place
        // in the list and number its default name.
        group->Owner = def.get();
        def->SubPars().AddNew(std::move(group));
    }
    return def;
}

// ---------------------------------------------------------------------------------------
// Definition files

int TMURUserDefFileList::GetCurrentFileIndex() const { return std::min(CurrentFileIndex_, Count() - 1); }

// The upper limit is applied here and again on reading, because the list may shrink in between.
// With 3 files, 5 is stored as 2; a negative index is stored as it is.
void TMURUserDefFileList::SetCurrentFileIndex(int index) { CurrentFileIndex_ = std::min(index, Count() - 1); }

void TMURUserDefFileList::SaveAll()
{
    // One file that cannot be written must not keep the changes from the files after it:
    // every named file is tried, and the first failure is raised afterwards.
    std::exception_ptr failure;
    for (int i = 0; i < Count(); ++i) {
        if (GetFile(i)->FileName().empty())
            continue;
        try {
            GetFile(i)->SaveToFile(GetFile(i)->FileName());
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

const char* const SMURUserDef_QueryUnsaved =
    "<PLK>Definicje pytań użytkownika nie zostały jeszcze zapisane.\\n\\nCzy chcesz je zapisać "
    "teraz?<ENU>User question definitions are not saved yet.\\n\\nWould you like to save them now?";
const char* const SMURUserDef_SaveUnsavedTitle =
    "<PLK>Zapisz definicje pytań użytkownika<ENU>Save user question definitions";

const char* const SMURSurvey_UserDefFileLoadError =
    "<PLK>Nie można wczytać definicji pytań użytkownika z pliku \"%s\":\\n%s"
    "<ENU>User question definitions cannot be read from the file \"%s\":\\n%s";

void ShowUserDefFileLoadError(const std::string& fileName, const std::string& error)
{
    ShowFileErrorBox(SMURSurvey_UserDefFileLoadError, fileName, error);
}

// Cancel does not end the loop: with two unnamed files, Cancel for the first still leads to a
// question about the second, and the result stays false whatever follows. A failed write leaves by
// exception, without an answer.
bool TMURUserDefFileList::QueryUnsaved()
{
    bool answer = true;
    for (int i = 0; i < Count(); ++i) {
        TMURRWObjectFile* file = GetFile(i);
        if (!file->FileName().empty())
            continue;
        const int choice = AskYesNoCancel(Tr(SMURUserDef_QueryUnsaved));
        if (choice == QORIdYes) {
            std::string fileName;
            if (ShowSaveFileDialog(Tr(SMURUserDef_SaveUnsavedTitle),
                                   GetParFileFilter(), "wqt", "", &fileName, nullptr)) {
                // The file takes the name once it is written: a write that fails leaves it
                // unnamed, so that it is offered again rather than taken for saved.
                file->SaveToFile(fileName);
                // Files that already had names are written as well, and the first failure among
                // them is raised from here.
                SaveAll();
            } else {
                answer = false;
            }
        } else if (choice == QORIdNo) {
            // "No" also covers the unnamed files still to come, and leaves an earlier false in
            // place.
            break;
        } else {
            answer = false;
        }
    }
    return answer;
}

void TMURUserDefFileList::TreeNodeCollapsing(TMUZObjectTreeSink& view, TMUZTreeNode* node, bool allow)
{
    GroupTreeNodeCollapsing(view, node, allow);
}

void TMURUserDefFileList::TreeNodeExpanding(TMUZObjectTreeSink& view, TMUZTreeNode* node, bool allow)
{
    GroupTreeNodeExpanding(Survey, view, node, allow);
}
