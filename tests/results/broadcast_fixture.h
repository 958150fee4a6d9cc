#pragma once
// A small survey with radio and television data for the pass tests. Respondents 1..4 in wave 1
// (2024-01-01, a Monday, to 2024-01-14) and 5..6 in wave 2 (2024-01-15 to 2024-01-21), weights
// 1, 2, 1, 3, 1, 2; interview days Mon, Sat, Tue, Wed, Sat, Sun.
//
// Radio (quarter-hours 1..4 coded 240..243; every other quarter-hour column holds 0):
//   respondent 1: r01 and r02 in Q1 (2 stations, at home, aerial), r01 in Q2 (car, cable);
//   respondent 2: r01 in Q1 and Q2 (car, satellite);
//   respondent 3: r02 in Q3 (work, Internet);
//   respondent 5: r01 in Q1 (home, aerial); wave 2's block lacks the column r02__240.
// Summary columns: r01__day 1 for respondents 1, 2, 5; r01__awa 1 for 1, 2, 3, 6.
// Television (panel "tvpanel" joined by respid; station tv1 has code 1, tv2 code 300):
//   respondent 1: tv1 30 min Mon Q80, tv2 15 min Mon Q81;
//   respondent 2: tv1 10 min Sat Q2;
//   respondent 3: tv2 20 min Tue Q90;
//   respondent 5: tv1 15 min Sat Q80, a missing station 15 min Sat Q81.
#include "datakit/media/quarter_hours.h"
#include "datakit/undefined_values.h"
#include "parameters/survey_fixture.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

inline std::string BroadcastDefinition()
{
    return "def environ languages = plk, enu; end;\r\n"
           "def survey namespace = tests; id = broadcast; name = \"Broadcast\"; wizards = radio, tv; end;\r\n"
           "def recordset id = resp; name = \"Respondents\";\r\n"
           "  def files colSpec = \"r.col\"; dataFile = \"r.dat\"; end; end;\r\n"
           "def recordset id = tvpanel; name = \"Viewing\"; join = respid;\r\n"
           "  def files colSpec = \"t.col\"; dataFile = \"t.dat\"; end; end;\r\n"
           "def weights\r\n"
           "  noWeight = 1; population = 1000;\r\n"
           "  def weight id = wpop; name = \"Weight\"; column = weight; population = 1000; end;\r\n"
           "end;\r\n"
           "def waves\r\n"
           "  def wave id = w1; name = \"W1\"; dateStart = 2024/1/1; dateEnd = 2024/1/14; end;\r\n"
           "  def wave id = w2; name = \"W2\"; dateStart = 2024/1/15; dateEnd = 2024/1/21; end;\r\n"
           "end;\r\n"
           "def data\r\n"
           "  def module id = listening; name = \"Listening\"; end;\r\n"
           "end;\r\n"
           "def radio\r\n"
           "  hook = listening; dayColumn = iday;\r\n"
           "  def places\r\n"
           "    def place id = home; name = \"<PLK>dom<ENU>home\"; end;\r\n"
           "    def place id = work; name = \"<PLK>praca<ENU>work\"; end;\r\n"
           "    def place id = car; name = \"<PLK>samochód<ENU>car\"; end;\r\n"
           "    def place id = other; name = \"<PLK>inne<ENU>elsewhere\"; end;\r\n"
           "  end;\r\n"
           "  def sources\r\n"
           "    def source id = rso; name = \"aerial\"; end;\r\n"
           "    def source id = web; name = \"Internet\"; end;\r\n"
           "    def source id = sat; name = \"satellite\"; end;\r\n"
           "    def source id = cab; name = \"cable\"; end;\r\n"
           "  end;\r\n"
           "  def indicators\r\n"
           "    def indicator id = spo; name = \"Spontaneous\"; end;\r\n"
           "    def indicator id = awa; name = \"Aided\"; end;\r\n"
           "    def indicator id = week; name = \"Week\"; end;\r\n"
           "    def indicator id = day; name = \"Yesterday\"; end;\r\n"
           "    def indicator id = qs; name = \"Quarters\"; end;\r\n"
           "    def indicator id = share; name = \"Share\"; end;\r\n"
           "    def indicator id = meanTime; name = \"Mean time\"; end;\r\n"
           "    def indicator id = avgQ; name = \"Average quarter\"; end;\r\n"
           "    def indicator id = noi; name = \"Insertions\"; end;\r\n"
           "  end;\r\n"
           "  def station id = r01; name = \"Radio One\"; regions = all; end;\r\n"
           "  def station id = r02; name = \"Radio Two\"; regions = all; end;\r\n"
           "end;\r\n"
           "def tv\r\n"
           "  stationsCol = tvst.tvpanel; minutesCol = tvmin.tvpanel; daysCol = tvday.tvpanel;"
           " qsCol = tvq.tvpanel;\r\n"
           "  def indicators\r\n"
           "    def indicator id = amr; name = \"AMR\"; end;\r\n"
           "    def indicator id = atv; name = \"ATV\"; end;\r\n"
           "    def indicator id = shr; name = \"SHR\"; end;\r\n"
           "    def indicator id = rch; name = \"Reach\"; end;\r\n"
           "  end;\r\n"
           "  def station id = tv1; code = 1; name = \"Channel One\"; end;\r\n"
           "  def station id = tv2; code = 300; name = \"Channel Two\"; end;\r\n"
           "end;\r\n";
}

