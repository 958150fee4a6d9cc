#pragma once
// The panes a report window shows its elements in. Each element gets its pane on demand from
// the window's pane factory (MURCreateElementPane); the element keeps a link to it
// (TMURRepElem::Pane) and the pane clears that link when it is freed.
//
// Here so far: the base pane, a plain pane for analysis and chart elements that shows the
// element's caption, and a table pane that shows its table on the table grid pane, which lays
// the table out and calculates it.
#include "reports/rep_elems.h"

#include <QWidget>

class QLabel;
class TMURTableGridPane;
class TMURRepElemTable;
class TMURRepWindow_Form;

class TMURRepPane_Frame : public QWidget, public IMURRepPane {
    Q_OBJECT
public:
    TMURRepPane_Frame(QWidget* parent, TMURRepElem& element);
    ~TMURRepPane_Frame() override;

    TMURRepElem& Element() const { return Element_; }
    // The report window that shows the element; none outside one.
    TMURRepWindow_Form* GetRepWindow() const;
    // Brings the pane's controls in step with the element when it is shown.
    virtual void UpdateControls() {}
    // Asked before the current pane is left for good; the answer is not used.
    virtual bool CloseQuery() { return true; }
    void RefreshPane() override {}

private:
    TMURRepElem& Element_;
};

// The pane of an analysis or a chart element: the element's caption.
class TMURRepPanePlain_Frame : public TMURRepPane_Frame {
    Q_OBJECT
public:
    TMURRepPanePlain_Frame(QWidget* parent, TMURRepElem& element);
    void UpdateControls() override;
    void RefreshPane() override;

    QLabel* Caption_Label;
};

// The pane of a table element: the table on the table grid pane.
class TMURRepPaneTable_Frame : public TMURRepPane_Frame {
    Q_OBJECT
public:
    TMURRepPaneTable_Frame(QWidget* parent, TMURRepElemTable& table);

    TMURRepElemTable& Table() const;
    // Calculates the table (laid out anew first with rebuild) and shows it; the window is
    // marked modified.
    void Recalculate(bool rebuild);
    // Shows the table's present texts; the window is marked modified.
    void RefreshGrid();
    void RefreshPane() override;
    void UpdateControls() override;

    TMURTableGridPane* GridPane;
    // How often the pane calculated its table.
    int Calculations = 0;

};

// A new pane of the element's kind in the parent (none for the report root).
TMURRepPane_Frame* MURCreateElementPane(QWidget* parent, TMURRepElem& element);
