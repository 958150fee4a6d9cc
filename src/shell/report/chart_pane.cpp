/*
 * Shows a report's chart element and carries out the commands of its toolbar and menus. Chart_ is
 * the working chart: the element fills it from the table and its template, and ShowChart draws it
 * into ChartView or puts a notice in its place. A command changes Chart_, then StoreTemplate
 * writes the look back to the element and MarkModified flags the report window. Since FillChart
 * starts again from what the element holds, a look not stored before it is lost.
 * ChartEdit_ActionListUpdate derives the state of the buttons from Chart_ and the element, and is
 * called after changes to either.
 */
#include "shell/report/chart_pane.h"

#include "framework/chart.h"
#include "framework/dialogs.h"
#include "framework/gui/chart_view.h"
#include "framework/gui/controls.h"
#include "framework/lang.h"
#include "panes/general/load_save.h"
#include "parameters/app_survey.h"
#include "parameters/chart_template.h"
#include "parameters/rw_object_files.h"
#include "reports/rep_chart.h"
#include "reports/rep_table.h"
#include "results/res_cell.h"
#include "results/selectors.h"
#include "shell/report/chart_dialog.h"
#include "shell/report/chart_options.h"
#include "shell/report/rep_window.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QSvgGenerator>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString TrQ(const char* text) { return Q(Tr(text)); }

// Copies are drawn at this size whatever the size on screen.
const QSize CopySize(640, 480);

// The chart as copies draw it: on white.
TQORChart CopyModel(const TQORChart& chart)
{
    // Works on a copy because the background colours are overwritten; the chart on screen keeps
    // its own.
    TQORChart copy(chart);
    copy.Gradient.StartColor = clWhite;
    copy.Gradient.EndColor = clWhite;
    copy.Color = clWhite;
    return copy;
}

} // namespace

// The order matters: the actions come before the toolbar and menu that take them, Chart_ is filled
// before the view is created on it, and SetTexts runs once the copy button and the notice label
// exist.
TMURRepPaneChart_Frame::TMURRepPaneChart_Frame(QWidget* parent, TMURRepElemChart& element)
    : TMURRepPaneLayers_Pane(parent, element), Chart_(std::make_unique<TQORChart>())
{
    setObjectName("RepPaneChart_Frame");
    CreateActions();

    Chart_ToolBar = new QToolBar(RepElemsToolbar_Panel);
    Chart_ToolBar->setObjectName("Chart_ToolBar");
    Chart_ToolBar->setIconSize(QSize(16, 16));
    auto* bar = new QHBoxLayout(RepElemsToolbar_Panel);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(Chart_ToolBar);
    bar->addStretch(1);
    ChartCopyAs_PopupMenu = new QMenu(this);
    ChartCopyAs_PopupMenu->setObjectName("ChartCopyAs_PopupMenu");
    ChartCopyAs_PopupMenu->addAction(ChartCopyAsBMP_Action);
    ChartCopyAs_PopupMenu->addAction(ChartCopyAsSVG_Action);
    ChartCopyAs_ToolButton = new QToolButton(Chart_ToolBar);
    ChartCopyAs_ToolButton->setObjectName("ChartCopyAs_ToolButton");
    // A click on the button itself copies as a bitmap; the arrow beside it opens the menu with
    // both formats.
    ChartCopyAs_ToolButton->setDefaultAction(ChartCopyAsBMP_Action);
    ChartCopyAs_ToolButton->setMenu(ChartCopyAs_PopupMenu);
    ChartCopyAs_ToolButton->setPopupMode(QToolButton::MenuButtonPopup);
    Chart_ToolBar->addWidget(ChartCopyAs_ToolButton);
    Chart_ToolBar->addSeparator();
    Chart_ToolBar->addAction(ChartDimChange_Action);
    Chart_ToolBar->addAction(ChartOrthogonalChange_Action);
    Chart_ToolBar->addSeparator();
    Chart_ToolBar->addAction(ChartOptions_Action);
    Chart_ToolBar->addAction(ChartMoveMode_Action);
    Chart_ToolBar->addSeparator();
    Chart_ToolBar->addAction(ChartSeriesInCols_Action);
    Chart_ToolBar->addAction(ChartSeriesInRows_Action);
    Chart_ToolBar->addSeparator();
    Chart_ToolBar->addAction(ChartTemplate_Action);
    Chart_ToolBar->addAction(ChartTemplateApply_Action);

    NoData_Label = new QLabel(View_Panel);
    NoData_Label->setObjectName("NoData_Label");
    NoData_Label->setAlignment(Qt::AlignCenter);
    NoData_Label->setWordWrap(true);
    NoData_Label->hide();
    // The notice and the chart view share this layout, and ShowChart hides one when it shows the
    // other.
    View_Panel->layout()->addWidget(NoData_Label);

    // The default look goes in first, so that FillChart works on a chart that already has one.
    TMURRepElemChart::SetDefaultLook(*Chart_);
    GetChartElem().FillChart(*Chart_, false);
    ChartView = CreateChartView(*Chart_, View_Panel);
    // With this policy the view sends a signal for a right click instead of handling it, and the
    // pane's menu is shown from there. Move mode switches the policy off for its duration.
    ChartView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ChartView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        ShowPopupMenu(PopupMenu_, BuildAnalysisMenu(), ChartView->mapToGlobal(at));
    });
    // The view's mouse events arrive at its viewport, so the filter for dragging has to sit there
    // and not on the view.
    ChartView->viewport()->installEventFilter(this);
    View_Panel->layout()->addWidget(ChartView);

    // Kept so that RefreshPane can tell whether the language has changed since the captions were
    // last set.
    Language_ = GetLangManager().Language();
    SetTexts();
    ShowChart();
    UpdateLayerN();
    ChartEdit_ActionListUpdate();
}

