/*
 * Builds the file filter at call time, translating its caption.
 */
#include "shell/survey_files.h"

#include "framework/files.h"
#include "framework/lang.h"

std::string GetSurveyFileFilter()
{
    return BuildFileFilter({Tr("<PLK>Pliki badań<ENU>Survey files")}, {"*.wsv"}, true);
}
