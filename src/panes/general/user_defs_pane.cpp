/*
 * Shows the definition files of one TMURUserDefFileList as a tree and carries the user's edits
 * back to it. An action changes the list's objects, then calls ShowChange, which refills this tree
 * and, through FilesChanged, the trees of other open panes bound to the same list; edits to
 * definitions run Files_.SaveAll before that. The list's current file index is shared by those
 * panes: SelectionChanged sets it from the selected branch, and saving, closing and adding read it
 * instead of the tree. A refill destroys the nodes, so code that spans one must hold on to list
 * objects, not to tree items.
 */
#include "panes/general/user_defs_pane.h"

#include "framework/delphi.h"
#include "framework/dialogs.h"
#include "framework/files.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/gui/controls.h"
#include "panes/object_dialogs.h"
#include "panes/view_sinks.h"
#include "parameters/rw_object_files.h"
#include "parameters/target_groups.h"
#include "parameters/user_def.h"

#include <QAction>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Image indexes of the nodes.
constexpr int FileImage = 0;
constexpr int DefinitionImage = 10;
constexpr int OtherImage = 6;

// The windows open now: the survey manager's page and the questions pane's User page may
// show the same list at once.
std::vector<TMURWinUserDefsPane*>& OpenWindows()
{
    // Holds plain pointers without owning them: each pane enters itself at the end of its
    // constructor and takes itself out in its destructor.
    static std::vector<TMURWinUserDefsPane*> windows;
    return windows;
}

// The tree, with the item of a model index at hand for the caption editor.
class TUserDefsTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    using QTreeWidget::itemFromIndex;
};

} // namespace

// An empty name matches nothing, not even another empty one, so two unsaved files are not taken
// for the same file when OpenFile and SaveFile look for duplicates.
bool MURSameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    // Made absolute first, so that a relative and a full name can meet: with the working folder /s
    // and x an ordinary folder in it, "a.wqt" and "/s/x/../a.wqt" both become /s/a.wqt.
    const std::filesystem::path ca = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ec), ec);
    std::error_code ec2;
    const std::filesystem::path cb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, ec2), ec2);
    // When either path cannot be resolved, the names are compared as plain text.
    if (ec || ec2)
        return a == b;
    return ca == cb;
}

