/*
 * Asks where an analysis should go: into which open report, and before which of its analyses.
 * FormCreate takes the window list once from the installed provider and keeps the report windows
 * in Windows_, whose order is that of the combo box entries. Each change of report rebuilds the
 * analysis list through FillAnalyses, which closes it with an entry for the end. The getters only
 * translate the current selection into a window, report, analysis or index; nothing is moved or
 * copied here.
 */
#include "reports/gui/copy_move_dialog.h"

#include "framework/lang.h"
#include "framework/gui/controls.h"
#include "reports/rep_analysis.h"
#include "reports/rep_elems.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <utility>

const char* const SMURCopyMove_ToTheEnd = "<PLK>(przenieś na koniec)<ENU>(move to the end)";

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A function-local static is constructed on first use, so a provider can be installed even while
// other globals are still being initialised.
TMURChildWindowProvider& Provider()
{
    static TMURChildWindowProvider provider;
    return provider;
}

} // namespace

TMURChildWindowProvider SetMURChildWindowProvider(TMURChildWindowProvider provider)
{
    return std::exchange(Provider(), std::move(provider));
}

TMURCopyMoveDialog_Form::TMURCopyMoveDialog_Form(QWidget* owner, QWidget* sourceWindow)
    : TQORDialogForm(owner), SourceWindow_(sourceWindow)
{
    setObjectName("MURCopyMoveDialog_Form");
    SetHelpKeyword("RepElemCopy");
    setMinimumWidth(293);
    auto* layout = new QVBoxLayout(MainPanel);
    Report_Label = new QLabel(MainPanel);
    Report_Label->setObjectName("Report_Label");
    Report_ComboBox = new QComboBox(MainPanel);
    Report_ComboBox->setObjectName("Report_ComboBox");
    Report_Label->setBuddy(Report_ComboBox);
    Analysis_Label = new QLabel(MainPanel);
    Analysis_Label->setObjectName("Analysis_Label");
    Analysis_ListBox = new QListWidget(MainPanel);
    Analysis_ListBox->setObjectName("Analysis_ListBox");
    Analysis_Label->setBuddy(Analysis_ListBox);
    Copy_CheckBox = new QCheckBox(MainPanel);
    Copy_CheckBox->setObjectName("Copy_CheckBox");
    layout->addWidget(Report_Label);
    layout->addWidget(Report_ComboBox);
    layout->addWidget(Analysis_Label);
    layout->addWidget(Analysis_ListBox, 1);
    layout->addWidget(Copy_CheckBox);
    connect(Report_ComboBox, &QComboBox::currentIndexChanged, this, [this] { FillAnalyses(); });
}

void TMURCopyMoveDialog_Form::FormCreate()
{
    TQORDialogForm::FormCreate();
    // An entry needs both the flag and a report, because FillAnalyses uses the chosen entry's
    // report without testing it for null.
    if (Provider())
        for (TMURChildWindowInfo& w : Provider()())
            if (w.IsReportWindow && w.Report)
                Windows_.push_back(std::move(w));
    // Adding the first entry and selecting the source would each fire currentIndexChanged and
    // refill the list; the blocker leaves that to the single FillAnalyses call below. If the
    // source window is not among the entries, the first one stays selected.
    const QSignalBlocker blocker(Report_ComboBox);
    for (std::size_t i = 0; i < Windows_.size(); ++i) {
        Report_ComboBox->addItem(Q(Windows_[i].FileName));
        if (Windows_[i].Window == SourceWindow_)
            Report_ComboBox->setCurrentIndex(static_cast<int>(i));
    }
    FitComboDropDown(Report_ComboBox, false);
    FillAnalyses();
}

void TMURCopyMoveDialog_Form::SetTexts()
{
    TQORDialogForm::SetTexts();
    setWindowTitle(Q(Tr("<PLK>Kopiuj / przenieś analizę...<ENU>Copy / move analysis...")));
    Report_Label->setText(Q(Tr("<PLK>Do &raportu<ENU>To the &report")));
    Analysis_Label->setText(Q(Tr("<PLK>Przed &analizę<ENU>Before the &analysis")));
    Copy_CheckBox->setText(Q(Tr("<PLK>&Skopiuj<ENU>Make a &copy")));
    // The end entry is the last row and the one without an object, so it can be found and
    // retranslated without a rebuild that would lose the selection.
    const int last = Analysis_ListBox->count() - 1;
    if (last >= 0 && !ItemObject(Analysis_ListBox->item(last)))
        Analysis_ListBox->item(last)->setText(Q(Tr(SMURCopyMove_ToTheEnd)));
}

void TMURCopyMoveDialog_Form::showEvent(QShowEvent* event)
{
    TQORDialogForm::showEvent(event);
    // Rebuilds the list from the report as it is when shown; this also puts the selection back on
    // the first row.
    FillAnalyses();
    Analysis_ListBox->setFocus();
}

const TMURChildWindowInfo* TMURCopyMoveDialog_Form::Chosen() const
{
    const int index = Report_ComboBox->currentIndex();
    if (index < 0 || index >= static_cast<int>(Windows_.size()))
        return nullptr;
    return &Windows_[static_cast<std::size_t>(index)];
}

// Child i of the root lands in row i and the end entry in row ChildCount, so a row number is also
// an insertion index: with three analyses, rows 0 to 2 are analyses and row 3 is the end. A report
// without analyses shows the end entry alone.
void TMURCopyMoveDialog_Form::FillAnalyses()
{
    Analysis_ListBox->clear();
    if (const TMURChildWindowInfo* chosen = Chosen()) {
        TMURRepElemRoot& root = chosen->Report->Root();
        for (int i = 0; i < root.ChildCount(); ++i) {
            TMURRepElem* analysis = root.GetChild(i);
            auto* item = new QListWidgetItem(Q(analysis->GetCaption()), Analysis_ListBox);
            SetItemObject(item, analysis);
        }
    }
    new QListWidgetItem(Q(Tr(SMURCopyMove_ToTheEnd)), Analysis_ListBox);
    Analysis_ListBox->setCurrentRow(0);
}

bool TMURCopyMoveDialog_Form::IsCopy() const { return Copy_CheckBox->isChecked(); }

QWidget* TMURCopyMoveDialog_Form::GetTargetWindow() const
{
    const TMURChildWindowInfo* chosen = Chosen();
    return chosen ? chosen->Window : nullptr;
}

TMURRep* TMURCopyMoveDialog_Form::GetTargetReport() const
{
    const TMURChildWindowInfo* chosen = Chosen();
    return chosen ? chosen->Report : nullptr;
}

TMURRepElemAnalysis* TMURCopyMoveDialog_Form::GetTargetAnalysis() const
{
    const QListWidgetItem* item = Analysis_ListBox->currentItem();
    return item ? dynamic_cast<TMURRepElemAnalysis*>(ItemObject(item)) : nullptr;
}

int TMURCopyMoveDialog_Form::GetTargetIndex() const
{
    const int row = Analysis_ListBox->currentRow();
    return row < 0 ? 0 : row;
}
