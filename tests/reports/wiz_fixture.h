#pragma once
// Fixtures of the wizard tests: small surveys with the modules, waves and grid question asked
// for, and a test base that installs the wizard classes and list factory of the reports library
// and restores the factory found before.
#include "rep_fixture.h"

#include "parameters/wizards.h"
#include "reports/rep_register.h"
#include "support/example_survey.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct TModules {
    bool Press = false;
    bool Radio = false;
    bool TV = false;
};

// A survey with the modules asked for, one or two waves, a grid question or none, and the
// "wizards" line given.
inline TSurveyFileData CatalogueSurvey(const TModules& m, int waves, bool grid, const std::string& wizards)
{
    std::string text = "def environ languages = plk, enu; end;\r\n"
                       "def survey namespace = tests; id = cat; name = \"Cat\"; wizards = " +
                       wizards +
                       "; end;\r\n"
                       "def recordset id = resp; name = \"Resp\";\r\n"
                       "  def files colSpec = \"r.col\"; dataFile = \"r.dat\"; end; end;\r\n";
    if (m.TV)
        text += "def recordset id = tvpanel; name = \"TV\"; join = respid;\r\n"
                "  def files colSpec = \"t.col\"; dataFile = \"t.dat\"; end; end;\r\n";
    text += "def waves\r\n"
            "  def wave id = w1; name = \"W1\"; dateStart = 2024/1/1; dateEnd = 2024/6/30; end;\r\n";
    if (waves > 1)
        text += "  def wave id = w2; name = \"W2\"; dateStart = 2024/7/1; dateEnd = 2024/12/31; end;\r\n";
    text += "end;\r\n"
            "def data\r\n"
            "  def question id = sex; name = \"Sex\";\r\n"
            "    def responseList column = sex;\r\n"
            "      def response id = m; name = \"M\"; code = 1; end;\r\n"
            "      def response id = f; name = \"F\"; code = 2; end;\r\n"
            "    end;\r\n"
            "  end;\r\n";
    if (grid)
        text += "  def question id = q5; name = \"Rating\";\r\n"
                "    def responseGrid columnMask = \"q5_*\";\r\n"
                "      def responseAxis id = brand; name = \"Brand\";\r\n"
                "        def response id = a; name = \"A\"; columnText = \"a\"; end;\r\n"
                "        def response id = b; name = \"B\"; columnText = \"b\"; end;\r\n"
                "      end;\r\n"
                "      def responseAxis id = rating; name = \"Rating\";\r\n"
                "        def response id = good; name = \"good\"; code = 1; end;\r\n"
                "        def response id = poor; name = \"poor\"; code = 2; end;\r\n"
                "      end;\r\n"
                "    end;\r\n"
                "  end;\r\n";
    text += "  def module id = media; name = \"Media\"; end;\r\n"
            "end;\r\n";
    for (const auto& [on, section] : {std::pair{m.Press, "press"}, std::pair{m.Radio, "radio"},
                                      std::pair{m.TV, "tv"}})
        if (on)
            text += "def " + std::string(section) + ExampleSectionBody(section);
    std::string crlf;
    for (char c : text) {
        if (c == '\n' && (crlf.empty() || crlf.back() != '\r'))
            crlf += '\r';
        crlf += c;
    }

    TSurveyFileData data;
    data.DefinitionText = crlf;
    data.Date = 45000.5;
    std::vector<TColumns> blocks;
    std::vector<TColumns> panel;
    for (int w = 0; w < waves; ++w) {
        TColumns c{{"respid", {1.0 + 2 * w, 2.0 + 2 * w}}, {"sex", {1, 2}}};
        if (grid) {
            c["q5_a"] = {1, 2};
            c["q5_b"] = {2, 1};
        }
        if (m.Radio)
            c["iday"] = {1, 2};
        blocks.push_back(c);
        panel.push_back({{"respid", {1.0 + 2 * w}}, {"tvst", {1}}, {"tvmin", {15}}, {"tvday", {1}}, {"tvq", {1}}});
    }
    data.Recsets.push_back(MakeRecset("resp", blocks));
    if (m.TV)
        data.Recsets.push_back(MakeRecset("tvpanel", panel));
    return data;
}

class TWizSurveyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestParameters();
        Saved = SetWizListFactory({});
        RegisterReports();
    }
    void TearDown() override { SetWizListFactory(Saved); }

    std::unique_ptr<TMURSurvey> Open(const TSurveyFileData& data, std::uint8_t context = 0)
    {
        const std::string file = Folder.File("s" + std::to_string(++Count) + ".wsv");
        WriteSurveyFile(file, data);
        RegisterAppSurveyClasses();
        auto survey = TMUBSurvey::Create<TMURSurvey>(file, context);
        survey->Open(file, Messages);
        return survey;
    }

    TTempFolder Folder;
    TQORMsgList Messages{100, 100};
    TMURWizListFactory Saved;
    int Count = 0;
    ScopedLanguage English{"enu"};
};

