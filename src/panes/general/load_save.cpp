/*
 * Shows the definitions of one file in a list, previews the current one, and loads from or saves
 * into that file. Execute builds the dialog, whose DialogCreate makes the pane; the pane reads the
 * file into File_, and the list nodes hold pointers to File_'s elements. List edits change those
 * elements in memory and set Modified_; WriteFile puts them on disk and clears it. The dialog
 * closes through done, which asks the pane's CanClose, and there the save and the question about
 * pending edits take place. A non-empty ReadError_ blocks list edits and saving, so a partly read
 * file is not overwritten.
 */
#include "panes/general/load_save.h"

#include "datakit/datakit_messages.h"
#include "deflang/streams.h"
#include "framework/chart.h"
#include "framework/delphi.h"
#include "framework/dialogs.h"
#include "framework/files.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/gui/app_gui_form.h"
#include "framework/gui/chart_view.h"
#include "framework/gui/controls.h"
#include "panes/view_sinks.h"
#include "parameters/chart_template.h"
#include "parameters/params.h"
#include "parameters/rw_object_files.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>

namespace {

// fromStdString reads the bytes as UTF-8, and toStdString writes UTF-8 on the way back, so Polish
// letters in names and paths survive the round trip through the widgets.
QString Q(const std::string& s) { return QString::fromStdString(s); }

namespace fs = std::filesystem;

// The sample values of every preview series.
constexpr double SampleValues[] = {3, 5, 2, 6, 4};

} // namespace

// ---------------------------------------------------------------------------------------
// Error list

TMURErrorListDialog_Form::TMURErrorListDialog_Form(QWidget* owner, const TQORMsgList& messages, TQORMsgKinds kinds)
    : TQORDialogForm(owner), Messages_(messages), Kinds_(std::move(kinds))
{
    // Messages_ is kept as a reference, so the list given by the caller has to outlive the dialog.
    setObjectName("MURErrorListDialog_Form");
    auto* layout = new QVBoxLayout(MainPanel);
    ErrorList_Label = new QLabel(MainPanel);
    ErrorList_Label->setObjectName("ErrorList_Label");
    ErrorList_Memo = new QPlainTextEdit(MainPanel);
    ErrorList_Memo->setObjectName("ErrorList_Memo");
    ErrorList_Memo->setReadOnly(true);
    ErrorList_Label->setBuddy(ErrorList_Memo);
    layout->addWidget(ErrorList_Label);
    layout->addWidget(ErrorList_Memo, 1);
    // Hidden through its action: the button follows the action's state.
    CancelAction->setVisible(false);
    SetHelpKeyword("ErrorListDialog");
    // The memo is filled once, here: messages added to the list later do not show up in an open
    // dialog.
    ErrorList_Memo->setPlainText(Q(ListedText(Messages_, Kinds_)));
    resize(520, 320);
}

std::string TMURErrorListDialog_Form::ListedText(const TQORMsgList& messages, const TQORMsgKinds& kinds)
{
    std::string text;
    // A line break is put in only once text holds something, so "a" and "b" with a message of
    // another kind between them give "a\nb", with no blank line and no trailing break. The result
    // is empty when no message is of the kinds.
    for (int i = 0; i < messages.Count(); ++i)
        if (const TQORMsg* msg = messages.GetMsg(i); msg->IsOfKind(kinds))
            text += (text.empty() ? "" : "\n") + msg->GetText();
    return text;
}

std::string TMURErrorListDialog_Form::Caption()
{
    return Tr("<PLK>Wczytywanie parametru/raportu: błędy i ostrzeżenia<ENU>Parameter/report read: errors and warnings");
}

void TMURErrorListDialog_Form::SetTexts()
{
    TQORDialogForm::SetTexts();
    setWindowTitle(Q(Caption()));
    // The "&" marks the accelerator key; it leads to the memo through the buddy set in the
    // constructor.
    ErrorList_Label->setText(Q(Tr("<PLK>&Lista błędów, ostrzeżeń<ENU>&Errors and warnings list")));
}

// ---------------------------------------------------------------------------------------
// Load/save pane

