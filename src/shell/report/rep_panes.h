#pragma once
// The panes a report window shows its elements in. Each element gets its pane on demand from
// the window's pane factory (MURCreateElementPane); the element keeps a link to it
// (TMURRepElem::Pane) and the pane clears that link when it is freed.
//
// The family: the base pane; the analysis panes' base with the parameter menu, the adding,
// editing and deleting of parameters, their placement into the tables and the record-set and
// weight boxes; the analysis pane with one dimension pane per parameter; the layers pane with
// the layer headers of a table; the table pane on the table grid pane; and the chart pane
// (chart_pane.h).
#include "reports/rep_elems.h"
#include "reports/rep_table_calc.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
class TMURPar;
class TMURParClass;
class TMURParList;
class TMURParSelections;
class TMURPivotDimPane;
class TMURPivotDockSite;
class TMURPivotHeaderPanel;
class TMURPivotToolboxForm;
class TMURRepElemAnalysis;
class TMURRepPaneIdle;
class TMURTableCommands;
class TMURTableGridPane;
class TMURRepElemTable;
class TMURRepWindow_Form;

// A heading of the panes' context menus: bold text centred in a rounded frame; a sub-heading:
// text centred over a dotted line. The action's text is the heading's, for the menu's readers.
void AddMenuHeading(QMenu& menu, const QString& text, bool sub);
// Sizes the panes' context menu and its submenus to their items: an item narrower than 100
// pixels makes the menu 116 wide, any other 16 wider than the item measures.
void FitMenuWidth(QMenu& menu);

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
    // After a language switch: the pane's texts and what it shows again.
    virtual void LanguageChanged() { RefreshPane(); }

    // The element itself or its nearest analysis above it; the nearest table at or above it.
    TMURRepElemAnalysis* GetAnalysisElem() const;
    TMURRepElemTable* GetPaneTableElem() const;

private:
    TMURRepElem& Element_;
};

// Where a parameter newly added to an analysis goes in a table: the answer (MURModalOK,
// MURModalYesToAll or MURModalCancel) and the choice (0 columns, 1 rows, 2 layers, 3 nowhere).
// The default asks with the placement dialog; tests install a script.
using TMURPlacementAsker = std::function<int(TMURRepElemTable& table, int& choice)>;
TMURPlacementAsker SetMURPlacementAsker(TMURPlacementAsker asker);

// The base of the panes of an analysis and of its tables and charts: they all edit the
// analysis's parameter list, with its record-set choice and weight.
class TMURRepPaneAnalysisGen_Frame : public TMURRepPane_Frame {
    Q_OBJECT
public:
    TMURRepPaneAnalysisGen_Frame(QWidget* parent, TMURRepElem& element);

    TMURParList& ParList() const;

    void UpdateControls() override;
    // Places a parameter newly added to the list into the tables (asking for each).
    virtual void ParAdded(TMURPar& par);
    virtual void AddParLike(TMURPar& par);
    // Deletes the parameter with those that depend on it (asking first when ask).
    virtual void DeletePar(TMURPar& par, bool ask);
    virtual void RemovePar(TMURPar& par);
    virtual void ParEdited(TMURPar& par);
    virtual void EditPar(TMURPar& par);
    virtual std::string GetParMenuCaption(const TMURPar& par) const;
    // The table's lists and selections; none in the analysis pane.
    virtual TMURParList* GetColPars() const;
    virtual TMURParList* GetLayerPars() const;
    virtual TMURParList* GetRowPars() const;
    virtual TMURParSelections* GetSelections() const;
    virtual void RebuildView() {}

    // The hints again and the boxes refilled.
    void LanguageChanged() override;

    // A new parameter of the class through its dialog, then placed.
    void AddParOfClass(const TMURParClass& cls);
    void CalculateAllTables();
    void RefreshAllTables();
    void RecalculateAnalysis();
    void RefreshAllHeaderCaptions();
    void ArrangeToolbar();
    // The parameter menu as it pops up: "Parameters", then "Edit...", "Add...", "Delete...".
    QMenu* BuildParMenu();

    QFrame* Tools_Panel;
    QToolButton* Zoom_SpeedButton;
    QFrame* AnalysisToolbar_Panel;
    QLabel* DataBasedOn_Image;
    QComboBox* DataBasedOn_ComboBox;
    QLabel* Weight_Image;
    QComboBox* Weight_ComboBox;
    QFrame* RepElemsToolbar_Panel;
    QFrame* View_Panel;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The pane's last popup menu, kept until the next (see ShowPopupMenu).
    QPointer<QMenu> PopupMenu_;
    // The tables of the analysis, in order.
    std::vector<TMURRepElemTable*> AnalysisTables() const;
    // The table's pane when it has one of the layers kind.
    static class TMURRepPaneLayers_Pane* LayersPaneOf(TMURRepElemTable& table);

private:
    void FillDataBasedOn();
    void FillWeightCombo();
    void FillWeights();
    void DataBasedOnChanged(int index);
    void WeightChanged(int index);
    void DeleteParTree(TMURPar& par);
    void RemoveDisallowedPars();

    bool HasWeights_ = false;
    bool Filling_ = false;
};

// The analysis element's pane: one dimension pane per active parameter.
class TMURRepPaneAnalysis_Frame : public TMURRepPaneAnalysisGen_Frame {
    Q_OBJECT
public:
    TMURRepPaneAnalysis_Frame(QWidget* parent, TMURRepElem& element);

    void UpdateControls() override;
    void RemovePar(TMURPar& par) override;
    void RebuildView() override;
    void RefreshPane() override;
    // Every dimension pane min(w, max(w / 2, 300)) wide, w the box's width less the scroll
    // bar's and 16.
    void FitWidths();

