// A parameter added to an analysis and placed into its tables as the placement question is
// answered: every table then shows the figures of a direct count over the demo survey in its
// new layout (in the order of the table's sort key, resolved to that layout), its layer panel
// shows the layer parameters' headers and the layer's N, and the report file reads back with
// the same layout, order and figures.
#include "rep_window_fixture.h"

#include "reports/demo_pass.h"
#include "results/res_cell.h"
#include "results/res_sort.h"
#include "shell/analysis/wiz_runner.h"
#include "shell/report/par_add_dialog.h"
#include "shell/report/pivot.h"
#include "shell/report/rep_panes.h"

#include "deflang/def_scanner.h"
#include "parameters/question_par.h"

#include <QComboBox>
#include <QLabel>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The demo report's analysis with its third parameter (the statistics) in the layers of every
// table, each table laid out and calculated.
TMURRepElemAnalysis* StatisticsInTheLayers(TMURRep& report)
{
    auto* analysis = static_cast<TMURRepElemAnalysis*>(report.Root().GetChild(0));
    for (int i = 0; i < analysis->ChildCount(); ++i) {
        auto* table = static_cast<TMURRepElemTable*>(analysis->GetChild(i));
        table->AddLayerParam(analysis->ParList().GetPar(2), false);
        table->BuildGrid(true);
        MURCalculateTable(*table);
    }
    return analysis;
}

// The demo survey's questions used here as conditions on the records, item by item.
std::vector<TLine> Items(const TDemoColumns& d, const std::string& question)
{
    if (question == "sex")
        return {d.Code("sex", 1), d.Code("sex", 2)};
    if (question == "agegrp")
        return {d.Range("age", 15, 24), d.Range("age", 25, 34), d.Range("age", 35, 44), d.Range("age", 45, 59),
                d.Range("age", 60, 1e9)};
    if (question == "educ")
        return {d.Code("educ", 1), d.Code("educ", 2), d.Code("educ", 3), d.Code("educ", 4)};
    ADD_FAILURE() << "no items for " << question;
    return {};
}

// Every combination of the items of the nested questions, outer question first.
std::vector<std::function<bool(std::size_t)>> Combinations(const TDemoColumns& d, const std::vector<std::string>& questions)
{
    std::vector<std::function<bool(std::size_t)>> lines = {[](std::size_t) { return true; }};
    for (std::size_t k = 0; k < questions.size(); ++k) {
        // The brand rating split into its axes (the question, then its "Rating" axis parameter):
        // the brands, each with its ratings below.
        std::vector<TLine> items;
        if (questions[k] == "brands" && k + 1 < questions.size() && questions[k + 1] == "Rating") {
            for (const char* brand : {"rate_alfa", "rate_beta", "rate_gamma"})
                for (int rating = 1; rating <= 5; ++rating)
                    items.push_back(d.Code(brand, rating));
            ++k;
        } else {
            items = Items(d, questions[k]);
        }
        std::vector<std::function<bool(std::size_t)>> next;
        for (const auto& outer : lines)
            for (const TLine& item : items)
                next.push_back([outer, in = item.In](std::size_t i) { return outer(i) && in(i); });
        lines = std::move(next);
    }
    return lines;
}

// The result cells' values row by row.
std::vector<double> Figures(const TMURRepElemTable& t)
{
    std::vector<double> values;
    for (int r = 0; r < t.GetVisibleRowCount(); ++r)
        for (int c = 0; c < t.GetVisibleColCount(); ++c)
            if (dynamic_cast<TMURRes*>(t.GetCellObject(c, r)))
                values.push_back(t.GetCellValue(c, r));
    return values;
}

// The question of each question parameter, the caption of any other.
std::vector<std::string> Captions(const TMURParList& list)
{
    std::vector<std::string> captions;
    for (int i = 0; i < list.Count(); ++i)
        if (auto* q = dynamic_cast<const TMURParDefQuestions*>(list.GetPar(i)); q && q->Questions.size() == 1)
            captions.push_back(q->Questions[0]->GetID());
        else
            captions.push_back(list.GetPar(i)->GetCaption());
    return captions;
}

