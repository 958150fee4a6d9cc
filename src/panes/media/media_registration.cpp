// The media family's entries in the table of pane classes.
#include "panes/media/inds_panes.h"
#include "panes/media/media_panes.h"
#include "panes/pane_class.h"

// Hands the descriptors of six media panes to the table of pane classes, each fetched from its
// class's static PaneClass(), one call per pane.
void RegisterMediaPaneClasses()
{
    RegisterPaneClass(TMURParPanePressTitlesPane::PaneClass());
    RegisterPaneClass(TMURParPaneRadioStationsPane::PaneClass());
    RegisterPaneClass(TMURParPaneTVStationsPane::PaneClass());
    RegisterPaneClass(TMURParPanePressInds_Pane::PaneClass());
    RegisterPaneClass(TMURParPaneRadioIndsPane::PaneClass());
    RegisterPaneClass(TMURParPaneTVIndsPane::PaneClass());
}
