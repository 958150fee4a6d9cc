// The shared grid: frozen rows and columns that stay in sight when the data scrolls, merged
// ranges on every view, row heights that fit the font, column sizing, and the delegate's
// borders, marks and sort pictures.
#include "framework/gui/grid.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

const QColor HeaderBack(255, 255, 0);
const QColor DataBack(255, 255, 255);

// rows x cols cells "r,c"; the first two rows and the first column are header cells.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Model.setRowCount(60);
        Model.setColumnCount(30);
        for (int r = 0; r < 60; ++r)
            for (int c = 0; c < 30; ++c) {
                auto* item = new QStandardItem(QString("%1,%2").arg(r).arg(c));
                item->setData(r < 2 || c < 1 ? HeaderBack : DataBack, Qt::BackgroundRole);
                Model.setItem(r, c, item);
            }
        Grid.setModel(&Model);
        Grid.SetFrozen(2, 1);
        Grid.resize(400, 300);
        Grid.show();
        QApplication::processEvents();
    }
    QColor PixelAt(const QImage& image, QPoint viewportPoint) const
    {
        const QPoint p = Grid.viewport()->mapTo(&Grid, viewportPoint);
        return image.pixelColor(p * image.devicePixelRatio());
    }

    // The colour most pixels of the viewport rectangle have (texts and lines aside).
    QColor Dominant(const QImage& image, QRect viewportRect) const
    {
        std::map<QRgb, int> counts;
        for (int x = viewportRect.left(); x <= viewportRect.right(); ++x)
            for (int y = viewportRect.top(); y <= viewportRect.bottom(); ++y)
                ++counts[PixelAt(image, {x, y}).rgb()];
        return QColor(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                          return a.second < b.second;
                      })->first);
    }

    QStandardItemModel Model;
    TQORGrid Grid;
};

