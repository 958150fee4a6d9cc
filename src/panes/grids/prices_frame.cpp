/*
 * Shows one press title's prices in a tree view and runs the actions that change them. The actions
 * work by row number: a row in the view is taken as the index in the title's price list, which
 * each action looks up anew. FillPriceList rebuilds the rows and keeps a snapshot in Shown_; idle
 * steps compare the list with it through ShowChangedList and refill when they differ. Edit,
 * delete, default and move make the same check before they read the selection, then set Acting_ so
 * that idle steps leave the view alone until the change is stored and shown.
 */
#include "panes/grids/prices_frame.h"

#include "datakit/media/press.h"
#include "framework/gui/controls.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "panes/grids/price_edit.h"
#include "panes/last_layouts.h"
#include "parameters/prices.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

QOR_PANE_CLASS_IMPL(TMURPanePrices_Frame, TMURLastParDlgLayout)

namespace {

// The list view's items, one per price, the price as the item's object.
class TPriceItemSink : public TMURPriceListSink {
public:
    explicit TPriceItemSink(QTreeWidget* view) : View_(view) {}
    void AddPriceItem(const std::string& caption, const std::vector<std::string>& subItems, TMURPrice* price,
                      int image) override
    {
        // The view owns the item and appends it, so rows stand in the order of the AddPriceItem
        // calls. The actions rely on a row's number being the price's index in the list.
        auto* item = new QTreeWidgetItem(View_);
        item->setText(0, QString::fromStdString(caption));
        // Sub-items start at column 1, after the caption: subItems[0] goes under the days header
        // and subItems[1] under the price header.
        for (std::size_t i = 0; i < subItems.size(); ++i)
            item->setText(static_cast<int>(i) + 1, QString::fromStdString(subItems[i]));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        SetItemObject(item, price);
        SetTreeNodeImage(item, image);
    }

private:
    QTreeWidget* View_;
};

} // namespace

