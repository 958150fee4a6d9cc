#include "results/tv_elems.h"

#include "datakit/read_helpers.h"
#include "datakit/survey.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "results/media_hooks.h"
#include "results/tv_pass.h"
#include "framework/delphi.h"
#include "parameters/tv_pars.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------
// Lists of the written forms

bool ReadResKeys(TMUVScanner& scanner, const char* key, std::unique_ptr<TMUVTextList>& list)
{
    list.reset();
    const TQORTextPos pos = scanner.Token()->StartPos();
    if (!scanner.ReadKeyAssign(key))
        return false;
    if (scanner.Token()->IsA(TMUVTokenInstrSep)) {
        scanner.NextToken();
        return true;
    }
    scanner.RestartAt(pos);
    scanner.NextToken();
    return scanner.ReadIdentifierList(key, list);
}

bool ReadResDays(TMUVScanner& scanner, const char* key, TQORDaySet& days)
{
    if (!MUZKeyStandsHere(scanner, key))
        return false;
    std::unique_ptr<TMUVTextList> keys;
    days = 0;
    if (ReadResKeys(scanner, key, keys) && keys)
        for (int i = 0; i < keys->Count(); ++i)
            days |= TQORDaySet(1u << TVDayKeyToIndex(keys->GetItem(i)->Text(), 0));
    return true;
}

std::string ResDaysText(TQORDaySet days)
{
    std::string text;
    for (int d = 0; d < QORDayCount; ++d)
        if (days & (1u << d))
            text += (text.empty() ? "" : ", ") + std::string(MUZWeekdayKeys[static_cast<std::size_t>(d)]);
    return text;
}

bool ReadResQuarters(TMUVScanner& scanner, const char* key, TMUZQuarterSet& quarters)
{
    if (!MUZKeyStandsHere(scanner, key))
        return false;
    std::unique_ptr<TMUVTextList> items;
    quarters.reset();
    if (ReadResKeys(scanner, key, items) && items)
        for (int i = 0; i < items->Count(); ++i) {
            const std::string& item = items->GetItem(i)->Text();
            if (item.size() < 2 || (item[0] != 'Q' && item[0] != 'q'))
                continue;
            const std::int32_t q = StrToIntDef(item.substr(1), 0);
            if (q >= 1 && q <= MUZQuarterCount)
                quarters.set(static_cast<std::size_t>(q));
        }
    return true;
}

std::string ResQuartersText(const TMUZQuarterSet& quarters)
{
    std::string text;
    for (int q = 1; q <= MUZQuarterCount; ++q)
        if (quarters.test(static_cast<std::size_t>(q)))
            text += (text.empty() ? "Q" : ", Q") + std::to_string(q);
    return text;
}

bool ReadResStations(TMUVScanner& scanner, const char* key, const TMUZModule* root,
                     const TMUZDataClassRef& cls, std::vector<TMUZMediaObject*>& stations)
{
    if (!MUZKeyStandsHere(scanner, key))
        return false;
    std::unique_ptr<TMUVTextList> ids;
    stations.clear();
    if (ReadResKeys(scanner, key, ids) && ids && root)
        for (int i = 0; i < ids->Count(); ++i)
            if (auto* station = dynamic_cast<TMUZMediaObject*>(
                    const_cast<TMUZModule*>(root)->FindObject(cls, ids->GetItem(i)->Text())))
                stations.push_back(station);
    return true;
}

std::string ResStationsText(const std::vector<TMUZMediaObject*>& stations)
{
    std::string text;
    for (const TMUZMediaObject* station : stations)
        if (station)
            text += (text.empty() ? "" : ", ") + station->GetID();
    return text;
}

TMUZMediaInd* ReadResInd(TMUVScanner& scanner, const char* key, const TMUZMediaIndList* list, bool& found)
{
    found = false;
    if (!MUZKeyStandsHere(scanner, key))
        return nullptr;
    found = true;
    std::unique_ptr<TMUVTextList> ids;
    if (!ReadResKeys(scanner, key, ids) || !ids || ids->Count() == 0 || !list)
        return nullptr;
    return list->FindByIDIgnoreCase(ids->GetItem(0)->Text());
}

// ---------------------------------------------------------------------------------------
// Elements

QOR_RES_ELEM_IMPL(TMURResElemTV, TMURResElem)
QOR_RES_ELEM_IMPL(TMURResTVDays, TMURResElemTV)
QOR_RES_ELEM_IMPL(TMURResTVInd, TMURResElemTV)
QOR_RES_ELEM_IMPL(TMURResTVQs, TMURResElemTV)
QOR_RES_ELEM_IMPL(TMURResTVStations, TMURResElemTV)

bool TMURResTVDays::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    const auto* days = dynamic_cast<const TMURResTVDays*>(&other);
    return days && days->Days == Days;
}

void TMURResTVDays::TableDataInfo_ReadDef(TMUVScanner& scanner) { ReadResDays(scanner, "days", Days); }

void TMURResTVDays::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    WriteDefValue(out, indent, "days", "", ResDaysText(Days));
}

void TMURResTVDays::CopyFrom(const TMURResElem& source)
{
    TMURResElemTV::CopyFrom(source);
    Days = static_cast<const TMURResTVDays&>(source).Days;
}

void TMURResTVDays::CopyDefinition(const TMURResElem& source)
{
    TMURResElemTV::CopyDefinition(source);
    if (const auto* days = dynamic_cast<const TMURResTVDays*>(&source))
        Days = days->Days;
}

