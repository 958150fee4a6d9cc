#pragma once
// Helpers for standard controls: digit-only edit boxes, check marks and selection in item
// views, objects attached to items, Ctrl+Tab through tab bars, combo boxes whose drop-down
// list is as wide as its items, and the recorded layout and selection path of a tree.
#include "framework/objects.h"

#include <QChar>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidgetItem>
#include <QListWidgetItem>
#include <QVariant>

#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QWidget;
class QListWidget;
class QTabBar;
class QTabWidget;
class QToolBar;
class QAction;
class QMenu;
class QPainter;
class QPoint;
class QTreeWidget;

// ---- painting suspended ---------------------------------------------------------------------

// A new widget of class W under the parent, with the object name (the name tests and
// remembered layouts find it by).
template <class W>
W* NewNamed(QWidget* parent, const char* name)
{
    auto* widget = new W(parent);
    widget->setObjectName(name);
    return widget;
}

// Suspends the painting of a widget and its children for a scope. Only a lock that switched
// the widget's painting off itself switches it on again, so locks nest; and a widget whose
// painting was off only because its parent's was is never left switched off for good when
// the parent's painting comes back.
class TQORUpdatesLock {
public:
    explicit TQORUpdatesLock(QWidget* widget);
    ~TQORUpdatesLock();
    TQORUpdatesLock(const TQORUpdatesLock&) = delete;
    TQORUpdatesLock& operator=(const TQORUpdatesLock&) = delete;

private:
    QWidget* Widget_;
    bool Owner_;
};

// ---- captions edited in place ----------------------------------------------------------------

// In-place editing of a tree's captions where only the editor's commit renames: the committed
// text goes to the callback, never straight into the item, so captions that code sets (on
// collapse and expand, after a refill) never become names.
class TQORCaptionDelegate : public QStyledItemDelegate {
public:
    using TCommit = std::function<void(QTreeWidgetItem* item, const QString& text)>;
    using TEditable = std::function<bool(const QTreeWidgetItem* item)>;
    // editable: which items take an editor (all without it).
    TQORCaptionDelegate(QTreeWidget* tree, TCommit commit, TEditable editable = {});

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    bool Editing() const { return Editor_ != nullptr; }
    // Ends the open edit, committed or cancelled; nothing without one.
    void EndEdit(bool commit);

private:
    QTreeWidget* Tree_;
    TCommit Commit_;
    TEditable Editable_;
    mutable QPointer<QWidget> Editor_;
};

// ---- edit boxes ----------------------------------------------------------------------------

// Backspace and the digits pass; any other character becomes the null character (swallowed).
void FilterDigitKey(QChar& key);
// The integer in the box, or the default when the text is empty or not a number.
int ReadEditInt(const QLineEdit* edit, int def);
// A value below the lower bound (an empty or unreadable text among them) becomes the lower
// bound, one above the upper bound the upper bound; otherwise the text stays.
void ClampEditInt(QLineEdit* edit, int lower, int upper);

// ---- objects attached to items -------------------------------------------------------------

// The one item role under which items of lists and trees carry their object (not owned).
constexpr int QORItemObjectRole = Qt::UserRole + 1;

void SetItemObject(QTreeWidgetItem* node, TQORObject* object);
void SetItemObject(QListWidgetItem* item, TQORObject* object);
TQORObject* ItemObject(const QTreeWidgetItem* node);
TQORObject* ItemObject(const QListWidgetItem* item);

inline bool ListItemHasData(const QListWidgetItem* item) { return ItemObject(item) != nullptr; }
inline bool TreeNodeHasData(const QTreeWidgetItem* node) { return ItemObject(node) != nullptr; }
// Whether the item carries an object of class T or a descendant.
template <class T>
bool ListItemDataIs(const QListWidgetItem* item)
{
    return dynamic_cast<T*>(ItemObject(item)) != nullptr;
}
template <class T>
bool TreeNodeDataIs(const QTreeWidgetItem* node)
{
    return dynamic_cast<T*>(ItemObject(node)) != nullptr;
}

// ---- list views ----------------------------------------------------------------------------

// Mode 0 checks every item, 1 unchecks every item, 2 inverts each item's check mark.
void CheckListViewItems(QListWidget* list, int mode);
void CheckListViewItems(QTreeWidget* list, int mode);
// Without a selected item: focuses the first item when none is focused, then selects the
// focused one.
void EnsureListViewSelection(QListWidget* list);
void EnsureListViewSelection(QTreeWidget* list);
// Makes the node the current one and the only one selected. Without an explicit command the
// view selects as a click would, by the keys held at that moment: with Ctrl down it would
// toggle the node and keep the rest of the selection, so that the next action would go to
// the node selected before.
void SelectOnlyNode(QTreeWidget* tree, QTreeWidgetItem* node);

// ---- trees ---------------------------------------------------------------------------------

