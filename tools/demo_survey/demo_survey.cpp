/*
 * Generates a complete fictitious survey in memory: the definition text and, for two waves, a
 * respondent block and a television diary block. The tables of titles, stations and channels drive
 * both halves: the section functions turn them into text, and DemoWave() turns them into columns
 * whose names must match that text. DemoSurveyData() ties it together, running both waves from one
 * TDraws generator, so the second wave's values depend on how many draws the first one took.
 * Respondent ids run on from wave to wave and link the diary records to the respondents.
 */
#include "demo_survey/demo_survey.h"

#include "datakit/storage/column_decoder.h"
#include "datakit/media/quarter_hours.h"
#include "framework/delphi.h"
#include "framework/weekdays.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The fixed part of the definition: header blocks, weights, waves and the question tree.
constexpr const char* DemoFixedDefinition =
    "// QOR demo survey: synthetic data for trying the program out.\r\n"
    "def environ languages = plk, enu; end;\r\n"
    "def survey\r\n"
    "  namespace = qordemo; id = demo2024;\r\n"
    "  name = \"<PLK>Badanie demonstracyjne 2024<ENU>Demo survey 2024\";\r\n"
    "  owner = \"<PLK>QOR Software (dane fikcyjne)<ENU>QOR Software (fictitious data)\";\r\n"
    "  wizards = general, radio, press, tv;\r\n"
    "  demo = 1;\r\n"
    "  def infopage\r\n"
    "    name = \"<PLK>O badaniu<ENU>About\";\r\n"
    "    text = <<<PLK>Dane syntetyczne: 20 000 wywiadów w dwóch falach, z czytelnictwem prasy,"
    " słuchaniem radia i dziennikiem oglądania telewizji."
    "<ENU>Synthetic data: 20,000 interviews in two waves, with press readership, radio"
    " listening and a television viewing diary.>>;\r\n"
    "  end;\r\n"
    "end;\r\n"
    "def recordset\r\n"
    "  id = resp; name = \"<PLK>Respondenci<ENU>Respondents\";\r\n"
    "  nick = \"<PLK>Resp.<ENU>Resp.\";\r\n"
    "  info = <<<PLK>Jeden rekord na respondenta.<ENU>One record per respondent.>>;\r\n"
    "  def files colSpecFormat = simple; colSpec = \"resp.col\"; dataFile = \"resp.dat\"; end;\r\n"
    "end;\r\n"
    "def recordset\r\n"
    "  id = tvpanel; name = \"<PLK>Dziennik oglądania TV<ENU>TV viewing diary\";\r\n"
    "  nick = \"<PLK>TV<ENU>TV\"; join = respid;\r\n"
    "  info = <<<PLK>Jeden rekord na respondenta i obejrzany kwadrans dnia dziennika."
    "<ENU>One record per respondent and quarter-hour viewed on the diary day.>>;\r\n"
    "  def files colSpecFormat = simple; colSpec = \"tvpanel.col\"; dataFile = \"tvpanel.dat\"; end;\r\n"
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
    "  def module id = readership; name = \"<PLK>Czytelnictwo prasy<ENU>Press readership\"; end;\r\n"
    "  def module id = listening; name = \"<PLK>Słuchanie radia<ENU>Radio listening\"; end;\r\n"
    "end;\r\n";

// A deterministic source of draws: the raw 32-bit output of mt19937 is the same on every
// platform, unlike the standard distributions built on it.
class TDraws {
public:
    // The seed fixes the whole sequence. Since the callers share one object, a draw added, removed
    // or moved anywhere shifts the values drawn after it.
    explicit TDraws(std::uint32_t seed) : Engine_(seed) {}
    // Uniform in [0, 1).
    double Uniform() { return Engine_() / 4294967296.0; }
    // An index drawn with the given weights.
    int Pick(const std::vector<double>& weights)
    {
        // The weights need not add up to 1, as the draw is scaled by their total. With {0.5, 0.35,
        // 0.15} and a draw of 0.6, the first step leaves 0.1, which is below 0.35, so the index is
        // 1. A weight of 0 is passed over by the loop, because u does not fall below 0.
        double total = 0;
        for (double w : weights)
            total += w;
        double u = Uniform() * total;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            if (u < weights[i])
                return static_cast<int>(i);
            u -= weights[i];
        }
        // Reached when rounding leaves a remainder after the last weight, or when the weights add
        // up to 0; the last index is then the answer. An empty list would give -1, so callers pass
        // at least one weight.
        return static_cast<int>(weights.size()) - 1;
    }

private:
    std::mt19937 Engine_;
};

// ---------------------------------------------------------------------------------------
// The media the demo survey measures. The definition's media sections and the data are both
// made from these tables, so that every generated question finds its columns.

// Regions: identifiers in the media sections, codes in the "region" question.
struct TDemoRegion {
    const char* ID;
    const char* Name;
    // Equals the position in DemoRegions plus 1, because PressSection() finds a region by indexing
    // the table with code - 1. A new region goes at the end with the next code.
    int Code;
};
constexpr TDemoRegion DemoRegions[] = {
    {"north", "<PLK>Północ<ENU>North", 1},  {"south", "<PLK>Południe<ENU>South", 2},
    {"east", "<PLK>Wschód<ENU>East", 3},    {"west", "<PLK>Zachód<ENU>West", 4},
    {"centre", "<PLK>Centrum<ENU>Centre", 5}};

// A press title: its press module, definition values and how widely it is known and read.
// Codes are the region codes it is sold in (none: everywhere).
struct TDemoTitle {
    const char* Module;
    const char* ID;
    const char* Name;
    // Written to the definition and also stored as the value of the "tom" and "spo_" columns, so
    // it must be unique among the titles.
    int Code;
    // Must describe the same days as DayMask: "mon, wed, fri" goes with 0x15, that is 1 + 4 + 16.
    // The text goes into the press section, while the mask decides which day columns and day
    // questions exist.
    const char* Days;   // as the definition writes them
    TQORDaySet DayMask; // the same days, bit 0 Monday
    std::vector<int> RegionCodes;
    // Identifiers of groups that PressSection() defines, one publisher and one segment per title.
    const char* Groups;
    double Aware;   // share of respondents (in its regions) who know it
    double Readers; // share of those who read it at all
};