// The object must be a TMURPrices, since Prices() casts it without a check. The widgets are built
// without captions or rows: SetTexts supplies the captions, and PaneCreate places the panel and
// does the first fill.
TMURPanePrices_Frame::TMURPanePrices_Frame(QWidget* owner, TMURRWObject& object)
    : TMURRWObjectPanel_Frame(owner, object)
{
    NoPress_Panel = new QFrame(this);
    NoPress_Panel->setObjectName("NoPress_Panel");
    auto* outer = new QVBoxLayout(NoPress_Panel);
    outer->setContentsMargins(0, 0, 0, 0);
    NoPress_Label = new QLabel(NoPress_Panel);
    NoPress_Label->setObjectName("NoPress_Label");
    NoPress_Label->setAlignment(Qt::AlignCenter);
    outer->addWidget(NoPress_Label, 1);
    // Prices_Panel is a child of NoPress_Panel, next to the label. FillPriceList shows one of the
    // two and hides the other, so NoPress_Panel itself has to stay visible even when a title is
    // chosen.
    Prices_Panel = new QFrame(NoPress_Panel);
    Prices_Panel->setObjectName("Prices_Panel");
    outer->addWidget(Prices_Panel, 1);
    auto* layout = new QVBoxLayout(Prices_Panel);
    layout->setContentsMargins(4, 4, 4, 4);
    Prices_ToolBar = new QToolBar(Prices_Panel);
    Prices_ToolBar->setObjectName("Prices_ToolBar");
    PriceListLabel = new QLabel(Prices_Panel);
    PriceListLabel->setObjectName("PriceListLabel");
    Prices_ListView = new QTreeWidget(Prices_Panel);
    Prices_ListView->setObjectName("Prices_ListView");
    Prices_ListView->setColumnCount(3);
    Prices_ListView->setRootIsDecorated(false);
    // Delete and default work on several rows at once; edit and move need exactly one, which
    // Prices_ActionListUpdate checks.
    Prices_ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Prices_ListView->header()->setStretchLastSection(false);
    // The filter gets key presses before the view does, so the view's own key handling cannot take
    // them first.
    Prices_ListView->installEventFilter(this);
    // The buddy gives the label's & shortcut its target: the key moves the focus to the list.
    PriceListLabel->setBuddy(Prices_ListView);
    layout->addWidget(Prices_ToolBar);
    layout->addWidget(PriceListLabel);
    layout->addWidget(Prices_ListView, 1);

    auto action = [this](const char* name, void (TMURPanePrices_Frame::*run)()) {
        auto* a = new QAction(this);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
        return a;
    };
    PriceAddAction = action("PriceAddAction", &TMURPanePrices_Frame::PriceAddActionExecute);
    PriceEditAction = action("PriceEditAction", &TMURPanePrices_Frame::PriceEditActionExecute);
    PriceDelAction = action("PriceDelAction", &TMURPanePrices_Frame::PriceDelActionExecute);
    PriceDefaultAction = action("PriceDefaultAction", &TMURPanePrices_Frame::PriceDefaultActionExecute);
    PriceMoveUpAction = action("PriceMoveUpAction", &TMURPanePrices_Frame::PriceMoveUpActionExecute);
    PriceMoveDownAction = action("PriceMoveDownAction", &TMURPanePrices_Frame::PriceMoveDownActionExecute);
    Prices_ToolBar->setIconSize(QSize(16, 16));
    AddToolBarButtons(Prices_ToolBar,
                      {
                          {PriceAddAction, QStyle::SP_FileIcon},
                          {PriceEditAction, QStyle::SP_FileDialogDetailedView},
                          {PriceDelAction, QStyle::SP_TrashIcon},
                          {},
                          {PriceDefaultAction, QStyle::SP_DialogApplyButton},
                          {},
                          {PriceMoveUpAction, QStyle::SP_ArrowUp},
                          {PriceMoveDownAction, QStyle::SP_ArrowDown},
                      });
    // The list's images: the default price's mark is image 3, the others show none.
    SetTreeImages(Prices_ListView,
                  {QIcon(), QIcon(), QIcon(), this->style()->standardIcon(QStyle::SP_DialogApplyButton)});
    connect(Prices_ListView, &QTreeWidget::itemSelectionChanged, this, [this] { Prices_ActionListUpdate(); });
    // A double click can leave no row or several rows selected, for instance with Ctrl held, so
    // the enabled state is checked before the direct call.
    connect(Prices_ListView, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (PriceEditAction->isEnabled())
            PriceEditActionExecute();
    });
}

// While no title is set, the first fill just hides Prices_Panel and shows the request label.
void TMURPanePrices_Frame::PaneCreate()
{
    TMURRWObjectPanel_Frame::PaneCreate();
    PaneLayout->addWidget(NoPress_Panel, 1);
    FillPriceList(0);
}

void TMURPanePrices_Frame::SetTexts()
{
    TMURRWObjectPanel_Frame::SetTexts();
    NoPress_Label->setText(QString::fromStdString(Tr("<PLK>Wybierz tytuł pisma<ENU>Select a press title")));
    PriceListLabel->setText(QString::fromStdString(Tr("<PLK>Ce&nnik<ENU>P&ricelist")));
    Prices_ListView->setHeaderLabels({QString::fromStdString(Tr("<PLK>Opis<ENU>Description")),
                                      QString::fromStdString(Tr("<PLK>Dni tygodnia<ENU>Days")),
                                      QString::fromStdString(Tr("<PLK>Cena<ENU>Price"))});
    const struct {
        QAction* Action;
        const char* Hint;
    } hints[] = {
        {PriceAddAction, "<PLK>Dodaj nową cenę<ENU>Add new price"},
        {PriceDelAction, "<PLK>Usuń wybraną cenę<ENU>Delete selected price"},
        {PriceEditAction, "<PLK>Edytuj wybraną cenę<ENU>Edit selected price"},
        {PriceDefaultAction, "<PLK>Ustaw wybraną cenę jako domyślną<ENU>Set selected price as default"},
        {PriceMoveUpAction, "<PLK>Przesuń wybraną cenę w górę<ENU>Move selected price up"},
        {PriceMoveDownAction, "<PLK>Przesuń wybraną cenę w dół<ENU>Move selected price down"},
    };
    for (const auto& h : hints) {
        h.Action->setToolTip(QString::fromStdString(Tr(h.Hint)));
        h.Action->setText(h.Action->toolTip());
    }
}

