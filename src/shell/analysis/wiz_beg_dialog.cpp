/*
 * Shows the dialog in which an analysis type, its computation base and its weight are chosen, and
 * writes the choice into the chosen wizard. The constructor builds the widgets, FormCreate fills
 * them and restores the last positions, and done stores the result. Changing the tab refills the
 * wizard list, and changing the base refilters the weights. A flag, Filling_, silences these
 * reactions while code changes the lists. The last positions live in one object shared by
 * successive dialogs and are reset when the survey differs.
 */
#include "shell/analysis/wiz_beg_dialog.h"

#include "datakit/data_objects.h"
#include "datakit/storage/recsets.h"
#include "datakit/weights.h"
#include "framework/gui/controls.h"
#include "framework/lang.h"
#include "parameters/analysis_recsets.h"
#include "parameters/app_survey.h"
#include "parameters/wizards.h"
#include "shell/analysis/wiz_images.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

const char* const SMURWizBeg_Caption = "<PLK>Nowa analiza<ENU>New analysis";

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString TrQ(const char* text) { return Q(Tr(text)); }

// The list view the weight list fills: items carry their weight; there are no images.
class TWeightListSink : public TMUZReportListSink {
public:
    explicit TWeightListSink(QListWidget* list) : List_(list) {}
    void Clear() override { List_->clear(); }
    TMUZListItem* AddItem(const std::string& caption, TMUZSimpleDataObject* data) override
    {
        // Giving the list as parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(Q(caption), List_);
        SetItemObject(item, data);
        // The handle is the Qt item under another type; it may be cast back to QListWidgetItem but
        // not used as a real TMUZListItem.
        return reinterpret_cast<TMUZListItem*>(item);
    }
    void SetImageIndex(TMUZListItem*, int) override {}
    void AddSubItem(TMUZListItem*, const std::string&) override {}
    int Count() const override { return List_->count(); }
    void SelectItem(int index) override
    {
        // A remembered position may lie beyond a list that is now shorter; it is then ignored and
        // nothing is selected here.
        if (index >= 0 && index < List_->count())
            List_->setCurrentRow(index);
    }
    void ScrollFocusedIntoView() override
    {
        if (List_->currentItem())
            List_->scrollToItem(List_->currentItem());
    }

private:
    QListWidget* List_;
};

class TBasedOnListSink : public TMURDataBasedOnListSink {
public:
    explicit TBasedOnListSink(QListWidget* list) : List_(list) {}
    void Clear() override { List_->clear(); }
    void AddItem(const std::string& caption, TMURDataBasedOn* choice) override
    {
        SetItemObject(new QListWidgetItem(Q(caption), List_), choice);
    }
    void SelectItem(int index) override
    {
        if (index >= 0 && index < List_->count())
            List_->setCurrentRow(index);
    }
    void ScrollFocusedIntoView() override
    {
        if (List_->currentItem())
            List_->scrollToItem(List_->currentItem());
    }

private:
    QListWidget* List_;
};

// The object of the list's selected item; none without a selection.
template <class T>
T* SelectedObject(const QListWidget* list)
{
    // Asks for the selection, not the current item, because a Qt list can have either without the
    // other. An object of another type also gives none.
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? nullptr : dynamic_cast<T*>(ItemObject(selected.front()));
}

int SelectedRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // Callers that store the row turn the -1 into 0.
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

QListWidget* NewList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    // Single selection is what lets the helpers above take the first selected item as the whole
    // answer.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

} // namespace

void TMURWizBegDialogLayout::Reset(const std::string& surveyID)
{
    // Positions mean something only within one survey's lists, so a new survey starts at the first
    // entries with the questions restricted.
    SurveyID = surveyID;
    TabIndex = 0;
    WizIndex = 0;
    BasedOnIndex = 0;
    WeightIndex = 0;
    RestrictQuestions = true;
}