TMURRepPaneChart_Frame::~TMURRepPaneChart_Frame() = default;

// Creates the actions without texts, which SetTexts supplies, and ties each one to its method. The
// actions belong to the pane.
void TMURRepPaneChart_Frame::CreateActions()
{
    auto action = [this](const char* name, void (TMURRepPaneChart_Frame::*execute)(), QStyle::StandardPixmap icon,
                         bool checkable) {
        auto* a = new QAction(this);
        a->setObjectName(name);
        a->setCheckable(checkable);
        a->setIcon(style()->standardIcon(icon));
        // triggered is sent for a user's click but not for setChecked, so
        // ChartEdit_ActionListUpdate can set the check marks without running the commands.
        connect(a, &QAction::triggered, this, [this, execute] { (this->*execute)(); });
        return a;
    };
    ChartDimChange_Action = action("ChartDimChange_Action", &TMURRepPaneChart_Frame::ChartDimChange_ActionExecute,
                                   QStyle::SP_DesktopIcon, true);
    ChartOrthogonalChange_Action =
        action("ChartOrthogonalChange_Action", &TMURRepPaneChart_Frame::ChartOrthogonalChange_ActionExecute,
               QStyle::SP_TitleBarNormalButton, true);
    ChartOptions_Action = action("ChartOptions_Action", &TMURRepPaneChart_Frame::ChartOptions_ActionExecute,
                                 QStyle::SP_FileDialogDetailedView, false);
    ChartMoveMode_Action = action("ChartMoveMode_Action", &TMURRepPaneChart_Frame::ChartMoveMode_ActionExecute,
                                  QStyle::SP_ArrowUp, true);
    ChartSeriesInCols_Action = action("ChartSeriesInCols_Action",
                                      &TMURRepPaneChart_Frame::ChartSeriesInCols_ActionExecute,
                                      QStyle::SP_ToolBarVerticalExtensionButton, true);
    ChartSeriesInRows_Action = action("ChartSeriesInRows_Action",
                                      &TMURRepPaneChart_Frame::ChartSeriesInRows_ActionExecute,
                                      QStyle::SP_ToolBarHorizontalExtensionButton, true);
    ChartTemplate_Action = action("ChartTemplate_Action", &TMURRepPaneChart_Frame::ChartTemplate_ActionExecute,
                                  QStyle::SP_DialogSaveButton, false);
    ChartTemplateApply_Action = action("ChartTemplateApply_Action",
                                       &TMURRepPaneChart_Frame::ChartTemplateApply_ActionExecute,
                                       QStyle::SP_DialogOpenButton, false);
    ChartCopyAsBMP_Action = action("ChartCopyAsBMP_Action", &TMURRepPaneChart_Frame::ChartCopyAsBMP_ActionExecute,
                                   QStyle::SP_FileIcon, false);
    ChartCopyAsSVG_Action = action("ChartCopyAsSVG_Action", &TMURRepPaneChart_Frame::ChartCopyAsSVG_ActionExecute,
                                   QStyle::SP_FileIcon, false);
    for (QAction* copy : {ChartCopyAsBMP_Action, ChartCopyAsSVG_Action})
        copy->setProperty("Category", "ChartCopyAs");
}

