// The shared grid: frozen rows and columns that stay in sight when the data scrolls, merged
// ranges on every view, row heights that fit the font, column sizing, and the delegate's
// borders, marks and sort pictures; cell editors by kind, the keys of the grid and the reading of
// typed numbers.
#include "framework/gui/grid.h"

#include "framework/lang.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace {

// The pixels in which two images of one size differ.
int PixelsApart(const QImage& a, const QImage& b)
{
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            apart += a.pixel(x, y) != b.pixel(x, y);
    return apart;
}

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

// Each cell ends in the grid's lines, its last pixel column and row, on every view; a merged
// range has them only round its outside.
TEST_F(GridTest, GridLinesEndEachCellButNotInsideAMergedRange)
{
    Model.item(0, 2)->setData(QSize(2, 1), QORGridSpanRole);
    Grid.ApplySpans();
    Grid.clearSelection();
    Grid.setCurrentIndex(QModelIndex());
    QApplication::processEvents();
    const QImage image = Grid.grab().toImage();
    QStyleOptionViewItem option;
    option.initFrom(Grid.viewport());
    const QColor line = QColor::fromRgba(static_cast<QRgb>(Grid.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &Grid)));
    ASSERT_NE(line, DataBack);
    struct TCase {
        int Row, Col;
        QColor Back;
        bool LineRight;
    };
    const TCase cases[] = {
        {3, 3, DataBack, true},   // data
        {5, 0, HeaderBack, true}, // the frozen column
        {1, 4, HeaderBack, true}, // the frozen rows
        {0, 2, HeaderBack, false}, // the first column of a merged range
        {0, 3, HeaderBack, true},  // its last
    };
    for (const TCase& c : cases) {
        // The cell alone, also inside a merged range.
        const QRect r(Grid.columnViewportPosition(c.Col), Grid.rowViewportPosition(c.Row), Grid.columnWidth(c.Col),
                      Grid.rowHeight(c.Row));
        const QPoint middle = r.center();
        EXPECT_EQ(PixelAt(image, {middle.x(), r.bottom()}), line) << c.Row << "," << c.Col;
        EXPECT_EQ(PixelAt(image, {middle.x(), r.bottom() - 1}), c.Back) << c.Row << "," << c.Col;
        EXPECT_EQ(PixelAt(image, {r.right(), middle.y()}), c.LineRight ? line : c.Back) << c.Row << "," << c.Col;
        EXPECT_EQ(PixelAt(image, {r.right() - 1, middle.y()}), c.Back) << c.Row << "," << c.Col;
    }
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
    Grid.SetGridLines(false);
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

// The delegate paints a cell's text where and as QPainter::drawText puts it in the cell less
// two pixels each side, aligned as the model says and vertically centred, cut at the cell's
// edge; the texts it keeps from earlier paints must follow a changed text and a changed font.
TEST(GridDelegate, TextsSitAsDrawTextPutsThem)
{
    TQORGridDelegate delegate;
    delegate.SetGridLines(false);
    QStandardItemModel model(1, 1);
    auto paintCell = [&](const QString& text, int align, int style, QSize size) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        model.setData(model.index(0, 0), text);
        model.setData(model.index(0, 0), align, Qt::TextAlignmentRole);
        model.setData(model.index(0, 0), style, QORGridFontStyleRole);
        model.setData(model.index(0, 0), QColor(Qt::white), Qt::BackgroundRole);
        model.setData(model.index(0, 0), QColor(Qt::black), Qt::ForegroundRole);
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), size);
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(0, 0));
        return image;
    };
    auto expected = [](const QFont& font, const QString& text, int align, int style, QSize size) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QFont f = font;
        f.setBold(style == 1);
        QPainter painter(&image);
        painter.setFont(f);
        painter.setPen(Qt::black);
        painter.drawText(QRect(2, 0, size.width() - 4, size.height()), align | Qt::AlignVCenter | Qt::TextSingleLine,
                         text);
        return image;
    };
    struct TCase {
        QString Text;
        int Align;
        int Style;
        QSize Size;
    };
    const TCase cases[] = {
        {"1 234,5", Qt::AlignRight, 0, {90, 20}},
        {"Total", Qt::AlignLeft, 1, {90, 20}},
        {"Women", Qt::AlignHCenter, 0, {91, 19}},
        {"Women", Qt::AlignHCenter, 1, {90, 23}},
        {"a text far wider than its cell", Qt::AlignLeft, 0, {60, 20}},
        {"a text far wider than its cell", Qt::AlignRight, 1, {60, 20}},
        {"a text far wider than its cell", Qt::AlignHCenter, 0, {61, 20}},
        {"two\nlines", Qt::AlignLeft, 0, {90, 20}},
    };
    for (const QFont& font : {QFont(), [] {
                                  QFont f;
                                  f.setPixelSize(15);
                                  return f;
                              }()}) {
        delegate.SetFont(font);
        for (const TCase& c : cases)
            EXPECT_EQ(PixelsApart(paintCell(c.Text, c.Align, c.Style, c.Size),
                                  expected(font, c.Text, c.Align, c.Style, c.Size)),
                      0)
                << c.Text.toStdString() << " align " << c.Align << " style " << c.Style << " pixel size "
                << font.pixelSize();
        // The same cell again with another text.
        EXPECT_EQ(PixelsApart(paintCell("98,7", Qt::AlignRight, 0, {90, 20}),
                              expected(font, "98,7", Qt::AlignRight, 0, {90, 20})),
                  0);
    }
}

} // namespace

