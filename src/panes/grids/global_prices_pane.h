#pragma once
// The pane of the survey's global price lists as a whole: the survey's press titles in a tree
// beside the price editor of the title chosen in it.
#include "panes/pane_frames.h"

#include <functional>

class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TMUZPress;
class TMURPanePrices_Frame;
class TMUZPressTitle;

class TMURParPaneGlobalPrices_Pane : public TMURRWObjectPanel_Frame {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPaneGlobalPrices_Pane)
public:
    TMURParPaneGlobalPrices_Pane(QWidget* owner, TMURRWObject& object);

    // Shows the titles, the opening title chosen.
    void PaneCreate() override;
    // The titles again, the one chosen before (or the opening title) chosen again.
    void LoadFromObject() override;
    bool CanSave() override { return true; }

    // Chooses the title in the tree and shows its prices; none chooses nothing.
    void SelectTitle(TMUZPressTitle* title);
    TMUZPressTitle* SelectedTitle() const;
    // The title the next pane opens on (used once).
    static TMUZPressTitle*& OpeningTitle();

    QSplitter* Splitter;
    QTreeWidget* Titles_TreeView;
    TMURPanePrices_Frame* PricesFrame;

private:
    void FillTitles();
};

// Fills the tree with the press's folders and titles in the survey's order, the titles below
// their folders, names in the survey's language, all expanded; keep is given each title's node.
void MURFillPressTitlesTree(QTreeWidget& tree, const TMUZPress& press,
                            const std::function<void(QTreeWidgetItem&, TMUZPressTitle&)>& keep);
