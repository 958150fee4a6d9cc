#pragma once
// The dialogs that give a press indicator its parameters: a set of values or ranges, or a set
// of responses. Both close with OK in two ways: Merge (the whole choice goes to one indicator
// element) or Separate (one element per value or response).
#include "panes/general/value_ranges.h"

#include <QTreeWidget>

#include <vector>

class QLabel;
class QPushButton;
class TMUZResponse;
class TMUZSimpleDataObject;

// The value-range dialog with Merge as its accept action and Separate beside it.
class TMURWinSelRangeExForm : public TMURWinSelRangeForm {
    Q_OBJECT
public:
    // Integers only, no open ends, nothing chosen at first; the available codes are the
    // indicator's allowed values (not owned).
    TMURWinSelRangeExForm(QWidget* owner, const TMUVCodeList* availableCodes);

    // The inherited texts, then Merge and Separate.
    void SetTexts() override;
    // After OK: Merge (true) or Separate (false).
    bool Merge() const { return Merge_; }

    QPushButton* SeparateButton;
    QAction* SeparateAction;

public slots:
    // Merge: the flag set, then the inherited accept (store the list, close with OK).
    void accept() override;

private:
    // Separate: the list stored, the flag cleared, closed with OK; nothing when the text does
    // not read.
    void Separate();

    bool Merge_ = true;
};

// The responses found under a source object, to pick for an indicator.
class TMURWinSelResponseForm : public TQORDialogForm {
    Q_OBJECT
public:
    // The source (not owned) lists its responses, its other data objects their children.
    TMURWinSelResponseForm(QWidget* owner, TMUZSimpleDataObject* source);

    void SetTexts() override;
    // The selected responses in tree order.
    std::vector<TMUZResponse*> SelectedResponses() const;
    // After OK: Merge (true) or Separate (false).
    bool Merge() const { return Merge_; }

    QLabel* ResponseLabel;
    QTreeWidget* ResponseVirtualTreeView;
    QPushButton* SeparateButton;
    QAction* SeparateAction;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The tree anew: a node per response under the source; the first one selected.
    void FillResponses();
    void UpdateActions();

    TMUZSimpleDataObject* Source_;
    bool Merge_ = true;
};
