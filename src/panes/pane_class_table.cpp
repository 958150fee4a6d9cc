// The table of the pane classes the library builds. It lies apart from pane_class.cpp: the
// panes include the pane metaclass, so the metaclass's unit may not include the panes.
#include "panes/general/general_pane_classes.h"
#include "panes/grids/grid_pane_classes.h"
#include "panes/media/multi_sel_panes.h"
#include "panes/media/qhour_panes.h"
#include "panes/media/waves_pane.h"
#include "panes/pane_class.h"

// The panes of the parameter classes are added here as they are built.
void RegisterPaneClasses()
{
    RegisterPaneClass(MURParPaneQuestionsPaneClass());
    RegisterPaneClass(MURParPaneInsertsClass());
    RegisterPaneClass(MURParPanePricesClass());
    RegisterPaneClass(MURParPaneGlobalPricesClass());
    RegisterPaneClass(MURParPaneBaseFormClass());
    RegisterPaneClass(MURParPaneMPOptPresetPaneClass());
    RegisterPaneClass(MURParPanelStatsSimpleClass());
    // Target groups and user definitions, both forms.
    RegisterPaneClass(MURParPaneGroupsClass());
    RegisterPaneClass(TMURParPaneRadioDaysPane::PaneClass());
    RegisterPaneClass(TMURParPaneTVDaysPane::PaneClass());
    RegisterPaneClass(TMURParPaneRadioPlaces_Pane::PaneClass());
    RegisterPaneClass(TMURParPaneRadioSources_Pane::PaneClass());
    RegisterPaneClass(TMURParPaneRadioQsPane::PaneClass());
    RegisterPaneClass(TMURParPaneTVQsPane::PaneClass());
    RegisterPaneClass(TMURParPaneWaves_Pane::PaneClass());
    RegisterMediaPaneClasses();
}
