/*
 * Gives the GUI its shared helpers for Qt's standard widgets, mostly free functions that keep no
 * state of their own and store what they need on the widget or item. Attached objects and image
 * indexes live in item data roles and a tree's icon list in a dynamic property, so they go away
 * with the item or tree. Tree positions are absolute pre-order indexes, and the layout class
 * builds on them together with the attached objects to find nodes again after a rebuild. The
 * updates lock and the caption delegate do hold state, tied to one widget and one open editor.
 */
#include "framework/gui/controls.h"

#include "framework/delphi.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

// ---- edit boxes ----------------------------------------------------------------------------

void FilterDigitKey(QChar& key)
{
    // The range holds only the ASCII digits, so a minus sign, Enter and digits of other scripts
    // are swallowed too.
    if (key == QChar('\b') || (key >= QChar('0') && key <= QChar('9')))
        return;
    key = QChar(0);
}

int ReadEditInt(const QLineEdit* edit, int def)
{
    // A null box counts as an empty one, so callers need no check of their own.
    if (!edit || edit->text().isEmpty())
        return def;
    return StrToIntDef(edit->text().toStdString(), def);
}

void ClampEditInt(QLineEdit* edit, int lower, int upper)
{
    if (!edit)
        return;
    // The default lies one below the range, so an unreadable text takes the same branch as a value
    // that is too small. With bounds 1 and 10 an empty box reads as 0 and becomes "1", 15 becomes
    // "10", and 7 leaves the text untouched.
    const int value = ReadEditInt(edit, lower - 1);
    if (value < lower)
        edit->setText(QString::number(lower));
    else if (value > upper)
        edit->setText(QString::number(upper));
}

// ---- objects attached to items -------------------------------------------------------------

void SetItemObject(QTreeWidgetItem* node, TQORObject* object)
{
    // The pointer is stored as a plain integer, so the item neither owns the object nor notices
    // when it is freed. Whoever frees the object must clear or replace the entry first.
    if (node)
        node->setData(0, QORItemObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
}

void SetItemObject(QListWidgetItem* item, TQORObject* object)
{
    if (item)
        item->setData(QORItemObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
}

TQORObject* ItemObject(const QTreeWidgetItem* node)
{
    // An item that never got an object has an invalid variant, which converts to 0, so "never set"
    // and "set to null" both read as null.
    return node ? reinterpret_cast<TQORObject*>(node->data(0, QORItemObjectRole).value<quintptr>()) : nullptr;
}

TQORObject* ItemObject(const QListWidgetItem* item)
{
    return item ? reinterpret_cast<TQORObject*>(item->data(QORItemObjectRole).value<quintptr>()) : nullptr;
}

// ---- list views ----------------------------------------------------------------------------

namespace {

Qt::CheckState NewCheckState(Qt::CheckState old, int mode)
{
    switch (mode) {
    case 0: return Qt::Checked;
    case 1: return Qt::Unchecked;
    // Any mode other than 0 and 1 inverts. A partially checked item counts as not checked and
    // becomes checked.
    default: return old == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    }
}

} // namespace

void CheckListViewItems(QListWidget* list, int mode)
{
    if (!list)
        return;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        item->setCheckState(NewCheckState(item->checkState(), mode));
    }
}

void CheckListViewItems(QTreeWidget* list, int mode)
{
    if (!list)
        return;
    // Only top-level items are visited; the check marks of child nodes stay as they are.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        item->setCheckState(0, NewCheckState(item->checkState(0), mode));
    }
}

void EnsureListViewSelection(QListWidget* list)
{
    if (!list || !list->selectedItems().isEmpty())
        return;
    // NoUpdate moves the focus without touching the selection, so the selecting is left to the one
    // step below, whether the focus was already there or has just been set. An empty list gets
    // neither.
    if (!list->currentItem() && list->count() > 0)
        list->setCurrentItem(list->item(0), QItemSelectionModel::NoUpdate);
    if (QListWidgetItem* focused = list->currentItem())
        focused->setSelected(true);
}

