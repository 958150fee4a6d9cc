#include "shell/report/table_model.h"

#include "framework/colors.h"
#include "framework/gui/chart_view.h"
#include "framework/gui/grid.h"
#include "parameters/stats_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"
#include "results/res_cell.h"
#include "results/res_sort.h"
#include "results/selectors.h"

#include <QSize>

TMURTableModel::TMURTableModel(TMURRepElemTable& table, QObject* parent)
    : QAbstractTableModel(parent), Table_(table)
{
    Renew();
}

void TMURTableModel::Reload()
{
    beginResetModel();
    Renew();
    endResetModel();
}

void TMURTableModel::Renew()
{
    Rows_ = Table_.GetVisibleRowCount();
    Cols_ = Table_.GetVisibleColCount();
    const TMURParStats* stats = Table_.GetStatsPar();
    RecsetMarks_ = stats && stats->RecsetDiff;
    SigMarks_ = stats && (stats->SigMeans || stats->SigPct);
    LabelBack_ = ToQColor(clBtnFace);
    LabelFore_ = ToQColor(clWindowText);
    ColKeyMarks_.clear();
    RowKeyMarks_.clear();
    const TMURRepElemAnalysis* analysis = Table_.GetAnalysis();
    if (analysis && analysis->PivotMode)
        return;
    // A key marks the label cell of its line when the line is shown.
    const TMURTableSortParams& sort = Table_.SortParams();
    auto collect = [&](const TMURSortDataInfoList* keys, bool cols,
                       std::vector<std::pair<int, int>>& marks) {
        if (!keys)
            return;
        for (int i = 0; i < keys->Count(); ++i) {
            const TMURSortDataInfo* key = keys->GetSortDataInfo(i);
            if (!key)
                continue;
            const int line = key->MatchedLine;
            const int pos = cols ? sort.GetColPos(line) : sort.GetRowPos(line);
            if (line <= 0 || pos < 0 || (cols ? Table_.IsColHidden(line) : Table_.IsRowHidden(line)))
                continue;
            const int visible = cols ? Table_.GetVisibleCol(pos) : Table_.GetVisibleRow(pos);
            marks.push_back({visible, key->SortOrder == MURSortAscending ? 1 : -1});
        }
    };
    collect(sort.ColKeys.get(), true, ColKeyMarks_);
    collect(sort.RowKeys.get(), false, RowKeyMarks_);
}

int TMURTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Rows_;
}

int TMURTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Cols_;
}

Qt::ItemFlags TMURTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QString TMURTableModel::CellMark(int col, int row) const
{
    if (!RecsetMarks_ && !SigMarks_)
        return {};
    auto* res = dynamic_cast<TMURRes*>(Table_.GetCellObject(col, row));
    if (!res)
        return {};
    if (RecsetMarks_ && res->UsesOtherRecset())
        return QStringLiteral("*");
    if (SigMarks_ && res->SigMark == 1)
        return QStringLiteral("+");
    if (SigMarks_ && res->SigMark == -1)
        return QStringLiteral("-");
    return {};
}

int TMURTableModel::SortPicture(int col, int row) const
{
    if (row == 0 && col > 0)
        for (const auto& [line, direction] : ColKeyMarks_)
            if (line == col)
                return direction;
    if (col == 0 && row > 0)
        for (const auto& [line, direction] : RowKeyMarks_)
            if (line == row)
                return direction;
    return 0;
}

QSize TMURTableModel::CellSpan(int col, int row) const
{
    const int headerCols = Table_.FirstDataCol();
    const int headerRows = Table_.FirstDataRow();
    if (col == 0 || row == 0 || (col >= headerCols && row >= headerRows))
        return {1, 1};
    if (col == 1 && row == 1)
        return {std::max(headerCols - 1, 1), std::max(headerRows - 1, 1)};
    if (col < headerCols && row < headerRows)
        return {1, 1};
    if (Table_.IsMergedWithRight(col, row) && !Table_.IsMergedWithRight(col - 1, row)) {
        int width = 1;
        while (col + width < Cols_ && Table_.IsMergedWithRight(col + width - 1, row))
            ++width;
        return {width, 1};
    }
    if (Table_.IsMergedWithBelow(col, row) && !Table_.IsMergedWithBelow(col, row - 1)) {
        int height = 1;
        while (row + height < Rows_ && Table_.IsMergedWithBelow(col, row + height - 1))
            ++height;
        return {1, height};
    }
    return {1, 1};
}

QVariant TMURTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Rows_ || index.column() >= Cols_)
        return {};
    const int col = index.column();
    const int row = index.row();
    const bool label = col == 0 || row == 0;
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(Table_.GetCellText(col, row));
    case Qt::BackgroundRole:
        return label ? LabelBack_ : ToQColor(Table_.GetCellColor(col, row));
    case Qt::ForegroundRole:
        return label ? LabelFore_ : ToQColor(Table_.GetCellFontColor(col, row));
    case Qt::TextAlignmentRole:
        switch (Table_.GetCellAlignment(col, row)) {
        case 1:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case 2:
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    case QORGridFontStyleRole:
        return Table_.GetCellFontStyle(col, row);
    case QORGridRightBorderRole:
        return Table_.GetRightBorder(col, row);
    case QORGridBottomBorderRole:
        return Table_.GetBottomBorder(col, row);
    case QORGridMarkRole:
        return CellMark(col, row);
    case QORGridSortRole:
        return SortPicture(col, row);
    case QORGridSpanRole:
        return CellSpan(col, row);
    default:
        return {};
    }
}
