/*
 * Turns the press section of a survey definition into a tree of modules and titles, and later
 * turns indicators into questions about those titles. The press reads the section block by block
 * and hands itself down to nested modules and titles, which resolve region and group names against
 * what has been read so far, so the order of blocks in the text matters. An indicators block
 * configures entries looked up in the press's catalogue. Once reading is done, shared columns have
 * to be collected before the questions are generated, because the responses take copies of them.
 * The generated questions hang under the hook module in the question tree.
 */
#include "datakit/media/press.h"

#include "datakit/datakit_messages.h"
#include "datakit/question_tree.h"
#include "datakit/questions.h"
#include "datakit/responses.h"
#include "datakit/storage/recsets.h"
#include "deflang/def_scanner.h"
#include "framework/delphi.h"

#include <filesystem>
#include <system_error>

namespace {

// Whether the first object of the class with the identifier below the root is another one.
bool OtherWithID(TMUZPressModule& root, const TMUZDataClassRef& cls, const std::string& id,
                 const TMUZSimpleDataObject* self)
{
    // An object is already in the tree when its identifier is set, so the search can come upon the
    // object itself. Comparing with self keeps it from counting as its own duplicate.
    TMUZSimpleDataObject* found = root.FindObject(cls, id);
    return found && found != self;
}

// Whether the file name, taken inside the folder, names an existing file there. A name that
// leads out of the folder counts as missing: survey files only reach their own folder.
bool FileInFolderExists(const std::string& folder, const std::string& name)
{
    namespace fs = std::filesystem;
    if (name.empty())
        return false;
    // Normalising works on the text alone and folds inner steps back: "a/../b.dat" becomes "b.dat"
    // and is accepted, while "a/../../b.dat" becomes "../b.dat" and is refused below.
    const fs::path rel = fs::path(name).lexically_normal();
    // In a normalised relative path, steps upwards can stand only at the front, so looking at the
    // first part is enough.
    if (rel.is_absolute() || rel.empty() || *rel.begin() == "..")
        return false;
    // With an error code the query answers false when the disk cannot be asked, where the other
    // overload would throw out of the reading. A folder of that name also gives false.
    std::error_code ec;
    return fs::is_regular_file(fs::path(folder) / rel, ec);
}

// Reads "regions = all | ids" or "groups = all | ids" after the key. Answers the new list
// of references (null for "all" or when the list cannot be read); lookup finds an object by
// identifier or answers null, which is reported and skipped.
template <class TList, class TLookup>
std::unique_ptr<TList> ReadReferenceList(TMUVScanner& scanner, const char* key,
                                         TMUBSurveyBase* survey, TLookup lookup)
{
    // A failed read and the word "all" both answer null, so the caller cannot tell them apart;
    // either way the title ends up without a list.
    if (!scanner.ReadKeyAssign(key))
        return nullptr;
    // Tested before the identifier list is parsed, since "all" would otherwise be looked up as the
    // identifier of a region or group.
    if (MUZKeyStandsHere(scanner, "all")) {
        scanner.NextToken();
        // A missing separator is reported right behind "all" and the rest of the statement is
        // skipped, so that reading goes on at the next one. The value still counts as "all".
        if (!scanner.SkipToken(TMUVTokenInstrSep)) {
            scanner.AddMsgAt(TMUVMsgError_InstrSepExpected, MUZEndOfLastToken(scanner));
            scanner.SkipStatement(false);
        }
        return nullptr;
    }
    // The list reader reports and skips what it cannot read; the key is reported unknown
    // at its value.
    const TQORTextPos valuePos = scanner.Token()->StartPos();
    std::unique_ptr<TMUVTextList> ids;
    if (!scanner.ParseIdentifierList(ids) || !ids) {
        scanner.AddMsgAt(TMUVMsgError_UnknownKey, valuePos);
        return nullptr;
    }
    // The list refers to regions or groups that belong to the press. That is why regions replaced
    // later must outlive the titles.
    auto list = std::make_unique<TList>(survey, false);
    // An unknown identifier costs just its own entry: "a, x, b" with x unknown gives a list of a
    // and b. If none is known the list is empty, which is not the same as the null that stands for
    // "all".
    for (int i = 0; i < ids->Count(); ++i) {
        const TMUVTextElem* elem = ids->GetItem(i);
        if (auto* found = lookup(elem->Text()))
            list->AddRef(found);
        else
            scanner.AddMsgAt(TMUVMsgError_UnknownKey, elem->Token()->StartPos());
    }
    return list;
}

// Reads a nested "module" or "title" block into the parent; false when neither stands here.
bool ReadPressChild(TMUVScanner& scanner, TMUZDataObject& parent, TMUZPress& press)
{
    // Taken before SkipDefStart moves the scanner past the start of the definition.
    const TQORTextPos defPos = scanner.Token()->StartPos();
    if (scanner.SkipDefStart("module")) {
        // Modules nest by recursion through TMUZPressModule::Read, so the depth has to be limited.
        // A block skipped for its depth still answers true; false would make the caller try it as
        // some other kind of block.
        if (MUZSkipTooDeepBlock(scanner, parent, defPos))
            return true;
        // The module joins the tree before its body is read, so that the search for duplicate
        // identifiers covers it and everything read into it. The parent owns it from here on.
        auto* module = static_cast<TMUZPressModule*>(
            parent.AddChild(std::make_unique<TMUZPressModule>(parent.Survey(), &parent)));
        module->Read(scanner, defPos, press);
        return true;
    }
    // Titles need no depth check, because a title skips any block inside it and so cannot nest.
    if (scanner.SkipDefStart("title")) {
        auto* title = static_cast<TMUZPressTitle*>(
            parent.AddChild(std::make_unique<TMUZPressTitle>(parent.Survey(), &parent)));
        title->Read(scanner, defPos, press);
        return true;
    }
    return false;
}

// The site of a press read without a survey of the kit: the survey base's factories, no
// question tree and no folder.
class TSurveyBaseSite : public TMUZPressSite {
public:
    explicit TSurveyBaseSite(TMUBSurveyBase* survey) : Survey_(survey) {}

