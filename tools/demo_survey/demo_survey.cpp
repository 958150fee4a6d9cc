#include "demo_survey/demo_survey.h"

#include "datakit/column_decoder.h"
#include "framework/delphi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <tuple>
#include <vector>

std::string DemoSurveyDefinition()
{
    return "// QOR demo survey: synthetic data for trying the program out.\r\n"
           "def environ languages = plk, enu; end;\r\n"
           "def survey\r\n"
           "  namespace = qordemo; id = demo2024;\r\n"
           "  name = \"<PLK>Badanie demonstracyjne 2024<ENU>Demo survey 2024\";\r\n"
           "  owner = \"<PLK>QOR Software (dane fikcyjne)<ENU>QOR Software (fictitious data)\";\r\n"
           "  wizards = general;\r\n"
           "  demo = 1;\r\n"
           "  def infopage\r\n"
           "    name = \"<PLK>O badaniu<ENU>About\";\r\n"
           "    text = <<<PLK>Dane syntetyczne: 20 000 wywiadów w dwóch falach."
           "<ENU>Synthetic data: 20,000 interviews in two waves.>>;\r\n"
           "  end;\r\n"
           "end;\r\n"
           "def recordset\r\n"
           "  id = resp; name = \"<PLK>Respondenci<ENU>Respondents\";\r\n"
           "  nick = \"<PLK>Resp.<ENU>Resp.\";\r\n"
           "  info = <<<PLK>Jeden rekord na respondenta.<ENU>One record per respondent.>>;\r\n"
           "  def files colSpecFormat = simple; colSpec = \"resp.col\"; dataFile = \"resp.dat\"; end;\r\n"
           "end;\r\n"
           "def weights\r\n"
           "  noWeight = 1; population = 31000000;\r\n"
           "  def weight\r\n"
           "    id = wpop; name = \"<PLK>Waga populacyjna<ENU>Population weight\";\r\n"
           "    column = weight; population = 31000000;\r\n"
           "  end;\r\n"
           "end;\r\n"
           "def waves\r\n"
           "  name = \"<PLK>Fale 2024<ENU>Waves 2024\";\r\n"
           "  def wave id = w1; name = \"<PLK>Fala 1 (I-VI 2024)<ENU>Wave 1 (Jan-Jun 2024)\";\r\n"
           "    dateStart = 2024/1/2; dateEnd = 2024/6/30; end;\r\n"
           "  def wave id = w2; name = \"<PLK>Fala 2 (VII-XII 2024)<ENU>Wave 2 (Jul-Dec 2024)\";\r\n"
           "    dateStart = 2024/7/1; dateEnd = 2024/12/20; end;\r\n"
           "end;\r\n"
           "def data\r\n"
           "  def module\r\n"
           "    id = demog; name = \"<PLK>Demografia<ENU>Demography\";\r\n"
           "    def question\r\n"
           "      id = sex; name = \"<PLK>Płeć<ENU>Sex\"; scale = nominal;\r\n"
           "      def responseList\r\n"
           "        column = sex;\r\n"
           "        def response id = male; name = \"<PLK>mężczyzna<ENU>male\"; code = 1; end;\r\n"
           "        def response id = female; name = \"<PLK>kobieta<ENU>female\"; code = 2; end;\r\n"
           "      end;\r\n"
           "    end;\r\n"
           "    def question\r\n"
           "      id = agegrp; name = \"<PLK>Wiek<ENU>Age\"; scale = ordinal;\r\n"
           "      def responseList\r\n"
           "        column = age;\r\n"
           "        def response id = a15_24; name = \"15-24\"; range = 15 : 24; end;\r\n"
           "        def response id = a25_34; name = \"25-34\"; range = 25 : 34; end;\r\n"
           "        def response id = a35_44; name = \"35-44\"; range = 35 : 44; end;\r\n"
           "        def response id = a45_59; name = \"45-59\"; range = 45 : 59; end;\r\n"
           "        def response id = a60p; name = \"60+\"; range = 60 : max; end;\r\n"
           "      end;\r\n"
           "    end;\r\n"
           "    def question\r\n"
           "      id = region; name = \"<PLK>Region<ENU>Region\"; scale = nominal;\r\n"
           "      def responseList\r\n"
           "        column = region;\r\n"
           "        def response id = north; name = \"<PLK>Północ<ENU>North\"; code = 1; end;\r\n"
           "        def response id = south; name = \"<PLK>Południe<ENU>South\"; code = 2; end;\r\n"
           "        def response id = east; name = \"<PLK>Wschód<ENU>East\"; code = 3; end;\r\n"
           "        def response id = west; name = \"<PLK>Zachód<ENU>West\"; code = 4; end;\r\n"
           "        def response id = centre; name = \"<PLK>Centrum<ENU>Centre\"; code = 5; end;\r\n"
           "      end;\r\n"
           "    end;\r\n"
           "    def question\r\n"
           "      id = educ; name = \"<PLK>Wykształcenie<ENU>Education\"; scale = ordinal;\r\n"
           "      def responseList\r\n"
           "        column = educ;\r\n"
           "        def response id = primary; name = \"<PLK>podstawowe<ENU>primary\"; code = 1; end;\r\n"
           "        def response id = vocational; name = \"<PLK>zawodowe<ENU>vocational\"; code = 2; end;\r\n"
           "        def response id = secondary; name = \"<PLK>średnie<ENU>secondary\"; code = 3; end;\r\n"
           "        def response id = higher; name = \"<PLK>wyższe<ENU>higher\"; code = 4; end;\r\n"
           "      end;\r\n"
           "    end;\r\n"
           "  end;\r\n"
           "  def question\r\n"
           "    id = brands; name = \"<PLK>Ocena marek<ENU>Brand rating\"; scale = ordinal;\r\n"
           "    info = <<<PLK>Ocena w skali 1-5; brak oceny, gdy marka nieznana."
           "<ENU>Rated 1 to 5; no rating when the brand is unknown.>>;\r\n"
           "    def responseGrid\r\n"
           "      columnMask = \"rate_*\";\r\n"
           "      def responseAxis\r\n"
           "        id = brand; name = \"<PLK>Marka<ENU>Brand\";\r\n"
           "        def response id = alfa; name = \"Alfa\"; columnText = \"alfa\"; end;\r\n"
           "        def response id = beta; name = \"Beta\"; columnText = \"beta\"; end;\r\n"
           "        def response id = gamma; name = \"Gamma\"; columnText = \"gamma\"; end;\r\n"
           "      end;\r\n"
           "      def responseAxis\r\n"
           "        id = rating; name = \"<PLK>Ocena<ENU>Rating\";\r\n"
           "        def response id = r1; name = \"<PLK>1 - bardzo źle<ENU>1 - very poor\"; code = 1; end;\r\n"
           "        def response id = r2; name = \"2\"; code = 2; end;\r\n"
           "        def response id = r3; name = \"3\"; code = 3; end;\r\n"
           "        def response id = r4; name = \"4\"; code = 4; end;\r\n"
           "        def response id = r5; name = \"<PLK>5 - bardzo dobrze<ENU>5 - very good\"; code = 5; end;\r\n"
           "      end;\r\n"
           "    end;\r\n"
           "  end;\r\n"
           "  def question\r\n"
           "    id = tvhours; name = \"<PLK>Oglądanie TV (godz. dziennie)<ENU>TV viewing (hours a day)\";\r\n"
           "    def response\r\n"
           "      id = hours; name = \"<PLK>godziny<ENU>hours\"; column = tvhours; numeric = 0 : 24;\r\n"
           "    end;\r\n"
           "  end;\r\n"
           "end;\r\n";
}

