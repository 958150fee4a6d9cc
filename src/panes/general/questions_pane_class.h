#pragma once
// The metaclass of the questions pane for the table of pane classes. It is defined beside its
// pane, so that the table needs no pane header (the panes include the table's).
class TMURPaneClass;

const TMURPaneClass& MURParPaneQuestionsPaneClass();
