/*
 * Runs the panes that pick press titles, radio stations and television stations from a media tree,
 * optionally narrowed by regions or groups. A click on a filter button or a new selection in the
 * filter tree goes through ApplyFilter, which stores the chosen identifiers in the remembered
 * layout and rebuilds the media tree from it. The base pane does this work and leaves to its
 * subclasses which element an object becomes and which medium an element stands for. The press
 * pane adds weekdays: it settles them before an addition starts and keeps them in ChosenDays_
 * until the sub-parameter is filled. PaneCreate has to come before RestoreLastLayout, which relies
 * on the enabled state of the filter buttons.
 */
#include "panes/media/media_panes.h"

#include "datakit/media/media_base.h"
#include "datakit/media/press.h"
#include "datakit/media/radio.h"
#include "datakit/media/tv.h"
#include "datakit/question_tree.h"
#include "framework/delphi.h"
#include "framework/lang.h"
#include "framework/gui/controls.h"
#include "panes/media/day_sel.h"
#include "panes/media/media_tree.h"
#include "parameters/app_survey.h"
#include "parameters/press_pars.h"
#include "parameters/radio_pars.h"
#include "parameters/tv_pars.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QToolButton* NewFilterButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Remembered layout

void TMURLastParPaneMediaLayout::Reset(const std::string& surveyID)
{
    // Both filters go back to unset, which is different from a set but empty list: FillAvailable
    // hands them on as they are, and an unset one is not in force.
    TMURLastParDlgLayoutWithTreeView::Reset(surveyID);
    GroupFilter.reset();
    RegionFilter.reset();
}

// ---------------------------------------------------------------------------------------
// Media pane

TMURParPaneMediaPane::TMURParPaneMediaPane(QWidget* owner, TMURRWObject& object)
    : TMURParMultiPane_Pane(owner, object)
{
    setObjectName("MURParPaneMediaPane");
    // The cast is unchecked, so the base pane must have given AvailablePanel a horizontal layout.
    // Inserting at 0, 1 and 2 puts the filter buttons and their separator ahead of what the base
    // pane placed there.
    auto* bar = static_cast<QHBoxLayout*>(AvailablePanel->layout());
    RegionsToolButton = NewFilterButton(AvailablePanel, "RegionsToolButton");
    RegionsToolButton->setIcon(
        QORThemeIcon(this, "applications-internet", QStyle::SP_DriveNetIcon));
    GroupsToolButton = NewFilterButton(AvailablePanel, "GroupsToolButton");
    GroupsToolButton->setIcon(QORThemeIcon(this, "folder", QStyle::SP_DirIcon));
    SearchSepToolButton = new QFrame(AvailablePanel);
    SearchSepToolButton->setObjectName("SearchSepToolButton");
    SearchSepToolButton->setFrameShape(QFrame::VLine);
    SearchSepToolButton->setFrameShadow(QFrame::Sunken);
    bar->insertWidget(0, RegionsToolButton);
    bar->insertWidget(1, GroupsToolButton);
    bar->insertWidget(2, SearchSepToolButton);

    ElemSplitter = new QSplitter(Qt::Vertical, Available_TabSheet);
    ElemSplitter->setObjectName("ElemSplitter");
    ElemSplitter->setChildrenCollapsible(false);
    ElemPanel = new QFrame(ElemSplitter);
    ElemPanel->setObjectName("ElemPanel");
    auto* elemLayout = new QVBoxLayout(ElemPanel);
    elemLayout->setContentsMargins(0, 0, 0, 0);
    ElemTreeView = new QTreeWidget(ElemPanel);
    ElemTreeView->setObjectName("ElemTreeView");
    ElemTreeView->setHeaderHidden(true);
    ElemTreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    elemLayout->addWidget(ElemTreeView);
    AllTreeView = new QTreeWidget(ElemSplitter);
    AllTreeView->setObjectName("AllTreeView");
    AllTreeView->setHeaderHidden(true);
    AllTreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AllTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ElemSplitter->addWidget(ElemPanel);
    ElemSplitter->addWidget(AllTreeView);
    ElemSplitter->setStretchFactor(1, 1);
    ElemSplitter->setSizes({120, 240});
    ElemPanel->setVisible(false);
    AvailableLayout->addWidget(ElemSplitter, 1);
    // The page gets its height only when it is laid out, so its resize and show events are watched
    // in order to apply the remembered panel height then.
    Available_TabSheet->installEventFilter(this);

    SubTotalAction = new QAction(this);
    SubTotalAction->setObjectName("SubTotalAction");
    SubTotalAction->setCheckable(true);
    SepTotalToolButton = SubPar_ToolBar->addSeparator();
    SepTotalToolButton->setObjectName("SepTotalToolButton");
    SubPar_ToolBar->addAction(SubTotalAction);
    SubTotalToolButton = qobject_cast<QToolButton*>(SubPar_ToolBar->widgetForAction(SubTotalAction));
    if (SubTotalToolButton)
        SubTotalToolButton->setObjectName("SubTotalToolButton");

    // The clicked signal comes from the user and not from setChecked, so RestoreLastLayout and the
    // two click handlers can set the buttons without starting a handler.
    connect(RegionsToolButton, &QToolButton::clicked, this, [this] { RegionsToolButtonClick(); });
    connect(GroupsToolButton, &QToolButton::clicked, this, [this] { GroupsToolButtonClick(); });
    // Creating_ holds back rebuilding while PaneCreate is still setting up the pane.
    connect(ElemTreeView, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!Creating_)
            ApplyFilter();
    });
    connect(AllTreeView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* node) { AllTreeViewDblClick(node); });
    connect(AllTreeView, &QTreeWidget::itemExpanded, this, [this] { ExpandedNodes.SaveExpandedModules(AllTreeView); });
    connect(AllTreeView, &QTreeWidget::itemCollapsed, this, [this] { ExpandedNodes.SaveExpandedModules(AllTreeView); });
    // The triggered signal is not sent by setChecked, so LoadFromObject can show the parameter's
    // value without writing it back.
    connect(SubTotalAction, &QAction::triggered, this, [this] { GetPar().SubTotal = SubTotalAction->isChecked(); });
}

