/*
 * Turns a choice of waves (all, the last n, or picked ones, in moving windows of a given width)
 * into waves sub-parameters, and reads them back. FillAvailable rebuilds the list for the window
 * width and applies the radio choice again; ListSelectionChanged works out the summary from the
 * selected rows. In the simple form a change in a number edit also rewrites the parameter at once
 * through ClearSelection and AddSelected; in the complex form it stops at the list. Code that sets
 * the number edits does so under Muted_, because their textChanged signals would otherwise start
 * that same work halfway through a load.
 */
#include "panes/media/waves_pane.h"

#include "datakit/storage/recsets.h"
#include "datakit/survey.h"
#include "datakit/waves.h"
#include "framework/gui/controls.h"
#include "framework/lang.h"
#include "panes/media/multi_sel_layouts.h"
#include "panes/media/short_lists.h"
#include "panes/media/updown_edit.h"
#include "parameters/analysis_recsets.h"
#include "parameters/par_list.h"
#include "parameters/prefs_stats.h"
#include "parameters/waves_par.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

// Upper bound of both number edits. It need not follow the length of the list: a count of 500 over
// 12 rows simply selects the 12.
constexpr int MaxCount = 32767;
// How many sub-items a row of the report list sink holds.
constexpr int SubItemCountRole = Qt::UserRole + 2;

// The sink interface passes rows around as TMUZListItem pointers, which here are tree items under
// another type. Only a pointer that came from this sink's AddItem may be passed in, and it must
// not be used as a TMUZListItem.
QTreeWidgetItem* SinkItem(TMUZListItem* item) { return reinterpret_cast<QTreeWidgetItem*>(item); }

} // namespace

// ---- the report list sink ------------------------------------------------------------------

TMUZListItem* TMURTreeReportListSink::AddItem(const std::string& caption, TMUZSimpleDataObject* data)
{
    // Built with the tree as its parent, the item is appended at the end and owned by the tree.
    // Clear frees it, and a pointer handed out earlier is dead after that.
    auto* item = new QTreeWidgetItem(Tree_, QStringList(QString::fromStdString(caption)));
    SetItemObject(item, data);
    return reinterpret_cast<TMUZListItem*>(item);
}

void TMURTreeReportListSink::Clear() { Tree_->clear(); }

// The rows of this tree carry no image, so the index is dropped.
void TMURTreeReportListSink::SetImageIndex(TMUZListItem* item, int index)
{
    (void)item;
    (void)index;
}

void TMURTreeReportListSink::AddSubItem(TMUZListItem* item, const std::string& text)
{
    QTreeWidgetItem* row = SinkItem(item);
    if (!row)
        return;
    // The next column after the sub-items added so far, an empty one included.
    const int column = row->data(0, SubItemCountRole).toInt() + 1;
    // The count is stored on the row itself, since an empty sub-item could not be told from an
    // unused column later. A fresh row has no count and reads as 0, so its first sub-item goes to
    // column 1, beside the caption in column 0.
    row->setData(0, SubItemCountRole, column);
    // A row with more sub-items than there are columns widens the tree: with 3 columns, the third
    // sub-item lands in column 3 and makes it 4.
    if (column >= Tree_->columnCount())
        Tree_->setColumnCount(column + 1);
    row->setText(column, QString::fromStdString(text));
}

int TMURTreeReportListSink::Count() const { return Tree_->topLevelItemCount(); }

void TMURTreeReportListSink::SelectItem(int index)
{
    if (index < 0 || index >= Tree_->topLevelItemCount())
        return;
    Tree_->setCurrentItem(Tree_->topLevelItem(index));
}

void TMURTreeReportListSink::ScrollFocusedIntoView()
{
    if (QTreeWidgetItem* item = Tree_->currentItem())
        Tree_->scrollToItem(item);
}

// ---- the pane ------------------------------------------------------------------------------