class ParPlacementFigures : public RepWindowTest {};

TEST_F(ParPlacementFigures, EveryTableCountsItsNewLayoutAndReadsBack)
{
    TDemoColumns d(DemoReportSurvey());
    // The first analysis: table 1 age by sex, table 2 sex by age, the count (actual) in the
    // layers of both. Education (or the brand rating split into its axes) is added; each case
    // answers the placement question for the tables.
    const struct {
        const char* Name;
        std::vector<std::pair<int, int>> Answers; // (modal result, choice) per question
        std::vector<std::vector<std::string>> Rows, Cols, Layers; // per table afterwards
        const char* Question = "educ";                            // the question added
    } cases[] = {
        {"columns, then rows",
         {{MURModalOK, 0}, {MURModalOK, 1}},
         {{"agegrp"}, {"sex", "educ"}},
         {{"sex", "educ"}, {"agegrp"}},
         {{"Statistics"}, {"Statistics"}}},
        {"layers for all",
         {{MURModalYesToAll, 2}},
         {{"agegrp"}, {"sex"}},
         {{"sex"}, {"agegrp"}},
         {{"Statistics", "educ"}, {"Statistics", "educ"}}},
        {"rows, then nowhere",
         {{MURModalOK, 1}, {MURModalOK, 3}},
         {{"agegrp", "educ"}, {"sex"}},
         {{"sex"}, {"agegrp"}},
         {{"Statistics"}, {"Statistics"}}},
        {"a grid question split into its axes: rows, then columns",
         {{MURModalOK, 1}, {MURModalOK, 0}},
         {{"agegrp", "brands", "Rating"}, {"sex"}},
         {{"sex"}, {"agegrp", "brands", "Rating"}},
         {{"Statistics"}, {"Statistics"}},
         "brands"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* w = Open(DemoReport([](TMURRep& report) {
            report.SelectedIndex = 0;
            StatisticsInTheLayers(report);
        }));
        auto* analysis = static_cast<TMURRepElemAnalysis*>(w->Report().Root().GetChild(0));
        w->SelectElement(analysis->GetChild(1)); // the second table's pane is made and shown
        w->SelectElement(analysis);
        auto* pane = dynamic_cast<TMURRepPaneAnalysis_Frame*>(analysis->Pane);
        ASSERT_NE(pane, nullptr);
        std::vector<std::pair<int, int>> answers = c.Answers;
        auto savedAsker = SetMURPlacementAsker([&](TMURRepElemTable&, int& choice) {
            if (answers.empty())
                return MURModalCancel;
            const auto [answer, where] = answers.front();
            answers.erase(answers.begin());
            choice = where;
            return answer;
        });
        auto savedDialog = SetMURObjectDialog([&c](TMURPar& par, const std::string&, bool, bool, TMURWiz*) {
            auto& questions = static_cast<TMURParDefQuestions&>(par);
            questions.Questions = {questions.Survey()->Data()->FindQuestion(c.Question, false)};
            questions.SetSplitResponseAxes(std::string(c.Question) == "brands");
            questions.ContentChanged();
            return MURModalOK;
        });
        pane->AddParOfClass(TMURParDefQuestions::MetaClass());
        SetMURPlacementAsker(savedAsker);
        SetMURObjectDialog(savedDialog);
        EXPECT_TRUE(answers.empty());
        EXPECT_TRUE(w->GetModified());

        const std::string file = Folder.File(std::string("placed ") + c.Name + ".wrp");
        w->SaveToFile(file);
        TMURRep read(&DemoReportSurvey());
        TQORMsgList messages(100, 100);
        read.LoadFromFile(file, messages);
        EXPECT_EQ(messages.Count(), 0);
        for (int t = 0; t < analysis->ChildCount(); ++t) {
            SCOPED_TRACE("table " + std::to_string(t + 1));
            auto& table = *static_cast<TMURRepElemTable*>(analysis->GetChild(t));
            EXPECT_TRUE(table.Calculated);
            EXPECT_EQ(Captions(table.RowParams()), c.Rows[t]);
            EXPECT_EQ(Captions(table.ColParams()), c.Cols[t]);
            EXPECT_EQ(Captions(table.LayerParams()), c.Layers[t]);
            // The layers show their first items: the count and, when placed there, primary
            // education.
            const bool educLayer = c.Layers[t].size() > 1;
            const auto layer = [&](std::size_t i) { return !educLayer || d.Code("educ", 1).In(i); };
            std::vector<double> expected;
            for (const auto& row : Combinations(d, c.Rows[t]))
                for (const auto& col : Combinations(d, c.Cols[t]))
                    expected.push_back(d.Count([&](std::size_t i) { return layer(i) && row(i) && col(i); }));
            EXPECT_EQ(Figures(table), expected);
            // The layer N is the number of respondents in the layer shown.
            auto* layers = dynamic_cast<TMURRepPaneLayers_Pane*>(w->ShowElementPane(table, w->Analysis_Panel, false));
            ASSERT_NE(layers, nullptr);
            layers->UpdateLayerN();
            char n[32];
            std::snprintf(n, sizeof n, "N = %.0f", d.Count(layer));
            EXPECT_EQ(layers->LayerN_Label->text().toStdString(), n);
            // The table's layer panel shows a header for every layer parameter, in its order.
            const auto headers = [](const std::vector<TMURPivotHeaderPanel*>& panels) {
                TMURParList list(nullptr, false);
                for (TMURPivotHeaderPanel* panel : panels)
                    list.AddRef(&panel->Par());
                return Captions(list);
            };
            EXPECT_EQ(headers(layers->LayerHeaders()), c.Layers[t]);
            // The file holds the same layout and figures.
            auto& again = *static_cast<TMURRepElemTable*>(read.Root().GetChild(0)->GetChild(t));
            EXPECT_EQ(Captions(again.RowParams()), c.Rows[t]);
            EXPECT_EQ(Captions(again.ColParams()), c.Cols[t]);
            EXPECT_EQ(Captions(again.LayerParams()), c.Layers[t]);
            EXPECT_EQ(Figures(again), expected);
        }
        w->SetModified(false);
        delete w;
    }
}

// The first table's rows sorted by its "female" column, falling: a parameter placed into the
// table keeps the sort, resolved to the new layout. Nested in the rows, the rows of each age
// group are sorted on their own; nested in the columns, the key takes the first column under
// "female".
TEST_F(ParPlacementFigures, TheSortOfATableFollowsAParameterPlacedIntoIt)
{
    TDemoColumns d(DemoReportSurvey());
    const auto count = [&](const std::vector<TLine>& lines) {
        return d.Count([&](std::size_t i) {
            return std::all_of(lines.begin(), lines.end(), [i](const TLine& line) { return line.In(i); });
        });
    };
    const std::vector<TLine> sexes = Items(d, "sex"), ages = Items(d, "agegrp"), educs = Items(d, "educ");
    // Stable orders by falling counts.
    const auto falling = [](std::size_t n, const std::function<double(std::size_t)>& value) {
        std::vector<std::size_t> order(n);
        for (std::size_t k = 0; k < n; ++k)
            order[k] = k;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return value(a) > value(b); });
        return order;
    };
    std::vector<double> inRows, inCols;
    for (std::size_t g = 0; g < ages.size(); ++g)
        for (std::size_t e : falling(educs.size(), [&](std::size_t k) { return count({ages[g], educs[k], sexes[1]}); }))
            for (const TLine& sex : sexes)
                inRows.push_back(count({ages[g], educs[e], sex}));
    for (std::size_t g : falling(ages.size(), [&](std::size_t k) { return count({ages[k], sexes[1], educs[0]}); }))
        for (const TLine& sex : sexes)
            for (const TLine& educ : educs)
                inCols.push_back(count({ages[g], sex, educ}));
    const struct {
        const char* Name;
        int Choice;
        std::vector<double> Expected;
    } cases[] = {
        {"nested in the rows", 1, inRows},
        {"nested in the columns", 0, inCols},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* w = Open(DemoReport([](TMURRep& report) {
            report.SelectedIndex = 1;
            auto* analysis = StatisticsInTheLayers(report);
            auto* table = static_cast<TMURRepElemTable*>(analysis->GetChild(0));
            table->SortParams().ColKeys->AddNew(
                table->CreateSortKey(MURSortOrientRows, table->FirstDataCol() + 1, MURSortDescending));
            table->ApplySortKeys();
        }));
        auto* analysis = static_cast<TMURRepElemAnalysis*>(w->Report().Root().GetChild(0));
        auto& table = *static_cast<TMURRepElemTable*>(analysis->GetChild(0));
        // Before: the age groups by falling counts of women.
        std::vector<double> before;
        for (std::size_t g : falling(ages.size(), [&](std::size_t k) { return count({ages[k], sexes[1]}); }))
            for (const TLine& sex : sexes)
                before.push_back(count({ages[g], sex}));
        ASSERT_EQ(Figures(table), before);

        w->SelectElement(analysis);
        auto* pane = dynamic_cast<TMURRepPaneAnalysis_Frame*>(analysis->Pane);
        ASSERT_NE(pane, nullptr);
        std::vector<std::pair<int, int>> answers = {{MURModalOK, c.Choice}, {MURModalOK, 3}};
        auto savedAsker = SetMURPlacementAsker([&](TMURRepElemTable&, int& choice) {
            const auto [answer, where] = answers.front();
            answers.erase(answers.begin());
            choice = where;
            return answer;
        });
        auto savedDialog = SetMURObjectDialog([](TMURPar& par, const std::string&, bool, bool, TMURWiz*) {
            auto& questions = static_cast<TMURParDefQuestions&>(par);
            questions.Questions = {questions.Survey()->Data()->FindQuestion("educ", false)};
            return MURModalOK;
        });
        pane->AddParOfClass(TMURParDefQuestions::MetaClass());
        SetMURPlacementAsker(savedAsker);
        SetMURObjectDialog(savedDialog);
        EXPECT_EQ(Figures(table), c.Expected);

        // The file keeps the key: the table read back shows the same order.
        const std::string file = Folder.File(std::string("sorted ") + c.Name + ".wrp");
        w->SaveToFile(file);
        TMURRep read(&DemoReportSurvey());
        TQORMsgList messages(100, 100);
        read.LoadFromFile(file, messages);
        EXPECT_EQ(messages.Count(), 0);
        EXPECT_EQ(Figures(*static_cast<TMURRepElemTable*>(read.Root().GetChild(0)->GetChild(0))), c.Expected);
        w->SetModified(false);
        delete w;
    }
}

