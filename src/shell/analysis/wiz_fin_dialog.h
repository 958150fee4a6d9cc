#pragma once
// The finishing dialog of a new analysis: its title, and whether it goes into a new report or
// into the current one and before which analysis.
#include "framework/gui/dialog_form.h"

#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class TMURRepWindow_Form;

class TMURWizFinDialog : public TQORDialogForm {
    Q_OBJECT
public:
    // defaultTitle: the translated kind caption, a blank and the number the analysis would
    // get in the current report (" 1" without one).
    TMURWizFinDialog(QWidget* owner, bool newReportDefault, TMURRepWindow_Form* window, std::string defaultTitle,
                     std::string wizardName);
    // The framework's creation, then the radio buttons, the title and the analysis list.
    void FormCreate();
    void SetTexts() override;

    // The radio buttons, the list and the title brought in step (on creation, on either radio
    // button and on Finish).
    void UpdateTitle();
    bool TitleEdited() const { return TitleEdited_; }
    int AnalysisNumber() const { return AnalysisNumber_; }
    bool NewReport() const;
    std::string Title() const;
    // The chosen item of the analysis list: the insert position; -1 (at the end) with none.
    int InsertIndex() const;

    QLabel* IntroLabel;
    QLabel* TitleLabel;
    QLineEdit* TitleEdit;
    QRadioButton* NewReportRadioButton;
    QRadioButton* CurReportRadioButton;
    QLabel* AnalysisLabel;
    QListWidget* AnalysisListView;
    QPushButton* BackButton;

public slots:
    void accept() override;
    // Cancel, Esc and the close button ask first; only Yes closes.
    void reject() override;

private:
    bool NewReportDefault_;
    TMURRepWindow_Form* Window_;
    std::string DefaultTitle_;
    std::string WizardName_;
    bool TitleEdited_ = false;
    int AnalysisNumber_ = 0;
    bool Created_ = false;
};

extern const char* const SMURWizFin_CancelReport;