bool TMURResTVInd::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    const auto* ind = dynamic_cast<const TMURResTVInd*>(&other);
    return ind && ind->Ind == Ind;
}

void TMURResTVInd::TableDataInfo_ReadDef(TMUVScanner& scanner)
{
    TMUBTV* tv = GetSurveyTV(Survey());
    bool found = false;
    TMUZMediaInd* ind = ReadResInd(scanner, "indicator", tv ? tv->Indicators() : nullptr, found);
    if (found)
        Ind = dynamic_cast<TMUBTVInd*>(ind);
}

void TMURResTVInd::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    WriteDefIdentifier(out, indent, "indicator", "", Ind ? Ind->GetID() : std::string());
}

void TMURResTVInd::CopyFrom(const TMURResElem& source)
{
    TMURResElemTV::CopyFrom(source);
    Ind = static_cast<const TMURResTVInd&>(source).Ind;
}

void TMURResTVInd::CopyDefinition(const TMURResElem& source)
{
    TMURResElemTV::CopyDefinition(source);
    if (const auto* ind = dynamic_cast<const TMURResTVInd*>(&source))
        Ind = ind->Ind;
}

bool TMURResTVQs::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    const auto* qs = dynamic_cast<const TMURResTVQs*>(&other);
    return qs && qs->Quarters == Quarters;
}

void TMURResTVQs::TableDataInfo_ReadDef(TMUVScanner& scanner) { ReadResQuarters(scanner, "Qs", Quarters); }

void TMURResTVQs::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    WriteDefValue(out, indent, "Qs", "", ResQuartersText(Quarters));
}

void TMURResTVQs::CopyFrom(const TMURResElem& source)
{
    TMURResElemTV::CopyFrom(source);
    Quarters = static_cast<const TMURResTVQs&>(source).Quarters;
}

void TMURResTVQs::CopyDefinition(const TMURResElem& source)
{
    TMURResElemTV::CopyDefinition(source);
    if (const auto* qs = dynamic_cast<const TMURResTVQs*>(&source))
        Quarters = qs->Quarters;
}

bool TMURResTVStations::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    const auto* stations = dynamic_cast<const TMURResTVStations*>(&other);
    return stations && stations->Stations == Stations;
}

void TMURResTVStations::TableDataInfo_ReadDef(TMUVScanner& scanner)
{
    TMUBTV* tv = GetSurveyTV(Survey());
    std::vector<TMUZMediaObject*> stations;
    if (!ReadResStations(scanner, "stationList", tv ? tv->TVRoot() : nullptr, DataClassOf<TMUBTVStation>(),
                         stations))
        return;
    Stations.clear();
    for (TMUZMediaObject* station : stations)
        Stations.push_back(static_cast<TMUBTVStation*>(station));
}

void TMURResTVStations::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    WriteDefValue(out, indent, "stationList", "",
                  ResStationsText(std::vector<TMUZMediaObject*>(Stations.begin(), Stations.end())));
}

void TMURResTVStations::CopyFrom(const TMURResElem& source)
{
    TMURResElemTV::CopyFrom(source);
    Stations = static_cast<const TMURResTVStations&>(source).Stations;
}

void TMURResTVStations::CopyDefinition(const TMURResElem& source)
{
    TMURResElemTV::CopyDefinition(source);
    if (const auto* stations = dynamic_cast<const TMURResTVStations*>(&source))
        Stations = stations->Stations;
}

void RegisterTVResElems()
{
    SetMediumHooks(TMURMedium::TV, &TVMediaHooks());
    RegisterResElemClass(TMURResTVDays::MetaClass());
    RegisterResElemClass(TMURResTVInd::MetaClass());
    RegisterResElemClass(TMURResTVQs::MetaClass());
    RegisterResElemClass(TMURResTVStations::MetaClass());
    TMURResElemFactory& factory = GetResElemFactory();
    factory.TVStations = [](TMURPar* par, const std::vector<TMUZMediaObject*>& stations) {
        auto elem = std::make_unique<TMURResTVStations>(par ? par->Survey() : nullptr, -1, par);
        for (TMUZMediaObject* station : stations)
            if (auto* tv = dynamic_cast<TMUBTVStation*>(station))
                elem->Stations.push_back(tv);
        return std::unique_ptr<TMURResElemBasic>(std::move(elem));
    };
    factory.TVQs = [](TMURPar* par, const TMUZQuarterSet& quarters) {
        auto elem = std::make_unique<TMURResTVQs>(par ? par->Survey() : nullptr, -1, par);
        elem->Quarters = quarters;
        return std::unique_ptr<TMURResElemBasic>(std::move(elem));
    };
    factory.TVDays = [](TMURPar* par, std::uint8_t days) {
        auto elem = std::make_unique<TMURResTVDays>(par ? par->Survey() : nullptr, -1, par);
        elem->Days = TQORDaySet(days & 0x7F);
        return std::unique_ptr<TMURResElemBasic>(std::move(elem));
    };
    factory.TVInd = [](TMURPar* par, TMUZMediaInd* ind) {
        auto elem = std::make_unique<TMURResTVInd>(par ? par->Survey() : nullptr, -1, par);
        elem->Ind = dynamic_cast<TMUBTVInd*>(ind);
        return std::unique_ptr<TMURResElemBasic>(std::move(elem));
    };
}
