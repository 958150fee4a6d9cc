// User-defined questions in tables of the demo survey: a question whose answers are target
// groups (conditions, combinations of responses, code ranges, all cases) placed in the rows,
// the columns or the layers, with missing values excluded or kept, each cell against a direct
// pass over the decoded columns with three-valued logic; and the question's trip through a
// report file.
#include "rep_table_fixture.h"

#include "datakit/storage/recsets.h"
#include "datakit/undefined_values.h"
#include "deflang/def_scanner.h"
#include "parameters/question_par.h"
#include "parameters/user_def.h"
#include "reports/rep_chart.h"
#include "reports/rep_file.h"
#include "reports/rep_table_calc.h"
#include "results/res_sort.h"
#include "results/gen_elems.h"
#include "support/msg_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

// Three-valued logic of target groups: a record is in, out, or missing.
enum class TTri { Out, In, Missing };

// An unknown operand decides nothing unless the other already settles the result: And(Out,
// Missing) is Out, since no value could bring the record in, while And(In, Missing) stays Missing.
TTri And(TTri a, TTri b)
{
    // Dealt with first so that below at most one operand is Missing and `known` really holds a
    // known value.
    if (a == TTri::Missing && b == TTri::Missing)
        return TTri::Missing;
    if (a == TTri::Missing || b == TTri::Missing) {
        // The operand that is not Missing; the order of the arguments does not matter.
        const TTri known = a == TTri::Missing ? b : a;
        return known == TTri::Out ? TTri::Out : TTri::Missing;
    }
    return a == TTri::In && b == TTri::In ? TTri::In : TTri::Out;
}
// The mirror of And: here a known In settles the result, so Or(In, Missing) is In, while Or(Out,
// Missing) stays Missing.
TTri Or(TTri a, TTri b)
{
    if (a == TTri::Missing && b == TTri::Missing)
        return TTri::Missing;
    if (a == TTri::Missing || b == TTri::Missing) {
        const TTri known = a == TTri::Missing ? b : a;
        return known == TTri::In ? TTri::In : TTri::Missing;
    }
    return a == TTri::In || b == TTri::In ? TTri::In : TTri::Out;
}
// Missing is not turned into In. A respondent without an education code is therefore missing for
// "not educ in [...]", not a member of it.
TTri Not(TTri a) { return a == TTri::Missing ? a : a == TTri::In ? TTri::Out : TTri::In; }

// A condition "question = response": missing when the column holds no value.
TTri Cond(double value, const std::function<bool(double)>& matches)
{
    // Tested before the predicate runs, so a missing value is never compared with a code.
    // Returning Out here instead would let Not turn the record into a member.
    if (!IsDefinedValue(value))
        return TTri::Missing;
    return matches(value) ? TTri::In : TTri::Out;
}

// The answers of the question "Mine", each a target group.
constexpr const char* MineDefinition =
    "def userDef name = \"Mine\";\n"
    "  def subpar name = \"Young women\"; expr = sex = female and agegrp in [a15_24, a25_34]; end;\n"
    "  def subpar expr = educ = higher or region = north; end;\n"
    "  def subpar expr = not educ in [primary, vocational]; end;\n"
    "  def subpar expr = tvhours = hours in [3 : 24] and not sex = male; end;\n"
    "  def subpar expr = all; end;\n"
    "end;\n";

// Holds the demo survey's table fixture and a second, independent way to the expected figures:
// MineAnswers works out membership from raw column values with And, Or, Not and Cond, never
// through the expressions under test. A change to MineDefinition has to be repeated there by hand,
// in the same order of answers.
class UserDefTable : public ::testing::Test {
protected:
    // Reads a whole column, with the vector sized to the record count beforehand. Index i is the
    // record number, so columns of one recset can be read side by side by the same index.
    std::vector<double> Column(TMUBRecset* recset, const char* name) const
    {
        std::vector<double> values(static_cast<std::size_t>(recset->GetRecCount()));
        recset->ReadColumn(name, values);
        return values;
    }
    // A question parameter holding the definitions of the text (inline user questions).
    TMURParDefQuestions& UserQuestions(const std::string& text) { return F.UserQuestions(text); }
    // Joins the scanner's messages, one per line, to show why a definition failed to parse when an
    // assertion on their count fails.
    static std::string MessagesText(const TQORMsgList& msgs)
    {
        std::string out;
        for (int i = 0; i < msgs.Count(); ++i)
            out += msgs.GetMsg(i)->GetText() + "\n";
        return out;
    }

