#pragma once
// Small element classes for the cell tests: a parameter whose elements select records, one
// that restricts nothing, an element that selects the records whose column value lies in a
// range (and serves as a numeric response), and the statistics, base, waves and margins
// elements as the cell sees them.
#include "results/res_cell.h"
#include "results/res_elems.h"
#include "results/res_manager.h"

#include "datakit/stat_kinds.h"
#include "datakit/storage/recsets.h"
#include "datakit/survey.h"
#include "datakit/undefined_values.h"
#include "parameters/params.h"
#include "parameters/target_group.h"

#include <memory>
#include <stdexcept>
#include <string>

class TSelectPar : public TMURPar {
    QOR_PAR_OBJECT(TSelectPar)
public:
    using TMURPar::TMURPar;
    static std::string GetFileKey() { return "testSelect"; }
    static bool RestrictsRecords() { return true; }
    std::string GetKindName() const override { return GetFileKey(); }
    bool HasRecordMasks() const override { return true; }
};
inline QOR_PAR_OBJECT_IMPL(TSelectPar, TMURPar)

class TPlainPar : public TMURPar {
    QOR_PAR_OBJECT(TPlainPar)
public:
    using TMURPar::TMURPar;
    static std::string GetFileKey() { return "testPlain"; }
    static bool RestrictsRecords() { return false; }
    std::string GetKindName() const override { return GetFileKey(); }
};
inline QOR_PAR_OBJECT_IMPL(TPlainPar, TMURPar)

// Selects the records whose value in the column lies in Lo..Hi; a missing value is missing.
// Fills the byte flags as a group element does, reading the column through the manager when
// the cell has one.
class TRangeElem : public TMURResElem, public IMURResponseRole {
public:
    TRangeElem(TMUBSurvey* survey, TMURPar* par, std::string column, double lo, double hi)
        : TMURResElem(survey, -1, par), Column(std::move(column)), Lo(lo), Hi(hi)
    {
    }
    TMURGroup* PrepareGroup() override
    {
        if (!IsPrepared()) {
            if (Throws)
                throw std::runtime_error("prepare failed");
            if (!Group())
                SetGroup(std::make_unique<TMURGroup>(Survey(), nullptr));
            TMURRes* cell = GetRes();
            const int r = cell->RecsetIndex();
            const TDynDoubleArr values = Read(*cell, r);
            TDynByteArr& sel = GetSelectedFlags()[static_cast<std::size_t>(r)];
            TDynByteArr& miss = GetMissingFlags()[static_cast<std::size_t>(r)];
            for (std::size_t i = 0; i < values.size(); ++i) {
                miss[i] = !IsDefinedValue(values[i]);
                sel[i] = !miss[i] && values[i] >= Lo && values[i] <= Hi;
            }
            ++Preparations;
            SetPrepared(true);
        }
        return Group();
    }
    TSummaryUse SummaryUse() const override { return Use; }
    void LoadSummaryValues(TMURRes& cell, int recsetIndex, TDynDoubleArr& values,
                           bool& notDefined) override
    {
        (void)notDefined;
        values = Read(cell, recsetIndex);
    }
    bool SubstitutesStats() const override { return Subst; }

    std::string Column;
    double Lo;
    double Hi;
    TSummaryUse Use = TSummaryUse::NotApplicable;
    bool Subst = false;
    bool Throws = false;
    int Preparations = 0;

private:
    TDynDoubleArr Read(TMURRes& cell, int r) const
    {
        if (cell.Manager)
            return cell.Manager->Column(r, Column);
        TMUBRecset* recset = Survey()->RecsetList()[r];
        TDynDoubleArr values(static_cast<std::size_t>(recset->GetRecCount()));
        recset->ReadColumn(Column, values);
        return values;
    }
};

class TStatElem : public TMURResElem, public IMURStatRole {
public:
    TStatElem(TMUBSurvey* survey, TMURPar* par, const TMUZStatClass& kind, bool exclude)
        : TMURResElem(survey, -1, par), Kind(kind.CreateStat()), Exclude(exclude)
    {
    }
    TMUZStat* CellStat() const override { return Kind.get(); }
    bool ExcludesMissing() const override { return Exclude; }
    std::unique_ptr<TMUZStat> Kind;
    bool Exclude;
};

class TBaseElem : public TMURResElem, public IMURBaseRole {
public:
    TBaseElem(TMUBSurvey* survey, TMURPar* par, std::uint8_t opt)
        : TMURResElem(survey, -1, par), Opt(opt)
    {
    }
    std::uint8_t CellBaseOpt() const override { return Opt; }
    std::uint8_t Opt;
};

class TWavesElem : public TMURResElem, public IMURWavesRole {
public:
    TWavesElem(TMUBSurvey* survey, TMURPar* par, int count)
        : TMURResElem(survey, -1, par), Count(count)
    {
    }
    int SelectedWaveCount() const override { return Count; }
    int Count;
};

class TMarginsElem : public TMURResElem, public IMURMarginsRole {
public:
    explicit TMarginsElem(TMUBSurvey* survey) : TMURResElem(survey, -1, nullptr) {}
};