    TMUZModule* GetQuestionRoot() const override { return nullptr; }
    std::string GetDirectory() const override { return std::string(); }
    bool GetStrictCheck() const override { return Survey_ && Survey_->GetStrictCheck(); }
    std::unique_ptr<TMUBRecsetCol> CreateRecsetCol(const std::string& columnText) override
    {
        return NewRecsetCol(Survey_, columnText);
    }
    std::unique_ptr<TMUBResponseList> CreateResponseList(TMUZDataObject* parent) override
    {
        return NewResponseList(Survey_, parent);
    }
    std::optional<TDynStringArr> GetColumnsMatching(const std::string& mask) const override
    {
        const TMUBRecsetList* recsets = Survey_ ? Survey_->GetRecsets() : nullptr;
        // Nullopt says that there are no respondent columns to search at all, as opposed to an
        // empty answer for a mask that matches nothing.
        if (!recsets || recsets->Empty())
            return std::nullopt;
        // Just the first recset is searched, even when the survey has several.
        return recsets->GetItem(0)->GetColumnsMatching(mask);
    }

private:
    // Not owned, and may be null; the survey has to outlive the site.
    TMUBSurveyBase* Survey_;
};

} // namespace

// ---------------------------------------------------------------------------------------
// TMUZPressDay, TMUZPressDayList

std::unique_ptr<TQORObject> TMUZPressDay::CreateCopy() const
{
    // The copy points to the same title as the original. A day list for a copied title must
    // therefore be built anew, not copied.
    return std::make_unique<TMUZPressDay>(Title, Weekday);
}

TMUZPressDay* TMUZPressDayList::GetItem(int index) const
{
    MUZCheckListIndex(*this, index);
    return Item(index);
}

// Searches by weekday number, which differs from the index: for a title on Monday and Wednesday,
// weekday 2 is found at index 1 and weekday 1 gives null.
TMUZPressDay* TMUZPressDayList::FindDay(int weekday) const
{
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->Weekday == weekday)
            return Item(i);
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// TMUZPress

TMUZPress::TMUZPress(TMUBSurveyBase* survey, std::unique_ptr<TMUZPressSite> site)
    : TMUZMedia(survey), Site_(site ? std::move(site) : std::make_unique<TSurveyBaseSite>(survey)),
      RetiredRegions_(true)
{
    // The root and the catalogue exist from the start because PressRoot and PressIndList
    // dereference them without a test.
    SetRootModule(std::make_unique<TMUZPressModule>(survey, nullptr));
    SetIndList(std::make_unique<TMUZPressIndList>(survey));
}