void TMURParPaneMediaPane::PaneCreate()
{
    Creating_ = true;
    TMURParMultiPane_Pane::PaneCreate();
    TMUZMedia* media = Media();
    // An enabled filter button means that there is a media object with something to filter by.
    // RestoreLastLayout depends on this when it uses the media pointer without a check.
    GroupsToolButton->setEnabled(media && media->GroupLists().Count() > 0);
    RegionsToolButton->setEnabled(media && media->Regions() && media->Regions()->Count() > 0);
    AvailablePanel->setVisible(true);
    SubPar_Panel->setVisible(true);
    const bool complex = IsComplexForm();
    // Outside the complex form only the sub-total stays on the bar. Separators are actions too and
    // are hidden with the rest, as are the tools a subclass added in its constructor.
    for (QAction* action : SubPar_ToolBar->actions())
        action->setVisible(complex || action == SubTotalAction);
    const auto* survey = dynamic_cast<const TMURSurvey*>(GetPar().Survey());
    const bool search = survey && survey->ExtendedFeatures;
    SearchToolButton->setVisible(search);
    SearchComboBox->setVisible(search);
    SearchSepToolButton->setVisible(search);
    // This has to follow the visibility changes above, because the size hint counts only the tools
    // that are shown.
    FitSelectedToolBar();
    Creating_ = false;
}