inline TSurveyFileData BroadcastSurveyData()
{
    using TBlock = std::map<std::string, std::vector<double>>;
    TBlock b1, b2;
    b1["respid"] = {1, 2, 3, 4};
    b2["respid"] = {5, 6};
    b1["weight"] = {1, 2, 1, 3};
    b2["weight"] = {1, 2};
    b1["iday"] = {1, 6, 2, 3};
    b2["iday"] = {6, 7};
    b1["r01__day"] = {1, 1, 0, 0};
    b2["r01__day"] = {1, 0};
    b1["r01__awa"] = {1, 1, 1, 0};
    b2["r01__awa"] = {0, 1};
    for (int q = 1; q <= MUZQuarterCount; ++q) {
        const std::string code = FormatQuarterCode(q);
        for (const char* prefix : {"r01__", "r02__", "rnn__", "rpl__", "rso__"}) {
            b1[prefix + code] = {0, 0, 0, 0};
            b2[prefix + code] = {0, 0};
        }
    }
    // Listening: station columns, then the number of stations, place and source per quarter.
    b1["r01__240"] = {1, 1, 0, 0};
    b1["r02__240"] = {1, 0, 0, 0};
    b1["rnn__240"] = {2, 1, 0, 0};
    b1["rpl__240"] = {1, 3, 0, 0};
    b1["rso__240"] = {1, 4, 0, 0};
    b1["r01__241"] = {1, 1, 0, 0};
    b1["rnn__241"] = {1, 1, 0, 0};
    b1["rpl__241"] = {3, 3, 0, 0};
    b1["rso__241"] = {3, 4, 0, 0};
    b1["r02__242"] = {0, 0, 1, 0};
    b1["rnn__242"] = {0, 0, 1, 0};
    b1["rpl__242"] = {0, 0, 2, 0};
    b1["rso__242"] = {0, 0, 2, 0};
    b2["r01__240"] = {1, 0};
    b2["rnn__240"] = {1, 0};
    b2["rpl__240"] = {1, 0};
    b2["rso__240"] = {1, 0};
    b2.erase("r02__240");

    TSurveyFileData data;
    data.DefinitionText = BroadcastDefinition();
    data.Date = 45000.5;
    TRecsetData resp;
    resp.Name = "resp";
    resp.Blocks.push_back(MakeRecsetBlock("w1", 4, b1));
    resp.Blocks.push_back(MakeRecsetBlock("w2", 2, b2));
    data.Recsets.push_back(std::move(resp));

    const double missing = MUZMissingValue;
    TBlock t1, t2;
    t1["respid"] = {1, 1, 2, 3};
    t1["tvst"] = {1, 300, 1, 300};
    t1["tvmin"] = {30, 15, 10, 20};
    t1["tvday"] = {1, 1, 6, 2};
    t1["tvq"] = {80, 81, 2, 90};
    t2["respid"] = {5, 5};
    t2["tvst"] = {1, missing};
    t2["tvmin"] = {15, 15};
    t2["tvday"] = {6, 6};
    t2["tvq"] = {80, 81};
    TRecsetData tv;
    tv.Name = "tvpanel";
    tv.Blocks.push_back(MakeRecsetBlock("w1", 4, t1));
    tv.Blocks.push_back(MakeRecsetBlock("w2", 2, t2));
    data.Recsets.push_back(std::move(tv));
    return data;
}