// Built on the first call and then shared, so references to it stay valid for the rest of the
// program. Titles of one press module must stand next to each other, because PressSection() opens
// a new module whenever the module name changes.
const std::vector<TDemoTitle>& DemoTitles()
{
    static const std::vector<TDemoTitle> titles = {
        {"dailies", "gaz", "<PLK>Gazeta Codzienna<ENU>Daily Gazette", 1, "mon:sat", 0x3F, {},
         "pub1, news", 0.88, 0.45},
        {"dailies", "kur", "<PLK>Kurier Południowy<ENU>Southern Courier", 2, "mon:fri", 0x1F,
         {2, 3}, "pub2, news", 0.75, 0.5},
        {"dailies", "spt", "<PLK>Sport Dziś<ENU>Sport Today", 3, "mon, wed, fri", 0x15, {},
         "pub1, sport", 0.6, 0.35},
        {"weeklies", "tyg", "<PLK>Tygodnik Opinii<ENU>Opinion Weekly", 4, "mon", 0x01, {},
         "pub2, news", 0.62, 0.3},
        {"weeklies", "dom", "<PLK>Dom i Ogród<ENU>Home and Garden", 5, "thu", 0x08, {},
         "pub3, lifestyle", 0.55, 0.38},
        {"weeklies", "tvt", "<PLK>Tele Tydzień<ENU>TV Week", 6, "fri", 0x10, {},
         "pub3, lifestyle", 0.78, 0.48}};
    return titles;
}

// Reading frequency: the codes of the "rr" answers and the reading probability each gives.
constexpr int DemoNotRead = 5;
// Indexed directly by the answer code, 1 to 5; the entry at 0 only fills the place before the
// first code. Code 4, "rarely", gives 0.1, and DemoNotRead gives 0.
constexpr double DemoReadingProbability[] = {0.0, 1.0, 0.75, 0.4, 0.1, 0.0};

// The probability of reading a title's issue of a publication day, from the reading
// probability and whether the respondent read that day's issue. No draws: the other columns
// keep their values.
double DemoDayProbability(double probability, bool readThatDay)
{
    // A probability of 0.4 becomes 0.7 for a day that was read and 0.2 for one that was not. As
    // the day is read with probability 0.4, the average is 0.4 * 0.7 + 0.6 * 0.2 = 0.4, so the
    // title's overall level is kept. The result stays within 0 and 1, as the question's numeric
    // range asks.
    return readThatDay ? probability + (1 - probability) * 0.5 : probability * 0.5;
}

// Per title and publication day the question of the probability of reading that day's issue,
// with one numeric response over its column "ard_<day>_<title>".
// The Polish and English halves of a "<PLK>...<ENU>..." text (the whole text for both when it
// has no such halves).
std::pair<std::string, std::string> LanguageHalves(const std::string& text)
{
    // Both tags are five characters long, which is where the offsets below come from.
    // "<PLK>Wschód<ENU>East" splits into "Wschód" and "East", while "Sport TV" has no tags and
    // comes back twice. Text in front of the first tag would be dropped.
    const std::size_t plk = text.find("<PLK>"), enu = text.find("<ENU>");
    if (plk == std::string::npos || enu == std::string::npos || enu < plk)
        return {text, text};
    return {text.substr(plk + 5, enu - plk - 5), text.substr(enu + 5)};
}

// Builds a module with one question per title and day of publication, 17 with the present table.
// DemoDataSection() inserts the result into the fixed definition, so it has to be a complete
// module with its own closing "end;".
std::string ReadingDayQuestions()
{
    std::string s = "  def module id = readdays; name = \"<PLK>Czytanie wydań wg dni<ENU>Reading by"
                    " issue day\";\r\n";
    for (const TDemoTitle& t : DemoTitles())
        for (int d = 0; d < QORDayCount; ++d) {
            // The same mask test decides in DemoWave() whether the "ard_" column is added. If the
            // two differed, a question would refer to a column that the data lacks.
            if (!(t.DayMask & (1u << d)))
                continue;
            const std::string day(QORDayKeywords[static_cast<std::size_t>(d)]);
            // Each language's title with that language's day in brackets.
            const auto [titlePLK, titleENU] = LanguageHalves(t.Name);
            // Title and day are split so that the day can be put inside each language's half.
            // Appending the tagged day name to the tagged title would leave two pairs of tags in
            // one text.
            const auto [dayPLK, dayENU] =
                LanguageHalves(QORDayShortNames[static_cast<std::size_t>(d)]);
            s += "    def question id = airdw." + day + "." + t.ID + "; name = \"<PLK>" + titlePLK +
                 " (" + dayPLK + ")<ENU>" + titleENU + " (" + dayENU + ")\";\r\n"
                 "      def response id = p; name = \"<PLK>prawdopodobieństwo<ENU>probability\";"
                 " column = ard_" + day + "_" + t.ID + "; numeric = 0 : 1; end;\r\n"
                 "    end;\r\n";
        }
    return s + "  end;\r\n";
}

// A radio station; stations with a module are local and heard only in their regions.
struct TDemoStation {
    const char* Module; // empty: top level
    const char* ID;
    const char* Name;
    std::vector<int> RegionCodes;
    // The same regions as RegionCodes, written as the definition needs them: {2, 3} goes with
    // "south, east" and an empty list with "all". The text is copied as it stands, so the two must
    // be changed together.
    const char* Regions;
    // Share of respondents in the station's regions who know it. Elsewhere DemoWave() uses a fixed
    // 0.04 instead of scaling this value.
    double Aware;
    double Weekly; // share of the aware who listened in the last week
};

// Local stations come last. RadioSection() closes their module after its loop, so a top-level
// station placed behind them would end up inside the module.
const std::vector<TDemoStation>& DemoStations()
{
    static const std::vector<TDemoStation> stations = {
        {"", "r01", "<PLK>Radio Jedynka<ENU>Radio One", {}, "all", 0.95, 0.5},
        {"", "r02", "<PLK>Radio Fala<ENU>Radio Wave", {}, "all", 0.9, 0.45},
        {"", "r03", "<PLK>Radio Muzyka<ENU>Music Radio", {}, "all", 0.72, 0.35},
        {"local", "r04", "<PLK>Radio Północ<ENU>Radio North", {1}, "north", 0.85, 0.5},
        {"local", "r05", "<PLK>Radio Południe<ENU>Radio South", {2, 3}, "south, east", 0.8,
         0.45}};
    return stations;
}

// A television station and its share of viewing.
struct TDemoChannel {
    const char* Module; // empty: top level
    const char* ID;
    const char* Name;
    // Stored in the diary as the station watched. It must not be 0, which DemoWave() uses to mark
    // a quarter-hour without viewing.
    int Code;
    // Relative chance of being picked for a session. Skipped quarter-hours and differing session
    // lengths make the share of viewing time come out near this value, not exactly at it.
    double Share;
};

// Channels of one module must be neighbours here, because TVSection() opens and closes modules by
// comparing each channel with the one before.
const std::vector<TDemoChannel>& DemoChannels()
{
    static const std::vector<TDemoChannel> channels = {
        {"public", "tv1", "<PLK>Kanał Pierwszy<ENU>Channel One", 1, 0.22},
        {"public", "tv2", "<PLK>Kanał Drugi<ENU>Channel Two", 2, 0.12},
        {"commercial", "tvplus", "<PLK>Telewizja Plus<ENU>Plus TV", 3, 0.24},
        {"commercial", "family", "<PLK>Kanał Rodzinny<ENU>Family Channel", 4, 0.18},
        {"", "news24", "<PLK>Informacje 24<ENU>News 24", 5, 0.1},
        {"", "sporttv", "Sport TV", 6, 0.14}};
    return channels;
}

