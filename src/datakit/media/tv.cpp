#include "datakit/media/tv.h"

#include "datakit/datakit_messages.h"
#include "datakit/media/radio.h"
#include "datakit/responses.h"
#include "deflang/def_scanner.h"
#include "framework/delphi.h"
#include "framework/lang.h"

namespace {

// "def module" or "def station" stands here: a new child of the parent reads its block.
// Anything else after "def" is an unknown block.
void ReadTVTreeBlock(TMUVScanner& scanner, TMUZDataObject& parent, TMUBTVModule* tvRoot)
{
    const TQORTextPos defPos = scanner.Token()->StartPos();
    if (scanner.SkipDefStart("module")) {
        if (MUZSkipTooDeepBlock(scanner, parent, defPos))
            return;
        auto* module = static_cast<TMUBTVModule*>(
            parent.AddChild(std::make_unique<TMUBTVModule>(parent.Survey(), &parent)));
        module->Read(scanner, defPos, tvRoot);
    } else if (scanner.SkipDefStart("station")) {
        auto* station = static_cast<TMUBTVStation*>(
            parent.AddChild(std::make_unique<TMUBTVStation>(parent.Survey(), &parent)));
        station->Read(scanner, defPos, tvRoot);
    } else {
        MUZSkipUnknownDef(scanner);
    }
}

// ByResp, Est, PctCalcs, Means.
constexpr TMUBTVIndTraits TraitsNone{};
constexpr TMUBTVIndTraits TraitsAMR{false, true, true, false};
constexpr TMUBTVIndTraits TraitsATV{false, true, false, true};
constexpr TMUBTVIndTraits TraitsSHR{false, true, true, false};
constexpr TMUBTVIndTraits TraitsRCH{true, true, true, false};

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
    // The check for the name ends the block however reading leaves it.
    auto checkName = [&] {
        MUZCheckNameDefined(scanner, *this);
    };
    MUZReadBlockStatements(
        scanner,
        [&] {
            ReadTVTreeBlock(scanner, *this, tvRoot);
        },
        [&] {
            if (MUZReadTreeID(scanner, *this, tvRoot, DataClassOf<TMUBTVModule>()))
                return true;
            return MUZReadObjectTexts(scanner, *this);
        },
        checkName);
}

// ---------------------------------------------------------------------------------------
// TMUBTVStation

std::unique_ptr<TQORObject> TMUBTVStation::CreateCopy() const
{
    auto copy = std::make_unique<TMUBTVStation>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    copy->Code = Code;
    return copy;
}

void TMUBTVStation::Read(TMUVScanner& scanner, const TQORTextPos& pos, TMUBTVModule* tvRoot)
{
    (void)pos;
    auto checkLeave = [&] {
        MUZCheckIDAndNameDefined(scanner, *this);
    };
    MUZReadBlockStatements(
        scanner,
        [&] {
            MUZSkipUnexpectedBlock(scanner);
        },
        [&] {
            if (MUZReadTreeID(scanner, *this, tvRoot, DataClassOf<TMUBTVStation>()))
                return true;
            if (MUZKeyStandsHere(scanner, "code")) {
                std::int32_t code = 0;
                if (scanner.ReadInteger("code", code))
                    Code = code;
                return true;
            }
            return MUZReadObjectTexts(scanner, *this);
        },
        checkLeave);
}

// ---------------------------------------------------------------------------------------
// TMUBTVStationList

TMUBTVStation* TMUBTVStationList::GetItem(int index) const
{
    MUZCheckListIndex(*this, index);
    return MUZItemOfKind<TMUBTVStation>(Item(index));
}

// ---------------------------------------------------------------------------------------
// Television indicators

const TMUBTVIndClass& TMUBTVInd::StaticClass()
{
    static const TMUBTVIndClass cls("TMUBTVInd", &TMUZMediaInd::StaticClass(), TraitsNone);
    return cls;
}