TMURParPaneWaves_Pane::TMURParPaneWaves_Pane(QWidget* owner, TMURRWObject& object)
    : TMURParMultiSelPane_Pane(owner, object)
{
    Rolled_Panel = new QFrame(Available_TabSheet);
    Rolled_Panel->setObjectName("Rolled_Panel");
    auto* rolled = new QHBoxLayout(Rolled_Panel);
    rolled->setContentsMargins(8, 4, 8, 4);
    rolled->setSpacing(0);
    Rolled_Label = new QLabel(Rolled_Panel);
    Rolled_Label->setObjectName("Rolled_Label");
    Rolled_Edit = new QLineEdit(Rolled_Panel);
    Rolled_Edit->setObjectName("Rolled_Edit");
    Rolled_Edit->setMaximumWidth(56);
    Rolled_UpDown = new TQORUpDown(Rolled_Edit, Rolled_Panel);
    Rolled_UpDown->setObjectName("Rolled_UpDown");
    Rolled_UpDown->SetRange(1, MaxCount);
    Rolled_UpDown->SetPosition(1);
    Rolled_Label->setBuddy(Rolled_Edit);
    rolled->addWidget(Rolled_Label);
    rolled->addSpacing(6);
    rolled->addWidget(Rolled_Edit);
    rolled->addWidget(Rolled_UpDown);
    rolled->addStretch(1);
    AvailableLayout->addWidget(Rolled_Panel);

    auto* lastRow = new QWidget(Buttons_Panel);
    auto* last = new QHBoxLayout(lastRow);
    last->setContentsMargins(0, 0, 0, 0);
    last->setSpacing(0);
    LastWaves_RadioButton = new QRadioButton(lastRow);
    LastWaves_RadioButton->setObjectName("LastWaves_RadioButton");
    LastWaves_Edit = new QLineEdit(lastRow);
    LastWaves_Edit->setObjectName("LastWaves_Edit");
    LastWaves_Edit->setMaximumWidth(56);
    LastWaves_UpDown = new TQORUpDown(LastWaves_Edit, lastRow);
    LastWaves_UpDown->setObjectName("LastWaves_UpDown");
    LastWaves_UpDown->SetRange(1, MaxCount);
    LastWaves_UpDown->SetPosition(1);
    last->addWidget(LastWaves_RadioButton);
    last->addSpacing(5);
    last->addWidget(LastWaves_Edit);
    last->addWidget(LastWaves_UpDown);
    last->addStretch(1);
    InsertRadioButton(LastWaves_RadioButton, lastRow);

    List_ListView->setHeaderHidden(false);
    List_ListView->setColumnCount(3);
    // Left on, this would override the resize mode of the last column, and the dates would take
    // the spare width instead of the wave names.
    List_ListView->header()->setStretchLastSection(false);
    // The counts and the fieldwork dates as wide as their texts; the wave the rest.
    List_ListView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    List_ListView->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    List_ListView->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    Desc_Panel = new QFrame(this);
    Desc_Panel->setObjectName("Desc_Panel");
    auto* desc = new QVBoxLayout(Desc_Panel);
    desc->setContentsMargins(8, 4, 8, 4);
    SelResps_Label = new QLabel(Desc_Panel);
    SelResps_Label->setObjectName("SelResps_Label");
    MaxErr_Label = new QLabel(Desc_Panel);
    MaxErr_Label->setObjectName("MaxErr_Label");
    MinSelCountLabel = new QLabel(Desc_Panel);
    MinSelCountLabel->setObjectName("MinSelCountLabel");
    MinSelCountLabel->setVisible(false);
    auto* top = new QHBoxLayout();
    top->addWidget(SelResps_Label, 1);
    top->addWidget(MinSelCountLabel);
    desc->addLayout(top);
    desc->addWidget(MaxErr_Label);
    PaneLayout->addWidget(Desc_Panel);

    // Connected at the end, so the SetPosition(1) calls above do not run the handlers while the
    // list and the labels are still being set up.
    connect(LastWaves_Edit, &QLineEdit::textChanged, this, [this] { LastWaves_EditChange(); });
    connect(Rolled_Edit, &QLineEdit::textChanged, this, [this] { Rolled_EditChange(); });
}

void TMURParPaneWaves_Pane::PaneCreate()
{
    TMURParMultiSelPane_Pane::PaneCreate();
    CheckButton(All_RadioButton);
    Muted_ = true;
    LastWaves_UpDown->SetPosition(1);
    Rolled_UpDown->SetPosition(1);
    Muted_ = false;
    if (MinSelCount() > 1)
        MinSelCountLabel->setText(QString::fromStdString(MURWavesMinSelCountText(MinSelCount())));
}

