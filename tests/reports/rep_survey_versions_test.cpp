// A report kept over one version of the demo survey and opened over another: the data
// processed again, a response added or taken out, a question dropped, the selected layer item
// gone. The analysis is computed afresh over the new data and what is saved reads back whole.
#include "rep_table_fixture.h"

#include "datakit/questions.h"
#include "datakit/storage/recsets.h"
#include "datakit/undefined_values.h"
#include "framework/prompt.h"
#include "reports/rep_file.h"
#include "reports/rep_table_calc.h"
#include "support/msg_dump.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The text with its one occurrence of from replaced.
std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t pos = text.find(from);
    EXPECT_NE(pos, std::string::npos) << from;
    if (pos != std::string::npos)
        text.replace(pos, from.size(), to);
    return text;
}

const char* const CentreLine =
    "        def response id = centre; name = \"<PLK>Centrum<ENU>Centre\"; code = 5; end;\r\n";
const char* const HigherLine =
    "        def response id = higher; name = \"<PLK>wyższe<ENU>higher\"; code = 4; end;\r\n";

class RepSurveyVersions : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestParameters(); }

    std::unique_ptr<TMURSurvey> Open(const std::string& name, const TSurveyFileData& data)
    {
        WriteSurveyFile(Folder.File(name), data);
        TQORMsgList messages(100, 100);
        auto survey = OpenSurvey(Folder.File(name), messages);
        EXPECT_EQ(messages.Count(), 0) << DumpMsgs(messages);
        return survey;
    }

    // Sex in the rows, region in the columns with weighted counts, education in the layers
    // with "higher" (its fourth item) selected; computed and saved with a title and notes.
    static std::string SavedReport(TMURSurvey& survey)
    {
        TTableFixture f(survey);
        auto& sex = f.Question({"sex"});
        auto& region = f.Question({"region"});
        auto& educ = f.Question({"educ"});
        TMURParStats& stats = f.Stats({&TMUZStatCntW::Class()});
        stats.RowMargins = false;
        stats.ColMargins = false;
        f.Table->AddRowParam(&sex, false);
        f.Table->AddColParam(&region, false);
        f.Table->AddColParam(&stats, false);
        f.Table->AddLayerParam(&educ, false);
        f.Table->Selections().SetSelected(educ, 3);
        EXPECT_EQ(educ.GetItemLabelAt(3), "Education: higher");
        f.Report.Title = "Waves compared";
        f.Analysis->Notes = "Kept with the report";
        f.Table->BuildGrid(true);
        EXPECT_EQ(MURCalculateTable(*f.Table), TMURTableCalcResult::Calculated);
        std::string saved;
        f.Report.SaveToStream(saved);
        return saved;
    }

    // Every result cell of the table against the weighted count of the survey's respondents
    // of the cell's sex and region (by the texts that head its row and column; any region
    // when no column names one) and of the education code of the layer.
    static void ExpectCountsOf(const TMURRepElemTable& table, TMURSurvey& survey, double educCode)
    {
        TMUBRecset* recset = survey.RecsetList()[0];
        auto column = [&](const char* name) {
            std::vector<double> values(static_cast<std::size_t>(recset->GetRecCount()));
            recset->ReadColumn(name, values);
            return values;
        };
        const std::vector<double> sex = column("sex"), region = column("region"), educ = column("educ"),
                                  weight = column("weight");
        const std::map<std::string, double> sexes{{"male", 1}, {"female", 2}};
        const std::map<std::string, double> regions{{"North", 1}, {"South", 2}, {"East", 3},
                                                    {"West", 4},  {"Centre", 5}, {"Islands", 6}};
        int checked = 0;
        int nonZero = 0;
        for (int row = table.FirstDataRow(); row < table.GetRowCount(); ++row) {
            const auto s = sexes.find(table.StoredCell(table.FirstDataCol() - 1, row).Text);
            for (int col = table.FirstDataCol(); col < table.GetColCount(); ++col) {
                if (!table.StoredResult(col, row))
                    continue;
                SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
                ASSERT_NE(s, sexes.end());
                double regionCode = 0; // any
                for (int head = 0; head < table.FirstDataRow(); ++head)
                    if (const auto r = regions.find(table.StoredCell(col, head).Text); r != regions.end())
                        regionCode = r->second;
                double expected = 0;
                for (std::size_t i = 0; i < sex.size(); ++i)
                    if (sex[i] == s->second && educ[i] == educCode && (regionCode == 0 || region[i] == regionCode) &&
                        IsDefinedValue(weight[i]))
                        expected += weight[i];
                EXPECT_NEAR(table.StoredCell(col, row).Value, expected, 1e-6 * std::max(1.0, expected));
                ++checked;
                nonZero += expected > 0 ? 1 : 0;
            }
        }
        // Every cell has respondents: figures of another cell or layer item would not pass.
        EXPECT_GT(checked, 0);
        EXPECT_EQ(nonZero, checked);
    }

    TTempFolder Folder;
    ScopedLanguage English{"enu"};
};

