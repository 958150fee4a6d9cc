// Writes the seed corpus of one fuzz target into a folder: survey files written by the
// survey-file writer (a small survey with and without a panel, in several file versions, and
// one with columns in every layout and compression; the demo survey, with its 948 columns,
// would slow every run down threefold), the definition texts of the small, the demo and the
// example survey, or column blocks in every layout and compression.
// For the definitions files: the header a saved file has, followed by definitions; for the
// workbooks: .xlsx files of the workbook writer (sheets, shared strings, merged cells, styles,
// widths, names) and .xls files of the tests' BIFF writer (numbers, texts, Booleans, formula
// results); for the reports: an empty report and one with the parts a report file can hold.
// Usage: fuzz-seeds TARGET FOLDER
#include "datakit/survey.h"
#include "datakit/survey_info.h"
#include "demo_survey/demo_survey.h"
#include "framework/codepage.h"
#include "framework/workbook.h"
#include "fuzz/report_support.h"
#include "parameters/rw_object_files.h"
#include "support/biff8_writer.h"
#include "support/example_survey.h"
#include "surveywriter/column_writer.h"
#include "surveywriter/survey_file_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string SmallDefinition(bool withPanel)
{
    std::string text =
        "def environ languages = plk, enu; end;\r\n"
        "def survey namespace = seeds; id = small; name = \"<PLK>Mała<ENU>Small\";\r\n"
        "  wizards = general; end;\r\n"
        "def recordset id = resp; name = \"<PLK>Respondenci<ENU>Respondents\";\r\n"
        "  def files colSpec = \"r.col\"; dataFile = \"r.dat\"; end; end;\r\n";
    if (withPanel)
        text += "def recordset id = panel; name = \"Panel\"; join = respid;\r\n"
                "  def files colSpec = \"p.col\"; dataFile = \"p.dat\"; end; end;\r\n";
    text += "def weights def weight id = w; name = \"W\"; column = weight; end; end;\r\n"
            "def waves\r\n"
            "  def wave id = w1; name = \"W1\"; dateStart = 2024/1/1; dateEnd = 2024/6/30; end;\r\n"
            "  def wave id = w2; name = \"W2\"; dateStart = 2024/7/1; dateEnd = 2024/12/31; end;\r\n"
            "end;\r\n"
            "def data\r\n"
            "  def question id = sex; name = \"<PLK>Płeć<ENU>Sex\";\r\n"
            "    def responseList column = sex;\r\n"
            "      def response id = m; name = \"M\"; code = 1; end;\r\n"
            "      def response id = f; name = \"F\"; code = 2; end;\r\n"
            "    end;\r\n"
            "  end;\r\n"
            "end;\r\n";
    return text;
}


TSurveyFileData SmallSurvey(bool withPanel, std::uint8_t version)
{
    TSurveyFileData data;
    data.Version = version;
    data.DefinitionText = SmallDefinition(withPanel);
    data.Date = 45000.5;
    data.Recsets.push_back(MakeRecset(
        "resp", {{{"respid", {1, 2, 3}}, {"sex", {1, 2, 2}}, {"weight", {0.5, 1, 1.5}}},
                 {{"respid", {4, 5}}, {"weight", {1, 2}}}}));
    if (withPanel)
        data.Recsets.push_back(MakeRecset(
            "panel", {{{"respid", {1, 1, 2, 3, 3}}, {"minutes", {10, 20, 30, 40, 50}}},
                      {{"respid", {5}}, {"minutes", {60}}}}));
    return data;
}

// Values that every layout holds: small codes, with a missing value.
std::vector<double> Codes(int records, int distinct, int seed)
{
    std::vector<double> values;
    for (int r = 0; r < records; ++r)
        values.push_back(r % 11 == 5 ? MUZColMissingValue : double((r / 3 * 7 + seed) % distinct));
    return values;
}

// Distinct codes each compression can index, apart from the missing value.
int Distinct(int compression)
{
    switch (compression) {
    case cdcfRLE_1_2: return 2;
    case cdcfIDX_1: return 1;
    case cdcfIDX_2: return 3;
    case cdcfRLE_1_4:
    case cdcfRLE_3_4:
    case cdcfIDX_4: return 3;
    default: return 3;
    }
}

