/*
 * Builds the panes in layers: a name row bound to the edited object, then a header with the wizard
 * hint, then two pages with the add/delete and clear buttons between them. Constructors only
 * create widgets; the PaneCreate chain, run afterwards, reads the parameter, and the first show
 * fills the lists and places the controls. Focus decides which page the middle button works for,
 * and idle processing keeps the buttons up to date. TMURExpandedNodes separately carries the
 * expansion of module nodes across a rebuild of a tree.
 */
#include "panes/pane_frames.h"

#include "datakit/question_tree.h"
#include "datakit/survey_info.h"
#include "framework/delphi.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/gui/controls.h"
#include "panes/last_layouts.h"
#include "parameters/app_survey.h"
#include "parameters/params.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The width of the central panel between the two pages.
constexpr int CentralPanelWidth = 76;

// The container itself counts, which isAncestorOf alone would not report. A null widget, as when
// the application loses focus, lies within nothing.
bool Within(const QWidget* widget, const QWidget* container)
{
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Read/write object pane

TMURRWObjectPanel_Frame::TMURRWObjectPanel_Frame(QWidget* owner, TMURRWObject& object)
    : TQORPaneForm(owner), Object_(object)
{
    setObjectName("MURRWObjectPanel_Frame");
    PaneLayout = new QVBoxLayout(this);
    PaneLayout->setContentsMargins(0, 0, 0, 0);
    PaneLayout->setSpacing(0);

    NamePanel = new QFrame(this);
    NamePanel->setObjectName("NamePanel");
    auto* nameOuter = new QVBoxLayout(NamePanel);
    nameOuter->setContentsMargins(4, 4, 4, 0);
    nameOuter->setSpacing(4);
    auto* nameRow = new QHBoxLayout;
    NameLabel = new QLabel(NamePanel);
    NameLabel->setObjectName("NameLabel");
    NameEdit = new QLineEdit(NamePanel);
    NameEdit->setObjectName("NameEdit");
    NameLabel->setBuddy(NameEdit);
    nameRow->addWidget(NameLabel);
    nameRow->addWidget(NameEdit, 1);
    nameOuter->addLayout(nameRow);
    NameBevel = new QFrame(NamePanel);
    NameBevel->setObjectName("NameBevel");
    NameBevel->setFrameShape(QFrame::HLine);
    NameBevel->setFrameShadow(QFrame::Sunken);
    nameOuter->addWidget(NameBevel);
    // Stays hidden until LoadFromObject meets an object with an editable name, so other objects
    // show no name row.
    NamePanel->setVisible(false);
    PaneLayout->addWidget(NamePanel);
}

void TMURRWObjectPanel_Frame::PaneCreate() {}

void TMURRWObjectPanel_Frame::SetTexts()
{
    TQORPaneForm::SetTexts();
    NameLabel->setText(Q(Tr("<PLK>&Nazwa<ENU>&Name")));
}

void TMURRWObjectPanel_Frame::ArrangeControls() {}

// A blank name is not written, so the object keeps the one it had: "  Base " is stored as "Base",
// while "   " changes nothing.
void TMURRWObjectPanel_Frame::SaveToObject()
{
    if (!Object_.HasEditableName())
        return;
    const std::string name = Trim(NameEdit->text().toStdString());
    if (!name.empty())
        Object_.SetName(name);
}

bool TMURRWObjectPanel_Frame::CanAccept() { return true; }

bool TMURRWObjectPanel_Frame::CanCancel() { return true; }

// Stricter than accepting: an empty object may be accepted but not saved. CanAccept is virtual, so
// a pane that tightens it tightens saving too.
bool TMURRWObjectPanel_Frame::CanSave() { return CanAccept() && !Object_.IsEmpty(); }

// The panel is only ever turned on here. The object's name replaces whatever stands in the edit,
// so unsaved typing is lost on a reload.
void TMURRWObjectPanel_Frame::LoadFromObject()
{
    if (!Object_.HasEditableName())
        return;
    NamePanel->setVisible(true);
    NameEdit->setText(Q(Object_.GetName()));
}

bool TMURRWObjectPanel_Frame::CanClose() { return true; }

// The result is ignored at this level; a pane that treats Cancel differently from OK overrides
// this method, others need only CanClose.
bool TMURRWObjectPanel_Frame::CanCloseWithResult(int result)
{
    (void)result;
    return CanClose();
}

void TMURRWObjectPanel_Frame::SetModified() { Object_.Modified = true; }

// Runs PaneShow once in the pane's life, whether the first call comes from showEvent or from a
// direct caller. The flag is set before the call, so a show event raised during PaneShow does not
// start it again.
void TMURRWObjectPanel_Frame::EnsureShown()
{
    if (ShowDone_)
        return;
    ShowDone_ = true;
    PaneShow();
}

void TMURRWObjectPanel_Frame::PaneShow() { ArrangeControls(); }

void TMURRWObjectPanel_Frame::showEvent(QShowEvent* event)
{
    TQORPaneForm::showEvent(event);
    EnsureShown();
}

// Can run before the first show, so an override of ArrangeControls must not count on what PaneShow
// prepares.
void TMURRWObjectPanel_Frame::resizeEvent(QResizeEvent* event)
{
    TQORPaneForm::resizeEvent(event);
    ArrangeControls();
}

// ---------------------------------------------------------------------------------------
// Parameter pane

TMURParPanel_Frame::TMURParPanel_Frame(QWidget* owner, TMURRWObject& object) : TMURRWObjectPanel_Frame(owner, object)
{
    setObjectName("MURParPanel_Frame");
    WizHeaderPanel = new QFrame(this);
    WizHeaderPanel->setObjectName("WizHeaderPanel");
    auto* headerLayout = new QVBoxLayout(WizHeaderPanel);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    WizHeaderInnerPanel = new QFrame(WizHeaderPanel);
    WizHeaderInnerPanel->setObjectName("WizHeaderInnerPanel");
    WizHeaderInnerPanel->setAutoFillBackground(true);
    WizHeaderInnerPanel->setBackgroundRole(QPalette::Button);
    auto* innerLayout = new QVBoxLayout(WizHeaderInnerPanel);
    innerLayout->setContentsMargins(6, 6, 6, 6);
    WizHeaderLabel = new QLabel(WizHeaderInnerPanel);
    WizHeaderLabel->setObjectName("WizHeaderLabel");
    WizHeaderLabel->setWordWrap(true);
    // Plain text keeps a hint that happens to contain markup from being rendered as rich text.
    WizHeaderLabel->setTextFormat(Qt::PlainText);
    WizHeaderLabel->setForegroundRole(QPalette::ButtonText);
    innerLayout->addWidget(WizHeaderLabel);
    headerLayout->addWidget(WizHeaderInnerPanel);
    WizHeaderBevel = new QFrame(WizHeaderPanel);
    WizHeaderBevel->setObjectName("WizHeaderBevel");
    WizHeaderBevel->setFrameShape(QFrame::HLine);
    WizHeaderBevel->setFrameShadow(QFrame::Sunken);
    headerLayout->addWidget(WizHeaderBevel);
    // The order of adding is the order on screen: the header goes below the name row, and what
    // derived panes add goes below the header.
    PaneLayout->addWidget(WizHeaderPanel);
}

// The hint is read once, at creation; a hint that changes later does not reach the label. An empty
// hint hides the whole header with its bevel, leaving no gap.
void TMURParPanel_Frame::PaneCreate()
{
    TMURRWObjectPanel_Frame::PaneCreate();
    const std::string hint = GetPar().GetWizardHint();
    WizHeaderPanel->setVisible(!hint.empty());
    WizHeaderLabel->setText(Q(hint));
}

void TMURParPanel_Frame::ArrangeControls() { TMURRWObjectPanel_Frame::ArrangeControls(); }

void TMURParPanel_Frame::ClearSelection() {}
void TMURParPanel_Frame::DeleteSelected() {}
void TMURParPanel_Frame::FillAvailable() {}
void TMURParPanel_Frame::AddSelected() {}
void TMURParPanel_Frame::SaveLastLayout() {}
void TMURParPanel_Frame::RestoreLastLayout() {}

// The cast is unchecked, so a pane of this class may only be constructed for an object that is a
// TMURPar.
TMURPar& TMURParPanel_Frame::GetPar() const { return static_cast<TMURPar&>(Object()); }

// With ask set, every answer but Yes keeps the choice. Without it the selection goes at once, for
// callers that have already decided. The clearing itself is left to the pane's ClearSelection.
void TMURParPanel_Frame::ClearChoice(bool ask)
{
    if (ask && AskYesNo("<PLK>Usunąć dotychczasowy wybór?<ENU>Clear current choice?") != QORIdYes)
        return;
    ClearSelection();
}

// The layout is looked up by the pane's actual class, the parameter's class and the survey
// identifier. Without a survey or its info the identifier is empty, so such parameters are looked
// up under the same empty identifier.
TMURLastParDlgLayout& TMURParPanel_Frame::GetLastLayout() const
{
    const TMUBSurvey* survey = GetPar().Survey();
    const std::string id = survey && survey->Info() ? survey->Info()->ID : std::string();
    return MURGetLastLayout(PaneClassType(), GetPar().ClassType(), id);
}

// ---------------------------------------------------------------------------------------
// Parameter pane with the Available and Selected pages

TMURParPanelWithTabs_Frame::TMURParPanelWithTabs_Frame(QWidget* owner, TMURRWObject& object)
    : TMURParPanel_Frame(owner, object)
{
    setObjectName("MURParPanelWithTabs_Frame");
    Main_Panel = new QFrame(this);
    Main_Panel->setObjectName("Main_Panel");
    // No layout manages the children of this panel, so its resizes are watched to place them by
    // hand. The button panel below is watched for the same reason.
    Main_Panel->installEventFilter(this);
    PaneLayout->addWidget(Main_Panel, 1);

    // Makes a tab control with a single sheet and hands both back through the reference
    // parameters. The tab caption stays empty until SetTexts, which addresses it as tab 0.
    auto page = [this](const char* controlName, const char* sheetName, QTabWidget*& control,
                       QWidget*& sheet) {
        control = new QTabWidget(Main_Panel);
        control->setObjectName(controlName);
        sheet = new QWidget(control);
        sheet->setObjectName(sheetName);
        control->addTab(sheet, QString());
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(2);
        return layout;
    };
    AvailableLayout = page("Available_PageControl", "Available_TabSheet", Available_PageControl, Available_TabSheet);
    SelectedLayout = page("Selected_PageControl", "Selected_TabSheet", Selected_PageControl, Selected_TabSheet);

    AvailablePanel = new QFrame(Available_TabSheet);
    AvailablePanel->setObjectName("AvailablePanel");
    auto* bar = new QHBoxLayout(AvailablePanel);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    SearchToolButton = new QToolButton(AvailablePanel);
    SearchToolButton->setObjectName("SearchToolButton");
    SearchToolButton->setCheckable(true);
    SearchComboBox = new QComboBox(AvailablePanel);
    SearchComboBox->setObjectName("SearchComboBox");
    SearchComboBox->setEditable(true);
    // Enter in the edit must not add the typed text to the drop-down list.
    SearchComboBox->setInsertPolicy(QComboBox::NoInsert);
    FoldersToolButton = new QToolButton(AvailablePanel);
    FoldersToolButton->setObjectName("FoldersToolButton");
    FoldersToolButton->setCheckable(true);
    FoldersToolButton->setIcon(QORThemeIcon(this, "folder-open", QStyle::SP_DirOpenIcon));
    bar->addWidget(SearchToolButton);
    bar->addWidget(SearchComboBox, 1);
    bar->addWidget(FoldersToolButton);
    AvailablePanel->setVisible(false);
    AvailableLayout->addWidget(AvailablePanel);

    ParSearchAction = new QAction(this);
    ParSearchAction->setObjectName("ParSearchAction");
    ParSearchAction->setCheckable(true);
    ParSearchAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // The shortcut works only while the focus is in the pane or one of its children, which is also
    // why the action is added to the pane itself.
    ParSearchAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ParSearchAction->setIcon(QORThemeIcon(this, "edit-find", QStyle::SP_FileDialogContentsView));
    addAction(ParSearchAction);
    SearchToolButton->setDefaultAction(ParSearchAction);
    SearchToolButton->setToolButtonStyle(Qt::ToolButtonIconOnly);

    AddDelClearButtons_Panel = new QFrame(Main_Panel);
    AddDelClearButtons_Panel->setObjectName("AddDelClearButtons_Panel");
    AddDelClearButtons_Panel->installEventFilter(this);
    AddDel_Button = new QPushButton(AddDelClearButtons_Panel);
    AddDel_Button->setObjectName("AddDel_Button");
    // In a dialog an auto-default button would take over Enter as soon as it got the focus.
    AddDel_Button->setAutoDefault(false);
    // The size set here is final, since ArrangeControls only moves the buttons and computes their
    // places from it.
    AddDel_Button->resize(68, 25);
    Clear_Button = new QPushButton(AddDelClearButtons_Panel);
    Clear_Button->setObjectName("Clear_Button");
    Clear_Button->setAutoDefault(false);
    Clear_Button->resize(68, 25);

    // Clicking may move the focus to the button, which lies in neither page, so
    // SelectedSideActive_ still tells the side the user came from.
    connect(AddDel_Button, &QPushButton::clicked, this, [this] {
        if (SelectedSideActive_)
            DeleteSelected();
        else
            AddSelected();
    });
    connect(Clear_Button, &QPushButton::clicked, this, [this] { ClearChoice(true); });
    // Qt unchecks a checked action before it triggers it: the action is checked again, since
    // only a blank search text turns the search off.
    connect(ParSearchAction, &QAction::triggered, this, [this] {
        ParSearchAction->setChecked(true);
        SearchComboBox->setFocus(Qt::ShortcutFocusReason);
        RefreshAvailable();
    });
    connect(SearchComboBox, &QComboBox::editTextChanged, this, [this] { SearchTextChanged(); });
    connect(FoldersToolButton, &QToolButton::clicked, this, [this] { RefreshAvailable(); });
}

// Search is enabled only for a TMURSurvey with ExtendedFeatures; a missing survey or one of
// another type gives null from the cast and disables it. The focus connection is kept because the
// destructor has to break it by hand.
void TMURParPanelWithTabs_Frame::PaneCreate()
{
    TMURParPanel_Frame::PaneCreate();
    const auto* survey = dynamic_cast<const TMURSurvey*>(GetPar().Survey());
    ParSearchAction->setEnabled(survey && survey->ExtendedFeatures);
    FocusConnection_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

// The widgets freed after this destructor move the focus: the pane is no longer there to hear it.
TMURParPanelWithTabs_Frame::~TMURParPanelWithTabs_Frame() { disconnect(FocusConnection_); }

void TMURParPanelWithTabs_Frame::SetTexts()
{
    TMURParPanel_Frame::SetTexts();
    Available_PageControl->setTabText(0, Q(Tr("<PLK>Dostępne<ENU>Available")));
    Selected_PageControl->setTabText(0, Q(Tr("<PLK>Wybrane<ENU>Selected")));
    ParSearchAction->setToolTip(Q(Tr("<PLK>Wyszukaj<ENU>Search")));
    FoldersToolButton->setToolTip(Q(Tr("<PLK>Filtruj zawartość folderów<ENU>Filter folder contents")));
    AddDel_Button->setText(Q(Tr("<PLK>Dodaj >&><ENU>Add >&>")));
    Clear_Button->setText(Q(Tr("<PLK>&Wyczyść<ENU>&Clear")));
}

// A panel 676 wide and 400 high gives pages of (676 - 76) / 2 = 300, at 0 and 376. With buttons 25
// high around the middle at 200, the upper one stands at 200 - 31 = 169 and the lower at 200 + 6 =
// 206, 12 pixels apart. An odd width leaves one pixel unused at the right. Resizing the button
// panel can re-enter this method through the event filter; the nested call sets the same sizes, so
// it ends there.
void TMURParPanelWithTabs_Frame::ArrangeControls()
{
    TMURParPanel_Frame::ArrangeControls();
    const int height = Main_Panel->height();
    const int pageWidth = (Main_Panel->width() - CentralPanelWidth) / 2;
    Available_PageControl->setGeometry(0, 0, pageWidth, height);
    AddDelClearButtons_Panel->setGeometry(pageWidth, 0, CentralPanelWidth, height);
    Selected_PageControl->setGeometry(pageWidth + CentralPanelWidth, 0, pageWidth, height);

    const int middle = AddDelClearButtons_Panel->height() / 2;
    const int button = AddDel_Button->height();
    const int left = (AddDelClearButtons_Panel->width() - AddDel_Button->width()) / 2;
    AddDel_Button->move(left, middle - static_cast<int>(std::lround(1.25 * button)));
    Clear_Button->move((AddDelClearButtons_Panel->width() - Clear_Button->width()) / 2,
                       middle + static_cast<int>(std::lround(0.25 * button)));
}

// The inverse of the width computed in ArrangeControls: pages of 200 need 2 * 200 + 76 = 476. Both
// have to change together.
void TMURParPanelWithTabs_Frame::SetMinimumPageWidth(int width)
{
    Main_Panel->setMinimumWidth(2 * width + CentralPanelWidth);
}

// Only reacts to the resize and passes the event on, so the watched panels still handle it
// themselves.
bool TMURParPanelWithTabs_Frame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == Main_Panel || watched == AddDelClearButtons_Panel))
        ArrangeControls();
    return TMURParPanel_Frame::eventFilter(watched, event);
}

