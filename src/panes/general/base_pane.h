#pragma once
// The pane of the base parameter: the base lines a table shows, in their order, each ticked or
// not, and whether a base is hidden when it has no missing data (no, yes, or as the global
// preference says).
#include "panes/pane_frames.h"

#include <Qt>

#include <cstdint>

class QCheckBox;
class QListWidget;
class TMURParDefBase;

// The stored three-state value of a check box: 0 unticked, 1 ticked, 2 grayed (Qt's own
// numbering puts the grayed state in the middle).
std::uint8_t MURCheckStateValue(Qt::CheckState state);
// The check state of a stored value; any value above 1 is grayed.
Qt::CheckState MURCheckStateOfValue(std::uint8_t value);

class TMURParPaneBaseForm : public TMURParPanel_Frame {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPaneBaseForm)
public:
    TMURParPaneBaseForm(QWidget* owner, TMURRWObject& object);

    // The list from the parameter's options in order (the count kinds' captions end in their
    // short caption), the first item selected; the check box from the parameter's value.
    void LoadFromObject() override;
    // Option i takes the kind and tick of item i; the three-state value the check box's state.
    void SaveToObject() override;
    // Some option is ticked.
    bool CanAccept() override;
    // The move buttons follow the selected item's place.
    void ApplicationEventsIdle() override;

    TMURParDefBase& Base() const;
    // The selected item changes place with its neighbour above / below; it stays selected and
    // current. Nothing without a selection or at the list's end.
    void MoveUp();
    void MoveDown();

    QFrame* MainPanel;
    QLabel* BaseOptLabel;
    QListWidget* BaseOptCheckListBox;
    QFrame* BaseOptToolBar;
    QToolButton* MoveUpToolButton;
    QToolButton* MoveDownToolButton;
    QCheckBox* BaseDiffCheckBox;

protected:
    void SetTexts() override;

private:
    void MoveSelected(int step);
};
