#pragma once
// The pane of every parameter made of named sub-parameters: the Selected page shows the
// sub-parameters as a tree (one top-level node per sub-parameter, its elements below it),
// and every action changes the parameter at once. Subclasses fill the Available side and say
// how the chosen items become elements (AddAvailableToSubPar).
//
// In the simple form one sub-parameter is built up; the complex form adds Replace, Append and
// the toolbar for grouping, hiding, moving and copying.
#include "panes/pane_frames.h"
#include "panes/view_sinks.h"

class QAction;
class QActionGroup;
class QModelIndex;
class QToolBar;
class QTreeWidgetItem;
class TMURParMulti;
class TMURSubPar;
class TQORCaptionDelegate;

class TMURParMultiPane_Pane : public TMURParPanelWithTabs_Frame {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParMultiPane_Pane)
public:
    TMURParMultiPane_Pane(QWidget* owner, TMURRWObject& object);
    ~TMURParMultiPane_Pane() override;

    // Modes of AddToSubPar.
    static constexpr int AddAppend = 0;
    static constexpr int AddReplace = 1;
    static constexpr int AddNew = 2;

    // The structure controls show in the complex form only; the tree's expanding and
    // collapsing reach the parameter.
    void PaneCreate() override;
    void ArrangeControls() override;

    // A current sub-parameter exists.
    virtual bool CanAppend();
    // Adds what is chosen on the Available side: to the current sub-parameter (AddAppend),
    // in place of its elements (AddReplace, kept when nothing is added) or as a new
    // sub-parameter (AddNew, never left empty).
    virtual void AddToSubPar(int mode);
    // The top-level node of the selected node; without a selection the first node; null for
    // an empty tree.
    virtual QTreeWidgetItem* GetCurrentSubParNode() const;
    // Exactly one node is selected and it has a next (previous) sibling.
    virtual bool CanMoveDown();
    virtual bool CanMoveUp();
    // A current sub-parameter exists.
    virtual bool CanReplace();
    // Sets both flags of the current sub-parameter and the images of its nodes.
    virtual void SetGroupedHidden(bool grouped, bool hidden);
    // After elements of the sub-parameter were deleted; nothing here.
    virtual void SubParElemsDeleted(TMURSubPar& subPar);
    // Inserts the items chosen on the Available side into the sub-parameter and adds their
    // nodes below its node; nothing here, every subclass does it.
    virtual void AddAvailableToSubPar(TMURSubPar& subPar, QTreeWidgetItem* node);
    // Expands or collapses each sub-parameter node by the sub-parameter's stored flag.
    virtual void RestoreSubParExpansion();
    // Every sub-parameter node shows its sub-parameter's current name.
    virtual void UpdateSubParTexts();

    // An empty parameter that allows an empty choice, or one with a visible sub-parameter.
    bool CanAccept() override;
    // The name panel, then the tree rebuilt by the parameter.
    void LoadFromObject() override;
    // Empties the tree and frees every sub-parameter.
    void ClearSelection() override;
    // Deletes the selected sub-parameters and elements, and every sub-parameter left empty.
    void DeleteSelected() override;
    // A new sub-parameter in the complex form, into the current one in the simple form.
    void AddSelected() override;
    bool CanClear() override;
    bool CanDelete() override;
    void UpdateButtons() override;
    // While a caption is being edited the edit ends, committed when the dialog closes with
    // OK, and the dialog stays open.
    bool CanCloseWithResult(int result) override;

    // Copies the selected sub-parameter right below it, with a new GUID.
    void CopySubPar();
    // Exchanges the selected node with its previous (up) or next sibling.
    void MoveSelected(bool up);
    // Takes the text of a finished caption edit of the top-level node.
    void SubParNameEdited(QTreeWidgetItem* node, const QString& text);

    TMURParMulti& GetParMulti() const;
    bool IsComplexForm() const;
    // A node for the element (or other object) below the sub-parameter's node, with the
    // sub-parameter's image.
    QTreeWidgetItem* AddElemNode(QTreeWidgetItem* subParNode, const std::string& caption, TQORObject* object);
    // The sub-parameter a top-level node holds; null for other nodes.
    static TMURSubPar* NodeSubPar(const QTreeWidgetItem* node);
    // Whether a caption is being edited.
    bool IsEditingName() const;

    QFrame* SubPar_Panel;
    QToolBar* SubPar_ToolBar;
    QTreeWidget* SubPar_TreeView = nullptr;
    QActionGroup* GroupedUngrouped_Group;
    QAction* Grouped_Action;
    QAction* Ungrouped_Action;
    QAction* Hidden_Action;
    QAction* MoveUp_Action;
    QAction* MoveDown_Action;
    QAction* Copy_Action;
    QPushButton* Replace_Button;
    QPushButton* Append_Button;

protected:
    void SetTexts() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TMURTreeWidgetSink SubParSink;

private:
    void NodeExpansionChanged(QTreeWidgetItem* node, bool expanded);
    void NodeDoubleClicked(QTreeWidgetItem* node);
    // Top-level nodes take caption edits; their children do not.
    void MarkEditable();
    // The one selected node; null with none or several.
    QTreeWidgetItem* SingleSelected() const;

    TQORCaptionDelegate* NameDelegate_;
    bool SettingExpansion_ = false;
};