TMUZPress::~TMUZPress()
{
    // The titles go before the regions they refer to.
    SetRootModule(nullptr);
    // Done by hand because members of this class are destroyed before those of the base class.
    // Left to themselves, the replaced regions would go while the base still held titles referring
    // to them.
    RetiredRegions_.Clear();
}


// The cast relies on the constructor having set a TMUZPressModule as root. Once the destructor has
// dropped the root, this must not be called.
TMUZPressModule& TMUZPress::PressRoot() const
{
    return *static_cast<TMUZPressModule*>(RootModule());
}

TMUZPressIndList& TMUZPress::PressIndList() const
{
    return *static_cast<TMUZPressIndList*>(IndList());
}

// May be null, unlike the root and the catalogue, so callers have to test it.
TMUZRegionList* TMUZPress::PressRegions() const
{
    return static_cast<TMUZRegionList*>(Regions());
}

// Handles one key or block per turn until the closing token. Each branch has to move the scanner
// on or return, otherwise the loop would stand still. The token is fetched again at each turn for
// the same reason.
void TMUZPress::Read(TMUVScanner& scanner, const TQORTextPos& pos)
{
    (void)pos;
    // Without a "hook" key the questions go directly under the question root; a key found below
    // replaces this default.
    SetHookModule(Site_ ? Site_->GetQuestionRoot() : nullptr);
    for (;;) {
        const TQORToken* token = scanner.Token();
        if (MUZAtEndOfText(scanner)) {
            scanner.AddMsgAt(TQORMsg_FatalError_UnexpectedEOF, token->StartPos());
            return;
        }
        if (token->IsA(TMUVTokenDefEnd)) {
            MUZReadBlockEnd(scanner);
            return;
        }
        if (MUZKeyStandsHere(scanner, "hook")) {
            std::string id;
            if (scanner.ReadIdentifier("hook", id)) {
                // Without a question tree there is nothing to search, so any hook counts as not
                // found.
                TMUZModule* root = Site_ ? Site_->GetQuestionRoot() : nullptr;
                auto* found = root ? dynamic_cast<TMUZModule*>(
                                         root->FindObject(DataClassOf<TMUZModule>(), id))
                                   : nullptr;
                if (found) {
                    SetHookModule(found);
                    // A valid hook makes up for an earlier one that failed; the last readable
                    // "hook" key decides.
                    HookNotFound = false;
                } else {
                    // The hook module keeps its former value here, often the question root. The
                    // flag is what stops InitIndicatorQuestions from putting the questions there.
                    HookNotFound = true;
                    scanner.AddMsgAt(TMUBError_ModuleNotFound, MUZStartOfLastToken(scanner));
                }
            }
            continue;
        }
        if (MUZKeyStandsHere(scanner, "distributionData")) {
            // Starts from the present value, so a failed read changes nothing. The key has to
            // stand before the "indicators" block, which consults the flag while it is being read.
            bool flag = DistributionData != 0;
            if (scanner.ReadBoolean("distributionData", flag))
                DistributionData = flag ? 1 : 0;
            continue;
        }
        if (!token->IsA(TMUVTokenDefStart)) {
            scanner.AddMsgAt(TMUVMsgError_UnknownKey, token->StartPos());
            scanner.SkipStatement(true);
            continue;
        }
        const TQORTextPos defPos = token->StartPos();
        // False means that nothing was consumed, so the same definition can be tried against the
        // remaining block names.
        if (ReadPressChild(scanner, PressRoot(), *this))
            continue;
        if (scanner.SkipDefStart("regions")) {
            // The old regions move aside: titles read before may refer to them.
            if (TQORObjectList* old = Regions())
                while (!old->Empty())
                    RetiredRegions_.Add(old->Extract(0));
            // The old list is empty by now, so dropping it destroys no region.
            SetRegions(nullptr);
            auto regions = std::make_unique<TMUZRegionList>(Survey());
            regions->Read(scanner, defPos);
            SetRegions(std::move(regions));
        } else if (scanner.SkipDefStart("indicators")) {
            ReadPressIndicators(*this, scanner, defPos);
        } else if (scanner.SkipDefStart("groups")) {
            // Unlike "regions", a further "groups" block adds a list beside the earlier ones, and
            // titles search them all.
            auto groups = std::make_unique<TMUZGroupList>(Survey());
            groups->Read(scanner, defPos);
            GroupLists().Add(std::move(groups));
        } else {
            MUZSkipUnknownDef(scanner);
        }
    }
}

