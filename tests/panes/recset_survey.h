/*
 * Builds a complete small survey in memory: a definition text and the record columns that answer
 * to it. RecsetSurveyData puts the text of RecsetSurveyDefinition beside the columns in one
 * TSurveyFileData, which the caller owns. The two halves meet through names, so a record set id or
 * column name changed in one has to change in the other.
 */
#pragma once
// A small survey of three record sets for the panes: the respondents (a "Demo" folder with sex
// and region, and the panel's question "minutes"), a panel joined by "respid" (with the panel
// weight "pweight") and a hidden record set (the question "secret"); the respondent weight "wresp".
#include "parameters/survey_fixture.h"

#include <string>

inline std::string RecsetSurveyDefinition()
{
    // A column outside the respondents' set carries its record set's id after a dot: minutes.panel
    // is the column minutes of the set panel, while plain sex lies in resp. The ranges 0 : 30 and
    // 31 : max leave no whole number of minutes from 0 up without a response, so 30 is Short and
    // 31 Long.
    return "def environ languages = plk, enu; end;\r\n"
           "def survey namespace = tests; id = recsets; name = \"Recsets\"; wizards = general; end;\r\n"
           "def recordset id = resp; name = \"<PLK>Respondenci<ENU>Respondents\";\r\n"
           "  def files colSpec = \"r.col\"; dataFile = \"r.dat\"; end; end;\r\n"
           "def recordset id = panel; name = \"<PLK>Dziennik<ENU>Diary\"; join = respid;\r\n"
           "  def files colSpec = \"p.col\"; dataFile = \"p.dat\"; end; end;\r\n"
           "def recordset id = hid; name = \"<PLK>Ukryty<ENU>Hidden\"; join = respid; hidden = 1;\r\n"
           "  def files colSpec = \"h.col\"; dataFile = \"h.dat\"; end; end;\r\n"
           "def weights\r\n"
           "  def weight id = wresp; name = \"<PLK>Waga<ENU>Weight\"; column = wr; end;\r\n"
           "  def weight id = pweight; name = \"<PLK>Waga panelu<ENU>Panel weight\"; column = wp.panel; end;\r\n"
           "end;\r\n"
           "def waves\r\n"
           "  def wave id = w1; name = \"W1\"; dateStart = 2024/1/1; dateEnd = 2024/12/31; end;\r\n"
           "end;\r\n"
           "def data\r\n"
           "  def module id = demo; name = \"Demo\";\r\n"
           "    def question id = sex; name = \"<PLK>Płeć<ENU>Sex\";\r\n"
           "      def responseList column = sex;\r\n"
           "        def response id = m; name = \"<PLK>mężczyzna<ENU>male\"; code = 1; end;\r\n"
           "        def response id = f; name = \"<PLK>kobieta<ENU>female\"; code = 2; end;\r\n"
           "      end;\r\n"
           "    end;\r\n"
           "    def question id = region; name = \"Region\";\r\n"
           "      def responseList column = region;\r\n"
           "        def response id = n; name = \"North\"; code = 1; end;\r\n"
           "        def response id = s; name = \"South\"; code = 2; end;\r\n"
           "      end;\r\n"
           "    end;\r\n"
           "    def question id = minutes; name = \"Minutes\";\r\n"
           "      def responseList column = minutes.panel;\r\n"
           "        def response id = short; name = \"Short\"; range = 0 : 30; end;\r\n"
           "        def response id = long; name = \"Long\"; range = 31 : max; end;\r\n"
           "      end;\r\n"
           "    end;\r\n"
           "  end;\r\n"
           "  def question id = secret; name = \"Secret\";\r\n"
           "    def responseList column = sc.hid;\r\n"
           "      def response id = y; name = \"Yes\"; code = 1; end;\r\n"
           "    end;\r\n"
           "  end;\r\n"
           "end;\r\n";
}

// Respondents 1..3 in one wave, two panel records each, one hidden record each.
inline TSurveyFileData RecsetSurveyData(std::uint8_t fileVersion = MURSurveyFileVersion)
{
    TSurveyFileData data;
    data.DefinitionText = RecsetSurveyDefinition();
    // The version is only recorded here; definition and records are the same for each value
    // passed.
    data.Version = fileVersion;
    data.Date = 45000.5;
    // Values at the same position form one record, so the columns of a set need equal lengths.
    // Respondent 2 is a woman from South with weight 2; the weights sum to 4, of which women hold
    // 3.
    data.Recsets.push_back(MakeRecset(
        "resp", {{{"respid", {1, 2, 3}}, {"sex", {1, 2, 2}}, {"region", {1, 2, 1}}, {"wr", {1, 2, 1}}}}));
    // Each respondent has one Short and one Long record, such as 10 and 40 for respondent 1. Here
    // wp repeats the respondent's wr on both records, so the panel weights sum to 8.
    data.Recsets.push_back(MakeRecset(
        "panel", {{{"respid", {1, 1, 2, 2, 3, 3}}, {"minutes", {10, 40, 20, 50, 5, 60}}, {"wp", {1, 1, 2, 2, 1, 1}}}}));
    // Respondent 2 has a record with sc 0, a code the question secret does not define, so only 1
    // and 3 answer Yes.
    data.Recsets.push_back(MakeRecset("hid", {{{"respid", {1, 2, 3}}, {"sc", {1, 0, 1}}}}));
    return data;
}
