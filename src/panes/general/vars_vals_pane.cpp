/*
 * Shows a tree of questions with the responses of the current one below it, and reports focus,
 * selection and double clicks through two callbacks. A change of the current tree node refills the
 * responses through a sink object, which also lets outside code read the list's selection without
 * knowing the widget. List signals are blocked while the pane itself changes the list, so the
 * owner hears of a new question once, after the list is complete. The split between the two parts
 * is kept as a ratio common to all panes and is applied again whenever a pane is resized or shown.
 */
#include "panes/general/vars_vals_pane.h"

#include "datakit/question_tree.h"
#include "datakit/questions.h"
#include "datakit/responses.h"
#include "framework/delphi.h"
#include "framework/lang.h"
#include "framework/gui/controls.h"
#include "panes/view_sinks.h"

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

// The tree starts with 70 percent of the height, which is also the upper bound that
// ApplySplitRatio allows.
double TMURVarsVals_Pane::SplitRatio = 0.7;

// The responses list, a one-column report view, as the data objects fill it and as the
// expression editors read its selection.
class TMURVarsVals_Pane::TValsSink : public TMUZListViewSink, public TMURSelectListSink {
public:
    explicit TValsSink(QTreeWidget* list) : List_(list) {}

    // The list widget owns the new row. The returned pointer is only a handle: it really addresses
    // a QTreeWidgetItem and must be cast back before use. The data object is attached to the row,
    // where ItemData finds it again.
    TMUZListItem* AddItem(const std::string& caption, TMUZSimpleDataObject* data) override
    {
        auto* item = new QTreeWidgetItem(List_, QStringList(Q(caption)));
        SetItemObject(item, data);
        return reinterpret_cast<TMUZListItem*>(item);
    }

    int ItemCount() const override { return List_->topLevelItemCount(); }
    // Several rows can be selected at once; this gives the topmost of them, or -1 when there is
    // none.
    int SelectedIndex() const override
    {
        for (int i = 0; i < ItemCount(); ++i)
            if (List_->topLevelItem(i)->isSelected())
                return i;
        return -1;
    }
    // An index out of range gives no item and so counts as not selected.
    bool IsItemSelected(int index) const override
    {
        QTreeWidgetItem* item = List_->topLevelItem(index);
        return item && item->isSelected();
    }
    // Null for an index out of range, and also for a row whose object is not of this type.
    TMUZSimpleDataObject* ItemData(int index) const override
    {
        QTreeWidgetItem* item = List_->topLevelItem(index);
        return item ? dynamic_cast<TMUZSimpleDataObject*>(ItemObject(item)) : nullptr;
    }

private:
    // Not owned. The sink is a member of the pane and is destroyed before Qt deletes the pane's
    // child widgets, so the pointer stays valid for the sink's whole life.
    QTreeWidget* List_;
};