void TMUZPress::CheckIndicatorColumns(TMUVScanner& scanner)
{
    TMUZPressIndList& inds = PressIndList();
    for (int i = 0; i < inds.Count(); ++i)
        inds.GetPressInd(i)->CollectColumns(scanner, *Site_);
}

// Adds new questions at each call without looking for earlier ones, so it should run once per
// press. Nothing happens when there is no hook module, as for a press without a question tree.
void TMUZPress::InitIndicatorQuestions()
{
    if (HookNotFound || !HookModule())
        return;
    TMUZPressIndList& inds = PressIndList();
    for (int i = 0; i < inds.Count(); ++i)
        inds.GetPressInd(i)->InitQuestions(HookModule(), &PressRoot());
}

// ---------------------------------------------------------------------------------------
// TMUZPressModule

std::unique_ptr<TQORObject> TMUZPressModule::CreateCopy() const
{
    auto copy = std::make_unique<TMUZPressModule>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    return copy;
}

void TMUZPressModule::Read(TMUVScanner& scanner, const TQORTextPos& pos,
                           TMUZPress& press)
{
    (void)pos;
    TMUZPressModule& pressRoot = press.PressRoot();
    // A module must have a name but may lack an identifier; a title needs both.
    auto checkName = [&] {
        MUZCheckNameDefined(scanner, *this);
    };
    MUZReadBlockStatements(
        scanner,
        [&] {
            if (!ReadPressChild(scanner, *this, press))
                MUZSkipUnknownDef(scanner);
        },
        [&] {
            if (!MUZKeyStandsHere(scanner, "id"))
                return MUZReadObjectTexts(scanner, *this);
            std::string id;
            if (scanner.ReadIdentifier("id", id)) {
                ID = AnsiLowerCase(id);
                // Searched from the press root, so identifiers must differ across all folders, not
                // just within one. Lower-casing makes "News" and "news" clash. A duplicate is
                // reported but keeps its identifier.
                if (OtherWithID(pressRoot, DataClassOf<TMUZPressModule>(), ID, this))
                    scanner.AddMsgAt(TMUBError_IDNotUnique, MUZStartOfLastToken(scanner));
            }
            // True although the read may have failed: the answer says that the key was recognised,
            // not that its value was good.
            return true;
        },
        checkName);
}

// ---------------------------------------------------------------------------------------
// TMUZPressTitle

TMUZPressTitle::~TMUZPressTitle()
{
    // The days hold a plain pointer back to this title, so they go while it is still whole.
    DayList_.reset();
}

std::unique_ptr<TQORObject> TMUZPressTitle::CreateCopy() const
{
    auto copy = std::make_unique<TMUZPressTitle>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    copy->Code = Code;
    // The day set is enough: the copy builds its own list from it on the first GetDays call, with
    // days that point to the copy.
    copy->Days = Days;
    return copy;
}

// Null means no restriction by group, either because the key is absent or because it says "all".
TMUZGroupList* TMUZPressTitle::TitleGroups() const
{
    return static_cast<TMUZGroupList*>(Groups());
}

TMUZRegionList* TMUZPressTitle::TitleRegions() const
{
    return static_cast<TMUZRegionList*>(Regions());
}

