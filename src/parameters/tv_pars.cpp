/*
 * Turns selections of stations, quarter-hours, weekdays and indicators into result elements, with
 * station and indicator bases that radio can share. A parameter creates its sub-parameters, a
 * sub-parameter builds its elements from text keys or at random, and then hands a group or a
 * single element to a function of the result element factory. Stations and indicators are held as
 * pointers to the survey's own objects, so elements depend on that survey staying alive. Quarters
 * and days are plain numbers, turned into a set or a bit mask just before the factory call.
 */
#include "parameters/tv_pars.h"

#include "datakit/media/radio.h"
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
#include "parameters/radio_pars.h"
#include "parameters/rw_object_files.h"

#include <algorithm>

// A null survey, no television object, or one of another class all end in null, so callers need
// just one check.
TMUBTV* GetSurveyTV(TMUBSurvey* survey) { return survey ? dynamic_cast<TMUBTV*>(survey->TV()) : nullptr; }

TMUZRadio* GetSurveyRadio(TMUBSurvey* survey)
{
    return survey ? dynamic_cast<TMUZRadio*>(survey->Radio()) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Stations

std::string TMURSubElemStation::GetKey() const { return Station ? Station->GetID() : std::string(); }

// The copy points at the same station object as the original; the station itself is not
// duplicated.
std::unique_ptr<TQORObject> TMURSubElemTVStation::CreateCopy() const
{
    return std::make_unique<TMURSubElemTVStation>(Station);
}

TMUZMediaObject* TMURSubParStations::GetStation(int index) const
{
    const TMURSubElemStation* elem = ElemAt<const TMURSubElemStation>(*this, index);
    return elem ? elem->Station : nullptr;
}

std::string TMURSubParStations::GetItemCaptionEx(int index, bool expansion) const
{
    (void)expansion;
    const TMUZMediaObject* station = GetStation(index);
    return station ? station->GetFullName() : std::string();
}

// A single station lends its own name to the group. Other counts, zero included, give the general
// caption with the count in brackets, such as "Selected stations [3]".
std::string TMURSubParStations::GetDefaultName() const
{
    if (Elems().Count() == 1)
        return GetItemCaptionEx(0, true);
    return Format("%s [%d]", {Tr("<PLK>Wybrane stacje<ENU>Selected stations"), Elems().Count()});
}

// An unset factory function gives no element. Entries without a station are left out of the list,
// and a list that ends up empty is still passed on.
std::unique_ptr<TMURResElemBasic> TMURSubParStations::CreateGroupResElem()
{
    if (!StationsFn())
        return nullptr;
    TMURStationList stations;
    for (int i = 0; i < Elems().Count(); ++i)
        if (TMUZMediaObject* station = GetStation(i))
            stations.push_back(station);
    return StationsFn()(Owner, stations);
}

// Builds the same kind of result element as the group does, from a list of one station. Unlike the
// group, a missing station here gives null.
std::unique_ptr<TMURResElemBasic> TMURSubParStations::CreateElemResElem(int index, bool expansion)
{
    (void)expansion;
    TMUZMediaObject* station = GetStation(index);
    if (!station || !StationsFn())
        return nullptr;
    return StationsFn()(Owner, {station});
}

namespace {

TMUBTVModule* TVRootOf(TMUBSurvey* survey)
{
    TMUBTV* tv = GetSurveyTV(survey);
    return tv ? tv->TVRoot() : nullptr;
}

} // namespace

// The result may hold no stations at all, since each one is drawn separately.
std::unique_ptr<TMURSubParTVStations> TMURSubParTVStations::CreateRandom(TMUBSurvey* survey,
                                                                         TMURParMulti* owner)
{
    auto sub = std::make_unique<TMURSubParTVStations>(survey, owner);
    AddRandomStations<TMUBTVStation, TMURSubElemTVStation>(*sub, TVRootOf(survey));
    return sub;
}

// The key is looked up among the stations under the survey's TV root, so a key that finds no
// station there gives null and no element.
std::unique_ptr<TMURSubElem> TMURSubParTVStations::CreateElem(const std::string& key)
{
    if (TMUBTVStation* station = FindStation<TMUBTVStation>(TVRootOf(Survey()), key))
        return std::make_unique<TMURSubElemTVStation>(station);
    return nullptr;
}

std::unique_ptr<TMURSubPar> TMURSubParTVStations::CreateEmpty() const
{
    return std::make_unique<TMURSubParTVStations>(Survey(), Owner);
}

// This hook is what ties the shared station code to television: the base class asks it for the
// factory function and otherwise works with general media objects.
const TMURResElemFactory::TStationsFn& TMURSubParTVStations::StationsFn() const
{
    return GetResElemFactory().TVStations;
}

QOR_PAR_OBJECT_IMPL(TMURParTVStations, TMURParDefMedia)

TMUZMedia* TMURParTVStations::Media() const { return GetSurveyTV(Survey()); }
std::string TMURParTVStations::GetKindName() const { return Tr("<PLK>Stacje<ENU>Stations"); }
std::string TMURParTVStations::GetSelectedCaption() const
{
    return Tr("<PLK>Wybrane stacje<ENU>Selected stations");
}

std::unique_ptr<TMURSubPar> TMURParTVStations::CreateSubPar(bool random)
{
    return NewMediaSubPar<TMURSubParTVStations>(this, random);
}

std::unique_ptr<TMURResElemBasic> TMURParTVStations::CreateSubTotalResElem()
{
    return CreateStationsSubTotal(this, GetResElemFactory().TVStations);
}

// Adds to whatever the list already holds, and stations already in it are not added again, so
// several parameters can be collected into one list by repeated calls. The linear search keeps the
// first-met order, which a sorted container would lose. Sub-parameters that are not station ones
// are skipped.
void CollectParStations(const TMURParMulti& par, TMURStationList& stations)
{
    for (int s = 0; s < par.SubPars().Count(); ++s) {
        const auto* sub = dynamic_cast<const TMURSubParStations*>(par.SubPars().GetSubPar(s));
        if (!sub)
            continue;
        for (int e = 0; e < sub->Elems().Count(); ++e) {
            TMUZMediaObject* station = sub->GetStation(e);
            if (station && std::find(stations.begin(), stations.end(), station) == stations.end())
                stations.push_back(station);
        }
    }
}

void CollectParTVStations(const TMURParTVStations& par, TMURStationList& stations)
{
    CollectParStations(par, stations);
}

void CollectParStationGroups(const TMURParMulti& par, std::vector<TMURSubPar*>& groups)
{
    CollectGroupedSubPars(par, groups);
}

// ---------------------------------------------------------------------------------------
// Quarter-hours

std::unique_ptr<TQORObject> TMURSubElemTVQ::CreateCopy() const { return std::make_unique<TMURSubElemTVQ>(Q); }

std::string TMURSubElemTVQ::GetKey() const { return "Q" + std::to_string(Q); }

// The comparison does not wrap: quarter 1 is not the successor of quarter 96.
bool TMURSubElemTVQ::IsSuccessorOf(const TMURSubElem& other) const
{
    const auto* q = dynamic_cast<const TMURSubElemTVQ*>(&other);
    return q && Q == q->Q + 1;
}

// A start outside the day gives an empty set, which also covers the 0 that GetQ returns for a
// missing element.
TMUZQuarterSet QuarterSegment(int q, int segSize)
{
    TMUZQuarterSet set;
    if (q < 1 || q > MUZQuarterCount)
        return set;
    // Holding the length to one day keeps the wrapped part from reaching the start again: at most
    // 95 quarters wrap, and only when the start is 96.
    segSize = std::clamp(segSize, 1, MUZQuarterCount);
    const int last = q + segSize - 1;
    for (int k = q; k <= std::min(last, MUZQuarterCount); ++k)
        set.set(static_cast<std::size_t>(k));
    // The part past the end of the day, counted from quarter 1. For start 95 and length 4, last is
    // 98: the first loop sets 95 and 96, and this one sets 1 and 2. When nothing wraps, the bound
    // is 0 or less and the loop does not run.
    for (int k = 1; k <= last - MUZQuarterCount; ++k)
        set.set(static_cast<std::size_t>(k));
    return set;
}

// Tests the quarters by number from 1, matching how QuarterSegment sets them; position 0 is not
// counted.
int CountQuarters(const TMUZQuarterSet& quarters)
{
    int n = 0;
    for (int q = 1; q <= MUZQuarterCount; ++q)
        n += quarters.test(static_cast<std::size_t>(q)) ? 1 : 0;
    return n;
}

TMURSubParTVQs::TMURSubParTVQs(TMUBSurvey* survey, TMURParMulti* owner) : TMURSubPar(survey, owner) {}

std::unique_ptr<TMURSubPar> TMURSubParTVQs::CreateEmpty() const
{
    return std::make_unique<TMURSubParTVQs>(Survey(), Owner);
}

// The elements store just their start quarter, so the segment length has to come along or the copy
// would cover different quarters. The cast is unchecked: the source must be a quarter-hour
// sub-parameter or a class derived from it.
void TMURSubParTVQs::CopyFrom(const TMURSubPar& source)
{
    TMURSubPar::CopyFrom(source);
    const auto& qs = static_cast<const TMURSubParTVQs&>(source);
    SegSize = qs.SegSize;
    StartHour = qs.StartHour;
}

void TMURSubParTVQs::SetSegSize(std::int32_t size) { SegSize = std::clamp(size, 1, MUZQuarterCount); }

// Draws in a fixed order: start hour, segment length, the all-or-some choice, then one draw per
// segment start unless all are taken. Changing that order changes what a given generator state
// produces. Elements are added from the start hour onwards and around the day, not from quarter 1.
void TMURSubParTVQs::FillRandom()
{
    // Each length divides 96 evenly. The loop below depends on this: it stops only when it lands
    // exactly on its first quarter again, and a length such as 5 would make it pass over the day
    // several times, adding overlapping segments.
    static const int Lengths[] = {1, 2, 4, 8, 12, 16, 24, 32, 48};
    TQORRandGen& gen = GetDefaultRandGen();
    StartHour = gen.RandomInt(23);
    SegSize = Lengths[gen.RandomInt(static_cast<std::int32_t>(std::size(Lengths)))];
    const bool all = gen.RandomReal() < 0.05;
    // Hour 0 begins at quarter 1 and hour 6 at quarter 25, four quarters to the hour.
    const int first = StartHour * 4 + 1;
    int q = first;
    do {
        if (all || gen.RandomReal() < 0.5)
            if (std::unique_ptr<TMURSubElem> elem = CreateElem("Q" + std::to_string(q)))
                Elems().AddNew(std::move(elem));
        q += SegSize;
        // Wraps to the start of the day while keeping 96 itself, which a plain remainder would
        // turn into 0. With start hour 22 and length 16 the loop visits 89, 9, 25, 41, 57 and 73,
        // then reaches 89 and stops.
        if (q > MUZQuarterCount)
            q %= MUZQuarterCount;
    } while (q != first);
}

// The filling is done after construction because it calls the virtual CreateElem, which inside a
// base constructor would not reach a derived class's version.
std::unique_ptr<TMURSubParTVQs> TMURSubParTVQs::CreateRandom(TMUBSurvey* survey, TMURParMulti* owner)
{
    auto sub = std::make_unique<TMURSubParTVQs>(survey, owner);
    sub->FillRandom();
    return sub;
}

std::unique_ptr<TMURSubElem> TMURSubParTVQs::CreateElem(const std::string& key)
{
    // Only the text after the first character counts, whatever that character is. The size test
    // matters for an empty key, where substr(1) would throw.
    const std::int32_t q = StrToIntDef(key.size() > 1 ? key.substr(1) : std::string(), 1);
    // A number outside the day would mark quarters outside the set.
    if (q < 1 || q > MUZQuarterCount)
        return nullptr;
    return std::make_unique<TMURSubElemTVQ>(q);
}

// Takes at most one entry per call and returns false when the scanner is at neither, leaving that
// entry to the caller. The length goes through SetSegSize so that a file cannot bring in one
// outside the day.
bool TMURSubParTVQs::ReadKey(TMUVScanner& scanner)
{
    std::int32_t n = 0;
    if (scanner.ReadInteger("segSize", n)) {
        SetSegSize(n);
        return true;
    }
    if (scanner.ReadInteger("startHour", n)) {
        StartHour = n;
        return true;
    }
    return false;
}

// These two names must match those in ReadKey, or a written sub-parameter would not read back with
// its segment length and start hour.
void TMURSubParTVQs::WriteBody(std::string& out, int indent) const
{
    TMURSubPar::WriteBody(out, indent);
    WriteDefInteger(out, indent, "segSize", "", SegSize);
    WriteDefInteger(out, indent, "startHour", "", StartHour);
}

std::int32_t TMURSubParTVQs::GetQ(int index) const
{
    const TMURSubElemTVQ* elem = ElemAt<const TMURSubElemTVQ>(*this, index);
    return elem ? elem->Q : 0;
}

std::string TMURSubParTVQs::GetItemCaptionEx(int index, bool expansion) const
{
    (void)expansion;
    const int q = GetQ(index);
    // SegSize is a public field and can be set without SetSegSize, so it is held to the day again
    // here. The end is passed on unwrapped: start 95 with length 4 gives the range 95 to 98.
    return q > 0 ? FormatQuarterRange(q, q + std::clamp(SegSize, 1, MUZQuarterCount) - 1) : std::string();
}

std::string TMURSubParTVQs::GetRangeFirstText(int index) const
{
    return FormatQuarterTime(GetQ(index), true, false);
}

std::string TMURSubParTVQs::GetRangeLastText(int index) const
{
    return FormatQuarterTime(GetQ(index), false, true);
}

// Overlapping segments merge: elements 1 and 3 with length 4 cover quarters 1 to 6, so six
// quarters and not eight.
TMUZQuarterSet TMURSubParTVQs::GetQuarterSet() const
{
    TMUZQuarterSet set;
    for (int i = 0; i < Elems().Count(); ++i)
        set |= QuarterSegment(GetQ(i), SegSize);
    return set;
}

// The choice rests on the quarters covered, not on the number of elements. Two elements, 1 and 49,
// with length 48 cover the whole day and get the "all" name.
std::string TMURSubParTVQs::GetDefaultName() const
{
    const TMUZQuarterSet set = GetQuarterSet();
    const int count = CountQuarters(set);
    const std::string segment = GetQuarterCountName(SegSize);
    if (count == MUZQuarterCount)
        return Format(Tr("<PLK>Wszystkie kwadranse (przedział = %s)<ENU>All quarters (segment = %s)"),
                      {segment});
    return Format(Tr("<PLK>Wybrane kwadranse (%d, przedział = %s)<ENU>Selected quarters (%d, segment = %s)"),
                  {count, segment}) +
           ": " + GetElemsText(true);
}

const TMURResElemFactory::TQuartersFn& TMURSubParTVQs::QuartersFn() const { return GetResElemFactory().TVQs; }

std::unique_ptr<TMURResElemBasic> TMURSubParTVQs::CreateGroupResElem()
{
    return QuartersFn() ? QuartersFn()(Owner, GetQuarterSet()) : nullptr;
}

std::unique_ptr<TMURResElemBasic> TMURSubParTVQs::CreateElemResElem(int index, bool expansion)
{
    (void)expansion;
    // The index is checked first because a missing element would read as quarter 0, and the
    // factory would then be called with an empty set instead of not at all.
    if (index < 0 || index >= Elems().Count() || !QuartersFn())
        return nullptr;
    return QuartersFn()(Owner, QuarterSegment(GetQ(index), SegSize));
}

QOR_PAR_OBJECT_IMPL(TMURParTVQs, TMURParMulti)

bool TMURParTVQs::IsAllowedIn(const TMURParList& list)
{
    return ListHoldsParOf(list, TMURParTVStations::MetaClass());
}

std::string TMURParTVQs::GetKindName() const { return Tr("<PLK>Kwadranse<ENU>Quarters"); }
std::string TMURParTVQs::GetSelectedCaption() const
{
    return Tr("<PLK>Wybrane kwadranse<ENU>Selected quarters");
}

std::unique_ptr<TMURSubPar> TMURParTVQs::CreateSubPar(bool random)
{
    return NewMediaSubPar<TMURSubParTVQs>(this, random);
}

// ---------------------------------------------------------------------------------------
// Days of the week

std::unique_ptr<TQORObject> TMURSubElemTVDay::CreateCopy() const
{
    return std::make_unique<TMURSubElemTVDay>(Day);
}

// A day outside 1..7 gives an empty key instead of reading outside the key table.
std::string TMURSubElemTVDay::GetKey() const
{
    return Day >= 1 && Day <= QORDayCount ? MUZWeekdayKeys[static_cast<std::size_t>(Day - 1)] : "";
}

// As with quarters there is no wrap, so Monday does not follow Sunday.
bool TMURSubElemTVDay::IsSuccessorOf(const TMURSubElem& other) const
{
    const auto* day = dynamic_cast<const TMURSubElemTVDay*>(&other);
    return day && Day == day->Day + 1;
}

int TVDayKeyToIndex(const std::string& key, int defaultIndex)
{
    for (int d = 0; d < QORDayCount; ++d)
        if (AnsiSameText(key, MUZWeekdayKeys[static_cast<std::size_t>(d)]))
            return d;
    return defaultIndex;
}

std::unique_ptr<TMURSubPar> TMURSubParTVDays::CreateEmpty() const
{
    return std::make_unique<TMURSubParTVDays>(Survey(), Owner);
}

// One draw picks among the three fixed selections and the free one, which may also come out empty
// or equal to a fixed one. In the mask, bit 0 is Monday: 127 sets all seven bits, 31 sets bits 0
// to 4, and 96 (32 + 64) sets bits 5 and 6.
void TMURSubParTVDays::FillRandom()
{
    TQORRandGen& gen = GetDefaultRandGen();
    const double x = gen.RandomReal();
    TQORDaySet mask = 0;
    if (x < 0.1)
        mask = 127;
    else if (x < 0.2)
        mask = 31;
    else if (x < 0.3)
        mask = 96;
    else
        for (int d = 0; d < QORDayCount; ++d)
            if (gen.RandomReal() < 0.5)
                mask |= TQORDaySet(1u << d);
    // Going through the bits in order adds the days from Monday to Sunday. The result of
    // CreateElem needs no check, as it gives an element for any key.
    for (int d = 0; d < QORDayCount; ++d)
        if (mask & (1u << d))
            Elems().AddNew(CreateElem(std::string(MUZWeekdayKeys[static_cast<std::size_t>(d)])));
}

std::unique_ptr<TMURSubParTVDays> TMURSubParTVDays::CreateRandom(TMUBSurvey* survey, TMURParMulti* owner)
{
    auto sub = std::make_unique<TMURSubParTVDays>(survey, owner);
    sub->FillRandom();
    return sub;
}

// The lookup counts from 0 and elements from 1, so "wed" is found at 2 and becomes day 3.
std::unique_ptr<TMURSubElem> TMURSubParTVDays::CreateElem(const std::string& key)
{
    return std::make_unique<TMURSubElemTVDay>(TVDayKeyToIndex(key, 0) + 1);
}

std::int32_t TMURSubParTVDays::GetDay(int index) const
{
    const TMURSubElemTVDay* elem = ElemAt<const TMURSubElemTVDay>(*this, index);
    return elem ? elem->Day : 0;
}

TQORDaySet TMURSubParTVDays::GetDayMask() const
{
    return ValueBitMask(Elems().Count(), QORDayCount, [this](int i) { return GetDay(i); });
}

std::string TMURSubParTVDays::GetItemCaptionEx(int index, bool expansion) const
{
    (void)expansion;
    const int day = GetDay(index);
    return day >= 1 && day <= QORDayCount ? GetDayName(day - 1) : std::string();
}

// Names the selection by its mask, so the order in which the days were added does not matter: days
// 1 to 5 in any order give 31 and read as weekdays.
std::string TMURSubParTVDays::GetDefaultName() const
{
    switch (GetDayMask()) {
    case 127:
        return Tr("<PLK>Wszystkie dni<ENU>All days");
    case 31:
        return Tr("<PLK>Dni powszednie<ENU>Weekdays");
    case 96:
        return Tr("<PLK>Weekend<ENU>Weekends");
    default:
        return Format(Tr("<PLK>Wybrane dni (%d)<ENU>Selected days (%d)"), {Elems().Count()}) + ": " +
               GetElemsText(true);
    }
}

const TMURResElemFactory::TMaskFn& TMURSubParTVDays::DaysFn() const { return GetResElemFactory().TVDays; }

std::unique_ptr<TMURResElemBasic> TMURSubParTVDays::CreateGroupResElem()
{
    return DaysFn() ? DaysFn()(Owner, GetDayMask()) : nullptr;
}

std::unique_ptr<TMURResElemBasic> TMURSubParTVDays::CreateElemResElem(int index, bool expansion)
{
    (void)expansion;
    return CreateValueBitResElem(DaysFn(), Owner, GetDay(index), QORDayCount);
}

QOR_PAR_OBJECT_IMPL(TMURParTVDays, TMURParMulti)

std::string TMURParTVDays::GetKindName() const { return Tr("<PLK>Dni tygodnia<ENU>Days of week"); }
std::string TMURParTVDays::GetSelectedCaption() const { return Tr("<PLK>Wybrane dni<ENU>Selected days"); }

std::unique_ptr<TMURSubPar> TMURParTVDays::CreateSubPar(bool random)
{
    return NewMediaSubPar<TMURSubParTVDays>(this, random);
}

// ---------------------------------------------------------------------------------------
// Indicators

std::string TMURSubElemMediaInd::GetKey() const { return Ind ? Ind->GetID() : std::string(); }

std::unique_ptr<TQORObject> TMURSubElemTVInd::CreateCopy() const { return std::make_unique<TMURSubElemTVInd>(Ind); }

TMUZMediaInd* TMURSubParMediaInds::GetInd(int index) const
{
    const TMURSubElemMediaInd* elem = ElemAt<const TMURSubElemMediaInd>(*this, index);
    return elem ? elem->Ind : nullptr;
}

// Returns null when there is no catalogue or it has no such indicator. NewElem lets the derived
// class choose the element type, so television and radio can share this lookup.
std::unique_ptr<TMURSubElem> TMURSubParMediaInds::CreateElem(const std::string& key)
{
    TMUZMediaIndList* list = Catalogue();
    TMUZMediaInd* ind = list ? list->FindByIDIgnoreCase(key) : nullptr;
    return ind ? NewElem(ind) : nullptr;
}

std::string TMURSubParMediaInds::GetItemCaptionEx(int index, bool expansion) const
{
    (void)expansion;
    const TMUZMediaInd* ind = GetInd(index);
    if (!ind)
        return {};
    const std::string nick = ind->GetFullNick();
    return nick.empty() ? ind->GetFullName() : nick;
}

// The longer form of the caption, which puts the name after the nick. Without a nick it falls back
// to the full name, just as GetItemCaptionEx does.
std::string TMURSubParMediaInds::GetItemCaption(int index) const
{
    const TMUZMediaInd* ind = GetInd(index);
    if (!ind)
        return {};
    const std::string nick = ind->GetFullNick();
    return nick.empty() ? ind->GetFullName() : nick + " - " + ind->GetName();
}

std::string TMURSubParMediaInds::GetDefaultName() const
{
    return Tr("<PLK>Wybrane wskaźniki<ENU>Selected indicators");
}

std::unique_ptr<TMURResElemBasic> TMURSubParMediaInds::CreateElemResElem(int index, bool expansion)
{
    (void)expansion;
    TMUZMediaInd* ind = GetInd(index);
    if (!ind || !IndFn())
        return nullptr;
    return IndFn()(Owner, ind);
}

// Leaves the sub-parameter empty when the catalogue is missing or has no indicators; the early
// return also keeps the remainder below from dividing by zero.
void TMURSubParMediaInds::FillRandom()
{
    TMUZMediaIndList* list = Catalogue();
    const int n = list ? list->Count() : 0;
    if (n == 0)
        return;
    TQORRandGen& gen = GetDefaultRandGen();
    std::vector<bool> taken(static_cast<std::size_t>(n), false);
    const int k = 1 + gen.RandomInt(n);
    for (int i = 0; i < k; ++i) {
        int pos = gen.RandomInt(n);
        // A position already used moves on to the next free one, going round at the end: with four
        // indicators and 3 taken, a second draw of 3 tries 0. The search always ends, because k is
        // at most n and so a free position remains at every draw.
        while (taken[static_cast<std::size_t>(pos)])
            pos = (pos + 1) % n;
        taken[static_cast<std::size_t>(pos)] = true;
        Elems().AddNew(NewElem(list->GetItem(pos)));
    }
}

// FillRandom needs Catalogue and NewElem, which are pure virtual in the base, so it can run only
// once the object is fully built.
std::unique_ptr<TMURSubParTVInds> TMURSubParTVInds::CreateRandom(TMUBSurvey* survey, TMURParMulti* owner)
{
    auto sub = std::make_unique<TMURSubParTVInds>(survey, owner);
    sub->FillRandom();
    return sub;
}

std::unique_ptr<TMURSubPar> TMURSubParTVInds::CreateEmpty() const
{
    return std::make_unique<TMURSubParTVInds>(Survey(), Owner);
}

TMUZMediaIndList* TMURSubParTVInds::Catalogue() const
{
    TMUBTV* tv = GetSurveyTV(Survey());
    return tv ? tv->Indicators() : nullptr;
}

const TMURResElemFactory::TIndFn& TMURSubParTVInds::IndFn() const { return GetResElemFactory().TVInd; }

std::unique_ptr<TMURSubElem> TMURSubParTVInds::NewElem(TMUZMediaInd* ind) const
{
    return std::make_unique<TMURSubElemTVInd>(ind);
}

QOR_PAR_OBJECT_IMPL(TMURParTVInds, TMURParDefMediaInds)

bool TMURParTVInds::IsAllowedIn(const TMURParList& list)
{
    return ListHoldsParOf(list, TMURParTVStations::MetaClass());
}

TMUZMedia* TMURParTVInds::Media() const { return GetSurveyTV(Survey()); }
std::string TMURParTVInds::GetKindName() const { return Tr("<PLK>Wskaźniki<ENU>Indicators"); }
std::string TMURParTVInds::GetSelectedCaption() const
{
    return Tr("<PLK>Wybrany wskaźnik<ENU>Selected indicator");
}

std::unique_ptr<TMURSubPar> TMURParTVInds::CreateSubPar(bool random)
{
    return NewMediaSubPar<TMURSubParTVInds>(this, random);
}

// Only the parameter classes are listed. Their sub-parameters and elements are created through
// CreateSubPar and CreateElem, so a new one of those needs no line here, while a new broadcast
// parameter class does.
void RegisterBroadcastParClasses()
{
    RegisterRWObjectClass(TMURParTVStations::MetaClass());
    RegisterRWObjectClass(TMURParTVQs::MetaClass());
    RegisterRWObjectClass(TMURParTVDays::MetaClass());
    RegisterRWObjectClass(TMURParRadioInds::MetaClass());
    RegisterRWObjectClass(TMURParTVInds::MetaClass());
    RegisterRWObjectClass(TMURParRadioSources::MetaClass());
    RegisterRWObjectClass(TMURParRadioQs::MetaClass());
    RegisterRWObjectClass(TMURParRadioStations::MetaClass());
    RegisterRWObjectClass(TMURParRadioPlaces::MetaClass());
    RegisterRWObjectClass(TMURParRadioDays::MetaClass());
}
