/*
 * Runs the window of one report: a contents tree of its elements, the pane of the current element
 * and the tabs with comments and notes. Tree items hold raw pointers to elements the report owns,
 * so tree and report are changed together while a counter mutes the tree's handlers. A change of
 * the current item leads through ShowCurrent to the pane, the comments and the notes. Panes are
 * made on demand, also hidden ones for calculating tables, and go before their elements do. Open
 * editors are committed before the report is saved, closed, printed or exported.
 */
#include "shell/report/rep_window.h"

#include "datakit/survey_info.h"
#include "deflang/def_scanner.h"
#include "deflang/messages.h"
#include "framework/gui/app_mdi_form.h"
#include "framework/gui/controls.h"
#include "framework/gui/grid.h"
#include "framework/kernel.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "parameters/app_survey.h"
#include "reports/gui/copy_move_dialog.h"
#include "reports/gui/export_dialog.h"
#include "reports/gui/qt_print_engine.h"
#include "reports/rep_analysis.h"
#include "reports/rep_chart.h"
#include "reports/rep_copy_move.h"
#include "reports/rep_file.h"
#include "reports/rep_table.h"
#include "shell/report/rep_panes.h"
#include "shell/report/rep_print_walk.h"
#include "shell/report/table_commands.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

const char* const SMURRepWin_TitlePlaceholder =
    "<PLK>Tytuł raportu - kliknij aby zmienić<ENU>Report title - click to change";
const char* const SMURRepWin_DeleteElem = "<PLK>Usunąć element\n\"%s\"?<ENU>Delete the element\n\"%s\"?";
const char* const SMURRepWin_DeleteSelected =
    "<PLK>Usunąć wszystkie zaznaczone elementy (wraz z podelementami)?"
    "<ENU>Delete all selected elements (and sub-elements)?";
const char* const SMURRepWin_DeleteAllNotes =
    "<PLK>Usunąć wszystkie notatki w bieżącym raporcie?<ENU>Delete all notes in the current report?";
const char* const SMURRepWin_NothingToPrint = "<PLK>Brak elementów do wydruku.<ENU>Nothing to print.";

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString TrQ(const char* text) { return Q(Tr(text)); }

// The item data role under which AddNodes stores an element's address and NodeElem reads it back.
constexpr int ElemRole = Qt::UserRole + 1;

// Turns the address kept in an item back into the element. A null item gives null, and so does an
// item without this data, as an empty QVariant converts to 0. The item does not own the element,
// so the pointer is good only while the element lives.
TMURRepElem* NodeElem(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<TMURRepElem*>(item->data(0, ElemRole).value<quintptr>()) : nullptr;
}

// The live report windows in the order they were made.
std::vector<TMURRepWindow_Form*>& Windows()
{
    static std::vector<TMURRepWindow_Form*> windows;
    return windows;
}

// The map is keyed by the report's address. The window's constructor enters it and its destructor
// takes it out while the report still exists, so a later report at the same address cannot find a
// dead window.
std::map<const TMURRep*, TMURRepWindow_Form*>& WindowOfReport()
{
    static std::map<const TMURRep*, TMURRepWindow_Form*> map;
    return map;
}

// A child window of another kind gets only its Window set here; the other fields keep the values
// TMURChildWindowInfo starts with. A reader should therefore look at IsReportWindow before using
// the report.
TMURChildWindowInfo WindowInfo(QWidget* window)
{
    TMURChildWindowInfo info;
    info.Window = window;
    if (auto* rep = dynamic_cast<TMURRepWindow_Form*>(window)) {
        info.IsReportWindow = true;
        info.FileName = rep->GetFileName();
        info.Report = &rep->Report();
    }
    return info;
}

// The main window's children in its order; without a main window the report windows.
std::vector<TMURChildWindowInfo> ChildWindows()
{
    std::vector<TMURChildWindowInfo> list;
    if (TQORAppMDIForm* main = GetMainMDIForm()) {
        for (TQORChildMDIForm* child : main->MDIChildren())
            list.push_back(WindowInfo(child));
    } else {
        for (TMURRepWindow_Form* window : Windows())
            list.push_back(WindowInfo(window));
    }
    return list;
}

// Holds the step that runs the copy and move dialog, by default modally with true for an accepted
// dialog. It is handed out by reference, so that SetCopyMoveDialogRunner can replace it and
// RepElemCopy_ActionExecute then calls the replacement.
TMURRepWindow_Form::TCopyMoveDialogRunner& CopyMoveRunner()
{
    static TMURRepWindow_Form::TCopyMoveDialogRunner runner = [](TMURCopyMoveDialog_Form& dialog) {
        return dialog.exec() == QDialog::Accepted;
    };
    return runner;
}

// Suspends the reactions to the contents' own signals while the tree is changed.
class TTreeUpdate {
public:
    // A counter and not a flag, because these scopes nest: MoveSelected raises it to 1,
    // RestoreExpansion inside it to 2 and back to 1, and the handlers react again when the outer
    // scope brings it to 0.
    explicit TTreeUpdate(int& counter) : Counter_(counter) { ++Counter_; }
    ~TTreeUpdate() { --Counter_; }
    // A copy would count down a second time for a single count up, so copying is ruled out.
    TTreeUpdate(const TTreeUpdate&) = delete;
    TTreeUpdate& operator=(const TTreeUpdate&) = delete;

private:
    int& Counter_;
};

} // namespace

// In-place editing of a contents caption: the old caption is remembered when editing starts;
// an emptied text keeps it; the text becomes the element's title.
class TMURRepTocDelegate : public QStyledItemDelegate {
public:
    explicit TMURRepTocDelegate(TMURRepWindow_Form& window)
        : QStyledItemDelegate(window.TOC_TreeView), Window_(window)
    {
    }
    // Qt calls this when the edit of a caption begins, and a null answer opens no editor, which
    // leaves an element that cannot be renamed alone. The method is const in Qt's interface, so
    // the state of the edit is kept in the window and in the mutable Editor_.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        TMURRepElem* elem = Window_.GetCurrentElement();
        if (!elem || !elem->CanRename())
            return nullptr;
        Window_.CaptionBeforeEdit_ = elem->GetCaption();
        Window_.Editing_ = true;
        // Deleting and copying wait until the caption is no longer being typed.
        Window_.RepElem_ActionListUpdate();
        Editor_ = QStyledItemDelegate::createEditor(parent, option, index);
        return Editor_;
    }
    // Editing_ is cleared before the actions are updated, since RepElem_ActionListUpdate reads it
    // and would otherwise leave deleting and copying disabled after the edit.
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        Window_.Editing_ = false;
        Editor_ = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
        Window_.RepElem_ActionListUpdate();
    }
    // Ends an open edit as leaving it does: the typed caption is taken.
    void FinishEditing()
    {
        // The order counts: commitData makes the view call setModelData with the typed text, and
        // closeEditor then lets the view drop the editor. With no edit open Editor_ is null, so
        // callers need not check first.
        if (QWidget* editor = Editor_) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    // The text goes into the element and not into the model. SetTocText then reads the caption
    // back from the element, so the contents show what GetCaption makes of the new title.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        (void)model;
        auto* edit = qobject_cast<QLineEdit*>(editor);
        QTreeWidgetItem* item = Window_.TOC_TreeView->itemFromIndex(index);
        TMURRepElem* elem = NodeElem(item);
        if (!edit || !elem)
            return;
        std::string text = edit->text().toStdString();
        if (text.empty())
            text = Window_.CaptionBeforeEdit_;
        elem->SetTitle(text);
        Window_.SetModified(true);
        Window_.SetTocText(item);
    }

private:
    TMURRepWindow_Form& Window_;
    mutable QPointer<QWidget> Editor_;
};

