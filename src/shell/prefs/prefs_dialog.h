#pragma once
// The preferences dialog: tabbed pages for the languages, the survey opened at start, the
// result grids' widths and colours, the table borders, the statistics defaults and the file
// extensions registered with the desktop. Every page applies its values to the process-wide
// settings only when the dialog is accepted; the main form saves them when it closes.
#include "framework/gui/dialog_form.h"
#include "framework/gui/master_detail.h"
#include "reports/rep_settings.h"

#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class TMURSurvey;
class TQORGrid;

// The language codes the last accepted dialog chose: the application's and the survey's
// (empty when no survey was open).
std::string& MURPrefsChosenAppLanguage();
std::string& MURPrefsChosenSurveyLanguage();

// The colour dialog of the preferences' colour buttons; a Qt colour dialog unless another is
// installed (tests script one). Returns the dialog installed before; null restores Qt's.
IMURColorDialog* SetMURPrefsColorDialog(IMURColorDialog* dialog);

// The platform's colour dialog with its sixteen custom colours: a slot the list leaves empty
// shows white, and a white slot that was empty comes back empty.
class TMURQtColorDialog : public IMURColorDialog {
public:
    bool Execute(TMURColorDialogState& state) override;
};

// A page of the preferences: applies its values on OK.
class TQORPrefsDetailPane : public TQORDetailPane {
    Q_OBJECT
public:
    explicit TQORPrefsDetailPane(QWidget* parent = nullptr);

    virtual void Apply() {}
    virtual std::string GetHelpKeyword() const { return {}; }

protected:
    void showEvent(QShowEvent* event) override;
    // The page's main group, stretched to the page's width on show.
    QGroupBox* MainGroup_ = nullptr;
};

class TQORPrefsDialogForm : public TQORDialogForm {
    Q_OBJECT
public:
    explicit TQORPrefsDialogForm(QWidget* owner = nullptr);
    ~TQORPrefsDialogForm() override;

    void SetTexts() override;
    // Every page applies its values in tab order, then the dialog closes with OK.
    void AcceptActionExecute();
    // The help of the active page's keyword ("Prefs" without one).
    void ShowHelp() override;

    TQORMasterTabsPane* MasterPane;

    // The page shown when the dialog opens next within this run.
    static int& RememberedPageIndex();

protected:
    void showEvent(QShowEvent* event) override;
};

// "Languages": the application language; the survey language in the application's page.
class TQORPrefsLangPane : public TQORPrefsDetailPane {
    Q_OBJECT
public:
    explicit TQORPrefsLangPane(QWidget* parent = nullptr);

    std::string GetPageCaption() const override;
    std::string GetHelpKeyword() const override { return "PrefsLang"; }
    void SetTexts() override;
    // The selected application language (the first when none is) becomes the chosen one.
    void Apply() override;

    QGroupBox* AppLang_GroupBox;
    QLabel* AppLang_Label;
    QListWidget* AppLang_ListBox;

protected:
    // Fills the list with the codes' language names; the current code is selected, else the
    // first entry. Each entry keeps its own code.
    static void FillLanguages(QListWidget* list, const std::vector<std::string>& codes, const std::string& current);
    static std::string SelectedCode(QListWidget* list);
};

class TMURPrefsLangPane : public TQORPrefsLangPane {
    Q_OBJECT
public:
    TMURPrefsLangPane(QWidget* parent, TMURSurvey* survey);

    void SetTexts() override;
    // The survey language first (only with a survey), then the application language.
    void Apply() override;

    QGroupBox* SurveyLang_GroupBox;
    QLabel* SurveyLang_Label;
    QListWidget* SurveyLang_ListBox;

private:
    TMURSurvey* Survey_;
};

// "Surveys": which survey opens at start and whether the manager opens with it.
class TMURPrefsSurveyPane : public TQORPrefsDetailPane {
    Q_OBJECT
public:
    explicit TMURPrefsSurveyPane(QWidget* parent = nullptr);

    std::string GetPageCaption() const override;
    std::string GetHelpKeyword() const override { return "PrefsSurvey"; }
    void SetTexts() override;
    void ApplicationEventsIdle() override;
    void Apply() override;
    void BrowseButtonClick();

    QRadioButton* AutoOpenNone_RadioButton;
    QRadioButton* AutoOpenLast_RadioButton;
    QRadioButton* AutoOpenGiven_RadioButton;
    QLineEdit* GivenName_Edit;
    QPushButton* Browse_Button;
    QLabel* Note_Label;
    QCheckBox* ShowManager_CheckBox;
};

// "Grids": the maximum column widths, set on a preview grid, and the cell and font colours.
class TMURWinPrefsGridPane : public TQORPrefsDetailPane {
    Q_OBJECT
public:
    explicit TMURWinPrefsGridPane(QWidget* parent = nullptr);