void TMUZPressTitle::Read(TMUVScanner& scanner, const TQORTextPos& pos,
                          TMUZPress& press)
{
    (void)pos;
    TMUZPressModule& pressRoot = press.PressRoot();
    auto check = [&] {
        MUZCheckIDAndNameDefined(scanner, *this);
    };
    MUZReadBlockStatements(
        scanner,
        [&] {
            // A title holds keys only; any block inside is reported and skipped.
            MUZSkipForeignBlock(scanner, TMUBMsgError_UnexpectedDef);
        },
        [&] {
            if (MUZKeyStandsHere(scanner, "id")) {
                std::string id;
                if (scanner.ReadIdentifier("id", id)) {
                    ID = AnsiLowerCase(id);
                    if (OtherWithID(pressRoot, DataClassOf<TMUZPressTitle>(), ID, this))
                        scanner.AddMsgAt(TMUBError_IDNotUnique, MUZStartOfLastToken(scanner));
                }
                return true;
            }
            if (MUZReadObjectTexts(scanner, *this))
                return true;
            if (MUZKeyStandsHere(scanner, "file")) {
                std::string name;
                if (scanner.ReadString("file", name, false, false)) {
                    // The name is kept even when the check below finds no such file. The disk is
                    // touched only under the strict check.
                    FileName = name;
                    const TMUZPressSite& site = press.Site();
                    if (site.GetStrictCheck() && !FileInFolderExists(site.GetDirectory(), name))
                        scanner.AddMsgAt(TMUBError_FileNotFound, MUZStartOfLastToken(scanner));
                }
                return true;
            }
            if (MUZKeyStandsHere(scanner, "code")) {
                // A value that cannot be read leaves the earlier code in place. With shared
                // columns this number is what tells one title from another in the data.
                double x = 0;
                if (scanner.ReadNumber("code", x))
                    Code = x;
                return true;
            }
            if (MUZKeyStandsHere(scanner, "regions")) {
                // A second "regions" key replaces the first instead of adding to it; "groups"
                // works the same way.
                SetRegions(nullptr);
                SetRegions(ReadReferenceList<TMUZRegionList>(
                    scanner, "regions", Survey(), [&](const std::string& id) -> TMUZRegion* {
                        // Asked for at look-up time, so the title sees the region list current at
                        // this point. Before any "regions" block there is none, and every
                        // identifier listed is reported as unknown.
                        TMUZRegionList* regions = press.PressRegions();
                        return regions ? regions->FindByID(id) : nullptr;
                    }));
                return true;
            }
            if (MUZKeyStandsHere(scanner, "groups")) {
                SetGroups(nullptr);
                SetGroups(ReadReferenceList<TMUZGroupList>(
                    scanner, "groups", Survey(), [&](const std::string& id) -> TMUZGroup* {
                        return TMUZGroupListList::FindGroupIn(press.GroupLists(), id);
                    }));
                return true;
            }
            if (MUZKeyStandsHere(scanner, "days")) {
                TQORDaySet days = 0;
                if (scanner.ReadDaySet("days", days)) {
                    Days = days;
                    // The cached list was built from the old day set. Dropping it makes GetDays
                    // build a new one, and pointers to the old days become invalid.
                    DayList_.reset();
                }
                return true;
            }
            return false;
        },
        check);
}

TMUZPressDayList& TMUZPressTitle::GetDays()
{
    // Bit n of the set stands for weekday n. A set of 5 has bits 0 and 2, which gives two entries,
    // Monday and Wednesday, in that order. The list is then kept until a "days" key is read again.
    if (!DayList_) {
        DayList_ = std::make_unique<TMUZPressDayList>();
        for (int day = 0; day < QORDayCount; ++day)
            if (Days & (1u << day))
                DayList_->AddNew(std::make_unique<TMUZPressDay>(this, static_cast<std::uint8_t>(day)));
    }
    return *DayList_;
}

// ---------------------------------------------------------------------------------------
// The press's "indicators" block

void ReadPressIndicators(TMUZPress& press, TMUVScanner& scanner, const TQORTextPos& pos)
{
    (void)pos;
    TMUZPressIndList& list = press.PressIndList();
    // For each definition the callback answers the identifier it read, or nullopt after skipping
    // the definition as a whole.
    ReadIndicatorsBlock(list, scanner, [&](TMUVScanner& sc, const TQORTextPos& defPos)
                                           -> std::optional<std::string> {
        std::string id;
        // The identifier must be the first key, since it selects the catalogue entry that receives
        // all the others.
        if (!MUZKeyStandsHere(sc, "id") || !sc.ReadIdentifier("id", id)) {
            sc.AddMsgAt(TMUBMsgError_IndIDExpected, MUZStartOfLastToken(sc));
            sc.SkipDefinition(defPos);
            return std::nullopt;
        }
        auto* target = dynamic_cast<TMUZPressInd*>(list.FindByIDIgnoreCase(id));
        if (!target) {
            sc.AddMsgAt(TMUBMsgError_UnknownIndID, MUZStartOfLastToken(sc));
            sc.SkipDefinition(defPos);
            return std::nullopt;
        }
        // Checked against the flag as read so far, and only under the strict check; otherwise the
        // indicator is read as usual.
        if (press.Site().GetStrictCheck() && !press.DistributionData &&
            target->NeedsDistributionData()) {
            sc.AddMsgAt(TMUZMsgError_DistributionDataInd, MUZStartOfLastToken(sc));
            sc.SkipDefinition(defPos);
            return std::nullopt;
        }
        // Reads into the catalogue's own object, so a second definition of the same indicator
        // changes what the first one set.
        target->ReadBody(sc, defPos, press.Site());
        return id;
    });
}