// A tool bar narrower than its tools moves the last ones into its overflow menu, where the
// sub-total and the weekdays of dailies would go unnoticed: the bar asks the width of all its
// shown tools, and the pages (the dialog with them) grow to give it that.
void TMURParPaneMediaPane::FitSelectedToolBar()
{
    // The old minimum is dropped first, so that the bar can also become narrower when fewer tools
    // are shown.
    SubPar_ToolBar->setMinimumWidth(0);
    SubPar_ToolBar->setMinimumWidth(SubPar_ToolBar->sizeHint().width());
    SelectedLayout->invalidate();
    SetMinimumPageWidth(Selected_PageControl->minimumSizeHint().width());
}

void TMURParPaneMediaPane::SetTexts()
{
    TMURParMultiPane_Pane::SetTexts();
    RegionsToolButton->setToolTip(Q(Tr("<PLK>Wybór mediów po regionach<ENU>Select media by regions")));
    GroupsToolButton->setToolTip(Q(Tr("<PLK>Wybór mediów po grupach<ENU>Select media by groups")));
    const std::string hint = Tr("<PLK>Suma częściowa|Dodaje element sumujący wyniki wybranych mediów"
                                "<ENU>Sub-total|Adds an element that sums up results for selected media");
    // The part before the bar is the short text and the part after it the status tip: "Sub-total"
    // and "Adds an element that sums up...". A translation without a bar serves whole as both.
    const std::string::size_type bar = hint.find('|');
    SubTotalAction->setText(Q(hint.substr(0, bar)));
    SubTotalAction->setToolTip(Q(hint.substr(0, bar)));
    SubTotalAction->setStatusTip(Q(bar == std::string::npos ? hint : hint.substr(bar + 1)));
    // New texts can change the width of the tools, so the bar is measured again.
    FitSelectedToolBar();
}

// Null when the edited parameter is not a media parameter, or when it has no media; callers have
// to allow for both.
TMUZMedia* TMURParPaneMediaPane::Media() const
{
    auto* par = dynamic_cast<TMURParDefMedia*>(&GetPar());
    return par ? par->Media() : nullptr;
}

// The cast is unchecked: it holds because each QOR_PANE_CLASS_IMPL line below names
// TMURLastParPaneMediaLayout as the layout class. A new subclass must name it or a class derived
// from it.
TMURLastParPaneMediaLayout& TMURParPaneMediaPane::MediaLayout() const
{
    return static_cast<TMURLastParPaneMediaLayout&>(GetLastLayout());
}

bool TMURParPaneMediaPane::CanAdd() { return !AllTreeView->selectedItems().isEmpty(); }

void TMURParPaneMediaPane::FillAvailable()
{
    AllTreeView->clear();
    TMUZMedia* media = Media();
    if (!media || !media->RootModule())
        return;
    TMURMediaFilter filter;
    filter.SearchUpper = AnsiUpperCase(GetSearchText());
    filter.FoldersDown = FoldersToolButton->isChecked();
    // isHidden tells whether the panel itself was hidden, whatever its parents do. isVisible would
    // be false while the dialog is not yet on screen, and the filter would then be ignored during
    // the first fill.
    filter.PanelShown = !ElemPanel->isHidden();
    const TMURLastParPaneMediaLayout& layout = MediaLayout();
    // Only the filter of the pressed button is passed on, so at most one of the two is set even
    // when the layout remembers both.
    if (RegionsToolButton->isChecked())
        filter.RegionIDs = layout.RegionFilter;
    else if (GroupsToolButton->isChecked())
        filter.GroupIDs = layout.GroupFilter;
    MURFillMediaTree(AllTreeView, *media->RootModule(), filter);
}

void TMURParPaneMediaPane::RefreshAvailable()
{
    // Only painting switched off here is switched on again. A tree that does not paint only
    // because its dialog does not (as while the dialog changes its form) must not be switched
    // off for good: it paints again with the dialog.
    const bool owns = !AllTreeView->testAttribute(Qt::WA_ForceUpdatesDisabled);
    if (owns)
        AllTreeView->setUpdatesEnabled(false);
    // The path has to be taken before FillAvailable clears the tree. It is put back last, when the
    // nodes exist again and the modules have been expanded.
    const TQORTreeViewPath path(AllTreeView);
    // The expand and collapse signals stay connected to SaveExpandedModules during the fill;
    // Restoring marks this time for ExpandedNodes.
    ExpandedNodes.Restoring = true;
    FillAvailable();
    ExpandedNodes.Restoring = false;
    ExpandedNodes.RestoreExpandedModules(AllTreeView);
    path.RestoreTo(AllTreeView);
    if (owns)
        AllTreeView->setUpdatesEnabled(true);
}

