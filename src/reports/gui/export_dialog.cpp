/*
 * Lets the user choose report elements, a file kind and a file name, then runs the export with
 * progress shown in the dialog. Checked_ remembers the choice for each element, while the list
 * shows just those the current kind can export, so FillList saves the check marks before it
 * rebuilds. FormCreate seeds the choices, UpdateActions decides whether OK is available, and
 * accept collects the checked elements and exports them before the dialog closes. The kind and the
 * two options outlive the dialog in a shared layout that FormCreate reads and done writes.
 */
#include "reports/gui/export_dialog.h"

#include "framework/delphi.h"
#include "framework/dialogs.h"
#include "framework/files.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/shell.h"
#include "framework/gui/controls.h"
#include "reports/rep_elems.h"
#include "reports/rep_export.h"
#include "reports/rep_table.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

const char* const SMURExportDlg_Exporting = "<PLK>Eksportuję...<ENU>Exporting...";
const char* const SMURExportDlg_FileExists =
    "<PLK>Plik wynikowy istnieje:\\n\"%s\"\\n\\nNadpisać?<ENU>Output file exists:\\n\"%s\"\\n\\nOverwrite it?";
const char* const SMURExportDlg_OpenFile = "<PLK>Otworzyć plik wynikowy\\n\"%s\"?<ENU>Open output file\\n\"%s\"?";

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

const char* const STitle = "<PLK>Eksportowanie raportu<ENU>Export report";
const char* const SExportReport = "<PLK>Eksportuj raport<ENU>Export report";
const char* const SPressOk = "<PLK>Naciśnij OK aby rozpocząć eksportowanie<ENU>Press OK to start exporting";

// Items of the list carry their element's index in the full list and the warning flag.
constexpr int ElemIndexRole = Qt::UserRole + 10;
constexpr int WarningRole = Qt::UserRole + 11;

// Tables wider than this many visible columns do not fit a worksheet whole.
constexpr int MaxSheetColumns = 256;

// The checked state and the triggered signal belong to the button's default action, which also
// supplies its text and tool tip; callers therefore work with defaultAction() rather than with the
// button.
QToolButton* ToolButton(QToolBar* bar, const char* name, bool checkable)
{
    auto* action = new QAction(bar);
    action->setCheckable(checkable);
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

} // namespace

// One instance for the whole run, returned by reference so that done can change what the next
// dialog starts with.
TMURExportDlgLayout& MURExportDlgLayout()
{
    static TMURExportDlgLayout layout;
    return layout;
}

