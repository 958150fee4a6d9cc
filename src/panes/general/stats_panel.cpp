/*
 * Builds and runs the panel where statistics kinds are picked from two lists, ordered, flipped
 * between rows and columns, and given margin, significance and display options. The available
 * lists are filled from the survey, filtered by the base record set's allowed kinds, and the
 * chosen list and controls are loaded from the parameter. Each row carries a pointer to its kind,
 * and adding, flipping and saving work on that pointer, not on the text. Edits stay in the widgets
 * until SaveToObject rebuilds the parameter from them. An idle handler keeps the actions and
 * dependent options enabled to match, and the active pages are remembered for the next panel.
 */
#include "panes/general/stats_panel.h"

#include "datakit/stat_kinds.h"
#include "datakit/storage/recsets.h"
#include "datakit/survey_info.h"
#include "framework/delphi.h"
#include "framework/lang.h"
#include "framework/gui/controls.h"
#include "panes/general/base_pane.h"
#include "panes/last_layouts.h"
#include "parameters/analysis_recsets.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "parameters/prefs_stats.h"
#include "parameters/stats_par.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// fromStdString reads the bytes as UTF-8, so the captions passed through here, with their Polish
// letters, must be in that encoding.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Fills a list view with the kinds a list hands it.
class TStatTreeSink : public TMUZStatListViewSink {
public:
    explicit TStatTreeSink(QTreeWidget* tree) : Tree_(tree) {}
    void AddItem(const std::string& caption, const std::string& shortCaption, TMUZStat* data) override
    {
        // Giving the tree as parent appends the row at its end and makes the tree its owner, so
        // rows stand in the order in which the kinds are handed over.
        auto* item = new QTreeWidgetItem(Tree_, QStringList{Q(caption), Q(shortCaption)});
        SetItemObject(item, data);
    }

private:
    QTreeWidget* Tree_;
};

// The dynamic cast gives null for a row whose object is not a statistics kind, so callers test the
// result before they use it.
TMUZStat* ItemStat(const QTreeWidgetItem* item) { return dynamic_cast<TMUZStat*>(ItemObject(item)); }

// Serves new rows in AddSelected and existing ones in Flip. Both captions and the object are set
// together: the user sees the text, but the duplicate check and SaveToObject read the object, so
// the two must not drift apart.
void SetItemStat(QTreeWidgetItem* item, TMUZStat* kind)
{
    item->setText(0, Q(kind->GetCaption()));
    item->setText(1, Q(kind->GetShortCaption()));
    SetItemObject(item, kind);
}

// Fills the view with the kinds of the list that the allowed list holds (every kind when there
// is no allowed list).
void FillStatsView(QTreeWidget* view, const TMUZStatList& source, const TQORObjectList* allowed)
{
    view->clear();
    // The filtered kinds are gathered in a temporary list because FillListView writes out a whole
    // list; the source list stays as it was. Source order is kept: with A, B, C in the source and
    // only C and A allowed, the view shows A, then C.
    TMUZStatList kinds(false);
    for (int i = 0; i < source.Count(); ++i)
        if (!allowed || allowed->IndexOf(source.Item(i)) >= 0)
            kinds.AddRef(source.Item(i));
    TStatTreeSink sink(view);
    kinds.FillListView(sink);
}

int SelectedCount(const QTreeWidget* view) { return static_cast<int>(view->selectedItems().size()); }

// A check box with a third, grayed state.
QCheckBox* TriStateBox(QWidget* parent, const char* name)
{
    // The grayed state is a value of its own in the parameter. LoadFromObject and SaveToObject
    // translate it through the MURCheckState functions, where a plain isChecked would merge it
    // with one of the other two.
    auto* box = NewNamed<QCheckBox>(parent, name);
    box->setTristate(true);
    return box;
}

// The field has no validator, so any text can be typed. Limits and fallback values are applied
// only when SaveToObject reads it.
QLineEdit* NumberEdit(QWidget* parent, const char* name)
{
    auto* edit = NewNamed<QLineEdit>(parent, name);
    edit->setMaximumWidth(60);
    return edit;
}

QPlainTextEdit* InfoMemo(QWidget* parent, const char* name)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    // The palette is copied, changed and set back, so only the text colour differs and the other
    // colours remain those of the widget.
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Text, QColor(0x00, 0x00, 0x80));
    memo->setPalette(palette);
    return memo;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The statistics pane base

TMURParPanelStats_Frame::TMURParPanelStats_Frame(QWidget* owner, TMURRWObject& object)
    : TMURParPanelWithTabs_Frame(owner, object)
{
    setObjectName("MURParPanelStats_Frame");
    // The list is only created here, under the Available page, and not put into a layout. The
    // derived panel places it, so a new derived pane has to do the same.
    StdStatsListView = MakeStatsListView(Available_TabSheet, "StdStatsListView");
}

// Makes the flat two-column list shared by the available and the chosen kinds. The rows are
// top-level items without children, which is why the rest of the code walks topLevelItem and never
// descends.
QTreeWidget* TMURParPanelStats_Frame::MakeStatsListView(QWidget* parent, const char* name)
{
    auto* view = new QTreeWidget(parent);
    view->setObjectName(name);
    view->setColumnCount(2);
    view->setRootIsDecorated(false);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setAllColumnsShowFocus(true);
    // Qt stretches the last column of a tree by default. That is switched off so that the name
    // column takes the spare width and the ID column stays as wide as its contents.
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    view->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    return view;
}

