/*
 * Reads a radio definition block into a tree of modules and stations, together with its regions,
 * indicators and the names of places and sources, and then generates survey questions from the
 * result. Reading is recursive: each module or station reads its own block, with the current
 * region list and the tree's root handed down. Generation walks the finished tree and attaches
 * modules below the hook module, so Read has to come before AddGeneratedQuestions. Stations only
 * refer to regions, which the radio object must keep alive for as long as the stations exist.
 */
#include "datakit/media/radio.h"

#include "datakit/datakit_messages.h"
#include "datakit/media/quarter_hours.h"
#include "datakit/questions.h"
#include "datakit/responses.h"
#include "deflang/code_lists.h"
#include "deflang/def_scanner.h"
#include "framework/delphi.h"
#include "framework/lang.h"

#include <functional>
#include <vector>

namespace {

// "def module" or "def station" stands here: a new child of the parent reads its block.
void ReadRadioTreeBlock(TMUVScanner& scanner, TMUZDataObject& parent, TMUZRegionList* regions,
                        TMUZRadioModule* radioRoot)
{
    // The generic lambda serves both child types. A module's Read comes back to this function for
    // its nested blocks, so the tree can be of any depth while regions and radioRoot stay the same
    // at each level.
    MUZReadStationTreeBlock<TMUZRadioModule, TMUZRadioStation>(
        scanner, parent, [&](auto& child, const TQORTextPos& defPos) {
            child.Read(scanner, defPos, regions, radioRoot);
        });
}

// ---- generated questions ------------------------------------------------------------------

// A module with the identifier and the name appended to the parent.
TMUZModule& AddModule(TMUZModule& parent, const std::string& id, const std::string& name)
{
    // The parent takes ownership; the reference returned is only good while the parent keeps the
    // child. The cast relies on AddChild handing back the object it was just given.
    auto* module = static_cast<TMUZModule*>(
        parent.AddChild(std::make_unique<TMUZModule>(parent.Survey(), &parent)));
    module->ID = id;
    module->Name = name;
    return *module;
}

// A question with the identifier and the name appended to the module, shown with its path.
TMUZQuestion& AddQuestion(TMUZModule& module, const std::string& id, const std::string& name)
{
    auto* question = static_cast<TMUZQuestion*>(
        module.AddChild(std::make_unique<TMUZQuestion>(module.Survey(), &module)));
    question->ID = id;
    question->Name = name;
    question->ShowPath = 1;
    return *question;
}

// A response of the question reading the one column; the caller sets its codes.
TMUZResponse& AddResponse(TMUZQuestion& question, const std::string& id, const std::string& name,
                          const std::string& column)
{
    TMUBSurveyBase* survey = question.Survey();
    TMUBResponseList& responses = question.Responses();
    // The response is filled in completely while still held here and joins the question's list
    // last. Ownership then moves to that list, and the caller continues through the returned
    // reference.
    std::unique_ptr<TMUZResponse> response = NewResponse(survey, &responses);
    response->ID = id;
    response->Name = name;
    response->Columns = std::make_unique<TMUBRecsetColList>(survey);
    response->Columns->Add(NewRecsetCol(survey, column));
    return *static_cast<TMUZResponse*>(responses.AddChild(std::move(response)));
}

// Matches one exact code in the column, in contrast to AddNumericResponse, which leaves SingleCode
// alone and sets up a code range.
TMUZResponse& AddCodeResponse(TMUZQuestion& question, const std::string& id,
                              const std::string& name, const std::string& column, double code)
{
    TMUZResponse& response = AddResponse(question, id, name, column);
    response.SingleCode = true;
    response.CodeValue = code;
    return response;
}

// Accepts a range of values instead of a single code: the code list gets one entry running from
// low to high, such as 0 to 15 for the station counts.
TMUZResponse& AddNumericResponse(TMUZQuestion& question, const std::string& id,
                                 const std::string& name, const std::string& column, double low,
                                 double high)
{
    TMUZResponse& response = AddResponse(question, id, name, column);
    response.NumericCodes = std::make_unique<TMUVCodeList>();
    response.NumericCodes->Add(std::make_unique<TMUVCodeRange>(low, high));
    return response;
}

// The quarter-hour's name: its start and end times.
std::string QuarterName(int q) { return FormatQuarterTime(q, true, true); }

// Fills a pattern with one placeholder: "R00__%s" with "050" gives "R00__050".
std::string FormatText(const char* pattern, const std::string& a)
{
    return Format(pattern, {a});
}

// Fills two placeholders in order: "R%s__%s" with "01" and "050" gives "R01__050".
std::string FormatText(const char* pattern, const std::string& a, const std::string& b)
{
    return Format(pattern, {a, b});
}

// Walks the radio tree below source, mirroring its modules into target: a station adds its
// question through addQuestion, a radio module a nested generated module named like it,
// shown with its path and skipped in it, whose identifier is the walk's identifier, the
// separator and the radio module's identifier.
void WalkStations(const TMUZDataObject& source, TMUZModule& target, const std::string& walkID,
                  const char* separator,
                  const std::function<void(TMUZModule&, const TMUZRadioStation&)>& addQuestion)
{
    const TMUZDataObjectList* children = source.Children();
    // An object without a child list ends the recursion here.
    if (!children)
        return;
    for (int i = 0; i < children->Count(); ++i) {
        TMUZSimpleDataObject* child = children->GetItem(i);
        // Children that are neither stations nor radio modules are passed over, along with
        // whatever lies below them.
        if (auto* station = dynamic_cast<const TMUZRadioStation*>(child)) {
            addQuestion(target, *station);
        } else if (auto* module = dynamic_cast<const TMUZRadioModule*>(child)) {
            // walkID is handed on unchanged, so identifiers do not grow with depth: module "b"
            // inside "a" becomes "radio.avg.b", not "radio.avg.a.b". With an empty separator the
            // parts simply join. A radio module without stations still gets its nested module.
            TMUZModule& nested = AddModule(target, walkID + separator + module->ID, module->Name);
            nested.ShowPath = 1;
            nested.SkipInPath = 1;
            WalkStations(*module, nested, walkID, separator, addQuestion);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// TMUZRadioModule

std::unique_ptr<TQORObject> TMUZRadioModule::CreateCopy() const
{
    // The copy starts without a parent; whoever receives it decides where it is attached.
    auto copy = std::make_unique<TMUZRadioModule>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    return copy;
}

void TMUZRadioModule::Read(TMUVScanner& scanner, const TQORTextPos& pos, TMUZRegionList* regions,
                           TMUZRadioModule* radioRoot)
{
    (void)pos;
    // Nested blocks are read through the callback, which makes this module the parent of what it
    // finds and passes on the same region list and root.
    MUZReadStationModule(scanner, *this, radioRoot, DataClassOf<TMUZRadioModule>(),
                         [&] { ReadRadioTreeBlock(scanner, *this, regions, radioRoot); });
}

// ---------------------------------------------------------------------------------------
// TMUZRadioStation

std::unique_ptr<TQORObject> TMUZRadioStation::CreateCopy() const
{
    auto copy = std::make_unique<TMUZRadioStation>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    return copy;
}

// Takes the second and third characters of the identifier: "R01" gives "01", "R1" gives "1", and a
// single character gives the empty text. The generators build question identifiers and column
// names from it, so stations that agree in these two characters get the same ones.
std::string TMUZRadioStation::IDSuffix() const
{
    return ID.size() > 1 ? ID.substr(1, 2) : std::string();
}

void TMUZRadioStation::Read(TMUVScanner& scanner, const TQORTextPos& pos,
                            TMUZRegionList* regions, TMUZRadioModule* radioRoot)
{
    (void)pos;
    // The callback returns false only when the statement is not "regions", having consumed
    // nothing. In every other case, errors included, it returns true because the statement has
    // been dealt with.
    MUZReadStation(scanner, *this, radioRoot, DataClassOf<TMUZRadioStation>(), [&] {
        if (!MUZKeyStandsHere(scanner, "regions"))
            return false;
        // The old list goes first, so "all" and each of the error exits below leave the station
        // without a list of its own.
        SetRegions(nullptr);
        if (!scanner.ReadKeyAssign("regions"))
            return true; // reported and skipped by the scanner
        if (MUZKeyStandsHere(scanner, "all")) {
            scanner.NextToken();
            // A missing separator is reported, but "all" still takes effect.
            if (!scanner.SkipToken(TMUVTokenInstrSep))
                scanner.AddMsgAt(TMUVMsgError_InstrSepExpected,
                                 MUZEndOfLastToken(scanner));
            return true;
        }
        // Remembered before parsing, because the scanner has moved on by the time an error is to
        // be reported.
        const TQORTextPos listPos = scanner.Token()->StartPos();
        std::unique_ptr<TMUVTextList> ids;
        if (!scanner.ParseIdentifierList(ids) || !ids) {
            // The scanner has reported the value and skipped the statement already;
            // skipping again would swallow the next one.
            scanner.AddMsgAt(TMUVMsgError_UnknownKey, listPos);
            return true;
        }
        // This list holds references only; the regions belong to the radio object. Identifiers
        // without a matching region add nothing and cause no message here, so the list may end up
        // empty, which differs from the null list that "all" leaves.
        auto own = std::make_unique<TMUZRegionList>(Survey(), false);
        for (int i = 0; i < ids->Count(); ++i)
            if (TMUZRegion* region =
                    regions ? regions->FindByID(ids->GetItem(i)->Text()) : nullptr)
                own->AddRef(region);
        SetRegions(std::move(own));
        return true;
    });
}

// ---------------------------------------------------------------------------------------
// TMUZRadioStationList

TMUZRadioStation* TMUZRadioStationList::GetItem(int index) const
{
    MUZCheckListIndex(*this, index);
    return MUZItemOfKind<TMUZRadioStation>(Item(index));
}

// ---------------------------------------------------------------------------------------
// TMUZRadio

TMUZRadio::TMUZRadio(TMUBSurveyBase* survey, TMUZModule* dataRoot)
    : TMUZMedia(survey), DataRoot_(dataRoot)
{
    // The typed accessors RadioRoot and Indicators cast without a check and depend on exactly
    // these classes being installed here. Until a "hook" statement names another module, generated
    // questions go below dataRoot.
    SetIndList(std::make_unique<TMUZRadioIndList>(survey));
    SetRootModule(std::make_unique<TMUZRadioModule>(survey, nullptr));
    SetHookModule(dataRoot);
}

TMUZRadio::~TMUZRadio()
{
    DayColumn_.reset();
    // The stations refer to regions of the lists kept here; they go first.
    SetRootModule(nullptr);
    // Retired regions may still be referred to by stations read before a later "regions" block, so
    // they are released only after the tree is gone.
    RetiredRegions_.Clear();
}

TMUZRadioModule* TMUZRadio::RadioRoot() const
{
    return static_cast<TMUZRadioModule*>(RootModule());
}

TMUZRadioIndList* TMUZRadio::Indicators() const
{
    return static_cast<TMUZRadioIndList*>(IndList());
}

TMUZRegionList* TMUZRadio::RadioRegions() const
{
    // The cast holds because Read installs a TMUZRegionList. Callers must allow for null, as the
    // station's Read does.
    return static_cast<TMUZRegionList*>(Regions());
}

const std::string& TMUZRadio::GetPlaceName(int index) const
{
    // A static empty string gives the returned reference something lasting to refer to when the
    // index is out of range.
    static const std::string none;
    return index >= 0 && index < MUZRadioPlaceCount ? PlaceNames_[index] : none;
}

const std::string& TMUZRadio::GetSourceName(int index) const
{
    static const std::string none;
    return index >= 0 && index < MUZRadioSourceCount ? SourceNames_[index] : none;
}

namespace {

// Compares without regard to case and returns the position of the first match, or -1. That
// position is also the index into the matching array of names.
int FindEntry(const std::array<const char*, 4>& ids, const std::string& id)
{
    for (int i = 0; i < static_cast<int>(ids.size()); ++i)
        if (AnsiSameText(ids[static_cast<size_t>(i)], id))
            return i;
    return -1;
}

} // namespace

int TMUZRadio::FindPlace(const std::string& id) { return FindEntry(MUZRadioPlaceIDs, id); }

int TMUZRadio::FindSource(const std::string& id) { return FindEntry(MUZRadioSourceIDs, id); }

void TMUZRadio::Read(TMUVScanner& scanner, const TQORTextPos& pos)
{
    (void)pos;
    // Each reading starts from the default hook, so one set by an earlier block does not carry
    // over.
    SetHookModule(DataRoot_);
    MUZReadBlockStatements(
        scanner,
        [&] {
            // Taken before SkipDefStart consumes the opening tokens; the block readers receive it
            // as the start of their definition.
            const TQORTextPos defPos = scanner.Token()->StartPos();
            TMUZRadioModule* root = RadioRoot();
            if (scanner.SkipDefStart("module")) {
                auto* module = static_cast<TMUZRadioModule*>(
                    root->AddChild(std::make_unique<TMUZRadioModule>(Survey(), root)));
                module->Read(scanner, defPos, RadioRegions(), root);
            } else if (scanner.SkipDefStart("station")) {
                auto* station = static_cast<TMUZRadioStation*>(
                    root->AddChild(std::make_unique<TMUZRadioStation>(Survey(), root)));
                // The station gets the region list as it stands now, so it can only find regions
                // from a "regions" block that precedes it in the text.
                station->Read(scanner, defPos, RadioRegions(), root);
            } else if (scanner.SkipDefStart("regions")) {
                // Stations read so far refer to the regions of the current list: its regions
                // are kept alive (out of sight) instead of being freed under them.
                if (TQORObjectList* old = Regions())
                    while (old->Count() > 0)
                        RetiredRegions_.Add(old->Extract(0));
                SetRegions(nullptr);
                auto fresh = std::make_unique<TMUZRegionList>(Survey());
                fresh->Read(scanner, defPos);
                SetRegions(std::move(fresh));
            } else if (scanner.SkipDefStart("indicators")) {
                // Indicators are read into the existing list, unlike regions, which get a new list
                // for each block.
                ReadMediaIndicators(Survey(), *Indicators(), scanner, defPos);
            } else if (scanner.SkipDefStart("places")) {
                ReadEntries(scanner, "place", MUZRadioPlaceIDs, PlaceNames_);
            } else if (scanner.SkipDefStart("sources")) {
                ReadEntries(scanner, "source", MUZRadioSourceIDs, SourceNames_);
            } else {
                MUZSkipUnknownDef(scanner);
            }
        },
        [&] {
            if (MUZKeyStandsHere(scanner, "hook")) {
                std::string id;
                // If the identifier cannot be read, both the hook and the flag stay as they were.
                if (scanner.ReadIdentifier("hook", id)) {
                    TMUZSimpleDataObject* found =
                        DataRoot_ ? DataRoot_->FindObject(DataClassOf<TMUZModule>(), id) : nullptr;
                    if (auto* module = dynamic_cast<TMUZModule*>(found)) {
                        SetHookModule(module);
                        HookNotFound_ = false;
                    } else {
                        // The previous hook stays in place, but the flag makes
                        // AddGeneratedQuestions produce nothing, so questions do not land below
                        // the wrong module. A later "hook" statement that succeeds clears it.
                        HookNotFound_ = true;
                        scanner.AddMsgAt(TMUBError_ModuleNotFound, MUZStartOfLastToken(scanner));
                    }
                }
                return true;
            }
            if (MUZKeyStandsHere(scanner, "dayColumn")) {
                std::string column;
                // The column is replaced only after a successful read; when the statement is
                // repeated, the last good one counts.
                if (scanner.ReadIdentifier("dayColumn", column))
                    DayColumn_ = NewRecsetCol(Survey(), column);
                return true;
            }
            return false;
        });
}

// The outer loop takes one entry block per turn until the enclosing block ends, and the inner loop
// reads the statements of that entry. The slot in names is the position of the entry's identifier
// in ids, so the order in the text does not matter, and a repeated entry overwrites the earlier
// name.
void TMUZRadio::ReadEntries(TMUVScanner& scanner, const char* blockName,
                            const std::array<const char*, 4>& ids,
                            std::array<std::string, 4>& names)
{
    const TQORLangManager* lang = Survey() ? Survey()->GetLangManager() : nullptr;
    for (;;) {
        const TQORToken* token = scanner.Token();
        // Checked first on every turn, since the loop has no other way out when the closing token
        // is absent.
        if (MUZAtEndOfText(scanner)) {
            scanner.AddMsgAt(TQORMsg_FatalError_UnexpectedEOF, token->StartPos());
            return;
        }
        if (token->IsA(TMUVTokenDefEnd)) {
            MUZReadBlockEnd(scanner);
            return;
        }
        if (!token->IsA(TMUVTokenDefStart)) {
            scanner.AddMsgAt(TMUVMsgError_UnknownKey, token->StartPos());
            // Skipping the statement moves the scanner forward; without it the loop would meet the
            // same token again.
            scanner.SkipStatement(true);
            continue;
        }
        const TQORTextPos defPos = token->StartPos();
        if (!scanner.SkipDefStart(blockName)) {
            // Another block: reported at its word and skipped whole (skipping a statement
            // would not get past "def").
            MUZSkipUnknownDef(scanner);
            continue;
        }
        std::string id;
        // The identifier must be the entry's first statement, because it decides which slot a
        // following name fills. Without a usable one the whole entry is skipped from its start
        // position.
        if (!MUZKeyStandsHere(scanner, "id") || !scanner.ReadIdentifier("id", id)) {
            scanner.AddMsgAt(TMUBMsgError_IndIDExpected, MUZStartOfLastToken(scanner));
            scanner.SkipDefinition(defPos);
            continue;
        }
        const int index = FindEntry(ids, id);
        if (index < 0) {
            scanner.AddMsgAt(TMUBMsgError_UnknownIndID, MUZStartOfLastToken(scanner));
            scanner.SkipDefinition(defPos);
            continue;
        }
        for (;;) {
            const TQORToken* inner = scanner.Token();
            if (MUZAtEndOfText(scanner)) {
                scanner.AddMsgAt(TQORMsg_FatalError_UnexpectedEOF, inner->StartPos());
                // Leaves the whole function, not just the entry, so the end of the text is
                // reported once.
                return;
            }
            std::string s;
            if (inner->IsA(TMUVTokenDefStart)) {
                MUZSkipUnexpectedBlock(scanner);
            } else if (inner->IsA(TMUVTokenDefEnd)) {
                MUZReadBlockEnd(scanner);
                // Ends only this entry; the outer loop goes on with the next one.
                break;
            } else if (MUZKeyStandsHere(scanner, "name")) {
                // A name that cannot be read leaves the slot's former text in place.
                if (scanner.ReadString("name", s, false, false, lang))
                    names[static_cast<size_t>(index)] = s;
            } else {
                scanner.AddMsgAt(TMUVMsgError_UnknownKey, inner->StartPos());
                scanner.SkipStatement(true);
            }
        }
    }
}

// ---- generated modules and questions --------------------------------------------------------

void TMUZRadio::AddGeneratedQuestions()
{
    TMUZModule* hook = HookModule();
    // Without a usable hook nothing at all is generated.
    if (!hook || HookNotFound_)
        return;

    // Each response is given as identifier, name and code. Modules are appended in the order of
    // these calls, so moving a call changes the order below the hook.
    AddQuarterModule(*hook, "radio.range",
                     "<enu>Reach by quarters - total<plk>Zasięg w kwadransach - ogółem", "R00__%s",
                     {{"RRange0", "<enu>no<plk>nie", 0}, {"RRange1", "<enu>yes<plk>tak", 1}});
    AddQuarterModule(*hook, "radio.places",
                     "<enu>Place of listening by quarters - total<plk>Miejsce słuchania w "
                     "kwadransach - ogółem",
                     "RPL__%s",
                     {{"RPlaces0", "<enu>did not listen<plk>nie słuchał", 0},
                      {"RPlaces1", "<enu>at home<plk>w domu", 1},
                      {"RPlaces2", "<enu>at work<plk>w pracy", 2},
                      {"RPlaces3", "<enu>in a car<plk>w samochodzie", 3},
                      {"RPlaces4", "<enu>in another place<plk>w innym miejscu", 4},
                      {"bd", "<enu>missing data<plk>brak danych", 8}});
    AddQuarterModule(*hook, "radio.source",
                     "<enu>Source of signal by quarters - total<plk>Źródło sygnału w kwadransach "
                     "- ogółem",
                     "RSO__%s",
                     {{"RSource0", "<enu>did not listen<plk>nie słuchał", 0},
                      {"RSource1", "<enu>radio aerial<plk>fale radiowe", 1},
                      {"RSource2", "<enu>Internet<plk>Internet", 2},
                      {"RSource3", "<enu>cable TV<plk>telewizja kablowa", 3},
                      {"RSource4", "<enu>satellite<plk>antena satelitarna", 4}});
    // The empty response list makes AddQuarterModule create one numeric response per question
    // instead of coded ones.
    AddQuarterModule(*hook, "radio.counts",
                     "<enu>Number of stations listened to<plk>Liczba słuchanych stacji",
                     "RNN__%s", {});

    // Ties an indicator class to the identifier and column pattern of its station module. The
    // module's name is missing here because it comes from the indicator that was read.
    struct TYesNoModule {
        const TQORClass& IndClass;
        const char* ID;
        const char* Pattern;
    };
    const TYesNoModule yesNo[] = {
        {TMUZRadioInd_SPO::StaticClass(), "radio.spo", "R%s__SPO"},
        {TMUZRadioInd_AWA::StaticClass(), "radio.awa", "R%s__AWA"},
        {TMUZRadioInd_WEE::StaticClass(), "radio.wee", "R%s__WEE"},
        {TMUZRadioInd_DAY::StaticClass(), "radio.day", "R%s__DAY"},
    };
    for (const TYesNoModule& m : yesNo)
        if (TMUZMediaInd* ind = Indicators()->FindByClass(m.IndClass))
            AddStationModule(*hook, m.ID, ind->Name, m.Pattern);

    if (TMUZMediaInd* ind = Indicators()->FindByClass(TMUZRadioInd_AvgQ::StaticClass()))
        AddAvgModule(*hook, ind->Name);

    // A grouping module with no identifier of its own. It and its three station modules are
    // created whatever indicators were read.
    TMUZModule& sources = AddModule(*hook, "", "<enu>Signal sources<plk>Źródła sygnału");
    AddStationModule(sources, "radio.web",
                     "<enu>Listening on the Internet<plk>Słuchanie przez Internet", "R%s__WEB");
    AddStationModule(sources, "radio.cab",
                     "<enu>Listening via cable TV<plk>Słuchanie za pośrednictwem łącza TV "
                     "kablowej",
                     "R%s__CAB");
    AddStationModule(sources, "radio.sat",
                     "<enu>Listening via satellite TV<plk>Słuchanie poprzez antenę satelitarną",
                     "R%s__SAT");

    if (TMUZMediaInd* ind = Indicators()->FindByClass(TMUZRadioInd_ByQs::StaticClass()))
        AddQsModule(*hook, ind->Name);
}

// Creates 96 questions, one per quarter, in clock order from midnight. As identifiers use
// broadcast-day codes, "R00__%s" starts with "R00__240", reaches "R00__050" at quarter 21 and ends
// with "R00__233".
void TMUZRadio::AddQuarterModule(TMUZModule& hook, const char* id, const char* name,
                                 const char* pattern,
                                 const std::vector<TMUZRadioCodedResponse>& responses)
{
    TMUZModule& module = AddModule(hook, id, name);
    for (int q = 1; q <= MUZQuarterCount; ++q) {
        const std::string questionID = FormatText(pattern, FormatQuarterCode(q));
        TMUZQuestion& question = AddQuestion(module, questionID, QuarterName(q));
        // With no coded responses the single numeric one takes over the module's identifier and
        // name, and the loop below has nothing to do.
        if (responses.empty())
            AddNumericResponse(question, id, name, questionID, 0, 15);
        for (const TMUZRadioCodedResponse& r : responses)
            AddCodeResponse(question, r.ID, r.Name, questionID, r.Code);
        // Called after the last response has been added, as in the other generators, so that the
        // groups are built from the full list.
        question.Responses().BuildColumnGroups();
    }
}

// Mirrors the radio tree with one yes/no question per station. The question's identifier is also
// the column it reads: suffix "01" in "R%s__WEB" gives "R01__WEB" for both.
void TMUZRadio::AddStationModule(TMUZModule& parent, const std::string& id,
                                 const std::string& name, const char* pattern)
{
    TMUZModule& module = AddModule(parent, id, name);
    WalkStations(*RadioRoot(), module, id, "",
                 [pattern](TMUZModule& target, const TMUZRadioStation& station) {
                     const std::string questionID = FormatText(pattern, station.IDSuffix());
                     TMUZQuestion& question = AddQuestion(target, questionID, station.Name);
                     AddCodeResponse(question, "n", "<enu>no<plk>nie", questionID, 0);
                     AddCodeResponse(question, "y", "<enu>yes<plk>tak", questionID, 1);
                     question.Responses().BuildColumnGroups();
                 });
}

void TMUZRadio::AddAvgModule(TMUZModule& hook, const std::string& name)
{
    TMUZModule& module = AddModule(hook, "radio.avg", name);
    WalkStations(*RadioRoot(), module, "radio.avg", ".",
                 [](TMUZModule& target, const TMUZRadioStation& station) {
                     // Here the identifier and the column differ: suffix "01" gives the question
                     // "Avg.01", which reads column "R01__MIN".
                     TMUZQuestion& question =
                         AddQuestion(target, "Avg." + station.IDSuffix(), station.Name);
                     AddNumericResponse(question, "radio.avg", "",
                                        FormatText("R%s__MIN", station.IDSuffix()), 0, 1440);
                     question.Responses().BuildColumnGroups();
                 });
}

// Unlike AddQuarterModule, this makes one question per station and turns the quarters into its 96
// responses. Each response reads a column of its own and stands for code 1 in it: suffix "01" and
// quarter 21 give response "Qs050" on column "R01__050".
void TMUZRadio::AddQsModule(TMUZModule& hook, const std::string& name)
{
    TMUZModule& module = AddModule(hook, "radio.qs", name);
    WalkStations(*RadioRoot(), module, "radio.qs", ".",
                 [](TMUZModule& target, const TMUZRadioStation& station) {
                     TMUZQuestion& question =
                         AddQuestion(target, "Qs." + station.IDSuffix(), station.Name);
                     for (int q = 1; q <= MUZQuarterCount; ++q) {
                         const std::string code = FormatQuarterCode(q);
                         AddCodeResponse(question, "Qs" + code, QuarterName(q),
                                         FormatText("R%s__%s", station.IDSuffix(), code), 1);
                     }
                     question.Responses().BuildColumnGroups();
                 });
}