void TMURRepPaneChart_Frame::SetTexts()
{
    ChartDimChange_Action->setToolTip(TrQ("<PLK>Widok 2D / 3D<ENU>View mode 2D / 3D"));
    ChartOrthogonalChange_Action->setToolTip(
        TrQ("<PLK>Włącz / wyłącz widok prostopadły<ENU>Set orthogonal view on / off"));
    ChartOptions_Action->setToolTip(
        TrQ("<PLK>Ustawienia wykresu (serie, osie, tytuły, itp.)<ENU>Chart settings (series, axis, titles, etc.)"));
    ChartMoveMode_Action->setToolTip(
        TrQ("<PLK>Włącz / wyłącz ręczne przesuwanie wykresu (pod prawym przyciskiem myszy)"
            "<ENU>Set manual chart moving mode on / off (with right mouse button)"));
    ChartSeriesInCols_Action->setToolTip(TrQ("<PLK>Serie danych w kolumnach<ENU>Data series in columns"));
    ChartSeriesInRows_Action->setToolTip(TrQ("<PLK>Serie danych w wierszach<ENU>Data series in rows"));
    ChartTemplate_Action->setToolTip(
        TrQ("<PLK>Zapisz aktualny wykres jako szablon<ENU>Save actual chart as template"));
    ChartTemplateApply_Action->setToolTip(
        TrQ("<PLK>Zastosuj szablon do aktualnego wykresu<ENU>Apply a template to the current chart"));
    // These actions have one wording for both uses, so the text is copied from the tooltip set
    // above and must come after it.
    for (QAction* a : {ChartDimChange_Action, ChartOrthogonalChange_Action, ChartOptions_Action, ChartMoveMode_Action,
                       ChartSeriesInCols_Action, ChartSeriesInRows_Action, ChartTemplate_Action,
                       ChartTemplateApply_Action})
        a->setText(a->toolTip());
    ChartCopyAsBMP_Action->setText(TrQ("<PLK>Kopiuj jako &Bitmap<ENU>Copy as &Bitmap"));
    ChartCopyAsSVG_Action->setText(TrQ("<PLK>Kopiuj jako &SVG<ENU>Copy as &SVG"));
    ChartCopyAs_ToolButton->setToolTip(TrQ("<PLK>Kopiuj jako ...<ENU>Copy as ..."));
    NoData_Label->setText(TrQ("<PLK>W tabeli brak danych, z którymi połączony jest wykres."
                              "<ENU>In the table there is no data the chart is connected with."));
}

// The cast holds because the constructor takes nothing but a TMURRepElemChart as the pane's
// element.
TMURRepElemChart& TMURRepPaneChart_Frame::GetChartElem() const
{
    return static_cast<TMURRepElemChart&>(Element());
}

// Gives the pane of the table the chart is drawn from, and has the report window make one if the
// table has none yet. The result is null without a table, a window or a parent widget, so a caller
// that uses it must test it.
TMURRepPaneTable_Frame* TMURRepPaneChart_Frame::TablePane() const
{
    TMURRepElemTable* table = GetChartElem().GetTable();
    if (!table)
        return nullptr;
    if (auto* pane = dynamic_cast<TMURRepPaneTable_Frame*>(table->Pane))
        return pane;
    TMURRepWindow_Form* window = GetRepWindow();
    return window && parentWidget()
               ? dynamic_cast<TMURRepPaneTable_Frame*>(window->ShowElementPane(*table, parentWidget(), false))
               : nullptr;
}

