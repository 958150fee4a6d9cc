/*
 * Shows a table whose first rows and columns stay in place while the rest scrolls, and reads
 * numbers typed in the current language's format. One main view lies under three child views
 * (corner, top, left) that share its model and selection; widths, heights and scroll positions
 * flow from the main view to them. What a cell looks like and how it is edited comes from model
 * roles, which the delegates read. The main view has one delegate and the overlays share another,
 * so a setting must reach both. Changes of size, frozen counts or geometry end in PlaceOverlays.
 * For numbers, the places of the separators are checked before the separators are removed.
 */
#include "framework/gui/grid.h"

#include "framework/delphi.h"
#include "framework/gui/controls.h"
#include "framework/lang.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// A 16 x 16 picture of a triangle pointing up (ascending) or down.
QPixmap SortTriangle(bool up)
{
    QPixmap pic(16, 16);
    pic.fill(Qt::transparent);
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Both shapes are ten wide and seven high; the transparent rest lets the cell's colour show
    // around them.
    if (up) {
        path.moveTo(8, 4);
        path.lineTo(13, 11);
        path.lineTo(3, 11);
    } else {
        path.moveTo(3, 5);
        path.lineTo(13, 5);
        path.lineTo(8, 12);
    }
    path.closeSubpath();
    p.fillPath(path, QColor(64, 64, 64));
    return pic;
}

// Forwards wheel turns over an overlay to the main view, which the overlays follow.
class TWheelForward : public QObject {
public:
    TWheelForward(QObject* parent, QWidget* target) : QObject(parent), Target_(target) {}

protected:
    // The wheel event is handed to the target and then swallowed. If the overlay scrolled by
    // itself it would part from the main view, because scroll values pass from the main view to
    // the overlays and not back.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel) {
            QCoreApplication::sendEvent(Target_, event);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* Target_;
};

// The application's style for the grid's views, without the cells' row panels.
class TGridStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // The delegate paints every pixel of a cell: the row panel drawn under it is never seen.
        if (element == PE_PanelItemViewRow)
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

// Where a comma groups thousands, "1,234.5" becomes "1234.5". The places of the separators are not
// looked at, so "1,5" would become "15"; that is why QORReadNumber asks QORGroupsThousands first.
QString QORRemoveThousandSeparators(const QString& text)
{
    const TFormatSettings& fs = GetLangManager().FormatSettings();
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QChar(0x00A0) || c == QChar(0x202F))
            continue;
        // Zero stands for no separator. One equal to the decimal separator is kept, as dropping it
        // would turn a fraction into a whole number.
        if (fs.ThousandSeparator != 0 && fs.ThousandSeparator != fs.DecimalSeparator &&
            c == QLatin1Char(fs.ThousandSeparator))
            continue;
        out += c;
    }
    return out;
}

namespace {

// Must accept the same characters that QORRemoveThousandSeparators drops; otherwise a separator
// could be removed without its place having been checked.
bool IsGroupSeparator(QChar c, const TFormatSettings& fs)
{
    return c == QChar(0x00A0) || c == QChar(0x202F) ||
           (fs.ThousandSeparator != 0 && fs.ThousandSeparator != fs.DecimalSeparator &&
            c == QLatin1Char(fs.ThousandSeparator));
}

// Thousands separators only between groups of three digits of the whole part: "1,5" where the
// comma groups thousands is a slip for another number, not fifteen.
bool GroupsThousands(const QString& text, const TFormatSettings& fs)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    int digits = 0; // digits since the start or the last separator
    bool grouped = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digits;
        } else if (IsGroupSeparator(c, fs)) {
            // The first group may have one to three digits, each later one exactly three.
            // "1,234,567" passes both commas with 1 and 3 digits; "1234,567" stops at its comma
            // with 4, and "12,34,567" at the second comma with 2.
            if (digits == 0 || digits > 3 || (grouped && digits != 3))
                return false;
            grouped = true;
            digits = 0;
        } else {
            // The first other character, such as the decimal separator or an exponent, ends the
            // whole part.
            break;
        }
    }
    // The last group has no separator after it, so it is tested here: "1,5" leaves one digit and
    // is refused. A number without separators may have any length.
    if (grouped && digits != 3)
        return false;
    // None after the whole part either.
    for (; i < t.size(); ++i)
        if (IsGroupSeparator(t[i], fs))
            return false;
    return true;
}

} // namespace

// Judges the separators alone: empty text and text that is no number at all pass as well, so a
// true result does not mean that the text can be read.
bool QORGroupsThousands(const QString& text)
{
    return GroupsThousands(text, GetLangManager().FormatSettings());
}

// The value is written only on success; after a false result the caller's variable is as it was
// before.
bool QORReadNumber(const QString& text, double& value)
{
    if (!QORGroupsThousands(text))
        return false;
    // NaN as the default marks text that cannot be converted, which no ordinary default could do,
    // since zero is a valid entry. The test for a finite result then refuses infinity too.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double v = StrToFloatDef(QORRemoveThousandSeparators(text).toStdString(), nan,
                                   GetLangManager().FormatSettings());
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

