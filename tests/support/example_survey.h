/*
 * Supplies one fixed definition text in two forms: whole, with each line end turned into CR LF, or
 * a single top-level block cut out for a reader that starts behind the block's name. Both
 * functions read the same constant and build a new string at each call, so callers share no
 * changeable state and may call them in either order. The cutting is plain text search, not
 * parsing: it relies on how the definition is laid out, with the outer blocks at the left margin
 * and their contents indented.
 */
#pragma once
// The example survey definition shared by the data kit's tests: every header block and every
// section, with bilingual texts, nested information pages, two record sets, weights, waves,
// a question tree with a grid question, and the press, radio and television sections.
//
// ExampleSurveyDefinition() answers the text with CR LF line ends, as definition files are
// written.
#include <string>

// The raw literal keeps quotes and line breaks as written and ends only at the closing delimiter
// with QOR. From the survey block on, each outer block must open with "def" and its name alone on
// an unindented line and close with an unindented "end;", while nested lines stay indented, or
// ExampleSectionBody cuts in the wrong place. Some identifiers recur and should be renamed
// together: "hook = media" in press and radio matches the module in data, the suffix of the tv
// columns matches the record set tvpanel, and "groups = pub1" matches a group in press.
inline constexpr const char* ExampleSurveyDefinitionLines = R"QOR(def environ languages = plk, enu; end;
def survey
  namespace = samples; id = mediademo;
  name = "<PLK>Badanie demo<ENU>Demo survey";
  owner = "<PLK>Właściciel<ENU>Data owner";
  wizards = general, radio, press, tv;
  demo = 1; excludeSysMis = 1; hideRowsCols = base; fixedRecordsets = 0;
  stdStats = cntW, pct; advStats = cntA, index, est, mean, ind;
  def infopage name = "<PLK>O badaniu<ENU>About"; text = <<<PLK>Dane fikcyjne.<ENU>Fictitious data.>>; end;
  def infopage
    name = "<PLK>Metodologia<ENU>Methodology";
    def infopage name = "<PLK>Próba<ENU>Sample"; text = "<PLK>Losowa.<ENU>Random."; openInNewWindow = 0; end;
  end;
end;
def recordset
  id = resp; name = "<PLK>Respondenci<ENU>Respondents"; nick = "<PLK>Resp.<ENU>Resp.";
  info = <<<PLK>Rekord na respondenta.<ENU>One record per respondent.>>;
  def files colSpecFormat = simple; colSpec = "resp.col"; dataFile = "resp.dat"; end;
end;
def recordset
  id = tvpanel; name = "<PLK>Oglądanie TV<ENU>TV viewing"; join = respid; hidden = 0; stats = cnt, pct;
  def files colSpec = "tvpanel.col"; dataFile = "tvpanel.dat"; end;
end;
def weights
  noWeight = 1; population = 30000000;
  def weight id = wpop; name = "<PLK>Waga<ENU>Weight"; column = weight; population = 30000000; end;
end;
def waves
  name = "<PLK>Fale 2023<ENU>Waves 2023";
  def wave id = w1; name = "<PLK>Fala 1<ENU>Wave 1"; dateStart = 2023/1/2; dateEnd = 2023/6/30; end;
  def wave id = w2; name = "<PLK>Fala 2<ENU>Wave 2"; dateStart = 2023/7/1; dateEnd = 2023/12/31; end;
end;
def data
  def module
    id = demog; name = "<PLK>Demografia<ENU>Demography";
    def question
      id = sex; name = "<PLK>Płeć<ENU>Sex"; scale = nominal;
      def responseList
        column = sex;
        def response id = male; name = "<PLK>mężczyzna<ENU>male"; code = 1; end;
        def response id = female; name = "<PLK>kobieta<ENU>female"; code = 2; end;
      end;
    end;
    def question
      id = age; name = "<PLK>Wiek<ENU>Age";
      def responseList
        column = age;
        def response id = a15_24; name = "15-24"; range = 15 : 24; end;
        def response id = a25_44; name = "25-44"; range = 25 : 44; end;
        def response id = a45p; name = "45+"; range = 45 : max; end;
        def response id = refused; name = "<PLK>odmowa<ENU>refused"; code = 99; attr = noMean; end;
      end;
    end;
    def question
      id = hhsize; name = "<PLK>Gospodarstwo<ENU>Household size";
      def response id = persons; name = "<PLK>osoby<ENU>persons"; column = hhsize; numeric = 1 : 10; end;
    end;
  end;
  def question
    id = q5; name = "<PLK>Ocena marek<ENU>Brand rating"; scale = ordinal;
    def responseGrid
      columnMask = "q5_*";
      def responseAxis
        id = brand; name = "<PLK>Marka<ENU>Brand";
        def response id = a; name = "A"; columnText = "a"; end;
        def response id = b; name = "B"; columnText = "b"; end;
      end;
      def responseAxis
        id = rating; name = "<PLK>Ocena<ENU>Rating";
        def response id = good; name = "<PLK>dobra<ENU>good"; code = 1; end;
        def response id = poor; name = "<PLK>słaba<ENU>poor"; code = 2; end;
      end;
    end;
  end;
  def module id = media; name = "<PLK>Media<ENU>Media"; end;
