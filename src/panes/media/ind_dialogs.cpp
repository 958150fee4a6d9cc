/*
 * Implements two dialogs that collect the parameters of a press indicator, each with a second way
 * to close with OK beside the accept action. Both ways end in an accepted result, so the caller
 * must read Merge() afterwards to tell them apart. The range form builds on the inherited
 * validation and stored code list. The response form flattens a tree of data objects into one list
 * and reads the choice back from the selected nodes.
 */
#include "panes/media/ind_dialogs.h"

#include "datakit/data_objects.h"
#include "datakit/responses.h"
#include "framework/gui/controls.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <functional>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A push button for the action on the dialog's button row, right after OK.
QPushButton* AddButtonAfterAccept(TQORDialogForm& dialog, QAction* action, const char* name)
{
    auto* button = new QPushButton(dialog.ButtonPanel);
    button->setObjectName(name);
    button->setFixedSize(dialog.AcceptButton->size());
    // An auto-default button would become the default one when focused and take over the Enter
    // key.
    button->setAutoDefault(false);
    // The accept button sits in a layout nested in the row, so the search goes one level down.
    // indexOf gives -1 for a nested layout that does not hold the button, and such layouts are
    // passed over.
    if (auto* row = qobject_cast<QBoxLayout*>(dialog.AcceptButton->parentWidget()->layout()))
        for (int i = 0; i < row->count(); ++i)
            if (auto* inner = qobject_cast<QBoxLayout*>(row->itemAt(i)->layout()))
                if (int at = inner->indexOf(dialog.AcceptButton); at >= 0)
                    inner->insertWidget(at + 1, button);
    BindPushButton(button, action);
    return button;
}