// ---- TQORGridDelegate ----

TQORGridDelegate::TQORGridDelegate(QObject* parent)
    : QStyledItemDelegate(parent), SortUp_(SortTriangle(true)), SortDown_(SortTriangle(false))
{
    SetFont(QFont());
    SetBorderColors(QColor(0xC0, 0xC0, 0xC0), QColor(0, 0, 0));
}

// Index 0 is the regular and index 1 the bold face, the numbers paint uses as style. All measures
// taken from the font are renewed together, and the laid-out texts are dropped because they hold
// positions of the old font.
void TQORGridDelegate::SetFont(const QFont& font)
{
    Fonts_[0] = font;
    Fonts_[1] = font;
    Fonts_[0].setBold(false);
    Fonts_[1].setBold(true);
    // Measured in the regular face alone, so that marks of regular and bold cells stand in the
    // same column.
    TwoBlanks_ = QFontMetrics(Fonts_[0]).horizontalAdvance(QStringLiteral("  "));
    for (std::size_t style = 0; style < Fonts_.size(); ++style) {
        const QFontMetrics metrics(Fonts_[style]);
        LineHeights_[style] = QFontMetricsF(Fonts_[style]).height();
        MarkWidths_[style].clear();
        for (const QString& mark : {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*")})
            MarkWidths_[style].insert(mark, metrics.horizontalAdvance(mark));
        Texts_[style].clear();
    }
}

void TQORGridDelegate::SetBorderColors(const QColor& minor, const QColor& major)
{
    MinorPen_ = QPen(minor, 1);
    MajorPen_ = QPen(major, 1);
}

// Gives the last pixel column of a mark. With a right edge of 100 and two blanks 8 wide the
// reference is 96: a minus ends at 95, the other marks at 97.
int TQORGridDelegate::MarkRight(int right, const QString& mark) const
{
    const int reference = right - TwoBlanks_ / 2;
    return mark == QStringLiteral("-") ? reference - 1 : reference + 1;
}

// Layout is done once for each text and face and then reused at each repaint. The reference points
// into the store, so it must be used before the next call, which may insert or clear. The key is
// the text as given, not its one-line form.
const QStaticText& TQORGridDelegate::LaidOut(int style, const QString& text) const
{
    TTexts& texts = Texts_[static_cast<std::size_t>(style)];
    if (const auto found = texts.constFind(text); found != texts.cend())
        return *found;
    // A table shows some thousands of distinct texts; a grid scrolled far over a large one
    // starts afresh rather than keep them all.
    if (texts.size() >= 50000)
        texts.clear();
    QString line = text;
    // One line, as QPainter::drawText with Qt::TextSingleLine shows it.
    if (line.contains(QLatin1Char('\n')) || line.contains(QChar::LineSeparator)) {
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        line.replace(QChar::LineSeparator, QLatin1Char(' '));
    }
    // Plain text is set because QStaticText would otherwise guess, and a cell holding something
    // like "<b>" would be shown as markup.
    QStaticText laid(line);
    laid.setTextFormat(Qt::PlainText);
    // The layout holds for this font; drawn with another font the text would be laid out again.
    // Hence paint sets the same face on the painter before it draws.
    laid.prepare(QTransform(), Fonts_[static_cast<std::size_t>(style)]);
    return *texts.insert(text, laid);
}

void TQORGridDelegate::DrawCellText(QPainter* painter, const QRect& rect, Qt::Alignment horizontal, int style,
                                    const QString& text) const
{
    const QStaticText& laid = LaidOut(style, text);
    const qreal width = laid.size().width();
    const qreal height = LineHeights_[static_cast<std::size_t>(style)];
    // A text wider than its rectangle keeps its alignment: right-aligned, 70 wide in 50, it starts
    // 20 pixels left of the rectangle, and the clip leaves its end in view.
    qreal x = rect.x();
    if (horizontal & Qt::AlignRight)
        x += rect.width() - width;
    else if (horizontal & Qt::AlignHCenter)
        x += (rect.width() - width) / 2;
    const qreal y = rect.y() + (rect.height() - height) / 2;
    // Cut at the rectangle's edges, as drawText does, only when the text reaches beyond them.
    const bool clip = width > rect.width() || height > rect.height();
    // Saving and restoring the painter costs time for each cell, so it is done just for texts that
    // need the clip.
    if (clip) {
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
    }
    painter->drawStaticText(QPointF(x, y), laid);
    if (clip)
        painter->restore();
}

// Paints from back to front: grid lines, ground, sort triangle, text, mark, borders. The borders
// come last so that neither the ground nor a text covers them.
void TQORGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QRect r = option.rect;
    const QPalette& pal = option.palette;
    const bool current = option.state & QStyle::State_HasFocus;
    const bool selected = option.state & QStyle::State_Selected;
    int style = index.data(QORGridFontStyleRole).toInt() == 1 ? 1 : 0;
    QColor back;
    QColor fore;
    // The current cell is tested before the selected ones because it is usually selected too; it
    // gets its own ground and is bold whatever the model says.
    if (current) {
        back = pal.color(QPalette::Dark);
        fore = pal.color(QPalette::HighlightedText);
        style = 1;
    } else if (selected) {
        back = pal.color(QPalette::Highlight);
        fore = pal.color(QPalette::HighlightedText);
    } else {
        back = index.data(Qt::BackgroundRole).value<QColor>();
        fore = index.data(Qt::ForegroundRole).value<QColor>();
    }
    // A model that gives no colour yields an invalid one here, and the palette steps in.
    if (!back.isValid())
        back = pal.color(QPalette::Base);
    if (!fore.isValid())
        fore = pal.color(QPalette::Text);
    // Every cell sets the font and pen it draws with, so the painter's state is not saved and
    // restored around each one.
    if (GridLines_) {
        // The grid's lines where QTableView would draw them: the cell's last pixel column and row.
        if (option.widget && (option.widget->style() != GridStyle_ || option.palette.cacheKey() != GridPalette_)) {
            // Asking the style for its line colour in each cell would be slow, so the answer is
            // kept until the style or the palette changes.
            GridStyle_ = option.widget->style();
            GridPalette_ = option.palette.cacheKey();
            GridColor_ = QColor::fromRgba(static_cast<QRgb>(
                GridStyle_->styleHint(QStyle::SH_Table_GridLineColor, &option, option.widget)));
        }
        const QColor& line = LineColor_.isValid() ? LineColor_ : GridColor_;
        const QRect whole = r;
        // From here on the cell is one pixel smaller. For a cell of 64 x 20 at the origin the
        // vertical line takes column 63 over 20 rows and the horizontal one row 19 over 63
        // columns, so the corner is painted once and 63 x 19 remain for the content.
        r.adjust(0, 0, -1, -1);
        painter->fillRect(QRect(whole.right(), whole.top(), 1, whole.height()), line);
        painter->fillRect(QRect(whole.left(), whole.bottom(), whole.width() - 1, 1), line);
    }
    painter->fillRect(r, back);

    int left = r.left() + 2;
    // Positive means ascending, negative descending, zero no triangle. With a triangle the text
    // starts right behind the picture instead of two pixels in.
    if (const int sort = index.data(QORGridSortRole).toInt()) {
        const QPixmap& pic = SortPicture(sort > 0);
        painter->drawPixmap(r.left() + 1, r.top() + (r.height() - pic.height()) / 2, pic);
        left = r.left() + 1 + pic.width();
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    const QString mark = index.data(QORGridMarkRole).toString();
    if (!text.isEmpty() || !mark.isEmpty()) {
        const QFont& font = Fonts_[static_cast<std::size_t>(style)];
        if (painter->font() != font)
            painter->setFont(font);
        painter->setPen(fore);
    }
    if (!text.isEmpty()) {
        const int align = index.data(Qt::TextAlignmentRole).toInt();
        // An alignment without a horizontal part, for example one that only centres vertically,
        // counts as left.
        const Qt::Alignment horizontal =
            align & Qt::AlignHorizontal_Mask ? Qt::Alignment(align & Qt::AlignHorizontal_Mask)
                                             : Qt::Alignment(Qt::AlignLeft);
        // Two pixels stay free on the right. For a cell from 0 to 62 and a left of 2 the width is
        // 59, which is pixels 2 to 60. In a very narrow column the width stops at zero.
        const QRect textRect(left, r.top(), std::max(0, r.right() - 2 - left + 1), r.height());
        DrawCellText(painter, textRect, horizontal, style, text);
    }
    if (!mark.isEmpty()) {
        // Widths exist for the marks that SetFont measures; for any other mark the lookup gives
        // zero, so a new mark has to be added there as well.
        const int width = MarkWidths_[static_cast<std::size_t>(style)].value(mark);
        const int right = MarkRight(r.right(), mark);
        // The text's rectangle is not shortened for the mark, so a long text can run beneath it.
        DrawCellText(painter, QRect(right - width + 1, r.top(), width, r.height()), Qt::AlignLeft, style, mark);
    }
    // 1 draws the minor pen, 2 the major, other values nothing. With grid lines on, the border
    // lies just inside them because the rectangle has already shrunk.
    const int rightBorder = index.data(QORGridRightBorderRole).toInt();
    if (rightBorder == 1 || rightBorder == 2) {
        painter->setPen(rightBorder == 1 ? MinorPen_ : MajorPen_);
        painter->drawLine(r.topRight(), r.bottomRight());
    }
    const int bottomBorder = index.data(QORGridBottomBorderRole).toInt();
    if (bottomBorder == 1 || bottomBorder == 2) {
        painter->setPen(bottomBorder == 1 ? MinorPen_ : MajorPen_);
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    }
}

void TQORGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    // The editor leaves the grid's lines in sight.
    QStyleOptionViewItem inside = option;
    if (GridLines_)
        inside.rect.adjust(0, 0, -1, -1);
    QStyledItemDelegate::updateEditorGeometry(editor, inside, index);
}

// The editor role picks a drop-down box or a line editor, and for the latter a validator. The
// parent owns the editor, and the editor owns its validator.
QWidget* TQORGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const
{
    const int kind = index.data(QORGridEditorRole).toInt();
    if (kind == QORGridEditCombo) {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        // Text typed by the user is allowed but does not become an entry of the list; the
        // completer is removed so that typing is not extended to a similar entry.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr);
        box->setFrame(false);
        box->addItems(index.data(QORGridComboItemsRole).toStringList());
        FitComboDropDown(box, false);
        return box;
    }
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (kind == QORGridEditPositive) {
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    } else if (kind == QORGridEditFloat) {
        // Escaped because a point would match any character in a pattern. The separator is that of
        // the language in use when the editor opens.
        const QString point =
            QRegularExpression::escape(QString(QLatin1Char(GetLangManager().FormatSettings().DecimalSeparator)));
        // Each part is optional so that a number can be typed from left to right. Unfinished
        // entries such as "-" or "1e" therefore pass, and whoever takes the text must still check
        // it. Thousands separators cannot be typed.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[-+]?[0-9]*(%1[0-9]*)?([eE][-+]?[0-9]*)?").arg(point)), edit));
    }
    return edit;
}

void TQORGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // Comes before the text is set, since leaving the list empties the edit line of an
        // editable box. The cell's text need not be one of the entries.
        box->setCurrentIndex(-1);
        box->setEditText(text);
        // As in a plain editor, a key that opens the editor replaces the text.
        box->lineEdit()->selectAll();
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(text);
    }
}

