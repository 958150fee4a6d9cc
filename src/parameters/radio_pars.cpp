/*
 * Puts radio selections (stations, quarter-hours, days, places, signal sources, indicators) and a
 * radio insertion plan into an analysis. A parameter creates sub-parameters; a sub-parameter turns
 * keys from a definition into elements, gives them captions and names the slot of the shared
 * result-element factory that serves them. Much of the work sits in the base classes, so many
 * methods here are hooks that supply the radio variant of a type, a catalogue or a factory slot.
 * Station and indicator lookups start from the survey's radio, which may be null. The insertion
 * plan also has its own reader and writer, which must agree on the keys of a block and on what an
 * absent key means.
 */
#include "parameters/radio_pars.h"

#include "datakit/datakit_messages.h"
#include "datakit/read_helpers.h"
#include "datakit/survey.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/delphi.h"
#include "framework/lang.h"
#include "framework/random.h"
#include "framework/weekdays.h"
#include "parameters/media_par_helpers.h"
#include "parameters/par_list.h"

#include <algorithm>

namespace {

// Gives null when the survey has no radio, so both users, the key lookup and the random fill, may
// pass a null root on.
TMUZRadioModule* RadioRootOf(TMUBSurvey* survey)
{
    TMUZRadio* radio = GetSurveyRadio(survey);
    return radio ? radio->RadioRoot() : nullptr;
}

TMUZRadioStation* FindRadioStation(TMUBSurvey* survey, const std::string& id)
{
    return FindStation<TMUZRadioStation>(RadioRootOf(survey), id);
}

} // namespace

// The IsAllowedIn checks of the quarter-hour, place, source, indicator and insertion parameters
// rest on this test. The days parameter declares no such check of its own.
bool HasRadioStationsPar(const TMURParList& list)
{
    return ListHoldsParOf(list, TMURParRadioStations::MetaClass());
}

// ---------------------------------------------------------------------------------------
// Stations

std::unique_ptr<TQORObject> TMURSubElemRadioStation::CreateCopy() const
{
    return std::make_unique<TMURSubElemRadioStation>(Station);
}

std::unique_ptr<TMURSubParRadioStations> TMURSubParRadioStations::CreateRandom(TMUBSurvey* survey,
                                                                               TMURParMulti* owner)
{
    auto sub = std::make_unique<TMURSubParRadioStations>(survey, owner);
    AddRandomStations<TMUZRadioStation, TMURSubElemRadioStation>(*sub, RadioRootOf(survey));
    return sub;
}

// An unknown station key gives null instead of a substitute element, so the caller must be ready
// for no element. Places and days differ here: their CreateElem returns an element for every key.
std::unique_ptr<TMURSubElem> TMURSubParRadioStations::CreateElem(const std::string& key)
{
    if (TMUZRadioStation* station = FindRadioStation(Survey(), key))
        return std::make_unique<TMURSubElemRadioStation>(station);
    return nullptr;
}

// Hands on the survey and the owner but no elements. Each concrete sub-parameter overrides this so
// that the new object has its own class and not that of its base.
std::unique_ptr<TMURSubPar> TMURSubParRadioStations::CreateEmpty() const
{
    return std::make_unique<TMURSubParRadioStations>(Survey(), Owner);
}

const TMURResElemFactory::TStationsFn& TMURSubParRadioStations::StationsFn() const
{
    return GetResElemFactory().RadioStations;
}

QOR_PAR_OBJECT_IMPL(TMURParRadioStations, TMURParDefMedia)

TMUZMedia* TMURParRadioStations::Media() const { return GetSurveyRadio(Survey()); }
std::string TMURParRadioStations::GetKindName() const { return Tr("<PLK>Stacje<ENU>Stations"); }
std::string TMURParRadioStations::GetSelectedCaption() const
{
    return Tr("<PLK>Wybrane stacje<ENU>Selected stations");
}

std::unique_ptr<TMURSubPar> TMURParRadioStations::CreateSubPar(bool random)
{
    return NewMediaSubPar<TMURSubParRadioStations>(this, random);
}

