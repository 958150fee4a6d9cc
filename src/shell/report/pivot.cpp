/*
 * Lets the user rearrange a table's columns, rows and layers by dragging parameter headers between
 * dock sites and a floating toolbox. A header held down long enough becomes the dragged one; its
 * moves highlight the site under the cursor, and its release takes the parameter out of the old
 * site's list and puts it into the new one. Sites find each other through a shared registry, and
 * each rebuilds its headers from its table's list after a change. The toolbox shows one pane per
 * active parameter, with one pane open at a time, and closes itself when its table is no longer
 * the current element.
 */
#include "shell/report/pivot.h"

#include "framework/gui/app_mdi_form.h"
#include "framework/gui/controls.h"
#include "framework/lang.h"
#include "parameters/par_list.h"
#include "parameters/params.h"
#include "reports/rep_table.h"
#include "shell/report/rep_panes.h"
#include "shell/report/rep_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int HeaderHeight = 22;
// The hold is polled: the timer ticks every 50 ms and the drag starts at the first tick more than
// 150 ms after the press, normally the third or fourth. A shorter press stays a plain click.
constexpr int HoldTickMs = 50;
constexpr int HoldMs = 150;
// Pixels by which a site's drop area reaches beyond its frame, so a header need not be released
// exactly inside a narrow site.
constexpr int InfluenceMargin = 20;
constexpr int ToolboxMinHeight = 160;
// The toolbox keeps this far inside the edges of the main form (when first shown) and of the
// screen's available area.
constexpr int EdgeGap = 10;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Every living dock site, in order of construction; constructors add to it and destructors remove.
// SiteAt takes the first match, so this order also decides between overlapping drop areas.
std::vector<TMURPivotDockSite*>& Sites()
{
    static std::vector<TMURPivotDockSite*> sites;
    return sites;
}

// The header being dragged, or null. It is shared by all headers, so the others keep their look
// unchanged while the mouse passes over them during a drag.
TMURPivotHeaderPanel*& DraggedHeader()
{
    static TMURPivotHeaderPanel* dragged = nullptr;
    return dragged;
}

// The first entry of the parameter in the list; -1 when none.
int IndexOfPar(const TMURParList& list, const TMURPar& par) { return list.IndexOf(&par); }

} // namespace

// ---- Header panel -------------------------------------------------------------------------

TMURPivotHeaderPanel::TMURPivotHeaderPanel(QWidget* parent, TMURPar& par, TMURParList* cols,
                                           TMURParSelections* selections, TMURParList* layers, TMURParList* rows)
    : QFrame(parent), Par_(par), Cols_(cols), Selections_(selections), Layers_(layers), Rows_(rows)
{
    setObjectName("PivotHeaderPanel");
    setFixedHeight(HeaderHeight);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 2, 0);
    Caption_Label = new QLabel(this);
    Caption_Label->setObjectName("Caption_Label");
    // Presses on the caption must land on the panel itself, whose mouse handlers start the drag
    // and whose position is used as the press offset.
    Caption_Label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = Caption_Label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128)); // navy
    Caption_Label->setPalette(palette);
    layout->addWidget(Caption_Label, 1);
    Selection_ComboBox = new QComboBox(this);
    Selection_ComboBox->setObjectName("Selection_ComboBox");
    Selection_ComboBox->hide();
    Selection_ComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The activated signal comes from the user's choice, not from filling the combo in code. The
    // selection is stored first, so OnSelectionChange already finds the new value in Selections_.
    connect(Selection_ComboBox, &QComboBox::activated, this, [this](int index) {
        if (Selections_)
            Selections_->SetSelected(Par_, index);
        if (OnSelectionChange)
            OnSelectionChange(Par_);
    });
    HoldTimer_ = new QTimer(this);
    HoldTimer_->setInterval(HoldTickMs);
    connect(HoldTimer_, &QTimer::timeout, this, &TMURPivotHeaderPanel::HoldTick);
    Refresh();
}

// A header can be destroyed in the middle of a drag. The shared pointer must not outlive it, and
// the drag image has no parent widget that would delete it.
TMURPivotHeaderPanel::~TMURPivotHeaderPanel()
{
    if (DraggedHeader() == this)
        DraggedHeader() = nullptr;
    delete Image_.data();
}

TMURPivotHeaderPanel* TMURPivotHeaderPanel::Dragged() { return DraggedHeader(); }

void TMURPivotHeaderPanel::Refresh()
{
    Caption_Label->setText(Q(Par_.GetLongCaption()));
    FillComboSilently();
}