// Builds the widgets and their sink first and connects the signals afterwards, since the handlers
// use both.
TMURVarsVals_Pane::TMURVarsVals_Pane(QWidget* ownerPage, TAddRequest onAddRequest, TFocusChange onFocusChange,
                                     TMUZData* data)
    : TQORPaneForm(ownerPage), OnFocusChange(std::move(onFocusChange)), OnAddRequest(std::move(onAddRequest)),
      Data_(data)
{
    setObjectName("MURVarsVals_Pane");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    VarsVals_Splitter = new QSplitter(Qt::Vertical, this);
    VarsVals_Splitter->setObjectName("VarsVals_Splitter");
    // Neither part can be dragged away completely.
    VarsVals_Splitter->setChildrenCollapsible(false);
    layout->addWidget(VarsVals_Splitter);

    Vars_TreeView = new QTreeWidget(VarsVals_Splitter);
    Vars_TreeView->setObjectName("Vars_TreeView");
    Vars_TreeView->setHeaderHidden(true);
    Vars_TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Vars_TreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    MURUseImageList(Vars_TreeView, "");

    ValsPanel = new QFrame(VarsVals_Splitter);
    ValsPanel->setObjectName("ValsPanel");
    auto* valsLayout = new QVBoxLayout(ValsPanel);
    valsLayout->setContentsMargins(0, 0, 0, 0);
    ValsStack = new QStackedWidget(ValsPanel);
    ValsStack->setObjectName("ValsStack");
    valsLayout->addWidget(ValsStack);
    ValsMemo = new QPlainTextEdit(ValsStack);
    ValsMemo->setObjectName("ValsMemo");
    ValsMemo->setReadOnly(true);
    ValsStack->addWidget(ValsMemo);
    Vals_ListView = new QTreeWidget(ValsStack);
    Vals_ListView->setObjectName("Vals_ListView");
    Vals_ListView->setColumnCount(1);
    Vals_ListView->setRootIsDecorated(false);
    // Several responses may be chosen together, while the tree above allows one question.
    Vals_ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Vals_ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    Vals_ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Vals_ListView->header()->setStretchLastSection(false);
    // The list starts disabled behind the memo, the same state that ShowSelectedQuestion restores
    // when no question is current.
    Vals_ListView->setEnabled(false);
    ValsStack->addWidget(Vals_ListView);
    ValsStack->setCurrentWidget(ValsMemo);
    VarsVals_Splitter->setStretchFactor(0, 1);
    VarsVals_Splitter->setStretchFactor(1, 0);
    ValsSink_ = std::make_unique<TValsSink>(Vals_ListView);

    // Focus arrives as an event and not as a signal of these widgets, so both are watched through
    // eventFilter.
    Vars_TreeView->installEventFilter(this);
    Vals_ListView->installEventFilter(this);
    connect(Vars_TreeView, &QTreeWidget::currentItemChanged, this, [this] { ShowSelectedQuestion(); });
    // A changed selection is reported like a focus change, so the owner needs one callback to
    // refresh whatever depends on either.
    connect(Vals_ListView, &QTreeWidget::itemSelectionChanged, this, [this] { FocusChanged(Vals_ListView); });
    connect(Vals_ListView, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!Vals_ListView->selectedItems().isEmpty() && OnAddRequest)
            OnAddRequest(*this);
    });
    // Records a drag by the user: in a pane 400 high with 160 left to the responses the ratio
    // becomes 1 - 160 / 400 = 0.6. Arranging_ keeps ApplySplitRatio's own placement from being
    // written back, and the height test avoids a division by zero.
    connect(VarsVals_Splitter, &QSplitter::splitterMoved, this, [this] {
        if (Arranging_ || height() == 0)
            return;
        SplitRatio = 1.0 - static_cast<double>(ValsPanel->height()) / height();
    });

    // A page that already has a vertical layout gets the pane appended to it; otherwise the pane
    // brings a layout without margins.
    if (auto* pageLayout = ownerPage ? qobject_cast<QVBoxLayout*>(ownerPage->layout()) : nullptr)
        pageLayout->addWidget(this, 1);
    else if (ownerPage) {
        auto* own = new QVBoxLayout(ownerPage);
        own->setContentsMargins(0, 0, 0, 0);
        own->addWidget(this);
    }
    FormCreate();
    show();
}

// Defined here because TValsSink is complete only in this file, and the unique_ptr to it needs the
// full type for deletion.
TMURVarsVals_Pane::~TMURVarsVals_Pane() = default;

// The reference is good for as long as the pane lives, and it reads the widget at each call, so it
// follows later selections.
const TMURSelectListSink& TMURVarsVals_Pane::ValsSelection() const { return *ValsSink_; }

void TMURVarsVals_Pane::SetTexts()
{
    TQORPaneForm::SetTexts();
    Vals_ListView->setHeaderLabels({Q(Tr("<PLK>Odpowiedzi<ENU>Responses"))});
    ValsMemo->setPlainText(Q(Tr("<PLK>brak odpowiedzi - wybierz pytanie<ENU>no responses - select a question")));
}

// ShowSelectedQuestion empties and disables the list together, so without a question both
// conditions fail.
bool TMURVarsVals_Pane::CanAddValues() const
{
    return Vals_ListView->isEnabled() && !Vals_ListView->selectedItems().isEmpty();
}

// Goes from the node to its attached object and asks that for a question. A node without an
// object, or one whose object is no question, gives null, which the callers treat as nothing
// chosen.
TMUZQuestion* TMURVarsVals_Pane::SelectedQuestion() const
{
    // The current node: the tree selects one node, and a click makes it current before it
    // selects it.
    QTreeWidgetItem* node = Vars_TreeView->currentItem();
    if (!node)
        return nullptr;
    auto* object = dynamic_cast<TMUZSimpleDataObject*>(ItemObject(node));
    return object ? object->AsQuestion() : nullptr;
}

