#pragma once
// The classes the program registers before anything opens a survey or a report: the survey
// classes, the definition-file objects, the result elements with the parameters' element
// factory and the media passes, the reports and wizards, and the parameter panes.

void MURRegisterProgramClasses();
