/*
 * Builds a small survey file for tests: a definition text, columns of values for six respondents,
 * and a fixture that opens the two together. PressDefinition gives the text, PressSurveyData joins
 * the data to it, and PressSurveyTest passes that function to OpenOnce and then looks up titles
 * and indicators by the ids in the text. The opened survey is shared by a suite's tests, so they
 * build their own parameters on it, with AddTitles for the titles. The text can also be edited
 * before opening, but such an edit depends on its exact wording.
 */
#pragma once
// A small survey with a press section for the press parameter and result tests: title "a"
// published on no particular weekday, "b" on Monday, Wednesday and Friday, "c" on Monday to
// Saturday, and the press indicators the plans need. Respondents 1..6 in one wave with
// reading probabilities per title and weekday.
#include "datakit/survey.h"
#include "deflang/def_scanner.h"
#include "parameters/press_pars.h"
#include "support/msg_dump.h"
#include "survey_fixture.h"

#include <initializer_list>
#include <memory>
#include <string>

// Tests depend on the ids, names and days given here. In English, fd is shown as "FD - Frequency",
// from its nick and name. "days = mon:sat" is a range of six days, while title a has no days
// statement, which makes it a title without weekdays.
inline std::string PressDefinition()
{
    return "def environ languages = plk, enu; end;\r\n"
           "def survey namespace = tests; id = press; name = \"Press\"; wizards = press; end;\r\n"
           "def recordset id = resp; name = \"<PLK>Respondenci<ENU>Respondents\";\r\n"
           "  def files colSpec = \"r.col\"; dataFile = \"r.dat\"; end; end;\r\n"
           "def waves\r\n"
           "  def wave id = w1; name = \"W1\"; dateStart = 2024/1/1; dateEnd = 2024/6/30; end;\r\n"
           "end;\r\n"
           "def data\r\n"
           "  def module id = media; name = \"Media\"; end;\r\n"
           "end;\r\n"
           "def press\r\n"
           "  hook = media; distributionData = 0;\r\n"
           "  def indicators\r\n"
           "    def indicator id = ar; name = \"<PLK>Czytelnictwo<ENU>Readership\"; columnPrefix = ar_;"
           " numeric = 0:1; end;\r\n"
           "    def indicator id = noi; name = \"<PLK>Wejścia<ENU>Insertions\"; end;\r\n"
           "    def indicator id = coi; name = \"<PLK>Koszt wejść<ENU>Cost of insertions\"; end;\r\n"
           "    def indicator id = cpi; name = \"<PLK>Koszt wejścia<ENU>Cost per insertion\"; end;\r\n"
           "    def indicator id = fd; name = \"<PLK>Rozkład<ENU>Frequency\"; nick = \"FD\"; numeric = 0:100; end;\r\n"
           "    def indicator id = fdplus; name = \"<PLK>Rozkład od<ENU>Frequency from\"; numeric = 1:101; end;\r\n"
           "    def indicator id = reach; name = \"<PLK>Zasięg<ENU>Reach\"; end;\r\n"
           "    def indicator id = af; name = \"<PLK>Średnia częstość<ENU>Average frequency\"; end;\r\n"
           "    def indicator id = grp; name = \"GRP\"; columnPrefix = ar_; numeric = 0:1; end;\r\n"
           "    def indicator id = cppr; name = \"<PLK>Koszt punktu zasięgu<ENU>Cost per reach point\"; numeric = 1:101; end;\r\n"
           "    def indicator id = circ; name = \"<PLK>Nakład<ENU>Circulation\"; end;\r\n"
           "    def indicator id = cpmr; name = \"<PLK>Koszt tysiąca<ENU>Cost per thousand reached\"; numeric = 1:101; end;\r\n"
           "  end;\r\n"
           "  def title id = a; name = \"<PLK>Tytuł A<ENU>Title A\"; code = 1; regions = all; groups = all; end;\r\n"
           "  def title id = b; name = \"<PLK>Tytuł B<ENU>Title B\"; code = 2; regions = all; groups = all;"
           " days = mon, wed, fri; end;\r\n"
           "  def title id = c; name = \"<PLK>Tytuł C<ENU>Title C\"; code = 3; regions = all; groups = all;"
           " days = mon:sat; end;\r\n"
           "end;\r\n";
}

inline TSurveyFileData PressSurveyData()
{
    TSurveyFileData data;
    data.DefinitionText = PressDefinition();
    data.Date = 45000.5;
    // Values at the same position belong to one respondent: the fourth has 1 for a, 0 for b and
    // 0.2 for c. The columns therefore need six values each. The ar_ prefix of indicator ar with a
    // title's id gives the column name.
    data.Recsets.push_back(MakeRecset(
        "resp", {{{"respid", {1, 2, 3, 4, 5, 6}},
                  {"ar_a", {0.5, 0.2, 0, 1, 0.75, 0.1}},
                  {"ar_b", {0.3, 0.5, 0.9, 0, 1, 0.6}},
                  {"ar_c", {0.1, 0.4, 0.4, 0.2, 0, 0.7}}}}));
    return data;
}

// The press survey, written and opened once per suite.
class PressSurveyTest : public TSuiteSurveyTest<PressSurveyTest> {
protected:
    void SetUp() override
    {
        // Press() dereferences the section, so a survey without one has to stop the test here.
        ASSERT_TRUE(OpenOnce("press.wsv", PressSurveyData));
        ASSERT_NE(GetSurveyPress(Survey), nullptr) << DumpMsgs(*Messages);
    }

    static TMUZPress& Press() { return *GetSurveyPress(Survey); }
    static TMUZPressTitle* Title(const std::string& id)
    {
        return dynamic_cast<TMUZPressTitle*>(
            Press().PressRoot().FindObject(DataClassOf<TMUZPressTitle>(), id));
    }
    static TMUZPressInd* Ind(const std::string& id)
    {
        return dynamic_cast<TMUZPressInd*>(Press().PressIndList().FindByID(id));
    }
    // Adds to the titles parameter a subparameter of the titles with the weekdays.
    static TMURSubParPressTitles& AddTitles(TMURParPressTitles& par, std::initializer_list<const char*> ids,
                                            TQORDaySet days)
    {
        auto sub = std::make_unique<TMURSubParPressTitles>(Survey, &par);
        // Title's result goes into the element unchecked, so each id has to be one from
        // PressDefinition.
        for (const char* id : ids)
            sub->Elems().AddNew(std::make_unique<TMURSubElemPressTitle>(Title(id)));
        sub->Days = days;
        // AddNew takes the sub-parameter over, so the reference returned is usable only while par
        // keeps it. The cast holds because the object was made a few statements above.
        return static_cast<TMURSubParPressTitles&>(*par.SubPars().AddNew(std::move(sub)));
    }
};