// ExportElems_ has two uses: until FormCreate it holds the elements selected by the caller, and
// after accept has gathered them it holds the elements to export.
TMURExportDialogForm::TMURExportDialogForm(QWidget* owner, std::vector<TMURRepElem*> selected,
                                           std::vector<TMURRepElem*> all, TMURRep* report)
    : TQORDialogForm(owner), Report_(report), All_(std::move(all)), ExportElems_(std::move(selected))
{
    setObjectName("MURExportDialogForm");
    SetHelpKeyword("RepExport");
    auto* layout = new QVBoxLayout(MainPanel);
    layout->setContentsMargins(0, 0, 0, 0);

    ExportToolBar = new QToolBar(MainPanel);
    ExportToolBar->setObjectName("ExportToolBar");
    ExportSelAllToolButton = ToolButton(ExportToolBar, "ExportSelAllToolButton", false);
    ExportSelNonToolButton = ToolButton(ExportToolBar, "ExportSelNonToolButton", false);
    ExportSelInvToolButton = ToolButton(ExportToolBar, "ExportSelInvToolButton", false);
    ExportToolBar->addSeparator();
    ExportToTXTToolButton = ToolButton(ExportToolBar, "ExportToTXTToolButton", true);
    ExportToXLSToolButton = ToolButton(ExportToolBar, "ExportToXLSToolButton", true);
    // The exclusive group keeps exactly one kind checked once FormCreate has checked the first,
    // and IsWorkbook relies on it by looking at the text button alone.
    auto* kinds = new QActionGroup(this);
    kinds->setExclusive(true);
    kinds->addAction(ExportToTXTToolButton->defaultAction());
    kinds->addAction(ExportToXLSToolButton->defaultAction());
    ExportToolBar->addSeparator();
    ExportTOCToolButton = ToolButton(ExportToolBar, "ExportTOCToolButton", true);
    ExportSigToolButton = ToolButton(ExportToolBar, "ExportSigToolButton", true);
    layout->addWidget(ExportToolBar);

    ExportRepElemListView = new QTreeWidget(MainPanel);
    ExportRepElemListView->setObjectName("ExportRepElemListView");
    ExportRepElemListView->setColumnCount(1);
    ExportRepElemListView->setRootIsDecorated(false);
    ExportRepElemListView->header()->setStretchLastSection(true);
    layout->addWidget(ExportRepElemListView, 1);

    ExportWarningPanel = new QFrame(MainPanel);
    ExportWarningPanel->setObjectName("ExportWarningPanel");
    auto* warning = new QHBoxLayout(ExportWarningPanel);
    ExportWarningTableSizeImage = new QLabel(ExportWarningPanel);
    ExportWarningTableSizeImage->setObjectName("ExportWarningTableSizeImage");
    ExportWarningTableSizeImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    ExportWarningTableSizeLabel = new QLabel(ExportWarningPanel);
    ExportWarningTableSizeLabel->setObjectName("ExportWarningTableSizeLabel");
    ExportWarningTableSizeLabel->setWordWrap(true);
    warning->addWidget(ExportWarningTableSizeImage);
    warning->addWidget(ExportWarningTableSizeLabel, 1);
    layout->addWidget(ExportWarningPanel);

    auto* file = new QHBoxLayout;
    ExportFileNameLabel = new QLabel(MainPanel);
    ExportFileNameLabel->setObjectName("ExportFileNameLabel");
    ExportFileNameLabel->setMinimumWidth(50);
    // With the Ignored policy a long path cannot widen the dialog: the label takes the width the
    // layout leaves it, and ShowFileName shortens the text to suit.
    ExportFileNameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ExportGetFileButton = new QPushButton(MainPanel);
    ExportGetFileButton->setObjectName("ExportGetFileButton");
    file->addWidget(ExportFileNameLabel, 1);
    file->addWidget(ExportGetFileButton);
    layout->addLayout(file);

    ExportProgressLabel = new QLabel(MainPanel);
    ExportProgressLabel->setObjectName("ExportProgressLabel");
    layout->addWidget(ExportProgressLabel);
    ExportProgressProgressBar = new QProgressBar(MainPanel);
    ExportProgressProgressBar->setObjectName("ExportProgressProgressBar");
    ExportProgressProgressBar->setValue(0);
    layout->addWidget(ExportProgressProgressBar);

    connect(ExportSelAllToolButton->defaultAction(), &QAction::triggered, this, [this] {
        CheckListViewItems(ExportRepElemListView, 0);
        UpdateActions();
    });
    connect(ExportSelNonToolButton->defaultAction(), &QAction::triggered, this, [this] {
        CheckListViewItems(ExportRepElemListView, 1);
        UpdateActions();
    });
    connect(ExportSelInvToolButton->defaultAction(), &QAction::triggered, this, [this] {
        CheckListViewItems(ExportRepElemListView, 2);
        UpdateActions();
    });
    // The triggered signal answers the user's click but not setChecked, so the initial choice of
    // kind in FormCreate does not run KindChanged.
    connect(ExportToTXTToolButton->defaultAction(), &QAction::triggered, this, [this] { KindChanged(); });
    connect(ExportToXLSToolButton->defaultAction(), &QAction::triggered, this, [this] { KindChanged(); });
    connect(ExportGetFileButton, &QPushButton::clicked, this, [this] { GetFile(); });
    // The label gets its width from the layout only after the dialog's own resize: the name
    // is fitted again whenever the label's width changes.
    ExportFileNameLabel->installEventFilter(this);
    // FillList changes items many times while building them; Filling_ holds these signals back,
    // and FillList updates the actions once at its end.
    connect(ExportRepElemListView, &QTreeWidget::itemChanged, this, [this] {
        if (!Filling_)
            UpdateActions();
    });
}

