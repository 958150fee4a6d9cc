#pragma once
// The test generator: reference material for the unattended regression runs. It writes random
// reports, one or more per chosen wizard, each built from the wizard with random parameter
// contents, calculated, saved and exported as text beside its file; and random
// parameter-definition files, a number of definitions per file. Every random choice comes from
// the shared generator, seeded for the run (QOR_TEST_SEED or the clock).
#include "framework/gui/dialog_form.h"

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class TMURPar;
class TMURRep;
class TMURRepElemAnalysis;
class TMURRepWindow_Form;
class TMURSurvey;
class TMURWiz;

class TMURBackwardCheckDialog_Form : public TQORDialogForm {
    Q_OBJECT
public:
    // folderName: empty, or a folder name ending with "/" that the report files go into below
    // the reference folder.
    TMURBackwardCheckDialog_Form(QWidget* owner, std::string folderName, TMURSurvey& survey);

    // The framework's creation, then both lists filled and checked.
    void FormCreate();
    void SetTexts() override;

    // The reports when "Generate reports" is checked, then the parameter files when "Generate
    // paremeters" is checked, then the dialog closes with OK.
    void AcceptActionExecute();
    // The reports of every checked wizard. A count that is no integer raises EConvertError.
    void GenerateReports();
    // The parameter-definition files of the checked classes into ParFolder.
    void GenerateParameters();

    // The checked wizards and parameters, in list order.
    std::vector<TMURWiz*> CheckedWizards() const;
    std::vector<TMURPar*> CheckedPars() const;

    // Where the parameter files go: the folder "bwd_test" in the program's folder unless set
    // (made when missing).
    std::string ParFolder;

    QLabel* RepToTest_Label;
    QListWidget* RepToTest_ListView;
    QLabel* RepCount_Label;
    QLineEdit* RepCount_Edit;
    QCheckBox* CheckBox1;
    QLabel* ParToTest_Label;
    QListWidget* ParToTest_ListView;
    QLabel* ParCount_Label;
    QLineEdit* ParCount_Edit;
    QLabel* MaxInFile_Label;
    QLineEdit* MaxInFile_Edit;
    QCheckBox* CheckBox2;
    QProgressBar* Progress_ProgressBar;

public slots:
    void accept() override;

private:
    void GenerateReport(TMURWiz& wizard);
    // A new analysis of the report built from the wizard with random contents; not yet in
    // the report.
    std::unique_ptr<TMURRepElemAnalysis> BuildCandidate(TMURRepWindow_Form& window, TMURWiz& wizard, int number);

    std::string FolderName_;
    TMURSurvey& Survey_;
};

// How many random contents one analysis may draw before its report is given up.
inline constexpr int MURTestGenMaxDraws = 200;
// The most result cells (columns, rows and both together) of a generated analysis.
inline constexpr long long MURTestGenMaxCells = 1000;

// Whether the analysis's first table stays within MURTestGenMaxCells: the products of the
// item counts of its column parameters and of its row parameters, counts of 0 or less left
// out, each and together at most that many.
bool MURTestAnalysisFits(const TMURRepElemAnalysis& analysis);

// The file of a generated report: the survey file's folder cut before its last path
// component "Data" (nothing without one), "Reports/Reference/", the folder name, the survey
// file's name up to its first ".", "-", the GUID text and ".wrp".
std::string MURTestReportFileName(const std::string& surveyFile, const std::string& folderName,
                                  const std::string& guidText);

// The name of the parameter file with the number: "par" and five digits, ".wqt".
std::string MURTestParFileName(int number);

// Seeds the shared generator from QOR_TEST_SEED when it is set, else from the clock, and
// writes the seed used on standard output.
void MURSeedTestRandom();

// Writes every element of the report (parents before children) as text to the file, with the
// table of contents and the significance marks.
void MURExportReportText(TMURRep& report, const std::string& fileName);
// Closes the report window of a run without asking and lets it go.
void MURCloseTestWindow(TMURRepWindow_Form& window);

// The message of a report given up (bilingual); argument: the wizard's class name.
extern const char* const SMURTestGen_GivenUp;
