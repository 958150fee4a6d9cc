#include "results/radio_elems.h"

#include "datakit/read_helpers.h"
#include "datakit/survey.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "results/media_hooks.h"
#include "results/radio_pass.h"
#include "parameters/radio_pars.h"
#include "results/res_cell.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------
// Weekdays

QOR_RES_ELEM_IMPL(TMURResRadioDays, TMURResElem)

bool TMURResRadioDays::CellUsesDays(bool& days) const
{
    TMURRes* cell = GetRes();
    if (!cell)
        return false;
    const auto* ind = dynamic_cast<const TMURResRadioInd*>(FindResElem(cell->Elems(), TMURResRadioInd::MetaClass()));
    if (!ind || !ind->Ind)
        return false;
    days = ind->Ind->Days();
    return true;
}

bool TMURResRadioDays::IsPrepared() const
{
    if (!TMURResElem::IsPrepared())
        return false;
    bool days = false;
    if (!CellUsesDays(days))
        return true;
    return days == BuiltForDays;
}

void TMURResRadioDays::BuildGroup()
{
    bool days = true;
    CellUsesDays(days);
    BuiltForDays = days;
}

bool TMURResRadioDays::FillBits(TMURResManager& manager, int recsetIndex, TMURElemBits& bits)
{
    bool days = true;
    const bool hasInd = CellUsesDays(days);
    BuiltForDays = days;
    SetPrepared(true);
    if (hasInd && !days)
        return false;
    TMUBSurvey* survey = Survey();
    TMUZRadio* radio = GetSurveyRadio(survey);
    TMUBRecsetCol* column = radio ? radio->DayColumn() : nullptr;
    if (!column || !column->Recset() || !survey || recsetIndex < 0 ||
        recsetIndex >= survey->RecsetList().Count() || survey->RecsetList()[recsetIndex] != column->Recset())
        return false;
    const TMURColumnSplit& split = manager.SplitColumn(recsetIndex, column->Name());
    TMURBits selected(split.Missing ? split.Missing->Count()
                                    : static_cast<std::size_t>(std::max(column->Recset()->GetRecCount(), 0)));
    for (int d = 1; d <= QORDayCount; ++d)
        if (Days & (1u << (d - 1)))
            selected.Or(*split.Code(d));
    bits.Selected = std::make_shared<const TMURBits>(std::move(selected));
    bits.Missing = split.Missing;
    return true;
}

bool TMURResRadioDays::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    const auto* days = dynamic_cast<const TMURResRadioDays*>(&other);
    return days && days->Days == Days;
}

void TMURResRadioDays::TableDataInfo_ReadDef(TMUVScanner& scanner) { ReadResDays(scanner, "days", Days); }

void TMURResRadioDays::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    WriteDefValue(out, indent, "days", "", ResDaysText(Days));
}

void TMURResRadioDays::CopyFrom(const TMURResElem& source)
{
    TMURResElem::CopyFrom(source);
    const auto& days = static_cast<const TMURResRadioDays&>(source);
    Days = days.Days;
    BuiltForDays = days.BuiltForDays;
}

void TMURResRadioDays::CopyDefinition(const TMURResElem& source)
{
    TMURResElem::CopyDefinition(source);
    if (const auto* days = dynamic_cast<const TMURResRadioDays*>(&source))
        Days = days->Days;
}

// ---------------------------------------------------------------------------------------
// The other radio elements

QOR_RES_ELEM_IMPL(TMURResElemRadio, TMURResElem)
QOR_RES_ELEM_IMPL(TMURResRadioInd, TMURResElemRadio)
QOR_RES_ELEM_IMPL(TMURResRadioPlaces, TMURResElemRadio)
QOR_RES_ELEM_IMPL(TMURResRadioQs, TMURResElemRadio)
QOR_RES_ELEM_IMPL(TMURResRadioSources, TMURResRadioPlaces)
QOR_RES_ELEM_IMPL(TMURResRadioStations, TMURResElemRadio)
QOR_RES_ELEM_IMPL(TMURResRadioInserts, TMURResElemRadio)