TMURPrices& TMURPanePrices_Frame::Prices() const { return static_cast<TMURPrices&>(Object()); }

// Searched on each call instead of being kept, so a list replaced elsewhere is not used after it
// is gone.
TMURPriceList* TMURPanePrices_Frame::PriceList() const
{
    return Title_ ? Prices().FindPriceList(Title_) : nullptr;
}

// Title_ is set first because FillPriceList takes the list, the visible panel and the days column
// from it.
void TMURPanePrices_Frame::SetTitle(TMUZPressTitle* title, int index)
{
    Title_ = title;
    FillPriceList(index);
}

void TMURPanePrices_Frame::LoadFromObject()
{
    TMURRWObjectPanel_Frame::LoadFromObject();
    FillPriceList(0);
}

// The list check comes first, so the actions are enabled by the rows that stand after a possible
// refill.
void TMURPanePrices_Frame::ApplicationEventsIdle()
{
    TMURRWObjectPanel_Frame::ApplicationEventsIdle();
    ShowChangedList();
    Prices_ActionListUpdate();
}

// Copies names, days and values, so the snapshot can still be compared after a price is edited in
// place. The address counts too: a price object swapped for an equal one is a change, since the
// row was filled from the old object. No title or no list gives an empty snapshot.
std::vector<TMURPanePrices_Frame::TShownPrice> TMURPanePrices_Frame::CurrentPrices() const
{
    std::vector<TShownPrice> prices;
    if (const TMURPriceList* list = PriceList())
        for (int i = 0; i < list->Count(); ++i) {
            const TMURPrice* p = list->GetPrice(i);
            prices.push_back({p, p->Name, p->Days, p->GetPrice(), p->Default});
        }
    return prices;
}

// A true result tells an action to stop: the rows were just rebuilt and the selection the user
// acted on is gone. Actions have to call this before they set Acting_, because it returns false
// while that is set.
bool TMURPanePrices_Frame::ShowChangedList()
{
    if (Acting_)
        return false;
    if (CurrentPrices() == Shown_)
        return false;
    // Which of the new prices the user had chosen is not known: none stays selected.
    FillPriceList(-1);
    return true;
}