// The list is filled at the first show and not in the constructor, where a virtual call would not
// reach the derived pane's FillAvailable. It is filled before the controls are arranged.
void TMURParPanelWithTabs_Frame::PaneShow()
{
    FillAvailable();
    TMURParPanel_Frame::PaneShow();
}

void TMURParPanelWithTabs_Frame::ApplicationEventsIdle()
{
    TMURParPanel_Frame::ApplicationEventsIdle();
    UpdateButtons();
}

bool TMURParPanelWithTabs_Frame::CanAdd() { return true; }
bool TMURParPanelWithTabs_Frame::CanClear() { return true; }
bool TMURParPanelWithTabs_Frame::CanDelete() { return true; }
void TMURParPanelWithTabs_Frame::RefreshAvailable() {}

// Caption and enabling follow the same flag as the click handler, so the button does what it says.
// SetTexts writes the Add caption whatever the side; the next idle pass corrects it. The ampersand
// makes the following < or > the button's mnemonic.
void TMURParPanelWithTabs_Frame::UpdateButtons()
{
    if (SelectedSideActive_) {
        AddDel_Button->setText(Q(Tr("<PLK>&<< Usuń<ENU>&<< Delete")));
        AddDel_Button->setEnabled(CanDelete());
    } else {
        AddDel_Button->setText(Q(Tr("<PLK>Dodaj >&><ENU>Add >&>")));
        AddDel_Button->setEnabled(CanAdd());
    }
    Clear_Button->setEnabled(CanClear());
}