// The panel's height is kept as a share of the page, so 120 of 480 is stored as 0.25 and carries
// over to a dialog of another size. While ElemHeightPending_ is set, the panel does not have its
// remembered height yet, and measuring it would overwrite the share with a default.
void TMURParPaneMediaPane::SaveLastLayout()
{
    TMURParMultiPane_Pane::SaveLastLayout();
    TMURLastParPaneMediaLayout& layout = MediaLayout();
    layout.TreeViewLayout.StoreFrom(AllTreeView);
    layout.RegionsDown = RegionsToolButton->isChecked();
    layout.GroupsDown = GroupsToolButton->isChecked();
    // Only a page on screen has heights to measure; otherwise the share stays as it was.
    if (PageHasHeight() && !ElemPanel->isHidden() && !ElemHeightPending_)
        ElemFraction_ = static_cast<double>(ElemPanel->height()) / Available_TabSheet->height();
    layout.ElemHeightFraction = ElemFraction_;
}

void TMURParPaneMediaPane::RestoreLastLayout()
{
    TMURParMultiPane_Pane::RestoreLastLayout();
    TMURLastParPaneMediaLayout& layout = MediaLayout();
    // The share and the pending flag must be set before ShowFilterPanel, which may already apply
    // the height.
    ElemFraction_ = layout.ElemHeightFraction;
    ElemHeightPending_ = true;
    // A button the survey disables stays up.
    RegionsToolButton->setChecked(layout.RegionsDown && RegionsToolButton->isEnabled());
    // Regions win when the layout has both buttons down, as the two are never to be down together.
    GroupsToolButton->setChecked(layout.GroupsDown && GroupsToolButton->isEnabled() && !RegionsToolButton->isChecked());
    TMUZMedia* media = Media();
    if (RegionsToolButton->isChecked()) {
        // The filter tree is filled before ShowFilterPanel because ApplyFilter reads the selection
        // back from it into the layout. The media pointer cannot be null here, since a checked
        // button was enabled by PaneCreate.
        MURFillRegionsTree(ElemTreeView, media->Regions(), layout.RegionFilter);
        ShowFilterPanel(true);
    } else if (GroupsToolButton->isChecked()) {
        MURFillGroupsTree(ElemTreeView, media->GroupLists(), layout.GroupFilter);
        ShowFilterPanel(true);
    } else {
        // This call is needed with no filter too: it hides the panel and builds the media tree
        // without one.
        ShowFilterPanel(false);
    }
    ExpandedNodes.Restoring = true;
    // The tree's layout can be restored only now, because each branch above rebuilt the nodes. The
    // expansion is then recorded explicitly, so that the next RefreshAvailable starts from the
    // restored state.
    layout.TreeViewLayout.RestoreTo(AllTreeView);
    ExpandedNodes.Restoring = false;
    ExpandedNodes.SaveExpandedModules(AllTreeView);
}

void TMURParPaneMediaPane::LoadFromObject()
{
    TMURParMultiPane_Pane::LoadFromObject();
    SubTotalAction->setChecked(GetPar().SubTotal);
}

void TMURParPaneMediaPane::PaneShow()
{
    TMURParMultiPane_Pane::PaneShow();
    // The page may have received its height only by being shown, so a height still pending is
    // tried again here.
    ApplyElemHeight();
    AllTreeView->setFocus();
}

// The event is only observed: it goes on to the base class, whose answer is returned.
bool TMURParPaneMediaPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Available_TabSheet && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        ApplyElemHeight();
    return TMURParMultiPane_Pane::eventFilter(watched, event);
}