// Answers null for a report that no live window holds.
TMURRepWindow_Form* MURRepWindowOf(const TMURRep* report)
{
    auto it = WindowOfReport().find(report);
    return it == WindowOfReport().end() ? nullptr : it->second;
}

// Hands back the runner installed before, so that a caller can restore it afterwards.
TMURRepWindow_Form::TCopyMoveDialogRunner TMURRepWindow_Form::SetCopyMoveDialogRunner(TCopyMoveDialogRunner runner)
{
    return std::exchange(CopyMoveRunner(), std::move(runner));
}

// Takes over the report and enters the window in both registries. The contents stay empty here:
// FormCreate fills them, once the controls and actions exist.
TMURRepWindow_Form::TMURRepWindow_Form(QWidget* parent, const std::string& fileName,
                                       std::unique_ptr<TMURRep> report)
    : TQORChildFileForm(parent), Report_(std::move(report))
{
    setObjectName("RepWindow_Form");
    WindowOfReport()[Report_.get()] = this;
    Windows().push_back(this);
    SetMURChildWindowProvider(ChildWindows);
    BuildControls();
    CreateActions();
    SetFileName(fileName);
}

// CollectElements reads the contents tree, which still stands, as Qt deletes the child widgets
// later, in the base destructor. A freed pane clears its element's link, so each link is looked up
// when its turn comes and no pane is deleted twice. Report_ is a member and is freed after this
// body, hence its map entry is erased here by a still valid address.
TMURRepWindow_Form::~TMURRepWindow_Form()
{
    // The panes go first: they refer to the report's elements.
    for (TMURRepElem* elem : CollectElements(false))
        if (auto* pane = dynamic_cast<TMURRepPane_Frame*>(elem->Pane))
            delete pane;
    WindowOfReport().erase(Report_.get());
    auto& windows = Windows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

// Builds the title bar on top and below it a horizontal splitter: the contents on the left, and on
// the right a vertical splitter with the pane area above the information tabs. The tabs are added
// with empty names, which SetTexts fills in for the current language.
void TMURRepWindow_Form::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Title_Panel = new QFrame(this);
    Title_Panel->setObjectName("Title_Panel");
    Title_Panel->setFixedHeight(28);
    Title_Panel->setAutoFillBackground(true);
    Title_Panel->setBackgroundRole(QPalette::Highlight);
    auto* titleLayout = new QHBoxLayout(Title_Panel);
    titleLayout->setContentsMargins(4, 2, 4, 2);
    Title_Edit = new QLineEdit(Title_Panel);
    Title_Edit->setObjectName("Title_Edit");
    Title_Edit->setFrame(false);
    Title_Edit->installEventFilter(this);
    ColourTitleEdit(false);
    titleLayout->addWidget(Title_Edit);
    layout->addWidget(Title_Panel);

    TOCAnalysis_Splitter = new QSplitter(Qt::Horizontal, this);
    TOCAnalysis_Splitter->setObjectName("TOCAnalysis_Splitter");
    // With collapsing off, dragging respects the minimum sizes of 100 set below. The width noted
    // when the splitter moves thus does not drop to 0, which ApplySplitters would take for no
    // stored place.
    TOCAnalysis_Splitter->setChildrenCollapsible(false);
    layout->addWidget(TOCAnalysis_Splitter, 1);

    TOC_Panel = new QFrame(TOCAnalysis_Splitter);
    TOC_Panel->setObjectName("TOC_Panel");
    TOC_Panel->setMinimumWidth(100);
    auto* tocLayout = new QVBoxLayout(TOC_Panel);
    tocLayout->setContentsMargins(0, 0, 0, 0);
    tocLayout->setSpacing(0);
    TOCToolbar_Panel = new QFrame(TOC_Panel);
    TOCToolbar_Panel->setObjectName("TOCToolbar_Panel");
    auto* barLayout = new QHBoxLayout(TOCToolbar_Panel);
    barLayout->setContentsMargins(0, 0, 0, 0);
    TOC_ToolBar = new QToolBar(TOCToolbar_Panel);
    TOC_ToolBar->setObjectName("TOC_ToolBar");
    barLayout->addWidget(TOC_ToolBar);
    tocLayout->addWidget(TOCToolbar_Panel);
    TOC_TreeView = new QTreeWidget(TOC_Panel);
    TOC_TreeView->setObjectName("TOC_TreeView");
    TOC_TreeView->setHeaderHidden(true);
    TOC_TreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TOC_TreeView->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Made after the tree view, because the delegate's constructor passes TOC_TreeView on as its
    // parent. That parent frees it; setItemDelegate does not take ownership.
    TocDelegate_ = new TMURRepTocDelegate(*this);
    TOC_TreeView->setItemDelegate(TocDelegate_);
    TOC_TreeView->installEventFilter(this);
    tocLayout->addWidget(TOC_TreeView, 1);
    setFocusProxy(TOC_TreeView);

    AnalysisInfo_Splitter = new QSplitter(Qt::Vertical, TOCAnalysis_Splitter);
    AnalysisInfo_Splitter->setObjectName("AnalysisInfo_Splitter");
    AnalysisInfo_Splitter->setChildrenCollapsible(false);
    Analysis_Panel = new QFrame(AnalysisInfo_Splitter);
    Analysis_Panel->setObjectName("Analysis_Panel");
    Analysis_Panel->setMinimumSize(100, 100);
    // The panes of different elements share cell (0, 0) of this grid, where ShowElementPane puts
    // them, so that whichever one is shown fills the whole panel.
    auto* paneLayout = new QGridLayout(Analysis_Panel);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    Info_Panel = new QFrame(AnalysisInfo_Splitter);
    Info_Panel->setObjectName("Info_Panel");
    Info_Panel->setMinimumHeight(100);
    auto* infoLayout = new QVBoxLayout(Info_Panel);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    Info_PageControl = new QTabWidget(Info_Panel);
    Info_PageControl->setObjectName("Info_PageControl");
    infoLayout->addWidget(Info_PageControl);

    Demo_TabSheet = new QWidget;
    Demo_TabSheet->setObjectName("Demo_TabSheet");
    (new QVBoxLayout(Demo_TabSheet))->addWidget(Demo_Label = new QLabel(Demo_TabSheet));
    Demo_Label->setObjectName("Demo_Label");
    Demo_Label->setWordWrap(true);
    InfoComments_TabSheet = new QWidget;
    InfoComments_TabSheet->setObjectName("InfoComments_TabSheet");
    InfoComments_Memo = new QPlainTextEdit(InfoComments_TabSheet);
    InfoComments_Memo->setObjectName("InfoComments_Memo");
    InfoComments_Memo->setReadOnly(true);
    (new QVBoxLayout(InfoComments_TabSheet))->addWidget(InfoComments_Memo);
    InfoNotes_TabSheet = new QWidget;
    InfoNotes_TabSheet->setObjectName("InfoNotes_TabSheet");
    InfoNotes_Memo = new QPlainTextEdit(InfoNotes_TabSheet);
    InfoNotes_Memo->setObjectName("InfoNotes_Memo");
    (new QVBoxLayout(InfoNotes_TabSheet))->addWidget(InfoNotes_Memo);
    Info_PageControl->addTab(Demo_TabSheet, QString());
    Info_PageControl->addTab(InfoComments_TabSheet, QString());
    Info_PageControl->addTab(InfoNotes_TabSheet, QString());
    // Space gained when the window grows goes to the panes: the part with factor 1 takes it, while
    // the contents and the information tabs, with factor 0, keep their sizes.
    AnalysisInfo_Splitter->setStretchFactor(0, 1);
    AnalysisInfo_Splitter->setStretchFactor(1, 0);
    TOCAnalysis_Splitter->setStretchFactor(0, 0);
    TOCAnalysis_Splitter->setStretchFactor(1, 1);

    connect(TOC_TreeView, &QTreeWidget::currentItemChanged, this, &TMURRepWindow_Form::TocCurrentChanged);
    connect(TOC_TreeView, &QTreeWidget::itemSelectionChanged, this, [this] { RepElem_ActionListUpdate(); });
    // The element remembers that it is expanded, so that RestoreExpansion can bring the state back
    // after the tree was changed. The counter keeps the expanding done by RestoreExpansion itself,
    // and collapses caused by moving nodes, from being recorded as the user's choice.
    connect(TOC_TreeView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (TMURRepElem* elem = NodeElem(item); elem && TreeUpdates_ == 0)
            elem->SetExpanded(true);
    });
    connect(TOC_TreeView, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (TMURRepElem* elem = NodeElem(item); elem && TreeUpdates_ == 0)
            elem->SetExpanded(false);
    });
    connect(InfoNotes_Memo, &QPlainTextEdit::textChanged, this, &TMURRepWindow_Form::NotesChanged);
    connect(Title_Edit, &QLineEdit::textChanged, this, &TMURRepWindow_Form::TitleChanged);
    // The splitters' places go into the report with its next save; moving one alone is no
    // change that asks for a save.
    connect(TOCAnalysis_Splitter, &QSplitter::splitterMoved, this,
            [this] { Report_->TocSplitter = TOC_Panel->width(); });
    connect(AnalysisInfo_Splitter, &QSplitter::splitterMoved, this,
            [this] { Report_->AnalysisSplitter = Info_Panel->height(); });
}