// ---------------------------------------------------------------------------------------
// The questions the press indicators generate for the titles. They walk the press tree,
// so they are defined with it.

namespace {

// Calls the action for every title below the press module, in tree order.
template <class F>
void ForEachTitle(const TMUZDataObject& module, F&& action)
{
    // Goes depth first: a title standing after a folder comes after all the titles in that folder.
    const TMUZDataObjectList* children = module.Children();
    if (!children)
        return;
    for (int i = 0; i < children->Count(); ++i) {
        TMUZSimpleDataObject* child = children->GetItem(i);
        if (auto* title = dynamic_cast<TMUZPressTitle*>(child))
            action(*title);
        else if (auto* sub = dynamic_cast<TMUZDataObject*>(child))
            ForEachTitle(*sub, action);
    }
}

// A new owning column list holding the one reference for the column name.
std::unique_ptr<TMUBRecsetColList> SingleColumn(TMUBSurveyBase* survey, const std::string& name)
{
    // If no column can be made for the name, the list is empty but not null.
    auto cols = std::make_unique<TMUBRecsetColList>(survey);
    if (std::unique_ptr<TMUBRecsetCol> col = NewRecsetCol(survey, name))
        cols->AddNew(std::move(col));
    return cols;
}

} // namespace

// Answers null when the entry does not apply to the title. With TitleDaysOnly the entry's
// identifier has to be a weekday keyword and the title has to appear on that day: a title with day
// set 5 gets the entries for weekdays 0 and 2 and no others.
std::unique_ptr<TMUZSimpleDataObject> TMUZPressInd::CloneForTitle(const TMUZPressTitle& title,
                                                                  const TMUZSimpleDataObject& def) const
{
    if (Traits().TitleDaysOnly) {
        int day = -1;
        // The order of the tests matters: day is still -1 when the keyword is not known, and must
        // not be used as a shift.
        if (!ParseDayKeyword(AnsiLowerCase(def.GetID()), day) || !(title.Days & (1u << day)))
            return nullptr;
    }
    return CopyObject(def);
}

void TMUZPressInd::InitQuestions(TMUZModule* hookModule, TMUZModule* mediaRoot)
{
    if (!Traits().GeneratesQuestions || !hookModule || !mediaRoot)
        return;
    // A response list leads to one question per title with the list's entries as answers. Without
    // one, a single question has the titles themselves as answers.
    if (ResponseList)
        InitWithResponses(*hookModule, *mediaRoot);
    else
        InitWithoutResponses(*hookModule, *mediaRoot);
}

void TMUZPressInd::InitWithoutResponses(TMUZModule& hookModule, TMUZModule& pressRoot)
{
    auto question = std::make_unique<TMUZQuestion>(Survey(), &hookModule);
    question->ID = "press." + GetID();
    question->Name = Name;
    TMUBResponseList& responses = question->Responses();
    ForEachTitle(pressRoot, [&](const TMUZPressTitle& title) {
        auto* response = static_cast<TMUZResponse*>(
            responses.AddChild(NewResponse(Survey(), &responses)));
        // For indicator "ar" and title "daily" the question is "press.ar" and this response
        // "press.ar.daily".
        response->ID = "press." + GetID() + "." + title.GetID();
        response->Name = title.Name;
        // With a column per title, the column already says which title is meant, so all titles can
        // use the same codes: the numeric ones given, or else 1.
        if (IndependentColumns) {
            if (NumericCodes) {
                response->NumericCodes = CopyObject(*NumericCodes);
            } else {
                response->CodeValue = 1;
                response->SingleCode = true;
            }
            // Without a mask no column can be named, so the response gets an empty list. With the
            // mask "ar_*" the title "daily" gets the column "ar_daily".
            response->Columns = ColumnMask.empty()
                                    ? std::make_unique<TMUBRecsetColList>(Survey())
                                    : SingleColumn(Survey(), GetColumnName(title.GetID(), nullptr));
        } else {
            // All titles look into the same columns here and differ by code: a title with code 12
            // is chosen where a column holds 12.
            response->CodeValue = title.Code;
            response->SingleCode = true;
            if (Columns)
                response->Columns = CopyObject(*Columns);
        }
    });
    // Comes after the loop, as the groups depend on the columns of all the responses.
    responses.BuildColumnGroups();
    hookModule.AddChild(std::move(question));
}