TMURWizBegDialogLayout& MURWizBegDialogLayout()
{
    // Outlives the dialogs, so the next one opens where the last one closed.
    static TMURWizBegDialogLayout layout;
    return layout;
}

// Only the widgets and their connections are made here; captions come in SetTexts and contents in
// FormCreate. Each widget gets a Qt parent, which deletes it, so the raw pointers need no cleanup.
TMURWizBegDialog::TMURWizBegDialog(QWidget* owner, TMURSurvey& survey) : TQORDialogForm(owner), Survey_(survey)
{
    setObjectName("WizBegDialog");
    SetHelpKeyword("WizBeg");
    auto* layout = new QVBoxLayout(MainPanel);
    HeaderPanel = new QFrame(MainPanel);
    HeaderPanel->setObjectName("HeaderPanel");
    WizHeaderLabel = new QLabel(HeaderPanel);
    WizHeaderLabel->setObjectName("WizHeaderLabel");
    WizHeaderLabel->setWordWrap(true);
    (new QVBoxLayout(HeaderPanel))->addWidget(WizHeaderLabel);
    layout->addWidget(HeaderPanel);

    WizTabControl = new QTabBar(MainPanel);
    WizTabControl->setObjectName("WizTabControl");
    WizTabControl->setExpanding(false);
    layout->addWidget(WizTabControl);
    auto* page = new QFrame(MainPanel);
    page->setObjectName("WizTabPage");
    page->setFrameShape(QFrame::StyledPanel);
    auto* pageLayout = new QHBoxLayout(page);
    auto* wizColumn = new QVBoxLayout;
    WizLabel = new QLabel(page);
    WizLabel->setObjectName("WizLabel");
    WizListView = NewList(page, "WizListView");
    // The buddy receives the focus when the label's mnemonic key is pressed.
    WizLabel->setBuddy(WizListView);
    wizColumn->addWidget(WizLabel);
    wizColumn->addWidget(WizListView);
    pageLayout->addLayout(wizColumn, 1);

    OptionsGroupBox = new QGroupBox(page);
    OptionsGroupBox->setObjectName("OptionsGroupBox");
    auto* options = new QVBoxLayout(OptionsGroupBox);
    DataBasedOnPanel = new QFrame(OptionsGroupBox);
    DataBasedOnPanel->setObjectName("DataBasedOnPanel");
    auto* basedOn = new QVBoxLayout(DataBasedOnPanel);
    basedOn->setContentsMargins(0, 0, 0, 0);
    DataBasedOnLabel = new QLabel(DataBasedOnPanel);
    DataBasedOnLabel->setObjectName("DataBasedOnLabel");
    DataBasedOnListView = NewList(DataBasedOnPanel, "DataBasedOnListView");
    DataBasedOnLabel->setBuddy(DataBasedOnListView);
    DataBasedOnCheckBox = new QCheckBox(DataBasedOnPanel);
    DataBasedOnCheckBox->setObjectName("DataBasedOnCheckBox");
    basedOn->addWidget(DataBasedOnLabel);
    basedOn->addWidget(DataBasedOnListView);
    basedOn->addWidget(DataBasedOnCheckBox);
    WeightPanel = new QFrame(OptionsGroupBox);
    WeightPanel->setObjectName("WeightPanel");
    auto* weight = new QVBoxLayout(WeightPanel);
    weight->setContentsMargins(0, 0, 0, 0);
    WeightLabel = new QLabel(WeightPanel);
    WeightLabel->setObjectName("WeightLabel");
    WeightListView = NewList(WeightPanel, "WeightListView");
    WeightLabel->setBuddy(WeightListView);
    weight->addWidget(WeightLabel);
    weight->addWidget(WeightListView);
    // With both panels shown each takes half of the area; a single one takes all of it.
    options->addWidget(DataBasedOnPanel, 1);
    options->addWidget(WeightPanel, 1);
    pageLayout->addWidget(OptionsGroupBox, 1);
    layout->addWidget(page, 1);

    InfoMemo = new QPlainTextEdit(MainPanel);
    InfoMemo->setObjectName("InfoMemo");
    InfoMemo->setReadOnly(true);
    InfoMemo->setMaximumHeight(90);
    layout->addWidget(InfoMemo);
    resize(620, 460);

    for (QListWidget* list : {WizListView, DataBasedOnListView, WeightListView}) {
        // The filter lets eventFilter see when one of these lists gets the focus, which changes no
        // selection and so sends no selection signal.
        list->installEventFilter(this);
        connect(list, &QListWidget::itemSelectionChanged, this, [this, list] {
            if (!Filling_)
                ShowInfo(list);
        });
    }
    // This runs beside the description handler above, because the base decides which weights can
    // be offered.
    connect(DataBasedOnListView, &QListWidget::itemSelectionChanged, this, [this] {
        if (!Filling_)
            FilterWeights();
    });
    // Refilling is silent, so the description of the newly selected wizard has to be shown
    // explicitly.
    connect(WizTabControl, &QTabBar::currentChanged, this, [this] {
        if (!Filling_) {
            FillWizardList();
            ShowInfo(WizListView);
        }
    });
    // A double click closes through done like the accept button, so the choice is stored in the
    // same way.
    connect(WizListView, &QListWidget::itemDoubleClicked, this, [this] { done(QDialog::Accepted); });
}