void TMURRepWindow_Form::CreateActions()
{
    EditNotesDelAllAction = AddChildAction("EditNotesDelAllAction", "Edit");
    RepCalcLockAction = AddChildAction("RepCalcLockAction", "Report");
    RepCalcLockAction->setCheckable(true);
    RepCalcAction = AddChildAction("RepCalcAction", "Report");
    RepElemPrevAction = AddChildAction("RepElemPrevAction", "Search");
    RepElemNextAction = AddChildAction("RepElemNextAction", "Search");
    FilePrintPreviewSelAction = AddChildAction("FilePrintPreviewSelAction", "File");
    FilePrintSelAction = AddChildAction("FilePrintSelAction", "File");
    // These four actions belong to the window alone and do not come from AddChildAction. They have
    // no text until SetTexts gives them one.
    auto elemAction = [this](const char* name) {
        auto* action = new QAction(this);
        action->setObjectName(name);
        return action;
    };
    RepElemDel_Action = elemAction("RepElemDel_Action");
    RepElem_MoveDown_Action = elemAction("RepElem_MoveDown_Action");
    RepElem_MoveUp_Action = elemAction("RepElem_MoveUp_Action");
    RepElemCopy_Action = elemAction("RepElemCopy_Action");

    TOC_ToolBar->setIconSize(QSize(16, 16));
    AddToolBarButtons(TOC_ToolBar,
                      {
                          {RepElemDel_Action, QStyle::SP_TrashIcon},
                          {},
                          {RepElem_MoveDown_Action, QStyle::SP_ArrowDown},
                          {RepElem_MoveUp_Action, QStyle::SP_ArrowUp},
                          {},
                          {RepElemCopy_Action, QStyle::SP_FileLinkIcon},
                          {},
                          {RepCalcLockAction, QStyle::SP_MediaPause, "CalcLock_ToolButton"},
                          {RepCalcAction, QStyle::SP_BrowserReload, "CalcRep_ToolButton"},
                      });

    connect(RepElemDel_Action, &QAction::triggered, this, [this] { RepElemDel_ActionExecute(); });
    connect(RepElem_MoveDown_Action, &QAction::triggered, this, [this] { MoveSelected(true); });
    connect(RepElem_MoveUp_Action, &QAction::triggered, this, [this] { MoveSelected(false); });
    connect(RepElemCopy_Action, &QAction::triggered, this, [this] { RepElemCopy_ActionExecute(); });
    connect(RepCalcAction, &QAction::triggered, this, [this] { RepCalcActionExecute(); });
    connect(RepCalcLockAction, &QAction::triggered, this, [this] { RepCalcLockActionExecute(); });
    connect(EditNotesDelAllAction, &QAction::triggered, this, [this] { EditNotesDelAllActionExecute(); });
    connect(RepElemNextAction, &QAction::triggered, this, [this] { StepSelection(1); });
    connect(RepElemPrevAction, &QAction::triggered, this, [this] { StepSelection(-1); });
    connect(FilePrintAction, &QAction::triggered, this, [this] { RunPrint(false, false); });
    connect(FilePrintPreviewAction, &QAction::triggered, this, [this] { RunPrint(true, false); });
    connect(FilePrintSelAction, &QAction::triggered, this, [this] { RunPrint(false, true); });
    connect(FilePrintPreviewSelAction, &QAction::triggered, this, [this] { RunPrint(true, true); });
    FilePrintAction->setEnabled(true);
    FilePrintPreviewAction->setEnabled(true);
    connect(FileExportAction, &QAction::triggered, this, [this] { ExportReport(); });
}

// The steps depend on each other: the nodes must exist before the stored index can select one, and
// the tables are calculated before the last two calls, because whether the report can be
// calculated depends on which tables still are not.
void TMURRepWindow_Form::FormCreate()
{
    TQORChildFileForm::FormCreate();
    const bool demo = Report_->Survey() && Report_->Survey()->Info() && Report_->Survey()->Info()->Demo;
    Info_PageControl->setTabVisible(Info_PageControl->indexOf(Demo_TabSheet), demo);
    Info_PageControl->setCurrentWidget(demo ? Demo_TabSheet : InfoComments_TabSheet);
    FillContents();
    ApplyZoom();
    const std::vector<QTreeWidgetItem*> nodes = AllNodes();
    if (!nodes.empty()) {
        // SelectedIndex counts the nodes from the top with their children, as AbsoluteIndex does.
        // An index that fits no present node falls back to the first one: with 5 nodes, both 7 and
        // -1 select node 0.
        const int index = Report_->SelectedIndex;
        TOC_TreeView->setCurrentItem(index >= 0 && index < static_cast<int>(nodes.size()) ? nodes[index] : nodes[0]);
    } else {
        UpdateNotesTab();
    }
    TMURRepElemRoot& root = Report_->Root();
    for (int i = 0; i < root.ChildCount(); ++i) {
        auto* analysis = dynamic_cast<TMURRepElemAnalysis*>(root.GetChild(i));
        // A changed data signature concerns every analysis of the report, NeedsRecalc just the one
        // that carries it. An analysis with neither keeps its tables as they were loaded.
        if (!analysis || !(Report_->DataSignatureChanged || analysis->NeedsRecalc))
            continue;
        for (TMURRepElemTable* table : MURTablesOf(analysis))
            CalculateTableElem(*table);
    }
    RepCalcLockAction->setChecked(Report_->CalcLocked);
    RepElem_ActionListUpdate();
    UpdateChildActions();
}