namespace {

// Gives every response inside the object (a response or a nested list) its one column:
// the indicator's column for the title, with the response's own mask when asked.
void SetTitleColumns(const TMUZPressInd& ind, TMUZSimpleDataObject& obj, const std::string& titleID,
                     bool ownMask)
{
    if (auto* response = dynamic_cast<TMUZResponse*>(&obj)) {
        // Replaces whatever columns came along with the copied entry.
        response->Columns = SingleColumn(ind.Survey(),
                                         ind.GetColumnName(titleID, ownMask ? response : nullptr));
        return;
    }
    if (auto* list = dynamic_cast<TMUZDataObject*>(&obj))
        if (TMUZDataObjectList* children = list->Children())
            for (int i = 0; i < children->Count(); ++i)
                SetTitleColumns(ind, *children->GetItem(i), titleID, ownMask);
}

} // namespace

// Rebuilds the press folders below the target, with a question in place of each title. Answers
// whether the target is worth keeping; the caller attaches it or lets it go with all it holds.
bool TMUZPressInd::FillMirror(TMUZDataObject& target, const TMUZDataObject& pressModule)
{
    const TMUZDataObjectList* children = pressModule.Children();
    if (!children)
        return true;
    int titles = 0;
    int kept = 0;
    for (int i = 0; i < children->Count(); ++i) {
        TMUZSimpleDataObject* child = children->GetItem(i);
        if (auto* title = dynamic_cast<TMUZPressTitle*>(child)) {
            ++titles;
            auto question = std::make_unique<TMUZQuestion>(Survey(), &target);
            question->ID = "press." + GetID() + "." + title->GetID();
            question->Name = title->Name;
            question->ShowPath = 1;
            TMUBResponseList& responses = question->Responses();
            // With shared columns the question stays even when the list is empty; with
            // independent columns only when some entry is copied for the title.
            bool keep = !IndependentColumns;
            for (int e = 0; e < ResponseList->GetCount(); ++e) {
                const TMUZSimpleDataObject& entry = *ResponseList->GetItem(e);
                // Entries are copied because each title needs its own columns in them.
                // CloneForTitle, which may refuse an entry, is asked only with independent
                // columns.
                std::unique_ptr<TMUZSimpleDataObject> copy =
                    IndependentColumns ? CloneForTitle(*title, entry) : CopyObject(entry);
                if (!copy)
                    continue;
                TMUZSimpleDataObject* added = responses.AddChild(std::move(copy));
                // With shared columns all entries of a title get the same column and differ by
                // their codes. With independent columns an entry's own mask may give it a column
                // of its own.
                SetTitleColumns(*this, *added, title->GetID(), IndependentColumns != 0);
                keep = true;
            }
            if (keep) {
                ++kept;
                TMUZSimpleDataObject* added = target.AddChild(std::move(question));
                // The question was moved into the target, so it is reached through the pointer
                // that AddChild returned.
                static_cast<TMUZQuestion*>(added)->Responses().BuildColumnGroups();
            }
        } else if (auto* sub = dynamic_cast<TMUZPressModule*>(child)) {
            auto module = std::make_unique<TMUZModule>(Survey(), &target);
            module->Name = sub->Name;
            module->ShowPath = 1;
            module->SkipInPath = 1;
            if (FillMirror(*module, *sub))
                target.AddChild(std::move(module));
        }
    }
    // Counts the titles directly in this folder. A folder without any stays, even when empty; one
    // with titles stays if at least one of them got a question.
    return titles == 0 || kept > 0;
}

void TMUZPressInd::InitWithResponses(TMUZModule& hookModule, TMUZModule& pressRoot)
{
    auto module = std::make_unique<TMUZModule>(Survey(), &hookModule);
    module->Name = Name;
    if (FillMirror(*module, pressRoot))
        hookModule.AddChild(std::move(module));
}