TMURRWObjectLoadSavePanel_Frame* TMURRWObjectLoadSavePanel_Frame::Create(QWidget* owner, int mode, int kind,
                                                                         TMURRWObject& object,
                                                                         const std::string& fileName, QDialog* host,
                                                                         QWidget* parentControl)
{
    (void)owner;
    // The parent control owns the pane through Qt's parent link, so the returned pointer is valid
    // only as long as that control lives and must not be deleted by a holder such as a smart
    // pointer.
    auto* pane = new TMURRWObjectLoadSavePanel_Frame(parentControl, mode, kind, object, fileName, host);
    pane->FormCreate();
    // A widget can have just one layout, so one that is already there is reused and the pane is
    // added to it.
    if (!parentControl->layout()) {
        auto* layout = new QVBoxLayout(parentControl);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    parentControl->layout()->addWidget(pane);
    // Load mode only hides the name row. Name_Edit still exists, and ShowPreview goes on filling
    // it in both modes.
    pane->Name_Panel->setVisible(mode == ModeSave);
    // The order matters: ReadFile fills the list, ShowPreview selects its first definition, and
    // the error box comes last, when the list already holds what could be read.
    pane->ReadFile();
    pane->ShowPreview();
    pane->ReportReadError();
    pane->setVisible(true);
    return pane;
}

TMURRWObjectLoadSavePanel_Frame::TMURRWObjectLoadSavePanel_Frame(QWidget* owner, int mode, int kind,
                                                                 TMURRWObject& object, const std::string& fileName,
                                                                 QDialog* host)
    : TQORPaneForm(owner), Mode_(mode), Kind_(kind), Object_(object), ObjectClass_(object.ClassType()),
      FileName_(fileName), Host_(host)
{
    // Object_ is a reference and is used until the pane closes, for the preview's node events and
    // for saving, so the object must outlive the pane. ObjectClass_ is taken from it once and
    // decides which definitions are listed.
    setObjectName("MURRWObjectLoadSavePanel_Frame");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    File_Panel = new QFrame(this);
    File_Panel->setObjectName("File_Panel");
    auto* fileRow = new QHBoxLayout(File_Panel);
    fileRow->setContentsMargins(0, 0, 0, 0);
    Title_Label = new QLabel(File_Panel);
    Title_Label->setObjectName("Title_Label");
    FileName_Panel = new QFrame(File_Panel);
    FileName_Panel->setObjectName("FileName_Panel");
    // With an ignored width the row may make this panel narrower than its label, so a long path
    // cannot push the pane wider. ShowFileName then cuts the path to the width that is left.
    FileName_Panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The filter reports resizes of the panel, upon which the path is shortened anew.
    FileName_Panel->installEventFilter(this);
    auto* nameHolder = new QHBoxLayout(FileName_Panel);
    nameHolder->setContentsMargins(0, 0, 0, 0);
    FileName_Label = new QLabel(FileName_Panel);
    FileName_Label->setObjectName("FileName_Label");
    // Plain text keeps QLabel from taking a path that looks like markup for rich text.
    FileName_Label->setTextFormat(Qt::PlainText);
    nameHolder->addWidget(FileName_Label);
    nameHolder->addStretch(1);
    ChangeFile_Button = new QPushButton(File_Panel);
    ChangeFile_Button->setObjectName("ChangeFile_Button");
    // A push button in a QDialog is auto-default unless told otherwise, and Enter could then open
    // the file dialog in place of accepting.
    ChangeFile_Button->setAutoDefault(false);
    fileRow->addWidget(Title_Label);
    fileRow->addWidget(FileName_Panel, 1);
    fileRow->addWidget(ChangeFile_Button);
    layout->addWidget(File_Panel);

    Name_Panel = new QFrame(this);
    Name_Panel->setObjectName("Name_Panel");
    auto* nameRow = new QHBoxLayout(Name_Panel);
    nameRow->setContentsMargins(0, 0, 0, 0);
    Name_Label = new QLabel(Name_Panel);
    Name_Label->setObjectName("Name_Label");
    Name_Edit = new QLineEdit(Name_Panel);
    Name_Edit->setObjectName("Name_Edit");
    Name_Label->setBuddy(Name_Edit);
    nameRow->addWidget(Name_Label);
    nameRow->addWidget(Name_Edit, 1);
    layout->addWidget(Name_Panel);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* tocPanel = new QFrame(splitter);
    auto* tocLayout = new QVBoxLayout(tocPanel);
    tocLayout->setContentsMargins(0, 0, 0, 0);
    TOC_Label = new QLabel(tocPanel);
    TOC_Label->setObjectName("TOC_Label");
    TOC_ToolBar = new QToolBar(tocPanel);
    TOC_ToolBar->setObjectName("TOC_ToolBar");
    TOC_ToolBar->setIconSize(QSize(16, 16));
    // The icon comes from the theme by name, with the style's standard picture as the fallback.
    // The pane is the parent of each action and deletes it.
    auto action = [this](const char* name, const char* icon, QStyle::StandardPixmap fallback) {
        auto* a = new QAction(QORThemeIcon(this, icon, fallback), QString(), this);
        a->setObjectName(name);
        return a;
    };
    MoveDown_Action = action("MoveDown_Action", "go-down", QStyle::SP_ArrowDown);
    MoveUp_Action = action("MoveUp_Action", "go-up", QStyle::SP_ArrowUp);
    Delete_Action = action("Delete_Action", "edit-delete", QStyle::SP_TrashIcon);
    SaveChanges_Action = action("SaveChanges_Action", "document-save", QStyle::SP_DialogSaveButton);
    ReadError_Action = action("ReadError_Action", "dialog-warning", QStyle::SP_MessageBoxWarning);
    TOC_ToolBar->addAction(MoveDown_Action);
    TOC_ToolBar->addAction(MoveUp_Action);
    TOC_ToolBar->addSeparator();
    TOC_ToolBar->addAction(Delete_Action);
    TOC_ToolBar->addSeparator();
    TOC_ToolBar->addAction(SaveChanges_Action);
    TOC_ToolBar->addSeparator();
    TOC_ToolBar->addAction(ReadError_Action);
    TOC_TreeView = new QTreeWidget(tocPanel);
    TOC_TreeView->setObjectName("TOC_TreeView");
    TOC_TreeView->setHeaderHidden(true);
    TOC_TreeView->setRootIsDecorated(false);
    // Only the platform's edit key starts a rename. A double click is left free, as it accepts the
    // dialog.
    TOC_TreeView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // A caption of the contents list is renamed only by the editor's commit.
    NameDelegate_ = new TQORCaptionDelegate(TOC_TreeView, [this](QTreeWidgetItem* item, const QString& text) {
        TocNameEdited(item, text);
    });
    TOC_TreeView->setItemDelegate(NameDelegate_);
    TOC_TreeView->installEventFilter(this);
    TOC_Label->setBuddy(TOC_TreeView);
    tocLayout->addWidget(TOC_Label);
    tocLayout->addWidget(TOC_ToolBar);
    tocLayout->addWidget(TOC_TreeView, 1);

    Preview_Panel = new QFrame(splitter);
    Preview_Panel->setObjectName("Preview_Panel");
    auto* previewLayout = new QVBoxLayout(Preview_Panel);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    Preview_Label = new QLabel(Preview_Panel);
    Preview_Label->setObjectName("Preview_Label");
    AdditionalInfo_Label = new QLabel(Preview_Panel);
    AdditionalInfo_Label->setObjectName("AdditionalInfo_Label");
    Preview_Stack = new QStackedWidget(Preview_Panel);
    Preview_TreeView = new QTreeWidget(Preview_Stack);
    Preview_TreeView->setObjectName("Preview_TreeView");
    Preview_TreeView->setHeaderHidden(true);
    Preview_Chart = new QChartView(Preview_Stack);
    Preview_Chart->setObjectName("Preview_Chart");
    Preview_Stack->addWidget(Preview_TreeView);
    Preview_Stack->addWidget(Preview_Chart);
    // The label's accelerator takes the focus to the preview tree; without a control to go to,
    // the label would show its "&" as it stands.
    Preview_Label->setBuddy(Preview_TreeView);
    previewLayout->addWidget(Preview_Label);
    previewLayout->addWidget(AdditionalInfo_Label);
    previewLayout->addWidget(Preview_Stack, 1);
    layout->addWidget(splitter, 1);
    // The sink writes into Preview_TreeView. The object fills the tree through it in ShowPreview
    // and gets the same sink in the expand and collapse handlers.
    PreviewSink_ = std::make_unique<TMURTreeWidgetSink>(Preview_TreeView);

    connect(ChangeFile_Button, &QPushButton::clicked, this, [this] { ChangeFile(); });
    connect(Delete_Action, &QAction::triggered, this, [this] { DeleteSelected(); });
    connect(MoveUp_Action, &QAction::triggered, this, [this] { MoveSelected(true); });
    connect(MoveDown_Action, &QAction::triggered, this, [this] { MoveSelected(false); });
    connect(SaveChanges_Action, &QAction::triggered, this, [this] { AskSaveChanges(true); });
    connect(ReadError_Action, &QAction::triggered, this, [this] {
        // The action is enabled only in idle time, so the selection is checked again here before
        // its messages are shown.
        if (TMURRWObjectFileElem* elem = SelectedElem()) {
            TMURErrorListDialog_Form dialog(GetMainGUIForm(), elem->Messages(), {&TMUBMsgKind_RepOutInfo});
            dialog.FormCreate();
            dialog.exec();
        }
    });
    // Each change of the current node ends in ShowPreview, whether it comes from the user or from
    // setCurrentItem in code. ShowPreview itself counts on this when it selects the first node.
    connect(TOC_TreeView, &QTreeWidget::currentItemChanged, this, [this] { ShowPreview(); });
    // In save mode the click that came first has already put the definition's name into Name_Edit,
    // so a double click amounts to saving over that definition, and SaveDefinition asks about it.
    // Without a host there is nothing to accept.
    connect(TOC_TreeView, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (CanAccept() && Host_)
            Host_->accept();
    });
    // itemExpanded arrives after the node has opened, so the object is told of it but its answer
    // in allow is not read. The same holds for collapsing below.
    connect(Preview_TreeView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        bool allow = true;
        Object_.TreeNodeExpanding(*PreviewSink_, MURTreeNode(node), allow);
    });
    connect(Preview_TreeView, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
        bool allow = true;
        Object_.TreeNodeCollapsing(*PreviewSink_, MURTreeNode(node), allow);
    });
}

