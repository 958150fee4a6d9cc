/*
 * Fills the available side of the indicator panes and turns the selected indicators into elements
 * of a sub-parameter. The base pane takes its catalogue, its filter, its test for repeats and its
 * new elements from virtual methods, which the press, radio and television panes supply. Tabs are
 * made once in PaneCreate, and the list is filled when the layout is restored and on each later
 * tab change. The press pane first asks for an indicator's parameters in a dialog and keeps them
 * in Codes_ and Responses_, where the repeat test and the element factory read them during the
 * inherited add.
 */
#include "panes/media/inds_panes.h"

#include "datakit/media/press.h"
#include "datakit/media/press_inds.h"
#include "datakit/media/radio.h"
#include "datakit/media/tv.h"
#include "datakit/responses.h"
#include "deflang/code_lists.h"
#include "framework/gui/controls.h"
#include "panes/media/ind_choice.h"
#include "panes/media/ind_dialogs.h"
#include "panes/media/media_choice.h"
#include "parameters/app_survey.h"
#include "parameters/press_pars.h"
#include "parameters/radio_pars.h"
#include "parameters/tv_pars.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

void TMURParPaneMediaIndsLastLayout::Reset(const std::string& surveyID)
{
    TMURLastParDlgLayout::Reset(surveyID);
    // An index stored for one survey's tabs means nothing for another's, so the first tab is
    // taken.
    TabIndex = 0;
}

// ---------------------------------------------------------------------------------------
// Indicator pane

TMURParPaneMediaInds_Pane::TMURParPaneMediaInds_Pane(QWidget* owner, TMURRWObject& object)
    : TMURParMultiPane_Pane(owner, object)
{
    setObjectName("MURParPaneMediaInds_Pane");
    Available_TabControl = new QTabBar(Available_TabSheet);
    Available_TabControl->setObjectName("Available_TabControl");
    Available_TabControl->setExpanding(false);
    AvailableLayout->addWidget(Available_TabControl);
    All_Splitter = new QSplitter(Qt::Vertical, Available_TabSheet);
    All_Splitter->setObjectName("All_Splitter");
    All_ListView = new QListWidget(All_Splitter);
    All_ListView->setObjectName("All_ListView");
    All_ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    All_ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    All_Memo = new QPlainTextEdit(All_Splitter);
    All_Memo->setObjectName("All_Memo");
    All_Memo->setReadOnly(true);
    All_Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    All_Splitter->addWidget(All_ListView);
    All_Splitter->addWidget(All_Memo);
    All_Splitter->setStretchFactor(0, 3);
    All_Splitter->setStretchFactor(1, 1);
    AvailableLayout->addWidget(All_Splitter, 1);

    connect(Available_TabControl, &QTabBar::currentChanged, this, [this] {
        // Tab changes during creation are ignored; RestoreLastLayout fills the list.
        if (!IsCreating())
            FillAvailable();
    });
    // Either signal can come without the other: Ctrl with an arrow key moves the current item
    // without selecting it, and Ctrl with a click can deselect the current one. ShowInfo needs an
    // item that is both.
    connect(All_ListView, &QListWidget::currentItemChanged, this, [this] { ShowInfo(); });
    connect(All_ListView, &QListWidget::itemSelectionChanged, this, [this] { ShowInfo(); });
    connect(All_ListView, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (!item)
            return;
        // A double click adds this one indicator only, so any other selected rows are dropped
        // before the add.
        All_ListView->clearSelection();
        All_ListView->setCurrentItem(item);
        item->setSelected(true);
        AddSelected();
    });
}

