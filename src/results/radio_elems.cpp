/*
 * Implements the radio result elements: selecting respondents by interview day, reading and
 * writing the sets of places and sources, and registering the classes with the factory that makes
 * them from parameters. The weekdays element asks the cell it serves whether the indicator uses
 * weekdays, remembers the answer with the records it hands over, and counts as unprepared once
 * that answer changes. Places and sources share one implementation, and virtual methods supply the
 * key word and the kind.
 */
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
    const TMURRes* cell = GetRes();
    return cell && GetCellRadioDays(*cell, days);
}

bool TMURResRadioDays::IsPrepared() const
{
    if (!TMURResElem::IsPrepared())
        return false;
    bool days = false;
    // Without a radio indicator there is no answer to compare, so the prepared state stands.
    if (!CellUsesDays(days))
        return true;
    return days == BuiltForDays;
}

void TMURResRadioDays::BuildGroup()
{
    // CellUsesDays leaves the variable alone when there is no indicator, so the preset true means
    // that weekdays do count for such a cell.
    bool days = true;
    CellUsesDays(days);
    BuiltForDays = days;
}

bool TMURResRadioDays::FillBits(TMURResManager& manager, int recsetIndex, TMURElemBits& bits)
{
    bool days = true;
    const bool hasInd = CellUsesDays(days);
    BuiltForDays = days;
    // Set before the early returns, because an element that narrows nothing has still been dealt
    // with and must not be asked again for that reason.
    SetPrepared(true);
    if (hasInd && !days)
        return false;
    TMUBSurvey* survey = Survey();
    TMUZRadio* radio = GetSurveyRadio(survey);
    TMUBRecsetCol* column = radio ? radio->DayColumn() : nullptr;
    // The index is checked against both bounds before it is used on the list; the order of these
    // conditions matters.
    if (!column || !column->Recset() || !survey || recsetIndex < 0 ||
        recsetIndex >= survey->RecsetList().Count() || survey->RecsetList()[recsetIndex] != column->Recset())
        return false;
    const TMURColumnSplit& split = manager.SplitColumn(recsetIndex, column->Name());
    // The bit set needs one bit per record, as many as the missing set has; without a missing set
    // the record count is used, with a negative count taken as 0.
    TMURBits selected(split.Missing ? split.Missing->Count()
                                    : static_cast<std::size_t>(std::max(column->Recset()->GetRecCount(), 0)));
    // Day d is bit d - 1 of Days, while the column codes start at 1: Days 0x05 joins the records
    // of codes 1 and 3.
    for (int d = 1; d <= QORDayCount; ++d)
        if (Days & (1u << (d - 1)))
            selected.Or(*split.Code(d));
    bits.Selected = std::make_shared<const TMURBits>(std::move(selected));
    bits.Missing = split.Missing;
    return true;
}

void TMURResRadioDays::CopyFrom(const TMURResElem& source)
{
    TMURResDaysElem::CopyFrom(source);
    // The source must be a weekdays element too. Its answer travels with the copied state, so that
    // IsPrepared judges the copy as it would the source.
    BuiltForDays = static_cast<const TMURResRadioDays&>(source).BuiltForDays;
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

const TMUZMediaIndList* TMURResRadioInd::IndList(TMUBSurvey* survey)
{
    TMUZRadio* radio = GetSurveyRadio(survey);
    return radio ? radio->Indicators() : nullptr;
}

bool TMURResRadioPlaces::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    // Sources derive from places, so the kind is compared as well; the cast is reached only after
    // the base comparison has succeeded.
    return TMURResValueElem::TableDataInfo_ComparePrivate(other) &&
           static_cast<const TMURResRadioPlaces&>(other).IsSources() == IsSources();
}

void TMURResRadioPlaces::TableDataInfo_ReadDef(TMUVScanner& scanner)
{
    std::unique_ptr<TMUVTextList> keys;
    if (!ReadResKeys(scanner, Key(), keys))
        return;
    // The old set is dropped only once the keys have been read; a successful read without a key
    // list leaves the set empty.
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
    // Keys are written in bit order, whatever order they were read in: set 5 gives the first and
    // the third key, joined by a comma.
    for (int i = 0; i < 4; ++i)
        if (Set & (1u << i))
            text += (text.empty() ? "" : ", ") +
                    std::string(IsSources() ? MUZRadioSourceIDs[static_cast<std::size_t>(i)]
                                            : MUZRadioPlaceIDs[static_cast<std::size_t>(i)]);
    WriteDefValue(out, indent, Key(), "", text);
}

const TMUZModule* TMURResRadioStations::StationRoot(TMUBSurvey* survey)
{
    TMUZRadio* radio = GetSurveyRadio(survey);
    return radio ? radio->RadioRoot() : nullptr;
}

namespace {

// Bits 0..3 of the mask.
template <class T>
std::unique_ptr<TMURResElemBasic> NewSetElem(TMURPar* par, std::uint8_t set)
{
    auto elem = NewParElem<T>(par);
    // Higher bits are cut off, so 0x13 is stored as 3.
    elem->Set = static_cast<std::uint8_t>(set & 15);
    return std::unique_ptr<TMURResElemBasic>(std::move(elem));
}

} // namespace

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
    factory.RadioStations = NewStationsElem<TMURResRadioStations>;
    factory.RadioQs = NewQsElem<TMURResRadioQs>;
    factory.RadioDays = NewDaysElem<TMURResRadioDays>;
    factory.RadioPlaces = NewSetElem<TMURResRadioPlaces>;
    factory.RadioSources = NewSetElem<TMURResRadioSources>;
    factory.RadioInd = NewIndElem<TMURResRadioInd>;
    // The insertion parameter is ignored, since the element holds nothing of it.
    factory.RadioInserts = [](TMURPar* par, TMURSubParInsertsRadio*) {
        return std::unique_ptr<TMURResElemBasic>(NewParElem<TMURResRadioInserts>(par));
    };
}