// Does nothing while the pane is in no report window.
void TMURRepPaneChart_Frame::MarkModified()
{
    if (TMURRepWindow_Form* window = GetRepWindow())
        window->SetModified(true);
}

// Writes the look of the working chart into the element. It has to come before any FillChart that
// should keep the user's changes, and after each change the report should keep.
void TMURRepPaneChart_Frame::StoreTemplate() { GetChartElem().SetTemplateFromChart(*Chart_); }

// Draws Chart_ into the Qt chart. The Qt chart is refilled even when there are no series, so that
// old ones do not remain in the hidden view.
void TMURRepPaneChart_Frame::ShowChart()
{
    FillQChart(*ChartView->chart(), *Chart_);
    if (Chart_->Series.empty()) {
        ShowNoDataNotice();
        return;
    }
    NoData_Label->hide();
    ChartView->show();
}

void TMURRepPaneChart_Frame::ShowNoDataNotice()
{
    ChartView->hide();
    NoData_Label->show();
}

// Has the element build the series again inside the present Chart_, without the full FillChart.
// The view and the buttons follow, because the number of series may have dropped to zero or risen
// from it, which decides between chart and notice and enables the template buttons.
void TMURRepPaneChart_Frame::RebuildSeries()
{
    GetChartElem().BuildSeries(*Chart_, false);
    ShowChart();
    UpdateLayerN();
    ChartEdit_ActionListUpdate();
}

// Brings the pane up to date with the language, the table and the layers. The series are rebuilt
// last, when the table pane exists and the layer headers are made.
void TMURRepPaneChart_Frame::RefreshPane()
{
    const std::string& language = GetLangManager().Language();
    if (language != Language_) {
        // Captions follow the new language: the look is kept through the template.
        StoreTemplate();
        // Noted before the refill, so that the next refresh in the same language skips this whole
        // block.
        Language_ = language;
        SetTexts();
        GetChartElem().FillChart(*Chart_, false);
        ShowChart();
    }
    TMURRepPaneLayers_Pane::RefreshPane();
    // A table pane made just now has only now taken its values: the chart follows them.
    TablePane();
    BuildLayerHeaders();
    RebuildSeries();
}

void TMURRepPaneChart_Frame::UpdateControls()
{
    TMURRepPaneLayers_Pane::UpdateControls();
    RefreshPane();
}

// The selection is handled by the table's pane, so the call is passed on; without such a pane
// nothing happens.
void TMURRepPaneChart_Frame::SelectionChanged()
{
    if (TMURRepPaneTable_Frame* pane = TablePane())
        pane->SelectionChanged();
}

// Sets the buttons from the model and not the other way round. A click flips a checkable button by
// itself, and this puts it right again where the model did not follow.
void TMURRepPaneChart_Frame::ChartEdit_ActionListUpdate()
{
    const bool view3D = Chart_->View3D.View3D;
    ChartDimChange_Action->setChecked(view3D);
    // The orthogonal view is a variant of the 3D view, so in 2D its button is disabled, though it
    // still shows the stored setting.
    ChartOrthogonalChange_Action->setEnabled(view3D);
    ChartOrthogonalChange_Action->setChecked(Chart_->View3D.Orthogonal);
    ChartSeriesInCols_Action->setChecked(GetChartElem().SeriesIn == 1);
    ChartSeriesInRows_Action->setChecked(GetChartElem().SeriesIn == 0);
    const bool series = !Chart_->Series.empty();
    // A chart without series offers nothing to save as a template or to apply one to.
    ChartTemplate_Action->setEnabled(series);
    ChartTemplateApply_Action->setEnabled(series);
}

// Starts from the menu of BuildParMenu and adds the copy commands under a heading. The width is
// fitted last, when all the entries are in.
QMenu* TMURRepPaneChart_Frame::BuildAnalysisMenu()
{
    QMenu* menu = BuildParMenu();
    AddMenuHeading(*menu, TrQ("<PLK>Wykres<ENU>Chart"), false);
    menu->addAction(ChartCopyAsBMP_Action);
    menu->addAction(ChartCopyAsSVG_Action);
    FitMenuWidth(*menu);
    return menu;
}