void TMURExportDialogForm::FormCreate()
{
    // An element starts checked when it can be exported at all and was selected.
    for (TMURRepElem* elem : All_)
        Checked_[elem] = false;
    // Null entries and elements that cannot be exported are passed over, so they are not checked
    // even if the caller selected them.
    for (TMURRepElem* elem : ExportElems_)
        if (elem && elem->CanExport())
            Checked_[elem] = true;
    ExportElems_.clear();

    // The kind must be checked before FillList, which asks IsWorkbook which elements to show. The
    // default file name is made for the same remembered kind, so the name and the checked button
    // agree from the start.
    const TMURExportDlgLayout& last = MURExportDlgLayout();
    (last.Workbook ? ExportToXLSToolButton : ExportToTXTToolButton)->defaultAction()->setChecked(true);
    FileName_ = Report_ ? MURExportDefaultFileName(Report_->Title, last.Workbook) : std::string();
    TQORDialogForm::FormCreate();
    ExportTOCToolButton->defaultAction()->setChecked(last.Contents);
    ExportSigToolButton->defaultAction()->setChecked(last.Marks);
    FillList();
    ShowFileName();
    UpdateActions();
}

void TMURExportDialogForm::SetTexts()
{
    TQORDialogForm::SetTexts();
    setWindowTitle(Q(Tr(STitle)));
    struct {
        QToolButton* Button;
        const char* Hint;
        const char* Caption;
    } buttons[] = {
        {ExportSelAllToolButton, "<PLK>Zaznacz wszystkie elementy<ENU>Select all elements", "+"},
        {ExportSelNonToolButton, "<PLK>Odznacz wszystkie elementy<ENU>Deselected all elements", "-"},
        {ExportSelInvToolButton, "<PLK>Odwróć zaznaczenie elementów<ENU>Invert elements' selections", "*"},
        {ExportToTXTToolButton, "<PLK>Eksport do pliku tekstowego<ENU>Export to text file", "TXT"},
        {ExportToXLSToolButton, "<PLK>Eksport do pliku Excel<ENU>Export to Excel file", "XLSX"},
        {ExportTOCToolButton, "<PLK>Utwórz spis treści<ENU>Create Table of Contents", "TOC"},
        {ExportSigToolButton, "<PLK>Eksportuj znaczniki istotności<ENU>Export significance markers", "Sig"},
    };
    for (const auto& b : buttons) {
        b.Button->defaultAction()->setText(Q(b.Caption));
        b.Button->defaultAction()->setToolTip(Q(Tr(b.Hint)));
    }
    ExportRepElemListView->setHeaderLabels({Q(Tr("<PLK>Element raportu<ENU>Report element"))});
    ExportWarningTableSizeLabel->setText(
        Q(Tr("<PLK>Tabela zbyt duża. W przypadku eksportu do Excel'a nie zostanie ona skopiowana w "
             "całości.<ENU>Table too large. Excel will not import all columns.")));
    // A placeholder that remains only while there is no file name; otherwise the ShowFileName call
    // below replaces it at once.
    ExportFileNameLabel->setText(Q(Tr(SExportReport) + "..."));
    ExportProgressLabel->setText(Q(Tr(SPressOk)));
    ExportGetFileButton->setText(Q(Tr("<PLK>&Plik...<ENU>&File...")));
    ShowFileName();
}

bool TMURExportDialogForm::IsWorkbook() const { return !ExportToTXTToolButton->defaultAction()->isChecked(); }

bool TMURExportDialogForm::ItemHasWarning(const QTreeWidgetItem* item)
{
    return item && item->data(0, WarningRole).toBool();
}

// Writes back the listed elements only, so one left out by the current kind keeps its earlier
// state. An element checked for text that a workbook cannot take vanishes from the list on the
// switch and returns checked on the way back. On the first call the list is empty and the states
// seeded by FormCreate stay untouched.
void TMURExportDialogForm::SaveCheckStates()
{
    for (int i = 0; i < ExportRepElemListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ExportRepElemListView->topLevelItem(i);
        const int index = item->data(0, ElemIndexRole).toInt();
        Checked_[All_[static_cast<std::size_t>(index)]] = item->checkState(0) == Qt::Checked;
    }
}