void EnsureListViewSelection(QTreeWidget* list)
{
    if (!list || !list->selectedItems().isEmpty())
        return;
    // Works as in the list version, but only the first top-level node can receive the focus here;
    // a focused child node is kept and selected.
    if (!list->currentItem() && list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    if (QTreeWidgetItem* focused = list->currentItem())
        focused->setSelected(true);
}

void SelectOnlyNode(QTreeWidget* tree, QTreeWidgetItem* node)
{
    tree->setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// ---- tool bars -----------------------------------------------------------------------------

QIcon QORThemeIcon(const QWidget* widget, const char* name, QStyle::StandardPixmap fallback)
{
    // The style is asked for its image on every call, even when the theme has the icon, so the
    // widget must not be null.
    return QIcon::fromTheme(QString::fromLatin1(name), widget->style()->standardIcon(fallback));
}

QIcon QORDrawIcon(const std::function<void(QPainter&)>& paint)
{
    QIcon icon;
    // The painter works in logical units: at ratio 2 the pixmap has 32 x 32 pixels but the
    // callback still draws in 0 to 16. The callback runs once per ratio and so must paint the same
    // picture each time.
    for (const int ratio : {1, 2}) {
        QPixmap pixmap(16 * ratio, 16 * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter);
        // Painting has to end before the icon takes the pixmap, because a pixmap should not be
        // copied while a painter is still active on it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void AddToolBarButtons(QToolBar* bar, const std::vector<TQORToolBarButton>& buttons)
{
    if (!bar)
        return;
    QStyle* style = bar->style();
    for (const TQORToolBarButton& button : buttons) {
        if (!button.Action) {
            bar->addSeparator();
            continue;
        }
        button.Action->setIcon(style->standardIcon(button.Icon));
        bar->addAction(button.Action);
        // The bar creates the button while adding the action, so the button can be looked up and
        // named only after addAction.
        if (QWidget* widget = bar->widgetForAction(button.Action); widget && button.Name)
            widget->setObjectName(button.Name);
    }
}

// ---- popup menus ---------------------------------------------------------------------------

void ShowPopupMenu(QPointer<QMenu>& holder, QMenu* menu, const QPoint& globalPos)
{
    // The holder turns null by itself when the old menu was already deleted with its parent, so
    // nothing is deleted twice. Passing the menu already held shows it again instead of freeing
    // it; passing null only frees the old one.
    if (holder && holder != menu)
        delete holder.data();
    holder = menu;
    if (menu)
        menu->popup(globalPos);
}

// ---- trees ---------------------------------------------------------------------------------

namespace {

// These roles must stay different from QORItemObjectRole, which is Qt::UserRole + 1, or an image
// index would overwrite the attached object.
constexpr int ImageIndexRole = Qt::UserRole + 2;
constexpr int SelectedImageIndexRole = Qt::UserRole + 3;
const char* const TreeImagesProperty = "qorTreeImages";

// Records the index first and then looks up the icon in the list kept on the node's tree. A node
// outside a tree, or an index outside the list, keeps its index but shows no icon. An image
// therefore has to be set after SetTreeImages and after the node was put into its tree.
void ApplyImage(QTreeWidgetItem* node, int imageIndex)
{
    node->setData(0, ImageIndexRole, imageIndex);
    node->setData(0, SelectedImageIndexRole, imageIndex);
    QIcon icon;
    if (QTreeWidget* tree = node->treeWidget()) {
        const auto images = tree->property(TreeImagesProperty).value<QList<QIcon>>();
        if (imageIndex >= 0 && imageIndex < images.size())
            icon = images[imageIndex];
    }
    node->setIcon(0, icon);
}

} // namespace

void SetTreeImages(QTreeWidget* tree, const QList<QIcon>& images)
{
    // Only the list is replaced. Nodes that already have an image keep their icon until their
    // image is set again.
    if (tree)
        tree->setProperty(TreeImagesProperty, QVariant::fromValue(images));
}

void SetTreeNodeImage(QTreeWidgetItem* node, int imageIndex)
{
    if (node)
        ApplyImage(node, imageIndex);
}

void SetTreeNodeImageDeep(QTreeWidgetItem* node, int imageIndex)
{
    if (!node)
        return;
    ApplyImage(node, imageIndex);
    for (int i = 0; i < node->childCount(); ++i)
        SetTreeNodeImageDeep(node->child(i), imageIndex);
}

int TreeNodeImage(const QTreeWidgetItem* node)
{
    if (!node)
        return -1;
    const QVariant v = node->data(0, ImageIndexRole);
    // An invalid variant means no image was set; without this test it would read as 0, which is a
    // real image index.
    return v.isValid() ? v.toInt() : -1;
}

int TreeNodeCount(const QTreeWidget* tree)
{
    int count = 0;
    // The iterator takes only a non-const tree, hence the cast; the walk changes nothing.
    if (tree)
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
            ++count;
    return count;
}

// Walks from the first node on each call, so the cost grows with the index; in a loop over all
// nodes use an iterator instead. An index past the end gives null.
QTreeWidgetItem* TreeNodeAt(const QTreeWidget* tree, int absoluteIndex)
{
    if (!tree || absoluteIndex < 0)
        return nullptr;
    int index = 0;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it, ++index)
        if (index == absoluteIndex)
            return *it;
    return nullptr;
}

// The inverse of TreeNodeAt: for a node in the tree, TreeNodeAt with the returned index gives the
// same node back. A node outside a tree gives -1.
int TreeNodeAbsoluteIndex(const QTreeWidgetItem* node)
{
    if (!node || !node->treeWidget())
        return -1;
    int index = 0;
    for (QTreeWidgetItemIterator it(node->treeWidget()); *it; ++it, ++index)
        if (*it == node)
            return index;
    return -1;
}

int CountExpandedNodes(const QTreeWidget* tree)
{
    int count = 0;
    if (tree)
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
            count += (*it)->isExpanded();
    // Nodes inside a collapsed parent count too when they are marked expanded themselves.
    return count;
}

// ---- tab bars ------------------------------------------------------------------------------

bool CycleTabsByKey(QTabBar* tabs, int key, Qt::KeyboardModifiers modifiers)
{
    if (!tabs || !(modifiers & Qt::ControlModifier))
        return false;
    // Shift+Tab arrives as Backtab.
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier)))
        return SelectPrevTab(tabs);
    if (key == Qt::Key_Tab)
        return SelectNextTab(tabs);
    return false;
}

