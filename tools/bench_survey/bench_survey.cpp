/*
 * Makes a survey in memory and saves it in one call: Definition() composes the text and
 * WriteBenchSurvey() draws the columns and joins the two. Both loop over BenchCodes, so a drawn
 * code has a response in the text, and both build the same column names, which ties answers to
 * questions.
 */
#include "bench_survey/bench_survey.h"

#include "datakit/storage/column_decoder.h"
#include "surveywriter/survey_file_writer.h"

#include <array>
#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace {

std::string Definition()
{
    std::string text =
        "def environ languages = plk, enu; end;\r\n"
        "def survey namespace = bench; id = table; name = \"Bench\"; wizards = general; end;\r\n"
        "def recordset id = resp; name = \"Respondents\";\r\n"
        "  def files colSpec = \"r.col\"; dataFile = \"r.dat\"; end; end;\r\n"
        "def weights noWeight = 1; population = 1000000;\r\n"
        "  def weight id = wt; name = \"Weight\"; column = weight; population = 1000000; end;\r\n"
        "end;\r\n"
        "def waves\r\n"
        "  def wave id = w1; name = \"W1\"; dateStart = 2024/1/1; dateEnd = 2024/12/31; end;\r\n"
        "end;\r\n"
        "def data\r\n";
    for (int q = 0; q < 5; ++q) {
        const std::string id = "q" + std::to_string(q + 1);
        text += "  def question id = " + id + "; name = \"" + id + "\";\r\n"
                "    def responseList column = " + id + ";\r\n";
        for (int c = 1; c <= BenchCodes[q]; ++c)
            text += "      def response id = " + id + "c" + std::to_string(c) + "; name = \"" +
                    std::to_string(c) + "\"; code = " + std::to_string(c) + "; end;\r\n";
        text += "    end;\r\n  end;\r\n";
    }
    return text + "end;\r\n";
}

} // namespace

void WriteBenchSurvey(const std::string& file, int records)
{
    // One generator serves the whole run: per record the weight is drawn first, then q1 to q5.
    // Another order or an extra draw changes the values that follow.
    std::mt19937_64 random(20261214);
    std::lognormal_distribution<double> weight(0.0, 0.5);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::map<std::string, std::vector<double>> columns;
    const auto n = static_cast<std::size_t>(records);
    auto& w = columns["weight"];
    w.resize(n);
    std::array<std::vector<double>*, 5> qs;
    // A std::map keeps its elements in place on insertion, so w and these pointers stay valid
    // while columns are added.
    for (int q = 0; q < 5; ++q) {
        qs[static_cast<std::size_t>(q)] = &columns["q" + std::to_string(q + 1)];
        qs[static_cast<std::size_t>(q)]->resize(n);
    }
    for (std::size_t i = 0; i < n; ++i) {
        w[i] = weight(random);
        for (int q = 0; q < 5; ++q) {
            // With 8 codes, u = 0.51 gives 0.5 * 8 * 0.999999 = 3.999996, so floor plus 1 is code
            // 4. The factor just under 1 keeps the top of the range from reaching code 9.
            const double u = uniform(random);
            (*qs[static_cast<std::size_t>(q)])[i] =
                u < 0.02 ? MUZColMissingValue
                         : 1 + std::floor((u - 0.02) / 0.98 * BenchCodes[q] * 0.999999);
        }
    }
    TSurveyFileData data;
    data.DefinitionText = Definition();
    data.Date = 45000.5;
    TRecsetData recset;
    recset.Name = "resp";
    recset.Blocks.push_back(MakeRecsetBlock("w1", records, columns));
    data.Recsets.push_back(std::move(recset));
    WriteSurveyFile(file, data);
}

