/*
 * Draws the small survey icons in code and puts items and nodes into Qt list and tree widgets on
 * behalf of code that knows only opaque handles. Each painter function becomes one icon of a
 * shared list, built on first use, and a node's image index is a position in such a list. The
 * sinks create the Qt item, attach the caller's object to it and return the item's own address as
 * the handle, which later calls cast back. The tree sink also counts nested update blocks, so that
 * painting stops at the first and resumes after the last.
 */
#include "panes/view_sinks.h"

#include "framework/gui/controls.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QTreeWidget>

#include <functional>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The icon shapes here keep their coordinates between 1.5 and 14.5. At one pixel per unit, a line
// of width 1 centred on a half coordinate fills a single pixel row: y = 3.5 covers 3 to 4.
void Folder(QPainter& p)
{
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(240, 200, 80));
    QPainterPath path;
    path.moveTo(1.5, 3.5);
    path.lineTo(6.5, 3.5);
    path.lineTo(8, 5);
    path.lineTo(14.5, 5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.drawPath(path);
}

// Leaves its own pen and brush set in the painter, so a caller that draws more on top, as Grid
// does, must choose its pen after this call.
void Box(QPainter& p, const QRectF& r, const QColor& fill)
{
    p.setPen(QPen(fill.darker(160), 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 2, 2);
}

void Question(QPainter& p) { Box(p, QRectF(2.5, 2.5, 11, 11), QColor(90, 140, 220)); }

void Response(QPainter& p)
{
    p.setPen(QPen(QColor(40, 120, 40), 1));
    p.setBrush(QColor(110, 190, 110));
    p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
}

void SeveralColumnSets(QPainter& p)
{
    Box(p, QRectF(1.5, 1.5, 9, 9), QColor(90, 140, 220));
    // Drawn second, and therefore covering the lower right part of the first square, which makes
    // the two look stacked.
    Box(p, QRectF(5.5, 5.5, 9, 9), QColor(90, 140, 220));
}

void Grid(QPainter& p)
{
    Box(p, QRectF(1.5, 1.5, 13, 13), QColor(200, 220, 250));
    p.setPen(QPen(QColor(60, 90, 160), 1));
    // The lines cut the 13 unit wide box into thirds: 1.5 + 13/3 = 5.83 and 1.5 + 26/3 = 10.17.
    for (const double at : {5.83, 10.17}) {
        p.drawLine(QPointF(at, 1.5), QPointF(at, 14.5));
        p.drawLine(QPointF(1.5, at), QPointF(14.5, at));
    }
}

void Station(QPainter& p)
{
    p.setPen(QPen(QColor(120, 60, 140), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    p.setBrush(QColor(120, 60, 140));
    p.drawEllipse(QRectF(6, 6, 4, 4));
}

void Expression(QPainter& p)
{
    p.setPen(QPen(QColor(160, 80, 30), 1.5));
    p.drawLine(QPointF(3, 4), QPointF(13, 4));
    p.drawLine(QPointF(3, 8), QPointF(10, 8));
    p.drawLine(QPointF(3, 12), QPointF(13, 12));
}

void Value(QPainter& p)
{
    p.setPen(QPen(QColor(40, 120, 40), 1));
    p.setBrush(QColor(180, 230, 180));
    p.drawRect(QRectF(4.5, 4.5, 7, 7));
}

void PriceList(QPainter& p)
{
    Box(p, QRectF(3.5, 1.5, 9, 13), QColor(250, 250, 250));
    p.setPen(QPen(QColor(120, 120, 120), 1));
    for (const double y : {5.0, 8.0, 11.0})
        p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
}

void Price(QPainter& p)
{
    p.setPen(QPen(QColor(160, 120, 0), 1));
    p.setBrush(QColor(250, 210, 60));
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
}

void UserDefinition(QPainter& p)
{
    Box(p, QRectF(1.5, 1.5, 13, 13), QColor(255, 240, 200));
    p.setPen(QPen(QColor(160, 80, 30), 1.5));
    p.drawLine(QPointF(4, 5), QPointF(12, 5));
    p.drawLine(QPointF(4, 8), QPointF(12, 8));
    p.drawLine(QPointF(4, 11), QPointF(9, 11));
}
void Grouped(QPainter& p)
{
    p.setPen(QPen(QColor(40, 90, 170), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2, 2, 12, 12), 2, 2);
    p.setBrush(QColor(40, 90, 170));
    for (const double y : {4.5, 7.0, 9.5})
        p.drawRect(QRectF(4.5, y, 7, 1.5));
}

void Split(QPainter& p)
{
    // Without an outline the bars keep their exact height of 2.5, leaving gaps of 1.75: the first
    // ends at 5 and the next starts at 6.75.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 170));
    for (const double y : {2.5, 6.75, 11.0})
        p.drawRect(QRectF(2.5, y, 11, 2.5));
}

void Hidden(QPainter& p)
{
    p.setPen(QPen(QColor(150, 150, 150), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2, 2, 12, 12), 2, 2);
    p.setPen(QPen(QColor(200, 50, 50), 1.5));
    p.drawLine(QPointF(3, 13), QPointF(13, 3));
}

} // namespace

// These four casts only relabel an address, so null stays null and a round trip gives the same
// item. A handle is valid just as long as its Qt item exists, and must never be read as an object
// of the handle type.
QTreeWidgetItem* MURTreeItem(TMUZTreeNode* node) { return reinterpret_cast<QTreeWidgetItem*>(node); }
TMUZTreeNode* MURTreeNode(QTreeWidgetItem* item) { return reinterpret_cast<TMUZTreeNode*>(item); }
QListWidgetItem* MURListItem(TMUZListItem* item) { return reinterpret_cast<QListWidgetItem*>(item); }
TMUZListItem* MURListHandle(QListWidgetItem* item) { return reinterpret_cast<TMUZListItem*>(item); }

const QList<QIcon>& MURVarsImages()
{
    // The order is the contract: callers store positions in this list as image indexes, so a new
    // icon belongs at the end. Being a local static, the list is built at the first call, which
    // must come after the application object exists because icons need it.
    static const QList<QIcon> images{QORDrawIcon(Folder),        QORDrawIcon(Question),
                                     QORDrawIcon(Response),      QORDrawIcon(SeveralColumnSets),
                                     QORDrawIcon(Grid),          QORDrawIcon(Station),
                                     QORDrawIcon(Expression),    QORDrawIcon(Value),
                                     QORDrawIcon(PriceList),     QORDrawIcon(Price),
                                     QORDrawIcon(UserDefinition)};
    return images;
}

const QList<QIcon>& MURParMultiImages()
{
    static const QList<QIcon> images{QORDrawIcon(Grouped), QORDrawIcon(Split), QORDrawIcon(Hidden)};
    return images;
}

const QList<QIcon>& MURImageList(const std::string& name)
{
    return name == "ParMulti_ImageList" ? MURParMultiImages() : MURVarsImages();
}

void MURUseImageList(QTreeWidget* tree, const std::string& name) { SetTreeImages(tree, MURImageList(name)); }

// ---- list sink -----------------------------------------------------------------------------

TMUZListItem* TMURListWidgetSink::AddItem(const std::string& caption, TMUZSimpleDataObject* data)
{
    // Passing the list to the constructor appends the item and makes the list its owner, so the
    // sink never deletes it.
    auto* item = new QListWidgetItem(Q(caption), List_);
    SetItemObject(item, data);
    return MURListHandle(item);
}

// ---- tree sink -----------------------------------------------------------------------------

TMURTreeWidgetSink::~TMURTreeWidgetSink()
{
    // Covers a sink that goes away between BeginUpdate and EndUpdate, for instance through an
    // exception, which would otherwise leave the tree frozen. The tree must therefore outlive a
    // sink with an open update.
    if (Updating_ > 0 && OwnsUpdates_)
        Tree_->setUpdatesEnabled(true);
}

TMUZTreeNode* TMURTreeWidgetSink::AddNode(TMUZTreeNode* parent, const std::string& caption, TMUZSimpleDataObject* data)
{
    return AddObjectNode(parent, caption, data);
}

TMUZTreeNode* TMURTreeWidgetSink::AddObjectNode(TMUZTreeNode* parent, const std::string& caption, TQORObject* object)
{
    // A null parent makes a top-level node. In both cases the new node goes after its existing
    // siblings and is owned by its parent or the tree.
    QTreeWidgetItem* item = parent ? new QTreeWidgetItem(MURTreeItem(parent), QStringList(Q(caption)))
                                   : new QTreeWidgetItem(Tree_, QStringList(Q(caption)));
    SetItemObject(item, object);
    return MURTreeNode(item);
}

void TMURTreeWidgetSink::SetExpanded(TMUZTreeNode* node, bool expanded)
{
    if (node)
        MURTreeItem(node)->setExpanded(expanded);
}

void TMURTreeWidgetSink::SetImageIndex(TMUZTreeNode* node, int index)
{
    if (node)
        SetTreeNodeImage(MURTreeItem(node), index);
}

// Both states share one image, so the later call wins: SetImageIndex(n, 1) followed by
// SetSelectedIndex(n, 2) leaves image 2.
void TMURTreeWidgetSink::SetSelectedIndex(TMUZTreeNode* node, int index) { SetImageIndex(node, index); }

void TMURTreeWidgetSink::UseDataImages() { SetTreeImages(Tree_, MURVarsImages()); }

void TMURTreeWidgetSink::BeginUpdate()
{
    // Only painting this sink switched off is switched on again (a tree whose parent does not
    // paint must not be left switched off for good).
    if (Updating_++ == 0) {
        // This attribute is set only when painting was switched off on the tree itself, whereas
        // updatesEnabled() is also false when merely a parent is switched off. The answer is kept
        // for the matching EndUpdate, and inner calls must not overwrite it.
        OwnsUpdates_ = !Tree_->testAttribute(Qt::WA_ForceUpdatesDisabled);
        if (OwnsUpdates_)
            Tree_->setUpdatesEnabled(false);
    }
}

void TMURTreeWidgetSink::EndUpdate()
{
    // The first test ignores an EndUpdate without a BeginUpdate, so the count cannot go negative.
    // With two nested blocks the count runs 1, 2, 1, 0, and only the step to 0 switches painting
    // on.
    if (Updating_ > 0 && --Updating_ == 0 && OwnsUpdates_)
        Tree_->setUpdatesEnabled(true);
}

TQORObject* TMURTreeWidgetSink::GetNodeObject(TMUZTreeNode* node) const
{
    return node ? ItemObject(MURTreeItem(node)) : nullptr;
}

void TMURTreeWidgetSink::SetNodeText(TMUZTreeNode* node, const std::string& text)
{
    if (node)
        MURTreeItem(node)->setText(0, Q(text));
}

int TMURTreeWidgetSink::GetImageIndex(TMUZTreeNode* node) const { return TreeNodeImage(MURTreeItem(node)); }