void TMURExportDialogForm::FillList()
{
    // Must come before clear(), since the check marks the user has changed live only in the items
    // until then.
    SaveCheckStates();
    Filling_ = true;
    ExportRepElemListView->clear();
    // CanExportTo takes the kind as a number: 0 for text, 1 for a workbook.
    const int kind = IsWorkbook() ? 1 : 0;
    bool anyWarning = false;
    const QIcon warningIcon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (std::size_t i = 0; i < All_.size(); ++i) {
        TMURRepElem* elem = All_[i];
        if (!elem->CanExportTo(kind))
            continue;
        auto* item = new QTreeWidgetItem(ExportRepElemListView);
        item->setText(0, Q(elem->GetFullCaption()));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Checked_[elem] ? Qt::Checked : Qt::Unchecked);
        // A row number cannot stand for the element, because skipped elements shift the rows: if
        // the second of three cannot be exported, row 1 holds element 2 of All_. SaveCheckStates
        // and accept find the element through this index.
        item->setData(0, ElemIndexRole, static_cast<int>(i));
        const auto* table = dynamic_cast<const TMURRepElemTable*>(elem);
        // A table with 256 visible columns passes without a warning, one with 257 gets it.
        // Elements that are not tables never do.
        const bool warn = table && table->GetVisibleColCount() > MaxSheetColumns;
        item->setData(0, WarningRole, warn);
        if (warn) {
            item->setIcon(0, warningIcon);
            anyWarning = true;
        }
    }
    ExportWarningPanel->setVisible(anyWarning);
    Filling_ = false;
    UpdateActions();
}

// Refills the list for the new kind and adapts the chosen name to it, so that the user need not
// pick the file again. An empty name stays empty.
void TMURExportDialogForm::KindChanged()
{
    FillList();
    if (!FileName_.empty()) {
        FileName_ = MURExportChangeKind(FileName_, IsWorkbook());
        ShowFileName();
    }
    UpdateActions();
}

// Tries lengths from the full name down to 2 and stops at the first text narrower than the label;
// a name of 40 characters is tried at 40, 39, 38 and so on. If none fits, the last and shortest
// attempt is shown. The tool tip carries the full name in either case.
void TMURExportDialogForm::ShowFileName()
{
    if (FileName_.empty())
        return;
    // The longest shortened form that fits the label.
    const QFontMetrics metrics(ExportFileNameLabel->font());
    const int width = ExportFileNameLabel->width();
    const int length = static_cast<int>(QString::fromStdString(FileName_).size());
    std::string shown = FileName_;
    for (int len = length; len >= 2; --len) {
        shown = ShortenPath(FileName_, len);
        if (metrics.horizontalAdvance(Q(shown)) < width)
            break;
    }
    ExportFileNameLabel->setText(Q(shown));
    ExportFileNameLabel->setToolTip(Q(FileName_));
}

void TMURExportDialogForm::resizeEvent(QResizeEvent* event)
{
    TQORDialogForm::resizeEvent(event);
    ShowFileName();
}

// The resize is only observed here: the event still goes on to the framework's filter, whose
// answer decides whether the label receives it.
bool TMURExportDialogForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ExportFileNameLabel && event->type() == QEvent::Resize)
        ShowFileName();
    return TQORDialogForm::eventFilter(watched, event);
}

void TMURExportDialogForm::GetFile()
{
    const bool workbook = IsWorkbook();
    const std::string filter =
        workbook ? BuildFileFilter({Tr("<PLK>Pliki Excela<ENU>Excel files")}, {"*.xlsx"}, true)
                 : BuildFileFilter({Tr("<PLK>Pliki tekstowe<ENU>Text files")}, {"*.txt"}, true);
    // A separate variable keeps the current name when the user cancels the file dialog.
    std::string chosen;
    if (ShowSaveFileDialog(Tr(SExportReport), filter, workbook ? "xlsx" : "txt", FileName_, &chosen, nullptr, 0,
                           QORDlgOverwritePrompt)) {
        FileName_ = chosen;
        ShowFileName();
    }
    UpdateActions();
}

