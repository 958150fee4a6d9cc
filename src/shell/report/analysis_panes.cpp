// The panes of an analysis and of its tables: the parameter menu, adding, editing and deleting
// parameters with their placement into the tables, the record-set and weight boxes, the
// analysis pane's dimension panes and the layers pane's headers.
#include "shell/report/rep_panes.h"

#include "datakit/survey_info.h"
#include "datakit/storage/recsets.h"
#include "datakit/weights.h"
#include "framework/delphi.h"
#include "framework/gui/controls.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/gui/app_project_form.h"
#include "parameters/analysis_recsets.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "parameters/params.h"
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"
#include "shell/analysis/wiz_runner.h"
#include "shell/report/par_add_dialog.h"
#include "shell/report/pivot.h"
#include "shell/report/rep_window.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <map>
#include <utility>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
// The text is looked up anew at each call, so a tool tip or label set from it keeps the old
// language until it is set again; the LanguageChanged methods do that.
QString TrQ(const char* text) { return Q(Tr(text)); }

const char* const SMURRepPane_DeletePar =
    "<PLK>Czy chcesz usunąć parametr: %s?<ENU>Would you like to delete parameter: %s?";
const char* const SMURRepPane_TableLayers = "<PLK>Warstwy tabeli<ENU>Table layers";
const char* const SMURRepPane_ZoomHint = "<PLK>Powiększ / pomniejsz widok raportu<ENU>Zoom a view of the report in / out";
const char* const SMURRepPane_DataBasedOnHint =
    "<PLK>Zmień bazę obliczeń (raport zostanie przeliczony)<ENU>Change calculation base (report will be recalculated)";
const char* const SMURRepPane_WeightHint =
    "<PLK>Zmień ważenie danych (raport zostanie przeliczony)<ENU>Change weighting of the data (report will be recalculated)";
const char* const SMURRepPane_DeleteDependents =
    "<PLK>Parametry zależne zostaną również usunięte.<ENU>Dependent parameters will be deleted also.";

// A combo box as the survey fills it through one of its sink interfaces (the record-set
// choices, the weights): each item keeps its object, stored as TStored.
template <class TSink, class TItem, class TStored = TItem>
class TComboSink : public TSink {
public:
    explicit TComboSink(QComboBox* box) : Box_(box) {}
    void Clear() override { Box_->clear(); }
    void AddItem(const std::string& text, TItem* item) override
    {
        // The pointer goes through TStored before it becomes a void pointer, because the readers
        // cast the void pointer straight back to TStored. The weight box is handed
        // TMUZSimpleDataObject items but read as TMUZWeight; storing the base pointer would give a
        // wrong address wherever the two differ.
        Box_->addItem(Q(text), QVariant::fromValue<void*>(static_cast<TStored*>(item)));
    }
    int Count() const override { return Box_->count(); }
    void SetItemIndex(int index) override
    {
        // An index past the last item selects nothing instead of being passed on: with 3 items, 2
        // is selected and 3 becomes -1.
        Box_->setCurrentIndex(index < Box_->count() ? index : -1);
    }
    // An empty list may ask for no rows at all; the box is kept at one or more.
    void SetDropDownCount(int count) override { Box_->setMaxVisibleItems(std::max(count, 1)); }
    int TextWidth(const std::string& text) const override
    {
        return Box_->fontMetrics().horizontalAdvance(Q(text));
    }
    int ScrollBarWidth() const override
    {
        return Box_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    // Fixes the minimum and the maximum width together, so the toolbar's layout can neither
    // stretch nor squeeze the box away from the width measured for its names.
    void SetWidth(int width) override { Box_->setFixedWidth(width); }

private:
    QComboBox* Box_;
};

// The record-set box as the survey's choices fill it.
using TBasedOnComboSink = TComboSink<TMURDataBasedOnComboSink, TMURDataBasedOn>;
// The weight box as the survey's weight list fills it.
using TWeightComboSink = TComboSink<TMUZComboBoxSink, TMUZSimpleDataObject, TMUZWeight>;

// Holds the one asker for the process, created on first use. While it is empty, AskPlacement shows
// the dialog.
TMURPlacementAsker& PlacementAsker()
{
    static TMURPlacementAsker asker;
    return asker;
}

// Returns the modal result and leaves the place in choice. An installed asker stands in for the
// dialog completely and sees the caller's present choice; the dialog is not given that value, and
// choice is overwritten with the dialog's own even when it is cancelled.
int AskPlacement(QWidget* owner, TMURRepElemTable& table, int& choice)
{
    if (const TMURPlacementAsker& asker = PlacementAsker())
        return asker(table, choice);
    auto dialog = CreateForm<TMURParAddDialog_Form>(owner, table);
    const int result = dialog->exec();
    choice = dialog->Choice();
    return result;
}

// Whether the table places the parameter in its columns, rows or layers.
bool TableShows(TMURRepElemTable& table, const TMURPar& par)
{
    // The lists are searched by the parameter's address, so another parameter of the same class or
    // caption does not count.
    for (TMURParList* dimension : {&table.RowParams(), &table.ColParams(), &table.LayerParams()})
        if (dimension->IndexOf(&par) >= 0)
            return true;
    return false;
}

} // namespace

// Adds a heading as a disabled widget action, so it can't be chosen like an entry. The action
// belongs to the menu and takes over the label, so nothing has to be freed by the caller.
void AddMenuHeading(QMenu& menu, const QString& text, bool sub)
{
    auto* action = new QWidgetAction(&menu);
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(sub ? "QLabel { border-bottom: 1px dotted palette(mid); margin: 1px 8px; }"
                             : "QLabel { border: 1px solid palette(mid); border-radius: 4px; "
                               "font-weight: bold; margin: 2px 4px; padding: 1px; }");
    action->setDefaultWidget(label);
    // The label draws the heading; the action's own text is set as well because FitMenuWidth
    // measures that text and would otherwise take the heading for an empty one.
    action->setText(text);
    action->setEnabled(false);
    menu.addAction(action);
}

// Sets the minimum width from the widest entry and does the same for each submenu by itself. A
// text 150 pixels wide gives 166, while one of 60 gives 116, the least width for a menu with an
// entry. Call it after the last entry is added, since later ones are not measured.
void FitMenuWidth(QMenu& menu)
{
    const QFontMetrics metrics(menu.font());
    int width = 0;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        const int measured = metrics.horizontalAdvance(action->text());
        width = std::max(width, measured < 100 ? 116 : measured + 16);
        if (QMenu* sub = action->menu())
            FitMenuWidth(*sub);
    }
    menu.setMinimumWidth(width);
}