// Serves requests that reach the pane itself; those on the chart view come through the signal
// connected in the constructor.
void TMURRepPaneChart_Frame::contextMenuEvent(QContextMenuEvent* event)
{
    ShowPopupMenu(PopupMenu_, BuildAnalysisMenu(), event->globalPos());
}

// Lets the right button drag the chart in move mode. Returning true keeps an event from the chart
// view; whatever is not part of a drag goes on to the base class.
bool TMURRepPaneChart_Frame::eventFilter(QObject* watched, QEvent* event)
{
    if (ChartView && watched == ChartView->viewport() && ChartMoveMode_Action->isChecked()) {
        // In move mode the right button drags the chart.
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::RightButton)
                break;
            Panning_ = true;
            PanFrom_ = mouse->position().toPoint();
            return true;
        }
        case QEvent::MouseMove: {
            // Moves without a drag begun by the right button are left to the view.
            if (!Panning_)
                break;
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint to = mouse->position().toPoint();
            const QPoint delta = to - PanFrom_;
            // The scroll moves the visible area, so x is negated to make the chart follow the
            // pointer; y needs no sign change because it grows downwards on screen and upwards in
            // the chart. A drag by 10 right and 5 up has the delta (10, -5) and gives scroll(-10,
            // -5).
            ChartView->chart()->scroll(-delta.x(), delta.y());
            // The next move is measured from here; with the starting point kept, every move would
            // add the whole distance again.
            PanFrom_ = to;
            return true;
        }
        case QEvent::MouseButtonRelease:
            // Releasing another button during the drag does not end it.
            if (!Panning_ || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
                break;
            Panning_ = false;
            return true;
        default:
            break;
        }
    }
    return TMURRepPaneLayers_Pane::eventFilter(watched, event);
}

// ---- the actions --------------------------------------------------------------------------

void TMURRepPaneChart_Frame::ChartDimChange_ActionExecute()
{
    // The setting is flipped in the model, without reading the button; the update at the end then
    // sets the button from it. ChartOrthogonalChange_ActionExecute works the same way.
    Chart_->View3D.View3D = !Chart_->View3D.View3D;
    MarkModified();
    StoreTemplate();
    ChartEdit_ActionListUpdate();
}

void TMURRepPaneChart_Frame::ChartOrthogonalChange_ActionExecute()
{
    Chart_->View3D.Orthogonal = !Chart_->View3D.Orthogonal;
    MarkModified();
    StoreTemplate();
    ChartEdit_ActionListUpdate();
}

void TMURRepPaneChart_Frame::ChartMoveMode_ActionExecute()
{
    // Here the button's check mark is itself the state: the chart has no field for it, and
    // eventFilter asks the action directly.
    const bool on = ChartMoveMode_Action->isChecked();
    // The right button belongs to the moving: no popup menu meanwhile.
    ChartView->setContextMenuPolicy(on ? Qt::PreventContextMenu : Qt::CustomContextMenu);
    // A drag cut short by switching the mode must not go on at the next mouse move.
    Panning_ = false;
    MarkModified();
}

// Changes whether rows (0) or columns (1) become series. The old look is stored first, then the
// new direction is set, and only then is the chart filled, since FillChart is not told the
// direction and takes it from the element.
void TMURRepPaneChart_Frame::SetSeriesIn(std::uint8_t seriesIn)
{
    TMURRepElemChart& elem = GetChartElem();
    // Clicking the direction already in use has unchecked its button, so the buttons are set again
    // although nothing else changes.
    if (elem.SeriesIn == seriesIn) {
        ChartEdit_ActionListUpdate();
        return;
    }
    StoreTemplate();
    elem.SeriesIn = seriesIn;
    elem.FillChart(*Chart_, false);
    ShowChart();
    MarkModified();
    // Stored a second time so that the template matches the chart as refilled for the new
    // direction.
    StoreTemplate();
    ChartEdit_ActionListUpdate();
}

void TMURRepPaneChart_Frame::ChartSeriesInCols_ActionExecute() { SetSeriesIn(1); }

void TMURRepPaneChart_Frame::ChartSeriesInRows_ActionExecute() { SetSeriesIn(0); }