    // The answers of "Mine" per respondent, from the decoded columns.
    std::vector<std::vector<TTri>> MineAnswers(TMUBRecset* recset) const
    {
        const auto sex = Column(recset, "sex"), age = Column(recset, "age"), educ = Column(recset, "educ"),
                   region = Column(recset, "region"), hours = Column(recset, "tvhours");
        // Indexed as answers[answer][record], with the answers in the order in which
        // MineDefinition lists them.
        std::vector<std::vector<TTri>> answers(5, std::vector<TTri>(sex.size()));
        for (std::size_t i = 0; i < sex.size(); ++i) {
            const TTri female = Cond(sex[i], [](double v) { return v == 2; });
            const TTri male = Cond(sex[i], [](double v) { return v == 1; });
            // The definition names age groups, but this reads the plain age: 15 to 34 inclusive
            // stands for a15_24 and a25_34 taken together.
            const TTri young = Cond(age[i], [](double v) { return v >= 15 && v <= 34; });
            const TTri higher = Cond(educ[i], [](double v) { return v == 4; });
            const TTri north = Cond(region[i], [](double v) { return v == 1; });
            // The two codes stand for primary and vocational, which the third answer negates. It
            // is kept positive here so that Not handles the missing values.
            const TTri low = Cond(educ[i], [](double v) { return v == 1 || v == 2; });
            const TTri viewer = Cond(hours[i], [](double v) { return v >= 3 && v <= 24; });
            answers[0][i] = And(female, young);
            // A respondent from the north with no education code is still In; one from another
            // region with no education code is Missing.
            answers[1][i] = Or(higher, north);
            answers[2][i] = Not(low);
            // With 1 hour of viewing and no sex recorded, viewer is Out and Not(male) is Missing,
            // so the result is Out. With 5 hours it would be Missing.
            answers[3][i] = And(viewer, Not(male));
            // The answer "all" tests no column, so no record can be missing for it.
            answers[4][i] = TTri::In;
        }
        return answers;
    }

    // Declared before the fixture, so it is constructed first and destroyed last. The tests
    // compare English labels such as "Mine: Response 2".
    ScopedLanguage English{"enu"};
    TTableFixture F{DemoReportSurvey()};
};

// Where the user question stands in the table.
enum class TPlace { Rows, Columns, Layers };

