// The element tree: captions and numbering, path names in both languages, the deletion
// rule, the flat list, the tree view, comments, panes.
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"

#include "rep_fixture.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

namespace {

// A report without survey: analyses, tables and charts by shape.
struct TReportShape {
    // The report is made without a survey and owns the whole tree, so every element pointer handed
    // out by the helpers below is valid only as long as this shape lives.
    std::unique_ptr<TMURRep> Report = std::make_unique<TMURRep>(nullptr);

    // With the defaults the analysis has number 0 and no title, which gives the bare caption
    // "Analysis" in English.
    TMURRepElemAnalysis* AddAnalysis(int number = 0, const std::string& title = "")
    {
        auto analysis = std::make_unique<TMURRepElemAnalysis>(&Report->Root(), nullptr);
        analysis->Number = number;
        analysis->SetTitle(title);
        // Ownership moves into the tree here. The caller gets a plain pointer that must not be
        // deleted, and the cast is sound because the object was created as this very type.
        return static_cast<TMURRepElemAnalysis*>(Report->Root().AddChild(std::move(analysis)));
    }
    // Static because the parent is passed in. The same parent goes to the constructor and receives
    // the child, so the parent link and the child list agree.
    static TMURRepElemTable* AddTable(TMURRepElem* analysis, int number = 1)
    {
        auto table = std::make_unique<TMURRepElemTable>(analysis, nullptr);
        table->Number = number;
        return static_cast<TMURRepElemTable*>(analysis->AddChild(std::move(table)));
    }
    static TMURRepElemChart* AddChart(TMURRepElem* table, int number = 1)
    {
        auto chart = std::make_unique<TMURRepElemChart>(table, nullptr);
        chart->Number = number;
        return static_cast<TMURRepElemChart*>(table->AddChild(std::move(chart)));
    }
};

TEST(RepTree, FreeNumbersFillGapsAndTitlesBlockOnlyInTheSameForm)
{
    // The expected titles are English literals, and generated captions follow the current
    // language, so it is fixed for the whole test.
    ScopedLanguage english("enu");
    struct TCase {
        std::vector<std::pair<int, std::string>> children; // number, title
        int expected;
    };
    // A number is taken when a child holds it or when a title equals the caption it would produce.
    // With number 1 and the title "Analysis 2", both 1 and 2 are blocked and 3 is the answer;
    // "Sales by region" blocks nothing, so 2 stays free.
    const std::vector<TCase> cases = {
        {{}, 1},
        {{{1, ""}, {3, ""}}, 2},
        {{{1, ""}, {2, ""}}, 3},
        {{{1, ""}, {0, "Sales by region"}}, 2},
        {{{1, ""}, {0, "Analysis 2"}}, 3},
        {{{0, "analysis 2"}, {1, ""}}, 2}, // exact comparison: another letter case blocks nothing
        {{{0, ""}}, 1},                     // number 0 is captioned "Analysis" alone
    };
    for (const TCase& c : cases) {
        // A fresh report for each case, so that no numbers or titles carry over from the one
        // before.
        TReportShape shape;
        for (const auto& [number, title] : c.children)
            shape.AddAnalysis(number, title);
        EXPECT_EQ(shape.Report->Root().GetFreeNumber(SMURRepAnalysis_Kind), c.expected);
        EXPECT_EQ(shape.Report->GetNewElemTitle(SMURRepAnalysis_Kind),
                  "Analysis " + std::to_string(c.expected));
    }
}

TEST(RepTree, NumbersAreComparedInTheCurrentLanguage)
{
    TReportShape shape;
    shape.AddAnalysis(1);
    shape.AddAnalysis(0, "Analiza 2"); // typed by a Polish user
    {
        // The inner scope ends the Polish setting before English is chosen. In Polish the typed
        // title equals the caption for 2, so 3 is next; in English the same title matches no
        // generated caption and 2 is free.
        ScopedLanguage polish("plk");
        EXPECT_EQ(shape.Report->GetNewElemTitle(SMURRepAnalysis_Kind), "Analiza 3");
    }
    ScopedLanguage english("enu");
    EXPECT_EQ(shape.Report->GetNewElemTitle(SMURRepAnalysis_Kind), "Analysis 2");
}

TEST(RepTree, CaptionsOfEveryKind)
{
    ScopedLanguage english("enu");
    TReportShape shape;
    TMURRepElemAnalysis* plain = shape.AddAnalysis(0);
    TMURRepElemAnalysis* titled = shape.AddAnalysis(4, "Readers \"daily\"");
    TMURRepElemTable* table = TReportShape::AddTable(titled, 2);
    TMURRepElemChart* chart = TReportShape::AddChart(table, 1);
    EXPECT_EQ(plain->GetCaption(), "Analysis");
    EXPECT_EQ(titled->GetCaption(), "Readers \"daily\"");
    EXPECT_EQ(table->GetCaption(), "Table 2");
    EXPECT_EQ(table->GetFullCaption(), "Readers \"daily\" - Table 2");
    // The full caption of a chart joins the analysis caption to its own and leaves out the table
    // between them.
    EXPECT_EQ(chart->GetFullCaption(), "Readers \"daily\" - Chart 1");
    EXPECT_EQ(shape.Report->Root().GetCaption(), "");
    EXPECT_EQ(TReportShape::AddTable(plain, 0)->GetCaption(), "Table");
    // The elements already exist when the language changes: the generated word is looked up on
    // each request, while the typed title stays as it was.
    ScopedLanguage polish("plk");
    EXPECT_EQ(chart->GetFullCaption(), "Readers \"daily\" - Wykres 1");
}

TEST(RepTree, PathNamesFollowPositionsAndTheLanguage)
{
    TReportShape shape;
    // The numbers 7, 9 and 1 differ from the positions 1, 2 and 3 on purpose, so a path name built
    // from numbers would fail.
    TMURRepElemAnalysis* a1 = shape.AddAnalysis(7);
    TMURRepElemAnalysis* a2 = shape.AddAnalysis(9);
    TMURRepElemAnalysis* a3 = shape.AddAnalysis(1);
    TMURRepElemTable* a1t1 = TReportShape::AddTable(a1, 5);
    TReportShape::AddTable(a3, 1);
    TMURRepElemTable* a3t2 = TReportShape::AddTable(a3, 8);
    TMURRepElemChart* a1t1c1 = TReportShape::AddChart(a1t1, 3);
    struct TCase {
        const TMURRepElem* elem;
        const char* language;
        bool asAncestor;
        std::string expected;
    };
    // Ancestors contribute a letter and a position, the element itself its full word. The chart is
    // first in the first table of the first analysis, hence A1T1_Chart1, although its number is 3
    // and its table's is 5. Only the last word is translated; the prefix is the same in Polish.
    const std::vector<TCase> cases = {
        {a3t2, "enu", false, "A3_Table2"},    {a1t1c1, "enu", false, "A1T1_Chart1"},
        {a2, "enu", false, "Analysis_2"},     {a3t2, "plk", false, "A3_Tabela2"},
        {a1t1c1, "plk", false, "A1T1_Wykres1"}, {a2, "plk", false, "Analiza_2"},
        {a3t2, "enu", true, "A3T2"},          {&shape.Report->Root(), "enu", false, ""},
    };
    for (const TCase& c : cases) {
        ScopedLanguage language(c.language);
        // The language is added to the failure message because the same element appears in several
        // cases.
        EXPECT_EQ(c.elem->GetPathName(c.asAncestor), c.expected) << c.language;
    }
}

TEST(RepTree, DeletingTheOnlyTableDeletesTheAnalysisButAChartNeverItsTable)
{
    TReportShape shape;
    TMURRepElemAnalysis* single = shape.AddAnalysis(1);
    TMURRepElemTable* onlyTable = TReportShape::AddTable(single);
    TMURRepElemAnalysis* pair = shape.AddAnalysis(2);
    TMURRepElemTable* oneOfTwo = TReportShape::AddTable(pair);
    TReportShape::AddTable(pair, 2);
    TMURRepElemChart* onlyChart = TReportShape::AddChart(onlyTable);
    // The chart hanging below the table does not matter; what counts is that the table is the only
    // child of its analysis.
    EXPECT_TRUE(onlyTable->MustDeleteParent());
    EXPECT_FALSE(oneOfTwo->MustDeleteParent());
    EXPECT_FALSE(onlyChart->MustDeleteParent());
    EXPECT_FALSE(single->MustDeleteParent()); // the root is no element to delete
}

TEST(RepTree, ElementListTreeViewAndNotes)
{
    ScopedLanguage english("enu");
    TReportShape shape;
    TMURRepElemAnalysis* a1 = shape.AddAnalysis(1);
    TMURRepElemTable* t1 = TReportShape::AddTable(a1, 1);
    TReportShape::AddChart(t1, 1);
    // Collapsed elements are included to show that the state changes only the marker in the tree
    // view, not which elements are listed.
    TReportShape::AddTable(a1, 2)->SetExpanded(false);
    TMURRepElemAnalysis* a2 = shape.AddAnalysis(2);
    a2->SetExpanded(false);
    TReportShape::AddTable(a2, 1);

    // The list runs depth first, each parent before its children, and also enters the collapsed
    // second analysis.
    const std::unique_ptr<TMURRepElemList> list = shape.Report->Tree().GetElemList();
    std::vector<std::string> captions;
    for (int i = 0; i < list->Count(); ++i)
        captions.push_back(list->GetElem(i)->GetFullCaption());
    EXPECT_EQ(captions, (std::vector<std::string>{"Analysis 1", "Analysis 1 - Table 1",
                                                  "Analysis 1 - Chart 1", "Analysis 1 - Table 2",
                                                  "Analysis 2", "Analysis 2 - Table 1"}));
    // The elements belong to the report, so destroying the list must not delete them.
    EXPECT_FALSE(list->OwnsObjects());

    TRecordingTreeView view;
    shape.Report->FillTreeView(view, nullptr);
    // A plus marks an expanded node and a minus a collapsed one, whether or not it has children.
    // Each level is indented by two spaces.
    EXPECT_EQ(view.Dump(), "+ Analysis 1\n"
                           "  + Table 1\n"
                           "    + Chart 1\n"
                           "  - Table 2\n"
                           "- Analysis 2\n"
                           "  + Table 1\n");
    // Nodes are kept in the order they were added: 0 is the first analysis, 1 its first table, 2
    // the chart.
    EXPECT_EQ(view.GetNodeObject(view.Nodes[2].get()), t1->GetChild(0));

    // Every element gets a note first, since otherwise the check for empty notes would pass
    // without any deletion.
    for (int i = 0; i < list->Count(); ++i)
        list->GetElem(i)->Notes = "note " + std::to_string(i);
    shape.Report->DeleteAllNotes();
    for (int i = 0; i < list->Count(); ++i)
        EXPECT_EQ(list->GetElem(i)->Notes, "");
}

TEST(RepTree, ExportKindsAndFlagsOfEachKind)
{
    TReportShape shape;
    TMURRepElemAnalysis* analysis = shape.AddAnalysis(1);
    TMURRepElemTable* table = TReportShape::AddTable(analysis);
    TMURRepElemChart* chart = TReportShape::AddChart(table);
    // The casts give both entries one pointer type, which the braced list needs for its type to be
    // deduced.
    for (const TMURRepElem* elem : {static_cast<TMURRepElem*>(analysis), static_cast<TMURRepElem*>(table)}) {
        EXPECT_TRUE(elem->CanExportTo(0));
        EXPECT_TRUE(elem->CanExportTo(1));
        EXPECT_FALSE(elem->CanExportTo(2));
        EXPECT_TRUE(elem->IsPrintable());
    }
    // Charts never export as text; their workbook export follows what they plot (the chart
    // tests show a chart with nothing to plot).
    EXPECT_FALSE(chart->CanExportTo(0));
    EXPECT_FALSE(shape.Report->Root().IsPrintable());
    EXPECT_TRUE(table->CanBeEmpty());
    EXPECT_FALSE(analysis->CanBeEmpty());
    // The search climbs from the chart through its table to the analysis. The root has no analysis
    // above it and yields null.
    EXPECT_EQ(TMURRepElemAnalysis::FindElemAnalysis(chart), analysis);
    EXPECT_EQ(TMURRepElemAnalysis::FindElemAnalysis(&shape.Report->Root()), nullptr);
    EXPECT_EQ(chart->GetReport(), shape.Report.get());
}

// An element whose comments fail or are given, for the gathering of comments.
class TCommentedTable : public TMURRepElemTable {
public:
    using TMURRepElemTable::TMURRepElemTable;
    // The style is appended to the text so that the test can see that it was passed on unchanged.
    std::string GetComments(int style) const override
    {
        if (Fail)
            throw std::runtime_error("no comments");
        return Comments + std::to_string(style);
    }
    bool Fail = false;
    std::string Comments;
};

TEST(RepTree, CommentsAreGatheredOutermostFirstAndAFailureCountsAsEmpty)
{
    TReportShape shape;
    TMURRepElemAnalysis* analysis = shape.AddAnalysis(1);
    auto* outer = static_cast<TCommentedTable*>(
        analysis->AddChild(std::make_unique<TCommentedTable>(analysis, nullptr)));
    outer->Comments = "outer";
    auto* inner = static_cast<TCommentedTable*>(
        outer->AddChild(std::make_unique<TCommentedTable>(outer, nullptr)));
    inner->Comments = "inner";
    // The analysis without survey answers only its weighting line.
    const std::string analysisComments = analysis->GetComments(0);
    // The analysis text was taken with style 0 but is expected again under style 5, so here it
    // must not depend on the style.
    EXPECT_EQ(inner->GetAllComments(5), analysisComments + "\r\nouter5\r\ninner5");
    outer->Fail = true;
    // The failed element leaves no empty line behind: a line break stands only between texts that
    // were really given.
    EXPECT_EQ(inner->GetAllComments(5), analysisComments + "\r\ninner5");
    inner->Fail = true;
    EXPECT_EQ(inner->GetAllComments(5), analysisComments);
}

class TCountingPane : public IMURRepPane {
public:
    void RefreshPane() override { ++Refreshes; }
    int Refreshes = 0;
};

TEST(RepTree, RefreshReachesEveryPaneBelow)
{
    TReportShape shape;
    TMURRepElemAnalysis* analysis = shape.AddAnalysis(1);
    TMURRepElemTable* table = TReportShape::AddTable(analysis);
    TMURRepElemChart* chart = TReportShape::AddChart(table);
    TCountingPane analysisPane, chartPane;
    // The table between the two is left without a pane, so the refresh has to pass over it and
    // still reach the chart.
    analysis->Pane = &analysisPane;
    chart->Pane = &chartPane;
    shape.Report->RefreshPanes();
    table->RefreshPanes();
    EXPECT_EQ(analysisPane.Refreshes, 1);
    // One refresh comes from the whole report and one from the table. The second goes downward
    // only, which is why the analysis pane stays at 1.
    EXPECT_EQ(chartPane.Refreshes, 2);
}

} // namespace