void TMURParPaneMediaInds_Pane::PaneCreate()
{
    TMURParMultiPane_Pane::PaneCreate();
    SubPar_Panel->setVisible(true);
    for (QAction* action : SubPar_ToolBar->actions())
        action->setVisible(false);
    // The first tab added becomes current and would send currentChanged; the signals stay blocked
    // while the tabs are made.
    const QSignalBlocker quiet(Available_TabControl);
    if (TQORObjectList* catalogue = GetIndicatorList())
        for (const std::string& tab :
             MURIndicatorTabs(*catalogue, [this](const TMUZMediaInd& ind) { return IsIndicatorAvailable(ind); }))
            Available_TabControl->addTab(Q(tab));
    // With no tabs the bar is hidden and FillAvailable lists every available indicator.
    Available_TabControl->setVisible(Available_TabControl->count() > 0);
}

bool TMURParPaneMediaInds_Pane::IsIndicatorAvailable(const TMUZMediaInd& ind) const
{
    (void)ind;
    // By default the whole catalogue is offered; a pane with conditions overrides this.
    return true;
}

bool TMURParPaneMediaInds_Pane::IsSameIndicator(const TMUZMediaInd& ind, const TMURSubElem& elem) const
{
    (void)ind;
    (void)elem;
    // By default nothing counts as a repeat, so a pane that does not override this adds the same
    // indicator again each time.
    return false;
}

TMURParPaneMediaIndsLastLayout& TMURParPaneMediaInds_Pane::IndsLayout() const
{
    // The cast is unchecked. It holds because the pane classes here name this layout type in their
    // QOR_PANE_CLASS_IMPL; a new pane class derived from this one must name it, or a type derived
    // from it.
    return static_cast<TMURParPaneMediaIndsLastLayout&>(GetLastLayout());
}

std::vector<TMUZMediaInd*> TMURParPaneMediaInds_Pane::SelectedIndicators() const
{
    // Goes through the rows in order, so the result follows the catalogue and its front is the
    // topmost selected row.
    std::vector<TMUZMediaInd*> inds;
    for (int i = 0; i < All_ListView->count(); ++i)
        if (All_ListView->item(i)->isSelected())
            if (auto* ind = dynamic_cast<TMUZMediaInd*>(ItemObject(All_ListView->item(i))))
                inds.push_back(ind);
    return inds;
}

bool TMURParPaneMediaInds_Pane::CanAdd()
{
    const std::vector<TMUZMediaInd*> inds = SelectedIndicators();
    if (inds.empty())
        return false;
    if (inds.size() == 1)
        return true;
    // Several indicators can be added together only when none takes parameters, because the press
    // pane's parameter dialog serves a single indicator. One indicator with parameters passes
    // alone; together with any other it is refused.
    for (const TMUZMediaInd* ind : inds)
        if (ind->HasParams())
            return false;
    return true;
}

void TMURParPaneMediaInds_Pane::FillAvailable()
{
    All_ListView->clear();
    // Emptied here because ShowInfo leaves the old text standing when no indicator is current and
    // selected.
    All_Memo->clear();
    TQORObjectList* catalogue = GetIndicatorList();
    if (!catalogue)
        return;
    const std::string tab = Available_TabControl->count() > 0 && Available_TabControl->currentIndex() >= 0
                                ? Available_TabControl->tabText(Available_TabControl->currentIndex()).toStdString()
                                : std::string();
    // An empty tab name would make MURIndicatorsOfTab return every indicator, so when there are
    // tabs but no caption to go by, the list stays empty.
    if (Available_TabControl->count() > 0 && tab.empty())
        return;
    for (TMUZMediaInd* ind :
         MURIndicatorsOfTab(*catalogue, [this](const TMUZMediaInd& i) { return IsIndicatorAvailable(i); }, tab)) {
        auto* item = new QListWidgetItem(Q(MURIndicatorCaption(*ind)), All_ListView);
        SetItemObject(item, ind);
    }
    All_ListView->setFocus();
    // The first indicator is selected at once, which also shows its description.
    if (QListWidgetItem* first = All_ListView->item(0)) {
        All_ListView->setCurrentItem(first);
        first->setSelected(true);
    }
}

void TMURParPaneMediaInds_Pane::ShowInfo()
{
    QListWidgetItem* item = All_ListView->currentItem();
    auto* ind = item && item->isSelected() ? dynamic_cast<TMUZMediaInd*>(ItemObject(item)) : nullptr;
    if (ind)
        All_Memo->setPlainText(Q(ind->GetInfo()));
}