// Uses the same factory slot that StationsFn returns for the sub-parameters, so that subtotals and
// station items come from one function.
std::unique_ptr<TMURResElemBasic> TMURParRadioStations::CreateSubTotalResElem()
{
    return CreateStationsSubTotal(this, GetResElemFactory().RadioStations);
}

void CollectParRadioStations(const TMURParRadioStations& par, TMURStationList& stations)
{
    CollectParStations(par, stations);
}

// The cast also accepts classes derived from the stations parameter and passes over all other
// parameters. Stations are gathered in list order into one shared result; a list without a
// stations parameter gives an empty one.
TMURStationList CollectListRadioStations(const TMURParList& list)
{
    TMURStationList stations;
    for (int i = 0; i < list.Count(); ++i)
        if (const auto* par = dynamic_cast<const TMURParRadioStations*>(list.GetPar(i)))
            CollectParRadioStations(*par, stations);
    return stations;
}

// ---------------------------------------------------------------------------------------
// Quarter-hours and days

std::unique_ptr<TQORObject> TMURSubElemRadioQ::CreateCopy() const { return std::make_unique<TMURSubElemRadioQ>(Q); }

std::unique_ptr<TMURSubParRadioQs> TMURSubParRadioQs::CreateRandom(TMUBSurvey* survey, TMURParMulti* owner)
{
    auto sub = std::make_unique<TMURSubParRadioQs>(survey, owner);
    sub->FillRandom();
    return sub;
}

// The television class reads the key, and the result is then wrapped anew as a radio element.
// Without that step the list would hold television elements, whose CreateCopy is not the radio
// one. The cast relies on the base method returning a TMURSubElemTVQ; a null result is passed on.
std::unique_ptr<TMURSubElem> TMURSubParRadioQs::CreateElem(const std::string& key)
{
    std::unique_ptr<TMURSubElem> elem = TMURSubParTVQs::CreateElem(key);
    if (!elem)
        return nullptr;
    return std::make_unique<TMURSubElemRadioQ>(static_cast<TMURSubElemTVQ&>(*elem).Q);
}

std::string TMURSubParRadioQs::GetItemCaptionEx(int index, bool expansion) const
{
    (void)expansion;
    const int q = GetQ(index);
    // An index without a valid quarter gets an empty caption.
    if (q <= 0)
        return {};
    // The segment size is held within one day, so a size of 0 counts as 1 and the end can pass
    // midnight only once. With 96 quarters, quarter 10 and size 4 end at 13, while quarter 95 and
    // size 4 end at 98, which is over midnight.
    const int last = q + std::clamp(SegSize, 1, MUZQuarterCount) - 1;
    // For the end 98 from quarter 95 the caption joins the range 1 to 2 and the range 95 to 96, in
    // that order.
    if (last > MUZQuarterCount)
        return FormatQuarterRange(1, last - MUZQuarterCount) + ", " + FormatQuarterRange(q, MUZQuarterCount);
    return FormatQuarterRange(q, last);
}

std::unique_ptr<TMURSubPar> TMURSubParRadioQs::CreateEmpty() const
{
    return std::make_unique<TMURSubParRadioQs>(Survey(), Owner);
}

const TMURResElemFactory::TQuartersFn& TMURSubParRadioQs::QuartersFn() const
{
    return GetResElemFactory().RadioQs;
}

QOR_PAR_OBJECT_IMPL(TMURParRadioQs, TMURParMulti)

std::string TMURParRadioQs::GetKindName() const { return Tr("<PLK>Kwadranse<ENU>Quarters"); }
std::string TMURParRadioQs::GetSelectedCaption() const
{
    return Tr("<PLK>Wybrane kwadranse<ENU>Selected quarters");
}

std::unique_ptr<TMURSubPar> TMURParRadioQs::CreateSubPar(bool random)
{
    return NewMediaSubPar<TMURSubParRadioQs>(this, random);
}