// Builds the toolbar above the tree, then the actions, then the signal handlers, and fills the
// tree last. The actions get icons but no texts here; those come from SetTexts. The files list is
// held by reference and must outlive the pane.
TMURWinUserDefsPane::TMURWinUserDefsPane(QWidget* parent, TMURUserDefFileList& files)
    : TQORDetailPane(parent), Files_(files)
{
    setObjectName("MURWinUserDefsPane");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolsPanel = new QFrame(this);
    ToolsPanel->setObjectName("ToolsPanel");
    auto* toolsLayout = new QVBoxLayout(ToolsPanel);
    toolsLayout->setContentsMargins(0, 0, 0, 0);
    ToolbarPanel = new QFrame(ToolsPanel);
    ToolbarPanel->setObjectName("ToolbarPanel");
    auto* barLayout = new QVBoxLayout(ToolbarPanel);
    barLayout->setContentsMargins(0, 0, 0, 0);
    ToolBar = new QToolBar(ToolbarPanel);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    barLayout->addWidget(ToolBar);
    toolsLayout->addWidget(ToolbarPanel);
    layout->addWidget(ToolsPanel);

    auto* tree = new TUserDefsTree(this);
    TreeView = tree;
    TreeView->setObjectName("TreeView");
    TreeView->setHeaderHidden(true);
    TreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A caption editor opens on the platform's edit key; clicks merely select.
    TreeView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // The selection stays visible while the tree has no focus.
    QPalette palette = TreeView->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    TreeView->setPalette(palette);
    SetTreeImages(TreeView, MURVarsImages());
    // The text the user commits goes to the pane, never straight into the tree (captions also
    // change on collapse and expand, which must not rename anything).
    Delegate_ = new TQORCaptionDelegate(tree, [this](QTreeWidgetItem* item, const QString& text) {
        CaptionCommitted(item, text);
    });
    TreeView->setItemDelegate(Delegate_);
    layout->addWidget(TreeView, 1);

    QStyle* style = this->style();
    // Makes an action owned by the pane and tied to one of its methods. The object name equals the
    // member's name, so the action can be found by it.
    auto action = [this](const char* name, QStyle::StandardPixmap icon, void (TMURWinUserDefsPane::*slot)()) {
        auto* a = new QAction(this);
        a->setObjectName(name);
        a->setIcon(this->style()->standardIcon(icon));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    (void)style;
    UserDefsFileNewAction = action("UserDefsFileNewAction", QStyle::SP_FileIcon, &TMURWinUserDefsPane::NewFile);
    UserDefsFileOpenAction = action("UserDefsFileOpenAction", QStyle::SP_DialogOpenButton, &TMURWinUserDefsPane::OpenFile);
    UserDefsFileSaveAction = action("UserDefsFileSaveAction", QStyle::SP_DialogSaveButton, &TMURWinUserDefsPane::SaveFile);
    UserDefsFileCloseAction =
        action("UserDefsFileCloseAction", QStyle::SP_DialogCloseButton, &TMURWinUserDefsPane::CloseFile);
    QuestionAddAction = action("QuestionAddAction", QStyle::SP_FileDialogNewFolder, &TMURWinUserDefsPane::AddQuestion);
    QuestionEditAction = action("QuestionEditAction", QStyle::SP_FileDialogDetailedView, &TMURWinUserDefsPane::EditQuestion);
    QuestionDelAction = action("QuestionDelAction", QStyle::SP_TrashIcon, &TMURWinUserDefsPane::DeleteQuestion);
    ToolBar->addAction(UserDefsFileNewAction);
    ToolBar->addAction(UserDefsFileOpenAction);
    ToolBar->addAction(UserDefsFileSaveAction);
    ToolBar->addAction(UserDefsFileCloseAction);
    ToolBar->addSeparator();
    ToolBar->addAction(QuestionAddAction);
    ToolBar->addAction(QuestionEditAction);
    ToolBar->addAction(QuestionDelAction);

    connect(TreeView, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    // The list itself reacts to collapsing and expanding, reaching the tree through a sink made
    // for the one call.
    connect(TreeView, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
        TMURTreeWidgetSink sink(TreeView);
        Files_.TreeNodeCollapsing(sink, MURTreeNode(node), true);
    });
    connect(TreeView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        TMURTreeWidgetSink sink(TreeView);
        Files_.TreeNodeExpanding(sink, MURTreeNode(node), true);
    });
    // Delegate_ must exist by now, since RefreshTree first ends any caption edit. With nothing
    // selected, this first fill also leaves the list without a current file (index -1).
    RefreshTree(nullptr);
    OpenWindows().push_back(this);
}