void TMURRepWindow_Form::SetTexts()
{
    TQORChildFileForm::SetTexts();
    Title_Edit->setPlaceholderText(TrQ(SMURRepWin_TitlePlaceholder));
    // Set only when the two differ, since setText moves the cursor to the end and clears the undo
    // history, which a mere language switch should not do to a title.
    if (Title_Edit->text().toStdString() != Report_->Title)
        Title_Edit->setText(Q(Report_->Title));
    RepElemDel_Action->setText(TrQ("<PLK>Usuń zaznaczony element<ENU>Delete selected element"));
    RepElem_MoveDown_Action->setText(TrQ("<PLK>Przesuń zaznaczony element w dół<ENU>Move selected element down"));
    RepElem_MoveUp_Action->setText(TrQ("<PLK>Przesuń zaznaczony element w górę<ENU>Move selected element up"));
    RepElemCopy_Action->setText(TrQ("<PLK>Kopiuj lub przenieś zaznaczony element<ENU>Copy or move the selected element"));
    RepCalcLockAction->setText(TrQ("<PLK>Włącz / wyłącz automatyczne obliczanie<ENU>Set automatic calculating on / off"));
    RepCalcAction->setText(TrQ("<PLK>Oblicz wszystkie nieobliczone analizy w raporcie<ENU>Calculate all uncalculated analyses in the report"));
    for (QAction* action : {RepElemDel_Action, RepElem_MoveDown_Action, RepElem_MoveUp_Action, RepElemCopy_Action,
                            RepCalcLockAction, RepCalcAction})
        action->setToolTip(action->text());
    EditNotesDelAllAction->setText(TrQ("<PLK>Usuń wszystkie notatki<ENU>Delete all notes"));
    RepElemPrevAction->setText(TrQ("<PLK>Poprzedni element<ENU>Previous element"));
    RepElemNextAction->setText(TrQ("<PLK>Następny element<ENU>Next element"));
    FilePrintSelAction->setText(TrQ("<PLK>Drukuj zaznaczone<ENU>Print selected"));
    FilePrintPreviewSelAction->setText(TrQ("<PLK>Podgląd wydruku zaznaczonych<ENU>Print preview of selected"));
    Info_PageControl->setTabText(Info_PageControl->indexOf(InfoComments_TabSheet), TrQ("<PLK>Komentarze<ENU>Comments"));
    Info_PageControl->setTabText(Info_PageControl->indexOf(InfoNotes_TabSheet), TrQ("<PLK>Notatki<ENU>Notes"));
    Info_PageControl->setTabText(Info_PageControl->indexOf(Demo_TabSheet), TrQ("<PLK>Uwaga<ENU>Warning"));
    // The survey's own demonstration warning, as its information and its tables give it.
    Demo_Label->setText(Q(Tr(SMURSurvey_DemoWarning, "\n")));
}

void TMURRepWindow_Form::LanguageChanged()
{
    TQORChildFileForm::LanguageChanged();
    // A table pane switches the panes of its charts itself, before it shows itself again.
    const auto switchedByTable = [](const TMURRepElem& elem) {
        return elem.ParentElem() && dynamic_cast<TMURRepPaneTable_Frame*>(elem.ParentElem()->Pane);
    };
    for (TMURRepElem* elem : CollectElements(false))
        if (auto* pane = dynamic_cast<TMURRepPane_Frame*>(elem->Pane); pane && !switchedByTable(*elem))
            pane->LanguageChanged();
    // The captions are read from the elements again and written into the existing items, so that
    // the selection and the expansion stay as they are.
    TTreeUpdate update(TreeUpdates_);
    for (QTreeWidgetItem* item : AllNodes())
        SetTocText(item);
}

std::string TMURRepWindow_Form::GetFileFilter() const { return GetReportFileFilter(); }

std::string TMURRepWindow_Form::GetSaveTitle() const { return Tr("<PLK>Zapisz raport<ENU>Save report"); }

bool TMURRepWindow_Form::Save()
{
    // Save is given by a shortcut, a menu or a tool button, none of which takes the focus
    // from an open editor: what is typed there goes into the file too.
    CommitPendingEdits();
    if (GetUntitled())
        return SaveAs();
    // SaveToFile reports a failure by an exception. The report then stays marked as modified, so
    // that closing still offers to save it, and false tells the caller that nothing was finished.
    // FileSaved is reached only after the write succeeded.
    try {
        SaveToFile(GetFileName());
    } catch (const std::exception& e) {
        ShowErrorBox(FillPlaceholders("<PLK>Błąd zapisywania pliku:\n\"%s\".\n\n%s.<ENU>Error saving file:\n\"%s\".\n\n%s.",
                                      {GetFileName(), e.what()}));
        SetModified(true);
        return false;
    }
    FileSaved();
    return true;
}

void TMURRepWindow_Form::SaveToFile(const std::string& fileName) { Report_->SaveToFile(fileName); }

void TMURRepWindow_Form::FinishCaptionEdit()
{
    if (TocDelegate_)
        TocDelegate_->FinishEditing();
}

// Takes over whatever is still being typed, first the caption in the contents, then the cells. It
// is called before the report's content is written, printed or judged as changed or not.
void TMURRepWindow_Form::CommitPendingEdits()
{
    FinishCaptionEdit();
    // The search goes down through the whole window, so grids in hidden panes end their edits as
    // well, not just the one on show.
    for (TQORGrid* grid : findChildren<TQORGrid*>())
        grid->EndEdit();
}

bool TMURRepWindow_Form::CloseQuery()
{
    // A caption still being typed is a change too, and so is a figure typed into a table's
    // cell and not confirmed yet (the close command takes no focus from the editors): both
    // are taken before the question whether to save, else the window would close without
    // asking and the typed text be lost.
    CommitPendingEdits();
    if (!TQORChildFileForm::CloseQuery())
        return false;
    // Asked only after the base has agreed to close, as the pane is told that it is being left for
    // good. Its answer has no effect on the closing.
    QueryCloseCurrentPane();
    return true;
}

void TMURRepWindow_Form::UpdateChildActions()
{
    // Offered only with the lock off and at least one table uncalculated. Both conditions change
    // while the window is open, so code that changes them calls this method afterwards, as
    // RepCalcActionExecute and RepCalcLockActionExecute do.
    RepCalcAction->setEnabled(!Report_->CalcLocked && AnyUncalculatedTable());
    RepCalcLockAction->setChecked(Report_->CalcLocked);
    RepElem_ActionListUpdate();
    // The shown table's commands depend on the window too (the calculation lock): their
    // states are brought up to date with the window's own. The element panes stand in the
    // analysis panel, one of them shown.
    for (auto* pane :
         Analysis_Panel->findChildren<TMURRepPaneTable_Frame*>(Qt::FindDirectChildrenOnly))
        if (pane->isVisible())
            pane->Commands->UpdateActions();
}

bool TMURRepWindow_Form::AnyUncalculatedTable() const
{
    for (QTreeWidgetItem* item : AllNodes())
        if (auto* table = dynamic_cast<TMURRepElemTable*>(NodeElem(item)); table && !table->Calculated)
            return true;
    return false;
}

// ---- Contents -----------------------------------------------------------------------------

std::vector<QTreeWidgetItem*> TMURRepWindow_Form::AllNodes() const
{
    // Gives the nodes in depth-first order, a parent before its children, and includes those under
    // collapsed parents. The list is a snapshot: callers may change the selection while going
    // through it, but must not use it after nodes were deleted.
    std::vector<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(TOC_TreeView); *it; ++it)
        nodes.push_back(*it);
    return nodes;
}

// The position counts nested nodes too: for an analysis with two tables followed by another
// analysis the indexes are 0, 1, 2 and 3. An item that is not in the tree, or null, gives -1.
int TMURRepWindow_Form::AbsoluteIndex(QTreeWidgetItem* item) const
{
    const std::vector<QTreeWidgetItem*> nodes = AllNodes();
    auto it = std::find(nodes.begin(), nodes.end(), item);
    return it == nodes.end() ? -1 : static_cast<int>(it - nodes.begin());
}

void TMURRepWindow_Form::SetTocText(QTreeWidgetItem* item)
{
    if (TMURRepElem* elem = NodeElem(item))
        item->setText(0, Q(elem->GetCaption()));
}