// Each case builds its own table. For each stored result the test reads from the result's elements
// which answer, sex and region it stands for, then recomputes the count and the percentage base by
// a loop over all records. Nothing relies on the order of lines in the grid, only on the elements
// and on the number of cells.
TEST_F(UserDefTable, EveryCellEqualsADirectPassWhereverTheQuestionStands)
{
    TMUBRecset* recset = F.Survey.RecsetList()[0];
    const auto answers = MineAnswers(recset);
    const auto weight = Column(recset, "weight"), sexCol = Column(recset, "sex"), regionCol = Column(recset, "region");
    const std::size_t n = weight.size();
    // A record without a weight adds nothing to weighted sums and bases, yet it still counts as
    // one in the unweighted count.
    auto w = [&](std::size_t i) { return IsDefinedValue(weight[i]) ? weight[i] : 0.0; };
    // The data must give every answer members and some answers missing records, or the
    // comparison would prove little.
    for (int k = 0; k < 5; ++k)
        EXPECT_GT(std::count(answers[k].begin(), answers[k].end(), TTri::In), 0) << k;
    int missingRecords = 0;
    for (int k = 0; k < 5; ++k)
        missingRecords += static_cast<int>(std::count(answers[k].begin(), answers[k].end(), TTri::Missing));
    EXPECT_GT(missingRecords, 0);

    auto& mine = UserQuestions(MineDefinition);
    // The text defines one question, and its five groups become the five items. A group without a
    // name is labelled by its position counted from 1, so the second is "Response 2" although the
    // first has a name.
    ASSERT_EQ(mine.Questions.size(), 1u);
    ASSERT_EQ(mine.GetCount(), 5);
    EXPECT_EQ(mine.GetItemLabelAt(0), "Mine: Young women");
    EXPECT_EQ(mine.GetItemLabelAt(1), "Mine: Response 2");
    EXPECT_EQ(mine.GetItemLabelAt(4), "Mine: Response 5");
    const TMUZQuestion* question = mine.Questions[0];
    // Finds an answer by the identity of its response object and gives its index in MineAnswers. A
    // response that belongs to another question gives -1, which the assertion on `answer` below
    // catches.
    auto answerOf = [&](const TMUZResponse* response) {
        for (int k = 0; k < question->Responses().GetCount(); ++k)
            if (question->Responses().GetResponse(k) == response)
                return k;
        return -1;
    };
    auto& sex = F.Question({"sex"});
    auto& region = F.Question({"region"});
    TMURParStats& stats = F.Stats({&TMUZStatCntW::Class(), &TMUZStatCntA::Class(), &TMUZStatPctCol::Class()});
    stats.SigPct = false;
    stats.SigMeans = false;

    struct TCase {
        TPlace Place;
        bool ExcludeMissing;
    };
    // In the columns only exclusion is tried: the column base there consists of members of the
    // answer, so a record missing for the answer is outside it in any case.
    for (const TCase c : {TCase{TPlace::Rows, true}, TCase{TPlace::Rows, false}, TCase{TPlace::Columns, true},
                          TCase{TPlace::Layers, true}, TCase{TPlace::Layers, false}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.Place)) + (c.ExcludeMissing ? " excluding" : " keeping"));
        // One statistics parameter serves the tables of all cases, so the flag has to be set
        // before this case's table is calculated.
        stats.ExcludeSysMis = c.ExcludeMissing;
        // A fresh table of the analysis for each placement.
        auto fresh = std::make_unique<TMURRepElemTable>(F.Analysis, &F.Survey);
        // The reference is taken before the pointer is moved into the analysis; the table itself
        // stays where it is and is owned by the analysis from then on.
        TMURRepElemTable& table = *fresh;
        F.Analysis->AddChild(std::move(fresh));
        switch (c.Place) {
        case TPlace::Rows:
            table.AddRowParam(&mine, false);
            table.AddColParam(&region, false);
            break;
        case TPlace::Columns:
            table.AddRowParam(&region, false);
            table.AddColParam(&mine, false);
            break;
        case TPlace::Layers:
            table.AddRowParam(&sex, false);
            table.AddColParam(&region, false);
            table.AddLayerParam(&mine, false);
            break;
        }
        table.AddColParam(&stats, false);
        // Only a question in the layers has several views of the table to go through; the other
        // placements are calculated once.
        const int layers = c.Place == TPlace::Layers ? 5 : 1;
        for (int layer = 0; layer < layers; ++layer) {
            SCOPED_TRACE("layer " + std::to_string(layer));
            // Chosen before the grid is built and calculated, so that the results read below
            // belong to this layer.
            if (c.Place == TPlace::Layers)
                table.Selections().SetSelected(mine, layer);
            table.BuildGrid(true);
            ASSERT_EQ(MURCalculateTable(table), TMURTableCalcResult::Calculated);
            // Counts the cells really compared. Without it, a table that stored no results would
            // pass, because empty cells are skipped.
            int cells = 0;
            for (int col = table.FirstDataCol(); col < table.GetColCount(); ++col)
                for (int row = table.FirstDataRow(); row < table.GetRowCount(); ++row) {
                    TMURRes* res = table.StoredResult(col, row);
                    if (!res)
                        continue;
                    SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
                    // The answer, the sex and the region of the cell, from its elements.
                    int answer = layer;
                    // Zero means that no such element was found. For sex that is normal outside
                    // the layer case and switches the sex filter off; a region must be there in
                    // every placement and is asserted below.
                    double sexCode = 0, regionCode = 0;
                    // All three lists are searched, so the same loop serves whether the question
                    // stands in rows, columns or layers.
                    for (const TMURResElemList* list : {&res->RowElems(), &res->ColElems(), &res->LayerElems()})
                        for (int e = 0; e < list->Count(); ++e) {
                            // Elements that are not a response to a question, such as the
                            // statistic, fail the cast and are passed over.
                            auto* elem = dynamic_cast<TMURResVarVal*>(GetTargetAt(*list, e));
                            if (!elem)
                                continue;
                            // The user question is recognised by its object, sex by its ID, and
                            // whatever remains is taken as region. Region codes run from 1 in the
                            // order of the responses, so the response at index 0 has code 1. A
                            // further question in the table would be mistaken for region here.
                            if (elem->Question == question)
                                answer = answerOf(elem->Response);
                            else if (elem->Question->GetID() == "sex")
                                sexCode = elem->Response->GetID() == "male" ? 1 : 2;
                            else
                                regionCode = region.Questions[0]->Responses().IndexOf(elem->Response) + 1;
                        }
                    ASSERT_GE(answer, 0);
                    ASSERT_GT(regionCode, 0);
                    const auto& a = answers[static_cast<std::size_t>(answer)];
                    double cellW = 0, cellN = 0, baseW = 0;
                    for (std::size_t i = 0; i < n; ++i) {
                        const bool inRegion = regionCol[i] == regionCode;
                        const bool inSex = sexCode == 0 || sexCol[i] == sexCode;
                        // Only In makes a member; Out and Missing both stay out of the cell's
                        // count. They differ only in the base below.
                        if (a[i] == TTri::In && inRegion && inSex) {
                            cellW += w(i);
                            cellN += 1;
                        }
                        // The column base: the column's records (in the layer), less those
                        // missing for a line element when missing values are excluded.
                        bool inBase = c.Place == TPlace::Columns ? a[i] == TTri::In : inRegion;
                        // A layer narrows the whole table to the members of its answer, so the
                        // base shrinks with it and is not the full region.
                        if (c.Place == TPlace::Layers)
                            inBase = inBase && a[i] == TTri::In;
                        // Take ten records of weight 1 in a region, four In, four Out and two
                        // Missing for a row answer. Keeping missing values gives 4 / 10 = 0.4;
                        // excluding them takes the two out of the base and gives 4 / 8 = 0.5.
                        if (c.ExcludeMissing) {
                            inBase = inBase && a[i] != TTri::Missing && IsDefinedValue(regionCol[i]);
                            if (sexCode != 0)
                                inBase = inBase && IsDefinedValue(sexCol[i]);
                        }
                        if (inBase)
                            baseW += w(i);
                    }
                    ASSERT_TRUE(res->HasValue()) << res->Value;
                    // Weighted sums may differ by rounding when the records are added in another
                    // order, so the tolerance grows with the sum; the floor of 1 keeps it usable
                    // when the cell is empty. The unweighted count is a whole number and is
                    // compared exactly.
                    if (res->Stat->InheritsFrom(TMUZStatCntW::Class()))
                        EXPECT_NEAR(res->Value, cellW, 1e-9 * std::max(1.0, cellW));
                    else if (res->Stat->InheritsFrom(TMUZStatCntA::Class()))
                        EXPECT_EQ(res->Value, cellN);
                    else {
                        // Guards the division below. The percentage is held as a fraction, so a
                        // quarter is 0.25 and not 25, and NW must carry the weighted base it was
                        // divided by.
                        ASSERT_GT(baseW, 0);
                        EXPECT_NEAR(res->Value, cellW / baseW, 1e-12);
                        EXPECT_NEAR(res->NW, baseW, 1e-9 * baseW);
                    }
                    ++cells;
                }
            // Rows by 5 regions by 3 statistics: 5 x 5 x 3 = 75 cells with the question in the
            // rows or columns, and 2 x 5 x 3 = 30 in each layer, where the rows are the two sexes.
            const int lines = c.Place == TPlace::Layers ? 2 : 5;
            EXPECT_EQ(cells, lines * 5 * 3);
        }
    }
}