// An index past the last row acts like -1. The closing steps build on each other: the widths of
// columns 1 and 2 come first, then ArrangeControls gives column 0 the rest, and the actions are
// enabled by the final selection.
void TMURPanePrices_Frame::FillPriceList(int index)
{
    Prices_Panel->setVisible(Title_ != nullptr);
    NoPress_Label->setVisible(Title_ == nullptr);
    if (!Title_) {
        Prices_ListView->clear();
        // Shown_ is emptied with the view. Otherwise it would differ from the empty snapshot of a
        // missing title, and each idle step would refill again.
        Shown_.clear();
        Prices_ActionListUpdate();
        return;
    }
    Prices_ListView->setUpdatesEnabled(false);
    Prices_ListView->clear();
    TMURPriceList* list = PriceList();
    if (list && list->Count() > 0) {
        TPriceItemSink sink(Prices_ListView);
        list->FillListView(sink);
        if (index >= 0 && index < Prices_ListView->topLevelItemCount()) {
            QTreeWidgetItem* item = Prices_ListView->topLevelItem(index);
            // The current item is where the arrow keys start from, and the selection is what the
            // actions read; both are set to the same row.
            Prices_ListView->setCurrentItem(item);
            item->setSelected(true);
            Prices_ListView->setFocus();
        }
    }
    // The days and price columns fit their captions and texts; a title without weekdays
    // shows no days.
    const QFontMetrics fm(Prices_ListView->font());
    // Each width is that of the widest text, header included, plus 20 pixels: texts of 40, 62 and
    // 55 pixels give 62 + 20 = 82.
    for (int col = 1; col <= 2; ++col) {
        int widest = fm.horizontalAdvance(Prices_ListView->headerItem()->text(col));
        for (int i = 0; i < Prices_ListView->topLevelItemCount(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(Prices_ListView->topLevelItem(i)->text(col)));
        Prices_ListView->setColumnWidth(col, widest + 20);
    }
    // This has to follow the loop, which has just given column 1 at least the width of its header.
    if (Title_->Days == 0)
        Prices_ListView->setColumnWidth(1, 0);
    Prices_ListView->setUpdatesEnabled(true);
    // Matches the rows just added, so the next idle step finds nothing to do until the list
    // changes again.
    Shown_ = CurrentPrices();
    ArrangeControls();
    Prices_ActionListUpdate();
}

// With a view 400 pixels wide, columns of 90 and 60 and a scroll bar of 16, column 0 gets 400 -
// (90 + 60 + 16 + 6) = 228. In a view too narrow for the other columns the difference is negative,
// so 0 is the floor.
void TMURPanePrices_Frame::ArrangeControls()
{
    TMURRWObjectPanel_Frame::ArrangeControls();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    Prices_ListView->setColumnWidth(0, std::max(0, Prices_ListView->width() - (Prices_ListView->columnWidth(1) +
                                                                               Prices_ListView->columnWidth(2) +
                                                                               scrollBar + 6)));
}

// The indexes ascend because the rows are walked from the top. PriceDelActionExecute relies on
// that when it deletes from the back and takes the front as the lowest index.
std::vector<int> TMURPanePrices_Frame::SelectedIndexes() const
{
    std::vector<int> indexes;
    for (int i = 0; i < Prices_ListView->topLevelItemCount(); ++i)
        if (Prices_ListView->topLevelItem(i)->isSelected())
            indexes.push_back(i);
    return indexes;
}

// Replaces the whole selection. An index without a row is passed over, as topLevelItem returns
// null for it.
void TMURPanePrices_Frame::SelectIndexes(const std::vector<int>& indexes)
{
    Prices_ListView->clearSelection();
    for (int i : indexes)
        if (QTreeWidgetItem* item = Prices_ListView->topLevelItem(i))
            item->setSelected(true);
}

// With three rows and row 0 selected, move down is enabled (0 < 2) and move up is not; with row 2
// it is the other way round. Testing one first keeps selected[0] from being read in an empty
// vector.
void TMURPanePrices_Frame::Prices_ActionListUpdate()
{
    const std::vector<int> selected = SelectedIndexes();
    const int count = Prices_ListView->topLevelItemCount();
    const bool one = selected.size() == 1;
    PriceAddAction->setEnabled(Title_ != nullptr);
    PriceDelAction->setEnabled(!selected.empty());
    PriceDefaultAction->setEnabled(!selected.empty());
    PriceEditAction->setEnabled(one);
    PriceMoveUpAction->setEnabled(one && selected[0] > 0);
    PriceMoveDownAction->setEnabled(one && selected[0] < count - 1);
}

bool TMURPanePrices_Frame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Prices_ListView && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys on the numeric keypad carry KeypadModifier; unless it is masked out, Del and Ins
        // there would fail the NoModifier test below.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        QAction* action = nullptr;
        if (key->key() == Qt::Key_A && mods == Qt::ControlModifier) {
            Prices_ListView->selectAll();
            return true;
        }
        if (mods == Qt::NoModifier) {
            if (key->key() == Qt::Key_Delete)
                action = PriceDelAction;
            else if (key->key() == Qt::Key_F2)
                action = PriceEditAction;
            else if (key->key() == Qt::Key_Insert)
                action = PriceAddAction;
        }
        if (action) {
            // The enabled state may date from before the last change, so it is renewed first. The
            // key is consumed even when the action is disabled, which keeps the view from handling
            // it.
            Prices_ActionListUpdate();
            if (action->isEnabled())
                action->trigger();
            return true;
        }
    }
    return TMURRWObjectPanel_Frame::eventFilter(watched, event);
}