std::unique_ptr<TQORObject> TMURSubElemRadioDay::CreateCopy() const
{
    return std::make_unique<TMURSubElemRadioDay>(Day);
}

std::unique_ptr<TMURSubParRadioDays> TMURSubParRadioDays::CreateRandom(TMUBSurvey* survey, TMURParMulti* owner)
{
    auto sub = std::make_unique<TMURSubParRadioDays>(survey, owner);
    sub->FillRandom();
    return sub;
}

// The lookup counts days from 0 and the element from 1, hence the + 1. The result is never null.
std::unique_ptr<TMURSubElem> TMURSubParRadioDays::CreateElem(const std::string& key)
{
    return std::make_unique<TMURSubElemRadioDay>(TVDayKeyToIndex(key, 0) + 1);
}

std::unique_ptr<TMURSubPar> TMURSubParRadioDays::CreateEmpty() const
{
    return std::make_unique<TMURSubParRadioDays>(Survey(), Owner);
}

const TMURResElemFactory::TMaskFn& TMURSubParRadioDays::DaysFn() const { return GetResElemFactory().RadioDays; }

QOR_PAR_OBJECT_IMPL(TMURParRadioDays, TMURParMulti)

std::string TMURParRadioDays::GetKindName() const { return Tr("<PLK>Dni tygodnia<ENU>Days of week"); }
std::string TMURParRadioDays::GetSelectedCaption() const { return Tr("<PLK>Wybrane dni<ENU>Selected days"); }

std::unique_ptr<TMURSubPar> TMURParRadioDays::CreateSubPar(bool random)
{
    return NewMediaSubPar<TMURSubParRadioDays>(this, random);
}

// ---------------------------------------------------------------------------------------
// Places of listening and signal sources

std::unique_ptr<TQORObject> TMURSubElemRadioPlace::CreateCopy() const
{
    return std::make_unique<TMURSubElemRadioPlace>(Value);
}

// The value counts from 1 and the ID table from 0. The range check keeps the table access in
// bounds; a value outside it gives an empty key.
std::string TMURSubElemRadioPlace::GetKey() const
{
    return Value >= 1 && Value <= MUZRadioPlaceCount ? MUZRadioPlaceIDs[static_cast<std::size_t>(Value - 1)] : "";
}

std::unique_ptr<TQORObject> TMURSubElemRadioSource::CreateCopy() const
{
    return std::make_unique<TMURSubElemRadioSource>(Value);
}

std::string TMURSubElemRadioSource::GetKey() const
{
    return Value >= 1 && Value <= MUZRadioSourceCount ? MUZRadioSourceIDs[static_cast<std::size_t>(Value - 1)] : "";
}

std::unique_ptr<TMURSubPar> TMURSubParRadioPlaces::CreateEmpty() const
{
    return std::make_unique<TMURSubParRadioPlaces>(Survey(), Owner);
}

std::unique_ptr<TMURSubElem> TMURSubParRadioPlaces::NewElem(std::int32_t value) const
{
    return std::make_unique<TMURSubElemRadioPlace>(value);
}

// One draw decides on all four values; if it fails, each value gets a draw of its own. The
// selection can therefore stay empty, with a chance of 0.9 / 16, about 6 percent. Elements are
// made through the virtual NewElem, so the same code fills places and sources.
void TMURSubParRadioPlaces::FillRandom()
{
    TQORRandGen& gen = GetDefaultRandGen();
    const bool all = gen.RandomReal() < 0.1;
    for (int v = 1; v <= 4; ++v)
        if (all || gen.RandomReal() < 0.5)
            Elems().AddNew(NewElem(v));
}

std::unique_ptr<TMURSubParRadioPlaces> TMURSubParRadioPlaces::CreateRandom(TMUBSurvey* survey,
                                                                           TMURParMulti* owner)
{
    auto sub = std::make_unique<TMURSubParRadioPlaces>(survey, owner);
    sub->FillRandom();
    return sub;
}