// ---- editing ----

// Format settings for the duration of a test.
class ScopedFormat {
public:
    explicit ScopedFormat(char decimal, char thousands) : Saved_(GetLangManager().FormatSettings())
    {
        TFormatSettings fs = Saved_;
        fs.DecimalSeparator = decimal;
        fs.ThousandSeparator = thousands;
        GetLangManager().SetFormatSettings(fs);
    }
    ~ScopedFormat() { GetLangManager().SetFormatSettings(Saved_); }

private:
    TFormatSettings Saved_;
};

TEST(GridNumbers, TypedNumbersAreReadWithTheLanguagesSeparators)
{
    const struct {
        char Decimal;
        char Thousands;
        const char* Text;
        bool Read;
        double Value;
    } cases[] = {
        {'.', ',', "1,234.5", true, 1234.5},
        {'.', ',', "1\u00a0234", true, 1234},
        {'.', ',', "1\u202f234.25", true, 1234.25},
        {',', ' ', "0,05", true, 0.05},
        {',', ' ', "12 500,5", true, 12500.5},
        {',', '.', "1.000,5", true, 1000.5},
        {'.', ',', "-3e2", true, -300},
        {'.', ',', "inf", false, 0},
        {'.', ',', "nan", false, 0},
        {'.', ',', "1e400", false, 0},
        {'.', ',', "abc", false, 0},
        {'.', ',', "", false, 0},
        {'.', ',', "12.5.1", false, 0},
        // Thousands separators that group no thousands are a slip, not a number ten times as
        // large.
        {'.', ',', "1,5", false, 0},
        {'.', ',', "1234,5", false, 0},
        {'.', ',', "12,50", false, 0},
        {'.', ',', ",5", false, 0},
        {'.', ',', "1,234,56", false, 0},
        {'.', ',', "1.234,5", false, 0},
        {'.', ',', "1,234,567.5", true, 1234567.5},
        {'.', ',', "-1,000", true, -1000},
        {',', '.', "1.5", false, 0},
        {',', ' ', "1 5", false, 0},
        {',', ' ', "1\u00a05", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        ScopedFormat format(c.Decimal, c.Thousands);
        double value = -1;
        EXPECT_EQ(QORReadNumber(QString::fromUtf8(c.Text), value), c.Read);
        EXPECT_DOUBLE_EQ(value, c.Read ? c.Value : -1);
    }
}

namespace {

// One row of editable cells, one of each editor kind, and a read-only one; row 1 is disabled
// (a heading), row 2 editable again.
class GridEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Model.setRowCount(3);
        Model.setColumnCount(5);
        const int kinds[] = {QORGridEditNormal, QORGridEditPositive, QORGridEditFloat, QORGridEditCombo, -1};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c) {
                auto* item = new QStandardItem(QString("%1%2").arg(r).arg(c));
                if (kinds[c] < 0)
                    item->setEditable(false);
                else
                    item->setData(kinds[c], QORGridEditorRole);
                item->setData(QStringList{"12.50 (Full page)", "8.00"}, QORGridComboItemsRole);
                if (r == 1)
                    item->setFlags(Qt::NoItemFlags);
                Model.setItem(r, c, item);
            }
        Grid.setModel(&Model);
        Grid.resize(500, 200);
        Grid.show();
        QApplication::setActiveWindow(&Grid);
        Grid.setFocus();
        QApplication::processEvents();
    }
    void SetCurrent(int row, int col) { Grid.setCurrentIndex(Model.index(row, col)); }
    // Types the keys where the user's typing goes: into the open editor, else to the grid.
    void Type(const char* keys)
    {
        for (const char* k = keys; *k; ++k) {
            QWidget* target = Grid.CellEditor() ? Grid.CellEditor() : static_cast<QWidget*>(&Grid);
            QTest::keyClick(target, *k);
        }
    }
    // A key to the open editor; the editor commits and closes once events are processed.
    void Press(Qt::Key key)
    {
        QTest::keyClick(Grid.CellEditor(), key);
        QApplication::processEvents();
    }
    QString Text(int row, int col) const { return Model.index(row, col).data(Qt::EditRole).toString(); }

    QStandardItemModel Model;
    TQORGrid Grid;
};

} // namespace