// An empty list means sold or heard everywhere, so the test succeeds for any region without a
// search.
bool InRegions(const std::vector<int>& codes, int region)
{
    return codes.empty() || std::find(codes.begin(), codes.end(), region) != codes.end();
}

// Press and radio each carry a region list of their own, both made from DemoRegions, so the
// identifiers that titles and stations refer to exist in either section.
void AppendRegions(std::string& text, const char* indent)
{
    text += std::string(indent) + "def regions\r\n";
    for (const TDemoRegion& r : DemoRegions)
        text += std::string(indent) + "  def region id = " + r.ID + "; name = \"" + r.Name +
                "\"; end;\r\n";
    text += std::string(indent) + "end;\r\n";
}

// Composes the section in the order regions, groups, indicators, titles. The column prefixes of
// the indicators are a contract with DemoWave(): "rr_" plus the title id "gaz" is the column
// "rr_gaz" filled there.
std::string PressSection()
{
    // The hook is the id of the empty "readership" module in the fixed definition; renaming one
    // requires renaming the other.
    std::string s = "def press\r\n"
                    "  hook = readership; distributionData = 0;\r\n";
    AppendRegions(s, "  ");
    s += "  def groups\r\n"
         "    name = \"<PLK>Wydawcy<ENU>Publishers\";\r\n"
         "    def group id = pub1; name = \"<PLK>Wydawnictwo Orzeł<ENU>Eagle Press\"; end;\r\n"
         "    def group id = pub2; name = \"<PLK>Media Regionalne<ENU>Regional Media\"; end;\r\n"
         "    def group id = pub3; name = \"<PLK>Dom Wydawniczy Lipa<ENU>Linden Publishing\"; end;\r\n"
         "  end;\r\n"
         "  def groups\r\n"
         "    name = \"<PLK>Segmenty<ENU>Segments\";\r\n"
         "    def group id = news; name = \"<PLK>Informacje<ENU>News\"; end;\r\n"
         "    def group id = sport; name = \"Sport\"; end;\r\n"
         "    def group id = lifestyle; name = \"<PLK>Styl życia<ENU>Lifestyle\"; end;\r\n"
         "  end;\r\n"
         "  def indicators\r\n"
         "    def indicator id = tom; name = \"<PLK>Pierwszy wymieniony tytuł<ENU>Top of mind\";"
         " column = tom; end;\r\n"
         "    def indicator id = spo; name = \"<PLK>Znajomość spontaniczna<ENU>Spontaneous awareness\";"
         " columnPrefix = spo_; end;\r\n"
         "    def indicator\r\n"
         "      id = rr; name = \"<PLK>Częstotliwość czytania<ENU>Reading frequency\";"
         " columnPrefix = rr_;\r\n"
         "      independentColumns = 1;\r\n"
         "      def responseList\r\n"
         "        def response id = every; name = \"<PLK>każde wydanie<ENU>every issue\"; code = 1; end;\r\n"
         "        def response id = most; name = \"<PLK>większość wydań<ENU>most issues\"; code = 2; end;\r\n"
         "        def response id = some; name = \"<PLK>niektóre wydania<ENU>some issues\"; code = 3; end;\r\n"
         "        def response id = rarely; name = \"<PLK>rzadko<ENU>rarely\"; code = 4; end;\r\n"
         "        def response id = never; name = \"<PLK>nie czyta<ENU>does not read\"; code = 5; end;\r\n"
         "      end;\r\n"
         "    end;\r\n"
         "    def indicator id = ar; name = \"<PLK>Czytelnictwo (prawdopodobieństwo)<ENU>Readership"
         " (probability)\"; columnPrefix = ar_; numeric = 0 : 1; end;\r\n"
         "    def indicator\r\n"
         "      id = rdw; name = \"<PLK>Czytanie wg dni<ENU>Reading by weekday\";\r\n"
         "      independentColumns = 1;\r\n"
         "      def responseList\r\n"
         "        code = 1;\r\n";
    // Adds one response per day of the week, with a mask such as "rdw_mon_*" that covers that
    // day's columns of the various titles. The shared "code = 1" above makes a 1 in such a column
    // count as read.
    for (int d = 0; d < QORDayCount; ++d) {
        const std::string day(QORDayKeywords[d]);
        s += "        def response id = " + day + "; name = \"" + QORDayShortNames[d] +
             "\"; columnMask = \"rdw_" + day + "_*\"; end;\r\n";
    }
    s += "      end;\r\n"
         "    end;\r\n"
         // The media-plan indicators: insertions, costs, contacts and their distribution.
         "    def indicator id = noi; name = \"<PLK>Liczba wejść<ENU>Number of insertions\"; end;\r\n"
         "    def indicator id = coi; name = \"<PLK>Koszt wejść<ENU>Cost of insertions\"; end;\r\n"
         "    def indicator id = cpi; name = \"<PLK>Koszt wejścia<ENU>Cost per insertion\"; end;\r\n"
         "    def indicator id = grp; name = \"GRP\"; columnPrefix = ar_; numeric = 0 : 1; end;\r\n"
         "    def indicator id = reach; name = \"<PLK>Zasięg<ENU>Reach\"; end;\r\n"
         "    def indicator id = fd; name = \"<PLK>Rozkład kontaktów<ENU>Contact distribution\";"
         " numeric = 0 : 99; end;\r\n"
         "    def indicator id = fdplus; name = \"<PLK>Rozkład kontaktów (co najmniej)<ENU>Contacts"
         " (at least)\"; numeric = 1 : 100; end;\r\n"
         "    def indicator id = af; name = \"<PLK>Średnia liczba kontaktów<ENU>Average frequency\";"
         " end;\r\n"
         "  end;\r\n";
    // Null until the first title opens a module, so that no "end;" is written before there is a
    // module to close.
    const char* module = nullptr;
    for (const TDemoTitle& t : DemoTitles()) {
        // Compared as strings, because comparing the char pointers would compare addresses and not
        // the text.
        if (!module || std::string(module) != t.Module) {
            if (module)
                s += "  end;\r\n";
            module = t.Module;
            s += std::string("  def module\r\n    id = ") + module + "; name = \"" +
                 (std::string(module) == "dailies" ? "<PLK>Dzienniki<ENU>Dailies"
                                                   : "<PLK>Tygodniki<ENU>Weeklies") +
                 "\";\r\n";
        }
        std::string regions = "all";
        // Turns codes into identifiers: {2, 3} picks DemoRegions[1] and DemoRegions[2] and gives
        // "south, east". A title without codes keeps "all".
        if (!t.RegionCodes.empty()) {
            regions.clear();
            for (int code : t.RegionCodes)
                regions += (regions.empty() ? "" : ", ") + std::string(DemoRegions[code - 1].ID);
        }
        s += std::string("    def title\r\n      id = ") + t.ID + "; name = \"" + t.Name +
             "\"; code = " + std::to_string(t.Code) + ";\r\n      regions = " + regions +
             "; groups = " + t.Groups + "; days = " + t.Days + ";\r\n    end;\r\n";
    }
    // The first line closes the last module, which the loop leaves open. This relies on the title
    // table having at least one entry.
    s += "  end;\r\n"
         "end;\r\n";
    return s;
}

