/*
 * Builds the television part of a survey from its definition: a tree of modules and stations, the
 * indicators, and the four record columns. TMUBTV::Read starts at the root, and ReadTVTreeBlock
 * creates each child and lets it read its own block; a module calls the same function for its
 * nested blocks, so the reading recurses as deep as the text does. The root travels unchanged
 * through that recursion beside the changing parent.
 */
#include "datakit/media/tv.h"

#include "datakit/datakit_messages.h"
#include "datakit/responses.h"
#include "deflang/def_scanner.h"
#include "framework/delphi.h"
#include "framework/lang.h"

namespace {

// "def module" or "def station" stands here: a new child of the parent reads its block.
void ReadTVTreeBlock(TMUVScanner& scanner, TMUZDataObject& parent, TMUBTVModule* tvRoot)
{
    // One generic callback serves both child types, so the Read methods of modules and stations
    // must keep the same parameters.
    MUZReadStationTreeBlock<TMUBTVModule, TMUBTVStation>(
        scanner, parent,
        [&](auto& child, const TQORTextPos& defPos) { child.Read(scanner, defPos, tvRoot); });
}

} // namespace

// ---------------------------------------------------------------------------------------
// TMUBTVModule

std::unique_ptr<TQORObject> TMUBTVModule::CreateCopy() const
{
    auto copy = std::make_unique<TMUBTVModule>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    return copy;
}

void TMUBTVModule::Read(TMUVScanner& scanner, const TQORTextPos& pos, TMUBTVModule* tvRoot)
{
    (void)pos;
    MUZReadStationModule(scanner, *this, tvRoot, DataClassOf<TMUBTVModule>(),
                         [&] { ReadTVTreeBlock(scanner, *this, tvRoot); });
}

// ---------------------------------------------------------------------------------------
// TMUBTVStation

std::unique_ptr<TQORObject> TMUBTVStation::CreateCopy() const
{
    auto copy = std::make_unique<TMUBTVStation>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    // CopyContentFrom comes from the base and cannot know a field declared in this class; a new
    // field here needs a line of its own.
    copy->Code = Code;
    return copy;
}

void TMUBTVStation::Read(TMUVScanner& scanner, const TQORTextPos& pos, TMUBTVModule* tvRoot)
{
    (void)pos;
    MUZReadStation(scanner, *this, tvRoot, DataClassOf<TMUBTVStation>(), [&] {
        // False means the key is not "code". True means it was handled, even if the number could
        // not be read, in which case Code keeps its former value.
        if (!MUZKeyStandsHere(scanner, "code"))
            return false;
        std::int32_t code = 0;
        if (scanner.ReadInteger("code", code))
            Code = code;
        return true;
    });
}

// ---------------------------------------------------------------------------------------
// TMUBTVStationList

TMUBTVStation* TMUBTVStationList::GetItem(int index) const
{
    MUZCheckListIndex(*this, index);
    // The list stores general data objects, so the item's kind is checked as well as the index.
    return MUZItemOfKind<TMUBTVStation>(Item(index));
}

// ---------------------------------------------------------------------------------------
// TMUBTV

TMUBTV::TMUBTV(TMUBSurveyBase* survey) : TMUZMedia(survey)
{
    // TVRoot() and Indicators() cast without a check, so the objects set here must be of exactly
    // these types or descend from them.
    SetIndList(std::make_unique<TMUBTVIndList>(survey));
    SetRootModule(std::make_unique<TMUBTVModule>(survey, nullptr));
}

TMUBTV::~TMUBTV()
{
    // Fixes the release order; left to the members, it would be the reverse of their declaration
    // and start with the stations column.
    MinutesCol_.reset();
    QsCol_.reset();
    DaysCol_.reset();
    StationsCol_.reset();
}

TMUBTVModule* TMUBTV::TVRoot() const { return static_cast<TMUBTVModule*>(RootModule()); }

TMUBTVIndList* TMUBTV::Indicators() const { return static_cast<TMUBTVIndList*>(IndList()); }

void TMUBTV::Read(TMUVScanner& scanner, const TQORTextPos& pos)
{
    (void)pos;
    struct TColumnKey {
        const char* Key;
        // A reference, so that the assignment in the loop below reaches the member itself.
        std::unique_ptr<TMUBRecsetCol>& Column;
    };
    TColumnKey columns[] = {{"stationsCol", StationsCol_},
                            {"minutesCol", MinutesCol_},
                            {"daysCol", DaysCol_},
                            {"qsCol", QsCol_}};
    MUZReadBlockStatements(
        scanner,
        [&] {
            // Taken before SkipDefStart moves the scanner, so it marks the start of the "def".
            const TQORTextPos defPos = scanner.Token()->StartPos();
            if (scanner.SkipDefStart("indicators"))
                ReadMediaIndicators(Survey(), *Indicators(), scanner, defPos);
            else
                ReadTVTreeBlock(scanner, *TVRoot(), TVRoot());
        },
        [&] {
            for (TColumnKey& c : columns) {
                if (!MUZKeyStandsHere(scanner, c.Key))
                    continue;
                std::string text;
                // A failed read leaves the column as it was; a repeated key frees the earlier
                // column and puts the new one in its place.
                if (scanner.ReadIdentifier(c.Key, text))
                    c.Column = NewRecsetCol(Survey(), text);
                return true;
            }
            return false;
        });
}
