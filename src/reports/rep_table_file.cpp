// The table's block in report files: placement, layer selections, sort keys, the stored
// values with their Partial flags and marks, widths, heights, hidden lines, the layer N and
// the charts. Values are restored only from a table that was computed ("calculated = 1") and
// whose values fill the layout its parameters give now; otherwise the analysis is marked for
// recalculation and the table is laid out afresh when it is computed.
#include "reports/rep_table.h"

#include "datakit/read_helpers.h"
#include "datakit/undefined_values.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/delphi.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "reports/rep_analysis.h"
#include "results/res_cell.h"
#include "results/res_sort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

namespace {

std::string HexOfDouble(double value)
{
    unsigned char bytes[sizeof(double)];
    std::memcpy(bytes, &value, sizeof value);
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "$";
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// "key =" on a line, then one line per row of values joined by ", ", every row line but the
// last ending in ", ", the last in ";". No rows: "key =;".
void WriteValueRows(std::string& out, int indent, const std::string& key,
                    const std::vector<std::vector<std::string>>& rows)
{
    if (rows.empty() || rows.front().empty()) {
        WriteDefLine(out, indent, key + " =;");
        return;
    }
    WriteDefLine(out, indent, key + " =");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string line;
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            line += (c ? ", " : "") + rows[r][c];
        line += r + 1 < rows.size() ? "," : ";";
        // Row lines but the last end in ", " as the file layout has them.
        if (r + 1 < rows.size())
            line += " ";
        WriteDefLine(out, indent + 2, line);
    }
}

std::string JoinIntegers(const std::vector<std::int32_t>& values)
{
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i ? ", " : "") + std::to_string(values[i]);
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Writing

void TMURRepElemTable::WriteKeys(std::string& out, int indent) const
{
    TMURRepElem::WriteKeys(out, indent);
    const TMURRepElemAnalysis* analysis = GetAnalysis();
    auto placement = [&](const char* key, const TMURParList& list) {
        std::vector<std::int32_t> indexes;
        for (int i = 0; i < list.Count(); ++i)
            indexes.push_back(analysis ? analysis->ParList().IndexOf(list.GetPar(i)) : i);
        WriteDefValue(out, indent, key, "", indexes.empty() ? "NULL" : JoinIntegers(indexes));
    };
    placement("colParams", *ColParams_);
    placement("rowParams", *RowParams_);
    placement("layerParams", *LayerParams_);
    if (analysis)
        Selections_->WriteDef(out, indent, analysis->ParList());
    if (Calculated)
        WriteDefBoolean(out, indent, "calculated", "", true);
    // A key that orders by a parameter is read back by the parameter's place: the place it
    // holds may be another parameter's when the placement changed since the keys were last
    // applied (a layout not computed, under the calculation lock).
    LocateSortPars();
    SortParams_->ColKeys->WriteDef(out, indent);
    SortParams_->RowKeys->WriteDef(out, indent);

    // The widths and heights follow the counts of the grid held.
    const_cast<TMURRepElemTable*>(this)->ResizeWidthsAndHeights();
    const bool laidOut = ColCount_ > 0 && RowCount_ > 0 &&
                         Cells_.size() == static_cast<std::size_t>(ColCount_) * static_cast<std::size_t>(RowCount_);
    WriteDefInteger(out, indent, "colCount", "", laidOut ? ColCount_ : 0);
    WriteDefInteger(out, indent, "rowCount", "", laidOut ? RowCount_ : 0);
    std::vector<std::vector<std::string>> results, baseDiffs, sigDiffs;
    if (laidOut)
        for (int row = FirstDataRow_; row < RowCount_; ++row) {
            results.emplace_back();
            baseDiffs.emplace_back();
            sigDiffs.emplace_back();
            for (int col = FirstDataCol_; col < ColCount_; ++col) {
                results.back().push_back(HexOfDouble(StoredCell(col, row).Value));
                const TMURRes* res = StoredResult(col, row);
                baseDiffs.back().push_back(res && res->Partial ? "1" : "0");
                sigDiffs.back().push_back(std::to_string(res ? res->SigMark : 0));
            }
        }
    WriteValueRows(out, indent, "results", results);
    WriteValueRows(out, indent, "baseDiffs", baseDiffs);
    WriteValueRows(out, indent, "sigDiffs", sigDiffs);
    if (laidOut) {
        std::vector<std::int32_t> colHidden, rowHidden;
        for (int col = 0; col < ColCount_; ++col)
            colHidden.push_back(IsColHidden(col) ? 1 : 0);
        for (int row = 0; row < RowCount_; ++row)
            rowHidden.push_back(IsRowHidden(row) ? 1 : 0);
        WriteDefValue(out, indent, "colWidths", "", JoinIntegers(ColWidths));
        WriteDefValue(out, indent, "rowHeights", "", JoinIntegers(RowHeights));
        WriteDefValue(out, indent, "colHidden", "", JoinIntegers(colHidden));
        WriteDefValue(out, indent, "rowHidden", "", JoinIntegers(rowHidden));
    }
    WriteDefDouble(out, indent, "layerNW", "", LayerNW);
    WriteDefInteger(out, indent, "layerNA", "", LayerNA);
}

// ---------------------------------------------------------------------------------------
// Reading

namespace {

// What a table block held, gathered while it is read.
struct TTableRead {
    bool Calculated = false;
    bool ResultsRead = false;
    std::vector<double> Results;          // by data cell, row by row
    std::vector<std::int32_t> BaseDiffs;  // the same; empty when not read
    std::vector<std::int32_t> SigDiffs;
    std::optional<std::vector<std::int32_t>> ColWidths, RowHeights, ColHidden, RowHidden;
};

} // namespace

void TMURRepElemTable::ReadDefBody(TMUVScanner& scanner)
{
    TMURRepElemAnalysis* analysis = GetAnalysis();
    TMURParList* analysisPars = analysis ? &analysis->ParList() : nullptr;
    // Nothing to restore without an analysis to mark: such a table is always laid out afresh.
    bool ownRecalc = analysis == nullptr;
    bool& recalc = analysis ? analysis->NeedsRecalc : ownRecalc;
    if (analysisPars)
        Selections_->InitFromList(*analysisPars);
    TTableRead read;

    auto readPlacement = [&](const char* key, TMURParList& list) {
        const TQORTextPos keyPos = scanner.Token()->StartPos();
        if (!scanner.ReadKeyAssign(key))
            return;
        if (scanner.Token()->IsA(TQORTokenIdentifier::Class)) {
            const TQORTextPos pos = scanner.Token()->StartPos();
            if (!SameText(scanner.Token()->GetText(), "NULL"))
                scanner.AddMsgAt(TMUVMsgError_UnknownKey, pos);
            scanner.SkipStatement(false);
            return;
        }
        std::vector<std::int32_t> indexes;
        std::size_t dropped = 0;
        if (!scanner.ParseIntegerValues(indexes, indexes.max_size(), dropped))
            return;
        bool placedAgain = false;
        for (const std::int32_t index : indexes) {
            if (!analysisPars || index < 0 || index >= analysisPars->Count())
                continue; // outside the analysis's list
            TMURPar* par = analysisPars->GetPar(index);
            // The table holds what the pivot can place: a parameter goes into the layers once;
            // a pivotable one stands in the columns and rows any number of times and may be a
            // layer as well. Any other parameter stands once per dimension and, when a layer,
            // nowhere else; the columns and the rows may cross it (titles by titles).
            const bool layer = LayerParams_->IndexOf(par) >= 0;
            const bool again =
                &list == LayerParams_.get()
                    ? layer || (!par->IsPivotable() && (ColParams_->IndexOf(par) >= 0 || RowParams_->IndexOf(par) >= 0))
                    : !par->IsPivotable() && (layer || list.IndexOf(par) >= 0);
            if (again) {
                placedAgain = true;
                continue;
            }
            PlacePar(list, par, false);
        }
        if (placedAgain) {
            scanner.AddMsgAt(TMURMsgWarning_ParPlacedAgain, keyPos);
            // The stored values were computed with the placement left out: they do not belong
            // to the layout as read.
            recalc = true;
        }
    };

    // "key = v, v, ...;" of doubles (results) or numbers taken to the nearest integer. A value
    // beyond the data area, a token that is no value, or a count that does not fill the area
    // marks the analysis; a separator other than "," is reported and reading goes on.
    auto readValues = [&](const char* key, bool doubles, std::vector<double>& values) {
        if (!scanner.ReadKeyAssign(key))
            return;
        if (recalc || !read.ResultsRead) {
            scanner.SkipStatement(false);
            return;
        }
        const std::size_t area = read.Results.size();
        values.clear();
        for (;;) {
            const TQORToken* token = scanner.Token();
            if (token->IsA(TMUVTokenInstrSep))
                break;
            double value = 0;
            bool ok = false;
            if (doubles && token->IsA(TQORTokenBinData::Class)) {
                const TDynByteArr& data = token->As<TQORTokenBinData>()->Data();
                if (data.size() == sizeof(double)) {
                    std::memcpy(&value, data.data(), sizeof value);
                    ok = true;
                }
                if (ok)
                    scanner.NextToken();
            } else if (!doubles && (token->IsA(TQORTokenNumber::Class) || token->IsA(TMUVTokenMinus))) {
                ok = scanner.ParseNumber(value);
                if (ok)
                    value = std::nearbyint(value);
                // Taken as a whole number, the value must fit one; a larger one is no reading.
                ok = ok && value >= std::numeric_limits<std::int32_t>::min() &&
                     value <= std::numeric_limits<std::int32_t>::max();
            }
            if (!ok || values.size() >= area) {
                recalc = true;
                scanner.SkipStatement(false);
                return;
            }
            values.push_back(value);
            if (scanner.Token()->IsA(TMUVTokenListSep))
                scanner.NextToken();
            else if (!scanner.Token()->IsA(TMUVTokenInstrSep))
                scanner.AddMsg(TMUVMsgError_InstrSepExpected);
        }
        scanner.NextToken(); // ";"
        if (values.size() != area)
            recalc = true;
    };

    // The most keys a sort list may hold, worked out once for the two lists written side by
    // side; any other statement or block read between them may change the layout and drops it.
    std::optional<std::size_t> sortCap;
    auto sortListCap = [&] {
        if (sortCap)
            return *sortCap;
        std::size_t cap = static_cast<std::size_t>(MURMaxTableGridCells);
        try {
            CalcLayout();
            cap = static_cast<std::size_t>(ColCount_) + static_cast<std::size_t>(RowCount_) +
                  static_cast<std::size_t>(ColParams_->Count()) + static_cast<std::size_t>(RowParams_->Count());
        } catch (const EMURTableLayout&) {
            // Too large to lay out: the grid's own bound.
        }
        sortCap = cap;
        return cap;
    };

    auto readDef = [&] {
        const std::optional<std::size_t> cap = std::exchange(sortCap, std::nullopt);
        const TQORTextPos defPos = scanner.Token()->StartPos();
        scanner.NextToken();
        if (MUZKeyStandsHere(scanner, "chart")) {
            scanner.NextToken();
            auto chart = std::make_unique<TMURRepElemChart>(this, Survey());
            chart->ReadDef(scanner);
            AddChild(std::move(chart));
        } else if (MUZKeyStandsHere(scanner, "parSelections")) {
            scanner.NextToken();
            if (!analysisPars) {
                scanner.SkipDefinition(defPos);
            } else if (Selections_->ReadDef(scanner, *analysisPars)) {
                // A layer item selected when the table was computed that the parameter no
                // longer has: the stored values are of that item, not of the one selected now.
                recalc = true;
            }
        } else if (const bool colKeys = MUZKeyStandsHere(scanner, "colSortDataInfo");
                   colKeys || MUZKeyStandsHere(scanner, "rowSortDataInfo")) {
            // A key names a line or a placed parameter: a list never needs more keys than the
            // grid's lines and the parameters (the layout of the parameters placed so far; what
            // is read later may still change it, hence both dimensions).
            scanner.NextToken();
            sortCap = cap;
            TMURSortDataInfoList& keys = colKeys ? *SortParams_->ColKeys : *SortParams_->RowKeys;
            if (const std::size_t dropped = keys.ReadDef(Survey(), scanner, sortListCap()))
                scanner.AddMsgFmtAt(TMURMsgWarning_ListBeyondGrid, defPos, {std::to_string(dropped)});
            keys.SetOrientation(colKeys ? MURSortOrientRows : MURSortOrientCols);
        } else {
            MUZSkipUnknownBlock(scanner, defPos);
        }
    };

    auto readKey = [&] {
        sortCap.reset();
        if (ReadKey(scanner))
            return true;
        for (auto [key, list] : {std::pair{"colParams", ColParams_.get()},
                                 std::pair{"rowParams", RowParams_.get()},
                                 std::pair{"layerParams", LayerParams_.get()}})
            if (MUZKeyStandsHere(scanner, key)) {
                readPlacement(key, *list);
                return true;
            }
        if (MUZKeyStandsHere(scanner, "calculated")) {
            scanner.ReadBoolean("calculated", read.Calculated);
            return true;
        }
        if (MUZKeyStandsHere(scanner, "results")) {
            if (!recalc) {
                try {
                    CalcLayout();
                    read.ResultsRead = true;
                    read.Results.assign(static_cast<std::size_t>(ColCount_ - FirstDataCol_) *
                                            static_cast<std::size_t>(RowCount_ - FirstDataRow_),
                                        0.0);
                } catch (const EMURTableLayout&) {
                    recalc = true;
                }
            }
            std::vector<double> values;
            readValues("results", true, values);
            if (read.ResultsRead && !recalc)
                read.Results = values;
            return true;
        }
        for (auto [key, target] : {std::pair{"baseDiffs", &read.BaseDiffs}, std::pair{"sigDiffs", &read.SigDiffs}})
            if (MUZKeyStandsHere(scanner, key)) {
                std::vector<double> values;
                readValues(key, false, values);
                target->assign(values.begin(), values.end());
                return true;
            }
        // One value per grid column or row of the layout the results were read into; without
        // that layout the table is laid out afresh and the values are of no use.
        for (auto [key, target, cols] : {std::tuple{"colWidths", &read.ColWidths, true},
                                         std::tuple{"rowHeights", &read.RowHeights, false},
                                         std::tuple{"colHidden", &read.ColHidden, true},
                                         std::tuple{"rowHidden", &read.RowHidden, false}})
            if (MUZKeyStandsHere(scanner, key)) {
                const TQORTextPos keyPos = scanner.Token()->StartPos();
                target->reset();
                if (recalc || !read.ResultsRead) {
                    scanner.SkipStatement(false);
                    return true;
                }
                scanner.ReadKeyAssign(key);
                std::vector<std::int32_t> values;
                std::size_t dropped = 0;
                if (!scanner.ParseIntegerValues(values, static_cast<std::size_t>(cols ? ColCount_ : RowCount_), dropped))
                    return true;
                if (dropped > 0)
                    scanner.AddMsgFmtAt(TMURMsgWarning_ListBeyondGrid, keyPos, {std::to_string(dropped)});
                *target = std::move(values);
                return true;
            }
        if (MUZKeyStandsHere(scanner, "layerNW")) {
            double nw = 0;
            TDynByteArr data;
            if (scanner.ReadBinData("layerNW", data) && data.size() == sizeof nw) {
                std::memcpy(&nw, data.data(), sizeof nw);
                SetLayerNW(nw);
            }
            return true;
        }
        if (MUZKeyStandsHere(scanner, "layerNA")) {
            std::int32_t na = 0;
            if (scanner.ReadInteger("layerNA", na))
                SetLayerNA(na);
            return true;
        }
        if (MUZKeyStandsHere(scanner, "layerN")) {
            double n = 0;
            TDynByteArr data;
            if (scanner.ReadBinData("layerN", data) && data.size() == sizeof n) {
                std::memcpy(&n, data.data(), sizeof n);
                SetLayerNW(n);
                if (std::isfinite(n) && std::fabs(n) < 2e9)
                    SetLayerNA(static_cast<std::int32_t>(std::nearbyint(n)));
            }
            return true;
        }
        // "colCount" and "rowCount" describe the grid written; the layout of the placed
        // parameters decides the grid read. "selection" and keys of other versions are
        // passed over without a message.
        scanner.SkipStatement(false);
        return true;
    };

    MUZReadBlockStatements(scanner, readDef, readKey);

    // Only the values of a computed table are worth showing: a table saved under the
    // calculation lock, in pivot mode or never laid out holds zeros.
    if (!read.Calculated || !read.ResultsRead)
        recalc = true;
    Calculated = read.Calculated;

    if (!recalc) {
        try {
            auto held = [](const std::optional<std::vector<std::int32_t>>& list) {
                return list ? &*list : nullptr;
            };
            if (!RestoreValues(read.Results, read.BaseDiffs, read.SigDiffs, held(read.ColWidths),
                               held(read.RowHeights), held(read.ColHidden), held(read.RowHidden)))
                recalc = true;
        } catch (const EMURTableLayout&) {
            recalc = true;
        }
    }
    if (recalc)
        DropGrid();
    BindSortKeys();
    if (!recalc)
        ApplySortKeys();
}

void TMURRepElemTable::DropGrid()
{
    FreeCells();
    Cells_.clear();
    LayerElems_.clear();
    ColCount_ = RowCount_ = 0;
    FirstDataCol_ = FirstDataRow_ = 1;
    DataColCount_ = DataRowCount_ = 0;
    MarginCols_ = MarginRows_ = MarginColDepth_ = MarginRowDepth_ = 0;
    ColHidden_.clear();
    RowHidden_.clear();
    ColWidths.clear();
    RowHeights.clear();
    ValuesLoaded = false;
    WidthsStored = false;
    VisibleDirty_ = true;
}

bool TMURRepElemTable::RestoreValues(const std::vector<double>& results,
                                     const std::vector<std::int32_t>& baseDiffs,
                                     const std::vector<std::int32_t>& sigDiffs,
                                     const std::vector<std::int32_t>* colWidths,
                                     const std::vector<std::int32_t>* rowHeights,
                                     const std::vector<std::int32_t>* colHidden,
                                     const std::vector<std::int32_t>* rowHidden)
{
    BuildGrid(true);
    const int width = ColCount_ - FirstDataCol_;
    if (width <= 0 ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(RowCount_ - FirstDataRow_) != results.size())
        return false;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const int col = FirstDataCol_ + static_cast<int>(i % static_cast<std::size_t>(width));
        const int row = FirstDataRow_ + static_cast<int>(i / static_cast<std::size_t>(width));
        const double value = results[i];
        StoredCell(col, row).Value = value;
        TMURRes* res = StoredResult(col, row);
        if (!res)
            continue;
        res->Value = value;
        res->NotComputable = value == MUZMissingValue;
        res->NotApplicable = value == MUZEmptyValue;
        res->NotDefined = value == MUZUndefinedValue;
        StoredCell(col, row).Text = res->GetDisplayText(value);
        if (i < baseDiffs.size())
            res->Partial = baseDiffs[i] != 0;
        if (i < sigDiffs.size())
            res->SigMark = sigDiffs[i];
    }
    auto toVector = [](const std::vector<std::int32_t>* list, std::size_t count, std::int32_t fill) {
        std::vector<std::int32_t> values;
        if (list)
            values.assign(list->begin(), list->begin() + static_cast<std::ptrdiff_t>(std::min(count, list->size())));
        values.resize(count, fill);
        return values;
    };
    if (colWidths)
        ColWidths = toVector(colWidths, static_cast<std::size_t>(ColCount_), 64);
    WidthsStored = colWidths != nullptr;
    if (rowHeights)
        RowHeights = toVector(rowHeights, static_cast<std::size_t>(RowCount_), 16);
    ResizeWidthsAndHeights();
    const std::vector<std::int32_t> hiddenCols = toVector(colHidden, static_cast<std::size_t>(ColCount_), 0);
    const std::vector<std::int32_t> hiddenRows = toVector(rowHidden, static_cast<std::size_t>(RowCount_), 0);
    for (int col = 0; col < ColCount_; ++col)
        SetColHidden(col, hiddenCols[static_cast<std::size_t>(col)] != 0);
    for (int row = 0; row < RowCount_; ++row)
        SetRowHidden(row, hiddenRows[static_cast<std::size_t>(row)] != 0);
    ValuesLoaded = true;
    return true;
}

void TMURRepElemTable::BindSortKeys()
{
    for (const bool rows : {true, false}) {
        // Keys that order the rows name a column: their elements are column elements; a key
        // that orders by a parameter's items names a row parameter.
        TMURSortDataInfoList& keys = rows ? *SortParams_->ColKeys : *SortParams_->RowKeys;
        const TMURParList& elemPars = rows ? *ColParams_ : *RowParams_;
        const TMURParList& orderPars = rows ? *RowParams_ : *ColParams_;
        for (int i = keys.Count() - 1; i >= 0; --i) {
            TMURSortDataInfo* key = keys.GetSortDataInfo(i);
            if (key->SortParIndex < 0) {
                MURRelinkElems(key->Elems(), elemPars);
            } else if (key->SortParIndex < orderPars.Count()) {
                key->SortPar = orderPars.GetPar(key->SortParIndex);
            } else {
                keys.Delete(i);
            }
        }
    }
}