// Adds the element and, by recursion, everything below it. Children are appended in the order of
// the child list, so a node's place among its siblings equals the element's index in its parent,
// on which MoveSelected relies. A null parentNode means the top level, because the report's root
// has no node of its own.
QTreeWidgetItem* TMURRepWindow_Form::AddNodes(TMURRepElem& element, QTreeWidgetItem* parentNode)
{
    auto* item = new QTreeWidgetItem;
    item->setData(0, ElemRole, QVariant::fromValue(reinterpret_cast<quintptr>(&element)));
    item->setText(0, Q(element.GetCaption()));
    Qt::ItemFlags flags = item->flags();
    item->setFlags(element.CanRename() ? flags | Qt::ItemIsEditable : flags & ~Qt::ItemIsEditable);
    if (parentNode)
        parentNode->addChild(item);
    else
        TOC_TreeView->addTopLevelItem(item);
    for (int i = 0; i < element.ChildCount(); ++i)
        AddNodes(*element.GetChild(i), item);
    return item;
}

// Starts from an empty tree: item pointers taken earlier are invalid afterwards and the current
// item is gone. Since the handlers are muted meanwhile, the caller has to select an element
// itself, as FormCreate and MoveAnalysis do.
void TMURRepWindow_Form::FillContents()
{
    TTreeUpdate update(TreeUpdates_);
    TOC_TreeView->clear();
    TMURRepElemRoot& root = Report_->Root();
    for (int i = 0; i < root.ChildCount(); ++i)
        AddNodes(*root.GetChild(i), nullptr);
    RestoreExpansion();
}

// Qt keeps the expanded state in the view and not in the item, so a node that is taken out and put
// back loses it. This is therefore called after the tree is filled and after a node is inserted or
// moved.
void TMURRepWindow_Form::RestoreExpansion()
{
    TTreeUpdate update(TreeUpdates_);
    for (QTreeWidgetItem* item : AllNodes())
        if (TMURRepElem* elem = NodeElem(item))
            item->setExpanded(elem->Expanded());
}

// Searches the whole tree for the element's address. The report's root gives null, as it has no
// node, and InsertElement reads that null as the top level.
QTreeWidgetItem* TMURRepWindow_Form::FindNode(const TMURRepElem* element) const
{
    if (!element)
        return nullptr;
    for (QTreeWidgetItem* item : AllNodes())
        if (NodeElem(item) == element)
            return item;
    return nullptr;
}

TMURRepElem* TMURRepWindow_Form::GetCurrentElement() const { return NodeElem(TOC_TreeView->currentItem()); }

// An element without a node, null included, leaves the selection as it is.
void TMURRepWindow_Form::SelectElement(TMURRepElem* element)
{
    QTreeWidgetItem* item = FindNode(element);
    if (!item)
        return;
    TOC_TreeView->clearSelection();
    // After a removal or a move Qt may already have made this item the current one while the
    // handlers were muted. Setting it again would then emit no change, so it is marked as selected
    // and shown directly.
    if (TOC_TreeView->currentItem() == item) {
        item->setSelected(true);
        ShowCurrent();
    } else {
        TOC_TreeView->setCurrentItem(item);
    }
}

// The elements come in the order of the tree, whatever order they were selected in. A parent thus
// stands before its children, which the backward deletion in RepElemDel_ActionExecute needs.
std::vector<TMURRepElem*> TMURRepWindow_Form::CollectElements(bool selectedOnly) const
{
    std::vector<TMURRepElem*> list;
    for (QTreeWidgetItem* item : AllNodes())
        if (TMURRepElem* elem = NodeElem(item); elem && (!selectedOnly || item->isSelected()))
            list.push_back(elem);
    return list;
}

void TMURRepWindow_Form::TocCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    (void)current;
    if (TreeUpdates_ > 0)
        return;
    // ShowElementPane hides the other panes only when it has one to show. When the selection moves
    // to no element at all, this hide is what takes the old pane off the screen.
    if (auto* pane = dynamic_cast<TMURRepPane_Frame*>(previous ? NodeElem(previous)->Pane : nullptr))
        pane->hide();
    ShowCurrent();
}

void TMURRepWindow_Form::ShowCurrent()
{
    TMURRepElem* elem = GetCurrentElement();
    if (elem) {
        if (auto* pane = dynamic_cast<QWidget*>(ShowElementPane(*elem, Analysis_Panel, true)))
            PutInfoLastInTabOrder(*pane);
        InfoComments_Memo->setPlainText(Q(elem->GetAllComments(0)));
    }
    // Also without an element: the notes page then goes, as there is nothing to keep notes in.
    UpdateNotesTab();
    // FormCreate reads this index to select the element again; -1 stands for no element.
    Report_->SelectedIndex = elem ? AbsoluteIndex(TOC_TreeView->currentItem()) : -1;
    RepElem_ActionListUpdate();
}

void TMURRepWindow_Form::PutInfoLastInTabOrder(QWidget& pane)
{
    // Panes are made after the information panel, so they would follow it; Tab goes from the
    // contents through the shown pane's controls and only then to the comments and notes.
    QWidget* last = nullptr;
    // Qt's focus chain is a ring, so the walk comes back to the pane after one round. It keeps the
    // last widget inside the pane that accepts Tab; a pane without such a widget leaves the order
    // unchanged.
    for (QWidget* next = pane.nextInFocusChain(); next != &pane; next = next->nextInFocusChain())
        if (pane.isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus))
            last = next;
    if (!last)
        return;
    QWidget* info[] = {Info_PageControl->tabBar(), InfoComments_Memo, InfoNotes_Memo};
    // Each call places its second widget right after its first, so the chain has to be built in
    // this sequence: pane, tab bar, comments, notes.
    QWidget::setTabOrder(last, info[0]);
    QWidget::setTabOrder(info[0], info[1]);
    QWidget::setTabOrder(info[1], info[2]);
}

void TMURRepWindow_Form::UpdateNotesTab()
{
    // Without an element that takes notes the page is hidden: text typed there would be kept
    // nowhere and silently dropped.
    TMURRepElem* elem = GetCurrentElement();
    const bool notes = elem && elem->CanHaveNotes();
    Info_PageControl->setTabVisible(Info_PageControl->indexOf(InfoNotes_TabSheet), notes);
    if (notes)
        InfoNotes_Memo->setPlainText(Q(elem->Notes));
}

void TMURRepWindow_Form::NotesChanged()
{
    const QString text = InfoNotes_Memo->toPlainText();
    if (text == LastNotes_)
        return;
    LastNotes_ = text;
    if (IsCreating())
        return;
    // With no element current (the last analysis deleted) there is nowhere to keep the text.
    TMURRepElem* elem = GetCurrentElement();
    if (!elem)
        return;
    // The memo separates lines by a line feed alone; notes keep the CR LF line ends they are
    // read with, so that a report saved again writes them as it read them.
    elem->Notes = TMUVScanner::LoneLineFeedsToCrLf(text.toStdString());
    SetModified(true);
}

void TMURRepWindow_Form::TitleChanged()
{
    if (IsCreating())
        return;
    // The title is stored on one line, as the report file's quoted string ends at a break.
    const std::string text = MURSingleLine(Title_Edit->text().toStdString());
    // Compared in the one-line form that is stored, so an edit that leaves the stored title as it
    // was does not mark the report as modified. It also stops the signal that comes when SetTexts
    // writes the report's title into the box.
    if (text == Report_->Title)
        return;
    Report_->Title = text;
    SetModified(true);
}