// IsSources picks the key table and NewElem the element class, which lets the sources class
// inherit this method unchanged.
std::unique_ptr<TMURSubElem> TMURSubParRadioPlaces::CreateElem(const std::string& key)
{
    const int index = IsSources() ? TMUZRadio::FindSource(key) : TMUZRadio::FindPlace(key);
    // Index 2 becomes value 3. A negative index is raised to 0 first, so a key that is not found
    // ends as value 1 and not as null.
    return NewElem(std::max(index, 0) + 1);
}

// Returns 0 when there is no element at the index. As real values start at 1, callers can take 0
// as "no value".
std::int32_t TMURSubParRadioPlaces::GetValue(int index) const
{
    const TMURSubElemRadioPlace* elem = ElemAt<const TMURSubElemRadioPlace>(*this, index);
    return elem ? elem->Value : 0;
}

// Values 1 and 3 give binary 0101, which is 5. Two elements with the same value share one bit, so
// the mask can have fewer bits than there are elements.
std::uint8_t TMURSubParRadioPlaces::GetMask() const
{
    return ValueBitMask(Elems().Count(), 4, [this](int i) { return GetValue(i); });
}

std::string TMURSubParRadioPlaces::GetItemCaptionEx(int index, bool expansion) const
{
    (void)expansion;
    // Covers both a missing element (value 0) and a survey without radio; the name lookups below
    // count from 0 and need a value of 1 to 4.
    const int v = GetValue(index);
    const TMUZRadio* radio = GetSurveyRadio(Survey());
    if (!radio || v < 1 || v > 4)
        return {};
    // The names come from the survey definition: they are shown in the survey's language.
    const std::string& name =
        IsSources() ? radio->GetSourceName(v - 1) : radio->GetPlaceName(v - 1);
    // Without a language manager the name is shown as it stands in the definition.
    const TQORLangManager* lang = Survey() ? Survey()->GetLangManager() : nullptr;
    return lang ? lang->TranslateCurrent(name) : name;
}

// The "all" wording depends on the mask, not on the element count, so it needs all four values to
// be present. Otherwise the name holds the number of elements and their texts, for example
// "Selected places (2): " followed by the two captions.
std::string TMURSubParRadioPlaces::GetDefaultName() const
{
    if (GetMask() == 15)
        return Tr(IsSources() ? "<PLK>Wszystkie źródła<ENU>All sources" : "<PLK>Wszystkie miejsca<ENU>All places");
    return Format(Tr(IsSources() ? "<PLK>Wybrane źródła (%d)<ENU>Selected sources (%d)"
                                 : "<PLK>Wybrane miejsca (%d)<ENU>Selected places (%d)"),
                  {Elems().Count()}) +
           ": " + GetElemsText(false);
}

// One result element stands for the whole selection through its combined mask. The factory slot
// may be unset, and then there is no result element.
std::unique_ptr<TMURResElemBasic> TMURSubParRadioPlaces::CreateGroupResElem()
{
    const auto& fn = IsSources() ? GetResElemFactory().RadioSources : GetResElemFactory().RadioPlaces;
    return fn ? fn(Owner, GetMask()) : nullptr;
}

// Gives the result element of a single value. An index without an element passes the value 0 on to
// the helper.
std::unique_ptr<TMURResElemBasic> TMURSubParRadioPlaces::CreateElemResElem(int index, bool expansion)
{
    (void)expansion;
    const auto& fn = IsSources() ? GetResElemFactory().RadioSources : GetResElemFactory().RadioPlaces;
    return CreateValueBitResElem(fn, Owner, GetValue(index), 4);
}

// Static methods are not virtual, so the sources need their own version to create the right class.
// The inherited FillRandom then adds source elements through the overridden NewElem.
std::unique_ptr<TMURSubParRadioSources> TMURSubParRadioSources::CreateRandom(TMUBSurvey* survey,
                                                                             TMURParMulti* owner)
{
    auto sub = std::make_unique<TMURSubParRadioSources>(survey, owner);
    sub->FillRandom();
    return sub;
}

