#pragma once
// The grid of the program's tables: a QTableView over any model, drawn by one delegate, with
// any number of frozen header rows and columns.
//
// The frozen rows and columns are three overlay views (the corner, the top and the left) on
// the same model and selection model as the main view; the top one scrolls horizontally and
// the left one vertically in step with it, so the headers stay in sight wherever the data
// is scrolled to. Merged cells come from the model (QORGridSpanRole on the first cell of a
// merged range of the frozen area) and are set on all four views alike.
//
// Beyond Qt's display, background, foreground and alignment roles the delegate reads the
// roles below: the font style, the borders (kind 1 in the minor colour, kind 2 in the major
// colour), a significance mark drawn into the two blanks that end the cell's text, and the
// picture of a sort key. Fonts, pens and pictures are made once and kept, and so is each text
// laid out in its font (shaping a text is the costly part of painting a cell). The delegate
// draws the grid's lines too, at each cell's last pixel column and row, where QTableView draws
// them, but cell by cell: the views' own lines cross the whole view, which the raster engine
// fills on worker threads, slow to wait for. So the views show no lines of their own and no
// lines beyond the last row and column.
//
// Cells are edited through the same delegate: the model names the editor of a cell under
// QORGridEditorRole (a plain line, a positive integer, a number or an editable drop-down list
// whose items it gives under QORGridComboItemsRole), hands the editor its text under
// Qt::EditRole and takes the typed text back under Qt::EditRole. A drop-down's chosen item is
// told first, under QORGridComboChoiceRole: the index of the item whose text the editor holds,
// -1 when the text is none of them. A cell the model does not enable is never current, by keys
// or by the mouse.
//
// The user sizes columns by dragging the right edge of a cell in the frozen rows, and rows by
// dragging the bottom edge of a cell in the frozen columns.
#include <QColor>
#include <QFont>
#include <QHash>
#include <QPen>
#include <QPixmap>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableView>

#include <array>
#include <memory>

enum TQORGridRole : int {
    QORGridFontStyleRole = Qt::UserRole + 100, // int: 0 regular, 1 bold
    QORGridRightBorderRole,                    // int: 0 none, 1 minor line, 2 major line
    QORGridBottomBorderRole,                   // int: as the right border
    QORGridMarkRole,                           // QString: "+", "-" or "*"; empty: none
    QORGridSortRole,                           // int: 1 ascending key, -1 descending key, 0 none
    QORGridSpanRole,                           // QSize (columns, rows) of a merged range
    QORGridEditorRole,                         // int: a TQORGridEditorKind
    QORGridComboItemsRole,                     // QStringList: the items of a drop-down editor
    QORGridComboChoiceRole,                    // int, set by the delegate: the chosen item or -1
};

enum TQORGridEditorKind : int {
    QORGridEditNormal = 0, // any text
    QORGridEditPositive,   // digits only
    QORGridEditFloat,      // a number: sign, digits, the decimal separator, an exponent
    QORGridEditCombo,      // an editable drop-down list, completion off
};

class QKeyEvent;
class QStyle;
class QString;

// The text without thousands separators: the language's own and the no-break spaces.
QString QORRemoveThousandSeparators(const QString& text);
// The number typed by the user, read with the language's format settings after the thousands
// separators are removed; false for a text that is not a finite number, and for one whose
// thousands separators do not group the digits of its whole part by three.
bool QORReadNumber(const QString& text, double& value);
// Whether the thousands separators of the text, if any, group the digits of its whole part by
// three ("1,5" where the comma groups thousands is a slip for another number, not fifteen).
bool QORGroupsThousands(const QString& text);

// Draws the cells of a grid.
class TQORGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TQORGridDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    void SetFont(const QFont& font);
    void SetBorderColors(const QColor& minor, const QColor& major);
    // Whether each cell ends in the lines of the table's grid, its last pixel column and row in
    // the style's grid colour (the views draw none: lines across the whole view are slow to fill).
    void SetGridLines(bool shown) { GridLines_ = shown; }
    // The colour of those lines; an invalid colour (the default) takes the style's.
    void SetGridLineColor(const QColor& color) { LineColor_ = color; }
    // The sort pictures (16 x 16) of ascending and descending keys.
    const QPixmap& SortPicture(bool ascending) const { return ascending ? SortUp_ : SortDown_; }
    // Where the mark's right end lies in a cell whose right edge is at right: "*" and "+" end
    // one pixel right of the middle of the text's two trailing blanks, "-" one pixel left of it.
    int MarkRight(int right, const QString& mark) const;

private:
    // The text laid out in the font style once, kept for the paints after.
    const QStaticText& LaidOut(int style, const QString& text) const;
    // Draws the text as QPainter::drawText does with the horizontal alignment, Qt::AlignVCenter
    // and Qt::TextSingleLine.
    void DrawCellText(QPainter* painter, const QRect& rect, Qt::Alignment horizontal, int style,
                      const QString& text) const;

    using TTexts = QHash<QString, QStaticText>;
    std::array<QFont, 2> Fonts_;
    std::array<qreal, 2> LineHeights_{};
    std::array<QHash<QString, int>, 2> MarkWidths_;
    mutable std::array<TTexts, 2> Texts_;
    QPen MinorPen_;
    QPen MajorPen_;
    QPixmap SortUp_;
    QPixmap SortDown_;
    int TwoBlanks_ = 0;
    bool GridLines_ = true;
    QColor LineColor_;
    // The style's grid colour for the palette and style it was asked with.
    mutable QColor GridColor_;
    mutable qint64 GridPalette_ = -1;
    mutable const QStyle* GridStyle_ = nullptr;
};

