#pragma once
// Fixtures of the table tests: stand-in line parameters with items, depth and labels chosen by
// the test (one class that restricts records and one that does not), an analysis with its
// statistics parameter on the demo survey, and a table under it.
#include "datakit/stat_kinds.h"
#include "datakit/survey_info.h"
#include "datakit/weights.h"
#include "parameters/par_list.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "rep_fixture.h"
#include "reports/rep_analysis.h"
#include "reports/rep_chart.h"
#include "reports/rep_elems.h"
#include "reports/rep_table.h"
#include "results/res_cell.h"
#include "results/res_sort.h"
#include "support/lang_fixture.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A header element that answers whether it is a heading and caption-only, and to which block
// it belongs (elements of one parameter form one block unless Block says otherwise).
class TTestLineElem : public TMURResElem {
    QOR_RES_ELEM(TTestLineElem)
public:
    TTestLineElem(TMUBSurvey* survey, int index, TMURPar* par) : TMURResElem(survey, index, par) {}
    TTestLineElem(TMUBSurvey* survey, int index, TMURPar* par, int block, bool heading)
        : TMURResElem(survey, index, par), Block(block), Heading(heading)
    {
    }
    static std::string GetDataInfoOutfix() { return "TestLine"; }
    bool IsHeading() const override { return Heading; }
    bool IsCaptionOnly() const override { return Heading; }
    bool IsSameBlock(const TMURResElem* other) const override
    {
        auto* o = dynamic_cast<const TTestLineElem*>(GetTargetElem(const_cast<TMURResElem*>(other)));
        return o && o->GetPar() == GetPar() && o->Block == Block;
    }
    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override
    {
        return other.GetIndex() == GetIndex() && other.GetPar() == GetPar();
    }
    int Block = 0;
    bool Heading = false;

protected:
    void CopyFrom(const TMURResElem& source) override
    {
        TMURResElem::CopyFrom(source);
        Block = static_cast<const TTestLineElem&>(source).Block;
        Heading = static_cast<const TTestLineElem&>(source).Heading;
    }
    void CopyDefinition(const TMURResElem& source) override
    {
        TMURResElem::CopyDefinition(source);
        Block = static_cast<const TTestLineElem&>(source).Block;
        Heading = static_cast<const TTestLineElem&>(source).Heading;
    }
};
inline const TMURResElemClass& TTestLineElem::MetaClass()
{
    static const TMURResElemClassOf<TTestLineElem> cls("TTestLineElem", &TMURResElem::MetaClass());
    return cls;
}

// A line parameter: Labels[item][depth]; an element at every depth whose label is not empty
// (or at the last depth only with LastDepthElems). Blocks[item] names the item's block;
// Headings[item] makes it a heading (caption-only) line.
template <bool Restricting>
class TTestLineParT : public TMURPar {
public:
    explicit TTestLineParT(TMUBSurvey* survey) : TMURPar(survey) {}
    static bool RestrictsRecords() { return Restricting; }
    std::string GetKindName() const override { return "line"; }
    bool IsEmpty() const override { return false; }

    TMURItemDims GetItemDims(bool listed, bool groupHeads, bool expansion) const override
    {
        Asked.push_back({listed, groupHeads, expansion});
        return {Count >= 0 ? Count : static_cast<std::int32_t>(ItemLabels(listed).size()), Depth};
    }
    std::string GetItemLabel(TMURItemPos pos, bool listed, bool, bool, bool, bool) const override
    {
        const auto& labels = ItemLabels(listed);
        if (pos.X < 0 || pos.X >= static_cast<int>(labels.size()) || pos.Y < 0 ||
            pos.Y >= static_cast<int>(labels[static_cast<std::size_t>(pos.X)].size()))
            return {};
        return labels[static_cast<std::size_t>(pos.X)][static_cast<std::size_t>(pos.Y)];
    }
    std::unique_ptr<TMURResElemBasic> CreateResElem(TMURItemPos pos, bool listed, bool, bool) override
    {
        if (pos.X < 0 || pos.X >= static_cast<int>(ItemLabels(listed).size()))
            return nullptr;
        if (LastDepthElems && pos.Y != Depth - 1)
            return nullptr;
        ++Created;
        const auto x = static_cast<std::size_t>(pos.X);
        return std::make_unique<TTestLineElem>(Survey(), pos.X, this, x < Blocks.size() ? Blocks[x] : 0,
                                               x < Headings.size() && Headings[x]);
    }
    int GetCount() const override { return static_cast<int>(Labels.size()); }
    bool ShowsFullDescription() const override { return !Description.empty(); }
    std::string GetDescription(int, int) const override
    {
        if (Description == "throw")
            throw EQORException("<PLK>Opis<ENU>No description");
        // The placement the table hands over while it asks.
        return Description + (ColList ? " (placed)" : "");
    }
    std::string Description;

    const std::vector<std::vector<std::string>>& ItemLabels(bool listed) const
    {
        return listed || UnlistedLabels.empty() ? Labels : UnlistedLabels;
    }

    std::vector<std::vector<std::string>> Labels;
    // The items when the items option is off (none: the same as Labels).
    std::vector<std::vector<std::string>> UnlistedLabels;
    // The item count when not negative (items without labels); else one item per label list.
    std::int32_t Count = -1;
    int Depth = 1;
    bool LastDepthElems = false;
    std::vector<int> Blocks;
    std::vector<bool> Headings;
    mutable std::vector<std::array<bool, 3>> Asked;
    int Created = 0;
};