// Also guards the division in SaveLastLayout against a height of zero. isVisible is true only when
// the page's parents are shown as well.
bool TMURParPaneMediaPane::PageHasHeight() const
{
    return Available_TabSheet->isVisible() && Available_TabSheet->height() > 0;
}

// Works once for each restored layout: the flag is cleared on success, so later resizes leave
// alone a splitter the user has moved. If the page has no height or the panel is hidden, the flag
// stays set for a later try. With a page of 400, a share of 0.25 and a splitter of 360, the sizes
// become 100 and 260; the lower bound of 0 covers a share larger than the splitter.
void TMURParPaneMediaPane::ApplyElemHeight()
{
    if (!ElemHeightPending_ || !PageHasHeight() || ElemPanel->isHidden())
        return;
    ElemHeightPending_ = false;
    const int total = ElemSplitter->height();
    const int elem = static_cast<int>(std::lround(Available_TabSheet->height() * ElemFraction_));
    ElemSplitter->setSizes({elem, std::max(0, total - elem)});
}

// Pressing one filter button releases the other, but both may be up, which an exclusive button
// group would not allow. The tree is filled with the remembered filter before ShowFilterPanel
// reads the selection back.
void TMURParPaneMediaPane::RegionsToolButtonClick()
{
    if (RegionsToolButton->isChecked())
        GroupsToolButton->setChecked(false);
    TMUZMedia* media = Media();
    MURFillRegionsTree(ElemTreeView, media ? media->Regions() : nullptr, MediaLayout().RegionFilter);
    ShowFilterPanel(RegionsToolButton->isChecked());
}

void TMURParPaneMediaPane::GroupsToolButtonClick()
{
    if (GroupsToolButton->isChecked())
        RegionsToolButton->setChecked(false);
    if (TMUZMedia* media = Media())
        MURFillGroupsTree(ElemTreeView, media->GroupLists(), MediaLayout().GroupFilter);
    ShowFilterPanel(GroupsToolButton->isChecked());
}

// The order matters: ApplyElemHeight does nothing for a hidden panel, and FillAvailable, reached
// through ApplyFilter, looks at whether the panel is hidden to decide if a filter applies.
void TMURParPaneMediaPane::ShowFilterPanel(bool show)
{
    ElemPanel->setVisible(show);
    if (show)
        ApplyElemHeight();
    ApplyFilter();
}

// With both buttons up neither remembered filter is touched, so the last choice is still there
// when a button is pressed again.
void TMURParPaneMediaPane::ApplyFilter()
{
    TMURLastParPaneMediaLayout& layout = MediaLayout();
    if (RegionsToolButton->isChecked())
        layout.RegionFilter = MURSelectedFilterIDs(ElemTreeView);
    else if (GroupsToolButton->isChecked())
        layout.GroupFilter = MURSelectedFilterIDs(ElemTreeView);
    RefreshAvailable();
}

void TMURParPaneMediaPane::AllTreeViewDblClick(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // The tree allows several selected nodes, and AddSelected should work on the double-clicked
    // one alone. A node with children is only selected, so that opening a module does not add what
    // it holds.
    AllTreeView->clearSelection();
    AllTreeView->setCurrentItem(node);
    node->setSelected(true);
    if (node->childCount() == 0)
        AddSelected();
}

void TMURParPaneMediaPane::AddAvailableToSubPar(TMURSubPar& subPar, QTreeWidgetItem* node)
{
    TMURParMultiPane_Pane::AddAvailableToSubPar(subPar, node);
    // The merge gets two hooks from the subclass: CreateMediaElem, which gives null for an object
    // of another kind, such as a module, and ElemMedium, which tells which medium an existing
    // element stands for.
    MURMergeSelectedMedia(
        AllTreeView, subPar, node,
        [this](TMUZSimpleDataObject& object) { return CreateMediaElem(object); },
        [this](const TMURSubElem& elem) { return ElemMedium(elem); });
}

