#pragma once
// The user-definitions window: the survey's files of user-defined questions in a tree (file,
// definition, answers with their expressions), with the actions that create, open, save and
// close the files and add, edit, name and delete the definitions and their answers. Every
// change is written at once to every file of the list that has a name; an unnamed file lives
// in memory until it is saved under a name.
#include "framework/gui/master_detail.h"

#include <string>

class QAction;
class QFrame;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TMURRWObjectFile;
class TMURRWObjectFileElem;
class TMURUserDefFileList;
class TQORObject;
class TQORCaptionDelegate;

class TMURWinUserDefsPane : public TQORDetailPane {
    Q_OBJECT
public:
    // Binds the tree's events and fills it; run FormCreate (or CreateForm) for the texts.
    TMURWinUserDefsPane(QWidget* parent, TMURUserDefFileList& files);
    ~TMURWinUserDefsPane() override;

    std::string GetPageCaption() const override;
    void SetTexts() override;
    // The enabling of the actions.
    void ApplicationEventsIdle() override;

    // Empties and refills the tree (collapsed, file nodes expanded) and selects the node of
    // the object (a file or a definition) when there is one.
    void RefreshTree(const TQORObject* select);

    // The actions' work.
    void NewFile();
    void OpenFile();
    void SaveFile();
    void CloseFile();
    void AddQuestion();
    void EditQuestion();
    void DeleteQuestion();

    // Whether a caption is being edited; ends that edit, taking the text when accepted.
    bool IsEditingCaption() const;
    void EndCaptionEdit(bool accept);

    TMURUserDefFileList& Files() const { return Files_; }

    QFrame* ToolsPanel;
    QFrame* ToolbarPanel;
    QToolBar* ToolBar;
    QTreeWidget* TreeView;
    QAction* UserDefsFileNewAction;
    QAction* UserDefsFileOpenAction;
    QAction* UserDefsFileSaveAction;
    QAction* UserDefsFileCloseAction;
    QAction* QuestionAddAction;
    QAction* QuestionEditAction;
    QAction* QuestionDelAction;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:

    // Whether the node's caption may be edited: definition and answer nodes.
    bool IsNameNode(const QTreeWidgetItem* node) const;
    // The edited caption's text, as the editor commits it.
    void CaptionCommitted(QTreeWidgetItem* node, const QString& text);
    // The name of the node's definition or answer.
    std::string NodeName(const QTreeWidgetItem* node) const;
    void SelectionChanged();
    // The file node's caption fitted to the tree's width.
    void FitFileCaptions();
    // The node whose object is the given one; null when none.
    QTreeWidgetItem* FindNode(const TQORObject* object) const;
    // The file the node's branch lies in.
    TMURRWObjectFile* FileOf(const QTreeWidgetItem* node) const;
    // Removes the file from the list, the current index kept within it; SaveAll and refill.
    void RemoveFile(int index);
    // The one selected node; null unless exactly one is selected.
    QTreeWidgetItem* SingleSelected() const;
    // Refills the trees of the other windows open over the same list after a change made
    // here, so that none shows a definition, answer or file that is gone; the list's current
    // file stays the one this window chose.
    void FilesChanged();
    // After a change made here: this tree refilled with the object selected, and the others
    // over the same list with it.
    void ShowChange(const TQORObject* select);

    TMURUserDefFileList& Files_;
    TQORCaptionDelegate* Delegate_;
};

// Whether two names stand for one file: the same canonical path (letter case counts; "..",
// "." and links are resolved as far as the path exists).
bool MURSameFile(const std::string& a, const std::string& b);