void TMURParPaneWaves_Pane::SetTexts()
{
    TMURParMultiSelPane_Pane::SetTexts();
    Rolled_Label->setText(QString::fromStdString(Tr("<PLK>Średnia &ruchoma<ENU>Moving ave&rage")));
    LastWaves_RadioButton->setText(QString::fromStdString(Tr("<PLK>Ostatni&e<ENU>Las&t")));
    All_RadioButton->setText(QString::fromStdString(Tr("<PLK>W&szystkie<ENU>&All")));
    Sel_RadioButton->setText(QString::fromStdString(Tr("<PLK>&Inne<ENU>&Other")));
    List_ListView->setHeaderLabels({QString::fromStdString(Tr("<PLK>Fala<ENU>Wave")),
                                    QString::fromStdString(Tr("<PLK>N<ENU>N")),
                                    QString::fromStdString(Tr("<PLK>Realizacja<ENU>Fieldwork"))});
    if (MinSelCount() > 1)
        MinSelCountLabel->setText(QString::fromStdString(MURWavesMinSelCountText(MinSelCount())));
    // The summary is made of translated text with numbers in it, so new texts mean working it out
    // again from the selection. During creation that is left out.
    if (!IsCreating())
        ListSelectionChanged();
}

// Null when the parameter has no survey or the survey has no wave list. Callers have to test it,
// as an empty list and a missing one are both possible.
const TMUZWaveList* TMURParPaneWaves_Pane::Waves() const
{
    TMUBSurvey* survey = GetPar().Survey();
    return survey ? survey->WaveList() : nullptr;
}

int TMURParPaneWaves_Pane::MinSelCount() const
{
    const TMUZWaveList* waves = Waves();
    return waves ? waves->MinSelCount : 1;
}

// The record set of the analysis' data base goes first, then the survey's first record set; null
// when neither exists. The list's record counts and the summary both use this result, so they have
// to keep asking here to agree with each other.
const TMUBRecset* TMURParPaneWaves_Pane::BaseRecset() const
{
    const TMURPar& par = GetPar();
    if (par.OwnerList && par.OwnerList->DataBasedOn && par.OwnerList->DataBasedOn->Recset)
        return par.OwnerList->DataBasedOn->Recset;
    TMUBSurvey* survey = par.Survey();
    if (survey && survey->RecsetList().Count() > 0)
        return survey->RecsetList().Item(0);
    return nullptr;
}

std::unique_ptr<TMURSubElem> TMURParPaneWaves_Pane::CreateSubElem(const QTreeWidgetItem* item)
{
    auto* wave = dynamic_cast<TMUZWave*>(ItemObject(item));
    return wave ? std::make_unique<TMURSubElemWave>(wave) : nullptr;
}

bool TMURParPaneWaves_Pane::IsSameItem(const QTreeWidgetItem* item, const TMURSubElem& elem)
{
    const auto* wave = dynamic_cast<const TMURSubElemWave*>(&elem);
    // Identity decides, not equal content: the item must hold the very same wave object. The test
    // for a null wave keeps an element without a wave from matching an item without an object.
    return wave && wave->Wave && static_cast<TQORObject*>(wave->Wave) == ItemObject(item);
}

void TMURParPaneWaves_Pane::FillAvailable()
{
    TMURTreeReportListSink sink(List_ListView);
    if (const TMUZWaveList* waves = Waves())
        waves->FillListView(sink, Rolled_UpDown->Position(), BaseRecset());
    else
        sink.Clear();
    LastWaves_UpDown->SetMax(MaxCount);
    Rolled_UpDown->SetRange(1, MaxCount);
    // Freshly added rows start unselected, so the radio choice has to be applied again after a
    // fill.
    ApplyAllSelChoice();
}

void TMURParPaneWaves_Pane::SelectForChoice()
{
    if (LastWaves_RadioButton->isChecked()) {
        const int n = LastWaves_UpDown->Position();
        // The list runs from the newest window to the oldest, so the last n are its top rows: n =
        // 3 selects rows 0, 1 and 2.
        SelectItemsWhere([n](int index, QTreeWidgetItem*) { return index < n; });
    }
    TMURParMultiSelPane_Pane::SelectForChoice();
}

void TMURParPaneWaves_Pane::ListSelectionChanged()
{
    const TMUZWaveList* waves = Waves();
    const TMUBRecset* recset = BaseRecset();
    const int count = waves ? waves->Count() : 0;
    std::vector<int> positions;
    for (int i = 0; i < List_ListView->topLevelItemCount(); ++i)
        if (List_ListView->topLevelItem(i)->isSelected())
            positions.push_back(i);
    // Neighbouring windows overlap, and a wave shared by two of them must count once. With 10
    // waves and a width of 3, rows 0 and 1 stand for waves 7..9 and 6..8; together they cover
    // 6..9, so the summary tells 4 waves and not 6, and adds up the cases of those 4.
    const std::vector<bool> covered = MURCoveredWaves(count, Rolled_UpDown->Position(), positions);
    int coveredWaves = 0;
    std::int64_t cases = 0;
    // Without a wave list the count is 0, so the loop body does not run and the null pointer is
    // not used.
    for (int j = 0; j < count; ++j) {
        if (!covered[static_cast<size_t>(j)])
            continue;
        ++coveredWaves;
        cases += waves->GetItem(j)->RecCount(recset);
    }
    const std::int64_t total = recset ? recset->GetRecCount() : 0;
    SelResps_Label->setText(QString::fromStdString(
        MURWavesSelRespsText(coveredWaves, recset ? recset->GetName() : std::string(), cases, total)));
    MaxErr_Label->setText(QString::fromStdString(MURWavesMaxErrText(cases, MURPrefsStats().SigLevel)));
}

