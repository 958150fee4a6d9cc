/*
 * Builds the preferences dialog, a tabbed form whose pages load the stored settings into their
 * controls when constructed and write them back in Apply. Accepting the dialog runs Apply on the
 * pages in turn and then closes it; leaving it another way skips Apply, so pending edits are
 * dropped. Chosen languages are only recorded in process-wide strings, not switched here. The grid
 * and border pages hold pending colours in members and show them in a small preview grid. The
 * extensions page stands outside this scheme: its buttons change file type registrations at once.
 */
#include "shell/prefs/prefs_dialog.h"

#include "datakit/environ.h"
#include "framework/app.h"
#include "framework/delphi.h"
#include "framework/dialogs.h"
#include "framework/lang.h"
#include "framework/shell.h"
#include "framework/gui/controls.h"
#include "framework/gui/app_gui.h"
#include "framework/gui/app_project_form.h"
#include "framework/gui/chart_view.h"
#include "framework/gui/grid.h"
#include "parameters/app_survey.h"
#include "parameters/prefs_stats.h"
#include "shell/survey_files.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Bridges Tr's std::string to Qt. fromStdString reads the bytes as UTF-8, which the Polish letters
// in the literals depend on.
QString TrQ(const char* text) { return QString::fromStdString(Tr(text)); }

// Hands out the slot by reference, so RunColorDialog can read it and SetMURPrefsColorDialog can
// replace it. Null means that no dialog is installed. The slot does not own its target: an
// installed dialog has to stay alive until another one, or null, takes its place.
IMURColorDialog*& InstalledColorDialog()
{
    static IMURColorDialog* dialog = nullptr;
    return dialog;
}

// Runs the preferences' colour dialog on the colour; whether it was changed.
bool RunColorDialog(TColor& color)
{
    // The Qt dialog is the fallback for an empty slot. It lives on the stack for this one call, so
    // its address must not be kept in the slot.
    TMURQtColorDialog qt;
    IMURColorDialog* dialog = InstalledColorDialog() ? InstalledColorDialog() : &qt;
    // The dialog works on a copy, so the caller's colour, usually a page member, is written only
    // after the dialog reports success.
    TColor chosen = color;
    if (!ExecuteColorDialog(*dialog, color, chosen))
        return false;
    color = chosen;
    return true;
}

// A page's main group box filling the page from its top.
QGroupBox* NewMainGroup(QWidget* page, const char* name)
{
    // The stretch added below the group takes up the spare height, which keeps the group at the
    // top with the height its contents ask for. The group gets no layout here; each page installs
    // its own on it.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* group = new QGroupBox(page);
    group->setObjectName(name);
    layout->addWidget(group);
    layout->addStretch(1);
    return group;
}

// The preview grids: a model of texts with fixed rows and columns.
TQORGrid* NewPreview(QWidget* parent, QStandardItemModel* model, int fixedRows, int fixedCols)
{
    // The grid does not take ownership of the model; the pages make themselves the model's parent.
    // The row height of 16 is also what the pages count on when they set the preview's minimum
    // height, so change both together.
    auto* grid = new TQORGrid(parent);
    grid->setObjectName("Preview_Grid");
    grid->setModel(model);
    grid->SetFrozen(fixedRows, fixedCols);
    grid->verticalHeader()->setDefaultSectionSize(16);
    grid->ResetRowHeights();
    return grid;
}

// Takes the column first and then the row, while QStandardItemModel::item takes the row first. An
// existing item is reused, so its colours, alignment and span survive a change of text. The font
// style is written on every call, so rewriting a bold cell without the bold argument makes it
// plain again.
void SetCell(QStandardItemModel& model, int col, int row, const QString& text, bool bold = false)
{
    auto* item = model.item(row, col);
    if (!item) {
        item = new QStandardItem;
        item->setEditable(false);
        model.setItem(row, col, item);
    }
    item->setText(text);
    item->setData(bold ? 1 : 0, QORGridFontStyleRole);
}

// Colours a cell that already has an item and passes over one that has none. That makes it
// harmless to paint a preview before its texts are filled in, but those cells then need another
// painting afterwards. The column comes before the row, as in SetCell.
void SetCellColors(QStandardItemModel& model, int col, int row, TColor background, TColor font)
{
    if (QStandardItem* item = model.item(row, col)) {
        item->setBackground(ToQColor(background));
        item->setForeground(ToQColor(font));
    }
}

} // namespace

// Holds the code recorded by the language page's Apply, and is empty until then. Nothing here
// clears it, so after a cancelled dialog it still holds the choice from an earlier accepted one; a
// non-empty string alone does not prove that the latest dialog was accepted.
std::string& MURPrefsChosenAppLanguage()
{
    static std::string code;
    return code;
}

// Works like the application language's string, but Apply writes it only when the page was given a
// survey. Without one, an earlier choice stays in place.
std::string& MURPrefsChosenSurveyLanguage()
{
    static std::string code;
    return code;
}

// Returns the dialog that was installed before, so a caller can put it back when done. Passing
// null brings back the Qt dialog. Nothing is deleted on either side of the exchange.
IMURColorDialog* SetMURPrefsColorDialog(IMURColorDialog* dialog) { return std::exchange(InstalledColorDialog(), dialog); }

// Qt keeps its custom colours in one palette shared by all colour dialogs of the application, so
// the state's colours are loaded into it before the dialog runs and read back afterwards. The
// custom colours are read back even after a cancel; only the main colour depends on acceptance.
bool TMURQtColorDialog::Execute(TMURColorDialogState& state)
{
    // Qt's palette and the state's array may differ in size, so just the slots they share are
    // exchanged. State entries past that count keep their values.
    const int count = std::min<int>(QColorDialog::customCount(), static_cast<int>(state.CustomColors.size()));
    for (int i = 0; i < count; ++i)
        QColorDialog::setCustomColor(i, state.CustomColors[i] ? ToQColor(*state.CustomColors[i]) : QColor(Qt::white));
    QColorDialog dialog(ToQColor(state.Color), QApplication::activeWindow());
    dialog.setObjectName("ColorDialog");
    const bool accepted = dialog.exec() == QDialog::Accepted;
    for (int i = 0; i < count; ++i) {
        const QColor custom = QColorDialog::customColor(i);
        // An empty slot was shown as white, so white coming back into an empty slot means it was
        // left alone and it stays empty. A slot that held a colour is always read back, so
        // changing a stored red to white stores white. White picked for an empty slot cannot be
        // told from no choice.
        if (state.CustomColors[i] || custom != QColor(Qt::white))
            state.CustomColors[i] = FromQColor(custom);
    }
    if (accepted)
        state.Color = FromQColor(dialog.selectedColor());
    return accepted;
}

// ---- pages and dialog base -----------------------------------------------------------------

TQORPrefsDetailPane::TQORPrefsDetailPane(QWidget* parent) : TQORDetailPane(parent) {}

// Stretches the main group to the page's width less an equal margin on both sides, taking the
// group's own left offset as the margin. With a page 400 wide and the group at x 8, the minimum
// becomes 384. The lower bound of 0 covers a page narrower than its margins, and a page that sets
// no main group is left as it is.
void TQORPrefsDetailPane::showEvent(QShowEvent* event)
{
    TQORDetailPane::showEvent(event);
    if (MainGroup_)
        MainGroup_->setMinimumWidth(std::max(0, width() - 2 * MainGroup_->x()));
}