// Without this override the inherited version would create a places sub-parameter, and sources
// would be looked up and named as places.
std::unique_ptr<TMURSubPar> TMURSubParRadioSources::CreateEmpty() const
{
    return std::make_unique<TMURSubParRadioSources>(Survey(), Owner);
}

std::unique_ptr<TMURSubElem> TMURSubParRadioSources::NewElem(std::int32_t value) const
{
    return std::make_unique<TMURSubElemRadioSource>(value);
}

QOR_PAR_OBJECT_IMPL(TMURParRadioPlaces, TMURParMulti)

std::string TMURParRadioPlaces::GetKindName() const
{
    return Tr("<PLK>Miejsca słuchania<ENU>Places of listening");
}
std::string TMURParRadioPlaces::GetSelectedCaption() const
{
    return Tr("<PLK>Wybrane miejsca<ENU>Selected places");
}
std::unique_ptr<TMURSubPar> TMURParRadioPlaces::CreateSubPar(bool random)
{
    return NewMediaSubPar<TMURSubParRadioPlaces>(this, random);
}

QOR_PAR_OBJECT_IMPL(TMURParRadioSources, TMURParMulti)

std::string TMURParRadioSources::GetKindName() const { return Tr("<PLK>Źródła sygnału<ENU>Signal sources"); }
std::string TMURParRadioSources::GetSelectedCaption() const
{
    return Tr("<PLK>Wybrane źródła<ENU>Selected sources");
}
std::unique_ptr<TMURSubPar> TMURParRadioSources::CreateSubPar(bool random)
{
    return NewMediaSubPar<TMURSubParRadioSources>(this, random);
}

// ---------------------------------------------------------------------------------------
// Indicators

std::unique_ptr<TQORObject> TMURSubElemRadioInd::CreateCopy() const
{
    return std::make_unique<TMURSubElemRadioInd>(Ind);
}

std::unique_ptr<TMURSubParRadioInds> TMURSubParRadioInds::CreateRandom(TMUBSurvey* survey, TMURParMulti* owner)
{
    auto sub = std::make_unique<TMURSubParRadioInds>(survey, owner);
    sub->FillRandom();
    return sub;
}

std::unique_ptr<TMURSubPar> TMURSubParRadioInds::CreateEmpty() const
{
    return std::make_unique<TMURSubParRadioInds>(Survey(), Owner);
}

// The catalogue belongs to the radio and is only pointed at here. It is null when the survey has
// no radio.
TMUZMediaIndList* TMURSubParRadioInds::Catalogue() const
{
    TMUZRadio* radio = GetSurveyRadio(Survey());
    return radio ? radio->Indicators() : nullptr;
}

const TMURResElemFactory::TIndFn& TMURSubParRadioInds::IndFn() const { return GetResElemFactory().RadioInd; }

std::unique_ptr<TMURSubElem> TMURSubParRadioInds::NewElem(TMUZMediaInd* ind) const
{
    return std::make_unique<TMURSubElemRadioInd>(ind);
}

QOR_PAR_OBJECT_IMPL(TMURParRadioInds, TMURParDefMediaInds)

TMUZMedia* TMURParRadioInds::Media() const { return GetSurveyRadio(Survey()); }
std::string TMURParRadioInds::GetKindName() const { return Tr("<PLK>Wskaźniki<ENU>Indicators"); }
std::string TMURParRadioInds::GetSelectedCaption() const
{
    return Tr("<PLK>Wybrany wskaźnik<ENU>Selected indicator");
}

std::unique_ptr<TMURSubPar> TMURParRadioInds::CreateSubPar(bool random)
{
    return NewMediaSubPar<TMURSubParRadioInds>(this, random);
}

// ---------------------------------------------------------------------------------------
// Radio insertion plan

TMURSubElemInsertsRadio::TMURSubElemInsertsRadio(int count, const TMUZQuarterSet& quarters,
                                                 TQORDaySet days, TMUZRadioStation* station)
    : TMURSubElemInserts(count, station), Days(TQORDaySet(days & 0x7F)), Quarters(quarters)
{
    // Only the quarters of the day are members.
    Quarters.reset(0);
    // Together with the reset of index 0 this leaves only quarters 1 to 96 in the set. Stray bits
    // would otherwise make the set look non-empty, although an empty set has the special meaning
    // "every quarter". The day mask is cut to seven bits for the same reason.
    for (std::size_t q = MUZQuarterCount + 1; q < Quarters.size(); ++q)
        Quarters.reset(q);
}