// Leaving the register here keeps another pane's FilesChanged from refilling a tree that no longer
// exists.
TMURWinUserDefsPane::~TMURWinUserDefsPane()
{
    std::vector<TMURWinUserDefsPane*>& windows = OpenWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

// The order matters: refilling this tree first makes the file of the selected object current, and
// FilesChanged then preserves that index while the other panes refill.
void TMURWinUserDefsPane::ShowChange(const TQORObject* select)
{
    RefreshTree(select);
    FilesChanged();
}

void TMURWinUserDefsPane::FilesChanged()
{
    // Remembered because each refill below ends in SelectionChanged of the other pane, which
    // writes its own choice into the shared index. If this pane chose file 2 and the other has
    // nothing selected, the index would end up as -1 without the restoring call after the loop.
    const int current = Files_.GetCurrentFileIndex();
    for (TMURWinUserDefsPane* other : OpenWindows())
        if (other != this && &other->Files_ == &Files_) {
            // Its selection kept where the object is still in the list.
            QTreeWidgetItem* node = other->TreeView->currentItem();
            // The change may already have deleted this object. The pointer serves as an address to
            // compare with those in the new tree and must not be dereferenced here.
            const TQORObject* selected = node && node->isSelected() ? ItemObject(node) : nullptr;
            other->RefreshTree(selected);
        }
    Files_.SetCurrentFileIndex(current);
}

std::string TMURWinUserDefsPane::GetPageCaption() const { return Tr("<PLK>Definicje użytkownika<ENU>User definitions"); }

void TMURWinUserDefsPane::SetTexts()
{
    TQORDetailPane::SetTexts();
    UserDefsFileNewAction->setToolTip(Q(Tr("<PLK>Nowy plik definicji<ENU>New definitions file")));
    UserDefsFileOpenAction->setToolTip(Q(Tr("<PLK>Otwórz plik definicji<ENU>Open definitions file")));
    UserDefsFileSaveAction->setToolTip(Q(Tr("<PLK>Zapisz plik definicji<ENU>Save definitions file")));
    UserDefsFileCloseAction->setToolTip(Q(Tr("<PLK>Zamknij plik definicji<ENU>Close definitions file")));
    QuestionAddAction->setToolTip(Q(Tr("<PLK>Nowa definicja<ENU>New definition")));
    QuestionEditAction->setToolTip(Q(Tr("<PLK>Edytuj definicję<ENU>Edit definition")));
    QuestionDelAction->setToolTip(Q(Tr("<PLK>Usuń definicję<ENU>Delete definition")));
    // Texts are copied from the tooltips, so this loop has to come after the lines that set them.
    for (QAction* a : {UserDefsFileNewAction, UserDefsFileOpenAction, UserDefsFileSaveAction, UserDefsFileCloseAction,
                       QuestionAddAction, QuestionEditAction, QuestionDelAction})
        a->setText(a->toolTip());
    // The unnamed files show "[Noname]" of the language now chosen.
    FitFileCaptions();
}

// Saving and closing need exactly one selected node, of whatever level, because they work on the
// file of its branch. Editing and deleting need a node below a file, and any depth will do since
// both climb to the definition or answer. New, open and add are left alone: adding creates a file
// when none is current.
void TMURWinUserDefsPane::ApplicationEventsIdle()
{
    TQORDetailPane::ApplicationEventsIdle();
    QTreeWidgetItem* single = SingleSelected();
    UserDefsFileSaveAction->setEnabled(single != nullptr);
    UserDefsFileCloseAction->setEnabled(single != nullptr);
    const bool inner = single && single->parent() != nullptr;
    QuestionEditAction->setEnabled(inner);
    QuestionDelAction->setEnabled(inner);
}

QTreeWidgetItem* TMURWinUserDefsPane::SingleSelected() const
{
    const QList<QTreeWidgetItem*> selected = TreeView->selectedItems();
    return selected.size() == 1 ? selected.front() : nullptr;
}

// Rebuilds the tree from the list in four passes: create the nodes, mark the editable ones, set
// the expansion, restore the selection. A null object, or one no longer in the list, leaves
// nothing selected.
void TMURWinUserDefsPane::RefreshTree(const TQORObject* select)
{
    // The open editor belongs to an item that clear() is about to delete, so the edit is ended
    // first and its text dropped.
    Delegate_->EndEdit(false);
    TreeView->setUpdatesEnabled(false);
    TreeView->clear();
    TMURTreeWidgetSink sink(TreeView);
    for (int i = 0; i < Files_.Count(); ++i) {
        TMURRWObjectFile* file = Files_.GetFile(i);
        auto* fileNode = new QTreeWidgetItem(TreeView);
        fileNode->setText(0, Q(file->GetName()));
        SetItemObject(fileNode, file);
        SetTreeNodeImage(fileNode, FileImage);
        for (int j = 0; j < file->Elems().Count(); ++j) {
            TMURRWObjectFileElem* elem = file->Elems().Item(j);
            TMURRWObject* object = elem->Object();
            // An element without an object, such as a definition that failed to read, gets no node
            // but remains in its file.
            if (!object)
                continue;
            auto* defNode = new QTreeWidgetItem(fileNode);
            defNode->setText(0, Q(object->GetName()));
            // The node carries the file element, not the definition inside it, so a definition
            // must be looked up or selected by its element.
            SetItemObject(defNode, elem);
            SetTreeNodeImage(defNode, OtherImage);
            object->AddToTree(sink, MURTreeNode(defNode));
            SetTreeNodeImageDeep(defNode, OtherImage);
            // Set after the deep call, so that the definition's node ends with its own image
            // whatever that call gave it.
            SetTreeNodeImage(defNode, DefinitionImage);
        }
    }
    // Waits until the whole tree stands, because the answer nodes come from AddToTree and
    // IsNameNode judges them by their parent.
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
        if (IsNameNode(*it))
            (*it)->setFlags((*it)->flags() | Qt::ItemIsEditable);
    TreeView->collapseAll();
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i)
        TreeView->topLevelItem(i)->setExpanded(true);
    TreeView->setUpdatesEnabled(true);
    if (QTreeWidgetItem* node = select ? FindNode(select) : nullptr) {
        TreeView->setCurrentItem(node);
        node->setSelected(true);
    }
    // Called outright because a refill that selects nothing need not raise the selection signal,
    // and the current index could then still name a file that has been removed.
    SelectionChanged();
    FitFileCaptions();
}

