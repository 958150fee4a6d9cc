/*
 * Defines the TV result element classes, finds the survey's TV indicators and station tree for
 * them, and makes them known to the general results code. RegisterTVResElems has to run before
 * that code can create TV elements through the factory.
 */
#include "results/tv_elems.h"

#include "datakit/survey.h"
#include "results/media_hooks.h"
#include "results/tv_pass.h"
#include "parameters/tv_pars.h"

QOR_RES_ELEM_IMPL(TMURResElemTV, TMURResElem)
QOR_RES_ELEM_IMPL(TMURResTVDays, TMURResElemTV)
QOR_RES_ELEM_IMPL(TMURResTVInd, TMURResElemTV)
QOR_RES_ELEM_IMPL(TMURResTVQs, TMURResElemTV)
QOR_RES_ELEM_IMPL(TMURResTVStations, TMURResElemTV)

const TMUZMediaIndList* TMURResTVInd::IndList(TMUBSurvey* survey)
{
    // A survey without TV data gives null here and in StationRoot, so callers must check.
    TMUBTV* tv = GetSurveyTV(survey);
    return tv ? tv->Indicators() : nullptr;
}

const TMUZModule* TMURResTVStations::StationRoot(TMUBSurvey* survey)
{
    TMUBTV* tv = GetSurveyTV(survey);
    return tv ? tv->TVRoot() : nullptr;
}

void RegisterTVResElems()
{
    SetMediumHooks(TMURMedium::TV, &TVMediaHooks());
    // The common base TMURResElemTV is not registered.
    RegisterResElemClass(TMURResTVDays::MetaClass());
    RegisterResElemClass(TMURResTVInd::MetaClass());
    RegisterResElemClass(TMURResTVQs::MetaClass());
    RegisterResElemClass(TMURResTVStations::MetaClass());
    TMURResElemFactory& factory = GetResElemFactory();
    factory.TVStations = NewStationsElem<TMURResTVStations>;
    factory.TVQs = NewQsElem<TMURResTVQs>;
    factory.TVDays = NewDaysElem<TMURResTVDays>;
    factory.TVInd = NewIndElem<TMURResTVInd>;
}
