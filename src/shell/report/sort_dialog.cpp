/*
 * Edits the two key lists of a table's sort parameters directly in the table, through two list
 * views that are rebuilt from the keys after a change. The constructor copies both lists before it
 * adds a new key, then builds and fills the halves. A button handler finds the selected key
 * through the pointer kept in its list item, changes the key or its list and refills the view,
 * after which the buttons are updated. Item positions equal key positions, so an index found in
 * the keys can select an item. Cancelling puts copies of the saved lists back into the table.
 */
#include "shell/report/sort_dialog.h"

#include "framework/delphi.h"
#include "framework/lang.h"
#include "reports/rep_table.h"
#include "results/res_sort.h"
#include "results/selectors.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString TrQ(const char* text) { return QString::fromStdString(Tr(text)); }

// The grid's label of the line fills %s, so a column labelled B reads "Column (B)"; a hidden line
// leaves the brackets empty.
const char* const SColumnItem = "<PLK>Kolumna (%s)<ENU>Column (%s)";
const char* const SRowItem = "<PLK>Wiersz (%s)<ENU>Row (%s)";

} // namespace

TMURSortLastDlgLayout& MURSortLastDlgLayout()
{
    static TMURSortLastDlgLayout layout;
    return layout;
}

TMURSortDialog_Form::TMURSortDialog_Form(QWidget* owner, std::unique_ptr<TMURSortDataInfo> newKey,
                                         TMURRepElemTable& table)
    : TQORDialogForm(owner), Table_(table)
{
    setObjectName("SortDialog_Form");
    SetHelpKeyword("Sort");
    resize(420, 420);
    TMURTableSortParams& sort = Table_.SortParams();
    // Both copies are taken before the new key goes in, so Cancel drops that key along with the
    // other edits.
    ColKeysCopy_ = CopyObject(*sort.ColKeys);
    RowKeysCopy_ = CopyObject(*sort.RowKeys);

    auto* layout = new QVBoxLayout(MainPanel);
    layout->setContentsMargins(4, 4, 4, 4);
    ColsRows_Splitter = new QSplitter(Qt::Vertical, MainPanel);
    ColsRows_Splitter->setObjectName("ColsRows_Splitter");
    ColsRows_Splitter->setChildrenCollapsible(false);
    layout->addWidget(ColsRows_Splitter);
    // UpdateButtons reads both halves, so both must be built before either list gets a selection.
    BuildHalf(0, "SortCols");
    BuildHalf(1, "SortRows");
    connect(ColsRows_Splitter, &QSplitter::splitterMoved, this, [this] { SplitterMoved(); });
    ColsRows_Splitter->installEventFilter(this);

    int selectHalf = -1;
    if (newKey) {
        // A key that sorts rows names a column and goes to half 0, one that sorts columns goes to
        // half 1. With any other orientation the key is not added.
        selectHalf = newKey->Orientation == MURSortOrientRows ? 0 : newKey->Orientation == MURSortOrientCols ? 1 : -1;
        if (selectHalf >= 0)
            Keys(selectHalf).Add(std::move(newKey));
    }
    // An added key stands last: with three column keys already there the count becomes 4 and
    // position 3 is selected. A half without a new key starts on its first key.
    for (int half = 0; half < 2; ++half)
        FillListView(half, half == selectHalf ? Keys(half).Count() - 1 : 0);
    UpdateButtons();
}

TMURSortDialog_Form::~TMURSortDialog_Form() = default;

TMURSortDataInfoList& TMURSortDialog_Form::Keys(int half) const
{
    // The list is looked up in the table at each call because CancelActionExecute replaces the
    // list objects; a reference from here must not be kept across that.
    TMURTableSortParams& sort = Table_.SortParams();
    return half == 0 ? *sort.ColKeys : *sort.RowKeys;
}