// Typing into a cell opens the cell's kind of editor, which keeps only what the kind allows;
// Enter stores the text, and a drop-down tells which item its text is.
TEST_F(GridEditTest, EditorsByKindStoreTheTypedText)
{
    const struct {
        int Col;
        const char* Keys;
        const char* Stored;
        int Choice; // -2: not told
    } cases[] = {
        {0, "ab c", "ab c", -2},
        {1, "a1-b2.", "12", -2},
        {2, "x-1.5e3", "-1.5e3", -2},
        {2, "2..5", "2.5", -2},
        {3, "8.00", "8.00", 1},
        {3, "8.0", "8.0", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Keys);
        Model.item(0, c.Col)->setData(QVariant(-2), QORGridComboChoiceRole);
        SetCurrent(0, c.Col);
        Type(c.Keys);
        ASSERT_TRUE(Grid.IsEditing());
        EXPECT_EQ(qobject_cast<QComboBox*>(Grid.CellEditor()) != nullptr, c.Col == 3);
        Press(Qt::Key_Return);
        EXPECT_FALSE(Grid.IsEditing());
        EXPECT_EQ(Text(0, c.Col), QString::fromUtf8(c.Stored));
        EXPECT_EQ(Model.index(0, c.Col).data(QORGridComboChoiceRole).toInt(), c.Choice);
    }
}