bool TMURResRadioInd::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    const auto* ind = dynamic_cast<const TMURResRadioInd*>(&other);
    return ind && ind->Ind == Ind;
}

void TMURResRadioInd::TableDataInfo_ReadDef(TMUVScanner& scanner)
{
    TMUZRadio* radio = GetSurveyRadio(Survey());
    bool found = false;
    TMUZMediaInd* ind = ReadResInd(scanner, "indicator", radio ? radio->Indicators() : nullptr, found);
    if (found)
        Ind = dynamic_cast<TMUZRadioInd*>(ind);
}

void TMURResRadioInd::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    WriteDefIdentifier(out, indent, "indicator", "", Ind ? Ind->GetID() : std::string());
}

void TMURResRadioInd::CopyFrom(const TMURResElem& source)
{
    TMURResElemRadio::CopyFrom(source);
    Ind = static_cast<const TMURResRadioInd&>(source).Ind;
}

void TMURResRadioInd::CopyDefinition(const TMURResElem& source)
{
    TMURResElemRadio::CopyDefinition(source);
    if (const auto* ind = dynamic_cast<const TMURResRadioInd*>(&source))
        Ind = ind->Ind;
}

bool TMURResRadioPlaces::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    const auto* places = dynamic_cast<const TMURResRadioPlaces*>(&other);
    return places && places->IsSources() == IsSources() && places->Set == Set;
}

void TMURResRadioPlaces::TableDataInfo_ReadDef(TMUVScanner& scanner)
{
    std::unique_ptr<TMUVTextList> keys;
    if (!ReadResKeys(scanner, Key(), keys))
        return;
    Set = 0;
    if (keys)
        for (int i = 0; i < keys->Count(); ++i) {
            const std::string& key = keys->GetItem(i)->Text();
            const int index = IsSources() ? TMUZRadio::FindSource(key) : TMUZRadio::FindPlace(key);
            Set = static_cast<std::uint8_t>(Set | (1u << std::max(index, 0)));
        }
}

void TMURResRadioPlaces::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    std::string text;
    for (int i = 0; i < 4; ++i)
        if (Set & (1u << i))
            text += (text.empty() ? "" : ", ") +
                    std::string(IsSources() ? MUZRadioSourceIDs[static_cast<std::size_t>(i)]
                                            : MUZRadioPlaceIDs[static_cast<std::size_t>(i)]);
    WriteDefValue(out, indent, Key(), "", text);
}

void TMURResRadioPlaces::CopyFrom(const TMURResElem& source)
{
    TMURResElemRadio::CopyFrom(source);
    Set = static_cast<const TMURResRadioPlaces&>(source).Set;
}

void TMURResRadioPlaces::CopyDefinition(const TMURResElem& source)
{
    TMURResElemRadio::CopyDefinition(source);
    if (const auto* places = dynamic_cast<const TMURResRadioPlaces*>(&source))
        Set = places->Set;
}

bool TMURResRadioQs::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    const auto* qs = dynamic_cast<const TMURResRadioQs*>(&other);
    return qs && qs->Quarters == Quarters;
}

void TMURResRadioQs::TableDataInfo_ReadDef(TMUVScanner& scanner)
{
    ReadResQuarters(scanner, "quarters", Quarters);
}

void TMURResRadioQs::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    WriteDefValue(out, indent, "quarters", "", ResQuartersText(Quarters));
}

void TMURResRadioQs::CopyFrom(const TMURResElem& source)
{
    TMURResElemRadio::CopyFrom(source);
    Quarters = static_cast<const TMURResRadioQs&>(source).Quarters;
}

void TMURResRadioQs::CopyDefinition(const TMURResElem& source)
{
    TMURResElemRadio::CopyDefinition(source);
    if (const auto* qs = dynamic_cast<const TMURResRadioQs*>(&source))
        Quarters = qs->Quarters;
}

bool TMURResRadioStations::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    const auto* stations = dynamic_cast<const TMURResRadioStations*>(&other);
    return stations && stations->Stations == Stations;
}