// A hidden combo is left empty, so labels are fetched only for headers that show one. The test is
// isHidden and not isVisible: a combo already shown inside a parent that is not yet on screen must
// still be filled.
void TMURPivotHeaderPanel::FillCombo()
{
    Selection_ComboBox->clear();
    if (Selection_ComboBox->isHidden())
        return;
    for (const std::string& label : Par_.GetItemLabels())
        Selection_ComboBox->addItem(Q(label));
    if (Selections_)
        Selection_ComboBox->setCurrentIndex(Selections_->GetSelected(Par_));
}

// Clearing and refilling changes the current index several times; with the signals blocked no
// listener takes that for a new selection.
void TMURPivotHeaderPanel::FillComboSilently()
{
    const QSignalBlocker blocker(Selection_ComboBox);
    FillCombo();
}

// The combo is shown before it is filled, because FillCombo leaves a hidden one empty.
void TMURPivotHeaderPanel::ShowCombo()
{
    Selection_ComboBox->show();
    FillComboSilently();
}

void TMURPivotHeaderPanel::HideCombo() { Selection_ComboBox->hide(); }

void TMURPivotHeaderPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    Selection_ComboBox->setFixedWidth(std::max(20, width() - 10));
}

void TMURPivotHeaderPanel::SetHeaderLook(bool hot)
{
    Hot_ = hot;
    setFrameStyle(QFrame::Panel | (hot ? QFrame::Raised : QFrame::Sunken));
    QFont font = Caption_Label->font();
    font.setBold(hot);
    Caption_Label->setFont(font);
}

// The hot look marks a header that can be picked up: it needs a hidden combo, Draggable set and no
// drag under way. Layer headers show their combo and so never light up here.
void TMURPivotHeaderPanel::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    if (Selection_ComboBox->isHidden() && Draggable && !DraggedHeader())
        SetHeaderLook(true);
}

void TMURPivotHeaderPanel::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    if (Selection_ComboBox->isHidden() && Draggable && !DraggedHeader())
        SetHeaderLook(false);
}

// Each action appears only when the parameter or its class allows it, and the kind heading only
// when at least one action follows. The callbacks are looked up when an action is triggered, so
// they may be assigned after the menu is built.
QMenu* TMURPivotHeaderPanel::BuildPopupMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName("PivotHeader_PopupMenu");
    const TMURParClass& cls = Par_.ParClass();
    const bool edit = cls.IsEditable(), add = Par_.CanAddAnother(), del = Par_.CanDelete();
    if (edit || add || del)
        AddMenuHeading(*menu, Q(Par_.GetKindName()), false);
    if (edit)
        menu->addAction(Q(Tr("<PLK>Edytuj...<ENU>Edit...")), this, [this] {
            if (!Par_.IsEmpty())
                FillCombo();
            if (OnEdit)
                OnEdit(Par_);
        });
    if (add)
        menu->addAction(Q(Tr("<PLK>Dodaj...<ENU>Add...")), this, [this] {
            if (OnAdd)
                OnAdd(Par_);
        });
    if (del)
        menu->addAction(Q(Tr("<PLK>Usuń...<ENU>Delete...")), this, [this] {
            if (OnDelete)
                OnDelete(Par_);
        });
    FitMenuWidth(*menu);
    return menu;
}

void TMURPivotHeaderPanel::contextMenuEvent(QContextMenuEvent* event)
{
    PopupAt(event->globalPos());
}

void TMURPivotHeaderPanel::PopupAt(const QPoint& globalPos)
{
    SetHeaderLook(false);
    ShowPopupMenu(PopupMenu_, BuildPopupMenu(), globalPos);
}

void TMURPivotHeaderPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    (void)event;
    DoubleClicked();
}

// Also called by the dimension pane for double clicks on its list. The pending hold is cancelled
// first, so that opening the editor is not followed by a drag.
void TMURPivotHeaderPanel::DoubleClicked()
{
    HoldTimer_->stop();
    Pressed_ = false;
    if (OnEdit)
        OnEdit(Par_);
}

// OnClick runs for every button, before the drag test, and must leave this header alive because
// the code after it still uses the members. Only a left press on a draggable header starts the
// hold timer; the press point is kept as the offset for the drag image and the drop position.
void TMURPivotHeaderPanel::mousePressEvent(QMouseEvent* event)
{
    if (OnClick)
        OnClick(*this);
    if (event->button() != Qt::LeftButton || !Draggable || Dragging_)
        return QFrame::mousePressEvent(event);
    Pressed_ = true;
    PressOffset_ = event->position().toPoint();
    PressTime_.start();
    HoldTimer_->start();
}

