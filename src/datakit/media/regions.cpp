/*
 * Reads regions and title groups from the definition text into typed lists that either own their
 * items or only refer to them. The readers for a region, a region list and a group pass callbacks
 * to MUZReadBlockStatements, while the group list runs its own loop with its own rule for unknown
 * statements. Identifiers are stored in lower case and compared exactly, so look-ups need
 * lower-case text. Problems in the text are reported as scanner messages, and the readers return
 * nothing to their callers.
 */
#include "datakit/media/regions.h"

#include "datakit/datakit_messages.h"
#include "datakit/media/media_base.h"
#include "datakit/media/media_ind.h"
#include "deflang/def_scanner.h"
#include "framework/delphi.h"
#include "framework/lang.h"

namespace {

// Reads "id" (kept in lower case) or "name" of a region or a group when one of them stands
// here; false otherwise.
bool ReadIDOrName(TMUVScanner& scanner, TMUZSimpleDataObject& obj)
{
    std::string s;
    if (MUZKeyStandsHere(scanner, "id")) {
        if (scanner.ReadIdentifier("id", s))
            obj.ID = AnsiLowerCase(s);
        // True means that the key stood here, not that its value could be read. After a failed
        // read the object keeps its former text, and the caller still treats the statement as
        // handled.
        return true;
    }
    if (MUZKeyStandsHere(scanner, "name")) {
        const TQORLangManager* lang = obj.Survey() ? obj.Survey()->GetLangManager() : nullptr;
        if (scanner.ReadString("name", s, false, false, lang))
            obj.Name = s;
        return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TMUZRegion

std::unique_ptr<TQORObject> TMUZRegion::CreateCopy() const
{
    auto copy = std::make_unique<TMUZRegion>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    return copy;
}

void TMUZRegion::Read(TMUVScanner& scanner)
{
    // Both checks run however the block is left, the fatal end of the text included.
    auto check = [&] {
        MUZCheckIDAndNameDefined(scanner, *this);
    };
    MUZReadBlockStatements(
        scanner, [&] { MUZSkipUnexpectedBlock(scanner); },
        [&] { return ReadIDOrName(scanner, *this); },
        check);
}

// ---------------------------------------------------------------------------------------
// TMUZRegionList

TMUZRegionList::TMUZRegionList(TMUBSurveyBase* survey, bool ownsObjects)
    : TQORTypedList<TMUZRegion>(ownsObjects), Survey_(survey)
{
}

std::unique_ptr<TQORObject> TMUZRegionList::CreateCopy() const
{
    // The ownership flag is passed on so that a list of references copies into another list of
    // references and does not become an owner.
    auto copy = std::make_unique<TMUZRegionList>(Survey_, OwnsObjects());
    copy->CopyItemsFrom(*this);
    return copy;
}

TMUZRegion* TMUZRegionList::GetItem(int index) const
{
    MUZCheckListIndex(*this, index);
    return Item(index);
}

TMUZRegion* TMUZRegionList::FindByID(const std::string& id) const
{
    // No case folding happens here: a region defined with the id "North" is stored as "north" and
    // is found only by "north".
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->ID == id)
            return Item(i);
    return nullptr;
}

void TMUZRegionList::Read(TMUVScanner& scanner, const TQORTextPos& pos)
{
    (void)pos;
    MUZReadBlockStatements(
        scanner,
        [&] {
            if (scanner.SkipDefStart("region")) {
                auto region = std::make_unique<TMUZRegion>(Survey_, nullptr);
                region->Read(scanner);
                // The id is known only once the whole block has been read, so the duplicate test
                // comes after Read. A duplicate is freed when the pointer leaves this scope; its
                // block has already been passed, and reading goes on with the next statement.
                if (FindByID(region->ID))
                    scanner.AddMsgAt(TMUBError_IDNotUnique, MUZStartOfLastToken(scanner));
                else
                    AddNew(std::move(region));
            } else {
                MUZSkipUnknownDef(scanner);
            }
        },
        [] { return false; });
}

// ---------------------------------------------------------------------------------------
// TMUZGroup

std::unique_ptr<TQORObject> TMUZGroup::CreateCopy() const
{
    auto copy = std::make_unique<TMUZGroup>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    return copy;
}

void TMUZGroup::Read(TMUVScanner& scanner)
{
    // No closing check is passed, so this reader does not itself require an id or a name, unlike
    // the one for regions.
    MUZReadBlockStatements(
        scanner, [&] { MUZSkipUnknownDef(scanner); },
        [&] { return ReadIDOrName(scanner, *this); });
}

// ---------------------------------------------------------------------------------------
// TMUZGroupList

TMUZGroupList::TMUZGroupList(TMUBSurveyBase* survey, bool ownsObjects)
    : TQORTypedList<TMUZGroup>(ownsObjects), Survey_(survey)
{
}

std::unique_ptr<TQORObject> TMUZGroupList::CreateCopy() const
{
    auto copy = std::make_unique<TMUZGroupList>(Survey_, OwnsObjects());
    // The name belongs to the list and not to its items, so it needs its own copy step.
    copy->Name = Name;
    copy->CopyItemsFrom(*this);
    return copy;
}

TMUZGroup* TMUZGroupList::GetItem(int index) const
{
    MUZCheckListIndex(*this, index);
    return Item(index);
}

TMUZGroup* TMUZGroupList::FindByID(const std::string& id) const
{
    // Read adds groups without comparing identifiers, so when two groups share one, the earlier in
    // list order is returned. Sort can therefore change which one that is.
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->ID == id)
            return Item(i);
    return nullptr;
}

std::string TMUZGroupList::GetName() const
{
    const TQORLangManager* lang = Survey_ ? Survey_->GetLangManager() : nullptr;
    // Translated anew at each call, so the result follows the manager's current language while
    // Name keeps the raw bilingual text.
    return lang ? lang->TranslateCurrent(Name) : Name;
}

void TMUZGroupList::Sort()
{
    // The order holds for the language current at the time of sorting, and a change of language
    // calls for a new sort. The casts rely on the list holding nothing but TMUZGroup objects.
    TQORObjectList::Sort([](const TQORObject* a, const TQORObject* b) {
        return AnsiLowerCase(static_cast<const TMUZGroup*>(a)->GetName()) <
               AnsiLowerCase(static_cast<const TMUZGroup*>(b)->GetName());
    });
}

void TMUZGroupList::Read(TMUVScanner& scanner, const TQORTextPos& pos)
{
    (void)pos;
    const TQORLangManager* lang = Survey_ ? Survey_->GetLangManager() : nullptr;
    for (;;) {
        // Fetched again in each round because the reads below move the scanner on.
        const TQORToken* token = scanner.Token();
        // Tested before the other cases, so a block cut off by the end of the text stops with a
        // fatal message instead of looping.
        if (MUZAtEndOfText(scanner)) {
            scanner.AddMsgAt(TQORMsg_FatalError_UnexpectedEOF, token->StartPos());
            return;
        }
        std::string s;
        if (token->IsA(TMUVTokenDefEnd)) {
            scanner.NextToken();
            // The result is not used: the block is finished here whether or not the ";" follows.
            scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
            return;
        }
        if (MUZKeyStandsHere(scanner, "name")) {
            if (scanner.ReadString("name", s, false, false, lang))
                Name = s;
        } else if (scanner.SkipDefStart("group")) {
            auto group = std::make_unique<TMUZGroup>(Survey_, nullptr);
            group->Read(scanner);
            AddNew(std::move(group));
        } else {
            // An unknown statement ends the block, and its first token is taken for the ";"
            // that closes it.
            scanner.AddMsgAt(TMUVMsgError_UnknownKey, token->StartPos());
            // One token is passed either way, so the scanner moves forward. With "foo bar" both
            // messages point at foo, foo is skipped, and the caller resumes at bar.
            if (!scanner.SkipToken(TMUVTokenInstrSep)) {
                scanner.AddMsgAt(TMUVMsgError_InstrSepExpected, scanner.Token()->StartPos());
                scanner.NextToken();
            }
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------
// TMUZGroupListList

TMUZGroupList* TMUZGroupListList::GetItem(int index) const
{
    MUZCheckListIndex(*this, index);
    return Item(index);
}

TMUZGroup* TMUZGroupListList::FindGroupIn(const TQORObjectList& lists, const std::string& id)
{
    // Lists are tried in order: if the first and the third both hold "a", the group of the first
    // is returned. The cast gives null for items of other kinds.
    for (TQORObject* obj : lists)
        if (auto* list = dynamic_cast<TMUZGroupList*>(obj))
            if (TMUZGroup* group = list->FindByID(id))
                return group;
    return nullptr;
}