// Composes the radio section from the station table. It names no columns per station, unlike the
// press section; only the interview day column "iday" is given, and DemoWave() fills it.
std::string RadioSection()
{
    std::string s = "def radio\r\n"
                    "  hook = listening; dayColumn = iday;\r\n";
    AppendRegions(s, "  ");
    s += "  def places\r\n"
         "    def place id = home; name = \"<PLK>dom<ENU>home\"; end;\r\n"
         "    def place id = work; name = \"<PLK>praca<ENU>work\"; end;\r\n"
         "    def place id = car; name = \"<PLK>samochód<ENU>car\"; end;\r\n"
         "    def place id = other; name = \"<PLK>inne miejsce<ENU>elsewhere\"; end;\r\n"
         "  end;\r\n"
         "  def sources\r\n"
         "    def source id = rso; name = \"<PLK>fale radiowe<ENU>radio aerial\"; end;\r\n"
         "    def source id = web; name = \"Internet\"; end;\r\n"
         "    def source id = sat; name = \"<PLK>satelita<ENU>satellite\"; end;\r\n"
         "    def source id = cab; name = \"<PLK>telewizja kablowa<ENU>cable TV\"; end;\r\n"
         "  end;\r\n"
         "  def indicators\r\n"
         "    def indicator id = spo; name = \"<PLK>Znajomość spontaniczna<ENU>Spontaneous awareness\"; end;\r\n"
         "    def indicator id = awa; name = \"<PLK>Znajomość wspomagana<ENU>Aided awareness\"; end;\r\n"
         "    def indicator id = week; name = \"<PLK>Słuchanie w ostatnim tygodniu<ENU>Listened last week\"; end;\r\n"
         "    def indicator id = day; name = \"<PLK>Słuchanie wczoraj<ENU>Listened yesterday\"; end;\r\n"
         "    def indicator id = qs; name = \"<PLK>Słuchanie w kwadransach<ENU>Listening by quarter-hours\"; end;\r\n"
         "    def indicator id = share; name = \"<PLK>Udział w czasie słuchania<ENU>Share of listening\"; end;\r\n"
         "    def indicator id = meanTime; name = \"<PLK>Średni czas słuchania<ENU>Mean listening time\"; end;\r\n"
         "    def indicator id = avgQ; name = \"<PLK>Średni kwadrans<ENU>Average quarter-hour\"; end;\r\n"
         "  end;\r\n";
    // Tells whether the previous station was local, so that the module header is written just
    // once, before the first local station.
    bool inModule = false;
    for (const TDemoStation& st : DemoStations()) {
        const bool local = *st.Module != '\0';
        if (local && !inModule)
            s += std::string("  def module\r\n    id = ") + st.Module +
                 "; name = \"<PLK>Stacje lokalne<ENU>Local stations\";\r\n";
        inModule = local;
        s += std::string(local ? "    " : "  ") + "def station id = " + st.ID + "; name = \"" +
             st.Name + "\"; regions = " + st.Regions + "; end;\r\n";
    }
    // Closes the local module after the last station; without local stations there is nothing to
    // close.
    if (inModule)
        s += "  end;\r\n";
    s += "end;\r\n";
    return s;
}

// Composes the television section. Modules open and close as the channel table moves from "public"
// to "commercial" and then to the channels without a module, which stand at the top level.
std::string TVSection()
{
    // The columns are given as column and record set, such as tvst.tvpanel, because the diary is a
    // record set of its own. The four names before the dot are the keys DemoWave() fills.
    std::string s = "def tv\r\n"
                    "  stationsCol = tvst.tvpanel; minutesCol = tvmin.tvpanel;"
                    " daysCol = tvday.tvpanel; qsCol = tvq.tvpanel;\r\n"
                    "  def indicators\r\n"
                    "    def indicator id = amr; name = \"AMR\"; end;\r\n"
                    "    def indicator id = atv; name = \"<PLK>Średni czas oglądania<ENU>Average time viewed\"; end;\r\n"
                    "    def indicator id = shr; name = \"<PLK>Udział w oglądaniu<ENU>Share of viewing\"; end;\r\n"
                    "    def indicator id = rch; name = \"<PLK>Zasięg<ENU>Reach\"; end;\r\n"
                    "  end;\r\n";
    std::string module;
    for (const TDemoChannel& c : DemoChannels()) {
        // The comparison is by text, since module is a string. On a change the old module is
        // closed first, if there was one, and a new one is opened unless the channel has none.
        if (module != c.Module) {
            if (!module.empty())
                s += "  end;\r\n";
            module = c.Module;
            if (!module.empty())
                s += "  def module\r\n    id = " + module + "; name = \"" +
                     (module == "public" ? "<PLK>Publiczne<ENU>Public"
                                         : "<PLK>Komercyjne<ENU>Commercial") +
                     "\";\r\n";
        }
        s += std::string(module.empty() ? "  " : "    ") + "def station id = " + c.ID +
             "; code = " + std::to_string(c.Code) + "; name = \"" + c.Name + "\"; end;\r\n";
    }
    // With the present table the last channel has no module, so nothing is written here; the test
    // matters when a table ends inside a module.
    if (!module.empty())
        s += "  end;\r\n";
    s += "end;\r\n";
    return s;
}

// ---------------------------------------------------------------------------------------
// Data

// The columns of one data block, all sized to the block's records when added.
class TDemoColumns {
public:
    explicit TDemoColumns(int count) : Count_(count) {}
    // The returned reference stays valid while more columns are added, because a std::map does not
    // move its elements. DemoWave() depends on this and keeps references and pointers to well over
    // a hundred columns. Adding a name again resets the existing column and returns the same
    // vector.
    std::vector<double>& Add(const std::string& name, double initial)
    {
        std::vector<double>& column = Columns_[name];
        column.assign(static_cast<std::size_t>(Count_), initial);
        return column;
    }
    const std::map<std::string, std::vector<double>>& Columns() const { return Columns_; }

private:
    int Count_;
    std::map<std::string, std::vector<double>> Columns_;
};