QAction* NewAction(QWidget& dialog, const char* name)
{
    auto* action = new QAction(&dialog);
    action->setObjectName(name);
    // Added to the dialog itself, so that a shortcut set on the action works while the dialog is
    // active. The dialog is also the action's parent and deletes it.
    dialog.addAction(action);
    return action;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Value ranges with Merge and Separate

TMURWinSelRangeExForm::TMURWinSelRangeExForm(QWidget* owner, const TMUVCodeList* availableCodes)
    : TMURWinSelRangeForm(owner, availableCodes, nullptr, true, false)
{
    setObjectName("MURWinSelRangeExForm");
    SeparateAction = NewAction(*this, "SeparateAction");
    SeparateButton = AddButtonAfterAccept(*this, SeparateAction, "SeparateButton");
    SetHelpKeyword("RangeSelEx");
    connect(SeparateAction, &QAction::triggered, this, [this] { Separate(); });
    // Separate is offered exactly when OK is: while the typed text reads.
    auto follow = [this] { SeparateAction->setEnabled(AcceptAction->isEnabled()); };
    // The changed signal also comes for a new text or tooltip; copying the enabled state again
    // then does no harm. The direct call after it sets the state at the start, before any change.
    connect(AcceptAction, &QAction::changed, this, follow);
    follow();
}

void TMURWinSelRangeExForm::SetTexts()
{
    TMURWinSelRangeForm::SetTexts();
    AcceptAction->setText(Q(Tr("<PLK>Łąc&z<ENU>&Merge")));
    SeparateAction->setText(Q(Tr("<PLK>&Dziel<ENU>S&eparate")));
}

void TMURWinSelRangeExForm::accept()
{
    // Set before the inherited accept, so the flag is already right when the dialog closes.
    Merge_ = true;
    TMURWinSelRangeForm::accept();
}

void TMURWinSelRangeExForm::Separate()
{
    if (!Validate(true))
        return;
    Merge_ = false;
    // Calls QDialog's accept directly, because this class's own accept would set the flag back to
    // Merge.
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------
// Responses

TMURWinSelResponseForm::TMURWinSelResponseForm(QWidget* owner, TMUZSimpleDataObject* source)
    : TQORDialogForm(owner), Source_(source)
{
    setObjectName("MURWinSelResponseForm");
    auto* layout = new QVBoxLayout(MainPanel);
    layout->setContentsMargins(4, 4, 4, 4);
    ResponseLabel = new QLabel(MainPanel);
    ResponseLabel->setObjectName("ResponseLabel");
    ResponseVirtualTreeView = new QTreeWidget(MainPanel);
    ResponseVirtualTreeView->setObjectName("ResponseVirtualTreeView");
    ResponseVirtualTreeView->setHeaderHidden(true);
    ResponseVirtualTreeView->setRootIsDecorated(false);
    ResponseVirtualTreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ResponseVirtualTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ResponseLabel->setBuddy(ResponseVirtualTreeView);
    layout->addWidget(ResponseLabel);
    layout->addWidget(ResponseVirtualTreeView, 1);

    SeparateAction = NewAction(*this, "SeparateAction");
    SeparateButton = AddButtonAfterAccept(*this, SeparateAction, "SeparateButton");
    SetHelpKeyword("ResponseSel");
    resize(320, 360);

    // Removes every connection from the accept action's trigger to this dialog, so that the
    // handler below is the only one and sets the flag before closing. It has to come before the
    // new connect, or it would remove that one too.
    disconnect(AcceptAction, &QAction::triggered, this, nullptr);
    connect(AcceptAction, &QAction::triggered, this, [this] {
        Merge_ = true;
        accept();
    });
    connect(SeparateAction, &QAction::triggered, this, [this] {
        Merge_ = false;
        accept();
    });
    // Connected before the tree is filled; FillResponses still updates the actions itself at its
    // end, which also covers a source without responses.
    connect(ResponseVirtualTreeView, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    FillResponses();
}

void TMURWinSelResponseForm::SetTexts()
{
    TQORDialogForm::SetTexts();
    setWindowTitle(Q(Tr("<PLK>Wybór odpowiedzi<ENU>Select responses")));
    ResponseLabel->setText(Q(Tr("<PLK>&Odpowiedzi<ENU>&Responses")));
    AcceptAction->setText(Q(Tr("<PLK>Łąc&z<ENU>&Merge")));
    SeparateAction->setText(Q(Tr("<PLK>&Dziel<ENU>S&eparate")));
    // The nodes keep their responses, so after a language switch the names are read again without
    // rebuilding the tree or losing the selection.
    for (QTreeWidgetItemIterator it(ResponseVirtualTreeView); *it; ++it)
        if (auto* response = dynamic_cast<TMUZResponse*>(ItemObject(*it)))
            (*it)->setText(0, Q(response->GetName()));
}

void TMURWinSelResponseForm::FillResponses()
{
    ResponseVirtualTreeView->setUpdatesEnabled(false);
    ResponseVirtualTreeView->clear();
    // Walks the source depth first and adds each response as a top-level node, so nested groups
    // come out as one flat list in source order. A response ends its branch: nothing below it is
    // listed. A source that is itself a response gives one node. The lambda is held in a
    // std::function so that it can call itself.
    std::function<void(TMUZSimpleDataObject*)> add = [&](TMUZSimpleDataObject* object) {
        if (auto* response = dynamic_cast<TMUZResponse*>(object)) {
            auto* node = new QTreeWidgetItem(ResponseVirtualTreeView, QStringList(Q(response->GetName())));
            SetItemObject(node, response);
            return;
        }
        if (auto* data = dynamic_cast<TMUZDataObject*>(object))
            if (const TMUZDataObjectList* children = data->Children())
                for (int i = 0; i < children->Count(); ++i)
                    add(children->Item(i));
    };
    if (Source_)
        add(Source_);
    ResponseVirtualTreeView->setUpdatesEnabled(true);
    // Without any response there is no first node, nothing is selected, and both actions end up
    // disabled.
    if (QTreeWidgetItem* first = ResponseVirtualTreeView->topLevelItem(0)) {
        ResponseVirtualTreeView->setCurrentItem(first);
        first->setSelected(true);
    }
    UpdateActions();
}

void TMURWinSelResponseForm::showEvent(QShowEvent* event)
{
    TQORDialogForm::showEvent(event);
    ResponseVirtualTreeView->setFocus();
}

void TMURWinSelResponseForm::UpdateActions()
{
    const bool any = !ResponseVirtualTreeView->selectedItems().isEmpty();
    AcceptAction->setEnabled(any);
    SeparateAction->setEnabled(any);
}

std::vector<TMUZResponse*> TMURWinSelResponseForm::SelectedResponses() const
{
    std::vector<TMUZResponse*> responses;
    // The iterator goes through the nodes from top to bottom, whereas selectedItems() promises no
    // such order.
    for (QTreeWidgetItemIterator it(ResponseVirtualTreeView, QTreeWidgetItemIterator::Selected); *it; ++it)
        if (auto* response = dynamic_cast<TMUZResponse*>(ItemObject(*it)))
            responses.push_back(response);
    return responses;
}