// The copy points at the same station, which is not duplicated; count, days and quarters are
// handed over by value through the constructor.
std::unique_ptr<TQORObject> TMURSubElemInsertsRadio::CreateCopy() const
{
    return std::make_unique<TMURSubElemInsertsRadio>(GetCount(), Quarters, Days, GetStation());
}

// The cast is unchecked. It holds because the constructor and ReadKey store nothing but radio
// stations or null in Object.
TMUZRadioStation* TMURSubElemInsertsRadio::GetStation() const
{
    return static_cast<TMUZRadioStation*>(Object);
}

// Days and quarters are left out when empty, which stands for "no restriction". ReadKey starts its
// element with both empty, so a block without these keys reads back with the same meaning.
void TMURSubElemInsertsRadio::WriteDef(std::string& out, int indent) const
{
    WriteDefStart(out, indent, "inserts");
    WriteDefIdentifier(out, indent, "objectID", "", GetStation() ? GetStation()->GetID() : std::string());
    WriteDefInteger(out, indent, "noi", "", GetCount());
    if (Days != 0)
        WriteDefValue(out, indent, "days", "", DaySetToKeywords(Days, ",", ":"));
    if (CountQuarters(Quarters) > 0) {
        std::string codes;
        // Walking the set upwards writes the codes in ascending order, whatever order they were
        // read in.
        for (int q = 1; q <= MUZQuarterCount; ++q)
            if (Quarters.test(static_cast<std::size_t>(q)))
                codes += (codes.empty() ? "" : ", ") + FormatQuarterCode(q);
        WriteDefValue(out, indent, "Qs", "", codes);
    }
    WriteDefEnd(out, indent);
}

std::unique_ptr<TMURSubPar> TMURSubParInsertsRadio::CreateEmpty() const
{
    return std::make_unique<TMURSubParInsertsRadio>(Survey(), Owner);
}

TMURSubElemInsertsRadio* TMURSubParInsertsRadio::GetInsert(int index) const
{
    return ElemAt<TMURSubElemInsertsRadio>(*this, index);
}

namespace {

// Reads the "Qs" statement: the quarter codes as written (numbers of three digits, read as
// integers), each added when it is the code of a quarter 1..96. A list that cannot be read
// leaves the set empty.
void ReadQuarterCodes(TMUVScanner& scanner, TMUZQuarterSet& quarters)
{
    // Clearing first means that a repeated "Qs" statement replaces the earlier one and does not
    // add to it.
    quarters.reset();
    std::unique_ptr<TMUVIntegerList> codes;
    if (!scanner.ReadIntegerList("Qs", codes) || !codes)
        return;
    for (int i = 0; i < codes->Count(); ++i) {
        const std::int32_t code = codes->GetItem(i)->Value();
        // Keeps the text below to at most three characters without a sign. A longer one would make
        // the unsigned subtraction 3 - size wrap around to a huge padding length.
        if (code < 0 || code > 999)
            continue;
        std::string text = std::to_string(code);
        // Reading as an integer loses leading zeros, and the code parser gets the three-digit form
        // back: 15 becomes "015".
        text.insert(0, 3 - text.size(), '0');
        const int q = ParseQuarterCode(text);
        if (q >= 1 && q <= MUZQuarterCount)
            quarters.set(static_cast<std::size_t>(q));
    }
}

} // namespace