TMURRWObjectLoadSavePanel_Frame::~TMURRWObjectLoadSavePanel_Frame()
{
    // This runs however the dialog was closed, after a cancel too. FileName_ is by then the file
    // last picked in ChangeFile, not necessarily the one the pane was created with.
    SetRWObjectClassFileName(ObjectClass_, FileName_);
}

void TMURRWObjectLoadSavePanel_Frame::SetTexts()
{
    TQORPaneForm::SetTexts();
    Title_Label->setText(Q(Tr("<PLK>Plik definicji:<ENU>Definition file:")));
    ChangeFile_Button->setText(Q(Tr("<PLK>P&lik...<ENU>&File...")));
    Name_Label->setText(Q(Tr("<PLK>&Zapisz jako:<ENU>&Save as:")));
    TOC_Label->setText(Q(Tr("<PLK>&Definicje<ENU>&Definitions")));
    Preview_Label->setText(Q(Tr("<PLK>&Podgląd<ENU>&Preview")));
    MoveDown_Action->setToolTip(Q(Tr("<PLK>Przesuń wybraną definicję w dół<ENU>Move selected definition down")));
    MoveUp_Action->setToolTip(Q(Tr("<PLK>Przesuń wybraną definicję w górę<ENU>Move selected definition up")));
    Delete_Action->setToolTip(Q(Tr("<PLK>Usuń wybraną definicję<ENU>Delete selected definition")));
    SaveChanges_Action->setToolTip(
        Q(Tr("<PLK>Zapisz zmiany w aktualnym pliku definicji<ENU>Save changes into the current definition file")));
    ReadError_Action->setToolTip(Q(Tr("<PLK>Pokaż błędy czytania definicji<ENU>Show definition read errors")));
}