void TMURParPaneMediaInds_Pane::SaveLastLayout()
{
    TMURParMultiPane_Pane::SaveLastLayout();
    // A bar without tabs has the current index -1, which is stored as 0.
    IndsLayout().TabIndex = Available_TabControl->currentIndex() < 0 ? 0 : Available_TabControl->currentIndex();
}

void TMURParPaneMediaInds_Pane::RestoreLastLayout()
{
    TMURParMultiPane_Pane::RestoreLastLayout();
    {
        // Setting the index sends a signal only when it changes. Blocking it and calling
        // FillAvailable below fills the list exactly once in either case. The stored index is
        // clamped because this bar may have fewer tabs than the one it was saved from.
        const QSignalBlocker quiet(Available_TabControl);
        if (Available_TabControl->count() > 0)
            Available_TabControl->setCurrentIndex(MURClampTabIndex(IndsLayout().TabIndex, Available_TabControl->count()));
    }
    FillAvailable();
}

void TMURParPaneMediaInds_Pane::AddAvailableToSubPar(TMURSubPar& subPar, QTreeWidgetItem* node)
{
    TMURParMultiPane_Pane::AddAvailableToSubPar(subPar, node);
    for (int i = 0; i < All_ListView->count(); ++i) {
        QListWidgetItem* item = All_ListView->item(i);
        auto* ind = dynamic_cast<TMUZMediaInd*>(ItemObject(item));
        if (!ind || !item->isSelected())
            continue;
        bool same = false;
        // Checks all elements of the sub-parameter, including those this loop has just added.
        for (int e = 0; e < subPar.Elems().Count() && !same; ++e)
            same = IsSameIndicator(*ind, *subPar.Elems().GetElem(e));
        if (same)
            continue;
        std::unique_ptr<TMURSubElem> elem = CreateSubElem(*ind);
        // A null element means the indicator is not of the pane's kind; it is skipped and the rest
        // still go in.
        if (!elem)
            continue;
        // The pointer is taken before the move, since the tree node needs it after the
        // sub-parameter has become the owner.
        TMURSubElem* raw = elem.get();
        subPar.Elems().Add(std::move(elem));
        // The new element is the last one, so its caption is asked for by Count() - 1. Without a
        // node only the data changes.
        if (node)
            AddElemNode(node, subPar.GetItemCaption(subPar.Elems().Count() - 1), raw);
    }
}

// ---------------------------------------------------------------------------------------
// Press indicators

TMURParPanePressInds_Pane::TMURParPanePressInds_Pane(QWidget* owner, TMURRWObject& object)
    : TMURParPaneMediaInds_Pane(owner, object)
{
    setObjectName("MURParPanePressInds_Pane");
}

TMURParPanePressInds_Pane::~TMURParPanePressInds_Pane() = default;

TQORObjectList* TMURParPanePressInds_Pane::GetIndicatorList() const
{
    TMUZPress* press = GetSurveyPress(GetPar().Survey());
    return press ? press->IndList() : nullptr;
}

bool TMURParPanePressInds_Pane::IsIndicatorAvailable(const TMUZMediaInd& ind) const
{
    const auto* press = dynamic_cast<const TMUZPressInd*>(&ind);
    // The cast also keeps out catalogue entries that are not press indicators.
    return press && MURPressIndAvailable(*press, GetSurveyPress(GetPar().Survey()));
}

bool TMURParPanePressInds_Pane::IsSameIndicator(const TMUZMediaInd& ind, const TMURSubElem& elem) const
{
    const auto* press = dynamic_cast<const TMUZPressInd*>(&ind);
    const auto* pressElem = dynamic_cast<const TMURSubElemPressInd*>(&elem);
    // The pending parameters are part of the comparison: the same indicator with other values or
    // responses counts as a new element.
    return press && pressElem && MURSamePressInd(*press, *pressElem, Codes_.get(), Responses_.get());
}