std::vector<std::pair<std::string, TDynByteArr>> EveryLayoutColumn(int records, int seed)
{
    std::vector<std::pair<std::string, TDynByteArr>> columns;
    for (int layout = 0; layout < MUZColLayoutCount; ++layout)
        for (int compression = 0; compression < MUZColCompressionCount; ++compression) {
            const std::string name = std::string(ColDataLayoutName(layout)) + "_" +
                                     ColDataCompressionName(compression);
            try {
                columns.emplace_back(
                    name, EncodeColumnBlock(Codes(records, Distinct(compression), seed),
                                            TMUZColDataLayoutFormat(layout),
                                            TMUZColDataCompressionFormat(compression)));
            } catch (const std::invalid_argument&) {
                // Not every layout holds every table (Bit2 holds three codes).
            }
        }
    return columns;
}

TSurveyFileData LayoutsSurvey()
{
    TSurveyFileData data;
    data.DefinitionText = SmallDefinition(false);
    data.Date = 45100.25;
    TRecsetData resp;
    resp.Name = "resp";
    for (int k = 0; k < 2; ++k) {
        TRecsetBlockData block;
        block.Name = "w" + std::to_string(k + 1);
        block.RecordCount = k == 0 ? 40 : 9;
        block.Columns = EveryLayoutColumn(block.RecordCount, k);
        resp.Blocks.push_back(std::move(block));
    }
    data.Recsets.push_back(std::move(resp));
    return data;
}

