/*
 * Builds result elements directly in code and combines them into cells for tests to compute. A
 * test class derives from TBroadcastCells and calls Attach first, because the builders read the
 * survey, the recordset basis and the radio days parameter that it stores. Each element builder
 * creates one element, fills in its selection and passes it to Own, which keeps it for the life of
 * the fixture and returns a plain pointer. Those pointers go to Cell as rows, columns or layers.
 */
#pragma once
// The elements of radio and television cells over a survey of the broadcast fixture
// (broadcast_fixture.h): stations, indicators, quarter-hours, weekdays, places and sources,
// waves and statistics, and cells made of them, all kept for the test.
#include "results/radio_elems.h"
#include "results/res_cell.h"
#include "results/tv_elems.h"

#include "datakit/media/quarter_hours.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "parameters/analysis_recsets.h"
#include "parameters/app_survey.h"
#include "parameters/radio_pars.h"
#include "parameters/tv_pars.h"
#include "results/cell_elems.h"
#include "support/cross_table.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

// Selects the waves of its list for the cell (as a waves element does).
class TWaveSelElem : public TMURResElem {
public:
    TWaveSelElem(TMUBSurvey* survey, std::unique_ptr<TMUZWaveList> waves)
        : TMURResElem(survey, -1, nullptr), Waves(std::move(waves))
    {
    }
    // The list stays owned by the element, so the returned pointer is good only while the element
    // lives.
    const TMUZWaveList* GetSelectedWaves() const override { return Waves.get(); }
    std::unique_ptr<TMUZWaveList> Waves;
};

class TBroadcastCells {
protected:
    // Cells on the survey's respondents, weighted by "wpop".
    void Attach(TMURSurvey* survey)
    {
        // Call this once per fixture: a second call would replace RadioDaysPar and BasedOn, to
        // which elements and cells made earlier were given plain pointers.
        CellSurvey = survey;
        BasedOn = std::make_unique<TMURDataBasedOn>(survey->RecsetList()[0]);
        RadioDaysPar = std::make_unique<TMURParRadioDays>(survey);
    }