TEST_F(RepSurveyVersions, AnotherVersionOfTheSurveyShowsFiguresOfItsOwnData)
{
    const TSurveyFileData base = DemoSurveyData(300, 200);
    std::string saved;
    std::vector<double> regions; // the first version's, record by record
    std::vector<TMUBCaseRange> blocks;
    {
        auto first = Open("first.wsv", base);
        saved = SavedReport(*first);
        TMUBRecset* recset = first->RecsetList()[0];
        regions.resize(static_cast<std::size_t>(recset->GetRecCount()));
        recset->ReadColumn("region", regions);
        for (int b = 0; b < recset->GetBlockCount(); ++b)
            blocks.push_back(recset->GetBlockRange(b));
    }

    TSurveyFileData later = DemoSurveyData(350, 250);
    later.Date = base.Date + 1;
    // A region added, and every seventh respondent living there.
    TSurveyFileData islands = base;
    islands.DefinitionText = ReplaceOnce(
        islands.DefinitionText, CentreLine,
        std::string(CentreLine) + "        def response id = isl; name = \"<PLK>Wyspy<ENU>Islands\"; code = 6; end;\r\n");
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        std::vector<double> values(regions.begin() + blocks[b].First, regions.begin() + blocks[b].Last + 1);
        for (std::size_t i = 0; i < values.size(); i += 7)
            values[i] = 6;
        for (auto& [name, bytes] : islands.Recsets[0].Blocks[b].Columns)
            if (name == "region")
                bytes = EncodeColumnAuto(values);
    }
    TSurveyFileData noCentre = base;
    noCentre.DefinitionText = ReplaceOnce(noCentre.DefinitionText, CentreLine, "");
    TSurveyFileData noRegion = base;
    noRegion.DefinitionText = ReplaceOnce(noRegion.DefinitionText, "id = region;", "id = district;");
    TSurveyFileData noHigher = base;
    noHigher.DefinitionText = ReplaceOnce(noHigher.DefinitionText, HigherLine, "");

    const struct {
        const char* Name;
        const TSurveyFileData* Data;
        bool Recalc;
        std::string Messages;
        int DataCols; // after computing
        const char* Layer;
        double EducCode;
    } cases[] = {
        {"the same version", &base, false, "", 5, "Education: higher", 4},
        {"processed again with other data", &later, true, "", 5, "Education: higher", 4},
        {"a region added", &islands, true, "", 6, "Education: higher", 4},
        {"a region taken out", &noCentre, true, "", 4, "Education: higher", 4},
        {"the region question dropped", &noRegion, true, "Question with (ID: region) not found.\n", 1,
         "Education: higher", 4},
        // The stored figures are those of "higher": the last item left is selected instead and
        // is computed.
        {"the selected layer item taken out", &noHigher, true, "", 5, "Education: secondary", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto survey = Open(std::string(c.Name) + ".wsv", *c.Data);
        auto messages = MURCreateReportMsgList();
        auto report = std::make_unique<TMURRep>(survey.get());
        report->LoadFromStream(saved, *messages);
        std::string texts;
        for (int i = 0; i < messages->Count(); ++i)
            texts += messages->GetMsg(i)->GetText() + "\n";
        EXPECT_EQ(texts, c.Messages);
        ASSERT_EQ(report->Root().ChildCount(), 1);
        auto* analysis = static_cast<TMURRepElemAnalysis*>(report->Root().GetChild(0));
        auto* table = static_cast<TMURRepElemTable*>(analysis->GetChild(0));
        EXPECT_EQ(analysis->NeedsRecalc, c.Recalc);
        {
            TQORScriptedPrompt prompt;
            TQORScopedPrompt scoped(prompt);
            if (c.Recalc)
                prompt.Answer(QORIdOK, "In the report being opened there are analyses, which should be recalculated.");
            EXPECT_EQ(report->WarnIfRecalcNeeded(), c.Recalc);
            EXPECT_EQ(report->WarnIfRecalcNeeded(), c.Recalc);
            EXPECT_EQ(prompt.Shown().size(), c.Recalc ? 1u : 0u);
        }
        const TMURPar* educ = analysis->ParList().GetPar(2);
        EXPECT_EQ(educ->GetItemLabelAt(table->Selections().GetSelected(*educ)), c.Layer);
        // As the report window does after opening: what must be recalculated is computed, the
        // rest shows what was stored. Nothing of the stored figures is left to show before.
        if (report->DataSignatureChanged || analysis->NeedsRecalc) {
            EXPECT_EQ(table->GetColCount(), 0);
            table->BuildGrid(true);
            ASSERT_EQ(MURCalculateTable(*table), TMURTableCalcResult::Calculated);
        }
        EXPECT_EQ(table->DataColCount(), c.DataCols);
        ExpectCountsOf(*table, *survey, c.EducCode);

        // Saved over the new version, the report reads back as computed, title and notes kept.
        std::string again;
        report->SaveToStream(again);
        auto more = MURCreateReportMsgList();
        TMURRep back(survey.get());
        back.LoadFromStream(again, *more);
        EXPECT_EQ(more->Count(), 0) << DumpMsgs(*more);
        EXPECT_EQ(back.Title, "Waves compared");
        ASSERT_EQ(back.Root().ChildCount(), 1);
        auto* backAnalysis = static_cast<TMURRepElemAnalysis*>(back.Root().GetChild(0));
        EXPECT_FALSE(backAnalysis->NeedsRecalc);
        EXPECT_EQ(backAnalysis->Notes, "Kept with the report");
        ExpectCountsOf(*static_cast<TMURRepElemTable*>(backAnalysis->GetChild(0)), *survey, c.EducCode);
    }
}

} // namespace