void TMURParPanelStats_Frame::SetTexts()
{
    TMURParPanelWithTabs_Frame::SetTexts();
    StdStatsListView->setHeaderLabels({Q(Tr("<PLK>Nazwa<ENU>Name")), Q(Tr("<PLK>ID<ENU>ID"))});
}

// ---------------------------------------------------------------------------------------
// The statistics panel

QOR_PANE_CLASS_IMPL(TMURParPanelStatsSimple_Frame, TMURLastParDlgLayout)

TMURParPanelStatsSimple_Frame::TMURParPanelStatsSimple_Frame(QWidget* owner, TMURRWObject& object)
    : TMURParPanelStats_Frame(owner, object)
{
    setObjectName("MURParPanelStatsSimple_Frame");

    // Available side: the standard and the additional kinds, each above its description.
    StdStatsSplitter = new QSplitter(Qt::Vertical, Available_TabSheet);
    StdStatsSplitter->setObjectName("StdStatsSplitter");
    // The base constructor made this list under the tab sheet; here it moves into the splitter. It
    // has to be added before the memo, because the stretch factors below go by position: 0 is the
    // list, 1 the description, and the list gets about three quarters of any extra height.
    StdStatsListView->setParent(StdStatsSplitter);
    StdStatsSplitter->addWidget(StdStatsListView);
    StdStatsInfoMemo = InfoMemo(StdStatsSplitter, "StdStatsInfoMemo");
    StdStatsSplitter->addWidget(StdStatsInfoMemo);
    StdStatsSplitter->setStretchFactor(0, 3);
    StdStatsSplitter->setStretchFactor(1, 1);
    AvailableLayout->addWidget(StdStatsSplitter, 1);

    AdvTabSheet = new QWidget(Available_PageControl);
    AdvTabSheet->setObjectName("AdvTabSheet");
    auto* advLayout = new QVBoxLayout(AdvTabSheet);
    advLayout->setContentsMargins(2, 2, 2, 2);
    AdvStatsSplitter = new QSplitter(Qt::Vertical, AdvTabSheet);
    AdvStatsSplitter->setObjectName("AdvStatsSplitter");
    AdvStatsListView = MakeStatsListView(AdvStatsSplitter, "AdvStatsListView");
    AdvStatsSplitter->addWidget(AdvStatsListView);
    AdvStatsInfoMemo = InfoMemo(AdvStatsSplitter, "AdvStatsInfoMemo");
    AdvStatsSplitter->addWidget(AdvStatsInfoMemo);
    AdvStatsSplitter->setStretchFactor(0, 3);
    AdvStatsSplitter->setStretchFactor(1, 1);
    advLayout->addWidget(AdvStatsSplitter);
    // This becomes page 1 of the Available side. SetTexts and the lists array in FirstIdle address
    // the pages by number, so a page inserted before it would shift the captions and the hiding of
    // empty tabs. The caption stays empty until SetTexts.
    Available_PageControl->addTab(AdvTabSheet, QString());

    // Selected side, first page: the chosen kinds with their tool bar and the options.
    SelStatsListView = MakeStatsListView(Selected_TabSheet, "SelStatsListView");
    SelectedLayout->addWidget(SelStatsListView, 1);
    SelStatsToolBar = new QToolBar(Selected_TabSheet);
    SelStatsToolBar->setObjectName("SelStatsToolBar");
    SelStatsToolBar->setIconSize(QSize(16, 16));
    // The actions get no text or tooltip here; SetTexts supplies the tooltips, and
    // ApplicationEventsIdle decides when each action is enabled.
    MoveUpAction = SelStatsToolBar->addAction(style()->standardIcon(QStyle::SP_ArrowUp), QString());
    MoveUpAction->setObjectName("MoveUpAction");
    MoveDownAction = SelStatsToolBar->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QString());
    MoveDownAction->setObjectName("MoveDownAction");
    FlipAction = SelStatsToolBar->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QString());
    FlipAction->setObjectName("FlipAction");
    SelectedLayout->addWidget(SelStatsToolBar);
    OptionsPanel = new QFrame(Selected_TabSheet);
    OptionsPanel->setObjectName("OptionsPanel");
    auto* options = new QVBoxLayout(OptionsPanel);
    options->setContentsMargins(2, 2, 2, 2);
    SysMisCheckBox = NewNamed<QCheckBox>(OptionsPanel, "SysMisCheckBox");
    ColMarginsCheckBox = NewNamed<QCheckBox>(OptionsPanel, "ColMarginsCheckBox");
    RowMarginsCheckBox = NewNamed<QCheckBox>(OptionsPanel, "RowMarginsCheckBox");
    for (QCheckBox* box : {SysMisCheckBox, ColMarginsCheckBox, RowMarginsCheckBox})
        options->addWidget(box);
    SelectedLayout->addWidget(OptionsPanel);

    // Significance page.
    SigTabSheet = new QWidget(Selected_PageControl);
    SigTabSheet->setObjectName("SigTabSheet");
    auto* sig = new QVBoxLayout(SigTabSheet);
    SigPctCheckBox = NewNamed<QCheckBox>(SigTabSheet, "SigPctCheckBox");
    SigMeansCheckBox = NewNamed<QCheckBox>(SigTabSheet, "SigMeansCheckBox");
    sig->addWidget(SigPctCheckBox);
    sig->addWidget(SigMeansCheckBox);
    SigMeansDimRadioGroup = new QGroupBox(SigTabSheet);
    SigMeansDimRadioGroup->setObjectName("SigMeansDimRadioGroup");
    auto* dim = new QVBoxLayout(SigMeansDimRadioGroup);
    SigMeansDimRowsRadioButton = NewNamed<QRadioButton>(SigMeansDimRadioGroup, "SigMeansDimRowsRadioButton");
    SigMeansDimColsRadioButton = NewNamed<QRadioButton>(SigMeansDimRadioGroup, "SigMeansDimColsRadioButton");
    dim->addWidget(SigMeansDimRowsRadioButton);
    dim->addWidget(SigMeansDimColsRadioButton);
    // The ids 0 for rows and 1 for columns are the very values stored in SigMeansDim, since
    // SaveToObject writes checkedId directly. Renumbering them would change the meaning of saved
    // parameters.
    SigMeansDimButtons = new QButtonGroup(SigMeansDimRadioGroup);
    SigMeansDimButtons->addButton(SigMeansDimRowsRadioButton, 0);
    SigMeansDimButtons->addButton(SigMeansDimColsRadioButton, 1);
    sig->addWidget(SigMeansDimRadioGroup);
    SigMeansDirGroupBox = new QGroupBox(SigTabSheet);
    SigMeansDirGroupBox->setObjectName("SigMeansDirGroupBox");
    auto* dir = new QGridLayout(SigMeansDirGroupBox);
    // These three buttons have no button group. They exclude one another because radio buttons
    // with the same parent are auto-exclusive in Qt, so they must stay together in this group box
    // and apart from other radio buttons.
    SigMeansDirPrevRadioButton = NewNamed<QRadioButton>(SigMeansDirGroupBox, "SigMeansDirPrevRadioButton");
    SigMeansDirNextRadioButton = NewNamed<QRadioButton>(SigMeansDirGroupBox, "SigMeansDirNextRadioButton");
    SigMeansDirPosAbsRadioButton = NewNamed<QRadioButton>(SigMeansDirGroupBox, "SigMeansDirPosAbsRadioButton");
    SigMeansDirPosEdit = NumberEdit(SigMeansDirGroupBox, "SigMeansDirPosEdit");
    dir->addWidget(SigMeansDirPrevRadioButton, 0, 0);
    dir->addWidget(SigMeansDirNextRadioButton, 1, 0);
    dir->addWidget(SigMeansDirPosAbsRadioButton, 2, 0);
    dir->addWidget(SigMeansDirPosEdit, 2, 1, Qt::AlignLeft);
    dir->setColumnStretch(1, 1);
    sig->addWidget(SigMeansDirGroupBox);
    auto* level = new QHBoxLayout;
    SigLevelLabel = new QLabel(SigTabSheet);
    SigLevelLabel->setObjectName("SigLevelLabel");
    SigLevelUserEdit = NumberEdit(SigTabSheet, "SigLevelUserEdit");
    // The buddy link lets the letter marked with & in the label's text move the focus to the edit
    // field, which has no caption of its own.
    SigLevelLabel->setBuddy(SigLevelUserEdit);
    level->addWidget(SigLevelLabel);
    level->addWidget(SigLevelUserEdit);
    level->addStretch(1);
    sig->addLayout(level);
    sig->addStretch(1);
    // Page 1 of the Selected side, with the Display page following as page 2. SetTexts sets the
    // captions by these numbers, and LastSelectedPage remembers them.
    Selected_PageControl->addTab(SigTabSheet, QString());

    // Display page.
    DisplayTabSheet = new QWidget(Selected_PageControl);
    DisplayTabSheet->setObjectName("DisplayTabSheet");
    auto* display = new QVBoxLayout(DisplayTabSheet);
    DecPlacesGroupBox = new QGroupBox(DisplayTabSheet);
    DecPlacesGroupBox->setObjectName("DecPlacesGroupBox");
    auto* decimals = new QGridLayout(DecPlacesGroupBox);
    DecPlacesPctLabel = new QLabel(DecPlacesGroupBox);
    DecPlacesPctLabel->setObjectName("DecPlacesPctLabel");
    DecPlacesPctEdit = NumberEdit(DecPlacesGroupBox, "DecPlacesPctEdit");
    DecPlacesPctLabel->setBuddy(DecPlacesPctEdit);
    DecPlacesMeansLabel = new QLabel(DecPlacesGroupBox);
    DecPlacesMeansLabel->setObjectName("DecPlacesMeansLabel");
    DecPlacesMeansEdit = NumberEdit(DecPlacesGroupBox, "DecPlacesMeansEdit");
    DecPlacesMeansLabel->setBuddy(DecPlacesMeansEdit);
    decimals->addWidget(DecPlacesPctLabel, 0, 0);
    decimals->addWidget(DecPlacesPctEdit, 0, 1);
    decimals->addWidget(DecPlacesMeansLabel, 1, 0);
    decimals->addWidget(DecPlacesMeansEdit, 1, 1);
    decimals->setColumnStretch(2, 1);
    display->addWidget(DecPlacesGroupBox);
    ShowPctSignCheckBox = TriStateBox(DisplayTabSheet, "ShowPctSignCheckBox");
    ShowCodesForMeansCheckBox = TriStateBox(DisplayTabSheet, "ShowCodesForMeansCheckBox");
    display->addWidget(ShowPctSignCheckBox);
    display->addWidget(ShowCodesForMeansCheckBox);
    HideRowsColsGroupBox = new QGroupBox(DisplayTabSheet);
    HideRowsColsGroupBox->setObjectName("HideRowsColsGroupBox");
    auto* hide = new QVBoxLayout(HideRowsColsGroupBox);
    HideRowsColsOffRadioButton = NewNamed<QRadioButton>(HideRowsColsGroupBox, "HideRowsColsOffRadioButton");
    HideRowsColsBaseRadioButton = NewNamed<QRadioButton>(HideRowsColsGroupBox, "HideRowsColsBaseRadioButton");
    HideRowsColsValuesRadioButton = NewNamed<QRadioButton>(HideRowsColsGroupBox, "HideRowsColsValuesRadioButton");
    for (QRadioButton* button : {HideRowsColsOffRadioButton, HideRowsColsBaseRadioButton, HideRowsColsValuesRadioButton})
        hide->addWidget(button);
    display->addWidget(HideRowsColsGroupBox);
    ShowRecsetDiffCheckBox = NewNamed<QCheckBox>(DisplayTabSheet, "ShowRecsetDiffCheckBox");
    display->addWidget(ShowRecsetDiffCheckBox);
    display->addStretch(1);
    Selected_PageControl->addTab(DisplayTabSheet, QString());
    // Holds only until FirstIdle, which switches to the page remembered in LastSelectedPage.
    Selected_PageControl->setCurrentWidget(DisplayTabSheet);

    // A double click calls the add or delete method directly, without asking CanAdd or CanDelete.
    // The clicked list is the one on the visible page, so AddSelected, which works on the active
    // list, finds the right rows.
    connect(StdStatsListView, &QTreeWidget::itemDoubleClicked, this, [this] { AddSelected(); });
    connect(AdvStatsListView, &QTreeWidget::itemDoubleClicked, this, [this] { AddSelected(); });
    connect(SelStatsListView, &QTreeWidget::itemDoubleClicked, this, [this] { DeleteSelected(); });
    // The description follows the selection rather than the current row, so it is also emptied
    // when the last selected row is deselected.
    connect(StdStatsListView, &QTreeWidget::itemSelectionChanged, this,
            [this] { ShowDescription(StdStatsListView, StdStatsInfoMemo); });
    connect(AdvStatsListView, &QTreeWidget::itemSelectionChanged, this,
            [this] { ShowDescription(AdvStatsListView, AdvStatsInfoMemo); });
    connect(MoveUpAction, &QAction::triggered, this, [this] { MoveUp(); });
    connect(MoveDownAction, &QAction::triggered, this, [this] { MoveDown(); });
    connect(FlipAction, &QAction::triggered, this, [this] { Flip(); });
}