// Hands back the asker installed before, so a caller can put it in place again when done. An empty
// asker brings the dialog back.
TMURPlacementAsker SetMURPlacementAsker(TMURPlacementAsker asker)
{
    return std::exchange(PlacementAsker(), std::move(asker));
}

// ---- the analysis panes' base -------------------------------------------------------------

TMURRepPaneAnalysisGen_Frame::TMURRepPaneAnalysisGen_Frame(QWidget* parent, TMURRepElem& element)
    : TMURRepPane_Frame(parent, element)
{
    // Tools_Panel becomes item 0 of this vertical layout and View_Panel item 1. The layers pane
    // casts the layout back to QVBoxLayout and inserts its panel at 1, between the two, so the
    // layout's type and the order of these items must stay.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Tools_Panel = new QFrame(this);
    Tools_Panel->setObjectName("Tools_Panel");
    Tools_Panel->setFixedHeight(30);
    auto* tools = new QHBoxLayout(Tools_Panel);
    tools->setContentsMargins(2, 2, 2, 2);
    Zoom_SpeedButton = new QToolButton(Tools_Panel);
    Zoom_SpeedButton->setObjectName("Zoom_SpeedButton");
    Zoom_SpeedButton->setCheckable(true);
    Zoom_SpeedButton->setAutoRaise(true);
    Zoom_SpeedButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
    Zoom_SpeedButton->setToolTip(TrQ(SMURRepPane_ZoomHint));
    connect(Zoom_SpeedButton, &QToolButton::clicked, this, [this] {
        if (TMURRepWindow_Form* window = GetRepWindow())
            window->ToggleZoom();
    });
    tools->addWidget(Zoom_SpeedButton);
    AnalysisToolbar_Panel = new QFrame(Tools_Panel);
    AnalysisToolbar_Panel->setObjectName("AnalysisToolbar_Panel");
    auto* boxes = new QHBoxLayout(AnalysisToolbar_Panel);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(4);
    DataBasedOn_Image = new QLabel(AnalysisToolbar_Panel);
    DataBasedOn_Image->setObjectName("DataBasedOn_Image");
    DataBasedOn_Image->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(16, 16));
    DataBasedOn_ComboBox = new QComboBox(AnalysisToolbar_Panel);
    DataBasedOn_ComboBox->setObjectName("DataBasedOn_ComboBox");
    Weight_Image = new QLabel(AnalysisToolbar_Panel);
    Weight_Image->setObjectName("Weight_Image");
    Weight_Image->setPixmap(style()->standardIcon(QStyle::SP_FileDialogListView).pixmap(16, 16));
    Weight_ComboBox = new QComboBox(AnalysisToolbar_Panel);
    Weight_ComboBox->setObjectName("Weight_ComboBox");
    for (QWidget* w : std::initializer_list<QWidget*>{DataBasedOn_Image, DataBasedOn_ComboBox, Weight_Image, Weight_ComboBox})
        boxes->addWidget(w);
    tools->addWidget(AnalysisToolbar_Panel);
    RepElemsToolbar_Panel = new QFrame(Tools_Panel);
    RepElemsToolbar_Panel->setObjectName("RepElemsToolbar_Panel");
    tools->addWidget(RepElemsToolbar_Panel, 1);
    layout->addWidget(Tools_Panel);
    View_Panel = new QFrame(this);
    View_Panel->setObjectName("View_Panel");
    View_Panel->setMinimumSize(100, 100);
    auto* view = new QVBoxLayout(View_Panel);
    view->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(View_Panel, 1);
    DataBasedOn_ComboBox->setToolTip(TrQ(SMURRepPane_DataBasedOnHint));
    Weight_ComboBox->setToolTip(TrQ(SMURRepPane_WeightHint));
    // The activated signal comes from the user's choice and not from setCurrentIndex, so filling
    // or synchronising a box does not start a recalculation. The Filling_ flag guards the two
    // handlers besides.
    connect(DataBasedOn_ComboBox, &QComboBox::activated, this, &TMURRepPaneAnalysisGen_Frame::DataBasedOnChanged);
    connect(Weight_ComboBox, &QComboBox::activated, this, &TMURRepPaneAnalysisGen_Frame::WeightChanged);
    ArrangeToolbar();
}

// Refills the boxes first, as their names and widths depend on the language, and then selects the
// analysis's record set and weight in them again.
void TMURRepPaneAnalysisGen_Frame::LanguageChanged()
{
    Zoom_SpeedButton->setToolTip(TrQ(SMURRepPane_ZoomHint));
    DataBasedOn_ComboBox->setToolTip(TrQ(SMURRepPane_DataBasedOnHint));
    Weight_ComboBox->setToolTip(TrQ(SMURRepPane_WeightHint));
    ArrangeToolbar();
    // Named with its class so that an override does not run here: the analysis pane's own version
    // also rebuilds the view, which the next line does anyway.
    TMURRepPaneAnalysisGen_Frame::UpdateControls();
    RebuildView();
}

// The parameters belong to the analysis element, so the panes of one analysis all change the same
// list. The pane's element must have an analysis, because the pointer is used without a test.
TMURParList& TMURRepPaneAnalysisGen_Frame::ParList() const { return GetAnalysisElem()->ParList(); }

// An analysis has no columns, rows, layers or selections of its own, so the dialogs and headers
// get null here. The layers pane overrides these four with the lists of its table.
TMURParList* TMURRepPaneAnalysisGen_Frame::GetColPars() const { return nullptr; }
TMURParList* TMURRepPaneAnalysisGen_Frame::GetLayerPars() const { return nullptr; }
TMURParList* TMURRepPaneAnalysisGen_Frame::GetRowPars() const { return nullptr; }
TMURParSelections* TMURRepPaneAnalysisGen_Frame::GetSelections() const { return nullptr; }

std::string TMURRepPaneAnalysisGen_Frame::GetParMenuCaption(const TMURPar& par) const
{
    return par.GetShortCaption();
}

std::vector<TMURRepElemTable*> TMURRepPaneAnalysisGen_Frame::AnalysisTables() const
{
    return MURTablesOf(GetAnalysisElem());
}

// Gives null for a table without a pane as well as for one whose pane is of another kind, so
// callers test the result before they touch any headers.
TMURRepPaneLayers_Pane* TMURRepPaneAnalysisGen_Frame::LayersPaneOf(TMURRepElemTable& table)
{
    return dynamic_cast<TMURRepPaneLayers_Pane*>(table.Pane);
}