// For a box the model first receives the position of the entry, then the text, so the choice is
// known when the text arrives. The position is looked up from the text, as the user may have typed
// after choosing: -1 means free text, and of equal entries the first counts.
void TQORGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const QString text = box->currentText();
        model->setData(index, box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive),
                       QORGridComboChoiceRole);
        model->setData(index, text, Qt::EditRole);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, edit->text(), Qt::EditRole);
    }
}

// ---- TQORGrid ----

TQORGrid::TQORGrid(QWidget* parent)
    : QTableView(parent), Delegate_(new TQORGridDelegate(this)), OverlayDelegate_(new TQORGridDelegate(this)),
      Style_(std::make_unique<TGridStyle>())
{
    setItemDelegate(Delegate_);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setSelectionMode(ContiguousSelection);
    // The delegate draws the grid's lines cell by cell.
    setShowGrid(false);
    Left_ = NewOverlay();
    Top_ = NewOverlay();
    // Made last: PlaceOverlays tests this one alone and may then use all three.
    Corner_ = NewOverlay();
    horizontalHeader()->setDefaultSectionSize(64);
    for (QTableView* v : Views()) {
        // The grid filters the mouse of all four viewports for dragging lines. Tracking is needed
        // because the cursor must change over an edge while no button is held.
        v->viewport()->installEventFilter(this);
        v->viewport()->setMouseTracking(true);
    }
    // The overlays take the main view's widths, heights and scroll positions.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) {
                // Setting a size on the main view is enough, as this passes it on. The overlays
                // take it before they are placed, so that their cells and their outer edges agree.
                for (QTableView* v : Overlays())
                    v->setColumnWidth(logical, size);
                PlaceOverlays();
            });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) {
                for (QTableView* v : Overlays())
                    v->setRowHeight(logical, size);
                PlaceOverlays();
            });
    // A scroll bar cuts a value to its range. When the leader moves before the follower's range
    // has grown, the follower would stay short, so the value is set again when its range changes.
    auto follow = [](QScrollBar* leader, QScrollBar* follower) {
        connect(leader, &QScrollBar::valueChanged, follower, &QScrollBar::setValue);
        connect(follower, &QScrollBar::rangeChanged, leader,
                [leader, follower](int, int) { follower->setValue(leader->value()); });
    };
    follow(horizontalScrollBar(), Top_->horizontalScrollBar());
    follow(verticalScrollBar(), Left_->verticalScrollBar());
    // A style is neither inherited by child widgets nor owned by the widget using it, so each view
    // is given it and the grid keeps it alive.
    for (QTableView* v : Views())
        v->setStyle(Style_.get());
    FontChanged();
}

