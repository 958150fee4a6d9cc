#pragma once
// The demo survey: a synthetic media-research survey of about 20,000 respondents in two
// waves, with a weight, demographic questions (sex, age, region, education), a brand-rating
// grid, a numeric question, and the three media sections:
// - press: six titles in two press modules, with regions, two group lists and publication
//   days; per title a reading-frequency code, a reading probability and weekday reading
//   flags, plus the titles named first and spontaneously (by title code); the media-plan
//   indicators (insertions, costs, GRP, reach, contact distributions, average frequency);
//   per title and publication day a question "airdw.<day>.<title>" whose numeric response
//   holds the probability of reading that day's issue (column "ard_<day>_<title>");
// - radio: five stations (two of them local, in a module of their own), listening places
//   and signal sources; per station awareness, weekly and yesterday's listening, listening
//   minutes and sources, and quarter-hour listening of the diary day (peaking in the
//   morning), with the quarter-hour totals and the diary weekday ("iday");
// - television: six stations with codes and a viewing panel (record set "tvpanel", joined
//   to the respondents by "respid"): one record per respondent and viewed quarter-hour of
//   the diary day, with station code, minutes, weekday and quarter-hour.
// The same every time (fixed seed).
//
// The press price list is not part of the survey file: the program keeps price lists in a
// global file beside the survey. DemoPressPrices gives the demo survey's list for whoever
// fills one (the optimiser's benchmark costs its plans with it).
#include "surveywriter/survey_file_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline constexpr int DemoSurveyWave1 = 10120;
inline constexpr int DemoSurveyWave2 = 9880;

// The definition text of the demo survey.
std::string DemoSurveyDefinition();
// The whole survey file, ready for the writer, with the given numbers of respondents in the
// two waves (the full size by default; tests may ask for fewer). Raises std::invalid_argument
// for a negative count.
TSurveyFileData DemoSurveyData(int wave1Count = DemoSurveyWave1, int wave2Count = DemoSurveyWave2);
// The respondents of the two waves for a survey of that many respondents in all, shared as in
// the full survey.
std::pair<int, int> DemoSurveyWaves(int respondents);

// One insertion price of a press title of the demo survey, the title's default on its days.
struct TDemoPressPrice {
    const char* TitleID;
    const char* Name;
    std::uint8_t Days; // bit 0 Monday; none: every day
    double Price;
};
// Every title's prices: one price each, the dailies' Saturday issue dearer than the others.
const std::vector<TDemoPressPrice>& DemoPressPrices();
