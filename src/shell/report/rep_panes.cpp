/*
 * Builds and runs the panes that show a report's elements, above all the table pane, which joins a
 * grid with dock sites for columns, rows and layers, a floating toolbox and the table commands. A
 * new selection goes to Recalculate, which computes the table and then renews its charts, while a
 * change on a dock goes to DocksChanged, which marks the table uncalculated and only lays it out
 * again. The grid pane reports back through two callbacks, one marking the window modified, the
 * other renewing captions, lists and comments. The pivot mode lasts as long as the Toolbox pointer
 * is set: closing the toolbox ends the mode and calculates the tables, whereas closing or freeing
 * the pane ends it without calculating.
 */
#include "shell/report/rep_panes.h"

#include "framework/lang.h"
#include "parameters/par_list.h"
#include "parameters/stats_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_chart.h"
#include "reports/rep_table.h"
#include "shell/report/chart_pane.h"
#include "shell/report/pivot.h"
#include "shell/report/rep_window.h"
#include "shell/report/table_commands.h"
#include "shell/report/table_pane.h"

#include "framework/gui/app_mdi_form.h"
#include "framework/gui/child_mdi.h"
#include "framework/prompt.h"
#include "parameters/base_par.h"
#include "results/res_cell.h"

#include <QLayout>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStyle>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>

TMURRepPane_Frame::TMURRepPane_Frame(QWidget* parent, TMURRepElem& element)
    : QWidget(parent), Element_(element)
{
    // The element points back to its pane, which is how code holding only the element, such as
    // RefreshChartPanes, reaches it. The pane keeps a reference to the element and writes to it
    // when destroyed, so the element must outlive the pane.
    Element_.Pane = this;
}

TMURRepPane_Frame::~TMURRepPane_Frame()
{
    // Another pane may have registered itself for the same element since; clearing the pointer
    // without this test would lose that one.
    if (Element_.Pane == this)
        Element_.Pane = nullptr;
}

TMURRepWindow_Form* TMURRepPane_Frame::GetRepWindow() const
{
    return MURRepWindowOf(Element_.GetReport());
}

TMURRepElemAnalysis* TMURRepPane_Frame::GetAnalysisElem() const
{
    return TMURRepElemAnalysis::FindElemAnalysis(&Element_);
}

TMURRepElemTable* TMURRepPane_Frame::GetPaneTableElem() const
{
    // The search starts at the element itself, so a table finds itself and a chart under a table
    // finds that table. The result is null when neither the element nor an ancestor is a table.
    for (TMURRepElem* elem = &Element_; elem; elem = elem->ParentElem())
        if (auto* table = dynamic_cast<TMURRepElemTable*>(elem))
            return table;
    return nullptr;
}

namespace {

QString TrQ(const char* text) { return QString::fromStdString(Tr(text)); }

constexpr int DockWidth = 160;
constexpr int DockBorder = 5;
constexpr int HeaderHeight = 22;

// The toolbox position of each analysis, kept while the program runs (the report file does
// not hold it).
int& ToolboxPosition(const TMURRepElemAnalysis* analysis)
{
    static std::map<const TMURRepElemAnalysis*, int> positions;
    // An analysis asked for the first time gets position 0. The toolbox keeps the address of this
    // int, which works because a std::map leaves its entries in place when others are added.
    return positions[analysis];
}

} // namespace

// The table pane's share of the idle moments.
class TMURRepPaneIdle : public TQORFormForm {
public:
    // Owned by the pane through Idle_, so the reference to the pane holds for the life of this
    // object.
    explicit TMURRepPaneIdle(TMURRepPaneTable_Frame& pane) : TQORFormForm(pane), Pane_(pane) {}
    void ApplicationEventsIdle() override
    {
        TQORFormForm::ApplicationEventsIdle();
        Pane_.ApplicationEventsIdle();
    }

private:
    TMURRepPaneTable_Frame& Pane_;
};