void TMURWizBegDialog::FormCreate()
{
    TQORDialogForm::FormCreate();
    TMURWizBegDialogLayout& last = MURWizBegDialogLayout();
    const std::string id = Survey_.Info() ? Survey_.Info()->ID : std::string();
    // Has to come before the lists are filled, because the remembered positions are used for that.
    if (id != last.SurveyID)
        last.Reset(id);

    // Adding the first tab and setting rows send signals; without the flag their handlers would
    // run on lists that are only partly filled.
    Filling_ = true;
    // One tab per group caption, in the order the captions first occur.
    if (TMURWizList* wizards = Survey_.WizList())
        for (int i = 0; i < wizards->Count(); ++i) {
            // Wizards with captions A, B, A give the two tabs A and B. The caption text is also
            // the key by which FillWizardList finds a tab's wizards.
            const QString caption = Q(wizards->GetItem(i)->GetGroupCaption());
            bool known = false;
            for (int t = 0; t < WizTabControl->count() && !known; ++t)
                known = WizTabControl->tabText(t) == caption;
            if (!known)
                WizTabControl->addTab(caption);
        }
    // The dialog widens, as far as the screen allows, so that every group's tab is in sight
    // rather than behind the tab bar's scroll buttons.
    int tabsWidth = 0;
    for (int t = 0; t < WizTabControl->count(); ++t)
        tabsWidth += WizTabControl->tabRect(t).width();
    const int wanted = tabsWidth + 48;
    if (wanted > width()) {
        const QScreen* screen = this->screen();
        // The current width is the lower limit, so the dialog grows but does not shrink. With
        // wanted at 948 it becomes 948 wide on a 1920 screen, and 760 on one of 800 if it was
        // narrower before.
        const int available = screen ? screen->availableGeometry().width() - 40 : wanted;
        resize(std::min(wanted, std::max(available, width())), height());
    }
    // The change handler is silenced at this point, so the list is filled by the direct call that
    // follows.
    if (last.TabIndex >= 0 && last.TabIndex < WizTabControl->count())
        WizTabControl->setCurrentIndex(last.TabIndex);
    FillWizardList();
    // The remembered row may be missing from this group; the first row, selected by the fill, then
    // stays.
    if (last.WizIndex >= 0 && last.WizIndex < WizListView->count()) {
        WizListView->setCurrentRow(last.WizIndex);
        WizListView->scrollToItem(WizListView->currentItem());
    }

    const TMURDataBasedOnList& choices = Survey_.DataBasedOnList();
    // Hiding the panel also makes SelectedBasedOn answer none, and done then falls back to the
    // survey's first choice.
    if (choices.Count() < 2) {
        DataBasedOnPanel->setVisible(false);
    } else {
        TBasedOnListSink sink(DataBasedOnListView);
        FillDataBasedOnListView(choices, sink, last.BasedOnIndex);
        DataBasedOnCheckBox->setChecked(last.RestrictQuestions);
        DataBasedOnCheckBox->setVisible(DataBasedOnListView->count() > 1);
    }

    TMUZWeightList* weights = Survey_.WeightList();
    if (!weights || weights->Count() < 2) {
        WeightPanel->setVisible(false);
        WeightInUse_ = false;
    } else {
        TWeightListSink sink(WeightListView);
        weights->FillListView(sink, true, last.WeightIndex, true);
        // Kept apart from the panel's visibility: filtering may hide the panel with one weight
        // left, and that weight must still be used.
        WeightInUse_ = true;
    }
    UpdateOptionsArea();
    // From here on signals act normally, so what they would have done during the fill is made up
    // for below.
    Filling_ = false;

    ShowInfo(WizListView);
    // Needs the restored base selection, and so must follow the filling of both option lists.
    FilterWeights();
    WizListView->setFocus();
}