std::unique_ptr<TMURSubElem> TMURParPanePressInds_Pane::CreateSubElem(TMUZMediaInd& ind)
{
    auto* press = dynamic_cast<TMUZPressInd*>(&ind);
    if (!press)
        return nullptr;
    auto elem = std::make_unique<TMURSubElemPressInd>(press);
    // The element gets its own copy, because Codes_ must stay in place for further elements and
    // comparisons during the same add. The responses below are copied for the same reason.
    if (Codes_) {
        elem->Codes = std::make_unique<TMUVCodeList>();
        CopyCodeList(*elem->Codes, *Codes_);
    }
    if (Responses_)
        elem->Responses.reset(static_cast<TMUBResponseList*>(Responses_->CreateCopy().release()));
    return elem;
}

// Settles the parameters first, then runs the inherited add once or several times. CreateSubElem
// and IsSameIndicator take no parameters of their own, so Codes_ and Responses_ must hold the
// right values before each inherited call. Cancelling a dialog adds nothing.
void TMURParPanePressInds_Pane::AddToSubPar(int mode)
{
    // Left from an earlier add, these would be copied into an indicator that takes no parameters.
    Codes_.reset();
    Responses_.reset();
    const std::vector<TMUZMediaInd*> selected = SelectedIndicators();
    // Looking at the first one is enough: by the rule in CanAdd, several indicators are added
    // together only when none has parameters.
    auto* ind = selected.empty() ? nullptr : dynamic_cast<TMUZPressInd*>(selected.front());
    if (!ind || !ind->HasParams()) {
        TMURParPaneMediaInds_Pane::AddToSubPar(mode);
        return;
    }
    if (ind->NumericPar) {
        auto form = CreateForm<TMURWinSelRangeExForm>(this, ind->NumericPar.get());
        if (form->exec() != QDialog::Accepted)
            return;
        std::unique_ptr<TMUVCodeList> chosen = form->TakeResult();
        if (!chosen)
            return;
        // Replaces the pending list with one that holds a single value.
        auto single = [this](double value) {
            Codes_ = std::make_unique<TMUVCodeList>();
            Codes_->Add(std::make_unique<TMUVCodeSingle>(value));
        };
        // There are three outcomes: a merged choice goes whole to an indicator that can merge, is
        // cut to one value for one that cannot, and otherwise gives one add per value.
        if (form->Merge() && ind->CanMergeParams()) {
            Codes_ = std::move(chosen);
            TMURParPaneMediaInds_Pane::AddToSubPar(mode);
        } else if (form->Merge()) {
            // For a choice of 3 and 6 with 4 as the lowest allowed value, the element gets the
            // single value 4.
            single(MURUnmergedValue(*chosen, ind->NumericPar.get()));
            TMURParPaneMediaInds_Pane::AddToSubPar(mode);
        } else {
            // If the separated values are 2, 3 and 4, the inherited add runs three times, with one
            // value pending each time, and the repeat test judges each value by itself.
            for (int value : MURSeparateValues(*chosen, *ind->NumericPar)) {
                single(value);
                TMURParPaneMediaInds_Pane::AddToSubPar(mode);
            }
        }
        return;
    }
    if (ind->ResponseList) {
        auto form = CreateForm<TMURWinSelResponseForm>(this, ind->ResponseList.get());
        if (form->exec() != QDialog::Accepted)
            return;
        const std::vector<TMUZResponse*> responses = form->SelectedResponses();
        // The originals stay with the indicator, so the pending list is given copies that it can
        // own. The release and cast only carry ownership over to the pointer type AddChild takes.
        auto copyOf = [](const TMUZResponse* response) {
            return std::unique_ptr<TMUZSimpleDataObject>(
                static_cast<TMUZSimpleDataObject*>(response->CreateCopy().release()));
        };
        Responses_ = std::make_unique<TMUBResponseList>(GetPar().Survey(), nullptr);
        if (form->Merge()) {
            for (const TMUZResponse* response : responses)
                Responses_->AddChild(copyOf(response));
            TMURParPaneMediaInds_Pane::AddToSubPar(mode);
        } else {
            for (const TMUZResponse* response : responses) {
                // A fresh list for each response; adding to the same list would give the second
                // element the first response as well.
                Responses_ = std::make_unique<TMUBResponseList>(GetPar().Survey(), nullptr);
                Responses_->AddChild(copyOf(response));
                TMURParPaneMediaInds_Pane::AddToSubPar(mode);
            }
        }
    }
    // An indicator with parameters but neither allowed values nor responses adds nothing.
}