// The test is called once for each row and receives null for a row whose object is not a response,
// so it must accept null. Because signals are blocked, OnFocusChange is not called; a caller that
// depends on the new selection has to refresh by itself.
void TMURVarsVals_Pane::SelectResponses(const std::function<bool(const TMUZResponse*)>& selected)
{
    const QSignalBlocker blocker(Vals_ListView);
    for (int i = 0; i < Vals_ListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = Vals_ListView->topLevelItem(i);
        item->setSelected(selected(dynamic_cast<const TMUZResponse*>(ItemObject(item))));
    }
    Vals_ListView->viewport()->update();
}

void TMURVarsVals_Pane::ShowSelectedQuestion()
{
    // Painting is held back so that the emptied list and the switch between list and memo are not
    // seen on the way.
    setUpdatesEnabled(false);
    {
        // Clearing the list and selecting its first row would otherwise report the responses list
        // as focused while it is still being filled. The block ends before FocusChanged is called
        // below.
        const QSignalBlocker blocker(Vals_ListView);
        Vals_ListView->clear();
        if (TMUZQuestion* question = SelectedQuestion()) {
            question->Responses().AddToListView(*ValsSink_);
            // The first response is preselected, so values can be added at once. A question
            // without responses still shows the enabled, empty list, and CanAddValues is then
            // false.
            if (QTreeWidgetItem* first = Vals_ListView->topLevelItem(0)) {
                Vals_ListView->setCurrentItem(first);
                first->setSelected(true);
            }
            ValsStack->setCurrentWidget(Vals_ListView);
            Vals_ListView->setEnabled(true);
        } else {
            ValsStack->setCurrentWidget(ValsMemo);
            Vals_ListView->setEnabled(false);
        }
    }
    setUpdatesEnabled(true);
    FitColumn();
    // The tree is reported, since the change started there, and only now, when the owner can
    // already read the new responses.
    FocusChanged(Vars_TreeView);
}

// Turns the common ratio into pixels. At a height of 400 and a ratio of 0.9, the ratio is first
// cut to 0.7, the responses get 400 * 0.3 = 120 and the tree 280, and both parts have a minimum of
// 120.
void TMURVarsVals_Pane::ApplySplitRatio()
{
    const int h = height();
    // Before the first layout there is no height to divide; the later resize or show event does
    // the work.
    if (h <= 0)
        return;
    // The bounded value is written back to the shared ratio, so the other panes take it over too.
    SplitRatio = std::clamp(SplitRatio, 0.3, 0.7);
    const int vals = static_cast<int>(Round(h * (1.0 - SplitRatio)));
    // The splitter leaves at least that much on either side of it.
    const int least = static_cast<int>(Round(h * 0.3));
    Vars_TreeView->setMinimumHeight(least);
    ValsPanel->setMinimumHeight(least);
    Arranging_ = true;
    // The two sizes add up to the full height without allowing for the handle; the splitter fits
    // them to the space it really has.
    VarsVals_Splitter->setSizes({std::max(0, h - vals), vals});
    Arranging_ = false;
}

// Room for a vertical scroll bar is kept even while none is shown, so its appearance does not make
// the column too wide. With a list 200 wide and a scroll bar of 16 the column gets 180; a very
// narrow list still gets 1. The header's last section is not stretched, which would override this
// width.
void TMURVarsVals_Pane::FitColumn()
{
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    Vals_ListView->setColumnWidth(0, std::max(1, Vals_ListView->width() - scrollBar - 4));
}

void TMURVarsVals_Pane::FocusChanged(QWidget* control)
{
    if (OnFocusChange)
        OnFocusChange(control);
}

void TMURVarsVals_Pane::resizeEvent(QResizeEvent* event)
{
    TQORPaneForm::resizeEvent(event);
    ApplySplitRatio();
    FitColumn();
}

// Another pane may have changed the common ratio while this one was hidden, so it is applied again
// on showing.
void TMURVarsVals_Pane::showEvent(QShowEvent* event)
{
    TQORPaneForm::showEvent(event);
    ApplySplitRatio();
    FitColumn();
}

// Only watches: the event goes on to the base class, and the widget still handles its focus as
// usual.
bool TMURVarsVals_Pane::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == Vars_TreeView || watched == Vals_ListView))
        FocusChanged(static_cast<QWidget*>(watched));
    return TQORPaneForm::eventFilter(watched, event);
}
