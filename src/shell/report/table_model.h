#pragma once
// The model behind a table pane's grid. It keeps no cells of its own: every answer is asked of
// the table element in visible coordinates (texts, colours, alignment, font style, borders,
// merged header ranges), so the grid shows whatever the table holds at the moment it paints.
// What it caches is per table, not per cell, and is renewed by Reload: the counts the views
// were told, whether marks are shown, and the label cells of the sort keys.
#include <QAbstractTableModel>
#include <QColor>

#include <utility>
#include <vector>

class TMURRepElemTable;

class TMURTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TMURTableModel(TMURRepElemTable& table, QObject* parent = nullptr);

    TMURRepElemTable& Table() const { return Table_; }
    // Tells the views that the table's layout, order or cells changed: one reset.
    void Reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The mark of a visible cell: "*" for a cell using another record set while the record-set
    // marks are on, "+" or "-" for its significance mark while a significance test is on, else
    // empty. Only result cells of a table whose statistics ask for marks have one.
    QString CellMark(int col, int row) const;
    // 1 ascending, -1 descending when the label cell carries the picture of a sort key.
    int SortPicture(int col, int row) const;
    // The merged range that starts at the visible cell (columns, rows); (1, 1) for none.
    QSize CellSpan(int col, int row) const;

private:
    void Renew();

    TMURRepElemTable& Table_;
    int Rows_ = 0;
    int Cols_ = 0;
    bool RecsetMarks_ = false;
    bool SigMarks_ = false;
    // Visible label cells of the sort keys with their direction.
    std::vector<std::pair<int, int>> ColKeyMarks_;
    std::vector<std::pair<int, int>> RowKeyMarks_;
    QColor LabelBack_;
    QColor LabelFore_;
};