// The weights by quarter-hour (index q - 1, quarter 1 starting at midnight) of a profile
// given per hour of the day.
std::vector<double> QuarterProfile(const std::array<double, 24>& byHour)
{
    // The values are relative weights for TDraws::Pick(), which scales them by their total, so a
    // profile can be edited hour by hour without balancing the sum.
    std::vector<double> profile(MUZQuarterCount);
    for (int i = 0; i < MUZQuarterCount; ++i)
        profile[static_cast<std::size_t>(i)] = byHour[static_cast<std::size_t>(i / 4)];
    return profile;
}

// Radio tunes in with the morning: a peak at 7-9 on working days, later and flatter at the
// weekend. Television peaks in the evening.
const std::vector<double>& RadioProfile(bool weekend)
{
    // Both profiles are made on the first call, whichever is asked for, and are then reused for
    // each session drawn.
    static const std::vector<double> workday = QuarterProfile(
        {0.3, 0.2, 0.15, 0.15, 0.3, 1.5, 6, 9, 8, 6, 5, 5, 5, 4.5, 4.5, 4.5, 4.5, 4, 3, 2, 1.5, 1, 0.7, 0.5});
    static const std::vector<double> weekendDay = QuarterProfile(
        {0.4, 0.3, 0.2, 0.15, 0.2, 0.5, 2, 4, 6, 7, 7, 6.5, 6, 5, 4.5, 4, 4, 3.5, 3, 2, 1.5, 1.2, 0.9, 0.6});
    return weekend ? weekendDay : workday;
}

const std::vector<double>& TVProfile()
{
    static const std::vector<double> profile = QuarterProfile(
        {0.8, 0.3, 0.1, 0.1, 0.1, 0.2, 0.8, 1, 1, 1, 1, 1, 1.2, 1.3, 1.4, 1.6, 2, 3, 4.5, 7, 9, 8, 5, 2.5});
    return profile;
}

// Where a listener is in the given hour: 1 home, 2 work, 3 car, 4 elsewhere.
int PlaceAt(TDraws& draws, int hour, bool working)
{
    // Turns the weight of "work" to 0 for those who do not work, while the other places keep their
    // proportions. Between 9 and 16 a working listener is at home with 0.3 of 1.0, another with
    // 0.3 of 0.5, or 60%.
    const double work = working ? 1.0 : 0.0;
    if (hour >= 6 && hour < 9)
        return draws.Pick({0.5, 0.05 * work, 0.35, 0.1}) + 1;
    if (hour >= 9 && hour < 16)
        return draws.Pick({0.3, 0.5 * work, 0.1, 0.1}) + 1;
    if (hour >= 16 && hour < 19)
        return draws.Pick({0.5, 0.05 * work, 0.35, 0.1}) + 1;
    // The 0.0 keeps "car" and "elsewhere" at positions 2 and 3, so that adding 1 still gives their
    // codes. Each branch takes exactly one draw, so the hour does not change how far the generator
    // moves on.
    return draws.Pick({0.85, 0.0, 0.05, 0.1}) + 1;
}

// What one wave yields: a respondent block of fixed length and a diary block as long as the
// viewing drawn. DemoSurveyData() moves each into its own record set.
struct TDemoWave {
    TRecsetBlockData Resp;
    TRecsetBlockData TV;
};

