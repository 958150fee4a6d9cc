/*
 * Each Reset calls its base's first and then restores just the fields its own class adds, to the
 * same values as the member initialisers in the header.
 */
#include "panes/media/multi_sel_layouts.h"

TMURParPaneMultiSelLayout::TMURParPaneMultiSelLayout(const std::string& surveyID)
    : TMURLastParDlgLayout(surveyID)
{
}

void TMURParPaneMultiSelLayout::Reset(const std::string& surveyID)
{
    TMURLastParDlgLayout::Reset(surveyID);
    AllChecked = true;
}

TMURParDaysLastDlgLayout::TMURParDaysLastDlgLayout(const std::string& surveyID)
    : TMURParPaneMultiSelLayout(surveyID)
{
}

// SelChecked passes through untouched, so after a reset it can be on together with AllChecked.
void TMURParDaysLastDlgLayout::Reset(const std::string& surveyID)
{
    TMURParPaneMultiSelLayout::Reset(surveyID);
    WeekdaysChecked = false;
    WeekendChecked = false;
}

TMURParQsLastDlgLayout::TMURParQsLastDlgLayout(const std::string& surveyID)
    : TMURParPaneMultiSelLayout(surveyID)
{
}

// The numbers return to their starting values too, not just the choice.
void TMURParQsLastDlgLayout::Reset(const std::string& surveyID)
{
    TMURParPaneMultiSelLayout::Reset(surveyID);
    StartHour = 2;
    UnitIndex = 0;
}

TMURParWavesLastDlgLayout::TMURParWavesLastDlgLayout(const std::string& surveyID)
    : TMURParPaneMultiSelLayout(surveyID)
{
}

void TMURParWavesLastDlgLayout::Reset(const std::string& surveyID)
{
    TMURParPaneMultiSelLayout::Reset(surveyID);
    LastChecked = false;
    LastCount = 1;
    Rolled = 1;
}