// The base class tries the key first; only what it does not take is tested for an "inserts" block.
// The element is built apart and joins the list only after the whole block was read, so a block
// that breaks off with an exception leaves no partial element behind.
bool TMURSubParInsertsRadio::ReadKey(TMUVScanner& scanner)
{
    if (TMURSubParInserts::ReadKey(scanner))
        return true;
    if (!scanner.SkipDefStart("inserts"))
        return false;
    // The starting state also serves as the default for keys that do not occur: count 0, every
    // day, every quarter and no station.
    auto elem = std::make_unique<TMURSubElemInsertsRadio>(0, TMUZQuarterSet(), 0, nullptr);
    try {
        MUZReadBlockKeys(scanner, [&] {
            std::string word;
            std::int32_t n = 0;
            TQORDaySet days = 0;
            // For these three keys the test of the key comes apart from the reading of its value.
            // A statement whose value cannot be read therefore still counts as handled and the
            // block goes on. "noi" is different: it has no such test, so a failed read ends in the
            // last branch and returns false.
            if (MUZKeyStandsHere(scanner, "objectID")) {
                if (scanner.ReadIdentifier("objectID", word)) {
                    elem->Object = FindRadioStation(Survey(), word);
                    // The message names the ID that was not found. Reading continues, so the rest
                    // of the block is still consumed.
                    if (!elem->Object)
                        scanner.AddMsgFmt(TMUBRepInfo_RadioNotFound, {word});
                }
            } else if (MUZKeyStandsHere(scanner, "days")) {
                // The assignment bypasses the constructor, so the cut to seven day bits is
                // repeated here.
                if (scanner.ReadDaySet("days", days))
                    elem->Days = TQORDaySet(days & 0x7F);
            } else if (MUZKeyStandsHere(scanner, "Qs")) {
                ReadQuarterCodes(scanner, elem->Quarters);
            } else if (scanner.ReadInteger("noi", n)) {
                elem->SetCount(n);
            } else {
                return false;
            }
            return true;
        });
    } catch (const EQORException&) {
        return false;
    }
    // A block that ended up without a station adds nothing to the plan. The method still returns
    // true, because the block itself has been read.
    if (elem->Object)
        Elems().AddNew(std::move(elem));
    return true;
}

// Days and quarters appear only where they restrict the insertion, and the count always stands
// last in brackets. With both the form is "name - days - quarters [5]", without either it is "name
// [5]". An element without a station has an empty caption.
std::string TMURSubParInsertsRadio::GetItemCaptionEx(int index, bool expansion) const
{
    (void)expansion;
    const TMURSubElemInsertsRadio* elem = GetInsert(index);
    if (!elem || !elem->GetStation())
        return {};
    const std::string name = elem->GetStation()->GetFullName();
    const std::string count = std::to_string(elem->GetCount());
    const bool hasDays = elem->Days != 0;
    const bool hasQs = CountQuarters(elem->Quarters) > 0;
    const std::string daysText = hasDays ? DaySetToShortText(elem->Days, ":") : std::string();
    const std::string qsText = hasQs ? FormatQuarterSet(elem->Quarters) : std::string();
    if (hasDays && hasQs)
        return Format("%s - %s - %s [%s]", {name, daysText, qsText, count});
    if (hasDays || hasQs)
        return Format("%s - %s [%s]", {name, hasDays ? daysText : qsText, count});
    return Format("%s [%s]", {name, count});
}

// The factory function receives the sub-parameter itself and not a mask, since each insertion has
// its own station, count, days and quarters. An unset slot gives no result element.
std::unique_ptr<TMURResElemBasic> TMURSubParInsertsRadio::CreateGroupResElem()
{
    if (!GetResElemFactory().RadioInserts)
        return nullptr;
    return GetResElemFactory().RadioInserts(Owner, this);
}

QOR_PAR_OBJECT_IMPL(TMURParInsertsRadio, TMURParInserts)

std::unique_ptr<TMURSubPar> TMURParInsertsRadio::CreateSubPar(bool random)
{
    (void)random;
    // The random flag has no effect: a plan is never filled with random insertions here.
    return std::make_unique<TMURSubParInsertsRadio>(Survey(), this);
}

void TMURParInsertsRadio::ParListChanged()
{
    TMURParInserts::ParListChanged();
    EnsureSubPar(*this);
}