void TMURPivotHeaderPanel::HoldTick()
{
    if (!Pressed_) {
        HoldTimer_->stop();
        return;
    }
    if (PressTime_.elapsed() <= HoldMs)
        return;
    // The look is reset before StartDrag, which takes a picture of the header: the image under the
    // cursor then shows the normal look and not the hot one.
    HoldTimer_->stop();
    SetHeaderLook(false);
    update();
    StartDrag();
}

// The mouse is grabbed so that moves and the release keep arriving here when the cursor is far
// outside the header. What moves is a picture in a frameless window of its own; the header itself
// stays where it is until the release.
void TMURPivotHeaderPanel::StartDrag()
{
    Dragging_ = true;
    DraggedHeader() = this;
    grabMouse();
    auto* image = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    image->setObjectName("PivotDragImage");
    image->setPixmap(grab());
    image->resize(size());
    Image_ = image;
    MoveImage(QCursor::pos());
    image->show();
}

// Subtracting the press offset keeps the same point of the picture under the cursor for the whole
// drag.
void TMURPivotHeaderPanel::MoveImage(const QPoint& globalPos)
{
    if (Image_)
        Image_->move(globalPos - PressOffset_);
}

void TMURPivotHeaderPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (Dragging_) {
        MoveImage(event->globalPosition().toPoint());
        TMURPivotDockSite::DragOverAll(event->globalPosition().toPoint(), *this);
    }
    QFrame::mouseMoveEvent(event);
}

void TMURPivotHeaderPanel::mouseReleaseEvent(QMouseEvent* event)
{
    Pressed_ = false;
    HoldTimer_->stop();
    if (Dragging_ && event->button() == Qt::LeftButton) {
        EndDrag(event->globalPosition().toPoint());
        return; // the header may be gone
    }
    QFrame::mouseReleaseEvent(event);
}

// The drag state, the mouse grab, the highlight and the image are all cleared before any list
// changes, since Undock and Drop call back into the owner. The target is also looked up first,
// while this header still belongs to its site. A release outside every site removes the parameter
// from the site it came from; a header without a site then changes nothing.
void TMURPivotHeaderPanel::EndDrag(const QPoint& globalPos)
{
    Dragging_ = false;
    DraggedHeader() = nullptr;
    releaseMouse();
    TMURPivotDockSite::EndDragOverAll();
    delete Image_.data();
    // The drop is judged by the top of the image and not by the cursor: released at y 300 after a
    // press 8 pixels below the header's top, it counts as 292.
    const int top = globalPos.y() - PressOffset_.y();
    TMURPivotDockSite* from = Site;
    TMURPivotDockSite* target = TMURPivotDockSite::SiteAt(globalPos, *this);
    if (target) {
        // A header of a site leaves it first; a header of a dimension pane stays there and
        // the site makes its own.
        if (from)
            from->Undock(*this); // frees this header
        target->Drop(Par_, top);
        return;
    }
    if (from)
        from->Undock(*this);
}

// ---- Dock sites ---------------------------------------------------------------------------

TMURPivotDockSite::TMURPivotDockSite(QWidget* parent, TMURPivotDockKind kind, TMURRepElemTable& table)
    : QFrame(parent), Kind_(kind), Table_(table)
{
    // Indexed by the enum's value, so the names must stand in the order of the TMURPivotDockKind
    // values: columns, rows, layers.
    static const char* const names[] = {"ColsDock_Panel", "RowsDock_Panel", "Layer_Panel"};
    setObjectName(names[static_cast<int>(kind)]);
    setFrameStyle(QFrame::Box);
    Sites().push_back(this);
}

TMURPivotDockSite::~TMURPivotDockSite()
{
    auto& sites = Sites();
    sites.erase(std::remove(sites.begin(), sites.end(), this), sites.end());
}

TMURParList& TMURPivotDockSite::List() const
{
    switch (Kind_) {
    case TMURPivotDockKind::Columns: return Table_.ColParams();
    case TMURPivotDockKind::Rows: return Table_.RowParams();
    default: return Table_.LayerParams();
    }
}