void TMURSortDialog_Form::BuildHalf(int half, const char* prefix)
{
    THalf& h = Half[half];
    const QString name = QString::fromLatin1(prefix);
    h.Panel = new QWidget(ColsRows_Splitter);
    h.Panel->setObjectName(name + "_Panel");
    auto* layout = new QVBoxLayout(h.Panel);
    layout->setContentsMargins(0, 0, 0, 0);
    h.Label = new QLabel(h.Panel);
    h.Label->setObjectName(name + "_Label");
    layout->addWidget(h.Label);
    h.ListView = new QTreeWidget(h.Panel);
    h.ListView->setObjectName(name + "_ListView");
    h.ListView->setColumnCount(2);
    h.ListView->setRootIsDecorated(false);
    h.ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    h.ListView->header()->setStretchLastSection(true);
    layout->addWidget(h.ListView, 1);
    h.ToolBar = new QWidget(h.Panel);
    // The two names differ in the case of one letter, and Qt matches object names
    // case-sensitively, so a lookup needs the exact spelling of its half.
    h.ToolBar->setObjectName(name + (half == 0 ? "_Toolbar" : "_ToolBar"));
    auto* bar = new QHBoxLayout(h.ToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    // UpdateButtons follows the action even when the action returned early for want of a selected
    // key. The connection holds its own copy of the action, and the actions capture half by value,
    // because they run long after this method's locals are gone.
    auto button = [&](const char* suffix, QStyle::StandardPixmap icon, auto&& action) {
        auto* b = new QToolButton(h.ToolBar);
        b->setObjectName(name + suffix);
        b->setIcon(style()->standardIcon(icon));
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, action] {
            action();
            UpdateButtons();
        });
        return b;
    };
    h.AZ = button("AZ_ToolButton", QStyle::SP_ArrowUp, [this, half] { SetOrder(half, MURSortAscending); });
    // A checkable button flips on a click even when its direction is already in force; the
    // UpdateButtons call after the action sets it back to the key's real order.
    h.AZ->setCheckable(true);
    h.ZA = button("ZA_ToolButton", QStyle::SP_ArrowDown, [this, half] { SetOrder(half, MURSortDescending); });
    h.ZA->setCheckable(true);
    // Position 0 has the highest priority, so raising a key moves it by -1.
    h.IncPriority = button("IncPriority_ToolButton", QStyle::SP_ArrowBack, [this, half] { MoveKey(half, -1); });
    h.DecPriority = button("DecPriority_ToolButton", QStyle::SP_ArrowForward, [this, half] { MoveKey(half, 1); });
    h.DelSel = button("DelSel_ToolButton", QStyle::SP_DialogDiscardButton, [this, half] { DeleteSelected(half); });
    h.DelAll = button("DelAll_ToolButton", QStyle::SP_TrashIcon, [this, half] { DeleteAll(half); });
    bar->addStretch(1);
    layout->addWidget(h.ToolBar);
    connect(h.ListView, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
}

void TMURSortDialog_Form::SetTexts()
{
    TQORDialogForm::SetTexts();
    setWindowTitle(TrQ("<PLK>Sortowanie<ENU>Sorting"));
    Half[0].Label->setText(TrQ("<PLK>w kolumnach<ENU>in columns"));
    Half[1].Label->setText(TrQ("<PLK>w wierszach<ENU>in rows"));
    // The row side takes the column side's captions and hints.
    for (THalf& h : Half) {
        h.ListView->setHeaderLabels({TrQ("<PLK>Priorytet<ENU>Priority"), TrQ("<PLK>Opis<ENU>Description")});
        h.AZ->setToolTip(TrQ("<PLK>Sortuj rosnąco<ENU>Sort ascending"));
        h.ZA->setToolTip(TrQ("<PLK>Sortuj malejąco<ENU>Sort descending"));
        h.IncPriority->setToolTip(TrQ("<PLK>Zwiększ priorytet<ENU>Increase priority"));
        h.DecPriority->setToolTip(TrQ("<PLK>Zmniejsz priorytet<ENU>Decrease priority"));
        h.DelSel->setToolTip(TrQ("<PLK>Usuń zaznaczone sortowanie<ENU>Remove selected sort by"));
        h.DelAll->setToolTip(TrQ("<PLK>Usuń wszystkie sortowania<ENU>Remove all sort by"));
    }
    // The item texts hold translated words, so both views are refilled. The current row is read
    // before the refill clears it, which keeps the selection in place.
    for (int half = 0; half < 2; ++half) {
        QTreeWidget* view = Half[half].ListView;
        FillListView(half, view->currentItem() ? view->indexOfTopLevelItem(view->currentItem()) : 0);
    }
}