    template <class T>
    T* Own(std::unique_ptr<T> elem)
    {
        // The pointer must be read before the move, which leaves elem null. It stays valid when
        // Owned grows, since the vector then moves only the unique_ptrs and not the elements.
        T* raw = elem.get();
        Owned.push_back(std::move(elem));
        return raw;
    }
    TMURResElem* RadioStations(std::initializer_list<const char*> ids)
    {
        auto elem = std::make_unique<TMURResRadioStations>(CellSurvey, -1, nullptr);
        for (const char* id : ids)
            elem->Stations.push_back(dynamic_cast<TMUZRadioStation*>(
                GetSurveyRadio(CellSurvey)->RadioRoot()->FindObject(DataClassOf<TMUZRadioStation>(), id)));
        return Own(std::move(elem));
    }
    TMURResElem* RadioInd(const char* id)
    {
        auto elem = std::make_unique<TMURResRadioInd>(CellSurvey, -1, nullptr);
        elem->Ind = dynamic_cast<TMUZRadioInd*>(GetSurveyRadio(CellSurvey)->Indicators()->FindByIDIgnoreCase(id));
        // An ASSERT macro would not compile in a function that returns a value, so an unknown id
        // is recorded as a failure with its name and the builder goes on.
        EXPECT_NE(elem->Ind, nullptr) << id;
        return Own(std::move(elem));
    }
    // Each number is used directly as a position in the set, with no shift: {1, 2} sets positions
    // 1 and 2, not 0 and 1. Order and repeats make no difference.
    static TMUZQuarterSet Quarters(std::initializer_list<int> qs)
    {
        TMUZQuarterSet set;
        for (int q : qs)
            set.set(static_cast<std::size_t>(q));
        return set;
    }
    TMURResElem* RadioQs(std::initializer_list<int> qs)
    {
        auto elem = std::make_unique<TMURResRadioQs>(CellSurvey, -1, nullptr);
        elem->Quarters = Quarters(qs);
        return Own(std::move(elem));
    }
    // T cannot be deduced from the argument, so callers name it, as in Set<TMURResRadioPlaces>(4).
    // It needs the same three constructor arguments as below and a field called Set.
    template <class T>
    TMURResElem* Set(std::uint8_t set)
    {
        auto elem = std::make_unique<T>(CellSurvey, -1, nullptr);
        elem->Set = set;
        return Own(std::move(elem));
    }
    TMURResElem* RadioDays(TQORDaySet days)
    {
        // Unlike TVDays, which passes a null parameter, this element is given the parameter object
        // that Attach creates.
        auto elem = std::make_unique<TMURResRadioDays>(CellSurvey, -1, RadioDaysPar.get());
        elem->Days = days;
        return Own(std::move(elem));
    }
    TMURResElem* TVStations(std::initializer_list<const char*> ids)
    {
        auto elem = std::make_unique<TMURResTVStations>(CellSurvey, -1, nullptr);
        for (const char* id : ids)
            elem->Stations.push_back(dynamic_cast<TMUBTVStation*>(
                GetSurveyTV(CellSurvey)->TVRoot()->FindObject(DataClassOf<TMUBTVStation>(), id)));
        return Own(std::move(elem));
    }
    TMURResElem* TVInd(const char* id)
    {
        auto elem = std::make_unique<TMURResTVInd>(CellSurvey, -1, nullptr);
        elem->Ind = dynamic_cast<TMUBTVInd*>(GetSurveyTV(CellSurvey)->Indicators()->FindByIDIgnoreCase(id));
        EXPECT_NE(elem->Ind, nullptr) << id;
        return Own(std::move(elem));
    }
    TMURResElem* TVQs(std::initializer_list<int> qs)
    {
        auto elem = std::make_unique<TMURResTVQs>(CellSurvey, -1, nullptr);
        elem->Quarters = Quarters(qs);
        return Own(std::move(elem));
    }
    TMURResElem* TVDays(TQORDaySet days)
    {
        auto elem = std::make_unique<TMURResTVDays>(CellSurvey, -1, nullptr);
        elem->Days = days;
        return Own(std::move(elem));
    }
    TMURResElem* FirstWave()
    {
        // The new list receives only item 0 of the survey's wave list and then moves into the
        // element, which owns it from there on.
        auto waves = std::make_unique<TMUZWaveList>(CellSurvey, false, nullptr);
        waves->AddWave(CellSurvey->WaveList()->GetItem(0));
        return Own(std::make_unique<TWaveSelElem>(CellSurvey, std::move(waves)));
    }
    TMURResElem* Stat(const TMUZStatClass& kind)
    {
        // All statistic elements share the one Plain parameter by address, so it has to outlive
        // them.
        return Own(std::make_unique<TStatElem>(CellSurvey, &Plain, kind, true));
    }

    // A cell with the row elements, the column elements and the layer elements.
    std::unique_ptr<TMURRes> Cell(const std::vector<TMURResElem*>& rows, const std::vector<TMURResElem*>& cols,
                                  const std::vector<TMURResElem*>& layers = {})
    {
        // The caller owns the returned cell, while its elements stay in Owned and the basis stays
        // with the fixture. Keep the cell no longer than the fixture.
        return RefCell(CellSurvey, CellSurvey->WeightList()->FindByID("wpop"), BasedOn.get(), rows,
                       cols, layers);
    }

    // The order of these members matters: Owned comes last and is therefore destroyed first, while
    // Plain and RadioDaysPar, whose addresses its elements were given, still exist.
    TMURSurvey* CellSurvey = nullptr;
    TPlainPar Plain{nullptr};
    std::unique_ptr<TMURParRadioDays> RadioDaysPar;
    std::unique_ptr<TMURDataBasedOn> BasedOn;
    std::vector<std::unique_ptr<TMURResElem>> Owned;
};