// ---------------------------------------------------------------------------------------
// Press titles

TMURParPanePressTitlesPane::TMURParPanePressTitlesPane(QWidget* owner, TMURRWObject& object)
    : TMURParPaneMediaPane(owner, object)
{
    setObjectName("MURParPanePressTitlesPane");
    DaySetAction = new QAction(this);
    DaySetAction->setObjectName("DaySetAction");
    DaySetAction->setIcon(
        QORThemeIcon(this, "x-office-calendar", QStyle::SP_FileDialogDetailedView));
    // The action joins the bar in the constructor so that PaneCreate, which runs over all the
    // bar's actions, hides it outside the complex form.
    SubPar_ToolBar->addSeparator();
    SubPar_ToolBar->addAction(DaySetAction);
    DaySetToolButton = qobject_cast<QToolButton*>(SubPar_ToolBar->widgetForAction(DaySetAction));
    if (DaySetToolButton)
        DaySetToolButton->setObjectName("DaySetToolButton");
    connect(DaySetAction, &QAction::triggered, this, [this] { DaySetActionExecute(); });
}

void TMURParPanePressTitlesPane::SetTexts()
{
    TMURParPaneMediaPane::SetTexts();
    DaySetAction->setText(Q(Tr("<PLK>Dni tygodnia<ENU>Days of the week")));
    DaySetAction->setToolTip(DaySetAction->text());
}

std::unique_ptr<TMURSubElem> TMURParPanePressTitlesPane::CreateMediaElem(TMUZSimpleDataObject& object) const
{
    if (auto* title = dynamic_cast<TMUZPressTitle*>(&object))
        return std::make_unique<TMURSubElemPressTitle>(title);
    return nullptr;
}

const TQORObject* TMURParPanePressTitlesPane::ElemMedium(const TMURSubElem& elem) const
{
    const auto* title = dynamic_cast<const TMURSubElemPressTitle*>(&elem);
    return title ? title->Title : nullptr;
}

// Null when no sub-parameter node is current or when it holds something other than press titles.
TMURSubParPressTitles* TMURParPanePressTitlesPane::CurrentTitlesSubPar() const
{
    QTreeWidgetItem* node = GetCurrentSubParNode();
    return node ? dynamic_cast<TMURSubParPressTitles*>(ItemObject(node)) : nullptr;
}

void TMURParPanePressTitlesPane::AddToSubPar(int mode)
{
    // Cleared first, so that a set chosen for an earlier addition cannot reach this one; it also
    // stays 0 outside the complex form.
    ChosenDays_ = 0;
    if (IsComplexForm()) {
        std::vector<const TQORObject*> chosen;
        // A title counts when it or any module above it is selected, so a selected module brings
        // the weekdays of everything below it. Stopping at the first selected ancestor keeps an
        // object from being listed twice. Modules in the list do no harm, as MURTitlesDays skips
        // them.
        for (QTreeWidgetItemIterator it(AllTreeView); *it; ++it)
            for (const QTreeWidgetItem* node = *it; node; node = node->parent())
                if (node->isSelected()) {
                    chosen.push_back(ItemObject(*it));
                    break;
                }
        const TQORDaySet newDays = MURTitlesDays(chosen);
        const TMURDaysPlan plan =
            MURPlanDays(mode, mode == 0 ? CurrentTitlesSubPar() : nullptr, newDays, newDays != 0);
        if (plan.Ask) {
            TQORDaySet days = plan.Current;
            // Cancelling leaves before the base class is called, so nothing is added or replaced.
            if (!MURExecuteDaySel(this, plan.Offered, days))
                return;
            ChosenDays_ = days;
        } else if (mode == 0) {
            // An append that is not asked about carries the target's present days, because
            // AddAvailableToSubPar overwrites Days in any case. Without this, adding one more
            // title would clear them.
            ChosenDays_ = plan.Chosen;
        }
    }
    TMURParPaneMediaPane::AddToSubPar(mode);
}

