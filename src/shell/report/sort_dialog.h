#pragma once
// The sort dialog of a table: the keys that name columns (they order the rows) in the upper
// list and the keys that name rows (they order the columns) in the lower one, each in priority
// order, with buttons to set a key's direction, move it up or down and delete keys. The keys
// are edited in place; Cancel (the button, Esc or closing the window) puts back the lists as
// they were when the dialog opened. Where the splitter between the lists stood is kept for the
// next dialog of the run.
#include "framework/gui/dialog_form.h"

#include <memory>

class QLabel;
class QSplitter;
class QToolButton;
class QTreeWidget;
class TMURRepElemTable;
class TMURSortDataInfo;
class TMURSortDataInfoList;

// The splitter's place between the two lists as a share of the panel's height; 0.5 at start,
// kept for the run (not saved in the settings).
struct TMURSortLastDlgLayout {
    double SplitRatio = 0.5;
};
TMURSortLastDlgLayout& MURSortLastDlgLayout();

class TMURSortDialog_Form : public TQORDialogForm {
    Q_OBJECT
public:
    // newKey, when given, is appended to the column keys (Orientation 1) or the row keys
    // (Orientation 2) and selected.
    TMURSortDialog_Form(QWidget* owner, std::unique_ptr<TMURSortDataInfo> newKey, TMURRepElemTable& table);
    ~TMURSortDialog_Form() override;

    void SetTexts() override;
    // Puts back both key lists as they were at creation and closes the dialog as cancelled.
    void CancelActionExecute();
    void reject() override;

    // The two halves: index 0 the column keys, 1 the row keys.
    struct THalf {
        QWidget* Panel = nullptr;
        QLabel* Label = nullptr;
        QWidget* ToolBar = nullptr;
        QToolButton* AZ = nullptr;
        QToolButton* ZA = nullptr;
        QToolButton* IncPriority = nullptr;
        QToolButton* DecPriority = nullptr;
        QToolButton* DelSel = nullptr;
        QToolButton* DelAll = nullptr;
        QTreeWidget* ListView = nullptr;
    };
    THalf Half[2];
    QSplitter* ColsRows_Splitter;

    // The half's list view filled from its keys; the item at the position selected when it
    // lies within the list.
    void FillListView(int half, int select);
    // The key selected in the half; null when none.
    TMURSortDataInfo* SelectedKey(int half) const;
    // The buttons of both halves set for their selected keys; runs after every button and
    // every change of a list's selection.
    void UpdateButtons();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMURSortDataInfoList& Keys(int half) const;
    void BuildHalf(int half, const char* prefix);
    void SetOrder(int half, int order);
    void MoveKey(int half, int by);
    void DeleteSelected(int half);
    void DeleteAll(int half);
    void SplitterMoved();
    void PlaceSplitter();

    TMURRepElemTable& Table_;
    std::unique_ptr<TMURSortDataInfoList> ColKeysCopy_;
    std::unique_ptr<TMURSortDataInfoList> RowKeysCopy_;
};