int TMURPanePrices_Frame::RunDialog(TMURPriceEditDialog& dialog)
{
    return ExecuteDialog ? ExecuteDialog(dialog) : dialog.exec();
}

// The comparison is case-sensitive and gives the first match. Adding passes null as the excluded
// price; editing passes the edited price, which stands in the list itself and would match its own
// name.
int TMURPanePrices_Frame::FindSameName(const TMURPriceList& list, const std::string& name,
                                       const TMURPrice* excluded) const
{
    for (int i = 0; i < list.Count(); ++i)
        if (list.GetPrice(i) != excluded && list.GetPrice(i)->Name == name)
            return i;
    return -1;
}

bool TMURPanePrices_Frame::AskReplace() const
{
    return AskYesNo("<PLK>Cena o podanym opisie już istnieje.\\nZmienić tę definicję?<ENU>Price with the name you "
                    "specified already exists.\\nReplace the definition?") == QORIdYes;
}

// Asks until a price is stored or the dialog is cancelled. A new price goes to the end, or to the
// place of the one it replaces: in [A, B, C] a new B deletes index 1 and is inserted at 1.
void TMURPanePrices_Frame::PriceAddActionExecute()
{
    if (!Title_)
        return;
    // Restored on each way out, early returns included. After a stored price FillPriceList has
    // already renewed Shown_, so the next idle step sees no change.
    const QScopedValueRollback<bool> acting(Acting_, true);
    TMURPriceList* list = PriceList();
    // A title without a list gets one here, as the name check and the insertion below need it.
    if (!list)
        list = Prices().AddPriceList(Title_);
    // The null price puts the dialog in add mode. It is created outside the loop so that the input
    // survives a refused replacement.
    auto dialog = CreateForm<TMURPriceEditDialog>(this, nullptr, Title_);
    for (;;) {
        if (RunDialog(*dialog) != QDialog::Accepted)
            return;
        std::unique_ptr<TMURPrice> price = dialog->TakeNewPrice();
        if (!price)
            return;
        int index = list->Count();
        const int same = FindSameName(*list, price->Name, nullptr);
        if (same >= 0) {
            if (!AskReplace())
                continue; // the new price is freed; the dialog shows the input again
            list->Delete(same);
            index = same;
        }
        // Ownership passes to the list, which takes its items as TQORObject.
        list->Insert(index, std::unique_ptr<TQORObject>(price.release()));
        SetModified();
        FillPriceList(index);
        return;
    }
}

void TMURPanePrices_Frame::PriceEditActionExecute()
{
    if (ShowChangedList())
        return;
    const QScopedValueRollback<bool> acting(Acting_, true);
    TMURPriceList* list = PriceList();
    const std::vector<int> selected = SelectedIndexes();
    if (!list || selected.size() != 1 || selected[0] >= list->Count())
        return;
    TMURPrice* price = list->GetPrice(selected[0]);
    const int edited = selected[0];
    // OK writes straight into the price in the list. After a refused replacement the new values
    // are therefore already there while the dialog runs again, and a later cancel has to undo them
    // from this copy.
    const TMURPrice saved(price->Name, price->Days, price->GetPrice(), price->Default);
    auto restore = [&] {
        price->Name = saved.Name;
        price->Days = saved.Days;
        price->SetPrice(saved.GetPrice());
        price->Default = saved.Default;
    };
    auto dialog = CreateForm<TMURPriceEditDialog>(this, price, Title_);
    for (;;) {
        if (RunDialog(*dialog) != QDialog::Accepted) {
            restore();
            return;
        }
        const int same = FindSameName(*list, price->Name, price);
        if (same >= 0) {
            if (!AskReplace())
                continue;
            // Indexes above the deleted one drop by one, hence same - 1 when the replaced price
            // stood further down. In [A, B, C, D], renaming B to D deletes index 3 and moves B
            // from 1 to 2: [A, C, B]. Renaming C to A deletes index 0 and moves C from 1 to 0: [C,
            // B, D].
            list->Delete(same);
            // The edited price moves to the replaced one's place.
            const int now = list->IndexOf(price);
            if (same < edited)
                list->Move(now, same);
            else if (same > edited)
                list->Move(now, same - 1);
        }
        SetModified();
        FillPriceList(list->IndexOf(price));
        return;
    }
}