// List edits are allowed only for a file that was read without an error. The edit handlers check
// this themselves, besides the actions being disabled.
bool TMURRWObjectLoadSavePanel_Frame::ListEditable() const { return ReadError_.empty(); }

bool TMURRWObjectLoadSavePanel_Frame::IsEditingName() const { return NameDelegate_->Editing(); }

TMURRWObjectFileElem* TMURRWObjectLoadSavePanel_Frame::SelectedElem() const
{
    QTreeWidgetItem* node = TOC_TreeView->currentItem();
    // ItemObject gives the pointer stored by ReadFile. It belongs to File_ and is valid until the
    // element is deleted or the file is read again.
    return node ? dynamic_cast<TMURRWObjectFileElem*>(ItemObject(node)) : nullptr;
}

bool TMURRWObjectLoadSavePanel_Frame::CanAccept()
{
    // Save mode looks at the typed name alone, so a new definition can be saved into an empty
    // list. Whether the name is already taken is settled later, in SaveDefinition.
    if (Mode_ == ModeSave)
        return !Name_Edit->text().isEmpty();
    return SelectedElem() != nullptr;
}

void TMURRWObjectLoadSavePanel_Frame::ApplicationEventsIdle()
{
    TQORPaneForm::ApplicationEventsIdle();
    QTreeWidgetItem* node = TOC_TreeView->currentItem();
    const bool editable = ListEditable();
    const bool editing = IsEditingName();
    // The index is -1 without a node. With three definitions and the last one current it is 2:
    // moving up is allowed since 2 > 0, moving down is not since 2 + 1 is not below 3.
    const int index = node ? TOC_TreeView->indexOfTopLevelItem(node) : -1;
    MoveUp_Action->setEnabled(editable && node && index > 0);
    MoveDown_Action->setEnabled(editable && node && index + 1 < TOC_TreeView->topLevelItemCount());
    // Delete is off during a rename, as deleting the node would take away the item being edited.
    Delete_Action->setEnabled(editable && node && !editing);
    SaveChanges_Action->setEnabled(editable && Modified_);
    const TMURRWObjectFileElem* elem = SelectedElem();
    ReadError_Action->setEnabled(elem && elem->Messages().Count() > 0);
}

// ---- the file ------------------------------------------------------------------------------