// Brings the zoom button and both boxes in line with the report and the analysis. It normally
// leaves the analysis as it is, except that FillWeights may give it another weight when the
// present one is not in the box.
void TMURRepPaneAnalysisGen_Frame::UpdateControls()
{
    TMURRep* report = Element().GetReport();
    Zoom_SpeedButton->setChecked(report && report->Zoomed);
    // Another pane of the analysis may have changed its record set since this box was filled
    // with the weights over the former one: it then lists them again for the present one.
    if (Weight_ComboBox->findData(QVariant::fromValue<void*>(ParList().Weight)) < 0)
        FillWeights();
    // Raised after the weights are listed, because FillWeights lowers the flag when it ends.
    Filling_ = true;
    const auto* survey = Element().Survey();
    // Without a survey or a record set the box shows no selection.
    const int choice = survey && ParList().DataBasedOn ? survey->DataBasedOnList().IndexOf(ParList().DataBasedOn) : -1;
    DataBasedOn_ComboBox->setCurrentIndex(choice);
    for (int i = 0; i < Weight_ComboBox->count(); ++i)
        if (Weight_ComboBox->itemData(i).value<void*>() == ParList().Weight)
            Weight_ComboBox->setCurrentIndex(i);
    Filling_ = false;
}

// Refills the record-set box from the survey; without a survey the box stays as it was.
void TMURRepPaneAnalysisGen_Frame::FillDataBasedOn()
{
    const TMURSurvey* survey = Element().Survey();
    if (!survey)
        return;
    // Read before the fill, which clears the box and with it the selected position.
    const int previous = DataBasedOn_ComboBox->currentIndex();
    Filling_ = true;
    const TMURDataBasedOnList& list = survey->DataBasedOnList();
    // Sized to the names in the survey's current language, which a language switch changes.
    TBasedOnComboSink sink(DataBasedOn_ComboBox);
    FillDataBasedOnCombo(list, sink, previous);
    Filling_ = false;
    // With fewer than two record sets there is nothing to choose, so the box and its picture are
    // hidden.
    const bool shown = list.Count() > 1;
    DataBasedOn_ComboBox->setVisible(shown);
    DataBasedOn_Image->setVisible(shown);
    // A survey whose information fixes the record sets still shows the box, but disabled. A survey
    // without such information leaves it enabled.
    DataBasedOn_ComboBox->setEnabled(!(survey->Info() && survey->Info()->FixedRecordsets));
}

// Works in two steps: the survey's list first fills and sizes the box with its weights, then
// FillWeights may narrow it to those that fit the analysis's record set.
void TMURRepPaneAnalysisGen_Frame::FillWeightCombo()
{
    const TMURSurvey* survey = Element().Survey();
    const TMUZWeightList* weights = survey ? survey->WeightList() : nullptr;
    Filling_ = true;
    // Sized to the names in the survey's current language, which a language switch changes.
    TWeightComboSink sink(Weight_ComboBox);
    if (weights)
        weights->FillComboBox(sink, true);
    else
        Weight_ComboBox->clear();
    Filling_ = false;
    // Taken from the full list, before FillWeights narrows it. A record set without weights of its
    // own may hide the box for a while, but the flag stays true, so switching to another record
    // set can list and show its weights again.
    HasWeights_ = Weight_ComboBox->count() > 1;
    Weight_ComboBox->setVisible(HasWeights_);
    Weight_Image->setVisible(HasWeights_);
    FillWeights();
}

// Narrows the weight box to the present record set and makes the analysis use what the box then
// shows. Because this can replace the analysis's weight, a caller that has changed the record set
// must recalculate afterwards.
void TMURRepPaneAnalysisGen_Frame::FillWeights()
{
    const TMURSurvey* survey = Element().Survey();
    const TMUZWeightList* weights = survey ? survey->WeightList() : nullptr;
    // Leaves the box as FillWeightCombo filled it, and the analysis's weight untouched, when there
    // is no choice of weights or the survey has no panel weight.
    if (!HasWeights_ || !weights || !weights->HasPanelWeight())
        return;
    // Only the no-weighting entry and the weights over the analysis's record set.
    const TMUBRecset* recset = ParList().DataBasedOn ? ParList().DataBasedOn->Recset : nullptr;
    Filling_ = true;
    Weight_ComboBox->clear();
    int current = -1, firstReal = -1;
    for (int i = 0; i < weights->Count(); ++i) {
        TMUZWeight* weight = weights->GetItem(i);
        // An entry that does not weight passes for any record set. A weighting one needs a column,
        // and that column must belong to the analysis's record set.
        if (weight->IsWeighting() && !(weight->Column() && weight->Column()->Recset() == recset))
            continue;
        Weight_ComboBox->addItem(Q(weight->GetName()), QVariant::fromValue<void*>(weight));
        const int at = Weight_ComboBox->count() - 1;
        if (weight == ParList().Weight)
            current = at;
        if (firstReal < 0 && weight->IsWeighting())
            firstReal = at;
    }
    // Prefers the analysis's present weight, then the first real weight, then the first entry.
    // With the entries none, A and B, a present weight B gives 2; a weight left over from another
    // record set is not listed, so A at 1 is taken. An empty box gives -1.
    const int selected = current >= 0 ? current : firstReal >= 0 ? firstReal : Weight_ComboBox->count() > 0 ? 0 : -1;
    Weight_ComboBox->setCurrentIndex(selected);
    // The selection is written back because the former weight may belong to a record set no longer
    // used. With nothing selected the analysis is left without a weight.
    ParList().Weight = selected >= 0 ? static_cast<TMUZWeight*>(Weight_ComboBox->itemData(selected).value<void*>()) : nullptr;
    Filling_ = false;
    Weight_ComboBox->setVisible(Weight_ComboBox->count() > 1);
    Weight_Image->setVisible(Weight_ComboBox->count() > 1);
}

void TMURRepPaneAnalysisGen_Frame::ArrangeToolbar()
{
    FillDataBasedOn();
    FillWeightCombo();
}

void TMURRepPaneAnalysisGen_Frame::DataBasedOnChanged(int index)
{
    if (Filling_ || index < 0)
        return;
    // The record set has to be stored before FillWeights runs, since that reads it from the
    // parameter list and not from the box. The recalculation comes last, when record set and
    // weight fit together.
    ParList().DataBasedOn = static_cast<TMURDataBasedOn*>(DataBasedOn_ComboBox->itemData(index).value<void*>());
    FillWeights();
    RecalculateAnalysis();
}

void TMURRepPaneAnalysisGen_Frame::WeightChanged(int index)
{
    if (Filling_ || index < 0)
        return;
    ParList().Weight = static_cast<TMUZWeight*>(Weight_ComboBox->itemData(index).value<void*>());
    RecalculateAnalysis();
}