    std::string GetPageCaption() const override;
    std::string GetHelpKeyword() const override { return "PrefsGrid"; }
    void SetTexts() override;
    void Apply() override;

    // The preview's colours from the working values and the check boxes.
    void PaintPreview();
    void WriteWidthLabels();
    // A column other than the first gives its width to every result column.
    void PreviewColumnResized(int column, int newWidth);

    QLabel* Info_Label;
    TQORGrid* Preview_Grid;
    QLabel* FixedWidth_Label;
    QLabel* ResultsWidth_Label;
    QLabel* ResultsColors_Label;
    QPushButton* ResultsCellColor_Button;
    QPushButton* ResultsFontColor_Button;
    QLabel* FixedColors_Label;
    QPushButton* FixedCellColor_Button;
    QPushButton* FixedFontColor_Button;
    QLabel* EditColors_Label;
    QPushButton* EditCellColor_Button;
    QPushButton* EditFontColor_Button;
    QLabel* BaseColors_Label;
    QCheckBox* UseBaseFontColor_CheckBox;
    QPushButton* BaseFontColor_Button;
    QCheckBox* UseBaseDiffFontColor_CheckBox;
    QPushButton* BaseDiffFontColor_Button;

private:
    void ChooseColor(TColor& color);
    void FillPreviewTexts();

    QStandardItemModel* Model_;
    // The working colours; the dialog's OK stores them.
    TMURPrefsGrid Colors_;
    bool Resizing_ = false;
};

// "Borders": the major and minor borders of result tables, on a preview grid.
class TMURWinPrefsBordersPane : public TQORPrefsDetailPane {
    Q_OBJECT
public:
    explicit TMURWinPrefsBordersPane(QWidget* parent = nullptr);

    std::string GetPageCaption() const override;
    std::string GetHelpKeyword() const override { return "PrefsBorders"; }
    void SetTexts() override;
    void Apply() override;
    void PaintPreview();

    QLabel* Preview_Label;
    TQORGrid* Preview_Grid;
    QGroupBox* Major_GroupBox;
    QCheckBox* MajorRows_CheckBox;
    QCheckBox* MajorCols_CheckBox;
    QPushButton* MajorColor_Button;
    QGroupBox* Minor_GroupBox;
    QCheckBox* MinorRows_CheckBox;
    QCheckBox* MinorCols_CheckBox;
    QPushButton* MinorColor_Button;

private:
    void ChooseColor(TColor& color);

    QStandardItemModel* Model_;
    TColor MajorColor_;
    TColor MinorColor_;
};

// "Statistics": the defaults of the statistics parameters.
class TMURWinPrefsStatsPane : public TQORPrefsDetailPane {
    Q_OBJECT
public:
    explicit TMURWinPrefsStatsPane(QWidget* parent = nullptr);

    std::string GetPageCaption() const override;
    std::string GetHelpKeyword() const override { return "PrefsStats"; }
    void SetTexts() override;
    // Texts that are no numbers keep the current values; the level is kept within 0 .. 1 and
    // the decimal places within 0 .. 3.
    void Apply() override;

    QCheckBox* ShowPctSign_CheckBox;
    QCheckBox* ShowCodesForMeans_CheckBox;
    QCheckBox* BaseDiff_CheckBox;
    QLabel* SigLevel_Label;
    QLineEdit* SigLevel_Edit;
    QGroupBox* DecPlaces_GroupBox;
    QLabel* DecPlacesPct_Label;
    QLineEdit* DecPlacesPct_Edit;
    QLabel* DecPlacesMeans_Label;
    QLineEdit* DecPlacesMeans_Edit;
};

// "Extensions": registers the application's file extensions with the desktop, or removes them.
class TQORPrefsExtensionsPane : public TQORPrefsDetailPane {
    Q_OBJECT
public:
    explicit TQORPrefsExtensionsPane(QWidget* parent = nullptr);

    std::string GetPageCaption() const override;
    std::string GetHelpKeyword() const override { return "PrefsExt"; }
    void SetTexts() override;
    // Each extension, followed by the desktop's open command for it when there is one; no
    // entry checked.
    void FillList();

    QLabel* Ext_Label;
    QListWidget* Ext_CheckListBox;
    QPushButton* Register_Button;
    QPushButton* Unregister_Button;
    QPushButton* RegisterAll_Button;
    QPushButton* UnregisterAll_Button;

private:
    void Register(bool all);
    void Unregister(bool all);
    std::vector<std::string> Chosen(bool all) const;

    std::vector<std::string> Extensions_;
};

// The application's preferences: the pages above in tab order, for the open survey or none.
class TMURPrefsDialogForm : public TQORPrefsDialogForm {
    Q_OBJECT
public:
    TMURPrefsDialogForm(QWidget* owner, TMURSurvey* survey);

    void FormCreate();

private:
    TMURSurvey* Survey_;
};
