#pragma once
// The base of the parameter panes that edit one value per press title (and weekday) and per
// sub-parameter in a grid: every column past the first is one sub-parameter of the edited
// multi-parameter, every row past the header one press title, or one weekday of a title
// published on given weekdays, as the press-titles parameters of the same analysis choose them.
//
// The grid's cells are held by a small table model (TMURGridCells) that the pane fills like a
// string grid: a text, an alignment, a colour kind, an object and a merged range per cell. A
// cell without object is read-only; column 0 and the heading rows of daily titles are never
// current. Typed texts go back to the pane through CellValidate.
#include "datakit/media/press.h"
#include "panes/pane_frames.h"

#include <QAbstractTableModel>
#include <QSize>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QToolBar;
class TMURParMulti;
class TMURSubPar;
class TQORGrid;

// The colour kinds of the "Grid" settings a cell is drawn in.
enum class TMURGridCellColors { None, Fixed, Edit, Results };

class TMURGridCells : public QAbstractTableModel {
    Q_OBJECT
public:
    struct TCell {
        QString Text;
        TQORObject* Object = nullptr; // not owned
        Qt::Alignment Align = Qt::AlignLeft;
        TMURGridCellColors Colors = TMURGridCellColors::None;
        int FontStyle = 0;
        QSize Span{1, 1};
        bool Heading = false; // never current
    };

    explicit TMURGridCells(QObject* parent = nullptr);

    // Empties every cell and takes the new size (at least 1 x 1).
    void Reset(int cols, int rows);
    TCell& Cell(int col, int row) { return Cells_[Pos(col, row)]; }
    const TCell& Cell(int col, int row) const { return Cells_[Pos(col, row)]; }
    int Cols() const { return Cols_; }
    int Rows() const { return Rows_; }
    // Tells the views that cells changed.
    void Changed();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // No cell is edited when set.
    bool ReadOnly = false;
    // The editor kind of a cell (TQORGridEditorKind) and the items of a drop-down editor.
    std::function<int(int col, int row)> EditorType;
    std::function<QStringList(int col, int row)> ComboItems;
    // The typed text and the chosen drop-down item (-1: none).
    std::function<void(int col, int row, const QString& text, int choice)> Validate;

private:
    std::size_t Pos(int col, int row) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(Cols_) + static_cast<std::size_t>(col);
    }

    int Cols_ = 1;
    int Rows_ = 1;
    std::vector<TCell> Cells_;
    int Choice_ = -1;
};

// A grid row: the title (none for the header row and a daily title's heading) and the weekday
// (0 Monday .. 6 Sunday) for titles with a weekday set.
struct TMURParPaneGridRowRec {
    TMUZPressTitle* Title = nullptr;
    std::uint8_t Day = 0;
};
using TMURParPaneGridRowRecArr = std::vector<TMURParPaneGridRowRec>;

class TMURParPaneGridPane : public TMURParPanel_Frame {
    Q_OBJECT
public:
    TMURParPaneGridPane(QWidget* owner, TMURRWObject& object);

    void PaneCreate() override;
    // The inherited loading, then the grid built, filled and fitted; the first row with a
    // title (at most the last row) and column 1 become current.
    void LoadFromObject() override;
    bool CanAccept() override;
    bool CanCancel() override;
    bool CanSave() override { return true; }
    void ApplicationEventsIdle() override;

    // Fills the value cells; nothing here.
    virtual void FillCells();
    // Sizes the grid and writes the header row, the row captions and the row records.
    virtual void BuildGrid();
    // Column 0 its widest text + 10, at most "FixedMaxWidth"; the others one common width,
    // the widest of their texts + 10, at most "ResultsMaxWidth".
    virtual void FitColumns();
    // The widest text of the column in pixels.
    virtual int GetColumnTextWidth(int col);
    // Moves the current column's sub-parameter by delta (-1 or +1) and the current column
    // with it.
    virtual void MoveSubPar(int delta);
    // The editor of a cell below the header: a plain one here.
    virtual int SubParListGridGetEditorType(int col, int row);
    // The drop-down items of a cell whose editor is a drop-down list; none here.
    virtual QStringList SubParListGridComboItems(int col, int row);
    // The typed text of a value cell (choice: the drop-down item, -1 for none); nothing here.
    // The header row renames its sub-parameter (blanks give the old name back).
    virtual void SubParListGridCellValidate(int col, int row, const QString& text, int choice);

    TMURParMulti& Multi() const;
    // The sub-parameter of a column from 1; null outside.
    TMURSubPar* ColumnSubPar(int col) const;
    // The current column's sub-parameter; null when none.
    TMURSubPar* CurrentSubPar() const;
    const TMURParPaneGridRowRecArr& RowRecs() const { return RowRecs_; }
    TMURGridCells& Cells() const { return *Cells_; }
    // The grid's editing flag: an editor is open.
    bool Editing() const;

    QToolBar* SubParToolBar;
    QFrame* SubParListPanel;
    QLabel* SubParListLabel;
    TQORGrid* SubParListGrid;
    QAction* SubParNewAction;
    QAction* SubParDelAction;
    QAction* SubParMoveUpAction;
    QAction* SubParMoveDownAction;
    QAction* SubParCopyAction;

protected:
    void SetTexts() override;
    // Enabling of the sub-parameter actions.
    void SupParActionListUpdate();
    // The day a title's element is kept under: the row's day for a title with a weekday set,
    // else 0.
    static int ElemDay(const TMURParPaneGridRowRec& rec);
    // A value cell: right-aligned in the editable colours with the object.
    void SetValueCell(int col, int row, const QString& text, TQORObject* object);
    // The width of a cell's text in its font style, leading blanks counted again at the end.
    int CellTextWidth(const TMURGridCells& cells, int col, int row) const;

    TMURGridCells* Cells_;
    TMURParPaneGridRowRecArr RowRecs_;

private:
    void NewSubPar();
    void CopySubPar();
    void DeleteSubPar();
    // Reloads and makes the column current (row 1, or the first row with a title).
    void ReloadAt(int col);
};