void TMURParPanelStatsSimple_Frame::SetTexts()
{
    TMURParPanelStats_Frame::SetTexts();
    const QStringList headers{Q(Tr("<PLK>Nazwa<ENU>Name")), Q(Tr("<PLK>ID<ENU>ID"))};
    AdvStatsListView->setHeaderLabels(headers);
    SelStatsListView->setHeaderLabels(headers);
    // The page numbers follow the order of the addTab calls in the constructor. Page 0 of the
    // Selected side gets no caption here.
    Available_PageControl->setTabText(0, Q(Tr("<PLK>Standardowe<ENU>Standard")));
    Available_PageControl->setTabText(1, Q(Tr("<PLK>Dodatkowe<ENU>Additional")));
    Selected_PageControl->setTabText(1, Q(Tr("<PLK>Istotności<ENU>Significance")));
    Selected_PageControl->setTabText(2, Q(Tr("<PLK>Wyświetlanie<ENU>Display")));
    MoveUpAction->setToolTip(Q(Tr("<PLK>Przesuń element w górę<ENU>Move element up")));
    MoveDownAction->setToolTip(Q(Tr("<PLK>Przesuń element w dół<ENU>Move element down")));
    FlipAction->setToolTip(
        Q(Tr("<PLK>Odwróć statystykę (wiersze <-> kolumny)<ENU>Flip statistic (row <-> column)")));
    // The & marks the keyboard shortcut letter, and each language has its own. When a caption
    // changes, its letter should stay distinct from those of the other controls on the same page.
    SysMisCheckBox->setText(Q(Tr("<PLK>Wyłącz &braki danych z obliczeń<ENU>&Exclude missing data from analysis")));
    ColMarginsCheckBox->setText(Q(Tr("<PLK>Marginesy ko&lumnowe<ENU>Co&lumn margins")));
    RowMarginsCheckBox->setText(Q(Tr("<PLK>Marginesy wie&rszowe<ENU>&Row margins")));
    SigPctCheckBox->setText(Q(Tr("<PLK>Obliczaj istotności różnic &frakcji<ENU>&Test significance of fractions")));
    SigMeansCheckBox->setText(Q(Tr("<PLK>Obliczaj istotności różnic ś&rednich<ENU>Test significance of &means")));
    SigMeansDimRadioGroup->setTitle(Q(Tr("<PLK>Porównuj wyniki<ENU>Test results")));
    SigMeansDimRowsRadioButton->setText(Q(Tr("<PLK>w wi&erszach<ENU>in &rows")));
    SigMeansDimColsRadioButton->setText(Q(Tr("<PLK>w ko&lumnach<ENU>in co&lumns")));
    SigMeansDirGroupBox->setTitle(Q(Tr("<PLK>Porównuj wynik<ENU>Test result")));
    SigMeansDirPrevRadioButton->setText(Q(Tr("<PLK>z p&oprzednim<ENU>with pre&vious")));
    SigMeansDirNextRadioButton->setText(Q(Tr("<PLK>z n&astępnym<ENU>with n&ext")));
    SigMeansDirPosAbsRadioButton->setText(Q(Tr("<PLK>z &zadanym<ENU>with g&iven")));
    SigLevelLabel->setText(Q(Tr("<PLK>Poziom &istotności<ENU>Signi&ficance level")));
    DecPlacesGroupBox->setTitle(Q(Tr("<PLK>Miejsca dziesiętne<ENU>Decimal places")));
    DecPlacesPctLabel->setText(Q(Tr("<PLK>P&rocenty<ENU>Pe&rcents")));
    DecPlacesMeansLabel->setText(Q(Tr("<PLK>Śr&ednie<ENU>&Means")));
    ShowPctSignCheckBox->setText(Q(Tr("<PLK>Pokazuj &znaki %<ENU>&Show % sign")));
    ShowCodesForMeansCheckBox->setText(
        Q(Tr("<PLK>Pokazuj kody &odpowiedzi ze średnimi<ENU>Show response co&des with means")));
    HideRowsColsGroupBox->setTitle(Q(Tr("<PLK>Puste wiersze/kolumny<ENU>Empty rows/columns")));
    HideRowsColsOffRadioButton->setText(Q(Tr("<PLK>Pokaz&uj wszystkie<ENU>Sho&w all")));
    HideRowsColsBaseRadioButton->setText(Q(Tr("<PLK>Chowaj dla pod&stawy = 0<ENU>Hide when &base = 0")));
    HideRowsColsValuesRadioButton->setText(Q(Tr("<PLK>Chowaj dla w&artości = 0<ENU>Hide when &values = 0")));
    ShowRecsetDiffCheckBox->setText(
        Q(Tr("<PLK>Oznacz różne z&biory w podstawie<ENU>M&ark different base record sets")));
}