void TMURWizBegDialog::SetTexts()
{
    TQORDialogForm::SetTexts();
    setWindowTitle(TrQ(SMURWizBeg_Caption));
    WizHeaderLabel->setText(
        TrQ("<PLK>Wybierz jeden z typów analizy najodpowiedniejszy do przeprowadzenia potrzebnych obliczeń.\nOpisy "
            "poszczególnych typów znajdują się w dolnej części okna...<ENU>Select the analysis type which is most "
            "appropriate for the needed computations.\nType descriptions are shown at the bottom of this window..."));
    WizLabel->setText(TrQ("<PLK>&Typ analizy<ENU>Analysis &type"));
    OptionsGroupBox->setTitle(TrQ("<PLK>Opcje analizy<ENU>Analysis options"));
    DataBasedOnLabel->setText(TrQ("<PLK>&Baza obliczeń<ENU>Computations &base"));
    DataBasedOnCheckBox->setText(TrQ("<PLK>&Ogranicz pytania<ENU>&Restrict questions"));
    WeightLabel->setText(TrQ("<PLK>&Ważenie danych<ENU>Data &weighting"));
}

void TMURWizBegDialog::FillWizardList()
{
    // The earlier value is put back at the end, not simply false, because FormCreate calls this
    // with the flag already on and still has lists to fill.
    const bool filling = std::exchange(Filling_, true);
    WizListView->clear();
    const QString group = WizTabControl->currentIndex() >= 0 ? WizTabControl->tabText(WizTabControl->currentIndex())
                                                             : QString();
    if (TMURWizList* wizards = Survey_.WizList())
        for (int i = 0; i < wizards->Count(); ++i) {
            TMURWiz* wizard = wizards->GetItem(i);
            if (Q(wizard->GetGroupCaption()) == group) {
                auto* item = new QListWidgetItem(MURWizImage(wizard->GetImageIndex()),
                                                 Q(wizard->GetName()), WizListView);
                SetItemObject(item, wizard);
            }
        }
    // Selecting the first row means that a group with wizards has a selection right after a change
    // of tab.
    if (WizListView->count() > 0) {
        WizListView->setCurrentRow(0);
        WizListView->scrollToItem(WizListView->item(0));
    }
    Filling_ = filling;
}

void TMURWizBegDialog::SelectWizard(const TMURWiz* wizard)
{
    if (!wizard)
        return;
    const QString group = Q(wizard->GetGroupCaption());
    // The tab comes first, since the list holds only the wizards of the current group.
    for (int t = 0; t < WizTabControl->count(); ++t)
        if (WizTabControl->tabText(t) == group) {
            // The change signal refills the list before the search below starts. On an unchanged
            // tab the list is already right.
            if (WizTabControl->currentIndex() != t)
                WizTabControl->setCurrentIndex(t);
            break;
        }
    // A wizard that is not found leaves the present selection as it is.
    for (int i = 0; i < WizListView->count(); ++i)
        if (ItemObject(WizListView->item(i)) == wizard) {
            WizListView->setCurrentRow(i);
            WizListView->scrollToItem(WizListView->item(i));
            break;
        }
}