// A sub-parameter has one window width for its whole content, and AddAvailableToSubPar writes the
// current width into it. Appending at another width would therefore change the windows already
// chosen, which is why the widths must agree.
bool TMURParPaneWaves_Pane::CanAppend()
{
    if (IsSimpleForm())
        return false;
    const auto* waves = dynamic_cast<const TMURSubParWaves*>(NodeSubPar(GetCurrentSubParNode()));
    return waves && waves->Mode == TMURSubParWaves::ModeChosen &&
           waves->RolledCount == Rolled_UpDown->Position();
}

bool TMURParPaneWaves_Pane::CanDelete()
{
    if (!TMURParMultiSelPane_Pane::CanDelete())
        return false;
    for (QTreeWidgetItem* node : SubPar_TreeView->selectedItems()) {
        // A node without a parent is a sub-parameter itself, and the base check above has already
        // dealt with it. For a wave node the parent's mode decides: in the last-n mode the
        // elements are rebuilt from the count when the report is read back, so a single deleted
        // wave would return.
        if (!node->parent())
            continue;
        const auto* waves = dynamic_cast<const TMURSubParWaves*>(NodeSubPar(node->parent()));
        if (!waves || waves->Mode != TMURSubParWaves::ModeChosen)
            return false;
    }
    return true;
}

bool TMURParPaneWaves_Pane::CanAccept()
{
    bool enough = true;
    const auto& par = static_cast<const TMURParMulti&>(GetPar());
    // The loop ends at the first sub-parameter with too few waves. The windows are counted by the
    // waves they cover, so one chosen window of width 3 can satisfy a minimum of 2.
    for (int i = 0; i < par.SubPars().Count() && enough; ++i)
        if (const auto* waves = dynamic_cast<const TMURSubParWaves*>(par.SubPars().GetSubPar(i)))
            enough = waves->GetRolledWaves()->Count() >= MinSelCount();
    MinSelCountLabel->setVisible(!enough);
    // The base is asked first and so runs even when there are too few waves. The dialog calls this
    // again in its idle step, which is what shows and hides the label as the choice changes.
    return TMURParMultiSelPane_Pane::CanAccept() && enough;
}

void TMURParPaneWaves_Pane::UpdateButtons()
{
    TMURParMultiSelPane_Pane::UpdateButtons();
    const bool last = LastWaves_RadioButton->isChecked();
    LastWaves_Edit->setEnabled(last);
    LastWaves_UpDown->setEnabled(last);
}

void TMURParPaneWaves_Pane::AddAvailableToSubPar(TMURSubPar& subPar, QTreeWidgetItem* node)
{
    auto* waves = dynamic_cast<TMURSubParWaves*>(&subPar);
    if (!waves)
        return;
    // Appending the last n waves to chosen waves adds chosen waves: a mode "last" here would
    // rebuild the elements from the count once the report is read back and drop the chosen
    // ones. All waves hold every chosen one, so appending them makes all waves.
    const bool appending = waves->Mode == TMURSubParWaves::ModeChosen && waves->Elems().Count() > 0;
    if (All_RadioButton->isChecked()) {
        waves->Mode = TMURSubParWaves::ModeAll;
    } else if (LastWaves_RadioButton->isChecked()) {
        // When appending, the mode and the stored count both stay as they are, and the selected
        // rows join the chosen waves through the base call below.
        if (!appending) {
            waves->Mode = TMURSubParWaves::ModeLast;
            waves->LastCount = LastWaves_UpDown->Position();
        }
    } else {
        waves->Mode = TMURSubParWaves::ModeChosen;
    }
    waves->RolledCount = Rolled_UpDown->Position();
    TMURParMultiSelPane_Pane::AddAvailableToSubPar(subPar, node);
}

void TMURParPaneWaves_Pane::LastWaves_EditChange()
{
    if (Muted_ || IsCreating())
        return;
    // The rows are selected before anything is added, because AddSelected works from the selection
    // in the list.
    ApplyAllSelChoice();
    if (IsSimpleForm()) {
        ClearSelection();
        AddSelected();
    }
}