// Empty means no filter: either the search is off, whatever the box holds, or its text is blank.
std::string TMURParPanelWithTabs_Frame::GetSearchText() const
{
    if (!ParSearchAction->isChecked())
        return {};
    return Trim(SearchComboBox->currentText().toStdString());
}

// A focus outside both pages, or none at all, leaves the side as it was. Resetting it here would
// make the middle button switch its meaning as it is clicked.
void TMURParPanelWithTabs_Frame::FocusChanged(QWidget* now)
{
    if (Within(now, Selected_PageControl))
        SelectedSideActive_ = true;
    else if (Within(now, Available_PageControl))
        SelectedSideActive_ = false;
}

// Keeps the action checked exactly while there is text: typing "a" turns the search on, deleting
// down to blanks turns it off. setChecked does not emit triggered, so the handler that moves the
// focus and refreshes is not run as well. The refresh comes last because GetSearchText depends on
// the checked state. Text set during creation is ignored.
void TMURParPanelWithTabs_Frame::SearchTextChanged()
{
    if (IsCreating())
        return;
    const bool blank = Trim(SearchComboBox->currentText().toStdString()).empty();
    if (ParSearchAction->isChecked() && blank)
        ParSearchAction->setChecked(false);
    else if (!ParSearchAction->isChecked() && !blank)
        ParSearchAction->setChecked(true);
    RefreshAvailable();
}