// The drop area in screen coordinates. Columns do not reach upwards and layers do not reach
// downwards, while rows reach out on all four sides; a margin of 20 turns a rows site 100 wide
// into an area 140 wide.
QRect TMURPivotDockSite::InfluenceRect() const
{
    const QRect r(mapToGlobal(QPoint(0, 0)), size());
    const int m = InfluenceMargin;
    switch (Kind_) {
    case TMURPivotDockKind::Columns: return r.adjusted(-m, 0, m, m);
    case TMURPivotDockKind::Rows: return r.adjusted(-m, -m, m, m);
    default: return r.adjusted(-m, -m, m, 0);
    }
}

// Layers refuse a parameter they already hold, unless the header comes from this very site,
// because it is undocked before the drop. Columns and rows take the same parameter more than once.
bool TMURPivotDockSite::Accepts(const TMURPivotHeaderPanel& header) const
{
    if (!DockingEnabled || !isVisible())
        return false;
    if (Kind_ == TMURPivotDockKind::Layers && header.Site != this && IndexOfPar(List(), header.Par()) >= 0)
        return false;
    return true;
}

TMURPivotDockSite* TMURPivotDockSite::SiteAt(const QPoint& globalPos, const TMURPivotHeaderPanel& header)
{
    for (TMURPivotDockSite* site : Sites())
        if (site->InfluenceRect().contains(globalPos) && site->Accepts(header))
            return site;
    return nullptr;
}

// Inserts the parameter at the place the image was dropped; for layers the place does not matter
// and it is added through AddRef. When a header moves within its own site it has already been
// undocked, so the position counts in the shortened list.
void TMURPivotDockSite::Drop(TMURPar& par, int globalTop)
{
    TMURParList& list = List();
    if (Kind_ == TMURPivotDockKind::Layers) {
        list.AddRef(&par);
    } else {
        // The image's top in the site's own coordinates, in whole header heights: the headers
        // stand below the site's border, so an image whose top lies over the lowest pixels of
        // a header goes after it. The drop may land on the influence strip above the site: the
        // position is clamped to the list as it stands.
        const int top = globalTop - mapToGlobal(QPoint(0, 0)).y();
        // With 22-pixel headers a top of 30 gives position 1 and a top of 50 gives 2. A top of -5
        // divides to 0, is lowered to -1 and then clamped to 0. A drop far below the last header
        // ends at Count, which appends.
        const int position = std::clamp(top / HeaderHeight - (top < 0 ? 1 : 0), 0, list.Count());
        list.InsertRef(position, &par);
    }
    BuildHeaders();
    if (OnChanged)
        OnChanged();
}

// Removes one entry from the list and the header with it. Columns and rows may hold a parameter
// twice, so the header's own index picks the entry, provided the list still has this parameter
// there; otherwise the first entry of the parameter goes.
void TMURPivotDockSite::Undock(TMURPivotHeaderPanel& header)
{
    TMURParList& list = List();
    TMURPar& par = header.Par();
    auto it = std::find(Headers_.begin(), Headers_.end(), &header);
    const int position = it == Headers_.end() ? -1 : static_cast<int>(it - Headers_.begin());
    if (Kind_ != TMURPivotDockKind::Layers && position >= 0 && position < list.Count() && list.GetPar(position) == &par)
        list.Delete(position);
    else if (const int first = IndexOfPar(list, par); first >= 0)
        list.Delete(first);
    // The header is released from the event that ended its drag.
    header.hide();
    // Deletion is deferred because the caller is still running a method of this header. Erasing it
    // from Headers_ before BuildHeaders leaves only the remaining ones to be cleared.
    header.deleteLater();
    if (it != Headers_.end())
        Headers_.erase(it);
    BuildHeaders();
    if (OnChanged)
        OnChanged();
}

void TMURPivotDockSite::SetColorRoles(QPalette::ColorRole normal, QPalette::ColorRole dropOver)
{
    NormalRole_ = normal;
    DropRole_ = dropOver;
    setBackgroundRole(normal);
}

// The role is set only when it differs, as this runs for every site on each mouse move of a drag.
void TMURPivotDockSite::SetDragOver(bool over)
{
    const QPalette::ColorRole role = over ? DropRole_ : NormalRole_;
    if (backgroundRole() != role)
        setBackgroundRole(role);
}

// At most one site is highlighted: the one where a release at this point would drop, since both
// use SiteAt. With no target all sites return to the normal colour.
void TMURPivotDockSite::DragOverAll(const QPoint& globalPos, const TMURPivotHeaderPanel& header)
{
    TMURPivotDockSite* target = SiteAt(globalPos, header);
    for (TMURPivotDockSite* site : Sites())
        site->SetDragOver(site == target);
}

