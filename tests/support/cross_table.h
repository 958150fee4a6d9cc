#pragma once
// The cells of a cross table, laid out as the table element does: the row lines are the
// combinations of the nested row dimensions (outer first), the column lines those of the
// column dimensions; each cell gets references to its row elements (outer to inner), its
// column elements and the layer elements, then substitutes its statistic. Also: computing
// the cells with their sums worked out together beforehand, and comparing two computations.
// Header-only; for test targets that link the result library.
#include "datakit/question_tree.h"
#include "datakit/questions.h"
#include "datakit/survey.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "results/res_cell.h"
#include "results/res_elems.h"
#include "results/res_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using TCrossDim = std::vector<TMURResElem*>;

// Keeps the element in the list, as it must be a full result element, and answers it (none,
// with a failure, when it is not).
inline TMURResElem* KeepElem(std::vector<std::unique_ptr<TMURResElem>>& elems,
                             std::unique_ptr<TMURResElemBasic> basic)
{
    auto* elem = dynamic_cast<TMURResElem*>(basic.get());
    EXPECT_NE(elem, nullptr);
    if (elem) {
        basic.release();
        elems.emplace_back(elem);
    }
    return elem;
}

// The elements of a table, created by their parameters as a table does; owns both.
struct TParamElems {
    std::vector<std::unique_ptr<TMURPar>> Pars;
    std::vector<std::unique_ptr<TMURResElem>> Elems;

    TMURResElem* Keep(std::unique_ptr<TMURResElemBasic> basic) { return KeepElem(Elems, std::move(basic)); }
    // One element per listed response of the question.
    TCrossDim Question(TMUBSurvey* survey, const std::string& id)
    {
        auto par = std::make_unique<TMURParDefQuestions>(survey);
        par->Questions = {survey->Data()->FindQuestion(id, false)};
        EXPECT_NE(par->Questions[0], nullptr) << id;
        TCrossDim dim;
        for (int i = 0; i < par->GetCount(); ++i)
            dim.push_back(Keep(par->CreateResElemAt(i)));
        Pars.push_back(std::move(par));
        return dim;
    }
    // The statistic kinds of a statistics parameter that leaves missing values out.
    TCrossDim Stats(TMUBSurvey* survey, const std::vector<const TMUZStatClass*>& kinds)
    {
        auto par = std::make_unique<TMURParStats>(survey);
        par->Stats.Clear();
        par->AddStatsOfClasses(kinds);
        par->ExcludeSysMis = true;
        TCrossDim dim;
        for (int k = 0; k < par->Stats.Count(); ++k)
            dim.push_back(Keep(par->CreateResElem({k, 0}, true, false, false)));
        EXPECT_EQ(dim.size(), kinds.size());
        Pars.push_back(std::move(par));
        return dim;
    }
};

struct TCrossTable {
    std::vector<std::vector<TMURResElem*>> RowLines;
    std::vector<std::vector<TMURResElem*>> ColLines;
    std::vector<std::unique_ptr<TMURRes>> Cells; // row by row
    TMURRes& At(std::size_t row, std::size_t col) { return *Cells[row * ColLines.size() + col]; }
};

// Every combination of the dimensions' elements, the first dimension varying slowest.
inline std::vector<std::vector<TMURResElem*>> CrossLines(const std::vector<TCrossDim>& dims)
{
    std::vector<std::vector<TMURResElem*>> lines{{}};
    for (const TCrossDim& dim : dims) {
        std::vector<std::vector<TMURResElem*>> next;
        for (const auto& line : lines)
            for (TMURResElem* e : dim) {
                next.push_back(line);
                next.back().push_back(e);
            }
        lines = std::move(next);
    }
    return lines;
}

// A cell whose row, column and layer elements refer to the given ones, in that order.
inline std::unique_ptr<TMURRes> RefCell(TMUBSurvey* survey, TMUZWeight* weight,
                                        TMURDataBasedOn* basedOn,
                                        const std::vector<TMURResElem*>& rows,
                                        const std::vector<TMURResElem*>& cols,
                                        const std::vector<TMURResElem*>& layers = {})
{
    auto cell = std::make_unique<TMURRes>(survey, weight, basedOn);
    for (TMURResElem* e : rows)
        cell->AddRowElem(std::make_unique<TMURResElemRef>(survey, e));
    for (TMURResElem* e : cols)
        cell->AddColElem(std::make_unique<TMURResElemRef>(survey, e));
    for (TMURResElem* e : layers)
        cell->AddLayerElem(std::make_unique<TMURResElemRef>(survey, e));
    return cell;
}

inline TCrossTable LayOutCrossTable(TMUBSurvey* survey, TMUZWeight* weight,
                                    TMURDataBasedOn* basedOn, const std::vector<TCrossDim>& rows,
                                    const std::vector<TCrossDim>& cols,
                                    const std::vector<TMURResElem*>& layers)
{
    TCrossTable table;
    table.RowLines = CrossLines(rows);
    table.ColLines = CrossLines(cols);
    for (const auto& row : table.RowLines)
        for (const auto& col : table.ColLines) {
            auto cell = RefCell(survey, weight, basedOn, row, col, layers);
            cell->SubstituteStat();
            table.Cells.push_back(std::move(cell));
        }
    return table;
}

// Computes the table's cells with the manager; prepared: the manager first works out the sums
// of all the cells together, as the table pane does.
inline void ComputeCells(TCrossTable& table, TMURResManager& manager, bool prepared)
{
    if (prepared) {
        std::vector<TMURRes*> cells;
        for (auto& cell : table.Cells)
            cells.push_back(cell.get());
        manager.PrepareCells(cells);
    }
    for (auto& cell : table.Cells)
        cell->Compute(&manager);
}

// Checks that two computations of the same table agree in every figure of every cell.
inline void ExpectSameCells(const TCrossTable& one, const TCrossTable& other)
{
    ASSERT_EQ(one.Cells.size(), other.Cells.size());
    for (std::size_t k = 0; k < one.Cells.size(); ++k) {
        const TMURRes& a = *one.Cells[k];
        const TMURRes& b = *other.Cells[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(a.Value, b.Value);
        EXPECT_EQ(a.N, b.N);
        EXPECT_EQ(a.NW, b.NW);
        EXPECT_EQ(a.CellN, b.CellN);
        EXPECT_EQ(a.CellW, b.CellW);
        EXPECT_EQ(a.RowBaseN, b.RowBaseN);
        EXPECT_EQ(a.RowBaseW, b.RowBaseW);
        EXPECT_EQ(a.ColBaseN, b.ColBaseN);
        EXPECT_EQ(a.ColBaseW, b.ColBaseW);
        EXPECT_EQ(a.LayerBaseN, b.LayerBaseN);
        EXPECT_EQ(a.LayerBaseW, b.LayerBaseW);
        EXPECT_EQ(a.Partial, b.Partial);
        EXPECT_EQ(a.NotComputable, b.NotComputable);
    }
}