void TMURParPanePressInds_Pane::RestoreLastLayout()
{
    const TMURParMulti& par = static_cast<const TMURParMulti&>(GetPar());
    if (par.SubPars().Count() > 0) {
        // Only the first sub-parameter decides which tab is opened.
        const TMURSubPar* first = par.SubPars()[0];
        for (int i = 0; i < first->Elems().Count(); ++i) {
            const auto* elem = dynamic_cast<const TMURSubElemPressInd*>(first->Elems().GetElem(i));
            if (elem && elem->Ind && elem->Ind->GetClass().InheritsFrom(&TMUZPressInd_Inserts::StaticClass())) {
                // Overrides the remembered tab with the third one, and must do so before the
                // inherited call reads it. That call clamps the index, so with two tabs the second
                // one opens.
                IndsLayout().TabIndex = 2;
                break;
            }
        }
    }
    TMURParPaneMediaInds_Pane::RestoreLastLayout();
}

QOR_PANE_CLASS_IMPL(TMURParPanePressInds_Pane, TMURParPaneMediaIndsLastLayout)

// ---------------------------------------------------------------------------------------
// Radio and television indicators

namespace {

bool SameMediaInd(const TMUZMediaInd& ind, const TMURSubElem& elem)
{
    const auto* mediaElem = dynamic_cast<const TMURSubElemMediaInd*>(&elem);
    // These elements are matched by the indicator's address alone, with no parameters to compare.
    return mediaElem && mediaElem->Ind == &ind;
}

} // namespace

std::unique_ptr<TMURSubElem> TMURParPaneRadioIndsPane::CreateSubElem(TMUZMediaInd& ind)
{
    return std::make_unique<TMURSubElemRadioInd>(&ind);
}

TQORObjectList* TMURParPaneRadioIndsPane::GetIndicatorList() const
{
    TMUZRadio* radio = GetSurveyRadio(GetPar().Survey());
    // A survey without radio data gives no catalogue, which leaves the pane without tabs and with
    // an empty list.
    return radio ? radio->IndList() : nullptr;
}

bool TMURParPaneRadioIndsPane::IsSameIndicator(const TMUZMediaInd& ind, const TMURSubElem& elem) const
{
    return SameMediaInd(ind, elem);
}

QOR_PANE_CLASS_IMPL(TMURParPaneRadioIndsPane, TMURParPaneMediaIndsLastLayout)

std::unique_ptr<TMURSubElem> TMURParPaneTVIndsPane::CreateSubElem(TMUZMediaInd& ind)
{
    // Needs no cast or null result, unlike the press pane: the element takes any media indicator.
    return std::make_unique<TMURSubElemTVInd>(&ind);
}

TQORObjectList* TMURParPaneTVIndsPane::GetIndicatorList() const
{
    TMUBTV* tv = GetSurveyTV(GetPar().Survey());
    // As for radio, a null catalogue is a normal answer that PaneCreate and FillAvailable both
    // check for.
    return tv ? tv->IndList() : nullptr;
}

bool TMURParPaneTVIndsPane::IsSameIndicator(const TMUZMediaInd& ind, const TMURSubElem& elem) const
{
    return SameMediaInd(ind, elem);
}

QOR_PANE_CLASS_IMPL(TMURParPaneTVIndsPane, TMURParPaneMediaIndsLastLayout)