// Builds a new menu from the present parameters at each call, in the order edit, add, delete. A
// section's heading is added together with its first entry, so a section without entries leaves no
// heading. The edit and delete entries refer to the parameters themselves, so the menu must not be
// used after one of these is freed.
QMenu* TMURRepPaneAnalysisGen_Frame::BuildParMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName("Analysis_PopupMenu");
    AddMenuHeading(*menu, TrQ("<PLK>Parametry<ENU>Parameters"), false);
    TMURParList& list = ParList();
    // Edit (and Delete, listed alike): a parameter alone of its class is an item; several
    // of one class a submenu under the kind's name, each under its menu caption.
    auto listPars = [&](const char* heading, auto wanted, auto run) {
        std::map<const TMURParClass*, bool> done;
        bool headed = false;
        for (int i = 0; i < list.Count(); ++i) {
            TMURPar* par = list.GetPar(i);
            // The wish is tested before the class is marked as done, so a parameter that can't be
            // edited or deleted does not hide a later one of the same class that can.
            if (!wanted(*par) || done[&par->ParClass()])
                continue;
            done[&par->ParClass()] = true;
            if (!headed) {
                AddMenuHeading(*menu, TrQ(heading), true);
                headed = true;
            }
            if (list.CountOfClass(par->ParClass(), true) == 1) {
                menu->addAction(Q(par->GetShortCaption()), this, [par, run] { run(*par); });
                continue;
            }
            QMenu* sub = menu->addMenu(Q(par->GetKindName()));
            // Starting at i misses nothing: a wanted parameter of this class standing earlier
            // would already have handled the whole class.
            for (int j = i; j < list.Count(); ++j) {
                TMURPar* other = list.GetPar(j);
                if (&other->ParClass() == &par->ParClass() && wanted(*other))
                    sub->addAction(Q(GetParMenuCaption(*other)), this, [other, run] { run(*other); });
            }
        }
    };
    listPars("<PLK>Edytuj...<ENU>Edit...", [](TMURPar& par) { return par.ParClass().IsEditable(); },
             [this](TMURPar& par) { EditPar(par); });
    // Add: once per class, from the analysis's parameters and then the survey's own ones.
    std::map<const TMURParClass*, bool> added;
    bool headed = false;
    auto addItem = [&](TMURPar& par) {
        added[&par.ParClass()] = true;
        if (!headed) {
            AddMenuHeading(*menu, TrQ("<PLK>Dodaj...<ENU>Add..."), true);
            headed = true;
        }
        // The entry keeps the class and not the parameter, as adding needs no more than that.
        const TMURParClass* cls = &par.ParClass();
        menu->addAction(Q(par.GetKindName()), this, [this, cls] { AddParOfClass(*cls); });
    };
    // The first parameter of a class decides for the class. If it allows another one the class is
    // offered, and the later parameters of the class are passed over either way.
    for (int i = 0; i < list.Count(); ++i) {
        TMURPar* par = list.GetPar(i);
        if (added.count(&par->ParClass()))
            continue;
        if (par->CanAddAnother())
            addItem(*par);
        else
            added[&par->ParClass()] = false; // its first parameter cannot add another
    }
    if (TMURSurvey* survey = Element().Survey()) {
        TMURParList& own = survey->ParList();
        for (int i = 0; i < own.Count(); ++i) {
            TMURPar* par = own.GetPar(i);
            // An entry marked false counts here too, so a class whose first parameter in the
            // analysis refuses another is not offered again from the survey's list. The class must
            // also be allowed in this analysis's list.
            if (!added.count(&par->ParClass()) && par->ParClass().IsAllowedIn(list))
                addItem(*par);
        }
    }
    listPars("<PLK>Usuń...<ENU>Delete...", [](TMURPar& par) { return par.CanDelete(); },
             [this](TMURPar& par) { DeletePar(par, true); });
    for (QAction* action : menu->actions())
        if (QMenu* sub = action->menu())
            sub->setParent(menu, sub->windowFlags());
    FitMenuWidth(*menu);
    return menu;
}

void TMURRepPaneAnalysisGen_Frame::contextMenuEvent(QContextMenuEvent* event)
{
    ShowPopupMenu(PopupMenu_, BuildParMenu(), event->globalPos());
}

// Takes nothing but the class from the given parameter; the new one gets its content in the
// dialog.
void TMURRepPaneAnalysisGen_Frame::AddParLike(TMURPar& par) { AddParOfClass(par.ParClass()); }

void TMURRepPaneAnalysisGen_Frame::AddParOfClass(const TMURParClass& cls)
{
    // Passes on the lists of the pane's table, or nulls for the analysis pane. A null result means
    // that nothing was added, and then the report is not touched.
    if (TMURPar* par = AddParWithDialog(ParList(), cls, GetColPars(), GetSelections(), GetLayerPars(), GetRowPars()))
        ParAdded(*par);
}

// Completes an added parameter: creates its axis parameters, marks the report as changed, asks for
// a place in the tables and recalculates if at least one table took it.
void TMURRepPaneAnalysisGen_Frame::ParAdded(TMURPar& par)
{
    if (par.IsEmpty() || par.Inactive)
        return;
    // Only a question split into its response axes asks for the parameters of its further
    // axes, which follow it in index order; a grid question left whole keeps its combined
    // items in itself.
    if (par.AxisParsPending)
        for (int axis = par.GetExtraAxisCount(); axis >= 1; --axis)
            par.CreateAxisPar(axis);
    // The analysis holds the parameter from now on, whether or not a table shows it: the
    // report has changed even when no table is calculated anew.
    if (TMURRepWindow_Form* window = GetRepWindow())
        window->SetModified(true);
    RefreshAllHeaderCaptions();
    TMURRepElemAnalysis* analysis = GetAnalysisElem();
    // In pivot mode no place is asked for and nothing is calculated here; the parameter is in the
    // analysis's list and not yet in a table.
    if (analysis && analysis->PivotMode)
        return;
    TMURParList& list = ParList();
    // Collected after the axis parameters were created, in list order, so that they can be put
    // behind their question in the same order in each table.
    std::vector<TMURPar*> axes;
    for (int i = 0; i < list.Count(); ++i)
        if (list.GetPar(i)->ParentPar == &par)
            axes.push_back(list.GetPar(i));
    // After OK the next table is asked about again. An answer other than OK and cancel applies its
    // choice to this table and to the rest without asking. Cancel ends the loop, but the tables
    // served before it keep the parameter: with three tables and a cancel at the third, two show
    // it.
    bool placed = false, asking = true;
    int answer = MURModalOK, choice = TMURParAddDialog_Form::RememberedChoice();
    for (TMURRepElemTable* table : AnalysisTables()) {
        if (asking) {
            answer = AskPlacement(this, *table, choice);
            if (answer == MURModalCancel)
                break;
            asking = answer == MURModalOK;
        }
        // A choice outside 0 to 2 leaves this table without the parameter, and the loop goes on
        // with the next.
        if (choice < 0 || choice > 2)
            continue;
        TMURParList& target = choice == 0 ? table->ColParams() : choice == 1 ? table->RowParams() : table->LayerParams();
        target.AddRef(&par);
        int at = target.IndexOf(&par);
        // The axes take the places right behind the question: with the question at 2, they go to
        // 3, 4 and so on.
        for (TMURPar* axis : axes)
            target.InsertRef(++at, axis);
        if (TMURRepPaneLayers_Pane* pane = LayersPaneOf(*table))
            pane->BuildLayerHeaders();
        placed = true;
    }
    if (placed) {
        UpdateControls();
        RecalculateAnalysis();
    } else {
        RebuildView(); // the analysis's own view lists it all the same
    }
}