// OK needs a file name and at least one checked element in the list. Elements checked earlier but
// not offered for the current kind do not count, which matches accept, as it gathers from the list
// too.
void TMURExportDialogForm::UpdateActions()
{
    bool anyChecked = false;
    for (int i = 0; i < ExportRepElemListView->topLevelItemCount() && !anyChecked; ++i)
        anyChecked = ExportRepElemListView->topLevelItem(i)->checkState(0) == Qt::Checked;
    const bool enabled = anyChecked && !FileName_.empty();
    AcceptAction->setEnabled(enabled);
    ExportProgressLabel->setEnabled(enabled);
}

void TMURExportDialogForm::Progress(const std::string& caption, int number)
{
    ExportProgressLabel->setText(Q(Tr(SMURExportDlg_Exporting) + " " + caption));
    // The export runs inside accept, so control does not return to the event loop between
    // elements; repaint draws the new caption at once instead of queuing it.
    ExportProgressLabel->repaint();
    ExportProgressProgressBar->setValue(number);
}

// Qt dialogs close through done whether accepted or rejected, so the kind and options are
// remembered after a cancel as well.
void TMURExportDialogForm::done(int result)
{
    TMURExportDlgLayout& last = MURExportDlgLayout();
    last.Workbook = IsWorkbook();
    last.Contents = ExportTOCToolButton->defaultAction()->isChecked();
    last.Marks = ExportSigToolButton->defaultAction()->isChecked();
    TQORDialogForm::done(result);
}

void TMURExportDialogForm::accept()
{
    // The slot can be reached without the action, so the condition set by UpdateActions is checked
    // again here.
    if (!AcceptAction->isEnabled())
        return;
    // Only a file can be overwritten: a folder of that name makes the export fail, not ask.
    std::error_code ec;
    // The error_code form reports a failure without throwing. A missing file gives a status that
    // does not exist, and the question is skipped.
    const std::filesystem::file_status status = std::filesystem::status(FileName_, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status) &&
        AskYesNo(Format(Tr(SMURExportDlg_FileExists), {FileName_})) != QORIdYes)
        return;
    SaveCheckStates();
    // Emptied first, so that a second attempt after a failed export does not add the elements
    // twice. The order becomes that of the list, which follows All_, and not the order in which
    // the caller selected them.
    ExportElems_.clear();
    for (int i = 0; i < ExportRepElemListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ExportRepElemListView->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            ExportElems_.push_back(All_[static_cast<std::size_t>(item->data(0, ElemIndexRole).toInt())]);
    }
    // The maximum is the number of elements to export, at least 1 because OK needs a checked item;
    // a range of 0 to 0 would make Qt show a busy bar instead.
    ExportProgressProgressBar->setRange(0, static_cast<int>(ExportElems_.size()));
    ExportProgressProgressBar->setValue(0);
    ExportProgressLabel->setText(Q(Tr(SMURExportDlg_Exporting)));
    const bool contents = ExportTOCToolButton->defaultAction()->isChecked();
    const bool marks = ExportSigToolButton->defaultAction()->isChecked();
    const auto progress = [this](const std::string& caption, int number) { Progress(caption, number); };
    // Errors of the export pass on to the caller; the dialog stays open, showing again that
    // nothing is being exported.
    try {
        if (IsWorkbook())
            ExportReportToExcel(FileName_, *Report_, ExportElems_, contents, marks, progress);
        else
            ExportReportToText(FileName_, *Report_, ExportElems_, contents, marks, progress);
    } catch (...) {
        ExportProgressProgressBar->setValue(0);
        ExportProgressLabel->setText(Q(Tr(SPressOk)));
        throw;
    }
    // The answer is the user's consent to open the file.
    if (AskYesNo(Format(Tr(SMURExportDlg_OpenFile), {FileName_})) == QORIdYes)
        ShellOpenAgreed(FileName_);
    // Reached whether or not the user wants the file opened; declining to overwrite or a failed
    // export leaves the function earlier, with the dialog still open.
    TQORDialogForm::accept();
}