// However an editor closes, the grid no longer counts as editing; only Enter stores.
TEST_F(GridEditTest, TheEditingStateEndsHoweverTheEditorCloses)
{
    QLineEdit outside;
    outside.show();
    const struct {
        const char* Name;
        std::function<void()> Close;
        const char* Stored;
    } cases[] = {
        {"enter", [&] { Press(Qt::Key_Return); }, "x"},
        {"esc", [&] { Press(Qt::Key_Escape); }, "00"},
        {"end edit", [&] { Grid.EndEdit(); }, "x"},
        {"focus lost",
         [&] {
             QApplication::setActiveWindow(&outside);
             outside.setFocus();
             QApplication::processEvents();
         },
         "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Model.item(0, 0)->setText("00");
        QApplication::setActiveWindow(&Grid);
        Grid.setFocus();
        SetCurrent(0, 0);
        Type("x");
        ASSERT_TRUE(Grid.IsEditing());
        c.Close();
        EXPECT_FALSE(Grid.IsEditing());
        EXPECT_EQ(Text(0, 0), c.Stored);
    }
}

// With no editor open: Enter asks to accept, Delete opens the editor empty, Alt+Down and F2
// open it with the text; a read-only cell opens none; Ctrl+C asks to copy.
TEST_F(GridEditTest, KeysWithoutAnOpenEditor)
{
    QSignalSpy accepts(&Grid, &TQORGrid::AcceptRequested);
    QSignalSpy copies(&Grid, &TQORGrid::CopyRequested);
    const struct {
        int Col;
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        bool Editing;
        const char* EditorText;
        int Accepts;
    } cases[] = {
        {0, Qt::Key_Return, Qt::NoModifier, false, "", 1},
        {0, Qt::Key_Enter, Qt::KeypadModifier, false, "", 1},
        {0, Qt::Key_Delete, Qt::NoModifier, true, "", 0},
        {0, Qt::Key_Down, Qt::AltModifier, true, "00", 0},
        {2, Qt::Key_F2, Qt::NoModifier, true, "02", 0},
        {3, Qt::Key_Delete, Qt::NoModifier, true, "", 0},
        {3, Qt::Key_Down, Qt::AltModifier, true, "03", 0},
        {4, Qt::Key_Delete, Qt::NoModifier, false, "", 0},
        {4, Qt::Key_F2, Qt::NoModifier, false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Col << " " << c.Key);
        accepts.clear();
        SetCurrent(0, c.Col);
        QTest::keyClick(&Grid, c.Key, c.Mods);
        EXPECT_EQ(Grid.IsEditing(), c.Editing);
        EXPECT_EQ(accepts.count(), c.Accepts);
        if (QWidget* editor = Grid.CellEditor()) {
            auto* box = qobject_cast<QComboBox*>(editor);
            auto* line = qobject_cast<QLineEdit*>(editor);
            EXPECT_EQ(box ? box->currentText() : line->text(), c.EditorText);
            Press(Qt::Key_Escape);
        }
        EXPECT_EQ(Text(0, c.Col), QString("0%1").arg(c.Col));
    }
    SetCurrent(0, 0);
    QTest::keyClick(&Grid, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&Grid, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(copies.count(), 2);
    EXPECT_FALSE(copies[0][0].toBool());
    EXPECT_TRUE(copies[1][0].toBool());
}

// A grid whose copy request nobody takes copies the current cell's text as item views do.
TEST_F(GridEditTest, CtrlCWithoutAReceiverCopiesTheCurrentCell)
{
    QApplication::clipboard()->clear();
    SetCurrent(0, 2);
    QTest::keyClick(&Grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "02");
}

// A disabled row is passed over by the arrow keys and a click on it keeps the current cell.
TEST_F(GridEditTest, ADisabledRowIsNeverCurrent)
{
    SetCurrent(0, 1);
    QTest::keyClick(&Grid, Qt::Key_Down);
    EXPECT_EQ(Grid.currentIndex(), Model.index(2, 1));
    QTest::keyClick(&Grid, Qt::Key_Up);
    EXPECT_EQ(Grid.currentIndex(), Model.index(0, 1));
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, Grid.visualRect(Model.index(1, 2)).center());
    EXPECT_EQ(Grid.currentIndex(), Model.index(0, 1));
}

namespace {

// A total that takes no count above two regions' counts, with their captions in a read-only
// column, as the grids of counts and prices lay them out.
class GridTypingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* rows[][2] = {{"Total", "700"}, {"North", "400"}, {"South", "300"}};
        Model.setRowCount(3);
        Model.setColumnCount(2);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c) {
                auto* item = new QStandardItem(rows[r][c]);
                item->setEditable(c == 1 && r > 0);
                item->setData(QORGridEditPositive, QORGridEditorRole);
                Model.setItem(r, c, item);
            }
        Grid.setModel(&Model);
        Grid.resize(300, 200);
        Grid.show();
    }
    std::string Text(int row, int col) const { return Model.index(row, col).data().toString().toStdString(); }

    QStandardItemModel Model;
    TQORGrid Grid;
};

} // namespace