// Removes the parameter with its dependents, then whatever the remaining list no longer allows,
// and calculates the tables once at the end instead of after each removal.
void TMURRepPaneAnalysisGen_Frame::DeletePar(TMURPar& par, bool ask)
{
    if (ask) {
        std::string text = Format(Tr(SMURRepPane_DeletePar), {par.GetCaption()});
        if (ParList().CountDependents(par) > 0)
            text += "\n" + Tr(SMURRepPane_DeleteDependents);
        if (AskYesNo(text) != QORIdYes)
            return;
    }
    // The parameter is freed in this call, so the reference must not be used below; the caption
    // for the question was read before.
    DeleteParTree(par);
    RemoveDisallowedPars();
    CalculateAllTables();
}

// Deletes the depending parameters before the one they point to, so that no ParentPar is left
// pointing at a freed object.
void TMURRepPaneAnalysisGen_Frame::DeleteParTree(TMURPar& par)
{
    TMURParList& list = ParList();
    // Each recursive call may remove several entries, some of them below i, so the index is tested
    // again. With the list P, A1, A, where A belongs to P and A1 to A, deleting A at 2 takes A1
    // along; index 1 is then past the end and is skipped.
    for (int i = list.Count() - 1; i >= 0; --i)
        if (i < list.Count() && list.GetPar(i)->ParentPar == &par)
            DeleteParTree(*list.GetPar(i));
    RemovePar(par);
}

void TMURRepPaneAnalysisGen_Frame::RemoveDisallowedPars()
{
    TMURParList& list = ParList();
    // Removing one parameter can make another one disallowed, so the passes repeat until one
    // removes nothing. This ends because each repeated pass has shortened the list.
    for (bool removed = true; removed;) {
        removed = false;
        for (int i = list.Count() - 1; i >= 0; --i) {
            // DeleteParTree may have taken dependents along as well, which can leave this index
            // past the end.
            if (i >= list.Count())
                continue;
            TMURPar* par = list.GetPar(i);
            if (!par->ParClass().IsAllowedIn(list)) {
                DeleteParTree(*par);
                removed = true;
            }
        }
    }
}

// Takes one parameter out of the tables, the analysis, the selections and the views, and then
// frees it. The tables showing it lose their cells and are not calculated here, so the caller has
// to do that once its removals are finished.
void TMURRepPaneAnalysisGen_Frame::RemovePar(TMURPar& par)
{
    TMURParList& list = ParList();
    const std::vector<TMURRepElemTable*> tables = AnalysisTables();
    for (TMURRepElemTable* table : tables) {
        // Its cells are made from the parameter, which is about to be freed.
        if (TableShows(*table, par))
            table->ReleaseCells();
        for (TMURParList* dimension : {&table->RowParams(), &table->ColParams(), &table->LayerParams()})
            dimension->RemoveAndFree(&par); // every occurrence; these lists do not own it
        if (TMURRepPaneLayers_Pane* pane = LayersPaneOf(*table))
            pane->BuildLayerHeaders();
    }
    // Out of the list first, freed once no view shows it any more.
    const int at = list.IndexOf(&par);
    // The local pointer keeps the object alive until the method returns. RefreshAllHeaderCaptions
    // below still reads the parameter of each header, and this method itself rebuilds no more than
    // the layer headers. A parameter that is not in the list is not freed.
    std::unique_ptr<TQORObject> owned = at >= 0 ? list.Extract(at) : nullptr;
    if (TMURRepElemAnalysis* analysis = GetAnalysisElem())
        analysis->ForgetPar(par);
    list.NotifyParListChanged();
    RefreshAllHeaderCaptions();
    for (TMURRepElemTable* table : tables)
        table->Selections().RemoveMissing(list);
    // When the deletion comes from a table's pane, the analysis's own pane lists the parameter too
    // and has to be rebuilt as well.
    if (TMURRepElemAnalysis* analysis = GetAnalysisElem())
        if (auto* pane = dynamic_cast<TMURRepPaneAnalysisGen_Frame*>(analysis->Pane); pane && pane != this)
            pane->RebuildView();
    RebuildView();
}

void TMURRepPaneAnalysisGen_Frame::EditPar(TMURPar& par)
{
    if (!par.ParClass().IsEditable())
        return;
    int result = MURModalCancel;
    {
        // The destructor clears the placement context on any way out of the block, an exception
        // included, so the parameter does not keep pointers to the lists of this pane's table
        // after the dialog.
        struct TContext {
            TMURPar& Par;
            ~TContext() { MURSetPlacementContext(Par, nullptr, nullptr, nullptr, nullptr); }
        } context{par};
        MURSetPlacementContext(par, GetColPars(), GetSelections(), GetLayerPars(), GetRowPars());
        result = MURRunObjectDialog(par, Tr("<PLK>Edytuj...<ENU>Edit..."));
    }
    if (result != MURModalOK)
        return;
    // The parameter's content is new: the cells of the tables showing it still point into the
    // old one, which is gone, and must not be shown before those tables are built again.
    for (TMURRepElemTable* table : AnalysisTables())
        if (TableShows(*table, par))
            table->ReleaseCells();
    // A parameter emptied in the dialog is deleted without a question. It is freed by then, hence
    // the return before ParEdited and the recalculation could use it.
    if (par.IsEmpty()) {
        DeletePar(par, false);
        return;
    }
    // Comes before the recalculation, so that the tables are calculated with the axis parameters
    // that fit the new content.
    ParEdited(par);
    RecalculateAnalysis();
}