// The cast is unchecked, so this panel may be created only for an object whose parameter really is
// a TMURParStats.
TMURParStats& TMURParPanelStatsSimple_Frame::Stats() const { return static_cast<TMURParStats&>(GetPar()); }

// The choice about empty rows and columns is shown only for a TMURSurvey with extended features.
// With no survey, or one of another class, the cast gives null and the box is hidden. SaveToObject
// uses the same condition, so the two must change together.
void TMURParPanelStatsSimple_Frame::PaneCreate()
{
    TMURParPanelStats_Frame::PaneCreate();
    const auto* survey = dynamic_cast<const TMURSurvey*>(GetPar().Survey());
    HideRowsColsGroupBox->setVisible(survey && survey->ExtendedFeatures);
}

// Chooses the starting pages. The available lists must be filled before this runs, because a tab
// is shown or hidden by its list's row count.
void TMURParPanelStatsSimple_Frame::FirstIdle()
{
    TMURParPanelStats_Frame::FirstIdle();
    const QTreeWidget* lists[] = {StdStatsListView, AdvStatsListView};
    for (int page = 0; page < 2; ++page)
        Available_PageControl->setTabVisible(page, lists[page]->topLevelItemCount() > 0);
    // The remembered number is clamped to the existing pages, and if that tab is hidden the first
    // visible one is taken. For example, with page 1 remembered and no additional kinds, page 1 is
    // hidden and the loop settles on page 0. If both lists are empty, the clamped number simply
    // stays.
    int available = std::clamp(LastAvailablePage, 0, Available_PageControl->count() - 1);
    if (!Available_PageControl->isTabVisible(available))
        for (int page = 0; page < Available_PageControl->count(); ++page)
            if (Available_PageControl->isTabVisible(page)) {
                available = page;
                break;
            }
    Available_PageControl->setCurrentIndex(available);
    Selected_PageControl->setCurrentIndex(std::clamp(LastSelectedPage, 0, Selected_PageControl->count() - 1));
    // From now on the pages the user leaves active are the next panel's.
    connect(Available_PageControl, &QTabWidget::currentChanged, this, [](int page) { LastAvailablePage = page; });
    connect(Selected_PageControl, &QTabWidget::currentChanged, this, [](int page) { LastSelectedPage = page; });
    // The page changes above happened before the signals were connected, so their results are
    // stored by hand. A fallback page thereby replaces the remembered one.
    LastAvailablePage = Available_PageControl->currentIndex();
    LastSelectedPage = Selected_PageControl->currentIndex();
}

