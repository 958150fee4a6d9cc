#include "shell/report/chart_dialog.h"

#include "framework/dialogs.h"
#include "framework/gui/chart_gallery.h"
#include "framework/gui/controls.h"
#include "framework/lang.h"
#include "panes/general/load_save.h"
#include "parameters/chart_template.h"
#include "parameters/rw_object_files.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {

QString TrQ(const char* text) { return QString::fromStdString(Tr(text)); }

} // namespace

TMURChartLastDlgLayout& MURChartLastDlgLayout()
{
    static TMURChartLastDlgLayout layout;
    return layout;
}

TMURChartDialogForm::TMURChartDialogForm(QWidget* owner, TMUBSurvey* survey, const std::string& proposedTitle)
    : TQORDialogChartForm(owner, proposedTitle), Survey_(survey)
{
    setObjectName("ChartDialogForm");
    SetHelpKeyword("RepElemChart");
    ChartTemplateTabSheet = new QWidget;
    ChartTemplateTabSheet->setObjectName("ChartTemplateTabSheet");
    auto* layout = new QVBoxLayout(ChartTemplateTabSheet);
    layout->setContentsMargins(0, 0, 0, 0);
    ChartPageControl->addTab(ChartTemplateTabSheet, QString());
    connect(ChartPageControl, &QTabWidget::currentChanged, this, [this] { ChartPageControlChange(); });
}

TMURChartDialogForm::~TMURChartDialogForm()
{
    // The pane edits the template object: it goes first.
    delete TemplatePane_;
    TemplatePane_ = nullptr;
}

void TMURChartDialogForm::FormCreate()
{
    TQORDialogChartForm::FormCreate();
    Template_ = std::make_unique<TMURChartTemplate>(Survey_);
    const TMURChartLastDlgLayout& last = MURChartLastDlgLayout();
    SeriesInComboBox->setCurrentIndex(last.SeriesIn == 0 ? 0 : 1);
    Chart3DCheckBox->setChecked(last.View3D);
    ChartLabelsCheckBox->setChecked(last.Labels);
    // The gallery follows the 3D box also when it did not change.
    Chart3DCheckBoxClick();
    ChartPageControl->setCurrentIndex(last.PageIndex == 1 ? 1 : 0);
    // The remembered index is a gallery chart's only when the gallery page was remembered: a
    // template page whose file choice was cancelled leaves the gallery as it opened.
    if (last.PageIndex != 1) {
        const int index = last.SelectedIndex;
        ChartGalleryPanel->SetSelectedIndex(index >= 0 && index < ChartGalleryPanel->ChartCount() ? index : 0);
        return;
    }
    if (!TemplatePane_)
        ChartPageControlChange();
    if (OnTemplatePage())
        SelectTemplate(last.SelectedIndex);
}

void TMURChartDialogForm::SetTexts()
{
    TQORDialogChartForm::SetTexts();
    ChartPageControl->setTabText(ChartPageControl->indexOf(ChartTemplateTabSheet),
                                 TrQ("<PLK>Szablony wykresów<ENU>Chart templates"));
}

bool TMURChartDialogForm::OnTemplatePage() const
{
    return ChartPageControl->currentWidget() == ChartTemplateTabSheet;
}

void TMURChartDialogForm::ChartPageControlChange()
{
    if (!OnTemplatePage() || TemplatePane_ || !Template_)
        return;
    std::string file = GetRWObjectClassFileName(TMURChartTemplate::MetaClass());
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec)) {
        std::string chosen;
        if (!ShowOpenFileDialog(Tr("<PLK>Otwórz z pliku<ENU>Load from file"), GetChartFileFilter(), ".wct", file,
                                &chosen, nullptr, nullptr)) {
            ChartPageControl->setCurrentWidget(ChartGalleryTabSheet);
            return;
        }
        file = chosen;
    }
    TemplatePane_ = TMURRWObjectLoadSavePanel_Frame::Create(this, TMURRWObjectLoadSavePanel_Frame::ModeLoad,
                                                            MURRWObjectFileKind_Charts, *Template_, file, this,
                                                            ChartTemplateTabSheet);
}

void TMURChartDialogForm::ApplicationEventsIdle()
{
    TQORDialogChartForm::ApplicationEventsIdle();
    // A template whose text cannot be read shows no preview and gives no chart.
    AcceptAction->setEnabled(!OnTemplatePage() ||
                             (TemplatePane_ && TemplatePane_->CanAccept() && TemplatePane_->PreviewModel()));
}

int TMURChartDialogForm::SelectedTemplateIndex() const
{
    if (!TemplatePane_)
        return 0;
    return std::max(0, TreeNodeAbsoluteIndex(TemplatePane_->TOC_TreeView->currentItem()));
}

void TMURChartDialogForm::SelectTemplate(int absoluteIndex)
{
    if (!TemplatePane_)
        return;
    QTreeWidget* tree = TemplatePane_->TOC_TreeView;
    QTreeWidgetItem* node = TreeNodeAt(tree, absoluteIndex);
    if (!node)
        node = TreeNodeAt(tree, 0);
    if (node)
        tree->setCurrentItem(node);
}

std::unique_ptr<TQORChart> TMURChartDialogForm::BuildResultChart() const
{
    std::unique_ptr<TQORChart> chart;
    if (!OnTemplatePage()) {
        // The sub-style's settings and one series of its first series' kind and settings.
        chart = SelectedChart();
        if (chart && chart->Series.size() > 1)
            chart->Series.resize(1);
    } else if (TemplatePane_ && TemplatePane_->PreviewModel()) {
        chart = TemplatePane_->PreviewModel()->CreateCopy();
    }
    if (chart)
        for (auto& series : chart->Series)
            series->Clear();
    return chart;
}

bool TMURChartDialogForm::FormCloseQuery(int result)
{
    if (!TQORDialogChartForm::FormCloseQuery(result))
        return false;
    // The template pane is asked also from the gallery page: a definition the user deleted,
    // moved or renamed there and has not saved yet would otherwise be dropped unasked.
    if (TemplatePane_ && !TemplatePane_->CanClose(result))
        return false;
    if (result == QDialog::Accepted) {
        ResultChart_ = BuildResultChart();
        // A template that cannot be read gives no chart: the dialog stays open.
        if (!ResultChart_)
            return false;
    }
    TMURChartLastDlgLayout& last = MURChartLastDlgLayout();
    last.SeriesIn = SeriesIn();
    last.View3D = Chart3DCheckBox->isChecked();
    last.Labels = ChartLabelsCheckBox->isChecked();
    last.PageIndex = OnTemplatePage() ? 1 : 0;
    last.SelectedIndex = OnTemplatePage() ? SelectedTemplateIndex() : ChartGalleryPanel->SelectedIndex();
    return true;
}