TMURRepPaneTable_Frame::TMURRepPaneTable_Frame(QWidget* parent, TMURRepElemTable& table)
    : TMURRepPaneLayers_Pane(parent, table, &table)
{
    GridPane = new TMURTableGridPane(View_Panel, table);
    GridPane->setObjectName("TableGrid_Pane");
    GridPane->OnModified = [this] {
        if (TMURRepWindow_Form* window = GetRepWindow())
            window->SetModified(true);
    };
    GridPane->OnRebuilt = [this] { GridRebuilt(); };
    View_Panel->layout()->addWidget(GridPane);
    // The docks lie over the grid, the columns' at its right edge, the rows' at its bottom.
    ColsDock_Panel = new TMURPivotDockSite(View_Panel, TMURPivotDockKind::Columns, table);
    // Neither column nor row dock is put into the layout; FitColsDock and FitRowsDock place them
    // by hand, again after each resize of View_Panel.
    RowsDock_Panel = new TMURPivotDockSite(View_Panel, TMURPivotDockKind::Rows, table);
    for (TMURPivotDockSite* dock : {ColsDock_Panel, RowsDock_Panel}) {
        dock->setContentsMargins(DockBorder, DockBorder, DockBorder, DockBorder);
        dock->setAutoFillBackground(true);
        dock->WireHeader = [this](TMURPivotHeaderPanel& header) { WireHeader(header); };
        dock->OnChanged = [this] { DocksChanged(); };
    }
    LayerDock->OnChanged = [this] { DocksChanged(); };
    View_Panel->installEventFilter(this);
    SetPivotColors(false);
    HidePivotDocks();
    Commands = new TMURTableCommands(*this);
    // Needs Commands and both docks, since it sets the texts of all three.
    SetTexts();
    UpdateLayerN();
    // Made last, because its idle handler uses Commands and the layer panel.
    Idle_ = std::make_unique<TMURRepPaneIdle>(*this);
}

TMURRepPaneTable_Frame::~TMURRepPaneTable_Frame()
{
    if (TMURPivotToolboxForm* toolbox = Toolbox.data()) {
        // Freed with the pane: the mode ends without calculating.
        toolbox->OnToolboxClosed = nullptr;
        // EndPivotMode does not run here, so the analysis's flag has to be reset by hand.
        if (TMURRepElemAnalysis* analysis = GetAnalysisElem())
            analysis->PivotMode = false;
        delete toolbox;
    }
    delete Commands;
}

TMURRepElemTable& TMURRepPaneTable_Frame::Table() const
{
    // The static cast holds because the constructor takes nothing but a table element and hands it
    // to the base class.
    return static_cast<TMURRepElemTable&>(Element());
}

TMURTableCalcResult TMURRepPaneTable_Frame::Recalculate(bool rebuild)
{
    // Counted before the grid pane starts, so a skipped calculation counts too.
    ++Calculations;
    // The grid pane shows the result (a skipped calculation leaves the table uncalculated),
    // marks the window modified and, through GridRebuilt, refills the layer headers' lists.
    const TMURTableCalcResult result = GridPane->Recalculate(rebuild);
    UpdateLayerN();
    RefreshChartPanes();
    return result;
}

void TMURRepPaneTable_Frame::SelectionChanged() { Recalculate(true); }

std::string TMURRepPaneTable_Frame::GetParMenuCaption(const TMURPar& par) const
{
    const std::string caption = TMURRepPaneLayers_Pane::GetParMenuCaption(par);
    // The first list that holds the parameter decides, in the order columns, rows, layers. A row
    // parameter captioned "Age" gives "Age - in rows" in English; one in none of the lists keeps
    // its plain caption.
    const char* where = Table().ColParams().IndexOf(&par) >= 0   ? "<PLK>w kolumnach<ENU>in columns"
                        : Table().RowParams().IndexOf(&par) >= 0 ? "<PLK>w wierszach<ENU>in rows"
                        : Table().LayerParams().IndexOf(&par) >= 0 ? "<PLK>w warstwach<ENU>in layers"
                                                                    : nullptr;
    return where ? caption + " - " + Tr(where) : caption;
}

void TMURRepPaneTable_Frame::RefreshGrid()
{
    // A recalculation shows the table and its charts anew itself.
    if (SignificanceOn()) {
        RecalcIfSignificance();
        return;
    }
    RebuildGrid(false);
    RefreshChartPanes();
}

// DocksChanged passes true after the layout has changed; RefreshGrid passes false to show the same
// layout again.
void TMURRepPaneTable_Frame::RebuildGrid(bool rebuild) { GridPane->RebuildGrid(rebuild); }

void TMURRepPaneTable_Frame::GridRebuilt()
{
    RefreshAllHeaderCaptions();
    RefreshHeaderCombos();
    if (Toolbox)
        Toolbox->UpdateDims();
    // The memo follows the window's current element, which need not be this table.
    TMURRepWindow_Form* window = GetRepWindow();
    if (TMURRepElem* current = window ? window->GetCurrentElement() : nullptr)
        window->InfoComments_Memo->setPlainText(QString::fromStdString(current->GetAllComments(0)));
}