class TTestLinePar : public TTestLineParT<true> {
    QOR_PAR_OBJECT(TTestLinePar)
public:
    using TTestLineParT<true>::TTestLineParT;
    static std::string GetFileKey() { return "testLine"; }
};
inline const TMURParClass& TTestLinePar::MetaClass()
{
    static const TMURParClassOf<TTestLinePar> cls("TTestLinePar", &TMURPar::MetaClass());
    return cls;
}

class TTestPlainPar : public TTestLineParT<false> {
    QOR_PAR_OBJECT(TTestPlainPar)
public:
    using TTestLineParT<false>::TTestLineParT;
    static std::string GetFileKey() { return "testPlain"; }
};
inline const TMURParClass& TTestPlainPar::MetaClass()
{
    static const TMURParClassOf<TTestPlainPar> cls("TTestPlainPar", &TMURPar::MetaClass());
    return cls;
}

// n items of depth 1 labelled prefix1 .. prefixN.
template <class T>
void SetItems(T& par, const std::string& prefix, int n)
{
    par.Labels.clear();
    par.Depth = 1;
    for (int i = 1; i <= n; ++i)
        par.Labels.push_back({prefix + std::to_string(i)});
}

// A report with one analysis (its list owns the parameters) and one table.
// Sorts the table's rows by the column, descending, and adds a chart of the column and the one
// after it under the table; answers the chart.
inline TMURRepElemChart& SortAndChartByColumn(TMURRepElemTable& table, TMURSurvey& survey, int col)
{
    table.SortParams().ColKeys->AddNew(table.CreateSortKey(MURSortOrientRows, col, MURSortDescending));
    table.ApplySortKeys();
    auto made = std::make_unique<TMURRepElemChart>(&table, &survey);
    made->Number = 1;
    auto& chart = *static_cast<TMURRepElemChart*>(table.AddChild(std::move(made)));
    chart.SetDataFromSelection({col, table.FirstDataRow(), col + 1, table.GetVisibleRowCount() - 1});
    return chart;
}

class TTableFixture {
public:
    explicit TTableFixture(TMURSurvey& survey) : Survey(survey), Report(&survey)
    {
        RegisterTestParameters();
        auto analysis = std::make_unique<TMURRepElemAnalysis>(&Report.Root(), &survey);
        Analysis = analysis.get();
        Report.Root().AddChild(std::move(analysis));
        auto table = std::make_unique<TMURRepElemTable>(Analysis, &survey);
        Table = table.get();
        Analysis->AddChild(std::move(table));
        Analysis->ParList().DataBasedOn = survey.DataBasedOnList().Item(0);
        Analysis->ParList().Weight = survey.WeightList()->FindByID("wpop");
    }

    template <class T>
    T& Add(std::unique_ptr<T> par)
    {
        T* raw = par.get();
        Analysis->ParList().AddPar(std::move(par));
        return *raw;
    }
    template <class T>
    T& New()
    {
        return Add(std::make_unique<T>(&Survey));
    }
    // A question parameter with the survey's questions of the identifiers.
    // A question parameter holding the user questions of the definitions' text (inline user
    // questions); the text reads without a message.
    TMURParDefQuestions& UserQuestions(const std::string& text)
    {
        TQORMsgList msgs;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text + "end;", &msgs);
        scanner->NextToken();
        auto& par = Add(std::make_unique<TMURParDefQuestions>(&Survey));
        par.ReadBody(*scanner, &Survey);
        EXPECT_EQ(msgs.Count(), 0) << (msgs.Count() ? msgs.GetMsg(0)->GetText() : std::string());
        return par;
    }
    TMURParDefQuestions& Question(const std::vector<const char*>& ids)
    {
        auto& par = New<TMURParDefQuestions>();
        for (const char* id : ids)
            par.Questions.push_back(Survey.Data()->FindQuestion(id, false));
        return par;
    }
    // A statistics parameter with the kinds of the classes.
    TMURParStats& Stats(const std::vector<const TMUZStatClass*>& kinds)
    {
        auto& stats = New<TMURParStats>();
        stats.Stats.Clear();
        for (const TMUZStatClass* kind : kinds)
            stats.Stats.AddRef(Survey.Info()->StatList().FindByClass(*kind));
        return stats;
    }

    // The stored header texts of the grid as "col,row=text" lines (cells with text only).
    std::string HeaderTexts() const
    {
        std::string out;
        for (int row = 1; row < Table->GetRowCount(); ++row)
            for (int col = 1; col < Table->GetColCount(); ++col) {
                if (col >= Table->FirstDataCol() && row >= Table->FirstDataRow())
                    continue;
                const std::string& text = Table->StoredCell(col, row).Text;
                if (!text.empty())
                    out += std::to_string(col) + "," + std::to_string(row) + "=" + text + "\n";
            }
        return out;
    }
    // Merge flags as "col,row:R" / ":B" lines.
    std::string Merges() const
    {
        std::string out;
        for (int row = 0; row < Table->GetRowCount(); ++row)
            for (int col = 0; col < Table->GetColCount(); ++col) {
                const TMURTableCell& cell = Table->StoredCell(col, row);
                if (cell.MergedRight || cell.MergedBelow)
                    out += std::to_string(col) + "," + std::to_string(row) + ":" +
                           (cell.MergedRight ? "R" : "") + (cell.MergedBelow ? "B" : "") + "\n";
            }
        return out;
    }

    TMURSurvey& Survey;
    TMURRep Report;
    TMURRepElemAnalysis* Analysis = nullptr;
    TMURRepElemTable* Table = nullptr;
};