// Members are destroyed before the base class deletes the child views, so without this the
// overlays would still point to a destroyed style.
TQORGrid::~TQORGrid()
{
    // The style goes before the widgets using it.
    for (QTableView* v : Views())
        v->setStyle(nullptr);
}

std::array<QTableView*, 4> TQORGrid::Views()
{
    return {this, Corner_, Top_, Left_};
}

std::array<QTableView*, 3> TQORGrid::Overlays() const
{
    return {Corner_, Top_, Left_};
}

QTableView* TQORGrid::NewOverlay()
{
    auto* view = new QTableView(this);
    view->setItemDelegate(OverlayDelegate_);
    view->setShowGrid(false);
    // Focus and editing stay with the main view, so keys arrive in one place whichever view was
    // clicked.
    view->setFocusPolicy(Qt::NoFocus);
    view->setFrameShape(QFrame::NoFrame);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollMode(ScrollPerPixel);
    view->setVerticalScrollMode(ScrollPerPixel);
    view->setSelectionMode(ContiguousSelection);
    // The current cell moves in the main view; the overlays only follow its scrolling.
    view->setAutoScroll(false);
    view->setEditTriggers(NoEditTriggers);
    view->horizontalHeader()->setDefaultSectionSize(64);
    view->viewport()->installEventFilter(new TWheelForward(view, viewport()));
    // Its viewport covers it whole and paints every pixel: the main view need not paint the
    // cells lying under it.
    view->setAttribute(Qt::WA_OpaquePaintEvent);
    view->hide();
    return view;
}