// Keys typed on the chosen cell reach its editor, also right after a click on it (which some
// grids answer by opening the editor once a double click's time has passed); on a cell that
// takes no text they change nothing. Typed text that begins like another cell of the column
// never moves the editor there.
TEST_F(GridTypingTest, TypedKeysGoToTheChosenCellOnly)
{
    const QAbstractItemView::EditTriggers ownTriggers = Grid.editTriggers();
    const struct {
        const char* Name;
        QAbstractItemView::EditTriggers Triggers; // 0: the grid's own
        int Row, Col;
        bool Click;
        const char* Keys;
        const char* North;
        const char* South;
        const char* Chosen; // the chosen cell's text afterwards
    } cases[] = {
        {"typing on a count", {}, 1, 1, false, "42", "42", "300", "42"},
        {"a click on the current count, then typing", {}, 1, 1, true, "42", "42", "300", "42"},
        {"typing on the total", {}, 0, 1, false, "32", "400", "300", "700"},
        {"a click on the total, then typing", {}, 0, 1, true, "32", "400", "300", "700"},
        {"typing on a caption", {}, 0, 0, false, "So", "400", "300", "Total"},
        {"any trigger: typing on a count", QAbstractItemView::AllEditTriggers, 2, 1, false, "42", "400", "42", "42"},
        {"any trigger: a click on the current count, then typing", QAbstractItemView::AllEditTriggers, 2, 1, true,
         "42", "400", "42", "42"},
        {"any trigger: a click on the total, then typing", QAbstractItemView::AllEditTriggers, 0, 1, true, "42",
         "400", "300", "700"},
        {"the table's triggers: a click on the current count, then typing",
         QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed, 1,
         1, true, "32", "32", "300", "32"},
        {"the table's triggers: typing on the total",
         QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed, 0,
         1, false, "32", "400", "300", "700"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Model.item(1, 1)->setText("400");
        Model.item(2, 1)->setText("300");
        Grid.setEditTriggers(c.Triggers ? c.Triggers : ownTriggers);
        // Keys typed within the keyboard interval of the last case's would make one word with them.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QApplication::setActiveWindow(&Grid);
        Grid.setFocus();
        const QModelIndex chosen = Model.index(c.Row, c.Col);
        Grid.setCurrentIndex(chosen);
        Grid.EndEdit();
        if (c.Click)
            QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, Grid.visualRect(chosen).center());
        for (const char* k = c.Keys; *k; ++k)
            QTest::keyClick(QApplication::focusWidget(), *k);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Grid.EndEdit();
        // An editor opening late, after a double click's time, would be a stray one.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        EXPECT_FALSE(Grid.IsEditing());
        EXPECT_EQ(Grid.currentIndex(), chosen);
        EXPECT_EQ(Text(1, 1), c.North);
        EXPECT_EQ(Text(2, 1), c.South);
        EXPECT_EQ(Text(c.Row, c.Col), c.Chosen);
    }
}

// Delete and F2 right after a click on the current cell open its editor at once (empty, and
// with the cell's text), in a grid that opens an editor on a click only a double click's time
// later; the editor that opens is the one the keys go to, and no second one opens after it.
TEST_F(GridTypingTest, DeleteAndF2RightAfterAClickOpenTheEditor)
{
    Grid.setEditTriggers(QAbstractItemView::AllEditTriggers);
    const struct {
        const char* Name;
        Qt::Key Key;
        const char* Keys;
        const char* North;
    } cases[] = {
        {"delete", Qt::Key_Delete, "5", "5"},
        {"f2", Qt::Key_F2, "5", "4005"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Model.item(1, 1)->setText("400");
        QApplication::setActiveWindow(&Grid);
        Grid.setFocus();
        const QModelIndex chosen = Model.index(1, 1);
        Grid.setCurrentIndex(chosen);
        Grid.EndEdit();
        QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, Grid.visualRect(chosen).center());
        QTest::keyClick(&Grid, c.Key);
        ASSERT_TRUE(Grid.IsEditing());
        QWidget* editor = Grid.CellEditor();
        QTest::keyClick(editor, Qt::Key_End);
        for (const char* k = c.Keys; *k; ++k)
            QTest::keyClick(editor, *k);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        EXPECT_FALSE(Grid.IsEditing());
        EXPECT_EQ(Text(1, 1), c.North);
    }
}