// Column names of the radio data, lower-cased as the survey file stores them.
std::string RadioColumn(const std::string& prefix, const std::string& suffix)
{
    // "R01" and "SPO" give "r01__spo". The conversion goes through unsigned char because
    // std::tolower() is undefined for negative values.
    std::string name = prefix + "__" + suffix;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// Draws one wave in two stages: first it adds the columns with their default values, then it goes
// through the respondents and overwrites what applies to them. The defaults therefore carry
// meaning, as an early "continue" leaves them in place. The function advances the shared
// generator, so the waves must be made in a fixed order.
TDemoWave DemoWave(TDraws& draws, const std::string& waveID, int firstId, int count,
                   double weightBase)
{
    // With a count of 0 the columns are added but empty, the respondent loop does not run, and
    // both blocks are made without records.
    TDemoColumns cols(count);
    auto& respid = cols.Add("respid", 0);
    auto& sex = cols.Add("sex", 0);
    auto& age = cols.Add("age", 0);
    auto& region = cols.Add("region", 0);
    auto& educ = cols.Add("educ", 0);
    auto& weight = cols.Add("weight", 0);
    auto& tvhours = cols.Add("tvhours", 0);
    auto& alfa = cols.Add("rate_alfa", 0);
    auto& beta = cols.Add("rate_beta", 0);
    auto& gamma = cols.Add("rate_gamma", 0);
    auto& iday = cols.Add("iday", 0);

    // Press columns.
    const auto& titles = DemoTitles();
    const std::size_t titleCount = titles.size();
    // Stays missing for a respondent who names no title spontaneously.
    auto& tom = cols.Add("tom", MUZColMissingValue);
    std::vector<std::vector<double>*> spo;
    for (std::size_t k = 1; k <= 3; ++k)
        spo.push_back(&cols.Add("spo_" + std::to_string(k), MUZColMissingValue));
    std::vector<std::vector<double>*> rr, ar;
    std::vector<std::array<std::vector<double>*, QORDayCount>> rdw(titleCount);
    std::vector<std::array<std::vector<double>*, QORDayCount>> ard(titleCount);
    for (std::size_t t = 0; t < titleCount; ++t) {
        const std::string id = titles[t].ID;
        // A respondent who does not know the title is skipped later, so the default has to be the
        // answer "does not read" and not 0, which is no answer code. The probability beside it
        // starts at the matching 0.
        rr.push_back(&cols.Add("rr_" + id, DemoNotRead));
        ar.push_back(&cols.Add("ar_" + id, 0));
        // Days without an issue get a null pointer and no column. The loop over the respondents
        // tests that pointer instead of the mask.
        for (int d = 0; d < QORDayCount; ++d)
            rdw[t][static_cast<std::size_t>(d)] =
                (titles[t].DayMask & (1u << d))
                    ? &cols.Add("rdw_" + std::string(QORDayKeywords[d]) + "_" + id, 0)
                    : nullptr;
        // Uses the same mask as the loop above, so a title and day with an "rdw_" column also has
        // an "ard_" column. The respondent loop tests the first pointer and then uses both.
        for (int d = 0; d < QORDayCount; ++d)
            ard[t][static_cast<std::size_t>(d)] =
                (titles[t].DayMask & (1u << d))
                    ? &cols.Add("ard_" + std::string(QORDayKeywords[d]) + "_" + id, 0)
                    : nullptr;
    }

    // Radio columns: per station the summary flags, the minutes and the quarter-hours; per
    // quarter-hour the totals.
    const auto& stations = DemoStations();
    const std::size_t stationCount = stations.size();
    struct TStationCols {
        std::vector<double>*Spo, *Awa, *Wee, *Day, *Min, *Web, *Cab, *Sat;
        // Indexed by quarter-hour minus 1, in the order of quarterCodes: element 0 belongs to the
        // quarter that starts at midnight.
        std::vector<std::vector<double>*> Qs;
    };
    std::vector<TStationCols> stationCols(stationCount);
    std::vector<std::string> quarterCodes;
    for (int q = 1; q <= MUZQuarterCount; ++q)
        quarterCodes.push_back(FormatQuarterCode(q));
    for (std::size_t s = 0; s < stationCount; ++s) {
        // Takes the two digits after the "r": "r04" gives "R04". Station ids must therefore be one
        // letter and two digits, and "r00" is not available, because that prefix holds the totals
        // below.
        const std::string prefix = "R" + std::string(stations[s].ID).substr(1, 2);
        TStationCols& c = stationCols[s];
        c.Spo = &cols.Add(RadioColumn(prefix, "SPO"), 0);
        c.Awa = &cols.Add(RadioColumn(prefix, "AWA"), 0);
        c.Wee = &cols.Add(RadioColumn(prefix, "WEE"), 0);
        c.Day = &cols.Add(RadioColumn(prefix, "DAY"), 0);
        c.Min = &cols.Add(RadioColumn(prefix, "MIN"), 0);
        c.Web = &cols.Add(RadioColumn(prefix, "WEB"), 0);
        c.Cab = &cols.Add(RadioColumn(prefix, "CAB"), 0);
        c.Sat = &cols.Add(RadioColumn(prefix, "SAT"), 0);
        for (const std::string& code : quarterCodes)
            c.Qs.push_back(&cols.Add(RadioColumn(prefix, code), 0));
    }
    // Four columns per quarter-hour over the stations together: whether the respondent listened at
    // all, where, through which source, and to how many stations.
    std::vector<std::vector<double>*> reachQ, placeQ, sourceQ, countQ;
    for (const std::string& code : quarterCodes) {
        reachQ.push_back(&cols.Add(RadioColumn("R00", code), 0));
        placeQ.push_back(&cols.Add(RadioColumn("RPL", code), 0));
        sourceQ.push_back(&cols.Add(RadioColumn("RSO", code), 0));
        countQ.push_back(&cols.Add(RadioColumn("RNN", code), 0));
    }

    // The television viewing panel, grown record by record.
    std::map<std::string, std::vector<double>> tv;
    // Naming the columns here creates them at once, so the block has all five even if nobody
    // watches. The references stay valid as the vectors grow, and the five must grow together, one
    // value each per record.
    auto& tvResp = tv["respid"];
    auto& tvStation = tv["tvst"];
    auto& tvMinutes = tv["tvmin"];
    auto& tvDay = tv["tvday"];
    auto& tvQuarter = tv["tvq"];
    std::vector<double> channelShares;
    for (const TDemoChannel& c : DemoChannels())
        channelShares.push_back(c.Share);

    // Population shares the weight corrects the sample to (sex by age band).
    const std::vector<double> ageBands = {15, 25, 35, 45, 60, 80};
    // The shares in which the age bands are drawn. The weight divides by them and multiplies by
    // popAge, so the lists need the same length and order; a band with a sample share of 0 would
    // break the division.
    const std::vector<double> sampleAge = {0.14, 0.17, 0.19, 0.24, 0.26};
    const std::vector<double> popAge = {0.15, 0.18, 0.18, 0.23, 0.26};

    for (int i = 0; i < count; ++i) {
        const auto r = static_cast<std::size_t>(i);
        // The second wave starts where the first one ends, so ids do not repeat in the record set.
        // The diary stores the same number.
        respid[r] = firstId + i;
        const int s = draws.Pick({0.47, 0.53});
        sex[r] = s + 1;
        const int band = draws.Pick(sampleAge);
        // Band 3 runs from 45 to 60: a draw of 0.5 gives 45 + floor(7.5) = 52. As a draw stays
        // below 1, the age does not reach the next band.
        const int years = static_cast<int>(ageBands[band] +
                                           std::floor(draws.Uniform() * (ageBands[band + 1] - ageBands[band])));
        age[r] = years;
        const int reg = draws.Pick({0.18, 0.22, 0.2, 0.21, 0.19}) + 1;
        region[r] = reg;
        // About 2% refuse to give their education.
        if (draws.Uniform() < 0.02)
            educ[r] = MUZColMissingValue;
        else
            educ[r] = draws.Pick({0.12 + (years >= 60 ? 0.15 : 0.0), 0.25, 0.35, 0.28}) + 1;
        // Population share over sample share. 0.47 and 0.53 repeat the weights used for drawing
        // the sex above and must change with them.
        const double sexFactor = s == 0 ? 0.485 / 0.47 : 0.515 / 0.53;
        // The last factor spreads the weights by up to 20% around 1. For 20,000 respondents the
        // base is 1550; a man of 15 to 24 with a middle draw gets 1550 * 1.0319 * 1.0714, about
        // 1713.7.
        const double w = weightBase * sexFactor * popAge[band] / sampleAge[band] * (0.8 + 0.4 * draws.Uniform());
        weight[r] = std::round(w * 100.0) / 100.0;
        // The product of two draws leans towards low values, so light viewers outnumber heavy
        // ones. Under 60 the result is 0 to 8 hours, from 60 on at most 10; the limit of 24
        // matches the question's numeric range.
        const double hours = std::min(24.0, std::floor(draws.Uniform() * draws.Uniform() * 9.0 +
                                                       (years >= 60 ? 1.5 : 0.0)));
        tvhours[r] = hours;
        // Ratings: each brand is known to a share of respondents.
        for (auto [column, known, mean] : {std::tuple{&alfa, 0.9, 3.8}, std::tuple{&beta, 0.7, 3.1},
                                           std::tuple{&gamma, 0.45, 2.6}}) {
            // One who does not know the brand takes a single draw here, one who does takes four.
            if (draws.Uniform() >= known) {
                (*column)[r] = MUZColMissingValue;
                continue;
            }
            // Three draws less 1.5, doubled, spread from -3 to 3 with values near 0 the most
            // frequent. For the mean 3.1 and draws adding up to 2.1 the value is 4.3, stored as 4;
            // results beyond the scale are pulled back to 1 or 5.
            const double v = mean + (draws.Uniform() + draws.Uniform() + draws.Uniform() - 1.5) * 2.0;
            (*column)[r] = std::clamp(std::round(v), 1.0, 5.0);
        }
        // The diary day (Monday 1) the radio and television questions ask about.
        const int day = draws.Pick({1, 1, 1, 1, 1, 1, 1}) + 1;
        iday[r] = day;

        // Press: awareness, reading frequency and probability, reading on publication days;
        // the titles named first and spontaneously by their codes.
        std::vector<std::pair<double, int>> known; // (salience, title code)
        // For each title the steps depend on one another: awareness, then frequency, then the
        // probability that belongs to it, then the days and spontaneous naming. One who does not
        // know the title leaves at the first step with the default values.
        for (std::size_t t = 0; t < titleCount; ++t) {
            const TDemoTitle& title = titles[t];
            // Outside its regions a title is still known to a few: the Southern Courier drops from
            // 0.75 to 0.09.
            const double aware = title.Aware * (InRegions(title.RegionCodes, reg) ? 1.0 : 0.12);
            if (draws.Uniform() >= aware)
                continue;
            // A respondent can know a title and not read it, which leaves this value. Otherwise
            // the pick gives codes 1 to 4.
            int frequency = DemoNotRead;
            if (draws.Uniform() < title.Readers)
                frequency = draws.Pick({0.3, 0.3, 0.25, 0.15}) + 1;
            (*rr[t])[r] = frequency;
            const double probability = DemoReadingProbability[frequency];
            (*ar[t])[r] = probability;
            // A day is marked as read with the title's probability, so a reader of every issue
            // gets each publication day and a non-reader none. The "ard_" value follows from that
            // mark without a draw of its own.
            for (int d = 0; d < QORDayCount; ++d)
                if (std::vector<double>* flags = rdw[t][static_cast<std::size_t>(d)]) {
                    (*flags)[r] = draws.Uniform() < probability ? 1 : 0;
                    (*ard[t][static_cast<std::size_t>(d)])[r] = DemoDayProbability(probability, (*flags)[r] != 0);
                }
            // The chance of naming a title rises from 0.3 for non-readers to 0.9 for readers of
            // every issue. Salience adds a random part to the probability, so regular readers
            // tend, but are not bound, to name their title first.
            if (draws.Uniform() < 0.3 + 0.6 * probability)
                known.emplace_back(probability + draws.Uniform() * 0.5, title.Code);
        }
        // Sorts the most salient first; equal values would be ordered by the higher title code.
        // The first entry then goes to both "tom" and "spo_1", so the two columns agree.
        std::sort(known.begin(), known.end(), std::greater<>());
        if (!known.empty())
            tom[r] = known.front().second;
        // Stores no more than the three places there are. With fewer titles named the remaining
        // columns keep the missing value.
        for (std::size_t k = 0; k < known.size() && k < spo.size(); ++k)
            (*spo[k])[r] = known[k].second;

        // Radio: awareness, last week's and yesterday's listening per station; yesterday's
        // listeners get one to three sessions whose starts follow the day's profile.
        const bool weekend = day >= 6;
        const bool working = years < 65 && draws.Uniform() < 0.7;
        // These three start from 0 for each respondent and gather over the stations. A
        // quarter-hour without listening therefore ends with 0 in its place, source and count
        // columns.
        std::array<int, MUZQuarterCount> listeners{};
        std::array<int, MUZQuarterCount> place{};
        std::array<int, MUZQuarterCount> source{};
        for (std::size_t st = 0; st < stationCount; ++st) {
            const TDemoStation& station = stations[st];
            TStationCols& c = stationCols[st];
            // The flags narrow step by step: yesterday's listeners are among last week's, and
            // those are among the aware. Outside its regions a station can be known but not
            // listened to. Since && stops at the first false, a failed step also takes no draw.
            const bool heard = InRegions(station.RegionCodes, reg);
            const bool awa = draws.Uniform() < (heard ? station.Aware : 0.04);
            const bool spontaneous = awa && draws.Uniform() < 0.55;
            const bool week = awa && heard && draws.Uniform() < station.Weekly;
            const bool yesterday = week && draws.Uniform() < 0.7;
            (*c.Awa)[r] = awa;
            (*c.Spo)[r] = spontaneous;
            (*c.Wee)[r] = week;
            (*c.Day)[r] = yesterday;
            // The minutes, source flags and quarter-hours of this station stay at 0.
            if (!yesterday)
                continue;
            int quarters = 0;
            const int sessions = draws.Pick({0.5, 0.35, 0.15}) + 1;
            for (int k = 0; k < sessions; ++k) {
                // An index from 0, so the start can be used directly for the Qs columns and the
                // arrays above.
                const int start = draws.Pick(RadioProfile(weekend));
                // From 3 to 14 quarter-hours, that is 45 minutes to three and a half hours.
                const int length = 3 + static_cast<int>(draws.Uniform() * 12);
                // 1 aerial, 2 Internet, 3 cable, 4 satellite, as the source questions code them.
                const int via = draws.Pick({0.8, 0.12, 0.03, 0.05}) + 1;
                // The aerial has no flag of its own. The flags add up over the sessions, so one
                // respondent can have several for a station.
                if (via == 2)
                    (*c.Web)[r] = 1;
                else if (via == 3)
                    (*c.Cab)[r] = 1;
                else if (via == 4)
                    (*c.Sat)[r] = 1;
                // A session that would run past midnight is cut off at the end of the day and does
                // not go on in the early hours.
                for (int q = start; q < std::min(start + length, MUZQuarterCount); ++q) {
                    double& flag = (*c.Qs[static_cast<std::size_t>(q)])[r];
                    // Sessions of one station may overlap. A quarter already marked is skipped, so
                    // the minutes count it once: sessions over quarters 10 to 13 and 12 to 15 give
                    // 6 quarters, or 90 minutes.
                    if (flag != 0)
                        continue;
                    flag = 1;
                    ++quarters;
                    // The first station heard in a quarter-hour settles the place and the source;
                    // later ones only raise the count. The respondent thus has one place at a
                    // time, and the place is drawn once per quarter.
                    if (listeners[static_cast<std::size_t>(q)]++ == 0) {
                        place[static_cast<std::size_t>(q)] =
                            draws.Uniform() < 0.01 ? 8 : PlaceAt(draws, q / 4, working);
                        source[static_cast<std::size_t>(q)] = via;
                    }
                }
            }
            (*c.Min)[r] = quarters * 15;
        }
        // Written after the stations are done, when the counts are final. Two stations in the same
        // quarter give a reach of 1 and a count of 2.
        for (std::size_t q = 0; q < MUZQuarterCount; ++q) {
            (*reachQ[q])[r] = listeners[q] > 0 ? 1 : 0;
            (*countQ[q])[r] = listeners[q];
            (*placeQ[q])[r] = place[q];
            (*sourceQ[q])[r] = source[q];
        }

        // Television: about as many quarter-hours on the diary day as the hours a day the
        // respondent says, in sessions that follow the evening peak; one record per quarter.
        const int wanted = std::min(MUZQuarterCount,
                                    static_cast<int>(std::round(hours * 4 * (0.7 + 0.6 * draws.Uniform()))));
        // Filled first and turned into records afterwards, so that sessions drawn in any order
        // cannot give two records for the same quarter-hour. Zero means not watched.
        std::array<int, MUZQuarterCount> channel{};
        std::array<int, MUZQuarterCount> minutes{};
        // The target above varies by 30% either way: 3 hours are 12 quarters, and the draw makes
        // that 8 to 16. Someone with 0 hours has a target of 0 and gets no diary records.
        int watched = 0;
        // The limit on tries ends the loop for heavy viewers, whose new sessions fall more and
        // more on quarters already taken. They may stay below their target.
        for (int tries = 0; watched < wanted && tries < 40; ++tries) {
            const int start = draws.Pick(TVProfile());
            const int length = 2 + static_cast<int>(draws.Uniform() * 8);
            const int code = DemoChannels()[static_cast<std::size_t>(draws.Pick(channelShares))].Code;
            // Stops at the end of the day or as soon as the target is met, so the last session may
            // be cut short.
            for (int q = start; q < std::min(start + length, MUZQuarterCount) && watched < wanted; ++q) {
                // The channel that took the quarter first keeps it. If this happens at the start
                // of a session, its first free quarter counts the full 15 minutes, as the shorter
                // time is given just to the starting one.
                if (channel[static_cast<std::size_t>(q)] != 0)
                    continue;
                channel[static_cast<std::size_t>(q)] = code;
                // Sessions seldom start on the quarter.
                minutes[static_cast<std::size_t>(q)] =
                    q == start ? 5 + static_cast<int>(draws.Uniform() * 11) : 15;
                ++watched;
            }
        }
        // Writes the records in the order of the day. One push per column in each pass keeps the
        // five vectors at the same length.
        for (int q = 0; q < MUZQuarterCount; ++q) {
            if (channel[static_cast<std::size_t>(q)] == 0)
                continue;
            // The respondent's own id, by which the definition joins the diary to the respondents.
            tvResp.push_back(firstId + i);
            tvStation.push_back(channel[static_cast<std::size_t>(q)]);
            tvMinutes.push_back(minutes[static_cast<std::size_t>(q)]);
            tvDay.push_back(day);
            // Quarter-hours are numbered from 1 in the data and from 0 in the arrays.
            tvQuarter.push_back(q + 1);
        }
    }
    // Both blocks carry the wave's id, which has to be one of those in the definition's waves
    // section. The diary's record count comes from the data, as it is not known beforehand.
    TDemoWave wave;
    wave.Resp = MakeRecsetBlock(waveID, count, cols.Columns());
    wave.TV = MakeRecsetBlock(waveID, static_cast<std::int32_t>(tvResp.size()), tv);
    return wave;
}

} // namespace