// Walks the whole tree and compares addresses without touching the given object, which is why a
// pointer to a deleted one finds nothing instead of being read.
QTreeWidgetItem* TMURWinUserDefsPane::FindNode(const TQORObject* object) const
{
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
        if (ItemObject(*it) == object)
            return *it;
    return nullptr;
}

// Climbs to the top-level node, which stands for the file. A null node gives null, which
// SelectionChanged relies on when nothing is selected.
TMURRWObjectFile* TMURWinUserDefsPane::FileOf(const QTreeWidgetItem* node) const
{
    while (node && node->parent())
        node = node->parent();
    return node ? dynamic_cast<TMURRWObjectFile*>(ItemObject(node)) : nullptr;
}

// With several nodes selected, the current item decides if it is among them, otherwise the first
// selected one. With nodes of files 0 and 2 selected and the current item in file 2, the index
// becomes 2. No selection gives -1, on which SaveFile and CloseFile do nothing and AddQuestion
// starts a new file.
void TMURWinUserDefsPane::SelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = TreeView->selectedItems();
    QTreeWidgetItem* node = nullptr;
    if (!selected.isEmpty())
        node = selected.contains(TreeView->currentItem()) ? TreeView->currentItem() : selected.front();
    TMURRWObjectFile* file = FileOf(node);
    Files_.SetCurrentFileIndex(file ? Files_.IndexOf(file) : -1);
}

// File nodes are excluded by having no parent. A group counts as an answer only directly under a
// definition's element; one nested deeper cannot be renamed.
bool TMURWinUserDefsPane::IsNameNode(const QTreeWidgetItem* node) const
{
    if (!node || !node->parent())
        return false;
    if (dynamic_cast<TMURRWObjectFileElem*>(ItemObject(node)))
        return true;
    return dynamic_cast<TMURGroup*>(ItemObject(node)) &&
           dynamic_cast<TMURRWObjectFileElem*>(ItemObject(node->parent()));
}

// Reads the name from the object, as the text to show after an edit; nodes of other kinds fall
// back on their present caption.
std::string TMURWinUserDefsPane::NodeName(const QTreeWidgetItem* node) const
{
    if (auto* elem = dynamic_cast<TMURRWObjectFileElem*>(ItemObject(node)))
        return elem->Object() ? elem->Object()->GetName() : std::string();
    if (auto* group = dynamic_cast<TMURGroup*>(ItemObject(node)))
        return group->GetName();
    return node->text(0).toStdString();
}

// Runs when the caption editor commits. The text is trimmed, so "  Age " is stored as "Age", while
// a blank text leaves the old name in place.
void TMURWinUserDefsPane::CaptionCommitted(QTreeWidgetItem* node, const QString& text)
{
    if (!IsNameNode(node))
        return;
    const std::string name = Trim(text.toStdString());
    if (!name.empty()) {
        if (auto* elem = dynamic_cast<TMURRWObjectFileElem*>(ItemObject(node))) {
            if (elem->Object())
                elem->Object()->SetName(name);
        } else if (auto* group = dynamic_cast<TMURGroup*>(ItemObject(node))) {
            group->SetName(name);
        }
    }
    // The caption is taken back from the object in either case, which shows the trimmed name or
    // undoes a blank entry.
    node->setText(0, Q(NodeName(node)));
    // FilesChanged instead of ShowChange: this tree already shows the name, and refilling it would
    // delete the node whose edit is still being committed.
    if (!name.empty()) {
        Files_.SaveAll();
        FilesChanged();
    }
}

bool TMURWinUserDefsPane::IsEditingCaption() const { return Delegate_->Editing(); }

void TMURWinUserDefsPane::EndCaptionEdit(bool accept) { Delegate_->EndEdit(accept); }

// ---- files ---------------------------------------------------------------------------------

