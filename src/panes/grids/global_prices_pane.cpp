/*
 * Lets the user pick a press title in a tree and edit its prices in the frame beside it. The tree
 * nodes carry pointers to the survey's titles, and a change of the current node passes that title
 * on to the prices frame. A load rebuilds the tree, so the chosen title is remembered before it
 * and looked up again after it. A caller can preset the title for the next pane through a static
 * slot, which the first load empties.
 */
#include "panes/grids/global_prices_pane.h"

#include "datakit/media/press.h"
#include "framework/gui/controls.h"
#include "framework/lang.h"
#include "panes/grids/prices_frame.h"
#include "panes/last_layouts.h"
#include "parameters/press_pars.h"
#include "parameters/prices.h"

#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

QOR_PANE_CLASS_IMPL(TMURParPaneGlobalPrices_Pane, TMURLastParDlgLayout)


TMURParPaneGlobalPrices_Pane::TMURParPaneGlobalPrices_Pane(QWidget* owner, TMURRWObject& object)
    : TMURRWObjectPanel_Frame(owner, object)
{
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName("Splitter");
    Titles_TreeView = new QTreeWidget(Splitter);
    Titles_TreeView->setObjectName("Titles_TreeView");
    Titles_TreeView->setHeaderHidden(true);
    // The frame is made for the same object as this pane, so both work on one set of prices. The
    // cast relies on the frame's own pane class creating that type.
    PricesFrame = static_cast<TMURPanePrices_Frame*>(TMURPanePrices_Frame::PaneClass().Create(Splitter, object));
    Splitter->addWidget(Titles_TreeView);
    Splitter->addWidget(PricesFrame);
    // Extra width goes to the prices, not to the tree.
    Splitter->setStretchFactor(1, 1);
    // A title chosen in the tree shows its prices with none selected: the focus stays in the tree.
    connect(Titles_TreeView, &QTreeWidget::currentItemChanged, this,
            [this] { PricesFrame->SetTitle(SelectedTitle(), -1); });
}

// One slot shared by all panes, returned by reference so that callers can assign to it. It has to
// be set before the pane is created, because creation already loads and uses it up. The title is
// not owned.
TMUZPressTitle*& TMURParPaneGlobalPrices_Pane::OpeningTitle()
{
    static TMUZPressTitle* title = nullptr;
    return title;
}

void TMURParPaneGlobalPrices_Pane::PaneCreate()
{
    TMURRWObjectPanel_Frame::PaneCreate();
    PaneLayout->addWidget(Splitter, 1);
    // The object dialog shows a pane of a plain object as it was made.
    LoadFromObject();
}

// Walks the press depth first. A node is handed to keep before its children are added, so keep
// must not expect the subtree to be there.
void MURFillPressTitlesTree(QTreeWidget& tree, const TMUZPress& press,
                            const std::function<void(QTreeWidgetItem&, TMUZPressTitle&)>& keep)
{
    // The modules as folders, the titles below them, in the survey's order.
    std::function<void(const TMUZDataObject&, QTreeWidgetItem*)> add = [&](const TMUZDataObject& node,
                                                                           QTreeWidgetItem* parent) {
        const TMUZDataObjectList* children = node.Children();
        if (!children)
            return;
        for (int i = 0; i < children->Count(); ++i) {
            // A child that is no data object is left out together with all that lies below it.
            auto* child = dynamic_cast<TMUZDataObject*>(children->GetItem(i));
            if (!child)
                continue;
            const QString text = QString::fromStdString(Tr(child->GetName()));
            QTreeWidgetItem* item = parent ? new QTreeWidgetItem(parent, QStringList(text))
                                           : new QTreeWidgetItem(&tree, QStringList(text));
            if (auto* title = dynamic_cast<TMUZPressTitle*>(child))
                keep(*item, *title);
            add(*child, item);
        }
    };
    // The root gets no node of its own: with a null parent its children become the top level of
    // the tree.
    add(press.PressRoot(), nullptr);
    tree.expandAll();
}

// Attaches the title to its node, where SelectedTitle and SelectTitle look for it; folders carry
// no title. A survey without a press leaves the tree empty.
void TMURParPaneGlobalPrices_Pane::FillTitles()
{
    Titles_TreeView->clear();
    if (TMUZPress* press = GetSurveyPress(Object().Survey()))
        MURFillPressTitlesTree(*Titles_TreeView, *press,
                               [this](QTreeWidgetItem& item, TMUZPressTitle& title) { SetItemObject(&item, &title); });
}

void TMURParPaneGlobalPrices_Pane::LoadFromObject()
{
    // Must be read before FillTitles, which deletes the nodes that hold the choice. An opening
    // title wins over it and is cleared at once, so later loads keep what the user has chosen
    // since.
    TMUZPressTitle* chosen = SelectedTitle();
    if (OpeningTitle()) {
        chosen = OpeningTitle();
        OpeningTitle() = nullptr;
    }
    TMURRWObjectPanel_Frame::LoadFromObject();
    FillTitles();
    PricesFrame->LoadFromObject();
    SelectTitle(chosen);
}

// Null when no node is current or when it is a folder.
TMUZPressTitle* TMURParPaneGlobalPrices_Pane::SelectedTitle() const
{
    QTreeWidgetItem* item = Titles_TreeView->currentItem();
    return item ? dynamic_cast<TMUZPressTitle*>(ItemObject(item)) : nullptr;
}

// With null, or with a title that is not in the tree, the current node stays as it is and its
// title, if it has one, is shown.
void TMURParPaneGlobalPrices_Pane::SelectTitle(TMUZPressTitle* title)
{
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItemIterator it(Titles_TreeView); *it && title; ++it)
        if (ItemObject(*it) == title) {
            found = *it;
            break;
        }
    if (found)
        Titles_TreeView->setCurrentItem(found);
    // Needed even after setCurrentItem, which signals nothing if the node was already current.
    // Unlike the tree's handler it leaves the second argument at its default and does not ask for
    // no selection.
    PricesFrame->SetTitle(SelectedTitle());
}