namespace {

// A deterministic source of draws: the raw 32-bit output of mt19937 is the same on every
// platform, unlike the standard distributions built on it.
class TDraws {
public:
    explicit TDraws(std::uint32_t seed) : Engine_(seed) {}
    // Uniform in [0, 1).
    double Uniform() { return Engine_() / 4294967296.0; }
    // An index drawn with the given weights.
    int Pick(const std::vector<double>& weights)
    {
        double total = 0;
        for (double w : weights)
            total += w;
        double u = Uniform() * total;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            if (u < weights[i])
                return static_cast<int>(i);
            u -= weights[i];
        }
        return static_cast<int>(weights.size()) - 1;
    }

private:
    std::mt19937 Engine_;
};

std::map<std::string, std::vector<double>> DemoWave(TDraws& draws, int firstId, int count)
{
    std::map<std::string, std::vector<double>> cols;
    auto& respid = cols["respid"];
    auto& sex = cols["sex"];
    auto& age = cols["age"];
    auto& region = cols["region"];
    auto& educ = cols["educ"];
    auto& weight = cols["weight"];
    auto& tvhours = cols["tvhours"];
    auto& alfa = cols["rate_alfa"];
    auto& beta = cols["rate_beta"];
    auto& gamma = cols["rate_gamma"];

    // Population shares the weight corrects the sample to (sex by age band).
    const std::vector<double> ageBands = {15, 25, 35, 45, 60, 80};
    const std::vector<double> sampleAge = {0.14, 0.17, 0.19, 0.24, 0.26};
    const std::vector<double> popAge = {0.15, 0.18, 0.18, 0.23, 0.26};
    const double base = 31000000.0 / (DemoSurveyWave1 + DemoSurveyWave2);

    for (int i = 0; i < count; ++i) {
        respid.push_back(firstId + i);
        const int s = draws.Pick({0.47, 0.53});
        sex.push_back(s + 1);
        const int band = draws.Pick(sampleAge);
        const int years = static_cast<int>(ageBands[band] +
                                           std::floor(draws.Uniform() * (ageBands[band + 1] - ageBands[band])));
        age.push_back(years);
        region.push_back(draws.Pick({0.18, 0.22, 0.2, 0.21, 0.19}) + 1);
        // About 2% refuse to give their education.
        if (draws.Uniform() < 0.02)
            educ.push_back(MUZColMissingValue);
        else
            educ.push_back(draws.Pick({0.12 + (years >= 60 ? 0.15 : 0.0), 0.25, 0.35, 0.28}) + 1);
        const double sexFactor = s == 0 ? 0.485 / 0.47 : 0.515 / 0.53;
        const double w = base * sexFactor * popAge[band] / sampleAge[band] * (0.8 + 0.4 * draws.Uniform());
        weight.push_back(std::round(w * 100.0) / 100.0);
        tvhours.push_back(std::min(24.0, std::floor(draws.Uniform() * draws.Uniform() * 9.0 +
                                                    (years >= 60 ? 1.5 : 0.0))));
        // Ratings: each brand is known to a share of respondents.
        for (auto [column, known, mean] : {std::tuple{&alfa, 0.9, 3.8}, std::tuple{&beta, 0.7, 3.1},
                                           std::tuple{&gamma, 0.45, 2.6}}) {
            if (draws.Uniform() >= known) {
                column->push_back(MUZColMissingValue);
                continue;
            }
            const double r = mean + (draws.Uniform() + draws.Uniform() + draws.Uniform() - 1.5) * 2.0;
            column->push_back(std::clamp(std::round(r), 1.0, 5.0));
        }
    }
    return cols;
}

} // namespace

TSurveyFileData DemoSurveyData()
{
    TSurveyFileData data;
    data.Version = MURSurveyFileVersion;
    data.LeadingString = "QOR demo";
    data.TrailingString = "";
    data.Date = EncodeDate(2024, 12, 20) + 0.5;
    data.DefinitionText = DemoSurveyDefinition();

    TDraws draws(20241220u);
    TRecsetData resp;
    resp.Name = "resp";
    const auto wave1 = DemoWave(draws, 1, DemoSurveyWave1);
    const auto wave2 = DemoWave(draws, 1 + DemoSurveyWave1, DemoSurveyWave2);
    resp.Blocks.push_back(MakeRecsetBlock("w1", DemoSurveyWave1, wave1));
    resp.Blocks.push_back(MakeRecsetBlock("w2", DemoSurveyWave2, wave2));
    data.Recsets.push_back(std::move(resp));
    return data;
}