bool CycleTabsByKey(QTabWidget* tabs, int key, Qt::KeyboardModifiers modifiers)
{
    return tabs && CycleTabsByKey(tabs->tabBar(), key, modifiers);
}

bool SelectNextTab(QTabBar* tabs)
{
    if (!tabs || tabs->count() < 2)
        return false;
    const int current = tabs->currentIndex();
    // With three tabs, 0 goes to 1 and 2 wraps to 0; no selection (-1) also goes to 0.
    tabs->setCurrentIndex(current < 0 || current >= tabs->count() - 1 ? 0 : current + 1);
    return true;
}

bool SelectPrevTab(QTabBar* tabs)
{
    if (!tabs || tabs->count() < 2)
        return false;
    const int current = tabs->currentIndex();
    // With three tabs, 2 goes to 1, while 0 and no selection (-1) both go to 2.
    tabs->setCurrentIndex(current <= 0 ? tabs->count() - 1 : current - 1);
    return true;
}

bool SelectNextTab(QTabWidget* tabs) { return tabs && SelectNextTab(tabs->tabBar()); }
bool SelectPrevTab(QTabWidget* tabs) { return tabs && SelectPrevTab(tabs->tabBar()); }

// ---- combo boxes ---------------------------------------------------------------------------

namespace {

QRect BoxScreen(const QComboBox* box)
{
    QScreen* screen = box->screen();
    // The fixed rectangle stands in when the box has no screen, so the size calculations always
    // have bounds to work with.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

void ApplyDropDown(QComboBox* box)
{
    box->view()->setMinimumWidth(ComboDropDownWidth(box));
    const QRect screen = BoxScreen(box);
    const QPoint topLeft = box->mapToGlobal(QPoint(0, 0));
    // The view can give no usable height for a row, and an empty box has no row to ask; the font
    // height then takes over, which also keeps the division below from dividing by zero.
    int itemHeight = box->count() > 0 ? box->view()->sizeHintForRow(0) : 0;
    if (itemHeight <= 0)
        itemHeight = QFontMetrics(box->font()).height();
    // QRect::bottom() is the last row inside the screen, hence the + 1; 10 pixels stay free. On a
    // screen 1080 high, a box 24 high at y 500 with rows of 20 has (1080 - 500 - 24 - 10) / 20 =
    // 27 rows.
    const int rows = (screen.bottom() + 1 - topLeft.y() - box->height() - 10) / itemHeight;
    box->setMaxVisibleItems(rows > 7 ? rows : 8);
}

} // namespace

int ComboDropDownWidth(const QComboBox* box)
{
    if (!box)
        return 0;
    const QFontMetrics metrics(box->font());
    int wanted = 0;
    for (int i = 0; i < box->count(); ++i) {
        QString text = box->itemText(i);
        while (text.endsWith(' '))
            text.chop(1);
        wanted = std::max(wanted, metrics.horizontalAdvance(text + QString(10, ' ')));
    }
    const QRect screen = BoxScreen(box);
    const int left = box->mapToGlobal(QPoint(0, 0)).x();
    const int limit = screen.right() + 1 - left - 10;
    // The box's own width is applied last and so wins over the screen limit. At x 1800 on a screen
    // 1920 wide the limit is 110: a wanted 300 is cut to 110, and a box 120 wide still gives 120.
    return std::max(std::min(wanted, limit), box->width());
}

void FitComboDropDown(QComboBox* box, bool sendNow)
{
    if (!box)
        return;
    if (sendNow) {
        ApplyDropDown(box);
        return;
    }
    // Items, font and position are read only when the queued call runs, so changes made until then
    // are taken into account. The guard covers a box destroyed in the meantime.
    QPointer<QComboBox> guarded(box);
    QMetaObject::invokeMethod(
        box,
        [guarded] {
            if (guarded)
                ApplyDropDown(guarded);
        },
        Qt::QueuedConnection);
}

// ---- tree state ----------------------------------------------------------------------------

namespace {

QTreeWidgetItem* TopNode(const QTreeWidget* tree)
{
    // The point is in viewport coordinates, so this is the node scrolled to the top edge, or null
    // when nothing is there.
    return tree->itemAt(QPoint(0, 0));
}

// Searches in pre-order, so the first of several nodes with the same object wins. Find calls it
// only with a non-null object; null would match the first node without one.
QTreeWidgetItem* FirstNodeWith(const QTreeWidget* tree, TQORObject* object)
{
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        if (ItemObject(*it) == object)
            return *it;
    return nullptr;
}

} // namespace

void TQORTreeViewLayout::Clear()
{
    // Index 0 without an object makes a later restore fall on the first node, which serves as the
    // default for selection and top.
    SelectedIndex_ = 0;
    SelectedObject_ = nullptr;
    TopIndex_ = 0;
    TopObject_ = nullptr;
    ExpandedIndexes_.clear();
    ExpandedObjects_.clear();
}

void TQORTreeViewLayout::ForgetObjects()
{
    SelectedObject_ = nullptr;
    TopObject_ = nullptr;
    // The entries are nulled, not removed, because ExpandedObjects_ runs parallel to
    // ExpandedIndexes_ and both must keep the same length.
    for (TQORObject*& object : ExpandedObjects_)
        object = nullptr;
}

void TQORTreeViewLayout::StoreFrom(const QTreeWidget* tree)
{
    Clear();
    if (!tree)
        return;
    if (QTreeWidgetItem* selected = tree->currentItem()) {
        SelectedIndex_ = TreeNodeAbsoluteIndex(selected);
        SelectedObject_ = ItemObject(selected);
    }
    if (QTreeWidgetItem* top = TopNode(tree)) {
        TopIndex_ = TreeNodeAbsoluteIndex(top);
        TopObject_ = ItemObject(top);
    }
    int index = 0;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it, ++index) {
        if ((*it)->isExpanded()) {
            ExpandedIndexes_.push_back(index);
            ExpandedObjects_.push_back(ItemObject(*it));
        }
    }
}

