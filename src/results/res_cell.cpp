#include "results/res_cell.h"

#include "datakit/storage/recsets.h"
#include "datakit/survey.h"
#include "parameters/analysis_recsets.h"
#include "parameters/params.h"
#include "results/gen_elems.h"

TMURRes::TMURRes(TMUBSurvey* survey) : Survey_(survey) {}

void TMURRes::SetDataBasedOn(TMURDataBasedOn* basedOn)
{
    DataBasedOn_ = basedOn;
    RecsetIndex_ = -1;
    if (basedOn && basedOn->Recset && Survey_)
        RecsetIndex_ = Survey_->RecsetList().IndexOf(basedOn->Recset);
}

TMUBRecset* TMURRes::Recset() const { return DataBasedOn_ ? DataBasedOn_->Recset : nullptr; }

void TMURRes::ApplyGridFilter(TDynByteArr& flags, TDynByteArr& missing, bool& removed, int recsetIndex,
                              TMURResElemList& context, TDynByteArr* base)
{
    (void)recsetIndex;
    GridFilter(*this, context, flags, removed, false, base, missing);
}

void TMURRes::ApplyLayerElem(TDynByteArr& flags, TDynByteArr& missing, bool& removed, int recsetIndex,
                             TMURResElemList& context, TMURResElem& elem, TDynByteArr* base)
{
    const TMURPar* par = elem.GetPar();
    if (!par || !par->ParClass().RestrictsRecords())
        return;
    if (!par->HasRecordMasks()) {
        ApplyGridFilter(flags, missing, removed, recsetIndex, context, base);
        return;
    }
    if (!elem.PrepareGroup())
        return;

    const std::size_t n = flags.size();
    const TMURRecsetFlags& selectedSets = elem.GetSelectedFlags();
    const TMURRecsetFlags& missingSets = elem.GetMissingFlags();
    const auto slot = static_cast<std::size_t>(recsetIndex);
    if (recsetIndex < 0 || slot >= selectedSets.size() || slot >= missingSets.size() ||
        selectedSets[slot].size() != n || missingSets[slot].size() != n || missing.size() != n ||
        (base && base->size() != n))
        throw EQORException("<PLK>Flagi rekordów nie pasują do zbioru rekordów.<ENU>The record "
                            "flags do not fit the record set.");

    const std::uint8_t* selected = selectedSets[slot].data();
    const std::uint8_t* elemMissing = missingSets[slot].data();
    std::uint8_t* f = flags.data();
    std::uint8_t* m = missing.data();
    const bool excludeMissing = ExcludesMissing();
    for (std::size_t i = 0; i < n; ++i)
        f[i] = static_cast<std::uint8_t>(f[i] && selected[i]);
    if (excludeMissing)
        for (std::size_t i = 0; i < n; ++i)
            m[i] = static_cast<std::uint8_t>(m[i] || elemMissing[i]);
    if (!base)
        return;
    std::uint8_t* b = base->data();
    if (elem.RestrictsBase())
        for (std::size_t i = 0; i < n; ++i)
            b[i] = static_cast<std::uint8_t>(b[i] && selected[i]);
    if (excludeMissing)
        for (std::size_t i = 0; i < n; ++i) {
            if (b[i] && m[i]) {
                removed = true;
                b[i] = 0;
            }
        }
}
