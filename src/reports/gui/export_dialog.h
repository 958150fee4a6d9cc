#pragma once
// The export dialog: the user checks the report elements to export, picks a text file or a
// workbook, the table of contents and the significance markers and the output file; OK runs
// the export with a progress bar and offers to open the result. The last kind and options are
// remembered for the run of the program.
#include "framework/gui/dialog_form.h"

#include <map>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMURRep;
class TMURRepElem;

// The dialog's last choices, kept in memory for the run of the program.
struct TMURExportDlgLayout {
    bool Workbook = true;
    bool Contents = true;
    bool Marks = true;
};
TMURExportDlgLayout& MURExportDlgLayout();

class TMURExportDialogForm : public TQORDialogForm {
    Q_OBJECT
public:
    // selected: the elements selected in the report window; all: every element of the report
    // in the order of the window's contents tree.
    TMURExportDialogForm(QWidget* owner, std::vector<TMURRepElem*> selected, std::vector<TMURRepElem*> all,
                         TMURRep* report);

    // The framework's creation step, then the kind, the proposed file name, the options and
    // the element list.
    void FormCreate();
    void SetTexts() override;

    bool IsWorkbook() const;
    const std::string& FileName() const { return FileName_; }
    // The elements exported by the last OK, in list order.
    const std::vector<TMURRepElem*>& ExportElems() const { return ExportElems_; }
    // Whether the listed item shows the too-many-columns warning.
    static bool ItemHasWarning(const QTreeWidgetItem* item);

    QToolBar* ExportToolBar;
    QToolButton* ExportSelAllToolButton;
    QToolButton* ExportSelNonToolButton;
    QToolButton* ExportSelInvToolButton;
    QToolButton* ExportToTXTToolButton;
    QToolButton* ExportToXLSToolButton;
    QToolButton* ExportTOCToolButton;
    QToolButton* ExportSigToolButton;
    QTreeWidget* ExportRepElemListView;
    QFrame* ExportWarningPanel;
    QLabel* ExportWarningTableSizeImage;
    QLabel* ExportWarningTableSizeLabel;
    QLabel* ExportFileNameLabel;
    QPushButton* ExportGetFileButton;
    QLabel* ExportProgressLabel;
    QProgressBar* ExportProgressProgressBar;

public slots:
    void accept() override;
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void SaveCheckStates();
    void KindChanged();
    void ShowFileName();
    void GetFile();
    void UpdateActions();
    void Progress(const std::string& caption, int number);

    TMURRep* Report_;
    std::vector<TMURRepElem*> All_;
    std::vector<TMURRepElem*> ExportElems_;
    std::map<const TMURRepElem*, bool> Checked_;
    std::string FileName_;
    bool Filling_ = false;
};

// Texts of the dialog (bilingual).
extern const char* const SMURExportDlg_Exporting;
extern const char* const SMURExportDlg_FileExists;
extern const char* const SMURExportDlg_OpenFile;