class TQORGrid : public QTableView {
    Q_OBJECT
public:
    explicit TQORGrid(QWidget* parent = nullptr);
    ~TQORGrid() override;

    void setModel(QAbstractItemModel* model) override;
    void setSelectionModel(QItemSelectionModel* selectionModel) override;
    TQORGridDelegate& Delegate() const { return *Delegate_; }

    // The leading rows and columns that stay in sight.
    void SetFrozen(int rows, int cols);
    int FrozenRows() const { return FrozenRows_; }
    int FrozenCols() const { return FrozenCols_; }
    void SetBorderColors(const QColor& minor, const QColor& major);
    // Whether the cells show the lines of the grid (they do unless told otherwise).
    void SetGridLines(bool shown);
    // The colour of the grid's lines; an invalid colour takes the style's.
    void SetGridLineColor(const QColor& color);

    // 16 or the font's line height + 4, whichever is larger.
    int RowHeight() const;
    // Every row at the row height.
    void ResetRowHeights();
    // Splits every merged range, then merges the ranges the model names in the frozen area
    // (a range overlapping one merged before is left split).
    void ApplySpans();
    // The columns after the frozen ones get one common width, the widest text + 22 (a text
    // merged over n columns counts a n-th), at most maxDataWidth; each frozen column, from the
    // last to the first, its widest text less the widths of the columns it is merged with, + 22,
    // at most maxFixedWidth. Texts are measured in the grid's font in each cell's style.
    void AutoSizeColumns(int maxDataWidth, int maxFixedWidth);
    // Closes an open cell editor as if Enter were pressed: its text goes to the model.
    void EndEdit();
    // Whether a cell editor is open; false again however the editor closed (its text taken,
    // Esc, the focus lost).
    bool IsEditing() const { return state() == EditingState; }
    // The open cell editor; null when none.
    QWidget* CellEditor() const;
    // Opens the editor of the current cell, with its text when clear is false, empty when true;
    // false when the cell cannot be edited.
    bool OpenEditor(bool clear);

signals:
    // Enter pressed while no editor is open.
    void AcceptRequested();
    // Ctrl+C (the selection) or Ctrl+Shift+C (all); while nothing is connected, Ctrl+C copies
    // the current cell's text as any item view does.
    void CopyRequested(bool all);

public:
    // The width of the text in the font style (0 regular, 1 bold).
    int TextWidth(const QString& text, int fontStyle) const;

    // The overlay views: the corner, the top rows and the left columns.
    QTableView* CornerView() const { return Corner_; }
    QTableView* TopView() const { return Top_; }
    QTableView* LeftView() const { return Left_; }

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // No search by typed text: it would move the current cell, and the editor the next key
    // opens, to another cell whose text begins alike. Typed keys go to the current cell only.
    void keyboardSearch(const QString& search) override;

    // The column (vertical true: the row) whose trailing edge lies under the point of the view's
    // viewport, where the frozen area lets it be dragged; -1 when none.
    int SizingEdgeAt(const QTableView& view, const QPoint& pos, bool& vertical) const;

protected:
    // With no editor open: Enter asks to accept, Delete opens the editor empty, Alt+Down and F2
    // open it, Ctrl+C and Ctrl+Shift+C ask to copy; a typed character (when typing edits) opens
    // the current cell's editor at once, also while an opening after a click waits for a double
    // click, and is the editor's first key.
    void keyPressEvent(QKeyEvent* event) override;
    // A page up or down that ends on a cell that cannot be current (a heading row) goes on the
    // way it went to the next row whose cell can (the view itself would step back to the
    // current row); the arrow keys pass such cells already.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    // Sizing by the mouse on every view's viewport.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void updateGeometries() override;

private:
    QTableView* NewOverlay();
    // Opens the current cell's editor now, dropping an opening still waiting for a double click
    // (which would otherwise open a second time later); false when the cell cannot be edited.
    bool OpenEditorNow();
    void PlaceOverlays();
    void FontChanged();
    int FrozenWidth() const;
    int FrozenHeight() const;

    TQORGridDelegate* Delegate_;
    // The overlays draw with a delegate of their own: a delegate tells every view it serves
    // about the editors it closes, and only the main view opens editors.
    TQORGridDelegate* OverlayDelegate_;
    // The application's style without the row panels drawn under each cell (the delegate covers
    // them), for the four views.
    std::unique_ptr<QStyle> Style_;
    // The main view and the overlays, and the overlays alone.
    std::array<QTableView*, 4> Views();
    std::array<QTableView*, 3> Overlays() const;
    QTableView* Corner_ = nullptr;
    QTableView* Top_ = nullptr;
    QTableView* Left_ = nullptr;
    int FrozenRows_ = 0;
    int FrozenCols_ = 0;
    // The line being sized by the mouse (-1: none), its direction, where the drag started and
    // the line's size then.
    int SizingLine_ = -1;
    bool SizingRow_ = false;
    int SizingFrom_ = 0;
    int SizingStart_ = 0;
};