// An analysis of the viewing diary: the answers of a user question, defined over the
// respondents' questions, hold for every diary record of the respondent who gives them.
TEST_F(UserDefTable, OverThePanelEachRecordTakesItsRespondentsAnswer)
{
    TMUBRecset* resp = F.Survey.RecsetList()[0];
    TMUBRecset* panel = F.Survey.RecsetList()[1];
    ASSERT_NE(resp, panel);
    const auto answers = MineAnswers(resp);
    const auto respId = Column(resp, "respid"), regionCol = Column(resp, "region");
    // Leads from a respondent's ID to the index of the record in the respondent columns, which is
    // also the second index of `answers`.
    std::map<double, std::size_t> respondent;
    for (std::size_t j = 0; j < respId.size(); ++j)
        respondent[respId[j]] = j;
    const auto panelId = Column(panel, "respid");
    // Makes sure the diary has enough records for the comparison to mean something.
    ASSERT_GT(panelId.size(), respId.size() / 2);
    // Sets the analysis to count diary records instead of respondents. If no entry used the
    // diary's recset, the setting would stay as it was, which the assertion after the loop
    // catches. It has to be done before the table is calculated.
    for (int d = 0; d < F.Survey.DataBasedOnList().Count(); ++d)
        if (F.Survey.DataBasedOnList().Item(d)->Recset == panel)
            F.Analysis->ParList().DataBasedOn = F.Survey.DataBasedOnList().Item(d);
    ASSERT_EQ(F.Analysis->ParList().DataBasedOn->Recset, panel);

    auto& mine = UserQuestions(MineDefinition);
    auto& region = F.Question({"region"});
    TMURParStats& stats = F.Stats({&TMUZStatCntA::Class()});
    stats.ExcludeSysMis = true;
    F.Table->AddRowParam(&mine, false);
    F.Table->AddColParam(&region, false);
    F.Table->AddColParam(&stats, false);
    F.Table->BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(*F.Table), TMURTableCalcResult::Calculated);
    const TMUZQuestion* question = mine.Questions[0];
    int cells = 0;
    for (int col = F.Table->FirstDataCol(); col < F.Table->GetColCount(); ++col)
        for (int row = F.Table->FirstDataRow(); row < F.Table->GetRowCount(); ++row) {
            TMURRes* res = F.Table->StoredResult(col, row);
            if (!res)
                continue;
            SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
            // The rows hold only the user question, so its element comes first; in the columns
            // region was added before the statistics, so region comes first.
            auto* line = dynamic_cast<TMURResVarVal*>(GetTargetAt(res->RowElems(), 0));
            auto* column = dynamic_cast<TMURResVarVal*>(GetTargetAt(res->ColElems(), 0));
            ASSERT_TRUE(line && column);
            const int k = question->Responses().IndexOf(line->Response);
            const int code = region.Questions[0]->Responses().IndexOf(column->Response) + 1;
            ASSERT_GE(k, 0);
            double expected = 0;
            // The loop runs over diary records, not respondents: a member of the answer with three
            // diary records adds 3, one with none adds 0.
            for (double id : panelId) {
                const auto found = respondent.find(id);
                // Checked before `found` is used, since a diary record without a respondent would
                // leave no index to read.
                ASSERT_NE(found, respondent.end());
                const std::size_t j = found->second;
                if (answers[static_cast<std::size_t>(k)][j] == TTri::In && regionCol[j] == code)
                    expected += 1;
            }
            ASSERT_TRUE(res->HasValue());
            EXPECT_EQ(res->Value, expected);
            ++cells;
        }
    // Five answers by five regions, with a single statistic.
    EXPECT_EQ(cells, 5 * 5);
}