void TMURParPaneWaves_Pane::Rolled_EditChange()
{
    if (Muted_ || IsCreating())
        return;
    // The refill, the new selection and the rewritten parameter are then painted once, without the
    // steps between them.
    List_ListView->setUpdatesEnabled(false);
    FillAvailable();
    if (IsSimpleForm()) {
        ClearSelection();
        AddSelected();
    }
    List_ListView->setUpdatesEnabled(true);
}

void TMURParPaneWaves_Pane::SaveLastLayout()
{
    TMURParMultiSelPane_Pane::SaveLastLayout();
    // The cast relies on the layout class named in QOR_PANE_CLASS_IMPL at the end; a change there
    // has to be made here and in RestoreLastLayout too.
    auto& layout = static_cast<TMURParWavesLastDlgLayout&>(GetLastLayout());
    layout.LastChecked = LastWaves_RadioButton->isChecked();
    layout.LastCount = LastWaves_UpDown->Position();
    // The width is remembered from the complex form alone. In the simple form LoadFromObject takes
    // it from the parameter, so a remembered one would not be used.
    if (!IsSimpleForm())
        layout.Rolled = Rolled_UpDown->Position();
}

void TMURParPaneWaves_Pane::RestoreLastLayout()
{
    TMURParMultiSelPane_Pane::RestoreLastLayout();
    const auto& layout = static_cast<TMURParWavesLastDlgLayout&>(GetLastLayout());
    Muted_ = true;
    LastWaves_UpDown->SetPosition(layout.LastCount);
    if (!IsSimpleForm()) {
        if (layout.LastChecked)
            CheckButton(LastWaves_RadioButton);
        Rolled_UpDown->SetPosition(layout.Rolled);
    }
    Muted_ = false;
    // Both edits were set while muted, so the list is filled once here for the final width. The
    // simple form leaves the fill to LoadFromObject, which the dialog calls after the layout is
    // restored.
    if (!IsSimpleForm())
        FillAvailable();
}

void TMURParPaneWaves_Pane::LoadFromObject()
{
    TMURParMultiSelPane_Pane::LoadFromObject();
    const auto& par = static_cast<const TMURParMulti&>(GetPar());
    // In the complex form the parameter's content is left to the base; here just the radio choice
    // is applied to the list, and nothing is added.
    if (!IsSimpleForm()) {
        ApplyAllSelChoice();
        return;
    }
    if (par.SubPars().Count() > 0) {
        const auto* first = dynamic_cast<const TMURSubParWaves*>(par.SubPars().GetSubPar(0));
        if (first) {
            // A copy: emptying the parameter below frees the sub-parameter.
            const std::uint8_t mode = first->Mode;
            const int lastCount = first->LastCount;
            std::set<const TQORObject*> chosen;
            for (int i = 0; i < first->Elems().Count(); ++i)
                if (const auto* wave = dynamic_cast<const TMURSubElemWave*>(first->Elems().GetElem(i)))
                    chosen.insert(wave->Wave);
            // Unmuted, the new width would run Rolled_EditChange, whose ClearSelection empties the
            // parameter while first still points into it.
            Muted_ = true;
            Rolled_UpDown->SetPosition(first->RolledCount);
            // A count is loaded for the last-n mode alone; in the other modes the edit keeps the
            // number it has.
            if (mode == TMURSubParWaves::ModeLast)
                LastWaves_UpDown->SetPosition(lastCount);
            Muted_ = false;
            // The list of the loaded window, before anything is selected in it.
            FillAvailable();
            if (mode == TMURSubParWaves::ModeAll) {
                CheckButton(All_RadioButton);
            } else if (mode == TMURSubParWaves::ModeLast) {
                CheckButton(LastWaves_RadioButton);
            } else {
                CheckButton(Sel_RadioButton);
                SelectItemsWhere([&chosen](int, QTreeWidgetItem* item) { return chosen.count(ItemObject(item)) > 0; });
                ListSelectionChanged();
                ClearSelection();
                AddSelected();
                // Leaves before ApplyAllSelChoice, which is meant for the all and last-n modes and
                // would work on the list after the loaded waves have been selected in it.
                return;
            }
        }
    }
    // A parameter with no waves sub-parameter comes here as well, and is filled from whatever
    // radio choice is on at the moment.
    ApplyAllSelChoice();
    ClearSelection();
    AddSelected();
}

QOR_PANE_CLASS_IMPL(TMURParPaneWaves_Pane, TMURParWavesLastDlgLayout)