void TMURPivotDockSite::EndDragOverAll()
{
    for (TMURPivotDockSite* site : Sites())
        site->SetDragOver(false);
}

void TMURPivotDockSite::SetCaption(const QString& caption)
{
    Caption_ = caption;
    update();
}

void TMURPivotDockSite::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // The headers cover the site's caption; it shows only while the site is empty.
    if (Caption_.isEmpty() || !Headers().empty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect().adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignBottom, Caption_);
}

// Headers are hidden at once, so they do not lie over their successors, but are freed later
// because one of them may be handling the event that led here.
void TMURPivotDockSite::ClearHeaders()
{
    for (TMURPivotHeaderPanel* header : Headers_) {
        header->hide();
        header->deleteLater();
    }
    Headers_.clear();
}

// Makes the headers match the list again. An owner that sets OnBuildHeaders takes over the whole
// job, including clearing the old headers.
void TMURPivotDockSite::BuildHeaders()
{
    if (OnBuildHeaders) {
        OnBuildHeaders();
        return;
    }
    ClearHeaders();
    TMURParList& list = List();
    for (int i = 0; i < list.Count(); ++i) {
        auto* header = new TMURPivotHeaderPanel(this, *list.GetPar(i), &Table_.ColParams(), &Table_.Selections(),
                                                &Table_.LayerParams(), &Table_.RowParams());
        header->Site = this;
        if (Kind_ == TMURPivotDockKind::Layers) {
            // Layer headers stand side by side, 160 wide with a gap of 4, so the third starts at x
            // 330. Their combo is shown, as a layer displays one selected item at a time.
            header->setGeometry(i * 164 + 2, 2, 160, HeaderHeight);
            header->ShowCombo();
        } else {
            const QRect inside = contentsRect();
            header->setGeometry(inside.left(), inside.top() + i * HeaderHeight, std::max(inside.width(), 100),
                                HeaderHeight);
        }
        if (WireHeader)
            WireHeader(*header);
        header->show();
        Headers_.push_back(header);
    }
    // Room for all headers plus the frame: three headers and a frame width of 1 need 66 + 2 + 2 =
    // 70 pixels. An empty site keeps 23, which leaves a target to drop on.
    if (Kind_ != TMURPivotDockKind::Layers)
        setMinimumHeight(std::max(23, HeaderHeight * list.Count() + 2 * frameWidth() + 2));
}

// ---- Dimension pane -----------------------------------------------------------------------

TMURPivotDimPane::TMURPivotDimPane(QWidget* parent, TMURRepElemTable* table, TMURPar& par)
    : QFrame(parent), Par_(par)
{
    setObjectName("PivotDimPane");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Without a table the header gets null lists and selections, which it tests before use.
    Header = new TMURPivotHeaderPanel(this, par, table ? &table->ColParams() : nullptr,
                                      table ? &table->Selections() : nullptr, table ? &table->LayerParams() : nullptr,
                                      table ? &table->RowParams() : nullptr);
    layout->addWidget(Header);
    ObjectsTreeView = new QTreeWidget(this);
    ObjectsTreeView->setObjectName("ObjectsTreeView");
    ObjectsTreeView->setHeaderHidden(true);
    ObjectsTreeView->setIndentation(19);
    ObjectsTreeView->setRootIsDecorated(false);
    ObjectsTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The tree's viewport receives the mouse events over the items, so the filter sits there. It
    // makes the list answer a double click and a context menu just as the header does.
    ObjectsTreeView->viewport()->installEventFilter(this);
    layout->addWidget(ObjectsTreeView, 1);
    FillItems();
}