// Shared by all preferences dialogs of the process: the destructor stores the active page and the
// next dialog's showEvent returns to it. It starts at 0, the first page, and is not saved between
// runs by this code.
int& TQORPrefsDialogForm::RememberedPageIndex()
{
    static int index = 0;
    return index;
}

TQORPrefsDialogForm::TQORPrefsDialogForm(QWidget* owner) : TQORDialogForm(owner)
{
    setObjectName("QORPrefsDialogForm");
    auto* layout = new QVBoxLayout(MainPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    MasterPane = new TQORMasterTabsPane(MainPanel);
    MasterPane->setObjectName("MasterPane");
    layout->addWidget(MasterPane);
    // The form's existing connection from this action is removed first, so that
    // AcceptActionExecute alone decides when the dialog closes. Otherwise the form could be
    // accepted without the pages having been applied, or be accepted twice.
    disconnect(AcceptAction, &QAction::triggered, this, nullptr);
    connect(AcceptAction, &QAction::triggered, this, [this] { AcceptActionExecute(); });
    // The topic follows the active page when help is asked for; set now, it offers help at all.
    SetHelpKeyword("Prefs");
}

// Reading MasterPane here is still valid, because Qt deletes child widgets in the QWidget base
// destructor, which runs after this body. The page is remembered however the dialog was closed,
// cancelling included.
TQORPrefsDialogForm::~TQORPrefsDialogForm() { RememberedPageIndex() = MasterPane->GetActiveIndex(); }

void TQORPrefsDialogForm::SetTexts()
{
    TQORDialogForm::SetTexts();
    setWindowTitle(TrQ("<PLK>Preferencje<ENU>Preferences"));
}

void TQORPrefsDialogForm::showEvent(QShowEvent* event)
{
    TQORDialogForm::showEvent(event);
    // Restored on showing rather than in the constructor, because the pages are added later, in
    // FormCreate. An index outside the current pages, such as -1 or one left by a dialog with more
    // pages, is ignored and the pane keeps its own active page.
    const int index = RememberedPageIndex();
    if (index >= 0 && index < MasterPane->GetDetailCount())
        MasterPane->SetActiveIndex(index);
}

// Applies the pages in the order of the master pane, including those the user never opened, since
// their controls were loaded on construction and write back what they show. Details of another
// type are skipped. Closing comes last, after all pages have stored their settings.
void TQORPrefsDialogForm::AcceptActionExecute()
{
    for (int i = 0; i < MasterPane->GetDetailCount(); ++i)
        if (auto* page = dynamic_cast<TQORPrefsDetailPane*>(MasterPane->GetDetail(i)))
            page->Apply();
    accept();
}

// Sets the keyword from the active page just before showing help, so there is no need to follow
// tab changes. If the active detail is missing or is no preferences page, the dialog's general
// topic is used.
void TQORPrefsDialogForm::ShowHelp()
{
    auto* page = dynamic_cast<TQORPrefsDetailPane*>(MasterPane->GetActiveDetail());
    SetHelpKeyword(page ? page->GetHelpKeyword() : "Prefs");
    TQORDialogForm::ShowHelp();
}

// ---- languages -----------------------------------------------------------------------------

TQORPrefsLangPane::TQORPrefsLangPane(QWidget* parent) : TQORPrefsDetailPane(parent)
{
    setObjectName("QORPrefsLangPane");
    // The derived survey language page fetches this layout back and casts it to QVBoxLayout to add
    // its second group, so the type of layout must not change here alone.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    AppLang_GroupBox = new QGroupBox(this);
    AppLang_GroupBox->setObjectName("AppLang_GroupBox");
    MainGroup_ = AppLang_GroupBox;
    layout->addWidget(AppLang_GroupBox);
    auto* group = new QVBoxLayout(AppLang_GroupBox);
    AppLang_Label = NewNamed<QLabel>(AppLang_GroupBox, "AppLang_Label");
    AppLang_ListBox = new QListWidget(AppLang_GroupBox);
    AppLang_ListBox->setObjectName("AppLang_ListBox");
    group->addWidget(AppLang_Label);
    group->addWidget(AppLang_ListBox);
    FillLanguages(AppLang_ListBox, GetLangManager().Languages(), GetLangManager().Language());
}

std::string TQORPrefsLangPane::GetPageCaption() const { return Tr("<PLK>Języki<ENU>Languages"); }

void TQORPrefsLangPane::SetTexts()
{
    TQORPrefsDetailPane::SetTexts();
    AppLang_GroupBox->setTitle(TrQ("<PLK>Język &aplikacji<ENU>&Application language"));
    AppLang_Label->setText(TrQ("<PLK>Wybierz język, w którym będą wyświetlane teksty programu:<ENU>Select the "
                               "language in which program texts will be displayed:"));
}

// Shows the language names but keeps the codes in the items' user data, which SelectedCode reads
// back. An item built with the list as its parent adds itself to the end. If no code matches the
// current language, the first row is selected, so a list that is not empty always ends with a
// selection. An empty code list leaves the list empty.
void TQORPrefsLangPane::FillLanguages(QListWidget* list, const std::vector<std::string>& codes,
                                      const std::string& current)
{
    list->clear();
    for (const std::string& code : codes) {
        auto* item = new QListWidgetItem(QString::fromStdString(GetLanguageNameByExt(code)), list);
        item->setData(Qt::UserRole, QString::fromStdString(code));
        if (SameText(code, current))
            list->setCurrentItem(item);
    }
    if (!list->currentItem() && list->count() > 0)
        list->setCurrentRow(0);
}

// Returns the code rather than the displayed name. Without a current item the first row counts as
// chosen, the same default that FillLanguages uses, and an empty list gives an empty string.
std::string TQORPrefsLangPane::SelectedCode(QListWidget* list)
{
    QListWidgetItem* item = list->currentItem();
    if (!item && list->count() > 0)
        item = list->item(0);
    return item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
}

// Only records the code; the texts on screen do not change here.
void TQORPrefsLangPane::Apply() { MURPrefsChosenAppLanguage() = SelectedCode(AppLang_ListBox); }

TMURPrefsLangPane::TMURPrefsLangPane(QWidget* parent, TMURSurvey* survey) : TQORPrefsLangPane(parent), Survey_(survey)
{
    setObjectName("MURPrefsLangPane");
    SurveyLang_GroupBox = new QGroupBox(this);
    SurveyLang_GroupBox->setObjectName("SurveyLang_GroupBox");
    // The cast relies on the base constructor having put a QVBoxLayout on the page, which has
    // already happened when this body runs.
    static_cast<QVBoxLayout*>(layout())->addWidget(SurveyLang_GroupBox);
    auto* group = new QVBoxLayout(SurveyLang_GroupBox);
    SurveyLang_Label = NewNamed<QLabel>(SurveyLang_GroupBox, "SurveyLang_Label");
    SurveyLang_ListBox = new QListWidget(SurveyLang_GroupBox);
    SurveyLang_ListBox->setObjectName("SurveyLang_ListBox");
    group->addWidget(SurveyLang_Label);
    group->addWidget(SurveyLang_ListBox);
    // Without a survey the list stays empty and its group is disabled, but still visible, and
    // Apply leaves the recorded survey language alone.
    if (Survey_) {
        const TMUZLangManager& lang = Survey_->Environ().LangManager();
        FillLanguages(SurveyLang_ListBox, lang.Languages(), lang.Language());
    }
    SurveyLang_GroupBox->setEnabled(Survey_ != nullptr);
}

void TMURPrefsLangPane::SetTexts()
{
    TQORPrefsLangPane::SetTexts();
    SurveyLang_GroupBox->setTitle(TrQ("<PLK>Język &badania<ENU>&Survey language"));
    SurveyLang_Label->setText(TrQ("<PLK>Wybierz język, w którym będą wyświetlane teksty badania,\\ntakie jak "
                                  "treści pytań i odpowiedzi:<ENU>Select the language in which survey texts,\\nsuch "
                                  "as question and response texts, will be displayed:"));
}

// The survey pointer only decides here whether the page had a survey to choose for; the code
// itself comes from the list. The application language is recorded in both cases.
void TMURPrefsLangPane::Apply()
{
    if (Survey_)
        MURPrefsChosenSurveyLanguage() = SelectedCode(SurveyLang_ListBox);
    TQORPrefsLangPane::Apply();
}

// ---- surveys -------------------------------------------------------------------------------

namespace {

// Gives null when the main form is missing or is not a project form. The surveys page then shows
// its controls without stored values, and its Apply does nothing.
TQORAppProjectForm* ProjectForm() { return dynamic_cast<TQORAppProjectForm*>(GetMainGUIForm()); }

} // namespace

TMURPrefsSurveyPane::TMURPrefsSurveyPane(QWidget* parent) : TQORPrefsDetailPane(parent)
{
    setObjectName("MURPrefsSurveyPane");
    // The three radio buttons get this group as their common parent, and Qt makes radio buttons
    // with the same parent exclude one another. Moving one of them to another parent would end
    // that.
    MainGroup_ = NewMainGroup(this, "AutoOpen_GroupBox");
    auto* grid = new QGridLayout(MainGroup_);
    AutoOpenNone_RadioButton = new QRadioButton(MainGroup_);
    AutoOpenNone_RadioButton->setObjectName("AutoOpenNone_RadioButton");
    AutoOpenLast_RadioButton = new QRadioButton(MainGroup_);
    AutoOpenLast_RadioButton->setObjectName("AutoOpenLast_RadioButton");
    AutoOpenGiven_RadioButton = new QRadioButton(MainGroup_);
    AutoOpenGiven_RadioButton->setObjectName("AutoOpenGiven_RadioButton");
    GivenName_Edit = NewNamed<QLineEdit>(MainGroup_, "GivenName_Edit");
    Browse_Button = NewNamed<QPushButton>(MainGroup_, "Browse_Button");
    Note_Label = NewNamed<QLabel>(MainGroup_, "Note_Label");
    ShowManager_CheckBox = NewNamed<QCheckBox>(MainGroup_, "ShowManager_CheckBox");
    grid->addWidget(AutoOpenNone_RadioButton, 0, 0, 1, 2);
    grid->addWidget(AutoOpenLast_RadioButton, 1, 0, 1, 2);
    grid->addWidget(AutoOpenGiven_RadioButton, 2, 0, 1, 2);
    grid->addWidget(GivenName_Edit, 3, 0);
    grid->addWidget(Browse_Button, 3, 1);
    grid->addWidget(Note_Label, 4, 0, 1, 2);
    grid->addWidget(ShowManager_CheckBox, 5, 0, 1, 2);
    connect(Browse_Button, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    if (TQORAppProjectForm* main = ProjectForm()) {
        const TQORProjectPrefs& prefs = main->ProjectPrefs();
        // The numbers have to match those written by Apply: 0 for none, 1 for the last survey, 2
        // for the given one. Any other value leaves all three buttons unchecked, and Apply then
        // keeps the stored number unless the user picks one.
        switch (prefs.AutoOpen) {
        case 0: AutoOpenNone_RadioButton->setChecked(true); break;
        case 1: AutoOpenLast_RadioButton->setChecked(true); break;
        case 2: AutoOpenGiven_RadioButton->setChecked(true); break;
        default: break;
        }
        GivenName_Edit->setText(QString::fromStdString(prefs.GivenName));
        ShowManager_CheckBox->setChecked(prefs.ShowManager);
    }
    // Sets the enabled state of the name field and its button at once, before the first idle call.
    // Inside a constructor the call resolves to this class's own version.
    ApplicationEventsIdle();
}

std::string TMURPrefsSurveyPane::GetPageCaption() const { return Tr("<PLK>Badania<ENU>Surveys"); }

void TMURPrefsSurveyPane::SetTexts()
{
    TQORPrefsDetailPane::SetTexts();
    MainGroup_->setTitle(TrQ("<PLK>Automatycznie otwieraj badanie przy uruchomieniu aplikacji...<ENU>Automatically "
                             "open a survey at application startup..."));
    AutoOpenNone_RadioButton->setText(TrQ("<PLK>&nie, dziękuję<ENU>&no, thanks"));
    AutoOpenLast_RadioButton->setText(TrQ("<PLK>otwórz &ostatnio otwierane badanie<ENU>open the most &recently "
                                          "opened survey"));
    AutoOpenGiven_RadioButton->setText(TrQ("<PLK>otwórz n&astępujące badanie:<ENU>open the &following survey:"));
    Browse_Button->setText(TrQ("<PLK>&Przeglądaj...<ENU>&Browse..."));
    Note_Label->setText(TrQ("<PLK>Powyższe ustawienia zostaną pominięte, jeżeli inne badanie\\nzostanie przekazane "
                            "jako parametr przy uruchomieniu aplikacji.<ENU>The above settings will be ignored if "
                            "another survey\\nwill be passed, as a parameter, to the application at its startup."));
    ShowManager_CheckBox->setText(TrQ("<PLK>Automatycznie otwieraj &menedżera badania<ENU>Automatically open the "
                                      "survey &manager"));
}

// The name field and the browse button follow the third radio button by being brought up to date
// on idle, so no toggled connections are needed. Their text is kept while they are disabled.
void TMURPrefsSurveyPane::ApplicationEventsIdle()
{
    TQORPrefsDetailPane::ApplicationEventsIdle();
    const bool given = AutoOpenGiven_RadioButton->isChecked();
    GivenName_Edit->setEnabled(given);
    Browse_Button->setEnabled(given);
}

// Changes only the edit field, and only when the file dialog reports a choice. The name reaches
// the preferences in Apply, provided the option for a given survey is still selected.
void TMURPrefsSurveyPane::BrowseButtonClick()
{
    std::string fileName;
    if (ShowOpenFileDialog(Tr("<PLK>Otwórz badanie<ENU>Open survey"), GetSurveyFileFilter(), "wsv", "", &fileName,
                           nullptr, nullptr))
        GivenName_Edit->setText(QString::fromStdString(fileName));
}

void TMURPrefsSurveyPane::Apply()
{
    TQORAppProjectForm* main = ProjectForm();
    if (!main)
        return;
    // Changes a copy and writes it back whole, so fields that this page does not show keep their
    // values. The given name is stored only with option 2: choosing another option keeps the
    // earlier stored name, even if the field was edited before switching.
    TQORProjectPrefs prefs = main->ProjectPrefs();
    if (AutoOpenNone_RadioButton->isChecked())
        prefs.AutoOpen = 0;
    else if (AutoOpenLast_RadioButton->isChecked())
        prefs.AutoOpen = 1;
    else if (AutoOpenGiven_RadioButton->isChecked()) {
        prefs.AutoOpen = 2;
        prefs.GivenName = GivenName_Edit->text().toStdString();
    }
    prefs.ShowManager = ShowManager_CheckBox->isChecked();
    main->ProjectPrefs() = prefs;
}

// ---- grids ---------------------------------------------------------------------------------

TMURWinPrefsGridPane::TMURWinPrefsGridPane(QWidget* parent) : TQORPrefsDetailPane(parent)
{
    setObjectName("MURWinPrefsGridPane");
    MainGroup_ = NewMainGroup(this, "Grid_GroupBox");
    auto* layout = new QGridLayout(MainGroup_);
    Info_Label = NewNamed<QLabel>(MainGroup_, "Info_Label");
    Model_ = new QStandardItemModel(6, 4, this);
    Preview_Grid = NewPreview(MainGroup_, Model_, 1, 1);
    // Room for the six preview rows of 16 pixels each, plus 8 to spare: 104 in total.
    Preview_Grid->setMinimumHeight(6 * 16 + 8);
    FixedWidth_Label = NewNamed<QLabel>(MainGroup_, "FixedWidth_Label");
    ResultsWidth_Label = NewNamed<QLabel>(MainGroup_, "ResultsWidth_Label");
    layout->addWidget(Info_Label, 0, 0, 1, 3);
    layout->addWidget(Preview_Grid, 1, 0, 1, 3);
    layout->addWidget(FixedWidth_Label, 2, 0, 1, 3);
    layout->addWidget(ResultsWidth_Label, 3, 0, 1, 3);
    // Rows 0 to 3 are taken by the text, the preview and the two width labels. The helper places
    // one label and two controls and moves on by a row, so after its four calls the counter stands
    // at 8, where the reduced base controls go without a label.
    int row = 4;
    auto line = [&](const char* label, QWidget* first, QWidget* second) {
        auto* l = NewNamed<QLabel>(MainGroup_, label);
        layout->addWidget(l, row, 0);
        layout->addWidget(first, row, 1);
        layout->addWidget(second, row, 2);
        ++row;
        return l;
    };
    ResultsCellColor_Button = NewNamed<QPushButton>(MainGroup_, "ResultsCellColor_Button");
    ResultsFontColor_Button = NewNamed<QPushButton>(MainGroup_, "ResultsFontColor_Button");
    FixedCellColor_Button = NewNamed<QPushButton>(MainGroup_, "FixedCellColor_Button");
    FixedFontColor_Button = NewNamed<QPushButton>(MainGroup_, "FixedFontColor_Button");
    EditCellColor_Button = NewNamed<QPushButton>(MainGroup_, "EditCellColor_Button");
    EditFontColor_Button = NewNamed<QPushButton>(MainGroup_, "EditFontColor_Button");
    UseBaseFontColor_CheckBox = NewNamed<QCheckBox>(MainGroup_, "UseBaseFontColor_CheckBox");
    BaseFontColor_Button = NewNamed<QPushButton>(MainGroup_, "BaseFontColor_Button");
    UseBaseDiffFontColor_CheckBox = NewNamed<QCheckBox>(MainGroup_, "UseBaseDiffFontColor_CheckBox");
    BaseDiffFontColor_Button = NewNamed<QPushButton>(MainGroup_, "BaseDiffFontColor_Button");
    ResultsColors_Label = line("ResultsColors_Label", ResultsCellColor_Button, ResultsFontColor_Button);
    FixedColors_Label = line("FixedColors_Label", FixedCellColor_Button, FixedFontColor_Button);
    EditColors_Label = line("EditColors_Label", EditCellColor_Button, EditFontColor_Button);
    BaseColors_Label = line("BaseColors_Label", UseBaseFontColor_CheckBox, BaseFontColor_Button);
    layout->addWidget(UseBaseDiffFontColor_CheckBox, row, 1);
    layout->addWidget(BaseDiffFontColor_Button, row, 2);

    // Pairs each button with the colour field it edits, as pointers to members, so one loop can
    // connect them all. The handler applies the pointer to Colors_ at the click and so edits this
    // page's pending copy, not the stored preferences. A new colour needs a row here and a line in
    // Apply.
    const struct {
        QPushButton* Button;
        TColor TMURPrefsGrid::*Color;
    } buttons[] = {
        {ResultsCellColor_Button, &TMURPrefsGrid::ResultsCellColor},
        {ResultsFontColor_Button, &TMURPrefsGrid::ResultsFontColor},
        {FixedCellColor_Button, &TMURPrefsGrid::FixedCellColor},
        {FixedFontColor_Button, &TMURPrefsGrid::FixedFontColor},
        {EditCellColor_Button, &TMURPrefsGrid::EditCellColor},
        {EditFontColor_Button, &TMURPrefsGrid::EditFontColor},
        {BaseFontColor_Button, &TMURPrefsGrid::BaseFontColor},
        {BaseDiffFontColor_Button, &TMURPrefsGrid::BaseDiffFontColor},
    };
    // The member pointer is copied into a local for the handler to capture by value, because the
    // table and the loop variable are gone by the time a button is clicked.
    for (const auto& b : buttons) {
        auto member = b.Color;
        connect(b.Button, &QPushButton::clicked, this, [this, member] { ChooseColor(Colors_.*member); });
    }
    for (QCheckBox* box : {UseBaseFontColor_CheckBox, UseBaseDiffFontColor_CheckBox})
        connect(box, &QCheckBox::toggled, this, [this] { PaintPreview(); });
    connect(Preview_Grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newWidth) { PreviewColumnResized(column, newWidth); });

    // The connections are already active here, so setting widths and check boxes runs the
    // handlers. The resize handler then keeps the result columns equal. A painting started by a
    // check box finds no items yet and colours nothing, which is why the texts are filled and the
    // preview painted explicitly below, in that order.
    Colors_ = MURPrefsGrid();
    Preview_Grid->setColumnWidth(0, Colors_.FixedMaxWidth);
    for (int col = 1; col < Model_->columnCount(); ++col)
        Preview_Grid->setColumnWidth(col, Colors_.ResultsMaxWidth);
    UseBaseFontColor_CheckBox->setChecked(Colors_.UseBaseFontColor);
    UseBaseDiffFontColor_CheckBox->setChecked(Colors_.UseBaseDiffFontColor);
    FillPreviewTexts();
    PaintPreview();
    WriteWidthLabels();
}

std::string TMURWinPrefsGridPane::GetPageCaption() const { return Tr("<PLK>Tabele<ENU>Grids"); }

// The access keys marked with & differ from one another within each language, so a new or changed
// text has to pick a free letter in both. The preview's texts are translated too, so they are
// written again along with the labels.
void TMURWinPrefsGridPane::SetTexts()
{
    TQORPrefsDetailPane::SetTexts();
    MainGroup_->setTitle(TrQ("<PLK>Ustawienia tabel<ENU>Grid settings"));
    Info_Label->setText(TrQ("<PLK>W poniższej tabeli ustaw maksymalne szerokości kolumn,\\nprzesuwając kursor myszy na "
                            "koniec kolumny i przeciągając go w wybrane miejsce.<ENU>In the grid below set the maximum "
                            "widths of columns\\nby moving the mouse cursor to the end of a column and dragging it to "
                            "the desired position."));
    ResultsColors_Label->setText(TrQ("<PLK>Zmień kolory komórek wyników:<ENU>Change results cell colors:"));
    ResultsCellColor_Button->setText(TrQ("<PLK>&Tło...<ENU>&Background..."));
    ResultsFontColor_Button->setText(TrQ("<PLK>C&zcionka...<ENU>Fon&t..."));
    FixedColors_Label->setText(TrQ("<PLK>Zmień kolory komórek parametrów:<ENU>Change parameter cell colors:"));
    FixedCellColor_Button->setText(TrQ("<PLK>T&ło...<ENU>Ba&ckground..."));
    FixedFontColor_Button->setText(TrQ("<PLK>Czc&ionka...<ENU>&Font..."));
    EditColors_Label->setText(TrQ("<PLK>Zmień kolory komórek edycji:<ENU>Change edit cell colors:"));
    EditCellColor_Button->setText(TrQ("<PLK>Tł&o...<ENU>Backg&round..."));
    EditFontColor_Button->setText(TrQ("<PLK>Czcio&nka...<ENU>F&ont..."));
    BaseColors_Label->setText(TrQ("<PLK>Zmień kolory czcionek baz:<ENU>Change font colors for bases:"));
    UseBaseFontColor_CheckBox->setText(TrQ("<PLK>&Użyj koloru bazy<ENU>&Use base color"));
    BaseFontColor_Button->setText(TrQ("<PLK>B&aza...<ENU>B&ase..."));
    UseBaseDiffFontColor_CheckBox->setText(TrQ("<PLK>U&żyj koloru zmniejszonej bazy<ENU>U&se reduced base color"));
    BaseDiffFontColor_Button->setText(TrQ("<PLK>Zmni&ejszona...<ENU>R&educed..."));
    FillPreviewTexts();
    WriteWidthLabels();
}

// Fills the sample grid: headers in row 0 and column 0, bases in column 1 and percentages in the
// columns after it. The numbers are random and are drawn anew on each call, so a change of texts
// also changes them. Existing items are reused, which keeps the colours set by PaintPreview.
void TMURWinPrefsGridPane::FillPreviewTexts()
{
    QStandardItemModel& model = *Model_;
    const QString parameters = TrQ("<PLK>Parametry<ENU>Parameters");
    const QString results = TrQ("<PLK>Wyniki<ENU>Results");
    SetCell(model, 0, 0, parameters);
    SetCell(model, 1, 0, "N =", true);
    for (int col = 2; col < model.columnCount(); ++col)
        SetCell(model, col, 0, results);
    SetCell(model, 0, 1, TrQ("<PLK>Ogółem<ENU>Total"), true);
    for (int row = 2; row < model.rowCount(); ++row)
        SetCell(model, 0, row, parameters);
    QRandomGenerator& random = *QRandomGenerator::global();
    int sum = 0;
    for (int row = 2; row < model.rowCount(); ++row) {
        // The upper bound is exclusive, so each base lies between 1 and 10. The total row gets
        // their sum, keeping the column consistent: bases 3, 7, 10 and 1 in rows 2 to 5 put 21 in
        // row 1.
        const int n = random.bounded(1, 11);
        sum += n;
        SetCell(model, 1, row, QString::number(n));
    }
    SetCell(model, 1, 1, QString::number(sum));
    for (int col = 2; col < model.columnCount(); ++col)
        for (int row = 1; row < model.rowCount(); ++row)
            SetCell(model, col, row, QString::fromStdString(Format("%1.1f", {random.bounded(100.0)})));
    for (int col = 0; col < model.columnCount(); ++col)
        for (int row = 0; row < model.rowCount(); ++row)
            if (QStandardItem* item = model.item(row, col)) {
                if (row == 0)
                    item->setTextAlignment(Qt::AlignCenter);
                else if (col >= 1)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
    // Replaces the sample number written above in column 2, row 3. PaintPreview gives the edit
    // colours to the same cell, so the two positions must be changed together; item takes the row
    // first, SetCellColors the column.
    if (QStandardItem* editable = model.item(3, 2))
        editable->setText(TrQ("<PLK>edytowalna<ENU>editable"));
}

// Paints in layers, later ones overriding earlier ones: header and result colours over the whole
// grid, then the edit cell, then the optional base fonts. Since each call starts from the full
// grid, clearing a check box brings the normal result colours back.
void TMURWinPrefsGridPane::PaintPreview()
{
    QStandardItemModel& model = *Model_;
    for (int col = 0; col < model.columnCount(); ++col)
        for (int row = 0; row < model.rowCount(); ++row) {
            if (col == 0 || row == 0)
                SetCellColors(model, col, row, Colors_.FixedCellColor, Colors_.FixedFontColor);
            else
                SetCellColors(model, col, row, Colors_.ResultsCellColor, Colors_.ResultsFontColor);
        }
    SetCellColors(model, 2, 3, Colors_.EditCellColor, Colors_.EditFontColor);
    // The base font goes to column 1 from the total row down, and the reduced base font to the
    // last two rows of column 3. Both keep the result background, so only the font tells them
    // apart.
    if (UseBaseFontColor_CheckBox->isChecked())
        for (int row = 1; row < model.rowCount(); ++row)
            SetCellColors(model, 1, row, Colors_.ResultsCellColor, Colors_.BaseFontColor);
    if (UseBaseDiffFontColor_CheckBox->isChecked())
        for (int row = 4; row < model.rowCount(); ++row)
            SetCellColors(model, 3, row, Colors_.ResultsCellColor, Colors_.BaseDiffFontColor);
    // A colour whose check box is cleared cannot be edited, but it stays in Colors_ and is still
    // saved by Apply.
    BaseFontColor_Button->setEnabled(UseBaseFontColor_CheckBox->isChecked());
    BaseDiffFontColor_Button->setEnabled(UseBaseDiffFontColor_CheckBox->isChecked());
}

// Column 1 can stand for all the result columns, because PreviewColumnResized keeps them equally
// wide. Apply relies on the same rule when it stores the widths.
void TMURWinPrefsGridPane::WriteWidthLabels()
{
    FixedWidth_Label->setText(QString::fromStdString(
        Format(Tr("<PLK>Maks. szerokość kolumn parametrów: %d punktów<ENU>Max. width of parameter columns: %d points"),
               {Preview_Grid->columnWidth(0)})));
    ResultsWidth_Label->setText(QString::fromStdString(
        Format(Tr("<PLK>Maks. szerokość kolumn wyników: %d punktów<ENU>Max. width of result columns: %d points"),
               {Preview_Grid->columnWidth(1)})));
}

// Dragging one result column gives its width to the others: setting column 2 to 90 also sets
// columns 1 and 3 to 90. Each setColumnWidth call makes the header signal again, and the flag
// stops those nested calls from starting another round. Column 0 has its own limit and is not
// spread. The labels are written once, after the widths agree.
void TMURWinPrefsGridPane::PreviewColumnResized(int column, int newWidth)
{
    if (Resizing_)
        return;
    if (column != 0) {
        Resizing_ = true;
        for (int col = 1; col < Model_->columnCount(); ++col)
            if (col != column)
                Preview_Grid->setColumnWidth(col, newWidth);
        Resizing_ = false;
    }
    WriteWidthLabels();
}

// The reference points into Colors_, so an accepted choice shows in the preview at once but does
// not touch the stored preferences until Apply.
void TMURWinPrefsGridPane::ChooseColor(TColor& color)
{
    if (RunColorDialog(color))
        PaintPreview();
}

// Takes the widths from the preview and the flags from the check boxes, because the copies of
// those in Colors_ still hold the values from when the page was built. Only the colours in Colors_
// follow the user's edits, which is why the whole structure is not simply assigned.
void TMURWinPrefsGridPane::Apply()
{
    TMURPrefsGrid& prefs = MURPrefsGrid();
    prefs.FixedMaxWidth = Preview_Grid->columnWidth(0);
    prefs.ResultsMaxWidth = Preview_Grid->columnWidth(1);
    prefs.ResultsCellColor = Colors_.ResultsCellColor;
    prefs.ResultsFontColor = Colors_.ResultsFontColor;
    prefs.FixedCellColor = Colors_.FixedCellColor;
    prefs.FixedFontColor = Colors_.FixedFontColor;
    prefs.EditCellColor = Colors_.EditCellColor;
    prefs.EditFontColor = Colors_.EditFontColor;
    prefs.BaseFontColor = Colors_.BaseFontColor;
    prefs.BaseDiffFontColor = Colors_.BaseDiffFontColor;
    prefs.UseBaseFontColor = UseBaseFontColor_CheckBox->isChecked();
    prefs.UseBaseDiffFontColor = UseBaseDiffFontColor_CheckBox->isChecked();
}

// ---- borders -------------------------------------------------------------------------------

TMURWinPrefsBordersPane::TMURWinPrefsBordersPane(QWidget* parent) : TQORPrefsDetailPane(parent)
{
    setObjectName("MURWinPrefsBordersPane");
    MainGroup_ = NewMainGroup(this, "Borders_GroupBox");
    auto* layout = new QGridLayout(MainGroup_);
    Preview_Label = NewNamed<QLabel>(MainGroup_, "Preview_Label");
    Model_ = new QStandardItemModel(6, 6, this);
    // The cell colours are the stored ones at the time the page is built. Colours being edited on
    // the grid page do not appear here until they have been applied and the dialog is opened
    // again.
    const TMURPrefsGrid& grid = MURPrefsGrid();
    for (int col = 0; col < 6; ++col)
        for (int row = 0; row < 6; ++row) {
            // Every one of the 36 cells gets an item, even those without text. PaintPreview and
            // the alignment below use the items without checking for null, so this loop must cover
            // the full grid.
            SetCell(*Model_, col, row, QString());
            if (col < 2 || row < 2) {
                SetCellColors(*Model_, col, row, grid.FixedCellColor, grid.FixedFontColor);
                Model_->item(row, col)->setTextAlignment(Qt::AlignCenter);
            } else {
                SetCellColors(*Model_, col, row, grid.ResultsCellColor, grid.ResultsFontColor);
            }
        }
    // Takes its arguments as column, row, columns, rows. The span is stored in the top left cell
    // of its area: X at column 2, row 0 covers columns 2 and 3. ApplySpans acts on these values
    // later, once the grid has the model.
    auto span = [this](int col, int row, int cols, int rows, const QString& text) {
        SetCell(*Model_, col, row, text);
        Model_->item(row, col)->setData(QSize(cols, rows), QORGridSpanRole);
    };
    span(0, 0, 2, 2, QString());
    span(2, 0, 2, 1, "X");
    span(4, 0, 2, 1, "Y");
    span(0, 2, 1, 2, "A");
    span(0, 4, 1, 2, "B");
    const char* const top[] = {"X1", "X2", "Y1", "Y2"};
    const char* const left[] = {"A1", "A2", "B1", "B2"};
    // Places the inner headings beside the spanning ones: X1 to Y2 go to row 1, columns 2 to 5,
    // and A1 to B2 to column 1, rows 2 to 5. Each outer heading thus covers two inner ones, and
    // the pairs end at index 3 and 5.
    for (int i = 0; i < 4; ++i) {
        SetCell(*Model_, 2 + i, 1, top[i]);
        SetCell(*Model_, 1, 2 + i, left[i]);
    }
    Preview_Grid = NewPreview(MainGroup_, Model_, 2, 2);
    Preview_Grid->ApplySpans();
    Preview_Grid->setMinimumHeight(6 * 16 + 8);
    layout->addWidget(Preview_Label, 0, 0, 1, 2);
    layout->addWidget(Preview_Grid, 1, 0, 1, 2);

    // Builds one box with two check boxes and a colour button. The widget pointers are passed by
    // reference, so the helper fills in the page's members as well as returning the box.
    auto group = [&](const char* name, QCheckBox*& rows, const char* rowsName, QCheckBox*& cols, const char* colsName,
                     QPushButton*& button, const char* buttonName) {
        auto* box = new QGroupBox(MainGroup_);
        box->setObjectName(name);
        auto* l = new QVBoxLayout(box);
        rows = NewNamed<QCheckBox>(box, rowsName);
        cols = NewNamed<QCheckBox>(box, colsName);
        button = NewNamed<QPushButton>(box, buttonName);
        l->addWidget(rows);
        l->addWidget(cols);
        l->addWidget(button);
        return box;
    };
    Major_GroupBox = group("Major_GroupBox", MajorRows_CheckBox, "MajorRows_CheckBox", MajorCols_CheckBox,
                           "MajorCols_CheckBox", MajorColor_Button, "MajorColor_Button");
    Minor_GroupBox = group("Minor_GroupBox", MinorRows_CheckBox, "MinorRows_CheckBox", MinorCols_CheckBox,
                           "MinorCols_CheckBox", MinorColor_Button, "MinorColor_Button");
    layout->addWidget(Major_GroupBox, 2, 0);
    layout->addWidget(Minor_GroupBox, 2, 1);

    // The check boxes are set before they are connected, so loading does not trigger painting; the
    // one call at the end of the constructor does it, when colours, items and grid are all in
    // place.
    const TMURPrefsBorders& borders = MURPrefsBorders();
    MajorColor_ = borders.MajorColor;
    MinorColor_ = borders.MinorColor;
    MajorRows_CheckBox->setChecked(borders.MajorVisibleInRows);
    MajorCols_CheckBox->setChecked(borders.MajorVisibleInCols);
    MinorRows_CheckBox->setChecked(borders.MinorVisibleInRows);
    MinorCols_CheckBox->setChecked(borders.MinorVisibleInCols);
    for (QCheckBox* box : {MajorRows_CheckBox, MajorCols_CheckBox, MinorRows_CheckBox, MinorCols_CheckBox})
        connect(box, &QCheckBox::toggled, this, [this] { PaintPreview(); });
    connect(MajorColor_Button, &QPushButton::clicked, this, [this] { ChooseColor(MajorColor_); });
    connect(MinorColor_Button, &QPushButton::clicked, this, [this] { ChooseColor(MinorColor_); });
    PaintPreview();
}

std::string TMURWinPrefsBordersPane::GetPageCaption() const { return Tr("<PLK>Krawędzie<ENU>Borders"); }

void TMURWinPrefsBordersPane::SetTexts()
{
    TQORPrefsDetailPane::SetTexts();
    MainGroup_->setTitle(TrQ("<PLK>Krawędzie tabel<ENU>Grid borders"));
    Preview_Label->setText(TrQ("<PLK>Podgląd tabeli<ENU>Grid preview"));
    Major_GroupBox->setTitle(TrQ("<PLK>Krawędzie główne<ENU>Major borders"));
    MajorRows_CheckBox->setText(TrQ("<PLK>&Widoczne w wierszach<ENU>&Visible in rows"));
    MajorCols_CheckBox->setText(TrQ("<PLK>Wi&doczne w kolumnach<ENU>Vi&sible in columns"));
    MajorColor_Button->setText(TrQ("<PLK>K&olor...<ENU>C&olor..."));
    Minor_GroupBox->setTitle(TrQ("<PLK>Krawędzie pomocnicze<ENU>Minor borders"));
    MinorRows_CheckBox->setText(TrQ("<PLK>Widoczne w w&ierszach<ENU>Visible in &rows"));
    MinorCols_CheckBox->setText(TrQ("<PLK>Widoczne w kol&umnach<ENU>Visible in &columns"));
    MinorColor_Button->setText(TrQ("<PLK>Ko&lor...<ENU>Co&lor..."));
}

// Gives each cell a right and a bottom border value: 0 for none, 1 for minor, 2 for major. Major
// borders close the pairs at index 3 and 5, and minor ones apply from index 2 on. With both column
// boxes checked, columns 0 to 5 get 0, 0, 1, 2, 1, 2; with only the minor box they get 0, 0, 1, 1,
// 1, 1.
void TMURWinPrefsBordersPane::PaintPreview()
{
    for (int col = 0; col < 6; ++col)
        for (int row = 0; row < 6; ++row) {
            QStandardItem* item = Model_->item(row, col);
            int right = 0;
            if ((col == 3 || col == 5) && MajorCols_CheckBox->isChecked())
                right = 2;
            else if (col >= 2 && MinorCols_CheckBox->isChecked())
                right = 1;
            int bottom = 0;
            if ((row == 3 || row == 5) && MajorRows_CheckBox->isChecked())
                bottom = 2;
            else if (row >= 2 && MinorRows_CheckBox->isChecked())
                bottom = 1;
            item->setData(right, QORGridRightBorderRole);
            item->setData(bottom, QORGridBottomBorderRole);
        }
    // The minor colour comes first, in the order of the values 1 and 2. After a change of colour
    // alone the item values are the same as before and the model signals nothing, so the viewport
    // is asked to repaint explicitly.
    Preview_Grid->SetBorderColors(ToQColor(MinorColor_), ToQColor(MajorColor_));
    Preview_Grid->viewport()->update();
}

void TMURWinPrefsBordersPane::ChooseColor(TColor& color)
{
    if (RunColorDialog(color))
        PaintPreview();
}

// Writes the two pending colours together with the check boxes. Until this point the choices show
// only in this page's preview.
void TMURWinPrefsBordersPane::Apply()
{
    TMURPrefsBorders& borders = MURPrefsBorders();
    borders.MajorVisibleInRows = MajorRows_CheckBox->isChecked();
    borders.MajorVisibleInCols = MajorCols_CheckBox->isChecked();
    borders.MinorVisibleInRows = MinorRows_CheckBox->isChecked();
    borders.MinorVisibleInCols = MinorCols_CheckBox->isChecked();
    borders.MajorColor = MajorColor_;
    borders.MinorColor = MinorColor_;
}

// ---- statistics ----------------------------------------------------------------------------

TMURWinPrefsStatsPane::TMURWinPrefsStatsPane(QWidget* parent) : TQORPrefsDetailPane(parent)
{
    setObjectName("MURWinPrefsStatsPane");
    MainGroup_ = NewMainGroup(this, "Stats_GroupBox");
    auto* layout = new QGridLayout(MainGroup_);
    ShowPctSign_CheckBox = NewNamed<QCheckBox>(MainGroup_, "ShowPctSign_CheckBox");
    ShowCodesForMeans_CheckBox = NewNamed<QCheckBox>(MainGroup_, "ShowCodesForMeans_CheckBox");
    BaseDiff_CheckBox = NewNamed<QCheckBox>(MainGroup_, "BaseDiff_CheckBox");
    SigLevel_Label = NewNamed<QLabel>(MainGroup_, "SigLevel_Label");
    SigLevel_Edit = NewNamed<QLineEdit>(MainGroup_, "SigLevel_Edit");
    // Makes the access key in the label's text move the focus to the edit field, which has no text
    // of its own to carry one. The two decimal places labels below do the same for theirs.
    SigLevel_Label->setBuddy(SigLevel_Edit);
    DecPlaces_GroupBox = new QGroupBox(MainGroup_);
    DecPlaces_GroupBox->setObjectName("DecPlaces_GroupBox");
    auto* dec = new QGridLayout(DecPlaces_GroupBox);
    DecPlacesPct_Label = NewNamed<QLabel>(DecPlaces_GroupBox, "DecPlacesPct_Label");
    DecPlacesPct_Edit = NewNamed<QLineEdit>(DecPlaces_GroupBox, "DecPlacesPct_Edit");
    DecPlacesPct_Label->setBuddy(DecPlacesPct_Edit);
    DecPlacesMeans_Label = NewNamed<QLabel>(DecPlaces_GroupBox, "DecPlacesMeans_Label");
    DecPlacesMeans_Edit = NewNamed<QLineEdit>(DecPlaces_GroupBox, "DecPlacesMeans_Edit");
    DecPlacesMeans_Label->setBuddy(DecPlacesMeans_Edit);
    dec->addWidget(DecPlacesPct_Label, 0, 0);
    dec->addWidget(DecPlacesPct_Edit, 0, 1);
    dec->addWidget(DecPlacesMeans_Label, 1, 0);
    dec->addWidget(DecPlacesMeans_Edit, 1, 1);
    layout->addWidget(ShowPctSign_CheckBox, 0, 0, 1, 2);
    layout->addWidget(ShowCodesForMeans_CheckBox, 1, 0, 1, 2);
    layout->addWidget(BaseDiff_CheckBox, 2, 0, 1, 2);
    layout->addWidget(SigLevel_Label, 3, 0);
    layout->addWidget(SigLevel_Edit, 3, 1);
    layout->addWidget(DecPlaces_GroupBox, 4, 0, 1, 2);

    // The controls hold the pending values themselves, so this page needs no copy of the
    // preferences, and Apply reads straight from the controls.
    const TMURPrefsStats& prefs = MURPrefsStats();
    ShowPctSign_CheckBox->setChecked(prefs.ShowPctSign);
    ShowCodesForMeans_CheckBox->setChecked(prefs.ShowCodesForMeans);
    BaseDiff_CheckBox->setChecked(prefs.BaseDiff);
    SigLevel_Edit->setText(QString::fromStdString(FormatSettingsNumber(prefs.SigLevel)));
    DecPlacesPct_Edit->setText(QString::number(prefs.DecPlacesPct));
    DecPlacesMeans_Edit->setText(QString::number(prefs.DecPlacesMeans));
}

std::string TMURWinPrefsStatsPane::GetPageCaption() const { return Tr("<PLK>Statystyki<ENU>Statistics"); }

void TMURWinPrefsStatsPane::SetTexts()
{
    TQORPrefsDetailPane::SetTexts();
    MainGroup_->setTitle(TrQ("<PLK>Statystyki<ENU>Statistics"));
    ShowPctSign_CheckBox->setText(TrQ("<PLK>&Pokazuj znak %<ENU>&Show % sign"));
    ShowCodesForMeans_CheckBox->setText(TrQ("<PLK>Pokazuj k&ody odpowiedzi przy średnich<ENU>Show response co&des "
                                            "with means"));
    BaseDiff_CheckBox->setText(TrQ("<PLK>Ukryj &bazę, gdy nie ma braków danych<ENU>Hide &base when no missing data"));
    SigLevel_Label->setText(TrQ("<PLK>Domyślny poziom &istotności<ENU>Default signi&ficance level"));
    DecPlaces_GroupBox->setTitle(TrQ("<PLK>Miejsca dziesiętne<ENU>Decimal places"));
    DecPlacesPct_Label->setText(TrQ("<PLK>P&rocenty<ENU>Pe&rcents"));
    DecPlacesMeans_Label->setText(TrQ("<PLK>Śr&ednie<ENU>&Means"));
}

void TMURWinPrefsStatsPane::Apply()
{
    TMURPrefsStats& prefs = MURPrefsStats();
    prefs.ShowPctSign = ShowPctSign_CheckBox->isChecked();
    prefs.ShowCodesForMeans = ShowCodesForMeans_CheckBox->isChecked();
    prefs.BaseDiff = BaseDiff_CheckBox->isChecked();
    // The stored level is the starting value handed to the parser, and whatever results passes
    // through LimitSigLevel before it is stored, so typed text never goes into the preferences
    // directly.
    double level = prefs.SigLevel;
    ParseSettingsNumber(SigLevel_Edit->text().toStdString(), level);
    prefs.SigLevel = LimitSigLevel(level);
    // Decimal places are kept within 0 to 3 whatever was typed: an entry read as 7 is stored as 3,
    // and one read as -1 as 0. The current setting is passed along to the reader of each field.
    prefs.DecPlacesPct = std::clamp(ReadEditInt(DecPlacesPct_Edit, prefs.DecPlacesPct), 0, 3);
    prefs.DecPlacesMeans = std::clamp(ReadEditInt(DecPlacesMeans_Edit, prefs.DecPlacesMeans), 0, 3);
}

// ---- extensions ----------------------------------------------------------------------------

TQORPrefsExtensionsPane::TQORPrefsExtensionsPane(QWidget* parent) : TQORPrefsDetailPane(parent)
{
    setObjectName("QORPrefsExtensionsPane");
    MainGroup_ = NewMainGroup(this, "Ext_GroupBox");
    auto* layout = new QGridLayout(MainGroup_);
    Ext_Label = NewNamed<QLabel>(MainGroup_, "Ext_Label");
    Ext_CheckListBox = new QListWidget(MainGroup_);
    Ext_CheckListBox->setObjectName("Ext_CheckListBox");
    Ext_Label->setBuddy(Ext_CheckListBox);
    Register_Button = NewNamed<QPushButton>(MainGroup_, "Register_Button");
    Unregister_Button = NewNamed<QPushButton>(MainGroup_, "Unregister_Button");
    RegisterAll_Button = NewNamed<QPushButton>(MainGroup_, "RegisterAll_Button");
    UnregisterAll_Button = NewNamed<QPushButton>(MainGroup_, "UnregisterAll_Button");
    layout->addWidget(Ext_Label, 0, 0, 1, 2);
    layout->addWidget(Ext_CheckListBox, 1, 0, 4, 1);
    layout->addWidget(Register_Button, 1, 1);
    layout->addWidget(Unregister_Button, 2, 1);
    layout->addWidget(RegisterAll_Button, 3, 1);
    layout->addWidget(UnregisterAll_Button, 4, 1);
    connect(Register_Button, &QPushButton::clicked, this, [this] { Register(false); });
    connect(RegisterAll_Button, &QPushButton::clicked, this, [this] { Register(true); });
    connect(Unregister_Button, &QPushButton::clicked, this, [this] { Unregister(false); });
    connect(UnregisterAll_Button, &QPushButton::clicked, this, [this] { Unregister(true); });
    // The extensions come from the application object, which gives just .wsv in this program. If
    // the application is not of the GUI kind, the list stays empty and the buttons have nothing to
    // work on.
    if (auto* app = dynamic_cast<TQORAppGUI*>(GetApp()))
        Extensions_ = app->GetFileExtensions();
    FillList();
}

std::string TQORPrefsExtensionsPane::GetPageCaption() const { return Tr("<PLK>Rozszerzenia<ENU>Extensions"); }

void TQORPrefsExtensionsPane::SetTexts()
{
    TQORPrefsDetailPane::SetTexts();
    MainGroup_->setTitle(TrQ("<PLK>Rejestracja rozszerzeń dla programu<ENU>Extension registration for program"));
    Ext_Label->setText(TrQ("<PLK>Zarejestruj następujące &rozszerzenia plików:<ENU>Register the following file "
                           "e&xtensions:"));
    Register_Button->setText(TrQ("<PLK>&Zarejestruj<ENU>&Register"));
    Unregister_Button->setText(TrQ("<PLK>&Wyrejestruj<ENU>&Unregister"));
    RegisterAll_Button->setText(TrQ("<PLK>Zarejestruj wszys&tkie<ENU>Register &all"));
    UnregisterAll_Button->setText(TrQ("<PLK>Wyrejestruj w&szystkie<ENU>Unregister a&ll"));
}

// Adds one row per extension in the order of Extensions_, which Chosen relies on to match rows by
// index. The command returned for the file type, if there is one, is shown in brackets after the
// extension. Refilling clears all check marks.
void TQORPrefsExtensionsPane::FillList()
{
    Ext_CheckListBox->clear();
    for (const std::string& ext : Extensions_) {
        std::string text = ext;
        const std::string command = GetFileTypeCommand(ext);
        if (!command.empty())
            text += " (" + command + ")";
        auto* item = new QListWidgetItem(QString::fromStdString(text), Ext_CheckListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Setting a state is what makes the check box appear; the flag alone only allows the user
        // to change it.
        item->setCheckState(Qt::Unchecked);
    }
}

// Takes the extension from Extensions_ by row number, because a row's text may also contain the
// command. The second loop condition keeps the index inside the list widget as well.
std::vector<std::string> TQORPrefsExtensionsPane::Chosen(bool all) const
{
    std::vector<std::string> chosen;
    for (int i = 0; i < static_cast<int>(Extensions_.size()) && i < Ext_CheckListBox->count(); ++i)
        if (all || Ext_CheckListBox->item(i)->checkState() == Qt::Checked)
            chosen.push_back(Extensions_[static_cast<size_t>(i)]);
    return chosen;
}

// Takes effect when the button is pressed, so cancelling the dialog does not undo it. The type
// name is the extension with a prefix: .wsv gives QOR.wsv. The list is filled again afterwards to
// show the commands as they now stand, which also clears the check marks.
void TQORPrefsExtensionsPane::Register(bool all)
{
    const std::string program = GetProgramPath();
    const std::string product = GetApp() ? Tr(GetApp()->GetInfo(QORInfo_ProductName)) : std::string();
    for (const std::string& ext : Chosen(all))
        RegisterFileType(ext, "QOR" + ext, product, program, "");
    FillList();
}

// Passes the program's path along with each extension, the same path that Register uses. As there,
// the change is immediate and the list is refilled to show the outcome.
void TQORPrefsExtensionsPane::Unregister(bool all)
{
    const std::string program = GetProgramPath();
    for (const std::string& ext : Chosen(all))
        UnregisterFileType(ext, program);
    FillList();
}

// ---- the application's dialog --------------------------------------------------------------

TMURPrefsDialogForm::TMURPrefsDialogForm(QWidget* owner, TMURSurvey* survey)
    : TQORPrefsDialogForm(owner), Survey_(survey)
{
    setObjectName("MURPrefsDialogForm");
}

// Builds the pages here rather than in the constructor, after the base form's own creation step.
// They start without a parent and are handed to MasterPane, each after its own FormCreate. Only
// the language page gets the survey, which may be null. The remembered page index refers to
// positions among these pages, so the order matters to it.
void TMURPrefsDialogForm::FormCreate()
{
    TQORPrefsDialogForm::FormCreate();
    TQORPrefsDetailPane* pages[] = {
        new TMURPrefsLangPane(nullptr, Survey_), new TMURPrefsSurveyPane(nullptr), new TMURWinPrefsGridPane(nullptr),
        new TMURWinPrefsBordersPane(nullptr),    new TMURWinPrefsStatsPane(nullptr), new TQORPrefsExtensionsPane(nullptr),
    };
    for (TQORPrefsDetailPane* page : pages) {
        page->FormCreate();
        MasterPane->AddDetail(page);
    }
}
