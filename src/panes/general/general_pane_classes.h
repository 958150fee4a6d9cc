#pragma once
// The metaclasses of the general panes for the table of pane classes. Each is defined beside
// its pane, so that the table needs no pane header (the panes include the table's).
class TMURPaneClass;

const TMURPaneClass& MURParPaneQuestionsPaneClass();
const TMURPaneClass& MURParPaneBaseFormClass();
const TMURPaneClass& MURParPaneMPOptPresetPaneClass();
const TMURPaneClass& MURParPanelStatsSimpleClass();
