// The table of the pane classes the library builds. It lies apart from pane_class.cpp: the
// panes include the pane metaclass, so the metaclass's unit may not include the panes.
#include "panes/general/base_pane.h"
#include "panes/general/groups_pane.h"
#include "panes/general/opt_preset_pane.h"
#include "panes/general/questions_pane.h"
#include "panes/general/stats_panel.h"
#include "panes/grids/global_prices_pane.h"
#include "panes/grids/inserts_pane.h"
#include "panes/grids/prices_pane.h"
#include "panes/media/inds_panes.h"
#include "panes/media/media_panes.h"
#include "panes/media/multi_sel_panes.h"
#include "panes/media/qhour_panes.h"
#include "panes/media/waves_pane.h"
#include "panes/pane_class.h"

// The panes of the parameter classes are added here as they are built.
void RegisterPaneClasses()
{
    RegisterPaneClass(TMURParPaneQuestionsPane::PaneClass());
    RegisterPaneClass(TMURParPaneInserts_Pane::PaneClass());
    RegisterPaneClass(TMURParPanePrices_Pane::PaneClass());
    RegisterPaneClass(TMURParPaneGlobalPrices_Pane::PaneClass());
    RegisterPaneClass(TMURParPaneBaseForm::PaneClass());
    RegisterPaneClass(TMURParPaneMPOptPresetPane::PaneClass());
    RegisterPaneClass(TMURParPanelStatsSimple_Frame::PaneClass());
    // Target groups and user definitions, both forms.
    RegisterPaneClass(TMURParPaneGroups_Pane::PaneClass());
    RegisterPaneClass(TMURParPaneRadioDaysPane::PaneClass());
    RegisterPaneClass(TMURParPaneTVDaysPane::PaneClass());
    RegisterPaneClass(TMURParPaneRadioPlaces_Pane::PaneClass());
    RegisterPaneClass(TMURParPaneRadioSources_Pane::PaneClass());
    RegisterPaneClass(TMURParPaneRadioQsPane::PaneClass());
    RegisterPaneClass(TMURParPaneTVQsPane::PaneClass());
    RegisterPaneClass(TMURParPaneWaves_Pane::PaneClass());
    RegisterPaneClass(TMURParPanePressTitlesPane::PaneClass());
    RegisterPaneClass(TMURParPaneRadioStationsPane::PaneClass());
    RegisterPaneClass(TMURParPaneTVStationsPane::PaneClass());
    RegisterPaneClass(TMURParPanePressInds_Pane::PaneClass());
    RegisterPaneClass(TMURParPaneRadioIndsPane::PaneClass());
    RegisterPaneClass(TMURParPaneTVIndsPane::PaneClass());
}