// The icons that image indexes of a tree's nodes refer to.
void SetTreeImages(QTreeWidget* tree, const QList<QIcon>& images);
// Sets the node's image and selected image (both the same index).
void SetTreeNodeImage(QTreeWidgetItem* node, int imageIndex);
// The same for the node and all its descendants.
void SetTreeNodeImageDeep(QTreeWidgetItem* node, int imageIndex);
// The node's image index (-1 when none was set).
int TreeNodeImage(const QTreeWidgetItem* node);

// Absolute indexes count every node in pre-order, collapsed ones included.
int TreeNodeCount(const QTreeWidget* tree);
QTreeWidgetItem* TreeNodeAt(const QTreeWidget* tree, int absoluteIndex);
int TreeNodeAbsoluteIndex(const QTreeWidgetItem* node);
int CountExpandedNodes(const QTreeWidget* tree);

// ---- tool bars -----------------------------------------------------------------------------

// A button of AddToolBarButtons: its action with a standard image, and the object name of the
// button made for it (none: the name Qt gives); an entry without an action is a separator.
struct TQORToolBarButton {
    QAction* Action = nullptr;
    QStyle::StandardPixmap Icon = QStyle::SP_CustomBase;
    const char* Name = nullptr;
};

// Adds the buttons to the bar in order, each action with its standard image: a tool bar shows
// an action without one by its whole text, and a narrow bar then hides most of them.
void AddToolBarButtons(QToolBar* bar, const std::vector<TQORToolBarButton>& buttons);

// The desktop theme's icon of the name, or the widget's style's standard image where the theme
// has none: a button that shows only its icon would otherwise be blank on a desktop without
// an icon theme.
QIcon QORThemeIcon(const QWidget* widget, const char* name, QStyle::StandardPixmap fallback);
// A 16 x 16 logical-pixel icon painted by paint at device pixel ratios 1 and 2 (antialiased, on
// a transparent ground), so that it stays sharp on high-density screens.
QIcon QORDrawIcon(const std::function<void(QPainter&)>& paint);

// ---- popup menus ---------------------------------------------------------------------------

// Shows a menu made for one popup and keeps it in the holder, freed when the next one takes its
// place (or with its parent). A menu freed as it closes would be freed under its own command
// whenever that command lets pending events through, as a recalculation's Esc check does.
void ShowPopupMenu(QPointer<QMenu>& holder, QMenu* menu, const QPoint& globalPos);

// ---- tab bars ------------------------------------------------------------------------------

// Acts only for Tab with Ctrl held: with Shift the previous tab, else the next; whether it
// acted (the bar has more than one tab).
bool CycleTabsByKey(QTabBar* tabs, int key, Qt::KeyboardModifiers modifiers);
bool CycleTabsByKey(QTabWidget* tabs, int key, Qt::KeyboardModifiers modifiers);
// The next tab, wrapping from the last to the first; the previous, wrapping from the first
// (or from no selection) to the last. Nothing and false with fewer than two tabs.
bool SelectNextTab(QTabBar* tabs);
bool SelectPrevTab(QTabBar* tabs);
bool SelectNextTab(QTabWidget* tabs);
bool SelectPrevTab(QTabWidget* tabs);

// ---- combo boxes ---------------------------------------------------------------------------

// Widens the drop-down list to the widest item (trailing blanks removed, ten blanks added),
// within the combo box's own screen and no narrower than the box; the list shows as many
// rows as fit below the box (8 when fewer than 8 fit). Applied now, or posted.
void FitComboDropDown(QComboBox* box, bool sendNow);
// The drop-down width FitComboDropDown chooses.
int ComboDropDownWidth(const QComboBox* box);

// ---- tree state ----------------------------------------------------------------------------

// The selected, top and expanded nodes of a tree by absolute index and attached object, to be
// restored after the tree was rebuilt.
class TQORTreeViewLayout : public TQORObject {
public:
    void StoreFrom(const QTreeWidget* tree);
    void RestoreTo(QTreeWidget* tree) const;
    void Clear();
    // Drops the attached objects and keeps the indexes, for when those objects are freed:
    // a later restore goes by index alone and never matches a freed object's address.
    void ForgetObjects();

    int SelectedIndex() const { return SelectedIndex_; }
    const std::vector<int>& ExpandedIndexes() const { return ExpandedIndexes_; }

private:
    QTreeWidgetItem* Find(const QTreeWidget* tree, int index, TQORObject* object) const;

    int SelectedIndex_ = 0;
    TQORObject* SelectedObject_ = nullptr;
    int TopIndex_ = 0;
    TQORObject* TopObject_ = nullptr;
    std::vector<int> ExpandedIndexes_;
    std::vector<TQORObject*> ExpandedObjects_;
};

// The captions and objects from a tree's selected node up to its top-level ancestor.
class TQORTreeViewPath : public TQORObject {
public:
    explicit TQORTreeViewPath(const QTreeWidget* tree);
    // Walks down from the first top-level node matching each recorded step (by object, or by
    // caption where the step has none) and selects the deepest node found.
    void RestoreTo(QTreeWidget* tree) const;

    struct TStep {
        QString Caption;
        TQORObject* Object = nullptr;
    };
    const std::vector<TStep>& Path() const { return Path_; }

private:
    std::vector<TStep> Path_;
};
