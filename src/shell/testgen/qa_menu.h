#pragma once
// The main window's quality-assurance menu: the test generator over the open survey and the
// text export of the active report beside its file. The menu is made hidden and never shown.
#include <functional>

class QMenu;
class TMURSurvey;
class TQORAppMDIForm;

// The main window's open survey (none while no survey is open).
using TMUROpenSurvey = std::function<TMURSurvey*()>;

// Adds the hidden menu "QAMenu" with its items "QAAutoGenMenu" and "QAReportExportMenu" to the
// main window's menu bar and answers it.
QMenu* MURAddQAMenu(TQORAppMDIForm& form, TMUROpenSurvey survey);

// The test generator, modal, over the open survey with no folder name; nothing without one.
void MURQAAutoGenMenuClick(TQORAppMDIForm& form, const TMUROpenSurvey& survey);
// The active report window's report saved when modified, then, when it is not modified (any
// more), written as text to its file name with the extension ".txt".
void MURQAReportExportMenuClick(TQORAppMDIForm& form);