// Trusts the index only when the node there carries the recorded object, otherwise looks for the
// object. If a node was inserted before the one recorded at 5, that one is found at 6. An object
// that is gone gives null, while an entry without an object takes whatever node is at the index.
QTreeWidgetItem* TQORTreeViewLayout::Find(const QTreeWidget* tree, int index, TQORObject* object) const
{
    QTreeWidgetItem* atIndex = TreeNodeAt(tree, index);
    if (atIndex && ItemObject(atIndex) == object)
        return atIndex;
    if (object)
        return FirstNodeWith(tree, object);
    return atIndex;
}

void TQORTreeViewLayout::RestoreTo(QTreeWidget* tree) const
{
    if (!tree || tree->topLevelItemCount() == 0)
        return;
    const int count = TreeNodeCount(tree);
    // Expansion comes first because it changes which rows are visible and so where the scrolling
    // ends. It does not shift the other recorded indexes, since these count collapsed nodes too.
    for (size_t i = 0; i < ExpandedIndexes_.size(); ++i)
        if (ExpandedIndexes_[i] < count)
            if (QTreeWidgetItem* node = Find(tree, ExpandedIndexes_[i], ExpandedObjects_[i]))
                node->setExpanded(true);
    QTreeWidgetItem* first = tree->topLevelItem(0);
    QTreeWidgetItem* selected = Find(tree, SelectedIndex_, SelectedObject_);
    if (!selected)
        selected = first;
    tree->setCurrentItem(selected);
    QTreeWidgetItem* top = Find(tree, TopIndex_, TopObject_);
    // The order of the scrolls matters: the old top node is put at the top edge, then the second
    // call moves the view only if the selected node is still out of sight. Visibility of the
    // selection thus wins over the old scroll position.
    tree->scrollToItem(top ? top : first, QAbstractItemView::PositionAtTop);
    tree->scrollToItem(selected);
}