void TMURWinUserDefsPane::NewFile()
{
    // The list takes over the file; the returned pointer serves to select its node. A new file is
    // expected at the end of the list, hence the index set next.
    TMURRWObjectFile* file =
        Files_.AddNew(std::make_unique<TMURRWObjectFile>(Files_.Survey, MURRWObjectFileKind_Parameters));
    Files_.SetCurrentFileIndex(Files_.Count() - 1);
    ShowChange(file);
}

void TMURWinUserDefsPane::OpenFile()
{
    TDynStringArr names;
    if (!ShowOpenFileDialog(Tr("<PLK>Otwórz plik definicji<ENU>Open definitions file"), GetParFileFilter(), "wqt", "",
                            nullptr, &names, nullptr, QORDlgAllowMultiSelect | QORDlgPathMustExist | QORDlgFileMustExist))
        return;
    // Ends as the last chosen file that is in the list, whether just loaded or open before, and
    // stays null when none could be read.
    const TQORObject* select = nullptr;
    bool anyOpen = false;
    for (const std::string& name : names) {
        TMURRWObjectFile* open = nullptr;
        // Files loaded earlier in this loop are already in the list, so a file reached twice
        // through different names is loaded once and then reported as open.
        for (int i = 0; i < Files_.Count() && !open; ++i)
            if (MURSameFile(Files_.GetFile(i)->FileName(), name))
                open = Files_.GetFile(i);
        if (open) {
            anyOpen = true;
            select = open;
            continue;
        }
        // Owned here until loading succeeds, so a file that throws is freed and does not enter the
        // list.
        auto file = std::make_unique<TMURRWObjectFile>(Files_.Survey, MURRWObjectFileKind_Parameters);
        try {
            file->LoadFromFile(name, &TMURUserDef::MetaClass());
        } catch (const std::exception& e) {
            // A file that cannot be read is left out, and the user learns which and why (as
            // when the survey's remembered files are read).
            ShowUserDefFileLoadError(name, e.what());
            continue;
        }
        // A definition that failed to read stays in the file as it stands, out of the tree:
        // the user is told of it.
        if (const std::string error = file->FirstReadError(TMURUserDef::MetaClass()); !error.empty())
            ShowUserDefFileLoadError(name, error);
        select = Files_.AddNew(std::move(file));
    }
    ShowChange(select);
    // Told after the tree is refilled. Choosing an open a.wqt together with a new b.wqt gives the
    // second message, with b.wqt selected if it comes later in the list of names.
    if (anyOpen)
        ShowInfoBox(names.size() == 1 ? "<PLK>Plik jest już otwarty.<ENU>File is already opened."
                                      : "<PLK>Niektóre pliki są już otwarte.<ENU>Some of the files are already opened.");
}

void TMURWinUserDefsPane::SaveFile()
{
    const int current = Files_.GetCurrentFileIndex();
    if (current < 0)
        return;
    TMURRWObjectFile* file = Files_.GetFile(current);
    // A named file needs no dialog, and SaveAll takes the whole list, not just this file.
    if (!file->FileName().empty()) {
        Files_.SaveAll();
        return;
    }
    std::string name;
    if (!ShowSaveFileDialog(Tr("<PLK>Zapisz plik definicji<ENU>Save definitions file"), GetParFileFilter(), "wqt", "",
                            &name, nullptr))
        return;
    QTreeWidgetItem* selected = SingleSelected();
    // Kept as an object because ShowChange will replace the node; without a single selection the
    // saved file is selected instead.
    const TQORObject* select = selected ? ItemObject(selected) : nullptr;
    // Written first, and named only once written: a write that fails changes nothing.
    file->SaveToFile(name);
    // Another file of that name would be written over by this one: it leaves the list.
    int index = current;
    // Runs backwards so that deleting an entry does not shift those still to be visited. Deleting
    // below the saved file moves it down one: if it stands at 2 and the duplicate at 0, index
    // becomes 1.
    for (int i = Files_.Count() - 1; i >= 0; --i) {
        TMURRWObjectFile* other = Files_.GetFile(i);
        if (other == file || !MURSameFile(other->FileName(), name))
            continue;
        // A selected object inside the file about to go would be destroyed with it. This has to be
        // checked before Delete, while the file can still be reached through the tree.
        if (select && FindNode(select) && FileOf(FindNode(select)) == other)
            select = nullptr;
        Files_.Delete(i);
        if (i < index)
            --index;
    }
    // Must come after the deletions, which may have shifted the saved file's position.
    Files_.SetCurrentFileIndex(index);
    Files_.SaveAll();
    ShowChange(select ? select : file);
}

