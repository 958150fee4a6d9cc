#pragma once
// The quarter-hour panes of radio and television: the day of 96 quarter-hours cut into bands
// of a chosen time unit from a chosen start hour. Each chosen band becomes one element (its
// first quarter); the sub-parameter keeps the band length and start hour its bands were
// chosen with.
#include "panes/media/multi_sel_panes.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TMURSubParTVQs;
class TQORUpDown;

class TMURParPaneQsPane : public TMURParMultiSelPane_Pane {
    Q_OBJECT
public:
    TMURParPaneQsPane(QWidget* owner, TMURRWObject& object);

    std::unique_ptr<TMURSubElem> CreateSubElem(const QTreeWidgetItem* item) override;
    bool IsSameItem(const QTreeWidgetItem* item, const TMURSubElem& elem) override;
    // The bands of the chosen unit from the start hour.
    void FillAvailable() override;
    // The current sub-parameter's bands are of the chosen length.
    bool CanAppend() override;
    // Stores the chosen band length and start hour in the sub-parameter (the elements it
    // holds are read with that length from then on), then merges the chosen bands.
    void AddAvailableToSubPar(TMURSubPar& subPar, QTreeWidgetItem* node) override;
    void SaveLastLayout() override;
    void RestoreLastLayout() override;
    // In the simple form a sub-parameter covering the whole day turns the everything choice
    // on; the unit and start hour stay as the remembered layout set them.
    void LoadFromObject() override;

    // The band length of the chosen time unit.
    int ChosenBandLength() const;

    QFrame* Options_Panel;
    QLabel* StartHour_Label;
    QLineEdit* StartHour_Edit;
    TQORUpDown* StartHour_UpDown;
    QLabel* Segment_Label;
    QComboBox* Segment_ComboBox;

protected:
    void SetTexts() override;
    // A new element and sub-parameter type of the medium.
    virtual std::unique_ptr<TMURSubElem> NewQuarter(int q) const = 0;

private:
    void Segment_ComboBoxChange();
    void StartHour_EditChange();
    // The sub-parameter of the current node, when it is a quarter-hours one.
    TMURSubParTVQs* CurrentQs() const;

    bool Muted_ = false;
};

class TMURParPaneRadioQsPane : public TMURParPaneQsPane {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPaneRadioQsPane)
public:
    using TMURParPaneQsPane::TMURParPaneQsPane;

protected:
    std::unique_ptr<TMURSubElem> NewQuarter(int q) const override;
};

class TMURParPaneTVQsPane : public TMURParPaneQsPane {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPaneTVQsPane)
public:
    using TMURParPaneQsPane::TMURParPaneQsPane;

protected:
    std::unique_ptr<TMURSubElem> NewQuarter(int q) const override;
};
