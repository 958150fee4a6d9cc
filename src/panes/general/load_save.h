#pragma once
// Loading and saving definitions: the pane that lists the definitions of one class in one
// definitions file (parameters or chart templates), previews the selected one, lets the user
// rename, reorder and delete them and pick one to load or name one to save; the small dialog
// that hosts it; the read-messages dialog; and the object dialogs' Load and Save behind it.
//
// A file that did not read whole (wrong signature or version, unreadable) is never written:
// its list cannot be changed and a save into it is refused with the reader's message. When
// such a file is read, a box names it and gives the reader's message.
#include "framework/gui/dialog_form.h"
#include "framework/gui/pane.h"
#include "deflang/messages.h"
#include "panes/object_dialogs.h"

#include <memory>
#include <string>

class QAction;
class QChartView;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMURRWObject;
class TMURRWObjectClass;
class TMURRWObjectFile;
class TMURRWObjectFileElem;
class TQORCaptionDelegate;
class TMURTreeWidgetSink;
class TQORChart;

// The read messages of the given kinds (or kinds below them), in list order, in a memo.
class TMURErrorListDialog_Form : public TQORDialogForm {
    Q_OBJECT
public:
    TMURErrorListDialog_Form(QWidget* owner, const TQORMsgList& messages, TQORMsgKinds kinds);
    void SetTexts() override;
    // The dialog's caption in the current language.
    static std::string Caption();
    // What the dialog lists: the texts of the messages of the kinds, one a line, in list order.
    static std::string ListedText(const TQORMsgList& messages, const TQORMsgKinds& kinds);

    QLabel* ErrorList_Label;
    QPlainTextEdit* ErrorList_Memo;

private:
    const TQORMsgList& Messages_;
    TQORMsgKinds Kinds_;
};

class TMURRWObjectLoadSavePanel_Frame : public TQORPaneForm {
    Q_OBJECT
public:
    static constexpr int ModeLoad = 0;
    static constexpr int ModeSave = 1;

    // Makes the pane for the object in the parent control (filling it) and reads the file;
    // host may be null. The pane is a child of the parent control.
    static TMURRWObjectLoadSavePanel_Frame* Create(QWidget* owner, int mode, int kind, TMURRWObject& object,
                                                   const std::string& fileName, QDialog* host,
                                                   QWidget* parentControl);
    // Remembers the file name for the object's class.
    ~TMURRWObjectLoadSavePanel_Frame() override;

    // Save mode: a name is typed; load mode: a definition is selected.
    virtual bool CanAccept();
    // The pane's close query for the host's result: ends a caption edit first (refusing),
    // saves on OK in save mode, then asks about pending list edits.
    bool CanClose(int result);
    // Writes pending list edits, asking first when ask is set; false when the user cancels or
    // the write fails.
    bool AskSaveChanges(bool ask);
    // Reads the file anew into the list.
    void ReadFile();
    // Shows the selected definition (selecting the first when none is).
    void ShowPreview();
    // Asks for another definitions file (pending edits saved or dropped first).
    void ChangeFile();
    // Asks, then removes the selected definition from the list.
    void DeleteSelected();
    void MoveSelected(bool up);
    // The selected definition; null when none.
    TMURRWObjectFileElem* SelectedElem() const;
    // Empty when the file read whole; else the reader's message.
    const std::string& ReadError() const { return ReadError_; }
    bool IsEditingName() const;

    const std::string& FileName() const { return FileName_; }
    bool Modified() const { return Modified_; }
    int Mode() const { return Mode_; }
    TMURRWObjectFile* DefinitionsFile() const { return File_.get(); }
    // The chart the preview shows for a chart template; null otherwise.
    const TQORChart* PreviewModel() const { return PreviewModel_.get(); }

    QFrame* File_Panel;
    QLabel* Title_Label;
    QFrame* FileName_Panel;
    QLabel* FileName_Label;
    QPushButton* ChangeFile_Button;
    QFrame* Name_Panel;
    QLabel* Name_Label;
    QLineEdit* Name_Edit;
    QLabel* TOC_Label;
    QToolBar* TOC_ToolBar;
    QTreeWidget* TOC_TreeView;
    QAction* MoveDown_Action;
    QAction* MoveUp_Action;
    QAction* Delete_Action;
    QAction* SaveChanges_Action;
    QAction* ReadError_Action;
    QFrame* Preview_Panel;
    QLabel* Preview_Label;
    QLabel* AdditionalInfo_Label;
    QStackedWidget* Preview_Stack;
    QTreeWidget* Preview_TreeView;
    QChartView* Preview_Chart;

    // Enabling of the list's actions.
    void ApplicationEventsIdle() override;
    void SetTexts() override;
    // Takes the text of a finished caption edit.
    void TocNameEdited(QTreeWidgetItem* node, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMURRWObjectLoadSavePanel_Frame(QWidget* owner, int mode, int kind, TMURRWObject& object,
                                    const std::string& fileName, QDialog* host);
    void ShowFileName();
    // Names the file and the reader's message in a box when the file did not read whole.
    void ReportReadError() const;
    void ShowChartPreview(const std::string& chartText);
    // Writes the whole file; an error box naming the file when that fails.
    bool WriteFile();
    bool SaveDefinition();
    bool ListEditable() const;

    int Mode_;
    int Kind_;
    TMURRWObject& Object_;
    const TMURRWObjectClass& ObjectClass_;
    std::string FileName_;
    QDialog* Host_;
    std::unique_ptr<TMURRWObjectFile> File_;
    bool Modified_ = false;
    // The user answered No to saving the list edits: the file is read again when chosen.
    bool ChangesDropped_ = false;
    std::string ReadError_;
    TQORCaptionDelegate* NameDelegate_;
    std::unique_ptr<TMURTreeWidgetSink> PreviewSink_;
    std::unique_ptr<TQORChart> PreviewModel_;
};

class TMURRWObjectLoadSaveDialog_Form : public TQORDialogForm {
    Q_OBJECT
public:
    TMURRWObjectLoadSaveDialog_Form(QWidget* owner, bool save, int kind, TMURRWObject& object,
                                    const std::string& fileName);
    // The framework's creation step, then the pane.
    void DialogCreate();
    void SetTexts() override;
    void ApplicationEventsIdle() override;
    // Closes once the pane agrees.
    void done(int result) override;

    TMURRWObjectLoadSavePanel_Frame* Pane() const { return Pane_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool Save_;
    int Kind_;
    TMURRWObject& Object_;
    std::string FileName_;
    TMURRWObjectLoadSavePanel_Frame* Pane_ = nullptr;
};

// The dialog behind the object dialogs' Load and Save buttons.
class TMURDefsLoadSaveDialog : public IMURDefsLoadSaveDialog {
public:
    std::unique_ptr<TMURRWObject> Execute(bool save, TMURRWObject& object, const std::string& fileName) override;
};