bool TMURRepPaneTable_Frame::SignificanceOn() const
{
    const TMURParStats* stats = Table().GetStatsPar();
    return stats && (stats->SigMeans || stats->SigPct);
}

void TMURRepPaneTable_Frame::RefreshChartPanes()
{
    TMURRepWindow_Form* window = GetRepWindow();
    for (int i = 0; i < Table().ChildCount(); ++i) {
        auto* chart = dynamic_cast<TMURRepElemChart*>(Table().GetChild(i));
        if (!chart)
            continue;
        auto* pane = dynamic_cast<TMURRepPaneChart_Frame*>(chart->Pane);
        // A chart that has no pane yet gets one through the window, under the same parent widget
        // as this pane. Without a window or a parent the chart is passed over.
        if (!pane && window && parentWidget())
            pane = dynamic_cast<TMURRepPaneChart_Frame*>(window->ShowElementPane(*chart, parentWidget(), false));
        if (pane)
            pane->RebuildSeries();
    }
}

void TMURRepPaneTable_Frame::RecalcIfSignificance()
{
    if (!SignificanceOn())
        return;
    // Cleared before the calculation, which must not meet the old values still marked as loaded.
    Table().ValuesLoaded = false;
    Recalculate(true);
}

void TMURRepPaneTable_Frame::HidePivotDocks()
{
    ColsDock_Panel->hide();
    RowsDock_Panel->hide();
}

void TMURRepPaneTable_Frame::SetTexts()
{
    Commands->SetTexts();
    ColsDock_Panel->SetCaption(TrQ("<PLK>Kolumny tabeli<ENU>Table columns"));
    RowsDock_Panel->SetCaption(TrQ("<PLK>Wiersze tabeli<ENU>Table rows"));
}

void TMURRepPaneTable_Frame::LanguageChanged()
{
    // The charts of the table take the new language first, keeping their look, before their
    // series are built again from the table below.
    for (int i = 0; i < Table().ChildCount(); ++i)
        if (auto* chart = dynamic_cast<TMURRepPane_Frame*>(Table().GetChild(i)->Pane))
            chart->LanguageChanged();
    // The texts change; what the report holds does not.
    TMURRepWindow_Form* window = GetRepWindow();
    const bool modified = window && window->GetModified();
    SetLayersTexts();
    SetTexts();
    if (Toolbox)
        Toolbox->LanguageChanged();
    // Outside the pivot mode both docks have no headers, so this does nothing then.
    for (TMURPivotDockSite* dock : {ColsDock_Panel, RowsDock_Panel})
        for (TMURPivotHeaderPanel* header : dock->Headers())
            header->Refresh();
    TMURRepElemTable& table = Table();
    // The old header texts go before rows and columns are built again. The cell loop further down
    // starts at 1, leaving out row 0 and column 0: with 4 visible columns and 3 visible rows it
    // visits columns 1 to 3 and rows 1 and 2.
    table.ClearHeaderTexts();
    table.BuildRowHeaders(false);
    table.BuildColHeaders(false);
    // The numbers formatted in the new language; an uncalculated table has none to show. The
    // grid shows it all once, at the end.
    if (table.Calculated)
        for (int col = 1; col < table.GetVisibleColCount(); ++col)
            for (int row = 1; row < table.GetVisibleRowCount(); ++row)
                if (dynamic_cast<TMURRes*>(table.GetCellObject(col, row)))
                    table.SetCellValue(col, row, table.GetCellValue(col, row));
    // Sorting waits until headers and cell texts are renewed, and precedes the one showing of the
    // grid.
    table.ApplySortKeys();
    RefreshGrid();
    // The refresh above can mark the window modified through the grid's callback. Putting back the
    // earlier value keeps an unchanged report unchanged without clearing the mark of one that was
    // already modified.
    if (window)
        window->SetModified(modified);
}

// ---- pivot edit mode ----------------------------------------------------------------------

bool TMURRepPaneTable_Frame::InPivotMode() const { return !Toolbox.isNull(); }