void TMURRepPaneAnalysisGen_Frame::ParEdited(TMURPar& par)
{
    // The edited content tells whether the question is split into its response axes and still
    // lacks parameters for them (AxisParsPending) and whether axis parameters of an earlier
    // content stand in the list (AxisParsPresent); axis parameters already in place for a split
    // question are left as they are, those of a question no longer split go.
    if (!par.AxisParsPending && !par.AxisParsPresent)
        return;
    TMURParList& list = ParList();
    // Zero stands for a question that is no longer split, and then each axis parameter found below
    // is removed.
    const int needed = par.AxisParsPending ? par.GetExtraAxisCount() : 0;
    std::vector<TMURPar*> axes;
    if (par.AxisParsPresent)
        for (int i = 0; i < list.Count(); ++i)
            if (list.GetPar(i)->ParentPar == &par)
                axes.push_back(list.GetPar(i));
    TMURPar* kept = nullptr;
    int keptIndex = 0;
    for (auto it = axes.rbegin(); it != axes.rend(); ++it) {
        TMURPar* axis = *it;
        const int index = axis->GetAxisIndex();
        // With 2 axes needed and the axis parameters 1, 2 and 3 in the list, 3 is removed, while 2
        // and 1 stay and take new content. Keeping the object keeps its places in the tables,
        // which refer to it by address.
        if (needed == 0 || index > needed) {
            RemovePar(*axis);
            continue;
        }
        // The axis parameter takes over the content of a fresh one of its index.
        if (TMURPar* fresh = par.CreateAxisPar(index)) {
            axis->AssignContent(*fresh);
            // The searches for a question's axis parameters go by this link, so it is set again
            // after the content has been replaced.
            axis->ParentPar = &par;
            // The fresh parameter served only as a source of content. If it was entered in the
            // list it is taken out and freed there, otherwise it is deleted directly, so it is
            // freed exactly once.
            if (list.IndexOf(fresh) >= 0)
                list.RemoveAndFree(fresh);
            else
                delete fresh;
        }
        // Remembers the highest axis that stays, as the missing ones have higher indexes and go
        // behind it.
        if (index > keptIndex) {
            keptIndex = index;
            kept = axis;
        }
    }
    if (needed == 0)
        return;
    // Without a remaining axis parameter the new ones follow the question itself.
    TMURPar* anchor = kept ? kept : &par;
    // Counts down because each new parameter goes directly behind the same anchor. With axis 1
    // kept and 3 needed, 3 is placed first and 2 then goes in front of it, which gives 1, 2, 3.
    for (int index = needed; index > keptIndex; --index) {
        TMURPar* created = par.CreateAxisPar(index);
        if (!created)
            continue;
        // A parameter that did not get into the analysis's list has no owner there, so it is
        // deleted and not placed in a table.
        if (list.IndexOf(created) < 0) {
            delete created;
            continue;
        }
        // The target depends on the side the parameter comes from. From 5 to behind an anchor at 2
        // it is 3. From 0 it is 2, because taking the parameter out first moves the anchor down to
        // 1.
        list.Move(list.IndexOf(created), list.IndexOf(anchor) + (list.IndexOf(created) > list.IndexOf(anchor) ? 1 : 0));
        for (TMURRepElemTable* table : AnalysisTables()) {
            // A table gets the new axis in the dimension that holds the anchor, directly behind
            // it; a table that does not show the anchor is left as it is.
            for (TMURParList* dimension : {&table->ColParams(), &table->LayerParams(), &table->RowParams()})
                if (const int at = dimension->IndexOf(anchor); at >= 0)
                    dimension->InsertRef(at + 1, created);
            if (TMURRepPaneLayers_Pane* pane = LayersPaneOf(*table))
                pane->BuildLayerHeaders();
        }
    }
}

// Needs the report window to do the calculation; without one nothing happens.
void TMURRepPaneAnalysisGen_Frame::CalculateAllTables()
{
    if (TMURRepWindow_Form* window = GetRepWindow())
        for (TMURRepElemTable* table : AnalysisTables())
            window->CalculateTableElem(*table);
}

void TMURRepPaneAnalysisGen_Frame::RefreshAllTables()
{
    if (TMURRepWindow_Form* window = GetRepWindow())
        for (TMURRepElemTable* table : AnalysisTables())
            window->RefreshTableElem(*table);
}

// The common end of a change to the parameters, the record set or the weight: renews this pane's
// view and boxes first, then calculates the tables and marks the report as changed.
void TMURRepPaneAnalysisGen_Frame::RecalculateAnalysis()
{
    TQORWaitCursor busy;
    RebuildView();
    ArrangeToolbar();
    UpdateControls();
    TMURRepWindow_Form* window = GetRepWindow();
    for (TMURRepElemTable* table : AnalysisTables()) {
        // A table with an open table pane is recalculated through that pane. For one without, the
        // loaded values are declared stale first, so the calculation by the window can't take them
        // for current; this mark is set even when there is no window.
        if (auto* pane = dynamic_cast<TMURRepPaneTable_Frame*>(table->Pane)) {
            pane->Recalculate(true);
        } else {
            table->ValuesLoaded = false;
            if (window)
                window->CalculateTableElem(*table);
        }
    }
    if (window)
        window->SetModified(true);
}

// Writes the long captions into the existing headers without rebuilding them. It reads the
// parameter behind each header, so it must run while those parameters are still alive.
void TMURRepPaneAnalysisGen_Frame::RefreshAllHeaderCaptions()
{
    auto refresh = [](const std::vector<TMURPivotHeaderPanel*>& headers) {
        for (TMURPivotHeaderPanel* header : headers)
            header->Caption_Label->setText(Q(header->Par().GetLongCaption()));
    };
    for (TMURRepElemTable* table : AnalysisTables())
        if (TMURRepPaneLayers_Pane* pane = LayersPaneOf(*table)) {
            refresh(pane->LayerHeaders());
            // A table pane is a layers pane that also has column and row docks with headers of
            // their own; for other layers panes the layer headers are enough.
            if (auto* tablePane = dynamic_cast<TMURRepPaneTable_Frame*>(pane))
                for (TMURPivotDockSite* dock : {tablePane->ColsDock_Panel, tablePane->RowsDock_Panel})
                    refresh(dock->Headers());
        }
}

// ---- the analysis pane --------------------------------------------------------------------

TMURRepPaneAnalysis_Frame::TMURRepPaneAnalysis_Frame(QWidget* parent, TMURRepElem& element)
    : TMURRepPaneAnalysisGen_Frame(parent, element)
{
    MainScrollBox = new QScrollArea(View_Panel);
    MainScrollBox->setObjectName("MainScrollBox");
    MainScrollBox->setFrameShape(QFrame::NoFrame);
    // The scroll area does not size its content, so RebuildView sets the height and FitWidths the
    // width.
    MainScrollBox->setWidgetResizable(false);
    ScrollContent_ = new QWidget;
    MainScrollBox->setWidget(ScrollContent_);
    // The viewport is watched because its size follows the visible area; FitWidths then adapts the
    // panes.
    MainScrollBox->viewport()->installEventFilter(this);
    View_Panel->layout()->addWidget(MainScrollBox);
    // The first fill has to wait until here, as RebuildView uses the scroll area and its content,
    // which don't exist while the base constructor runs.
    RebuildView();
}