TEST_F(GridTest, HeadersStayInSightAtTheFarEnd)
{
    Grid.scrollToBottom();
    Grid.horizontalScrollBar()->setValue(Grid.horizontalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_GT(Grid.horizontalScrollBar()->value(), 0);
    ASSERT_GT(Grid.verticalScrollBar()->value(), 0);
    EXPECT_EQ(Grid.TopView()->horizontalScrollBar()->value(), Grid.horizontalScrollBar()->value());
    EXPECT_EQ(Grid.LeftView()->verticalScrollBar()->value(), Grid.verticalScrollBar()->value());
    EXPECT_EQ(Grid.CornerView()->horizontalScrollBar()->value(), 0);
    const QImage image = Grid.grab().toImage();
    const int rowH = Grid.rowHeight(0);
    // The header rows across the top, the header column down the left, data elsewhere.
    EXPECT_EQ(Dominant(image, {150, 2, 100, rowH - 4}), HeaderBack);
    EXPECT_EQ(Dominant(image, {150, rowH + 2, 100, rowH - 4}), HeaderBack);
    EXPECT_EQ(Dominant(image, {2, 100, Grid.columnWidth(0) - 4, 100}), HeaderBack);
    EXPECT_EQ(Dominant(image, {150, 100, 100, 100}), DataBack);
    // The cell under the top overlay's left edge is a scrolled one, not column 1.
    EXPECT_GT(Grid.TopView()->indexAt({Grid.columnWidth(0) + 5, 5}).column(), 1);
    EXPECT_EQ(Grid.CornerView()->indexAt({5, 5}), Model.index(0, 0));
}

TEST_F(GridTest, SpansComeFromTheModelOnEveryView)
{
    Model.item(0, 1)->setData(QSize(3, 1), QORGridSpanRole);
    Model.item(0, 3)->setData(QSize(3, 1), QORGridSpanRole); // inside the first: left split
    Model.item(2, 0)->setData(QSize(1, 2), QORGridSpanRole);
    Model.item(5, 5)->setData(QSize(2, 2), QORGridSpanRole); // outside the frozen area
    Grid.ApplySpans();
    for (QTableView* v : {static_cast<QTableView*>(&Grid), Grid.TopView(), Grid.LeftView(), Grid.CornerView()}) {
        EXPECT_EQ(v->columnSpan(0, 1), 3);
        EXPECT_EQ(v->columnSpan(0, 4), 1);
        EXPECT_EQ(v->rowSpan(2, 0), 2);
        EXPECT_EQ(v->rowSpan(5, 5), 1);
    }
    Model.item(0, 1)->setData(QVariant(), QORGridSpanRole);
    Grid.ApplySpans();
    EXPECT_EQ(Grid.columnSpan(0, 1), 1);
}

TEST_F(GridTest, RowHeightFollowsTheFont)
{
    struct TCase {
        int PixelSize;
    };
    for (const TCase c : {TCase{8}, TCase{30}}) {
        QFont f = Grid.font();
        f.setPixelSize(c.PixelSize);
        Grid.setFont(f);
        const int expected = std::max(16, QFontMetrics(f).height() + 4);
        EXPECT_EQ(Grid.RowHeight(), expected);
        EXPECT_EQ(Grid.rowHeight(59), expected);
        EXPECT_EQ(Grid.LeftView()->rowHeight(59), expected);
    }
}

TEST_F(GridTest, AutoSizedColumns)
{
    const QString wide(40, QChar('W'));
    Model.item(10, 5)->setText(wide);
    Model.item(10, 0)->setText("x");
    Model.item(0, 0)->setText(wide); // merged over the first data column
    Model.item(0, 0)->setData(QSize(2, 1), QORGridSpanRole);
    Grid.ApplySpans();
    Grid.AutoSizeColumns(100, 200);
    for (int col = 1; col < 30; ++col)
        EXPECT_EQ(Grid.columnWidth(col), 100) << col;
    EXPECT_EQ(Grid.TopView()->columnWidth(7), 100);
    EXPECT_EQ(Grid.columnWidth(0), std::min(Grid.TextWidth(wide, 0) - 100 + 22, 200));

    Model.item(10, 5)->setText("1");
    Model.item(0, 0)->setText("");
    Grid.AutoSizeColumns(100, 200);
    int widest = 0;
    for (int r = 0; r < 60; ++r)
        for (int c = 1; c < 30; ++c)
            widest = std::max(widest, Grid.TextWidth(Model.item(r, c)->text(), 0));
    EXPECT_EQ(Grid.columnWidth(3), widest + 22);
}

TEST_F(GridTest, DelegateDrawsBordersMarksAndSortPictures)
{
    Grid.SetFrozen(0, 0);
    Grid.SetBorderColors(QColor(0, 0, 255), QColor(255, 0, 0));
    Model.item(3, 3)->setData(1, QORGridRightBorderRole);
    Model.item(3, 4)->setData(2, QORGridBottomBorderRole);
    Model.item(3, 5)->setText("12  ");
    Model.item(3, 5)->setData(QStringLiteral("+"), QORGridMarkRole);
    Model.item(4, 1)->setText("");
    Model.item(4, 1)->setData(1, QORGridSortRole);
    Model.item(4, 2)->setText("");
    Model.item(4, 2)->setData(-1, QORGridSortRole);
    Grid.setShowGrid(false);
    Grid.clearSelection();
    Grid.setCurrentIndex(QModelIndex());
    QApplication::processEvents();
    const QImage image = Grid.grab().toImage();
    const QRect border = Grid.visualRect(Model.index(3, 3));
    EXPECT_EQ(PixelAt(image, {border.right(), border.center().y()}), QColor(0, 0, 255));
    const QRect bottom = Grid.visualRect(Model.index(3, 4));
    EXPECT_EQ(PixelAt(image, {bottom.center().x(), bottom.bottom()}), QColor(255, 0, 0));
    // The mark: some dark pixel in the two blanks at the right.
    const QRect marked = Grid.visualRect(Model.index(3, 5));
    const int markRight = Grid.Delegate().MarkRight(marked.right(), "+");
    int dark = 0;
    for (int x = markRight - 8; x <= markRight; ++x)
        for (int y = marked.top(); y <= marked.bottom(); ++y)
            dark += PixelAt(image, {x, y}).lightness() < 128;
    EXPECT_GT(dark, 0);
    EXPECT_EQ(Grid.Delegate().MarkRight(100, "-"), Grid.Delegate().MarkRight(100, "+") - 2);
    // Up and down pictures differ: the lower left is filled only for the ascending one.
    const QRect up = Grid.visualRect(Model.index(4, 1));
    const QRect down = Grid.visualRect(Model.index(4, 2));
    auto lowerLeftDark = [&](const QRect& r) {
        const QPoint p = r.topLeft() + QPoint(1 + 5, (r.height() - 16) / 2 + 10);
        return PixelAt(image, p).lightness() < 128;
    };
    EXPECT_TRUE(lowerLeftDark(up));
    EXPECT_FALSE(lowerLeftDark(down));
}

} // namespace