void TMURParPanelStatsSimple_Frame::ApplicationEventsIdle()
{
    TMURParPanelStats_Frame::ApplicationEventsIdle();
    // The move and flip actions.
    const QList<QTreeWidgetItem*> selected = SelStatsListView->selectedItems();
    // The row number when exactly one row is selected, otherwise -1, which fails both tests below.
    // With three rows and row 2 selected, moving up is enabled (2 > 0) and moving down is not (2 <
    // 2 is false).
    const int single = selected.size() == 1 ? SelStatsListView->indexOfTopLevelItem(selected.front()) : -1;
    MoveUpAction->setEnabled(single > 0);
    MoveDownAction->setEnabled(single >= 0 && single < SelStatsListView->topLevelItemCount() - 1);
    bool flip = false;
    // One selected kind with an available counterpart is enough to enable flipping, since Flip
    // passes over the rows that have none.
    for (const QTreeWidgetItem* item : selected)
        flip = flip || AvailableTransposed(ItemStat(item)) != nullptr;
    FlipAction->setEnabled(flip);
    // The significance options of means.
    const bool means = SigMeansCheckBox->isChecked();
    SigMeansDimRadioGroup->setEnabled(means);
    SigMeansDirGroupBox->setEnabled(means);
    // The position field matters only for comparison with a given position, so it needs both the
    // means test and that radio button. Disabled controls keep their values, and SaveToObject
    // still stores them.
    SigMeansDirPosEdit->setEnabled(means && SigMeansDirPosAbsRadioButton->isChecked());
}