// A report holding a computed table over a user question, with names that need escaping and
// Polish letters, reads back with its values and its question unchanged, and saves the same
// bytes again.
TEST_F(UserDefTable, AReportWithAUserQuestionReadsBackWithItsValues)
{
    F.Survey.DataSignature = 1.0;
    F.Analysis->Number = 1;
    F.Table->Number = 1;
    // Builds "sex = female or (educ = primary and ...) or ..." with one bracket per education
    // level. The written definition is searched for this exact text at the end, so its spacing and
    // brackets must stay as the writer produces them.
    std::string longCondition = "sex = female";
    for (const char* educ : {"primary", "vocational", "secondary", "higher"})
        longCondition += std::string(" or (educ = ") + educ + " and agegrp in [a15_24, a25_34, a35_44])";
    // Inside a quoted name a quotation mark is written twice; the name read from it holds a single
    // one, as the expectations below show.
    auto& mine = UserQuestions("def userDef name = \"Moje \"\"pytanie\"\" – żółć\";\n"
                               "  def subpar name = \"Kobiety \"\"młode\"\"\"; expr = " +
                               longCondition +
                               "; end;\n"
                               "  def subpar expr = not region = north; end;\n"
                               "end;\n");
    ASSERT_EQ(mine.Questions.size(), 1u);
    EXPECT_EQ(mine.Questions[0]->GetName(), "Moje \"pytanie\" – żółć");
    EXPECT_EQ(mine.GetItemLabelAt(0), "Moje \"pytanie\" – żółć: Kobiety \"młode\"");
    auto& region = F.Question({"region"});
    TMURParStats& stats = F.Stats({&TMUZStatCntW::Class(), &TMUZStatPctCol::Class()});
    F.Table->AddRowParam(&mine, false);
    F.Table->AddColParam(&region, false);
    F.Table->AddColParam(&stats, false);
    F.Table->BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(*F.Table), TMURTableCalcResult::Calculated);

    std::string saved;
    F.Report.SaveToStream(saved);
    auto messages = MURCreateReportMsgList();
    TMURRep back(&F.Survey);
    back.LoadFromStream(saved, *messages);
    EXPECT_EQ(messages->Count(), 0) << DumpMsgs(*messages);
    ASSERT_EQ(back.Root().ChildCount(), 1);
    auto& analysis = *static_cast<TMURRepElemAnalysis*>(back.Root().GetChild(0));
    // Together with ValuesLoaded this shows that the figures compared next came from the file. The
    // comparison must stay ahead of BuildGrid and MURCalculateTable on the copy, or it would test
    // a new calculation instead.
    EXPECT_FALSE(analysis.NeedsRecalc);
    auto& read = *static_cast<TMURRepElemTable*>(analysis.GetChild(0));
    EXPECT_TRUE(read.ValuesLoaded);
    ASSERT_EQ(read.GetColCount(), F.Table->GetColCount());
    ASSERT_EQ(read.GetRowCount(), F.Table->GetRowCount());
    int values = 0;
    // Starts at 0 and not at the first data line, so header texts are compared as well as figures.
    for (int col = 0; col < F.Table->GetColCount(); ++col)
        for (int row = 0; row < F.Table->GetRowCount(); ++row) {
            SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
            EXPECT_EQ(read.StoredCell(col, row).Text, F.Table->StoredCell(col, row).Text);
            EXPECT_EQ(read.StoredCell(col, row).Value, F.Table->StoredCell(col, row).Value);
            // Adds 1 for each cell with a result: 2 answers x 5 regions x 2 statistics = 20.
            values += F.Table->StoredResult(col, row) != nullptr;
        }
    EXPECT_EQ(values, 2 * 5 * 2);
    // The question read back is the same definition: name, GUIDs and expressions.
    const TMURParDefQuestions* readMine = nullptr;
    // The region parameter has the same type, but it holds no user questions, so the count tells
    // the two apart.
    for (int p = 0; p < analysis.ParList().Count(); ++p)
        if (auto* q = dynamic_cast<TMURParDefQuestions*>(analysis.ParList().GetPar(p)); q && q->UserQuestions.Count())
            readMine = q;
    ASSERT_NE(readMine, nullptr);
    // Each question is turned back into a definition and written out, so one comparison of texts
    // covers all that a definition saves.
    auto before = static_cast<TMURUserDefQuestion*>(mine.Questions[0])->CreateUserDef();
    auto after = static_cast<TMURUserDefQuestion*>(readMine->Questions[0])->CreateUserDef();
    std::string beforeText, afterText;
    before->WriteBody(beforeText, 0);
    after->WriteBody(afterText, 0);
    EXPECT_EQ(afterText, beforeText);
    // Equal texts alone would also pass if both had lost the condition in the same way.
    EXPECT_NE(afterText.find(longCondition), std::string::npos) << afterText;
    // Calculated again, the table holds the same figures.
    read.BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(read), TMURTableCalcResult::Calculated);
    for (int col = 0; col < F.Table->GetColCount(); ++col)
        for (int row = 0; row < F.Table->GetRowCount(); ++row)
            EXPECT_EQ(read.StoredCell(col, row).Text, F.Table->StoredCell(col, row).Text) << col << "," << row;
    // Saved after the recalculation, so equal bytes also show that calculating again changed
    // nothing that the report stores.
    std::string again;
    back.SaveToStream(again);
    EXPECT_EQ(again, saved);
}