void TMURParPanePressTitlesPane::AddAvailableToSubPar(TMURSubPar& subPar, QTreeWidgetItem* node)
{
    if (auto* titles = dynamic_cast<TMURSubParPressTitles*>(&subPar))
        titles->Days = ChosenDays_;
    TMURParPaneMediaPane::AddAvailableToSubPar(subPar, node);
}

void TMURParPanePressTitlesPane::SubParElemsDeleted(TMURSubPar& subPar)
{
    // The base class goes first; the days are then checked against the titles that are left.
    TMURParPaneMediaPane::SubParElemsDeleted(subPar);
    if (auto* titles = dynamic_cast<TMURSubParPressTitles*>(&subPar))
        MURCheckSubParDays(*titles);
}

void TMURParPanePressTitlesPane::UpdateButtons()
{
    TMURParPaneMediaPane::UpdateButtons();
    const TMURSubParPressTitles* titles = CurrentTitlesSubPar();
    // Weekdays can be chosen only when at least one title in the current sub-parameter has some.
    // DaySetActionExecute tests the same conditions again before it opens the dialog.
    DaySetAction->setEnabled(titles && MURSubParTitlesDays(*titles) != 0);
}

void TMURParPanePressTitlesPane::DaySetActionExecute()
{
    TMURSubParPressTitles* titles = CurrentTitlesSubPar();
    if (!titles)
        return;
    const TQORDaySet days = MURSubParTitlesDays(*titles);
    if (days == 0)
        return;
    // The dialog works on a copy, so cancelling leaves the sub-parameter's days as they were.
    TQORDaySet chosen = titles->Days;
    if (!MURExecuteDaySel(this, days, chosen))
        return;
    titles->Days = chosen;
    // The node's text is a copy of the name, so it is set again for the tree to show the name as
    // it reads with the new days.
    if (QTreeWidgetItem* node = GetCurrentSubParNode())
        node->setText(0, Q(titles->GetName()));
}

QOR_PANE_CLASS_IMPL(TMURParPanePressTitlesPane, TMURLastParPaneMediaLayout)

// ---------------------------------------------------------------------------------------
// Radio and television stations

std::unique_ptr<TMURSubElem> TMURParPaneRadioStationsPane::CreateMediaElem(TMUZSimpleDataObject& object) const
{
    if (auto* station = dynamic_cast<TMUZRadioStation*>(&object))
        return std::make_unique<TMURSubElemRadioStation>(station);
    return nullptr;
}

const TQORObject* TMURParPaneRadioStationsPane::ElemMedium(const TMURSubElem& elem) const
{
    // Both station panes look for TMURSubElemStation and compare through its Station; an element
    // of another kind gives null and so matches no station.
    const auto* station = dynamic_cast<const TMURSubElemStation*>(&elem);
    return station ? station->Station : nullptr;
}

QOR_PANE_CLASS_IMPL(TMURParPaneRadioStationsPane, TMURLastParPaneMediaLayout)

void TMURParPaneTVStationsPane::PaneCreate()
{
    TMURParPaneMediaPane::PaneCreate();
    // This must follow the base call, which makes the panel visible.
    AvailablePanel->setVisible(false);
}

std::unique_ptr<TMURSubElem> TMURParPaneTVStationsPane::CreateMediaElem(TMUZSimpleDataObject& object) const
{
    if (auto* station = dynamic_cast<TMUBTVStation*>(&object))
        return std::make_unique<TMURSubElemTVStation>(station);
    return nullptr;
}

const TQORObject* TMURParPaneTVStationsPane::ElemMedium(const TMURSubElem& elem) const
{
    const auto* station = dynamic_cast<const TMURSubElemStation*>(&elem);
    return station ? station->Station : nullptr;
}

QOR_PANE_CLASS_IMPL(TMURParPaneTVStationsPane, TMURLastParPaneMediaLayout)