// A user question (a definition's answers as target groups) added to the analysis and placed
// with "All" into the layers of both tables: each table counts the answer chosen in its layer
// header, the layer N is that answer's number of respondents, and the report file keeps each
// table's choice and figures.
TEST_F(ParPlacementFigures, AUserQuestionInTheLayersCountsTheAnswerChosenInItsHeader)
{
    TDemoColumns d(DemoReportSurvey());
    const TLine women = d.Code("sex", 2), young = d.Range("age", 15, 34);
    auto* w = Open(DemoReport([](TMURRep& report) {
        report.SelectedIndex = 0;
        StatisticsInTheLayers(report);
    }));
    auto* analysis = static_cast<TMURRepElemAnalysis*>(w->Report().Root().GetChild(0));
    w->SelectElement(analysis->GetChild(1));
    w->SelectElement(analysis);
    auto* pane = dynamic_cast<TMURRepPaneAnalysis_Frame*>(analysis->Pane);
    ASSERT_NE(pane, nullptr);
    int asked = 0;
    auto savedAsker = SetMURPlacementAsker([&](TMURRepElemTable&, int& choice) {
        ++asked;
        choice = 2;
        return MURModalYesToAll;
    });
    auto savedDialog = SetMURObjectDialog([](TMURPar& par, const std::string&, bool, bool, TMURWiz*) {
        TQORMsgList msgs;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(
            "def userDef name = \"Mine\";\n"
            "  def subpar name = \"Women\"; expr = sex = female; end;\n"
            "  def subpar name = \"Young\"; expr = agegrp in [a15_24, a25_34]; end;\n"
            "end;\nend;\n",
            &msgs);
        scanner->NextToken();
        par.ReadBody(*scanner, par.Survey());
        EXPECT_EQ(msgs.Count(), 0);
        par.ContentChanged();
        return MURModalOK;
    });
    pane->AddParOfClass(TMURParDefQuestions::MetaClass());
    SetMURPlacementAsker(savedAsker);
    SetMURObjectDialog(savedDialog);
    EXPECT_EQ(asked, 1);

    // The first table shows the second answer ("Young"), the second table the first.
    auto& first = *static_cast<TMURRepElemTable*>(analysis->GetChild(0));
    auto& second = *static_cast<TMURRepElemTable*>(analysis->GetChild(1));
    auto* layers = dynamic_cast<TMURRepPaneLayers_Pane*>(w->ShowElementPane(first, w->Analysis_Panel, false));
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(layers->LayerHeaders().size(), 2u);
    QComboBox* answers = layers->LayerHeaders()[1]->Selection_ComboBox;
    ASSERT_EQ(answers->count(), 2);
    answers->setCurrentIndex(1);
    emit answers->activated(1);
    QApplication::processEvents();

    const struct {
        const char* Name;
        TMURRepElemTable* Table;
        std::vector<std::string> Rows, Cols;
        const TLine* Answer;
    } cases[] = {
        {"first table", &first, {"agegrp"}, {"sex"}, &young},
        {"second table", &second, {"sex"}, {"agegrp"}, &women},
    };
    const auto expected = [&](const auto& c) {
        std::vector<double> values;
        for (const auto& row : Combinations(d, c.Rows))
            for (const auto& col : Combinations(d, c.Cols))
                values.push_back(d.Count([&](std::size_t i) { return c.Answer->In(i) && row(i) && col(i); }));
        return values;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(c.Table->Calculated);
        EXPECT_EQ(Figures(*c.Table), expected(c));
        auto* pane = dynamic_cast<TMURRepPaneLayers_Pane*>(w->ShowElementPane(*c.Table, w->Analysis_Panel, false));
        ASSERT_NE(pane, nullptr);
        pane->UpdateLayerN();
        char n[32];
        std::snprintf(n, sizeof n, "N = %.0f", d.Count(c.Answer->In));
        EXPECT_EQ(pane->LayerN_Label->text().toStdString(), n);
    }

    const std::string file = Folder.File("user question in the layers.wrp");
    w->SaveToFile(file);
    TMURRep read(&DemoReportSurvey());
    TQORMsgList messages(100, 100);
    read.LoadFromFile(file, messages);
    EXPECT_EQ(messages.Count(), 0);
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(cases[t].Name);
        auto& again = *static_cast<TMURRepElemTable*>(read.Root().GetChild(0)->GetChild(t));
        ASSERT_EQ(again.LayerParams().Count(), 2);
        EXPECT_EQ(again.Selections().GetSelected(*again.LayerParams().GetPar(1)), t == 0 ? 1 : 0);
        EXPECT_EQ(Figures(again), expected(cases[t]));
        // Laid out and computed anew from the file, the table counts the same answer.
        again.BuildGrid(true);
        MURCalculateTable(again);
        EXPECT_EQ(Figures(again), expected(cases[t]));
    }
    w->SetModified(false);
    delete w;
}

} // namespace