// A question made from a definition lives in the analysis on its own: changing the definition
// afterwards (its name, an answer's condition, an answer more) or deleting it from its file
// leaves the question and the table's figures as they were.
TEST_F(UserDefTable, ChangingOrDeletingTheDefinitionLeavesTheQuestionInTheReport)
{
    TMURUserDefFileList files(&F.Survey);
    files.AddNew(std::make_unique<TMURRWObjectFile>(&F.Survey, MURRWObjectFileKind_Parameters));
    TMURRWObjectFile& file = *files.GetFile(0);
    {
        // The text begins after the words "def userDef", because ReadBody reads only the body.
        // NextToken comes first so that the scanner stands on the first token.
        TQORMsgList msgs;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(
            "name = \"Mine\"; def subpar expr = sex = female; end; def subpar expr = educ = higher; end; end;", &msgs);
        scanner->NextToken();
        auto def = std::make_unique<TMURUserDef>(&F.Survey);
        def->ReadBody(*scanner, &F.Survey);
        ASSERT_EQ(msgs.Count(), 0) << MessagesText(msgs);
        file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(def)));
    }
    // The definition was moved into the file element, so it is reached through the file from here
    // on.
    auto& def = *static_cast<TMURUserDef*>(file.Elems().Item(0)->Object());
    // Chosen as the questions pane chooses it.
    auto& mine = F.New<TMURParDefQuestions>();
    // The new question is kept in UserQuestions, and the pointer that AddNew returns is listed in
    // Questions, which may also list the survey's own questions.
    mine.Questions.push_back(mine.UserQuestions.AddNew(def.CreateQuestion()));
    auto& region = F.Question({"region"});
    TMURParStats& stats = F.Stats({&TMUZStatCntW::Class(), &TMUZStatPctCol::Class()});
    F.Table->AddRowParam(&mine, false);
    F.Table->AddColParam(&region, false);
    F.Table->AddColParam(&stats, false);
    // Lays out and calculates the table anew on each call, so equal snapshots mean equal new
    // figures and not cells left over from before.
    auto snapshot = [&] {
        F.Table->BuildGrid(true);
        EXPECT_EQ(MURCalculateTable(*F.Table), TMURTableCalcResult::Calculated);
        std::vector<std::string> texts;
        for (int col = 0; col < F.Table->GetColCount(); ++col)
            for (int row = 0; row < F.Table->GetRowCount(); ++row)
                texts.push_back(F.Table->StoredCell(col, row).Text);
        return texts;
    };
    const auto before = snapshot();
    std::string written;
    mine.WriteBody(written, 0);

    def.SetName("Changed");
    {
        TQORMsgList msgs;
        // The opposite condition: if the question still shared its expression with the definition,
        // the first answer's figures would change.
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>("expr = not sex = female;", &msgs);
        scanner->NextToken();
        ASSERT_TRUE(static_cast<TMURGroup*>(def.SubPars().GetSubPar(0))->Expr().ReadExprStatement(*scanner));
    }
    // An additional group would show as an extra line in the snapshot if the question used the
    // definition's own list.
    def.SubPars().AddNew(def.CreateSubPar(false));
    EXPECT_EQ(snapshot(), before);
    std::string afterEdit;
    mine.WriteBody(afterEdit, 0);
    EXPECT_EQ(afterEdit, written);

    // `def` and `file` refer to objects removed by these two calls, so nothing below may use them.
    file.Elems().Delete(0);
    files.Clear();
    EXPECT_EQ(snapshot(), before);
    std::string afterDelete;
    mine.WriteBody(afterDelete, 0);
    EXPECT_EQ(afterDelete, written);
    // Still the old name and not "Changed"; the answer has no name, so it is labelled by its
    // position.
    EXPECT_EQ(mine.GetItemLabelAt(0), "Mine: Response 1");
}