void TMURRepPaneAnalysis_Frame::UpdateControls()
{
    TMURRepPaneAnalysisGen_Frame::UpdateControls();
    RebuildView();
}

void TMURRepPaneAnalysis_Frame::RemovePar(TMURPar& par) { TMURRepPaneAnalysisGen_Frame::RemovePar(par); }

void TMURRepPaneAnalysis_Frame::RefreshPane() { RebuildView(); }

// Replaces the dimension panes by one for each active parameter, in list order.
void TMURRepPaneAnalysis_Frame::RebuildView()
{
    // Later, as the request to rebuild may come from a dimension pane's own menu.
    for (TMURPivotDimPane* pane : DimPanes_) {
        pane->hide();
        pane->deleteLater();
    }
    // The old panes live on until the event loop deletes them, but they leave the list at once, so
    // FitWidths below deals with the new ones alone.
    DimPanes_.clear();
    TMURParList& list = ParList();
    int top = 8;
    for (int i = 0; i < list.Count(); ++i) {
        TMURPar& par = *list.GetPar(i);
        if (par.Inactive)
            continue;
        auto* pane = new TMURPivotDimPane(ScrollContent_, nullptr, par);
        // The width of 300 is provisional, as FitWidths sets the real one. Each pane is 122 high
        // with a gap of 11, so the tops are 8, 141, 274 and so on.
        pane->setGeometry(8, top, 300, 122);
        pane->Header->Draggable = false;
        pane->Header->OnAdd = [this](TMURPar& p) { AddParLike(p); };
        pane->Header->OnDelete = [this](TMURPar& p) { DeletePar(p, true); };
        pane->Header->OnEdit = [this](TMURPar& p) { EditPar(p); };
        pane->show();
        DimPanes_.push_back(pane);
        top += 122 + 11;
    }
    ScrollContent_->resize(ScrollContent_->width(), top);
    FitWidths();
}

// Gives the panes half the free width, but at least 300 as long as that fits. With 768 free they
// get 384, with 368 they get 300, and with 218 they get those 218.
void TMURRepPaneAnalysis_Frame::FitWidths()
{
    // The scroll bar's width is taken off whether or not the bar is shown, so its appearance does
    // not change the width of the panes. The 16 are the margins of 8 on both sides.
    const int w = MainScrollBox->width() - MainScrollBox->verticalScrollBar()->sizeHint().width() - 16;
    const int width = std::min(w, std::max(w / 2, 300));
    for (TMURPivotDimPane* pane : DimPanes_)
        pane->resize(width, pane->height());
    // In a very narrow pane the computed width may turn negative; the content then gets a width of
    // 0.
    ScrollContent_->resize(std::max(width + 16, 0), ScrollContent_->height());
}

bool TMURRepPaneAnalysis_Frame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MainScrollBox->viewport() && event->type() == QEvent::Resize)
        FitWidths();
    return TMURRepPaneAnalysisGen_Frame::eventFilter(watched, event);
}

// ---- the layers pane ----------------------------------------------------------------------

TMURRepPaneLayers_Pane::TMURRepPaneLayers_Pane(QWidget* parent, TMURRepElem& element, TMURRepElemTable* dockTable)
    : TMURRepPaneAnalysisGen_Frame(parent, element)
{
    // With a table to dock to, the layer panel is a dock site that can take part in the pivot edit
    // mode. Without one it is a plain frame, and the headers get no site.
    if (dockTable) {
        LayerDock = new TMURPivotDockSite(this, TMURPivotDockKind::Layers, *dockTable);
        // The pane keeps the layer headers itself, laid out beside the caption.
        LayerDock->OnBuildHeaders = [this] { BuildLayerHeaders(); };
        Layer_Panel = LayerDock;
    } else {
        Layer_Panel = new QFrame(this);
    }
    Layer_Panel->setObjectName("Layer_Panel");
    Layer_Panel->setFrameShape(QFrame::StyledPanel);
    // The work-space colour with the window's colour for its texts.
    Layer_Panel->setAutoFillBackground(true);
    Layer_Panel->setBackgroundRole(QPalette::Dark);
    QPalette palette = Layer_Panel->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Window));
    Layer_Panel->setPalette(palette);
    Layer_Panel->setMinimumHeight(28);
    Layer_Caption = new QLabel(Layer_Panel);
    Layer_Caption->setObjectName("Layer_Caption");
    LayerN_Label = new QLabel(Layer_Panel);
    LayerN_Label->setObjectName("LayerN_Label");
    LayerN_Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Layer_Caption->setText(TrQ(SMURRepPane_TableLayers));
    Layer_Panel->installEventFilter(this);
    // Position 1 lies between the toolbar and the view that the base constructor laid out.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, Layer_Panel);
    BuildLayerHeaders();
}

// These four getters lead to the table the pane belongs to, and give null when there is none. The
// base class passes their results to the dialogs for adding and editing, so a parameter handled
// from here is seen in the context of that table.
TMURParList* TMURRepPaneLayers_Pane::GetColPars() const
{
    TMURRepElemTable* table = GetPaneTableElem();
    return table ? &table->ColParams() : nullptr;
}

TMURParList* TMURRepPaneLayers_Pane::GetLayerPars() const
{
    TMURRepElemTable* table = GetPaneTableElem();
    return table ? &table->LayerParams() : nullptr;
}

TMURParList* TMURRepPaneLayers_Pane::GetRowPars() const
{
    TMURRepElemTable* table = GetPaneTableElem();
    return table ? &table->RowParams() : nullptr;
}

TMURParSelections* TMURRepPaneLayers_Pane::GetSelections() const
{
    TMURRepElemTable* table = GetPaneTableElem();
    return table ? &table->Selections() : nullptr;
}

// Makes the headers anew from the table's layer list, so call it after each change to that list.
// Without a table the old headers just go.
void TMURRepPaneLayers_Pane::BuildLayerHeaders()
{
    // Later, as the request to rebuild may come from a header's own menu.
    for (TMURPivotHeaderPanel* header : LayerHeaders_) {
        header->hide();
        header->deleteLater();
    }
    // Emptied at once, although the old headers are deleted later, so that the new ones are not
    // arranged among them.
    LayerHeaders_.clear();
    if (TMURParList* layers = GetLayerPars())
        for (int i = 0; i < layers->Count(); ++i)
            AddLayerHeader(*layers->GetPar(i), i);
    ArrangeLayerHeaders();
    // The charts of a table show its layers as well.
    for (int i = 0; i < Element().ChildCount(); ++i)
        if (auto* pane = dynamic_cast<TMURRepPaneLayers_Pane*>(Element().GetChild(i)->Pane))
            pane->BuildLayerHeaders();
}