// Opens the settings dialog on the chart and takes over its edited copy on OK. Series texts from
// before and after are compared, so that the looks of single series are stored in the element only
// when a series was removed or altered, not after a change of title or legend alone.
void TMURRepPaneChart_Frame::ChartOptions_ActionExecute()
{
    StoreTemplate();
    // The snapshot: each series tagged by its position + 1, its text kept.
    std::vector<std::string> snapshot;
    for (const auto& series : Chart_->Series)
        snapshot.push_back(SeriesToText(*series));
    TMURChartOptionsDialog dialog(this, *Chart_);
    dialog.FormCreate();
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TQORChart& edited = dialog.Chart();
    const std::vector<int>& tags = dialog.Tags();
    // Comparing the counts first also protects the loop, which then runs only with as many edited
    // series as snapshot entries. With the second of three removed, 2 against 3 settles it at
    // once.
    bool changed = edited.Series.size() != snapshot.size();
    for (std::size_t i = 0; i < edited.Series.size() && !changed; ++i)
        changed = tags[i] != static_cast<int>(i) + 1 || SeriesToText(*edited.Series[i]) != snapshot[i];
    *Chart_ = edited;
    // Must follow the assignment to Chart_, because StoreSeriesLooks takes the looks from there
    // and the tags count in the order of the edited series.
    if (changed)
        StoreSeriesLooks(tags);
    ShowChart();
    MarkModified();
    StoreTemplate();
    ChartEdit_ActionListUpdate();
}

// Replaces the element's selectors in the series direction by one for each series that is left,
// each carrying that series' look. The tags lead from a remaining series back to the table line it
// was drawn from.
void TMURRepPaneChart_Frame::StoreSeriesLooks(const std::vector<int>& tags)
{
    TMURRepElemChart& elem = GetChartElem();
    IMURChartTableSource* table = elem.TableSource();
    // Without a table there are no cells to build selectors from, so those present are kept.
    if (!table)
        return;
    std::vector<bool> cols;
    std::vector<bool> rows;
    elem.GetPlottedColsAndRows(cols, rows);
    // With series in columns the outer loop runs over columns and the inner one over rows,
    // otherwise the reverse; col and row are swapped back below for the table.
    const bool perCol = elem.SeriesIn == 1;
    const std::vector<bool>& outer = perCol ? cols : rows;
    const std::vector<bool>& inner = perCol ? rows : cols;
    // The result cell standing for each plotted line, found before the selectors change.
    std::vector<TMURRes*> lines;
    // Takes the first result cell of each plotted line, as one cell is enough to describe its
    // line. With plotted columns {no, yes, yes}, lines[0] stands for column 1 and lines[1] for
    // column 2, matching tags 1 and 2.
    for (std::size_t o = 0; o < outer.size(); ++o) {
        if (!outer[o])
            continue;
        for (std::size_t i = 0; i < inner.size(); ++i) {
            if (!inner[i])
                continue;
            const int col = static_cast<int>(perCol ? o : i);
            const int row = static_cast<int>(perCol ? i : o);
            if (auto* cell = dynamic_cast<TMURRes*>(table->GetCellObject(col, row))) {
                lines.push_back(cell);
                break;
            }
        }
    }
    TMURChartDataInfoList& selectors = perCol ? elem.ColSelectors() : elem.RowSelectors();
    // Everything is dropped and only the remaining series are added again, so a removed series
    // ends up without a selector.
    selectors.Clear();
    // k is the tag, counted from 1. With tags {1, 3}, k = 2 is not found and is skipped, while k =
    // 3 is found at index 1 and takes its look from Series[1].
    for (std::size_t k = 1; k <= lines.size(); ++k) {
        const auto tagged = std::find(tags.begin(), tags.end(), static_cast<int>(k));
        const auto index = static_cast<std::size_t>(tagged - tags.begin());
        if (tagged == tags.end() || index >= Chart_->Series.size())
            continue;
        TMURTableDataInfo* added = nullptr;
        TMURRes& cell = *lines[k - 1];
        // The new selector comes back through the last argument. If none does, the cast below
        // yields null and this line is passed over.
        selectors.AddDataInfo(perCol ? cell.ColElems() : cell.RowElems(), true, &added);
        auto* selector = dynamic_cast<TMURChartDataInfo*>(added);
        if (!selector)
            continue;
        // The look only: the points and title come from the table.
        std::unique_ptr<TQORChartSeries> look = Chart_->Series[index]->CreateCopy();
        // Only the copy is emptied; the series in Chart_ is still to be shown with its points.
        look->Clear();
        look->Title.clear();
        selector->SeriesText = SeriesToText(*look);
        selector->HasSeries = true;
    }
}