void TMURRepPaneTable_Frame::ToolBox_ToolButtonClick()
{
    // An open cell edit is ended before either branch touches the grid.
    GridPane->EndCellEdit();
    if (InPivotMode()) {
        Toolbox->close(); // which ends the mode
        return;
    }
    TMURRepElemAnalysis* analysis = GetAnalysisElem();
    // The mode needs an analysis, which carries its flag and keys the remembered toolbox position.
    if (!analysis)
        return;
    BuildDockHeaders();
    ColsDock_Panel->show();
    RowsDock_Panel->show();
    ColsDock_Panel->raise();
    RowsDock_Panel->raise();
    SetPivotColors(true);
    auto* toolbox = new TMURPivotToolboxForm(this);
    toolbox->FormCreate();
    // Both callbacks are set before Build, which makes the headers that WireHeader has to connect.
    toolbox->OnToolboxClosed = [this] { ToolboxClosed(); };
    toolbox->WireHeader = [this](TMURPivotHeaderPanel& header) { WireHeader(header); };
    // From here on InPivotMode returns true.
    Toolbox = toolbox;
    toolbox->show();
    toolbox->Build(GetRepWindow(), &Table(), &ToolboxPosition(analysis), &ParList());
    analysis->PivotMode = true;
    SetLayerHeadersDraggable(true);
    Commands->ToolBox_Action->setChecked(true);
    Commands->UpdateActions();
}

void TMURRepPaneTable_Frame::EndPivotMode()
{
    HidePivotDocks();
    // Dock headers exist only while the mode lasts.
    ColsDock_Panel->ClearHeaders();
    RowsDock_Panel->ClearHeaders();
    Commands->ToolBox_Action->setChecked(false);
    SetPivotColors(false);
    SetLayerHeadersDraggable(false);
    if (TMURRepElemAnalysis* analysis = GetAnalysisElem())
        analysis->PivotMode = false;
    // Only the pointer is dropped; the form is not freed here. The commands are updated after
    // this, when the mode is already over.
    Toolbox = nullptr;
    Commands->UpdateActions();
}

void TMURRepPaneTable_Frame::ToolboxClosed()
{
    // The mode must be over before the calculation: dock changes have left the table uncalculated,
    // and the results are computed only now.
    EndPivotMode();
    CalculateAllTables();
}

bool TMURRepPaneTable_Frame::CloseQuery()
{
    // The local copy is needed because EndPivotMode clears Toolbox. The callback is removed before
    // close, or closing the toolbox would start a calculation of all tables while the pane is
    // going away.
    if (TMURPivotToolboxForm* toolbox = Toolbox.data()) {
        EndPivotMode();
        toolbox->OnToolboxClosed = nullptr;
        toolbox->close();
    }
    return true;
}

void TMURRepPaneTable_Frame::SetPivotColors(bool pivot)
{
    // In the mode the sites stand out; the one a dragged header would drop into takes the
    // work-space colour, which they all have outside the mode.
    for (TMURPivotDockSite* site : {LayerDock, ColsDock_Panel, RowsDock_Panel})
        site->SetColorRoles(pivot ? QPalette::Highlight : QPalette::Dark, QPalette::Dark);
}

void TMURRepPaneTable_Frame::WireHeader(TMURPivotHeaderPanel& header)
{
    // Dock headers and toolbox headers share these handlers. OnClick is emptied at the end, so a
    // click handler has to be set after this call.
    header.OnSelectionChange = [this](TMURPar&) { SelectionChanged(); };
    header.OnAdd = [this](TMURPar& par) { AddParLike(par); };
    header.OnDelete = [this](TMURPar& par) { DeletePar(par, true); };
    header.OnEdit = [this](TMURPar& par) { EditPar(par); };
    header.OnClick = nullptr;
}

void TMURRepPaneTable_Frame::BuildDockHeaders()
{
    ColsDock_Panel->BuildHeaders();
    RowsDock_Panel->BuildHeaders();
    // The docks' sizes come from the parameter counts of the table's lists, not from the headers
    // just made.
    FitColsDock();
    FitRowsDock();
}

void TMURRepPaneTable_Frame::FitColsDock()
{
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Three column parameters need 22 * 3 + 2 * 5 + 2 = 78 pixels. An empty list would give 12, so
    // the minimum of 23 leaves a strip to drop on.
    const int height = std::max(23, HeaderHeight * Table().ColParams().Count() + 2 * DockBorder + 2);
    // Kept clear of the vertical scroll bar: a view 800 wide with a 17 pixel bar puts the left
    // edge at 800 - 160 - 17 - 1 = 622.
    ColsDock_Panel->setGeometry(View_Panel->width() - DockWidth - scroll - 1, 0, DockWidth, height);
}