// Editing the question parameter of a table that is sorted and charted by a user question's
// columns: the dialog's working copy is assigned back onto the parameter. With the user
// question still chosen, the sort key and the chart's series go on finding their columns;
// with it taken out, they no longer match, and saving the report must not touch the question
// that left.
TEST_F(UserDefTable, SortKeysAndChartsOnAUserQuestionOutliveAnEditOfItsParameter)
{
    // Region and the statistics are shared by both passes, while each pass makes its own question
    // parameter and table, so the edit in one does not disturb the other.
    auto& region = F.Question({"region"});
    TMURParStats& stats = F.Stats({&TMUZStatCntW::Class()});
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "taken out");
        auto& mine = UserQuestions(MineDefinition);
        // Puts a question of the survey in front of the user question. The columns are then male,
        // female and the five answers, and taking the user question out still leaves the table
        // with columns.
        mine.Questions.insert(mine.Questions.begin(), F.Survey.Data()->FindQuestion("sex", false));
        auto fresh = std::make_unique<TMURRepElemTable>(F.Analysis, &F.Survey);
        TMURRepElemTable& table = *fresh;
        F.Analysis->AddChild(std::move(fresh));
        table.AddRowParam(&region, false);
        table.AddColParam(&mine, false);
        table.AddColParam(&stats, false);
        table.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(table), TMURTableCalcResult::Calculated);
        // The rows sorted by the column of the first answer (after male and female).
        const int answerCol = table.FirstDataCol() + 2;
        ASSERT_TRUE(table.CanSortByCol(answerCol));
        // Sorted by the first answer's column, and a chart of the first two answers' columns.
        TMURRepElemChart& c = SortAndChartByColumn(table, F.Survey, answerCol);
        ASSERT_EQ(table.SortParams().ColKeys->GetSortDataInfo(0)->MatchedLine, answerCol);
        const std::vector<int> sorted = table.SortParams().RowOrder;
        // Shows that sorting really moved rows. If the order were the natural one, the later
        // comparison with `sorted` would pass even for a lost key.
        ASSERT_FALSE(std::is_sorted(sorted.begin(), sorted.end()));
        ASSERT_EQ(c.ColSelectors().Count(), 2);

        // What the parameter dialog does on OK.
        std::unique_ptr<TMURRWObject> copy = CopyObject(static_cast<const TMURRWObject&>(mine));
        // Leaves only sex in the list of chosen questions, as if the user question had been
        // deselected in the dialog.
        if (!keep)
            static_cast<TMURParDefQuestions&>(*copy).Questions.resize(1);
        mine.AssignContent(*copy);
        mine.ContentChanged();
        // The working copy is freed before anything is saved or laid out, so a selector that still
        // pointed into it would be caught using freed memory.
        copy.reset();
        std::string saved;
        // Saved while the grid is still the one from before the edit, when the key and series have
        // not yet been matched again. The second save below covers the state after matching.
        // Neither text is compared; what counts is that saving gets through.
        F.Report.SaveToStream(saved);
        table.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(table), TMURTableCalcResult::Calculated);
        table.ApplySortKeys();
        F.Report.SaveToStream(saved);
        if (keep) {
            ASSERT_EQ(table.SortParams().ColKeys->Count(), 1);
            EXPECT_EQ(table.SortParams().ColKeys->GetSortDataInfo(0)->MatchedLine, answerCol);
            EXPECT_EQ(table.SortParams().RowOrder, sorted);
        } else {
            // Only the columns of sex are left, so the key on the first answer matches none and
            // ApplySortKeys drops it.
            EXPECT_EQ(table.SortParams().ColKeys->Count(), 0);
        }
    }
}

} // namespace

