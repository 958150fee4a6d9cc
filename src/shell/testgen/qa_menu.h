#pragma once
// The commands of the main window's quality-assurance menu (hidden, never shown): the test
// generator over the open survey and the text export of the active report beside its file.

class TMURSurvey;
class TQORAppMDIForm;

// The test generator, modal, over the open survey with no folder name; nothing without one.
void MURQAAutoGenMenuClick(TQORAppMDIForm& form, TMURSurvey* survey);
// The active report window's report saved when modified, then, when it is not modified (any
// more), written as text to its file name with the extension ".txt".
void MURQAReportExportMenuClick(TQORAppMDIForm& form);