// ---------------------------------------------------------------------------------------
// Expanded module nodes

void TMURExpandedNodes::SaveExpandedModules(const QTreeWidget* tree)
{
    // Expanding nodes during a restore emits tree signals; a save started from them would clear
    // the list the restore is walking through.
    if (Restoring || !tree)
        return;
    Modules.clear();
    // The iterator wants a non-const tree, though it is only read here. A module without children
    // is recorded as expanded, so it opens once a later fill gives it some, for example after a
    // filter is lifted.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        if (auto* module = dynamic_cast<TMUZModule*>(ItemObject(*it)))
            Modules.emplace_back(module, (*it)->isExpanded() || (*it)->childCount() == 0);
}

void TMURExpandedNodes::RestoreExpandedModules(QTreeWidget* tree)
{
    // With nothing saved yet the tree keeps the expansion it was built with.
    if (Modules.empty() || !tree)
        return;
    // Resets the flag on every way out, an exception included; left set, it would block all later
    // saves.
    struct TRestoring {
        bool& Flag;
        explicit TRestoring(bool& flag) : Flag(flag) { Flag = true; }
        ~TRestoring() { Flag = false; }
    } restoring(Restoring);
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        auto* module = dynamic_cast<TMUZModule*>(ItemObject(*it));
        if (!module)
            continue;
        // Modules are matched by address, so the rebuilt tree must show the same module objects.
        // One that was not recorded keeps its present state.
        for (const auto& [kept, expanded] : Modules) {
            if (kept == module) {
                (*it)->setExpanded(expanded);
                break;
            }
        }
    }
}