void TMURPanePrices_Frame::PriceDelActionExecute()
{
    if (ShowChangedList())
        return;
    const QScopedValueRollback<bool> acting(Acting_, true);
    TMURPriceList* list = PriceList();
    const std::vector<int> selected = SelectedIndexes();
    if (!list || selected.empty())
        return;
    if (AskYesNo("<PLK>Usunąć zaznaczone ceny?<ENU>Delete selected prices?") != QORIdYes)
        return;
    // Deleting from the highest index down keeps the lower ones right: with 1 and 3 selected, 3
    // goes first and 1 still means the same price.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        if (*it < list->Count())
            list->Delete(*it);
    SetModified();
    // Selects the row that took the first deleted one's place, or else the last row. Of five
    // prices, deleting 1 and 3 selects row 1; deleting 3 and 4 leaves three and selects row 2.
    // With none left the index is -1.
    FillPriceList(selected.front() < list->Count() ? selected.front() : list->Count() - 1);
}

void TMURPanePrices_Frame::PriceDefaultActionExecute()
{
    if (ShowChangedList())
        return;
    const QScopedValueRollback<bool> acting(Acting_, true);
    TMURPriceList* list = PriceList();
    const std::vector<int> selected = SelectedIndexes();
    if (!list || selected.empty())
        return;
    // Old marks are cleared first, so exactly the selected prices end up as defaults; several can
    // be marked at once.
    for (int i = 0; i < list->Count(); ++i)
        list->GetPrice(i)->Default = false;
    for (int i : selected)
        if (i < list->Count())
            list->GetPrice(i)->Default = true;
    SetModified();
    // The marks are redrawn in place, without a refill, which keeps a selection of several rows.
    for (int i = 0; i < Prices_ListView->topLevelItemCount() && i < list->Count(); ++i)
        SetTreeNodeImage(Prices_ListView->topLevelItem(i), list->GetPrice(i)->Default ? 3 : -1);
    // With no refill, Shown_ has to be renewed here, or the next idle step would take the new
    // marks for a change made elsewhere and drop the selection.
    Shown_ = CurrentPrices();
}

// Swaps the selected price with its neighbour, the one above for -1 and the one below for 1. At
// either end the target lies outside the list, and the method returns before anything is marked
// modified. The selection follows the price.
void TMURPanePrices_Frame::MoveSelected(int delta)
{
    if (ShowChangedList())
        return;
    const QScopedValueRollback<bool> acting(Acting_, true);
    TMURPriceList* list = PriceList();
    const std::vector<int> selected = SelectedIndexes();
    if (!list || selected.size() != 1)
        return;
    const int from = selected[0];
    const int to = from + delta;
    if (to < 0 || to >= list->Count())
        return;
    list->Exchange(from, to);
    SetModified();
    FillPriceList(to);
}

void TMURPanePrices_Frame::PriceMoveUpActionExecute() { MoveSelected(-1); }

void TMURPanePrices_Frame::PriceMoveDownActionExecute() { MoveSelected(1); }