void TMURWinUserDefsPane::CloseFile()
{
    const int current = Files_.GetCurrentFileIndex();
    if (current < 0)
        return;
    TMURRWObjectFile* file = Files_.GetFile(current);
    const std::string question =
        Format(Tr("<PLK>Usunąć plik\\n\"%s\"\\nz listy plików definicji?\\n\\nPlik nie zostanie usunięty z "
                  "dysku.<ENU>Delete file\\n\"%s\"\\nfrom the list of definition files?\\n\\nThe file will not be "
                  "deleted from the disk."),
               {file->GetName()});
    // Any answer other than yes leaves the list as it is.
    if (AskYesNo(question) != QORIdYes)
        return;
    // An unnamed file's definitions would be lost: they are offered for saving first.
    if (file->FileName().empty() && file->Elems().Count() > 0) {
        // Cancelling here, or in the save dialog after a yes, keeps the file in the list. A no
        // drops its definitions. An unnamed file without elements skips this question.
        const int choice = AskYesNoCancel(Tr(SMURUserDef_QueryUnsaved));
        if (choice == QORIdCancel)
            return;
        if (choice == QORIdYes) {
            std::string name;
            if (!ShowSaveFileDialog(Tr(SMURUserDef_SaveUnsavedTitle), GetParFileFilter(), "wqt", "", &name, nullptr))
                return;
            file->SaveToFile(name);
        }
    }
    RemoveFile(current);
}

// The next file moves into the freed place and becomes current; after the last one is removed, the
// one before it does. Of three files, removing index 0 leaves 0 and removing index 2 leaves 1;
// removing the sole file gives min(0, -1) = -1, so nothing is selected.
void TMURWinUserDefsPane::RemoveFile(int index)
{
    Files_.Delete(index);
    const int current = std::min(index, Files_.Count() - 1);
    Files_.SetCurrentFileIndex(current);
    Files_.SaveAll();
    ShowChange(current >= 0 ? Files_.GetFile(current) : nullptr);
}

// ---- definitions ---------------------------------------------------------------------------

void TMURWinUserDefsPane::AddQuestion()
{
    // The definition stays outside the list until the dialog is accepted, so cancelling discards
    // it and creates no file.
    auto def = std::make_unique<TMURUserDef>(Files_.Survey);
    if (ExecuteObjectDialog(*def, Tr("<PLK>Nowa definicja<ENU>New definition"), true, true, nullptr) != MURResultOK)
        return;
    // With no branch selected there is no file to add to, so the definition goes into a new
    // unnamed one.
    if (Files_.GetCurrentFileIndex() < 0) {
        Files_.AddNew(std::make_unique<TMURRWObjectFile>(Files_.Survey, MURRWObjectFileKind_Parameters));
        Files_.SetCurrentFileIndex(Files_.Count() - 1);
    }
    TMURRWObjectFile* file = Files_.GetFile(Files_.GetCurrentFileIndex());
    file->Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(def)));
    Files_.SaveAll();
    // Selects the file, not the new definition, so further additions go to the same file.
    ShowChange(file);
}

// Works from any node inside a definition: an expression under an answer climbs to the element
// that holds them. On a file node the climb stops at once and nothing happens. The dialog gets the
// object of the list itself, not a copy made here.
void TMURWinUserDefsPane::EditQuestion()
{
    QTreeWidgetItem* node = SingleSelected();
    while (node && !dynamic_cast<TMURRWObjectFileElem*>(ItemObject(node)) &&
           !dynamic_cast<TMURRWObjectFile*>(ItemObject(node)))
        node = node->parent();
    auto* elem = node ? dynamic_cast<TMURRWObjectFileElem*>(ItemObject(node)) : nullptr;
    if (!elem || !elem->Object())
        return;
    if (ExecuteObjectDialog(*elem->Object(), Tr("<PLK>Edytuj definicję<ENU>Edit definition"), true, true, nullptr) !=
        MURResultOK)
        return;
    Files_.SaveAll();
    // The edited definition stays selected.
    ShowChange(elem);
}