TQORTreeViewPath::TQORTreeViewPath(const QTreeWidget* tree)
{
    if (!tree)
        return;
    // Steps are stored from the selected node upwards: with C selected under B under A the path is
    // C, B, A. Without a current node it stays empty.
    for (QTreeWidgetItem* node = tree->currentItem(); node; node = node->parent())
        Path_.push_back({node->text(0), ItemObject(node)});
}

void TQORTreeViewPath::RestoreTo(QTreeWidget* tree) const
{
    if (!tree || tree->topLevelItemCount() == 0 || Path_.empty())
        return;
    QTreeWidgetItem* parent = nullptr;
    QTreeWidgetItem* found = nullptr;
    // Reads the path backwards to start at the top level. If A is still there but B is gone, the
    // walk stops and A gets selected.
    for (auto step = Path_.rbegin(); step != Path_.rend(); ++step) {
        const int siblings = parent ? parent->childCount() : tree->topLevelItemCount();
        QTreeWidgetItem* match = nullptr;
        for (int i = 0; i < siblings && !match; ++i) {
            QTreeWidgetItem* node = parent ? parent->child(i) : tree->topLevelItem(i);
            // A recorded object alone decides, so a renamed node is still found; the caption
            // counts only for steps without an object.
            if (step->Object ? ItemObject(node) == step->Object : node->text(0) == step->Caption)
                match = node;
        }
        if (!match)
            break;
        found = match;
        if (match->childCount() == 0)
            break;
        parent = match;
    }
    // When not even the top-level step matched, the tree's current node is left alone.
    if (found)
        tree->setCurrentItem(found);
}

// ---- painting suspended ---------------------------------------------------------------------

TQORUpdatesLock::TQORUpdatesLock(QWidget* widget)
    : Widget_(widget), Owner_(widget && !widget->testAttribute(Qt::WA_ForceUpdatesDisabled))
{
    // Switching off sets the widget's own "off" mark; switching on clears it, so only the
    // lock that set the mark may clear it.
    if (Owner_)
        Widget_->setUpdatesEnabled(false);
}

TQORUpdatesLock::~TQORUpdatesLock()
{
    // The widget is held by plain pointer, so a lock that switched painting off must end before
    // its widget is destroyed.
    if (Owner_)
        Widget_->setUpdatesEnabled(true);
}

// ---- captions edited in place ----------------------------------------------------------------

TQORCaptionDelegate::TQORCaptionDelegate(QTreeWidget* tree, TCommit commit, TEditable editable)
    : QStyledItemDelegate(tree), Tree_(tree), Commit_(std::move(commit)), Editable_(std::move(editable))
{
    // Forgets the editor as soon as closing is announced, whether by the view or by EndEdit, so
    // Editing() turns false without waiting for the widget to be destroyed.
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this] { Editor_ = nullptr; });
}

QWidget* TQORCaptionDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    // Returning null tells the view that the item cannot be edited, and Editor_ stays unchanged.
    if (Editable_ && !Editable_(Tree_->itemFromIndex(index)))
        return nullptr;
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    Editor_ = editor;
    return editor;
}

void TQORCaptionDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // The comparison matters when an earlier editor is destroyed after a newer one has opened; the
    // newer one must stay on record.
    if (Editor_ == editor)
        Editor_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void TQORCaptionDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    (void)model;
    // The base version is not called, since it would write the text into the model. An editor that
    // is not a line edit commits nothing.
    auto* line = qobject_cast<QLineEdit*>(editor);
    QTreeWidgetItem* item = Tree_->itemFromIndex(index);
    if (line && item && Commit_)
        Commit_(item, line->text());
}

void TQORCaptionDelegate::EndEdit(bool commit)
{
    QWidget* editor = Editor_;
    if (!editor)
        return;
    // commitData makes the view call setModelData, which reads the text from the editor, so it
    // must come before closeEditor, after which the view lets the editor go.
    if (commit)
        emit commitData(editor);
    emit closeEditor(editor, commit ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
    Editor_ = nullptr;
}
