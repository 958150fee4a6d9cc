/*
 * Supplies the default answers of media indicators, the lookups in an indicator catalogue, and the
 * parsing of "indicators" blocks. The catalogue is filled before parsing: a block creates no
 * indicators, it only sets the texts of those found by identifier, and at its end the ones it did
 * not name are deleted. The shared loop gathers the accepted identifiers, while a callback reads
 * the single indicator. Separately, a query installed for the statistic kinds collects an
 * indicator's answers through its virtual methods.
 */
#include "datakit/media/media_ind.h"

#include "datakit/datakit_messages.h"
#include "datakit/media/media_base.h"
#include "datakit/stat_kinds.h"
#include "deflang/def_scanner.h"
#include "framework/delphi.h"
#include "framework/lang.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------
// TMUZMediaInd

TMUZMediaInd::TMUZMediaInd(TMUBSurveyBase* survey, TMUZDataObject* parent, const std::string& id)
    : TMUZSimpleDataObject(survey, parent)
{
    ID = id;
}

const TQORClass& TMUZMediaInd::StaticClass()
{
    // One static descriptor serves the whole class, because FindByClass tells kinds apart by the
    // descriptor's address.
    static const TQORClass cls("TMUZMediaInd", nullptr);
    return cls;
}

const TQORClass& TMUZMediaInd::GetClass() const { return StaticClass(); }

std::string TMUZMediaInd::GetContexts() const { return MUZIndContextGeneral; }

bool TMUZMediaInd::DependsOnInd(const TQORClass& indClass, int titleCount, int dayCount) const
{
    (void)indClass;
    (void)titleCount;
    (void)dayCount;
    return false;
}

std::string TMUZMediaInd::DisplayFormat(int decimals) const
{
    // Two decimals give "%1.2f", none gives "%1.0f"; the number is not checked for being negative.
    return "%1." + IntToStr(decimals) + "f";
}

std::string TMUZMediaInd::Groups() const { return Tr(MUZIndGroupAvailable); }

bool TMUZMediaInd::HasParams() const { return false; }

bool TMUZMediaInd::IsContinuous() const { return true; }

void TMUZMediaInd::InitQuestions(TMUZModule* hookModule, TMUZModule* mediaRoot)
{
    (void)hookModule;
    (void)mediaRoot;
}

bool TMUZMediaInd::Means() const { return false; }

// PctCalcs is called virtually, so a kind that answers it differently changes the sign too, unless
// it overrides this method as well.
bool TMUZMediaInd::ShowsPctSign() const { return PctCalcs(); }

bool TMUZMediaInd::InThousands() const { return false; }

// ---------------------------------------------------------------------------------------
// TMUZMediaIndList

std::unique_ptr<TQORObject> TMUZMediaIndList::CreateCopy() const
{
    auto copy = std::make_unique<TMUZMediaIndList>();
    // A new list starts out owning its items, so the source's setting has to be carried over
    // explicitly.
    copy->SetOwnsObjects(OwnsObjects());
    copy->CopyItemsFrom(*this);
    return copy;
}

TMUZMediaInd* TMUZMediaIndList::GetItem(int index) const
{
    // The range is checked before the item is fetched; the cast then throws for a null item or one
    // of another kind.
    MUZCheckListIndex(*this, index);
    return MUZItemOfKind<TMUZMediaInd>(TQORObjectList::Item(index));
}

TMUZMediaInd* TMUZMediaIndList::FindByClass(const TQORClass& cls) const
{
    // Descriptors are compared by address, not by name or descent, so an indicator of a derived
    // kind is passed over.
    for (TQORObject* obj : *this)
        if (auto* ind = dynamic_cast<TMUZMediaInd*>(obj); ind && &ind->GetClass() == &cls)
            return ind;
    return nullptr;
}

TMUZMediaInd* TMUZMediaIndList::FindByID(const std::string& id) const
{
    for (TQORObject* obj : *this)
        if (auto* ind = dynamic_cast<TMUZMediaInd*>(obj); ind && ind->GetID() == id)
            return ind;
    return nullptr;
}

TMUZMediaInd* TMUZMediaIndList::FindByIDIgnoreCase(const std::string& id) const
{
    for (TQORObject* obj : *this)
        if (auto* ind = dynamic_cast<TMUZMediaInd*>(obj); ind && AnsiSameText(ind->GetID(), id))
            return ind;
    return nullptr;
}

