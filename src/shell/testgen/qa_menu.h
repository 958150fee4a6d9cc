#pragma once
// The main window's quality-assurance menu: the test generator over the open survey and the
// text export of the active report beside its file. The menu is made hidden and never shown.
class QMenu;
class TMURAppForm;

// Adds the hidden menu "QAMenu" with its items "QAAutoGenMenu" and "QAReportExportMenu" to the
// main window's menu bar and answers it.
QMenu* MURAddQAMenu(TMURAppForm& form);

// The test generator, modal, over the open survey with no folder name; nothing without one.
void MURQAAutoGenMenuClick(TMURAppForm& form);
// The active report window's report saved when modified, then, when it is not modified (any
// more), written as text to its file name with the extension ".txt".
void MURQAReportExportMenuClick(TMURAppForm& form);
