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
// picture of a sort key. Fonts, pens and pictures are made once and kept.
#include <QColor>
#include <QFont>
#include <QPen>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTableView>

#include <array>

enum TQORGridRole : int {
    QORGridFontStyleRole = Qt::UserRole + 100, // int: 0 regular, 1 bold
    QORGridRightBorderRole,                    // int: 0 none, 1 minor line, 2 major line
    QORGridBottomBorderRole,                   // int: as the right border
    QORGridMarkRole,                           // QString: "+", "-" or "*"; empty: none
    QORGridSortRole,                           // int: 1 ascending key, -1 descending key, 0 none
    QORGridSpanRole,                           // QSize (columns, rows) of a merged range
};

// Draws the cells of a grid.
class TQORGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TQORGridDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    void SetFont(const QFont& font);
    void SetBorderColors(const QColor& minor, const QColor& major);
    // The sort pictures (16 x 16) of ascending and descending keys.
    const QPixmap& SortPicture(bool ascending) const { return ascending ? SortUp_ : SortDown_; }
    // Where the mark's right end lies in a cell whose right edge is at right: "*" and "+" end
    // one pixel right of the middle of the text's two trailing blanks, "-" one pixel left of it.
    int MarkRight(int right, const QString& mark) const;

private:
    std::array<QFont, 2> Fonts_;
    QPen MinorPen_;
    QPen MajorPen_;
    QPixmap SortUp_;
    QPixmap SortDown_;
    int TwoBlanks_ = 0;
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
    // The width of the text in the font style (0 regular, 1 bold).
    int TextWidth(const QString& text, int fontStyle) const;

    // The overlay views: the corner, the top rows and the left columns.
    QTableView* CornerView() const { return Corner_; }
    QTableView* TopView() const { return Top_; }
    QTableView* LeftView() const { return Left_; }

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void updateGeometries() override;

private:
    QTableView* NewOverlay();
    void PlaceOverlays();
    void FontChanged();
    int FrozenWidth() const;
    int FrozenHeight() const;

    TQORGridDelegate* Delegate_;
    QTableView* Corner_ = nullptr;
    QTableView* Top_ = nullptr;
    QTableView* Left_ = nullptr;
    int FrozenRows_ = 0;
    int FrozenCols_ = 0;
};