bool TMURRepWindow_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TOC_TreeView && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            // The state is brought up to date first, because the key asks the action whether
            // deleting is allowed now. The key is taken even when it is not, so the tree does not
            // act on it; with a modifier it goes on as usual.
            RepElem_ActionListUpdate();
            if (RepElemDel_Action->isEnabled())
                RepElemDel_ActionExecute();
            return true;
        }
    }
    // The focus events are only watched: they still go on to the base class.
    if (watched == Title_Edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        ColourTitleEdit(event->type() == QEvent::FocusIn);
    return TQORChildFileForm::eventFilter(watched, event);
}

// The colours come from the application's palette and not from the box's own, whose entries an
// earlier call has already replaced.
void TMURRepWindow_Form::ColourTitleEdit(bool editing)
{
    // Not being edited, the title reads as a caption bar.
    const QPalette& app = QApplication::palette();
    QPalette palette = Title_Edit->palette();
    palette.setColor(QPalette::Base, app.color(editing ? QPalette::Base : QPalette::Highlight));
    palette.setColor(QPalette::Text,
                     app.color(editing ? QPalette::Text : QPalette::HighlightedText));
    // A report without a title shows the invitation to give one in the caption's text colour.
    palette.setColor(QPalette::PlaceholderText,
                     app.color(editing ? QPalette::PlaceholderText : QPalette::HighlightedText));
    Title_Edit->setPalette(palette);
}

void TMURRepWindow_Form::showEvent(QShowEvent* event)
{
    TQORChildFileForm::showEvent(event);
    // The stored places are applied at the first showing, when the layout has given the splitters
    // real sizes to share out. Later showings skip this, so that places the user has changed since
    // are kept.
    if (!Shown_) {
        Shown_ = true;
        ApplySplitters();
        // The contents are the window's first active control: the keys go to the tree, and
        // the title, first in the tab order, stays a caption bar until it is clicked.
        TOC_TreeView->setFocus();
    }
}

void TMURRepWindow_Form::ApplySplitters()
{
    // The value is the size of the part numbered by first, and the other part gets the rest. With
    // 900 in total and 250 stored, the contents (part 0) give 250 and 650, while the information
    // tabs (part 1) give 650 and 250.
    auto apply = [](QSplitter* splitter, int first, int value) {
        QList<int> sizes = splitter->sizes();
        int total = 0;
        for (int size : sizes)
            total += size;
        // A value of 0 or less means that no place is stored, and the splitter keeps the division
        // it has.
        if (value <= 0 || sizes.size() != 2)
            return;
        // Leaves the other part at least 100: a total of 300 with 280 stored is raised to 380,
        // giving 280 and 100. QSplitter then scales the two to the space it really has, so the sum
        // need not match.
        total = std::max(total, value + 100);
        if (first == 0)
            splitter->setSizes({value, total - value});
        else
            splitter->setSizes({total - value, value});
    };
    apply(TOCAnalysis_Splitter, 0, Report_->TocSplitter);
    apply(AnalysisInfo_Splitter, 1, Report_->AnalysisSplitter);
}

// ---- Panes --------------------------------------------------------------------------------

TMURRepPane_Frame* TMURRepWindow_Form::ShowElementPane(TMURRepElem& element, QWidget* parent, bool show)
{
    TQORMainRedrawLock lock;
    auto* pane = dynamic_cast<TMURRepPane_Frame*>(element.Pane);
    if (!pane) {
        // There is no pane for the report's root, so callers have to expect a null answer.
        pane = MURCreateElementPane(parent, element);
        if (!pane)
            return nullptr;
        if (auto* grid = qobject_cast<QGridLayout*>(parent->layout()))
            grid->addWidget(pane, 0, 0);
        // Only a newly made pane is put out of sight here. One that exists already is left as it
        // is, so calculating the table on show does not hide it.
        if (!show) {
            pane->hide();
            pane->lower();
        }
    }
    if (show) {
        // The panes lie on top of each other in one cell, so the others must go before this one is
        // shown. Looking at direct children alone is enough, as every pane is made with this panel
        // as its parent.
        for (auto* other : parent->findChildren<TMURRepPane_Frame*>(Qt::FindDirectChildrenOnly))
            if (other != pane)
                other->hide();
        pane->show();
        pane->raise();
        pane->UpdateControls();
    }
    return pane;
}

// The calculation runs through the table's pane, so a table that was not opened yet first gets a
// hidden one. The true asks for the layout to be built anew as well; Skipped is answered when
// there is no table pane to do the work.
TMURTableCalcResult TMURRepWindow_Form::CalculateTableElem(TMURRepElemTable& table)
{
    auto* pane = dynamic_cast<TMURRepPaneTable_Frame*>(table.Pane);
    if (!pane)
        pane = dynamic_cast<TMURRepPaneTable_Frame*>(ShowElementPane(table, Analysis_Panel, false));
    return pane ? pane->Recalculate(true) : TMURTableCalcResult::Skipped;
}

void TMURRepWindow_Form::RefreshTableElem(TMURRepElemTable& table)
{
    auto* pane = dynamic_cast<TMURRepPaneTable_Frame*>(table.Pane);
    if (!pane)
        pane = dynamic_cast<TMURRepPaneTable_Frame*>(ShowElementPane(table, Analysis_Panel, false));
    if (pane)
        pane->RefreshGrid();
}

void TMURRepWindow_Form::QueryCloseCurrentPane()
{
    if (TMURRepElem* elem = GetCurrentElement())
        if (auto* pane = dynamic_cast<TMURRepPane_Frame*>(elem->Pane))
            pane->CloseQuery();
}

// Frees the panes of the whole branch, since deleting an element takes everything below it along
// and a pane keeps a reference to its element.
void TMURRepWindow_Form::FreeElementPanes(TMURRepElem& element)
{
    for (int i = 0; i < element.ChildCount(); ++i)
        FreeElementPanes(*element.GetChild(i));
    if (auto* pane = dynamic_cast<TMURRepPane_Frame*>(element.Pane))
        delete pane;
    element.Pane = nullptr;
}

// ---- Element actions ----------------------------------------------------------------------

void TMURRepWindow_Form::RepElem_ActionListUpdate()
{
    // Deleting needs a selection and no caption being edited, copying exactly one selected item
    // besides. Moving looks at the place among the siblings: of three children, index 0 can go
    // down, 1 both ways and 2 up, while an only child can go nowhere. An open edit does not block
    // moving, as MoveSelected ends it first.
    QTreeWidgetItem* current = TOC_TreeView->currentItem();
    const QList<QTreeWidgetItem*> selected = TOC_TreeView->selectedItems();
    const bool hasElem = !Editing_ && NodeElem(current) && !selected.isEmpty();
    RepElemDel_Action->setEnabled(hasElem);
    RepElemCopy_Action->setEnabled(hasElem && selected.size() == 1);
    bool down = false, up = false;
    if (selected.size() == 1) {
        TMURRepElem* elem = NodeElem(selected.first());
        TMURRepElem* parent = elem ? elem->ParentElem() : nullptr;
        if (parent && parent->ChildCount() > 0) {
            const int index = parent->Children().IndexOf(elem);
            down = index < parent->ChildCount() - 1;
            up = index > 0;
        }
    }
    RepElem_MoveDown_Action->setEnabled(down);
    RepElem_MoveUp_Action->setEnabled(up);
}