void TMURSortDialog_Form::FillListView(int half, int select)
{
    QTreeWidget* view = Half[half].ListView;
    const TMURSortDataInfoList& keys = Keys(half);
    const TMURTableSortParams& sort = Table_.SortParams();
    view->clear();
    // A key with a hidden line still gets an item; skipping it would shift the items against the
    // keys, and callers select by key index.
    for (int i = 0; i < keys.Count(); ++i) {
        TMURSortDataInfo* key = keys.GetSortDataInfo(i);
        // The key's line by its letter or number where the grid shows it; a hidden line has
        // none.
        const int line = key->MatchedLine;
        const bool cols = half == 0;
        // The line goes through two mappings: this one gives its position, and GetVisibleCol or
        // GetVisibleRow turns that into the index by which the text and caption are asked.
        const int pos = cols ? sort.GetColPos(line) : sort.GetRowPos(line);
        // The range is tested first, so IsColHidden and IsRowHidden are asked only about lines the
        // table has.
        const bool hidden = line < 0 || pos < 0 || (cols ? line >= Table_.GetColCount() || Table_.IsColHidden(line)
                                                         : line >= Table_.GetRowCount() || Table_.IsRowHidden(line));
        std::string label;
        std::string description;
        if (!hidden) {
            const int visible = cols ? Table_.GetVisibleCol(pos) : Table_.GetVisibleRow(pos);
            label = cols ? Table_.GetCellText(visible, 0) : Table_.GetCellText(0, visible);
            description = cols ? Table_.GetColCaption(visible) : Table_.GetRowCaption(visible);
        }
        // The parameter's name replaces the line's caption, and it also describes a key whose line
        // is hidden.
        if (key->SortPar)
            description = key->SortPar->GetName();
        auto* item = new QTreeWidgetItem(view);
        item->setText(0, QString::fromStdString(Format(Tr(cols ? SColumnItem : SRowItem), {label})));
        item->setText(1, QString::fromStdString(description));
        // The bare pointer is good only while the key lives, so removing a key must be followed by
        // a refill.
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(key)));
        item->setIcon(0, style()->standardIcon(key->SortOrder == MURSortDescending ? QStyle::SP_ArrowDown
                                                                                   : QStyle::SP_ArrowUp));
    }
    // The key's caption shown whole, in either language ("Kolumna (AB)" is wider than the
    // column's default width).
    view->resizeColumnToContents(0);
    // On an empty list 0 fails this test, so callers can pass it without checking and end up with
    // no selection.
    if (select >= 0 && select < view->topLevelItemCount()) {
        view->setCurrentItem(view->topLevelItem(select));
        view->topLevelItem(select)->setSelected(true);
    }
}

TMURSortDataInfo* TMURSortDialog_Form::SelectedKey(int half) const
{
    const QList<QTreeWidgetItem*> selected = Half[half].ListView->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    return static_cast<TMURSortDataInfo*>(selected.front()->data(0, Qt::UserRole).value<void*>());
}

void TMURSortDialog_Form::SetOrder(int half, int order)
{
    TMURSortDataInfo* key = SelectedKey(half);
    if (!key)
        return;
    key->SortOrder = static_cast<std::uint8_t>(order);
    QTreeWidget* view = Half[half].ListView;
    // A new direction leaves the key at its place in the list, so its index selects it again after
    // the old items are gone.
    FillListView(half, Keys(half).IndexOf(key));
    view->setFocus();
}

void TMURSortDialog_Form::MoveKey(int half, int by)
{
    TMURSortDataInfo* key = SelectedKey(half);
    TMURSortDataInfoList& keys = Keys(half);
    const int at = key ? keys.IndexOf(key) : -1;
    // A key at position 2 moved by -1 changes places with position 1 and is selected there; from
    // position 0 the target would be -1, and nothing happens.
    if (at < 0 || at + by < 0 || at + by >= keys.Count())
        return;
    keys.Exchange(at, at + by);
    FillListView(half, at + by);
}

