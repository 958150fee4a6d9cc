#pragma once
// The window list: the child windows of the main window (all, file windows only or modified
// file windows only) with buttons to go to, activate, save and close them.
#include "framework/gui/dialog_form.h"

#include <QList>
#include <QPointer>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TQORChildMDIForm;

class TQORChildMDIListForm : public TQORDialogForm {
    Q_OBJECT
public:
    // Mode 0 lists every child window, 1 the file windows, 2 the modified file windows.
    TQORChildMDIListForm(QWidget* owner, int mode);

    void SetTexts() override;
    void FirstIdle() override;

    // Lists the windows again and selects the row (the last one when beyond the end).
    void FillList(int row);
    void UpdateButtons();
    int Mode() const { return Mode_; }
    // The window of the selected row, or none.
    TQORChildMDIForm* SelectedWindow() const;

    QLabel* ListLabel;
    QTreeWidget* WindowsListView;
    QPushButton* GotoButton;
    QPushButton* ActivateButton;
    QPushButton* SaveButton;
    QPushButton* SaveAllButton;
    QPushButton* CloseButton;
    QPushButton* CloseAllButton;

private:
    int SelectedRow() const;
    TQORChildMDIForm* RowWindow(const QTreeWidgetItem* item) const;
    void Goto();
    void ActivateSelected();
    void SaveSelected();
    void SaveAll();
    void CloseSelected();
    void CloseAll();

    int Mode_;
    QList<QPointer<TQORChildMDIForm>> Rows_;
    bool Filling_ = false;
};