// Saves the whole working chart, as text, in a template object and hands that to the save dialog.
// The chart and the element are not changed, so the report is not marked as modified.
void TMURRepPaneChart_Frame::ChartTemplate_ActionExecute()
{
    TMURChartTemplate tmpl(GetChartElem().Survey());
    // The text as it is: the template's writer doubles the ">>" in it.
    tmpl.ChartText = ComponentToText(*Chart_, "    ");
    std::string file = GetRWObjectClassFileName(TMURChartTemplate::MetaClass());
    std::error_code ec;
    // The error code form of exists does not throw: a path that cannot be checked counts as
    // missing, and the user is asked for a file.
    if (file.empty() || !std::filesystem::exists(file, ec)) {
        std::string chosen;
        // Cancelling the file dialog ends the command with nothing saved.
        if (!ShowSaveFileDialog(Tr("<PLK>Zapisz do pliku<ENU>Save to file"), GetChartFileFilter(), ".wct", file, &chosen,
                                nullptr))
            return;
        file = chosen;
    }
    TMURRWObjectLoadSaveDialog_Form dialog(this, true, MURRWObjectFileKind_Charts, tmpl, file);
    dialog.DialogCreate();
    dialog.exec();
}

// The template chosen in the dialog goes into the element first, and the working chart is then
// filled from it. On Cancel, or when the dialog built no chart, both stay as they are.
void TMURRepPaneChart_Frame::ChartTemplateApply_ActionExecute()
{
    TMURRepElemChart& elem = GetChartElem();
    TMURChartDialogForm dialog(this, elem.Survey(), elem.GetCaption());
    dialog.FormCreate();
    if (dialog.exec() != QDialog::Accepted || !dialog.ResultChart())
        return;
    elem.SetTemplateFromChart(*dialog.ResultChart());
    elem.FillChart(*Chart_, true);
    ShowChart();
    MarkModified();
    // A gallery chart brings series and the 3D setting only: the chart shown keeps the rest
    // of its look (title, legend, axes), which the report must keep too.
    StoreTemplate();
    ChartEdit_ActionListUpdate();
}

// Rendered from the model at the fixed copy size and not grabbed from the screen, so the pane's
// size and the chart's background do not show in it.
QImage TMURRepPaneChart_Frame::CopyImage() const { return RenderChart(CopyModel(*Chart_), CopySize); }

QByteArray TMURRepPaneChart_Frame::CopySvg() const
{
    QByteArray bytes;
    // The buffer has to be open for writing before the painter starts on the generator, which
    // writes into bytes through it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(CopySize);
    // The view box equals the size, so one drawing unit is one pixel of the nominal size.
    svg.setViewBox(QRect(QPoint(0, 0), CopySize));
    svg.setTitle(Q(GetChartElem().GetFullCaption()));
    QPainter painter(&svg);
    // An SVG has no background of its own; the white is painted first, under the chart.
    painter.fillRect(QRect(QPoint(0, 0), CopySize), Qt::white);
    RenderChart(CopyModel(*Chart_), CopySize, painter);
    // The generator writes the document out when painting ends, so this must come before bytes is
    // returned.
    painter.end();
    return bytes;
}

void TMURRepPaneChart_Frame::ChartCopyAsBMP_ActionExecute() { QApplication::clipboard()->setImage(CopyImage()); }

// Puts the chart on the clipboard in two forms at once, so a program that does not take SVG can
// still paste the image.
void TMURRepPaneChart_Frame::ChartCopyAsSVG_ActionExecute()
{
    auto* data = new QMimeData;
    data->setData("image/svg+xml", CopySvg());
    data->setImageData(CopyImage());
    // The clipboard takes ownership of data, which must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
}