void TMURResRadioStations::TableDataInfo_ReadDef(TMUVScanner& scanner)
{
    TMUZRadio* radio = GetSurveyRadio(Survey());
    std::vector<TMUZMediaObject*> stations;
    if (!ReadResStations(scanner, "stationList", radio ? radio->RadioRoot() : nullptr,
                         DataClassOf<TMUZRadioStation>(), stations))
        return;
    Stations.clear();
    for (TMUZMediaObject* station : stations)
        Stations.push_back(static_cast<TMUZRadioStation*>(station));
}

void TMURResRadioStations::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    WriteDefValue(out, indent, "stationList", "",
                  ResStationsText(std::vector<TMUZMediaObject*>(Stations.begin(), Stations.end())));
}

void TMURResRadioStations::CopyFrom(const TMURResElem& source)
{
    TMURResElemRadio::CopyFrom(source);
    Stations = static_cast<const TMURResRadioStations&>(source).Stations;
}

void TMURResRadioStations::CopyDefinition(const TMURResElem& source)
{
    TMURResElemRadio::CopyDefinition(source);
    if (const auto* stations = dynamic_cast<const TMURResRadioStations*>(&source))
        Stations = stations->Stations;
}

void RegisterRadioResElems()
{
    SetMediumHooks(TMURMedium::Radio, &RadioMediaHooks());
    RegisterResElemClass(TMURResRadioDays::MetaClass());
    RegisterResElemClass(TMURResRadioInd::MetaClass());
    RegisterResElemClass(TMURResRadioPlaces::MetaClass());
    RegisterResElemClass(TMURResRadioQs::MetaClass());
    RegisterResElemClass(TMURResRadioSources::MetaClass());
    RegisterResElemClass(TMURResRadioStations::MetaClass());
    TMURResElemFactory& factory = GetResElemFactory();
    factory.RadioStations = [](TMURPar* par, const std::vector<TMUZMediaObject*>& stations) {
        auto elem = std::make_unique<TMURResRadioStations>(par ? par->Survey() : nullptr, -1, par);
        for (TMUZMediaObject* station : stations)
            if (auto* radio = dynamic_cast<TMUZRadioStation*>(station))
                elem->Stations.push_back(radio);
        return std::unique_ptr<TMURResElemBasic>(std::move(elem));
    };
    factory.RadioQs = [](TMURPar* par, const TMUZQuarterSet& quarters) {
        auto elem = std::make_unique<TMURResRadioQs>(par ? par->Survey() : nullptr, -1, par);
        elem->Quarters = quarters;
        return std::unique_ptr<TMURResElemBasic>(std::move(elem));
    };
    factory.RadioDays = [](TMURPar* par, std::uint8_t days) {
        auto elem = std::make_unique<TMURResRadioDays>(par ? par->Survey() : nullptr, -1, par);
        elem->Days = TQORDaySet(days & 0x7F);
        return std::unique_ptr<TMURResElemBasic>(std::move(elem));
    };
    factory.RadioPlaces = [](TMURPar* par, std::uint8_t set) {
        auto elem = std::make_unique<TMURResRadioPlaces>(par ? par->Survey() : nullptr, -1, par);
        elem->Set = static_cast<std::uint8_t>(set & 15);
        return std::unique_ptr<TMURResElemBasic>(std::move(elem));
    };
    factory.RadioSources = [](TMURPar* par, std::uint8_t set) {
        auto elem = std::make_unique<TMURResRadioSources>(par ? par->Survey() : nullptr, -1, par);
        elem->Set = static_cast<std::uint8_t>(set & 15);
        return std::unique_ptr<TMURResElemBasic>(std::move(elem));
    };
    factory.RadioInd = [](TMURPar* par, TMUZMediaInd* ind) {
        auto elem = std::make_unique<TMURResRadioInd>(par ? par->Survey() : nullptr, -1, par);
        elem->Ind = dynamic_cast<TMUZRadioInd*>(ind);
        return std::unique_ptr<TMURResElemBasic>(std::move(elem));
    };
    factory.RadioInserts = [](TMURPar* par, TMURSubParInsertsRadio*) {
        return std::unique_ptr<TMURResElemBasic>(
            std::make_unique<TMURResRadioInserts>(par ? par->Survey() : nullptr, -1, par));
    };
}
