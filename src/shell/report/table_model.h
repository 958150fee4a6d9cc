#pragma once
// The model behind a table pane's grid. It keeps no cells of its own: every answer is asked of
// the table element in visible coordinates (texts, colours, alignment, font style, borders,
// merged header ranges), so the grid shows whatever the table holds at the moment it paints.
// What it caches is renewed by Reload: the counts the views
// were told, whether marks are shown, the label cells of the sort keys, which rows are
// heading rows, which data cells are editable (their colours are asked with it) and the data
// cells' marks.
//
// Only data cells outside heading rows are enabled, so the cursor never rests on a header or
// a heading row. Editable cells take typed text through the editing rules of
// table_cell_edit.h, with the editor those rules choose for the cell.
#include <QAbstractTableModel>
#include <QColor>

#include <functional>
#include <utility>
#include <vector>

#include "shell/report/table_cell_edit.h"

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
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Whether a row of the data area shows a heading element in its row headers.
    bool IsHeadingRow(int row) const;
    // Asked before a cell may be edited (the pane refuses while it rebuilds its grid); while
    // unset every editable cell may be.
    std::function<bool()> EditingAllowed;
    // After a typed text was taken; changed when the plan changed and the dependent cells of
    // the analysis' tables were recomputed.
    std::function<void(bool changed)> OnCellEdited;

    // The mark of a visible cell: "*" for a cell using another record set while the record-set
    // marks are on, "+" or "-" for its significance mark while a significance test is on, else
    // empty. Only result cells of a table whose statistics ask for marks have one; as at the
    // last Reload.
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
    std::vector<char> HeadingRows_;
    // Whether each visible data cell may be typed into, column by column from the first data
    // cell: asked on every paint, costly to answer afresh.
    std::vector<char> Editable_;
    // The marks of the visible data cells in the same order ('*', '+', '-' or 0); empty while
    // the table shows none. Asked of the result cells at each Reload, costly on every paint.
    std::vector<char> Marks_;
    // Where a visible data cell lies in Editable_ and Marks_; past their end for another cell.
    std::size_t DataCellAt(int col, int row) const;
    // Whether the visible cell is a data cell that may be typed into, as the table said at the
    // last Reload.
    bool IsEditable(int col, int row) const;
    // The mark the result cell asks for now.
    char MarkOf(int col, int row) const;
    // The editor chosen for the cell being edited, and the drop-down item picked in it.
    mutable TMURCellEditor Editor_;
    mutable int EditorCol_ = -1;
    mutable int EditorRow_ = -1;
    int Chosen_ = -1;
    const TMURCellEditor& EditorAt(int col, int row) const;
};
