/*
 * Shows the main window's children in a two-column list and acts on the selected one or on all
 * listed ones. FillList rebuilds the tree and Rows_ together, so that a row number finds its
 * window, and the save and close commands call it again afterwards. Selecting a row activates that
 * window at once, except while the list is being filled. Windows can disappear while the dialog is
 * open, so the rows hold guarded pointers and are checked against the main window's current
 * children.
 */
#include "framework/gui/child_mdi_list.h"

#include "framework/lang.h"
#include "framework/gui/app_mdi_form.h"
#include "framework/gui/child_mdi.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString T(const char* text) { return QString::fromStdString(Tr(text)); }

// The children of the main window in its order (the main window's own when it is no MDI form:
// none).
QList<TQORChildMDIForm*> Children()
{
    TQORAppMDIForm* main = GetMainMDIForm();
    return main ? main->MDIChildren() : QList<TQORChildMDIForm*>();
}

} // namespace

TQORChildMDIListForm::TQORChildMDIListForm(QWidget* owner, int mode) : TQORDialogForm(owner), Mode_(mode)
{
    setObjectName("QORChildMDIListForm");
    SetHelpKeyword("WindowList");
    resize(480, 300);
    auto* layout = new QHBoxLayout(MainPanel);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* listPanel = new QFrame(MainPanel);
    listPanel->setObjectName("ListPanel");
    auto* listLayout = new QVBoxLayout(listPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);
    ListLabel = new QLabel(listPanel);
    ListLabel->setObjectName("ListLabel");
    WindowsListView = new QTreeWidget(listPanel);
    WindowsListView->setObjectName("WindowsListView");
    WindowsListView->setColumnCount(2);
    WindowsListView->setRootIsDecorated(false);
    WindowsListView->setSelectionMode(QAbstractItemView::SingleSelection);
    WindowsListView->header()->setStretchLastSection(false);
    WindowsListView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListLabel->setBuddy(WindowsListView);
    listLayout->addWidget(ListLabel);
    listLayout->addWidget(WindowsListView, 1);
    layout->addWidget(listPanel, 1);

    auto* buttonPanel = new QFrame(MainPanel);
    buttonPanel->setObjectName("ListButtonPanel");
    auto* buttons = new QVBoxLayout(buttonPanel);
    buttons->setContentsMargins(4, 0, 0, 0);
    // Makes a button, appends it to the column and connects it, so the order of the calls below is
    // the order on screen. Auto-default is off so that Enter does not press whichever button has
    // the focus.
    auto button = [&](const char* name, void (TQORChildMDIListForm::*handler)()) {
        auto* b = new QPushButton(buttonPanel);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    GotoButton = button("GotoButton", &TQORChildMDIListForm::Goto);
    ActivateButton = button("ActivateButton", &TQORChildMDIListForm::ActivateSelected);
    SaveButton = button("SaveButton", &TQORChildMDIListForm::SaveSelected);
    SaveAllButton = button("SaveAllButton", &TQORChildMDIListForm::SaveAll);
    CloseButton = button("CloseButton", &TQORChildMDIListForm::CloseSelected);
    CloseAllButton = button("CloseAllButton", &TQORChildMDIListForm::CloseAll);
    buttons->addStretch(1);
    layout->addWidget(buttonPanel);

    connect(WindowsListView, &QTreeWidget::currentItemChanged, this, [this] {
        // Clearing and refilling the tree also change the current item; without this test a refill
        // would activate windows by itself.
        if (Filling_)
            return;
        if (TQORChildMDIForm* child = SelectedWindow())
            child->ActivateWindow();
        UpdateButtons();
    });
    connect(WindowsListView, &QTreeWidget::itemDoubleClicked, this, [this] { Goto(); });
}

void TQORChildMDIListForm::SetTexts()
{
    TQORDialogForm::SetTexts();
    setWindowTitle(T("<PLK>Lista okien<ENU>Window list"));
    ListLabel->setText(T("<PLK>&Otwarte okna<ENU>&Opened windows"));
    WindowsListView->setHeaderLabels({T("<PLK>Nazwa okna<ENU>Window name"), T("<PLK>Status<ENU>Status")});
    GotoButton->setText(T("<PLK>&Przejdź do<ENU>&Go to"));
    ActivateButton->setText(T("<PLK>&Aktywuj<ENU>&Activate"));
    SaveButton->setText(T("<PLK>&Zapisz<ENU>&Save"));
    SaveAllButton->setText(T("<PLK>&Wszystkie<ENU>Save a&ll"));
    CloseButton->setText(T("<PLK>Za&mknij<ENU>&Close"));
    CloseAllButton->setText(T("<PLK>Wszys&tkie<ENU>Clos&e all"));
}

void TQORChildMDIListForm::FirstIdle()
{
    TQORDialogForm::FirstIdle();
    // The first filling waits for the first idle step and starts with the top row selected.
    FillList(0);
}

void TQORChildMDIListForm::FillList(int row)
{
    // Holds back the selection handler until the tree and Rows_ agree again.
    Filling_ = true;
    WindowsListView->clear();
    Rows_.clear();
    for (TQORChildMDIForm* child : Children()) {
        const bool isFile = dynamic_cast<TQORChildFileForm*>(child) != nullptr;
        const bool modified = IsModifiedFileWindow(child);
        // A skipped window gets neither an item nor an entry in Rows_, which keeps both in step.
        // An unmodified file window, for example, is listed in modes 0 and 1 but not in mode 2.
        if ((Mode_ == 1 && !isFile) || (Mode_ == 2 && !modified))
            continue;
        auto* item = new QTreeWidgetItem(WindowsListView);
        item->setText(0, child->windowTitle());
        item->setText(1, modified ? T("<PLK>(zmieniony)<ENU>(modified)") : QString());
        Rows_.append(child);
    }
    const int count = WindowsListView->topLevelItemCount();
    // The row is limited to the last one: row 5 in a list of 3 selects index 2. Row -1 finds no
    // item and leaves nothing selected.
    if (count > 0)
        WindowsListView->setCurrentItem(WindowsListView->topLevelItem(std::min(row, count - 1)));
    Filling_ = false;
    // Called directly, because the selection handler that normally does it was held back.
    UpdateButtons();
}

int TQORChildMDIListForm::SelectedRow() const
{
    QTreeWidgetItem* item = WindowsListView->currentItem();
    // Gives -1 when no row is current.
    return item ? WindowsListView->indexOfTopLevelItem(item) : -1;
}

TQORChildMDIForm* TQORChildMDIListForm::SelectedWindow() const
{
    QTreeWidgetItem* item = WindowsListView->currentItem();
    if (!item)
        return nullptr;
    TQORChildMDIForm* child = RowWindow(item);
    if (!child)
        return nullptr;
    // The window may have gone meanwhile.
    return Children().contains(child) ? child : nullptr;
}

TQORChildMDIForm* TQORChildMDIListForm::RowWindow(const QTreeWidgetItem* item) const
{
    // The cast is needed because indexOfTopLevelItem takes a non-const pointer; the item is not
    // changed.
    const int row = item ? WindowsListView->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
    // A row outside Rows_ gives null, as does a window deleted since the list was filled, because
    // its QPointer has cleared itself.
    return row >= 0 && row < Rows_.size() ? Rows_[row].data() : nullptr;
}

void TQORChildMDIListForm::UpdateButtons()
{
    TQORChildMDIForm* selected = SelectedWindow();
    // The pointer serves as a condition here: a null selection disables the button.
    GotoButton->setEnabled(selected);
    ActivateButton->setEnabled(selected);
    CloseButton->setEnabled(selected);
    CloseAllButton->setEnabled(selected);
    SaveButton->setEnabled(selected && IsModifiedFileWindow(selected));
    // Depends on the main window's modified files and not on the selection, so it can be enabled
    // with no row selected.
    SaveAllButton->setEnabled(CountModifiedFileWindows() > 0);
}

void TQORChildMDIListForm::ActivateSelected()
{
    if (TQORChildMDIForm* child = SelectedWindow())
        child->ActivateWindow();
}

void TQORChildMDIListForm::Goto()
{
    TQORChildMDIForm* child = SelectedWindow();
    if (!child)
        return;
    // The window is brought forward before accept() ends the dialog. Double-clicking a row takes
    // the same path.
    child->ActivateWindow();
    accept();
}

void TQORChildMDIListForm::SaveSelected()
{
    // Remembered because FillList discards the items. In mode 2 a saved window drops out of the
    // list: after saving row 1 of 3, the window that was row 2 becomes row 1 and is selected.
    const int row = SelectedRow();
    if (auto* file = dynamic_cast<TQORChildFileForm*>(SelectedWindow()); file && file->GetModified())
        file->FileSaveAction->trigger();
    FillList(row);
}

void TQORChildMDIListForm::SaveAll()
{
    const int row = SelectedRow();
    // The windows are collected before the first save, so the loop does not depend on the tree
    // while saving may show dialogs.
    QList<TQORChildMDIForm*> listed;
    for (int i = 0; i < WindowsListView->topLevelItemCount(); ++i)
        listed.append(RowWindow(WindowsListView->topLevelItem(i)));
    for (TQORChildMDIForm* child : listed) {
        auto* file = dynamic_cast<TQORChildFileForm*>(child);
        if (!file || !Children().contains(child) || !file->GetModified())
            continue;
        file->FileSaveAction->trigger();
        // Still modified means that the save failed or was cancelled; the remaining windows are
        // then left alone.
        if (file->GetModified())
            break;
    }
    FillList(row);
}

void TQORChildMDIListForm::CloseSelected()
{
    // Taken before closing, so that the selection lands on the window that moves up into this
    // place.
    const int row = SelectedRow();
    if (TQORChildMDIForm* child = SelectedWindow())
        child->CloseWindow();
    // Lets events caused by the closing run before the dialog takes the focus back and reads the
    // children again.
    QApplication::processEvents();
    activateWindow();
    // With nothing selected the row is -1 and is raised to 0, the first row.
    FillList(std::max(row, 0));
}

void TQORChildMDIListForm::CloseAll()
{
    // Guarded pointers, since closing one window frees it and may take others along; such entries
    // turn null and are skipped.
    QList<QPointer<TQORChildMDIForm>> listed;
    for (int i = 0; i < WindowsListView->topLevelItemCount(); ++i)
        listed.append(RowWindow(WindowsListView->topLevelItem(i)));
    for (const QPointer<TQORChildMDIForm>& child : listed) {
        if (!child || !Children().contains(child.data()))
            continue;
        // The number of children shows whether the window went: 4 before and 3 after lets the loop
        // go on, while 4 and 4 means that its close query was refused, and the rest stay open.
        const qsizetype before = Children().size();
        child->CloseWindow();
        QApplication::processEvents();
        if (Children().size() == before)
            break; // the window refused to close
    }
    activateWindow();
    FillList(0);
}