bool TMURPivotDimPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ObjectsTreeView->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            Header->DoubleClicked();
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            Header->PopupAt(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TMURPivotDimPane::mouseDoubleClickEvent(QMouseEvent* event)
{
    (void)event;
    Header->DoubleClicked();
}

void TMURPivotDimPane::contextMenuEvent(QContextMenuEvent* event)
{
    Header->PopupAt(event->globalPos());
}

// Shows at most five rows. Up to five items are listed in full; from six on only the first two, a
// gap mark and the last two: with six items these are 0, 1, 4 and 5.
void TMURPivotDimPane::FillItems()
{
    ObjectsTreeView->clear();
    const int count = Par_.GetCount();
    auto add = [this](const QString& text) { ObjectsTreeView->addTopLevelItem(new QTreeWidgetItem({text})); };
    if (count < 6) {
        for (int i = 0; i < count; ++i)
            add(Q(Par_.GetItemLabelAt(i)));
        return;
    }
    add(Q(Par_.GetItemLabelAt(0)));
    add(Q(Par_.GetItemLabelAt(1)));
    add("[...]");
    add(Q(Par_.GetItemLabelAt(count - 2)));
    add(Q(Par_.GetItemLabelAt(count - 1)));
}

// A parameter can be dragged when it is pivotable or not placed in the table yet. Otherwise the
// list is greyed and the header locked, so a non-pivotable parameter cannot be placed a second
// time. PlacedCount must be current, which UpdateDims takes care of.
void TMURPivotDimPane::UpdateState()
{
    const bool free = Par_.IsPivotable() || PlacedCount == 0;
    QPalette palette = ObjectsTreeView->palette();
    palette.setColor(QPalette::Base, free ? QApplication::palette().color(QPalette::Base)
                                          : QApplication::palette().color(QPalette::Mid));
    ObjectsTreeView->setPalette(palette);
    Header->Draggable = free;
}

// ---- Toolbox ------------------------------------------------------------------------------

QRect& TMURPivotToolboxForm::RememberedBounds()
{
    static QRect bounds;
    return bounds;
}

bool& TMURPivotToolboxForm::FirstShow()
{
    static bool first = true;
    return first;
}

TMURPivotToolboxForm::TMURPivotToolboxForm(QWidget* owner) : TQORDialogForm(owner)
{
    setObjectName("PivotToolboxForm");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumHeight(ToolboxMinHeight);
    setModal(false);
    SetHelpKeyword("TableEditPivot");
    // Hidden through its action: the button follows the action's state.
    CancelAction->setVisible(false);
}

TMURPivotToolboxForm::~TMURPivotToolboxForm() = default;

void TMURPivotToolboxForm::SetTexts()
{
    TQORDialogForm::SetTexts();
    setWindowTitle(Q(Tr("<PLK>Parametry<ENU>Parameters")));
}

void TMURPivotToolboxForm::LanguageChanged()
{
    TQORDialogForm::LanguageChanged();
    UpdateDims();
}

// Position and parList must not be null and must stay valid while the form lives, since both are
// kept and used later; position is also written. The table may be null. WireHeader has to be set
// before the call to reach the headers. Panes are appended, so Rebuild empties Panes_ before
// calling this again.
void TMURPivotToolboxForm::Build(TMURRepWindow_Form* window, TMURRepElemTable* table, int* position,
                                 TMURParList* parList)
{
    Window_ = window;
    Table_ = table;
    Position_ = position;
    ParList_ = parList;
    // The position may come from a longer list: 5 with three parameters becomes 2, and with an
    // empty list 0.
    if (*Position_ > ParList_->Count() - 1)
        *Position_ = std::max(0, ParList_->Count() - 1);
    setUpdatesEnabled(false);
    int number = 0;
    for (int i = 0; i < ParList_->Count(); ++i) {
        TMURPar* par = ParList_->GetPar(i);
        // Inactive parameters get no pane, so an index into ParList_ is not an index into Panes_.
        // Position_ is always one into ParList_.
        if (par->Inactive)
            continue;
        auto* pane = new TMURPivotDimPane(MainPanel, Table_, *par);
        pane->setGeometry(0, HeaderHeight * number + 8, MainPanel->width(), HeaderHeight);
        if (WireHeader)
            WireHeader(*pane->Header);
        // Set after WireHeader, so the toolbox's own click handler replaces one assigned there.
        pane->Header->OnClick = [this](TMURPivotHeaderPanel& header) { HeaderClick(header); };
        pane->show();
        Panes_.push_back(pane);
        ++number;
    }
    setMinimumWidth(213);
    ArrangePanes();
    UpdateDims();
    setUpdatesEnabled(true);
    PlaceOnScreen();
}

// Opens the pane of the parameter at Position_ and reduces the others to their header, then fits
// the window. The layout object is kept from call to call and only its contents are renewed.
void TMURPivotToolboxForm::ArrangePanes()
{
    if (!MainPanel->layout()) {
        auto* layout = new QVBoxLayout(MainPanel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    auto* layout = static_cast<QVBoxLayout*>(MainPanel->layout());
    // Room for every header, also after a pane was dropped.
    MainPanel->setMinimumHeight(HeaderHeight * static_cast<int>(Panes_.size()) + 64);
    // This deletes the layout items only; the pane widgets belong to MainPanel and are added again
    // below.
    while (layout->count())
        delete layout->takeAt(0);
    const TMURPar* current = *Position_ >= 0 && *Position_ < ParList_->Count() ? ParList_->GetPar(*Position_) : nullptr;
    for (TMURPivotDimPane* pane : Panes_) {
        const bool open = &pane->Par() == current;
        pane->ObjectsTreeView->setVisible(open);
        pane->setFixedHeight(open ? QWIDGETSIZE_MAX : HeaderHeight);
        // The call above fixes the minimum as well as the maximum height, so the open pane gets a
        // normal minimum back; with its maximum lifted it can take the spare space.
        if (open) {
            pane->setMinimumHeight(HeaderHeight);
            pane->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        layout->addWidget(pane, open ? 1 : 0);
    }
    if (!current)
        layout->addStretch(1);
    FitHeight();
}

QWidget* TMURPivotToolboxForm::MainWindow() const
{
    if (QWidget* main = GetMainMDIForm())
        return main;
    return Window_ ? Window_->window() : nullptr;
}

QScreen* TMURPivotToolboxForm::PlacementScreen() const
{
    const QWidget* main = MainWindow();
    return main ? main->screen() : screen();
}

// Computes the smallest height and the one that shows the open list in full, both cut to the
// screen. With four panes, five rows of 18, a tree frame of 1, no margins and a button row of 40,
// the least is 88 + 64 + 40 = 192 and the full 88 + 92 + 40 = 220.
TMURPivotToolboxForm::THeights TMURPivotToolboxForm::Heights() const
{
    int list = 0;
    for (const TMURPivotDimPane* pane : Panes_)
        if (!pane->ObjectsTreeView->isHidden()) {
            const QTreeWidget* tree = pane->ObjectsTreeView;
            list = 2 * tree->frameWidth();
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                list += std::max(0, tree->sizeHintForRow(i));
        }
    const QMargins margins = MainPanel->contentsMargins();
    const int buttons = ButtonPanel->minimumHeight(); // the OK row's height is fixed
    const int least = std::max(ToolboxMinHeight, MainPanel->minimumHeight() + buttons);
    const int full = std::max(
        least, margins.top() + HeaderHeight * static_cast<int>(Panes_.size()) + list + margins.bottom() + buttons);
    // The window's frame and the margins above and below it stay on the screen as well.
    const QScreen* screen = PlacementScreen();
    if (!screen)
        return {least, full};
    // On an area 1040 high with 30 pixels of window frame, 1040 - 30 - 20 = 990 remain for the
    // contents.
    const int room = screen->availableGeometry().height() - (frameGeometry().height() - height()) - 2 * EdgeGap;
    return {std::min(least, room), std::min(full, room)};
}

// Moves the rectangle without resizing it. Bottom is checked before top and right before left, so
// when it does not fit, the top left corner wins. A height of 220 at top 900 in an area from 0 to
// 1039 moves to 1040 - 220 - 10 = 810.
QRect TMURPivotToolboxForm::KeptOnScreen(QRect r) const
{
    const QScreen* screen = PlacementScreen();
    if (!screen)
        return r;
    const QRect area = screen->availableGeometry();
    if (r.bottom() > area.bottom())
        r.moveTop(area.top() + area.height() - r.height() - EdgeGap);
    if (r.top() < area.top())
        r.moveTop(area.top() + EdgeGap);
    if (r.right() > area.right())
        r.moveLeft(area.left() + area.width() - r.width() - EdgeGap);
    if (r.left() < area.left())
        r.moveLeft(area.left() + EdgeGap);
    return r;
}

void TMURPivotToolboxForm::FitHeight()
{
    const THeights heights = Heights();
    // The minimum goes first, because an old, larger minimum would keep the window from shrinking
    // to the new height.
    setMinimumHeight(heights.Least);
    QRect r = geometry();
    r.setHeight(heights.Full);
    setGeometry(KeptOnScreen(r));
}

// Refreshes every pane after a change of the table or the language. Placement is counted by class
// over the three lists, not by object, so another parameter of the same class counts as placed
// too.
void TMURPivotToolboxForm::UpdateDims()
{
    if (!Table_)
        return;
    for (TMURPivotDimPane* pane : Panes_) {
        pane->Header->Refresh();
        pane->FillItems();
        pane->PlacedCount = 0;
        for (TMURParList* list : {&Table_->ColParams(), &Table_->RowParams(), &Table_->LayerParams()})
            for (int i = 0; i < list->Count(); ++i)
                if (&list->GetPar(i)->ClassType() == &pane->Par().ClassType())
                    ++pane->PlacedCount;
        pane->UpdateState();
    }
}

void TMURPivotToolboxForm::HeaderClick(TMURPivotHeaderPanel& header)
{
    const int index = ParList_->IndexOf(&header.Par());
    if (index < 0 || index == *Position_)
        return;
    *Position_ = index;
    ArrangePanes();
    update();
}

// Opens the new parameter's pane: the position is moved to it before the rebuild. A parameter that
// is not in the list leaves the position as it was.
void TMURPivotToolboxForm::ParAdded(TMURPar& par)
{
    const int index = ParList_->IndexOf(&par);
    if (index >= 0)
        *Position_ = index;
    Rebuild();
}

// To be called while the parameter is still in ParList_: the last index after the removal is Count
// - 2, so with four parameters position 3 becomes 2. Taking the pane out of Panes_ at once keeps
// the idle handler from asking a parameter that is about to go.
void TMURPivotToolboxForm::RemovePar(TMURPar& par)
{
    auto it = std::find_if(Panes_.begin(), Panes_.end(), [&](TMURPivotDimPane* p) { return &p->Par() == &par; });
    if (it != Panes_.end()) {
        // Later: the request may come from the pane's own header menu.
        (*it)->hide();
        (*it)->deleteLater();
        Panes_.erase(it);
    }
    *Position_ = std::clamp(*Position_, 0, std::max(0, ParList_->Count() - 2));
}

void TMURPivotToolboxForm::Rebuild()
{
    for (TMURPivotDimPane* pane : Panes_) {
        pane->hide();
        pane->deleteLater();
    }
    Panes_.clear();
    // Build ends in PlaceOnScreen, which reads these bounds, so the window stays where the user
    // has it.
    RememberedBounds() = geometry();
    Build(Window_, Table_, Position_, ParList_);
}

void TMURPivotToolboxForm::PlaceOnScreen()
{
    const THeights heights = Heights();
    setMinimumHeight(heights.Least);
    // The first time, the toolbox goes to the lower right corner of the main form, 10 pixels
    // inside: with the right edge at 1919 and a width of 213, x becomes 1696. Later the remembered
    // place and width are used, but the height is always computed anew from the current panes.
    if (FirstShow() || RememberedBounds().isEmpty()) {
        FirstShow() = false;
        resize(width(), heights.Full);
        if (const QWidget* main = MainWindow()) {
            const QRect m = main->frameGeometry();
            move(m.right() - width() - EdgeGap, m.bottom() - height() - EdgeGap);
        }
    } else {
        QRect r = RememberedBounds();
        r.setHeight(heights.Full);
        setGeometry(r);
    }
    setGeometry(KeptOnScreen(geometry()));
}

// Ties the toolbox to its table: it closes as soon as another element or another sub-window
// becomes current. While it stays open, the panes' free or locked state is worked out again, but
// PlacedCount is not recounted here.
void TMURPivotToolboxForm::ApplicationEventsIdle()
{
    TQORDialogForm::ApplicationEventsIdle();
    if (Closed_)
        return;
    bool current = Window_ && Table_ && Window_->GetCurrentElement() == Table_;
    if (current) {
        // The active sub-window is none while the toolbox has the focus: the current one counts.
        if (TQORAppMDIForm* main = GetMainMDIForm())
            current = main->MDIArea()->currentSubWindow() == Window_->SubWindow();
    }
    if (!current) {
        close();
        return;
    }
    for (TMURPivotDimPane* pane : Panes_)
        pane->UpdateState();
}

// OK goes through close, so that closeEvent runs, keeps the bounds and tells the owner.
void TMURPivotToolboxForm::accept()
{
    close();
}

void TMURPivotToolboxForm::keyPressEvent(QKeyEvent* event)
{
    // The dialog's Esc would reject it: that hides and frees the window without a close
    // event, leaving the table pane in the mode with no toolbox to end it.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    TQORDialogForm::keyPressEvent(event);
}

void TMURPivotToolboxForm::closeEvent(QCloseEvent* event)
{
    RememberedBounds() = geometry();
    TQORDialogForm::closeEvent(event);
    if (!event->isAccepted() || Closed_)
        return;
    // Set before the callback, so that a further close event, even one caused by the callback,
    // does not notify the owner twice.
    Closed_ = true;
    if (OnToolboxClosed)
        OnToolboxClosed();
}