// Returns the kinds permitted by the record set the analysis is based on, or null for no
// restriction. An empty list also counts as no restriction; passed on as it is, it would make
// FillStatsView filter out every kind.
const TQORObjectList* TMURParPanelStatsSimple_Frame::AllowedStats() const
{
    const TMURParList* list = GetPar().OwnerList;
    if (!list || !list->DataBasedOn || !list->DataBasedOn->Recset)
        return nullptr;
    const TQORObjectList& allowed = list->DataBasedOn->Recset->Stats();
    return allowed.Count() > 0 ? &allowed : nullptr;
}

QTreeWidget* TMURParPanelStatsSimple_Frame::ActiveAvailableList() const
{
    return Available_PageControl->currentWidget() == AdvTabSheet ? AdvStatsListView : StdStatsListView;
}

// True only on the page with the chosen kinds. CanClear and CanDelete require it, so those
// commands are not offered while another page covers the list they would change.
bool TMURParPanelStatsSimple_Frame::SelectedPageActive() const
{
    return Selected_PageControl->currentWidget() == Selected_TabSheet;
}

// Finds the row/column counterpart of a kind by comparing the address of its class descriptor with
// those of the listed kinds. The result is null for a null kind, for a kind without a transposed
// class, and when the counterpart is not offered. It depends on FillAvailable having filled the
// lists.
TMUZStat* TMURParPanelStatsSimple_Frame::AvailableTransposed(const TMUZStat* kind) const
{
    const TMUZStatClass* transposed = kind ? kind->GetTransposedClass() : nullptr;
    if (!transposed)
        return nullptr;
    // Only the kinds offered here: the catalogue may hold kinds the base record set forbids.
    for (const QTreeWidget* list : {StdStatsListView, AdvStatsListView})
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (TMUZStat* candidate = ItemStat(list->topLevelItem(i)); candidate && &candidate->ClassType() == transposed)
                return candidate;
    return nullptr;
}

bool TMURParPanelStatsSimple_Frame::CanAdd() { return SelectedCount(ActiveAvailableList()) > 0; }

bool TMURParPanelStatsSimple_Frame::CanClear()
{
    return SelStatsListView->topLevelItemCount() > 0 && SelectedPageActive();
}

bool TMURParPanelStatsSimple_Frame::CanDelete() { return SelectedCount(SelStatsListView) > 0 && SelectedPageActive(); }

void TMURParPanelStatsSimple_Frame::ClearSelection() { SelStatsListView->clear(); }

// Destroying a tree item also removes it from its tree. selectedItems returns a separate list, so
// the loop is not disturbed as the rows disappear.
void TMURParPanelStatsSimple_Frame::DeleteSelected() { qDeleteAll(SelStatsListView->selectedItems()); }

void TMURParPanelStatsSimple_Frame::FillAvailable()
{
    const TMUBSurvey* survey = GetPar().Survey();
    const TMUBInfo* info = survey ? survey->Info() : nullptr;
    // Both lists are emptied before the survey is checked, so without a survey or its info no rows
    // of an earlier fill remain.
    StdStatsListView->clear();
    AdvStatsListView->clear();
    if (!info)
        return;
    const TQORObjectList* allowed = AllowedStats();
    FillStatsView(StdStatsListView, info->StdStatList(), allowed);
    FillStatsView(AdvStatsListView, info->AdvStatList(), allowed);
}