// Takes over the element and puts it under the parent, or under the root when parent is null. A
// negative index appends, and one past the end is cut to the number of children. Finally select
// becomes the current element, which need not be the new one.
void TMURRepWindow_Form::InsertElement(TMURRepElem* parent, std::unique_ptr<TMURRepElem> element, int index,
                                       TMURRepElem* select)
{
    if (!parent)
        parent = &Report_->Root();
    // The plain pointer is taken now, because moving the element into its parent leaves the unique
    // pointer empty.
    TMURRepElem* elem = element.get();
    if (index < 0)
        parent->AddChild(std::move(element));
    else
        parent->InsertChild(std::move(element), std::min(index, parent->ChildCount()));
    elem->SetTree(parent->Tree());
    // The new element changes the report: closing the window must offer to save it.
    SetModified(true);
    {
        TTreeUpdate update(TreeUpdates_);
        QTreeWidgetItem* parentNode = FindNode(parent);
        // AddNodes can only append, so the new node is then taken out and put in at the element's
        // index: inserted as index 1 among three children, it is appended as node 3 and moved to
        // 1. Taking a node out does not delete it, so its children come along.
        QTreeWidgetItem* node = AddNodes(*elem, parentNode);
        const int position = parent->Children().IndexOf(elem);
        if (parentNode) {
            parentNode->removeChild(node);
            parentNode->insertChild(std::min(position, parentNode->childCount()), node);
        } else {
            TOC_TreeView->takeTopLevelItem(TOC_TreeView->indexOfTopLevelItem(node));
            TOC_TreeView->insertTopLevelItem(std::min(position, TOC_TreeView->topLevelItemCount()), node);
        }
        RestoreExpansion();
    }
    // Done after the guard has gone, as the handler that shows the pane must react to this change.
    SelectElement(select);
}

// Climbs as long as the element has to take its parent along and deletes the uppermost one
// reached. Null and the report's root, which has no parent, end the method before anything is
// changed.
void TMURRepWindow_Form::DeleteElement(TMURRepElem* element)
{
    while (element && element->MustDeleteParent())
        element = element->ParentElem();
    TMURRepElem* parent = element ? element->ParentElem() : nullptr;
    if (!parent)
        return;
    SetModified(true);
    // The panes go first and the node next, because both refer to the element. The index is read
    // in between, while the element is still in its parent's list; it is needed for the deletion
    // and for choosing what to select next.
    FreeElementPanes(*element);
    const int index = parent->Children().IndexOf(element);
    {
        TTreeUpdate update(TreeUpdates_);
        delete FindNode(element);
        parent->Children().Delete(index);
    }
    // The sibling that moves up into the freed index is selected, or the last one when there is
    // none after it: of three children, deleting index 1 selects the former third, deleting index
    // 2 selects index 1. Without siblings the parent is selected, and an emptied report clears the
    // comments and notes.
    if (parent->ChildCount() > 0) {
        SelectElement(parent->GetChild(std::min(index, parent->ChildCount() - 1)));
    } else if (parent == &Report_->Root()) {
        TOC_TreeView->setCurrentItem(nullptr);
        TOC_TreeView->clearSelection();
        InfoComments_Memo->clear();
        InfoNotes_Memo->clear();
        UpdateNotesTab();
        Report_->SelectedIndex = -1;
    } else {
        SelectElement(parent);
    }
    RepElem_ActionListUpdate();
}

void TMURRepWindow_Form::RepElemDel_ActionExecute()
{
    const QList<QTreeWidgetItem*> selected = TOC_TreeView->selectedItems();
    if (selected.size() <= 1) {
        TMURRepElem* elem = selected.isEmpty() ? GetCurrentElement() : NodeElem(selected.first());
        if (!elem)
            return;
        if (AskYesNo(FillPlaceholders(SMURRepWin_DeleteElem, {elem->GetCaption()})) == QORIdYes)
            DeleteElement(elem);
        return;
    }
    if (AskYesNo(SMURRepWin_DeleteSelected) != QORIdYes)
        return;
    std::vector<TMURRepElem*> list = CollectElements(true);
    // Goes from the end of the list, so that a selected child is deleted before its selected
    // parent. The other way round, the parent's deletion would leave the child's pointer dangling
    // in the list.
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        TMURRepElem* elem = list[static_cast<std::size_t>(i)];
        // An entry whose deletion takes its parent along takes that parent out of the list,
        // so that nothing is deleted twice.
        for (TMURRepElem* e = elem; e->MustDeleteParent();) {
            e = e->ParentElem();
            auto it = std::find(list.begin(), list.begin() + i, e);
            // The search covers only the entries before i. Erasing one of them moves the current
            // entry one place down, and i follows: with the parent at 2 and the element at 5, the
            // element is then at 4, where the deletion below finds it.
            if (it != list.begin() + i) {
                list.erase(it);
                --i;
            }
        }
        DeleteElement(list[static_cast<std::size_t>(i)]);
    }
}

void TMURRepWindow_Form::MoveSelected(bool down)
{
    // A caption still being typed is taken first: the node is taken out of the contents and
    // put back, and its open edit would go with it unsaved.
    FinishCaptionEdit();
    const QList<QTreeWidgetItem*> selected = TOC_TreeView->selectedItems();
    if (selected.size() != 1)
        return;
    QTreeWidgetItem* node = selected.first();
    TMURRepElem* elem = NodeElem(node);
    TMURRepElem* parent = elem ? elem->ParentElem() : nullptr;
    if (!parent)
        return;
    const int index = parent->Children().IndexOf(elem);
    const int other = down ? index + 1 : index - 1;
    if (other < 0 || other >= parent->ChildCount())
        return;
    SetModified(true);
    {
        TTreeUpdate update(TreeUpdates_);
        QTreeWidgetItem* parentNode = node->parent();
        if (parentNode) {
            // The element's index in its parent also finds its node, because siblings stand in the
            // same order in both. Taking the node out keeps it and its children alive until it is
            // inserted again.
            QTreeWidgetItem* taken = parentNode->takeChild(index);
            parentNode->insertChild(other, taken);
        } else {
            QTreeWidgetItem* taken = TOC_TreeView->takeTopLevelItem(index);
            TOC_TreeView->insertTopLevelItem(other, taken);
        }
        // The two places are neighbours, so swapping the elements gives the same order as taking
        // out and inserting gave the nodes. Both changes stay within one guard, so no handler sees
        // the tree and the report out of step.
        parent->Children().Exchange(index, other);
        RestoreExpansion();
    }
    // Selecting the element again stores its new index in the report and updates the move actions,
    // which depend on its place.
    SelectElement(elem);
}

void TMURRepWindow_Form::MoveAnalysis(TMURRepElemAnalysis& analysis, TMURRepElemAnalysis* before)
{
    TMURRepElem* parent = analysis.ParentElem();
    if (!parent)
        return;
    // A null before means the end of the list, whose index no analysis has. The two are therefore
    // equal just when the analysis would be put before itself, and then nothing is done.
    const int target = before ? parent->Children().IndexOf(before) : parent->ChildCount();
    if (target == parent->Children().IndexOf(&analysis))
        return;
    {
        TTreeUpdate update(TreeUpdates_);
        // When the move is declined, the tree stays untouched and the report is not marked as
        // modified.
        if (!MURMoveAnalysis(analysis, before))
            return;
        SetModified(true);
        // The tree is rebuilt from the report instead of moving a single node. This loses the
        // current item, so the analysis is selected again below, after the guard.
        FillContents();
    }
    SelectElement(&analysis);
}

