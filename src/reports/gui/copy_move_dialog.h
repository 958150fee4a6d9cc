#pragma once
// The copy/move dialog of an analysis: the target report among the open report windows, the
// analysis before which the analysis goes (or the end), and whether to make a copy. The
// report window carries out the answer (MURCopyMoveAnalysis).
#include "framework/gui/dialog_form.h"

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class TMURRep;
class TMURRepElemAnalysis;

// One child window of the main window, in the main window's child order.
struct TMURChildWindowInfo {
    QWidget* Window = nullptr;
    bool IsReportWindow = false;
    std::string FileName;
    TMURRep* Report = nullptr;
};
// The main window's child windows; the report windows install the provider. Without one the
// dialog lists nothing. Returns the provider installed before.
using TMURChildWindowProvider = std::function<std::vector<TMURChildWindowInfo>()>;
TMURChildWindowProvider SetMURChildWindowProvider(TMURChildWindowProvider provider);

class TMURCopyMoveDialog_Form : public TQORDialogForm {
    Q_OBJECT
public:
    TMURCopyMoveDialog_Form(QWidget* owner, QWidget* sourceWindow);

    // The framework's creation step, then the report windows listed with the source's
    // selected and the analyses of the chosen report.
    void FormCreate();
    void SetTexts() override;

    bool IsCopy() const;
    // The window and report of the chosen entry; none when no entry is chosen.
    QWidget* GetTargetWindow() const;
    TMURRep* GetTargetReport() const;
    // The analysis of the chosen list item; none for the end.
    TMURRepElemAnalysis* GetTargetAnalysis() const;
    // The index of the chosen list item, 0 when none is chosen.
    int GetTargetIndex() const;

    QLabel* Report_Label;
    QComboBox* Report_ComboBox;
    QLabel* Analysis_Label;
    QListWidget* Analysis_ListBox;
    QCheckBox* Copy_CheckBox;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillAnalyses();
    const TMURChildWindowInfo* Chosen() const;

    QWidget* SourceWindow_;
    std::vector<TMURChildWindowInfo> Windows_;
};

extern const char* const SMURCopyMove_ToTheEnd;