void TMURParPanelStatsSimple_Frame::AddSelected()
{
    const QTreeWidget* list = ActiveAvailableList();
    // The rows are walked from top to bottom instead of through selectedItems, so the kinds are
    // added in the order shown, whatever order they were clicked in.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        TMUZStat* kind = ItemStat(item);
        if (!item->isSelected() || !kind)
            continue;
        bool chosen = false;
        // A kind already chosen is recognised by its pointer and skipped, so adding does not
        // repeat it.
        for (int j = 0; j < SelStatsListView->topLevelItemCount() && !chosen; ++j)
            chosen = ItemStat(SelStatsListView->topLevelItem(j)) == kind;
        if (chosen)
            continue;
        SetItemStat(new QTreeWidgetItem(SelStatsListView), kind);
        // Ends up as the last kind really added. With A, B and C selected and B already chosen, A
        // and C are added and C is remembered. SaveToObject uses it to set the selection.
        AddedLast_ = kind;
    }
}

// An analysis needs at least one statistic, so an empty chosen list blocks acceptance.
bool TMURParPanelStatsSimple_Frame::CanAccept() { return SelStatsListView->topLevelItemCount() > 0; }

void TMURParPanelStatsSimple_Frame::LoadFromObject()
{
    TMURParPanelStats_Frame::LoadFromObject();
    const TMURParStats& stats = Stats();
    // Chosen kinds that the base record set does not allow get no row. Since SaveToObject rebuilds
    // the list from the rows, the next save leaves them out of the parameter as well.
    FillStatsView(SelStatsListView, stats.Stats, AllowedStats());
    // Nothing has been added since this load, so a save that follows must not move the selection
    // to a kind from earlier editing.
    AddedLast_ = nullptr;

    SysMisCheckBox->setChecked(stats.ExcludeSysMis);
    ColMarginsCheckBox->setChecked(stats.ColMargins);
    RowMarginsCheckBox->setChecked(stats.RowMargins);
    ShowPctSignCheckBox->setCheckState(MURCheckStateOfValue(stats.ShowPctSign));
    ShowCodesForMeansCheckBox->setCheckState(MURCheckStateOfValue(stats.ShowCodesForMeans));
    ShowRecsetDiffCheckBox->setChecked(stats.RecsetDiff);

    SigPctCheckBox->setChecked(stats.SigPct);
    SigMeansCheckBox->setChecked(stats.SigMeans);
    // An exclusive group refuses to uncheck its checked button. Exclusivity is lifted so that both
    // buttons can take their state from the value; a value other than 0 or 1 leaves both
    // unchecked, which SaveToObject then stores as 0.
    SigMeansDimButtons->setExclusive(false);
    SigMeansDimRowsRadioButton->setChecked(stats.SigMeansDim == 0);
    SigMeansDimColsRadioButton->setChecked(stats.SigMeansDim == 1);
    SigMeansDimButtons->setExclusive(true);
    // Two flags are shown as three choices, and the given position takes precedence over the
    // direction. If both flags are set, "with given" is checked, and a later save stores
    // SigMeansDir as false because "with next" is not checked.
    if (stats.SigMeansNOn)
        SigMeansDirPosAbsRadioButton->setChecked(true);
    else if (stats.SigMeansDir)
        SigMeansDirNextRadioButton->setChecked(true);
    else
        SigMeansDirPrevRadioButton->setChecked(true);
    SigMeansDirPosEdit->setText(QString::number(stats.SigMeansNPos));
    SigLevelUserEdit->setText(Q(Format("%g", {stats.SigLevel})));

    DecPlacesPctEdit->setText(QString::number(stats.DecPlacesPct));
    DecPlacesMeansEdit->setText(QString::number(stats.DecPlacesMeans));
    QRadioButton* hide[] = {HideRowsColsOffRadioButton, HideRowsColsBaseRadioButton, HideRowsColsValuesRadioButton};
    // The array order matches the stored numbers: 0 shows all, 1 hides by base, 2 hides by values.
    // A larger number, say 5, is cut to 2 so that the index stays inside the array.
    hide[std::min<int>(stats.HideRowsCols, 2)]->setChecked(true);
}

