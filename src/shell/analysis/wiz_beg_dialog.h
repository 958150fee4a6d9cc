#pragma once
// The new-analysis dialog: the user picks a wizard from the survey's wizard groups, with the
// record set the analysis is based on and the weight. The last choices are remembered for the
// most recently used survey while the program runs.
#include "framework/gui/dialog_form.h"
#include "framework/objects.h"

#include <string>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QTabBar;
class TMURDataBasedOn;
class TMURSurvey;
class TMURWiz;
class TMUZWeight;

// The last choices of the new-analysis dialog; they belong to the survey of SurveyID.
class TMURWizBegDialogLayout : public TQORObject {
public:
    // Back to the defaults, for the survey given.
    void Reset(const std::string& surveyID);

    std::string SurveyID;
    int TabIndex = 0;
    int WizIndex = 0;
    int BasedOnIndex = 0;
    int WeightIndex = 0;
    bool RestrictQuestions = true;
};

// The one layout of the program's run.
TMURWizBegDialogLayout& MURWizBegDialogLayout();

class TMURWizBegDialog : public TQORDialogForm {
    Q_OBJECT
public:
    TMURWizBegDialog(QWidget* owner, TMURSurvey& survey);
    // The framework's creation, then the tabs, the lists and the options from the layout.
    void FormCreate();
    void SetTexts() override;

    // Switches to the wizard's tab and selects its item.
    void SelectWizard(const TMURWiz* wizard);
    // After OK: the chosen wizard with its record set, question restriction and weight; none
    // when the survey offers no wizard.
    TMURWiz* Wizard() const { return Wizard_; }

    QFrame* HeaderPanel;
    QLabel* WizHeaderLabel;
    QTabBar* WizTabControl;
    QLabel* WizLabel;
    QListWidget* WizListView;
    QGroupBox* OptionsGroupBox;
    QFrame* DataBasedOnPanel;
    QLabel* DataBasedOnLabel;
    QListWidget* DataBasedOnListView;
    QCheckBox* DataBasedOnCheckBox;
    QFrame* WeightPanel;
    QLabel* WeightLabel;
    QListWidget* WeightListView;
    QPlainTextEdit* InfoMemo;

public slots:
    // Any button: lists without a selection select an item, OK fills the chosen wizard in, and
    // the layout keeps the choices.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The list of the current tab's wizards, the first selected.
    void FillWizardList();
    // The weights left for the selected record set, and the panels' visibility.
    void FilterWeights();
    void UpdateOptionsArea();
    // The description of what is selected in the list.
    void ShowInfo(QListWidget* list);
    TMURWiz* SelectedWizard() const;
    TMURDataBasedOn* SelectedBasedOn() const;
    TMUZWeight* SelectedWeight() const;

    TMURSurvey& Survey_;
    TMURWiz* Wizard_ = nullptr;
    bool WeightInUse_ = false;
    bool Filling_ = false;
};

extern const char* const SMURWizBeg_Caption;