#define QOR_TV_IND_CLASS_IMPL(Name, Traits)                                                   \
    const TMUBTVIndClass& Name::StaticClass()                                                 \
    {                                                                                         \
        static const TMUBTVIndClass cls(#Name, &TMUBTVInd::StaticClass(), Traits);            \
        return cls;                                                                           \
    }

QOR_TV_IND_CLASS_IMPL(TMUBTVIndAMR, TraitsAMR)
QOR_TV_IND_CLASS_IMPL(TMUBTVIndATV, TraitsATV)
QOR_TV_IND_CLASS_IMPL(TMUBTVIndSHR, TraitsSHR)
QOR_TV_IND_CLASS_IMPL(TMUBTVIndRCH, TraitsRCH)

#undef QOR_TV_IND_CLASS_IMPL

TMUBTVInd::TMUBTVInd(TMUBSurveyBase* survey, TMUZDataObject* parent, const std::string& id)
    : TMUZMediaInd(survey, parent, id)
{
}

const TQORClass& TMUBTVInd::GetClass() const { return StaticClass(); }

const TMUBTVIndTraits& TMUBTVInd::Traits() const
{
    // Every television kind's descriptor is a TMUBTVIndClass (see the kind macro).
    return static_cast<const TMUBTVIndClass&>(GetClass()).Traits;
}

std::unique_ptr<TQORObject> TMUBTVInd::CreateCopy() const
{
    std::unique_ptr<TMUBTVInd> copy = NewOfSameClass();
    copy->CopyContentFrom(*this);
    return copy;
}

std::string TMUBTVInd::Groups() const { return Tr(MUZIndGroupMain); }

TMUBTVIndList::TMUBTVIndList(TMUBSurveyBase* survey)
{
    Add(std::make_unique<TMUBTVIndAMR>(survey, nullptr, "amr"));
    Add(std::make_unique<TMUBTVIndATV>(survey, nullptr, "atv"));
    Add(std::make_unique<TMUBTVIndSHR>(survey, nullptr, "shr"));
    Add(std::make_unique<TMUBTVIndRCH>(survey, nullptr, "rch"));
}

std::unique_ptr<TQORObject> TMUBTVIndList::CreateCopy() const
{
    auto copy = std::unique_ptr<TMUBTVIndList>(new TMUBTVIndList());
    copy->SetOwnsObjects(OwnsObjects());
    copy->CopyItemsFrom(*this);
    return copy;
}

TMUBTVInd* TMUBTVIndList::GetItem(int index) const
{
    return MUZItemOfKind<TMUBTVInd>(TMUZMediaIndList::GetItem(index));
}

// ---------------------------------------------------------------------------------------
// TMUBTV

TMUBTV::TMUBTV(TMUBSurveyBase* survey) : TMUZMedia(survey)
{
    SetIndList(std::make_unique<TMUBTVIndList>(survey));
    SetRootModule(std::make_unique<TMUBTVModule>(survey, nullptr));
}

TMUBTV::~TMUBTV()
{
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
        std::unique_ptr<TMUBRecsetCol>& Column;
    };
    TColumnKey columns[] = {{"stationsCol", StationsCol_},
                            {"minutesCol", MinutesCol_},
                            {"daysCol", DaysCol_},
                            {"qsCol", QsCol_}};
    for (;;) {
        const TQORToken* token = scanner.Token();
        if (MUZAtEndOfText(scanner)) {
            scanner.AddMsgAt(TQORMsg_FatalError_UnexpectedEOF, token->StartPos());
            return;
        }
        if (token->IsA(TMUVTokenDefStart)) {
            const TQORTextPos defPos = token->StartPos();
            if (scanner.SkipDefStart("indicators"))
                ReadMediaIndicators(Survey(), *Indicators(), scanner, defPos);
            else
                ReadTVTreeBlock(scanner, *TVRoot(), TVRoot());
            continue;
        }
        if (token->IsA(TMUVTokenDefEnd)) {
            MUZReadBlockEnd(scanner);
            return;
        }
        bool known = false;
        for (TColumnKey& c : columns) {
            if (!MUZKeyStandsHere(scanner, c.Key))
                continue;
            known = true;
            std::string text;
            if (scanner.ReadIdentifier(c.Key, text))
                c.Column = NewRecsetCol(Survey(), text);
            break;
        }
        if (!known) {
            scanner.AddMsgAt(TMUVMsgError_UnknownKey, token->StartPos());
            scanner.SkipStatement(true);
        }
    }
}
