#pragma once
// The demo survey: a synthetic media-research survey of about 20,000 respondents in two
// waves, with a weight, demographic questions (sex, age, region, education), a brand-rating
// grid and a numeric question. The same every time (fixed seed).
#include "surveywriter/survey_file_writer.h"

#include <string>

inline constexpr int DemoSurveyWave1 = 10120;
inline constexpr int DemoSurveyWave2 = 9880;

// The definition text of the demo survey.
std::string DemoSurveyDefinition();
// The whole survey file, ready for the writer.
TSurveyFileData DemoSurveyData();