// The base call creates a new selection model, which the overlays then share, so the current cell
// and the selection look alike in all views. Each overlay needs the model first, because Qt
// refuses a selection model that belongs to a different one.
void TQORGrid::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    for (QTableView* v : Overlays()) {
        v->setModel(model);
        v->setSelectionModel(selectionModel());
    }
    SetFrozen(FrozenRows_, FrozenCols_);
}

// Also reached from within QTableView::setModel, when the overlays still have the previous model.
// Those are passed over here and served by setModel afterwards.
void TQORGrid::setSelectionModel(QItemSelectionModel* selectionModel)
{
    QTableView::setSelectionModel(selectionModel);
    for (QTableView* v : Overlays())
        if (v->model() == model())
            v->setSelectionModel(selectionModel);
}

// Negative counts become zero; counts beyond the model's size are kept and limited where they are
// used. ApplySpans reads them too, so it has to run again after a change.
void TQORGrid::SetFrozen(int rows, int cols)
{
    FrozenRows_ = std::max(rows, 0);
    FrozenCols_ = std::max(cols, 0);
    PlaceOverlays();
}

void TQORGrid::SetBorderColors(const QColor& minor, const QColor& major)
{
    Delegate_->SetBorderColors(minor, major);
    OverlayDelegate_->SetBorderColors(minor, major);
    for (QTableView* v : Views())
        v->viewport()->update();
}

void TQORGrid::SetGridLines(bool shown)
{
    Delegate_->SetGridLines(shown);
    OverlayDelegate_->SetGridLines(shown);
    for (QTableView* v : Views())
        v->viewport()->update();
}

void TQORGrid::SetGridLineColor(const QColor& color)
{
    Delegate_->SetGridLineColor(color);
    OverlayDelegate_->SetGridLineColor(color);
    for (QTableView* v : Views())
        v->viewport()->update();
}

// Four pixels more than the font's height, at least 16: a height of 15 gives 19, a height of 10
// gives 16.
int TQORGrid::RowHeight() const { return std::max(16, QFontMetrics(font()).height() + 4); }

void TQORGrid::ResetRowHeights()
{
    const int height = RowHeight();
    for (QTableView* v : Views())
        v->verticalHeader()->setDefaultSectionSize(height);
    if (!model())
        return;
    // Rows with a height of their own are brought back as well, and the main view's resize signal
    // carries this to the overlays. Heights set by dragging are lost, also on a change of font.
    for (int row = 0; row < model()->rowCount(); ++row)
        if (rowHeight(row) != height)
            setRowHeight(row, height);
}

// Joins cells as the model's span role asks, for ranges that begin in the frozen area; they may
// reach into the scrolled part. Where ranges overlap the first one met wins and the later one is
// left out as a whole.
void TQORGrid::ApplySpans()
{
    for (QTableView* v : Views())
        v->clearSpans();
    QAbstractItemModel* m = model();
    if (!m)
        return;
    const int rows = m->rowCount();
    const int cols = m->columnCount();
    // Cells of the frozen area already inside a range: the frozen rows over all columns, then
    // the frozen columns over the remaining rows.
    const int frozenRows = std::min(FrozenRows_, rows);
    const int frozenCols = std::min(FrozenCols_, cols);
    std::vector<char> taken(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0);
    auto at = [cols](int row, int col) {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) +
               static_cast<std::size_t>(col);
    };
    auto consider = [&](int row, int col) {
        if (taken[at(row, col)])
            return;
        const QSize span = m->index(row, col).data(QORGridSpanRole).toSize();
        // A missing or invalid size counts as one cell, and a range ends at the table's edge: with
        // 5 columns, a width of 4 asked for in column 3 becomes 2.
        const int w = std::min(std::max(span.width(), 1), cols - col);
        const int h = std::min(std::max(span.height(), 1), rows - row);
        if (w == 1 && h == 1)
            return;
        // The whole range is tested before a cell of it is marked, so a refused range leaves no
        // trace that could block another.
        for (int r = row; r < row + h; ++r)
            for (int c = col; c < col + w; ++c)
                if (taken[at(r, c)])
                    return;
        for (int r = row; r < row + h; ++r)
            for (int c = col; c < col + w; ++c)
                taken[at(r, c)] = 1;
        // A range can be visible in several views at once, so each gets it. Qt takes the number of
        // rows before the number of columns.
        for (QTableView* v : Views())
            v->setSpan(row, col, h, w);
    };
    for (int row = 0; row < frozenRows; ++row)
        for (int col = 0; col < cols; ++col)
            consider(row, col);
    for (int row = frozenRows; row < rows; ++row)
        for (int col = 0; col < frozenCols; ++col)
            consider(row, col);
}