void TMURRWObjectLoadSavePanel_Frame::ReadFile()
{
    // The nodes point into the old File_, so they are removed before it is replaced and its
    // elements go with it. Both callers here run ShowPreview next, which selects a node in the new
    // list.
    TOC_TreeView->clear();
    ReadError_.clear();
    File_ = std::make_unique<TMURRWObjectFile>(Object_.Survey(), Kind_);
    try {
        // With an error code the filesystem calls report failure through their result and ec and
        // do not throw for it.
        std::error_code ec;
        if (Mode_ == ModeSave && !fs::exists(FileName_, ec)) {
            // A save into a path that does not exist starts by creating an empty file there. The
            // stream closes at the end of this block; the size test below then finds 0 bytes and
            // skips the loader, so ReadError_ stays empty and the list can be edited. In load mode
            // a missing file is not created.
            std::ofstream created(FileName_, std::ios::binary);
            if (!created)
                throw EQORException("<PLK>Nie można utworzyć pliku.<ENU>The file cannot be created.");
        }
        // A new, empty file holds no definitions yet.
        if (fs::is_regular_file(FileName_, ec) && fs::file_size(FileName_, ec) == 0 && !ec) {
        } else {
            // An exception from here lands in the handler below with File_ still in place, so
            // elements it had already taken in can be listed.
            TQORFileStream stream(FileName_);
            File_->LoadFromStream(stream, &ObjectClass_);
        }
    } catch (const std::exception& e) {
        // What was read before the error stays listed; the file is not written any more.
        ReadError_ = e.what();
    }
    File_->SetFileName(FileName_);
    for (int i = 0; i < File_->Elems().Count(); ++i) {
        TMURRWObjectFileElem* elem = File_->Elems()[i];
        TMURRWObject* object = elem->Object();
        // Elements without an object or of another class stay in File_ but get no node. A position
        // in the tree may therefore differ from the position in Elems(), and code that edits the
        // list has to go from one to the other by the element pointer.
        if (!object || !object->ClassType().InheritsFrom(&ObjectClass_))
            continue;
        auto* node = new QTreeWidgetItem(TOC_TreeView, QStringList(Q(object->GetName())));
        SetItemObject(node, elem);
        // Without this flag the edit key does nothing on the node, which keeps names fixed in a
        // file that was not read whole.
        if (ListEditable())
            node->setFlags(node->flags() | Qt::ItemIsEditable);
    }
    ShowFileName();
}

void TMURRWObjectLoadSavePanel_Frame::ReportReadError() const
{
    // The list holds what was read before the fault, perhaps nothing: the user learns why. A
    // file that is not there has nothing to tell (a save into a new file it cannot create
    // says so when it is refused).
    std::error_code ec;
    if (!ReadError_.empty() && fs::exists(FileName_, ec))
        ShowFileErrorBox("<PLK>Nie można wczytać w całości pliku definicji \"%s\": %s<ENU>The definition file \"%s\" "
                         "cannot be read whole: %s",
                         FileName_, ReadError_);
}

void TMURRWObjectLoadSavePanel_Frame::ShowFileName()
{
    const QString full = Q(FileName_);
    FileName_Label->setToolTip(full);
    FileName_Label->setText(full);
    const QFontMetrics metrics(FileName_Label->font());
    // The 10 pixels are held back from the panel's width, so the text ends a little before the
    // panel's edge.
    const int room = FileName_Panel->width() - 10;
    // The limit starts at the length of the path in bytes and drops by one until the text fits: a
    // 40-byte path is first tried at 39. At 10 the loop stops even if the text is still too wide;
    // the tooltip keeps the full path.
    int allowed = static_cast<int>(FileName_.size());
    QString shown = full;
    while (metrics.horizontalAdvance(shown) > room && allowed > 10) {
        --allowed;
        shown = Q(ShortenPath(FileName_, allowed));
    }
    FileName_Label->setText(shown);
}

bool TMURRWObjectLoadSavePanel_Frame::WriteFile()
{
    try {
        File_->SaveToFile(FileName_);
    } catch (const std::exception& e) {
        ShowErrorBox(Format(Tr("<PLK>Nie można zapisać pliku definicji \"%s\": %s<ENU>The definition file \"%s\" "
                               "cannot be written: %s"),
                            {FileName_, std::string(e.what())}));
        return false;
    }
    // Modified_ is cleared only after a successful write. After a failure the edits remain
    // pending, so they can be saved again and are asked about on closing.
    Modified_ = false;
    return true;
}

bool TMURRWObjectLoadSavePanel_Frame::AskSaveChanges(bool ask)
{
    // With nothing pending the answer is true without a question. CanClose relies on this after a
    // save, which has just cleared Modified_.
    if (!Modified_)
        return true;
    if (ask) {
        const int answer = AskYesNoCancel("<PLK>Plik definicji został zmieniony.\\nZapisać zmiany?<ENU>Definition file "
                                          "has been changed.\\nSave changes?");
        // No counts as leave to go on, yet Modified_ stays set and the edits stay in memory.
        // ChangesDropped_ tells ChangeFile that the list no longer matches the file on disk.
        if (answer == QORIdNo) {
            ChangesDropped_ = true;
            return true;
        }
        // Cancel, or an answer other than Yes and No, stops the caller: the pane stays open and
        // the file is not changed.
        if (answer != QORIdYes)
            return false;
    }
    return WriteFile();
}

void TMURRWObjectLoadSavePanel_Frame::ChangeFile()
{
    if (!AskSaveChanges(true))
        return;
    std::string chosen;
    const bool charts = Kind_ == MURRWObjectFileKind_Charts;
    if (!ShowOpenFileDialog(Tr("<PLK>Wybierz plik definicji<ENU>Select definition file"),
                            charts ? GetChartFileFilter() : GetParFileFilter(), charts ? ".wct" : ".wqt", FileName_,
                            &chosen, nullptr, nullptr))
        return;
    // Edits the user dropped live on only in memory: the file is read again, the same one too.
    const bool dropped = ChangesDropped_;
    ChangesDropped_ = false;
    Modified_ = false;
    // Picking the current file again does nothing if its edits were saved or there were none. If
    // they were dropped, it is read anew and the list goes back to what the disk holds.
    if (chosen == FileName_ && !dropped)
        return;
    FileName_ = chosen;
    ReadFile();
    ShowPreview();
    ReportReadError();
    if (Mode_ == ModeSave)
        Name_Edit->setFocus();
    else
        TOC_TreeView->setFocus();
}

