#pragma once
// The report window: an MDI file window that owns one report and shows its element tree as a
// table of contents, the pane of the current element, the report title and an information
// area with the element's comments and notes. It deletes, moves, duplicates, copies and moves
// elements, calculates the uncalculated tables, prints, previews and exports the report.
//
// The report stays free of Qt: the window finds itself from the report through
// MURRepWindowOf, and every pane reaches its window that way.
#include "framework/gui/child_mdi.h"
#include "reports/rep_table_calc.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TMURCopyMoveDialog_Form;
class TMURRep;
class TMURRepElem;
class TMURRepElemAnalysis;
class TMURRepElemTable;
class TMURRepPane_Frame;
class TMURRepTocDelegate;

class TMURRepWindow_Form : public TQORChildFileForm {
    Q_OBJECT
public:
    // Takes the report. fileName is empty for a new report (the caller then makes the window
    // untitled).
    TMURRepWindow_Form(QWidget* parent, const std::string& fileName, std::unique_ptr<TMURRep> report);
    ~TMURRepWindow_Form() override;

    // The framework's creation, then the contents filled, the stored node selected and the
    // analyses that need it recalculated.
    void FormCreate();

    void SetTexts() override;
    void LanguageChanged() override;
    std::string GetDefaultExt() const override { return ".wrp"; }
    std::string GetFileFilter() const override;
    std::string GetSaveTitle() const override;
    // Writes the report through TMURRep::SaveToFile (temporary file, ".~wrp" backup).
    bool Save() override;
    void SaveToFile(const std::string& fileName) override;
    bool CloseQuery() override;
    void UpdateChildActions() override;
    // Takes a caption still being typed in the contents and a figure still being typed into a
    // table's cell, as leaving their editors would.
    void CommitPendingEdits() override;

    TMURRep& Report() const { return *Report_; }

    // Adds the element under the parent (none: the report's root) at the index (negative:
    // at the end) and its nodes to the contents, selects the element to select and marks the
    // window modified.
    void InsertElement(TMURRepElem* parent, std::unique_ptr<TMURRepElem> element, int index,
                       TMURRepElem* select);
    // Calculates the table in its pane (made hidden when it has none); Skipped without a pane.
    TMURTableCalcResult CalculateTableElem(TMURRepElemTable& table);
    void RefreshTableElem(TMURRepElemTable& table);
    TMURRepElem* GetCurrentElement() const;
    void SelectElement(TMURRepElem* element);
    QTreeWidgetItem* FindNode(const TMURRepElem* element) const;
    // The elements of all (or of the selected) nodes in node order.
    std::vector<TMURRepElem*> CollectElements(bool selectedOnly) const;
    void QueryCloseCurrentPane();
    // The element's pane, made in the parent when it has none; shown (with its controls
    // updated) or kept behind.
    TMURRepPane_Frame* ShowElementPane(TMURRepElem& element, QWidget* parent, bool show);
    void DeleteElement(TMURRepElem* element);
    // Moves the analysis within this report in front of before (the end when none).
    void MoveAnalysis(TMURRepElemAnalysis& analysis, TMURRepElemAnalysis* before);
    void ToggleZoom();
    void ApplyZoom();
    // Prints the whole report (or only the selected elements) on the printer; whether a page
    // was printed. A report without anything to print shows "Nothing to print.".
    bool PrintToPrinter(QPrinter& printer, bool selectedOnly);
    void ExportReport();

    // The run of the copy/move dialog; tests put a scripted one in. Answers whether the
    // dialog ended with OK.
    using TCopyMoveDialogRunner = std::function<bool(TMURCopyMoveDialog_Form&)>;
    static TCopyMoveDialogRunner SetCopyMoveDialogRunner(TCopyMoveDialogRunner runner);

    QFrame* Title_Panel;
    QLineEdit* Title_Edit;
    QSplitter* TOCAnalysis_Splitter;
    QFrame* TOC_Panel;
    QTreeWidget* TOC_TreeView;
    QFrame* TOCToolbar_Panel;
    QToolBar* TOC_ToolBar;
    QSplitter* AnalysisInfo_Splitter;
    QFrame* Analysis_Panel;
    QFrame* Info_Panel;
    QTabWidget* Info_PageControl;
    QWidget* Demo_TabSheet;
    QLabel* Demo_Label;
    QWidget* InfoComments_TabSheet;
    QPlainTextEdit* InfoComments_Memo;
    QWidget* InfoNotes_TabSheet;
    QPlainTextEdit* InfoNotes_Memo;

    QAction* EditNotesDelAllAction;
    QAction* RepCalcLockAction;
    QAction* RepCalcAction;
    QAction* RepElemPrevAction;
    QAction* RepElemNextAction;
    QAction* FilePrintPreviewSelAction;
    QAction* FilePrintSelAction;
    QAction* RepElemDel_Action;
    QAction* RepElem_MoveDown_Action;
    QAction* RepElem_MoveUp_Action;
    QAction* RepElemCopy_Action;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class TMURRepTocDelegate;
    void BuildControls();
    void CreateActions();
    void FillContents();
    void RepElem_ActionListUpdate();
    void TocCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void ShowCurrent();
    void PutInfoLastInTabOrder(QWidget& pane);
    void UpdateNotesTab();
    void NotesChanged();
    void TitleChanged();
    void ColourTitleEdit(bool editing);
    void RestoreExpansion();
    void FinishCaptionEdit();
    void FreeElementPanes(TMURRepElem& element);
    void RepElemDel_ActionExecute();
    void MoveSelected(bool down);
    void RepElemCopy_ActionExecute();
    void RepCalcActionExecute();
    void RepCalcLockActionExecute();
    void EditNotesDelAllActionExecute();
    void StepSelection(int step);
    void RunPrint(bool preview, bool selectedOnly);
    void StoreSplitters();
    void ApplySplitters();
    void SetTocText(QTreeWidgetItem* item);
    QTreeWidgetItem* AddNodes(TMURRepElem& element, QTreeWidgetItem* parentNode);
    bool AnyUncalculatedTable() const;
    std::vector<QTreeWidgetItem*> AllNodes() const;
    int AbsoluteIndex(QTreeWidgetItem* item) const;

    std::unique_ptr<TMURRep> Report_;
    std::vector<TMURRepElem*> PrintSelection_;
    std::string CaptionBeforeEdit_;
    bool Editing_ = false;
    TMURRepTocDelegate* TocDelegate_ = nullptr;
    int TreeUpdates_ = 0;
    QString LastNotes_;
    bool Shown_ = false;
};

// The window that shows the report; none when no window shows it.
TMURRepWindow_Form* MURRepWindowOf(const TMURRep* report);

// Texts of the window (bilingual).
extern const char* const SMURRepWin_TitlePlaceholder;
extern const char* const SMURRepWin_DeleteElem;
extern const char* const SMURRepWin_DeleteSelected;
extern const char* const SMURRepWin_DeleteAllNotes;
extern const char* const SMURRepWin_NothingToPrint;