void TMURRepWindow_Form::RepElemCopy_ActionExecute()
{
    TMURRepElem* elem = GetCurrentElement();
    if (!elem)
        return;
    std::string def;
    // A chart or a table is copied by way of its definition text: it is written out, read back as
    // a new element, appended under the same parent and selected.
    elem->WriteDef(def, 0);
    if (auto* chart = dynamic_cast<TMURRepElemChart*>(elem)) {
        TQORMainRedrawLock lock;
        TMURRepElem* table = chart->ParentElem();
        auto copy = TMURRepElemChart::CreateFromStream(table, def, Report_->Survey());
        TMURRepElem* added = copy.get();
        InsertElement(table, std::move(copy), -1, added);
        return;
    }
    if (auto* table = dynamic_cast<TMURRepElemTable*>(elem)) {
        TQORMainRedrawLock lock;
        TMURRepElem* analysis = table->ParentElem();
        auto copy = TMURRepElemTable::CreateFromStream(analysis, def, Report_->Survey());
        TMURRepElem* added = copy.get();
        InsertElement(analysis, std::move(copy), -1, added);
        return;
    }
    auto* analysis = dynamic_cast<TMURRepElemAnalysis*>(elem);
    if (!analysis)
        return;
    auto dialog = CreateForm<TMURCopyMoveDialog_Form>(this, this);
    if (!CopyMoveRunner()(*dialog))
        return;
    auto* target = dynamic_cast<TMURRepWindow_Form*>(dialog->GetTargetWindow());
    if (!target)
        return;
    const bool copy = dialog->IsCopy();
    TMURRepElemAnalysis* before = dialog->GetTargetAnalysis();
    if (!copy && before == analysis)
        return;
    // A move within this window only reorders the report, so the analysis and its panes live on.
    // In the other cases a new analysis is made in the target report from the stored copy, and a
    // move then deletes the source.
    if (!copy && target == this) {
        MoveAnalysis(*analysis, before);
        return;
    }
    TQORMainRedrawLock lock;
    TQORMsgList messages(100, 100);
    auto created = TMURRepElemAnalysis::CreateFromStream(&target->Report().Root(), MURStoreAnalysisCopy(*analysis),
                                                         Report_->Survey(), &messages);
    TMURRepElem* added = created.get();
    // With no target analysis the index is -1, which InsertElement takes as appending at the end.
    const int index = before ? target->Report().Root().Children().IndexOf(before) : -1;
    target->InsertElement(nullptr, std::move(created), index, added);
    if (copy)
        return;
    // Looked at only for a move, and after the insertion: on errors the new analysis stays in the
    // target and the source stays here, so nothing is lost. The messages collected while reading
    // are shown joined together.
    if (messages.CountOfKinds({&TQORMsgKind_Error}) > 0) {
        // A copy that lost part of its block must not replace its source.
        std::string text;
        for (int i = 0; i < messages.Count(); ++i)
            text += messages.GetMsg(i)->GetText() + "\n";
        ShowErrorBox(text);
        return;
    }
    DeleteElement(analysis);
}

// Goes by the order of the whole tree, so the step after an analysis leads to its first table,
// also when the analysis is collapsed. Steps past either end do nothing: from index 0, a step of
// -1 gives -1 and returns.
void TMURRepWindow_Form::StepSelection(int step)
{
    QTreeWidgetItem* current = TOC_TreeView->currentItem();
    if (!current)
        return;
    const std::vector<QTreeWidgetItem*> nodes = AllNodes();
    const int index = AbsoluteIndex(current) + step;
    if (index < 0 || index >= static_cast<int>(nodes.size()))
        return;
    TOC_TreeView->clearSelection();
    TOC_TreeView->setCurrentItem(nodes[static_cast<std::size_t>(index)]);
}

// ---- Notes, zoom, calculation -------------------------------------------------------------

void TMURRepWindow_Form::EditNotesDelAllActionExecute()
{
    if (AskYesNo(SMURRepWin_DeleteAllNotes) != QORIdYes)
        return;
    Report_->DeleteAllNotes();
    SetModified(true);
    // The memo may still show the current element's old notes. Left there, they would return into
    // the element with the next key typed, as the memo's whole text is stored.
    UpdateNotesTab();
}

void TMURRepWindow_Form::ToggleZoom()
{
    Report_->Zoomed = !Report_->Zoomed;
    SetModified(true);
    ApplyZoom();
}

// Zooming leaves only the pane area visible. The state lives in the report, so FormCreate can
// apply it on opening and ToggleZoom marks the report as modified.
void TMURRepWindow_Form::ApplyZoom()
{
    TQORMainRedrawLock lock;
    const bool visible = !Report_->Zoomed;
    // Hidden splitter parts keep their sizes, so un-zooming puts each splitter back beside
    // its panel.
    Title_Panel->setVisible(visible);
    TOC_Panel->setVisible(visible);
    Info_Panel->setVisible(visible);
}

void TMURRepWindow_Form::RepCalcActionExecute()
{
    // Goes through the tables from top to bottom and selects each uncalculated one before its
    // calculation, so the user sees which table is being worked on. Tables already calculated are
    // passed over.
    for (QTreeWidgetItem* item : AllNodes()) {
        auto* table = dynamic_cast<TMURRepElemTable*>(NodeElem(item));
        if (!table || table->Calculated)
            continue;
        SelectElement(table);
        CalculateTableElem(*table);
    }
    UpdateChildActions();
}

void TMURRepWindow_Form::RepCalcLockActionExecute()
{
    Report_->CalcLocked = !Report_->CalcLocked;
    // A click has already flipped the checkable action, so its mark is set from the report's flag
    // to keep the two from drifting apart. setChecked does not emit triggered, so this does not
    // call itself again.
    RepCalcLockAction->setChecked(Report_->CalcLocked);
    UpdateChildActions();
}

// ---- Printing and export ------------------------------------------------------------------

bool TMURRepWindow_Form::PrintToPrinter(QPrinter& printer, bool selectedOnly)
{
    // The page walk reads an empty list as the whole report. Asking for the selected elements with
    // nothing selected therefore prints everything.
    PrintSelection_ = selectedOnly ? CollectElements(true) : std::vector<TMURRepElem*>();
    if (!MURHasPrintedElement(*Report_, PrintSelection_)) {
        PrintSelection_.clear();
        ShowInfoBox(SMURRepWin_NothingToPrint);
        return false;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        PrintSelection_.clear();
        ShowErrorBox("<PLK>Nie można rozpocząć drukowania.<ENU>Printing cannot start.");
        return false;
    }
    int pages = 0;
    // The painter has to end before the printer goes, and the selection must not stay behind, as
    // its plain pointers would go stale with the next deletion. Both are therefore also done when
    // printing throws, before the exception travels on.
    try {
        TMURQtPrintEngine engine(printer, painter);
        pages = MURPrintReportPages(*Report_, engine, PrintSelection_);
    } catch (...) {
        painter.end();
        PrintSelection_.clear();
        throw;
    }
    painter.end();
    PrintSelection_.clear();
    return pages > 0;
}

void TMURRepWindow_Form::RunPrint(bool preview, bool selectedOnly)
{
    // The printout shows the report as typed, open editors included.
    CommitPendingEdits();
    // A report that prints no page says so before any dialog: a preview of it would show no
    // page at all ("1 / 0"), and the print options would be asked for nothing.
    if (!MURHasPrintedElement(*Report_,
                              selectedOnly ? CollectElements(true) : std::vector<TMURRepElem*>())) {
        ShowInfoBox(SMURRepWin_NothingToPrint);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("ReportPrinter Report"));
    if (preview) {
        QPrintPreviewDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Report Preview"));
        // The preview can ask for the pages more than once, for example after a change of the page
        // setup, and each request prints the report anew to the printer it hands over.
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
                [this, selectedOnly](QPrinter* p) { PrintToPrinter(*p, selectedOnly); });
        dialog.exec();
        return;
    }
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Output Options"));
    if (dialog.exec() == QDialog::Accepted)
        PrintToPrinter(printer, selectedOnly);
}

void TMURRepWindow_Form::ExportReport()
{
    // The export writes the report as typed, open editors included.
    CommitPendingEdits();
    // Both lists are gathered after the commit and hold plain pointers to the report's elements,
    // the selected ones first and then all of them. The dialog runs modally while it uses them.
    auto dialog = CreateForm<TMURExportDialogForm>(this, CollectElements(true), CollectElements(false), Report_.get());
    dialog->exec();
}