// ---- list edits ----------------------------------------------------------------------------

void TMURRWObjectLoadSavePanel_Frame::DeleteSelected()
{
    QTreeWidgetItem* node = TOC_TreeView->currentItem();
    if (!node || !ListEditable())
        return;
    if (AskYesNo(Format(Tr("<PLK>Usunąć definicję \"%s\"?<ENU>Delete definition \"%s\"?"),
                        {node->text(0).toStdString()})) != QORIdYes)
        return;
    // The element goes first because the node holds the pointer needed to find it. Deleting the
    // node takes it out of the tree; the file on disk changes only with the next WriteFile.
    File_->Elems().RemoveAndFree(ItemObject(node));
    delete node;
    Modified_ = true;
    // Called directly so that the preview and the name are cleared as well when the last
    // definition has gone.
    ShowPreview();
}

void TMURRWObjectLoadSavePanel_Frame::MoveSelected(bool up)
{
    QTreeWidgetItem* node = TOC_TreeView->currentItem();
    if (!node || !ListEditable())
        return;
    const int index = TOC_TreeView->indexOfTopLevelItem(node);
    const int other = up ? index - 1 : index + 1;
    if (other < 0 || other >= TOC_TreeView->topLevelItemCount())
        return;
    TMURRWObjectFileElemList& elems = File_->Elems();
    // The neighbour is found in the tree and then looked up in Elems(), since unlisted elements
    // may stand between the two. With A, X, B in the file and X unlisted, moving B up takes it
    // from tree index 1 to 0 and exchanges elements 2 and 0, giving B, X, A; X keeps its place.
    const int a = elems.IndexOf(ItemObject(node));
    const int b = elems.IndexOf(ItemObject(TOC_TreeView->topLevelItem(other)));
    if (a >= 0 && b >= 0)
        elems.Exchange(a, b);
    TOC_TreeView->takeTopLevelItem(index);
    TOC_TreeView->insertTopLevelItem(other, node);
    // Taking the node out makes the tree choose another current node, so the moved one is selected
    // again and can be moved further at once.
    TOC_TreeView->setCurrentItem(node);
    Modified_ = true;
}

void TMURRWObjectLoadSavePanel_Frame::TocNameEdited(QTreeWidgetItem* node, const QString& text)
{
    auto* elem = node ? dynamic_cast<TMURRWObjectFileElem*>(ItemObject(node)) : nullptr;
    if (!elem || !elem->Object() || !ListEditable())
        return;
    const std::string name = text.toStdString();
    // Committing the same name does not mark the file as modified.
    if (name != elem->Object()->GetName()) {
        elem->Object()->SetName(name);
        Modified_ = true;
    }
    // The caption is read back from the object, so the list shows the name the object really
    // holds.
    node->setText(0, Q(elem->Object()->GetName()));
}

// ---- preview -------------------------------------------------------------------------------

void TMURRWObjectLoadSavePanel_Frame::ShowPreview()
{
    // Both preview pages are emptied and hidden first, so the early returns below leave a blank
    // preview and not the definition shown before.
    Preview_TreeView->clear();
    Preview_TreeView->setVisible(false);
    Preview_Chart->chart()->removeAllSeries();
    Preview_Chart->setVisible(false);
    PreviewModel_.reset();
    AdditionalInfo_Label->clear();
    if (TOC_TreeView->topLevelItemCount() == 0) {
        Name_Edit->clear();
        return;
    }
    QTreeWidgetItem* node = TOC_TreeView->currentItem();
    if (!node) {
        // This fires currentItemChanged, which calls ShowPreview again with a current node. That
        // inner call does the work, hence the return.
        TOC_TreeView->setCurrentItem(TOC_TreeView->topLevelItem(0));
        return;
    }
    // In save mode, selecting a definition offers its name for overwriting and replaces what was
    // typed before.
    Name_Edit->setText(node->text(0));
    TMURRWObjectFileElem* elem = SelectedElem();
    TMURRWObject* object = elem ? elem->Object() : nullptr;
    if (!object)
        return;
    if (dynamic_cast<TMURPar*>(object)) {
        Preview_Stack->setCurrentWidget(Preview_TreeView);
        // Showing the page is needed besides making it current: it may already be the stack's
        // current page, and setCurrentWidget then leaves it hidden.
        Preview_TreeView->setVisible(true);
        MURUseImageList(Preview_TreeView, object->GetImageList());
        PreviewSink_->BeginUpdate();
        object->AddToTree(*PreviewSink_, nullptr);
        PreviewSink_->EndUpdate();
        Preview_TreeView->expandAll();
        if (Preview_TreeView->topLevelItemCount() > 0)
            Preview_TreeView->setCurrentItem(Preview_TreeView->topLevelItem(0));
    } else if (auto* chartTemplate = dynamic_cast<TMURChartTemplate*>(object)) {
        ShowChartPreview(chartTemplate->ChartText);
    }
}