void TMURRepPaneTable_Frame::FitRowsDock()
{
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int height = std::max(23, HeaderHeight * Table().RowParams().Count() + 2 * DockBorder + 2);
    // Anchored at the bottom, so the dock grows upwards. In a view 600 high with a 17 pixel bar,
    // two row parameters give a height of 56 and a top at 600 - 56 - 17 - 1 = 526.
    RowsDock_Panel->setGeometry(0, View_Panel->height() - height - scroll - 1, DockWidth, height);
}

void TMURRepPaneTable_Frame::DocksChanged()
{
    // Laid out anew, the table holds no results: they are computed when the mode ends.
    Table().Calculated = false;
    // An exception from the rebuild is shown and goes no further, so the docks are still fitted
    // and the window still marked modified, as the lists have changed either way.
    try {
        RebuildGrid(true);
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
    FitColsDock();
    FitRowsDock();
    ArrangeLayerHeaders();
    SetLayerHeadersDraggable(InPivotMode());
    if (TMURRepWindow_Form* window = GetRepWindow())
        window->SetModified(true);
}

void TMURRepPaneTable_Frame::ParAdded(TMURPar& par)
{
    TMURRepPaneLayers_Pane::ParAdded(par);
    if (Toolbox)
        Toolbox->ParAdded(par);
    BuildLayerHeaders();
    SetLayerHeadersDraggable(InPivotMode());
}

void TMURRepPaneTable_Frame::RemovePar(TMURPar& par)
{
    // The toolbox's pane and header hold references to the parameter, so they go before the base
    // class removes it.
    if (Toolbox)
        Toolbox->RemovePar(par);
    TMURRepPaneLayers_Pane::RemovePar(par);
    if (Toolbox) {
        Toolbox->ArrangePanes();
        // Done after the base class's removal, because the headers are made from the table's
        // lists.
        BuildDockHeaders();
        SetLayerHeadersDraggable(true);
    }
}

void TMURRepPaneTable_Frame::ParEdited(TMURPar& par)
{
    TMURRepPaneLayers_Pane::ParEdited(par);
    ArrangeLayerHeaders();
    SetLayerHeadersDraggable(InPivotMode());
    // Dock and toolbox headers need renewing only while the mode runs.
    if (Toolbox) {
        BuildDockHeaders();
        Toolbox->Rebuild();
    }
}

void TMURRepPaneTable_Frame::ApplicationEventsIdle()
{
    TMURRepWindow_Form* window = GetRepWindow();
    // Active means that this table is the window's current element and the window is the current
    // one in the main form. Without a main form the first condition decides alone.
    bool active = window && window->GetCurrentElement() == &Element();
    if (active)
        if (TQORAppMDIForm* main = GetMainMDIForm())
            active = main->MDIArea()->currentSubWindow() == window->SubWindow();
    Layer_Panel->setEnabled(active);
    Commands->BaseAction->setChecked(ParList().IndexOfClass(TMURParDefBase::MetaClass()) >= 0);
}

bool TMURRepPaneTable_Frame::eventFilter(QObject* watched, QEvent* event)
{
    // The docks stand at the right and bottom edges and must follow them. The event is not
    // consumed but goes on to the base class.
    if (watched == View_Panel && event->type() == QEvent::Resize) {
        FitColsDock();
        FitRowsDock();
    }
    return TMURRepPaneLayers_Pane::eventFilter(watched, event);
}

void TMURRepPaneTable_Frame::RefreshPane()
{
    // Showing the table again changes nothing the report saves.
    std::function<void()> modified = std::exchange(GridPane->OnModified, nullptr);
    GridPane->RebuildGrid(false);
    // Put back once the rebuild is over, so that later edits mark the window modified again.
    GridPane->OnModified = std::move(modified);
}

void TMURRepPaneTable_Frame::UpdateControls()
{
    TMURRepPaneLayers_Pane::UpdateControls();
    RefreshPane();
}

// The parent widget owns the new pane, which enters itself in the element's Pane. An element that
// is no table, analysis or chart gives null, which the caller must expect.
TMURRepPane_Frame* MURCreateElementPane(QWidget* parent, TMURRepElem& element)
{
    if (auto* table = dynamic_cast<TMURRepElemTable*>(&element))
        return new TMURRepPaneTable_Frame(parent, *table);
    if (dynamic_cast<TMURRepElemAnalysis*>(&element))
        return new TMURRepPaneAnalysis_Frame(parent, element);
    if (auto* chart = dynamic_cast<TMURRepElemChart*>(&element))
        return new TMURRepPaneChart_Frame(parent, *chart);
    return nullptr;
}