// A table sorted and charted by a user question's column, saved and read back: the key and the
// chart's series find that column again, and the report reads without a message.
TEST_F(UserDefTable, SortKeysAndChartsOnAUserQuestionReadBackFromTheReport)
{
    F.Survey.DataSignature = 1.0;
    F.Analysis->Number = 1;
    F.Table->Number = 1;
    auto& region = F.Question({"region"});
    TMURParStats& stats = F.Stats({&TMUZStatCntW::Class()});
    auto& mine = UserQuestions(MineDefinition);
    TMURRepElemTable& table = *F.Table;
    table.AddRowParam(&region, false);
    table.AddColParam(&mine, false);
    table.AddColParam(&stats, false);
    table.BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(table), TMURTableCalcResult::Calculated);
    // The second answer's column: no survey question stands before the user question here.
    const int answerCol = table.FirstDataCol() + 1;
    TMURRepElemChart& c = SortAndChartByColumn(table, F.Survey, answerCol);
    const std::vector<int> sorted = table.SortParams().RowOrder;
    ASSERT_FALSE(std::is_sorted(sorted.begin(), sorted.end()));
    ASSERT_EQ(c.ColSelectors().Count(), 2);
    std::vector<bool> cols, rows;
    ASSERT_TRUE(c.GetPlottedColsAndRows(cols, rows));

    std::string saved;
    F.Report.SaveToStream(saved);
    auto messages = MURCreateReportMsgList();
    TMURRep back(&F.Survey);
    back.LoadFromStream(saved, *messages);
    EXPECT_EQ(messages->Count(), 0) << DumpMsgs(*messages);
    auto& analysis = *static_cast<TMURRepElemAnalysis*>(back.Root().GetChild(0));
    auto& read = *static_cast<TMURRepElemTable*>(analysis.GetChild(0));
    // ApplySortKeys is not called on the copy, so the matched column and the row order checked
    // below must come out of loading, layout and calculation alone.
    read.BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(read), TMURTableCalcResult::Calculated);
    ASSERT_EQ(read.SortParams().ColKeys->Count(), 1);
    EXPECT_EQ(read.SortParams().ColKeys->GetSortDataInfo(0)->MatchedLine, answerCol);
    EXPECT_EQ(read.SortParams().RowOrder, sorted);
    // The chart was the only child of the saved table, so it is the first child of the one read
    // back.
    auto* readChart = dynamic_cast<TMURRepElemChart*>(read.GetChild(0));
    ASSERT_NE(readChart, nullptr);
    std::vector<bool> readCols, readRows;
    ASSERT_TRUE(readChart->GetPlottedColsAndRows(readCols, readRows));
    EXPECT_EQ(readCols, cols);
    std::string again;
    back.SaveToStream(again);
    EXPECT_EQ(again, saved);
}