void TMURWizBegDialog::ShowInfo(QListWidget* list)
{
    // Stays empty when the list has no selection, which clears the old description.
    std::string text;
    if (list == WizListView) {
        if (TMURWiz* wizard = SelectedWizard())
            text = wizard->GetDescription();
    } else if (list == DataBasedOnListView) {
        if (TMURDataBasedOn* choice = SelectedBasedOn())
            text = choice->GetInfo();
    } else if (TMUZWeight* weight = SelectedWeight()) {
        text = weight->GetInfo();
    }
    InfoMemo->setPlainText(Q(text));
}

void TMURWizBegDialog::FilterWeights()
{
    TMUZWeightList* weights = Survey_.WeightList();
    TMURDataBasedOn* choice = SelectedBasedOn();
    // Filtering is needed only if the survey has a panel weight and a base is shown and selected;
    // otherwise the weight list stays as it was filled.
    if (WeightInUse_ && weights && weights->HasPanelWeight() && choice) {
        // Must be read before the list is cleared, which also loses the selection.
        TMUZWeight* previous = SelectedWeight();
        const bool filling = std::exchange(Filling_, true);
        WeightListView->clear();
        for (int i = 0; i < weights->Count(); ++i) {
            TMUZWeight* weight = weights->GetItem(i);
            // Entries that do not weight fit every base; a real weight fits only if its column
            // lies in the record set of the chosen base.
            if (!weight->IsWeighting() || (weight->Column() && weight->Column()->Recset() == choice->Recset))
                SetItemObject(new QListWidgetItem(Q(weight->GetName()), WeightListView), weight);
        }
        // The preference is the previous weight, then the first one that really weights, then row
        // 0. If the list held None, A and B and the new base leaves None and B, a previous A gives
        // way to B. A previous None is not kept either when a real weight is available.
        int select = -1;
        for (int i = 0; i < WeightListView->count() && select < 0; ++i)
            if (previous && previous->IsWeighting() && ItemObject(WeightListView->item(i)) == previous)
                select = i;
        // The cast relies on the loop above having given every row a weight object.
        for (int i = 0; i < WeightListView->count() && select < 0; ++i)
            if (static_cast<TMUZWeight*>(ItemObject(WeightListView->item(i)))->IsWeighting())
                select = i;
        if (select < 0 && WeightListView->count() > 0)
            select = 0;
        if (select >= 0)
            WeightListView->setCurrentRow(select);
        Filling_ = filling;
    }
    // A single remaining entry is no choice, so the panel is hidden, but its selected row still
    // counts when the dialog closes.
    if (WeightInUse_)
        WeightPanel->setVisible(WeightListView->count() > 1);
    UpdateOptionsArea();
}

void TMURWizBegDialog::UpdateOptionsArea()
{
    // Tests isHidden because isVisible is false for every child until the dialog itself is on
    // screen, and this already runs while the dialog is being set up.
    OptionsGroupBox->setVisible(!DataBasedOnPanel->isHidden() || !WeightPanel->isHidden());
}

TMURWiz* TMURWizBegDialog::SelectedWizard() const { return SelectedObject<TMURWiz>(WizListView); }

TMURDataBasedOn* TMURWizBegDialog::SelectedBasedOn() const
{
    // Rows behind a hidden panel do not count as a choice.
    return DataBasedOnPanel->isHidden() ? nullptr : SelectedObject<TMURDataBasedOn>(DataBasedOnListView);
}