// The broadcast survey with n respondents drawn from a fixed generator, half in each wave:
// weights over three orders of magnitude, interview days, listening to r01 and r02 in
// quarter-hours 1..4 (r02's columns 2% missing) with the number of stations, places and
// sources, and up to two viewing records each of tv1 or tv2 on any day and quarter-hour. The
// quarter-hour columns past 4 are absent.
inline TSurveyFileData BroadcastSurveyDataOf(std::size_t n)
{
    using TBlock = std::map<std::string, std::vector<double>>;
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    auto next = [&](std::uint64_t range) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>((state >> 33) % range);
    };
    // The columns by position, looked up once per block.
    std::vector<std::string> names = {"respid", "weight", "iday", "r01__day", "r01__awa"};
    for (int q = 1; q <= 4; ++q)
        for (const char* prefix : {"r01__", "r02__", "rnn__", "rpl__", "rso__"})
            names.push_back(prefix + FormatQuarterCode(q));
    const std::vector<std::string> viewNames = {"respid", "tvst", "tvmin", "tvday", "tvq"};
    TBlock resp[2], view[2];
    std::vector<std::vector<double>*> r[2], t[2];
    for (int k = 0; k < 2; ++k) {
        for (const std::string& name : names)
            r[k].push_back(&resp[k][name]);
        for (const std::string& name : viewNames)
            t[k].push_back(&view[k][name]);
    }
    const std::size_t half = (n + 1) / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const int k = i < half ? 0 : 1;
        const double id = static_cast<double>(i + 1);
        const double w = next(1000);
        const double values[] = {id, 0.01 + w * w / 977.0, 1 + next(7), next(2), next(2)};
        std::size_t c = 0;
        for (double v : values)
            r[k][c++]->push_back(v);
        for (int q = 1; q <= 4; ++q) {
            const double r1 = next(10) < 3 ? 1 : 0;
            const double r2 = next(100) < 2 ? MUZMissingValue : next(10) < 2 ? 1 : 0;
            const double count = r1 + (r2 == 1 ? 1 : 0);
            r[k][c++]->push_back(r1);
            r[k][c++]->push_back(r2);
            r[k][c++]->push_back(count);
            r[k][c++]->push_back(count > 0 ? 1 + next(4) : 0);
            r[k][c++]->push_back(count > 0 ? 1 + next(4) : 0);
        }
        for (double views = next(3); views > 0; --views) {
            t[k][0]->push_back(id);
            t[k][1]->push_back(next(2) == 0 ? 1 : 300);
            t[k][2]->push_back(5 + next(56));
            t[k][3]->push_back(1 + next(7));
            t[k][4]->push_back(1 + next(96));
        }
    }
    TSurveyFileData data;
    data.DefinitionText = BroadcastDefinition();
    data.Date = 45000.5;
    const char* waves[] = {"w1", "w2"};
    TRecsetData respondents, viewing;
    respondents.Name = "resp";
    viewing.Name = "tvpanel";
    for (int k = 0; k < 2; ++k) {
        const auto count = [](const TBlock& block) {
            return block.empty() ? 0 : static_cast<int>(block.begin()->second.size());
        };
        if (count(resp[k]) == 0)
            continue;
        respondents.Blocks.push_back(MakeRecsetBlock(waves[k], count(resp[k]), resp[k]));
        viewing.Blocks.push_back(MakeRecsetBlock(waves[k], count(view[k]), view[k]));
    }
    data.Recsets.push_back(std::move(respondents));
    data.Recsets.push_back(std::move(viewing));
    return data;
}