void TMURRWObjectLoadSavePanel_Frame::ShowChartPreview(const std::string& chartText)
{
    Preview_Stack->setCurrentWidget(Preview_Chart);
    Preview_Chart->setVisible(true);
    std::unique_ptr<TQORChart> built;
    try {
        // If the text cannot be turned into a chart, PreviewModel_ stays null, as ShowPreview has
        // reset it.
        built = TextToComponent(chartText);
    } catch (const std::exception&) {
        // A damaged template shows an empty preview.
        return;
    }
    // The preview is a copy whose own series are thrown away; built keeps its series as patterns
    // for the loop below.
    auto preview = std::make_unique<TQORChart>(*built);
    preview->LeftAxis.Labels = false;
    preview->BottomAxis.Labels = false;
    preview->Legend.Visible = false;
    preview->Series.clear();
    for (const auto& source : built->Series) {
        // The copy keeps the series' type and settings, while its points give way to the five
        // sample values, so that templates are compared by their look and not their data.
        std::unique_ptr<TQORChartSeries> series = source->CreateCopy();
        series->Clear();
        for (const double value : SampleValues)
            series->AddPoint(value, std::string());
        // Labels are turned on only for the axis that carries the values: the bottom one for
        // horizontal bars, the left one for the rest. A template with a horizontal bar and another
        // kind of series gets both.
        if (dynamic_cast<const THorizBarSeries*>(source.get()))
            preview->BottomAxis.Labels = true;
        else
            preview->LeftAxis.Labels = true;
        preview->AddSeries(std::move(series));
    }
    FillQChart(*Preview_Chart->chart(), *preview);
    PreviewModel_ = std::move(preview);
}

// ---- closing -------------------------------------------------------------------------------

bool TMURRWObjectLoadSavePanel_Frame::SaveDefinition()
{
    // This check comes before the object or the list is touched, because writing File_ would lose
    // whatever the reader did not get to.
    if (!ReadError_.empty()) {
        ShowErrorBox(Format(Tr("<PLK>Plik definicji \"%s\" nie został wczytany w całości i nie może być zapisany: "
                               "%s<ENU>The definition file \"%s\" was not read whole and cannot be written: %s"),
                            {FileName_, ReadError_}));
        return false;
    }
    // The name is compared with the listed definitions only, and the first match is taken.
    // AnsiSameText ignores case as in Delphi, so typing "abc" offers to overwrite "ABC", which
    // then takes the typed spelling.
    const std::string typed = Name_Edit->text().toStdString();
    for (int i = 0; i < TOC_TreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = TOC_TreeView->topLevelItem(i);
        if (!AnsiSameText(node->text(0).toStdString(), typed))
            continue;
        // Refusing returns false, which keeps the dialog open so that another name can be typed.
        if (AskYesNo(Format(Tr("<PLK>Nadpisać definicję \"%s\"?<ENU>Overwrite definition \"%s\"?"), {typed})) !=
            QORIdYes)
            return false;
        auto* elem = dynamic_cast<TMURRWObjectFileElem*>(ItemObject(node));
        if (!typed.empty())
            Object_.SetName(typed);
        if (elem && elem->Object()) {
            // AssignContent marks the name default: the definition keeps the name typed.
            elem->Object()->AssignContent(Object_);
            if (!typed.empty())
                elem->Object()->SetName(typed);
            node->setText(0, Q(elem->Object()->GetName()));
        }
        // The whole file is written, so pending renames, moves and deletions go to disk together
        // with this definition.
        return WriteFile();
    }
    // File_ takes ownership of a copy, and the caller's object stays separate from the list and
    // keeps its name. No node is added, since the dialog closes after a successful save.
    std::unique_ptr<TMURRWObject> copy = CopyObject(Object_);
    if (!typed.empty())
        copy->SetName(typed);
    TMURRWObjectFileElem* added = File_->Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(copy)));
    if (!WriteFile()) {
        // After a failed write the new element is taken out again. The dialog stays open, and a
        // second attempt would otherwise add the definition twice.
        File_->Elems().RemoveAndFree(added);
        return false;
    }
    return true;
}

bool TMURRWObjectLoadSavePanel_Frame::CanClose(int result)
{
    if (IsEditingName()) {
        // During a rename, OK or Cancel ends only the editor and the pane stays open. A second OK
        // or Cancel is then treated as closing.
        NameDelegate_->EndEdit(result == MURResultOK);
        return false;
    }
    // The definition is saved before the question about list edits. A successful save has written
    // those too, so the question appears only in load mode or after a cancel.
    if (result == MURResultOK && Mode_ == ModeSave && !SaveDefinition())
        return false;
    return AskSaveChanges(true);
}