void Write(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

void Write(const fs::path& file, const TDynByteArr& bytes)
{
    Write(file, std::string(bytes.begin(), bytes.end()));
}

std::vector<std::pair<std::string, TSurveyFileData>> Surveys()
{
    std::vector<std::pair<std::string, TSurveyFileData>> surveys;
    for (std::uint8_t version : {std::uint8_t(0), std::uint8_t(2), std::uint8_t(5), MURSurveyFileVersion})
        surveys.emplace_back("small_panel_v" + std::to_string(version), SmallSurvey(true, version));
    surveys.emplace_back("small", SmallSurvey(false, MURSurveyFileVersion));
    surveys.emplace_back("layouts", LayoutsSurvey());
    return surveys;
}

// Definitions that a parameter-definitions file may hold (none of them of a registered class
// here: they are kept as written), each after the header of an empty saved file.
std::vector<std::pair<std::string, std::string>> DefinitionsFiles()
{
    auto survey = TMUBSurvey::Create<TMUBSurvey>("seeds.wsv");
    auto info = std::make_unique<TMUBInfo>();
    info->ID = "small";
    info->Namespace = "seeds";
    survey->SetInfo(std::move(info));
    const std::string header =
        TMURRWObjectFile(survey.get(), MURRWObjectFileKind_Parameters).SaveToBytes();
    const std::string defs =
        "def group\r\n  survey = small@seeds;\r\n  name = \"<PLK>Kobiety<ENU>Women\";\r\n"
        "  expr = <<sex in [2]>>;\r\nend;\r\n"
        "def chart\r\n  survey = small@seeds;\r\n  def series\r\n    kind = bar; value = 1.5;\r\n"
        "  end;\r\n  days = mon:fri, sun;\r\n  data = $0A0B0C;\r\nend;\r\n"
        "def prices\r\n  survey = other@elsewhere;\r\n  name = \"Łódź\";\r\n"
        "  id = {01234567-89AB-CDEF-0123-456789ABCDEF};\r\n  list = 1, 2, 3;\r\nend;\r\n";
    return {{"empty", header}, {"definitions", header + Utf8ToWin1250(defs)}};
}

void WriteWorkbooks(const fs::path& folder)
{
    {
        TQORExcel excel;
        TQORWorksheet* sheet = excel.AddWorksheet("Data");
        excel.SetText(sheet, 1, 1, "Title");
        excel.SetNumber(sheet, 2, 1, 12.5);
        excel.SetNumber(sheet, 2, 2, -3);
        excel.SetText(sheet, 1, 2, "Zażółć");
        excel.AddName("Total", sheet, 2, 2);
        TQORWorksheet* second = excel.AddWorksheet("Second");
        excel.SetNumber(second, 1, 1, 1);
        excel.SaveAs((folder / "book.xlsx").string());
    }
    {
        // A table sheet as the export writes one: repeated texts, a merged header, styles,
        // borders, number formats and widths, and a second sheet with a link back.
        TQORExcel excel;
        TQORWorksheet* sheet = excel.AddWorksheet("Tabela 1");
        excel.SetText(sheet, 2, 1, "Płeć");
        excel.MergeRange(excel.GetRange(sheet, 2, 1, 3, 1));
        for (int col = 2; col <= 4; ++col)
            excel.SetText(sheet, col, 2, col == 4 ? "Razem" : col == 2 ? "mężczyzna" : "kobieta");
        for (int row = 3; row <= 8; ++row) {
            excel.SetText(sheet, 1, row, "wiek " + std::to_string(row * 10));
            for (int col = 2; col <= 4; ++col)
                excel.SetNumber(sheet, col, row, row * 1000.25 + col);
        }
        const TQOROptRange head = excel.GetRange(sheet, 1, 1, 4, 2);
        excel.SetBold(head, true);
        excel.SetInteriorColor(head, 0x00FFFF);
        excel.SetFontColor(head, 0x800000);
        excel.SetAlignment(head, 3, 2);
        excel.SetBorder(excel.GetRange(sheet, 1, 1, 4, 8), 9, 1, 2, 0);
        excel.SetNumberFormat(excel.GetRange(sheet, 2, 3, 3, 6), "0.0");
        excel.SetFontSize(excel.GetRange(sheet, 1, 3, 1, 6), 8);
        excel.SetColumnWidth(sheet, 1, 24);
        TQORWorksheet* toc = excel.AddWorksheet("Spis");
        excel.SetText(toc, 1, 1, "Tabela 1");
        excel.SaveAs((folder / "table.xlsx").string());
    }
    {
        TBiff8Writer xls;
        xls.AddSheet("Arkusz1");
        xls.SetText(1, 1, "Łódź");
        xls.SetNumber(2, 1, 15680507);
        xls.SetBoolean(3, 1, true);
        xls.SetText(1, 2, "Łódź");
        xls.AddSheet("Second");
        xls.SetNumber(1, 1, -0.5);
        Write(folder / "plain.xls", xls.Build());
    }
    {
        TBiff8Writer xls;
        xls.AddSheet("Formulas");
        xls.SetFormula(1, 1, 42.0);
        xls.SetFormula(2, 1, std::string("tekst"));
        xls.SetFormula(3, 1, false);
        Write(folder / "formulas.xls", xls.Build());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz-seeds TARGET FOLDER\n");
        return 2;
    }
    const std::string target = argv[1];
    const fs::path folder = argv[2];
    try {
        fs::create_directories(folder);
        if (target == "survey" || target == "survey_file") {
            for (const auto& [name, data] : Surveys())
                Write(folder / (name + ".wsv"), BuildSurveyFile(data).Bytes);
        } else if (target == "definition") {
            Write(folder / "example.txt", Utf8ToWin1250(ExampleSurveyDefinition()));
            Write(folder / "demo.txt", Utf8ToWin1250(DemoSurveyDefinition()));
            Write(folder / "small_panel.txt", Utf8ToWin1250(SmallDefinition(true)));
        } else if (target == "columns") {
            for (int records : {9, 40})
                for (const auto& [name, block] : EveryLayoutColumn(records, records)) {
                    TDynByteArr bytes{std::uint8_t(records & 0xFF), std::uint8_t(records >> 8)};
                    bytes.insert(bytes.end(), block.begin(), block.end());
                    Write(folder / (name + "_" + std::to_string(records)), bytes);
                }
        } else if (target == "definitions_file") {
            for (const auto& [name, bytes] : DefinitionsFiles())
                Write(folder / (name + ".wqt"), bytes);
        } else if (target == "workbook") {
            WriteWorkbooks(folder);
        } else if (target == "report") {
            for (const auto& [name, text] : ReportSeeds())
                Write(folder / name, text);
        } else {
            std::fprintf(stderr, "unknown target %s\n", target.c_str());
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz-seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