// Unlike the base, the weight is read even from a hidden panel, as filtering may have left just
// one.
TMUZWeight* TMURWizBegDialog::SelectedWeight() const { return SelectedObject<TMUZWeight>(WeightListView); }

bool TMURWizBegDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        if (auto* list = qobject_cast<QListWidget*>(watched)) {
            // Entering a list without a focused item focuses its selected item.
            const QList<QListWidgetItem*> selected = list->selectedItems();
            // Without a current item the arrow keys would have no starting row.
            if (!list->currentItem() && !selected.isEmpty())
                list->setCurrentItem(selected.front());
            ShowInfo(list);
        }
    // The event is passed on, since the list still has to handle its own focus.
    return TQORDialogForm::eventFilter(watched, event);
}

void TMURWizBegDialog::keyPressEvent(QKeyEvent* event)
{
    // Accepting a key that changed the tab keeps it from being handled again further up.
    if (CycleTabsByKey(WizTabControl, event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    TQORDialogForm::keyPressEvent(event);
}

void TMURWizBegDialog::done(int result)
{
    // Runs before anything is read, so that a shown list with rows has a selection. Lists in
    // hidden panels are skipped, and isVisibleTo asks about the state relative to this dialog.
    for (QListWidget* list : {WizListView, DataBasedOnListView, WeightListView})
        if (list->isVisibleTo(this) && list->count() > 0 && list->selectedItems().isEmpty())
            EnsureListViewSelection(list);
    const bool basedOnShown = !DataBasedOnPanel->isHidden();
    if (result == QDialog::Accepted) {
        Wizard_ = SelectedWizard();
        // Covers a tab without a selected wizard, so acceptance gives none only when the survey
        // has no wizards.
        if (!Wizard_ && Survey_.WizList() && Survey_.WizList()->Count() > 0)
            Wizard_ = Survey_.WizList()->GetItem(0);
        if (Wizard_) {
            TMURDataBasedOn* choice = SelectedBasedOn();
            if (basedOnShown && choice) {
                // The choice is written into the survey's own wizard object, where the steps that
                // follow find it.
                Wizard_->DataBasedOn = choice;
                Wizard_->RestrictQuestions = DataBasedOnCheckBox->isChecked();
            } else {
                // These settings may remain from an earlier run, so they are overwritten when no
                // base could be chosen.
                Wizard_->RestrictQuestions = false;
                Wizard_->DataBasedOn = GetDataBasedOnItem(Survey_.DataBasedOnList(), 0);
            }
            TMUZWeightList* weights = Survey_.WeightList();
            TMUZWeight* weight = WeightInUse_ ? SelectedWeight() : nullptr;
            // With no choice of weight the survey's first one is taken; without weights the wizard
            // gets null.
            if (!weight && weights && weights->Count() > 0)
                weight = weights->GetItem(0);
            Wizard_->Weight = weight;
        }
    }
    // Positions are remembered for a cancelled dialog too, as this stands outside the accepted
    // branch.
    TMURWizBegDialogLayout& last = MURWizBegDialogLayout();
    // No current tab or selected row gives -1, which is stored as 0.
    last.TabIndex = std::max(0, WizTabControl->currentIndex());
    last.WizIndex = std::max(0, SelectedRow(WizListView));
    // Behind a hidden panel there is nothing the user chose, so the earlier values are kept.
    if (basedOnShown) {
        last.BasedOnIndex = std::max(0, SelectedRow(DataBasedOnListView));
        last.RestrictQuestions = DataBasedOnCheckBox->isChecked();
    }
    // The weight's place in the survey's list, which the dialog shows unfiltered first: a weight
    // chosen in a filtered list is found again.
    if (WeightInUse_)
        if (TMUZWeight* weight = SelectedWeight())
            last.WeightIndex = std::max(0, Survey_.WeightList()->IndexOf(weight));
    // Comes last, when the wizard and the remembered positions are complete, because the base
    // class ends the dialog here.
    TQORDialogForm::done(result);
}