bool TMURRWObjectLoadSavePanel_Frame::eventFilter(QObject* watched, QEvent* event)
{
    // The event is not consumed here: it goes on to the base class, so the panel is still laid out
    // as usual.
    if (watched == FileName_Panel && event->type() == QEvent::Resize)
        ShowFileName();
    if (watched == TOC_TreeView && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && !IsEditingName()) {
        // The enabled state is otherwise refreshed in idle time and may be out of date when the
        // key arrives, so it is brought up to date before it is used.
        ApplicationEventsIdle();
        if (Delete_Action->isEnabled())
            DeleteSelected();
        // The key is consumed even when deleting is not allowed, so the tree does not act on it.
        return true;
    }
    return TQORPaneForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Dialog

TMURRWObjectLoadSaveDialog_Form::TMURRWObjectLoadSaveDialog_Form(QWidget* owner, bool save, int kind,
                                                                 TMURRWObject& object, const std::string& fileName)
    : TQORDialogForm(owner), Save_(save), Kind_(kind), Object_(object), FileName_(fileName)
{
    setObjectName("MURRWObjectLoadSaveDialog_Form");
    SetHelpKeyword("ParLoadSave");
    resize(600, 420);
}

void TMURRWObjectLoadSaveDialog_Form::DialogCreate()
{
    // The pane is made here and not in the constructor, so Pane_ is null until this step has run;
    // the methods that use it test for that. Call DialogCreate once, before exec.
    FormCreate();
    Pane_ = TMURRWObjectLoadSavePanel_Frame::Create(
        this, Save_ ? TMURRWObjectLoadSavePanel_Frame::ModeSave : TMURRWObjectLoadSavePanel_Frame::ModeLoad, Kind_,
        Object_, FileName_, this, MainPanel);
    SetTexts();
    // Sets the state of the accept button before the dialog is first shown.
    ApplicationEventsIdle();
}

void TMURRWObjectLoadSaveDialog_Form::SetTexts()
{
    TQORDialogForm::SetTexts();
    setWindowTitle(Q(Tr(Save_ ? "<PLK>Zapisz definicje<ENU>Save definitions" : "<PLK>Otwórz definicje<ENU>Load definitions")));
}

void TMURRWObjectLoadSaveDialog_Form::ApplicationEventsIdle()
{
    TQORDialogForm::ApplicationEventsIdle();
    // Asked again on each idle call, so the button follows the typed name or the selection without
    // signals of its own.
    AcceptAction->setEnabled(Pane_ && Pane_->CanAccept());
}

// QDialog's accept and reject both end here, as does closing the window. Returning without the
// base call keeps the dialog open and exec running.
void TMURRWObjectLoadSaveDialog_Form::done(int result)
{
    // A result other than Accepted is passed to the pane as a cancel.
    const int closing = result == QDialog::Accepted ? MURResultOK : MURResultCancel;
    if (Pane_ && !Pane_->CanClose(closing))
        return;
    TQORDialogForm::done(result);
}

void TMURRWObjectLoadSaveDialog_Form::showEvent(QShowEvent* event)
{
    TQORDialogForm::showEvent(event);
    if (!Pane_)
        return;
    // Focus goes to where the user starts: the name when saving, the list when loading.
    if (Save_)
        Pane_->Name_Edit->setFocus();
    else
        Pane_->TOC_TreeView->setFocus();
}

std::unique_ptr<TMURRWObject> TMURDefsLoadSaveDialog::Execute(bool save, TMURRWObject& object,
                                                              const std::string& fileName)
{
    // The kind follows from the object's type: a chart template uses chart files, and other
    // objects use parameter files.
    const int kind =
        dynamic_cast<TMURChartTemplate*>(&object) ? MURRWObjectFileKind_Charts : MURRWObjectFileKind_Parameters;
    TMURRWObjectLoadSaveDialog_Form dialog(GetMainGUIForm(), save, kind, object, fileName);
    dialog.DialogCreate();
    // Null is returned both after a cancel and after a save, so the result does not tell a caller
    // whether a save took place. The saving itself was done in CanClose, before exec returned.
    if (dialog.exec() != QDialog::Accepted || save)
        return nullptr;
    TMURRWObjectFileElem* elem = dialog.Pane()->SelectedElem();
    // The selected element belongs to the pane's File_, which is destroyed with the dialog on
    // return, so the caller gets a copy of its own.
    return elem && elem->Object() ? CopyObject(*elem->Object()) : nullptr;
}

IMURDefsLoadSaveDialog& MURStandardDefsLoadSaveDialog()
{
    // One shared instance, made on the first call and kept until the program ends. It has no
    // fields, so nothing carries over from one Execute to the next.
    static TMURDefsLoadSaveDialog dialog;
    return dialog;
}