end;
def press
  hook = media; distributionData = 0;
  def regions
    def region id = north; name = "<PLK>Północ<ENU>North"; end;
    def region id = south; name = "<PLK>Południe<ENU>South"; end;
  end;
  def groups
    name = "<PLK>Wydawcy<ENU>Publishers";
    def group id = pub1; name = "<PLK>Wydawca 1<ENU>Publisher 1"; end;
  end;
  def indicators
    def indicator id = tom; name = "<PLK>Znajomość<ENU>Awareness"; columnList = tom1, tom2; end;
    def indicator id = ar; name = "<PLK>Czytelnictwo<ENU>Readership"; columnPrefix = ar_; end;
    def indicator
      id = rdw; name = "<PLK>Czytanie wg dni<ENU>Reading by weekday";
      def responseList
        code = 1;
        def response id = mon; name = "<PLK>pon.<ENU>Mon"; columnMask = "rdw_mon_*"; end;
        def response id = sat; name = "<PLK>sob.<ENU>Sat"; columnMask = "rdw_sat_*"; end;
      end;
    end;
  end;
  def module
    id = dailies; name = "<PLK>Dzienniki<ENU>Dailies";
    def title
      id = t01; name = "<PLK>Dziennik A<ENU>Daily A"; file = "t01.xls";
      code = 1; regions = all; groups = pub1; days = mon:sat;
    end;
  end;
  def title id = t02; name = "<PLK>Tygodnik B<ENU>Weekly B"; code = 2; regions = north; groups = all; days = sat; end;
end;
def radio
  hook = media; dayColumn = iday;
  def regions def region id = north; name = "<PLK>Północ<ENU>North"; end; end;
  def places
    def place id = home; name = "<PLK>dom<ENU>home"; end;
    def place id = work; name = "<PLK>praca<ENU>work"; end;
    def place id = car; name = "<PLK>samochód<ENU>car"; end;
    def place id = other; name = "<PLK>inne<ENU>other"; end;
  end;
  def sources
    def source id = rso; name = "<PLK>eter<ENU>aerial"; end;
    def source id = web; name = "Internet"; end;
    def source id = sat; name = "<PLK>satelita<ENU>satellite"; end;
    def source id = cab; name = "<PLK>kabel<ENU>cable"; end;
  end;
  def indicators
    def indicator id = spo; name = "<PLK>Wczoraj<ENU>Yesterday"; end;
    def indicator id = qs; name = "<PLK>Kwadranse<ENU>Quarter-hours"; end;
    def indicator id = share; name = "<PLK>Udział<ENU>Share"; end;
    def indicator id = avgQ; name = "<PLK>Średni kwadrans<ENU>Avg quarter-hour"; end;
  end;
  def station id = r01; name = "<PLK>Radio Jeden<ENU>Radio One"; regions = all; end;
  def module
    id = local; name = "<PLK>Lokalne<ENU>Local";
    def station id = r02; name = "<PLK>Radio Dwa<ENU>Radio Two"; regions = north; end;
  end;
end;
def tv
  stationsCol = tvst.tvpanel; minutesCol = tvmin.tvpanel; daysCol = tvday.tvpanel; qsCol = tvq.tvpanel;
  def indicators
    def indicator id = amr; name = "AMR"; end;
    def indicator id = shr; name = "<PLK>Udział<ENU>Share"; end;
    def indicator id = rch; name = "<PLK>Zasięg<ENU>Reach"; end;
    def indicator id = atv; name = "<PLK>Średni czas<ENU>Avg time"; end;
  end;
  def station id = tv1; code = 1; name = "<PLK>Kanał 1<ENU>Channel 1"; end;
  def module
    id = cable; name = "<PLK>Kablowe<ENU>Cable";
    def station id = tv2; code = 2; name = "<PLK>Kanał 2<ENU>Channel 2"; end;
  end;
end;
)QOR";

// The example with CR LF line ends.
inline std::string ExampleSurveyDefinition()
{
    std::string text;
    // The walk stops at the terminating zero, so a zero character put into the definition would
    // cut the result short there.
    for (const char* p = ExampleSurveyDefinitionLines; *p; ++p) {
        // The CR goes in just before the LF is copied, so "end;\ndef" becomes "end;\r\ndef". This
        // expects bare LF in the constant, which a raw literal gives; a CR already there would be
        // doubled.
        if (*p == '\n')
            text += '\r';
        text += *p;
    }
    return text;
}

// The body of a top-level block of the example ("data", "press", ...): the text after
// "def <name>" up to and including its closing "end;", with LF line ends. Empty when the
// example has no such block.
inline std::string ExampleSectionBody(const std::string& name)
{
    const std::string text = ExampleSurveyDefinitionLines;
    // The line end in front keeps indented blocks out, and the one behind demands the whole name:
    // "weight" finds nothing, as "def weights" goes on with an "s" and the nested "def weight" is
    // indented. The environ block, which opens the text and holds its contents on the same line,
    // does not match this pattern.
    const std::string head = "\ndef " + name + "\n";
    // The first match counts, so "recordset" gives the block of resp and not that of tvpanel.
    const size_t start = text.find(head);
    if (start == std::string::npos)
        return {};
    // For "tv" the head has 8 characters, so the body begins 7 behind the match, on the line end
    // that closes "def tv". Keeping it also lets the search below find an "end;" that follows
    // directly, as in a block without contents.
    const size_t bodyStart = start + head.size() - 1; // keep the line end after the name
    // Nested blocks end in an indented "end;", which has blanks between the line end and the word,
    // so the first match is the end of the block itself.
    const size_t end = text.find("\nend;\n", bodyStart);
    // The 6 is the length of "\nend;\n", so the closing line and its line end belong to the body.
    // With no such line the rest of the text is taken; the test for npos comes first because
    // adding 6 to it would wrap round to a small number.
    return text.substr(bodyStart, end == std::string::npos ? std::string::npos : end + 6 - bodyStart);
}