void TMURParPanelStatsSimple_Frame::SaveToObject()
{
    TMURParPanelStats_Frame::SaveToObject();
    TMURParStats& stats = Stats();
    // The list is rebuilt from the rows, so their order, including any moves, becomes the order in
    // the parameter. This must come before the selection step below, which looks up a position in
    // the new list.
    stats.Stats.Clear();
    for (int i = 0; i < SelStatsListView->topLevelItemCount(); ++i)
        if (TMUZStat* kind = ItemStat(SelStatsListView->topLevelItem(i)))
            stats.Stats.AddRef(kind);

    stats.ExcludeSysMis = SysMisCheckBox->isChecked();
    stats.ColMargins = ColMarginsCheckBox->isChecked();
    stats.RowMargins = RowMarginsCheckBox->isChecked();
    stats.ShowPctSign = MURCheckStateValue(ShowPctSignCheckBox->checkState());
    stats.ShowCodesForMeans = MURCheckStateValue(ShowCodesForMeansCheckBox->checkState());
    stats.RecsetDiff = ShowRecsetDiffCheckBox->isChecked();

    if (AddedLast_ && stats.OwnerList && stats.Selections) {
        // The kind added last may have been deleted or flipped since, and then it is not found and
        // the selection is left alone.
        const int position = stats.Stats.IndexOf(AddedLast_);
        if (position >= 0)
            stats.Selections->SetSelected(stats, position);
    }

    stats.SigPct = SigPctCheckBox->isChecked();
    stats.SigMeans = SigMeansCheckBox->isChecked();
    // checkedId is -1 when neither button is checked. Raising it to 0 means rows and keeps the
    // cast to an unsigned byte from turning it into 255.
    stats.SigMeansDim = static_cast<std::uint8_t>(std::max(SigMeansDimButtons->checkedId(), 0));
    stats.SigMeansDir = SigMeansDirNextRadioButton->isChecked();
    stats.SigMeansNOn = SigMeansDirPosAbsRadioButton->isChecked();
    // Positions count from 1, so 0 or a negative entry is stored as 1.
    stats.SigMeansNPos = std::max(ReadEditInt(SigMeansDirPosEdit, 1), 1);

    const TMURPrefsStats& prefs = MURPrefsStats();
    // Text that is not a number falls back to the level in the preferences. LimitSigLevel comes
    // last, so it bounds the typed value and the fallback alike.
    stats.SigLevel = LimitSigLevel(StrToFloatDef(SigLevelUserEdit->text().toStdString(), prefs.SigLevel));
    // Only 0 to 3 decimal places are stored: an entry of 5 becomes 3, and -1 becomes 0. The clamp
    // also covers the default from the preferences.
    stats.DecPlacesPct = std::clamp(ReadEditInt(DecPlacesPctEdit, prefs.DecPlacesPct), 0, 3);
    stats.DecPlacesMeans = std::clamp(ReadEditInt(DecPlacesMeansEdit, prefs.DecPlacesMeans), 0, 3);

    const auto* survey = dynamic_cast<const TMURSurvey*>(stats.Survey());
    // Without extended features 0 is stored, whatever was loaded, because the user cannot see the
    // radio buttons in that case. Otherwise the numbers are those LoadFromObject uses as array
    // indexes.
    std::uint8_t hide = 0;
    if (survey && survey->ExtendedFeatures)
        hide = HideRowsColsValuesRadioButton->isChecked() ? 2 : HideRowsColsBaseRadioButton->isChecked() ? 1 : 0;
    stats.HideRowsCols = hide;
}

void TMURParPanelStatsSimple_Frame::MoveUp() { MoveCurrent(-1); }

void TMURParPanelStatsSimple_Frame::MoveDown() { MoveCurrent(1); }

// Moves one row by step, -1 up or 1 down. Unless exactly one row is selected, the current row is
// used. With no row to move, or a target beyond either end, nothing changes.
void TMURParPanelStatsSimple_Frame::MoveCurrent(int step)
{
    const QList<QTreeWidgetItem*> selected = SelStatsListView->selectedItems();
    QTreeWidgetItem* item = selected.size() == 1 ? selected.front() : SelStatsListView->currentItem();
    if (!item)
        return;
    const int from = SelStatsListView->indexOfTopLevelItem(item);
    const int to = from + step;
    if (from < 0 || to < 0 || to >= SelStatsListView->topLevelItemCount())
        return;
    // Taking the row out does not delete it, but the tree no longer owns it until it is inserted
    // again, so nothing may return between these two lines. The target needs no correction in
    // either direction: moving A down in A, B, C leaves B, C, and inserting at 1 gives B, A, C.
    SelStatsListView->takeTopLevelItem(from);
    SelStatsListView->insertTopLevelItem(to, item);
    // Removing the row disturbs selection and current item, so both are set again on the moved
    // row. ApplicationEventsIdle then sees a single selected row, and the user can go on moving
    // the same one.
    SelStatsListView->clearSelection();
    SelStatsListView->setCurrentItem(item);
    item->setSelected(true);
    SelStatsListView->setFocus(Qt::OtherFocusReason);
}

// Each row is changed in place, so it keeps its position and stays selected, and a second flip can
// turn it back if the original kind is offered.
void TMURParPanelStatsSimple_Frame::Flip()
{
    for (QTreeWidgetItem* item : SelStatsListView->selectedItems())
        if (TMUZStat* transposed = AvailableTransposed(ItemStat(item)))
            SetItemStat(item, transposed);
}

void TMURParPanelStatsSimple_Frame::ShowDescription(QTreeWidget* list, QPlainTextEdit* memo)
{
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    // With several rows selected, the current one is described if it belongs to the selection,
    // otherwise the first selected. The check is needed because a row can be current without being
    // selected, for example after Ctrl+click deselects it.
    const TMUZStat* kind = selected.isEmpty() ? nullptr : ItemStat(list->currentItem() && list->currentItem()->isSelected()
                                                                        ? list->currentItem()
                                                                        : selected.front());
    memo->setPlainText(kind ? Q(kind->GetDescription()) : QString());
}