// The fixed definition with the reading-day questions before the radio module.
std::string DemoDataSection()
{
    std::string text = DemoFixedDefinition;
    // Must match the fixed definition letter for letter, including the two spaces. If it were not
    // found, the insertion position would be past the end and insert() would throw
    // std::out_of_range.
    const std::string radioModule = "  def module id = listening;";
    text.insert(text.find(radioModule), ReadingDayQuestions());
    return text;
}

// Puts the sections behind one another with the data section first, which holds the modules that
// the press and radio hooks name.
std::string DemoSurveyDefinition()
{
    return std::string("// QOR demo survey: synthetic data for trying the program out.\r\n") +
           DemoDataSection() + PressSection() + RadioSection() + TVSection();
}

// Makes the whole survey for the given counts; equal counts give equal data, because the seed is
// fixed. A count of 0 is allowed and leaves that wave with empty blocks, a negative one throws
// before anything is made.
TSurveyFileData DemoSurveyData(int wave1Count, int wave2Count)
{
    if (wave1Count < 0 || wave2Count < 0)
        throw std::invalid_argument("the demo survey needs respondent counts of 0 or more");
    TSurveyFileData data;
    data.Version = MURSurveyFileVersion;
    data.LeadingString = "QOR demo";
    data.TrailingString = "";
    // The half added to the day number stands for noon.
    data.Date = EncodeDate(2024, 12, 20) + 0.5;
    data.DefinitionText = DemoSurveyDefinition();

    TDraws draws(20241220u);
    // People per respondent over both waves together, so that the weights of the two add up to
    // about 31 million, the population in the definition. The lower limit of 1 avoids dividing by
    // 0 when both counts are 0.
    const double weightBase = 31000000.0 / std::max(1, wave1Count + wave2Count);
    TRecsetData resp;
    // This name and "tvpanel" below are the record set ids of the definition, under which the
    // columns are looked up.
    resp.Name = "resp";
    TRecsetData tv;
    tv.Name = "tvpanel";
    // The first wave has to be drawn before the second, since both take from the same generator.
    // Swapping the calls would change the data of both.
    TDemoWave wave = DemoWave(draws, "w1", 1, wave1Count, weightBase);
    resp.Blocks.push_back(std::move(wave.Resp));
    tv.Blocks.push_back(std::move(wave.TV));
    // Ids go on after the first wave: with 10,000 respondents there, this one starts at 10,001.
    // The variable may be used again, as the assignment replaces both blocks moved out of it.
    wave = DemoWave(draws, "w2", 1 + wave1Count, wave2Count, weightBase);
    resp.Blocks.push_back(std::move(wave.Resp));
    tv.Blocks.push_back(std::move(wave.TV));
    data.Recsets.push_back(std::move(resp));
    data.Recsets.push_back(std::move(tv));
    return data;
}