// Climbs from the selected node and deletes the first thing it recognises: an answer directly
// under a definition, or the definition itself. A node below an answer therefore deletes that
// answer. The loop stops before the file node, which has no parent. Each deletion ends in a
// return, since ShowChange has destroyed the node being walked.
void TMURWinUserDefsPane::DeleteQuestion()
{
    for (QTreeWidgetItem* node = SingleSelected(); node && node->parent(); node = node->parent()) {
        TQORObject* object = ItemObject(node);
        TMURRWObjectFile* file = FileOf(node);
        if (auto* elem = dynamic_cast<TMURRWObjectFileElem*>(object)) {
            const std::string name = elem->Object() ? elem->Object()->GetName() : std::string();
            if (AskYesNo(Format(Tr("<PLK>Usunąć pytanie\\n\"%s\"?<ENU>Delete question\\n\"%s\"?"), {name})) != QORIdYes)
                return;
            // Frees the element, so the file is what gets selected afterwards.
            file->Elems().RemoveAndFree(elem);
            Files_.SaveAll();
            ShowChange(file);
            return;
        }
        auto* group = dynamic_cast<TMURGroup*>(object);
        auto* defElem = group ? dynamic_cast<TMURRWObjectFileElem*>(ItemObject(node->parent())) : nullptr;
        auto* def = defElem ? dynamic_cast<TMURParMulti*>(defElem->Object()) : nullptr;
        if (def) {
            // Tells whether the definition survives losing this answer. With two answers it does;
            // with one it does only if it allows being empty, and otherwise the question warns
            // that the definition goes too.
            const bool more = def->SubPars().Count() > 1 || def->AllowsEmpty();
            const std::string text =
                more ? "<PLK>Usunąć odpowiedź\\n\"%s\"?<ENU>Delete response\\n\"%s\"?"
                     : "<PLK>Usunąć odpowiedź\\n\"%s\"\\n(pytanie zostanie także usunięte)?<ENU>Delete response\\n\"%s\"\\n(the "
                       "question will be deleted also)?";
            if (AskYesNo(Format(Tr(text), {group->GetName()})) != QORIdYes)
                return;
            const int index = def->SubPars().IndexOf(group);
            if (index >= 0)
                def->DeleteSubPar(index);
            // Asked of the definition after the deletion, not derived from the earlier count.
            // Removing the element destroys the definition with it, so def must not be used below.
            if (def->IsEmpty() && !def->AllowsEmpty())
                file->Elems().RemoveAndFree(defElem);
            Files_.SaveAll();
            ShowChange(file);
            return;
        }
    }
}

// ---- look ----------------------------------------------------------------------------------

void TMURWinUserDefsPane::FitFileCaptions()
{
    // Measures with the tree's own font, so the captions have to be fitted again when the width
    // changes.
    const QFontMetrics metrics(TreeView->font());
    const int scrollBar = TreeView->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = TreeView->topLevelItem(i);
        auto* file = dynamic_cast<TMURRWObjectFile*>(ItemObject(node));
        if (!file)
            continue;
        const std::string name = file->GetName();
        const int textLeft = TreeView->visualItemRect(node).left() + TreeView->iconSize().width() + 4;
        // A tree not on screen has no width of its own yet: the whole name.
        const int available = TreeView->isVisible() ? TreeView->width() - textLeft - scrollBar - 12 : INT_MAX;
        QString caption = Q(name);
        // Asks for a version one character shorter until the caption fits. A name of 30 characters
        // is tried at 29, 28 and so on down to 5; after that the last attempt stays, even if it is
        // too wide.
        for (int n = static_cast<int>(caption.size()); metrics.horizontalAdvance(caption) > available;) {
            if (--n < 5)
                break;
            caption = Q(ShortenPath(name, n));
        }
        // Changes the display alone, since renaming goes through the delegate. The tooltip keeps
        // the full name.
        node->setText(0, caption);
        node->setToolTip(0, Q(name));
    }
}

void TMURWinUserDefsPane::resizeEvent(QResizeEvent* event)
{
    TQORDetailPane::resizeEvent(event);
    FitFileCaptions();
}

// Captions set while the tree was hidden were left at full length, so they are fitted once it is
// shown.
void TMURWinUserDefsPane::showEvent(QShowEvent* event)
{
    TQORDetailPane::showEvent(event);
    FitFileCaptions();
}