    QScrollArea* MainScrollBox;
    const std::vector<TMURPivotDimPane*>& DimPanes() const { return DimPanes_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* ScrollContent_;
    std::vector<TMURPivotDimPane*> DimPanes_;
};

// The base of the table and chart panes: the layer panel with a header per layer parameter
// and the layer's base N.
class TMURRepPaneLayers_Pane : public TMURRepPaneAnalysisGen_Frame {
    Q_OBJECT
public:
    // With a dock table the layer panel is a dock site over that table's layers (the table
    // pane's); else a plain panel (the chart pane's).
    TMURRepPaneLayers_Pane(QWidget* parent, TMURRepElem& element, TMURRepElemTable* dockTable = nullptr);

    TMURParList* GetColPars() const override;
    TMURParList* GetLayerPars() const override;
    TMURParList* GetRowPars() const override;
    TMURParSelections* GetSelections() const override;
    // A layer header's selected item changed.
    virtual void SelectionChanged() {}

    void BuildLayerHeaders();
    void AddLayerHeader(TMURPar& par, int position);
    void ArrangeLayerHeaders();
    void UpdateLayerN();
    void SetLayerHeadersDraggable(bool draggable);
    void RefreshHeaderCombos();
    const std::vector<TMURPivotHeaderPanel*>& LayerHeaders() const { return LayerHeaders_; }
    void LanguageChanged() override;

    QFrame* Layer_Panel;
    // The layer panel as a dock site; none when the panel is a plain one.
    TMURPivotDockSite* LayerDock = nullptr;
    QLabel* Layer_Caption;
    QLabel* LayerN_Label;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The language step of the analysis panes, the caption and the layer headers' captions
    // and lists.
    void SetLayersTexts();

private:
    std::vector<TMURPivotHeaderPanel*> LayerHeaders_;
};

// The pane of a table element: the table on the table grid pane, and its pivot edit mode, in
// which a floating toolbox lists the analysis's parameters and the column and row docks
// appear over the grid: headers dragged between them, the layer panel and the toolbox lay the
// table out anew. Its tables are not calculated while the mode lasts; they all are when the
// toolbox closes.
class TMURRepPaneTable_Frame : public TMURRepPaneLayers_Pane {
    Q_OBJECT
public:
    TMURRepPaneTable_Frame(QWidget* parent, TMURRepElemTable& table);
    // The commands go first: they watch the grid, which goes with the pane's children.
    ~TMURRepPaneTable_Frame() override;

    TMURRepElemTable& Table() const;
    // Calculates the table (laid out anew first with rebuild) and shows it; the window is
    // marked modified. The calculation's outcome: Cancelled when the user stopped it with Esc.
    TMURTableCalcResult Recalculate(bool rebuild);
    // Shows the table's present texts (the window is marked modified); when the analysis
    // tests significance, whose marks depend on the cells' neighbours, recalculates instead.
    void RefreshGrid();
    // The grid in step with the table (laid out anew with rebuild), its header captions, the
    // layer lists, the toolbox and the window's comments with it.
    void RebuildGrid(bool rebuild);
    // The series of every chart under the table built again from it (each chart's pane made,
    // hidden, when it has none).
    void RefreshChartPanes();
    // A full recalculation when the statistics have the means or percentages test on.
    void RecalcIfSignificance();
    // The docks of the pivot edit mode out of sight.
    void HidePivotDocks();
    void RefreshPane() override;
    void UpdateControls() override;
    void SelectionChanged() override;
    std::string GetParMenuCaption(const TMURPar& par) const override;
    void ParAdded(TMURPar& par) override;
    void RemovePar(TMURPar& par) override;
    void ParEdited(TMURPar& par) override;
    bool CloseQuery() override;
    // Captions, header lists and the numbers of the cells in the new language, the layout and
    // the values kept.
    void LanguageChanged() override;
    void SetTexts();

    // The pivot edit mode: on by the tool button (docks shown, toolbox built), off by it
    // again or when the toolbox closes.
    bool InPivotMode() const;
    void ToolBox_ToolButtonClick();
    // The toolbox closed: the mode ends and every table of the analysis is calculated.
    void ToolboxClosed();
    void EndPivotMode();
    // The dock headers made again from the table's column and row lists.
    void BuildDockHeaders();
    // The column dock at the view's right edge, the row dock at its bottom edge, each as
    // high as its headers.
    void FitColsDock();
    void FitRowsDock();
    // Layer_Panel enabled only while the pane's window is active and shows the pane's table;
    // the base button down exactly when the analysis has a base parameter.
    void ApplicationEventsIdle();

    TMURTableGridPane* GridPane;
    // The column and row docks of the pivot edit mode, hidden outside it.
    TMURPivotDockSite* ColsDock_Panel;
    TMURPivotDockSite* RowsDock_Panel;
    // The pane's commands, menus and their actions (table_commands.h).
    TMURTableCommands* Commands;
    // The floating toolbox; none outside the pivot edit mode.
    QPointer<TMURPivotToolboxForm> Toolbox;
    // How often the pane calculated its table.
    int Calculations = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GridRebuilt();
    bool SignificanceOn() const;
    void WireHeader(TMURPivotHeaderPanel& header);
    void DocksChanged();
    void SetPivotColors(bool pivot);

    std::unique_ptr<TMURRepPaneIdle> Idle_;
};

// A new pane of the element's kind in the parent (none for the report root).
TMURRepPane_Frame* MURCreateElementPane(QWidget* parent, TMURRepElem& element);