// Committing comes first, since it needs the open editor; the model then receives the text through
// the delegate. Closing without a hint keeps the current cell where it is.
void TQORGrid::EndEdit()
{
    if (state() != EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QWidget* TQORGrid::CellEditor() const
{
    return IsEditing() ? indexWidget(currentIndex()) : nullptr;
}

// False when an editor is already open or the cell cannot be edited. Clearing touches the editor
// alone: the cell keeps its value until the editor is committed.
bool TQORGrid::OpenEditor(bool clear)
{
    const QModelIndex index = currentIndex();
    if (IsEditing() || !index.isValid() || !(index.flags() & Qt::ItemIsEditable))
        return false;
    if (!OpenEditorNow())
        return false;
    if (clear) {
        if (auto* box = qobject_cast<QComboBox*>(CellEditor()))
            box->setEditText(QString());
        else if (auto* line = qobject_cast<QLineEdit*>(CellEditor()))
            line->clear();
    }
    return true;
}

bool TQORGrid::OpenEditorNow()
{
    // Opening for a new current cell is the view's one way to stop the wait; the trigger is
    // allowed for the call alone.
    const EditTriggers triggers = editTriggers();
    setEditTriggers(triggers | CurrentChanged);
    const bool opened = edit(currentIndex(), CurrentChanged, nullptr);
    setEditTriggers(triggers);
    return opened;
}

// Left empty so that typing in a cell that cannot be edited does not make the view jump to a cell
// beginning with that letter.
void TQORGrid::keyboardSearch(const QString&) {}

// The special keys count while no editor is open; otherwise the event goes to the base class.
// Printable text is tried first, which does not catch Return or Delete, as their texts are control
// characters.
void TQORGrid::keyPressEvent(QKeyEvent* event)
{
    if (!IsEditing()) {
        // Without this, keypad digits and the keypad's Enter would count as modified keys.
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        const int key = event->key();
        const QString text = event->text();
        if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !text.isEmpty() &&
            text.front().isPrint() && (editTriggers() & AnyKeyPressed) &&
            (currentIndex().flags() & Qt::ItemIsEditable)) {
            // The key that opened the editor is sent on to it, so the first character is not lost;
            // the cell's text is selected at that moment and gets replaced.
            if (OpenEditorNow()) {
                if (QWidget* editor = CellEditor()) {
                    QCoreApplication::sendEvent(editor->focusProxy() ? editor->focusProxy() : editor, event);
                    return;
                }
            }
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
            emit AcceptRequested();
            // An accepted event does not travel on to the parent, so a surrounding dialog does not
            // act on the same key press.
            event->accept();
            return;
        }
        if (key == Qt::Key_Delete && mods == Qt::NoModifier) {
            // In a cell that cannot be edited nothing opens, yet the key is still used up.
            OpenEditor(true);
            event->accept();
            return;
        }
        if ((key == Qt::Key_Down && mods == Qt::AltModifier) || (key == Qt::Key_F2 && mods == Qt::NoModifier)) {
            OpenEditor(false);
            event->accept();
            return;
        }
        // Without a receiver Ctrl+C keeps the view's own copy of the current cell.
        if (key == Qt::Key_C && (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) &&
            isSignalConnected(QMetaMethod::fromSignal(&TQORGrid::CopyRequested))) {
            emit CopyRequested(mods & Qt::ShiftModifier);
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

// Changes the answer for page keys alone, and there just when the row a page away is disabled,
// such as a heading. The search then goes on in the direction of travel to the next visible,
// enabled row.
QModelIndex TQORGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex moved = QTableView::moveCursor(cursorAction, modifiers);
    const QModelIndex current = currentIndex();
    if ((cursorAction != MovePageDown && cursorAction != MovePageUp) || !model() ||
        !current.isValid())
        return moved;
    // The row a page away, as the view finds it; when its cell cannot be current the view
    // steps back towards the current row (and so, a heading a page away, never moves on).
    const int rows = model()->rowCount(rootIndex());
    const bool down = cursorAction == MovePageDown;
    const QRect rect = visualRect(current);
    int row =
        rowAt(down ? rect.top() + viewport()->height() : rect.bottom() - viewport()->height());
    // No row lies at that height when the table ends before a full page; the last or first row is
    // taken instead.
    if (row < 0)
        row = down ? rows - 1 : 0;
    const QModelIndex target = model()->index(row, current.column(), rootIndex());
    if (!target.isValid() || (target.flags() & Qt::ItemIsEnabled))
        return moved;
    // With row 20 a page away and disabled, going down tries 21, 22 and so on. If the table ends
    // without a match, the view's own answer stands.
    for (row += down ? 1 : -1; row >= 0 && row < rows; row += down ? 1 : -1) {
        const QModelIndex cell = model()->index(row, current.column(), rootIndex());
        if (!isRowHidden(row) && (cell.flags() & Qt::ItemIsEnabled))
            return cell;
    }
    return moved;
}

// Returns the line to resize or -1, with vertical telling rows from columns. Columns are gripped
// within the frozen rows, rows within the frozen columns, and in the corner columns come first.
// The position may come from any of the views, because they share the same top left point.
int TQORGrid::SizingEdgeAt(const QTableView& view, const QPoint& pos, bool& vertical) const
{
    if (!model())
        return -1;
    // The line under the coordinate whose trailing edge (or whose preceding line's) lies within
    // the grip.
    auto edge = [](int at, int line, int start, int size) {
        constexpr int grip = 3;
        if (line < 0)
            return -1;
        // A column from 100 that is 64 wide ends at 164: positions 161 to 163 give this column,
        // and 164 to 166, already in the next one, give it as the preceding line. Before the first
        // line there is nothing to resize.
        if (start + size - at <= grip)
            return line;
        return at - start < grip && line > 0 ? line - 1 : -1;
    };
    if (pos.y() < FrozenHeight()) {
        const int col = view.columnAt(pos.x());
        vertical = false;
        if (const int line = edge(pos.x(), col, view.columnViewportPosition(col), view.columnWidth(col)); line >= 0)
            return line;
    }
    if (pos.x() < FrozenWidth()) {
        const int row = view.rowAt(pos.y());
        vertical = true;
        return edge(pos.y(), row, view.rowViewportPosition(row), view.rowHeight(row));
    }
    return -1;
}

// A drag runs from press to release, and SizingLine_ is -1 outside it. Its events are swallowed,
// since the view would otherwise select cells along the way.
bool TQORGrid::eventFilter(QObject* watched, QEvent* event)
{
    auto* viewport = qobject_cast<QWidget*>(watched);
    auto* view = viewport ? qobject_cast<QTableView*>(viewport->parentWidget()) : nullptr;
    if (!view || view->viewport() != viewport)
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        if (SizingLine_ >= 0) {
            // Reckoned from the values at the press rather than from the last move, so nothing
            // adds up: 64 wide, pressed at 163 and now at 183, gives 84. One pixel is the least,
            // so that the line does not vanish.
            const int moved = (SizingRow_ ? pos.y() : pos.x()) - SizingFrom_;
            const int size = std::max(SizingStart_ + moved, 1);
            if (SizingRow_)
                setRowHeight(SizingLine_, size);
            else
                setColumnWidth(SizingLine_, size);
            return true;
        }
        if (mouse->buttons() == Qt::NoButton) {
            bool vertical = false;
            if (SizingEdgeAt(*view, pos, vertical) >= 0)
                viewport->setCursor(vertical ? Qt::SplitVCursor : Qt::SplitHCursor);
            else
                viewport->unsetCursor();
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const QPoint pos = mouse->position().toPoint();
        bool vertical = false;
        const int line = SizingEdgeAt(*view, pos, vertical);
        if (line < 0)
            break;
        // An open editor is committed before its cell changes size.
        EndEdit();
        SizingLine_ = line;
        SizingRow_ = vertical;
        SizingFrom_ = vertical ? pos.y() : pos.x();
        // Read from the main view, whichever view was pressed, because the overlays have the same
        // sizes.
        SizingStart_ = vertical ? rowHeight(line) : columnWidth(line);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (SizingLine_ >= 0) {
            SizingLine_ = -1;
            return true;
        }
        break;
    default:
        break;
    }
    return QTableView::eventFilter(watched, event);
}

int TQORGrid::TextWidth(const QString& text, int fontStyle) const
{
    QFont f = font();
    f.setBold(fontStyle == 1);
    return QFontMetrics(f).horizontalAdvance(text);
}

// Scrolled columns share one width, frozen ones are fitted one by one, each up to its limit. Spans
// are read from the view, so ApplySpans has to come first.
void TQORGrid::AutoSizeColumns(int maxDataWidth, int maxFixedWidth)
{
    QAbstractItemModel* m = model();
    if (!m)
        return;
    const int rows = m->rowCount();
    const int cols = m->columnCount();
    const int frozenCols = std::min(FrozenCols_, cols);
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics[2] = {QFontMetrics(font()), QFontMetrics(bold)};
    auto width = [&](int row, int col) {
        const QModelIndex index = m->index(row, col);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty())
            return -1;
        return metrics[index.data(QORGridFontStyleRole).toInt() == 1 ? 1 : 0].horizontalAdvance(text);
    };
    if (frozenCols < cols) {
        int widest = 0;
        for (int col = frozenCols; col < cols; ++col)
            for (int row = 0; row < rows; ++row) {
                const int w = width(row, col);
                // A joined cell spreads its text evenly: 300 pixels over 3 columns ask for 100
                // each.
                if (w > 0)
                    widest = std::max(widest, w / std::max(columnSpan(row, col), 1));
            }
        const int common = std::min(widest + 22, maxDataWidth);
        for (int col = frozenCols; col < cols; ++col)
            setColumnWidth(col, common);
    }
    // Goes from right to left because a joined cell needs the final widths of the columns to its
    // right. A text of 200 over two columns, the right one 80 wide, leaves 120 for this one.
    for (int col = frozenCols - 1; col >= 0; --col) {
        int widest = 0;
        for (int row = 0; row < rows; ++row) {
            int w = width(row, col);
            if (w < 0)
                continue;
            const int span = columnSpan(row, col);
            for (int c = col + 1; c < col + span && c < cols; ++c)
                w -= columnWidth(c);
            widest = std::max(widest, w);
        }
        setColumnWidth(col, std::min(widest + 22, maxFixedWidth));
    }
}

int TQORGrid::FrozenWidth() const
{
    int width = 0;
    // The frozen count can exceed the model's columns, so it is limited here; without a model the
    // width is zero.
    const int cols = model() ? std::min(FrozenCols_, model()->columnCount()) : 0;
    for (int col = 0; col < cols; ++col)
        width += columnWidth(col);
    return width;
}

int TQORGrid::FrozenHeight() const
{
    int height = 0;
    const int rows = model() ? std::min(FrozenRows_, model()->rowCount()) : 0;
    for (int row = 0; row < rows; ++row)
        height += rowHeight(row);
    return height;
}

void TQORGrid::PlaceOverlays()
{
    // Geometry updates can arrive while the constructor is still making the overlays.
    if (!Corner_)
        return;
    // The overlays are children of the grid, not of its viewport, so the viewport's position
    // within the grid counts. They are cut to its size and leave the scroll bars free.
    const QRect vp = viewport()->geometry();
    const int width = std::min(FrozenWidth(), vp.width());
    const int height = std::min(FrozenHeight(), vp.height());
    Top_->setGeometry(vp.x(), vp.y(), vp.width(), height);
    Left_->setGeometry(vp.x(), vp.y(), width, vp.height());
    Corner_->setGeometry(vp.x(), vp.y(), width, height);
    Top_->setVisible(height > 0);
    Left_->setVisible(width > 0);
    Corner_->setVisible(width > 0 && height > 0);
    Top_->raise();
    Left_->raise();
    // Raised last because the top and left overlays cross here, and the corner must cover both.
    Corner_->raise();
    Top_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    Left_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

// A cell frozen in both directions is in view anyway, so nothing moves.
void TQORGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const bool frozenRow = index.row() < FrozenRows_;
    const bool frozenCol = index.column() < FrozenCols_;
    if (frozenRow && frozenCol)
        return;
    // Kept because the base class knows nothing of frozen lines: for a cell in a frozen column it
    // might scroll sideways, and the old value is then put back.
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    // A cell under the overlays is brought out from under them.
    const QRect r = visualRect(index);
    // Uses the cell's place after the base class has scrolled. With 100 pixels frozen and the cell
    // starting at 40, the scroll value falls by 60, which moves the cell to the overlay's edge.
    if (frozenCol)
        horizontalScrollBar()->setValue(h);
    else if (r.left() < FrozenWidth())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (FrozenWidth() - r.left()));
    if (frozenRow)
        verticalScrollBar()->setValue(v);
    else if (r.top() < FrozenHeight())
        verticalScrollBar()->setValue(verticalScrollBar()->value() - (FrozenHeight() - r.top()));
}

void TQORGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    PlaceOverlays();
}

// The view calls this when headers, scroll bars or the model's extent change, which can alter the
// viewport without resizing the grid.
void TQORGrid::updateGeometries()
{
    QTableView::updateGeometries();
    PlaceOverlays();
}

void TQORGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FontChanged();
}

// Called by the constructor too, as the first font brings no change event. Setting the overlays'
// fonts notifies them and not the grid, so this does not call itself again.
void TQORGrid::FontChanged()
{
    Delegate_->SetFont(font());
    OverlayDelegate_->SetFont(font());
    for (QTableView* v : Overlays())
        if (v)
            v->setFont(font());
    ResetRowHeights();
}
