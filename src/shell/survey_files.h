#pragma once
// The survey files as the open dialogs offer them.
#include <string>

// The filter of the survey open dialogs: survey files ("*.wsv"), then all files.
std::string GetSurveyFileFilter();