void TMURSortDialog_Form::DeleteSelected(int half)
{
    TMURSortDataInfo* key = SelectedKey(half);
    TMURSortDataInfoList& keys = Keys(half);
    const int at = key ? keys.IndexOf(key) : -1;
    if (at < 0)
        return;
    keys.Delete(at);
    // The selection returns to the top: removing C from A, B, C selects A.
    FillListView(half, 0);
}

void TMURSortDialog_Form::DeleteAll(int half)
{
    Keys(half).Clear();
    FillListView(half, 0);
}

void TMURSortDialog_Form::UpdateButtons()
{
    for (int half = 0; half < 2; ++half) {
        THalf& h = Half[half];
        TMURSortDataInfo* key = SelectedKey(half);
        const int at = key ? Keys(half).IndexOf(key) : -1;
        h.AZ->setEnabled(key);
        h.ZA->setEnabled(key);
        // setChecked does not emit clicked, so showing the order here cannot run SetOrder again.
        h.AZ->setChecked(key && key->SortOrder == MURSortAscending);
        h.ZA->setChecked(key && key->SortOrder == MURSortDescending);
        h.IncPriority->setEnabled(key && at > 0);
        // With three keys the last position is 2, and 2 < 2 fails, so the last key cannot be
        // lowered.
        h.DecPriority->setEnabled(key && at >= 0 && at < Keys(half).Count() - 1);
        h.DelSel->setEnabled(key);
        h.DelAll->setEnabled(key);
    }
}

void TMURSortDialog_Form::CancelActionExecute()
{
    TMURTableSortParams& sort = Table_.SortParams();
    sort.ColKeys = CopyObject(*ColKeysCopy_);
    sort.RowKeys = CopyObject(*RowKeysCopy_);
    // The lists shown name keys that are gone now.
    for (THalf& h : Half)
        h.ListView->clear();
    // The base version is named explicitly; a plain reject() would reach the override below, which
    // calls this method again without end.
    TQORDialogForm::reject();
}

void TMURSortDialog_Form::reject()
{
    // Esc and the window's close button end here as well as the Cancel button.
    CancelActionExecute();
}

void TMURSortDialog_Form::SplitterMoved()
{
    const int height = ColsRows_Splitter->height();
    if (height <= 0)
        return;
    // The ratio places the middle of the handle within the full height: with height 406, handle 6
    // and an upper list of 200 it is 203 / 406 = 0.5.
    const int upper = ColsRows_Splitter->sizes().value(0);
    MURSortLastDlgLayout().SplitRatio = (upper + ColsRows_Splitter->handleWidth() / 2.0) / height;
}

void TMURSortDialog_Form::PlaceSplitter()
{
    // setSizes emits no splitterMoved, so placing the halves leaves the ratio as the last drag set
    // it.
    const int handle = ColsRows_Splitter->handleWidth();
    const int available = ColsRows_Splitter->height() - handle;
    if (available <= 0)
        return;
    // Halves go to the even neighbour (the default rounding mode).
    const int upper = static_cast<int>(std::nearbyint(available * MURSortLastDlgLayout().SplitRatio));
    // With 401 available and a ratio of 0.5, 200.5 becomes 200 and the lower half takes the
    // remaining 201, so no pixel is lost to rounding.
    ColsRows_Splitter->setSizes({upper, available - upper});
}

bool TMURSortDialog_Form::eventFilter(QObject* watched, QEvent* event)
{
    // The form's new size reaches the splitter through the layouts; the splitter shares out
    // its new height itself first, then the halves take the kept ratio.
    if (watched == ColsRows_Splitter && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, [this] { PlaceSplitter(); }, Qt::QueuedConnection);
    // The resize is watched but not consumed here, since the splitter must still handle it before
    // the queued placement runs.
    return TQORDialogForm::eventFilter(watched, event);
}