void TMUZMediaIndList::RemoveUnaccepted(const std::vector<std::string>& accepted)
{
    // Going backwards keeps the indexes still to come valid: deleting item 2 of four moves item 3
    // to place 2, which has already been visited.
    for (int i = Count() - 1; i >= 0; --i) {
        auto* ind = dynamic_cast<TMUZMediaInd*>(TQORObjectList::Item(i));
        // An item that is no indicator counts as having an empty identifier, so it is removed
        // unless an empty one was accepted.
        const std::string id = ind ? ind->GetID() : std::string();
        const bool keep = std::any_of(accepted.begin(), accepted.end(),
                                      [&](const std::string& a) { return AnsiSameText(a, id); });
        if (!keep)
            Delete(i);
    }
}

// ---------------------------------------------------------------------------------------
// "indicators" blocks

void ReadIndicatorsBlock(TMUZMediaIndList& list, TMUVScanner& scanner,
                         const TMUZReadOneIndicator& readOne)
{
    // Stays empty when the block names no valid indicator, and the catalogue is then emptied at
    // "end".
    std::vector<std::string> accepted;
    for (;;) {
        const TQORToken* token = scanner.Token();
        if (MUZAtEndOfText(scanner)) {
            // Returning here skips the removal, so a text that breaks off leaves the catalogue
            // with all its indicators.
            scanner.AddMsgAt(TQORMsg_FatalError_UnexpectedEOF, token->StartPos());
            return;
        }
        if (token->IsA(TMUVTokenDefStart)) {
            const TQORTextPos defPos = token->StartPos();
            if (scanner.SkipDefStart("indicator")) {
                // A block refused by readOne adds nothing to the list, so its indicator is dropped
                // at "end" unless another block names it.
                if (std::optional<std::string> id = readOne(scanner, defPos))
                    accepted.push_back(*id);
            } else {
                MUZSkipUnknownDef(scanner);
            }
            continue;
        }
        if (token->IsA(TMUVTokenDefEnd)) {
            MUZReadBlockEnd(scanner);
            list.RemoveUnaccepted(accepted);
            return;
        }
        scanner.AddMsgAt(TMUVMsgError_UnknownKey, token->StartPos());
        // The loop moves on only by what is skipped; without this the same token would be reported
        // again and again.
        scanner.SkipStatement(true);
    }
}

namespace {

// The "indicator" block of television and radio: "id" must come first, then the texts.
std::optional<std::string> ReadPlainIndicator(TMUBSurveyBase* survey, TMUZMediaIndList& list,
                                              TMUVScanner& scanner, const TQORTextPos& defPos)
{
    std::string id;
    // ReadIdentifier is tried only when the key stands here. A missing key and an unreadable value
    // get the same message, and the rest of the block is skipped from its start.
    if (!MUZKeyStandsHere(scanner, "id") || !scanner.ReadIdentifier("id", id)) {
        scanner.AddMsgAt(TMUBMsgError_IndIDExpected, MUZStartOfLastToken(scanner));
        scanner.SkipDefinition(defPos);
        return std::nullopt;
    }
    // The identifier may differ in case from the catalogue's. It is returned as written, which
    // works because RemoveUnaccepted ignores case as well.
    TMUZMediaInd* target = list.FindByIDIgnoreCase(id);
    if (!target) {
        scanner.AddMsgAt(TMUBMsgError_UnknownIndID, MUZStartOfLastToken(scanner));
        scanner.SkipDefinition(defPos);
        return std::nullopt;
    }
    const TQORLangManager* lang = survey ? survey->GetLangManager() : nullptr;
    MUZReadBlockStatements(
        scanner,
        [&] {
            MUZSkipUnexpectedBlock(scanner);
        },
        [&] {
            // The texts go straight into the catalogue's own object, so a second block with the
            // same identifier writes to that object again.
            return MUZReadObjectTexts(scanner, *target, lang);
        });
    return id;
}

} // namespace

void ReadMediaIndicators(TMUBSurveyBase* survey, TMUZMediaIndList& list, TMUVScanner& scanner,
                         const TQORTextPos& pos)
{
    (void)pos;
    // The lambda holds the list by reference, which is enough because it is used only during this
    // call.
    ReadIndicatorsBlock(list, scanner, [&](TMUVScanner& sc, const TQORTextPos& defPos) {
        return ReadPlainIndicator(survey, list, sc, defPos);
    });
}

// ---------------------------------------------------------------------------------------
// Statistic kinds

void InstallMediaIndStatQuery()
{
    // The answers are returned by value as a snapshot; the number of decimals affects only the
    // format.
    SetMediaIndStatQuery([](const TMUZMediaInd& ind, int decimals) {
        TMUZMediaIndStatAnswers answers;
        answers.DisplayFormat = ind.DisplayFormat(decimals);
        answers.Means = ind.Means();
        answers.PctCalcs = ind.PctCalcs();
        answers.ShowsPctSign = ind.ShowsPctSign();
        answers.InThousands = ind.InThousands();
        return answers;
    });
}