std::pair<int, int> DemoSurveyWaves(int respondents)
{
    // The multiplication is done in 64 bits, because respondents times a wave size can exceed an
    // int.
    const auto wave1 = static_cast<int>(static_cast<long long>(respondents) * DemoSurveyWave1 /
                                        (DemoSurveyWave1 + DemoSurveyWave2));
    // The division above rounds down, and the second wave takes the rest, so the two add up to the
    // number asked for. If the waves were of equal size, 5 respondents would become 2 and 3.
    return {wave1, respondents - wave1};
}

// Title ids are those of DemoTitles(), and the masks use the same bits, with Monday as bit 0.
// Where the price depends on the day, the masks of a title do not overlap and together give its
// publication days: 0x1F and 0x20 make the 0x3F of "gaz". Titles with a single price have 0.
const std::vector<TDemoPressPrice>& DemoPressPrices()
{
    static const std::vector<TDemoPressPrice> prices = {
        {"gaz", "Page, Mon-Fri", 0x1F, 24000},
        {"gaz", "Page, Saturday", 0x20, 31000},
        {"kur", "Page, Mon-Thu", 0x0F, 14500},
        {"kur", "Page, Friday", 0x10, 17500},
        {"spt", "Page", 0, 9800},
        {"tyg", "Page", 0, 21000},
        {"dom", "Page", 0, 16500},
        {"tvt", "Page", 0, 26000}};
    return prices;
}
