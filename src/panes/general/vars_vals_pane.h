#pragma once
// The Available side of the target-group editors: the survey's question tree above the
// responses of the selected question. Its owner fills the tree; the pane fills the responses,
// tells its owner where the focus and the selection went and asks it to add on a double click.
#include "framework/gui/pane.h"
#include "parameters/group_expr.h"

#include <functional>
#include <memory>

class QFrame;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TMUZData;
class TMUZQuestion;

class TMURVarsVals_Pane : public TQORPaneForm {
    Q_OBJECT
public:
    using TFocusChange = std::function<void(QWidget* control)>;
    using TAddRequest = std::function<void(TMURVarsVals_Pane& pane)>;

    // Placed on the owner page, filling it, and shown. The data is not owned.
    TMURVarsVals_Pane(QWidget* ownerPage, TAddRequest onAddRequest, TFocusChange onFocusChange, TMUZData* data);
    ~TMURVarsVals_Pane() override;

    void SetTexts() override;

    // The responses list is enabled and has a selected response.
    bool CanAddValues() const;
    // The question of the question tree's selected node; null when it holds none.
    TMUZQuestion* SelectedQuestion() const;
    // The responses list as the expression editors read it.
    const TMURSelectListSink& ValsSelection() const;
    // Selects exactly the items whose response passes the test.
    void SelectResponses(const std::function<bool(const TMUZResponse*)>& selected);
    // The responses list shows the selected question's responses, or the memo without one.
    void ShowSelectedQuestion();

    TMUZData* Data() const { return Data_; }

    // The share of the pane's height that the question tree takes, one for every pane, for the
    // whole run.
    static double SplitRatio;

    QTreeWidget* Vars_TreeView;
    QSplitter* VarsVals_Splitter;
    QFrame* ValsPanel;
    QStackedWidget* ValsStack;
    QPlainTextEdit* ValsMemo;
    QTreeWidget* Vals_ListView;

    TFocusChange OnFocusChange;
    TAddRequest OnAddRequest;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The splitter gives the responses their share of the height.
    void ApplySplitRatio();
    void FitColumn();
    void FocusChanged(QWidget* control);

    class TValsSink;
    TMUZData* Data_;
    std::unique_ptr<TValsSink> ValsSink_;
    bool Arranging_ = false;
};
