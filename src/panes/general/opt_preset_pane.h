#pragma once
// The pane of the media-plan optimisation parameter in the wizard: one of three presets,
// minimise the budget at a minimum reach, maximise the reach within a maximum budget, or free
// optimisation with every criterion entered later in the report's table.
#include "panes/pane_frames.h"

#include <QIcon>

class QButtonGroup;
class QRadioButton;
class TMURParDefOpt;

// The icon of the media-plan optimiser's action (the report table's OptimizeAction), drawn in
// code: the pane's hint points the user at that button.
QIcon MUROptimizeIcon();

class TMURParPaneMPOptPresetPane : public TMURParPanel_Frame {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPaneMPOptPresetPane)
public:
    TMURParPaneMPOptPresetPane(QWidget* owner, TMURRWObject& object);

    // A minimum reach above 0 chooses the budget preset, else a maximum budget above 0 the
    // reach preset, each shown with "%g"; otherwise free optimisation.
    void LoadFromObject() override;
    // Both values -1, then the chosen preset's number (-1 when the text is not a number).
    void SaveToObject() override;
    // The budget preset needs a reach in 0..100, the reach preset a budget of at least 0.
    bool CanAccept() override;

    TMURParDefOpt& Opt() const;

    QFrame* MainPanel;
    QRadioButton* OptBudgetRadioButton;
    QLabel* OptBudgetLabel;
    QLineEdit* OptBudgetEdit;
    QRadioButton* OptReachRadioButton;
    QLabel* OptReachLabel;
    QLineEdit* OptReachEdit;
    QRadioButton* OptFreeRadioButton;
    QFrame* OptHintPanel;
    QLabel* OptHintImage;
    QLabel* OptHintLabel;
    QButtonGroup* OptButtonGroup;

protected:
    void SetTexts() override;

private:
    // Each label and edit is enabled only while its own preset is chosen.
    void UpdateEnabling();
    // A preset chosen by the user: the enabling, and its edit takes the focus.
    void OptRadioButtonClick();
};