void TMURRepPaneLayers_Pane::AddLayerHeader(TMURPar& par, int position)
{
    // The header gets the table's lists as well as the parameter, so it works on the table's own
    // selections and not on the analysis as a whole.
    auto* header = new TMURPivotHeaderPanel(Layer_Panel, par, GetColPars(), GetSelections(), GetLayerPars(), GetRowPars());
    header->ShowCombo();
    header->resize(160, header->height());
    header->Site = LayerDock;
    // Draggable only in the pivot edit mode, which only the table pane's dock site takes part in.
    const TMURRepElemAnalysis* analysis = GetAnalysisElem();
    header->Draggable = LayerDock && analysis && analysis->PivotMode;
    header->OnSelectionChange = [this](TMURPar&) { SelectionChanged(); };
    header->OnAdd = [this](TMURPar& p) { AddParLike(p); };
    header->OnDelete = [this](TMURPar& p) { DeletePar(p, true); };
    header->OnEdit = [this](TMURPar& p) { EditPar(p); };
    header->show();
    // The place is held within the present headers: 5 with two headers in the list becomes 2, the
    // end.
    position = std::clamp(position, 0, static_cast<int>(LayerHeaders_.size()));
    LayerHeaders_.insert(LayerHeaders_.begin() + position, header);
}

// Lays the headers out from left to right behind the caption and starts a new row when one would
// reach into the space kept for the N label. With a start at 80, headers of 160 and a limit of
// 425, two fit at 80 and 240, and the third goes to 5 in the next row.
void TMURRepPaneLayers_Pane::ArrangeLayerHeaders()
{
    const int border = 5;
    Layer_Caption->adjustSize();
    Layer_Caption->move(border, border);
    int x = border + Layer_Caption->width() + border, y = border, rowHeight = Layer_Caption->height();
    const int limit = Layer_Panel->width() - LayerN_Label->width() - border - 10;
    bool first = true;
    // In the order of the table's layer list.
    std::vector<TMURPivotHeaderPanel*> ordered = LayerHeaders_;
    if (TMURParList* layers = GetLayerPars())
        std::stable_sort(ordered.begin(), ordered.end(), [layers](TMURPivotHeaderPanel* a, TMURPivotHeaderPanel* b) {
            return layers->IndexOf(&a->Par()) < layers->IndexOf(&b->Par());
        });
    for (TMURPivotHeaderPanel* header : ordered) {
        // The first header stays beside the caption even when it is too wide, as a new row would
        // leave the caption alone.
        if (!first && x + header->width() > limit) {
            x = border;
            y += rowHeight;
        }
        header->move(x, y);
        x += header->width();
        rowHeight = std::max(rowHeight, header->height());
        first = false;
    }
    // The panel's height follows the rows. Setting it may send a resize event that leads back here
    // through eventFilter; the rows depend on the width and not on the height, so the second pass
    // finds the same height and the chain ends.
    Layer_Panel->setFixedHeight(y + rowHeight + border + 2);
    LayerN_Label->move(Layer_Panel->width() - LayerN_Label->width() - border - 5,
                       (Layer_Panel->height() - LayerN_Label->height()) / 2);
}

void TMURRepPaneLayers_Pane::UpdateLayerN()
{
    TMURRepElemTable* table = GetPaneTableElem();
    if (!table)
        return;
    LayerN_Label->setText(Q(table->GetBaseNText(-1)));
    // As wide as the text for the whole record set, so that it keeps its size between tables.
    const TMURDataBasedOn* basedOn = ParList().DataBasedOn;
    // Without a record set the reserved width is that of the text for 0 records, and the actual
    // text, if longer, decides below.
    const int records = basedOn && basedOn->Recset ? basedOn->Recset->GetRecCount() : 0;
    const QString widest = Q(Format("N = %1.0n", {static_cast<double>(records)}));
    LayerN_Label->setFixedWidth(std::max(LayerN_Label->fontMetrics().horizontalAdvance(widest),
                                         LayerN_Label->fontMetrics().horizontalAdvance(LayerN_Label->text())) + 4);
    // As tall as its text: a label sized before it is first shown keeps the default widget
    // height, and centring that box would put the text above the middle of the panel.
    LayerN_Label->setFixedHeight(LayerN_Label->sizeHint().height());
    // The label's width takes part in the limit for the header rows, so they are arranged again
    // after it has changed.
    ArrangeLayerHeaders();
}

void TMURRepPaneLayers_Pane::LanguageChanged()
{
    SetLayersTexts();
    RefreshPane();
}

void TMURRepPaneLayers_Pane::SetLayersTexts()
{
    // The call names the base class on purpose: an unqualified one would reach the override above,
    // which calls this method, and would never end.
    TMURRepPaneAnalysisGen_Frame::LanguageChanged();
    Layer_Caption->setText(TrQ(SMURRepPane_TableLayers));
    for (TMURPivotHeaderPanel* header : LayerHeaders_)
        header->Refresh();
    // The caption's width depends on the language, and the headers start behind it.
    ArrangeLayerHeaders();
}

// Affects the headers present now. Those built later take their state from the pivot mode in
// AddLayerHeader.
void TMURRepPaneLayers_Pane::SetLayerHeadersDraggable(bool draggable)
{
    for (TMURPivotHeaderPanel* header : LayerHeaders_)
        header->Draggable = draggable;
}

void TMURRepPaneLayers_Pane::RefreshHeaderCombos()
{
    for (TMURPivotHeaderPanel* header : LayerHeaders_)
        header->FillComboSilently();
    // The panes of the element's children, such as a table's charts, show the same layers, so
    // their boxes are filled again too.
    for (int i = 0; i < Element().ChildCount(); ++i)
        if (auto* pane = dynamic_cast<TMURRepPaneLayers_Pane*>(Element().GetChild(i)->Pane))
            pane->RefreshHeaderCombos();
}

bool TMURRepPaneLayers_Pane::eventFilter(QObject* watched, QEvent* event)
{
    // A change of the panel's width moves the limit at which the header rows break. The event is
    // still passed on to the base class, so the panel handles its own resize as usual.
    if (watched == Layer_Panel && event->type() == QEvent::Resize)
        ArrangeLayerHeaders();
    return TMURRepPaneAnalysisGen_Frame::eventFilter(watched, event);
}
